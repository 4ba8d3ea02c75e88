/*
 * Checks how the codes in land use and soil grids are replaced by the positions of the matching
 * rows in a parameter table. The tests fill a small shared grid, run the replacement on it in
 * place, and then compare the cells, the level 4 log entries and, for unknown codes, the thrown
 * number and the fatal message. With a multilayer table the work has two stages: grid codes are
 * looked up among the multilayer rows, and the layer codes of those rows among the land use rows.
 * Tables are numbered from 1, with row 0 holding the number of entries.
 */
#include "landparams/code_checks.h"

#include <gtest/gtest.h>

#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"
#include "landparams/soiltype_class.h"
#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ThrownCode;

// The parentheses matter: with braces the string would be built from the two characters with the
// codes 71 and '-', not from 71 dashes.
const std::string kDashes(71, '-');
constexpr double kNodata = -9999.0;

// Row 0 is built with the number of codes, so the index of each later row is the position expected
// in the grid. For the codes 10, 20, 30 the table has four rows and code 20 stands at index 2.
template <class Row>
std::vector<Row> TableOf(const std::vector<int>& codes) {
  std::vector<Row> table;
  table.emplace_back(static_cast<int>(codes.size()));
  for (int code : codes) table.emplace_back(code);
  return table;
}

// Element 0 of LayerCodes holds the number of layers and the codes follow from index 1, so the
// layers 10 and 20 give {2, 10, 20}. LayerCodesAsRead is a second copy that must keep the original
// codes while LayerCodes is being changed.
multilayer_landuse_class Multilayer(int code, const std::vector<int>& layers) {
  multilayer_landuse_class row(code);
  row.LayerCount = static_cast<int>(layers.size());
  row.LayerCodes.assign(1, row.LayerCount);
  row.LayerCodes.insert(row.LayerCodes.end(), layers.begin(), layers.end());
  row.LayerCodesAsRead = row.LayerCodes;
  return row;
}

// A grid of 2 rows and 3 columns; the zone grid marks inactive cells with nodata.
class CodeChecks : public ::testing::Test {
 protected:
  // The matrix counts from 1 and the nested vectors from 0, hence the subtraction. The vectors are
  // read without a bounds check, so callers must pass two rows of at least three values.
  void Fill(Matrix2D& m, const std::vector<std::vector<double>>& rows) {
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 3; ++c) m[r][c] = rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    }
  }
  std::vector<std::vector<double>> Cells() const {
    return {{grid[1][1], grid[1][2], grid[1][3]}, {grid[2][1], grid[2][2], grid[2][3]}};
  }
  // The null pointer stands for having no multilayer table, so the grid codes are looked up
  // directly among the land use rows.
  void Landuse(const std::vector<std::vector<double>>& cells, const std::vector<int>& codes) {
    Fill(grid, cells);
    CheckLanduseCodes(f.log(), landuseGrid, TableOf<landuse_class>(codes), nullptr);
  }
  int LanduseCode(const std::vector<std::vector<double>>& cells, const std::vector<int>& codes) {
    return ThrownCode([&] { Landuse(cells, codes); });
  }

  // Both CodeGrid objects work on this one grid and zone: tests refill the matrices after
  // construction and read the results from them. The matrices must stay declared first, because
  // members are initialized in order of declaration.
  Matrix2D grid{2, 3};
  Matrix2D zone{2, 3};
  CodeGrid landuseGrid{grid, zone, 2, 3, kNodata, "lu.asc", "landuse"};
  CodeGrid soilGrid{grid, zone, 2, 3, kNodata, "soil.asc", "soil_types"};
  test::ControlFileFixture f;

  // Every cell starts as active. A test that needs inactive cells overwrites the zone grid before
  // it runs the check.
  void SetUp() override { Fill(zone, {{1, 1, 1}, {1, 1, 1}}); }
};

TEST_F(CodeChecks, CodesBecomeTablePositions) {
  Landuse({{10, 20, 30}, {30, 20, 10}}, {10, 20, 30});
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{1, 2, 3}, {3, 2, 1}}));
  EXPECT_TRUE(f.HasEntry(4, "1.: checking codes in land use grid"));
  EXPECT_TRUE(f.HasEntry(4, "2.:replacing codes in land use grid lu.asc"));
  EXPECT_TRUE(f.HasEntry(4, "10 replaced by 1 ..."));
  EXPECT_TRUE(f.HasEntry(4, "20 replaced by 2 ..."));
  EXPECT_TRUE(f.HasEntry(4, "30 replaced by 3 ..."));
}

TEST_F(CodeChecks, CodesEqualToPositionsStay) {
  Landuse({{1, 2, 3}, {3, 2, 1}}, {1, 2, 3});
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{1, 2, 3}, {3, 2, 1}}));
  EXPECT_EQ(f.Xml().find("replaced by"), std::string::npos);
}

