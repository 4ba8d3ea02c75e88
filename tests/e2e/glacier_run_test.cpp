// The glacierized example basin (examples/glacier) in the real program:
// three glacier years from a cold start, each closed by the yearly update
// of the glacier extent, then the warm start of a fourth year from the state
// the first run left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

namespace fs = std::filesystem;

// Glacier area (km2) of a fraction grid: cells of 500 m.
double GlacierArea(const GridFile& fraction) {
  double sum = 0.0;
  for (double f : fraction.cells) {
    if (f > 0.0) sum += f * fraction.cellsize * fraction.cellsize / 1.0e6;
  }
  return sum;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The numbers after every occurrence of a label ("New Area:\t") in a
// console text, in order.
std::vector<double> Values(const std::string& text, const std::string& label) {
  std::vector<double> values;
  for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    values.push_back(std::stod(text.substr(at + label.size())));
  }
  return values;
}

// The basin value of a statistics file on the rows of a month and day.
std::vector<double> BasinValuesOn(const std::string& path, int month, int day) {
  std::vector<double> values;
  for (const DataRow& row : DataRows(path)) {
    if (row.month == month && row.day == day) values.push_back(row.values.back());
  }
  return values;
}

// Both runs once for every test of the suite, in a copy of the example.
class GlacierExample : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    cwd = new test::TempDir;
    const fs::path source = fs::path(test::SourceDir()) / "examples" / "glacier";
    const fs::path copy = fs::path(cwd->path()) / "examples" / "glacier";
    fs::create_directories(copy);
    for (const char* part : {"glacier.ctl", "glacier_warm.ctl", "grids", "meteo"}) {
      fs::copy(source / part, copy / part, fs::copy_options::recursive);
    }
    fs::create_directory(copy / "out");
    fs::create_directory(copy / "out_warm");
    example = new std::string(copy.string());
    cold = new ProgramRun(RunZentrova({"examples/glacier/glacier.ctl"}, cwd->path()));
    warm = new ProgramRun(RunZentrova({"examples/glacier/glacier_warm.ctl"}, cwd->path()));
  }
  static void TearDownTestSuite() {
    delete warm;
    delete cold;
    delete example;
    delete cwd;
  }
  static std::string File(const std::string& name) { return *example + "/" + name; }

  static test::TempDir* cwd;
  static std::string* example;
  static ProgramRun* cold;
  static ProgramRun* warm;
};

test::TempDir* GlacierExample::cwd = nullptr;
std::string* GlacierExample::example = nullptr;
ProgramRun* GlacierExample::cold = nullptr;
ProgramRun* GlacierExample::warm = nullptr;

TEST_F(GlacierExample, ThreeYearsChangeTheGlaciersOncePerYear) {
  ASSERT_EQ(cold->status, 0) << cold->console;
  EXPECT_TRUE(Contains(cold->console, "end of simulation reached successfully!"));
  EXPECT_EQ(Count(cold->console, "Glacierbalance\n"), 3);
  // Five glaciers, updated once a year; each year's balance, read on its
  // evaluation date, is negative, and so is every glacier's change.
  const std::vector<double> oldArea = Values(cold->console, "Old Area:\t");
  const std::vector<double> newArea = Values(cold->console, "New Area:\t");
  ASSERT_EQ(newArea.size(), 15u);
  ASSERT_EQ(oldArea.size(), 15u);
  const std::vector<double> balance = BasinValuesOn(File("out/gmb_glacier.stat"), 9, 30);
  ASSERT_EQ(balance.size(), 3u);
  for (std::size_t k = 0; k < 15; ++k) {
    EXPECT_LT(balance[k / 5], 0.0);
    EXPECT_LT(newArea[k], oldArea[k]) << "update " << k;
  }
  // The glacier grid written at the end holds the area of the last update.
  const double before = GlacierArea(ReadAsciiGrid(File("grids/glacier_fraction.asc")));
  const double after = GlacierArea(ReadAsciiGrid(File("out/glacier_fraction.asc")));
  EXPECT_DOUBLE_EQ(before, 15.5);
  double last = 0.0;
  for (std::size_t k = 10; k < 15; ++k) last += newArea[k];
  EXPECT_NEAR(after, last, 1e-4);
  EXPECT_LT(after, before - 0.25) << "at least one cell of 500 m less ice";
}

TEST_F(GlacierExample, TheWarmStartReadsTheStateBack) {
  ASSERT_EQ(cold->status, 0) << cold->console;
  ASSERT_EQ(warm->status, 0) << warm->console;
  EXPECT_FALSE(Contains(warm->console, "cold start initialization values")) << warm->console;
  for (const char* state : {"out/firn.stk", "out/gmb.asc", "out/gmb_old.asc", "out/glacier_fraction.asc",
                            "out/glacier_codes.asc", "out/snow_solid.asc", "out/sd.asc"}) {
    EXPECT_TRUE(Contains(warm->console, std::string("examples/glacier/") + state)) << state;
  }
  EXPECT_TRUE(Contains(test::ReadFile(File("out/storage.ftz")), "[snow_model]"));
  // The fourth year goes on from the glaciers of the third: every glacier
  // starts from the area it ended with.
  EXPECT_EQ(Count(warm->console, "Glacierbalance\n"), 1);
  const std::vector<double> third = Values(cold->console, "New Area:\t");
  const std::vector<double> fourth = Values(warm->console, "Old Area:\t");
  ASSERT_EQ(third.size(), 15u);
  ASSERT_EQ(fourth.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(fourth[k], third[10 + k], 1e-4) << "glacier " << k;
  EXPECT_LT(GlacierArea(ReadAsciiGrid(File("out_warm/glacier_fraction.asc"))),
            GlacierArea(ReadAsciiGrid(File("out/glacier_fraction.asc"))));
}

// Under the permafrost the thaw depth caps the root depth: the capacity it
// takes from the root zone moves into the inactive store below it and comes
// back when the vegetation's root depth is restored. The soil type holds
// 18 vol% usable field capacity, 180 mm per metre; the land-use table's
// deepest roots reach 0.3 m and the shallowest root zone is 0.01 m, so the
// store below the roots holds between 0 and (0.3 - 0.01) x 180 = 52.2 mm,
// and its filling lies within 0..1, after the cold and after the warm start.
TEST_F(GlacierExample, InactiveSoilStoreStaysWithinTheSoilBelowTheRoots) {
  ASSERT_EQ(cold->status, 0) << cold->console;
  ASSERT_EQ(warm->status, 0) << warm->console;
  constexpr double kLargestStore = (0.3 - 0.01) * 180.0;
  for (const char* run : {"out/", "out_warm/"}) {
    const GridFile capacity = ReadAsciiGrid(File(std::string(run) + "nfkia.asc"));
    const GridFile filling = ReadAsciiGrid(File(std::string(run) + "sbia.asc"));
    for (std::size_t k = 0; k < capacity.cells.size(); ++k) {
      if (capacity.cells[k] == capacity.nodata) continue;
      EXPECT_GE(capacity.cells[k], 0.0) << run << " cell " << k;
      EXPECT_LE(capacity.cells[k], kLargestStore) << run << " cell " << k;
      EXPECT_GE(filling.cells[k], 0.0) << run << " cell " << k;
      EXPECT_LE(filling.cells[k], 1.0) << run << " cell " << k;
    }
  }
}

}  // namespace
}  // namespace zentrova
