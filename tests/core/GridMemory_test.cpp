/*
 * Registers grids in a pool through a small model object, then checks the entries and the searches
 * by name. An entry holds names, a pointer to the grid and the derived grids chosen by its write
 * code. The searches depend on entries being filled without gaps from index 1, since they give up
 * at the first unusable one. Failures arrive as thrown numbers, 12 for registering and 33 for a
 * grid that is needed but not found, so each is caught and compared.
 */
#include "core/GridMemory.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DiagLog.h"
#include "core/modelobject.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

class PoolObject : public modelobject {
 public:
  PoolObject(DiagLog* log, GridMemory* pool) : modelobject(log, "control.txt") {
    // The error messages of the searches quote this name.
    name = "routing_model";
    // Columns come before rows here, the reverse of Matrix2D: 4 and 3 describe the same shape as
    // grid_{3, 4} in the fixture.
    SetGeometry(4, 3, 0.0, 0.0, 100.0, -9999.0);
    SetGridMemory(pool);
  }
};

class GridPool : public ::testing::Test {
 protected:
  // Registers a grid of the object's geometry under the name at the index.
  void Register(int index, const std::string& internalName, int writeCode = 0) {
    // The entries of a test share one matrix, and the pool keeps its address, not a copy; the
    // entries differ in index, names and write code.
    object_.RegisterGrid(index, internalName + ".grd", &grid_, nullptr, 1, internalName, writeCode);
  }
  // The console text of the log: every piece without its level prefix.
  std::string Console() const { return log_.console(); }

  test::CapturedLog log_;
  GridMemory pool_;
  // Built from the addresses of the log and the pool, so both must be declared above it; they are
  // then also destroyed after it.
  PoolObject object_{&log_.log(), &pool_};
  Matrix2D grid_{3, 4};
};

TEST_F(GridPool, RegisterFillsTheEntry) {
  pool_[5].outputName = "kept.out";
  Register(4, "temperature");
  Register(5, "precipitation");
  const GridMemoryEntry& e = pool_[4];
  EXPECT_EQ(e.internalName, "temperature");
  EXPECT_EQ(e.fileName, "temperature.grd");
  EXPECT_EQ(e.outputName, "temperature.grd");
  // 1 means that registering filled in the output name from the file name; entry 5 already had one
  // and stays at 0.
  EXPECT_EQ(e.outputNameOwned, 1);
  EXPECT_EQ(e.grid, &grid_);
  EXPECT_EQ(e.stepsAccumulated, 0.0);
  EXPECT_EQ(pool_[5].outputName, "kept.out");  // an output name given before stays
  EXPECT_EQ(pool_[5].outputNameOwned, 0);
}

TEST_F(GridPool, Index999WorksAnd1000EndsTheRunWith12) {
  Register(999, "last");
  EXPECT_EQ(pool_[999].internalName, "last");
  // The 1000 entries are numbered from 0, so 999 is the last index and 1000 is the first one
  // refused.
  EXPECT_EQ(test::ThrownCode([&] { Register(1000, "beyond"); }), 12);
  EXPECT_EQ(Console(), "no free grid in memory,(max. 1000)!\n");
}

TEST_F(GridPool, OccupiedEntryEndsTheRunWith12) {
  Register(3, "first");
  // An index in use is refused, not overwritten: the first name has to survive the attempt.
  EXPECT_EQ(test::ThrownCode([&] { Register(3, "second"); }), 12);
  EXPECT_EQ(pool_[3].internalName, "first");
}

// The write code is read by its decimal digits: ones give d1, tens d2 and thousands d4. In these
// cases a tens digit of 1 creates the sum grid and a thousands digit above 0 the vegGrid. The
// hundreds digit selects the minimum (1), the maximum (2) or both (3). So 3210 gives d1 = 0, d2 =
// 1, d4 = 3 with sum, maximum and vegGrid, but no minimum.
struct WriteCodeCase {
  int code;
  int d1, d2, d4;
  bool sum, minimum, maximum, vegetation;
  friend void PrintTo(const WriteCodeCase& c, std::ostream* os) { *os << "code " << c.code; }
};

