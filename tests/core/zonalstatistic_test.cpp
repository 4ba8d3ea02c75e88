/*
 * Drives the zonal statistics writer through whole file lifetimes and compares its text, its
 * registry entry and its fatal messages with values worked out by hand. The usual case builds a
 * writer with Make, writes the header, feeds steps through Step and reads the rows after Finish,
 * because rows wait in a buffer until it fills, is flushed or the file ends. The code joins two
 * choices: the thousands give the kind of file and the rest the steps per row, so 1003 is kind 1
 * over three steps. While the file is open, the registry shows the figures in memory.
 */
#include "core/zonalstatistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <tuple>

#include "core/StatisticsRegistry.h"
#include "core/cell_loop.h"
#include "core/signals.h"
#include "tests/core/statistics_fixture.h"

namespace zentrova {
namespace {

using test::ReadFile;

// One call of AddCellValue. The zone is the position in the zone table, counted from 1, not the
// zone's code: zone 2 is the one headed "20". The weight multiplies the cell's relative area.
struct Cell {
  int row;
  int column;
  int zone;
  double value;
  double weight;
};

class ZonalStatistic : public test::StatisticsFixture {
 protected:
  std::unique_ptr<zonalstatistic> Make(int code, const std::vector<int>& list = {}, int precision = 5,
                                       const std::string& name = "stat.txt") {
    // Starts at -1 so that the check for 0 proves the constructor set it.
    int error = -1;
    auto s = std::make_unique<zonalstatistic>(error, log.log(), &area, 2, 4, zones, 3, code, precision, name,
                                              outputDirectory(), list);
    EXPECT_EQ(error, 0);
    return s;
  }

  // Runs one complete model step. BeginStep comes before the first cell and EndStep after the
  // last, since EndStep turns the sums into means and stamps the row with the given hour.
  static void Step(zonalstatistic& s, long hour, std::initializer_list<Cell> cells) {
    s.BeginStep();
    for (const Cell& c : cells) s.AddCellValue(c.row, c.column, c.zone, c.value, c.weight);
    s.EndStep(kYear, kMonth, kDay, hour);
  }

