// The soil water balance step: TOPMODEL identities, the linear storages,
// the water balance per subbasin and the cells without soil.
#include <gtest/gtest.h>

#include <cmath>

#include "core/exit_codes.h"
#include "landsurface/soil_balance.h"
#include "landsurface/soil_world.h"

namespace zentrova {
namespace {

using test::SoilControl;
using test::SoilWorld;
using test::SubbasinRow;

ModelDate Step(int k) { return ModelDate{k % 24, 1 + k / 24, 1, 2000}; }

// No input, no capillary rise (Rrueck 0, SB 1), no percolation (SUZ 0), no
// QBB: the deficit grows by QB, so QB(t+1) = QB(t) exp(-QB(t)/m).
TEST(SoilStep, BaseFlowRecessionOfBevenAndKirkby) {
  SoilWorld world(2, 2, {1, 1, 1, 1});
  world.SetEverywhere(world.soilStorage, 1.0);
  SoilControl control;
  control.method = 1;
  control.rows[0].Tkorr = 1e-6;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const SubbasinSoilState& s = b.model->GetSubbasinStates()[1];
  const double m = 30.0;
  double expected = s.QB;  // the first step keeps QB(0)
  for (int k = 1; k <= 6; ++k) {
    b.model->RunTimeStep(Step(k));
    EXPECT_NEAR(s.QB, expected, 1e-12 * expected) << "step " << k;
    EXPECT_NEAR((*b.model->GetSubbasinRunoff())[0][1], s.QB, 1e-12);
    expected *= std::exp(-expected / m);
  }
}

// For any index grid and weights, the weighted mean of the cell deficits at
// the end of a step is the subbasin's mean deficit, from which a warm start
// goes on.
TEST(SoilStep, CellDeficitsAverageToTheSubbasinMean) {
  SoilWorld world(3, 4, {1, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2});
  Matrix2D area = world.Uniform(1.0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 4; ++j) {
      world.topography[i][j] = 3.0 + 0.7 * i * i - 0.45 * j + 0.01 * i * j * j;
      area[i][j] = 0.6 + 0.1 * ((i * 7 + j * 3) % 5);
    }
  }
  world.SetEverywhere(world.soilStorage, 1.0);
  world.Add("RelCellArea", area);
  SoilControl control;
  control.codes = {1, 2};
  control.rows.assign(2, SubbasinRow{});
  control.rows[1].m = 0.045;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const Matrix2D& sd = *test::PoolGrid(world, "saturation_deficite");
  for (int k = 1; k <= 3; ++k) {
    b.model->RunTimeStep(Step(k));
    const std::vector<SubbasinSoilState>& after = b.model->GetSubbasinStates();
    for (int zone = 1; zone <= 2; ++zone) {
      double sum = 0.0, weight = 0.0;
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 4; ++j) {
          if (world.w.zoneGrid[i][j] != zone) continue;
          sum += area[i][j] * sd[i][j];
          weight += area[i][j];
        }
      }
      EXPECT_NEAR(sum / weight, after[static_cast<std::size_t>(zone)].SDmean, 1e-12) << zone;
    }
  }
}

// A direct-flow impulse (all of the input as snowmelt surface runoff)
// leaves the linear storage of QD by exp(-dt/k) per step, dt being the
// infiltration section's interval, and sums to the impulse.
TEST(SoilStep, DirectFlowImpulseDecaysWithTheInfiltrationInterval) {
  SoilWorld world(1, 2, {1, 1});
  Matrix2D snow = world.Uniform(20.0);
  world.Add("snowstorage_solid", snow);
  world.SetEverywhere(world.soilStorage, 1.0);
  SoilControl control;
  control.method = 1;
  control.rows[0].Tkorr = 0.0;  // no base flow
  control.rows[0].QDsnow = 1.0;
  control.rows[0].kQD = 2.0;
  control.infiltration = 2;
  control.infiltrationDt = 30.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const SubbasinSoilState& s = b.model->GetSubbasinStates()[1];
  const double e = std::exp(-30.0 / 120.0);
  world.SetEverywhere(world.precipitation, 10.0);
  b.model->RunTimeStep(Step(1));
  EXPECT_EQ(world.precipitation[1][1], 0.0);  // the surface runoff left the water input
  EXPECT_DOUBLE_EQ(s.H, 10.0);
  EXPECT_NEAR(s.QD, (1.0 - e) * 10.0, 1e-12);
  world.SetEverywhere(world.precipitation, 0.0);
  double sum = s.QD;
  for (int k = 2; k <= 300; ++k) {
    const double previous = s.QD;
    b.model->RunTimeStep(Step(k));
    EXPECT_NEAR(s.QD, e * previous, 1e-13);
    sum += s.QD;
  }
  EXPECT_NEAR(sum, 10.0, 1e-9);
}

