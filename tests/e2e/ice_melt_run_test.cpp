// The example basin with static glaciers: an "ice_firn" grid written by the
// test (ice on the highest cells, firn just below) and the section
// "[ice_firn]". In the winter the glacier runoff of every subbasin is the
// melt of its glacier part; in January with the soil model and routing the
// soil model adds the ice-free cells of a glacier subbasin to the glacier
// runoff, and the storage content file keeps the glacier storages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kIceAbove = 480.0;   // m
constexpr double kFirnAbove = 440.0;  // m

// "ice_firn" from the example's elevation model: 1 (ice) above 480 m, 2
// (firn) above 440 m, nodata elsewhere.
double IceFirnValue(double z) { return z > kIceAbove ? 1.0 : z > kFirnAbove ? 2.0 : -9999.0; }

// The section with linear storages of kice, kfirn and ksnow steps.
std::string IceFirnSection(const std::string& k) {
  return "[ice_firn]\n1        method: degree-day\n6        DDFice\n4        DDFfirn\n3        DDFsnow\n"
         "2        MF\n0.001\n0.001\n0.0005\n0.0005\n" +
         k + "        kice_els\n" + k + "        kfirn_els\n" + k +
         "        ksnow_els\n0\n0\n0\n"
         "firnmelt.asc\n0\nqfirn.stat 2001\nicemelt.asc\n0\nqice.stat 2001\nqglac.stat 2001\n\n";
}

// Adds the glacier grid as a standard grid and the section before
// "[interception_model]".
void AddGlaciers(test::ExampleBasin& basin, const std::string& countLine, const std::string& k) {
  test::WriteFile(basin.file("ice_firn.asc"), GridFromElevation(IceFirnValue));
  basin.Replace("zones.asc     zonegrid_soilmodel   fillcode = 0",
                "zones.asc     zonegrid_soilmodel   fillcode = 0\n" + basin.file("ice_firn.asc") +
                    "   ice_firn   fillcode = 0");
  const int count = std::stoi(countLine);
  basin.Replace(countLine, std::to_string(count + 1) + countLine.substr(countLine.find(' ')));
  basin.Replace("[interception_model]", IceFirnSection(k) + "[interception_model]");
}

class IceMeltRun : public testing::Test {
 protected:
  test::TempDir cwd;
};

// Storages of 0 steps pass the melt in the step it happens: the glacier
// runoff of every subbasin and step is its ice, firn and snow melt.
TEST_F(IceMeltRun, WinterGlacierRunoffIsTheMeltOfTheGlacierPart) {
  test::ExampleBasin basin("winter.ctl");
  AddGlaciers(basin, "5           number of standard grids", "0");
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;

  const auto ice = StatisticsRows(basin.file("qice.stat"));
  const auto firn = StatisticsRows(basin.file("qfirn.stat"));
  const auto snow = StatisticsRows(basin.file("qglac_qsgl_.stat"));
  const auto runoff = StatisticsRows(basin.file("qglac.stat"));
  ASSERT_EQ(runoff.size(), 360u);  // 90 days of 6-hourly steps
  ASSERT_EQ(ice.size(), runoff.size());
  ASSERT_EQ(firn.size(), runoff.size());
  ASSERT_EQ(snow.size(), runoff.size());
  double iceSum = 0.0, firnSum = 0.0;
  std::size_t glacierZones = 0;
  for (std::size_t zone = 0; zone + 1 < runoff[0].size(); ++zone) {
    double zoneRunoff = 0.0;
    for (std::size_t t = 0; t < runoff.size(); ++t) {
      // Each file holds 5 decimals.
      EXPECT_NEAR(runoff[t][zone], ice[t][zone] + firn[t][zone] + snow[t][zone], 2e-5) << "zone " << zone;
      iceSum += ice[t][zone];
      firnSum += firn[t][zone];
      zoneRunoff += runoff[t][zone];
    }
    if (zoneRunoff > 0.0) ++glacierZones;
  }
  EXPECT_GT(iceSum, 1.0);
  EXPECT_GT(firnSum, 1.0);
  // Only some subbasins reach above 440 m.
  EXPECT_GT(glacierZones, 0u);
  EXPECT_LT(glacierZones, runoff[0].size() - 1);
}

// Two January days with the soil model: the total runoff of every subbasin
// is its direct flow and interflow (with base flow in the subbasins without
// glacier) plus its glacier runoff; the storage content file ends with the
// glacier storages.
TEST_F(IceMeltRun, SoilModelAddsTheIceFreeCellsToTheGlacierRunoff) {
  test::ExampleBasin basin;
  basin.SetSection("[model_time]", "0\n1\n1\n2000\n23\n2\n1\n2000");
  basin.SetSection("[snow_model]", test::ExampleBasin("winter.ctl").Section("[snow_model]"));
  AddGlaciers(basin, "10          number of standard grids", "2");
  // Subbasin 40, the highest, three quarters glacier: its ice-free cells
  // start with water in their interflow storage.
  basin.Replace("0       0       SUZini", "0       20      SUZini");
  for (const char* stat : {"qd.stat     2024", "qi.stat     2024"}) {
    std::string hourly = stat;
    basin.Replace(stat, hourly.replace(hourly.size() - 4, 4, "2001"));
  }
  const ProgramRun run = RunZentrova({basin.Write()}, cwd.path());
  ASSERT_EQ(run.status, 0) << run.console;

  const auto total = StatisticsRows(basin.file("qg.stat"));
  const auto direct = StatisticsRows(basin.file("qd.stat"));
  const auto inter = StatisticsRows(basin.file("qi.stat"));
  const auto glacier = StatisticsRows(basin.file("qglac.stat"));
  ASSERT_EQ(total.size(), 48u);
  ASSERT_EQ(glacier.size(), total.size());
  ASSERT_EQ(glacier[0].size(), total[0].size());
  double glacierRunoff = 0.0, soilRunoff = 0.0;
  const std::size_t highest = total[0].size() - 2;
  for (std::size_t t = 0; t < total.size(); ++t) {
    for (std::size_t zone = 0; zone <= highest; ++zone) {
      EXPECT_NEAR(total[t][zone], direct[t][zone] + inter[t][zone] + glacier[t][zone], 1e-3)
          << "step " << t << " zone " << zone;
    }
    glacierRunoff += glacier[t][highest];
    soilRunoff += direct[t][highest] + inter[t][highest];
  }
  EXPECT_GT(glacierRunoff, 0.0);
  EXPECT_GT(soilRunoff, 0.1);

  const std::string storage = test::ReadFile(basin.file("storage.ftz"));
  const std::size_t section = storage.find("[snow_model]\n");
  ASSERT_NE(section, std::string::npos) << storage;
  std::istringstream rows(storage.substr(section + 13));
  int n = 0;
  rows >> n;
  ASSERT_EQ(static_cast<std::size_t>(n), total[0].size() - 1);
  std::string line;
  std::getline(rows, line);
  double largest = 0.0;
  for (int k = 0; k < 3 * n; ++k) {
    int position = 0;
    double Q = 0.0;
    ASSERT_TRUE(static_cast<bool>(rows >> position >> Q));
    EXPECT_EQ(position, k / 3 + 1);
    largest = std::max(largest, Q);
    std::getline(rows, line);
  }
  EXPECT_GT(largest, 0.0);
}

}  // namespace
}  // namespace zentrova
