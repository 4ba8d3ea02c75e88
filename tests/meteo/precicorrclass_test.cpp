#include "meteo/precicorrclass.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;

struct CorrectionCase {
  const char* name;
  std::string control;
  int code;
  std::string fatal;  // the start of the one FATAL entry; empty: none
  friend void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }
};

class PrecipitationCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(PrecipitationCorrection, IsBuiltOnlyWhileSwitchedOff) {
  const CorrectionCase& c = GetParam();
  test::SubmodelWorld w(3, 4);  // no "precipitation" grid: do_it 0 needs none
  w.ControlFile(c.control);
  const test::Built<precicorrclass> b =
      test::BuildModel<precicorrclass>(w.settings, std::vector<meteointerpol*>{}, std::vector<std::string>{}, 0);
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  if (c.fatal.empty()) {
    EXPECT_TRUE(fatal.empty());
    return;
  }
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_EQ(fatal[0].rfind(c.fatal, 0), 0u) << fatal[0];
}

constexpr const char* kValues =
    "0.5 threshold\n1.1 rain constant\n0.01 rain slope\n1.3 snow constant\n0.05 snow slope\n";

INSTANTIATE_TEST_SUITE_P(
    Section, PrecipitationCorrection,
    ::testing::Values(
        CorrectionCase{"off", std::string("[precipitation_correction]\n0 do_it\n") + kValues, 0, ""},
        CorrectionCase{"on", std::string("[precipitation_correction]\n1 do_it\n") + kValues,
                       exit_code::kOtherException,
                       "the module precipitation_correction is not available yet in this version of Zentrova; set "
                       "do_it (the first value of [precipitation_correction]) to 0!"},
        // All six values are read whatever do_it says.
        CorrectionCase{"off_without_snow_slope", "[precipitation_correction]\n0\n0.5\n1.1\n0.01\n1.3\n",
                       exit_code::kControlFile,
                       "error in control file, Anstieg Schnee fuer ; precipitation_correction"},
        CorrectionCase{"missing_section", "[precipitation]\n0\n", exit_code::kControlFile,
                       "error in control file, [precipitation_correction]"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
