/*
 * Checks how weighted input grids are summed region by region, using a 3 x 4 world whose results
 * can be worked out by hand. The fixture registers the grids, helper functions put a control
 * section together as text, and Build turns that text into a module. The summing tests then run
 * one time step and read the output grid from the pool. The bad sections fail while the module is
 * still being constructed, so their table pairs a control text with an exit code and a piece of
 * the FATAL entry.
 */
#include "meteo/RegionalSuperposition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/exit_codes.h"
#include "core/model_build.h"
#include "core/submodel_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::ThrownCode;

constexpr double kNodata = -9999.0;

// The head switches the module on (1) with an interval of 60. The count is written as given and
// not derived from the blocks, so a caller passing two blocks has to pass 2 as well.
std::string Section(const std::string& blocks, int count = 1) {
  return "[RegionalSuperposition]\n1 flow control\n60 interval\nNumberOfEntities = " + std::to_string(count) +
         "; instances\n" + blocks;
}

// The closing brace of the block is part of this text, so a block that ends with these keys must
// not add its own.
const std::string kOutputKeys = "  outputgrid = sum.asc; writecode = 0; outputtable = sum.stat; statcode = 0;\n}\n";

// Two entities over the regions with codes 1, 2 and 5.
std::string TwoEntities(const std::string& outputKeys = kOutputKeys) {
  // The weights of both entities add up to 1 for each region, as the module demands: 0.5 + 0.5,
  // 0.2 + 0.8 and 1.0 + 0.0. The second entity spreads its keys over several lines and separates
  // its weights by a tab and a blank instead of commas, so both notations get parsed.
  return "sum {\n"
         "  entityinputgrid = a; regions = 1, 2, 5; weights = 0.5, 0.2, 1.0;\n"
         "  entityinputgrid = b;\n  regions = 1,2,5;\n  weights = 0.5\t0.8 0.0;\n" +
         outputKeys;
}

// A 3 x 4 world whose cell (1, 1) lies outside the domain, with three
// regions (codes 1, 2, 5) and the input grids "a" (10) and "b" (20).
class Superposition : public ::testing::Test {
 protected:
  Superposition() {
    world.zoneGrid[1][1] = kNodata;
    // The grids get their size before their addresses are registered. Only the first region layer
    // is filled below, so by default a cell lies wholly in region 1 and yields 10 * 0.5 + 20 * 0.5
    // = 15 under TwoEntities.
    for (Matrix2D* g : {&a, &b, &r1, &w1, &r2, &w2, &r3, &w3}) *g = Matrix2D(3, 4);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 4; ++j) {
        a[i][j] = 10.0;
        b[i][j] = 20.0;
        r1[i][j] = 1.0;
        w1[i][j] = 1.0;
      }
    }
    // The eight grids take the pool slots 2 to 9, which is why the tests look for the module's
    // output in slot 10. Another grid in this list would shift that number.
    int index = 2;
    for (auto [name, grid] : {std::pair{"a", &a}, std::pair{"b", &b}, std::pair{"regression_regions", &r1},
                              std::pair{"regression_weights1", &w1}, std::pair{"regression_regions2", &r2},
                              std::pair{"regression_weights2", &w2}, std::pair{"regression_regions3", &r3},
                              std::pair{"regression_weights3", &w3}}) {
      world.Register(index++, name, grid);
    }
  }
  // The control file has to be written first, because the constructor already reads it. The module
  // receives a pointer to a map owned by the fixture, so it must not outlive the fixture.
  std::unique_ptr<RegionalSuperposition> Build(const std::string& control, int regions = 3) {
    world.ControlFile(control);
    return std::make_unique<RegionalSuperposition>(world.settings, regions, 5, regions == 3 ? &map3 : &map1);
  }

  test::SubmodelWorld world{3, 4};
  Matrix2D a, b, r1, w1, r2, w2, r3, w3;
  // The index is a region code and the value its position in the region list: code 5 is region 3,
  // while 0 marks a code that no region has.
  std::vector<int> map3{0, 1, 2, 0, 0, 3};
  std::vector<int> map1{0, 1};
};