// The interflow store empties by exp(-dt/k_ELS_QI) per step with the soil
// section's interval; the delayed base flow by exp(-dt/k_ELS_QBB) with the
// infiltration section's.
TEST(SoilStep, InterflowAndDelayedBaseFlowStorages) {
  SoilWorld world(1, 2, {1, 1});
  world.SetEverywhere(world.soilStorage, 1.0);
  SoilControl control;
  control.rows[0].Tkorr = 0.0;
  control.rows[0].SUZini = 10.0;
  control.rows[0].kQI = 5.0;
  control.rows[0].QBBini = 4.0;
  control.rows[0].kQBB = 10.0;
  control.infiltration = 2;
  control.infiltrationDt = 30.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const SubbasinSoilState& s = b.model->GetSubbasinStates()[1];
  const double eQI = std::exp(-60.0 / 300.0);
  const double eQBB = std::exp(-30.0 / 600.0);
  double interflowSum = 0.0;
  for (int k = 1; k <= 400; ++k) {
    b.model->RunTimeStep(Step(k));
    EXPECT_NEAR(s.QImean, (1.0 - eQI) * 10.0 * std::pow(eQI, k - 1), 1e-12) << k;
    EXPECT_NEAR(s.QBB, 4.0 * std::pow(eQBB, k), 1e-12) << k;
    interflowSum += s.QImean;
  }
  EXPECT_NEAR(interflowSum, 10.0, 1e-9);
}

TEST(SoilStep, MethodOtherThanTwoHasNoDelayedBaseFlow) {
  SoilWorld world(1, 1, {1});
  SoilControl control;
  control.method = 1;
  control.rows[0].QBBini = 4.0;
  control.rows[0].alpha = 1.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0);
  b.model->RunTimeStep(Step(1));
  EXPECT_EQ(b.model->GetSubbasinStates()[1].QBB, 0.0);
  EXPECT_EQ(b.model->GetSubbasinStates()[1].qbbIn, 0.0);
}

// The storage of a subbasin: root zone, inactive part, drainage and
// interflow stores (of the share of each cell that has soil) less the
// saturation deficit, the direct flow on its way through the flow travel
// time zones and the contents e/(1-e) Q of the two linear storages.
double SubbasinStorage(const SoilWorld& world, const infiltrationsmodellklasse& soil, int zone, double dt,
                       const Matrix2D* soilShare = nullptr) {
  const auto grid = [&](const char* name) -> const Matrix2D& { return *test::PoolGrid(world, name); };
  const Matrix2D& area = *test::PoolGrid(world, "RelCellArea");
  double cells = 0.0, weight = 0.0;
  for (int i = 1; i <= world.w.settings.nrows; ++i) {
    for (int j = 1; j <= world.w.settings.ncols; ++j) {
      if (world.w.zoneGrid[i][j] != zone) continue;
      const double w = area[i][j];
      cells += w * (soilShare != nullptr ? (*soilShare)[i][j] : 1.0) *
               (world.soilStorage[i][j] * world.nfk[i][j] +
                    grid("inaktive_soil_moisture")[i][j] * grid("inaktive_field_capacity")[i][j] +
                    grid("unsaturated_zone_storage")[i][j] + grid("interflow_storage")[i][j]);
      weight += w;
    }
  }
  const SubbasinSoilState& s = soil.GetSubbasinStates()[static_cast<std::size_t>(zone)];
  const SubbasinSoilParameters& p = soil.GetSubbasinParameters()[static_cast<std::size_t>(zone)];
  const double eQD = std::exp(-dt / p.kQD);
  const double eQBB = std::exp(-dt / p.kQBB);
  return cells / weight - s.SDmean + soil.GetTravelTimeZones().Content(zone, weight) + eQD / (1.0 - eQD) * s.QD +
         eQBB / (1.0 - eQBB) * s.QBB;
}

