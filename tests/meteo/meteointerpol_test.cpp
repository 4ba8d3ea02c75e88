// The interpolator's section, construction and station files.
#include "meteo/meteointerpol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/exit_codes.h"
#include "meteo/meteo_world.h"

namespace zentrova {
namespace {

using test::MeteoWorld;
using test::SectionText;
using test::StationFileText;

// Three stations with hourly rows from 1.1.2000 0 h.
std::string ThreeStations(const std::vector<std::string>& rows) {
  // The stations lie on the diagonal at (0, 0), (100, 100) and (200, 200). This returns the text
  // alone; WithStations writes it to a file.
  return StationFileText({500, 1200, 850}, {0, 100, 200}, {0, 100, 200}, rows);
}

// The value of station k in the row of hour h is 3h + k, so each number identifies its row and its
// column.
const std::vector<std::string> kThreeRows{"2000 1 1 0 1 2 3", "2000 1 1 1 4 5 6", "2000 1 1 2 7 8 9"};

SectionText WithStations(MeteoWorld& w, const std::string& text, const std::string& extra = "") {
  SectionText s;
  // The extra text follows the path on the same section line, which is where options such as
  // AdditionalColumns are read from.
  s.stationLines = {w.Stations("stations.dat", text) + extra};
  return s;
}

TEST(MeteoInterpolator, RegistersItsResultGridAndPositionsTheStationFileAtTheStart) {
  MeteoWorld w;
  const auto b = w.Build(WithStations(w, ThreeStations(kThreeRows)));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_EQ(b.errorCode, 0);
  EXPECT_EQ(w.pool[MeteoWorld::kResultEntry].internalName, "temperature");
  EXPECT_EQ(w.pool[MeteoWorld::kResultEntry].fileName, "temp.asc");
  EXPECT_EQ(w.pool[MeteoWorld::kResultEntry].grid, &b.model->GetResultGrid());
  // Before the first step the grid holds nodata, not zeros.
  EXPECT_EQ(b.model->GetResultGrid()[2][2], -9999.0);
  const StationFile& f = b.model->Stations(0);
  ASSERT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Altitude(2), 1200.0);
  EXPECT_EQ(f.X(3), 200.0);
  EXPECT_EQ(f.Y(2), 100.0);
  // The build has already read the record of the start date. Stations are numbered from 1, while
  // the station files in Stations() are numbered from 0.
  EXPECT_EQ(f.Value(1), 1.0);
  EXPECT_EQ(f.Value(3), 3.0);
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{0, 1, 1, 2000}));
  EXPECT_TRUE(w.pool[MeteoWorld::kResultEntry + 1].IsFree()) << "no rotated grids with b/a = 1";
}

TEST(MeteoInterpolator, ReadsOneRecordPerStepUntilTheDataEnd) {
  MeteoWorld w;
  const auto b = w.Build(WithStations(w, ThreeStations(kThreeRows)));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  meteointerpol& m = *b.model;
  m.ReadNextTimeStep();
  EXPECT_EQ(m.GetActualDate(), (ModelDate{1, 1, 1, 2000}));
  EXPECT_EQ(m.Stations(0).Value(2), 5.0);
  m.ReadNextTimeStep();
  EXPECT_EQ(m.Stations(0).Value(3), 9.0);
  // Reading the last row does not raise the end flag. The flag comes with the next read, which
  // finds no further row and leaves date and values as they were; reading again after that changes
  // nothing.
  EXPECT_EQ(m.EndOfDataReached(), 0);
  m.ReadNextTimeStep();
  EXPECT_NE(m.EndOfDataReached(), 0);
  EXPECT_EQ(m.GetActualDate(), (ModelDate{2, 1, 1, 2000})) << "the last record stays current";
  EXPECT_EQ(m.Stations(0).Value(3), 9.0);
  m.ReadNextTimeStep();
  EXPECT_NE(m.EndOfDataReached(), 0);
  EXPECT_EQ(m.Stations(0).Value(1), 7.0);
}

TEST(MeteoInterpolator, TheRecordOfTheEndDateIsTheLastOne) {
  MeteoWorld w;
  // The file goes on to 2 h, but the end date is 1 h. That record is still delivered, and the read
  // after it ends the data although another row exists.
  w.settings.endDate = ModelDate{1, 1, 1, 2000};
  const auto b = w.Build(WithStations(w, ThreeStations(kThreeRows)));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->ReadNextTimeStep();
  EXPECT_EQ(b.model->EndOfDataReached(), 0);
  b.model->ReadNextTimeStep();
  EXPECT_NE(b.model->EndOfDataReached(), 0);
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{1, 1, 1, 2000}));
}

