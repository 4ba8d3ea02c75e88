/*
 * Checks the special output, which writes the values of chosen grid cells to text files, one row
 * per model step. The key readers are tested on plain strings; most other tests write a control
 * file, construct the output from its settings and look at the files it makes. Construction reads
 * the section and writes three header lines per file, WriteStep puts a row into a buffer, and a
 * full buffer or FlushAllFiles appends the rows. Faults end in a thrown int code and a message in
 * the log.
 */
#include "core/SpecialOutputClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/exit_codes.h"
#include "submodel_world.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::ReadFile;

// ----------------------------------------------------------- key readers

TEST(SpecialOutputKeys, IntAndStringValuesComeFromTheFirstOccurrence) {
  // A value runs from the "=" to the next ";" and must be a whole number in full: "3x" gives no
  // value rather than 3. A string value is one word, so the header "my header" is cut to "my".
  EXPECT_EQ(GetIntValue("numfiles = 3;", "numfiles"), 3);
  EXPECT_EQ(GetIntValue("numfiles =\t12", "numfiles"), 12);  // no ";": to the end
  EXPECT_EQ(GetIntValue("a = 1; a = 2;", "a"), 1);
  EXPECT_EQ(GetIntValue("files = 3;", "numfiles"), std::nullopt);
  EXPECT_EQ(GetIntValue("numfiles = 3x;", "numfiles"), std::nullopt);
  EXPECT_EQ(GetIntValue("numfiles 3;", "numfiles"), std::nullopt);
  EXPECT_EQ(GetStringValue("header =  my header;", "header"), "my");
  EXPECT_EQ(GetStringValue("filename=out.txt;", "filename"), "out.txt");
  EXPECT_EQ(GetStringValue("header = ;", "header"), std::nullopt);
  // A key is plain text: "ID" is also found inside "GRID".
  EXPECT_EQ(GetStringValue("GRID = x; ID = y;", "ID"), "x");
}

TEST(SpecialOutputKeys, ListsComeFromTheLastOccurrence) {
  // Unlike the single values, a list is taken from the last occurrence of its key. Blanks, tabs
  // and commas separate the numbers and empty places are passed over, so "1 2,,3" has three.
  EXPECT_EQ(GetDoubleList("Xcoords = 1; Xcoords = 2, 3.5;", "Xcoords"), (std::vector<double>{2.0, 3.5}));
  EXPECT_EQ(GetDoubleList("Xcoords =\t1 2,,3 ;", "Xcoords"), (std::vector<double>{1.0, 2.0, 3.0}));
  // A missing key gives an empty list, but a token that is no number gives no list at all. The
  // difference matters: an entity may leave out Level, while a bad coordinate must end the run.
  EXPECT_EQ(GetDoubleList("nothing here", "Xcoords"), std::vector<double>{});
  EXPECT_EQ(GetDoubleList("Xcoords = 1, a;", "Xcoords"), std::nullopt);
  EXPECT_EQ(GetIntList("Level = 1, 2;", "Level"), (std::vector<int>{1, 2}));
  EXPECT_EQ(GetIntList("Level = 1.5;", "Level"), std::nullopt);
}

TEST(SpecialOutputKeys, BraceBlockIsCutFromTheText) {
  std::string text = "a { b } c } d";
  // The block runs from behind the first "{" up to and including the "}", and the text keeps what
  // follows. The leading "a {" is dropped too, so repeated calls can walk through several blocks.
  EXPECT_EQ(ExtractBraceBlock(text), " b }");
  EXPECT_EQ(text, " c } d");
  std::string noOpen = "entity ID = x;";
  EXPECT_EQ(ExtractBraceBlock(noOpen), std::nullopt);
  // The "}" in front of the opening brace does not count as its partner, and on failure the text
  // stays unchanged.
  std::string noClose = "} entity { ID = x;";
  EXPECT_EQ(ExtractBraceBlock(noClose), std::nullopt);
  EXPECT_EQ(noClose, "} entity { ID = x;");
}

// -------------------------------------------------------- special output