TEST_F(Superposition, SumsEveryRegionLayerOfEveryEntity) {
  // Cell (2, 2) in regions 1, 2 and 5 with weights 0.6, 0.3 and 0.1.
  r2[2][2] = 2.0;
  r3[2][2] = 5.0;
  // The pool holds the addresses of the fixture's matrices, so values set after registration still
  // reach the module.
  w1[2][2] = 0.6;
  w2[2][2] = 0.3;
  w3[2][2] = 0.1;
  // Cell (2, 3) wholly in region 5; its second layer is no region.
  r1[2][3] = 5.0;
  w2[2][3] = 0.7;
  const std::unique_ptr<RegionalSuperposition> s = Build(Section(TwoEntities()));
  ASSERT_EQ(s->Instances().size(), 1u);
  const int index = 10;
  // This has to be an ASSERT, since the grid of the slot is dereferenced further down.
  ASSERT_EQ(world.pool[index].internalName, "sum");
  EXPECT_EQ(world.pool[index].fileName, "sum.asc");
  s->RunTimeStep(ModelDate{1, 2, 1, 2000});
  const Matrix2D& out = *world.pool[index].grid;
  // 10*0.5*0.6 + 20*0.5*0.6 + 10*0.2*0.3 + 20*0.8*0.3 + 10*1.0*0.1 + 20*0*0.1
  EXPECT_NEAR(out[2][2], 15.4, 1e-12);
  // Region 5 takes everything from a and nothing from b: 10 * 1.0 + 20 * 0.0 = 10.
  EXPECT_DOUBLE_EQ(out[2][3], 10.0);
  EXPECT_DOUBLE_EQ(out[3][4], 15.0);
  EXPECT_EQ(out[1][1], kNodata);
  s->WriteSuperpositionResults();
  s->ReleaseModule();
  EXPECT_TRUE(world.pool[index].IsFree());
}

// The weights add up to 0.99995, which still passes as 1, whereas the 0.9998 among the bad
// sections does not. They are used as read and not rescaled, so the result is 6 + 7.999 = 13.999.
TEST_F(Superposition, OneRegionUsesTheFirstLayerOnly) {
  r2[2][2] = 1.0;  // ignored: there is only one region
  w2[2][2] = 5.0;
  const std::unique_ptr<RegionalSuperposition> s =
      Build(Section("one {\n entityinputgrid = a; regions = 1; weights = 0.6;\n entityinputgrid = b; regions = 1; "
                    "weights = 0.39995;\n" + kOutputKeys),
            1);
  s->RunTimeStep(ModelDate{1, 2, 1, 2000});
  EXPECT_NEAR((*world.pool[10].grid)[2][2], 10.0 * 0.6 + 20.0 * 0.39995, 1e-12);
}

// A missing input spoils a cell only if its weight there is not zero. Cell (3, 4) needs b with
// weight 0.5 and becomes nodata, while cell (3, 3) ignores b and keeps 10 * 1.0 = 10.
TEST_F(Superposition, AMissingInputWithAWeightMakesTheCellNodata) {
  b[3][4] = kNodata;     // region 1: weight 0.5
  b[3][3] = -10000.0;    // below -N, but region 5 gives b no weight
  r1[3][3] = 5.0;
  const std::unique_ptr<RegionalSuperposition> s = Build(Section(TwoEntities()));
  s->RunTimeStep(ModelDate{1, 2, 1, 2000});
  const Matrix2D& out = *world.pool[10].grid;
  EXPECT_EQ(out[3][4], kNodata);
  EXPECT_DOUBLE_EQ(out[3][3], 10.0);
}

TEST_F(Superposition, WritesTheZoneStatisticsOfTheOutput) {
  const std::unique_ptr<RegionalSuperposition> s = Build(Section(TwoEntities(
      "  outputgrid = sum.asc; writecode = 0; outputtable = sum.stat; statcode = 2001;\n}\n")));
  s->RunTimeStep(ModelDate{1, 2, 1, 2000});
  s->WriteSuperpositionResults();
  // The table is read back while the module is still alive, so the rows must have been flushed to
  // disk before the file is opened.
  s->FlushStatistics();
  std::ifstream in(world.dir.file("sum.stat"));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("sum"), std::string::npos);
  // Cells inside the domain all hold 15 here, so the mean is 15 as well. The nodata of cell (1, 1)
  // would pull it down if it were counted.
  EXPECT_NE(lines[3].find("15.0000"), std::string::npos) << lines[3];
  s->ReleaseModule();
}

TEST_F(Superposition, SwitchedOffReadsNothingAfterTheHead) {
  // Nothing after the head is read: a missing "NumberOfEntities" is no error.
  world.ControlFile("[RegionalSuperposition]\n0 flow control\n1440 interval\nno keyword here\n");
  const auto r = std::make_unique<RegionalSuperposition>(world.settings, 3, 5, &map3);
  EXPECT_EQ(r->GetFlowControlParameter(), 0);
  r->RunTimeStep(ModelDate{24, 2, 1, 2000});
  // The step date is kept even though the module is switched off.
  EXPECT_EQ(r->GetStepDate(), (ModelDate{24, 2, 1, 2000}));
  r->WriteSuperpositionResults();
  r->FlushStatistics();
  r->ReleaseModule();
  EXPECT_TRUE(world.pool[10].IsFree());
  EXPECT_TRUE(EntriesOfLevel(world.log, 0).empty());
}

// ------------------------------------------------------------ bad sections

