#pragma once
// The element store by name, which Element keeps to itself: the store's own tests reach it through
// ByName, and failure tests refuse a property by the name its fault reports with refuse()/allow().
// Everything else reads and writes elements through their kinds (platform/forms/kinds.h).

#include <string_view>
#include <utility>

#include "platform/forms/element.h"

namespace qmv::forms {

class ByName {
 public:
  explicit ByName(Element& e) : e_(e) {}
  const Value& get(std::string_view property) const { return e_.get(property); }
  void set(std::string_view property, Value value) { e_.set(property, std::move(value)); }
  bool has(std::string_view property) const { return e_.has(property); }
  void define(std::string_view property, const Value& initial) { e_.define(property, initial); }
  void refuse(std::string_view property) { e_.refuse(property); }
  void allow(std::string_view property) { e_.allow(property); }

 private:
  Element& e_;
};

}  // namespace qmv::forms

namespace qmv::test {

// Every read and write of `property` of `e` fails, until allowed again.
inline void refuse(forms::Element& e, std::string_view property) { forms::ByName(e).refuse(property); }
inline void allow(forms::Element& e, std::string_view property) { forms::ByName(e).allow(property); }

}  // namespace qmv::test