// A 10 x 10 grid with lower-left corner (3000, 5000) and cells of 100 m.
class SpecialOutput : public ::testing::Test {
 protected:
  // The grid spans x from 3000 to 4000 and y from 5000 to 6000. Precipitation is registered by its
  // address, so a test can change cells after Build and the next WriteStep sees them.
  SpecialOutput() : world(10, 10, 3000.0, 5000.0, 100.0), precipitation(10, 10) {
    world.Register(2, "precipitation", &precipitation);
  }

  // The two head values are the flow switch and the interval; rest begins on the line after them.
  // A flow of 0 switches the output off.
  void Section(const std::string& rest, int flow = 1) {
    world.ControlFile("[special_output]\n" + std::to_string(flow) + " flow control\n60 interval\n" + rest);
  }
  // Turns the int thrown by the constructor into a return value, with 0 for success. After a throw
  // the assignment has not happened and output keeps what it held before, so tests check the
  // result before they use it.
  int Build() {
    int thrown = 0;
    try {
      output = std::make_unique<SpecialOutputClass>(errorCode, world.settings);
    } catch (int code) {
      thrown = code;
    }
    return thrown;
  }
  std::string Out(const std::string& name) const { return world.dir.file(name); }

  test::SubmodelWorld world;
  Matrix2D precipitation;
  int errorCode = -1;
  std::unique_ptr<SpecialOutputClass> output;
};

// Both points fall into row 8, column 6: x 3500.5 is 5.005 cells from the left edge and 3600 is 6,
// y 5200 is 8 cells from the top edge and 5210 is 7.9, and fractions round up.
constexpr const char* kOneFile =
    "numfiles = 1;\n"
    "{\n"
    "  header = Precipitation;\n"
    "  filename = points.txt;\n"
    "  entity {\n"
    "    ID = precipitation;\n"
    "    Symbol = P;\n"
    "    Xcoords = 3500.5, 3600;\n"
    "    Ycoords = 5200, 5210;\n"
    "  }\n"
    "}\n";

TEST_F(SpecialOutput, HeaderNamesCellsAndCoordinates) {
  Section(kOneFile);
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(errorCode, 0);
  ASSERT_EQ(output->Files().size(), 1u);
  EXPECT_EQ(output->Files()[0].Path(), Out("points.txt"));
  // 3600 lies on the edge of columns 6 and 7 and belongs to column 6.
  EXPECT_EQ(ReadFile(Out("points.txt")),
            "YY\tMM\tDD\tHH\tP/6/8\tP/6/8\n"
            "Precipitation\n"
            "YY\tMM\tDD\tHH\tP/3500.5/5200\tP/3600/5210\n");
  // The capacity reckons with one value more than there are points: 3 x 8 + 32 = 56 bytes per row,
  // hence 37449 rows. The flush message counts the two points alone, 48 bytes per row.
  EXPECT_EQ(output->Files()[0].Capacity(), 2097152 / (3 * 8 + 32));
}

TEST_F(SpecialOutput, RowsReachTheFileWhenFlushed) {
  Section(kOneFile);
  ASSERT_EQ(Build(), 0);
  precipitation[8][6] = 1234567.0;
  // ModelDate takes hour, day, month and year, the reverse of the order in the file: this is hour
  // 24 of 1 February.
  output->WriteStep(ModelDate{24, 1, 2, 2000});
  // The cell changes before anything is flushed. The first row must still show the old value, so
  // WriteStep has to copy values and not leave the lookup to the flush.
  precipitation[8][6] = 0.5;
  output->WriteStep(ModelDate{1, 2, 2, 2000});
  const std::string header = ReadFile(Out("points.txt"));
  EXPECT_EQ(output->Files()[0].RowsUsed(), 2);
  output->FlushAllFiles();
  EXPECT_EQ(output->Files()[0].RowsUsed(), 0);
  const std::string expected = header +
                               "2000\t2\t1\t24\t1.23457e+06\t1.23457e+06\n"
                               "2000\t2\t2\t1\t0.5\t0.5\n";
  EXPECT_EQ(ReadFile(Out("points.txt")), expected);
  // (2 points x 8 + 32) bytes x 2 rows.
  EXPECT_NE(world.log.console().find("(96 of 2097152 buffer-bytes)"), std::string::npos);
  output->FlushAllFiles();  // nothing left to append
  EXPECT_EQ(ReadFile(Out("points.txt")), expected);
}

