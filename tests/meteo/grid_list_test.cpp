// Interpolation method 9: ready grids from a grid list.
#include <gtest/gtest.h>

#include <sstream>

#include "core/exit_codes.h"
#include "meteo/meteo_world.h"
#include "meteo/meteointerpol.h"

namespace zentrova {
namespace {

using test::MeteoWorld;
using test::SectionText;

// A grid of the 3 x 4 world whose every cell holds the value.
std::string Grid(double value, int rows = 3) {
  std::ostringstream s;
  // The header declares as many rows as the loop below writes, so Grid(1.0, 2) is a consistent
  // file whose size merely differs from the world's 3 x 4 cells.
  s << "ncols 4\nnrows " << rows << "\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n";
  for (int i = 0; i < rows; ++i) s << value << " " << value << " " << value << " " << value << "\n";
  return s.str();
}

const std::string kListHead = "grid list\nline 2\nline 3\nline 4\nYY MM DD HH grid\n";

// The extra text goes on the section's station line, not into the list file, and is joined without
// a separator: it has to begin with a space.
SectionText ListSection(MeteoWorld& w, const std::string& list, const std::string& extra = "") {
  SectionText s;
  s.method = 9;
  s.stationLines = {w.Stations("grids.lst", list) + extra};
  return s;
}

// Interpolates for the model's current date and leaves moving on to ReadNextTimeStep.
void Step(meteointerpol& m) { m.InterpolateTimeStep(m.GetActualDate()); }

TEST(GridList, EveryStepReadsTheGridOfItsRow) {
  MeteoWorld w;
  test::WriteFile(w.dir.file("a.asc"), Grid(4.0));
  test::WriteFile(w.dir.file("b.asc"), Grid(6.0));
  w.zoneGrid[1][1] = -9999.0;
  // The 1999 row precedes the start date and names a grid that is never written, so the run
  // succeeds only if rows before the start are passed over without needing their grids.
  SectionText s = ListSection(w, kListHead + "1999 12 31 23 x.asc\n2000 1 1 0 a.asc\n2000 1 1 1 b.asc\n");
  // Halves every grid value: 4.0 gives 2.0 and 6.0 gives 3.0, both exact in binary, which allows
  // EXPECT_EQ.
  s.scaling = 0.5;
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  meteointerpol& m = *b.model;
  EXPECT_EQ(m.GetActualDate(), (ModelDate{0, 1, 1, 2000}));
  Step(m);
  EXPECT_EQ(m.GetResultGrid()[2][2], 2.0);
  EXPECT_EQ(m.GetResultGrid()[1][1], -9999.0) << "outside the domain";
  m.ReadNextTimeStep();
  EXPECT_EQ(m.GetActualDate(), (ModelDate{1, 1, 1, 2000}));
  Step(m);
  EXPECT_EQ(m.GetResultGrid()[3][4], 3.0);
  m.ReadNextTimeStep();
  EXPECT_NE(m.EndOfDataReached(), 0) << "the list ends before the model period";
}

TEST(GridList, TwoDigitYearsAndAdditionalColumns) {
  MeteoWorld w;
  test::WriteFile(w.dir.file("a.asc"), Grid(1.0));
  // The start date in 1998 is found only if the year 98 is read as 1998. The word between hour and
  // grid name is the additional column.
  const auto b = w.Build(ListSection(w, kListHead + "98 1 1 0 extra a.asc\n2003 1 1 0 extra a.asc\n",
                                     " AdditionalColumns=1"),
                         "", ModelDate{0, 1, 1, 1998});
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  Step(*b.model);
  EXPECT_EQ(b.model->GetResultGrid()[1][1], 1.0);
  b.model->ReadNextTimeStep();
  // The date comes from the next row, here five years on, not from adding a fixed step.
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{0, 1, 1, 2003}));
}

TEST(GridList, DosLineEndsAreWhiteSpace) {
  MeteoWorld w;
  test::WriteFile(w.dir.file("a.asc"), Grid(1.0));
  test::WriteFile(w.dir.file("b.asc"), Grid(2.0));
  const auto b = w.Build(ListSection(w, test::DosLineEnds(kListHead + "2000 1 1 0 a.asc\n2000 1 1 1 b.asc\n")));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->ReadNextTimeStep();
  Step(*b.model);
  EXPECT_EQ(b.model->GetResultGrid()[1][1], 2.0) << "the grid named before the carriage return";
}