TEST(MeteoInterpolator, SetEndDateToActualEndsTheDataAtTheNextRead) {
  MeteoWorld w;
  const auto b = w.Build(WithStations(w, ThreeStations(kThreeRows)));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // The end date becomes 0 h, the date of the current record, so the row of 1 h already lies
  // beyond it.
  b.model->SetEndDateToActual();
  b.model->ReadNextTimeStep();
  EXPECT_NE(b.model->EndOfDataReached(), 0);
}

TEST(StationFile, AdditionalColumnsAreSkippedInEveryLine) {
  MeteoWorld w;
  const std::string text =
      "head\nYY MM DD HH extra 500 1200 850\nYY MM DD HH extra 0 100 200\nYY MM DD HH extra 0 100 200\nnames\n"
      "2000 1 1 0 x 1 2 3\n";
  // The option is found in the middle of other words. One column after the four date columns is
  // then skipped in the header lines and in the data rows; without it the word there would end the
  // station count at 0.
  const auto b = w.Build(WithStations(w, text, "   comment AdditionalColumns=1 more"));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_EQ(b.model->GetSection().stationLines[0].additionalColumns, 1);
  EXPECT_EQ(b.model->Stations(0).Count(), 3);
  EXPECT_EQ(b.model->Stations(0).Value(1), 1.0);
}

TEST(StationFile, TheStationCountEndsAtTheFirstWordThatIsNoNumber) {
  MeteoWorld w;
  // The altitude line sets the count: three numbers stand before the word. The coordinate lines
  // must then hold as many numbers.
  const std::string text = "head\nYY MM DD HH 500 1200 850 remark\nYY MM DD HH 0 100 200\nYY MM DD HH 0 1 2\nn\n"
                           "2000 1 1 0 1 2 3\n";
  const auto b = w.Build(WithStations(w, text));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_EQ(b.model->Stations(0).Count(), 3);
}

TEST(StationFile, TwoDigitYearsAreNineteenHundreds) {
  MeteoWorld w;
  // The start date is given with the full year 1999, so the build finds its record only if the 99
  // in the file has been widened before the comparison.
  const auto b = w.Build(WithStations(w, ThreeStations({"99 1 1 0 1 2 3", "99 1 1 1 4 5 6"})),
                         "", ModelDate{0, 1, 1, 1999});
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{0, 1, 1, 1999}));
  b.model->ReadNextTimeStep();
  EXPECT_EQ(b.model->GetActualDate(), (ModelDate{1, 1, 1, 1999}));
}

TEST(StationFile, ValuesBeyondTheNodataValueAndWordsAreMissing) {
  MeteoWorld w;
  // With nodata 9999 a value is missing when its magnitude exceeds 9999. Thus 10000 and -10000
  // both become -10000, whereas -9999 stays a valid value.
  const auto b = w.Build(WithStations(w, StationFileText({1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2, 3},
                                                         {"2000 1 1 0 10000 -10000 -9999 n/a"})));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  const StationFile& f = b.model->Stations(0);
  EXPECT_EQ(f.Value(1), -10000.0);
  EXPECT_EQ(f.Value(2), -10000.0);
  EXPECT_EQ(f.Value(3), -9999.0);
  EXPECT_TRUE(f.IsValid(f.Value(3)));
  EXPECT_EQ(f.Value(4), -10000.0) << "a word is missing, never 0";
}

TEST(StationFile, DosLineEndsAreWhiteSpace) {
  MeteoWorld w;
  // The third station is the one to watch: its number is the last word of each line and touches
  // the carriage return.
  const auto b = w.Build(WithStations(w, test::DosLineEnds(ThreeStations({"2000 1 1 0 1 2 3", "2000 1 1 1 4 5 6"}))));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  const StationFile& f = b.model->Stations(0);
  EXPECT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Value(3), 3.0);
  EXPECT_EQ(f.Y(3), 200.0);
  b.model->ReadNextTimeStep();
  EXPECT_EQ(f.Value(3), 6.0) << "the last value of a row stands before the carriage return";
}

