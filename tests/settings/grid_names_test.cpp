// Names of the grid files derived from another grid's file name.
#include "settings/grid_names.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

struct NameCase {
  const char* fileName;
  const char* suffix;
  const char* derived;
};

class DerivedNames : public testing::TestWithParam<NameCase> {};

// The test compares the content of both strings: GetParam().derived is a const char*, and
// EXPECT_EQ with a std::string on the other side compares text, not pointers.
TEST_P(DerivedNames, CutAtTheExtensionOfTheFilesOwnName) {
  EXPECT_EQ(DerivedGridName(GetParam().fileName, GetParam().suffix), GetParam().derived);
}

// The first row has a dot in the directory v1.2 only, so a cut at the last dot of the whole path
// would give /data/v1.$rca. With several dots in the file's own name, just the last part goes:
// zones.grid.asc becomes zones.grid.$cx.
INSTANTIATE_TEST_SUITE_P(Names, DerivedNames,
                         testing::Values(NameCase{"/data/v1.2/zones", ".$rca", "/data/v1.2/zones.$rca"},
                                         NameCase{"/data/v1.2/zones.asc", ".$rca", "/data/v1.2/zones.$rca"},
                                         NameCase{"zones.grid.asc", ".$cx", "zones.grid.$cx"},
                                         NameCase{"basin", ".$cy", "basin.$cy"},
                                         NameCase{"../in/dem.asc", ".$sl", "../in/dem.$sl"}));

TEST(DerivedNames, ExtensionOnlyInTheFilesOwnName) {
  EXPECT_TRUE(HasExtension("regions.asc"));
  EXPECT_FALSE(HasExtension("regions"));
  EXPECT_FALSE(HasExtension("/data/v1.2/regions"));
}

}  // namespace
}  // namespace zentrova
