// The one reader of "[lake_model]": its values, the lake grids it takes and
// every check of the section.
#include "core/lake_model_section.h"

#include <gtest/gtest.h>

#include <set>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

// A complete section with lakes on, one value per line in the order the reader takes them. Every
// line ends with a line end, so the "[snow_model]" that Read puts behind it starts a line of its
// own.
constexpr const char* kLakesOn = "[lake_model]\n1 lakes\n2 method\n0.08 albedo\n0.001 z0\n1 readgrids\n";

// A pool with the lake grids, unless a test leaves one out.
class LakeSection {
 public:
  // Numbers count up from 2 over the grids that are registered, so a grid left out leaves no gap:
  // without "lake_codes" the upper ponding grid gets 2 instead of 3. The pool gets the addresses
  // of this object's matrices, which lets the tests compare pointers.
  explicit LakeSection(const std::set<std::string>& missing = {}) {
    int next = 2;
    for (auto [name, grid] : {std::pair{"lake_codes", &lakes}, std::pair{"ponding_storage_top", &pondingTop},
                              std::pair{"ponding_storage", &ponding}, std::pair{"max_ponding_storage", &maxPonding}}) {
      if (missing.count(name) == 0) w.Register(next++, name, grid);
    }
  }
  // Reads the section from a control file of this text; the thrown code, or
  // 0 when it reads.
  int Read(const std::string& text) {
    // The text goes between two other sections. A section that stops too early therefore runs into
    // the header "[snow_model]" and not into the end of the file.
    const std::string file = w.dir.file("control.txt");
    test::WriteFile(file, "[soil_model]\n1\n" + text + "[snow_model]\n0\n");
    try {
      // The assignment happens after the reader has returned, so a throw leaves the settings at
      // their defaults.
      settings = ReadLakeModelSection(&w.log.log(), file, &w.pool);
    } catch (int code) {
      return code;
    }
    return 0;
  }

  test::SubmodelWorld w{2, 2};
  Matrix2D lakes{2, 2}, pondingTop{2, 2}, ponding{2, 2}, maxPonding{2, 2};
  LakeModelSettings settings;
};

// The same empty text ends with a fault in the case SectionMissing, where "lake_codes" is
// registered. It is this grid that makes the section mandatory.
TEST(LakeModelSection, WithoutLakeGridNothingIsRead) {
  LakeSection s({"lake_codes"});
  ASSERT_EQ(s.Read(""), 0);  // no section needed
  EXPECT_FALSE(s.settings.sectionRead);
  EXPECT_FALSE(s.settings.LakesOn());
  EXPECT_EQ(s.settings.lakeCodes, nullptr);
}

// Both ponding grids are registered here, and "ponding_storage" must win. The settings have to
// point at the registered matrices themselves, as a copy would have another address.
TEST(LakeModelSection, LakesOnGiveEveryValueAndTheLakeGrids) {
  LakeSection s;
  ASSERT_EQ(s.Read(kLakesOn), 0) << s.w.log.console();
  EXPECT_TRUE(s.settings.sectionRead);
  EXPECT_EQ(s.settings.flowControlParameter, 1);
  EXPECT_EQ(s.settings.initializationMethod, 2);
  EXPECT_EQ(s.settings.albedoOpenWater, 0.08);
  EXPECT_EQ(s.settings.z0OpenWater, 0.001);
  EXPECT_EQ(s.settings.readgrids, 1);
  EXPECT_EQ(s.settings.lakeCodes, &s.lakes);
  EXPECT_EQ(s.settings.ponding, &s.ponding);  // before "ponding_storage_top"
  EXPECT_EQ(s.settings.maxPonding, &s.maxPonding);
}

// With "ponding_storage" left out the second choice is taken. When both are absent the run ends,
// as the case NoPondingGrid shows.
TEST(LakeModelSection, TheUpperPondingGridServesAlone) {
  LakeSection s({"ponding_storage"});
  ASSERT_EQ(s.Read(kLakesOn), 0) << s.w.log.console();
  EXPECT_EQ(s.settings.ponding, &s.pondingTop);
}