struct BadSection {
  // It becomes part of the test name, so it has to be unique and may hold only letters, digits and
  // underscores.
  const char* name;
  std::string control;
  int code;
  std::string fatal;  // a part of the last FATAL entry
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second testing::Test base.
class SuperpositionBadInput : public Superposition, public ::testing::WithParamInterface<BadSection> {};

TEST_P(SuperpositionBadInput, EndsTheRunWithItsCode) {
  const BadSection& c = GetParam();
  EXPECT_EQ(ThrownCode([&] { Build(c.control); }), c.code);
  const std::vector<std::string> fatal = EntriesOfLevel(world.log, 0);
  ASSERT_FALSE(fatal.empty());
  const std::string& raw = fatal.back();
  std::string entry;  // without the XML quoting of double quotes
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const bool quote = raw.compare(i, 6, "&quot;") == 0;
    entry += quote ? '"' : raw[i];
    // The entity is six characters long: five are skipped here and the sixth by the loop's own
    // increment.
    if (quote) i += 5;
  }
  EXPECT_NE(entry.find(c.fatal), std::string::npos) << entry;
}

// With a single entity, a region's weight must itself be 1, so the cases aimed at the region list
// pass "1, 1, 1" to keep the weight check out of the way.
std::string Entity(const std::string& regions, const std::string& weights) {
  return "bad {\n entityinputgrid = a; regions = " + regions + "; weights = " + weights + ";\n" + kOutputKeys;
}

// The fragments are matched letter for letter, so rewording a message means changing it here too.
// A block without any input grid is reported as a weight error, because its sum for region 1 is 0.
INSTANTIATE_TEST_SUITE_P(
    Sections, SuperpositionBadInput,
    ::testing::Values(
        BadSection{"no_number_of_entities", "[RegionalSuperposition]\n1\n60\nsum {\n}\n", exit_code::kNoNumberOfEntities,
                   "could not read \"NumberOfEntities\" keyword in section [RegionalSuperposition]"},
        BadSection{"number_of_entities_not_a_number", "[RegionalSuperposition]\n1\n60\nNumberOfEntities = x;\n", exit_code::kNoNumberOfEntities,
                   "NumberOfEntities"},
        BadSection{"too_few_regions", Section(Entity("1, 2", "0.5, 0.5")), exit_code::kSuperpositionRegions,
                   "The number of regions here (2) does not equal the number of;regions in the regiongrid (3)"},
        BadSection{"regions_out_of_order", Section(Entity("5, 1, 2", "1, 1, 1")), exit_code::kSuperpositionRegions,
                   "region on position 1 in the region list should have value 1;but was read as 5"},
        BadSection{"code_above_the_highest", Section(Entity("1, 2, 99", "1, 1, 1")),
                   exit_code::kSuperpositionRegions,
                   "region on position 3 was read as 99;There is now region with this code in the region grid"},
        BadSection{"negative_code", Section(Entity("-1, 2, 5", "1, 1, 1")), exit_code::kSuperpositionRegions,
                   "region on position 1 was read as -1"},
        BadSection{"too_few_weights", Section(Entity("1, 2, 5", "1, 1")), exit_code::kSuperpositionWeights,
                   "The number of regions (3) does not equal the number of weights (2)"},
        BadSection{"weights_not_summing_to_one", Section(Entity("1, 2, 5", "1, 0.9998, 1")),
                   exit_code::kSuperpositionWeights, "region 2: The sum of all weights is not 1.0 but 0.9998"},
        BadSection{"no_entity", Section("bad {\n" + kOutputKeys), exit_code::kSuperpositionWeights,
                   "region 1: The sum of all weights is not 1.0 but 0"},
        BadSection{"weight_not_a_number", Section(Entity("1, 2, 5", "1, one, 1")), exit_code::kSuperpositionBlock,
                   "could not read the weight \"one\" of the input grid a in the block bad"},
        BadSection{"unknown_input_grid",
                   Section("bad {\n entityinputgrid = c; regions = 1, 2, 5; weights = 1, 1, 1;\n" + kOutputKeys),
                   exit_code::kGridMissing, "c not found in memory"},
        BadSection{"block_not_closed", Section("bad {\n entityinputgrid = a;\n"), exit_code::kSuperpositionBlock,
                   "is not closed by \"}\""},
        BadSection{"no_statcode",
                   Section("bad {\n entityinputgrid = a; regions = 1, 2, 5; weights = 1, 1, 1;\n outputgrid = s.asc; "
                           "writecode = 0; outputtable = s.stat;\n}\n"),
                   exit_code::kSuperpositionBlock, "could not read \"statcode\" in the block bad"},
        BadSection{"no_name", Section("{\n}\n"), exit_code::kSuperpositionBlock, "the name before \"{\""}),
    [](const ::testing::TestParamInfo<BadSection>& p) { return std::string(p.param.name); });

// A missing section is an error, unlike a section whose flow control is 0. The file holds some
// other section, so it is not simply empty.
TEST(RegionalSuperposition, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[radiation_correction]\n0\n1440\n");
  const std::vector<int> map{0, 1};
  EXPECT_EQ(ThrownCode([&] { RegionalSuperposition r(w.settings, 1, 1, &map); }), exit_code::kControlFile);
}

}  // namespace
}  // namespace zentrova
