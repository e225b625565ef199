#pragma once
// How procedures drive the maker's key buttons: each test and write is a step of its own, so a
// refusing key is reported and the rest goes on.
//
//   latch(selected)     Pressed  Operable      setKeyState(state, wanted)
//     selected           True     False          writes the state and Refresh only when the key
//     not selected       False    True           does not show `wanted` yet
//   then Refresh True

#include "platform/forms/kinds.h"
#include "services/error_path.h"

namespace qmv {

// The key's state follows `wanted`, with Refresh only after a change.
inline void setKeyState(Procedure& p, forms::Key& key, forms::KeyState state, bool wanted) {
  if (p.test([&] { return wanted && !key.state(state); })) {
    p.step([&] { key.setState(state, true); });
    p.step([&] { key.refresh(); });
  }
  if (p.test([&] { return !wanted && key.state(state); })) {
    p.step([&] { key.setState(state, false); });
    p.step([&] { key.refresh(); });
  }
}

// A key of a group of which one is chosen: the chosen one latched and not clickable again, the
// others released and clickable.
inline void latch(Procedure& p, forms::Key& key, bool selected) {
  p.step([&] { key.setPressed(selected); });
  p.step([&] { key.setOperable(!selected); });
  p.step([&] { key.refresh(); });
}

}  // namespace qmv