class WriteCodes : public GridPool, public ::testing::WithParamInterface<WriteCodeCase> {};

TEST_P(WriteCodes, DigitsSelectTheDerivedGrids) {
  const WriteCodeCase& c = GetParam();
  Register(3, "g", c.code);
  const GridMemoryEntry& e = pool_[3];
  EXPECT_EQ(e.d1, c.d1);
  EXPECT_EQ(e.d2, c.d2);
  EXPECT_EQ(e.d4, c.d4);
  EXPECT_EQ(!e.sumGrid.empty(), c.sum);
  EXPECT_EQ(!e.minGrid.empty(), c.minimum);
  EXPECT_EQ(!e.maxGrid.empty(), c.maximum);
  EXPECT_EQ(!e.vegGrid.empty(), c.vegetation);
  EXPECT_EQ(e.minFlag, c.minimum ? 1 : 0);
  EXPECT_EQ(e.maxFlag, c.maximum ? 1 : 0);
  for (const Matrix2D* g : {&e.sumGrid, &e.minGrid, &e.maxGrid, &e.vegGrid}) {
    // A grid that was not asked for has no cells, so the corner [3][4] may be read only in the
    // others; there it shows full size and a start value of 0.
    if (g->empty()) continue;
    EXPECT_EQ(g->rowHigh(), 3);
    EXPECT_EQ(g->colHigh(), 4);
    EXPECT_EQ((*g)[3][4], 0.0);
  }
  // A derived grid takes over the file name of its entry; without the grid the name stays empty.
  EXPECT_EQ(e.sumFileName, c.sum ? "g.grd" : "");
  EXPECT_EQ(e.minFileName, c.minimum ? "g.grd" : "");
  EXPECT_EQ(e.maxFileName, c.maximum ? "g.grd" : "");
  EXPECT_EQ(e.vegFileName, c.vegetation ? "g.grd" : "");
}

// The hundreds digit 4 in 1402 selects neither minimum nor maximum, just like 0.
INSTANTIATE_TEST_SUITE_P(Codes, WriteCodes,
                         ::testing::Values(WriteCodeCase{0, 0, 0, 0, false, false, false, false},
                                           WriteCodeCase{3210, 0, 1, 3, true, false, true, true},
                                           WriteCodeCase{310, 0, 1, 0, true, true, true, false},
                                           WriteCodeCase{101, 1, 0, 0, false, true, false, false},
                                           WriteCodeCase{1402, 2, 0, 1, false, false, false, true}));

TEST_F(GridPool, ReleaseGridFreesTheEntry) {
  // With 1 to 3 in use, entry 4 is the one that both searches for a free place must return once it
  // is released.
  for (int i = 1; i <= 3; ++i) Register(i, "g" + std::to_string(i));
  Register(4, "gone", 3210);
  object_.ReleaseGrid(4);
  const GridMemoryEntry& e = pool_[4];
  EXPECT_TRUE(e.IsFree());
  EXPECT_EQ(e.fileName, "");
  EXPECT_EQ(e.outputName, "");
  EXPECT_EQ(e.grid, nullptr);
  EXPECT_EQ(e.levels, 0);
  EXPECT_TRUE(e.sumGrid.empty());
  EXPECT_TRUE(e.maxGrid.empty());
  EXPECT_TRUE(e.vegGrid.empty());
  EXPECT_EQ(e.d2, 1);  // the digits keep their values
  EXPECT_EQ(e.d4, 3);
  EXPECT_EQ(pool_.FirstFreeEntry(3), 4);
  EXPECT_EQ(pool_.FirstEntryWithoutFileName(3), 4);
  Register(4, "again");  // a released entry can be registered again
  EXPECT_EQ(object_.FindGridIndex("again"), 4);
  object_.ReleaseGrid(1001);  // beyond the pool: ignored
}