TEST(StationFile, ARowOfZeroDatesEndsTheData) {
  MeteoWorld w;
  // The zero row stops the reading although a complete row follows it. The values of the first
  // record stay current.
  const auto b = w.Build(WithStations(w, ThreeStations({"2000 1 1 0 1 2 3", "0 0 0 0 0 0 0", "2000 1 1 2 7 8 9"})));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  b.model->ReadNextTimeStep();
  EXPECT_NE(b.model->EndOfDataReached(), 0);
  EXPECT_EQ(b.model->Stations(0).Value(1), 1.0);
}

TEST(StationFile, ReadsBlockAfterBlockOfALongSeries) {
  MeteoWorld w;
  std::vector<std::string> rows;
  // 200 stations: 1298 rows per block.
  std::vector<double> coordinates(200);
  for (int k = 0; k < 200; ++k) coordinates[static_cast<std::size_t>(k)] = k;
  for (int h = 0; h < 3000; ++h) {
    std::ostringstream row;
    // The day runs on to 125 within month 1 instead of passing into February. The reader needs
    // rising dates up to the end date, not real calendar days, and month 1 stays before 31
    // December.
    row << "2000 1 " << 1 + h / 24 << " " << h % 24;
    for (int k = 0; k < 200; ++k) row << " " << h;
    rows.push_back(row.str());
  }
  const auto b = w.Build(WithStations(w, StationFileText(coordinates, coordinates, coordinates, rows)));
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_LT(b.model->Stations(0).RowsPerBlock(), 3000);
  // The build took row 0, so 2999 reads lead to the last row. With 1298 rows per block this
  // crosses two block borders, after 1298 and after 2596 rows. A row lost there would end the data
  // early, a row read twice would leave a value below 2999.
  for (int h = 1; h < 3000; ++h) b.model->ReadNextTimeStep();
  EXPECT_EQ(b.model->EndOfDataReached(), 0);
  EXPECT_EQ(b.model->Stations(0).Value(200), 2999.0);
  b.model->ReadNextTimeStep();
  EXPECT_NE(b.model->EndOfDataReached(), 0);
}

// ----------------------------------------------------------- the section

struct SectionCase {
  // The meaning of line3 depends on the method: a file name for some methods, a list of numbers
  // for others.
  std::string name;
  int method;
  std::string line3;
  int expected;  // the code; 0 when built
};

class MethodLine : public ::testing::TestWithParam<SectionCase> {};

TEST_P(MethodLine, IsReadForItsMethod) {
  const SectionCase& c = GetParam();
  MeteoWorld w;
  SectionText s = WithStations(w, ThreeStations(kThreeRows));
  s.method = c.method;
  s.line3 = c.line3;
  const auto b = w.Build(s);
  EXPECT_EQ(b.thrown, c.expected) << w.log.console();
}

// Method 1 accepts a file name that does not exist, while method 2 needs its file. Method 10 wants
// five numbers and method 11 six, with a whole number in fourth place, so 2.5 is refused. Method
// 12 takes one number, or three followed by P-type, but not two or none. The methods 0 and 13 lie
// just outside the range and have an exit code of their own.
INSTANTIATE_TEST_SUITE_P(
    Section, MethodLine,
    ::testing::Values(SectionCase{"idw_regression_file", 1, "regress.dat", 0},
                      SectionCase{"edr_five_values", 10, "200 1500 0.1 2 5000", 0},
                      SectionCase{"edr_six_values", 11, "200 1500 0.1 2 5000 -0.006", 0},
                      SectionCase{"edr_four_values", 10, "200 1500 0.1 2", exit_code::kStationFile},
                      SectionCase{"edr_overlap_not_whole", 10, "200 1500 0.1 2.5 5000", exit_code::kStationFile},
                      SectionCase{"lapse_rate_one_value", 12, "-0.0065", 0},
                      SectionCase{"lapse_rate_two_values", 12, "-0.0065 1000", exit_code::kStationFile},
                      SectionCase{"lapse_rate_none", 12, "P-type", exit_code::kStationFile},
                      SectionCase{"lapse_rate_three_and_ptype", 12, "-0.0065 1000 0.002 P-type", 0},
                      SectionCase{"method_0", 0, "r", exit_code::kInterpolationMethod},
                      SectionCase{"method_13", 13, "r", exit_code::kInterpolationMethod},
                      SectionCase{"regression_file_missing", 2, "r", exit_code::kStationFile}),
    [](const auto& p) { return p.param.name; });

