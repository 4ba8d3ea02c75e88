// Numbers that are not finite (nan, inf, -inf) in a control-file section, a
// station file, a table or the storage content file: every number read from
// outside must be finite.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"
#include "e2e/warm_start_input.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;
using test::InState;
using test::kGlacierBasin;
using test::Replacing;
using test::ReplacingInCorrections;
using test::StartingFromStoredState;

// Each row puts a single non-finite word into the input, so the expected message can be tied to
// that one number. Rows that need a feature the basin does not use switch it on in the same edit.
// The rows follow the sources of the numbers: control file, station files, regression and scenario
// data, stored state, then routing.
std::vector<BadRunInput> Cases() {
  // The text to be replaced carries the words that follow the number, as in "2         idw
  // weight", because the digit alone would also match elsewhere. The replacement keeps those
  // words, so only the number differs from a valid line.
  return {
      // Control-file values: refused as a word in their place is.
      {"ScalingFactorNan", Replacing("1.0         scaling factor", "nan         scaling factor"), 17,
       "error in control file, scaling factor for ; temperaturenot found!"},
      {"IdwWeightInf", Replacing("2         idw weight", "inf         idw weight"), 17,
       "error in control file, idw-weight in ; temperaturenot found!"},
      {"LapseRateMinusInf",
       [](ExampleBasin& b) {
         // Interpolation method 12 is the one that takes a lapse rate line, so the method changes
         // first. The section name in the searched text keeps the edit to the temperature section.
         b.Replace("[temperature]\n1 ", "[temperature]\n12 ");
         // The lapse rate line takes the place of the regression file entry. Only its first number
         // is infinite; 500 and -0.003 are ordinary values, so the refusal has to come from the
         // lapse rate.
         b.Replace("none        regression file", "-inf 500 -0.003   lapse rate, inversion height, upper lapse rate");
       },
       49, "error reading the required parameter \"lapse rate\""},
      {"InversionHeightNan",
       [](ExampleBasin& b) {
         // The same switch to method 12 as in the row above, needed before an inversion height is
         // read at all.
         b.Replace("[temperature]\n1 ", "[temperature]\n12 ");
         // Here the second number is bad while the lapse rate of -0.0065 is valid. The expected
         // text still names "lapse rate", because the three numbers of this line share one
         // message.
         b.Replace("none        regression file",
                   "-0.0065 nan -0.003   lapse rate, inversion height, upper lapse rate");
       },
       49, "error reading the required parameter \"lapse rate\""},
      {"SpreadFactorNan", ReplacingInCorrections("2.0         spread factor", "nan         spread factor"), 17,
       "spreizfaktor for Tkorr for ; radiation_correctionnot found!"},
      {"RainCorrectionInf",
       ReplacingInCorrections("1.02        constant of the rain", "inf         constant of the rain"), 17,
       "Konstante Regen fuer ; precipitation_correctionnot found!"},
      {"SuperpositionWeightNan", ReplacingInCorrections("weights = 1.0, 1.0;", "weights = nan, 1.0;"), 136,
       "could not read the weight \"nan\" of the input grid precipitation"},
      {"CoastFactorMinusInf", Replacing("0.5         fk: coast", "-inf        fk: coast"), 17,
       "fk - Coastfactor (WENDLING) for; evapotranspirationnot found!"},
      {"InterceptionDepthNan", Replacing("0.2         SIdicke", "nan         SIdicke"), 17,
       "SIdicke fuer ; interception_modelnot found!"},
      {"MacroporeFractionInf", Replacing("0.2         fraction of the excess", "inf         fraction of the excess"),
       17, "Durch Makroporen versickernder Anteil P fuer ; soil_modelnot found!"},
      {"SoilParameterNan", Replacing("3       5       k_ELS_QD", "3       nan     k_ELS_QD"), 10,
       "error reading k_ELS_QD[40] for soil_model"},
      {"RecessionParameterInf", Replacing("0.02    0.03    m:", "inf     0.03    m:"), 10,
       "error reading m[10]\n for soil_model"},
      {"DegreeDayFactorNan", Replacing("4.0         C0: degree-day", "nan         C0: degree-day"), 17,
       "C0 for ; snow_modelnot found!", kGlacierBasin},
      {"IceFactorInf", Replacing("7.0         DDFice", "inf         DDFice"), 17,
       "DDFice  for ; [ice_firn] of snow_model not found!", kGlacierBasin},
      {"FirnBaseNan", Replacing("5 2990 0.5 ", "5 nan 0.5 "), 80,
       "Could not read the three parameters firn_levels (int),", kGlacierBasin},
      {"ThawFactorNan", Replacing("5           Max_SWE_SnowFree", "nan         Max_SWE_SnowFree"), 17,
       "Max_SWE_SnowFree for ; [permafrost] of snow_model not found!", kGlacierBasin},
      // Station files: altitudes and coordinates (lines 2 to 4) must be finite.
      {"StationAltitudeNan", test::GlacierStationFileWith(2, "temperature.dat", "\t3006", "\tnan"), 49,
       "temperature.dat for temperature, line 2: the altitude of station 2 is no finite number: \"nan\"",
       test::kGlacierBasin},
      {"StationXInfinite", test::GlacierStationFileWith(2, "precipitation.dat", "\t284250", "\tinf"), 49,
       "precipitation.dat for precipitation, line 3: the x coordinates must hold 3 finite numbers, station 2 has "
       "\"inf\"",
       test::kGlacierBasin},
      {"StationYMinusInfinity", test::GlacierStationFileWith(2, "temperature.dat", "\t5553750", "\t-Infinity"), 49,
       "temperature.dat for temperature, line 4: the y coordinates must hold 3 finite numbers, station 3 has "
       "\"-Infinity\"",
       test::kGlacierBasin},
      // A regression file: every parameter must be finite.
      {"RegressionParameterNan",
       [](ExampleBasin& b) {
         // The run length and the regression rows below are both made for 2 days and have to be
         // changed together.
         test::SetGlacierDays(b, 2);
         const std::string rows = test::Replaced(test::RegressionRows(2), "2000 10 2 0 -5", "2000 10 2 0 nan");
         // WriteRegressionFile runs first, as an argument of this call, and its result goes into
         // the temperature section, so the file is already written when the section names it.
         // Method 2 makes the section use the regression file together with the station file.
         test::SetGlacierTemperature(b, 2, "$meteo//temperature.dat", test::WriteRegressionFile(b, rows));
       },
       49, "regression.dat, line 3: \"nan\" is no finite number", test::kGlacierBasin},
      // The numbers of a section that the interpolator's reader takes from a line.
      {"ElevationRegressionInversionInfinite",
       [](ExampleBasin& b) { test::SetGlacierTemperature(b, 10, "$meteo//temperature.dat", "2950 inf 50 0 20"); },
       49, "error reading the required 5 or 6 regression parameters", test::kGlacierBasin},
      {"ScenarioValueNan",
       [](ExampleBasin& b) {
         // The scenario row holds two coordinates and twelve values. Counting from the first
         // coordinate, nine ones fill columns 3 to 11 and nan stands in column 12, which is the
         // column the expected message names. Adding or removing a word before nan would shift
         // that number.
         b.Replace("0           no climate scenario", "1 SzenUse\n1 SzenMeth\n1 SzenNum\n"
                   "286000 5554000 1 1 1 1 1 1 1 1 1 nan 1 1");
       },
       48, "scenario-data row 1, column 12 in temperature: read error!", test::kGlacierBasin},
      // The storage content file of a warm start: 71, naming the section and the line.
      {"StoredQueueValueNan", StartingFromStoredState(InState("tributary subbasin)\n", "tributary subbasin)\nnan ")),
       71, "section [routing_model], line 4: \"nan\" is not a finite number"},
      {"StoredSoilParameterInf", StartingFromStoredState(InState("20\t20\t20\t30\t(m:", "inf\t20\t20\t30\t(m:")), 71,
       "error reading m in the storage content file"},
      {"StoredGlacierOutflowNan",
       StartingFromStoredState(InState("1\t0.000000(TG code and Qice_slr", "1\tnan(TG code and Qice_slr"), kGlacierBasin),
       71, "error reading Qice_slr of subbasin 1 in the storage content file", kGlacierBasin},
      // Discharge routing: channel values, operating rules, inflows and the
      // observed and inflow tables.
      {"RoutingChannelValueNan", Replacing("kh=2 kv=10", "kh=nan kv=10"), 17,
       "value 1 of \"OL 40\" (kh) is not a finite number: \"nan\"\n(routing description 1 of subbasin 30)"},
      {"ReservoirReleaseInfinite", Replacing("2e6   2    1", "2e6   inf    1"), 17,
       "of reservoir 1 (routing description 3, subbasin 10), line 3 of the section: table row 2 of 5: \"inf\" is "
       "not a finite number"},
      {"ConstantInflowNan", Replacing("ZL 1 = intern", "ZL 1 = constant nan"), 17,
       "the constant inflow of \"ZL 1\" is not a finite number: \"nan\""},
      {"InflowTableInfinite",
       [](ExampleBasin& b) {
         // The header line is not counted as data: inf is on the second line of the file but in
         // data row 1, as the message says. The second row is finite, so it gives no reason for a
         // refusal.
         test::WriteFile(b.file("inflow.txt"), "YY MM DD HH Q\n2000 1 1 0 inf\n2000 1 1 1 1\n");
         // The inflow changes from an internal one to one read from the file just written. Its
         // full path is given, so the entry does not depend on the directory the program runs in.
         b.Replace("ZL 1 = intern", "ZL 1 = extern " + b.file("inflow.txt") + " 1 5");
       },
       39, "inflow.txt for inflow 1: data row 1 cannot be read (a value is missing or no finite number)"},
      {"ObservedDischargeNan",
       [](ExampleBasin& b) {
         // Two good rows, 35 and 36, come before the nan, so the reader must get past valid data
         // before it meets the bad value in row 3, the row named in the expected text.
         test::WriteFile(b.file("observed.txt"), "YYYY MM DD HH Q\n2000 1 1 0 35\n2000 1 1 1 36\n2000 1 1 2 nan\n");
         // The searched text includes the word after the file name, and the replacement puts it
         // back, so the entry keeps its form and only the path changes.
         b.Replace("observed_discharge.txt      observed", b.file("observed.txt") + " observed");
       },
       203, "observed.txt at row 3 or before"},
  };
}

// Every row runs through the shared BadRun test. The prefix must differ from those of other
// instantiations of BadRun in the same test program, or GoogleTest cannot tell them apart.
INSTANTIATE_TEST_SUITE_P(NonFiniteInput, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
