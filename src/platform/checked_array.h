#pragma once
// A fixed table with the system's own index range (for example 0..1000 or 1..4); an index outside
// it is a subscript Fault, as the procedures' error convention expects.

#include <array>
#include <cstddef>

#include "platform/fault.h"

namespace qmv {

template <class T, int Lower, int Upper>
class CheckedArray {
 public:
  T& operator()(long long i) { return items_[slot(i)]; }
  const T& operator()(long long i) const { return items_[slot(i)]; }
  void fill(const T& v) { items_.fill(v); }
  static constexpr int lower() { return Lower; }
  static constexpr int upper() { return Upper; }

 private:
  static std::size_t slot(long long i) {
    if (i < Lower || i > Upper) throw Fault::subscript();
    return static_cast<std::size_t>(i - Lower);
  }
  std::array<T, Upper - Lower + 1> items_{};
};

}  // namespace qmv