// Weights beyond 40 overflow or underflow d^-w for distances the grids hold
// (NaN or no station in every result).
TEST(MeteoSection, IdwWeightsFromMinus40To40) {
  // Both ends of the range are accepted. With a weight of -1000 a distance of 10 m would already
  // give 10^1000, far beyond the largest double of about 1.8 * 10^308.
  for (const auto& [weight, code] : std::vector<std::pair<double, int>>{
           {-40.0, 0}, {40.0, 0}, {40.5, exit_code::kControlFile}, {-1000.0, exit_code::kControlFile}}) {
    MeteoWorld w;
    SectionText s = WithStations(w, ThreeStations(kThreeRows));
    s.weight = weight;
    EXPECT_EQ(w.Build(s).thrown, code) << weight << "\n" << w.log.console();
  }
}

TEST(MeteoSection, AMethodOutOfRangeIsRefusedOnlyAfterTheWholeSection) {
  MeteoWorld w;
  SectionText s = WithStations(w, ThreeStations(kThreeRows));
  // Method 13 alone ends with kInterpolationMethod. Here the scenario line is unusable as well,
  // and that error wins, because the section is read to its end before the method is judged.
  s.method = 13;
  s.upperReplacement = 0;
  s.scenario = "";  // SzenUse missing
  EXPECT_EQ(w.Build(s).thrown, exit_code::kControlFile);
}

TEST(MeteoSection, AMeshMethodWithOneStationEndsWithOneFatalEntryNamingIt) {
  MeteoWorld w;
  SectionText s = WithStations(w, StationFileText({500}, {0}, {0}, {"2000 1 1 0 1"}));
  s.method = 5;
  const auto b = w.Build(s);
  EXPECT_EQ(b.thrown, exit_code::kStationMesh);
  EXPECT_EQ(b.errorCode, exit_code::kStationMesh);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("interpolation method 5 for temperature needs a mesh of at least 2 stations, but line 2 "
                          "of the station file " + w.dir.file("stations.dat") + " gives 1"),
            std::string::npos)
      << fatal[0];
  // A failed build must not leave an entry in the pool, since it would point to the grid of a
  // model that no longer exists.
  EXPECT_TRUE(w.pool[MeteoWorld::kResultEntry].IsFree());
}

TEST(MeteoSection, TheStatisticsHeaderNamesTheMaximumDistanceAsWritten) {
  MeteoWorld w;
  SectionText s = WithStations(w, ThreeStations(kThreeRows));
  s.maxDistance = 50000;
  s.statistics = "temp.stat 2001";
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // No step is run: the header is written by the build, and the release completes the file before
  // it is read.
  b.model->ReleaseModule();
  const std::string header = test::ReadFile(w.dir.file("temp.stat"));
  EXPECT_NE(header.find("temperature interpolated with idw from " + w.dir.file("stations.dat") +
                        ", zones from zones.asc, weighting =  2.0,  maxentf =    50000, control file " +
                        w.settings.controlFileName + ", additional columns: 0"),
            std::string::npos)
      << header;
}

TEST(MeteoSection, MissingSectionIsAControlFileError) {
  MeteoWorld w;
  // The control file is written directly, because MeteoWorld::Build would add the very section
  // that has to be missing.
  w.ControlFile("[precipitation]\n1\n");
  const auto b = test::BuildModel<meteointerpol>(w.settings, std::string("temperature"), MeteoWorld::kResultEntry,
                                                 RegionTable{}, ModelDate{0, 1, 1, 2000});
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_EQ(fatal[0].rfind("error in control file, [temperature]", 0), 0u) << fatal[0];
}

TEST(MeteoSection, WithoutCellAreasTheInterpolatorCannotWork) {
  MeteoWorld w;
  // Grids are looked up in the pool by their internal name. The cell areas are still in entry 3,
  // but under another name they are not found.
  w.pool[3].internalName = "something_else";
  const auto b = w.Build(WithStations(w, ThreeStations(kThreeRows)));
  EXPECT_EQ(b.thrown, exit_code::kNoCellArea);
}