TEST_F(GridPool, FindGridIndexStopsAtTheFirstEntryWithoutGrid) {
  for (int i = 1; i <= 4; ++i) Register(i, "g" + std::to_string(i));
  Register(5, "named");
  pool_[5].grid = nullptr;  // a name, but no grid yet
  Register(6, "g6");
  Register(7, "target");
  EXPECT_EQ(object_.FindGridIndex("g4"), 4);
  // The search ends at entry 5, which has a name but no grid, and 0 stands for not found.
  // GetGridIndex passes over that entry and reaches 7.
  EXPECT_EQ(object_.FindGridIndex("target"), 0);
  EXPECT_EQ(object_.GetGridIndex("target"), 7);
  EXPECT_EQ(object_.FindGridIndex("absent"), 0);
}

TEST_F(GridPool, GetGridIndexStopsAtTheFirstFreeEntryAndEndsWith33) {
  Register(1, "zones");
  Register(2, "dem");
  Register(4, "late");  // behind the free entry 3
  // Entry 3 was never registered, so the search ends there and never sees index 4: a gap hides
  // whatever is behind it.
  EXPECT_EQ(test::ThrownCode([&] { object_.GetGridIndex("late"); }), 33);
  EXPECT_EQ(Console(),
            "\n---------------- !!! ERROR !!!  --------------------------\n"
            "late not found in memory,\nThese data are needed within routing_model "
            "\nif they are interpolated data, please specify an interpolator for\n"
            "late in the control file or read it in as a standardfile,\n"
            "-----------------------------------------------------------\n\n");
}

TEST_F(GridPool, GetGridIndex3PrefersTheFirstName) {
  Register(1, "zones");
  Register(2, "b");
  Register(3, "a");
  // The order of the arguments decides, not the order in the pool: "a" at 3 wins over "b" at 2. In
  // the next call "c" is absent, so "b" is taken before "a".
  EXPECT_EQ(object_.GetGridIndex3("a", "b", "c"), 3);
  EXPECT_EQ(object_.GetGridIndex3("c", "b", "a"), 2);
  EXPECT_EQ(object_.GetGridIndex3("", "", "a"), 3);  // an empty name matches nothing
  EXPECT_EQ(object_.GetGridIndex4("x", "y", "z", "b"), 2);
}

TEST_F(GridPool, GetGridIndex3WithoutAnyNameEndsWith33) {
  Register(1, "zones");
  EXPECT_EQ(test::ThrownCode([&] { object_.GetGridIndex3("a", "b", "c"); }), 33);
  // Compared character by character, with the names in the order of the call, so a change to the
  // wording of the message has to be made here too.
  EXPECT_EQ(Console(),
            "\n---------------- !!! ERROR !!!  ------------------------------------\n"
            "Wether a, b or c \nwhere found in memory,\n"
            "One of these data sets has to be present within routing_model \n"
            "If the data are to be interpolated, please specify an interpolatior for\n"
            "a, b or c in the control file,\n"
            "or read it as a standard grid \n"
            "-----------------------------------------------------------------------\n\n");
}

TEST_F(GridPool, GetGridIndex4WithoutAnyNameEndsWith33) {
  Register(1, "zones");
  EXPECT_EQ(test::ThrownCode([&] { object_.GetGridIndex4("a", "b", "c", "d"); }), 33);
  // Only the parts that list the names are checked, as these differ from the message for three:
  // the fourth name moves the "or" one place on.
  EXPECT_NE(Console().find("\nWether a, b, c or d \nwhere found in memory,\n"), std::string::npos) << Console();
  EXPECT_NE(Console().find("interpolatior for\na, b, c or d in the control file,\n"), std::string::npos)
      << Console();
}

}  // namespace
}  // namespace zentrova
