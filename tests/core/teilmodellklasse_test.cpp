/*
 * Tests the base class of the submodels through a minimal derived class. The usual path is to set
 * up a SubmodelWorld, change its settings or register grids, write a control file and call Build,
 * whose constructor reads the head of the submodel's section. Settings, grids and control file
 * therefore have to be in place before Build. Tests of a good head go on to call the model; tests
 * of a bad one look at the exit code and at the captured log. Later groups cover the progress
 * line, substances, the sun's position and the ranking of zone codes.
 */
#include "core/teilmodellklasse.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/exit_codes.h"
#include "support/test_support.h"
#include "submodel_world.h"

namespace zentrova {
namespace {

using test::SubmodelWorld;

// The smallest submodel: the base and the failure report of a derived
// constructor.
class TestSubmodel : public teilmodellklasse {
 public:
  // The try stands before the initializer list because the base constructor does the reading and
  // may throw; a try inside the body would not catch that.
  TestSubmodel(int& errorCode, const SubmodelSettings& s, const std::string& module, bool required)
  try : teilmodellklasse(s, module, 1, required) {
    errorCode = 0;
  } catch (...) {
    // The exception isn't passed on as an argument, so this call has to be made inside the
    // handler, while the exception is still the current one. Parameters such as s may be used
    // here, but members and bases are already destroyed.
    errorCode = CurrentFailureCode(exit_code::kOtherException, s.log, "the test submodel");
    // Leaving the handler of a constructor without a throw would rethrow the original exception;
    // this one turns every failure into an int, the only type Build catches.
    throw errorCode;
  }