// Input - runoff = storage change in every subbasin, with capillary rise,
// reinfiltration, macropores, snowmelt runoff, infiltration excess, flow
// travel times, percolation and the delayed base flow all at work.
TEST(SoilStep, WaterBalanceClosesInEverySubbasin) {
  const int rows = 4, cols = 5;
  SoilWorld world(rows, cols, {1, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 2});
  Matrix2D area = world.Uniform(1.0);
  Matrix2D flowTimes = world.Uniform(0.0);
  Matrix2D snow = world.Uniform(0.0);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      world.topography[i][j] = 4.0 + 0.5 * i + 0.3 * ((i + 2 * j) % 4);
      area[i][j] = 0.7 + 0.05 * ((3 * i + j) % 7);
      world.nfk[i][j] = 60.0 + 10.0 * ((i * j) % 5);
      world.soilStorage[i][j] = 0.3 + 0.1 * ((i + j) % 5);
      world.conductivity[i][j] = (1.0 + (i + j) % 3) * 1e-6;
      world.rootDepth[i][j] = 0.4 + 0.2 * (j % 3);
      flowTimes[i][j] = 1800.0 * ((i + j) % 6);  // 0 to 2.5 hours
      snow[i][j] = (i == 1 && j <= 2) ? 50.0 : 0.0;
    }
  }
  world.Add("RelCellArea", area);
  world.Add("flow_times", flowTimes);
  world.Add("snowstorage_solid", snow);
  SoilControl control;
  control.codes = {1, 2};
  SubbasinRow a;
  a.Tkorr = 2e-6;
  a.Rrueck = 0.4;
  a.SHmax = 8.0;
  a.SUZini = 3.0;
  a.alpha = 0.05;
  a.Pgrenz = 2.0;
  a.QDsnow = 0.3;
  a.SDini = 0.1;
  SubbasinRow c = a;
  c.m = 0.05;
  c.Kkorr = 3.0;
  c.kQD = 0.5;
  c.SDini = 0.5;
  control.rows = {a, c};
  control.infiltration = 1;
  control.macropores = 0.3;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  const Matrix2D& runoff = *b.model->GetSubbasinRunoff();

  std::array<double, 3> input{}, out{}, start{};
  for (int zone = 1; zone <= 2; ++zone) start[zone] = SubbasinStorage(world, *b.model, zone, 60.0);
  for (int k = 1; k <= 40; ++k) {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        world.precipitation[i][j] = k <= 12 ? 1.5 * ((k + i + j) % 4) + (k == 5 ? 25.0 : 0.0) : 0.0;
      }
    }
    for (int zone = 1; zone <= 2; ++zone) {
      double sum = 0.0, weight = 0.0;
      for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
          if (world.w.zoneGrid[i][j] != zone) continue;
          sum += area[i][j] * world.precipitation[i][j];
          weight += area[i][j];
        }
      }
      input[zone] += sum / weight;
    }
    b.model->RunTimeStep(Step(k));
    for (int zone = 1; zone <= 2; ++zone) out[zone] += runoff[0][zone];
  }
  for (int zone = 1; zone <= 2; ++zone) {
    const double change = SubbasinStorage(world, *b.model, zone, 60.0) - start[zone];
    EXPECT_GT(out[zone], 0.1 * input[zone]);
    EXPECT_NEAR(input[zone] - out[zone], change, 1e-9 * input[zone]) << "subbasin " << zone;
  }
  EXPECT_GT((*test::PoolGrid(world, "infiltration_saturation"))[1][1] +
                (*test::PoolGrid(world, "peakflow"))[2][2], 0.0);
}