TEST(GridList, TheRowOfTheEndDateIsTheLast) {
  MeteoWorld w;
  // The end equals the first row's date, so the hour 1 row, though present, must not become the
  // actual date.
  w.settings.endDate = ModelDate{0, 1, 1, 2000};
  test::WriteFile(w.dir.file("a.asc"), Grid(1.0));
  const auto b = w.Build(ListSection(w, kListHead + "2000 1 1 0 a.asc\n2000 1 1 1 a.asc\n"));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->ReadNextTimeStep();
  EXPECT_NE(b.model->EndOfDataReached(), 0);
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{0, 1, 1, 2000}));
}

struct BadList {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  std::string rows;
  int code;
  std::string fatal;  // part of the one FATAL entry
};

class BadGridList : public ::testing::TestWithParam<BadList> {};

TEST_P(BadGridList, EndsWithOneFatalEntry) {
  const BadList& c = GetParam();
  MeteoWorld w;
  test::WriteFile(w.dir.file("a.asc"), Grid(1.0));
  test::WriteFile(w.dir.file("small.asc"), Grid(1.0, 2));
  const auto b = w.Build(ListSection(w, kListHead + c.rows));
  // A fault may surface while building or in a later step. The loop touches the model only if the
  // build threw nothing.
  int code = b.thrown;
  for (int step = 0; code == 0 && step < 5 && b.model->EndOfDataReached() == 0; ++step) {
    // A negative result counts as 0 and lets the loop go on; only a positive code stops it. Five
    // steps are the upper bound.
    code = std::max(0, test::ThrownCode([&] {
                      Step(*b.model);
                      b.model->ReadNextTimeStep();
                    }));
  }
  EXPECT_EQ(code, c.code);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  // Must be an ASSERT, since the next line reads the first element.
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find(c.fatal), std::string::npos) << fatal[0];
}

// The NUL byte is joined on as a one-character string because a literal containing it would be cut
// off there on conversion to std::string.
INSTANTIATE_TEST_SUITE_P(
    GridLists, BadGridList,
    ::testing::Values(
        BadList{"missing_grid", "2000 1 1 0 a.asc\n2000 1 1 1 nothing.asc\n", exit_code::kGridOpen,
                "nothing.asc named in line 7 of the grid list"},
        BadList{"wrongly_sized_grid", "2000 1 1 0 small.asc\n", exit_code::kGridMeasures, "small.asc"},
        BadList{"start_date_missing", "2000 1 2 0 a.asc\n", exit_code::kStartDateMissing,
                "dosnt contain date 1.1.2000, hour 0(feof)!"},
        BadList{"row_without_grid_name", "2000 1 1 0 a.asc\n2000 1 1 1\n", exit_code::kStationFile,
                "line 7: the row names no grid file"},
        BadList{"dates_go_backwards", "2000 1 1 0 a.asc\n1999 1 1 1 a.asc\n", exit_code::kStationFile,
                "line 7: the date 1.1.1999 1 h does not follow"},
        BadList{"nul_byte", "2000 1 1 0 a.asc\n2000 1 1 1 a" + std::string(1, '\0') + ".asc\n",
                exit_code::kStationFile, "line 7: the line holds a NUL byte"}),
    [](const auto& p) { return p.param.name; });

TEST(GridList, AWronglySizedGridNamesTheLineOfTheList) {
  MeteoWorld w;
  test::WriteFile(w.dir.file("small.asc"), Grid(1.0, 2));
  const auto b = w.Build(ListSection(w, kListHead + "2000 1 1 0 small.asc\n"));
  // The list itself is valid, so building succeeds; the grid's size is found wrong only when the
  // step needs it.
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(test::ThrownCode([&] { Step(*b.model); }), exit_code::kGridMeasures);
  const std::vector<std::string> errors = test::EntriesOfLevel(w.log, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("line 6 of the grid list"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace zentrova