  bool ControlFileOpen() const { return controlFile.IsOpen(); }
  // Reads on from the place where the base stopped, which shows how much of the section the head
  // has used up.
  int ReadNextInt() {
    int v = 0;
    ReadControlValue(controlFile, v, "next value");
    return v;
  }
  const std::vector<int>& Outputs() const { return OutputList; }
  const Matrix2D* CellArea() const { return CellAreaGrid; }
};

// The start values tell the outcomes apart: errorCode -1 means the constructor never wrote it,
// thrown 0 that nothing was thrown. After a failure model stays null.
struct Built {
  int errorCode = -1;
  int thrown = 0;
  std::unique_ptr<TestSubmodel> model;
};

Built Build(SubmodelWorld& w, const std::string& module = "snow_model", bool required = true) {
  Built b;
  try {
    // errorCode is handed over by reference to b, not to the model, so its value survives when the
    // constructor throws and no model exists.
    b.model = std::make_unique<TestSubmodel>(b.errorCode, w.settings, module, required);
  } catch (int code) {
    b.thrown = code;
  }
  return b;
}

// ------------------------------------------------------- failure report

TEST(SubmodelFailure, OtherExceptionIs103AndItsMessageIsLogged) {
  // Two kinds of failure: a standard exception gets the fallback code, here 103, and its text goes
  // to the log; a thrown int is itself the exit code and comes back unchanged, here 28.
  test::CapturedLog log;
  int code = 0;
  try {
    throw std::length_error("vector too long");
  } catch (...) {
    code = CurrentFailureCode(exit_code::kOtherException, &log.log(), "the test submodel");
  }
  EXPECT_EQ(code, 103);
  EXPECT_NE(log.console().find("building the test submodel failed: vector too long"), std::string::npos);
  try {
    throw 28;
  } catch (...) {
    code = CurrentFailureCode(exit_code::kOtherException, &log.log(), "the test submodel");
  }
  EXPECT_EQ(code, 28);
}

// ------------------------------------------------------- section head

TEST(SubmodelHead, ReadsFlowControlAndIntervalAndLeavesTheRestToTheSubmodel) {
  SubmodelWorld w(2, 2);
  // The head is found behind another section, with blanks before it and text after it. Words after
  // a number and the empty line are passed over, so the next unread value is 42. 60 minutes give
  // 1440 / 60 = 24 steps a day.
  w.ControlFile("[other]\n5\n  [snow_model] the snow section\n1 flow control\n\n60 minutes\n42 own value\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  EXPECT_EQ(b.model->GetFlowControlParameter(), 1);
  EXPECT_EQ(b.model->GetTimeInterval(), 60);
  EXPECT_DOUBLE_EQ(b.model->GetStepsPerDay(), 24.0);
  EXPECT_EQ(b.model->GetModuleStatus(), 1);
  EXPECT_EQ(b.model->ReadNextInt(), 42);
  EXPECT_NE(w.log.console().find("initializing module snow_model\n"), std::string::npos);
}

TEST(SubmodelHead, FractionalIntervalIsReportedTruncated) {
  SubmodelWorld w(2, 2);
  w.ControlFile("[snow_model]\n1\n90.5\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetTimeInterval(), 90);
  EXPECT_DOUBLE_EQ(b.model->GetStepsPerDay(), 1440.0 / 90.5);
}

// The limit itself is allowed: a shift of 60 minutes fits a step of 60, while 61 ends with code 63
// in the failure table below.
TEST(SubmodelHead, ShiftAsLongAsTheStepIsAccepted) {
  SubmodelWorld w(2, 2);
  w.settings.min_to_int_end = 60.0;
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w);
  EXPECT_EQ(b.thrown, 0);
  EXPECT_DOUBLE_EQ(b.model->GetMinToIntEndHours(), 1.0);
}

TEST(SubmodelHead, SwitchedOffSubmodelClosesItsFileAndDoesNothingInItsSteps) {
  SubmodelWorld w(2, 2);
  w.ControlFile("[snow_model]\n0\n60\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_FALSE(b.model->ControlFileOpen());
  b.model->RunTimeStep(ModelDate{12, 1, 2, 2000});
  // The step date still has its default value, so a switched-off submodel returns before it takes
  // over the date.
  EXPECT_EQ(b.model->GetStepDate(), ModelDate{});
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
}

// The same gap in the file is fatal for a required section (code 17); with required set to false
// it counts as a flow control of 0.
TEST(SubmodelHead, MissingOptionalSectionSwitchesTheSubmodelOff) {
  SubmodelWorld w(2, 2);
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w, "special_output", false);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetFlowControlParameter(), 0);
  EXPECT_FALSE(b.model->ControlFileOpen());
}

TEST(SubmodelHead, WithoutZoneTableNothingIsRead) {
  SubmodelWorld w(2, 2);
  w.settings.zoneTable = nullptr;
  // The name leads to no file, and a failed opening would end with code 28. That nothing is thrown
  // proves the file isn't even tried.
  w.settings.controlFileName = w.dir.file("does_not_exist");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->GetFlowControlParameter(), 0);
}

TEST(SubmodelHead, KeepsTheHandedDownSettings) {
  SubmodelWorld w(2, 2);
  Matrix2D area(2, 2);
  // The grid is found through its internal name in the pool, so it has to be registered before
  // Build.
  w.Register(2, "RelCellArea", &area);
  w.settings.outputList = {7, 9};
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.model->CellArea(), &area);
  // The entries 7 and 9 begin at index 1, with a 2 in front of them.
  EXPECT_EQ(b.model->Outputs(), (std::vector<int>{2, 7, 9}));
  // DateKey takes year, month, day, hour, the reverse of the order in which ModelDate is filled.
  EXPECT_EQ(b.model->GetEndDateKey(), DateKey(2000, 12, 31, 24));
}

struct BadHead {
  const char* fault;
  const char* control;  // nullptr: no control file at all
  // Minutes, compared with the interval given in the control text.
  double minToIntEnd;
  int code;
  const char* message;
  friend void PrintTo(const BadHead& c, std::ostream* os) { *os << c.fault; }
};

class SubmodelHeadFailure : public ::testing::TestWithParam<BadHead> {};

TEST_P(SubmodelHeadFailure, EndsTheRunWithItsCode) {
  const BadHead& c = GetParam();
  SubmodelWorld w(2, 2);
  w.settings.min_to_int_end = c.minToIntEnd;
  if (c.control != nullptr) {
    w.ControlFile(c.control);
  } else {
    w.settings.controlFileName = w.dir.file("missing.txt");
  }
  Built b = Build(w);
  EXPECT_EQ(b.thrown, c.code);
  // The code must arrive both ways, through the reference and as the thrown int.
  EXPECT_EQ(b.errorCode, c.code);
  std::string message = c.message;
  // The path lies in a temporary directory and is known only now, so the table can hold just the
  // start of this message.
  if (c.control == nullptr) message += w.settings.controlFileName;
  EXPECT_NE(w.log.console().find(message), std::string::npos) << w.log.console();
  EXPECT_NE(w.log.Finish().find("level=\"0\""), std::string::npos);
}

// Two stages can refuse an interval. Text that isn't a finite number, such as 60min or inf, is
// reported as not found; a number that was read but lies outside 1 to 527040 (366 days of 1440
// minutes) is reported with its value. The tiny 4.9e-324 is the smallest positive double, so a
// mere check for zero would let it through.
INSTANTIATE_TEST_SUITE_P(
    Faults, SubmodelHeadFailure,
    ::testing::Values(
        BadHead{"MissingControlFile", nullptr, 0, 28, "error opening "},
        BadHead{"MissingSection", "[snow]\n1\n60\n", 0, 17,
                "error in control file, [snow_model]; (EOF)not found!"},
        BadHead{"FlowControlNotANumber", "[snow_model]\none\n60\n", 0, 17,
                "error in control file, flow control parameter for ; snow_modelnot found!"},
        BadHead{"IntervalWithTrailingLetters", "[snow_model]\n1\n60min\n", 0, 17,
                "error in control file, time interval for ; snow_modelnot found!"},
        BadHead{"IntervalMissing", "[snow_model]\n1\n", 0, 17,
                "error in control file, time interval for ; snow_modelnot found!"},
        BadHead{"IntervalZero", "[snow_model]\n1\n0\n", 0, 17,
                "error in control file, time interval for snow_model is 0 minutes; it has to be a number of "
                "minutes from 1 to 527040!"},
        BadHead{"IntervalNegative", "[snow_model]\n1\n-60\n", 0, 17,
                "time interval for snow_model is -60 minutes"},
        // No whole minute: a model step of 0 minutes, infinitely many steps a day.
        BadHead{"IntervalBelowAMinute", "[snow_model]\n1\n4.9e-324\n", 0, 17,
                "time interval for snow_model is 4.94066e-324 minutes; it has to be a number of minutes from 1 to "
                "527040!"},
        BadHead{"IntervalBeyondAYear", "[snow_model]\n1\n527041\n", 0, 17,
                "time interval for snow_model is 527041 minutes; it has to be a number of minutes from 1 to "
                "527040!"},
        BadHead{"IntervalNotFinite", "[snow_model]\n1\ninf\n", 0, 17,
                "error in control file, time interval for ; snow_modelnot found!"},
        BadHead{"ShiftLongerThanStep", "[snow_model]\n1\n60\n", 61, 63,
                "\n-------- error --------\n\nthe time step 60 minutes as given in the section for the module "
                "snow_model \nis shorter than the parameter min_to_int_end with 61 minutes\nfrom the "
                "[program_output]-section"}),
    [](const ::testing::TestParamInfo<BadHead>& p) { return std::string(p.param.fault); });

// ------------------------------------------------------------- the step

struct ProgressCase {
  const char* what;
  int outputControl;
  double minToIntEnd;
  // All hours from 0 to 24 that must write a line; every other hour must write nothing.
  std::vector<long> hoursWithLine;
  friend void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.what; }
};

class SubmodelProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(SubmodelProgress, WritesTheLineAtItsHours) {
  const ProgressCase& c = GetParam();
  SubmodelWorld w(2, 2);
  w.settings.outputControl = c.outputControl;
  w.settings.min_to_int_end = c.minToIntEnd;
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  for (long hour = 0; hour <= 24; ++hour) {
    // The console text keeps growing, so its length before the step is noted and only what the
    // step adds is compared.
    const std::size_t before = w.log.console().size();
    b.model->RunTimeStep(ModelDate{hour, 1, 2, 2000});
    EXPECT_EQ(b.model->GetStepDate(), (ModelDate{hour, 1, 2, 2000}));
    const bool expected = std::find(c.hoursWithLine.begin(), c.hoursWithLine.end(), hour) != c.hoursWithLine.end();
    const std::string line = "          snow_model 1.2.2000 " + std::to_string(hour) + ". h (time of meteo data)\n";
    EXPECT_EQ(w.log.console().substr(before), expected ? line : "") << "hour " << hour;
  }
}

// A line is due when the hour plus the whole hours of the shift is divisible by the control value.
// With control 3 and a shift of 60 minutes, hour 2 gives 3 and hour 23 gives 24, but hour 24 gives
// 25 and stays silent.
INSTANTIATE_TEST_SUITE_P(
    Controls, SubmodelProgress,
    ::testing::Values(ProgressCase{"EveryStep", 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
                      ProgressCase{"DailyAtMidnight", 24, 0, {0, 24}},
                      ProgressCase{"ShiftedByTheWholeHoursOfTheShift", 3, 60, {2, 5, 8, 11, 14, 17, 20, 23}},
                      ProgressCase{"ZeroWritesNoLine", 0, 0, {}},
                      ProgressCase{"NegativeWritesNoLine", -6, 0, {}}),
    [](const ::testing::TestParamInfo<ProgressCase>& p) { return std::string(p.param.what); });

// ------------------------------------------------------------ substances

TEST(SubmodelSubstances, MixingWeighsByVolume) {
  SubmodelWorld w(2, 2);
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  // The concentrations come first, then their volumes: (2 * 5 + 4 * 5) / 10 = 3, and below (2 * 1
  // + 4 * 3) / 4 = 3.5. With no volume at all the result is 0, not a division by zero.
  EXPECT_DOUBLE_EQ(b.model->MixConcentrations(2.0, 4.0, 5.0, 5.0), 3.0);
  EXPECT_DOUBLE_EQ(b.model->MixConcentrations(2.0, 4.0, 1.0, 3.0), 3.5);
  EXPECT_DOUBLE_EQ(b.model->MixConcentrations(2.0, 4.0, 0.0, 0.0), 0.0);
}

TEST(SubmodelSubstances, WithoutSubstancesNothingIsCreated) {
  SubmodelWorld w(2, 2);
  w.ControlFile("[snow_model]\n1\n60\n");
  Built b = Build(w);
  ASSERT_EQ(b.thrown, 0);
  // Starting at -1 shows that the call really reports success. Freeing must then work although
  // nothing was created.
  int error = -1;
  b.model->InitTracerGrids(error, 0, nullptr, nullptr, 200);
  EXPECT_EQ(error, 0);
  b.model->FreeTracerGrids();
  // Entry 1 holds the zone grid of the world, so 2 is still the first free one.
  EXPECT_EQ(w.pool.FirstFreeEntry(), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.dir.path()), {}), 1);  // the control file
}

// ------------------------------------------------------- solar geometry

class SubmodelSun : public ::testing::Test {
 protected:
  // The location has to be in the settings before Build; ComputeDayNightFractions takes no
  // coordinates of its own.
  Built Located(double latitude, double longitude, double referenceMeridian, int interval = 60) {
    world.settings.latitude = latitude;
    world.settings.longitude = longitude;
    world.settings.referenceMeridian = referenceMeridian;
    world.ControlFile("[snow_model]\n1\n" + std::to_string(interval) + "\n");
    return Build(world);
  }
  SubmodelWorld world{2, 2};
};

