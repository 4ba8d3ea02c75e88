// Physically impossible values (negative capacities, recession constants,
// factors, storages, inflows; shares outside 0..1): refused at reading with
// the owner's code, the value, its allowed range and where it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/warm_start_input.h"

namespace zentrova {
namespace {

using test::BadRunInput;
using test::ExampleBasin;
using test::InState;
using test::StartingFromStoredState;

constexpr const char* kGlacier = "../glacier/glacier.ctl";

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
// storage content file of the example's one step: the drainage storage of
// the state grids is negative.
void NegativeSoilStateGrid(ExampleBasin& b) {
  StartingFromStoredState([](const std::string& state) { return state; })(b);
  b.Replace("3           read control parameter", "1           read control parameter");
  test::StateGridBeside(b, "sd.asc", Zero);
  test::StateGridBeside(b, "suz.asc", Negative);
  for (const char* grid : {"sif.asc", "nfkia.asc", "ssp.asc"}) test::StateGridBeside(b, grid, Zero);
  test::StateGridBeside(b, "sbia.asc", One);
}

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

std::vector<BadRunInput> Cases() {
  return {
      // The storage content file of a warm start (71): a value no run can write.
      {"StoredNegativeRetentionOutflow",
       StartingFromStoredState(test::NegatingTheLineWith("(wqtab[local tributary 1].Qaus[subchannel 2]")), 71,
       "error reading a retention outflow (Qaus) in the storage content file"},
      {"StoredFloodShareAboveOne",
       StartingFromStoredState(InState("0 (wqtab[local tributary 1].qvzuq[subchannel 1])",
                                       "2 (wqtab[local tributary 1].qvzuq[subchannel 1])")),
       71, "the value 2 is outside its range of 0 to 1"},
      {"StoredNegativeReservoirVolume", StartingFromStoredState(test::NegatingTheLineWith(" (reservoir 1)")), 71,
       "error reading a reservoir volume or concentration in the storage content file"},
      {"StoredNegativeDirectFlow", StartingFromStoredState(InState("0.000000 (QD[1])", "-0.5 (QD[1])")), 71,
       "error reading QD[1] in the storage content file"},
      {"StoredNegativeGlacierOutflow",
       StartingFromStoredState(InState("1\t0.000000(TG code and Qfirn_slr", "1\t-0.5(TG code and Qfirn_slr"), kGlacier),
       71, "error reading Qfirn_slr of subbasin 1 in the storage content file", kGlacier},
      // State grids read for a warm start: the grid reader's code (22), or
      // the lakes' code for a lake cell (226).
      {"NegativeSoilStateGrid", NegativeSoilStateGrid, 22,
       "state grid unsaturated_zone_storage read from "},
      {"NegativeSnowStorage", NegativeSnowStorage, 22, "state grid snowstorage_solid read from "},
      {"NegativeInterceptionStorage", NegativeInterceptionStorage, 22,
       "state grid interception_storage0 read from "},
      {"NegativePondingOfTheLake", NegativePondingOfTheLake, 226,
       "lake 1 cannot start from the ponding storage grid: the lake cell at row "},
  };
}

class ImpossibleValue : public testing::TestWithParam<BadRunInput> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ImpossibleValue);

TEST_P(ImpossibleValue, IsRefusedWithItsRangeAndWhereItCameFrom) { test::ExpectRunEndsAsTheCaseSays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ImpossibleValue, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadRunInput>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
