/*
 * Checks how ReadMultiLayerLanduseTable turns the [multilayer_landuse] section of a control file
 * into a table, and how it refuses a bad one. A test opens a small control file through
 * ControlFileFixture, reads it and looks at the returned entries or at the log. Entry 0 of the
 * table carries the number of rows as its Code, and the land use types follow from entry 1.
 * Malformed sections come from BadTables(), and one parameterised test expects a thrown exit code
 * and a fatal message for each.
 */
#include "landparams/multilayer_landuse_class.h"

#include <gtest/gtest.h>

#include "landparams/table_fixture.h"

namespace zentrova {
namespace {

using test::ControlFileFixture;
using test::ThrownCode;

// The closing "[next]" line counts among the lines left in the file: with a single one-line row, 2
// lines follow the count, the number quoted in the message of CountBeyondTheLinesOfTheFile.
std::string Section(int count, const std::string& rows) {
  return "[multilayer_landuse]\n" + std::to_string(count) + "  types\n" + rows + "\n[next]\n";
}

TEST(MultilayerTable, AbsentSectionGivesNoTableAndNoMessage) {
  ControlFileFixture f;
  f.Open("[landuse_table]\n0\n");
  EXPECT_FALSE(ReadMultiLayerLanduseTable(f.settings(), f.log(), 1).has_value());
  EXPECT_EQ(f.console(), "");
}

TEST(MultilayerTable, UnknownKeysAreNamedInOneWarningEachAndIgnored) {
  ControlFileFixture f;
  f.Open(Section(1, "11 mixed { Landuse_Layers = 3, 5; k_extinct = 0.4; LAI_Scale = 8; }"));
  const auto table = ReadMultiLayerLanduseTable(f.settings(), f.log(), 1);
  // Keys are matched with their case: "LAI_Scale" is not "LAI_scale", so the 8 is dropped and the
  // default 10 stays.
  EXPECT_DOUBLE_EQ((*table)[1].LAI_scale, 10.0);
  EXPECT_TRUE(f.HasEntry(2, "multilayer_landuse_table code 11: unknown key \"LAI_Scale\" is ignored")) << f.console();
  EXPECT_EQ(f.Warnings(), 1);
}

TEST(MultilayerTable, CountZeroGivesEntryZeroAlone) {
  ControlFileFixture f;
  f.Open(Section(0, ""));
  const auto table = ReadMultiLayerLanduseTable(f.settings(), f.log(), 1);
  // A count of 0 still yields a table, unlike an absent section, which yields no value at all.
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->size(), 1u);
  EXPECT_EQ((*table)[0].Code, 0);
}

TEST(MultilayerTable, RowsGiveLayerCodesAndCanopyParameters) {
  ControlFileFixture f;
  f.Open(Section(2,
                 "11 mixed { Landuse_Layers = 3, 5, 9999; }\n"
                 "12 orchard { Landuse_Layers = 4,6 ,8;\n"
                 "   k_extinct = 0.45; LAI_scale = 8;\n"
                 "}"));
  const auto table = ReadMultiLayerLanduseTable(f.settings(), f.log(), 1);
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->size(), 3u);
  const multilayer_landuse_class& mixed = (*table)[1];
  EXPECT_EQ((*table)[0].Code, 2);
  EXPECT_EQ(mixed.Code, 11);
  EXPECT_EQ(mixed.Name, "mixed");
  EXPECT_EQ(mixed.LayerCount, 3);
  // LayerCodes[0] repeats the layer count and the codes start at index 1, so three layers give
  // four elements.
  EXPECT_EQ(mixed.LayerCodes, (std::vector<int>{3, 3, 5, 9999}));
  EXPECT_EQ(mixed.LayerCodesAsRead, mixed.LayerCodes);
  EXPECT_DOUBLE_EQ(mixed.k_extinct, 0.3);
  EXPECT_DOUBLE_EQ(mixed.LAI_scale, 10.0);
  const multilayer_landuse_class& orchard = (*table)[2];
  EXPECT_EQ(orchard.Name, "orchard");
  EXPECT_EQ(orchard.LayerCodes, (std::vector<int>{3, 4, 6, 8}));
  EXPECT_DOUBLE_EQ(orchard.k_extinct, 0.45);
  EXPECT_DOUBLE_EQ(orchard.LAI_scale, 8.0);
}

// One malformed section with the exit code and fatal message it must produce. The name becomes
// part of the test name, so it must be unique and fit for a GoogleTest name.
struct BadTable {
  const char* name;
  std::string section;
  int code;
  std::string fatal;
};

void PrintTo(const BadTable& t, std::ostream* os) { *os << t.name; }