TEST_F(SubmodelSun, FaoExampleNineThroughTheSubmodel) {
  // 3 September at 20 degrees south (FAO-56, Examples 8 and 9).
  Built b = Located(-20.0, 7.0, 7.0);
  double sunrise = 0.0;
  double sunset = 0.0;
  b.model->GetSunriseSunset(3, 9, sunrise, sunset, -20.0, 7.0);
  EXPECT_NEAR(sunset - sunrise, 11.7, 0.05);
  // GetDeclination returns degrees, while the published value is in radians.
  EXPECT_NEAR(b.model->GetDeclination(3, 9) / solar::kDegreesPerRadian, 0.120, 0.005);
  // Solar noon falls at 12 - E on the clock.
  EXPECT_NEAR(0.5 * (sunrise + sunset), 12.0 - b.model->GetTimeEquation(3, 9), 1e-9);
}

TEST_F(SubmodelSun, SunriseAndSunsetShiftWithLongitude) {
  // 15 degrees west of the reference meridian everything happens an hour later.
  Built b = Located(0.0, 0.0, 15.0);
  double sunrise = 0.0;
  double sunset = 0.0;
  // At latitude 0 the day length doesn't depend on the declination, so the times follow from
  // longitude and the equation of time alone: 6 + 1 - e and 18 + 1 - e.
  b.model->GetSunriseSunset(21, 3, sunrise, sunset, 0.0, 0.0);
  const double e = b.model->GetTimeEquation(21, 3);
  EXPECT_NEAR(sunrise, 7.0 - e, 1e-9);  // x = 0 on the equator: 6 and 18 solar time
  EXPECT_NEAR(sunset, 19.0 - e, 1e-9);
}

TEST_F(SubmodelSun, NoonSunStandsSouthAtTheShiftedClockHour) {
  Built b = Located(50.0, 0.0, 15.0);
  // Solar noon on the clock is 12 - E, plus one hour for the 15 degrees west of the reference
  // meridian. The elevation is then 90 - 50 + declination.
  const double clockNoon = 12.0 - b.model->GetTimeEquation(1, 9) + 1.0;
  double azimuth = 0.0;
  double elevation = 0.0;
  // 410 degrees of latitude are reduced to 50.
  const double result = b.model->GetSunPosition(1, 9, azimuth, elevation, 410.0, 0.0, clockNoon);
  EXPECT_EQ(result, azimuth);
  EXPECT_NEAR(azimuth, solar::kPi, 1e-6);
  EXPECT_NEAR(elevation, (40.0 + b.model->GetDeclination(1, 9)) / solar::kDegreesPerRadian, 1e-6);
}

TEST_F(SubmodelSun, PolarDaySunNeverSetsInDaylightAtAll) {
  Built b = Located(80.0, 0.0, 0.0);
  double sunrise = 0.0;
  double sunset = 0.0;
  b.model->GetSunriseSunset(21, 6, sunrise, sunset, 80.0, 0.0);
  EXPECT_EQ(sunrise, 24.0);
  EXPECT_EQ(sunset, 0.0);
  for (long hour : {1L, 12L, 24L}) {
    // The step supplies the date and hour that the fractions are computed for, so it has to run
    // first.
    b.model->RunTimeStep(ModelDate{hour, 21, 6, 2000});
    EXPECT_EQ(b.model->ComputeDayNightFractions(), 0);
    EXPECT_EQ(b.model->GetDayNight().nightFraction, 0.0);
    EXPECT_EQ(b.model->GetDayNight().dayFraction, 1.0);
  }
}

// Sunrise 24 and sunset 0 are the same pair as on a polar day. The two times can't tell the cases
// apart; only the flag and the fractions do.
TEST_F(SubmodelSun, PolarNightIsNightAllDay) {
  Built b = Located(80.0, 0.0, 0.0);
  double sunrise = 0.0;
  double sunset = 0.0;
  b.model->GetSunriseSunset(21, 12, sunrise, sunset, 80.0, 0.0);
  EXPECT_EQ(sunrise, 24.0);
  EXPECT_EQ(sunset, 0.0);
  for (long hour : {1L, 12L, 24L}) {
    b.model->RunTimeStep(ModelDate{hour, 21, 12, 2000});
    EXPECT_EQ(b.model->ComputeDayNightFractions(), 1);
    EXPECT_EQ(b.model->GetDayNight().nightFraction, 1.0);
    EXPECT_EQ(b.model->GetDayNight().dayFraction, 0.0);
  }
}