TEST_F(SpecialOutput, MissingGridsOtherRegionsAndDeepLevelsGiveNodata) {
  Matrix2D moistureGrid(10, 10);
  Matrix3D moisture(10, 10, 3);
  moisture[1][1][2] = 0.25;
  // Point (3150, 5950) asks for level 4 of this cell, but the grid has three layers. The expected
  // -9999 instead of 0.75 shows that a level too deep is not moved up to the lowest layer.
  moisture[1][2][3] = 0.75;
  world.Register(3, "soil_moisture", &moistureGrid, "", &moisture, 3);
  Matrix2D regions(10, 10);
  regions[8][6] = 1.0;  // region 1: not this instance's
  world.Register(4, "MPIRegions", &regions);
  precipitation[8][6] = 7.0;
  precipitation[10][1] = 8.0;
  Section(
      "numfiles = 1;\n"
      "{\n"
      "  header = Mixed;\n"
      "  filename = mixed.txt;\n"
      "  entity { ID = precipitation; Symbol = P; Xcoords = 3500.5, 3050; Ycoords = 5200, 5000; }\n"
      "  entity { ID = nothing; Symbol = N; Xcoords = 3050; Ycoords = 5950; }\n"
      "  entity { ID = soil_moisture; Symbol = S; Xcoords = 3050, 3150; Ycoords = 5950, 5950; Level = 2, 4; }\n"
      "}\n");
  // The entity "nothing" is not registered, yet Build succeeds: an unknown ID gives a column of
  // -9999 and is no fault of the section.
  ASSERT_EQ(Build(), 0);
  output->WriteStep(ModelDate{12, 3, 4, 2001});
  output->FlushAllFiles();
  // y on the lower edge lies in the last row.
  EXPECT_EQ(ReadFile(Out("mixed.txt")),
            "YY\tMM\tDD\tHH\tP/6/8\tP/1/10\tN/1/1\tS/1/1/2\tS/2/1/4\n"
            "Mixed\n"
            "YY\tMM\tDD\tHH\tP/3500.5/5200\tP/3050/5000\tN/3050/5950\tS/3050/5950/2\tS/3150/5950/4\n"
            "2001\t4\t3\t12\t-9999\t8\t-9999\t0.25\t-9999\n");
}

TEST_F(SpecialOutput, FullBufferIsAppendedAtOnce) {
  // 100000 points make rows of 800040 bytes: two rows fill the buffer.
  const auto repeated = [](const std::string& value) {
    std::string list = value;
    for (int i = 1; i < 100000; ++i) list += "," + value;
    return list;
  };
  Section("numfiles = 1;\n{\nheader = Many;\nfilename = many.txt;\nentity {\nID = precipitation;\nSymbol = P;\n"
          "Xcoords = " + repeated("3050") + ";\nYcoords = " + repeated("5950") + ";\n}\n}\n");
  ASSERT_EQ(Build(), 0);
  const SpecialOutputFile& file = output->Files()[0];
  ASSERT_EQ(file.PointCount(), 100000);
  ASSERT_EQ(file.Capacity(), 2);
  const auto lines = [&] {
    const std::string text = ReadFile(Out("many.txt"));
    return std::count(text.begin(), text.end(), '\n');
  };
  output->WriteStep(ModelDate{1, 1, 1, 2000});
  EXPECT_EQ(file.RowsUsed(), 1);
  EXPECT_EQ(lines(), 3);
  // The second row reaches the capacity of 2, so both rows are appended without FlushAllFiles: 3
  // header lines + 2 rows = 5. The third row then starts the emptied buffer and leaves the file
  // alone.
  output->WriteStep(ModelDate{2, 1, 1, 2000});
  EXPECT_EQ(file.RowsUsed(), 0);
  EXPECT_EQ(lines(), 5);
  output->WriteStep(ModelDate{3, 1, 1, 2000});
  EXPECT_EQ(file.RowsUsed(), 1);
  EXPECT_EQ(lines(), 5);
}

TEST_F(SpecialOutput, BlankLinesBeforeAFileBlockAreSkipped) {
  Section("numfiles = 1;\n\n   \n" + std::string(kOneFile).substr(std::string("numfiles = 1;\n").size()));
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(output->Files().size(), 1u);
}

TEST_F(SpecialOutput, NothingIsWrittenWithoutFiles) {
  struct Case {
    const char* what;
    std::string control;
  };
  // The first case holds a complete file block, so the flow value 0 alone keeps points.txt from
  // being made.
  const Case cases[] = {
      {"switched off", std::string("[special_output]\n0\n60\n") + kOneFile},
      {"no section", "[other]\n1\n60\n"},
      {"no files", "[special_output]\n1\n60\nnumfiles = 0;\n"},
  };
  for (const Case& c : cases) {
    world.ControlFile(c.control);
    ASSERT_EQ(Build(), 0) << c.what;
    EXPECT_TRUE(output->Files().empty()) << c.what;
    output->WriteStep(ModelDate{1, 1, 1, 2000});
    output->FlushAllFiles();
    EXPECT_FALSE(test::FileExists(Out("points.txt"))) << c.what;
  }
}

TEST_F(SpecialOutput, ReleaseEmptiesTheListOfFiles) {
  Section(kOneFile);
  ASSERT_EQ(Build(), 0);
  output->ReleaseModule();
  EXPECT_TRUE(output->Files().empty());
}

TEST_F(SpecialOutput, FileThatCannotBeAppendedEndsTheRun) {
  Section(kOneFile);
  ASSERT_EQ(Build(), 0);
  output->WriteStep(ModelDate{1, 1, 1, 2000});
  std::filesystem::remove(Out("points.txt"));
  // A directory of the same name makes the append fail whatever file rights the test runs with.
  // The file has to be removed first, because its name would still be in use.
  std::filesystem::create_directory(Out("points.txt"));
  EXPECT_EQ(test::ThrownCode([&] { output->FlushAllFiles(); }), exit_code::kPointOutputAppend);
  EXPECT_NE(world.log.console().find("\nerror opening file " + Out("points.txt")), std::string::npos);
}

struct BadSection {
  const char* fault;
  const char* files;  // the section after its two head values
  int code;
  const char* message;
  friend void PrintTo(const BadSection& c, std::ostream* os) { *os << c.fault; }
};

class SpecialOutputFailure : public SpecialOutput, public ::testing::WithParamInterface<BadSection> {};

TEST_P(SpecialOutputFailure, EndsTheRunWithItsCode) {
  const BadSection& c = GetParam();
  Section(c.files);
  EXPECT_EQ(Build(), c.code);
  EXPECT_EQ(errorCode, c.code);
  EXPECT_NE(world.log.console().find(c.message), std::string::npos) << world.log.console();
  EXPECT_NE(world.log.Finish().find("<line level=\"0\""), std::string::npos);
}

// One file block with a single entity whose body is given.
#define ENTITY_FILE(body) \
  "numfiles = 1;\n{\n  header = h;\n  filename = f.txt;\n  entity {\n" body "\n  }\n}\n"

