/*
 * Feeds zone grids, as text or binary, to the start-up and checks the zone table, the column range
 * of each row and the header values it keeps, or the error code and console message it ends with.
 * Zones builds a grid in memory, Rank writes it over the basin's zone file and runs the start-up
 * as far as the ranking step, and the tests read the results through the fixture's accessors.
 * These accessors dereference pointers, so a test asserts a return code of 0 before using them.
 * Faulty files stand in one table whose rows each run as a test of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "settings_world.h"

namespace zentrova {
namespace {

using test::Basin;
using test::GridText;
using test::MinimalControl;
using test::SettingsRun;

constexpr double kNodata = -9999.0;
constexpr int kRankingStep = 7;

// A zone grid of the given rows (row 1 first) with 100 m cells.
GridText Zones(const std::vector<std::vector<double>>& rows, double cellsize = 100.0) {
  // The corner values 1000 and 2000 are fixed because tests below search the header text for
  // exactly these numbers. The column count comes from the first row, so at least one row must be
  // given.
  GridText g;
  g.nrows = static_cast<int>(rows.size());
  g.ncols = static_cast<int>(rows[0].size());
  g.xll = 1000.0;
  g.yll = 2000.0;
  g.cellsize = cellsize;
  g.rows = rows;
  return g;
}

class ZoneGrid : public testing::Test {
 protected:
  // Start-up up to the zone table with the zone grid file text given.
  int Rank(const std::string& zoneFile) {
    // Overwriting the file on every call lets one test rank several grids in turn with the same
    // basin.
    test::WriteFile(basin.zones(), zoneFile);
    return run.Start(basin.Write(MinimalControl(basin.zones(), basin.dem())), kRankingStep);
  }
  const ZoneTable& zones() { return *run.settings().GetDefaultParameters().zoneTable; }
  const std::vector<RowRange>& ranges() { return *run.settings().GetDefaultParameters().rowRange; }
  bool Logged(const std::string& text) { return run.console().find(text) != std::string::npos; }

  Basin basin;
  SettingsRun run;
};

TEST_F(ZoneGrid, ZonesInAscendingOrderOfTheirCodes) {
  ASSERT_EQ(Rank(Zones({{9, 2, 5}, {5, 5, 9}}).str()), 0) << run.console();
  EXPECT_EQ(zones().zoneCount, 3);
  // The map is indexed by zone code and ends at the highest code, here 9. Codes 2, 5 and 9 get
  // positions 1, 2 and 3, and codes absent from the grid map to 0. Position 0 is therefore no
  // zone, and the zones are counted from 1.
  EXPECT_EQ(zones().zoneMap, (std::vector<int>{0, 0, 1, 0, 0, 2, 0, 0, 0, 3}));
  EXPECT_EQ(zones().zones[1].code, 2.0);
  EXPECT_EQ(zones().zones[2].code, 5.0);
  EXPECT_EQ(zones().zones[2].cellCount, 3.0);
  EXPECT_EQ(zones().zones[3].code, 9.0);
  EXPECT_TRUE(Logged("ranking zones from " + basin.zones() + " for defaults"));
}

TEST_F(ZoneGrid, RowRangesAndCodeZero) {
  ASSERT_EQ(Rank(Zones({{kNodata, kNodata, kNodata, kNodata, kNodata, kNodata, kNodata},
                        {kNodata, kNodata, 0, kNodata, kNodata, kNodata, 32767}})
                     .str()),
            0)
      << run.console();
  // A row without any zone cell gets the range 0 to -1, so a loop from first to last does not run
  // at all.
  EXPECT_EQ(ranges()[1].first, 0);
  EXPECT_EQ(ranges()[1].last, -1);
  // Row 2 has its outermost valid cells in columns 3 and 7. The nodata cells between them stay
  // inside the range, so code that walks it must still check each cell.
  EXPECT_EQ(ranges()[2].first, 3);
  EXPECT_EQ(ranges()[2].last, 7);
  EXPECT_EQ(zones().zoneCount, 2);
  EXPECT_EQ(zones().zoneMap[0], 1);  // code 0 is an ordinary zone
  EXPECT_EQ(zones().highestCode, 32767);
}

TEST_F(ZoneGrid, TotalAreaInSquareKilometres) {
  // 200 x 200 cells of 25 m x 25 m give 25,000,000 m2, or 25 km2. Entry 0 of the zones holds this
  // total in its share field, while the entries from 1 on hold fractions of the area. Code 4 fills
  // one row, 200 of 40000 cells, which makes 0.005.
  std::vector<std::vector<double>> rows(200, std::vector<double>(200, 1.0));
  for (int j = 0; j < 200; ++j) rows[0][static_cast<std::size_t>(j)] = 4.0;
  ASSERT_EQ(Rank(Zones(rows, 25.0).str()), 0) << run.console();
  EXPECT_DOUBLE_EQ(zones().zones[0].share, 25.0);
  EXPECT_DOUBLE_EQ(zones().zones[1].share + zones().zones[2].share, 1.0);
  EXPECT_DOUBLE_EQ(zones().zones[2].share, 200.0 / 40000.0);
}

TEST_F(ZoneGrid, SixteenThousandZonesAreAccepted) {
  // Codes 0 to 15999 make exactly 16000 distinct zones, the most that is accepted. Adding code
  // 16000 makes one zone too many and ends the start-up with code 4.
  std::vector<double> codes(16000);
  for (std::size_t j = 0; j < codes.size(); ++j) codes[j] = static_cast<double>(j);
  ASSERT_EQ(Rank(Zones({codes}).str()), 0);
  EXPECT_EQ(zones().zoneCount, 16000);
  codes.push_back(16000);
  EXPECT_EQ(Rank(Zones({codes}).str()), 4);
  EXPECT_TRUE(Logged("too much zones in " + basin.zones() + ", (max. 16000)!"));
}

TEST_F(ZoneGrid, CentreHeaderBecomesTheCorner) {
  std::string text = Zones({{1, 1}, {1, 1}}).str();
  // Half a cell of 100 m is taken off the centre: 1050 - 50 = 1000 and 2050 - 50 = 2000. The
  // second key is in capitals to show that the case of the centre keys may vary.
  text.replace(text.find("xllcorner\t1000"), 14, "xllcenter\t1050");
  text.replace(text.find("yllcorner\t2000"), 14, "YLLCENTER\t2050");
  ASSERT_EQ(Rank(text), 0) << run.console();
  const DefaultParameters p = run.settings().GetDefaultParameters();
  EXPECT_EQ(p.xllcorner, 1000.0);
  EXPECT_EQ(p.yllcorner, 2000.0);
}

TEST_F(ZoneGrid, CentreHeaderAgreesWithCornerGrids) {
  // Zone grid and elevation model describe the same cells, one by the
  // centre and one by the corner of the lower-left cell.
  std::string text = test::BasinZones().str();
  // The centre value put in below lies 250 m from this corner. The run takes the converted corner
  // through the complete start-up, including the elevation model, and the value handed over must
  // again be the corner.
  const std::string corner = "xllcorner\t283500";
  text.replace(text.find(corner), corner.size(), "xllcenter\t283750");
  test::WriteFile(basin.zones(), text);
  ASSERT_EQ(run.Run(basin.Write(MinimalControl(basin.zones(), basin.dem()))), 0) << run.console();
  EXPECT_EQ(run.handOver.xllcorner, 283500.0);
}

TEST_F(ZoneGrid, BinaryDoubleAndFloatGrids) {
  // The same grid is read at both value widths. Row 1 ends in nodata, so its range must stop at
  // column 2 although the grid has 3 columns.
  const GridText g = Zones({{1, 2, kNodata}, {3, 3, 3}});
  for (bool useFloat : {false, true}) {
    ASSERT_EQ(Rank(g.binary(useFloat)), 0) << run.console();
    EXPECT_EQ(zones().zoneCount, 3);
    EXPECT_EQ(ranges()[1].last, 2);
    EXPECT_EQ(run.settings().GetDefaultParameters().ncols, 3);
  }
}

struct BadZoneGrid {
  const char* name;
  std::string file;
  int code;
  std::string message;  // followed by the file's name
};

// Derives each faulty file from one good 2 x 2 grid with a single change, so that the expected
// message can only come from that change.
std::vector<BadZoneGrid> BadZoneGrids() {
  const GridText good = Zones({{1, 2}, {3, kNodata}});
  std::string capitals = good.str();
  capitals.replace(0, 5, "NCOLS");
  GridText otherNodata = good;
  otherNodata.nodata = -9998;
  GridText cellNotANumber = good;
  cellNotANumber.cellsize = std::numeric_limits<double>::quiet_NaN();
  GridText notANumber = good;
  notANumber.rows[0][0] = std::numeric_limits<double>::quiet_NaN();
  // Dropping 4 bytes removes one float and dropping 8 removes one double, so the last row is one
  // value short in each file.
  std::string shortFloat = good.binary(true);
  shortFloat.resize(shortFloat.size() - 4);
  std::string shortDouble = good.binary(false);
  shortDouble.resize(shortDouble.size() - 8);
  // Replaces the first occurrence of a piece of the good text. A piece that does not occur makes
  // replace throw std::out_of_range, so a changed text layout shows up at once.
  const auto header = [&](const std::string& from, const std::string& to) {
    std::string text = good.str();
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The expected code tells the stages apart: 22 for a file that cannot be recognised or read, 3
  // for a number outside the range of zone codes, 7 for a grid without a zone. A code that is not
  // a number counts as a read error, not as an invalid code. The huge row count passes the header
  // check and fails only when the rows are read.
  return {
      {"CapitalHeaderIsNoText", capitals, 22, "could not recognise file format (ascii, double or double) for "},
      {"BinaryNodataNotMinus9999", otherNodata.binary(false), 22,
       "could not recognise file format (ascii, double or double) for "},
      {"HeaderValueMissing", header("cellsize\t100", "cellsize\tbig"), 22, "error reading "},
      {"NoColumns", header("ncols\t2", "ncols\t0"), 22, "invalid header in zone grid "},
      {"NegativeRows", header("nrows\t2", "nrows\t-2"), 22, "invalid header in zone grid "},
      {"ZeroCellSize", header("cellsize\t100", "cellsize\t0"), 22, "invalid header in zone grid "},
      {"BinaryCellSizeNotANumber", cellNotANumber.binary(false), 22, "invalid header in zone grid "},
      {"InfiniteCorner", header("xllcorner\t1000", "xllcorner\tinf"), 22, "error reading "},
      {"HugeGridInATinyFile", header("nrows\t2", "nrows\t2000000000"), 22, "error reading grid "},
      {"TextRowShort", header("\t-9999\n", "\n"), 22, "error reading grid "},
      {"DoubleRowShort", shortDouble, 22, "error reading grid "},
      {"FloatRowShort", shortFloat, 22, "error reading double grid "},
      {"NegativeCode", header("\t-9999\n", "\t-1\n"), 3, "invalid zone code in "},
      {"CodeAbove32767", header("\t-9999\n", "\t32768\n"), 3, "invalid zone code in "},
      {"CodeNotANumber", notANumber.binary(false), 22, "error reading zone grid "},
      {"AllNodata", Zones({{kNodata, kNodata}}).str(), 7, "all cells in the zone grid "},
  };
}

class BadZoneGridFile : public ZoneGrid, public testing::WithParamInterface<BadZoneGrid> {};

TEST_P(BadZoneGridFile, EndsNamingTheFile) {
  EXPECT_EQ(Rank(GetParam().file), GetParam().code);
  // The file name must follow the message directly, since both are searched for as one string.
  EXPECT_TRUE(Logged(GetParam().message + basin.zones())) << run.console();
}

INSTANTIATE_TEST_SUITE_P(Files, BadZoneGridFile, testing::ValuesIn(BadZoneGrids()),
                         [](const testing::TestParamInfo<BadZoneGrid>& c) { return c.param.name; });

TEST_F(ZoneGrid, MissingFileIsNamed) {
  // Start is called directly here because Rank would write the file again. A missing file ends
  // with 21, unlike the 22 of an unreadable one.
  test::WriteFile(basin.zones(), "");
  std::filesystem::remove(basin.zones());
  EXPECT_EQ(run.Start(basin.Write(MinimalControl(basin.zones(), basin.dem())), kRankingStep), 21);
  EXPECT_TRUE(Logged("error opening " + basin.zones()));
}

TEST_F(ZoneGrid, RelativeNameIsTakenFromTheInputDirectory) {
  test::ControlText control = MinimalControl("zones.asc", basin.dem());
  // The control file names the grid without a directory. Finding the basin's two zones shows that
  // the name was completed with the directory set here.
  control.Set("[output_interval]", "1\n0\n0\n60\nInitialStateDirectory = " + basin.dir.path() + "/\n\n");
  ASSERT_EQ(run.Start(basin.Write(control), kRankingStep), 0) << run.console();
  EXPECT_EQ(zones().zoneCount, 2);
}

}  // namespace
}  // namespace zentrova
