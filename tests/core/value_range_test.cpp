// Ranges of the values read from the input: which values they take and how
// the messages name them.
#include "core/value_range.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zentrova {
namespace {

struct RangeCase {
  const char* name;
  ValueRange range;
  std::string text;
  // For kNotNegative the probes are 0.0 and -1e-300, the bound itself and a value barely past it,
  // so a tolerance inside Contains would fail the test.
  double inside;
  double outside;
};

class Range : public testing::TestWithParam<RangeCase> {};

TEST_P(Range, TakesItsValuesAndIsNamedInWords) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(c.range.Text(), c.text);
  EXPECT_TRUE(c.range.Contains(c.inside));
  EXPECT_FALSE(c.range.Contains(c.outside));
  // NaN compares false with everything, so a Contains that only looked for values below or above
  // its bounds would let it in.
  EXPECT_FALSE(c.range.Contains(std::numeric_limits<double>::quiet_NaN()));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Range,
    testing::Values(RangeCase{"NotNegative", kNotNegative, "0 or more", 0.0, -1e-300},
                    RangeCase{"AboveZero", kAboveZero, "above 0", 1e-300, 0.0},
                    RangeCase{"Share", kShare, "from 0 to 1", 1.0, 1.0000001},
                    RangeCase{"UpToACount", ValueRange{-ValueRange::kNoBound, 400.0}, "400 or less", -5.0, 401.0},
                    RangeCase{"BelowABound", ValueRange{-ValueRange::kNoBound, 3.0, true, false}, "below 3", 2.9, 3.0},
                    RangeCase{"HalfOpen", ValueRange{0.0, 3.0, false, true}, "within (0, 3]", 3.0, 0.0}),
    [](const testing::TestParamInfo<RangeCase>& p) { return std::string(p.param.name); });

TEST(MessageNumber, WholeNumbersWithoutExponent) {
  // Six significant digits, the default of a stream, would print this as 2e+09; a whole number of
  // this size has to come out in full.
  EXPECT_EQ(MessageNumber(2000000000.0), "2000000000");
  EXPECT_EQ(MessageNumber(-25.0), "-25");
  EXPECT_EQ(MessageNumber(-0.01), "-0.01");
  EXPECT_EQ(MessageNumber(-3e-6), "-3e-06");
  // 1e300 is whole too, but far beyond the range of the integer types, so it keeps its exponent.
  EXPECT_EQ(MessageNumber(1e300), "1e+300");
}

}  // namespace
}  // namespace zentrova