// Ten degrees east with a reference of 15 puts the sun 20 minutes behind the clock, far too little
// to bring sunrise or sunset into either of these hourly steps.
TEST_F(SubmodelSun, MidLatitudeNoonIsDayAndMidnightIsNight) {
  Built b = Located(50.0, 10.0, 15.0);
  b.model->RunTimeStep(ModelDate{13, 15, 4, 2000});
  EXPECT_EQ(b.model->ComputeDayNightFractions(), 0);
  EXPECT_EQ(b.model->GetDayNight().nightFraction, 0.0);
  b.model->RunTimeStep(ModelDate{1, 15, 4, 2000});
  EXPECT_EQ(b.model->ComputeDayNightFractions(), 1);
  EXPECT_EQ(b.model->GetDayNight().nightFraction, 1.0);
}

TEST_F(SubmodelSun, StepWithoutDateReadsNoTableOutOfRange) {
  Built b = Located(50.0, 10.0, 15.0);
  b.model->RunTimeStep(ModelDate::Missing());
  // No particular flag is expected for a missing date; the call just has to return one of the two
  // valid values without using the month as a table index.
  const int flag = b.model->ComputeDayNightFractions();
  EXPECT_TRUE(flag == 0 || flag == 1);
}

// ------------------------------------------------------------ zone table

class SubmodelZones : public ::testing::Test {
 protected:
  explicit SubmodelZones(int nrows = 3, int ncols = 3) : world(nrows, ncols), soil(nrows, ncols) {}

  // The pool keeps a pointer to soil, and the name zonegrid_soilmodel is the one MakeZoneTable
  // looks for.
  void Prepare() {
    world.Register(2, "zonegrid_soilmodel", &soil, "soil.asc");
    world.ControlFile("[snow_model]\n1\n60\n");
    built = Build(world);
    ASSERT_EQ(built.thrown, 0);
  }
  // Returns -1 when nothing was thrown, otherwise the exit code. After a throw the table keeps its
  // old content, so tests look at it only behind a -1.
  int Rank(ZoneTable& table) {
    const Matrix2D* grid = nullptr;
    const int code = test::ThrownCode([&] { table = built.model->MakeZoneTable(grid); });
    if (code == -1) {
      EXPECT_EQ(grid, &soil);
    }
    return code;
  }

  SubmodelWorld world;
  Matrix2D soil;
  // Declared last and so destroyed first: the model goes before the world and the grid it was
  // built on.
  Built built;
};