// Code 2 has position 1 and code 1 has position 2. Replacing row by row on the changed grid would
// turn each 2 into 1 and then every 1 into 2, leaving only 2s.
TEST_F(CodeChecks, ExchangedCodesAreRecodedOnce) {
  Landuse({{1, 2, 1}, {2, 2, 1}}, {2, 1});
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{2, 1, 2}, {1, 1, 2}}));
}

TEST_F(CodeChecks, EveryValueThatPassesBecomesItsPosition) {
  // Fractional values pass by their truncated code and are recoded by it;
  // inactive cells are not checked, but recoded when their code is known.
  Fill(zone, {{1, 1, 1}, {1, kNodata, kNodata}});
  // 10.5 is looked up as 10 and 20.9 as 20. -0.5 truncates toward zero to code 0, which is row 4;
  // rounding down would look for -1 and fail. The inactive 77 is unknown and stays, while the
  // inactive 20 still becomes 2.
  Landuse({{10.5, 20.9, 30}, {-0.5, 77, 20}}, {10, 20, 30, 0});
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{1, 2, 3}, {4, 77, 2}}));
}

// A row whose code equals its own position does no recoding. With codes 1, 1 only row 2 recodes,
// which gives 2; with 2, 2 only row 1 does, which gives 1; with 7, 3, 3 row 3 is passed over and
// row 2 wins.
TEST_F(CodeChecks, WhereRowsShareACodeTheLastRecodingRowWins) {
  const struct {
    std::vector<int> codes;
    double position;
  } cases[] = {{{5, 5, 5}, 3}, {{1, 1}, 2}, {{2, 2}, 1}, {{3, 9, 3}, 1}, {{7, 3, 3}, 2}};
  for (const auto& c : cases) {
    // The shared code is the last one in each list, so the grid can be filled from there.
    const double code = c.codes.back();
    Landuse({{code, code, code}, {code, code, code}}, c.codes);
    EXPECT_EQ(grid[2][3], c.position) << testing::PrintToString(c.codes);
  }
}

TEST_F(CodeChecks, UnknownCodeNamesGridCellAndCode) {
  // 7.5 is looked up as 7, which the table lacks, yet the message shows the value as it stands in
  // the grid.
  EXPECT_EQ(LanduseCode({{10, 20, 30}, {10, 20, 7.5}}, {10, 20, 30}), 31);
  EXPECT_TRUE(f.HasFatal("\n" + kDashes + "\nland use 7.5 in grid lu.asc (landuse) at row 2, column 3\n"
                         "is not present in the land use table in the control file \n" + kDashes + "\n\n"));
  EXPECT_EQ(LanduseCode({{1, 2, 1}, {1, 1, 1}}, {}), 31);  // an empty table fails every active cell
  EXPECT_TRUE(f.HasFatal("\n" + kDashes + "\nland use 1 in grid lu.asc (landuse) at row 1, column 1\n"
                         "is not present in the land use table in the control file \n" + kDashes + "\n\n"));
}

class MultilayerCodeChecks : public CodeChecks {
 protected:
  // The rows are passed by pointer because their layer codes are rewritten. The result is -1 when
  // nothing was thrown.
  int Check(std::vector<multilayer_landuse_class>& multilayer) {
    return ThrownCode([&] { CheckLanduseCodes(f.log(), landuseGrid, landuse, &multilayer); });
  }
  const std::vector<landuse_class> landuse = TableOf<landuse_class>({10, 20, 30});
};

TEST_F(MultilayerCodeChecks, GridAndLayerCodesBecomePositions) {
  std::vector<multilayer_landuse_class> multilayer{Multilayer(2, {}), Multilayer(100, {10, 20}),
                                                   Multilayer(200, {30, -9999})};
  // The -9999 marks an unused layer. It is not looked up among the land use codes and stays as it
  // is, while the 30 before it becomes 3.
  multilayer[0].LayerCount = 0;
  Fill(zone, {{1, 1, 1}, {1, kNodata, 1}});
  Fill(grid, {{100, 200, 100}, {200, kNodata, 100}});
  EXPECT_EQ(Check(multilayer), -1);
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{1, 2, 1}, {2, kNodata, 1}}));
  EXPECT_EQ(multilayer[1].LayerCodes, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(multilayer[2].LayerCodes, (std::vector<int>{2, 3, -9999}));
  EXPECT_EQ(multilayer[1].LayerCodesAsRead, (std::vector<int>{2, 10, 20}));
  EXPECT_TRUE(f.HasEntry(4, "100 replaced by 1 ..."));
  EXPECT_TRUE(f.HasEntry(4, "Code replacement in MultiLayer-Landuse 1: changed Layer-Code #1 from 10 to 1"));
  EXPECT_TRUE(f.HasEntry(4, "Code replacement in MultiLayer-Landuse 1: changed Layer-Code #2 from 20 to 2"));
  EXPECT_TRUE(f.HasEntry(4, "Code replacement in MultiLayer-Landuse 2: changed Layer-Code #1 from 30 to 3"));
}

