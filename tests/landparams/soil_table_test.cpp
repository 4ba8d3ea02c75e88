/*
 * Builds soil table sections as text, has ReadSoilTable parse them, and checks either the returned
 * table or the way the run ends. Accepted rows are compared field by field at table index 1, since
 * index 0 comes before the rows. Rejected tables come from one list that pairs a section with its
 * expected exit code and FATAL entries, and a single parameterised test runs that list. Small
 * helpers put the texts together, so a change in them alters the inputs and the expected messages
 * of many cases.
 */
#include "landparams/soiltype_class.h"

#include <gtest/gtest.h>

#include <cmath>

#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ControlFileFixture;
using test::ThrownCode;

// The count is passed apart from the rows so that a test can announce more rows than it supplies.
// The closing "[next]" line gives the reader text to run into when a row does not end where it
// should.
std::string Section(int count, const std::string& rows) {
  return "[soil_table]\n" + std::to_string(count) + "  soil types\n" + rows + "\n[next]\n";
}

// The required keys of a braced row, for one horizon unless given otherwise.
std::string Braced(int code, const std::string& entries) {
  // The name follows from the code: Braced(7, "layers = 1;") gives "7 soil7 { method =
  // MultipleHorizons; layers = 1; }". The entries must bring their own semicolons, as none is
  // added before the brace.
  return std::to_string(code) + " soil" + std::to_string(code) + " { method = MultipleHorizons; " + entries + " }";
}
// One value per key is enough for several horizons, because the reader spreads it over them. Par_n
// = 2 makes the derived Par_m 1 - 1/2 = 0.5.
const std::string kHydraulics = "theta_sat = 0.4; theta_res = 0.05; alpha = 0.5; Par_n = 2;";

// googletest makes a new object for each test, so the log and its warning count start empty every
// time.
class SoilTable : public ::testing::Test {
 protected:
  // The table is returned by value, so a test may read twice and still compare the first result
  // with the second.
  std::vector<soiltype_class> Read(const std::string& text) {
    f.Open(text);
    return ReadSoilTable(f.settings(), f.log(), 1);
  }
  ControlFileFixture f;
};

TEST_F(SoilTable, UnknownKeysAreNamedInOneWarningEachAndIgnored) {
  const auto table = Read(Section(
      1, Braced(7, "layers = 1; ksat = 1; thickness = 0.1; " + std::string(kHydraulics) + " Ksat_topmodel = 2e-5;")));
  // Keys are matched with their case: "Ksat_topmodel" does not set ksat_topmodel, which stays at
  // its default 1e-5 instead of 2e-5.
  EXPECT_DOUBLE_EQ(table[1].ksat_topmodel, 1e-5);
  EXPECT_TRUE(f.HasEntry(2, "Soil table code 7: unknown key \"Ksat_topmodel\" is ignored")) << f.console();
  EXPECT_EQ(f.Warnings(), 1);
}

TEST_F(SoilTable, OldRowGivesTheFourValues) {
  // A row without braces is read by position. What follows the sixth value is ignored, so old
  // tables may carry remarks there.
  const auto table = Read(Section(1, "3 loam 25 35 2e-5 300 rest of the line"));
  ASSERT_EQ(table.size(), 2u);
  // Entry 0 is not a soil. Its Code equals the number of rows, here 1, and the row with code 3
  // lands at index 1.
  EXPECT_EQ(table[0].Code, 1);
  const soiltype_class& s = table[1];
  EXPECT_EQ(s.Code, 3);
  EXPECT_EQ(s.Name, "loam");
  EXPECT_DOUBLE_EQ(s.FCap, 25.0);
  EXPECT_DOUBLE_EQ(s.mSB, 35.0);
  // Derived from the two percentages: (35 - 25) / 100 = 0.1.
  EXPECT_DOUBLE_EQ(s.MSBMinusFCap, 0.1);
  EXPECT_DOUBLE_EQ(s.ksat_topmodel, 2e-5);
  EXPECT_DOUBLE_EQ(s.suction, 300.0);
  // A one-line row has no layers at all, which is why it cannot share a table with braced rows
  // that have some.
  EXPECT_EQ(s.LayerCount, 0);
  EXPECT_TRUE(s.ksat.empty());
}