  // The rows after the three header lines.
  std::vector<std::string> Rows() const {
    std::vector<std::string> lines = Lines(content());
    // A file without rows has at most its header, and begin() + 3 would then pass the end.
    if (lines.size() <= 3) return {};
    return {lines.begin() + 3, lines.end()};
  }
};

TEST_F(ZonalStatistic, CodesOf1000OrLessSwitchTheFileOff) {
  for (const int code : {1000, 0, -2001}) {
    auto s = Make(code);
    EXPECT_TRUE(s->IsValid());
    EXPECT_TRUE(s->IsOff());
    // WriteHeader returns the index of the registry entry it took, or -1 if it took none. The
    // calls after it must do nothing on a file that is off: no file appears and entry 0 stays
    // free.
    EXPECT_EQ(s->WriteHeader("precipitation", "meteo", &registry), -1);
    Step(*s, 1, {{1, 1, 1, 4.0, 1.0}});
    s->FlushBuffer();
    s->Finish();
    EXPECT_FALSE(test::FileExists(path())) << code;
    EXPECT_TRUE(registry[0].IsFree());
  }
}

struct HeaderCase {
  int code;
  std::vector<int> list;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its code instead
// of dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.code; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ZonalStatisticHeader : public ZonalStatistic, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ZonalStatisticHeader, ReplacesTheFileWithThreeLines) {
  test::WriteFile(path(), "an older run\n1\t2\t3\n");
  auto s = Make(GetParam().code, GetParam().list);
  s->WriteHeader("precipitation", "meteo", &registry);
  // Read before Finish: the header has to be on disk when WriteHeader returns, and nothing of the
  // older file may remain.
  EXPECT_EQ(content(), GetParam().expected);
}

// The number under each zone is its share of the basin area. With the list {10, 30} the shares
// shown add up to 0.7, yet the total keeps 1.0000 because it still covers zone 20.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ZonalStatisticHeader,
    ::testing::Values(
        HeaderCase{2001, {},
                   "YY\tMM\tDD\tHH\t\"10\"\t\"20\"\t\"30\"\ttot_average\n"
                   "precipitation_submodel:meteo\n"
                   "--\t--\t--\t--\t0.5000000\t0.3000000\t0.2000000\t1.0000\n"},
        HeaderCase{1001, {},
                   "YY\tMM\tDD\tHH\ttot_average\nprecipitation_submodel:meteo\n--\t--\t--\t--\t1.0000\n"},
        // kinds of 7 and more give the file of kind 3
        HeaderCase{9001, {},
                   "YY\tMM\tDD\tHH\ttot_average\nprecipitation_submodel:meteo\n--\t--\t--\t--\t1.0000\n"},
        HeaderCase{5001, {10, 30},
                   "YY\tMM\tDD\tHH\t\"10\"\t\"30\"\ttot_average\n"
                   "precipitation_submodel:meteo\n"
                   "--\t--\t--\t--\t0.5000000\t0.2000000\t1.0000\n"}),
    [](const auto& testCase) { return "code" + std::to_string(testCase.param.code); });

TEST_F(ZonalStatistic, RowsHoldAreaWeightedZoneMeansAndTheBasinMean) {
  auto s = Make(2001);
  s->WriteHeader("precipitation", "meteo", &registry);
  // Step 3: zone 1: (4*1 + 10*0.5) / 1.5 = 6; zone 2: a cell area of -9999
  // and a cell outside the grid count with factor 1: (3*1 + 6*2) / 3 = 5;
  // zone 3 has no cell: 0; basin: (9 + 15) / 4.5 = 5.33333.
  Step(*s, 3, {{1, 1, 1, 4.0, 1.0}, {1, 2, 1, 10.0, 1.0}, {1, 3, 2, 3.0, 1.0}, {5, 5, 2, 6.0, 2.0}});
  // Step 4: zone 1: 1*2 / 2 = 1; zone 3: 7; basin: (2 + 7) / 3 = 3.
  Step(*s, 4, {{2, 1, 1, 1.0, 1.0}, {2, 3, 3, 7.0, 1.0}});
  EXPECT_TRUE(Rows().empty()) << "rows stay in the buffer until the end";
  s->Finish();
  // The basin column divides the sums over all cells, so it is not the mean of the zone columns:
  // step 3 would then give (6 + 5 + 0) / 3 = 3.66667. The second row holds nothing of step 3, as
  // each interval starts from empty sums.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2000\t 1\t 2\t 3\t6.00000\t5.00000\t0.00000\t5.33333",
                                              "2000\t 1\t 2\t 4\t1.00000\t0.00000\t7.00000\t3.00000"}));
}

TEST_F(ZonalStatistic, PrecisionSelectsDecimalsOrSixSignificantDigits) {
  // 2/3 shows rounding as well as the format: two decimals give 0.67, where cutting off would give
  // 0.66. Precisions 99 and 120 are not taken as counts of decimals.
  const std::vector<std::pair<int, std::string>> cases = {
      {2, "0.67"}, {5, "0.66667"}, {99, "0.666667"}, {120, "0.666667"}};
  for (const auto& [precision, expected] : cases) {
    auto s = Make(1001, {}, precision);
    // Each pass writes to the same path, and the header replaces the file, so Rows sees the row of
    // this precision alone.
    s->WriteHeader("precipitation", "meteo", &registry);
    Step(*s, 1, {{2, 2, 2, 2.0 / 3.0, 1.0}});
    s->Finish();
    EXPECT_EQ(Rows(), std::vector<std::string>{"2000\t 1\t 2\t 1\t" + expected}) << precision;
  }
}