// Lake cells and glacier shares have no soil, the other shares keep their
// water: input to the soil - its runoff = storage change, in an ordinary
// subbasin with a lake cell and in a glacier subbasin with a whole and a
// half glacier cell, while inactive stores join the saturated zone in and
// out of capillary reach and when they fill up, and a root zone that grew
// at a day end takes its water from the saturated zone.
TEST(SoilStep, WaterBalanceClosesWithLakesGlaciersAndInactiveStores) {
  const int rows = 3, cols = 4;
  SoilWorld world(rows, cols, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
  Matrix2D area = world.Uniform(1.0);
  Matrix2D lakes = world.Uniform(-9999.0);
  lakes[1][2] = 1.0;
  Matrix2D pond = world.Uniform(0.0);
  Matrix2D pondTop = world.Uniform(0.0);
  Matrix2D maxPond = world.Uniform(1.0);
  Matrix2D glacier = world.Uniform(0.0);
  glacier[3][1] = 1.0;
  glacier[3][3] = 0.5;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      world.topography[i][j] = 3.0 + 1.5 * ((i * 3 + j) % 4);
      area[i][j] = 0.8 + 0.1 * ((i + 2 * j) % 3);
      world.nfk[i][j] = 50.0 + 20.0 * ((i + j) % 3);
      world.soilStorage[i][j] = 0.4 + 0.15 * ((i * j) % 4);
      world.conductivity[i][j] = (1.0 + (i + j) % 2) * 2e-6;
    }
  }
  world.Add("RelCellArea", area);
  world.Add("lake_codes", lakes);
  world.Add("ponding_storage", pond);
  world.Add("ponding_storage_top", pondTop);
  world.Add("max_ponding_storage", maxPond);
  SoilControl control;
  control.codes = {1, 2};
  SubbasinRow a;
  a.Rrueck = 0.6;  // capillary reach 30 mm at 0.5 m
  a.alpha = 0.05;
  a.SDini = 0.2;
  a.SUZini = 2.0;
  a.QBBini = 0.3;
  SubbasinRow full = a;  // the glacier subbasin's saturated zone starts full
  full.SDini = 0.0;
  control.rows = {a, full};
  control.infiltration = 1;
  control.extra = "[lake_model]\n1 flow control\n1 method\n0.08 albedo\n0.001 z0\n0 readgrids\n";
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  b.model->SetGlacierGrid(&glacier);
  // Inactive stores below the root zones, partly filled.
  const SoilGridsOfDailyUpdate soil = b.model->GetDailyUpdateGrids();
  Matrix2D& inactiveCapacity = *soil.inactiveFieldCapacity;
  Matrix2D& inactiveMoisture = *soil.inactiveSoilMoisture;
  Matrix2D share = world.Uniform(1.0);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      inactiveCapacity[i][j] = 10.0 + 40.0 * ((i + j) % 3);
      inactiveMoisture[i][j] = 0.5 + 0.1 * ((i + 2 * j) % 4);
      share[i][j] = lakes[i][j] >= 1.0 ? 0.0 : 1.0 - glacier[i][j];
    }
  }
  // Cell (3, 4) lies 36.5 mm above the water table, out of the 30 mm of
  // capillary reach, with more inactive store than the soil between them.
  inactiveCapacity[3][4] = 120.0;
  Matrix2D& fromSaturatedZone = *soil.saturatedZoneToRootZone;
  Matrix2D& runoff = *b.model->GetSubbasinRunoff();
  std::array<double, 3> input{}, out{}, start{};
  double lakeInput = 0.0, spilled = 0.0;
  for (int zone = 1; zone <= 2; ++zone) start[zone] = SubbasinStorage(world, *b.model, zone, 60.0, &share);
  for (int k = 1; k <= 30; ++k) {
    if (k == 10) {
      // A day end deepened the roots of cell (2, 3) beyond what the soil
      // below held: 6 mm came from the saturated zone.
      fromSaturatedZone[2][3] = 6.0;
      world.soilStorage[2][3] = std::min(1.0, world.soilStorage[2][3]) - 6.0 / world.nfk[2][3];
      world.nfk[2][3] += 12.0;
      world.soilStorage[2][3] = (world.soilStorage[2][3] * (world.nfk[2][3] - 12.0) + 12.0) / world.nfk[2][3];
    }
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) world.precipitation[i][j] = k <= 8 ? 2.0 + ((k + i * j) % 5) : 0.0;
    }
    for (int zone = 1; zone <= 2; ++zone) {
      double sum = 0.0, weight = 0.0;
      for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
          if (world.w.zoneGrid[i][j] != zone) continue;
          sum += area[i][j] * share[i][j] * world.precipitation[i][j];
          weight += area[i][j];
        }
      }
      input[zone] += sum / weight;
    }
    lakeInput += world.precipitation[1][2];
    runoff[0][2] = 0.0;  // the snow model's glacier runoff
    b.model->RunTimeStep(Step(k));
    for (int zone = 1; zone <= 2; ++zone) out[zone] += runoff[0][zone];
    spilled += b.model->GetSubbasinStates()[2].QB;
  }
  for (int zone = 1; zone <= 2; ++zone) {
    const double change = SubbasinStorage(world, *b.model, zone, 60.0, &share) - start[zone];
    EXPECT_GT(out[zone], 0.05 * input[zone]);
    EXPECT_NEAR(input[zone] - out[zone], change, 1e-9 * input[zone]) << "subbasin " << zone;
  }
  EXPECT_NEAR(pond[1][2], lakeInput, 1e-12);  // the lake's water
  EXPECT_GT(spilled, 0.01 * input[2]);
}