TEST_F(MultilayerCodeChecks, LayerCodesAreReplacedOnlyFromTheirCodesAsRead) {
  // Land-use codes 2 and 1: layer codes 1 and 2 exchange without a second replacement.
  const std::vector<landuse_class> exchanged = TableOf<landuse_class>({2, 1});
  std::vector<multilayer_landuse_class> multilayer{Multilayer(1, {}), Multilayer(1, {1, 2})};
  Fill(grid, {{1, 1, 1}, {1, 1, 1}});
  CheckLanduseCodes(f.log(), landuseGrid, exchanged, &multilayer);
  // The leading 2 is the layer count and is not recoded. Working on the changed codes instead
  // would turn 1, 2 first into 1, 1 and then into 2, 2.
  EXPECT_EQ(multilayer[1].LayerCodes, (std::vector<int>{2, 2, 1}));
}

TEST_F(MultilayerCodeChecks, UnknownCodesEndTheRun) {
  std::vector<multilayer_landuse_class> multilayer{Multilayer(2, {}), Multilayer(100, {10, 20}),
                                                   Multilayer(200, {30, 40})};
  Fill(grid, {{100, 200, 100}, {300, 100, 100}});
  // The layer code 40 is missing from the land use table as well, yet the result is 311: the grid
  // codes are checked before the layer codes.
  EXPECT_EQ(Check(multilayer), 311);
  EXPECT_TRUE(f.HasFatal("\n" + kDashes + "\nland use 300 in grid lu.asc (landuse) at row 2, column 1\n"
                         "is not present in the multilayer-landuse-table in the control file \n" + kDashes + "\n\n"));

  // The unknown 300 has to go from the grid, otherwise the run would end with 311 again and never
  // reach the layer codes.
  Fill(grid, {{100, 200, 100}, {200, 100, 100}});
  EXPECT_EQ(Check(multilayer), 312);
  EXPECT_TRUE(f.HasFatal("\n" + kDashes + "\nError: not all layer codes from landuse 200 from MultiLayer_Landuse-Table"
                         "\nare present in the landuse-table in the control file: Here, code 40 is missing.\n" +
                         kDashes + "\n\n"));

  std::vector<multilayer_landuse_class> firstUnused{Multilayer(1, {}), Multilayer(100, {-9999, 20})};
  Fill(grid, {{100, 100, 100}, {100, 100, 100}});
  EXPECT_EQ(Check(firstUnused), 312);
  EXPECT_TRUE(f.HasFatal("\n\n" + kDashes + "\nError: the first Layer code of each MultiLayer-Landuse Entry \n"
                         "must be a valid entry (not 9999 or larger):\nHere, line 1 contains -9999 as first layer "
                         "code.\n" + kDashes + "\n\n"));
}

TEST_F(CodeChecks, SoilCodesBecomePositions) {
  // 7.2 is looked up by its truncated code 7, as in the land use grids, and becomes 1.
  Fill(grid, {{3, 7, 3}, {7, 7.2, 3}});
  ReplaceSoilCodes(f.log(), soilGrid, TableOf<soiltype_class>({7, 3}));
  EXPECT_EQ(Cells(), (std::vector<std::vector<double>>{{2, 1, 2}, {1, 1, 2}}));
  EXPECT_TRUE(f.HasEntry(4, "1.: checking soil type codes"));
  EXPECT_TRUE(f.HasEntry(4, "2.:replacing soil type codes soil.asc"));
  EXPECT_TRUE(f.HasEntry(4, "7 replaced by 1 ..."));
  EXPECT_TRUE(f.HasEntry(4, "3 replaced by 2 ..."));
}

TEST_F(CodeChecks, UnknownSoilCodeNamesGridCellAndCode) {
  // The unknown code sits in the last cell, so the check has to go through the whole grid. The
  // thrown number is 32, where land use grids give 31.
  Fill(grid, {{3, 7, 3}, {7, 3, 12}});
  EXPECT_EQ(ThrownCode([&] { ReplaceSoilCodes(f.log(), soilGrid, TableOf<soiltype_class>({7, 3})); }), 32);
  EXPECT_TRUE(f.HasFatal("\n" + kDashes + "\nsoil type 12 in grid soil.asc (soil_types) at row 2, column 3\n"
                         "is not present in the control file \n" + kDashes + "\n\n"));
}

}  // namespace
}  // namespace zentrova
