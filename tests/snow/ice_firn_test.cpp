// Setting up the glacier model: "[ice_firn]" with its bad lines, the grids
// it needs and their checks, the statistics names, and the initial firn and
// mass balance of the dynamic glaciers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "ice_firn_world.h"

namespace zentrova {
namespace {

using namespace test;

constexpr double kNodata = kGlacierNodata;

// A static glacier: one ice cell in a 2 x 2 world.
void AddStaticGlacier(SnowWorld& w) { w.Add("ice_firn", kNodata)[1][1] = 1.0; }

// A dynamic glacier of code 5 on the upper row, half covered at (1, 2).
void AddDynamicGlacier(SnowWorld& w) {
  Matrix2D& fraction = w.Add("GlacierizedCells", 0.0);
  Matrix2D& codes = w.Add("GlacierCodes", kNodata);
  fraction[1][1] = 1.0;
  fraction[1][2] = 0.5;
  codes[1][1] = codes[1][2] = 5.0;
}

struct BadSection {
  const char* fault;
  bool dynamic;
  void (*edit)(IceFirnSection&);
  int code;
  std::vector<const char*> named;  // texts of the one FATAL entry
};

class IceFirnBadInput : public testing::TestWithParam<BadSection> {};

TEST_P(IceFirnBadInput, EndsTheRunWithOneFatalEntry) {
  const BadSection& c = GetParam();
  SnowWorld w(2, 2);
  if (c.dynamic) {
    AddDynamicGlacier(w);
    w.Add("debris_on_glaciers", 1.0);
  } else {
    AddStaticGlacier(w);
  }
  IceFirnSection ice;
  if (c.dynamic) ice.method = "11";
  c.edit(ice);
  const auto b = w.Build(SnowSection{}, ice.Text());
  EXPECT_EQ(b.thrown, c.code);
  EXPECT_EQ(b.errorCode, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(w.world.log, 0);
  ASSERT_EQ(fatal.size(), 1u) << w.world.log.console();
  for (const char* text : c.named) EXPECT_NE(fatal[0].find(text), std::string::npos) << fatal[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, IceFirnBadInput,
    testing::Values(
        BadSection{"MethodNotANumber", false, [](IceFirnSection& s) { s.method = "one"; }, 17,
                   {"[ice_firn]", "Glacier-Method"}},
        BadSection{"MethodThree", false, [](IceFirnSection& s) { s.method = "3"; }, 80,
                   {"Method for glacier melt must be 1"}},
        BadSection{"MethodTen", false, [](IceFirnSection& s) { s.method = "10"; }, 80,
                   {"Method for glacier melt must be 1"}},
        BadSection{"FactorNotANumber", false, [](IceFirnSection& s) { s.DDFice = "6mm"; }, 17,
                   {"[ice_firn]", "DDFice"}},
        BadSection{"RecessionConstantMissing", false, [](IceFirnSection& s) { s.ksnow = ""; }, 17,
                   {"[ice_firn]", "initial Qsnow_els"}},
        BadSection{"StatisticsWithoutCode", false, [](IceFirnSection& s) { s.runoffCode = "x"; }, 17,
                   {"[ice_firn]", "qglac-statistic-file"}},
        BadSection{"SectionEndsEarly", false,
                   [](IceFirnSection& s) { s.whole = "[ice_firn]\n1 method\n6 DDFice\n4 DDFfirn\n"; }, 17,
                   {"[ice_firn]", "DDFsnow"}},
        BadSection{"FirnGroupShort", true, [](IceFirnSection& s) { s.firnGroup = "3 2000 x"; }, 80,
                   {"Could not read the three parameters firn_levels"}},
        BadSection{"DateGroupNotNumbers", true, [](IceFirnSection& s) { s.dateGroup = "30 September"; }, 80,
                   {"Could not read the two parameters GMBEvalDay"}},
        BadSection{"ScalingGroupShort", true, [](IceFirnSection& s) { s.scalingGroup = "28.5 1.36 two 0"; }, 80,
                   {"Could not read the four parameters VAscaling"}},
        BadSection{"ScalingFactorZero", true, [](IceFirnSection& s) { s.scalingGroup = "0 1.36 2 0"; }, 80,
                   {"VAscaling", "must both be above 0"}},
        BadSection{"ScalingExponentNegative", true, [](IceFirnSection& s) { s.scalingGroup = "28.5 -1 2 0"; },
                   80, {"VAexponent", "must both be above 0"}},
        BadSection{"DebrisFactorMissing", true, [](IceFirnSection& s) { s.debrisScaling = ""; }, 17,
                   {"[ice_firn]", "global debris scaling factor"}},
        BadSection{"DebrisFactorNotANumber", true, [](IceFirnSection& s) { s.debrisScaling = "half"; }, 17,
                   {"[ice_firn]", "global debris scaling factor"}}),
    [](const testing::TestParamInfo<BadSection>& i) { return std::string(i.param.fault); });

TEST(IceFirn, MissingSectionEndsTheRun) {
  SnowWorld w(2, 2);
  AddStaticGlacier(w);
  const auto b = w.Build(SnowSection{});
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
}

// Each glacier method needs its grids; a missing one ends the run (33).
TEST(IceFirn, GridsEachMethodNeeds) {
  struct Case {
    const char* method;
    std::vector<const char*> grids;
    int code;
  };
  for (const Case& c : {Case{"1", {"GlacierizedCells"}, 33}, Case{"11", {"ice_firn"}, 33},
                        Case{"11", {"GlacierizedCells"}, 33}, Case{"2", {"ice_firn"}, 33},
                        Case{"2", {"ice_firn", "Ieff_max"}, 0}, Case{"12", {"GlacierizedCells", "GlacierCodes"}, 33},
                        Case{"12", {"GlacierizedCells", "GlacierCodes", "global_radiation"}, 0},
                        Case{"1", {"ice_firn", "GlacierizedCells"}, 0}}) {
    SCOPED_TRACE(std::string(c.method) + " " + c.grids.front());
    SnowWorld w(2, 2);
    for (const char* g : c.grids) w.Add(g, 1.0);
    IceFirnSection ice;
    ice.method = c.method;
    EXPECT_EQ(w.Build(SnowSection{}, ice.Text()).thrown, c.code) << w.world.log.console();
  }
}

TEST(IceFirn, DynamicGlacierCodesAreChecked) {
  struct Case {
    const char* fault;
    void (*edit)(Matrix2D& fraction, Matrix2D& codes);
    const char* named;
  };
  for (const Case& c :
       {Case{"glacier cell without code", [](Matrix2D&, Matrix2D& codes) { codes[1][2] = kNodata; },
             "(must be an integer ID for each separate glacier) at row 1 and col 2"},
        Case{"no glacier cell", [](Matrix2D& f, Matrix2D&) { f[1][1] = f[1][2] = 0.0; },
             "There are no glacierized cells in GlacierizedCells-grid"},
        Case{"no code above 0", [](Matrix2D&, Matrix2D& codes) { codes[1][1] = codes[1][2] = 0.0; },
             "contains nodata values only"}}) {
    SCOPED_TRACE(c.fault);
    SnowWorld w(2, 2);
    AddDynamicGlacier(w);
    c.edit(w.grids["GlacierizedCells"], w.grids["GlacierCodes"]);
    IceFirnSection ice;
    ice.method = "11";
    EXPECT_EQ(w.Build(SnowSection{}, ice.Text()).thrown, exit_code::kGlacierPermafrostSettings);
    const std::vector<std::string> fatal = EntriesOfLevel(w.world.log, 0);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_NE(fatal[0].find(c.named), std::string::npos) << fatal[0];
  }
}

// The static glaciers name their snow-on-glacier statistics after the
// glacier runoff statistics, "_qsgl_" before the extension of the file's
// own name.
TEST(IceFirn, SnowOnGlacierStatisticsOfStaticGlaciers) {
  struct Case {
    const char* runoff;
    const char* snowOnGlacier;
  };
  for (const Case& c : {Case{"glac.txt", "glac_qsgl_.txt"}, Case{"glac", "glac_qsgl_"},
                        Case{"sub.d/glac", "sub.d/glac_qsgl_"}, Case{"a.b.txt", "a.b_qsgl_.txt"}}) {
    SCOPED_TRACE(c.runoff);
    SnowWorld w(2, 2);
    AddStaticGlacier(w);
    std::filesystem::create_directory(w.world.dir.file("sub.d"));
    IceFirnSection ice;
    ice.statisticsCode = 2001;
    ice.runoffName = c.runoff;
    ASSERT_EQ(w.Build(SnowSection{}, ice.Text()).thrown, 0) << w.world.log.console();
    EXPECT_TRUE(std::filesystem::exists(w.world.dir.file(c.runoff)));
    const std::string header = test::ReadFile(w.world.dir.file(c.snowOnGlacier));
    EXPECT_NE(header.find("snow_melt_from_ice_areas__"), std::string::npos) << header;
  }
}

// The static glaciers end their section with line 22, also with a debris grid.
TEST(IceFirn, StaticGlaciersReadNoDebrisFactor) {
  SnowWorld w(2, 2);
  AddStaticGlacier(w);
  w.Add("debris_on_glaciers", 2.0);
  IceFirnSection ice;
  ice.tail = "not a number\n";
  ice.Qice = "0.5";
  const auto b = w.Build(SnowSection{}, ice.Text());
  ASSERT_EQ(b.thrown, 0) << w.world.log.console();
  EXPECT_EQ(b.model->GetGlacierMethod(), 1);
  ASSERT_NE(b.model->GetGlacierGrid(), nullptr);
  // Line 13 gives the ice storage of every subbasin its initial outflow.
  EXPECT_EQ(b.model->GetQice(1), 0.5);
}

// Cold start, firn_base 2000 m, 0.5 mm per m, 3 layers: a glacier cell at
// 2100 m holds 50 mm in each layer and 150 mm in all; one at 1900 m none;
// a cell without glacier nodata.
TEST(IceFirn, ColdStartFirnFollowsTheElevation) {
  SnowWorld w(2, 2);
  AddDynamicGlacier(w);
  w.elevation[1][1] = 2100.0;
  w.elevation[1][2] = 1900.0;
  IceFirnSection ice;
  ice.method = "11";
  const auto b = w.Build(SnowSection{}, ice.Text());
  ASSERT_EQ(b.thrown, 0) << w.world.log.console();
  GridMemoryEntry& firn = PoolEntry(w, "firn_WE_stack");
  ASSERT_NE(firn.stack, nullptr);
  EXPECT_EQ(firn.levels, 3);
  const Matrix3D& s = *firn.stack;
  for (int l = 1; l <= 3; ++l) {
    EXPECT_DOUBLE_EQ(s[1][1][l], 50.0);
    EXPECT_DOUBLE_EQ(s[1][2][l], 0.0);
    EXPECT_EQ(s[2][1][l], kNodata);
  }
  EXPECT_DOUBLE_EQ(s[1][1][0], 150.0);
  EXPECT_DOUBLE_EQ((*firn.grid)[1][1], 150.0);
  EXPECT_DOUBLE_EQ((*firn.grid)[1][2], 0.0);
  EXPECT_EQ((*firn.grid)[2][2], kNodata);
  EXPECT_EQ(w.Pool("GlacierMassBalance")[2][2], 0.0);
  EXPECT_EQ(w.Pool("OldGlacierMassBalance")[1][1], 0.0);
}

// The dynamic glaciers (method 12) of the 2 x 2 world started from the
// files of an earlier run: the firn stack (levels, then per cell the values
// of levels 0..levels, one a line) and the two mass balance grids.
auto BuildFromStoredFirn(SnowWorld& w, int levels, const std::string& cells, const Matrix2D& now,
                         const Matrix2D& old) {
  AddDynamicGlacier(w);
  test::WriteFile(w.world.dir.file("firn.stk"),
                  "stack_ncols\t2\nnrows\t2\nxll\t0\nyll\t0\ncs\t100\nnodata\t-9999\ncnt\t0\nmin\t0\nmax\t0\n"
                  "sum\t0\naverage\t0\nnumlevels\t" + std::to_string(levels) + "\n" + cells);
  test::WriteFile(w.world.dir.file("gmb.asc"), test::GridText(now, 2, 2));
  test::WriteFile(w.world.dir.file("gmb_old.asc"), test::GridText(old, 2, 2));
  IceFirnSection ice;
  ice.method = "12";
  ice.readGrid = 1;
  w.Add("global_radiation", 100.0);
  return w.Build(SnowSection{}, ice.Text());
}

// Warm start of the dynamic glaciers: the firn stack of the file sets the
// number of layers.
TEST(IceFirn, FirnAndMassBalanceReadFromTheirFiles) {
  SnowWorld w(2, 2);
  std::string cells;
  for (int cell = 0; cell < 4; ++cell) {
    for (int l = 0; l <= 5; ++l) cells += std::to_string(l == 0 ? 15 : l) + "\n";
  }
  Matrix2D now = w.Grid(1.0), old = w.Grid(2.0);
  old[1][1] = 7.0;
  now[1][2] = 3.0;
  const auto b = BuildFromStoredFirn(w, 5, cells, now, old);
  ASSERT_EQ(b.thrown, 0) << w.world.log.console();
  GridMemoryEntry& firn = PoolEntry(w, "firn_WE_stack");
  EXPECT_EQ(firn.levels, 5);
  EXPECT_EQ((*firn.stack)[2][2][4], 4.0);
  EXPECT_EQ((*firn.grid)[2][1], 15.0);
  EXPECT_EQ(w.Pool("GlacierMassBalance")[1][1], 1.0);
  EXPECT_EQ(w.Pool("OldGlacierMassBalance")[1][1], 7.0);
  EXPECT_EQ(w.Pool("GlacierMassBalance")[1][2], 3.0);
  EXPECT_EQ(w.Pool("OldGlacierMassBalance")[2][2], 2.0);
}

// Firn below 0 is no state a run can leave: the warm start ends with the
// code of a grid that cannot be read (22), naming the stack, the value, the
// cell and the level. Nodata (no firn) is a state.
TEST(IceFirn, NegativeFirnOfAWarmStartEndsTheRun) {
  SnowWorld w(2, 2);
  const auto b = BuildFromStoredFirn(w, 2, "3\n1\n2\n-9999\n-9999\n-9999\n1\n1\n0\n1\n2\n-0.5\n", w.Grid(1.0),
                                     w.Grid(1.0));
  EXPECT_EQ(b.thrown, exit_code::kGridRead);
  const std::vector<std::string> fatal = EntriesOfLevel(w.world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("state grid firn_WE_stack read from " + w.world.dir.file("firn.stk") +
                          ": the value at row 2, col 2, level 2 must be 0 or more or nodata (read: -0.5)"),
            std::string::npos)
      << fatal[0];
}

// A date that never occurs switches the yearly update off, with a warning.
TEST(IceFirn, ImpossibleEvaluationDateIsWarnedOnce) {
  for (const char* date : {"30 2", "1 13", "0 9", "31 4"}) {
    SCOPED_TRACE(date);
    SnowWorld w(2, 2);
    AddDynamicGlacier(w);
    IceFirnSection ice;
    ice.method = "11";
    ice.dateGroup = date;
    ASSERT_EQ(w.Build(SnowSection{}, ice.Text()).thrown, 0) << w.world.log.console();
    const std::vector<std::string> warnings = EntriesOfLevel(w.world.log, 2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("mass-balance evaluation date"), std::string::npos) << warnings[0];
  }
  SnowWorld w(2, 2);
  AddDynamicGlacier(w);
  IceFirnSection ice;
  ice.method = "11";
  ice.dateGroup = "29 2";
  ASSERT_EQ(w.Build(SnowSection{}, ice.Text()).thrown, 0);
  EXPECT_TRUE(EntriesOfLevel(w.world.log, 2).empty());
}

}  // namespace
}  // namespace zentrova