TEST_F(ZonalStatistic, IntervalRowsAreAreaWeightedMeansOfTheirSteps) {
  auto s = Make(1003);
  s->WriteHeader("precipitation", "meteo", &registry);
  // Steps 1-3: (3*2 + 6*2 + 0*1 + 9*1) / (2 + 2 + 1 + 1) = 27 / 6 = 4.5
  // (the mean of the three step means would be 5.33333).
  Step(*s, 1, {{2, 1, 1, 3.0, 1.0}});
  Step(*s, 2, {{2, 1, 1, 6.0, 1.0}, {2, 2, 2, 0.0, 1.0}});
  Step(*s, 3, {{2, 2, 2, 9.0, 1.0}});
  // Steps 4-6: (1*2 + 2*2 + 3*2) / 6 = 2.
  for (long h = 4; h <= 6; ++h) Step(*s, h, {{2, 1, 1, static_cast<double>(h - 3), 1.0}});
  // Steps 7 and 8 never complete an interval.
  for (long h = 7; h <= 8; ++h) Step(*s, h, {{2, 1, 1, 100.0, 1.0}});
  s->Finish();
  // Each row carries the hour of the last step in its interval. The value 100 appears nowhere,
  // because Finish drops an interval that is not complete.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2000\t 1\t 2\t 3\t4.50000", "2000\t 1\t 2\t 6\t2.00000"}));
}

TEST_F(ZonalStatistic, SumKindsAddTheMeansOfTheirSteps) {
  // Step 1: zone 1 3, zone 2 6, basin (3*2 + 6) / 3 = 4.
  // Step 2: zone 1 1, zone 2 4, basin (1*2 + 4) / 3 = 2.
  const std::vector<std::pair<int, std::string>> cases = {
      {3002, "2000\t 1\t 2\t 2\t6.00000"},
      {4002, "2000\t 1\t 2\t 2\t4.00000\t10.00000\t0.00000\t6.00000"},
  };
  // Unlike the interval means, each step is divided by its own area before it is added: the basin
  // gets 4 + 2 = 6 and zone 2 gets 6 + 4 = 10. Zone 3 has no cells and adds 0 in both steps.
  for (const auto& [code, expected] : cases) {
    auto s = Make(code);
    s->WriteHeader("precipitation", "meteo", &registry);
    Step(*s, 1, {{2, 1, 1, 3.0, 1.0}, {2, 2, 2, 6.0, 1.0}});
    Step(*s, 2, {{2, 1, 1, 1.0, 1.0}, {2, 2, 2, 4.0, 1.0}});
    s->Finish();
    EXPECT_EQ(Rows(), std::vector<std::string>{expected}) << code;
  }
}

TEST_F(ZonalStatistic, ListedZonesThenTheTotalOfAllZones) {
  // The list names zones by their codes, while the cells below name them by position, so 30 in the
  // list is zone 3 in Step.
  auto s = Make(5001, {10, 30});
  s->WriteHeader("precipitation", "meteo", &registry);
  // Zones 10, 20, 30 get 4, 8, 2; the total covers zone 20 too: 14 / 3.
  Step(*s, 1, {{1, 1, 1, 4.0, 1.0}, {2, 2, 2, 8.0, 1.0}, {2, 3, 3, 2.0, 1.0}});
  s->Finish();
  EXPECT_EQ(Rows(), std::vector<std::string>{"2000\t 1\t 2\t 1\t4.00000\t2.00000\t4.66667"});
}

TEST_F(ZonalStatistic, IntervalZeroWritesTheHeaderOnly) {
  // 2000 is above 1000, so the file is on and gets its header, but an interval of 0 steps never
  // completes and no row follows.
  auto s = Make(2000);
  s->WriteHeader("precipitation", "meteo", &registry);
  for (long h = 1; h <= 5; ++h) Step(*s, h, {{1, 1, 1, 4.0, 1.0}});
  s->Finish();
  EXPECT_EQ(Lines(content()).size(), 3u);
}

