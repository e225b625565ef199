/*
 * Keeps the key's prefix between calls, cuts the buffer back to it and appends the new number.
 */
#include "services/designation_key.h"

#include "platform/value.h"
#include "services/mode_table.h"

namespace qmv {

const std::string& DesignationKey::of(std::int16_t modus, const std::string& machinePrefix,
                                      double faultNumber) {
  // Without made_, a first call with modus 0 and an empty machine prefix would match the initial
  // fields and skip the building.
  if (!made_ || modus != modus_ || machinePrefix != machinePrefix_) {
    made_ = false;  // until the prefix is whole
    key_.clear();
    if (const Mode* mode = modeOf(modus)) {
      key_ += mode->textPrefix;
      key_ += machinePrefix;
      key_ += '.';
    }
    made_ = true;
    modus_ = modus;
    machinePrefix_ = machinePrefix;
    prefixLength_ = key_.size();
  }
  key_.resize(prefixLength_);
  // Length 0 marks a modus without a mode; a bare number must not pass for a key.
  if (prefixLength_ != 0) appendDecimal(key_, faultNumber);
  return key_;
}

}  // namespace qmv