TEST_F(SubmodelZones, RanksCodesWeighedByRelativeCellArea) {
  // Codes 9, 2 and 5 (one cell nodata, one fractional value rounding to 5).
  const double values[3][3] = {{9, 2, 5}, {2, -9999, 4.6}, {9, 9, 2}};
  Matrix2D area(3, 3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      soil[i][j] = values[i - 1][j - 1];
      area[i][j] = 0.5 * j;
    }
  }
  world.Register(3, "RelCellArea", &area);
  Prepare();
  ZoneTable t;
  ASSERT_EQ(Rank(t), -1);
  EXPECT_NE(world.log.console().find("ranking zones from soil.asc for snow_model\n"), std::string::npos);
  ASSERT_EQ(t.zoneCount, 3);
  EXPECT_EQ(t.highestCode, 9);
  // The map is indexed by the code itself, so the highest code 9 needs 10 entries. It gives the
  // rank in ascending order of codes, and 0 for a code that doesn't occur, such as 4.
  ASSERT_EQ(t.zoneMap.size(), 10u);
  EXPECT_EQ(t.zoneMap[2], 1);
  EXPECT_EQ(t.zoneMap[5], 2);
  EXPECT_EQ(t.zoneMap[9], 3);
  EXPECT_EQ(t.zoneMap[4], 0);
  // Weights: column j weighs 0.5 j. Code 2 at (1,2), (2,1), (3,3); code 5
  // at (1,3), (2,3); code 9 at (1,1), (3,1), (3,2).
  const double sums[4] = {0, 1.0 + 0.5 + 1.5, 1.5 + 1.5, 0.5 + 0.5 + 1.0};
  const double counts[4] = {0, 3, 2, 3};
  const double codes[4] = {0, 2, 5, 9};
  const double total = sums[1] + sums[2] + sums[3];
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(t.zones[k].code, codes[k]);
    EXPECT_DOUBLE_EQ(t.zones[k].weightedCellSum, sums[k]);
    EXPECT_DOUBLE_EQ(t.zones[k].weightedCellSum2, sums[k]);
    EXPECT_DOUBLE_EQ(t.zones[k].cellCount, counts[k]);
    EXPECT_DOUBLE_EQ(t.zones[k].share, sums[k] / total);
  }
  // Entry 0 describes the whole basin. The weights add up to 3 + 3 + 2 = 8 cells of 100 x 100, so
  // its share field holds 0.08, an area rather than a fraction.
  EXPECT_DOUBLE_EQ(t.zones[0].share, total * 100.0 * 100.0 / 1e6);
}

TEST_F(SubmodelZones, CellOutsideTheActiveSpansIsNotCounted) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) soil[i][j] = 1;
  }
  soil[2][3] = 77;  // a code the first pass never sees
  // Row 2 now ends at column 2. The code 77 behind it must be skipped in the counting too, because
  // the map is sized for the highest code seen, 1, and has no place for it; 8 of 9 cells remain.
  world.rowRange[2] = RowRange{1, 2};
  Prepare();
  ZoneTable t;
  ASSERT_EQ(Rank(t), -1);
  ASSERT_EQ(t.zoneCount, 1);
  EXPECT_EQ(t.highestCode, 1);
  EXPECT_DOUBLE_EQ(t.zones[1].cellCount, 8.0);
}

struct BadZone {
  const char* fault;
  double value;  // the value of cell (2, 2); every other cell holds 1
  int code;
  const char* message;
  friend void PrintTo(const BadZone& c, std::ostream* os) { *os << c.fault; }
};

// SubmodelZones is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SubmodelZoneFailure : public SubmodelZones, public ::testing::WithParamInterface<BadZone> {};

TEST_P(SubmodelZoneFailure, EndsTheRunWithItsCode) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) soil[i][j] = 1;
  }
  soil[2][2] = GetParam().value;
  Prepare();
  ZoneTable t;
  EXPECT_EQ(Rank(t), GetParam().code);
  EXPECT_NE(world.log.console().find(GetParam().message), std::string::npos) << world.log.console();
}

// The range is checked after rounding: 32767.5 becomes 32768 and fails. NaN compares false with
// everything, so it needs a check that doesn't rely on being below or above a limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, SubmodelZoneFailure,
    ::testing::Values(BadZone{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 3,
                              "wrong zone index in soil.asc!\n Zones have to range from 0 to 32767!"},
                      BadZone{"Infinite", std::numeric_limits<double>::infinity(), 3, "wrong zone index in soil.asc!"},
                      BadZone{"Negative", -1.0, 3, "wrong zone index in soil.asc!"},
                      BadZone{"RoundsAboveTheHighestCode", 32767.5, 3, "wrong zone index in soil.asc!"}),
    [](const ::testing::TestParamInfo<BadZone>& p) { return std::string(p.param.fault); });

// The other side of the same limit: 32767.4 rounds down to 32767, and the map needs 32768 entries
// because code 0 has one as well.
TEST_F(SubmodelZones, HighestCodeIsAccepted) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) soil[i][j] = 32767.4;
  }
  Prepare();
  ZoneTable t;
  ASSERT_EQ(Rank(t), -1);
  EXPECT_EQ(t.highestCode, 32767);
  EXPECT_EQ(t.zoneMap.size(), 32768u);
}

TEST_F(SubmodelZones, AllNodataEndsTheRun) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) soil[i][j] = -9999;
  }
  Prepare();
  ZoneTable t;
  EXPECT_EQ(Rank(t), exit_code::kAllNodata);
  EXPECT_NE(world.log.console().find("all cells in soil.asc are NODATA!"), std::string::npos);
}

// The world's own zone grid in entry 1 doesn't stand in for the missing one, and the failure comes
// from the ranking, not from Build.
TEST_F(SubmodelZones, MissingZoneGridEndsTheRun) {
  world.ControlFile("[snow_model]\n1\n60\n");
  built = Build(world);
  ZoneTable t;
  EXPECT_EQ(Rank(t), exit_code::kGridMissing);
  EXPECT_NE(world.log.console().find("zonegrid_soilmodel not found in memory"), std::string::npos);
}

TEST_F(SubmodelZones, SmallerZoneGridEndsTheRun) {
  // One row fewer than the model grid; going through all 3 model rows would read past its end.
  Matrix2D small(2, 3);
  world.Register(2, "zonegrid_soilmodel", &small, "soil.asc");
  world.ControlFile("[snow_model]\n1\n60\n");
  built = Build(world);
  ZoneTable t;
  const Matrix2D* grid = nullptr;
  EXPECT_EQ(test::ThrownCode([&] { t = built.model->MakeZoneTable(grid); }), exit_code::kGridMeasures);
  EXPECT_NE(world.log.console().find("does not cover the model grid of 3 rows and 3 columns"), std::string::npos);
}

class SubmodelManyZones : public SubmodelZones {
 protected:
  // One row with 16001 cells is just enough to give every cell its own code and pass the limit of
  // 16000 zones by one.
  SubmodelManyZones() : SubmodelZones(1, 16001) {}
  // Cell j holds code j - 1 for the first n cells, 0 in the others.
  void Codes(int n) {
    for (int j = 1; j <= 16001; ++j) soil[1][j] = j <= n ? j - 1 : 0;
  }
};

TEST_F(SubmodelManyZones, MoreThan10000SubbasinsEndTheRunAfterTheRankingLine) {
  // The codes run from 0 to 10000. Code 0 is a zone like the others, which makes 10001.
  Codes(10001);
  Prepare();
  ZoneTable t;
  EXPECT_EQ(Rank(t), exit_code::kTooManyZones);
  const std::string console = world.log.console();
  const std::size_t ranking = console.find("ranking zones from soil.asc for snow_model");
  const std::size_t fatal = console.find("too much subbasins (10001) in snow_model (max. 10000). Ende!");
  // A text that isn't found gives npos, the largest possible position, so a missing fatal line
  // would pass the comparison of the order.
  ASSERT_NE(ranking, std::string::npos);
  ASSERT_NE(fatal, std::string::npos);
  EXPECT_LT(ranking, fatal);
}

TEST_F(SubmodelManyZones, TenThousandSubbasinsAreAccepted) {
  Codes(10000);
  Prepare();
  ZoneTable t;
  ASSERT_EQ(Rank(t), -1);
  EXPECT_EQ(t.zoneCount, 10000);
  // Zone 1 is code 0. It has the first cell and the 6001 cells behind the codes, 6002 in all, as
  // the other 9999 codes take one cell each.
  EXPECT_DOUBLE_EQ(t.zones[1].cellCount, 16001.0 - 9999.0);
}

TEST_F(SubmodelManyZones, MoreThan16000ZonesEndTheRun) {
  Codes(16001);
  Prepare();
  ZoneTable t;
  EXPECT_EQ(Rank(t), exit_code::kTooManyZones);
  // This count breaks the limit of 10000 as well and the exit code is the same for both, so only
  // the text shows that the limit of 16000 is met first.
  EXPECT_NE(world.log.console().find("too much zones in soil.asc, (max. 16000!)"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