TEST_F(ZonalStatistic, ZeroAreaGivesZeroInsteadOfNaN) {
  auto s = Make(2001);
  s->WriteHeader("precipitation", "meteo", &registry);
  // Cell (1, 4) has the relative area 0: zone 1 and the basin have weight
  // but no area.
  Step(*s, 1, {{1, 4, 1, 5.0, 1.0}});
  s->Finish();
  EXPECT_EQ(Rows(), std::vector<std::string>{"2000\t 1\t 2\t 1\t0.00000\t0.00000\t0.00000\t0.00000"});
}

TEST_F(ZonalStatistic, ZoneIndexOutsideTheTableIsNotCounted) {
  auto s = Make(2001);
  s->WriteHeader("precipitation", "meteo", &registry);
  // Both stray cells carry 100 so that they would show in the basin as well: counted there, they
  // would give (8 + 100 + 100) / 3 = 69.33333 instead of 8.
  Step(*s, 1, {{2, 2, 2, 8.0, 1.0}, {2, 2, 4, 100.0, 1.0}, {2, 2, -1, 100.0, 1.0}});
  s->Finish();
  EXPECT_EQ(Rows(), std::vector<std::string>{"2000\t 1\t 2\t 1\t0.00000\t8.00000\t0.00000\t8.00000"});
}

// A pass over the zones in parallel adds every zone's cells in cell order:
// the means are those of a serial pass, to the last bit.
TEST_F(ZonalStatistic, ZonesAddedInParallelGiveTheMeansOfASerialPass) {
  // Zones that a row crosses several times; cells beyond the 2 x 4 cell
  // areas count with factor 1.
  constexpr int kRows = 30;
  constexpr int kCols = 20;
  // The zone changes every 4 rows and every 7 columns and stays within 1 to 3: row 4, column 7
  // gives 1 + (1 + 1) % 3 = 3.
  const auto zoneOf = [](int row, int col) { return 1 + (row / 4 + col / 7) % 3; };
  // One entry more than there are rows, so that a row number counted from 1 can be used as the
  // index.
  std::vector<RowRange> spans(kRows + 1, RowRange{1, kCols});
  Matrix2D reference(kRows, kCols);
  const ActiveDomain domain{&spans, &reference, nullptr, -9999.0, 0, kRows};
  const auto cells = ZoneCells::OfDomain(domain, 3, zoneOf);
  // Values whose sums depend on the order of the additions.
  const auto value = [](int row, int col, long step) { return std::pow(10.0, (row * 7 + col * 3 + step) % 17 - 8.0) / 3.0; };
  const auto run = [&](bool parallel, int threads) {
    test::ThreadCount t(threads);
    // A registry of its own for each run keeps entry 0 free for this writer, whatever other runs
    // have done.
    StatisticsRegistry own;
    auto s = Make(2001);
    s->WriteHeader("precipitation", "meteo", &own);
    std::vector<double> latest;
    for (long step = 1; step <= 3; ++step) {
      s->BeginStep();
      if (parallel) {
        ForEachZoneCell(log.log(), *cells, [&](int row, int col, int zone) {
          s->AddCellValue(row, col, zone, value(row, col, step), 1.0 + col);
        });
      } else {
        for (int row = 1; row <= kRows; ++row) {
          for (int col = 1; col <= kCols; ++col) s->AddCellValue(row, col, zoneOf(row, col), value(row, col, step), 1.0 + col);
        }
      }
      s->EndStep(kYear, kMonth, kDay, step);
      // Copied after each step and before Finish, because the entry shows only the latest row and
      // is given up when the file ends. The copy includes the basin mean, so that too must not
      // depend on which thread is done first.
      latest.insert(latest.end(), own[0].values.begin(), own[0].values.end());
    }
    s->Finish();
    return latest;
  };
  const std::vector<double> serial = run(false, 1);
  // The vectors are compared exactly, without a tolerance. The parallel pass with one thread tells
  // a wrong cell order apart from a fault that needs several threads.
  for (int threads : {1, 2, 4}) EXPECT_EQ(run(true, threads), serial) << threads << " threads";
}

struct BufferCase {
  int code;
  int capacity;     // 2097152 / (columns * 8 + 32)
  int bytesPerRow;  // values * 8 + 32
};
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.code; }

class ZonalStatisticBuffer : public ZonalStatistic, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ZonalStatisticBuffer, IsAppendedWhenFullAndAtTheEnd) {
  const BufferCase& c = GetParam();
  auto s = Make(c.code);
  s->WriteHeader("precipitation", "meteo", &registry);
  long step = 0;
  // Fills the buffer to one row short of its capacity, so the file must still hold the header
  // alone.
  for (; step < c.capacity - 1; ++step) Step(*s, step, {{2, 2, 2, 1.0, 1.0}});
  EXPECT_EQ(Lines(content()).size(), 3u);
  // This row fills the buffer, and the whole of it is appended within the step, without a call of
  // FlushBuffer.
  Step(*s, step++, {{2, 2, 2, 1.0, 1.0}});
  EXPECT_EQ(Lines(content()).size(), 3u + static_cast<std::size_t>(c.capacity));
  const std::string bytes = std::to_string(static_cast<long>(c.bytesPerRow) * c.capacity);
  EXPECT_NE(log.console().find("write " + path() + "(" + bytes + " of 2097152 buffer-bytes)"), std::string::npos);
  Step(*s, step++, {{2, 2, 2, 1.0, 1.0}});
  Step(*s, step++, {{2, 2, 2, 1.0, 1.0}});
  s->Finish();
  const std::vector<std::string> lines = Lines(content());
  // Three header lines, the full buffer and the two rows that Finish wrote. The last row has hour
  // step - 1 because step was raised after its use.
  ASSERT_EQ(lines.size(), 5u + static_cast<std::size_t>(c.capacity));
  EXPECT_EQ(lines.back().rfind("2000\t 1\t 2\t" + std::to_string(step - 1) + "\t", 0), 0u) << lines.back();
}

// Code 1001 reserves room for two columns but stores one value: 2097152 / 48 gives 43690 rows, and
// the message reports 43690 * 40 = 1747600 bytes. Code 2001 stores all four of its columns, and
// 32768 * 64 fills the buffer to the last byte.
INSTANTIATE_TEST_SUITE_P(Capacities, ZonalStatisticBuffer,
                         ::testing::Values(BufferCase{1001, 43690, 40}, BufferCase{2001, 32768, 64}),
                         [](const auto& testCase) { return "code" + std::to_string(testCase.param.code); });

TEST_F(ZonalStatistic, FlushOnRequestAppendsAndFinishEndsTheFile) {
  auto s = Make(1001);
  s->WriteHeader("precipitation", "meteo", &registry);
  Step(*s, 1, {{2, 2, 2, 1.0, 1.0}});
  Step(*s, 2, {{2, 2, 2, 2.0, 1.0}});
  s->FlushBuffer();
  // The flush leaves the file open and empties the buffer: the third row is appended later, and
  // the first two do not appear again.
  EXPECT_EQ(Rows().size(), 2u);
  Step(*s, 3, {{2, 2, 2, 3.0, 1.0}});
  s->Finish();
  // After Finish every call does nothing.
  Step(*s, 4, {{2, 2, 2, 4.0, 1.0}});
  s->FlushBuffer();
  s->Finish();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2000\t 1\t 2\t 1\t1.00000", "2000\t 1\t 2\t 2\t2.00000",
                                              "2000\t 1\t 2\t 3\t3.00000"}));
}

