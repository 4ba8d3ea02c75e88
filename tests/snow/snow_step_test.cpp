/*
 * Tests the time step of the snow model, from single-cell melt and snowfall up to whole runs,
 * restarts and the storage file. A test fills a SnowSection and the grids of a SnowWorld, builds
 * the model from them, runs steps and reads the results back from the grids by name. Grids and
 * settings that the model needs at its start have to be in place before Build. Longer runs take
 * their weather from the step number, so that separate runs can be compared value by value.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/StorageContentFile.h"
#include "core/exit_codes.h"
#include "snow_world.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::SnowSection;
using test::SnowWorld;

constexpr double kNodata = -9999.0;

const std::vector<std::string> kStateGrids{"snowstorage_solid", "snowstorage_liquid", "snow_storage_total",
                                           "days_snow", "snow_age"};
const std::vector<std::string> kTemperatureGrids{"snowtemp", "surftemp"};

// Weather that changes from cell to cell and step to step.
void SetWeather(SnowWorld& w, int step) {
  for (int i = 1; i <= w.rows; ++i) {
    for (int j = 1; j <= w.cols; ++j) {
      // The weather depends on the cell and the step number alone, so a restarted run gets the
      // same input as a continuous one. Temperatures lie between -9 and 3, and a given cell gets 1
      // to 3 mm in every third step.
      const double phase = 0.37 * i + 0.21 * j + 0.5 * step;
      w.grids["temperature"][i][j] = -3.0 + 6.0 * std::sin(phase);
      w.grids["precipitation"][i][j] = (step + i + j) % 3 == 0 ? 2.0 + std::cos(phase) : 0.0;
      w.grids["slope_angle"][i][j] = 20.0 + 3.0 * ((i * 7 + j * 3) % 7);
    }
  }
}

// Step 23 is hour 23 of day 10 and step 24 is hour 0 of day 11, so the runs of 30 steps below
// cross midnight.
ModelDate HourOf(int step) { return ModelDate{static_cast<long>(step % 24), 10 + step / 24, 1, 2001}; }

// Runs a model of the section on a fresh world for a number of steps and
// returns the world (with the model still alive in built).
struct SnowRun {
  explicit SnowRun(const SnowSection& section, int rows = 12, int cols = 9) : w(rows, cols) {
    w.world.zoneGrid[1][1] = kNodata;
    built = w.Build(section);
  }
  void Steps(int first, int count) {
    for (int k = first; k < first + count; ++k) {
      SetWeather(w, k);
      built.model->RunTimeStep(HourOf(k));
    }
  }
  // Declared before the model, and so destroyed after it, because the model works on the grids of
  // this world.
  SnowWorld w;
  test::Built<schneemodellklasse> built;
};

std::vector<std::string> GridsOf(const SnowSection& s) {
  std::vector<std::string> grids = kStateGrids;
  for (const char* g : {"snowcover_outflow", "melt_from_snowcover", "snow_fraction", "rain_fraction"}) {
    grids.push_back(g);
  }
  // Of the methods run below, 6 and 14 take this branch; for method 1 only the nine grids above
  // are compared.
  if (s.method >= 5) {
    grids.insert(grids.end(), kTemperatureGrids.begin(), kTemperatureGrids.end());
    for (const char* g : {"input_mass", "mobile_mass", "deposition"}) grids.push_back(g);
  }
  return grids;
}

double LargestDifference(SnowWorld& a, SnowWorld& b, const std::vector<std::string>& grids) {
  double largest = 0.0;
  for (const std::string& g : grids) {
    for (int i = 1; i <= a.rows; ++i) {
      for (int j = 1; j <= a.cols; ++j) largest = std::max(largest, std::fabs(a.Pool(g)[i][j] - b.Pool(g)[i][j]));
    }
  }
  return largest;
}

TEST(SnowStep, ResultsAreIdenticalForOneAndFourThreads) {
  for (int method : {1, 6, 14}) {
    SCOPED_TRACE(method);
    SnowSection section;
    section.method = method;
    // The thread number outlasts the test, so the old value is kept and put back after both runs.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    SnowRun one(section);
    ASSERT_EQ(one.built.thrown, 0);
    one.Steps(0, 30);
    omp_set_num_threads(4);
    SnowRun four(section);
    four.Steps(0, 30);
    omp_set_num_threads(threads);
    for (const std::string& g : GridsOf(section)) {
      for (int i = 1; i <= one.w.rows; ++i) {
        // Exact equality is meant: even a rounding difference from summing in another thread order
        // has to fail.
        for (int j = 1; j <= one.w.cols; ++j) ASSERT_EQ(one.w.Pool(g)[i][j], four.w.Pool(g)[i][j]) << g;
      }
    }
    double snow = 0.0;
    for (int j = 1; j <= one.w.cols; ++j) snow += one.w.Pool("snow_storage_total")[5][j];
    // Two runs without any snow would agree as well, so some must be lying in row 5.
    EXPECT_GT(snow, 0.0);
  }
}

TEST(SnowStep, CellsOutsideTheDomainOrTheRegionAreLeftAlone) {
  SnowSection section;
  SnowRun r(section, 3, 3);
  // Added after the model is built but before its first step. The 1 puts cell (3,3) outside the
  // computed region, while the other cells stay at 0.
  Matrix2D& regions = r.w.Add("MPIRegions", 0.0);
  regions[3][3] = 1.0;
  r.Steps(0, 3);
  EXPECT_EQ(r.w.Pool("snowstorage_solid")[1][1], kNodata);
  EXPECT_EQ(r.w.Pool("snow_age")[3][3], 0.0);
  // Shows that the steps did run, without which the two checks above would prove little.
  EXPECT_GT(r.w.Pool("snow_age")[2][2], 0.0);
}

// Each test builds the model itself, since its section and extra grids must be set first. The
// state of the cell carries over from one Step to the next.
class SnowCellStep : public ::testing::Test {
 protected:
  SnowCellStep() : w(1, 1) {}
  // One step of the one cell at temperature T with precipitation P.
  void Step(double T, double P, long hour = 12) {
    w.grids["temperature"][1][1] = T;
    w.grids["precipitation"][1][1] = P;
    built.model->RunTimeStep(ModelDate{hour, 15, 1, 2001});
  }
  double At(const std::string& g) { return w.Pool(g)[1][1]; }
  SnowWorld w;
  test::Built<schneemodellklasse> built;
};

TEST_F(SnowCellStep, RainOnBareGroundPassesThroughTheOutflowOnly) {
  SnowSection section;
  section.CWH = 0.0;
  built = w.Build(section);
  Step(8.0, 3.0);
  // With CWH at 0 the cell holds no liquid, so all the rain leaves in the same step; none of it is
  // melt, as there was no snow.
  EXPECT_DOUBLE_EQ(At("snowcover_outflow"), 3.0);
  EXPECT_DOUBLE_EQ(At("melt_from_snowcover"), 0.0);
  EXPECT_DOUBLE_EQ(At("rain_fraction"), 3.0);
  EXPECT_DOUBLE_EQ(At("snow_fraction"), 0.0);
  EXPECT_DOUBLE_EQ(At("snow_storage_total"), 0.0);
}

TEST_F(SnowCellStep, SnowDaysAgeAndAlbedo) {
  SnowSection section;
  built = w.Build(section);
  Step(-5.0, 5.0);  // exactly 5 mm: no snow day, no snow albedo
  EXPECT_DOUBLE_EQ(At("snow_storage_total"), 5.0);
  EXPECT_EQ(At("days_snow"), 0.0);
  EXPECT_DOUBLE_EQ(At("albedo"), 0.2);
  Step(-5.0, 0.5);  // more than 5 mm, but little snowfall: the age grows
  EXPECT_DOUBLE_EQ(At("days_snow"), 1.0 / 24.0);
  // Both hourly steps added 1/24 day, including the first one, which did not count towards
  // days_snow.
  EXPECT_DOUBLE_EQ(At("snow_age"), 2.0 / 24.0);
  // The exponent is -0.01, giving about 0.8955, slightly below the 0.9 of fresh snow.
  EXPECT_NEAR(At("albedo"), 0.45 + 0.45 * std::exp(-0.12 * 2.0 / 24.0), 1e-12);
  Step(2.0, 2.0);  // T0R + transzone with more than 1 mm: fresh snow
  EXPECT_EQ(At("snow_age"), 0.0);
  EXPECT_DOUBLE_EQ(At("albedo"), 0.9);
}

TEST_F(SnowCellStep, MeltOutflowBeyondTheHoldingCapacity) {
  SnowSection section;
  section.CWH = 0.1;
  built = w.Build(section);
  Step(-5.0, 100.0);
  Step(6.0, 0.0);  // melt 4 x 6 / 24 = 1 mm, held 0.1 x 99 mm
  EXPECT_NEAR(At("snowstorage_solid"), 99.0, 1e-12);
  EXPECT_NEAR(At("snowstorage_liquid"), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(At("snowcover_outflow"), 0.0);
  for (int k = 0; k < 12; ++k) Step(6.0, 0.0);
  EXPECT_GT(At("snowcover_outflow"), 0.0);
  EXPECT_DOUBLE_EQ(At("melt_from_snowcover"), At("snowcover_outflow"));
  // After 13 melting steps of 1 mm, 87 mm are solid and hold 8.7 mm. Outflow begins in the tenth,
  // when 10 mm have melted and the remaining 90 mm can hold only 9.
  EXPECT_NEAR(At("snowstorage_liquid"), 0.1 * At("snowstorage_solid"), 1e-12);
}

TEST_F(SnowCellStep, DailyStepsSplitIntoNightAndDay) {
  // Night at -10 C melts nothing, the day at 5 C its day share of 20 mm.
  SnowSection section;
  section.interval = 1440;
  section.CWH = 0.0;
  w.Add("temperature_night", -10.0);
  built = w.Build(section);
  Step(-5.0, 50.0);
  Step(5.0, 0.0);
  const double day = built.model->GetDayNight().dayFraction;
  // A day share near 0 or 1 would leave one half of the split practically untested.
  ASSERT_GT(day, 0.2);
  ASSERT_LT(day, 0.8);
  // A day share of 0.4, for example, gives 0.4 x 4 x 5 = 8 mm, which leave at once because CWH is
  // 0.
  EXPECT_NEAR(At("snowcover_outflow"), day * 4.0 * 5.0, 1e-9);
}

TEST_F(SnowCellStep, LakeCellsTakeRainAtAnyTemperature) {
  w.Add("lake_codes", 3.0);
  w.Add("ponding_storage", 10.0);
  w.Add("max_ponding_storage", 1.0);
  SnowSection section;
  section.CWH = 0.0;
  built = w.Build(section, "[lake_model]\n1\n1\n0.08\n0.001\n0\n");
  ASSERT_EQ(built.thrown, 0);
  Step(-20.0, 4.0);
  // At -20 C the other cells of these tests would get snow; here the full 4 mm count as rain and,
  // with CWH at 0, run off at once.
  EXPECT_DOUBLE_EQ(At("rain_fraction"), 4.0);
  EXPECT_DOUBLE_EQ(At("snowcover_outflow"), 4.0);
}

TEST_F(SnowCellStep, DepositionRaisesThePrecipitationGridOnce) {
  SnowSection section;
  section.method = 10;
  section.interval = 1440;
  w.Add("temperature_night", -10.0);
  w.grids["deposition_index"][1][1] = 0.5;
  built = w.Build(section);
  Step(-10.0, 10.0);
  // 10 x (1 + 0.5) = 15. A daily step calculates the cell for night and for day, and raising the
  // grid both times would give 22.5.
  EXPECT_NEAR(w.grids["precipitation"][1][1], 15.0, 1e-12);
  EXPECT_NEAR(At("snowstorage_solid"), 15.0, 1e-12);
}

TEST_F(SnowCellStep, EnergyBalanceWritesTheSnowEvaporationOfBothCalls) {
  SnowSection section;
  section.method = 5;
  section.interval = 1440;
  w.Add("temperature_night", -10.0);
  // The 99 is a marker that shows below whether the step wrote to the grid.
  Matrix2D& evaporation = w.Add("snow_evaporation", 99.0);
  built = w.Build(section);
  Step(-4.0, 30.0);
  const double before = At("snowstorage_solid") + At("snowstorage_liquid");
  Step(-4.0, 0.0);
  const double after = At("snowstorage_solid") + At("snowstorage_liquid");
  EXPECT_NE(evaporation[1][1], 99.0);
  // Without precipitation the pack loses just evaporation and outflow. The balance closes only if
  // the grid holds the sum of the night and day calls, not the last one alone.
  EXPECT_NEAR(before - after, evaporation[1][1] + At("snowcover_outflow"), 1e-12);
}

TEST_F(SnowCellStep, StatisticsRowsOfTheStorage) {
  SnowSection section;
  section.statisticsCode = 2001;
  built = w.Build(section);
  Step(-5.0, 2.0);
  Step(-5.0, 1.0);
  // The rows must have reached the file before it is opened below; the last one holds 2 + 1 = 3
  // mm.
  built.model->FlushStatistics();
  built.model->ReleaseModule();
  std::ifstream in(w.world.dir.file("storage.txt"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("snow_storage_in_mm___"), std::string::npos);
  EXPECT_NE(text.find("3.000"), std::string::npos) << text;
}

// ------------------------------------------------------------ warm start

// N steps, the state written as double grids and read back by a second
// model, then N steps more, against 2N steps of one model.
TEST(SnowWarmStart, NPlusNStepsEqualTwoNSteps) {
  for (int method : {1, 6}) {
    SCOPED_TRACE(method);
    SnowSection section;
    section.method = method;
    const int N = 15;
    SnowRun continuous(section);
    continuous.Steps(0, 2 * N);

    SnowRun first(section);
    first.Steps(0, N);
    const std::vector<std::pair<std::string, std::string>> files{
        {"snowstorage_solid", "solid.bin"}, {"snowstorage_liquid", "liquid.bin"},
        {"snow_storage_total", "total.bin"}, {"days_snow", "days.bin"}, {"snow_age", "age.bin"},
        {"snowtemp", "snowtemp.bin"}, {"surftemp", "surftemp.bin"}};
    for (const auto& [grid, file] : files) {
      if (method < 5 && (grid == "snowtemp" || grid == "surftemp")) continue;
      // The state is saved before the model is released. Double precision matters, since rounded
      // values would break the exact zero expected below.
      first.built.model->WriteGrid(first.w.world.dir.file(file), first.w.Pool(grid), false, true);
    }
    first.built.model->ReleaseModule();
    SnowSection warm = section;
    warm.readGrid = 1;
    first.built = first.w.Build(warm);
    ASSERT_EQ(first.built.thrown, 0) << first.w.world.log.console();
    // Steps 15 to 29 repeat the weather and dates of the second half of the continuous run.
    first.Steps(N, N);
    const double difference = LargestDifference(first.w, continuous.w, GridsOf(section));
    std::cout << "warm start, method " << method << ": largest difference " << difference << " mm or K\n";
    EXPECT_EQ(difference, 0.0);
  }
}

// ------------------------------------------------------ storage section

class SnowStorageSection : public ::testing::Test {
 protected:
  SnowStorageSection() : w(2, 3) {
    w.world.zoneGrid[2][3] = 7.0;  // two subbasins: 1 and 7
  }
  // A file that does not exist also gives an empty string, which the test of the read flags relies
  // on.
  std::string Written() {
    std::ifstream in(w.world.dir.file("storage.ftz"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  SnowWorld w;
};

TEST_F(SnowStorageSection, WrittenWithZeroOutflowsPerSubbasin) {
  StorageContentFile file(w.world.dir.path() + "/", w.world.dir.path() + "/");
  w.world.settings.storageContentFile = &file;
  // Old content that must be gone from the file in the end.
  test::WriteFile(w.world.dir.file("storage.ftz"), "[routing_model]\nstale\n");
  test::Built<schneemodellklasse> b = w.Build(SnowSection{});
  ASSERT_EQ(b.thrown, 0);
  Matrix2D runoff(1, 3);
  b.model->SetGlacierRunoffTarget(&runoff);
  b.model->ReadStorageContent(std::string("storage.ftz"), 0);
  b.model->ReleaseModule();
  // Subbasins are written by position, so the one with zone code 7 appears as 2, and each has
  // three rows.
  EXPECT_EQ(Written(),
            "[snow_model]\n2 (number of subasins)\n"
            "1\t0.000000(TG code and Qice_slr value)\n1\t0.000000(TG code and Qfirn_slr value)\n"
            "1\t0.000000(TG code and Qsnow_slr value)\n2\t0.000000(TG code and Qice_slr value)\n"
            "2\t0.000000(TG code and Qfirn_slr value)\n2\t0.000000(TG code and Qsnow_slr value)\n\n");
}

TEST_F(SnowStorageSection, ReadFlagsTwoAndFourNeitherReadNorWrite) {
  for (int flag : {2, 4}) {
    test::Built<schneemodellklasse> b = w.Build(SnowSection{});
    Matrix2D runoff(1, 3);
    b.model->SetGlacierRunoffTarget(&runoff);
    b.model->ReadStorageContent(std::string("storage.ftz"), flag);
    b.model->ReleaseModule();
    EXPECT_EQ(Written(), "");
  }
}

// The section reader of the glacier storages.
class StorageReader : public schneemodellklasse {
 public:
  using schneemodellklasse::schneemodellklasse;
  // Turns an exit code thrown by the reader into a return value, with 0 for no exception, so one
  // test can try many texts. Each call overwrites the same file.
  int Read(const std::string& text) {
    const std::string path = InitialStateDirectory + "read.ftz";
    test::WriteFile(path, text);
    StorageSectionReader in(*log, path, "snow_model");
    // ASSERT_TRUE would not compile here, because it needs a function returning void.
    EXPECT_TRUE(in.Open());
    try {
      ReadStorageSection(in);
    } catch (int code) {
      return code;
    }
    return 0;
  }
};

TEST_F(SnowStorageSection, ReaderComparesCountAndPositions) {
  w.world.ControlFile(SnowSection{}.Text());
  const test::Built<StorageReader> b = test::BuildModel<StorageReader>(w.world.settings);
  ASSERT_EQ(b.thrown, 0);
  // The text follows the value without a space, as in the written file, so reading the number has
  // to stop at the bracket.
  const std::string row = "(TG code and Q value)\n";
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n1\t0.5" + row + "1\t0" + row + "1\t0" + row + "2\t1" + row +
                          "2\t1" + row + "2\t1" + row + "\n"),
            0);
  EXPECT_EQ(b.model->Read("[snow_model]\n3 (n)\n"), exit_code::kStorageContent);
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n101\t0.5" + row), exit_code::kStorageContent);
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n1\tx" + row), exit_code::kStorageContent);
  // Number conversion can accept nan, so a successful conversion alone is not enough for a valid
  // value.
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n1\tnan" + row), exit_code::kStorageContent);
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n1\t-0.5" + row), exit_code::kStorageContent);  // an outflow
  EXPECT_EQ(b.model->Read("[snow_model]\n2 (n)\n1.5\t0.5" + row), exit_code::kStorageContent);
  // A missing section is no error: the reader returns 0 and logs a warning.
  EXPECT_EQ(b.model->Read("[routing_model]\n"), 0);
  const std::vector<std::string> warnings = test::EntriesOfLevel(w.world.log, 2);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("[snow_model] not found in storage content file"), std::string::npos);
}

TEST_F(SnowStorageSection, MismatchMessageNamesBothValues) {
  w.world.ControlFile(SnowSection{}.Text());
  const test::Built<StorageReader> b = test::BuildModel<StorageReader>(w.world.settings);
  EXPECT_EQ(b.model->Read("[snow_model]\n3\n"), exit_code::kStorageContent);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.world.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("number of subbasins"), std::string::npos);
  EXPECT_NE(fatal[0].find("value in actual control is:   2"), std::string::npos);
  EXPECT_NE(fatal[0].find("but value in storage file is: 3"), std::string::npos);
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

TEST(SnowCellModel, OneCallAddsThePrecipitationAndLeavesTheMeltInThePack) {
  test::SnowWorld w(1, 1);
  test::Built<schneemodellklasse> b = w.Build(test::SnowSection{});
  ASSERT_EQ(b.thrown, 0);
  w.grids["precipitation"][1][1] = 10.0;
  // An impossible share, so the check below shows that the call sets it.
  double share = -1.0;
  EXPECT_EQ(b.model->CalcSnowCell(-3.0, 0.5, 1, 1, share), 0.0);
  EXPECT_EQ(share, 1.0);
  EXPECT_DOUBLE_EQ(w.Pool("snowstorage_solid")[1][1], 5.0);
  w.grids["precipitation"][1][1] = 0.0;
  // 3 C for half of an hourly step: 0.5 x 4 x 3 / 24 mm.
  EXPECT_DOUBLE_EQ(b.model->CalcSnowCell(3.0, 0.5, 1, 1, share), 0.25);
  // The melt is returned but not yet taken off the pack; that is left to the caller. After a full
  // RunTimeStep the solid storage is lower, as in the test of the holding capacity, where it falls
  // from 100 to 99 mm.
  EXPECT_DOUBLE_EQ(w.Pool("snowstorage_solid")[1][1], 5.0);
  EXPECT_DOUBLE_EQ(w.Pool("snow_storage_total")[1][1], 5.0);
}

}  // namespace
}  // namespace zentrova