// The glacier grid of the snow model: "ice_firn" (nodata off the glaciers)
// or "GlacierizedCells" (fractions, 0 off the glaciers). Cell 3 is a glacier
// cell either way, wholly (1) or half (0.5); cell 2, of the same subbasin,
// has soil; subbasin 1 none. The saturated zone of the glacier subbasin
// starts 30 mm below saturation: no base flow yet.
TEST(SoilStep, GlacierSubbasinAddsItsIceFreeSharesToTheSnowModelsRunoff) {
  for (const double offGlacier : {-9999.0, 0.0}) {
    SCOPED_TRACE(offGlacier);
    SoilWorld world(1, 3, {1, 2, 2});
    Matrix2D glacier = world.Uniform(offGlacier);
    const double fraction = offGlacier == 0.0 ? 0.5 : 1.0;
    glacier[1][3] = fraction;
    SoilControl control;
    control.codes = {1, 2};
    control.rows.assign(2, SubbasinRow{});
    control.rows[1].SUZini = 40.0;  // interflow from the first step
    control.rows[1].QBBini = 0.2;   // the delayed base flow drains without input
    test::Built<infiltrationsmodellklasse> b = world.Build(control);
    ASSERT_EQ(b.thrown, 0) << world.w.log.console();
    b.model->SetGlacierGrid(&glacier);
    Matrix2D& runoff = *b.model->GetSubbasinRunoff();
    const Matrix2D& interflow = *test::PoolGrid(world, "interflow");
    const double eQBB = std::exp(-60.0 / (50.0 * 60.0));
    world.SetEverywhere(world.precipitation, 3.0);
    for (int k = 1; k <= 3; ++k) {
      runoff[0][2] = 7.0;  // as the snow model writes it before each step
      b.model->RunTimeStep(Step(k));
      const SubbasinSoilState& g = b.model->GetSubbasinStates()[2];
      EXPECT_TRUE(g.glacier);
      EXPECT_FALSE(b.model->GetSubbasinStates()[1].glacier);
      EXPECT_EQ(g.QB, 0.0);
      EXPECT_GT(g.SDmean, 0.0);
      EXPECT_EQ(g.qbbIn, 0.0);
      EXPECT_NEAR(g.QBB, 0.2 * std::pow(eQBB, k), 1e-12);
      EXPECT_GT(g.QImean, 0.0);
      // The glacier share has no interflow: the mean is that of cell 2 and
      // of the ice-free share of cell 3.
      EXPECT_NEAR(g.QImean, (interflow[1][2] + (1.0 - fraction) * interflow[1][3]) / 2.0, 1e-12);
      EXPECT_DOUBLE_EQ(runoff[0][2], 7.0 + g.QD + g.QImean + g.QB + g.QBB);
    }
    // A whole glacier cell holds no soil; a half one keeps the soil of its
    // ice-free half.
    EXPECT_EQ(world.soilStorage[1][3] == 1.0, fraction == 1.0);
    EXPECT_EQ((*test::PoolGrid(world, "inaktive_field_capacity"))[1][3] == 1.0, fraction == 1.0);
    EXPECT_GT(world.soilStorage[1][2], 0.5);
  }
}