// Lakes off: lines 2 to 4 are passed over whatever they hold, line 5 is read
// and no lake grid is needed.
TEST(LakeModelSection, LakesOffReadLinesOneAndFiveOnly) {
  // "lake_codes" stays registered, so the section is needed and read; the null pointers below come
  // from the switch and not from a missing lake grid.
  LakeSection s({"ponding_storage", "ponding_storage_top", "max_ponding_storage"});
  ASSERT_EQ(s.Read("[lake_model]\n0 lakes\n7 method\nwater albedo\n\n1 readgrids\n"), 0) << s.w.log.console();
  EXPECT_TRUE(s.settings.sectionRead);
  EXPECT_FALSE(s.settings.LakesOn());
  EXPECT_EQ(s.settings.readgrids, 1);
  EXPECT_EQ(s.settings.lakeCodes, nullptr);
  EXPECT_EQ(s.settings.ponding, nullptr);
}

// One faulty setup: the grids to leave out, the section text, and the code and message it must
// lead to. The name becomes part of the test name, so it has to be unique and made of letters and
// digits.
struct BadLakeSection {
  const char* name;
  std::set<std::string> missing;
  const char* section;
  int code;
  const char* text;  // in the one FATAL entry
};

class LakeModelSectionFault : public testing::TestWithParam<BadLakeSection> {};

// The log may be read only after Read, because EntriesOfLevel ends it. The size is asserted so
// that fatal[0] exists when its text is searched.
TEST_P(LakeModelSectionFault, EndsTheRunWithOneEntry) {
  LakeSection s(GetParam().missing);
  EXPECT_EQ(s.Read(GetParam().section), GetParam().code);
  const std::vector<std::string> fatal = EntriesOfLevel(s.w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(GetParam().text), std::string::npos) << fatal[0];
}

// Each case is meant to fail at one point, so the lines before the faulty one are valid. The two
// grid cases use the complete section kLakesOn, which leaves the missing grid as the sole reason
// for the fault. MethodThree has a readable number outside the allowed values and so gets a code
// of its own, unlike the words that are no numbers.
INSTANTIATE_TEST_SUITE_P(
    Sections, LakeModelSectionFault,
    testing::Values(
        BadLakeSection{"SectionMissing", {}, "", exit_code::kControlFile, "[lake_model]"},
        BadLakeSection{"SwitchNotANumber", {}, "[lake_model]\non\n1\n0.08\n0.001\n0\n", exit_code::kControlFile,
                       "flow control parameter for ; lake_model"},
        BadLakeSection{"MethodThree", {}, "[lake_model]\n1\n3\n0.08\n0.001\n0\n", exit_code::kLakeInitMethod,
                       "Error in initialization method for [lake_model].;Allowed values are 1"},
        BadLakeSection{"AlbedoNotANumber", {}, "[lake_model]\n1\n1\nwater\n0.001\n0\n", exit_code::kControlFile,
                       "Albedo_OpenWater for "},
        BadLakeSection{"RoughnessMissing", {}, "[lake_model]\n1\n1\n0.08\n", exit_code::kControlFile,
                       "z0_OpenWater for "},
        // With lakes off the routing model still needs line 5.
        BadLakeSection{"ReadgridsMissing", {}, "[lake_model]\n0 lakes\n", exit_code::kControlFile,
                       "readgrids for [lake_model]"},
        BadLakeSection{"ReadgridsNotANumber", {}, "[lake_model]\n1\n1\n0.08\n0.001\nyes readgrids\n",
                       exit_code::kControlFile, "readgrids for [lake_model]"},
        BadLakeSection{"NoPondingGrid", {"ponding_storage", "ponding_storage_top"}, kLakesOn,
                       exit_code::kOpenControlFile, "LAKE-grid was found, but no POND-Grid."},
        BadLakeSection{"NoMaximumPondingGrid", {"max_ponding_storage"}, kLakesOn, exit_code::kGridMissing,
                       "max_ponding_storage not found in memory"}),
    [](const testing::TestParamInfo<BadLakeSection>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
