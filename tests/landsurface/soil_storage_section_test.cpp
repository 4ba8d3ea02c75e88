// The section "[soil_model]" of the storage content file: written at the
// end of a run, read back by a warm start, and the bad sections it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "core/exit_codes.h"
#include "landsurface/soil_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::SoilControl;
using test::SoilWorld;
using test::SubbasinRow;

ModelDate Step(int k) { return ModelDate{k % 24, 1 + k / 24, 1, 2000}; }

// Two subbasins (codes 3 and 7) with travel times of up to three steps.
struct StoredWorld {
  explicit StoredWorld(const std::vector<double>& zones = {3, 3, 7, 7}) : world(2, 2, zones), flowTimes(world.Uniform(0.0)) {
    flowTimes[1][2] = 4000.0;
    flowTimes[2][1] = 9000.0;
    world.Add("flow_times", flowTimes);
    control.codes = {3, 7};
    control.rows.assign(2, SubbasinRow{});
    control.rows[1].m = 0.05;
    control.rows[0].Pgrenz = 0.5;
    control.rows[1].SHmax = 2.0;
  }
  SoilWorld world;
  Matrix2D flowTimes;
  SoilControl control;
};

// Runs a model for a number of steps with rain and releases it, which
// writes the section.
void RunAndRelease(StoredWorld& s, int steps) {
  test::Built<infiltrationsmodellklasse> b = s.world.Build(s.control);
  ASSERT_EQ(b.thrown, 0) << s.world.w.log.console();
  b.model->SetInitialized(1);
  for (int k = 1; k <= steps; ++k) {
    s.world.SetEverywhere(s.world.precipitation, 3.0 * (k % 3));
    b.model->RunTimeStep(Step(k));
  }
  b.model->ReleaseModule();
}

TEST(SoilStorageSection, WrittenAsTheFormatSays) {
  StoredWorld s;
  RunAndRelease(s, 2);
  const std::string text = test::ReadFile(s.world.File("storage.ftz"));
  EXPECT_EQ(text.rfind("[soil_model]\n2 (number of subasins)\n3\t7\t(code)\n30\t50\t(m:\trecession constant)\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("0.5\t5\t(Pgrenz:\tthreshold precipitation intensity for starting macropore flow)\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n1 2 (zone 1 and maxzeit)\n"), std::string::npos);
  EXPECT_NE(text.find("\n2 3 (zone 2 and maxzeit)\n"), std::string::npos);
  EXPECT_NE(text.find(" 1.000000 0.500000 2.000000 (zoneFZT.n/.sx/.zonenwert/.rel/.RelCellSum)\n"), std::string::npos);
  // The outflows of the delayed base flow storages follow every zone.
  EXPECT_NE(text.find(" (QD[2])\n0 (QBB[1])\n0 (QBB[2])\n\n"), std::string::npos) << text;
}

// With a delayed base flow of its own.
void WithDelayedBaseFlow(SoilControl& control) {
  for (SubbasinRow& row : control.rows) {
    row.alpha = 0.05;
    row.QBBini = 0.2;
  }
}

TEST(SoilStorageSection, AWarmStartRestoresTheZonesQDAndQBB) {
  StoredWorld s;
  WithDelayedBaseFlow(s.control);
  test::Built<infiltrationsmodellklasse> first = s.world.Build(s.control);
  ASSERT_EQ(first.thrown, 0);
  first.model->SetInitialized(1);
  for (int k = 1; k <= 3; ++k) {
    s.world.SetEverywhere(s.world.precipitation, 4.0);
    first.model->RunTimeStep(Step(k));
  }
  const FlowTravelTimeZones written = first.model->GetTravelTimeZones();
  const std::vector<SubbasinSoilState> states = first.model->GetSubbasinStates();
  first.model->ReleaseModule();

  StoredWorld t;
  t.control.readFlag = 2;
  WithDelayedBaseFlow(t.control);
  test::WriteFile(t.world.File("storage.ftz"), test::ReadFile(s.world.File("storage.ftz")));
  test::Built<infiltrationsmodellklasse> second = t.world.Build(t.control);
  ASSERT_EQ(second.thrown, 0) << t.world.w.log.console();
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NEAR(second.model->GetSubbasinStates()[static_cast<std::size_t>(i)].QD,
                states[static_cast<std::size_t>(i)].QD, 5e-7);
    // Stored with all its digits, not QBBini.
    EXPECT_GT(std::fabs(states[static_cast<std::size_t>(i)].QBB - 0.2), 1e-3);
    EXPECT_EQ(second.model->GetSubbasinStates()[static_cast<std::size_t>(i)].QBB,
              states[static_cast<std::size_t>(i)].QBB);
    const std::vector<zoneFZT>& a = written.Records(i);
    const std::vector<zoneFZT>& b = second.model->GetTravelTimeZones().Records(i);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 1; k < a.size(); ++k) {
      EXPECT_NEAR(b[k].n, a[k].n, 5e-7);
      EXPECT_NEAR(b[k].sx, a[k].sx, 5e-7);
      EXPECT_NEAR(b[k].zonenwert, a[k].zonenwert, 5e-7);
      EXPECT_NEAR(b[k].rel, a[k].rel, 5e-7);
      EXPECT_NEAR(b[k].RelCellSum, a[k].RelCellSum, 5e-7);
    }
  }
}

// A section written before the delayed base flow was stored (it ends with
// the last QD) starts the delayed base flow from QBBini, as it always did.
TEST(SoilStorageSection, ASectionWithoutTheDelayedBaseFlowStartsItFromQBBini) {
  StoredWorld s;
  WithDelayedBaseFlow(s.control);
  RunAndRelease(s, 3);
  std::string text = test::ReadFile(s.world.File("storage.ftz"));
  const std::size_t first = text.find("\n", text.find(" (QD[2])")) + 1;
  const std::size_t end = text.find("\n\n", first);
  ASSERT_NE(text.find("(QBB[1])", first), std::string::npos);
  text.erase(first, end - first + 1);
  ASSERT_EQ(text.find("QBB"), std::string::npos);
  StoredWorld t;
  t.control.readFlag = 2;
  WithDelayedBaseFlow(t.control);
  test::WriteFile(t.world.File("storage.ftz"), text);
  const test::Built<infiltrationsmodellklasse> second = t.world.Build(t.control);
  ASSERT_EQ(second.thrown, 0) << t.world.w.log.console();
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(second.model->GetSubbasinStates()[static_cast<std::size_t>(i)].QBB, 0.2);
}

// The six state grids and the storage content file of a run of two steps,
// written at its end and copied into the directory of the world t.
void CopyEndStateOfARun(StoredWorld& t, Matrix2D* interflowStorageAtTheEnd = nullptr) {
  StoredWorld s;
  s.control.gridCodes = {3, 3, 3, 3, 3, 3, 0, 0};  // written at the end of the run
  test::Built<infiltrationsmodellklasse> first = s.world.Build(s.control);
  ASSERT_EQ(first.thrown, 0);
  first.model->SetInitialized(1);
  first.model->SetEndDate(2000, 1, 1, 2);
  for (int k = 1; k <= 2; ++k) {
    s.world.SetEverywhere(s.world.precipitation, 6.0);
    first.model->RunTimeStep(Step(k));
  }
  if (interflowStorageAtTheEnd != nullptr) *interflowStorageAtTheEnd = *test::PoolGrid(s.world, "interflow_storage");
  first.model->ReleaseModule();
  for (const char* f : {"sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc", "storage.ftz"}) {
    ASSERT_TRUE(test::FileExists(s.world.File(f))) << f;
    test::WriteFile(t.world.File(f), test::ReadFile(s.world.File(f)));
  }
  t.control.gridCodes = s.control.gridCodes;
}

// Read flag 1 also reads the six state grids; the deficit is redistributed
// around the mean of the file's values.
TEST(SoilStorageSection, ReadFlagOneReadsTheStateGrids) {
  StoredWorld t;
  Matrix2D sif;
  CopyEndStateOfARun(t, &sif);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  t.control.readFlag = 1;
  test::Built<infiltrationsmodellklasse> second = t.world.Build(t.control);
  ASSERT_EQ(second.thrown, 0) << t.world.w.log.console();
  const Matrix2D& read = *test::PoolGrid(t.world, "interflow_storage");
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(read[i][j], sif[i][j], 1e-4);
  }
}

// A 2 x 2 text grid of the worlds' geometry, row by row.
std::string TextGrid(const std::array<double, 4>& values) {
  std::ostringstream text;
  text << "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n"
       << values[0] << " " << values[1] << "\n" << values[2] << " " << values[3] << "\n";
  return text.str();
}

// The root zone an earlier run left, beside its state grids: the capacity
// of the root zone and the root depth of its layer, as "<file>_End" of the
// world's "available_soil_moisture.asc" and "root_depth1.asc". A cell
// without a value (nodata) has no root zone.
constexpr std::array<double, 4> kStoredCapacity{60.0, 0.0, -9999.0, 80.0};
constexpr std::array<double, 4> kStoredRootDepth{0.3, 0.0, -9999.0, 0.4};

struct StoredRootZoneCase {
  const char* name;
  bool capacityFile;
  bool rootDepthFile;
  int readFlag;
  bool read;  // the stored root zone replaces the one the world derived (100 mm, 0.5 m)
};

void PrintTo(const StoredRootZoneCase& c, std::ostream* os) { *os << c.name; }

class StoredRootZone : public testing::TestWithParam<StoredRootZoneCase> {};

TEST_P(StoredRootZone, ReplacesTheDerivedOneOnlyWhole) {
  const StoredRootZoneCase& c = GetParam();
  StoredWorld t;
  CopyEndStateOfARun(t);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  if (c.capacityFile) test::WriteFile(t.world.File("available_soil_moisture.asc_End"), TextGrid(kStoredCapacity));
  if (c.rootDepthFile) test::WriteFile(t.world.File("root_depth1.asc_End"), TextGrid(kStoredRootDepth));
  t.control.readFlag = c.readFlag;
  const test::Built<infiltrationsmodellklasse> b = t.world.Build(t.control);
  ASSERT_EQ(b.thrown, 0) << t.world.w.log.console();
  EXPECT_EQ(b.model->RootZoneStored(), c.read);
  for (int k = 0; k < 4; ++k) {
    const int i = 1 + k / 2, j = 1 + k % 2;
    EXPECT_EQ(t.world.nfk[i][j], c.read ? kStoredCapacity[static_cast<std::size_t>(k)] : 100.0) << k;
    EXPECT_EQ(t.world.rootDepth[i][j], c.read ? kStoredRootDepth[static_cast<std::size_t>(k)] : 0.5) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SoilStorageSection, StoredRootZone,
    testing::Values(StoredRootZoneCase{"BothFiles", true, true, 1, true},
                    // Files of a run that wrote only the capacity, or none: the root zone starts as derived.
                    StoredRootZoneCase{"CapacityOnly", true, false, 1, false},
                    StoredRootZoneCase{"RootDepthOnly", false, true, 1, false},
                    StoredRootZoneCase{"NoFile", false, false, 1, false},
                    // Without the state grids the relative soil moisture is not the stored one either.
                    StoredRootZoneCase{"SectionOnly", true, true, 2, false}),
    [](const testing::TestParamInfo<StoredRootZoneCase>& p) { return p.param.name; });

// A stored capacity or root depth below 0 is no state a run leaves (22).
TEST(SoilStorageSection, ANegativeStoredRootZoneEndsTheWarmStart) {
  for (const std::string grid : {"available_soil_moisture", "root_depth1"}) {
    SCOPED_TRACE(grid);
    StoredWorld t;
    CopyEndStateOfARun(t);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    test::WriteFile(t.world.File("available_soil_moisture.asc_End"), TextGrid(kStoredCapacity));
    test::WriteFile(t.world.File("root_depth1.asc_End"), TextGrid(kStoredRootDepth));
    test::WriteFile(t.world.File(grid + ".asc_End"), TextGrid({1.0, 1.0, -0.5, 1.0}));
    t.control.readFlag = 1;
    const test::Built<infiltrationsmodellklasse> b = t.world.Build(t.control);
    EXPECT_EQ(b.thrown, exit_code::kGridRead);
    const std::vector<std::string> fatal = EntriesOfLevel(t.world.w.log, 0);
    ASSERT_FALSE(fatal.empty());
    EXPECT_NE(fatal.back().find("error in the state grid " + grid + " read from " + t.world.File(grid + ".asc_End") +
                                ": the value at row 2, col 1 must be 0 or more or nodata (read: -0.5)"),
              std::string::npos)
        << fatal.back();
  }
}

// A stored section, changed by a replacement, read by the control file of
// the world; the code it ends with and a piece of its FATAL entry.
struct BadStorage {
  const char* name;
  const char* replace;  // "" : the file is replaced by `with`
  const char* with;     // "<cut>": the file ends before the replaced text
  int subbasins;  // of the reading control file
  int code;
  const char* message;
};

void PrintTo(const BadStorage& c, std::ostream* os) { *os << c.name; }

class SoilStorageError : public testing::TestWithParam<BadStorage> {};

TEST_P(SoilStorageError, EndsTheWarmStart) {
  const BadStorage& c = GetParam();
  StoredWorld s;
  RunAndRelease(s, 2);
  std::string text = test::ReadFile(s.world.File("storage.ftz"));
  if (*c.replace == '\0') {
    text = c.with;
  } else {
    const std::size_t at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos) << text;
    const bool cut = std::string(c.with) == "<cut>";
    text = text.substr(0, at) + (cut ? "" : c.with + text.substr(at + std::string(c.replace).size()));
  }
  StoredWorld t(c.subbasins == 2 ? std::vector<double>{3, 3, 7, 7} : std::vector<double>{3, 3, 7, 9});
  SoilWorld& world = t.world;
  if (c.subbasins == 3) world.SetEverywhere(t.flowTimes, 0.0);
  SoilControl control = s.control;
  control.readFlag = 2;
  if (c.subbasins == 3) {
    control.codes = {3, 7, 9};
    control.rows.push_back(SubbasinRow{});
  }
  if (std::string(c.name) == "MissingFile") {
    control.storage = "absent.ftz";
  } else {
    test::WriteFile(world.File("storage.ftz"), text);
  }
  const test::Built<infiltrationsmodellklasse> b = world.Build(control);
  EXPECT_EQ(b.thrown, c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(world.w.log, 0);
  ASSERT_FALSE(fatal.empty());
  EXPECT_NE(fatal.back().find(c.message), std::string::npos) << fatal.back();
}

INSTANTIATE_TEST_SUITE_P(
    SoilStorageSection, SoilStorageError,
    testing::Values(
        BadStorage{"MissingFile", "", "", 2, exit_code::kStorageOpen, "error opening storage content file "},
        BadStorage{"NoSoilSection", "", "[routing_model]\n1\n[snow_model]\n0\n", 2, exit_code::kStorageContent,
                   "error locking for the section soil_model in "},
        BadStorage{"OneSubbasinMore", "[soil_model]", "[soil_model]", 3, exit_code::kStorageContent,
                   "reading number of subbasins:;value in actual control is:   3;but value in storage file is: "
                   "2;Zentrova throws..."},
        BadStorage{"OtherCode", "3\t7\t(code)", "3\t8\t(code)", 2, exit_code::kStorageContent,
                   "reading subbasin code:;value in actual control is:   7;but value in storage file is: 8"},
        BadStorage{"ParameterDiffers", "30\t50\t(m:", "30\t50.01\t(m:", 2, exit_code::kStorageContent,
                   "reading m:;value in actual control is:   50;but value in storage file is: 50.01"},
        BadStorage{"StoredZeroCurrentNot", "20\t2\t(SD_QI_lim", "20\t0\t(SD_QI_lim", 2, exit_code::kStorageContent,
                   "reading SD_QI_lim:"},
        BadStorage{"OtherMaxzeit", "2 3 (zone 2", "2 4 (zone 2", 2, exit_code::kStorageContent,
                   "reading maxzeit of actual subbasin:;value in actual control is:   3;but value in storage file "
                   "is: 4"},
        BadStorage{"UnreadableNumber", " (QD[1])", "x (QD[1])", 2, exit_code::kStorageContent,
                   "error reading QD[1] in the storage content file "},
        BadStorage{"FieldMissing", "(zone 1 and maxzeit)\n", "(zone 1 and maxzeit)\nx ", 2,
                   exit_code::kStorageContent,
                   "reading number of fields for zonal statistics QD:;value in actual control is:   5;but value in "
                   "storage file is: 0"},
        BadStorage{"Truncated", "2 3 (zone 2", "<cut>", 2, exit_code::kStorageContent,
                   "error reading actual zone in the storage content file "},
        // Every number finite; no stored weight, count or water below 0.
        BadStorage{"NonFiniteParameter", "30\t50\t(m:", "30\tnan\t(m:", 2, exit_code::kStorageContent,
                   "error reading m in the storage content file "},
        BadStorage{"InfiniteZoneValue", "(zone 1 and maxzeit)\n", "(zone 1 and maxzeit)\ninf ", 2,
                   exit_code::kStorageContent, "section [soil_model], line 16: &quot;inf&quot; is not a finite number"},
        BadStorage{"NegativeZoneWeight", "(zone 1 and maxzeit)\n", "(zone 1 and maxzeit)\n-1 ", 2,
                   exit_code::kStorageContent,
                   "error reading zoneFZT.n of zone 1 of subbasin 1 in the storage content file "},
        BadStorage{"NegativeDelayedBaseFlow", "\n0 (QBB[1])", "\n-0.1 (QBB[1])", 2, exit_code::kStorageContent,
                   "error reading QBB[1] in the storage content file "},
        BadStorage{"ShareAboveOne", "(zone 1 and maxzeit)\n", "(zone 1 and maxzeit)\n1 0 1 1.5 1 (z)\n", 2,
                   exit_code::kStorageContent, "zoneFZT.rel of zone 1 of subbasin 1"}),
    [](const testing::TestParamInfo<BadStorage>& p) { return p.param.name; });

// 500 stored against 500.004 is within the stored precision; 500.01 not.
TEST(SoilStorageSection, ParametersMatchWithinTheStoredPrecision) {
  for (const auto& [current, code] : {std::pair{0.500004, 0}, std::pair{0.50001, exit_code::kStorageContent}}) {
    StoredWorld s;
    s.control.rows[0].m = 0.5;
    RunAndRelease(s, 1);
    StoredWorld t;
    t.control.rows[0].m = current;
    t.control.readFlag = 2;
    test::WriteFile(t.world.File("storage.ftz"), test::ReadFile(s.world.File("storage.ftz")));
    const test::Built<infiltrationsmodellklasse> b = t.world.Build(t.control);
    EXPECT_EQ(b.thrown, code) << current;
  }
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

// Rain of a step of the warm-start runs (mm per step).
double Rain(int k) { return k % 5 == 0 ? 6.0 : (k % 3 == 0 ? 1.5 : 0.0); }

// N steps, then N steps more from the storage section and the state grids
// (read flag 1), against 2N continuous steps. The section does not hold the
// mean deficit and QB: the continued run starts from the mean of the
// deficit grid and QB from it, which differ from the continuous run's only
// by the six significant digits of the text grids.
TEST(SoilWarmStart, ContinuedRunStaysCloseToTheContinuousOne) {
  const int n = 12;
  std::vector<double> continuous, continued;
  {
    StoredWorld a;
    WithDelayedBaseFlow(a.control);
    test::Built<infiltrationsmodellklasse> b = a.world.Build(a.control);
    ASSERT_EQ(b.thrown, 0);
    for (int k = 1; k <= 2 * n; ++k) {
      a.world.SetEverywhere(a.world.precipitation, Rain(k));
      b.model->RunTimeStep(Step(k));
      continuous.push_back((*b.model->GetSubbasinRunoff())[0][1] + (*b.model->GetSubbasinRunoff())[0][2]);
    }
  }
  StoredWorld first;
  first.control.gridCodes = {3, 3, 3, 3, 3, 3, 0, 0};
  WithDelayedBaseFlow(first.control);
  test::Built<infiltrationsmodellklasse> b1 = first.world.Build(first.control);
  ASSERT_EQ(b1.thrown, 0);
  b1.model->SetInitialized(1);
  b1.model->SetEndDate(Step(n).year, Step(n).month, Step(n).day, Step(n).hour);
  for (int k = 1; k <= n; ++k) {
    first.world.SetEverywhere(first.world.precipitation, Rain(k));
    b1.model->RunTimeStep(Step(k));
  }
  b1.model->ReleaseModule();

  StoredWorld second;
  second.control.readFlag = 1;
  WithDelayedBaseFlow(second.control);
  for (const char* f : {"sd.asc", "suz.asc", "sif.asc", "sbia.asc", "nfkia.asc", "ssp.asc", "storage.ftz"}) {
    test::WriteFile(second.world.File(f), test::ReadFile(first.world.File(f)));
  }
  second.world.soilStorage = first.world.soilStorage;  // a standard grid, carried by the user's files
  test::Built<infiltrationsmodellklasse> b2 = second.world.Build(second.control);
  ASSERT_EQ(b2.thrown, 0) << second.world.w.log.console();
  double largest = 0.0, sum = 0.0;
  for (int k = n + 1; k <= 2 * n; ++k) {
    second.world.SetEverywhere(second.world.precipitation, Rain(k));
    b2.model->RunTimeStep(Step(k));
    const double q = (*b2.model->GetSubbasinRunoff())[0][1] + (*b2.model->GetSubbasinRunoff())[0][2];
    largest = std::max(largest, std::fabs(q - continuous[static_cast<std::size_t>(k - 1)]));
    sum += continuous[static_cast<std::size_t>(k - 1)];
  }
  const double relative = largest / (sum / n);
  RecordProperty("largest_difference_mm", std::to_string(largest));
  RecordProperty("relative_to_mean_runoff", std::to_string(relative));
  EXPECT_LT(relative, 1e-6);  // measured 1.8e-8
}

}  // namespace
}  // namespace zentrova