TEST_F(ZonalStatistic, FileNameGetsTheOutputDirectoryUnlessAbsoluteOrHome) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"out/", "a.txt", "out/a.txt"}, {"out/", "/data/a.txt", "/data/a.txt"}, {"out/", "~/a.txt", "~/a.txt"},
      {"", "a.txt", "a.txt"}};
  for (const auto& [directory, name, expected] : cases) {
    int error = -1;
    // The directory is put in front as it stands, so it must bring its own slash. A leading ~ is
    // kept in the name and not expanded.
    zonalstatistic s(error, log.log(), nullptr, 2, 4, zones, 3, 2001, 5, name, directory, {});
    EXPECT_EQ(s.FileName(), expected);
  }
}

struct ListFault {
  std::string name;
  std::vector<int> list;
  int errorCode;
  std::string message;
};
void PrintTo(const ListFault& c, std::ostream* os) { *os << c.name; }

class ZonalStatisticOutputList : public ZonalStatistic, public ::testing::WithParamInterface<ListFault> {};

TEST_P(ZonalStatisticOutputList, FaultyListFailsConstruction) {
  int error = -1;
  // Built directly, since Make expects error 0. The failure is reported through the error argument
  // and the log, and the object can still be called: WriteHeader returns -1 and creates no file.
  zonalstatistic s(error, log.log(), &area, 2, 4, zones, 3, 5001, 5, "stat.txt", outputDirectory(),
                   GetParam().list);
  EXPECT_EQ(error, GetParam().errorCode);
  EXPECT_FALSE(s.IsValid());
  EXPECT_NE(FatalEntries().find(GetParam().message), std::string::npos) << FatalEntries();
  EXPECT_EQ(s.WriteHeader("precipitation", "meteo", &registry), -1);
  EXPECT_FALSE(test::FileExists(path()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZonalStatisticOutputList,
    ::testing::Values(
        ListFault{"Descending", {30, 10}, 17,
                  "output list ([output_list]) must ascend without repeats, but 30 is followed by 10"},
        ListFault{"Repeated", {10, 10, 30}, 17,
                  "([output_list]) must ascend without repeats, but 10 is followed by 10"},
        ListFault{"NoSuchZone", {10, 15}, 1, "there is a code in the output list which no zone exists for (15)"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(ZonalStatistic, ZoneTableShorterThanTheZoneCountFailsConstruction) {
  int error = -1;
  // Differs from Make only in the zone count, 4 for the same table; accepting it would mean
  // reading a zone the table does not have.
  zonalstatistic s(error, log.log(), &area, 2, 4, zones, 4, 2001, 5, "stat.txt", outputDirectory(), {});
  EXPECT_EQ(error, 1);
  EXPECT_FALSE(s.IsValid());
  EXPECT_NE(FatalEntries().find("zone table of the statistics file"), std::string::npos);
}

TEST_F(ZonalStatistic, HeaderEntersTheViewIntoTheFirstFreeEntry) {
  std::vector<double> other(3, 0.0);
  // An entry counts as taken once its values are not empty, so the writer has to move on to entry
  // 1.
  registry[0].values = other;
  auto s = Make(2001);
  ASSERT_EQ(s->WriteHeader("precipitation", "meteo", &registry), 1);
  const StatisticsRegistryEntry& e = registry[1];
  EXPECT_EQ(e.columns, 4);
  EXPECT_EQ(*e.description, "precipitation_submodel:meteo");
  ASSERT_GE(e.codes.size(), 5u);
  // The views are read from index 1, in the order of the columns, and the code 0 stands for the
  // basin after the last zone.
  EXPECT_EQ(std::vector<int>(e.codes.begin() + 1, e.codes.begin() + 5), (std::vector<int>{10, 20, 30, 0}));
  EXPECT_EQ(std::vector<double>(e.shares.begin() + 1, e.shares.begin() + 5),
            (std::vector<double>{0.5, 0.3, 0.2, 1.0}));
  Step(*s, 1, {{1, 1, 1, 4.0, 1.0}, {2, 2, 2, 8.0, 1.0}});
  EXPECT_EQ(std::vector<double>(e.values.begin() + 1, e.values.begin() + 5),
            (std::vector<double>{4.0, 8.0, 0.0, 6.0}));
  s->Finish();
  // Finish frees the writer's own entry and leaves the one filled by hand.
  EXPECT_TRUE(registry[1].IsFree());
  EXPECT_FALSE(registry[0].IsFree());
}

TEST_F(ZonalStatistic, DestroyedFileLeavesNoEntry) {
  {
    auto s = Make(2001);
    ASSERT_EQ(s->WriteHeader("precipitation", "meteo", &registry), 0);
  }
  // The writer was destroyed without Finish, so its destructor has to free the entry; otherwise
  // the entry would go on pointing at values that no longer exist.
  EXPECT_TRUE(registry[0].IsFree());
}

TEST_F(ZonalStatistic, FullRegistryRegistersNothing) {
  std::vector<double> other(3, 0.0);
  for (int i = 0; i < registry.capacity(); ++i) registry[i].values = other;
  auto s = Make(2001);
  // Here -1 means only that no entry was free: the header is written all the same.
  EXPECT_EQ(s->WriteHeader("precipitation", "meteo", &registry), -1);
  EXPECT_EQ(Lines(content()).size(), 3u);
}

TEST_F(ZonalStatistic, HeaderLeavesSigintAtItsDefaultAndRowsReinstallTheHandler) {
  const auto sigintHandler = [] {
    struct sigaction action {};
    // With a null new action, sigaction only reports the current handler and changes nothing.
    sigaction(SIGINT, nullptr, &action);
    return action.sa_handler;
  };
  auto s = Make(1001);
  // Installed first, so that the default found after WriteHeader is the work of WriteHeader and
  // not the state the process started in.
  InstallCtrlCHandler();
  s->WriteHeader("precipitation", "meteo", &registry);
  EXPECT_EQ(sigintHandler(), SIG_DFL);
  Step(*s, 1, {{1, 1, 1, 4.0, 1.0}});
  s->FlushBuffer();
  EXPECT_EQ(sigintHandler(), &CtrlCHandler);
  // The handler belongs to the whole process and would otherwise stay in place for the tests that
  // follow.
  RestoreCtrlCDefault();
}

struct FileFault {
  std::string what;
  std::string fileName;
  std::function<void(zonalstatistic&)> action;
  int code;
  std::string message;
};

TEST_F(ZonalStatistic, FileFaultsEndTheRunWithTheirCodes) {
  const auto header = [](zonalstatistic& s) { s.WriteHeader("precipitation", "meteo", nullptr); };
  // Leaves out the header, so the first write to reach the file is that of the rows, and the
  // message ends in (2) instead of (1).
  const auto rows = [](zonalstatistic& s) {
    Step(s, 1, {{1, 1, 1, 4.0, 1.0}});
    s.FlushBuffer();
  };
  // On Linux, /dev/full opens normally but fails each write as if the disk were full. Its name is
  // absolute, so the output directory is not put in front.
  const std::vector<FileFault> cases = {
      {"header write", "/dev/full", header, 18, "write error /dev/full ! (1)"},
      {"row write", "/dev/full", rows, 18, "write error /dev/full ! (2)"},
      {"missing directory", "missing/stat.txt", header, 15, "error opening ;" + path("missing/stat.txt")},
  };
  for (const FileFault& c : cases) {
    auto s = Make(1001, {}, 5, c.fileName);
    EXPECT_EQ(test::ThrownCode([&] { c.action(*s); }), c.code) << c.what;
    EXPECT_NE(FatalEntries().find(c.message), std::string::npos) << c.what << "\n" << FatalEntries();
  }
}

}  // namespace
}  // namespace zentrova