TEST(MeteoSection, AnAnisotropicInterpolatorRegistersRotatedCoordinates) {
  MeteoWorld w;
  SectionText s = WithStations(w, ThreeStations(kThreeRows));
  s.ratio = 0.5;
  s.slope = 30;
  const auto b = w.Build(s);
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  // The result grid has entry 7, and the rotated x and y coordinates take the next two.
  EXPECT_EQ(w.pool[8].internalName, "CoordXRot_temperature");
  EXPECT_EQ(w.pool[9].internalName, "CoordYRot_temperature");
  // Cell (3, 2) lies at (100, 0): turned by -30 degrees about (0, 0).
  EXPECT_NEAR((*w.pool[8].grid)[3][2], 100.0 * std::cos(-M_PI / 6), 1e-9);
  EXPECT_NEAR((*w.pool[9].grid)[3][2], 100.0 * std::sin(-M_PI / 6), 1e-9);
  b.model->ReleaseModule();
  // The release has to free the extra entries as well as the result grid, or the pool would keep
  // pointers to grids that are gone.
  EXPECT_TRUE(w.pool[8].IsFree());
  EXPECT_TRUE(w.pool[MeteoWorld::kResultEntry].IsFree());
}

struct AnisotropyCase {
  std::string name;
  double slope;
  double ratio;
  int expected;
};

class Anisotropy : public ::testing::TestWithParam<AnisotropyCase> {};

TEST_P(Anisotropy, SlopeAndRatioMustBeInRange) {
  const AnisotropyCase& c = GetParam();
  MeteoWorld w;
  SectionText s = WithStations(w, ThreeStations(kThreeRows));
  s.slope = c.slope;
  s.ratio = c.ratio;
  EXPECT_EQ(w.Build(s).thrown, c.expected) << w.log.console();
}

// A slope of -90 is still accepted, 95 is not, even with a ratio of 1 where the direction has no
// effect. The ratio must be above 0 and at most 1.
INSTANTIATE_TEST_SUITE_P(Section, Anisotropy,
                         ::testing::Values(AnisotropyCase{"slope_95", 95, 1, exit_code::kAnisotropy},
                                           AnisotropyCase{"slope_minus_90", -90, 0.5, 0},
                                           AnisotropyCase{"ratio_0", 0, 0, exit_code::kAnisotropy},
                                           AnisotropyCase{"ratio_above_1", 0, 1.5, exit_code::kAnisotropy},
                                           AnisotropyCase{"ratio_1", 10, 1, 0}),
                         [](const auto& p) { return p.param.name; });

// --------------------------------------------------------- bad input files

struct BadFile {
  // The text is the whole station file. The field where holds the part of the message that gives
  // the line number or the reason.
  std::string name;
  std::string text;
  int code;
  std::string where;  // part of the FATAL entry
};

class BadStationFile : public ::testing::TestWithParam<BadFile> {};

// Every bad file ends the run with one FATAL entry that names the file and
// the line; the steps read the whole file.
TEST_P(BadStationFile, EndsWithOneFatalEntryNamingFileAndLine) {
  const BadFile& c = GetParam();
  MeteoWorld w;
  const auto b = w.Build(WithStations(w, c.text));
  int code = b.thrown;
  // Some faults end the build, others may show only when later rows are read, so the steps go on
  // until an error or the end of the data. The test of code comes first because there is no model
  // after a failed build. Ten steps are more than any of these files has rows.
  for (int step = 0; code == 0 && step < 10 && b.model->EndOfDataReached() == 0; ++step) {
    // A result below 0 stands for no exit code; raising it to 0 keeps the loop running.
    code = std::max(0, test::ThrownCode([&] { b.model->ReadNextTimeStep(); }));
  }
  EXPECT_EQ(code, c.code);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  // Exactly one entry: the error must not be logged again on its way up.
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("stations.dat"), std::string::npos) << fatal[0];
  EXPECT_NE(fatal[0].find(c.where), std::string::npos) << fatal[0];
}

const std::string kHead = "head\nYY MM DD HH 1 2 3\nYY MM DD HH 0 1 2\nYY MM DD HH 0 1 2\nnames\n";