// Expected message of a row that cannot be read, ending with the input quoted back. For a row
// without its "}" that text runs on through "[next]" to the end of the file. A row without a code
// is named by its row number, 1.
std::string RowFailure(int code, const std::string& detail, const std::string& text) {
  return "multilayer_landuse_table code " + std::to_string(code) + ": some parameters could not be read\n" +
         detail + "\n" + text;
}

std::vector<BadTable> BadTables() {
  // Without commas the whole of " 3 5 9" is a single entry, so the message quotes it in full.
  const std::string blanks = "21 mixed { Landuse_Layers = 3 5 9; }";
  const std::string word = "21 mixed { Landuse_Layers = 3, x; }";
  const std::string empty = "21 mixed { Landuse_Layers = ; }";
  const std::string noLayers = "21 mixed { k_extinct = 0.3; }";
  const std::string badExtinction = "21 mixed { Landuse_Layers = 3; k_extinct = strong; }";
  const std::string open = "21 mixed { Landuse_Layers = 3;\n k_extinct = 0.3;";
  // "nan" is refused for not being finite, with a message other than the one for the word
  // "strong".
  const std::string nanExtinction = "21 mixed { Landuse_Layers = 3; k_extinct = nan; }";
  // LayerCountsDiffer expects 111 instead of 110: its rows are readable one by one and fail only
  // when compared, type 23 with 2 layers against type 22 with 3.
  return {
      {"BlanksBetweenCodes", Section(1, blanks), 110,
       RowFailure(21, "Landuse_Layers: \" 3 5 9\" is not a whole number", blanks + "\n")},
      {"WordAmongCodes", Section(1, word), 110,
       RowFailure(21, "Landuse_Layers: \" x\" is not a whole number", word + "\n")},
      {"NoLayerCodes", Section(1, empty), 110,
       RowFailure(21, "Landuse_Layers: \" \" is not a whole number", empty + "\n")},
      {"RowWithoutLandUseLayers", Section(1, noLayers), 110,
       RowFailure(21, "the first line of the row has no entry \"Landuse_Layers\"", noLayers)},
      {"ExtinctionNotANumber", Section(1, badExtinction), 110,
       RowFailure(21, "k_extinct: \" strong\" is not a number", badExtinction + "\n")},
      {"ExtinctionNotFinite", Section(1, nanExtinction), 110,
       RowFailure(21, "k_extinct: \" nan\" is not a finite number", nanExtinction + "\n")},
      {"ClosingBraceNeverComes", Section(1, open), 110,
       RowFailure(21, "the row has no closing \"}\" before the end of the control file", open + "\n[next]\n")},
      {"RowWithoutCode", Section(1, "{ Landuse_Layers = 3; }"), 110,
       RowFailure(1, "the row must begin with its code and name", "{ Landuse_Layers = 3; }\n")},
      {"FileEndsBeforeCount", "[multilayer_landuse]\n2\n21 mixed { Landuse_Layers = 3;\n}\n", 110,
       "multilayer_landuse_table: the control file ends before row 2 of 2 rows"},
      {"CountBeyondTheLinesOfTheFile", Section(2147483647, "21 mixed { Landuse_Layers = 3; }"), 110,
       "multilayer_landuse_table: 2147483647 multilayer land use types announced, but the control file has only 2 "
       "lines left for them"},
      {"DuplicateCode", Section(2, "21 a { Landuse_Layers = 1; }\n21 b { Landuse_Layers = 2; }"), 110,
       "multilayer_landuse_table: the code 21 stands in row 1 and again in row 2; every row needs a code of its own"},
      {"NegativeCount", Section(-2, ""), 110,
       "multilayer_landuse_table: the number of multilayer land use types must not be negative, not -2"},
      {"LayerCountsDiffer",
       Section(3,
               "21 a { Landuse_Layers = 1, 2, 3; }\n22 b { Landuse_Layers = 1, 2, 3; }\n"
               "23 c { Landuse_Layers = 1, 2; }"),
       111,
       "\nThe numbers of landuse layers has to be equal for all multilayer-landuse types\n(here: multilayer-landuse "
       "type 23: 2 layers, but multilayer-landuse type 22: 3 layers)\n\n"},
  };
}

class BadMultilayerTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadMultilayerTable, EndsTheRunNamingTheRow) {
  ControlFileFixture f;
  f.Open(GetParam().section);
  EXPECT_EQ(ThrownCode([&] { ReadMultiLayerLanduseTable(f.settings(), f.log(), 1); }), GetParam().code);
  EXPECT_TRUE(f.HasFatal(GetParam().fatal)) << f.console();
}

INSTANTIATE_TEST_SUITE_P(Rows, BadMultilayerTable, ::testing::ValuesIn(BadTables()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova
