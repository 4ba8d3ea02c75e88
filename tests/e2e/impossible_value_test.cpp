// Physically impossible values (negative capacities, recession constants,
// factors, storages, inflows; shares outside 0..1): refused at reading with
// the owner's code, the value, its allowed range and where it came from.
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

double Negative(double) { return -0.5; }
double Zero(double) { return 0.0; }
double One(double) { return 1.0; }

// The snow model of the winter example on, starting from its state grids:
// the solid snow storage holds a negative value.
void NegativeSnowStorage(ExampleBasin& b) {
  b.SetSection("[snow_model]", ExampleBasin("winter.ctl").Section("[snow_model]"));
  b.Replace("0                        readgrid", "1                        readgrid");
  test::StateGridBeside(b, "snow_solid.asc", Negative);
}

// The soil model starting from its state grids (read flag 1) and the
// storage content file of the example's one step, with the given deficit
// and drainage storage in every cell.
std::function<void(ExampleBasin&)> SoilStateGrids(double (*deficit)(double), double (*drainage)(double)) {
  return [deficit, drainage](ExampleBasin& b) {
    StartingFromStoredState([](const std::string& state) { return state; })(b);
    b.Replace("3           read control parameter", "1           read control parameter");
    test::StateGridBeside(b, "sd.asc", deficit);
    test::StateGridBeside(b, "suz.asc", drainage);
    for (const char* grid : {"sif.asc", "nfkia.asc", "ssp.asc"}) test::StateGridBeside(b, grid, Zero);
    test::StateGridBeside(b, "sbia.asc", One);
  };
}

// A deficit of -1e6 mm: a kilometre of water above saturation, whose base
// flow exp(1e6 mm / m) overflows.
double KilometreAboveSaturation(double) { return -1e6; }

// The interception storage of layer 0 read for a warm start is negative.
void NegativeInterceptionStorage(ExampleBasin& b) {
  b.Replace("0           1: read the storage grids", "1           1: read the storage grids");
  test::StateGridBeside(b, "si.asc", Negative);
}

// The lake starts from the water of its ponding grid (readgrids 1), which
// is negative on its cells.
void NegativePondingOfTheLake(ExampleBasin& b) {
  b.Replace("0           readgrids:", "1           readgrids:");
  test::StateGridBeside(b, "ponding_storage.asc", Negative);
}

double AboveOne(double) { return 1.5; }

// The relative soil moisture, the variable grid "soil_storage", read from a
// file (read code 1) that holds 1.5.
void SoilMoistureAboveOne(ExampleBasin& b) {
  test::StateGridBeside(b, "soil_storage.asc", AboveOne);
  b.Replace("0           read code (1: read the file", "1           read code (1: read the file");
}

// A permafrost state grid read as a standard grid, negative in every cell
// (the grids of the run are read before any submodel is built).
std::function<void(ExampleBasin&)> NegativePermafrostGrid(const std::string& identifier) {
  return [identifier](ExampleBasin& b) {
    b.Replace("10          number of standard grids", "11          number of standard grids");
    b.Replace("ponding_storage.asc   ponding_storage   fillcode = 0\n",
              "ponding_storage.asc   ponding_storage   fillcode = 0\n" + identifier + ".asc   " + identifier +
                  "   fillcode = 0\n");
    test::StateGridBeside(b, identifier + ".asc", Negative);
  };
}

// The glacier example with a glacier fraction of 1.5 in row 1, column 10.
void GlacierFractionAboveOne(ExampleBasin& b) {
  std::string grid = test::ReadFile(test::SourceDir() + "/examples/glacier/grids/glacier_fraction.asc");
  const std::string firstRow = "0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t";
  grid.replace(grid.find(firstRow), firstRow.size(), "0\t0\t0\t0\t0\t0\t0\t0\t0\t1.5\t");
  test::WriteFile(b.file("fraction.asc"), grid);
  b.Replace("glacier_fraction.asc   GlacierizedCells", b.file("fraction.asc") + "   GlacierizedCells");
}

