#pragma once
// The text key of a fault's designation: the mode's prefix ("Alarms.", "Warnings.", "Rejects.") +
// machine prefix + "." + the fault number in decimal. The rows make one for every shown entry on
// every update, so the key is made in one buffer, whose part before the number is made again only
// when mode or machine prefix change.

#include <cstdint>
#include <string>

namespace qmv {

class DesignationKey {
 public:
  // The key of `faultNumber` under `modus` and `machinePrefix`; empty for a Modus outside the modes,
  // which have no designations. Valid until the next call.
  const std::string& of(std::int16_t modus, const std::string& machinePrefix, double faultNumber);

 private:
  bool made_ = false;  // whether prefixLength_ is that of modus_ and machinePrefix_
  std::int16_t modus_ = 0;
  std::string machinePrefix_;
  std::size_t prefixLength_ = 0;  // of key_, up to and with the "." before the number
  std::string key_;
};

}  // namespace qmv