TEST_F(SoilTable, BracedRowWithoutOptionalKeysTakesDefaults) {
  // Two horizons of 2 and 3 layers; no depth reduction (MaxInterflowDepth 0).
  const auto table = Read(Section(
      1, Braced(4, "layers = 2 3; ksat = 0.001 0.0005; thickness = 0.1; MaxInterflowDepth = 0; " + kHydraulics)));
  const soiltype_class& s = table[1];
  EXPECT_EQ(s.Code, 4);
  EXPECT_EQ(s.Name, "soil4");
  EXPECT_EQ(s.HorizonCount, 2);
  EXPECT_EQ(s.LayerCount, 5);
  // Element 0 is the total, 2 + 3 = 5; the horizons follow from index 1.
  EXPECT_EQ(s.LayersPerHorizon, (std::vector<int>{5, 2, 3}));
  // Layer arrays hold LayerCount + 1 elements. Layers 1 to 5 take the value of their horizon, and
  // element 0 repeats that of the first horizon.
  EXPECT_EQ(s.ksat, (std::vector<double>{0.001, 0.001, 0.001, 0.0005, 0.0005, 0.0005}));
  EXPECT_EQ(s.thickness, std::vector<double>(6, 0.1));
  // Par_m is computed from Par_n, while the equal 0.5 of Par_tau below is a plain default.
  EXPECT_EQ(s.Par_m, std::vector<double>(6, 0.5));
  EXPECT_EQ(s.Par_tau, std::vector<double>(6, 0.5));
  EXPECT_EQ(s.k_recession, std::vector<double>(6, 1.0));
  EXPECT_EQ(s.DryHeatCapacity, std::vector<double>(6, -1.0));
  EXPECT_EQ(s.DryDensity, std::vector<double>(6, -1.0));
  EXPECT_EQ(s.DryThermalConduct, std::vector<double>(6, -1.0));
  EXPECT_DOUBLE_EQ(s.FCap, 25.0);
  EXPECT_DOUBLE_EQ(s.mSB, 35.0);
  EXPECT_DOUBLE_EQ(s.MSBMinusFCap, 0.1);
  EXPECT_DOUBLE_EQ(s.ksat_topmodel, 1e-5);
  EXPECT_DOUBLE_EQ(s.suction, 300.0);
  EXPECT_DOUBLE_EQ(s.maxratio, 1000.0);
  EXPECT_DOUBLE_EQ(s.EvapMaxDepth, 0.1);
  // The key is given in mm/h and stored in m/s, hence the division by 3.6e6; the default is 1000
  // mm/h.
  EXPECT_DOUBLE_EQ(s.PMacroThresh, 1000.0 / 3.6e6);
  EXPECT_DOUBLE_EQ(s.MacroCapacity, 0.0);
  EXPECT_DOUBLE_EQ(s.MacroDepth, 1.0);
  EXPECT_DOUBLE_EQ(s.CapacityRedu, 1.0);
  EXPECT_EQ((std::vector<double>{s.sand, s.silt, s.clay, s.stones1, s.stones2, s.stones3, s.stones4}),
            (std::vector<double>{0.3333, 0.3333, 0.3334, 0, 0, 0, 0}));
  EXPECT_EQ(s.SU_PAR, (std::array<double, 11>{}));
  EXPECT_DOUBLE_EQ(s.KMinFrozenSoil, -1.0);
  // The default -1 has no logarithm, so a fixed value stands in for it.
  EXPECT_DOUBLE_EQ(s.LnKMinFrozenSoil, -20.0);
}

