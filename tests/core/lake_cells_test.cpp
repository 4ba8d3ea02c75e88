// The one definition of a lake cell.
#include <gtest/gtest.h>

#include <limits>

#include "core/lake_cells.h"

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;

// The number 0 stands for a cell that is no lake.
struct LakeCodeCase {
  double value;
  int number;
};

class LakeCellDefinition : public testing::TestWithParam<LakeCodeCase> {};

TEST_P(LakeCellDefinition, NumberIsTheTruncatedCodeFromOneOn) {
  // Both functions are held to the same number, so they cannot disagree about a cell.
  EXPECT_EQ(LakeNumberOf(GetParam().value, kNodata), GetParam().number) << GetParam().value;
  EXPECT_EQ(IsLakeCell(GetParam().value, kNodata), GetParam().number > 0) << GetParam().value;
}

// Codes are cut, not rounded: 2.7 gives 2 and 0.99 gives 0. 3e9 does not fit an int and counts as
// land, as does NaN.
INSTANTIATE_TEST_SUITE_P(Codes, LakeCellDefinition,
                         testing::Values(LakeCodeCase{1.0, 1}, LakeCodeCase{2.7, 2}, LakeCodeCase{12.0, 12},
                                         LakeCodeCase{0.99, 0}, LakeCodeCase{0.0, 0}, LakeCodeCase{-1.0, 0},
                                         LakeCodeCase{kNodata, 0}, LakeCodeCase{3e9, 0},
                                         LakeCodeCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// Without the nodata check this value would pass as lake 32767.
TEST(LakeCellDefinition, PositiveNodataIsLand) { EXPECT_FALSE(IsLakeCell(32767.0, 32767.0)); }

}  // namespace
}  // namespace zentrova
