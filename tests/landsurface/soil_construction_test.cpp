// Construction of the soil model: the section, the subbasin parameters with
// their code groups and conversions, the grids and the initial state.
#include <gtest/gtest.h>

#include <cmath>

#include "core/exit_codes.h"
#include "landsurface/soil_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::SoilControl;
using test::SoilWorld;
using test::SubbasinRow;

std::vector<double> Codes(std::initializer_list<double> codes) { return codes; }

// With flow 0 the model object still exists, but its getters hand out null or nullopt, so callers
// have to check them before use.
TEST(SoilConstruction, SwitchedOffReadsAndCreatesNothing) {
  SoilWorld world(1, 2, Codes({1, 1}));
  SoilControl control;
  control.flow = 0;
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0);
  infiltrationsmodellklasse& soil = *b.model;
  EXPECT_EQ(soil.GetSubbasinRunoff(), nullptr);
  EXPECT_EQ(soil.GetStorageFileName(), std::nullopt);
  EXPECT_EQ(soil.GetZoneTable(), nullptr);
  EXPECT_EQ(soil.GetDailyUpdateGrids().soilStorageOld, nullptr);
  // nextEntry is where construction would put its first grid, saturation_deficite, so a free entry
  // there shows that no grid was created.
  EXPECT_TRUE(world.w.pool[world.nextEntry].IsFree());
  // Step, flush and release must also cope with a model that holds no grids, and leave neither a
  // storage file nor a log file behind.
  soil.RunTimeStep(ModelDate{1, 1, 1, 2000});
  soil.FlushStatistics();
  soil.ReleaseModule();
  EXPECT_FALSE(test::FileExists(world.File("storage.ftz")));
  EXPECT_FALSE(test::FileExists(world.File("modell.log")));
  EXPECT_TRUE(EntriesOfLevel(world.w.log, 0).empty());
}

TEST(SoilConstruction, CodeGroupsTakeTheValuesOfTheListedCodeBelow) {
  // Subbasins 1 to 8 exist, but just two or three codes are listed. With {1, 8} subbasins 2 to 7
  // share the values of code 1; with {1, 3, 8} subbasin 2 takes those of code 1 and 4 to 7 those
  // of code 3.
  for (const std::vector<int>& codes : {std::vector<int>{1, 8}, std::vector<int>{1, 3, 8}}) {
    SoilWorld w(1, 8, Codes({1, 2, 3, 4, 5, 6, 7, 8}));
    SoilControl control;
    control.codes = codes;
    control.rows.assign(codes.size(), SubbasinRow{});
    // Making m proportional to the code lets the result tell which column it came from: code 3
    // gives 0.03 m, read back as 30 mm.
    for (std::size_t k = 0; k < codes.size(); ++k) control.rows[k].m = 0.01 * codes[k];
    const test::Built<infiltrationsmodellklasse> b = w.Build(control);
    ASSERT_EQ(b.thrown, 0) << w.w.log.console();
    const std::vector<SubbasinSoilParameters>& p = b.model->GetSubbasinParameters();
    for (int i = 1; i <= 8; ++i) {
      // The codes ascend, so the last match is the largest listed code not above i. For i = 5 and
      // {1, 3, 8} the loop sets 1, then 3, and skips 8.
      int expected = 1;
      for (int c : codes) {
        if (c <= i) expected = c;
      }
      EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)].m, 10.0 * expected) << "subbasin " << i;
    }
  }
}

TEST(SoilConstruction, ConversionsOfTheParameters) {
  SoilWorld world(1, 2, Codes({4, 4}));
  SoilControl control;
  control.dt = 30.0;
  control.infiltration = 0;
  control.codes = {4};
  SubbasinRow row;
  row.m = 0.025;
  // Plain conversion from hours to minutes would turn these two constants into 0 and 0.03. Both
  // are expected as 60 minutes instead, which keeps the divisor in exp(-dt/k) away from zero; kQBB
  // shows the ordinary case, 3 h to 180 min.
  row.kQD = 0.0;
  row.kQI = 0.0005;
  row.kQBB = 3.0;
  // Lies above the upper bound and has to come back as 1.
  row.alpha = 2.0;
  row.Pgrenz = 4.0;
  control.rows = {row};
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  // Parameters are indexed by the running number of the subbasin, starting at 1, and not by its
  // code: code 4 is the sole subbasin here and sits at entry 1.
  const SubbasinSoilParameters& p = b.model->GetSubbasinParameters()[1];
  EXPECT_DOUBLE_EQ(p.m, 25.0);
  EXPECT_DOUBLE_EQ(p.kQD, 60.0);
  EXPECT_DOUBLE_EQ(p.eQI, std::exp(-30.0 / 60.0));
  EXPECT_DOUBLE_EQ(p.kQBB, 180.0);
  EXPECT_DOUBLE_EQ(p.alpha, 1.0);
  // The factor is (dt / 60)^0.6 with dt = 30 minutes, so 4.0 shrinks to about 2.64.
  EXPECT_DOUBLE_EQ(p.Pgrenz, 4.0 * std::pow(0.5, 0.6));
  // Conductivity from m/s to mm per step: 1e-6 x 60000 x 30.
  EXPECT_DOUBLE_EQ(world.conductivity[1][1], 1.8);
}

TEST(SoilConstruction, InitialStateFromTheTopographicIndex) {
  SoilWorld world(1, 2, Codes({1, 1}));
  world.topography[1][1] = 5.0;
  world.topography[1][2] = 7.0;
  SoilControl control;
  // With a store of 10 mm and a constant of one hour, an hourly step drains the fraction 1 -
  // exp(-1), which the runoff check below relies on.
  control.rows[0].SUZini = 10.0;
  control.rows[0].kQI = 1.0;
  control.statCodes[4] = 2001;  // Qg
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const SubbasinSoilState& s = b.model->GetSubbasinStates()[1];
  EXPECT_DOUBLE_EQ(s.meanIndex, 6.0);
  // The logarithm and the exponential cancel to 360000 / exp(6), about 892.35.
  EXPECT_NEAR(s.Q0, std::exp(std::log(6e7 * 60.0 * 1e-4) - 6.0), 1e-9);
  EXPECT_DOUBLE_EQ(s.SDmean, 30.0);  // SDini 0.3 of nFK 100
  // The exponent is -SDmean / m, here -30 / 30. A larger mean deficit therefore means less base
  // flow.
  EXPECT_NEAR(s.QB, s.Q0 * std::exp(-1.0), 1e-9);
  // The index becomes the deficit offset m (index - mean); SD is redistributed around SDmean.
  EXPECT_DOUBLE_EQ(world.topography[1][1], -30.0);
  EXPECT_DOUBLE_EQ(world.topography[1][2], 30.0);
  const Matrix2D& sd = *test::PoolGrid(world, "saturation_deficite");
  // Cell deficit is SDmean less the offset: 30 + 30 = 60 for the drier cell with index 5, and 30 -
  // 30 = 0 for the wetter one with index 7. Their mean stays 30.
  EXPECT_DOUBLE_EQ(sd[1][1], 60.0);
  EXPECT_DOUBLE_EQ(sd[1][2], 0.0);
  const Matrix2D& runoff = *b.model->GetSubbasinRunoff();
  // Construction already fills the runoff row, before any time step: about 6.32 mm from the
  // interflow store plus the initial base flow.
  EXPECT_NEAR(runoff[0][1], (1.0 - std::exp(-1.0)) * 10.0 + s.QB, 1e-9);
  // Column 0 is unused because subbasins count from 1, and column 2 stays zero because both cells
  // belong to subbasin 1.
  EXPECT_EQ(runoff[0][0], 0.0);
  EXPECT_EQ(runoff[0][2], 0.0);
  // Ten grids at consecutive pool entries after the last taken one.
  EXPECT_EQ(world.w.pool[world.nextEntry].internalName, "saturation_deficite");
  EXPECT_EQ(world.w.pool[world.nextEntry + 6].internalName, "soil_storage_old");
  EXPECT_EQ(world.w.pool[world.nextEntry + 6].fileName, "$$sbold_grid$$");
  EXPECT_EQ(world.w.pool[world.nextEntry + 9].internalName, "peakflow");
  EXPECT_EQ(world.w.pool[world.nextEntry + 9].d1, 3);
  // Statistics files appear at construction, and just for the codes that were set: Qg was switched
  // on above, QD was not.
  EXPECT_TRUE(test::FileExists(world.File("qg.stat")));
  EXPECT_FALSE(test::FileExists(world.File("qd.stat")));
  // The German log entry says that no flow time distribution is calculated; construction carries
  // on regardless.
  EXPECT_NE(test::ReadFile(world.File("modell.log")).find("Fliesszeitverteilung wird nicht berechnet"),
            std::string::npos);
}

// Unlike flow 0, flow 2 builds the whole model with zone table and storage file name. The runoff
// grid alone is withheld, so a null runoff pointer does not prove that the model is switched off.
TEST(SoilConstruction, FlowControlOtherThanOneHandsNoRunoff) {
  SoilWorld world(1, 2, Codes({1, 1}));
  SoilControl control;
  control.flow = 2;
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  EXPECT_EQ(b.model->GetSubbasinRunoff(), nullptr);
  EXPECT_NE(b.model->GetZoneTable(), nullptr);
  EXPECT_EQ(b.model->GetStorageFileName(), std::optional<std::string>("storage.ftz"));
}

// A bad section, each in its own world, with the code it ends with and a
// piece of its FATAL entry.
struct BadSection {
  const char* name;
  std::vector<int> codes;
  std::size_t rows;  // parameter columns
  const char* replace;  // text replaced in the section ("" none)
  const char* with;
  int code;
  const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BadSection. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadSection& c, std::ostream* os) { *os << c.name; }

class SoilSectionError : public testing::TestWithParam<BadSection> {};

TEST_P(SoilSectionError, EndsTheRun) {
  const BadSection& c = GetParam();
  // The cases below are built around these zone codes: 2 is the smallest, 9 the largest, and 5 may
  // be left out of the list because it then takes the values of 2.
  SoilWorld world(1, 3, Codes({2, 5, 9}));
  SoilControl control;
  control.codes = c.codes;
  control.rows.assign(c.rows, SubbasinRow{});
  std::string text = control.Text();
  if (*c.replace != '\0') {
    const std::size_t at = text.find(c.replace);
    // Stops with a clear failure if the section's layout has changed; replace with npos as
    // position would throw std::out_of_range instead.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.replace).size(), c.with);
  }
  // The edited text exists just in this string, not in the control, so it is written directly and
  // the model is built from the settings rather than through world.Build.
  world.w.ControlFile(text);
  const test::Built<infiltrationsmodellklasse> b = test::BuildModel<infiltrationsmodellklasse>(world.w.settings);
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(world.w.log, 0);
  ASSERT_FALSE(fatal.empty());
  // Several FATAL entries are allowed; the last one has to carry the expected text.
  EXPECT_NE(fatal.back().find(c.message), std::string::npos) << fatal.back();
}

// Lists of {2, 9} are valid in themselves, so those cases fail through their text edit alone. The
// edits ending in a tab and " row" change the last column, which is why their messages name
// subbasin 9. In the ascending check, "follows 0" means that no code came before.
INSTANTIATE_TEST_SUITE_P(
    SoilConstruction, SoilSectionError,
    testing::Values(
        BadSection{"CodeNotInTheZoneGrid", {2, 4, 9}, 3, "", "", exit_code::kSubbasinParameters,
                   "error! there is no code 4 (from "},
        BadSection{"CodeAboveTheLargest", {2, 10}, 2, "", "", exit_code::kSubbasinParameters,
                   "error! there is no code 10"},
        BadSection{"CodeNotANumber", {2, 9}, 2, "9\t codes", "x9\t codes", exit_code::kSubbasinParameters,
                   "error reading code[2] for soil_model;possible error by using the same parameters"},
        BadSection{"FirstCodeNotTheSmallest", {5, 9}, 2, "", "", exit_code::kSubbasinParameters,
                   "the subbasin codes have to ascend from the smallest code; code 5 follows 0"},
        BadSection{"CodesNotAscending", {2, 5, 5, 9}, 4, "", "", exit_code::kSubbasinParameters,
                   "code 5 follows 5"},
        // The row goes on into the parameter rows, whose first value is no code.
        BadSection{"LastCodeNotTheLargest", {2, 5}, 2, "", "", exit_code::kSubbasinParameters,
                   "error reading code[5]"},
        BadSection{"ParameterNotANumber", {2, 9}, 2, "1\t1\t row", "1\tone\t row", exit_code::kSubbasinParameters,
                   "error reading Kkorr[9] for soil_model"},
        BadSection{"RecessionParameterZero", {2, 9}, 2, "0.03\t0.03\t row", "0.03\t0\t row", exit_code::kMemory,
                   "recession parameter m for subbasin 9 is negative! (0)"},
        BadSection{"ReadFlagMissing", {2, 9}, 2, "0 read flag\nstorage.ftz\n", "", exit_code::kControlFile,
                   "read control parameter for storage grids for ; soil_model"}),
    [](const testing::TestParamInfo<BadSection>& p) { return p.param.name; });

TEST(SoilConstruction, ASubbasinWithoutWeightEndsTheRun) {
  SoilWorld world(1, 3, Codes({1, 2, 2}));
  Matrix2D area = world.Uniform(1.0);
  // Both cells of subbasin 2 lose their weight, which would leave its weighted means with a zero
  // divisor.
  area[1][2] = 0.0;
  area[1][3] = 0.0;
  world.Add("RelCellArea", area);
  SoilControl control;
  control.codes = {1, 2};
  control.rows.assign(2, SubbasinRow{});
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  EXPECT_EQ(b.thrown, exit_code::kSubbasinWithoutWeight);
  const std::vector<std::string> fatal = EntriesOfLevel(world.w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("the subbasin 2 of zonegrid_soilmodel has no weight"), std::string::npos) << fatal[0];
}

TEST(SoilConstruction, MissingRequiredGridEndsTheRun) {
  SoilWorld world(1, 2, Codes({1, 1}));
  // Grids are looked up by their internal name, so renaming the entry is enough to hide it. The
  // index depends on the order in which SoilWorld fills the pool.
  world.w.pool[4].internalName = "not_hydraulic_conductivity";
  const test::Built<infiltrationsmodellklasse> b = world.Build(SoilControl{});
  EXPECT_EQ(b.thrown, exit_code::kGridMissing);
}

}  // namespace
}  // namespace zentrova