// Dates must strictly rise, so a repeated date is refused like an earlier one. NUL bytes are added
// as std::string(1, '\0'), since a plain literal would be cut off at the NUL when appended.
// Quotation marks are expected in the escaped form in which the log stores them. A missing start
// date is no format error and has its own exit code.
INSTANTIATE_TEST_SUITE_P(
    StationFiles, BadStationFile,
    ::testing::Values(
        BadFile{"empty", "", exit_code::kStationFile, "line 1: the file is empty"},
        BadFile{"header_only", "head\n", exit_code::kStationFile, "line 2"},
        BadFile{"coordinate_not_a_number", "head\nYY MM DD HH 1 2 3\nYY MM DD HH 0 x 2\nYY MM DD HH 0 1 2\n",
                exit_code::kStationFile, "line 3: the x coordinates must hold 3 numbers"},
        BadFile{"too_few_coordinates", "head\nYY MM DD HH 1 2 3\nYY MM DD HH 0 1 2\nYY MM DD HH 0 1\n",
                exit_code::kStationFile, "line 4: the y coordinates must hold 3 numbers"},
        BadFile{"no_coordinate_lines", "head\nYY MM DD HH 1 2 3\n", exit_code::kStationFile, "line 3"},
        BadFile{"row_truncated_at_file_end", kHead + "2000 1 1 0 1 2 3\n2000 1 1 1 4", exit_code::kStationFile,
                "line 7: the row holds 1 values for 3 stations"},
        BadFile{"fewer_values_than_stations", kHead + "2000 1 1 0 1 2\n2000 1 1 1 4 5 6\n", exit_code::kStationFile,
                "line 6: the row holds 2 values for 3 stations"},
        BadFile{"date_not_a_number", kHead + "2000 1 1 0 1 2 3\n2000 1 x 1 4 5 6\n", exit_code::kStationFile,
                "line 7: the date columns"},
        BadFile{"month_too_large_for_the_date_order", kHead + "2000 100666666666666666 1 0 1 2 3\n",
                exit_code::kStationFile, "line 6: a date column lies outside -1000000 .. 1000000"},
        BadFile{"dates_go_backwards", kHead + "2000 1 1 0 1 2 3\n2000 1 1 2 4 5 6\n2000 1 1 1 4 5 6\n",
                exit_code::kStationFile, "line 8: the date 1.1.2000 1 h does not follow"},
        BadFile{"date_repeats", kHead + "2000 1 1 0 1 2 3\n2000 1 1 1 4 5 6\n2000 1 1 1 4 5 6\n",
                exit_code::kStationFile, "line 8: the date 1.1.2000 1 h does not follow"},
        BadFile{"no_station", "head\nYY MM DD HH\nYY MM DD HH\nYY MM DD HH\nnames\n2000 1 1 0\n",
                exit_code::kStationFile, "line 2: no station"},
        BadFile{"no_station_before_a_word", "head\nYY MM DD HH alt 1\nYY MM DD HH x 1\nYY MM DD HH y 1\n",
                exit_code::kStationFile, "line 2: no station"},
        BadFile{"altitude_nan", "head\nYY MM DD HH 1 nan 3\nYY MM DD HH 0 1 2\nYY MM DD HH 0 1 2\n",
                exit_code::kStationFile, "line 2: the altitude of station 2 is no finite number: &quot;nan&quot;"},
        BadFile{"altitude_minus_infinity", "head\nYY MM DD HH -infinity 2 3\nYY MM DD HH 0 1 2\nYY MM DD HH 0 1 2\n",
                exit_code::kStationFile, "line 2: the altitude of station 1 is no finite number"},
        BadFile{"x_infinite", "head\nYY MM DD HH 1 2 3\nYY MM DD HH 0 inf 2\nYY MM DD HH 0 1 2\n",
                exit_code::kStationFile,
                "line 3: the x coordinates must hold 3 finite numbers, station 2 has &quot;inf&quot;"},
        BadFile{"y_minus_infinite", "head\nYY MM DD HH 1 2 3\nYY MM DD HH 0 1 2\nYY MM DD HH 0 1 -INF\n",
                exit_code::kStationFile,
                "line 4: the y coordinates must hold 3 finite numbers, station 3 has &quot;-INF&quot;"},
        BadFile{"nul_byte_at_line_start", "head\n" + std::string(1, '\0') + "YY MM DD HH 1 2 3\n",
                exit_code::kStationFile, "line 2: the line holds a NUL byte"},
        BadFile{"nul_byte_in_a_row", kHead + "2000 1 1 0 1" + std::string(1, '\0') + " 2 3\n",
                exit_code::kStationFile, "line 6: the line holds a NUL byte"},
        BadFile{"start_date_missing", kHead + "2000 1 1 5 1 2 3\n", exit_code::kStartDateMissing,
                "dosnt contain date 1.1.2000, hour 0(feof)!"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace zentrova