// Also covers the row syntax: a comma separates values as well as a blank does, and one braced row
// may run over several lines.
TEST_F(SoilTable, BracedRowReadsEveryKey) {
  // Horizon 1: two layers of 0.1 m, horizon 2: one layer of 0.2 m. ksat_topmodel
  // after ksat does not replace ksat.
  const auto table = Read(Section(
      1, Braced(5,
                "layers = 2,1; ksat = 0.002 0.001; theta_sat = 0.45 0.40; theta_res = 0.05 0.04;\n"
                "alpha = 0.6 0.7; Par_n = 1.5 0; thickness = 0.1 0.2; EvapMaxDepth = 0.15;\n"
                "GrainSizeDist = 0.2 0.3 0.3 0.1 0.05 0.05 0; SU_PAR03 = 4.5; SU_PAR10 = 7; Par_tau = 0.4 0.6;\n"
                "k_recession = 0.5 0.8; PMacroThresh = 36; MacroCapacity = 7.2; CapacityRedu = 0.9;\n"
                "MacroDepth = 0.8; DryHeatCapacity = 800 900; DryDensity = 1500; DryThermalConduct = 0.3 0.4;\n"
                "KMinFrozenSoil = 1e-9; maxratio = 500; FCap = 30; mSB = 42; ksat_topmodel = 3e-5; suction = 250;\n"
                "MaxInterflowDepth = 2;")));
  const soiltype_class& s = table[1];
  EXPECT_EQ(s.LayersPerHorizon, (std::vector<int>{3, 2, 1}));
  // Layer centres below the top of their horizon: 0.05, 0.15 and 0.1 m.
  ASSERT_EQ(s.ksat.size(), 4u);
  // Element 0 keeps the unreduced 0.002; the reduction with depth begins at layer 1.
  EXPECT_DOUBLE_EQ(s.ksat[0], 0.002);
  EXPECT_NEAR(s.ksat[1], 0.002 * std::pow(0.5, 0.05), 1e-15);
  EXPECT_NEAR(s.ksat[2], 0.002 * std::pow(0.5, 0.15), 1e-15);
  // Depth restarts at the top of each horizon, and the horizon's own k_recession applies: 0.8 to
  // the power 0.1, not 0.3 as it would be from the soil surface.
  EXPECT_NEAR(s.ksat[3], 0.001 * std::pow(0.8, 0.1), 1e-15);
  EXPECT_EQ(s.theta_sat, (std::vector<double>{0.45, 0.45, 0.45, 0.40}));
  EXPECT_EQ(s.theta_res, (std::vector<double>{0.05, 0.05, 0.05, 0.04}));
  EXPECT_EQ(s.alpha, (std::vector<double>{0.6, 0.6, 0.6, 0.7}));
  EXPECT_EQ(s.thickness, (std::vector<double>{0.1, 0.1, 0.1, 0.2}));
  // Par_n = 0 in horizon 2 gives Par_m 0, as 1 - 1/0 is not finite. The others repeat the formula
  // so that exact comparison holds.
  EXPECT_EQ(s.Par_m, (std::vector<double>{1.0 - 1.0 / 1.5, 1.0 - 1.0 / 1.5, 1.0 - 1.0 / 1.5, 0.0}));
  EXPECT_EQ(s.Par_tau, (std::vector<double>{0.4, 0.4, 0.4, 0.6}));
  EXPECT_EQ(s.DryHeatCapacity, (std::vector<double>{800, 800, 800, 900}));
  EXPECT_EQ(s.DryDensity, (std::vector<double>{1500, 1500, 1500, 1500}));
  EXPECT_EQ(s.DryThermalConduct, (std::vector<double>{0.3, 0.3, 0.3, 0.4}));
  EXPECT_DOUBLE_EQ(s.EvapMaxDepth, 0.15);
  EXPECT_EQ((std::vector<double>{s.sand, s.silt, s.clay, s.stones1, s.stones2, s.stones3, s.stones4}),
            (std::vector<double>{0.2, 0.3, 0.3, 0.1, 0.05, 0.05, 0}));
  // The two digits of the key are the array index: SU_PAR03 fills element 3 and SU_PAR10 element
  // 10. Elements without a key stay 0.
  EXPECT_DOUBLE_EQ(s.SU_PAR[3], 4.5);
  EXPECT_DOUBLE_EQ(s.SU_PAR[10], 7.0);
  EXPECT_DOUBLE_EQ(s.SU_PAR[0], 0.0);
  // 36 mm/h / 3.6e6 = 1e-5 m/s, and likewise 7.2 mm/h gives 2e-6 for MacroCapacity.
  EXPECT_DOUBLE_EQ(s.PMacroThresh, 1e-5);
  EXPECT_DOUBLE_EQ(s.MacroCapacity, 2e-6);
  EXPECT_DOUBLE_EQ(s.CapacityRedu, 0.9);
  EXPECT_DOUBLE_EQ(s.MacroDepth, 0.8);
  EXPECT_DOUBLE_EQ(s.KMinFrozenSoil, 1e-9);
  // A positive value gets its true natural logarithm, ln(1e-9).
  EXPECT_NEAR(s.LnKMinFrozenSoil, -20.7232658, 1e-6);
  EXPECT_DOUBLE_EQ(s.maxratio, 500.0);
  EXPECT_DOUBLE_EQ(s.FCap, 30.0);
  EXPECT_DOUBLE_EQ(s.mSB, 42.0);
  EXPECT_DOUBLE_EQ(s.MSBMinusFCap, 0.12);
  EXPECT_DOUBLE_EQ(s.ksat_topmodel, 3e-5);
  EXPECT_DOUBLE_EQ(s.suction, 250.0);
  EXPECT_DOUBLE_EQ(s.MaxInterflowDepth, 2.0);
}