std::vector<BadRunInput> Cases() {
  return {
      // "[soil_model]": capacities, initial storages and outflows not below 0, shares within 0..1.
      {"InterflowCapacityNegative", Replacing("20      25      SHmax", "20      -25     SHmax"), 10,
       "section [soil_model]: SHmax of subbasin 40 must be 0 or more (read: -25)"},
      {"InitialInterflowStorageNegative", Replacing("0       0       SUZini", "0       -5      SUZini"), 10,
       "section [soil_model]: SUZini of subbasin 40 must be 0 or more (read: -5)"},
      {"InitialBaseFlowNegative", Replacing("0.01    0.01    QBBini", "-0.01   0.01    QBBini"), 10,
       "section [soil_model]: QBBini of subbasin 10 must be 0 or more (read: -0.01)"},
      {"TransmissivityScalingNegative", Replacing("3e-6    3e-6    Tkorr", "3e-6    -3e-6   Tkorr"), 10,
       "section [soil_model]: Tkorr of subbasin 40 must be 0 or more (read: -3e-06)"},
      {"ReinfiltrationShareAboveOne", Replacing("0.2     0.2     Rrueck", "0.2     1.5     Rrueck"), 10,
       "section [soil_model]: Rrueck of subbasin 40 must be from 0 to 1 (read: 1.5)"},
      {"InitialSoilMoistureAboveOne", Replacing("0.6   file, identifier", "1.6   file, identifier"), 17,
       "section [variable_grids]: the initial relative soil moisture of soil_storage must be from 0 to 1 (read: 1.6)"},
      {"MacroporeShareNegative", Replacing("0.2         fraction of the excess", "-0.2        fraction of the excess"),
       17,
       "section [infiltration_model]: fraction f of the excess through macropores must be from 0 to 1 (read: -0.2)"},
      {"InterceptionDepthNegative", Replacing("0.2         SIdicke", "-0.2        SIdicke"), 17,
       "section [interception_model]: SIdicke (storage per unit of leaf area index) must be 0 or more (read: -0.2)"},
      // A step of no whole minute (the model's step would be 0 minutes).
      {"EvapotranspirationIntervalBelowAMinute",
       Replacing("$time       time interval in minutes\n1           method",
                 "0.5         time interval in minutes\n1           method"),
       17,
       "time interval for evapotranspiration is 0.5 minutes; it has to be a number of minutes from 1 to 527040!"},
      {"MinToIntEndBeyondAYear", Replacing("$time       min_to_int_end", "1e22        min_to_int_end"), 17,
       "section [output_interval]: min_to_int_end must be from 0 to 527040, the longest time step (a year of 366 "
       "days) (read: 1e+22)"},
      {"HamonCoefficientNegative", Replacing("1.0 1.0 1.1 1.2", "-1.0 1.0 1.1 1.2"), 10,
       "section [evapotranspiration]: PEC of month 1 must be 0 or more (read: -1)"},
      {"RainCorrectionNegative",
       ReplacingInCorrections("1.02        constant of the rain", "-1.02       constant of the rain"), 17,
       "section [precipitation_correction]: constant of the rain correction must be 0 or more (read: -1.02)"},
      // The dates before the first record are minus the station nodata value minus 1.
      {"StationNodataBeyondADateField",
       Replacing("999         station nodata value", "1e300       station nodata value"), 17,
       "section [temperature]: the station nodata value must be from -1000000000 to 1000000000 (read: 1e+300)"},
      // "[snow_model]" and "[ice_firn]".
      {"DegreeDayFactorNegative", Replacing("4.0         C0: degree-day", "-4.0        C0: degree-day"), 17,
       "section [snow_model]: C0 (degree-day factor) must be 0 or more (read: -4)", kGlacierBasin},
      {"SnowAlbedoAboveOne", Replacing("0.90        ALBsnow_max", "1.90        ALBsnow_max"), 17,
       "section [snow_model]: ALBsnow_max (snow albedo) must be from 0 to 1 (read: 1.9)", kGlacierBasin},
      {"IceDegreeDayFactorNegative", Replacing("7.0         DDFice", "-7.0        DDFice"), 80,
       "section [ice_firn]: DDFice must be 0 or more (read: -7)", kGlacierBasin},
      {"IceRecessionConstantNegative", Replacing("5           kice_els", "-5          kice_els"), 80,
       "section [ice_firn]: kice_els must be 0 or more (read: -5)", kGlacierBasin},
      {"InitialIceOutflowNegative",
       Replacing("0           initial outflow of the ice", "-1          initial outflow of the ice"), 80,
       "section [ice_firn]: initial Qice_els must be 0 or more (read: -1)", kGlacierBasin},
      {"GlacierFractionAboveOne", GlacierFractionAboveOne, 80,
       "glacier fraction of the GlacierizedCells-grid must be from 0 to 1; at row 1 and col 10 it is 1.5",
       kGlacierBasin},
      // The storage content file of a warm start (71): a value no run can write.
      {"StoredNegativeRetentionOutflow",
       StartingFromStoredState(test::NegatingTheLineWith("(wqtab[local tributary 1].Qaus[subchannel 2]")), 71,
       "error reading a retention outflow (Qaus) in the storage content file"},
      {"StoredFloodShareAboveOne",
       StartingFromStoredState(InState("0 (wqtab[local tributary 1].qvzuq[subchannel 1])",
                                       "2 (wqtab[local tributary 1].qvzuq[subchannel 1])")),
       71, "the value must be from 0 to 1 (read: 2)"},
      {"StoredNegativeReservoirVolume", StartingFromStoredState(test::NegatingTheLineWith(" (reservoir 1)")), 71,
       "error reading a reservoir volume or concentration in the storage content file"},
      {"StoredNegativeDirectFlow", StartingFromStoredState(InState("0.000000 (QD[1])", "-0.5 (QD[1])")), 71,
       "error reading QD[1] in the storage content file"},
      {"StoredNegativeDelayedBaseFlow", StartingFromStoredState(test::NegatingTheLineWith(" (QBB[1])")), 71,
       "error reading QBB[1] in the storage content file"},
      {"StoredNegativeGlacierOutflow",
       StartingFromStoredState(InState("1\t0.000000(TG code and Qfirn_slr", "1\t-0.5(TG code and Qfirn_slr"), kGlacierBasin),
       71, "error reading Qfirn_slr of subbasin 1 in the storage content file", kGlacierBasin},
      // State grids read for a warm start: the grid reader's code (22), or
      // the lakes' code for a lake cell (226).
      {"NegativeSoilStateGrid", SoilStateGrids(Zero, Negative), 22,
       "state grid unsaturated_zone_storage read from "},
      {"DeficitWithoutFiniteBaseFlow", SoilStateGrids(KilometreAboveSaturation, Zero), 22,
       // -20 mm (ln(DBL_MAX) - ln(0.0918074 mm)) = -20 (709.7827 + 2.3881) mm
       "is -1000000 mm, whose base flow Q0 exp(-SDmean/m) is no finite number (Q0 0.09180737643 mm, m 20 mm): "
       "it must be at least -14243.41551 mm"},
      {"NegativeSnowStorage", NegativeSnowStorage, 22, "state grid snowstorage_solid read from "},
      {"NegativeInterceptionStorage", NegativeInterceptionStorage, 22,
       "state grid interception_storage0 read from "},
      {"SoilMoistureAboveOne", SoilMoistureAboveOne, 22,
       "/soil_storage.asc: the value at row 5, col 46 must be from 0 to 1 (read: 1.5)"},
      {"NegativeThawDepth", NegativePermafrostGrid("PermafrostThawDepth"), 22,
       "/PermafrostThawDepth.asc: the value at row 5, col 46 must be 0 or more or nodata (read: -0.5)"},
      {"NegativeSnowFreeDays", NegativePermafrostGrid("SnowFreeDaysGrid"), 22,
       "/SnowFreeDaysGrid.asc: the value at row 5, col 46 must be 0 or more or nodata (read: -0.5)"},
      {"NegativeSnowCoverDays", NegativePermafrostGrid("SnowCoverDaysGrid"), 22,
       "/SnowCoverDaysGrid.asc: the value at row 5, col 46 must be 0 or more or nodata (read: -0.5)"},
      {"NegativePondingOfTheLake", NegativePondingOfTheLake, 226,
       "lake 1 cannot start from the ponding storage grid: the water of the lake cell at row "},
      // Discharge routing: inflows and the volumes of an operating rule; a
      // channel value below 0 takes its default, as one of 0 does.
      {"ConstantInflowNegative", Replacing("ZL 1 = intern", "ZL 1 = constant -5"), 17,
       "the constant inflow of \"ZL 1\" is -5 m3/s; an inflow is 0 or more\n(routing description 3 of subbasin 10)"},
      {"InflowTableNegative",
       [](ExampleBasin& b) {
         test::WriteFile(b.file("inflow.txt"), "YY MM DD HH Q\n2000 1 1 0 -2\n2000 1 1 1 1\n");
         b.Replace("ZL 1 = intern", "ZL 1 = extern " + b.file("inflow.txt") + " 1 5");
       },
       39, "inflow.txt at data row 1, column 5 is negative; an inflow is 0 or more"},
      {"ReservoirVolumeKeyNegative", Replacing("0     0    0      stored", "-1e6  0    0  stored"), 17, "line 2 of the section: table row 1 of 5: the key -1e6 is negative; keys and values are 0 or more"},
      {"ChannelStorageConstantNegative", Replacing("kh=2 kv=10", "kh=-2 kv=10"), 0,
       "the channel values kh -2 of OL 40 of routing description 1 (subbasin 30) are below 0; they take their "
       "defaults"},
  };
}

INSTANTIATE_TEST_SUITE_P(ImpossibleValue, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
