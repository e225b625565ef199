#pragma once
// The Fault a call throws, for tests that assert its number and texts.

#include "platform/fault.h"

namespace qmv::test {

// The Fault `f` throws; Fault(0, "no fault") when it returns normally.
template <class F>
Fault faultOf(F&& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e;
  }
  return Fault(0, "no fault");
}

template <class F>
int faultNumber(F&& f) {
  return faultOf(std::forward<F>(f)).number();
}

}  // namespace qmv::test
