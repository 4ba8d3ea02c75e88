/*
 * Runs the grid output of a model object step by step and compares the files it asks for, their
 * order and their values with what the write code demands. Domain registers a small grid under a
 * write code in an object whose writers record their calls; each step fills the grid, sets the
 * date and runs the update, after which a test reads the recorded calls and the sums kept in the
 * pool entry. The digits of the write code act separately: ones for the grid, tens for sum or
 * mean, hundreds for minimum and maximum, thousands for the vegetation period. Step length and end
 * date decide what is due, so tests that depend on them set them before the step concerned. File
 * names and calendar moments are tested directly, without an object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/grid_output_names.h"
#include "core/modelobject.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

constexpr double kNodata = -9999.0;

// A model object whose writers record each call (file name and a copy of
// the values) instead of writing files.
class RecordingObject : public modelobject {
 public:
  // The values are a copy because the next step overwrites the grid and a sum restarts once it is
  // written. For a stack they stay empty and the level count is set instead.
  struct Write {
    std::string kind;  // "grid", "masked" or "stack"
    std::string fileName;
    Matrix2D values;
    int levels = 0;
  };

  // The name turns up in the error text that the test of a missing vegetation grid looks for.
  explicit RecordingObject(DiagLog* log) : modelobject(log, "control.txt") { name = "recorder"; }

  void WriteGrid(const std::string& fileName, Matrix2D& grid, bool, bool) override {
    writes.push_back({"grid", fileName, grid, 0});
  }
  void WriteGridMasked(const std::string& fileName, Matrix2D& grid, bool, bool) override {
    writes.push_back({"masked", fileName, grid, 0});
  }
  void WriteStack(const std::string& fileName, const Matrix3D&, int levels, bool, bool) override {
    writes.push_back({"stack", fileName, Matrix2D(), levels});
  }

  void SetDate(const ModelDate& date) { actualDate = date; }
  // The step length is held in hours and in minutes, and both must agree: 24 hours go with 1440
  // minutes.
  void SetStepHours(double hours) {
    min_to_int_end_hours = hours;
    min_to_int_end = 60.0 * hours;
  }
  void SetRegion(int region) { regionNumber = region; }

  std::vector<Write> writes;
};

// A 3 x 4 model: row 1 spans columns 1..4 with column 3 outside the domain,
// row 2 spans columns 2..3, row 3 has no span. The grid under test is pool
// entry 2.
class Domain {
 public:
  static constexpr int kEntry = 2;

  Domain(int writeCode, const std::string& fileName, const std::string& outputName = "")
      : zone(3, 4), grid(3, 4), object(&captured.log()) {
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) zone[i][j] = 1.0;
    }
    zone[1][3] = kNodata;
    // The list is indexed by row number, so element 0 is a filler. A span whose last column lies
    // below its first, such as 0 to -1, is empty.
    ranges = {RowRange{0, -1}, RowRange{1, 4}, RowRange{2, 3}, RowRange{0, -1}};
    object.SetGeometry(4, 3, 0.0, 0.0, 1.0, kNodata);
    object.SetGridMemory(&pool);
    object.SetRowRange(&ranges);
    // The end lies far ahead, so output due at the end stays away unless a test moves the date.
    object.SetEndDate(2100, 1, 1, 0);
    object.RegisterGrid(1, "zone.grd", &zone, nullptr, 0, "zonegrid", 0);
    // The output name has to be in the entry before the grid is registered under its file name.
    // The vegetation test relies on the two differing: the layer comes from the output name, the
    // name of the written file from the file name.
    if (!outputName.empty()) entry().outputName = outputName;
    object.RegisterGrid(kEntry, fileName, &grid, nullptr, 0, "tested", writeCode);
  }

  GridMemoryEntry& entry() { return pool[kEntry]; }

  // Registers a further grid of the model geometry filled with value.
  Matrix2D& AddGrid(int index, const std::string& internalName, double value) {
    // Each grid is allocated on its own so that its address stays the same when the list grows;
    // the object keeps the pointer and the caller the reference.
    extra.push_back(std::make_unique<Matrix2D>(3, 4));
    Matrix2D& g = *extra.back();
    Fill(g, value);
    object.RegisterGrid(index, internalName + ".grd", &g, nullptr, 0, internalName, 0);
    return g;
  }

  static void Fill(Matrix2D& g, double value) {
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) g[i][j] = value;
    }
  }

  // One step: every cell of the grid gets value, then the interval output.
  void Step(const ModelDate& date, double value) {
    // Cells outside the domain get the value too, so nodata found later in a sum comes from the
    // domain and not from the input.
    Fill(grid, value);
    object.SetDate(date);
    object.UpdateGridOutput(kEntry, 1);
  }

  // The order of these members matters. The log must exist before the object that receives its
  // address, and the object, being last, is destroyed first, while the grids, spans and pool it
  // points to still exist.
  test::CapturedLog captured;
  GridMemory pool;
  Matrix2D zone;
  Matrix2D grid;
  std::vector<RowRange> ranges;
  std::vector<std::unique_ptr<Matrix2D>> extra;
  RecordingObject object;
};

// Active cells hold `active`, the inactive cell of row 1's span `inactive`.
void ExpectSpanCells(const Matrix2D& m, double active, double inactive) {
  // These are the five active cells. Cells outside the row spans are not compared here; tests that
  // depend on them check them separately.
  for (auto [i, j] : {std::pair{1, 1}, {1, 2}, {1, 4}, {2, 2}, {2, 3}}) {
    EXPECT_DOUBLE_EQ(m[i][j], active) << "cell " << i << "/" << j;
  }
  EXPECT_DOUBLE_EQ(m[1][3], inactive) << "inactive cell 1/3";
}

std::vector<std::string> FileNames(const std::vector<RecordingObject::Write>& writes) {
  std::vector<std::string> names;
  // Kind and name are joined, as in "masked prec.sum", so a single comparison covers the writer
  // used, the name, the number of files and their order.
  for (const auto& w : writes) names.push_back(w.kind + " " + w.fileName);
  return names;
}

using Names = std::vector<std::string>;

// ------------------------------------------------------------------ names

TEST(GridOutputNames, FormsTheNamesOfEveryFileKind) {
  // The order is hour, day, month, year, so this is 5 June 2001 at 3 h and gives 20010605.003.
  const ModelDate june5{3, 5, 6, 2001};
  struct Case {
    std::string got;
    std::string expected;
  };
  // A dated name is cut at the first dot of the file name, so a.b gives a, while a dot in a
  // directory is left alone. Stack names keep at most four characters and take the date without an
  // underscore: snowpack gives snow20010605. Sums carry a two-digit year and the month, with 00
  // for a whole year, and daily ones put the day into the extension, as in 0106.05s. The
  // vegetation layer is the number after _Layer_, or 1 if there is none.
  const std::vector<Case> cases = {
      {DatedGridName("a.grd", june5), "a_20010605.003"},
      {DatedGridName("etp", ModelDate{0, 1, 1, 2001}), "etp_20010101.000"},
      {DatedGridName("out.v2/run/a.b.grd", june5), "out.v2/run/a_20010605.003"},
      {GridFileName(kGridDaily, "out/a.grd", june5), "out/a.grd"},
      {GridFileName(kGridMonthlyDated, "out/a.grd", june5), "out/a_20010605.003"},
      {GridFileName(kGridFilled, "out/a.grd", june5), "out/a.grd.filled"},
      {SumFileName("prec.grd", kSumRun, june5), "prec.sum"},
      {SumFileName("prec.grd", kMeanRun, june5), "prec.mit"},
      {SumFileName("prec.grd", kSumYear, june5), "prec_0100.sum"},
      {SumFileName("prec.grd", kMeanYear, june5), "prec_0100.mit"},
      {SumFileName("out/prec.grd", kSumYear, ModelDate{0, 31, 12, 1999}), "out/prec_9900.sum"},
      {SumFileName("prec.grd", kSumMonth, june5), "prec_0106.sum"},
      {SumFileName("prec", kMeanMonth, ModelDate{0, 29, 2, 2000}), "prec_0002.mit"},
      {SumFileName("prec.grd", kSumDay, june5), "prec_0106.05s"},
      {SumFileName("prec.grd", kMeanDay, june5), "prec_0106.05m"},
      {MinimumFileName("out/t.grd"), "out/t.min"},
      {MaximumFileName("out/t.grd"), "out/t.max"},
      {VegetationPeriodFileName("lai_Layer_2.grd", 2, 2001), "lai_Layer_2_0001_vegper.mit"},
      {VegetationPeriodFileName("et.grd", 1, 2001), "et_0001_vegper.sum"},
      {VegetationPeriodFileName("et.grd", 3, 1999), "et_0099_vegper.sum"},
      {VegetationLayerText("lai_Layer_2.grd"), "2"},
      {VegetationLayerText("out/et_Layer_12"), "12"},
      {VegetationLayerText("et.grd"), "1"},
      {DatedStackName("snowpack.stk", june5), "snow20010605.003"},
      {DatedStackName("out/ab.stk", june5), "out/ab20010605.003"},
      {DatedStackName("swe", june5), "swe20010605.003"},
      {StackFileName(kGridEveryCall, "snowpack.stk", june5), "snowpack.stk"},
      {StackFileName(kGridDailyDated, "snowpack.stk", june5), "snow20010605.003"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(GridOutputNames, MomentsOfDayMonthYearAndEnd) {
  struct Case {
    ModelDate date;
    double stepHours;
    bool endsDay, endsMonth, endsYear;
  };
  // A day ends when the hour plus the whole hours of the step make exactly 24: 23 + 1 does, 22 + 1
  // does not, and neither does 23 + 24 = 47. Month and year can end only together with a day,
  // which is why the last case ends nothing on 31 December.
  const std::vector<Case> cases = {
      {{23, 5, 6, 2001}, 1.0, true, false, false},
      {{22, 5, 6, 2001}, 1.0, false, false, false},
      {{23, 5, 6, 2001}, 1.5, true, false, false},  // the fraction of an hour is dropped
      {{22, 5, 6, 2001}, 1.5, false, false, false},
      {{0, 28, 2, 1900}, 24.0, true, true, false},  // 1900 is no leap year
      {{0, 28, 2, 2000}, 24.0, true, false, false},
      {{0, 29, 2, 2000}, 24.0, true, true, false},
      {{0, 30, 4, 2001}, 24.0, true, true, false},
      {{0, 31, 1, 2001}, 24.0, true, true, false},
      {{0, 31, 12, 2001}, 24.0, true, true, true},
      {{23, 31, 12, 2001}, 24.0, false, false, false},
  };
  for (const Case& c : cases) {
    const OutputMoment m = MomentOf(c.date, c.stepHours, DateKey(2100, 1, 1, 0));
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day << " "
                                    << c.date.hour << "h, step " << c.stepHours);
    EXPECT_EQ(m.endsDay, c.endsDay);
    EXPECT_EQ(m.endsMonth, c.endsMonth);
    EXPECT_EQ(m.endsYear, c.endsYear);
    EXPECT_FALSE(m.endReached);
  }
  // The end is compared with the date of the step itself, not with the time at which the step is
  // over. The step of 2 January at 23 h lasts until the end date but has not reached it.
  const long end = DateKey(2001, 1, 3, 0);
  EXPECT_FALSE(MomentOf({23, 2, 1, 2001}, 1.0, end).endReached);
  EXPECT_TRUE(MomentOf({0, 3, 1, 2001}, 1.0, end).endReached);
  EXPECT_TRUE(MomentOf({0, 1, 1, 2002}, 1.0, end).endReached);
}

// ------------------------------------------------------------- grid digit

TEST(GridOutput, GridDigitWritesTheGridWhenDue) {
  struct Case {
    int code;
    ModelDate date;
    double stepHours;
    Names expected;
  };
  // Codes 1 and 2 write at each call, 4 and 5 at the end of a day, 6 of a month and 7 of a year;
  // 2, 5, 6 and 7 put the date into the name. Code 3 waits for the end of the run, which is not
  // reached here, and 9 writes nothing.
  const std::vector<Case> cases = {
      {1, {5, 5, 6, 2001}, 1.0, {"grid prec.grd"}},
      {2, {5, 5, 6, 2001}, 1.0, {"grid prec_20010605.005"}},
      {3, {5, 5, 6, 2001}, 1.0, {}},
      {4, {23, 5, 6, 2001}, 1.0, {"grid prec.grd"}},
      {4, {22, 5, 6, 2001}, 1.0, {}},
      {5, {23, 5, 6, 2001}, 1.0, {"grid prec_20010605.023"}},
      {5, {22, 5, 6, 2001}, 1.0, {}},
      {6, {0, 28, 2, 1900}, 24.0, {"grid prec_19000228.000"}},
      {6, {0, 28, 2, 2000}, 24.0, {}},
      {7, {0, 31, 12, 2001}, 24.0, {"grid prec_20011231.000"}},
      {7, {0, 31, 1, 2001}, 24.0, {}},
      {9, {0, 31, 12, 2001}, 24.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write code " << c.code << " at " << c.date.day << "." << c.date.month
                                    << "." << c.date.year << " " << c.date.hour << "h");
    // A new domain for each case keeps the recorded files of one case out of the next.
    Domain d(c.code, "prec.grd");
    d.object.SetStepHours(c.stepHours);
    d.Step(c.date, 1.0);
    EXPECT_EQ(FileNames(d.object.writes), c.expected);
  }
}

TEST(GridOutput, GridAtEndIsWrittenOnceTheEndIsReachedAndAtEveryLaterCall) {
  Domain d(3, "out/et.grd");
  d.object.SetStepHours(24.0);
  d.object.SetEndDate(2001, 1, 3, 0);
  std::vector<std::size_t> counts;
  for (long day = 1; day <= 4; ++day) {
    d.Step({0, day, 1, 2001}, static_cast<double>(day));
    counts.push_back(d.object.writes.size());
  }
  // Day 3 is the end date itself and day 4 lies past it, so both write.
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 1, 2}));
  EXPECT_EQ(FileNames(d.object.writes), (Names{"grid out/et.grd", "grid out/et.grd"}));
  EXPECT_DOUBLE_EQ(d.object.writes[1].values[2][2], 4.0);
}

// A state grid that another object changes after its owner's last step is
// written again with its final values, and only a grid written at the end.
TEST(GridOutput, EndStateGridIsRewrittenWithItsValuesAtTheEnd) {
  struct Case {
    int code;
    long lastDay;  // of the steps; the end is 3 January
    Names expected;
  };
  const std::vector<Case> cases = {
      {3, 3, {"grid out/snow.grd", "grid out/snow.grd"}},
      {3, 2, {}},  // the data ended before the end date: never written
      {1, 3, {"grid out/snow.grd"}},
      {0, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write code " << c.code << ", last day " << c.lastDay);
    Domain d(c.code, "out/snow.grd");
    d.object.SetStepHours(24.0);
    d.object.SetEndDate(2001, 1, 3, 0);
    d.Step({0, c.lastDay, 1, 2001}, 5.0);
    Domain::Fill(d.grid, 4.0);  // what the later object leaves
    // Of the two files expected in the first case, one comes from the step and one from this call.
    // With code 1 the single file is the step's own, and this call adds nothing.
    d.object.RewriteEndStateGrid(Domain::kEntry);
    EXPECT_EQ(FileNames(d.object.writes), c.expected);
    if (c.expected.size() == 2) {
      EXPECT_DOUBLE_EQ(d.object.writes[1].values[2][2], 4.0);
    }
  }
}

// A run that ends with its data before its end date: what is written once
// the end is reached is written at the last step's date, nothing else.
TEST(GridOutput, EndOfRunFilesAreWhatTheEndWouldHaveWritten) {
  struct Case {
    int code;
    Names expected;
  };
  // The end date stays in 2100, so no step reaches it and these files can come from the closing
  // call alone. In 53 the 3 is the grid at the end and the 5 the mean over the run; in 310 the
  // hundreds digit asks for minimum and maximum and the tens digit for the sum.
  const std::vector<Case> cases = {
      {3, {"grid out/snow.grd"}},
      {53, {"grid out/snow.grd", "masked out/snow.mit"}},
      {310, {"grid out/snow.min", "grid out/snow.max", "masked out/snow.sum"}},
      {73, {"grid out/snow.grd"}},  // the monthly mean is not due
      {4, {}},                      // daily: due at the end of a day only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write code " << c.code);
    Domain d(c.code, "out/snow.grd");
    d.object.SetStepHours(1.0);
    d.Step({10, 5, 1, 2001}, 2.0);
    d.Step({11, 5, 1, 2001}, 4.0);
    // Files already written by the steps are counted first, so that the comparison covers just
    // those added by the closing call.
    const std::size_t before = d.object.writes.size();
    d.object.WriteEndOfRunFiles(Domain::kEntry);
    const Names written = FileNames(d.object.writes);
    EXPECT_EQ(Names(written.begin() + static_cast<long>(before), written.end()), c.expected);
    if (c.code == 53) {
      ExpectSpanCells(d.object.writes.back().values, 3.0, kNodata);  // the mean of 2 and 4
    }
  }
}

TEST(GridOutput, FilledGridIsWrittenAtRegistrationAndAtEveryCall) {
  Domain d(8, "out/dem.grd");
  // The constructor of Domain registers the grid, and that alone writes the file, before a date or
  // a step length is set.
  EXPECT_EQ(FileNames(d.object.writes), (Names{"grid out/dem.grd.filled"}));
  d.Step({0, 1, 1, 2001}, 1.0);
  EXPECT_EQ(d.object.writes.size(), 2u);
}

// ------------------------------------------------------------ sums, means

TEST(GridOutput, DailySumOfHoursZeroTo23IsWrittenAtHour23AndRestarts) {
  Domain d(40, "prec.grd");
  d.object.SetStepHours(1.0);
  // Hour h adds h + 1, so the sum stands at 276 after hour 22 and must not be written yet.
  for (long hour = 0; hour <= 22; ++hour) d.Step({hour, 5, 6, 2001}, static_cast<double>(hour + 1));
  EXPECT_TRUE(d.object.writes.empty());
  d.Step({23, 5, 6, 2001}, 24.0);

  ASSERT_EQ(FileNames(d.object.writes), (Names{"masked prec_0106.05s"}));
  ExpectSpanCells(d.object.writes[0].values, 300.0, kNodata);  // 1 + 2 + ... + 24
  // Writing resets the sum in the active cells to 0 but leaves nodata in the inactive one. The
  // step count has to restart along with it, since a mean is divided by it.
  ExpectSpanCells(d.entry().sumGrid, 0.0, kNodata);
  EXPECT_DOUBLE_EQ(d.entry().stepsAccumulated, 0.0);

  // The first hour of the new day must give 7, not 307.
  d.Step({0, 6, 6, 2001}, 7.0);
  ExpectSpanCells(d.entry().sumGrid, 7.0, kNodata);
}

struct FebruaryCase {
  long year;
  long lastDay;
  std::string fileName;
  // Lets gtest name a failing case by its year instead of printing the bytes of the struct.
  friend void PrintTo(const FebruaryCase& c, std::ostream* os) { *os << c.year; }
};

class FebruaryMean : public testing::TestWithParam<FebruaryCase> {};

TEST_P(FebruaryMean, IsWrittenAtTheLastDayAndCoversExactlyItsDays) {
  const auto& [year, lastDay, fileName] = GetParam();
  Domain d(70, "prec.grd");
  d.object.SetStepHours(24.0);
  for (long day = 1; day <= lastDay; ++day) {
    // Checked before each step, the last day's included, so a file written even one day early is
    // noticed.
    EXPECT_TRUE(d.object.writes.empty()) << "written before day " << day;
    d.Step({0, day, 2, year}, static_cast<double>(day));
  }
  // The large value of 1 March would show in the mean if it were counted in February, and it must
  // be the first value of the new sum.
  d.Step({0, 1, 3, year}, 100.0);

  ASSERT_EQ(FileNames(d.object.writes), (Names{"masked " + fileName}));
  // mean of 1..n is (n + 1) / 2
  ExpectSpanCells(d.object.writes[0].values, (static_cast<double>(lastDay) + 1.0) / 2.0, kNodata);
  ExpectSpanCells(d.entry().sumGrid, 100.0, kNodata);
}

// The years 1900 and 2000 share a file name, as it has two digits for the year, so the test names
// use the full year. 1900 has 28 days in February although it is divisible by four.
INSTANTIATE_TEST_SUITE_P(GridOutput, FebruaryMean,
                         testing::Values(FebruaryCase{1900, 28, "prec_0002.mit"}, FebruaryCase{2000, 29, "prec_0002.mit"},
                                         FebruaryCase{2001, 28, "prec_0102.mit"}),
                         [](const auto& test) { return "February" + std::to_string(test.param.year); });

TEST(GridOutput, WriteCode25GivesDailyDatedGridsAndAYearlySum) {
  Domain d(25, "prec.grd");
  d.object.SetStepHours(24.0);
  d.Step({0, 30, 12, 2001}, 2.0);
  d.Step({0, 31, 12, 2001}, 5.0);
  d.Step({0, 1, 1, 2002}, 1.0);
  // Within the step of 31 December the grid is written before the sum. The sum is 2 + 5 = 7,
  // without the 1 of the new year.
  EXPECT_EQ(FileNames(d.object.writes), (Names{"grid prec_20011230.000", "grid prec_20011231.000",
                                               "masked prec_0100.sum", "grid prec_20020101.000"}));
  ExpectSpanCells(d.object.writes[2].values, 7.0, kNodata);
}

TEST(GridOutput, MeanOverTheRunIsDividedByTheStepsSinceTheLastWrite) {
  Domain d(50, "et.grd");
  d.object.SetStepHours(1.0);
  d.object.SetEndDate(2001, 1, 1, 1);
  d.Step({0, 1, 1, 2001}, 2.0);
  d.Step({1, 1, 1, 2001}, 4.0);
  d.Step({2, 1, 1, 2001}, 9.0);
  // The end is reached at hour 1, where (2 + 4) / 2 gives 3. Sum and step count then restart, so
  // hour 2 gives 9 / 1 and not 15 / 3.
  ASSERT_EQ(FileNames(d.object.writes), (Names{"masked et.mit", "masked et.mit"}));
  ExpectSpanCells(d.object.writes[0].values, 3.0, kNodata);
  ExpectSpanCells(d.object.writes[1].values, 9.0, kNodata);
}

TEST(GridOutput, OtherRegionWritesNothingButStillResets) {
  Domain d(343, "prec.grd");  // grid at end, daily sum, minimum and maximum
  d.object.SetRegion(1);
  d.object.SetStepHours(1.0);
  // With the end already past, the grid itself is due at both steps, and still no file may appear
  // for this region.
  d.object.SetEndDate(2000, 1, 1, 0);
  d.Step({22, 5, 6, 2001}, 1.0);
  ExpectSpanCells(d.entry().sumGrid, 1.0, kNodata);  // without "MPIRegions" every cell is in the region
  d.Step({23, 5, 6, 2001}, 2.0);
  EXPECT_TRUE(d.object.writes.empty());
  // Hour 23 ends the day, so the sum is cleared just as if it had been written. Otherwise it would
  // run on into the next day.
  ExpectSpanCells(d.entry().sumGrid, 0.0, kNodata);
  EXPECT_DOUBLE_EQ(d.entry().stepsAccumulated, 0.0);
}

TEST(GridOutput, RegionFilterCountsOnlyTheCellsOfTheObjectsRegion) {
  for (int filter : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "region filter " << filter);
    Domain d(10, "prec.grd");
    Matrix2D& regions = d.AddGrid(3, "MPIRegions", 0.0);
    d.AddGrid(4, "MPIHelper", 0.0);
    // Cell 1/1 now belongs to region 1, while the object stays in region 0. It is left out as
    // nodata with the filter on and counted like its neighbours with the filter off.
    regions[1][1] = 1.0;
    d.Fill(d.grid, 4.0);
    d.object.UpdateGridOutput(Domain::kEntry, filter);
    EXPECT_DOUBLE_EQ(d.entry().sumGrid[1][1], filter ? kNodata : 4.0);
    EXPECT_DOUBLE_EQ(d.entry().sumGrid[1][2], 4.0);
    EXPECT_DOUBLE_EQ(d.entry().sumGrid[1][3], kNodata);
  }
}

// -------------------------------------------------------- minimum, maximum

TEST(GridOutput, SumMinimumAndMaximumLeaveCellsOutsideTheSpansUntouched) {
  Domain d(310, "prec.grd");
  d.object.SetStepHours(1.0);
  GridMemoryEntry& e = d.entry();
  // Registration has already sized the three grids, so a marker can be put outside the spans
  // before the first step. It must survive each later update.
  for (Matrix2D* m : {&e.sumGrid, &e.minGrid, &e.maxGrid}) (*m)[2][1] = (*m)[2][4] = (*m)[3][2] = 55.0;

  d.Step({0, 1, 1, 2001}, 5.0);
  d.Step({1, 1, 1, 2001}, 2.0);
  d.Step({2, 1, 1, 2001}, 8.0);
  EXPECT_TRUE(d.object.writes.empty());
  ExpectSpanCells(e.sumGrid, 15.0, kNodata);
  ExpectSpanCells(e.minGrid, 2.0, kNodata);
  ExpectSpanCells(e.maxGrid, 8.0, kNodata);
  for (const Matrix2D* m : {&e.sumGrid, &e.minGrid, &e.maxGrid}) {
    EXPECT_DOUBLE_EQ((*m)[2][1], 55.0);
    EXPECT_DOUBLE_EQ((*m)[2][4], 55.0);
    EXPECT_DOUBLE_EQ((*m)[3][2], 55.0);
  }

  // Moving the end to hour 3 makes the next two steps write.
  d.object.SetEndDate(2001, 1, 1, 3);
  d.Step({3, 1, 1, 2001}, 3.0);
  d.Step({4, 1, 1, 2001}, 1.0);
  // Minimum and maximum come before the sum within one step.
  ASSERT_EQ(FileNames(d.object.writes), (Names{"grid prec.min", "grid prec.max", "masked prec.sum",
                                               "grid prec.min", "grid prec.max", "masked prec.sum"}));
  ExpectSpanCells(d.object.writes[0].values, 2.0, kNodata);
  ExpectSpanCells(d.object.writes[1].values, 8.0, kNodata);
  // The first write covers four steps: 5 + 2 + 8 + 3 = 18.
  ExpectSpanCells(d.object.writes[2].values, 18.0, kNodata);
  ExpectSpanCells(d.object.writes[3].values, 1.0, kNodata);
  // The sum is 1 and not 19, which shows that the first write restarted it; the minimum of 1 would
  // be the same without a restart.
  ExpectSpanCells(d.object.writes[5].values, 1.0, kNodata);
}

TEST(GridOutput, MaximumOnlyKeepsNoMinimum) {
  Domain d(200, "t.grd");
  d.object.SetEndDate(2001, 1, 1, 1);
  // Both values are negative, so a maximum that started from 0 would be found out.
  d.Step({0, 1, 1, 2001}, -3.0);
  d.Step({1, 1, 1, 2001}, -7.0);
  ASSERT_EQ(FileNames(d.object.writes), (Names{"grid t.max"}));
  ExpectSpanCells(d.object.writes[0].values, -3.0, kNodata);
  // A grid that the write code does not ask for is not even allocated.
  EXPECT_TRUE(d.entry().minGrid.empty());
}

// ------------------------------------------------------ stack level copy

TEST(GridOutput, StackLevel1IsCopiedIntoActiveCellsBeforeTheSum) {
  struct Case {
    int noStackCopy;
    int levels;
    double expectedActive;
  };
  // The copy needs the flag at 0 and at least one level. If either is missing, the grid keeps its
  // own 99 and that is what goes into the sum.
  for (const Case& c : {Case{0, 2, 6.0}, Case{1, 2, 99.0}, Case{0, 0, 99.0}}) {
    SCOPED_TRACE(testing::Message() << "no-copy flag " << c.noStackCopy << ", levels " << c.levels);
    Domain d(10, "swe.grd");
    Matrix3D stack(3, 4, c.levels);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) {
        // The last index runs from 0 to the level count, so index 0 exists even with no levels.
        // Its 1 would show up if the copy took the wrong index.
        stack[i][j][0] = 1.0;
        if (c.levels >= 1) stack[i][j][1] = 6.0;
      }
    }
    d.entry().stack = &stack;
    d.entry().noStackCopy = c.noStackCopy;
    d.Fill(d.grid, 99.0);
    d.object.UpdateGridOutput(Domain::kEntry, 1);
    // The copy goes to active cells alone: the inactive cell keeps 99 in the grid, while the sum
    // has nodata there.
    ExpectSpanCells(d.grid, c.expectedActive, 99.0);
    EXPECT_DOUBLE_EQ(d.grid[2][1], 99.0);
    ExpectSpanCells(d.entry().sumGrid, c.expectedActive, kNodata);
  }
}

TEST(GridOutput, SpanBeyondTheGridIsClipped) {
  Domain d(10, "prec.grd");
  // The object holds a pointer to the spans, so a change made after registration still counts.
  // Columns -2 to 9 are cut to 1 to 4.
  d.ranges[3] = RowRange{-2, 9};
  d.Step({0, 1, 1, 2001}, 3.0);
  for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(d.entry().sumGrid[3][j], 3.0);
  // Column 0 exists in memory but is no model column, so a span that was not clipped would leave a
  // 3 here.
  EXPECT_DOUBLE_EQ(d.entry().sumGrid[3][0], 0.0);
}

// ------------------------------------------------------ vegetation period

TEST(GridOutput, VegetationPeriodSumsInsideThePeriodAndWritesTheMeanWhenAsked) {
  // The layer 2 in the output name decides that the grids ending in 2 are looked up. The file name
  // alone would lead to those ending in 1, which are not registered here.
  Domain d(2000, "out/lai.grd", "out/lai_Layer_2.grd");
  Matrix2D& start = d.AddGrid(3, "VegetationStart2", 1.0);
  Matrix2D& stop = d.AddGrid(4, "VegetationStop2", 0.0);
  Matrix2D& duration = d.AddGrid(5, "VegetationDuration2", 2.0);
  start[1][2] = -1.0;  // not yet started
  stop[2][2] = 1.0;    // already over
  // A duration of 0 does not stop the summing; it matters when the mean is formed, as the sum
  // cannot be divided by it.
  duration[2][3] = 0.0;
  GridMemoryEntry& e = d.entry();
  Matrix2D& veg = e.vegGrid;

  d.Step({0, 1, 1, 2001}, 3.0);
  d.Fill(d.grid, 5.0);
  // A nodata value is left out of the sum, so this cell stays at 3 from the first step while its
  // neighbour reaches 3 + 5 = 8.
  d.grid[1][4] = kNodata;
  d.object.UpdateGridOutput(Domain::kEntry, 1);
  // The grid found by name is kept in the entry as a pointer to the registered matrix, not as a
  // copy.
  EXPECT_EQ(e.vegStart, &start);
  EXPECT_DOUBLE_EQ(veg[1][1], 8.0);
  EXPECT_DOUBLE_EQ(veg[1][2], 0.0);
  EXPECT_DOUBLE_EQ(veg[1][4], 3.0);
  EXPECT_DOUBLE_EQ(veg[2][2], 0.0);
  EXPECT_DOUBLE_EQ(veg[2][3], 8.0);
  EXPECT_TRUE(d.object.writes.empty());

  // The flag is a request for one write: the update adds the step's value, writes the mean and
  // sets the flag back to 0.
  e.vegWriteFlag = 1;
  d.Step({1, 1, 1, 2001}, 1.0);
  EXPECT_EQ(e.vegWriteFlag, 0);
  ASSERT_EQ(FileNames(d.object.writes), (Names{"masked out/lai_0001_vegper.mit"}));
  const Matrix2D& written = d.object.writes[0].values;
  EXPECT_DOUBLE_EQ(written[1][1], 4.5);   // (3 + 5 + 1) / 2
  EXPECT_DOUBLE_EQ(written[1][4], 2.0);   // (3 + 1) / 2
  // This cell was never summed but has a duration of 2, so its mean is 0 / 2 and not nodata.
  EXPECT_DOUBLE_EQ(written[2][2], 0.0);
  EXPECT_DOUBLE_EQ(written[2][3], kNodata);  // no period, no mean

  e.vegResetFlag = 1;
  d.Step({2, 1, 1, 2001}, 1.0);
  EXPECT_EQ(e.vegResetFlag, 0);
  // The reset follows the summing, so the 1 of this very step is cleared too. It writes no file.
  ExpectSpanCells(veg, 0.0, kNodata);
  EXPECT_EQ(d.object.writes.size(), 1u);
}

TEST(GridOutput, MissingVegetationGridEndsTheRunWith33) {
  Domain d(1000, "et.grd");
  // The file name has no layer number, so layer 1 is looked up, and no such grid is registered.
  // The run ends by an exception whose code the helper returns.
  EXPECT_EQ(test::ThrownCode([&] { d.Step({0, 1, 1, 2001}, 1.0); }), 33);
  EXPECT_NE(d.captured.console().find("VegetationStart1 not found in memory,\nThese data are needed within recorder"),
            std::string::npos)
      << d.captured.console();
}

// ---------------------------------------------------------- do-nothing cases

TEST(GridOutput, IndexOutOfRangeWriteCode0OrNoGridDoNothing) {
  Domain d(0, "dem.grd");
  // The end date lies in the past, so output at the end would be due; the write code of 0 has to
  // be what prevents it.
  d.object.SetEndDate(2000, 1, 1, 0);
  for (int index : {-1, 0, 1000, 1001}) d.object.UpdateGridOutput(index, 1);
  d.object.UpdateGridOutput(Domain::kEntry, 1);
  EXPECT_DOUBLE_EQ(d.entry().stepsAccumulated, 0.0);

  // The code asks for the grid at each call and for sum, minimum and maximum, so the missing grid
  // is the one reason for doing nothing.
  d.object.RegisterGrid(3, "empty.grd", nullptr, nullptr, 0, "nogrid", 311);
  d.object.UpdateGridOutput(3, 1);
  EXPECT_DOUBLE_EQ(d.pool[3].stepsAccumulated, 0.0);
  EXPECT_TRUE(d.object.writes.empty());
}

// ------------------------------------------------------------ stack output

TEST(GridOutput, StackIsWrittenWhenItsGridDigitIsDue) {
  struct Case {
    int code;
    ModelDate date;
    bool endReached;
    int region;
    Names expected;
  };
  // The ones digit alone counts for a stack, so code 10 writes nothing even at the end of a day
  // with the end reached. Another region than 0 holds back a file that would be due.
  const std::vector<Case> cases = {
      {1, {3, 5, 6, 2001}, false, 0, {"stack out/snowpack.stk"}},
      {2, {3, 5, 6, 2001}, false, 0, {"stack out/snow20010605.003"}},
      {3, {3, 5, 6, 2001}, false, 0, {}},
      {3, {3, 5, 6, 2001}, true, 0, {"stack out/snowpack.stk"}},
      {4, {23, 5, 6, 2001}, false, 0, {"stack out/snowpack.stk"}},
      {4, {22, 5, 6, 2001}, false, 0, {}},
      {5, {23, 5, 6, 2001}, false, 0, {"stack out/snow20010605.023"}},
      {6, {0, 30, 6, 2001}, true, 0, {}},
      {10, {23, 5, 6, 2001}, true, 0, {}},
      {2, {3, 5, 6, 2001}, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write code " << c.code << " at " << c.date.hour << "h, region "
                                    << c.region);
    // The domain's own entry has write code 0, so the recorded files belong to the stack entry
    // registered next.
    Domain d(0, "zero.grd");
    Matrix3D stack(3, 4, 2);
    d.object.RegisterGrid(3, "out/snowpack.stk", &d.grid, &stack, 2, "snowpack", c.code);
    d.object.SetStepHours(1.0);
    d.object.SetRegion(c.region);
    // An end on 1 June lies before the dates used with it, and one on 30 June lies after 5 June.
    d.object.SetEndDate(2001, 6, c.endReached ? 1 : 30, 0);
    d.object.SetDate(c.date);
    d.object.WriteStackOutput(3);
    EXPECT_EQ(FileNames(d.object.writes), c.expected);
    for (const auto& w : d.object.writes) EXPECT_EQ(w.levels, 2);
  }
}

TEST(GridOutput, StackOutputOfAnEntryWithoutStackOrOutOfRangeDoesNothing) {
  Domain d(1, "prec.grd");
  d.object.writes.clear();
  // The domain's entry has code 1, which would be due at each call, but no stack was registered
  // with it.
  for (int index : {0, Domain::kEntry, 1000, 1001}) d.object.WriteStackOutput(index);
  EXPECT_TRUE(d.object.writes.empty());
}

}  // namespace
}  // namespace zentrova