TEST_F(SoilTable, ConductivityIsReducedDownToTheInterflowDepth) {
  const std::string layers = "layers = 3; ksat = 1; thickness = 0.1; k_recession = 0.5; " + kHydraulics;
  // The limit of 2 m lies below the layer centres at 0.05, 0.15 and 0.25 m, so all three layers
  // are reduced, to about 0.966, 0.901 and 0.841.
  const auto deep = Read(Section(1, Braced(6, layers + " MaxInterflowDepth = 2;")));
  EXPECT_NEAR(deep[1].ksat[1], std::pow(0.5, 0.05), 1e-15);
  EXPECT_NEAR(deep[1].ksat[2], std::pow(0.5, 0.15), 1e-15);
  EXPECT_NEAR(deep[1].ksat[3], std::pow(0.5, 0.25), 1e-15);
  // Layer 2 has its centre at 0.15 m, below 0.12 m: it and all deeper layers keep ksat.
  const auto shallow = Read(Section(1, Braced(6, layers + " MaxInterflowDepth = 0.12;")));
  EXPECT_NEAR(shallow[1].ksat[1], std::pow(0.5, 0.05), 1e-15);
  // The centre decides for the whole layer: layer 2 reaches from 0.1 to 0.2 m, and its part above
  // 0.12 m is not reduced either.
  EXPECT_DOUBLE_EQ(shallow[1].ksat[2], 1.0);
  EXPECT_DOUBLE_EQ(shallow[1].ksat[3], 1.0);
}

// ln(0) is minus infinity; a finite constant keeps the stored logarithm usable. It differs from
// the -20 that belongs to the default -1.
TEST_F(SoilTable, FrozenSoilConductivityOfZeroHasAFixedLogarithm) {
  const auto table = Read(
      Section(1, Braced(6, "layers = 1; ksat = 1; thickness = 0.1; KMinFrozenSoil = 0; " + kHydraulics)));
  EXPECT_DOUBLE_EQ(table[1].LnKMinFrozenSoil, -27.631);
}

// One rejected table. The name becomes part of the test name, so it must be unique and made of
// letters, digits or underscores.
struct BadTable {
  const char* name;
  std::string section;
  int code;
  std::vector<std::string> fatal;  // the FATAL entries in order, without prefix
};

// googletest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const BadTable& t, std::ostream* os) { *os << t.name; }

// An empty detail leaves out its whole line, so the quoted row then follows the heading directly.
std::string RowFailure(int code, const std::string& detail, const std::string& text) {
  return "Soil table code " + std::to_string(code) + ": some values could not be read\n" +
         (detail.empty() ? "" : detail + "\n") + text;
}

// For a braced row the reader quotes the text from the brace on, with a newline behind it. The row
// must contain "{", otherwise substr throws; the case without a brace therefore quotes its full
// text.
std::string EntriesOf(const std::string& row) { return row.substr(row.find('{')) + "\n"; }