// Code 104 stands for keys that are missing or unreadable and for an entity without its opening
// brace, 17 for a negative numfiles or a file block without its end. Messages number points from 0
// but output files from 1. The edge cases follow from rounding up: x 3000 and y 6000 give column
// and row 0, which lie outside, while y 5000 is row 10. Each fault also names its test and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Faults, SpecialOutputFailure,
    ::testing::Values(
        BadSection{"NumfilesMissing", "files = 1;\n", 104, "no valid value found for the key numfiles!"},
        BadSection{"NumfilesNotANumber", "numfiles = one;\n", 104, "no valid value found for the key numfiles!"},
        BadSection{"NothingAfterTheHead", "", 104, "no valid value found for the key numfiles!"},
        BadSection{"NegativeNumfiles", "numfiles = -1;\n", 17,
                   "error in control file, [special_output]: numfiles must not be negative, not -1"},
        BadSection{"HeaderMissing", "numfiles = 1;\n{\n filename = f.txt;\n}\n", 104,
                   "no valid value found for the key header!"},
        BadSection{"FilenameMissing", "numfiles = 1;\n{\n header = h;\n}\n", 104,
                   "no valid value found for the key filename!"},
        BadSection{"IdMissing", ENTITY_FILE("Symbol = P; Xcoords = 3500; Ycoords = 5200;"), 104,
                   "no valid value found for the key ID!"},
        BadSection{"SymbolMissing", ENTITY_FILE("ID = precipitation; Xcoords = 3500; Ycoords = 5200;"), 104,
                   "no valid value found for the key Symbol!"},
        BadSection{"CoordinateNotANumber", ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500, x; "
                                                       "Ycoords = 5200, 5300;"),
                   104, "the values of Xcoords for entity precipitation are no list of numbers!"},
        BadSection{"EntityWithoutOpeningBrace",
                   "numfiles = 1;\n{\n header = h;\n filename = f.txt;\n"
                   " entity { ID = precipitation; Symbol = P; Xcoords = 3500; Ycoords = 5200; }\n"
                   " entity ID = precipitation;\n}\n",
                   104, "no \"{\" found for an entity of the file "},
        BadSection{"FileBlockNeverClosed", "numfiles = 1;\n{\n header = h;\n filename = f.txt;\n entity {\n}\n",
                   17, "error in control file, [special_output]: the block of output file 1 ends without its "
                       "closing \"}\"!"},
        BadSection{"FewerBlocksThanFiles", "numfiles = 2;\n{\n header = h;\n filename = f.txt;\n}\n", 17,
                   "the block of output file 2 ends without its closing \"}\"!"},
        BadSection{"CountsOfXAndYDiffer",
                   ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500, 3600; Ycoords = 5200, 5300, 5400;"),
                   1006,
                   "Error in section [special_output]: count of X coordinates dos not match the number of Y "
                   "coordinates for entity precipitation"},
        BadSection{"LevelsNotOnePerPoint",
                   ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500, 3600; Ycoords = 5200, 5300; "
                               "Level = 1;"),
                   1007,
                   "Error in section [special_output]: number of levels dos not match the number of X and Y "
                   "coordinates for entity precipitation. EIther each point has a level or none has."},
        BadSection{"NegativeLevel",
                   ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500, 3600; Ycoords = 5200, 5300; "
                               "Level = 1, -1;"),
                   1007, "level -1, defined as point 1 for entity precipitation, is below 0."},
        BadSection{"XOnTheLowerLeftCorner", ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3000; Ycoords = 5200;"),
                   1008,
                   "Error in section [special_output]: x-coordinate 3000, defined as point 0 for entity "
                   "precipitation, is located outside the actual grid."},
        BadSection{"XBeyondTheRightEdge",
                   ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500, 4000.5; Ycoords = 5200, 5200;"), 1008,
                   "x-coordinate 4000.5, defined as point 1 for entity precipitation, is located outside"},
        BadSection{"YOnTheUpperEdge", ENTITY_FILE("ID = precipitation; Symbol = P; Xcoords = 3500; Ycoords = 6000;"),
                   1008, "y-coordinate 6000, defined as point 0 for entity precipitation, is located outside"},
        BadSection{"FileCannotBeCreated",
                   "numfiles = 1;\n{\n header = h;\n filename = no_such_dir/f.txt;\n}\n", 1007,
                   "error opening file for special output of file\n"}),
    [](const ::testing::TestParamInfo<BadSection>& p) { return std::string(p.param.fault); });

TEST(SpecialOutputFileBlock, EntityWithoutClosingBraceEndsTheBlock) {
  test::CapturedLog log;
  test::TempDir dir;
  SpecialOutputContext context;
  context.log = &log.log();
  context.ncols = 10;
  context.nrows = 10;
  context.cellsize = 100.0;
  // The file name is joined to this text directly, so it must end with a slash.
  context.outputDirectory = dir.path() + "/";
  // The last entity opens its brace after the block's own "}" and does not close it. The complete
  // entity ahead of it must not hide the fault.
  const std::string block =
      "{ header = h; filename = f.txt;\n"
      "  entity { ID = a; Symbol = A; Xcoords = 50; Ycoords = 50; }\n"
      "} entity { ID = b; Symbol = B; Xcoords = 50; Ycoords = 50;\n";
  EXPECT_EQ(test::ThrownCode([&] { SpecialOutputFile file(block, context); }), exit_code::kControlFile);
  EXPECT_NE(log.console().find("error in control file, [special_output]: an entity of the file " + dir.path() +
                               "/f.txt has no closing \"}\"!"),
            std::string::npos)
      << log.console();
}

}  // namespace
}  // namespace zentrova