// A glacier subbasin without base flow keeps what percolates into its
// saturated zone until the zone is full (mean deficit 0); beyond, the
// percolation runs off.
TEST(SoilStep, FullSaturatedZoneOfAGlacierSubbasinSpillsItsPercolation) {
  // Cell 1 lies 120 mm above the water table, which stands 120 mm above
  // the surface of cell 2: only cell 1 percolates.
  SoilWorld world(1, 2, {1, 1});
  Matrix2D glacier = world.Uniform(0.0);
  glacier[1][2] = 0.5;
  world.topography[1][1] = 2.0;
  world.topography[1][2] = 10.0;
  world.SetEverywhere(world.soilStorage, 1.0);
  SoilControl control;
  control.method = 1;
  control.rows[0].SDini = 0.0;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  b.model->SetGlacierGrid(&glacier);
  world.SetEverywhere(world.precipitation, 2.0);
  b.model->RunTimeStep(Step(1));
  const SubbasinSoilState& s = b.model->GetSubbasinStates()[1];
  EXPECT_GT(s.percMean, 0.0);
  EXPECT_EQ(s.SDmean, 0.0);
  EXPECT_NEAR(s.QB, s.percMean, 1e-12);
}

TEST(SoilStep, LakeCellsHaveNoSoilButWeigh) {
  SoilWorld world(1, 2, {1, 1});
  Matrix2D lakes = world.Uniform(-9999.0);
  lakes[1][2] = 3.0;
  Matrix2D pondTop = world.Uniform(0.0);
  Matrix2D maxPond = world.Uniform(1.5);
  world.Add("lake_codes", lakes);
  world.Add("ponding_storage_top", pondTop);
  world.Add("max_ponding_storage", maxPond);
  SoilControl control;
  control.rows[0].SUZini = 10.0;
  control.extra = "[lake_model]\n1 flow control\n1 method\n0.08 albedo\n0.001 z0\n0 readgrids\n";
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  EXPECT_EQ(b.model->GetLakeFlowControlParameter(), 1);
  b.model->RunTimeStep(Step(1));
  EXPECT_EQ((*test::PoolGrid(world, "interflow_storage"))[1][2], 0.0);
  EXPECT_EQ(world.soilStorage[1][2], 1.0);
  // Half of the subbasin's weight adds nothing to the interflow mean.
  const double eQI = b.model->GetSubbasinParameters()[1].eQI;
  EXPECT_NEAR(b.model->GetSubbasinStates()[1].QImean, 0.5 * (1.0 - eQI) * 10.0, 1e-12);
}

// The water falling on a lake cell joins the lake's ponding storage (the
// grid the lakes collect, "ponding_storage" before "ponding_storage_top"),
// whole: no infiltration excess is taken from it. Codes 0 and nodata are land.
TEST(SoilStep, WaterInputOfLakeCellsReachesThePondingStorage) {
  SoilWorld world(1, 3, {1, 1, 1});
  Matrix2D lakes = world.Uniform(-9999.0);
  lakes[1][1] = 2.7;  // lake 2
  lakes[1][2] = 0.0;
  Matrix2D pond = world.Uniform(5.0);
  Matrix2D pondTop = world.Uniform(0.0);
  Matrix2D maxPond = world.Uniform(1.5);
  world.Add("lake_codes", lakes);
  world.Add("ponding_storage", pond);
  world.Add("ponding_storage_top", pondTop);
  world.Add("max_ponding_storage", maxPond);
  SoilControl control;
  control.infiltration = 1;
  control.extra = "[lake_model]\n1 flow control\n1 method\n0.08 albedo\n0.001 z0\n0 readgrids\n";
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  world.SetEverywhere(world.precipitation, 40.0);
  b.model->RunTimeStep(Step(1));
  EXPECT_EQ(pond[1][1], 45.0);
  EXPECT_EQ(world.precipitation[1][1], 40.0);
  EXPECT_EQ(pond[1][2], 5.0);
  EXPECT_EQ(pond[1][3], 5.0);
  EXPECT_EQ(pondTop[1][1], 0.0);
  EXPECT_EQ(world.soilStorage[1][1], 1.0);
  EXPECT_LT(world.soilStorage[1][2], 1.0);  // land
}

// A cell without root-zone store keeps SB at 1 and sends its input to the
// drainage store; nothing in the step divides by its nFK.
TEST(SoilStep, CellWithoutAvailableSoilMoisture) {
  SoilWorld world(1, 2, {1, 1});
  world.nfk[1][1] = 0.0;
  world.soilStorage[1][1] = 0.4;
  SoilControl control;
  control.rows[0].Rrueck = 0.5;
  control.rows[0].SUZini = 5.0;
  control.rows[0].SDini = 0.0;
  control.infiltration = 1;
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  world.SetEverywhere(world.precipitation, 2.0);
  for (int k = 1; k <= 3; ++k) b.model->RunTimeStep(Step(k));
  EXPECT_EQ(world.soilStorage[1][1], 1.0);
  for (const char* name : {"saturation_deficite", "unsaturated_zone_storage", "interflow_storage", "directflow",
                           "saturated_soil_partition", "inaktive_soil_moisture", "soil_storage_old"}) {
    EXPECT_TRUE(std::isfinite((*test::PoolGrid(world, name))[1][1])) << name;
  }
  EXPECT_TRUE(std::isfinite((*b.model->GetSubbasinRunoff())[0][1]));
}

TEST(SoilStep, StatisticsRowsPerSubbasin) {
  SoilWorld world(1, 3, {1, 2, 2});
  SoilControl control;
  control.codes = {1, 2};
  control.rows.assign(2, SubbasinRow{});
  control.statCodes = {2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001, 2001};
  test::Built<infiltrationsmodellklasse> b = world.Build(control);
  ASSERT_EQ(b.thrown, 0) << world.w.log.console();
  world.SetEverywhere(world.precipitation, 1.0);
  b.model->RunTimeStep(Step(1));
  const double qg1 = (*b.model->GetSubbasinRunoff())[0][1];
  const double qg2 = (*b.model->GetSubbasinRunoff())[0][2];
  b.model->ReleaseModule();
  for (const char* f : {"qd.stat", "qi.stat", "qb.stat", "qbb.stat", "qg.stat", "sb.stat", "suz.stat", "sif.stat",
                        "sd.stat"}) {
    EXPECT_TRUE(test::FileExists(world.File(f))) << f;
  }
  const std::string qg = test::ReadFile(world.File("qg.stat"));
  EXPECT_NE(qg.find("gebildeter Gesamtabfluss in mm je Zone (Summe aus QBB, QB, QI und QD)"), std::string::npos);
  char row[200];
  std::snprintf(row, sizeof row, "%.5f\t%.5f\t%.5f", qg1, qg2, (qg1 + qg2) / 2.0);
  EXPECT_NE(qg.find(row), std::string::npos) << qg << "\nwanted " << row;
}

}  // namespace
}  // namespace zentrova
