/*
 * Checks that 16-bit add, subtract, multiply and narrowing return results from -32768 to 32767 and
 * throw Fault 6 beyond them. Each table row holds its operation as a callable, so that a throw
 * happens inside the test's try block.
 */
#include "platform/checked16.h"

#include <gtest/gtest.h>

#include <functional>

namespace qmv {
namespace {

struct Case {
  const char* name;
  std::function<std::int16_t()> op;
  int expected;  // the result, or 0 when the operation overflows
  bool overflows;
};

class Checked16 : public ::testing::TestWithParam<Case> {};

TEST_P(Checked16, OverflowsOutside16BitsWithFault6) {
  const Case& c = GetParam();
  if (!c.overflows) {
    EXPECT_EQ(c.op(), c.expected);
    return;
  }
  try {
    c.op();
    ADD_FAILURE() << "no overflow";
  } catch (const Fault& f) {
    EXPECT_EQ(f.number(), 6);
    EXPECT_EQ(f.description(), "Overflow");
  }
}

// Rows sit at the edges: -181 * 181 is -32761 and fits, 256 * 128 is 32768, one too many.
// INT64_MAX * 2 wrapped to 64 bits would be -2, which looks in range, so a range check on the
// wrapped product would miss it.
const Case kCases[] = {
    {"add_to_top", [] { return add16(32766, 1); }, 32767, false},
    {"add_past_top", [] { return add16(32767, 1); }, 0, true},
    {"sub_to_bottom", [] { return sub16(-32767, 1); }, -32768, false},
    {"sub_past_bottom", [] { return sub16(-32768, 1); }, 0, true},
    {"mul_in_range", [] { return mul16(-181, 181); }, -32761, false},
    {"mul_past_top", [] { return mul16(256, 128); }, 0, true},
    {"mul_wrapping_64_bits", [] { return mul16(INT64_MAX, 2); }, 0, true},
    {"add_wrapping_64_bits", [] { return add16(INT64_MAX, 1); }, 0, true},
    {"to16_bottom", [] { return to16(-32768); }, -32768, false},
    {"to16_past_top", [] { return to16(32768); }, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, Checked16, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmv
