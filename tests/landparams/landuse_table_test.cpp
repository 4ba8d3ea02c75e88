/*
 * Checks how the text of a control file becomes a vector of landuse_class rows and what the
 * accessors then return. Row strings are put together by Braced() and wrapped by Section(), and
 * the LanduseTable fixture opens the text before it hands settings and log to ReadLanduseTable.
 * The row at position i of the table lands at index i, while index 0 holds values for the whole
 * table. The tests of good input compare fields, defaults and interpolated values. The bad input
 * sits in BadTables(), where each case pairs a section with the exit code and the FATAL entry it
 * must produce.
 */
#include "landparams/landuse_table.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ControlFileFixture;
using test::ThrownCode;

// Monthly canopy resistances 81 (January) .. 91 (November), 79 (December);
// sample days 110, 140, 270, 330.
const std::string kGrassRow =
    "1 grass 0.2 81 82 83 84 85 86 87 88 89 90 91 79 110 140 270 330 1 2 3 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 "
    "0.1 0.2 0.3 0.4";

// A braced row that runs over several lines. Its optional values differ from the defaults, for
// example SR_K_ST = 11 against 10 and SR_C_WR = 1.6 against 1.5, so a key that is skipped while
// reading shows up as a wrong value. Keep them different when a key is added.
const std::string kForestRow =
    "2 forest { method = VariableDayCount; RootDist = 1.5; TReduWet = 0.9; useInternalParameters = 10000001;\n"
    "  LimitReduWet = 0.3; HReduDry = 3.45; StartVegetationPeriodForBalance = 2; StopVegetationPeriodForBalance = 3;\n"
    "  JDVegetationResetForBalance = 120; JDVegetationWriteForBalance = 300; IntercepCap = 0.35;\n"
    "  StressFactorDynPhen = 0.7; JulDays = 1 100 200 366; Albedo = 0.1 0.2 0.3 0.4; rsc = 50 60 70 80;\n"
    "  LAI = 1 2 3 4; Z0 = 0.1 0.2 0.3 0.4; VCF = 0.5 0.6 0.7 0.8; RootDepth = 0.2 0.4 0.6 0.8; AltDep = 0 0 0 0;\n"
    "  rs_interception = 11 12 13 14; rs_evaporation = 210 220 230 240; SoilTillage = 100, 250;\n"
    "  SR_cultivation = nonconserving; SR_CropDistX = 0.4; SR_CropDistY = 0.5; SR_K_ST = 11; SR_C_WR = 1.6;\n"
    "  SR_rough_coeff1 = 1 2 3; SR_rough_coeff2 = 4 5 6; SR_StemDiameter = 0.02 0.02 0.02 0.02;\n"
    "  SR_ResidCovrg = 0.1 0.1 0.1 0.1; n-factor = 0.5 0.5 0.5 0.5;\n"
    "}";

// The entries every braced row needs, for four sample days.
const std::string kRequired =
    "RootDist = 1; TReduWet = 0.95; HReduDry = 3.45; Albedo = 1 2 3 4; rsc = 1 2 3 4; LAI = 1 2 3 4; "
    "Z0 = 1 2 3 4; VCF = 1 2 3 4; RootDepth = 1 2 3 4; AltDep = 0 0 0 0;";
// The four DynamicPhenology methods share these entries, so they go into the rows of methods 2 to
// 4 too, despite the DP1 in their names. Without them a DynamicPhenology_3 row ends with code 17.
const std::string kStart = "DP1_t1_dorm = 10; DP1_T_Bf = 5; JDReset_TStart = 300; maxStartJDforDP1 = 150;";
// DP2_Offset_1 and DP2_Offset_2 are left out on purpose, because one test needs their defaults and
// another appends its own values. The six values differ from each other, so two swapped parameters
// cannot go unnoticed.
const std::string kDP2 = "DP2_t0_dorm = 1; DP2_t1_dorm = 2; DP2_T_Bf = 3.5; DP2_T_Bc = 4.5; DP2_Par_a = 5.5; "
                         "DP2_Par_b = 6.5;";
// Nine different values, so that a parameter stored in the wrong field fails its comparison.
const std::string kDP4 = "DP4_t0_dorm = 11; DP4_t1_dorm = 12; DP4_T0 = 1.5; DP4_T1 = 2.5; DP4_Par_a = 3.5; "
                         "DP4_Par_b = 4.5; DP4_T_xylstop = 5.5; DP4_t_xs1 = 13; DP4_SPSLF = 14;";

// Builds a braced row on a single line. The caller has to supply JulDays in entries, since
// kRequired does not contain it, and must give four days to match the four values of each required
// list. Entries need their own closing semicolons.
std::string Braced(int code, const std::string& method, const std::string& entries) {
  return std::to_string(code) + " lu" + std::to_string(code) + " { method = " + method + "; " + kRequired + " " +
         entries + " }";
}

// The count is written as given and not compared with rows, which lets the failure cases announce
// too many rows or a negative number. The "[next]" line counts as a further line of the file: with
// one grass row, two lines are left after the count.
std::string Section(int count, const std::string& rows) {
  return "[landuse_table]\n" + std::to_string(count) + "   number of land uses\n" + rows + "\n[next]\n";
}

// Holds one control file fixture per test, through which the table is read and the log is examined
// afterwards.
class LanduseTable : public ::testing::Test {
 protected:
  // Open has to come first, because the settings passed to ReadLanduseTable are those of the text
  // just opened. A test may call this several times with different texts.
  std::vector<landuse_class> Read(const std::string& text) {
    f.Open(text);
    return ReadLanduseTable(f.settings(), f.log(), 1);
  }
  DiagLog& log() { return f.log(); }
  ControlFileFixture f;
};

// Keys are compared with regard to case: "Intercepcap" differs from IntercepCap by one capital
// letter and still counts as unknown. An unknown key does not stop the run, and the rest of the
// row is kept.
TEST_F(LanduseTable, UnknownKeysAreNamedInOneWarningEachAndIgnored) {
  const auto table = Read(Section(2, kForestRow + "\n" +
                                         Braced(5, "VariableDayCount",
                                                "JulDays = 1 100 200 366; FooBar = 12; Intercepcap = 0.3;")));
  EXPECT_DOUBLE_EQ(table[2].GetIntercepCap(), -1.0);  // the misspelled key leaves the default
  EXPECT_TRUE(f.HasEntry(2, "landuse table code 5: unknown key \"FooBar\" is ignored")) << f.console();
  EXPECT_TRUE(f.HasEntry(2, "landuse table code 5: unknown key \"Intercepcap\" is ignored"));
  EXPECT_EQ(f.Warnings(), 2);  // none for the row of every known key
}

// The row has no braces and no method word, which makes it method 1. Its 35 values are told apart
// by position: code, name, one albedo, 12 monthly resistances, 4 sample days, then 4 values each
// for leaf area, roughness length, coverage and root depth (3 + 12 + 4 + 16 = 35).
TEST_F(LanduseTable, OneLineRowFillsEveryField) {
  const auto table = Read(Section(1, kGrassRow));
  ASSERT_EQ(table.size(), 2u);
  const landuse_class& r = table[1];
  EXPECT_EQ(r.GetCode(), 1);
  EXPECT_EQ(r.GetName(), "grass");
  EXPECT_EQ(r.GetMethod(), 1);
  EXPECT_EQ(r.GetSampleDayCount(), 4);
  // Element 0 is the last sample day moved back by 366, here -36, so a day before the first sample
  // day still has a lower neighbour to interpolate from. The days of the row therefore start at
  // index 1.
  EXPECT_EQ(r.GetJulDays(), (std::vector<int>{330 - 366, 110, 140, 270, 330}));
  // The one-line form has no place for altitude dependencies, so these are its defaults. Element 0
  // repeats the value of the last sample day, in step with the day that was moved back a year.
  EXPECT_EQ(r.GetAltDeps(), (std::vector<double>{-0.025, 0.025, 0.025, -0.025, -0.025}));
  EXPECT_DOUBLE_EQ(r.GetTReduWet(), 0.95);
  EXPECT_DOUBLE_EQ(r.GetLimitReduWet(), 0.0);
  EXPECT_DOUBLE_EQ(r.GetRootDist(), 0.0);
  EXPECT_DOUBLE_EQ(r.GetIntercepCap(), -1.0);
  // The defaults of a one-line row are not those of a braced row. Here the four balance values are
  // 0, 1000, 1 and 0, while a braced row without these keys gives 0, 0, -1 and -1. SR_cultivation
  // differs as well, 0 here against 3 there.
  EXPECT_EQ(r.GetStartVegetationPeriodForBalance(), 0);
  EXPECT_EQ(r.GetStopVegetationPeriodForBalance(), 1000);
  EXPECT_EQ(r.GetJDVegetationResetForBalance(), 1);
  EXPECT_EQ(r.GetJDVegetationWriteForBalance(), 0);
  EXPECT_EQ(r.GetUseInternalParameters(), "11111111");
  EXPECT_EQ(r.GetInternalParameterMask(), 255);
  EXPECT_EQ(r.GetSR_cultivation(), 0);

  // Monthly resistances: the 15th gives the month; 1 January lies 16/31 of the
  // way from December (79, element 0) to January (81), 31 December 16/31 of
  // the way from December to January of the next year (81, element 13).
  const double turnOfYear = (79.0 * 15 + 81.0 * 16) / 31;
  // On the 15th the value of the month applies without interpolation, so January gives exactly its
  // 81 and the comparison needs no tolerance beyond rounding.
  EXPECT_DOUBLE_EQ(r.GetSurfaceCanopyResistance(log(), 15, 1, 2023, 1, 400, 1, 1), 81.0);
  EXPECT_DOUBLE_EQ(r.GetSurfaceCanopyResistance(log(), 15, 12, 2023, 1, 400, 1, 1), 79.0);
  EXPECT_NEAR(r.GetSurfaceCanopyResistance(log(), 1, 1, 2023, 1, 400, 1, 1), turnOfYear, 1e-12);
  EXPECT_NEAR(r.GetSurfaceCanopyResistance(log(), 31, 12, 2023, 1, 400, 1, 1), turnOfYear, 1e-12);
  // The row carries a single monthly series, which serves evaporation as well as the canopy. That
  // is why the same turn-of-year value is expected here, and 86 in the middle of June.
  EXPECT_NEAR(r.GetSurfaceEvaporationResistance(log(), 1, 1, 2023, 1, 400, 1, 1), turnOfYear, 1e-12);
  EXPECT_DOUBLE_EQ(r.GetSurfaceEvaporationResistance(log(), 15, 6, 2023, 1, 400, 1, 1), 86.0);
  // The interception resistance does not follow the monthly series: it is 20 in January and in
  // July alike, the same default that a braced row without rs_interception gets.
  EXPECT_DOUBLE_EQ(r.GetSurfaceIntercepResistance(log(), 1, 1, 2023, 1, 400, 1, 1), 20.0);
  EXPECT_DOUBLE_EQ(r.GetSurfaceIntercepResistance(log(), 20, 7, 2023, 1, 400, 1, 1), 20.0);
  // Sample-day values at 400 m: day 125 halfway between days 110 and 140.
  EXPECT_DOUBLE_EQ(r.GetAlbedoJD(log(), 125, 1, 1, 1, 400), 0.2);
  // The altitude dependencies of this row are not zero, yet at 400 m the sample days stay where
  // they are. Day 125 lies 15 of 30 days past day 110, giving 1 + 0.5 * (2 - 1) = 1.5. At another
  // altitude these numbers need not hold.
  EXPECT_DOUBLE_EQ(r.GetLeafAreaIndexJD(log(), 125, 1, 1, 1, 400), 1.5);
  EXPECT_DOUBLE_EQ(r.GetRoughnessLengthJD(log(), 140, 1, 1, 1, 400), 0.2);
  EXPECT_DOUBLE_EQ(r.GetVegetationCoverageJD(log(), 270, 1, 1, 1, 400), 0.7);
  EXPECT_DOUBLE_EQ(r.GetRootDepthJD(log(), 330, 1, 1, 1, 400), 0.4);
}

TEST_F(LanduseTable, BracedRowReadsEveryKey) {
  const auto table = Read(Section(1, kForestRow));
  const landuse_class& r = table[1];
  EXPECT_EQ(r.GetCode(), 2);
  EXPECT_EQ(r.GetName(), "forest");
  EXPECT_EQ(r.GetMethod(), 2);
  EXPECT_DOUBLE_EQ(r.GetRootDist(), 1.5);
  EXPECT_DOUBLE_EQ(r.GetTReduWet(), 0.9);
  EXPECT_EQ(r.GetUseInternalParameters(), "10000001");
  // The leftmost character stands for the highest bit, so "10000001" gives 128 + 1 = 129.
  EXPECT_EQ(r.GetInternalParameterMask(), 129);
  EXPECT_EQ(r.TestInternalParameter(landuse_class::kAlbedoBit | landuse_class::kRootDepthBit), 1);
  EXPECT_DOUBLE_EQ(r.GetLimitReduWet(), 0.3);
  EXPECT_DOUBLE_EQ(r.GetHReduDry(), 3.45);
  EXPECT_EQ(r.GetStartVegetationPeriodForBalance(), 2);
  EXPECT_EQ(r.GetStopVegetationPeriodForBalance(), 3);
  EXPECT_EQ(r.GetJDVegetationResetForBalance(), 120);
  EXPECT_EQ(r.GetJDVegetationWriteForBalance(), 300);
  EXPECT_DOUBLE_EQ(r.GetIntercepCap(), 0.35);
  EXPECT_DOUBLE_EQ(r.GetStressFactorDynPhen(), 0.7);
  EXPECT_EQ(r.GetSampleDayCount(), 4);
  EXPECT_EQ(r.GetJulDays(), (std::vector<int>{0, 1, 100, 200, 366}));
  // Reading a row sets no limit on the start of the phenology. A limit comes from a separate call
  // of LimitPhenoStart, as the test of the first season in dynamic_phenology_test.cpp makes it.
  EXPECT_EQ(r.GetPhenoStartLimit(), -1);
  EXPECT_FALSE(r.GetPhenoStartLimited());
  // The row has no ForcingThreshold entry, and -1 is what the accessor then returns for a valid
  // index.
  EXPECT_DOUBLE_EQ(r.GetForcingThresholdInRange(1), -1.0);
  EXPECT_EQ(r.GetSR_cultivation(), 2);
  EXPECT_DOUBLE_EQ(r.GetSR_CropDistX(), 0.4);
  EXPECT_DOUBLE_EQ(r.GetSR_CropDistY(), 0.5);
  EXPECT_DOUBLE_EQ(r.GetSR_K_ST(), 11.0);
  EXPECT_DOUBLE_EQ(r.GetSR_C_WR(), 1.6);
  double c1 = 0, c2 = 0, c3 = 0;
  r.GetSR_rough_coeff1(c1, c2, c3);
  EXPECT_EQ((std::vector<double>{c1, c2, c3}), (std::vector<double>{1, 2, 3}));
  r.GetSR_rough_coeff2(c1, c2, c3);
  EXPECT_EQ((std::vector<double>{c1, c2, c3}), (std::vector<double>{4, 5, 6}));
  int tillageCount = 0;
  const std::vector<int>* tillage = nullptr;
  r.GetSoilTillage(tillageCount, tillage);
  // The count covers the days written in the row, while the vector is one longer: its element 0 is
  // the last tillage day minus 366, here -116. Code that loops over the vector must not take the
  // count for its size.
  EXPECT_EQ(tillageCount, 2);
  EXPECT_EQ(*tillage, (std::vector<int>{250 - 366, 100, 250}));

  // Day 150 (30 May 2023) lies halfway between the sample days 100 and 200.
  EXPECT_DOUBLE_EQ(r.GetAlbedo(log(), 30, 5, 2023, 1, 400, 1, 1), 0.25);
  // In a braced row the resistances follow the sample days and not the months. Days 100 and 200
  // carry 60 and 70, so day 150 gives 65. Interception (12 and 13) and evaporation (220 and 230)
  // have lists of their own and are interpolated in the same way.
  EXPECT_DOUBLE_EQ(r.GetSurfaceCanopyResistance(log(), 30, 5, 2023, 1, 400, 1, 1), 65.0);
  EXPECT_DOUBLE_EQ(r.GetSurfaceIntercepResistance(log(), 30, 5, 2023, 1, 400, 1, 1), 12.5);
  EXPECT_DOUBLE_EQ(r.GetSurfaceEvaporationResistance(log(), 30, 5, 2023, 1, 400, 1, 1), 225.0);
  EXPECT_DOUBLE_EQ(r.GetLeafAreaIndexJD(log(), 150, 1, 1, 1, 400), 2.5);
  EXPECT_DOUBLE_EQ(r.GetRoughnessLengthJD(log(), 150, 1, 1, 1, 400), 0.25);
  EXPECT_DOUBLE_EQ(r.GetVegetationCoverageJD(log(), 150, 1, 1, 1, 400), 0.65);
  EXPECT_DOUBLE_EQ(r.GetRootDepthJD(log(), 150, 1, 1, 1, 400), 0.5);
}

// The row holds kRequired and the sample days and nothing else, so what is checked below, apart
// from the days, comes from defaults.
TEST_F(LanduseTable, BracedRowWithoutOptionalKeysTakesDefaults) {
  const auto table = Read(Section(1, Braced(3, "VariableDayCount", "JulDays = 1,100,200,366;")));
  const landuse_class& r = table[1];
  EXPECT_EQ(r.GetJulDays(), (std::vector<int>{0, 1, 100, 200, 366}));  // commas separate days too
  EXPECT_EQ(r.GetUseInternalParameters(), "11111111");
  EXPECT_EQ(r.GetInternalParameterMask(), 255);
  EXPECT_DOUBLE_EQ(r.GetLimitReduWet(), 0.0);
  EXPECT_EQ(r.GetStartVegetationPeriodForBalance(), 0);
  EXPECT_EQ(r.GetStopVegetationPeriodForBalance(), 0);
  // -1 says that the key was absent. Entry 0 relies on this when it looks for the first positive
  // value among the rows, so a positive default would change the days of the whole table.
  EXPECT_EQ(r.GetJDVegetationResetForBalance(), -1);
  EXPECT_EQ(r.GetJDVegetationWriteForBalance(), -1);
  EXPECT_DOUBLE_EQ(r.GetIntercepCap(), -1.0);
  EXPECT_DOUBLE_EQ(r.GetStressFactorDynPhen(), 0.0);
  EXPECT_DOUBLE_EQ(r.GetSurfaceIntercepResistance(log(), 30, 5, 2023, 1, 400, 1, 1), 20.0);
  // The default for evaporation is a constant 200 and is not taken from rsc, which would give 2.5
  // on this day.
  EXPECT_DOUBLE_EQ(r.GetSurfaceEvaporationResistance(log(), 30, 5, 2023, 1, 400, 1, 1), 200.0);
  int tillageCount = -1;
  const std::vector<int>* tillage = nullptr;
  r.GetSoilTillage(tillageCount, tillage);
  // Without the key the count is 0, but the vector is not empty: it holds the single element
  // -9999. The pointer can therefore be dereferenced here too.
  EXPECT_EQ(tillageCount, 0);
  EXPECT_EQ(*tillage, std::vector<int>{-9999});
  // The same value as the word "other" gives, so the default cannot be told from that word
  // afterwards.
  EXPECT_EQ(r.GetSR_cultivation(), 3);
  EXPECT_DOUBLE_EQ(r.GetSR_CropDistX(), 0.3);
  EXPECT_DOUBLE_EQ(r.GetSR_CropDistY(), 0.3);
  EXPECT_DOUBLE_EQ(r.GetSR_K_ST(), 10.0);
  EXPECT_DOUBLE_EQ(r.GetSR_C_WR(), 1.5);
  double c1 = 0, c2 = 0, c3 = 0;
  r.GetSR_rough_coeff1(c1, c2, c3);
  EXPECT_EQ((std::vector<double>{c1, c2, c3}), (std::vector<double>{0.0198, 0.712, 0.142}));
  r.GetSR_rough_coeff2(c1, c2, c3);
  EXPECT_EQ((std::vector<double>{c1, c2, c3}), (std::vector<double>{0.0198, 0.712, 0.142}));
}

// The first character sets bit 7 and the following ones the lower bits, so a lone "1" gives 128
// and not 1. Characters before the first digit are dropped: " x10100000" is kept as "10100000",
// which is 128 + 32 = 160.
TEST_F(LanduseTable, InternalParameterTextSetsTheBitsOfItsCharacters) {
  const struct {
    const char* value;
    const char* text;
    int mask;
  } cases[] = {{"00000011", "00000011", 3}, {"1", "1", 128}, {" x10100000", "10100000", 160}};
  for (const auto& c : cases) {
    const auto table =
        Read(Section(1, Braced(3, "VariableDayCount", "JulDays = 1 100 200 366; useInternalParameters = " +
                                                          std::string(c.value) + ";")));
    EXPECT_EQ(table[1].GetUseInternalParameters(), c.text) << c.value;
    EXPECT_EQ(table[1].GetInternalParameterMask(), c.mask) << c.value;
  }
}

// "nonconserving" contains "conserving", so testing the shorter word first would turn 2 into 1.
// The 3 for "other" belongs to that very word; an unknown word such as "plough" ends the run
// instead.
TEST_F(LanduseTable, CultivationWordsAreTestedLongestFirst) {
  const struct {
    const char* word;
    int value;
  } cases[] = {{"nonconserving", 2}, {"conserving", 1}, {"other", 3}};
  for (const auto& c : cases) {
    const auto table = Read(Section(
        1, Braced(3, "VariableDayCount", "JulDays = 1 100 200 366; SR_cultivation = " + std::string(c.word) + ";")));
    EXPECT_EQ(table[1].GetSR_cultivation(), c.value) << c.word;
  }
}

// Row i uses DynamicPhenology_i and must get method i + 2, because 1 is the one-line form and 2 is
// VariableDayCount. The codes run from 3 to 6, so neither the index nor the method number equals
// the code of a row.
TEST_F(LanduseTable, MethodWordsSetTheMethodAndTheirParameters) {
  const std::string rows = Braced(3, "DynamicPhenology_1", "JulDays = 60 -1 30 300; F* = 250; " + kStart) + "\n" +
                           Braced(4, "DynamicPhenology_2", "JulDays = 60 -1 30 300; F* = 260; " + kStart + kDP2) +
                           "\n" +
                           Braced(5, "DynamicPhenology_3",
                                  "JulDays = 1 150 250 366; ForcingThreshold = 0 100 200 0; " + kStart) +
                           "\n" +
                           Braced(6, "DynamicPhenology_4", "JulDays = 60 120 200 -1; F* = 270; " + kStart + kDP4);
  const auto t = Read(Section(4, rows));
  ASSERT_EQ(t.size(), 5u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(t[static_cast<std::size_t>(i)].GetMethod(), i + 2);

  const landuse_class& dp1 = t[1];
  // The index is the position of the sample day given as -1. In "60 -1 30 300" that is the second
  // day, counted from 1 because element 0 is taken by the day moved back a year.
  EXPECT_EQ(dp1.GetTStartIndex(), 2);
  EXPECT_EQ(dp1.GetPhenoStartLimit(), -1);
  EXPECT_DOUBLE_EQ(dp1.GetFStar(), 250.0);
  EXPECT_EQ(dp1.GetDP1_t1_dorm(), 10);
  EXPECT_DOUBLE_EQ(dp1.GetDP1_T_Bf(), 5.0);
  EXPECT_EQ(dp1.GetJDReset_TStart(), 300);
  EXPECT_EQ(dp1.GetMaxStartJDforDP1(), 150);

  const landuse_class& dp2 = t[2];
  EXPECT_EQ(dp2.GetDP2_t0_dorm(), 1);
  EXPECT_EQ(dp2.GetDP2_t1_dorm(), 2);
  EXPECT_DOUBLE_EQ(dp2.GetDP2_T_Bf(), 3.5);
  EXPECT_DOUBLE_EQ(dp2.GetDP2_T_Bc(), 4.5);
  EXPECT_DOUBLE_EQ(dp2.GetDP2_Par_a(), 5.5);
  EXPECT_DOUBLE_EQ(dp2.GetDP2_Par_b(), 6.5);
  // The two offsets are the optional parameters of this method: when absent they get a default and
  // a message for each. Leaving out DP2_T_Bc, in contrast, ends the run with code 17. The message
  // names the code of the row, 4, and not its index 2.
  EXPECT_DOUBLE_EQ(dp2.GetDP2_Offset_1(), -3.4);
  EXPECT_DOUBLE_EQ(dp2.GetDP2_Offset_2(), 12.0);
  EXPECT_TRUE(f.HasEntry(3, "parameter \"DP2_Offset_1\" not found for land use 4; Using default of -3.4"));
  EXPECT_TRUE(f.HasEntry(3, "parameter \"DP2_Offset_2\" not found for land use 4; Using default of 12"));

  const landuse_class& dp3 = t[3];
  // No sample day is -1 here, which gives 0. The row has no F* entry either; this method works
  // with a threshold per stage and leaves F* at 0.
  EXPECT_EQ(dp3.GetTStartIndex(), 0);
  EXPECT_DOUBLE_EQ(dp3.GetFStar(), 0.0);
  EXPECT_EQ(dp3.GetMaxStartJDforDP1(), 150);
  // A leading element keeps each threshold at the index of its sample day, so index 2 gives the
  // 100 that belongs to day 150. The accessor tested below answers -1 for index 5, which is past
  // the four sample days.
  EXPECT_EQ(dp3.GetForcingThresholds(), (std::vector<double>{0, 0, 100, 200, 0}));
  EXPECT_DOUBLE_EQ(dp3.GetForcingThresholdInRange(2), 100.0);
  EXPECT_DOUBLE_EQ(dp3.GetForcingThresholdInRange(5), -1.0);

  const landuse_class& dp4 = t[4];
  EXPECT_EQ(dp4.GetTStartIndex(), -1);  // the last sample day is not examined
  EXPECT_DOUBLE_EQ(dp4.GetFStar(), 270.0);
  EXPECT_EQ(dp4.GetDP4_t0_dorm(), 11);
  EXPECT_EQ(dp4.GetDP4_t1_dorm(), 12);
  EXPECT_DOUBLE_EQ(dp4.GetDP4_T0(), 1.5);
  EXPECT_DOUBLE_EQ(dp4.GetDP4_T1(), 2.5);
  EXPECT_DOUBLE_EQ(dp4.GetDP4_Par_a(), 3.5);
  EXPECT_DOUBLE_EQ(dp4.GetDP4_Par_b(), 4.5);
  EXPECT_DOUBLE_EQ(dp4.GetDP4_T_xylstop(), 5.5);
  EXPECT_EQ(dp4.GetDP4_t_xs1(), 13);
  EXPECT_EQ(dp4.GetDP4_SPSLF(), 14);
}

// The message belongs to the use of a default, so the log must not mention the offsets at all when
// the row supplies them.
TEST_F(LanduseTable, DP2OffsetsGivenAreKeptWithoutMessage) {
  const auto t = Read(Section(
      1, Braced(4, "DynamicPhenology_2",
                "JulDays = 60 -1 30 300; F* = 260; " + kStart + kDP2 + " DP2_Offset_1 = -2; DP2_Offset_2 = 9;")));
  EXPECT_DOUBLE_EQ(t[1].GetDP2_Offset_1(), -2.0);
  EXPECT_DOUBLE_EQ(t[1].GetDP2_Offset_2(), 9.0);
  EXPECT_EQ(f.Xml().find("DP2_Offset"), std::string::npos);
}

TEST_F(LanduseTable, RowFormIsDecidedByTheFirstLine) {
  // Both method words on the line: the one tested first decides; "{" and "}"
  // on the first line end the row there, so the next line is the next row.
  const std::string twoWords = "7 mixed { method = DynamicPhenology_2 VariableDayCount; " + kRequired +
                               " JulDays = 1 100 200 366; }";
  const auto t = Read(Section(2, twoWords + "\n" + kGrassRow));
  // DynamicPhenology_2 stands first on the line, but VariableDayCount is tested first and wins.
  // The row has no F* and no DP2 parameters, so the other choice would end the run and not merely
  // give another number.
  EXPECT_EQ(t[1].GetMethod(), 2);
  EXPECT_EQ(t[2].GetName(), "grass");
}

// Blanks around the brace, the equals signs and the semicolons are optional. The count in the
// section counts rows and not lines: this row takes four lines, and finding the grass row at index
// 2 shows that reading stopped exactly after the closing brace.
TEST_F(LanduseTable, BracedRowSpreadOverLinesWithoutBlanks) {
  const std::string row = "8 crop {method=VariableDayCount;\nRootDist=1;TReduWet=0.95;HReduDry=3.45;\n"
                          "JulDays=1 100 200 366;Albedo=1 2 3 4;rsc=1 2 3 4;LAI=1 2 3 4;Z0=1 2 3 4;\n"
                          "VCF=1 2 3 4;RootDepth=1 2 3 4;AltDep=0 0 0 0;}";
  const auto t = Read(Section(2, row + "\n" + kGrassRow));
  EXPECT_EQ(t[1].GetCode(), 8);
  EXPECT_EQ(t[1].GetName(), "crop");
  EXPECT_EQ(t[2].GetCode(), 1);
}

// For entry 0 GetCode() returns the number of rows, not a land use code. Without a positive day in
// the rows the table-wide days are 1 and 365.
TEST_F(LanduseTable, EntryZeroHoldsTheCountAndTheTableWideDays) {
  const auto empty = Read(Section(0, ""));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].GetCode(), 0);
  EXPECT_EQ(empty[0].GetJDVegetationResetForBalance(), 1);
  EXPECT_EQ(empty[0].GetJDVegetationWriteForBalance(), 365);

  const auto oneLine = Read(Section(1, kGrassRow));
  EXPECT_EQ(oneLine[0].GetCode(), 1);
  EXPECT_EQ(oneLine[0].GetJDVegetationResetForBalance(), 1);
  // The grass row itself has 0 as its write day. That is not positive, so the table-wide 365
  // stays.
  EXPECT_EQ(oneLine[0].GetJDVegetationWriteForBalance(), 365);

  // Row 1 gives -1 (absent), row 2 120 and 300: the first positive value wins.
  const auto mixed = Read(Section(3, Braced(3, "VariableDayCount", "JulDays = 1 100 200 366;") + "\n" + kForestRow +
                                         "\n" +
                                         Braced(4, "VariableDayCount",
                                                "JulDays = 1 100 200 366; JDVegetationResetForBalance = 50; "
                                                "JDVegetationWriteForBalance = 60;")));
  EXPECT_EQ(mixed[0].GetCode(), 3);
  EXPECT_EQ(mixed[0].GetJDVegetationResetForBalance(), 120);
  EXPECT_EQ(mixed[0].GetJDVegetationWriteForBalance(), 300);
}

// With four sample days the valid indices are 0 to 4, since element 0 is the day moved back a
// year. Outside them the accessors return a fixed value and do not touch the vector: -1 for a day,
// 0 for an altitude dependency.
TEST_F(LanduseTable, IndexAccessorsGuardTheirBounds) {
  const auto t = Read(Section(1, kForestRow));
  EXPECT_EQ(t[1].GetJulDay(4), 366);
  EXPECT_EQ(t[1].GetJulDay(5), -1);
  EXPECT_EQ(t[1].GetJulDay(-1), -1);
  EXPECT_DOUBLE_EQ(t[1].GetAltDep(-1), 0.0);
  EXPECT_DOUBLE_EQ(t[1].GetForcingThreshold(1), -1.0);
  EXPECT_EQ(t[0].GetJulDay(0), -1);  // entry 0 has no sample days
}

// ------------------------------------------------------------ bad rows

struct BadTable {
  // Becomes part of the test name, so it must be unique within the list and consist of letters and
  // digits.
  const char* name;
  std::string section;
  // The code is 17 for an absent section, an unreadable count, an absent single phenology
  // parameter and an unknown cultivation word, and 29 for the other cases. An absent
  // ForcingThreshold list belongs to the 29 group, although it is a phenology entry.
  int code;
  std::string fatal;  // the FATAL entry without its prefix
};

// Puts together the message shared by the unreadable rows: a headline with the code, one line of
// detail and the text of the row. An empty detail drops its line break as well, so no blank line
// is left in the expected text.
std::string RowFailure(int code, const std::string& detail, const std::string& text) {
  return "landuse table code " + std::to_string(code) + ": some values could not be read\n" +
         (detail.empty() ? "" : detail + "\n") + text;
}

// The message for a braced row quotes it from the brace on, without code and name, and ends with a
// line break. The row has to contain a "{", otherwise substr throws std::out_of_range.
std::string EntriesOf(const std::string& row) { return row.substr(row.find('{')) + "\n"; }

std::vector<BadTable> BadTables() {
  const std::string julDays = "JulDays = 1 100 200 366;";
  // Written out in full because Braced() would add kRequired and with it the RootDist entry that
  // has to be absent.
  const std::string noRootDist = "5 lu5 { method = VariableDayCount; TReduWet = 0.95; HReduDry = 3.45; " + julDays +
                                 " Albedo = 1 2 3 4; rsc = 1 2 3 4; LAI = 1 2 3 4; Z0 = 1 2 3 4; VCF = 1 2 3 4; "
                                 "RootDepth = 1 2 3 4; AltDep = 0 0 0 0; }";
  // The required lists after Albedo are absent too, yet the expected message is about Albedo, so
  // the order in which the entries are read matters for this case.
  const std::string shortAlbedo = "5 lu5 { method = VariableDayCount; RootDist = 1; TReduWet = 0.95; "
                                  "HReduDry = 3.45; " + julDays + " Albedo = 0.1 0.2; }";
  const std::string wordInList = Braced(5, "VariableDayCount", julDays + " n-factor = 1 2 x 4;");
  const std::string noDays = Braced(5, "VariableDayCount", "JulDays = ;");
  const std::string fractionalDay = Braced(5, "VariableDayCount", "JulDays = 1 100.5 200 366;");
  const std::string noSemicolon = Braced(5, "VariableDayCount", julDays + " IntercepCap 0.3;");
  // The whole value has to be a number; reading the leading 0.3 and ignoring the x is not enough.
  const std::string wordValue = Braced(5, "VariableDayCount", julDays + " IntercepCap = 0.3x;");
  const std::string halfWhole = Braced(5, "VariableDayCount", julDays + " StartVegetationPeriodForBalance = 2.5;");
  const std::string noBits = Braced(5, "VariableDayCount", julDays + " useInternalParameters = yes;");
  // With no code in front of the brace the message still needs a number, and for this first row it
  // is 1. The quoted text is the full row, so EntriesOf() is not used for it.
  const std::string noCode = "{ method = VariableDayCount; " + kRequired + " " + julDays + " }";
  // Used twice. As it stands, reading runs on through "[next]" to the end of the file. With " }"
  // appended it is a complete row on two lines, so a count of 2 passes the comparison with the
  // lines left and fails when the second row is looked for.
  const std::string open = "5 lu5 { method = VariableDayCount; " + kRequired + "\n" + julDays;
  const std::string shortLine = "5 grass 0.2 81 82";
  // The x is value 18: code, name and albedo are 1 to 3, the monthly resistances 4 to 15, and the
  // third sample day follows at 18. Sample days must be whole numbers, hence the wording of the
  // expected detail.
  const std::string wordLater =
      "5 grass 0.2 81 82 83 84 85 86 87 88 89 90 91 79 110 140 x 330 1 2 3 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 "
      "0.1 0.2 0.3 0.4";
  // The usual C and C++ conversions accept "nan" and "inf" as numbers, so these cases need a check
  // of their own and get the wording "not a finite number".
  const std::string nanAlbedo =
      "5 grass nan 81 82 83 84 85 86 87 88 89 90 91 79 110 140 270 330 1 2 3 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 "
      "0.1 0.2 0.3 0.4";
  const std::string infValue =
      "5 grass 0.2 inf 82 83 84 85 86 87 88 89 90 91 79 110 140 270 330 1 2 3 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 "
      "0.1 0.2 0.3 0.4";
  const std::string nanInList = Braced(5, "VariableDayCount", julDays + " n-factor = 1 2 nan 4;");
  const std::string infNumber = Braced(5, "VariableDayCount", julDays + " IntercepCap = -inf;");
  // The brace and the word VariableDayCount are there, but "method" is not, so the line is taken
  // for a one-line row and fails as one. The message therefore quotes the whole line without a
  // line break at its end.
  const std::string noMethodWord = "5 lu5 { VariableDayCount; " + kRequired + " " + julDays + " }";
  return {
      {"RequiredKeyMissing", Section(1, noRootDist), 29, RowFailure(5, "", EntriesOf(noRootDist))},
      {"ListShorterThanSampleDays", Section(1, shortAlbedo), 29,
       RowFailure(5, "Albedo: 4 values needed, found \" 0.1 0.2\"", EntriesOf(shortAlbedo))},
      {"WordInList", Section(1, wordInList), 29,
       RowFailure(5, "n-factor: \"x\" is not a number", EntriesOf(wordInList))},
      {"NoSampleDays", Section(1, noDays), 29,
       RowFailure(5, "JulDays: a value needed, found \" \"", EntriesOf(noDays))},
      {"FractionalSampleDay", Section(1, fractionalDay), 29,
       RowFailure(5, "JulDays: \"100.5\" is not a whole number", EntriesOf(fractionalDay))},
      {"EntryWithoutEquals", Section(1, noSemicolon), 29,
       RowFailure(5, "IntercepCap: the entry needs the form IntercepCap = value;", EntriesOf(noSemicolon))},
      {"WordWhereNumberBelongs", Section(1, wordValue), 29,
       RowFailure(5, "IntercepCap: \" 0.3x\" is not a number", EntriesOf(wordValue))},
      {"FractionWhereWholeNumberBelongs", Section(1, halfWhole), 29,
       RowFailure(5, "StartVegetationPeriodForBalance: \" 2.5\" is not a whole number", EntriesOf(halfWhole))},
      {"InternalParametersWithoutBits", Section(1, noBits), 29, RowFailure(5, "", EntriesOf(noBits))},
      {"BracedRowWithoutCode", Section(1, noCode), 29,
       RowFailure(1, "the row must begin with its code and name", noCode + "\n")},
      {"ClosingBraceNeverComes", Section(1, open), 29,
       RowFailure(5, "the row has no closing \"}\" before the end of the control file",
                  open + "\n" + "[next]\n")},
      {"OneLineRowTooShort", Section(1, shortLine), 29, RowFailure(5, "35 values needed, found 5", shortLine)},
      {"OneLineRowWithWordLater", Section(1, wordLater), 29,
       RowFailure(5, "value 18: \"x\" is not a whole number", wordLater)},
      {"OneLineAlbedoNotFinite", Section(1, nanAlbedo), 29,
       RowFailure(5, "value 3 (albedo): \"nan\" is not a finite number", nanAlbedo)},
      {"OneLineValueInfinite", Section(1, infValue), 29,
       RowFailure(5, "value 4: \"inf\" is not a finite number", infValue)},
      {"BracedListValueNotFinite", Section(1, nanInList), 29,
       RowFailure(5, "n-factor: \"nan\" is not a finite number", EntriesOf(nanInList))},
      {"BracedNumberInfinite", Section(1, infNumber), 29,
       RowFailure(5, "IntercepCap: \" -inf\" is not a finite number", EntriesOf(infNumber))},
      {"BracedLineWithoutMethodIsOneLineRow", Section(1, noMethodWord), 29, RowFailure(5, "", noMethodWord)},
      {"FileEndsBeforeCount", "[landuse_table]\n2\n" + open + " }\n", 29,
       "landuse table: the control file ends before row 2 of 2 rows"},
      {"CountBeyondTheLinesOfTheFile", Section(2147483647, kGrassRow), 29,
       "landuse table: 2147483647 land use types announced, but the control file has only 2 lines left for them"},
      {"DuplicateCode", Section(3, kGrassRow + "\n" + kForestRow + "\n" + kGrassRow), 29,
       "landuse table: the code 1 stands in row 1 and again in row 3; every row needs a code of its own"},
      {"NegativeCount", Section(-1, ""), 29,
       "landuse table: the number of land use types must not be negative, not -1"},
      {"CountNotANumber", "[landuse_table]\nmany\n", 17,
       "error in control file, number of land use types in [landuse_table]; not found!"},
      {"SectionMissing", "[soil_table]\n0\n", 17, "error in control file, [landuse_table]; (EOF)not found!"},
      {"PhenologyParameterMissing",
       Section(1, Braced(5, "DynamicPhenology_2", "JulDays = 60 -1 30 300; F* = 1; " + kStart +
                                                      "DP2_t0_dorm = 1; DP2_t1_dorm = 2; DP2_T_Bf = 3; DP2_Par_a = 5; "
                                                      "DP2_Par_b = 6;")),
       17, "parameter \"DP2_T_Bc\" not found for land use 5"},
      {"FStarMissing", Section(1, Braced(5, "DynamicPhenology_1", "JulDays = 60 -1 30 300; " + kStart)), 17,
       "parameter \"F*\" not found for land use 5"},
      {"DP4ParameterMissing",
       Section(1, Braced(5, "DynamicPhenology_4", "JulDays = 60 -1 30 300; F* = 1; " + kStart)), 17,
       "parameter \"DP4_t0_dorm\" not found for land use 5"},
      {"ForcingStartParameterMissing",
       Section(1, Braced(5, "DynamicPhenology_3", "JulDays = 1 100 200 366; ForcingThreshold = 0 1 2 0;")), 17,
       "parameter \"DP1_t1_dorm\" not found for land use 5"},
      {"ForcingThresholdsMissing",
       Section(1, Braced(5, "DynamicPhenology_3", "JulDays = 1 100 200 366; " + kStart)), 29,
       RowFailure(5, "", EntriesOf(Braced(5, "DynamicPhenology_3", "JulDays = 1 100 200 366; " + kStart)))},
      {"ForcingRowFirstDayNotOne",
       Section(1, Braced(5, "DynamicPhenology_3", "JulDays = 5 100 200 366; ForcingThreshold = 0 1 2 0;" + kStart)),
       29,
       "Error in Landuse Table (Code: 5): for Method DynamicPhenology_3 the first sample day (JulDay) must be 1 and "
       "not 5"},
      {"ForcingRowLastDayNot366",
       Section(1, Braced(5, "DynamicPhenology_3", "JulDays = 1 100 200 365; ForcingThreshold = 0 1 2 0;" + kStart)),
       29,
       "Error in Landuse Table (Code: 5): for Method DynamicPhenology_3 the last sample day (JulDay) must be 366 "
       "and not 365"},
      {"CultivationWordUnknown", Section(1, Braced(5, "VariableDayCount", julDays + " SR_cultivation = plough;")), 17,
       "no valid value for parameter \"SR_cultivation\" for land use 5"},
      {"RoughCoefficientsTooFew",
       Section(1, Braced(5, "VariableDayCount", julDays + " SR_rough_coeff2 = 1 2;")), 29,
       RowFailure(5, "SR_rough_coeff2: 3 values needed, found \" 1 2\"",
                  EntriesOf(Braced(5, "VariableDayCount", julDays + " SR_rough_coeff2 = 1 2;")))},
      {"TillageWithoutDays", Section(1, Braced(5, "VariableDayCount", julDays + " SoilTillage = ,;")), 29,
       RowFailure(5, "SoilTillage: a value needed, found \" ,\"",
                  EntriesOf(Braced(5, "VariableDayCount", julDays + " SoilTillage = ,;")))},
  };
}

// GoogleTest finds this overload through the namespace of BadTable and prints the name of a case;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const BadTable& t, std::ostream* os) { *os << t.name; }

class BadLanduseTable : public ::testing::TestWithParam<BadTable> {};

// The exit code and the message are checked separately, so a run that ends with the right code for
// another reason still fails. The fixture is local to the test, which keeps the log of one case
// out of the next.
TEST_P(BadLanduseTable, EndsTheRunNamingTheRow) {
  ControlFileFixture f;
  f.Open(GetParam().section);
  EXPECT_EQ(ThrownCode([&] { ReadLanduseTable(f.settings(), f.log(), 1); }), GetParam().code);
  EXPECT_TRUE(f.HasFatal(GetParam().fatal)) << f.console();
}

// The last argument names the cases after BadTable::name in place of running numbers, so a single
// case can be picked with a test filter and keeps its name when the list is reordered.
INSTANTIATE_TEST_SUITE_P(Rows, BadLanduseTable, ::testing::ValuesIn(BadTables()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