std::vector<BadTable> BadTables() {
  const std::string oneHorizon = "layers = 1; ksat = 1; thickness = 0.1; ";
  const std::string noAlpha = Braced(7, oneHorizon + "theta_sat = 0.4; theta_res = 0.05; Par_n = 2;");
  const std::string noBrace = "7 loam method = MultipleHorizons; layers = 1; }";
  const std::string zeroLayers = Braced(7, "layers = 2 0; ksat = 1; thickness = 0.1; " + kHydraulics);
  const std::string wordLayers = Braced(7, "layers = 2 two; ksat = 1; thickness = 0.1; " + kHydraulics);
  // kHydraulics already sets theta_sat. A repeated key is still parsed, so the bad second entry
  // fails the row.
  const std::string wordValue = Braced(7, oneHorizon + kHydraulics + " theta_sat = 0.4 abc;");
  const std::string noValue = Braced(7, oneHorizon + kHydraulics + " alpha = ;");
  // The fractions add up to 0.9. A faulty distribution logs two FATAL entries, its own message
  // first and then the row failure without detail.
  const std::string sum = Braced(7, oneHorizon + kHydraulics + " GrainSizeDist = 0.4 0.4 0.1 0 0 0 0;");
  // These fractions add up to 1, as do those of the negative case, so the sum check cannot hide
  // the rule under test.
  const std::string noSand = Braced(7, oneHorizon + kHydraulics + " GrainSizeDist = 0 0.5 0.5 0 0 0 0;");
  const std::string negative = Braced(7, oneHorizon + kHydraulics + " GrainSizeDist = 0.5 -0.1 0.6 0 0 0 0;");
  const std::string fewFractions = Braced(7, oneHorizon + kHydraulics + " GrainSizeDist = 0.5 0.5;");
  const std::string fcapWord = Braced(7, oneHorizon + kHydraulics + " FCap = high;");
  // Without a closing brace the reader goes on through "[next]" to the end of the file, and the
  // message quotes all of that.
  const std::string open = "7 loam { method = MultipleHorizons; " + oneHorizon;
  const std::string infValue = Braced(7, oneHorizon + kHydraulics + " theta_sat = inf;");
  // Single values are quoted with the blank after "=", giving " NaN", whereas horizon values are
  // split first and appear bare, as "inf" does.
  const std::string nanValue = Braced(7, oneHorizon + kHydraulics + " KMinFrozenSoil = NaN;");
  // Some cases depend on exact counts. A count of 2147483647 meets two remaining lines, the row
  // and "[next]". In FileEndsBeforeCount the one row is broken over two lines, so a count of 2
  // passes that line check and the failure comes at row 2. The layer limit applies to the sum over
  // horizons: 600 + 401 = 1001 exceeds 1000. Most cases end with 29; unequal layer numbers give 30
  // and a missing section 17.
  return {
      {"OneLineRowTooShort", Section(1, "3 loam 25"), 29,
       {RowFailure(3, "6 values needed (code, name, FCap, mSB, ksat_topmodel, suction), found 3", "3 loam 25")}},
      {"OneLineRowWithWord", Section(1, "3 loam 25 x 2e-5 300"), 29,
       {RowFailure(3, "value 4: \"x\" is not a number", "3 loam 25 x 2e-5 300")}},
      {"OneLineRowWithNan", Section(1, "3 loam 25 nan 2e-5 300"), 29,
       {RowFailure(3, "value 4: \"nan\" is not a finite number", "3 loam 25 nan 2e-5 300")}},
      {"HorizonValueInfinite", Section(1, infValue), 29,
       {RowFailure(7, "theta_sat: \"inf\" is not a finite number", EntriesOf(infValue))}},
      {"SingleValueNan", Section(1, nanValue), 29,
       {RowFailure(7, "KMinFrozenSoil: \" NaN\" is not a finite number", EntriesOf(nanValue))}},
      {"OneLineRowWithoutCode", Section(1, "loam 25 35 2e-5 300"), 29,
       {RowFailure(1, "the row must begin with its code", "loam 25 35 2e-5 300")}},
      {"MethodUnknown", Section(1, "6 sand { method = Single; }"), 29,
       {"soil table definition method unknown 6 sand { method = Single; }\n"}},
      {"MethodWordCollectsUpToTheBrace", Section(1, "6 sand method = Single;\n layers = 1; }"), 29,
       {"soil table definition method unknown 6 sand method = Single;\n layers = 1; }\n"}},
      {"RequiredKeyMissing", Section(1, noAlpha), 29, {RowFailure(7, "", EntriesOf(noAlpha))}},
      {"OpeningBraceMissing", Section(1, noBrace), 29, {RowFailure(7, "", noBrace + "\n")}},
      {"HorizonWithoutLayers", Section(1, zeroLayers), 29,
       {RowFailure(7, "layers: every horizon needs at least 1 layer, found \" 2 0\"", EntriesOf(zeroLayers))}},
      {"LayerCountNotANumber", Section(1, wordLayers), 29,
       {RowFailure(7, "layers: \"two\" is not a whole number", EntriesOf(wordLayers))}},
      {"WordInHorizonValues", Section(1, wordValue), 29,
       {RowFailure(7, "theta_sat: \"abc\" is not a number", EntriesOf(wordValue))}},
      {"HorizonKeyWithoutValue", Section(1, noValue), 29,
       {RowFailure(7, "alpha: a value needed, found \" \"", EntriesOf(noValue))}},
      {"GrainSizesDoNotSumToOne", Section(1, sum), 29,
       {"Grainsize distribution: sum of all fractions (sand, silt, clay, stones1..4) must be 1.0\n soil type: 7\n" +
            EntriesOf(sum),
        RowFailure(7, "", EntriesOf(sum))}},
      {"NoSand", Section(1, noSand), 29,
       {"Grainsize distribution: fraction of sand must be > 0 \nsoil type: 7\n" + EntriesOf(noSand),
        RowFailure(7, "", EntriesOf(noSand))}},
      {"NegativeFraction", Section(1, negative), 29,
       {"Grainsize distribution: all grain size fractions must be >= 0 (sand must be >0)\nsoil type: 7\n" +
            EntriesOf(negative),
        RowFailure(7, "", EntriesOf(negative))}},
      {"TooFewFractions", Section(1, fewFractions), 29,
       {RowFailure(7, "GrainSizeDist: 7 values needed, found \" 0.5 0.5\"", EntriesOf(fewFractions))}},
      {"SingleValueNotANumber", Section(1, fcapWord), 29,
       {RowFailure(7, "FCap: \" high\" is not a number", EntriesOf(fcapWord))}},
      {"ClosingBraceNeverComes", Section(1, open), 29,
       {RowFailure(7, "the row has no closing \"}\" before the end of the control file", open + "\n[next]\n")}},
      {"FileEndsBeforeCount", "[soil_table]\n2\n" + Braced(7, oneHorizon + "\n" + kHydraulics) + "\n", 29,
       {"soil table: the control file ends before row 2 of 2 rows"}},
      {"CountBeyondTheLinesOfTheFile", Section(2147483647, "3 loam 25 35 2e-5 300"), 29,
       {"soil table: 2147483647 soil types announced, but the control file has only 2 lines left for them"}},
      {"HugeLayerCount", Section(1, Braced(7, "layers = 2147483647; ksat = 1; thickness = 0.1; " + kHydraulics)),
       29, {"soil table, soil type 7: 2147483647 layers, more than the 1000 layers a soil type may have"}},
      {"LayersOfAllHorizonsBeyondTheLimit",
       Section(1, Braced(7, "layers = 600 401; ksat = 1; thickness = 0.1; " + kHydraulics)), 29,
       {"soil table, soil type 7: 1001 layers, more than the 1000 layers a soil type may have"}},
      {"NegativeCount", Section(-1, ""), 29, {"soil table: the number of soil types must not be negative, not -1"}},
      {"OldAndBracedRowsMixed",
       Section(2, "3 loam 25 35 2e-5 300\n" +
                      Braced(7, "layers = 4; ksat = 1; thickness = 0.1; " + kHydraulics)),
       30,
       {"the numbers of soil layers has to be equal for all soil types\n(here: soil type 7: 4 layers, but soil type "
        "3: 0 layers)\n\n"}},
      {"SectionMissing", "[landuse_table]\n0\n", 17, {"error in control file, [soil_table]; (EOF)not found!"}},
      // Of two rows of one code only one could ever be used: a code of the
      // soil grid selects one row.
      {"DuplicateCode", Section(3, "3 loam 25 35 2e-5 300\n4 sand 10 30 1e-4 100\n3 clay 40 45 1e-7 900"), 29,
       {"soil table: the code 3 stands in row 1 and again in row 3; every row needs a code of its own"}},
  };
}

class BadSoilTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadSoilTable, EndsTheRunNamingTheRow) {
  // A new fixture per case keeps entries of other cases out of the log being searched.
  ControlFileFixture f;
  f.Open(GetParam().section);
  EXPECT_EQ(ThrownCode([&] { ReadSoilTable(f.settings(), f.log(), 1); }), GetParam().code);
  // The search resumes behind the previous match, so the entries must appear in the listed order.
  // Further entries between them are tolerated.
  std::size_t last = 0;
  for (const std::string& entry : GetParam().fatal) {
    // The text must match the log file byte for byte, including the blank after "description=".
    // Quotes and line breaks in the entry go through the log's own escaping.
    const std::string line = "<line level=\"0\" description= \"" + DiagLog::EscapeForXml(entry) + "\"/>";
    const std::size_t at = f.Xml().find(line, last);
    // Must stop the test here, since adding the length to npos would wrap round and spoil the next
    // search.
    ASSERT_NE(at, std::string::npos) << entry << "\n" << f.console();
    last = at + line.size();
  }
}

// Without the name function the cases would be numbered, and inserting one would rename those
// after it.
INSTANTIATE_TEST_SUITE_P(Rows, BadSoilTable, ::testing::ValuesIn(BadTables()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
