/*
 * Writes small grids and stacks through a modelobject, reads them back or feeds it damaged files,
 * and checks values, file bytes, log entries, error codes and the handling of SIGINT. The fixture
 * gives each test two temporary directories, a captured log and a pool whose entry 1 is the
 * reference grid that defines the domain. Reads and failing writes run inside ThrownCode, which
 * gives the thrown code, or -1 when nothing was thrown. The geometry has to be set before a file
 * is read or written, since headers are written from it and compared with it. Parameterised tables
 * cover the three formats, the geometry rules, failing writes and bad files.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/GridMemory.h"
#include "core/modelobject.h"
#include "core/signals.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using test::CapturedLog;
using test::TempDir;
using test::ThrownCode;

using Header = std::array<double, 12>;

// Opens up parts of modelobject that the tests need to set or inspect. The name given in the
// constructor returns in the expected messages, such as "for testmodule" and "(in testmodule)".
class TestObject : public modelobject {
 public:
  TestObject(DiagLog* log, const std::string& directory) : modelobject(log, "", false, false, directory, directory) {
    name = "testmodule";
  }
  const Header& HeaderRecord() const { return header; }
  // Just the address is kept, so the grid must outlive the writes that weight their statistics
  // with it.
  void SetCellArea(const Matrix2D* grid) { CellAreaGrid = grid; }
  void SetRegionNumber(int region) { regionNumber = region; }
  // Counts the stacks allocated: a file too short for its header gets none.
  Matrix3D matrix_3d(int rowLow, int rowHigh, int colLow, int colHigh, int levelHigh) override {
    // Because matrix_3d is virtual, the count includes the calls the base class makes itself. A
    // test can so tell that a bad stack was refused before memory was asked for.
    ++stacksAllocated;
    return modelobject::matrix_3d(rowLow, rowHigh, colLow, colHigh, levelHigh);
  }
  int stacksAllocated = 0;
};

enum class Format { Text, Double, Float };
const char* FormatName(Format f) { return f == Format::Text ? "Text" : f == Format::Double ? "Double" : "Float"; }
// GoogleTest finds this by argument-dependent lookup and prints the name instead of a bare number
// when a case fails.
void PrintTo(Format f, std::ostream* os) { *os << FormatName(f); }

// Gives the values as the raw bytes of a binary file, in the byte order of this machine. With T =
// float each value is narrowed first; the fixture's corners 2612345.5 and 1234567.25 survive that
// exactly.
template <class T>
std::string Bytes(const std::vector<double>& values) {
  std::string out;
  for (double v : values) {
    const T t = static_cast<T>(v);
    out.append(reinterpret_cast<const char*>(&t), sizeof t);
  }
  return out;
}

// Inverse of Bytes. The values are copied with memcpy because the characters of a string need not
// be aligned for T; bytes left over at the end that do not fill a whole T are dropped.
template <class T>
std::vector<double> ValuesOf(const std::string& bytes) {
  std::vector<double> out(bytes.size() / sizeof(T));
  for (std::size_t k = 0; k < out.size(); ++k) {
    T t;
    std::memcpy(&t, bytes.data() + k * sizeof t, sizeof t);
    out[k] = t;
  }
  return out;
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The header of a binary file with the geometry of the fixture's model.
const std::vector<double> kHeader{4, 3, 2612345.5, 1234567.25, 25, -9999, 0, 0, 0, 0, 0, 0};
// The index follows the header: 0 and 1 are columns and rows, 2 and 3 the corner, 4 the cell size,
// 5 nodata. From 6 on come the statistics, except that in a stack 11 holds the number of the
// highest level.
std::vector<double> HeaderWith(std::size_t k, double v) {
  std::vector<double> h = kHeader;
  h[k] = v;
  return h;
}
std::vector<double> Values(std::size_t n) { return std::vector<double>(n, 1.5); }
// The values lie row by row, so in a grid of 4 columns k = 5 is row 2, column 2. k must be below
// n, as the index is not checked.
std::vector<double> ValuesWith(std::size_t n, std::size_t k, double v) {
  std::vector<double> values = Values(n);
  values[k] = v;
  return values;
}

// A text grid header with the fixture's geometry.
std::string TextHeader(const std::string& xll = "2612345.5") {
  return "ncols 4\nnrows 3\nxllcorner " + xll + "\nyllcorner 1234567.25\ncellsize 25\nnodata_value -9999\n";
}

// A null new action makes sigaction a pure query; asking through std::signal would mean replacing
// the handler that is to be examined.
void (*SigintDisposition())(int) {
  struct sigaction action {};
  sigaction(SIGINT, nullptr, &action);
  return action.sa_handler;
}

// A model of 4 columns and 3 rows whose corner %g would not write exactly;
// every cell of the reference grid (pool entry 1) lies in the domain.
class GridFiles : public ::testing::Test {
 protected:
  // kHeader, TextHeader and kStackHeader repeat these numbers as literals. A change here has to be
  // made there as well, or files meant to be good fail the geometry check.
  static constexpr int kColumns = 4;
  static constexpr int kRows = 3;
  static constexpr double kXll = 2612345.5;
  static constexpr double kYll = 1234567.25;
  static constexpr double kCell = 25.0;

  GridFiles() : previousDirectory_(std::filesystem::current_path()) {
    // The model log file is opened by a relative name, so the process moves into a directory of
    // its own to keep tests from seeing each other's logs.
    std::filesystem::current_path(work_.path());
    obj_ = std::make_unique<TestObject>(&captured_.log(), dir_.path() + "/");
    obj_->SetGeometry(kColumns, kRows, kXll, kYll, kCell, -9999.0);
    reference_ = Filled(1.0);
    // The pool holds the address of reference_, so a test that needs another domain assigns a new
    // grid to the same member and the entry stays valid.
    pool_[1].grid = &reference_;
    // Longer than the 35 characters that the measures message shows of a name: it is cut there to
    // "basin_named_in_the_control_file.asc".
    pool_[1].fileName = "input/zonegrid_of_the_basin_named_in_the_control_file.asc";
    pool_[1].internalName = "zone_grid";
    obj_->SetGridMemory(&pool_);
  }
  // The body runs before the members are destroyed, so the process has left work_ by the time that
  // member goes.
  ~GridFiles() override { std::filesystem::current_path(previousDirectory_); }

  std::string Path(const std::string& name) const { return dir_.file(name); }
  void Put(const std::string& name, const std::string& content) const { test::WriteFile(Path(name), content); }

  static Matrix2D Filled(double value) {
    Matrix2D g(kRows, kColumns);
    for (int i = 1; i <= kRows; ++i) {
      for (int j = 1; j <= kColumns; ++j) g[i][j] = value;
    }
    return g;
  }
  // Each cell has its own value, [2][3] = 23.25 for example, so swapped rows or columns show up.
  // The quarter is exact in float and the four digits fit the text format, which allows exact
  // comparison after a round trip in each format.
  static Matrix2D Numbered() {
    Matrix2D g(kRows, kColumns);
    for (int i = 1; i <= kRows; ++i) {
      for (int j = 1; j <= kColumns; ++j) g[i][j] = 10.0 * i + j + 0.25;
    }
    return g;
  }


  // Float is the case where both flags are false. Errors pass through to the caller, unlike in
  // Read.
  void Write(Format f, const std::string& name, Matrix2D& g) {
    obj_->WriteGrid(name, g, f == Format::Text, f == Format::Double);
  }
  // Returns -1 for a successful read and otherwise the code thrown. The first true lets the grid
  // be allocated, so an empty Matrix2D may be passed; fillCode 0 leaves holes alone, 1 takes a
  // value from nearby cells, 2 takes fillValue.
  int Read(const std::string& name, Matrix2D& g, int fillCode = 0, double fillValue = 0.0) {
    return ThrownCode([&] { obj_->ReadGridFile(name, g, fillCode, true, true, fillValue); });
  }

  // The last 35 characters of a name, as the measures message gives it.
  static std::string Tail35(const std::string& s) { return s.size() <= 35 ? s : s.substr(s.size() - 35); }

  // The XML line of a FATAL entry with this message.
  bool LoggedFatal(const std::string& message) {
    // The message must begin with "FATAL: ", whose 7 characters are cut off because the XML
    // carries the severity as level 0. The search includes the closing quote, so a longer entry
    // does not match. The text is kept in xml_ for the failure output of the caller.
    xml_ = captured_.Finish();
    return xml_.find("<line level=\"0\" description= \"" + DiagLog::EscapeForXml(message.substr(7)) + "\"/>") !=
           std::string::npos;
  }
  std::string Console() const { return captured_.console(); }

  TempDir work_;  // working directory: the model log file goes here
  TempDir dir_;   // input and output directory
  CapturedLog captured_;
  GridMemory pool_;
  Matrix2D reference_;
  // Declared after the log, the pool and the reference grid, so it is destroyed before the objects
  // whose addresses it was given.
  std::unique_ptr<TestObject> obj_;
  std::string xml_;

 private:
  std::filesystem::path previousDirectory_;
};

// ---------------------------------------------------------------- round trip

class GridRoundTrip : public GridFiles, public ::testing::WithParamInterface<Format> {};

TEST_P(GridRoundTrip, ReadsBackWhatItWrote) {
  Matrix2D g = Numbered();
  g[2][3] = -9999.0;
  // Puts SIGINT in a known state, so that CtrlCHandler can be there afterwards only because the
  // write installed it. The successful read further down has to bring the default back.
  RestoreCtrlCDefault();
  Write(GetParam(), "out.grd", g);
  EXPECT_EQ(SigintDisposition(), &CtrlCHandler);

  Matrix2D back;
  ASSERT_EQ(Read("out.grd", back), -1) << Console();
  EXPECT_EQ(SigintDisposition(), SIG_DFL);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kColumns; ++j) EXPECT_EQ(back[i][j], g[i][j]) << i << "/" << j;
  }
  EXPECT_NE(Console().find("reading " + Path("out.grd") + " for testmodule...\n"), std::string::npos);
  EXPECT_EQ(obj_->HeaderRecord()[0], kColumns);
  EXPECT_EQ(obj_->HeaderRecord()[1], kRows);
  EXPECT_EQ(obj_->HeaderRecord()[2], 2612345.0);  // corners floored
  EXPECT_EQ(obj_->HeaderRecord()[3], 1234567.0);
  EXPECT_EQ(obj_->HeaderRecord()[4], kCell);
}

TEST_P(GridRoundTrip, StackReadsBackWhatItWrote) {
  Matrix3D s(kRows, kColumns, 2);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kColumns; ++j) {
      // The value spells out its own position: row 3, column 4, level 2 holds 342.5. The last
      // index runs from 0 to the level number inclusive, so the 2 passed to WriteStack means three
      // levels.
      for (int k = 0; k <= 2; ++k) s[i][j][k] = 100.0 * i + 10.0 * j + k + 0.5;
    }
  }
  RestoreCtrlCDefault();
  obj_->WriteStack("out.stk", s, 2, GetParam() == Format::Text, GetParam() == Format::Double);
  EXPECT_EQ(SigintDisposition(), &CtrlCHandler);

  Matrix3D back;
  // Starts at a value that no good stack gives, so the later check cannot pass without a result
  // from ReadStack.
  int levels = -1;
  ASSERT_EQ(ThrownCode([&] { levels = obj_->ReadStack("out.stk", back); }), -1) << Console();
  EXPECT_EQ(SigintDisposition(), SIG_DFL);
  EXPECT_EQ(levels, 2);
  EXPECT_EQ(obj_->stacksAllocated, 1);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kColumns; ++j) {
      for (int k = 0; k <= 2; ++k) EXPECT_EQ(back[i][j][k], s[i][j][k]);
    }
  }
}

// The format names become part of the test names, which may hold just letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(AllFormats, GridRoundTrip, ::testing::Values(Format::Text, Format::Double, Format::Float),
                         [](const auto& param_info) { return std::string(FormatName(param_info.param)); });

TEST_F(GridFiles, TextGridIsWrittenAsDescribed) {
  Matrix2D g = Numbered();
  g[1][1] = 1234567.0;  // six significant digits
  g[1][2] = 0.00001;
  Write(Format::Text, "t.asc", g);
  // Cells are cut to six digits, 1234567 becoming 1.23457e+06, while the header gives the corner
  // in full. Six digits there would turn 2612345.5 into 2612350 and the file would no longer match
  // its own model.
  EXPECT_EQ(test::ReadFile(Path("t.asc")),
            "ncols\t4\nnrows\t3\nxllcorner\t2612345.5\nyllcorner\t1234567.25\ncellsize\t25\nnodata_value\t-9999\n"
            "1.23457e+06\t1e-05\t13.25\t14.25\n21.25\t22.25\t23.25\t24.25\n31.25\t32.25\t33.25\t34.25\n");
}

TEST_F(GridFiles, TextStackHeaderReadsBackExactly) {
  obj_->SetGeometry(kColumns, kRows, 1000.2, 2612345.123456789, 12.345678901, -9999.0);
  Matrix3D s(kRows, kColumns, 0);
  obj_->WriteStack("s.stk", s, 0, true, false);
  // The corner needs 16 digits. A stack's corner is compared without flooring, so a single lost
  // digit would make the read at the end fail with 24.
  const std::string header =
      "stack_ncols\t4\nnrows\t3\nxll\t1000.2\nyll\t2612345.123456789\ncs\t12.345678901\nnodata\t-9999\ncnt\t0\n"
      "min\t0\nmax\t0\nsum\t0\naverage\t0\nnumlevels\t0\n";
  std::string expected = header;
  // Level number 0 stands for one level, so there are 3 * 4 * 1 values, one to a line.
  for (int k = 0; k < kRows * kColumns; ++k) expected += "0\n";
  EXPECT_EQ(test::ReadFile(Path("s.stk")), expected);
  Matrix3D back;
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("s.stk", back); }), -1) << Console();
}

TEST_F(GridFiles, TinyFloatStackIsRecognised) {
  // 1 cell of 1 level: 52 bytes, less than a double header.
  obj_->SetGeometry(1, 1, 0.0, 0.0, 1.0, -9999.0);
  Matrix3D s(1, 1, 0);
  s[1][1][0] = 3.5;
  obj_->WriteStack("tiny.stk", s, 0, false, false);
  // 12 header values and 1 cell of 4 bytes make 52, whereas 12 doubles alone take 96. The reader
  // must therefore settle on float although a double header cannot be read in full.
  EXPECT_EQ(test::ReadFile(Path("tiny.stk")).size(), 52u);
  Matrix3D back;
  ASSERT_EQ(ThrownCode([&] { obj_->ReadStack("tiny.stk", back); }), -1) << Console();
  EXPECT_EQ(back[1][1][0], 3.5);
}

TEST_F(GridFiles, FloatHeaderComparesWithTheModelInSinglePrecision) {
  // Neither the cell size nor the corner (999.99999 is 1000 as a float)
  // survives single precision; the file still matches its model.
  obj_->SetGeometry(kColumns, kRows, 999.99999, 0.1, 0.1, -9999.0);
  Matrix2D g = Numbered();
  Write(Format::Float, "f.grd", g);
  Matrix2D back;
  // Compared as doubles, the header would fail twice: its cell size is about 0.1000000015 instead
  // of 0.1, and its corner floors to 1000 where the model's floors to 999. Narrowing the model's
  // values in the same way makes both agree.
  EXPECT_EQ(Read("f.grd", back), -1) << Console();
  Matrix3D s(kRows, kColumns, 1);
  obj_->WriteStack("f.stk", s, 1, false, false);
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("f.stk", s); }), -1) << Console();
}

// ------------------------------------------------------- statistics, masking

TEST_F(GridFiles, BinaryHeaderHoldsWeightedStatisticsOfTheActiveSpans) {
  // Rows count from 1 and entry 0 is not used. Row 1 adds 2 to the weighted count and row 2 adds 2
  // + 1 + 1 + 1 = 5, which gives the 7 expected below.
  const std::vector<RowRange> spans{{0, -1}, {2, 3}, {1, 4}, {0, -1}};
  obj_->SetRowRange(&spans);
  Matrix2D area = Filled(1.0);
  area[2][1] = 2.0;
  obj_->SetCellArea(&area);
  for (Format f : {Format::Double, Format::Float}) {
    // Built anew for each format, because a binary write changes the grid it is given: the row
    // with the empty span comes back as nodata.
    Matrix2D g;
    g = Matrix2D(kRows, kColumns);
    for (int j = 1; j <= kColumns; ++j) {
      g[1][j] = j;        // 1 2 3 4, counted 2 and 3
      g[2][j] = 4.0 + j;  // 5 6 7 8, weight 2 on 5
      g[3][j] = 99.0;     // empty span: set to nodata
    }
    Write(f, "stat.grd", g);
    const std::string bytes = test::ReadFile(Path("stat.grd"));
    const std::vector<double> v = f == Format::Double ? ValuesOf<double>(bytes) : ValuesOf<float>(bytes);
    ASSERT_EQ(v.size(), 12u + kRows * kColumns);
    // count 7, sum 36, sum of squares 212: variance (212 - 36^2/7) / 6 = 94/21
    const std::vector<double> expected{7.0, 2.0, 8.0, 36.0, 36.0 / 7.0, std::sqrt(94.0 / 21.0)};
    for (int k = 0; k < 6; ++k) {
      // A float keeps about seven digits, so its error grows with the value and the tolerance has
      // to be relative; doubles get one absolute bound.
      const double tolerance = f == Format::Double ? 1e-12 : 1e-6 * std::abs(expected[k]);
      EXPECT_NEAR(v[6 + k], expected[k], tolerance) << FormatName(f) << " value " << 7 + k;
    }
    EXPECT_EQ(v[12], 1.0);  // outside the span, written unchanged
    EXPECT_EQ(v[15], 4.0);
    for (int j = 1; j <= kColumns; ++j) {
      EXPECT_EQ(g[3][j], -9999.0);
      // The 12 header values and two rows of 4 come before row 3, so its cells start at index 20.
      EXPECT_EQ(v[12 + 8 + j - 1], -9999.0);
    }
  }
}

TEST_F(GridFiles, StatisticsOfFewValues) {
  obj_->ResetGridStatistics(-9999.0);
  // -9998.5 is not equal to nodata and is still left out: the count stays at 3 and the minimum at
  // 1.
  for (double v : {1.0, 2.0, 3.0, -9998.5}) obj_->AddToGridStatistics(v, 1.0);
  GridStatistics s = obj_->GetGridStatistics();
  EXPECT_EQ(s.count, 3.0);
  EXPECT_EQ(s.minimum, 1.0);
  EXPECT_EQ(s.maximum, 3.0);
  EXPECT_EQ(s.sum, 6.0);
  EXPECT_EQ(s.mean, 2.0);
  // The deviation divides by the count less one: (1 + 0 + 1) / 2 = 1. Three values are enough for
  // it, while the two values below give nodata.
  EXPECT_EQ(s.standardDeviation, 1.0);
  obj_->ResetGridStatistics(-9999.0);
  obj_->AddToGridStatistics(4.0, 1.0);
  obj_->AddToGridStatistics(5.0, 1.0);
  EXPECT_EQ(obj_->GetGridStatistics().standardDeviation, -9999.0);
  // The sums live in the object and go on growing until they are reset, so each series starts with
  // this call.
  obj_->ResetGridStatistics(-9999.0);
  for (int k = 0; k < 5; ++k) obj_->AddToGridStatistics(0.7, 1.0);  // rounding makes the variance -1.1e-16
  // The root of a variance just below zero would be NaN; the result has to be a plain 0.
  EXPECT_EQ(obj_->GetGridStatistics().standardDeviation, 0.0);
}

TEST_F(GridFiles, MaskedWriteSetsCellsOutsideTheSpansToNodata) {
  const std::vector<RowRange> spans{{0, -1}, {2, 3}, {0, -1}, {1, 4}};
  obj_->SetRowRange(&spans);
  Matrix2D g = Numbered();
  obj_->WriteGridMasked("m.asc", g, true, false);
  const std::string text = test::ReadFile(Path("m.asc"));
  // The first "-9999" followed by a line break ends the nodata line of the header. Skipping its 6
  // characters leaves just the rows of cells.
  EXPECT_EQ(text.substr(text.find("-9999\n") + 6),
            "-9999\t12.25\t13.25\t-9999\n-9999\t-9999\t-9999\t-9999\n31.25\t32.25\t33.25\t34.25\n");
  // The mask is applied to the caller's grid itself and not to a copy for the file, so h below has
  // to start from fresh values.
  EXPECT_EQ(g[1][1], -9999.0);
  EXPECT_EQ(g[2][2], -9999.0);
  EXPECT_EQ(g[3][4], 34.25);

  Matrix2D h = Numbered();
  obj_->WriteGridMasked("m.grd", h, false, true);
  const std::vector<double> v = ValuesOf<double>(test::ReadFile(Path("m.grd")));
  EXPECT_EQ(v[12], -9999.0);
  EXPECT_EQ(v[13], 12.25);
  EXPECT_EQ(v[15], -9999.0);
  EXPECT_EQ(v[6], 6.0);  // count: 2 + 4 cells
}

TEST_F(GridFiles, TextWriteLeavesTheGridUnchanged) {
  // With every span empty, a write that masked its grid would leave nothing but nodata. The text
  // write takes no notice of the spans, unlike the binary one.
  const std::vector<RowRange> spans{{0, -1}, {0, -1}, {0, -1}, {0, -1}};
  obj_->SetRowRange(&spans);
  Matrix2D g = Numbered();
  Write(Format::Text, "u.asc", g);
  EXPECT_EQ(g[2][2], 22.25);
}

// ------------------------------------------------------------ geometry check

struct GeometryCase {
  const char* what;
  std::string header;  // with a model corner of 1000.2 / 2000
  // -1 when the file has to be accepted, 24 when its measures do not fit the model.
  int code;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.what; }

class GridGeometry : public GridFiles, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GridGeometry, FloorRuleAndNodataRule) {
  // Grid corners are compared after flooring: 1000.7 and 1000.2 both give 1000 and pass, 999.9
  // gives 999 and fails. A centre is first moved by half a cell, 1005 - 10 / 2 = 1000. The cell
  // size must agree without rounding, and the file's nodata may lie below the model's but not
  // above it.
  obj_->SetGeometry(2, 1, 1000.2, 2000.0, 10.0, -9999.0);
  Put("g.asc", GetParam().header + "1 2\n");
  Matrix2D g;
  EXPECT_EQ(Read("g.asc", g), GetParam().code) << Console();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridGeometry,
    ::testing::Values(
        GeometryCase{"corner_floors_alike",
                     "ncols 2\nnrows 1\nxllcorner 1000.7\nyllcorner 2000\ncellsize 10\nnodata_value -9999\n", -1},
        GeometryCase{"corner_floors_apart",
                     "ncols 2\nnrows 1\nxllcorner 999.9\nyllcorner 2000\ncellsize 10\nnodata_value -9999\n", 24},
        GeometryCase{"lower_nodata_passes",
                     "ncols 2\nnrows 1\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nnodata_value -99999\n", -1},
        GeometryCase{"higher_nodata_fails",
                     "ncols 2\nnrows 1\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nnodata_value 0\n", 24},
        GeometryCase{"cellsize_differs",
                     "ncols 2\nnrows 1\nxllcorner 1000\nyllcorner 2000\ncellsize 10.0001\nnodata_value -9999\n", 24},
        GeometryCase{"columns_floor",
                     "ncols 2.9\nnrows 1\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nnodata_value -9999\n", -1},
        GeometryCase{"rows_differ",
                     "ncols 2\nnrows 2\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nnodata_value -9999\n", 24},
        GeometryCase{"any_keyword", "ncol_anything 2\nrows 1\nx 1000\ny 2000\nsize 10\nnd -9999\n", -1},
        GeometryCase{"cell_centre_is_half_a_cell_inside",
                     "ncols 2\nnrows 1\nxllcenter 1005\nyllcenter 2005\ncellsize 10\nnodata_value -9999\n", -1},
        GeometryCase{"centre_taken_as_corner_would_be_shifted",
                     "ncols 2\nnrows 1\nxllcorner 1005\nyllcorner 2005\ncellsize 10\nnodata_value -9999\n", 24}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(GridFiles, CellCentreHeaderGivesTheCorner) {
  obj_->SetGeometry(2, 1, 1000.0, 2000.0, 10.0, -9999.0);
  // One keyword in capitals and one in small letters: the centre form has to be recognised in
  // both, or the corner would be off by 5.
  Put("c.asc", "ncols 2\nnrows 1\nXLLCENTER 1005\nyllcenter 2005\ncellsize 10\nnodata_value -9999\n1 2\n");
  Matrix2D g;
  ASSERT_EQ(Read("c.asc", g), -1) << Console();
  EXPECT_EQ(obj_->HeaderRecord()[2], 1000.0);
  EXPECT_EQ(obj_->HeaderRecord()[3], 2000.0);
  EXPECT_EQ(g[1][2], 2.0);
}

TEST_F(GridFiles, MeasuresMessageListsModelAndFileValues) {
  Put("m.asc", TextHeader("2612300.5") + "1 2 3 4 5 6 7 8 9 10 11 12\n");
  Matrix2D g;
  EXPECT_EQ(Read("m.asc", g), 24);
  // After the two names each line holds the model's value and then the file's, in six digits. The
  // corners differ by 45 in 2.6 million, just enough to show as 2.61235e+06 against 2.6123e+06.
  EXPECT_TRUE(LoggedFatal("FATAL: " + Path("m.asc") + " has not the specified grid measures (in testmodule)!\n" +
                          "basin_named_in_the_control_file.asc " + Tail35(Path("m.asc")) +
                          "\n4 4\n3 3\n2.61235e+06 2.6123e+06\n1.23457e+06 1.23457e+06\n25 25\n-9999 -9999"))
      << xml_;
}

TEST_F(GridFiles, StackCornerIsComparedExactly) {
  // The next double above the model's corner has the same floor, so a grid file with it would
  // pass. In a stack even this smallest step counts as another geometry.
  const double nextCorner = std::nextafter(kXll, 1e300);
  Put("s.stk", Bytes<double>(Join(HeaderWith(2, nextCorner), Values(kRows * kColumns))));
  Matrix3D s;
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("s.stk", s); }), 24);
  EXPECT_NE(Console().find("has not the specified grid measures (in testmodule)\n"), std::string::npos);
}

// ------------------------------------------------------------ nodata filling

class NodataFilling : public GridFiles {
 protected:
  // A grid of rows x columns, all nodata but the given values, in the model;
  // every cell in the domain unless listed outside.
  void Model(int rows, int columns) {
    // Must come before Value and Outside: it sets the size they index by and discards what they
    // stored. The new reference grid is all zeros, which is not nodata and so puts each cell in
    // the domain.
    obj_->SetGeometry(columns, rows, 0.0, 0.0, 1.0, -9999.0);
    reference_ = Matrix2D(rows, columns);
    rows_ = rows;
    columns_ = columns;
    // Cells are kept as text, so that a test decides exactly which characters the file holds,
    // -99999 or -9999 for instance.
    cells_.assign(static_cast<std::size_t>(rows * columns), "-9999");
  }
  // Turns a row and column counted from 1 into a place in the list: (2, 2) with 5 columns is entry
  // 6.
  void Value(int i, int j, const std::string& v) { cells_[static_cast<std::size_t>((i - 1) * columns_ + j - 1)] = v; }
  void Outside(int i, int j) { reference_[i][j] = -9999.0; }
  // The nodata argument goes into the header alone and leaves the cells as they are. A cell of
  // "-9999" in a file whose nodata is -99999 is then an ordinary number.
  std::string File(const std::string& nodata = "-9999") const {
    std::string text = "ncols " + std::to_string(columns_) + "\nnrows " + std::to_string(rows_) +
                       "\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value " + nodata + "\n";
    for (const std::string& c : cells_) text += c + " ";
    return text;
  }
  std::string ModelLog() const { return test::ReadFile(work_.file("modell_0.log")); }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::string> cells_;
};

TEST_F(NodataFilling, HoleTakesTheFirstValueOfTheTriangleScan) {
  Model(5, 5);
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) {
      // The centre remains the single cell in the domain, so exactly one hole is counted and the
      // other nodata cells need no filling.
      if (i != 3 || j != 3) Outside(i, j);
    }
  }
  Value(2, 2, "7");  // one row above, one column left: not scanned at radius 1
  Value(1, 3, "5");  // scanned first at radius 2
  Put("h.asc", File());
  Matrix2D g;
  ASSERT_EQ(Read("h.asc", g, 1), -1) << Console();
  EXPECT_EQ(g[3][3], 5.0);
  EXPECT_EQ(g[2][2], -9999.0);  // outside the domain: nodata once a hole was filled
  EXPECT_NE(Console().find("y: 3 x: 3in " + Path("h.asc") + ": -9999 replaced by 5\n"), std::string::npos);
  EXPECT_NE(Console().find("In " + Path("h.asc") + ": 1 nodata values replaced!\n"), std::string::npos);
  // The model log writes its numbers with six decimals and its own spacing, unlike the console
  // line for the same hole, so the two texts are checked apart.
  EXPECT_EQ(ModelLog(), "y: 3 x: 3  in " + Path("h.asc") + " -9999.000000 replaced by 5.000000!\nin " + Path("h.asc") +
                            ": 1 nodata values replaced!\n\n");
}

TEST_F(NodataFilling, FarValueIsFoundAtRadiusForty) {
  Model(100, 130);
  Value(70, 125, "3.5");  // 40 rows below and 60 columns right of the hole at (30, 65)
  for (int i = 1; i <= 100; ++i) {
    for (int j = 1; j <= 130; ++j) {
      // Each of the other nodata cells would be a hole of its own and would be filled or fail
      // before this one is judged.
      if (i != 30 || j != 65) Outside(i, j);
    }
  }
  Put("far.asc", File());
  Matrix2D g;
  ASSERT_EQ(Read("far.asc", g, 1), -1) << Console();
  // The value lies 60 columns away and is still accepted, so the limit of fifty in the next test
  // is one of rows and not of columns.
  EXPECT_EQ(g[30][65], 3.5);
}

TEST_F(NodataFilling, HoleBeyondFiftyRowsIsTooBig) {
  Model(110, 3);
  // 103 - 52 = 51, one row past the limit, with a column distance of just 1, so the rows alone
  // decide. The expected messages name the column first: 2/52.
  Value(103, 1, "1");  // 51 rows below the hole at (52, 2)
  for (int i = 1; i <= 110; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (i != 52 || j != 2) Outside(i, j);
    }
  }
  Put("big.asc", File());
  Matrix2D g;
  EXPECT_EQ(Read("big.asc", g, 1), 25);
  EXPECT_EQ(ModelLog(), "In " + Path("big.asc") + " is a too big hole at x/y = 2/52\n!\n");
  EXPECT_TRUE(LoggedFatal("FATAL: In " + Path("big.asc") + " is a too big hole at x/y = 2/52!")) << xml_;
}

TEST_F(NodataFilling, FillValueGoesIntoHolesAndNodataOutsideTheDomain) {
  Model(2, 3);
  Value(1, 1, "4");
  Value(1, 2, "-99999");  // holes: the file's nodata inside the domain
  Value(1, 3, "-99999");
  // (2,1) stays "-9999": the model's nodata, but not the file's: no hole
  Value(2, 2, "-99999");  // outside
  Value(2, 3, "8");       // outside
  Outside(2, 2);
  Outside(2, 3);
  Put("f.asc", File("-99999"));
  Matrix2D g;
  ASSERT_EQ(Read("f.asc", g, 2, 0.0), -1) << Console();
  // Two holes become 0. Once a hole has been filled, the cells outside the domain are set to
  // nodata, which also removes the 8 in (2, 3); (2, 1) keeps its -9999 and is not counted as
  // replaced.
  const double expected[2][3] = {{4, 0, 0}, {-9999, -9999, -9999}};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(g[i][j], expected[i - 1][j - 1]) << i << "/" << j;
  }
  EXPECT_EQ(ModelLog(), "in " + Path("f.asc") + ": 2 nodata values replaced!\n\n");
}

TEST_F(NodataFilling, GridWithoutHolesKeepsItsValuesOutsideTheDomain) {
  Model(1, 3);
  Value(1, 1, "1");
  Value(1, 2, "2");
  Value(1, 3, "-99999");  // file nodata, but outside: no hole
  Outside(1, 3);
  Outside(1, 2);
  Put("n.asc", File("-99999"));
  Matrix2D g;
  ASSERT_EQ(Read("n.asc", g, 1), -1) << Console();
  // Nothing was filled here, so the value outside the domain stays. In the test before, a filled
  // hole caused such a value to be cleared.
  EXPECT_EQ(g[1][2], 2.0);
  EXPECT_EQ(g[1][3], -9999.0);  // the file's nodata becomes the model's
  EXPECT_EQ(ModelLog(), "");
}

TEST_F(NodataFilling, LargeHolesAreFilledQuickly) {
  // Values only in every 100th row: each of the 198000 holes takes the value
  // of the nearer of those rows (the upper one when both are as near), found
  // at a radius of up to 50. Looking at every cell of every triangle takes
  // about 20 s here in a Release build, minutes with the sanitizers.
  constexpr int kR = 401;
  constexpr int kC = 500;
  Model(kR, kC);
  // Rows 1, 101, 201, 301 and 401 hold their own row number, so the number found in a filled cell
  // tells which row it was taken from.
  for (int i = 1; i <= kR; i += 100) {
    for (int j = 1; j <= kC; ++j) Value(i, j, std::to_string(i));
  }
  Put("r.asc", File());
  CapturedLog quiet(0);  // the per-hole entries go to a log of their own
  TestObject obj(&quiet.log(), dir_.path() + "/");
  obj.SetGeometry(kC, kR, 0.0, 0.0, 1.0, -9999.0);
  obj.SetGridMemory(&pool_);
  obj.SetRegionNumber(1);  // no model log file
  Matrix2D g;
  // A steady clock is not moved by changes of the system time. Building the file lies outside the
  // measured span.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ThrownCode([&] { obj.ReadGridFile("r.asc", g, 1, true, false, 0.0); }), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20) * test::kBuildSlowdown);
  EXPECT_FALSE(test::FileExists(work_.file("modell_0.log")));
  for (int i = 1; i <= kR; ++i) {
    // For row 51 this gives 1, with 101 below: both are 50 rows away and the upper one wins. Row
    // 52 is 51 rows from the upper and 49 from the lower, so it takes 101. In a row that has
    // values, above and below are the row itself.
    const int above = i - (i - 1) % 100;
    const int below = above == i ? i : above + 100;
    const int nearer = i - above <= below - i ? above : below;
    for (int j = 1; j <= kC; ++j) ASSERT_EQ(g[i][j], nearer) << i << "/" << j;
  }
}

TEST_F(NodataFilling, ModelLogFileThatCannotBeOpenedEndsTheRun) {
  Model(1, 2);
  // A directory that already bears the name of the log file makes opening it for writing fail,
  // whatever rights the test runs with. The hole in (1, 2) is what makes the reader want to log.
  std::filesystem::create_directory(work_.file("modell_0.log"));
  Value(1, 1, "1");
  Put("l.asc", File());
  Matrix2D g;
  EXPECT_EQ(Read("l.asc", g, 2), 5);
  EXPECT_TRUE(LoggedFatal("FATAL: error opening log file modell_0.log")) << xml_;
}

// ------------------------------------------------------------- opening etc.

TEST_F(GridFiles, MissingGridIsTriedSixTimesForAboutOneSecond) {
  Matrix2D g;
  // With a handler in place at the start, the SIG_IGN seen at the end can only stem from the
  // failed read.
  InstallCtrlCHandler();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  EXPECT_EQ(Read("missing.asc", g), 21);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Five waits of 200 ms add up to one second. The lower bound leaves 50 ms for the clocks, the
  // upper one leaves room for a busy machine.
  EXPECT_GE(elapsed, std::chrono::milliseconds(950));
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_LT(std::clock() - cpuStart, CLOCKS_PER_SEC / 4);  // the waits sleep, they do not spin
  EXPECT_EQ(SigintDisposition(), SIG_IGN);                 // a failure leaves SIGINT ignored
  const std::string path = Path("missing.asc");
  std::string expected;
  // One line for each failed attempt that is followed by a wait, counting down from 5 to 1; the
  // sixth attempt ends with the "no retry" line instead.
  for (int r = 5; r >= 1; --r) {
    expected += "error opening " + path + ". Will try again in 200ms... (retriesleft = " + std::to_string(r) + ")\n";
  }
  EXPECT_NE(Console().find(expected + "still error opening " + path + " - no retry.\n"), std::string::npos)
      << Console();
}

TEST_F(GridFiles, MissingStackIsNotRetried) {
  Matrix3D s;
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("missing.stk", s); }), 21);
  EXPECT_TRUE(LoggedFatal("FATAL: error opening " + Path("missing.stk"))) << xml_;
}

TEST_F(GridFiles, ExistingGridIsOverwrittenWithoutAllocation) {
  Put("e.asc", TextHeader() + "1 2 3 4 5 6 7 8 9 10 11 12");
  Matrix2D g = Filled(0.0);
  // The address of the first row is enough to show that the values went into the old memory and
  // not into a new block.
  const double* before = g[1];
  ASSERT_EQ(ThrownCode([&] { obj_->ReadGridFile("e.asc", g, 0, false, false, 0.0); }), -1);
  EXPECT_EQ(g[1], before);
  EXPECT_EQ(g[3][4], 12.0);
  // Without leave to allocate, a grid that is too small and one that has no memory at all both end
  // with 22.
  Matrix2D tooSmall(2, 2);
  EXPECT_EQ(ThrownCode([&] { obj_->ReadGridFile("e.asc", tooSmall, 0, false, false, 0.0); }), 22);
  Matrix2D none;
  EXPECT_EQ(ThrownCode([&] { obj_->ReadGridFile("e.asc", none, 0, false, false, 0.0); }), 22);
  EXPECT_TRUE(LoggedFatal("FATAL: error reading grid " + Path("e.asc") +
                          " no memory allocated (pointer given to function is NULL)"));
}

TEST_F(GridFiles, DirectoryIsNoGrid) {
  // On Linux a directory can be opened for reading and fails only when bytes are read. The error
  // is therefore one of format, 22, and not the 21 of a file that is missing.
  std::filesystem::create_directory(Path("dir.asc"));
  Matrix2D g;
  EXPECT_EQ(Read("dir.asc", g), 22);
  EXPECT_TRUE(LoggedFatal("FATAL: could not recognise file format (ascii, single or double) for " + Path("dir.asc")));
}

TEST_F(GridFiles, ArraysSmallerThanTheModelAreNotWritten) {
  Matrix2D small(2, kColumns);
  EXPECT_EQ(ThrownCode([&] { obj_->WriteGrid("small.asc", small, true, false); }), 18);
  Matrix3D s(kRows, kColumns, 1);
  EXPECT_EQ(ThrownCode([&] { obj_->WriteStack("small.stk", s, 2, false, true); }), 18);
  // The size is checked before the file is created, so a refused write leaves no empty file
  // behind.
  EXPECT_FALSE(test::FileExists(Path("small.asc")));
  EXPECT_TRUE(LoggedFatal("FATAL: write error " + Path("small.stk") + " ! (18)"));
}

TEST_F(GridFiles, AbsoluteNamesAreNotPrefixed) {
  Matrix2D g = Numbered();
  // Goes to work_ and not to the object's own directory, so the file can be found there only if
  // the name was used as it stands.
  obj_->WriteGrid(work_.file("abs.asc"), g, true, false);
  EXPECT_TRUE(test::FileExists(work_.file("abs.asc")));
  Matrix2D back;
  EXPECT_EQ(Read(work_.file("abs.asc"), back), -1);
}

// ------------------------------------------------------------ write failures

struct WriteCase {
  const char* what;
  bool stack;
  Format format;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class WriteFailure : public GridFiles, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFailure, FullDeviceIsAWriteError) {
  const WriteCase& c = GetParam();
  Matrix2D g = Numbered();
  Matrix3D s(kRows, kColumns, 1);
  const int code = ThrownCode([&] {
    if (c.stack) {
      // The device can be opened, yet writing to it fails for lack of space. With buffered output
      // such an error may appear only when the buffer is flushed or the file closed, so the result
      // of those steps has to be looked at too.
      obj_->WriteStack("/dev/full", s, 1, c.format == Format::Text, c.format == Format::Double);
    } else {
      obj_->WriteGrid("/dev/full", g, c.format == Format::Text, c.format == Format::Double);
    }
  });
  EXPECT_EQ(code, 18);
  EXPECT_TRUE(LoggedFatal("FATAL: write error /dev/full ! (18)")) << xml_;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(WriteCase{"text_grid", false, Format::Text}, WriteCase{"double_grid", false, Format::Double},
                      WriteCase{"float_grid", false, Format::Float}, WriteCase{"text_stack", true, Format::Text},
                      WriteCase{"double_stack", true, Format::Double}, WriteCase{"float_stack", true, Format::Float}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// Limits the size of the files the process writes for as long as it lives
// (a write beyond it fails with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Must come before the limit is lowered: the default action of SIGXFSZ ends the process,
    // whereas an ignored signal leaves a failed write that can be reported.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    // Lowers the soft limit and keeps the hard one, because a process without special rights may
    // raise its soft limit again up to the hard limit but not lift the hard limit itself.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so at no moment does the low limit meet the default
    // action of the signal.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would put the old limit back while the first object is still meant to hold it down.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory)) names.push_back(e.path().filename());
  // A directory is listed in no fixed order; sorting makes the result comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(WriteFailure, WriteCutShortLeavesTheOldFileAndNoTemporaryFile) {
  const WriteCase& c = GetParam();
  Put("kept.out", "the old content");
  Matrix2D g = Numbered();
  Matrix3D s(kRows, kColumns, 1);
  // Declared outside the block so that the result outlives the limit, which has to be gone before
  // the checks and the log write anything themselves.
  int code = 0;
  {
    // The float header takes 48 bytes, the double header 96, and the text headers are longer than
    // 40 characters, so in each format the write breaks off early.
    const FileSizeLimit limit(40);  // shorter than any header
    code = ThrownCode([&] {
      if (c.stack) {
        obj_->WriteStack("kept.out", s, 1, c.format == Format::Text, c.format == Format::Double);
      } else {
        obj_->WriteGrid("kept.out", g, c.format == Format::Text, c.format == Format::Double);
      }
    });
  }
  EXPECT_EQ(code, 18);
  EXPECT_EQ(test::ReadFile(Path("kept.out")), "the old content");
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"kept.out"});
  EXPECT_TRUE(LoggedFatal("FATAL: write error " + Path("kept.out") + " ! (18)")) << xml_;
}

TEST_F(GridFiles, RewrittenFileKeepsItsPermissions) {
  Put("mode.asc", "old");
  // Owner read and write plus group read is a set that a newly created file would not normally
  // get, so a new file put in place of the old one without copying its rights would be noticed.
  std::filesystem::permissions(Path("mode.asc"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write |
                                                     std::filesystem::perms::group_read);
  Matrix2D g = Numbered();
  obj_->WriteGrid("mode.asc", g, true, false);
  Matrix3D s(kRows, kColumns, 0);
  // Grids and stacks have separate write methods, so the same file is rewritten by both before its
  // rights are checked.
  obj_->WriteStack("mode.asc", s, 0, false, true);
  EXPECT_EQ(std::filesystem::status(Path("mode.asc")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"mode.asc"});
}

TEST_F(GridFiles, LinkIsWrittenThroughNotReplaced) {
  Put("real.asc", "old");
  std::filesystem::create_symlink(Path("real.asc"), Path("link.asc"));
  Matrix2D g = Numbered();
  // Renaming a new file onto this name would replace the link by a plain file and leave the real
  // one with its old content. The two checks below look for each of these results.
  obj_->WriteGrid("link.asc", g, true, false);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.asc")));
  Matrix2D back;
  EXPECT_EQ(Read("real.asc", back), -1);
  EXPECT_EQ(back[3][4], 34.25);
}

TEST_F(GridFiles, FileOfTwoNamesIsWrittenInPlace) {
  Put("first.asc", "old");
  std::filesystem::create_hard_link(Path("first.asc"), Path("second.asc"));
  Matrix2D g = Numbered();
  // A new file renamed to the second name would part the two, and the first would still hold
  // "old". So here the content has to be written into the existing file.
  obj_->WriteGrid("second.asc", g, true, false);
  Matrix2D back;
  EXPECT_EQ(Read("first.asc", back), -1);  // both names still show one file
  EXPECT_EQ(back[1][1], 11.25);
}

TEST_F(GridFiles, FileThatCannotBeCreated) {
  Matrix2D g = Numbered();
  EXPECT_EQ(ThrownCode([&] { obj_->WriteGrid("no/such/dir.asc", g, true, false); }), 26);
  EXPECT_EQ(ThrownCode([&] { obj_->WriteGrid("no/such/dir.grd", g, false, true); }), 26);
  Matrix3D s(kRows, kColumns, 0);
  EXPECT_EQ(ThrownCode([&] { obj_->WriteStack("no/such/dir.stk", s, 0, true, false); }), 26);
  // The three failures are collected first and the log is finished once, then searched for each
  // message.
  const std::string xml = captured_.Finish();
  for (const std::string& m : {"error creating " + Path("no/such/dir.asc") + " for writing in text mode.",
                               "error creating " + Path("no/such/dir.grd") + " for writing in binary mode.",
                               "error opening " + Path("no/such/dir.stk")}) {
    // Binary and text grids have their own wording, and a stack is reported as "opening"; all
    // three count as fatal, level 0.
    EXPECT_NE(xml.find("level=\"0\" description= \"" + m + "\""), std::string::npos) << m;
  }
}

// ---------------------------------------------------------------- bad files

struct BadFile {
  // Serves as the test name and as the printed value, so it has to be unique within its table and
  // free of spaces.
  const char* fault;
  bool stack;
  // The complete bytes of the file. Cases with zero bytes are built with an explicit length, since
  // a plain literal would end at the first of them.
  std::string content;
  int code;
  std::string message;  // after "FATAL: "; "%" stands for the path, "@" for its last 35 characters
};

const std::string kTextHeader = TextHeader();
const std::string kStackHeader =
    "stack_ncols 4\nnrows 3\nxll 2612345.5\nyll 1234567.25\ncs 25\nnodata -9999\ncnt 0\nmin 0\nmax 0\nsum 0\n"
    "average 0\nnumlevels 1\n";
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.fault; }

class BadFiles : public GridFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, EndWithTheirFatalEntry) {
  const BadFile& c = GetParam();
  Put("bad", c.content);
  const std::string path = Path("bad");
  // Sets a handler other than SIG_IGN, so the check near the end proves that the failed read
  // itself left SIGINT ignored.
  InstallCtrlCHandler();
  int code = 0;
  if (c.stack) {
    Matrix3D s;
    code = ThrownCode([&] { obj_->ReadStack("bad", s); });
  } else {
    Matrix2D g;
    code = Read("bad", g);
  }
  EXPECT_EQ(code, c.code);
  std::string message;
  // Fills in the path, which is known only at run time, character by character. The table may
  // therefore use % and @ for nothing else in its messages.
  for (char ch : "FATAL: " + c.message) {
    message += ch == '%' ? path : ch == '@' ? Tail35(path) : std::string(1, ch);
  }
  // In a measures message the corner of a good grid file reads 2.61234e+06 beside the model's
  // 2.61235e+06: the file's is floored to 2612345, a tie that rounds to the even digit, while the
  // model's ends in .5 and rounds up. A stack's corner is not floored and prints like the model's.
  EXPECT_TRUE(LoggedFatal(message)) << message << "\n" << xml_;
  EXPECT_EQ(SigintDisposition(), SIG_IGN);
  // Holds for grids as a matter of course. For stacks it means that the level number and the
  // amount of data are checked before memory is requested, so a damaged header cannot ask for a
  // huge array.
  EXPECT_EQ(obj_->stacksAllocated, 0);
}

// The cut headers are long enough to show their format: nodata ends at byte 48 of the 60 in the
// double file and at byte 24 of the 30 in the float file. Of the latter, 30 / 4 gives seven whole
// values, so the eighth is reported. In the value cases index 5 is row 2, column 2 and index 11 is
// row 3, column 4.
INSTANTIATE_TEST_SUITE_P(
    Grids, BadFiles,
    ::testing::Values(
        BadFile{"empty_file", false, "", 22, "could not recognise file format (ascii, single or double) for %"},
        BadFile{"capital_keyword", false, "NCOLS 4\n", 22,
                "could not recognise file format (ascii, single or double) for %"},
        BadFile{"binary_nodata_9998", false, Bytes<double>(Join(HeaderWith(5, -9998), Values(12))), 22,
                "could not recognise file format (ascii, single or double) for %"},
        BadFile{"binary_garbage", false, std::string("\x01\xff\x7f\x80garbage\0\0\0", 14) + std::string(50, 'z'), 22,
                "could not recognise file format (ascii, single or double) for %"},
        BadFile{"text_header_cut", false, "ncols 4\nnrows 3\nxllcorner", 22, "error reading ascii value #3 from %"},
        BadFile{"text_header_word_without_number", false, "ncols 4\nnrows 3\nxllcorner\nyllcorner 1\n", 22,
                "error reading ascii value #3 from %"},
        BadFile{"text_header_nan", false, "ncols 4\nnrows nan\n", 22, "error reading ascii value #2 from %"},
        BadFile{"text_header_huge_columns", false,
                "ncols 1e300\nnrows 3\nxllcorner 2612345.5\nyllcorner 1234567.25\ncellsize 25\nnodata_value -9999\n",
                24,
                "% has not the specified grid measures (in testmodule)!\n"
                "basin_named_in_the_control_file.asc @\n4 1e+300\n3 3\n2.61235e+06 2.61234e+06\n"
                "1.23457e+06 1.23457e+06\n25 25\n-9999 -9999"},
        BadFile{"text_header_negative_rows", false,
                "ncols 4\nnrows -3\nxllcorner 2612345.5\nyllcorner 1234567.25\ncellsize 25\nnodata_value -9999\n", 24,
                "% has not the specified grid measures (in testmodule)!\n"
                "basin_named_in_the_control_file.asc @\n4 4\n3 -3\n2.61235e+06 2.61234e+06\n"
                "1.23457e+06 1.23457e+06\n25 25\n-9999 -9999"},
        BadFile{"text_values_short", false, kTextHeader + "1 2 3 4\n5 6 7 8\n9", 22,
                "error reading ascii grid % in ASCII-Format in row 3, col 2"},
        BadFile{"text_value_with_comma", false, kTextHeader + "1 2 3 4\n5 6,5 7 8\n", 22,
                "error reading ascii grid % in ASCII-Format in row 2, col 2"},
        BadFile{"text_value_nan", false, kTextHeader + "1 nan", 22,
                "error reading ascii grid % in ASCII-Format in row 1, col 2"},
        BadFile{"text_value_longer_than_a_block", false, kTextHeader + "1 " + std::string(1 << 21, '7'), 22,
                "error reading ascii grid % in ASCII-Format in row 1, col 2"},
        BadFile{"text_binary_tail", false, kTextHeader + std::string("1 2\0\0\0\x05", 8), 22,
                "error reading ascii grid % in ASCII-Format in row 1, col 2"},
        BadFile{"double_header_cut", false, Bytes<double>(HeaderWith(5, -9999)).substr(0, 60), 22,
                "error reading double value from the header of %"},
        BadFile{"float_header_cut", false, Bytes<float>(kHeader).substr(0, 30), 22,
                "error reading double value #8 from the header of %"},
        BadFile{"double_rows_short", false, Bytes<double>(Join(kHeader, Values(11))), 22,
                "error reading double grid %"},
        BadFile{"float_rows_short", false, Bytes<float>(Join(kHeader, Values(5))), 22, "error reading double grid %"},
        BadFile{"double_value_nan", false, Bytes<double>(Join(kHeader, ValuesWith(12, 5, NAN))), 22,
                "error reading binary grid %: the value in row 2, col 2 is not a finite number"},
        BadFile{"float_value_infinite", false, Bytes<float>(Join(kHeader, ValuesWith(12, 11, -INFINITY))), 22,
                "error reading binary grid %: the value in row 3, col 4 is not a finite number"},
        BadFile{"binary_header_nan", false, Bytes<double>(Join(HeaderWith(0, NAN), Values(12))), 24,
                "% has not the specified grid measures (in testmodule)!\n"
                "basin_named_in_the_control_file.asc @\n4 nan\n3 3\n2.61235e+06 2.61234e+06\n"
                "1.23457e+06 1.23457e+06\n25 25\n-9999 -9999"}),
    [](const auto& param_info) { return std::string(param_info.param.fault); });

// A complete binary stack is allocated before its values are read; a value
// that is not finite then ends the read as it does in a text stack.
TEST_F(GridFiles, BinaryStackValuesMustBeFinite) {
  // Level number 1 means two levels, so 12 cells need 24 values and those of one cell lie
  // together. Index 3 is then the second cell at level 1, and index 22 the twelfth cell at level
  // 0.
  Put("nan.stk", Bytes<double>(Join(HeaderWith(11, 1), ValuesWith(24, 3, NAN))));
  Put("inf.stk", Bytes<float>(Join(HeaderWith(11, 1), ValuesWith(24, 22, INFINITY))));
  Matrix3D s;
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("nan.stk", s); }), 22);
  EXPECT_EQ(ThrownCode([&] { obj_->ReadStack("inf.stk", s); }), 22);
  const std::string xml = captured_.Finish();
  for (const std::string& m : {"error reading binary stack " + Path("nan.stk") + " at row 1, column 2, level 1: not "
                                                                                   "a finite number",
                               "error reading binary stack " + Path("inf.stk") + " at row 3, column 4, level 0: not "
                                                                                   "a finite number"}) {
    EXPECT_NE(xml.find("level=\"0\" description= \"" + m + "\""), std::string::npos) << m;
  }
}

// The positions in the messages follow from the levels of a cell being stored together. With
// 100001 levels, 100001 + 7 values fill the first cell and stop in column 2. With two levels, 13
// floats fill six cells and stop in the seventh, row 2, column 3; nine text values fill four cells
// and stop at row 2, column 1, level 1.
INSTANTIATE_TEST_SUITE_P(
    Stacks, BadFiles,
    ::testing::Values(
        BadFile{"empty_stack", true, "", 22, "error reading from %"},
        BadFile{"stack_word_only", true, "stack", 22, "error reading from %"},
        BadFile{"stack_header_cut", true, "stack_ncols 4\nnrows 3\nxll 1", 22, "error reading from %"},
        BadFile{"short_binary_stack", true, Bytes<double>(kHeader).substr(0, 40), 22, "error reading from %"},
        BadFile{"unknown_stack", true, Bytes<double>(Join(HeaderWith(5, 0), Values(12))), 22,
                "could not recognise file format (ascii, double or double) for stack %"},
        BadFile{"negative_levels", true, Bytes<double>(Join(HeaderWith(11, -1), Values(12))), 22,
                "error reading from %"},
        BadFile{"absurd_levels", true, Bytes<double>(Join(HeaderWith(11, 1e12), Values(12))), 22,
                "error reading from %"},
        BadFile{"nan_levels", true, Bytes<float>(Join(HeaderWith(11, NAN), Values(12))), 22, "error reading from %"},
        BadFile{"text_levels_nan", true,
                "stack_ncols 4\nnrows 3\nxll 2612345.5\nyll 1234567.25\ncs 25\nnodata -9999\ncnt 0\nmin 0\nmax 0\n"
                "sum 0\naverage 0\nnumlevels nan\n",
                22, "error reading from %"},
        BadFile{"many_levels_few_values", true, Bytes<double>(Join(HeaderWith(11, 100000), Values(100001 + 7))), 22,
                "error reading double stack %at row 1, column 2"},
        BadFile{"float_stack_short", true, Bytes<float>(Join(HeaderWith(11, 1), Values(2 * 6 + 1))), 22,
                "error reading float stack %at row 2, column 3"},
        BadFile{"text_stack_short", true, kStackHeader + Repeat("1\n", 9), 22,
                "error reading ascii stack %at row 2, column 1, level 1"},
        BadFile{"text_stack_short_many_levels", true,
                "stack_ncols 4\nnrows 3\nxll 2612345.5\nyll 1234567.25\ncs 25\nnodata -9999\ncnt 0\nmin 0\nmax 0\n"
                "sum 0\naverage 0\nnumlevels 99999\n" +
                    Repeat("2 ", 100000) + "x",
                22, "error reading ascii stack %at row 1, column 2, level 0"},
        BadFile{"stack_of_other_geometry", true, Bytes<double>(Join(HeaderWith(4, 50), Values(12))), 24,
                "% has not the specified grid measures (in testmodule)\n"
                "basin_named_in_the_control_file.asc @\n4 4\n3 3\n2.61235e+06 2.61235e+06\n"
                "1.23457e+06 1.23457e+06\n25 50\n-9999 -9999"}),
    [](const auto& param_info) { return std::string(param_info.param.fault); });

}  // namespace
}  // namespace zentrova
