// Bad input of the routing model: each case writes a tiny control file (and
// the tables or storage file it names) into its own directory and pins the
// one FATAL entry and the code it ends with.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "core/exit_codes.h"
#include "routing/routing_world.h"

namespace zentrova {
namespace {

using test::RoutingWorld;

// The leading blank lets the values follow directly on "OL 10" or another inflow part. The ten
// values are numbered in this order in the messages: kh is value 1, kv is value 2 and bm is value
// 3.
constexpr const char* kChannel = " kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100";
// The first line holds the smallest and largest specific discharge, then nInt = 20 and nSub = 2.
// The next two name the statistics file and the table of observed discharges. The head is valid,
// so a case that uses it fails for another reason; the cases about the head itself spell out their
// own.
constexpr const char* kHead = "1 1000 20 2 head\nqstat.txt 2001\nobserved.txt\n";

// Puts a section together in the order in which it is read: two leading lines, the head, the
// column descriptors with the offset, the descriptions and the line that ends them. Rule sections
// are appended behind the result, so they start after the end of the descriptions.
std::string Section(const std::string& afterHead, const std::string& descriptions) {
  return std::string("1\n60\n") + kHead + afterHead + descriptions + "\nend of the descriptions\n";
}
// No column descriptors, offset 0, then the descriptions.
std::string Plain(const std::string& descriptions) { return Section("0\n0\n", descriptions); }
// The defaults give one valid channel from subbasin 10 to subbasin 20. A case replaces either the
// "TG" or the "OL" part and leaves the rest valid, so the replaced part is what has to be refused.
std::string Reach(const std::string& tg = "TG 20 A=0.02 f=1", const std::string& ol = "OL 10") {
  return tg + " " + ol + kChannel;
}
// A table row for every hour of the first day from the start of the model.
std::string HourlyTable(const std::string& value) {
  // The heading is not counted as a data row in the messages. The value stands in column 5 for an
  // inflow, which counts the date columns, but in column 0 for an abstraction, which starts
  // counting behind the date. Hence 6 and 1 are the first columns outside this table.
  std::string t = "YYYY MM DD HH Q\n";
  for (int h = 0; h < 24; ++h) t += "2000 1 1 " + std::to_string(h) + " " + value + "\n";
  return t;
}

// Tells at which point the input has to be refused: while the model is built from the control
// file, or later, between handing over the runoff and the end of the second time step.
enum class Stage { Build, Start };

// One faulty input with the place, code and message it has to end with. The last two fields have
// defaults, so a case names them only when it reads a storage file or has to end the control file.
struct BadInput {
  // Used as the end of the test name, so it has to be unique and free of blanks and punctuation.
  const char* name;
  // The text under the [routing_model] heading, together with rule sections that a case appends to
  // it.
  std::string section;
  // Name and content of each file put into the directory of the case. A file that is expected to
  // be absent is simply not listed, as in InflowTableMissing and StorageFileMissing.
  std::vector<std::pair<std::string, std::string>> files;
  Stage stage;
  // Written as a plain number and not as a named constant, so changing the value of a constant
  // makes the case fail: callers see the number.
  int code;
  const char* message;  // a part of the one FATAL entry
  std::string storage = "";  // name of the storage file read at start-up (read flag 3)
  bool lastInFile = false;   // the section ends the control file
};

// Without this GoogleTest would print a failing parameter as raw bytes; it has to stay in the
// namespace of BadInput to be found.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RoutingBadInput : public testing::TestWithParam<BadInput> {};

// Writes the files, builds the model and, for Stage::Start, takes it through start-up and two
// steps. Whichever way the case goes, the code, the number of fatal entries and the message are
// checked at the end.
TEST_P(RoutingBadInput, EndsWithOneFatalEntryAndItsCode) {
  const BadInput& c = GetParam();
  // The model knows the subbasins 10 and 20 and no others, which is why the codes 11, 30 and 77 in
  // the cases are unknown.
  RoutingWorld w({10, 20});
  // Has to come before the build, because inflow, abstraction and observed tables are already
  // opened and checked there.
  for (const auto& [name, content] : c.files) test::WriteFile(w.dir.file(name), content);
  if (c.lastInFile) {
    // Writes the control file in full so that nothing follows the routing section. The case ends
    // with "0" and no line break, so the reader meets the end of the file where the first
    // description should be.
    w.ControlFile("[output_interval]\n24\n0\n0\n0\n\n[routing_model]\n" + c.section);
  } else {
    w.Routing(c.section);
  }
  int thrown = 0;
  // Build catches the exit code itself and reports 0 when the model could be built.
  if (c.stage == Stage::Build) {
    thrown = w.Build().thrown;
  } else {
    // The read flag is 3 when the case names a storage file and 0 otherwise.
    const auto b = w.Build(c.storage.empty() ? 0 : 3);
    // A Start case has to get through the build. Without this check an input refused too early
    // could pass unnoticed, since a code such as 39 occurs in both stages.
    ASSERT_EQ(b.thrown, 0) << w.log.console();
    // One lambda covers the whole start-up, so the first exit ends the sequence and later calls do
    // not run on a half-started model.
    thrown = test::ThrownCode([&] {
      // The order matters: the runoff is handed over first, then the routing is initialised, then
      // the stored state is read, and only after that do the steps run.
      b.model->SetRunoffInput(&w.runoff);
      b.model->InitRouting();
      // A case without a storage name passes no file at all, so the state from the initialisation
      // stays in place.
      b.model->ReadStorageContent(c.storage.empty() ? std::nullopt : std::optional<std::string>(c.storage), 3);
      b.model->RunTimeStep(test::HourlyStep(0));
      // The tables that go wrong at start-up have a good first row, for hour 0, and a faulty or
      // absent second one, for hour 1. InflowTableTurnsNegative, for example, holds -9999, which
      // counts as 0, and then -0.5, so a single step might not reach the bad row.
      b.model->RunTimeStep(test::HourlyStep(1));
    });
  }
  EXPECT_EQ(thrown, c.code);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  // A plain expectation and not an assertion, so the message below is still compared and a failure
  // shows both results.
  EXPECT_EQ(fatal.size(), 1u) << w.log.console();
  const std::string console = w.log.console();
  // Looks for a part of the text, which leaves the rest of the wording free. Many cases share code
  // 17, so this part is what shows that the intended check refused the input.
  EXPECT_NE(console.find(c.message), std::string::npos) << console;
}

// A reservoir without channels at the outlet of subbasin 20, and the head
// line of its operating rule.
constexpr const char* kReservoir = "TG 20 A=0.02 f=1 SP 1 file = res1.txt V0 = 100 C0 = 0";
constexpr const char* kRuleHead = "[abstraction_rule_reservoir_1]\n";

// A valid beginning of a stored state for subbasin 20 with tributary 1. Cases append faulty
// numbers to it: "1 2 3" stops too early and "1 2 x 3" holds a word. It is a std::string so that a
// literal can be added with +.
const std::string kStoredReach =
    "[routing_model]\n20 (routing subbasin with tributaries 10\n0 1 (tracer/flow index and tributary subbasin)\n";

// The cases follow the section from top to bottom: head, descriptors, descriptions, inflows,
// reservoirs, order of the descriptions, observed table, storage file and abstractions. Rule keys
// and start days have to rise strictly: "2 1 90 90" has the start days 1, 90 and 90, and the third
// is refused because it equals the second. Codes 300 to 303 belong to Stage::Start, since the
// build accepts the descriptions one by one and the pairing of internal abstractions with internal
// inflows is refused afterwards. A new case needs an input with a single fault, or another check
// may answer first.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutingBadInput,
    testing::Values(
        BadInput{"HeadWithThreeValues", "1\n60\n1 1000 20\n", {}, Stage::Build, 17,
                 "values for min/max specific discharge and/or discharge and time interval splitting"},
        BadInput{"NoSubIntervals", "1\n60\n1 1000 20 0\n", {}, Stage::Build, 17, "nSub of routing_model is 0"},
        BadInput{"NoIntervals", "1\n60\n1 1000 0 2\n", {}, Stage::Build, 17, "nInt of routing_model is 0"},
        BadInput{"QminZero", "1\n60\n0 1000 20 2\n", {}, Stage::Build, 17, "qmin of routing_model is 0"},
        BadInput{"DescriptorNamesNoSubbasin", Section("1\n30 2\n0\n", Reach()), {}, Stage::Build, 17,
                 "names the subbasin code 30"},
        BadInput{"DescriptorColumnNotANumber", Section("1\n20 x\n0\n", Reach()), {}, Stage::Build, 17,
                 "error reading a column number for column indexing"},
        BadInput{"EndOfFileAfterTheHead", "1\n60\n1 1000 20 2\nq.txt 2001\nobs.txt\n0\n0", {}, Stage::Build, 38,
                 "error reading a routing description from control file! (eof reached).", "", true},
        BadInput{"LineTooLong", Plain(Reach() + std::string(1300, ' ') + "x"), {}, Stage::Build, 40,
                 "string is too long (max. 1200 chars)"},
        BadInput{"UnknownSubbasin", Plain(Reach("TG 30 A=1 f=1")), {}, Stage::Build, 41,
                 "there is no subbasin with code 30"},
        BadInput{"AreaDivisorZero", Plain(Reach("TG 20 A=0.02 f=0")), {}, Stage::Build, 17,
                 "the area divisor f of \"TG 20\" is"},
        BadInput{"UnknownTributary", Plain(Reach("TG 20 A=0.02 f=1", "OL 11")), {}, Stage::Build, 41,
                 "there cant be a tributary with code 11"},
        BadInput{"TributaryIsTheSubbasinItself", Plain(Reach("TG 20 A=0.02 f=1", "OL 20")), {}, Stage::Build, 41,
                 "code of tributary 1 (20) is equal to subbasin code!"},
        BadInput{"SumMemberNoSubbasin", Plain("TG 20 A=0.02 f=1 SUMTRIB 10&77" + std::string(kChannel)), {},
                 Stage::Build, 41, "the member code 77 after \"&\""},
        BadInput{"ValueNotANumber", Plain("TG 20 A=0.02 f=1 OL 10 kh=abc kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 "
                                          "l=5000 ac=100"),
                 {}, Stage::Build, 17, "value 1 of \"OL 10\" (kh) is not a number: \"abc\""},
        BadInput{"ValueNotFinite", Plain("TG 20 A=0.02 f=1 OL 10 kh=1 kv=nan bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 "
                                         "l=5000 ac=100"),
                 {}, Stage::Build, 17, "value 2 of \"OL 10\" (kv) is not a finite number: \"nan\""},
        BadInput{"AreaInfinite", Plain(Reach("TG 20 A=inf f=1")), {}, Stage::Build, 17,
                 "value 1 of \"TG 20\" (A) is not a finite number: \"inf\"\n(routing description 1 of subbasin 20)"},
        // 1e8 m of channel: 52 000 hours, steps of the initial routing.
        BadInput{"TravelTimeOfTooManySteps", Plain("TG 20 A=0.02 f=1 OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 "
                                                   "s=0.001 l=1e8 ac=100"),
                 {}, Stage::Build, 17, "time steps of 60 min; a channel may take at most 10000 steps\n(check its "
                                       "length l = 1e+08 m"},
        // 10000 sub-intervals of a 3000 km channel: 1e4 positions per step of
        // its travel time.
        BadInput{"QueueLongerThanCanBeKept", "1\n60\n1 1000 20 10000 head\nqstat.txt 2001\nobserved.txt\n0\n0\n"
                                             "TG 20 A=0.02 f=1 OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 "
                                             "l=3e6 ac=100\nend\n",
                 {}, Stage::Build, 17, "(10000 time sub-intervals per step); at most 1.67772e+07 can be kept"},
        BadInput{"ValueMissing", Plain("TG 20 A=0.02 f=1 OL 10 kh=1 kv=5"), {}, Stage::Build, 17,
                 "value 3 of \"OL 10\" not found"},
        BadInput{"ChannelWithoutFlow", Plain("TG 20 A=0.02 f=1 OL 10 kh=0 kv=0 bm=0 bf=0 dm=0 mm=0 mf=0 s=0 l=0 ac=0"),
                 {}, Stage::Build, 17, "the channel values give no flow"},
        BadInput{"InflowCodeZero", Plain("TG 20 A=0.02 f=1 ZL 0 = constant 1" + std::string(kChannel)), {},
                 Stage::Build, 42, "but the codes ranges from 1 to at least 0!"},
        BadInput{"InflowCodeAboveTheTotal", Plain("TG 20 A=0.02 f=1 ZL 2 = constant 1" + std::string(kChannel)), {},
                 Stage::Build, 42, "there is/are only 1 inflow(s) for the entire basin"},
        BadInput{"ConstantInflowNotFinite", Plain("TG 20 A=0.02 f=1 ZL 1 = constant -inf" + std::string(kChannel)), {},
                 Stage::Build, 17, "the constant inflow of \"ZL 1\" is not a finite number: \"-inf\""},
        BadInput{"ConstantInflowNegative", Plain("TG 20 A=0.02 f=1 ZL 1 = constant -2.5" + std::string(kChannel)), {},
                 Stage::Build, 17, "the constant inflow of \"ZL 1\" is -2.5 m3/s; an inflow is 0 or more"},
        BadInput{"InflowModeUnknown", Plain("TG 20 A=0.02 f=1 ZL 1 = pumped 1" + std::string(kChannel)), {},
                 Stage::Build, 42, "the modus \"pumped\" is not supported for inflow 1"},
        BadInput{"InflowTableMissing", Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {}, Stage::Build, 37, "error opening"},
        BadInput{"InflowTableWithoutStartDate",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", "1999 1 1 0 2.0\n1999 1 1 1 2.0\n"}}, Stage::Build, 38, "starting date 1.1.2000, 0. h"},
        BadInput{"InflowTableHoldsNoNumbers",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", "2000 1 1 0 2.0\n2000 1 1 1 x\n"}}, Stage::Build, 39,
                 "inflow.txt for inflow 1: data row 2 cannot be read"},
        BadInput{"InflowTableValueNotFinite",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", "Q\n2000 1 1 0 2.0\n2000 1 1 1 2.0\n2000 1 1 2 inf\n"}}, Stage::Build, 39,
                 "inflow.txt for inflow 1: data row 3 cannot be read (a value is missing or no finite number)"},
        BadInput{"InflowTableStartsNegative",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", HourlyTable("-3")}}, Stage::Build, 39,
                 "inflow.txt at data row 1, column 5 is negative; an inflow is 0 or more (-9999 "
                 "and below: missing, counts as 0) (ZL 1 of routing description 1 (subbasin 20))"},
        BadInput{"InflowTableTurnsNegative",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", "2000 1 1 0 -9999\n2000 1 1 1 -0.5\n"}}, Stage::Start, 39,
                 "inflow.txt at data row 2, column 5 is negative"},
        BadInput{"InflowColumnBeyondTheTable",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 6" + std::string(kChannel)),
                 {{"inflow.txt", HourlyTable("2.0")}}, Stage::Build, 38, "there is not the required number of columns"},
        BadInput{"InflowTableOfAnotherDate",
                 Plain("TG 20 A=0.02 f=1 ZL 1 = extern inflow.txt 1 5" + std::string(kChannel)),
                 {{"inflow.txt", "2000 1 1 0 2.0\n2000 1 1 2 2.0\n"}}, Stage::Start, 36, "error comparing dates in"},
        BadInput{"InternalInflowWithoutAbstraction", Plain("TG 20 A=0.02 f=1 ZL 1 = intern" + std::string(kChannel)),
                 {}, Stage::Start, 302, "Internal Inflow ZL 1 has no conenction to an internal abstraction."},
        BadInput{"ReservoirWithoutFile", Plain("TG 20 A=0.02 f=1 SP 1 V0 = 100 C0 = 0"), {}, Stage::Build, 35,
                 "for reservoir 1: no \"file =\" found!"},
        BadInput{"ReservoirWithoutRule", Plain(kReservoir), {}, Stage::Build, 34,
                 "section [abstraction_rule_reservoir_1] not found in control file"},
        BadInput{"ReservoirRuleKeysDescending", Plain(kReservoir) + kRuleHead + "3\n0 0\n20 1\n10 2\n", {},
                 Stage::Build, 76,
                 "of reservoir 1 (routing description 1, subbasin 20), line 4 of the section: table row 3 of 3: the "
                 "keys have to ascend"},
        BadInput{"ReservoirRuleStartDaysEqual", Plain(kReservoir) + kRuleHead + "2 1 90 90\n0 0 0 0\n10 1 1 1\n", {},
                 Stage::Build, 76, "start day 3 (90) follows 90"},
        BadInput{"ReservoirRuleRowMissing", Plain(kReservoir) + kRuleHead + "3\n0 0\n10 1\n", {}, Stage::Build, 17,
                 "of reservoir 1 (routing description 1, subbasin 20), line 4 of the section: table row 3 of 3"},
        BadInput{"ReservoirRuleValueNotANumber", Plain(kReservoir) + kRuleHead + "2\n0 0\n10 one\n", {},
                 Stage::Build, 17, "line 3 of the section: table row 2 of 2: \"one\" is not a number"},
        BadInput{"StorageFileWithoutTheReservoir", Plain(kReservoir) + kRuleHead + "1\n0 0\n", {{"state.ftz",
                 "[routing_model]\n20 (routing subbasin with tributaries\n0 (number of reservoirs)\n"}}, Stage::Start,
                 71, "error reading reservoir code in file", "state.ftz"},
        BadInput{"AbstractionModeUnknown", Plain(Reach() + " AL 1 = constant 2"), {}, Stage::Build, 44,
                 "the modus \"constant\" is not supported for abstraction 1"},
        BadInput{"DescriptionsOutOfUpstreamOrder", Plain("TG 20 A=0.02 f=1 OL 10" + std::string(kChannel) + "\nTG 10 A=1 f=1"),
                 {}, Stage::Build, 17, "routing description 1 (subbasin 20) takes the outflow of subbasin 10"},
        BadInput{"Cycle", Plain(Reach() + "\nTG 10 A=0.01 f=1 OL 20" + std::string(kChannel)), {}, Stage::Build, 17,
                 "routing description 1 (subbasin 20) takes the outflow of subbasin 10"},
        BadInput{"SubbasinInTwoChannels", Plain(Reach() + " SUMTRIB 10" + std::string(kChannel)), {}, Stage::Build,
                 41, "subbasin 10 flows into two channels"},
        BadInput{"ObservedTableHoldsNoNumbers", Plain(Reach()), {{"observed.txt", "2000 1 1 0 1.0\n2000 1 1 1 one\n"}},
                 Stage::Build, 203, "error analysing or reading"},
        BadInput{"ObservedTableValueNotFinite", Plain(Reach()),
                 {{"observed.txt", "2000 1 1 0 1.0\n2000 1 1 1 2.0\n2000 1 1 2 -inf\n"}}, Stage::Build, 203,
                 "at row 3 or before \n(e.g. due to wrong formatting or wrong number of columns or start date not "
                 "found)\nthe row holds fewer values than the first one, or one that is no finite number"},
        BadInput{"ObservedTableOutOfDateOrder", Plain(Reach()),
                 {{"observed.txt", "2000 1 1 0 1.0\n2000 1 1 2 1.0\n2000 1 1 1 1.0\n"}}, Stage::Build, 203,
                 "not in ascending order"},
        BadInput{"ObservedTableTruncated", Plain(Reach()), {{"observed.txt", "2000 1 1 0 1.0 2.0\n2000 1 1 1 1.0\n"}},
                 Stage::Build, 203, "error analysing or reading"},
        BadInput{"StorageFileMissing", Plain(Reach()), {}, Stage::Start, 64, "error opening storage content file",
                 "state.ftz"},
        BadInput{"StorageFileWithoutRoutingSection", Plain(Reach()), {{"state.ftz", "[soil_model]\n1 (x)\n"}},
                 Stage::Start, 71, "error looking for the section routing_model", "state.ftz"},
        BadInput{"StorageFileOfAnotherBasin", Plain(Reach()),
                 {{"state.ftz", "[routing_model]\n99 (routing subbasin with tributaries 10\n"}}, Stage::Start, 71,
                 "error reading subbasin code in file", "state.ftz"},
        BadInput{"StorageFileEndsInsideTheSection", Plain(Reach()), {{"state.ftz", kStoredReach + "1 2 3\n"}},
                 Stage::Start, 71, "the file ends inside the section", "state.ftz"},
        BadInput{"StorageFileHoldsNoNumber", Plain(Reach()), {{"state.ftz", kStoredReach + "1 2 x 3\n"}},
                 Stage::Start, 71, "\"x\" is no number", "state.ftz"},
        BadInput{"StorageFileWithAnotherTributary", Plain(Reach()),
                 {{"state.ftz", "[routing_model]\n20 (routing subbasin with tributaries 10\n0 2 (x)\n"}}, Stage::Start,
                 71, "error reading tributary index in file", "state.ftz"},
        // Abstractions.
        BadInput{"AbstractionWithoutMode", Plain(Reach() + " AL 1 intern"), {}, Stage::Build, 17,
                 "no \"=\" before the mode of abstraction 1 (routing description 1, subbasin 20)"},
        BadInput{"AbstractionWithoutUnit", Plain(Reach() + " AL 1 = extern out.txt 0 1 2"), {}, Stage::Build, 17,
                 "the unit of Qmin and Qmax (mm or m3/s) of abstraction 1"},
        BadInput{"AbstractionLimitNotANumber", Plain(Reach() + " AL 1 = extern out.txt 0 half 2 mm"), {},
                 Stage::Build, 17, "is not a number: \"half\""},
        BadInput{"AbstractionTakesNoKeyOfTheNextPart",
                 Plain("TG 20 A=0.02 f=1 AL 1 = from_file input_file = in.txt col = 0 OL 10" + std::string(kChannel)),
                 {{"in.txt", HourlyTable("0.5")}}, Stage::Build, 17, "no \"=\" before the output file name"},
        BadInput{"AbstractionTableMissing", Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {}, Stage::Build, 37, "error opening in.txt for abstraction 1"},
        BadInput{"AbstractionTableWithoutStartDate",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {{"in.txt", "1999 1 1 0 2.0\n1999 1 1 1 2.0\n"}}, Stage::Build, 38,
                 "starting date 1.1.2000, 0. h in in.txt not found."},
        BadInput{"AbstractionColumnOutsideTheTable",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 1 out = o.txt"),
                 {{"in.txt", HourlyTable("0.5")}}, Stage::Build, 38, "the column 1 of abstraction 1"},
        BadInput{"AbstractionTableHoldsNoNumbers",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {{"in.txt", "2000 1 1 0 2.0\n2000 1 1 1 x\n"}}, Stage::Build, 39,
                 "at data row 2: a value is missing or no finite number"},
        BadInput{"AbstractionTableValueNotFinite",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {{"in.txt", "2000 1 1 0 0.5\n2000 1 1 1 NaN\n"}}, Stage::Build, 39,
                 "error reading from in.txt for abstraction 1 (routing description 1, subbasin 20) at data row 2: a "
                 "value is missing or no finite number"},
        BadInput{"AbstractionTableShorterThanTheRun",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {{"in.txt", "2000 1 1 0 0.001\n"}}, Stage::Start, 39,
                 "at data row 2: the table ends before the model period"},
        BadInput{"AbstractionTableOfAnotherDate",
                 Plain(Reach() + " AL 1 = from_file input_file = in.txt col = 0 out = o.txt"),
                 {{"in.txt", "2000 1 1 0 0.001\n2000 1 1 2 0.001\n"}}, Stage::Start, 36,
                 "error comparing dates in in.txt for abstraction 1 (routing description 1, subbasin 20) at data row 2"},
        BadInput{"AbstractionOutputFileCannotBeCreated", Plain(Reach() + " AL 1 = extern nodir/out.txt 0 1 2 mm"), {},
                 Stage::Build, 37, "nodir/out.txt for abstraction 1"},
        BadInput{"AbstractionRuleMissing", Plain(Reach() + " AL 1 = extern_with_rule out.txt"), {}, Stage::Build, 34,
                 "section [abstraction_rule_abstraction_1] not found in control file"},
        BadInput{"AbstractionRuleKeysOutOfOrder",
                 Plain(Reach() + " AL 1 = extern_with_rule out.txt") +
                     "[abstraction_rule_abstraction_1]\n3\n0 0\n20 1\n10 2\n",
                 {}, Stage::Build, 76, "table row 3 of 3: the keys have to ascend"},
        BadInput{"AbstractionRuleValueNotANumber",
                 Plain(Reach() + " AL 1 = extern_with_rule out.txt") + "[abstraction_rule_abstraction_1]\n2\n0 0\n10 one\n",
                 {}, Stage::Build, 17, "abstraction 1 (routing description 1, subbasin 20), line 3 of the section: table "
                                       "row 2 of 2: \"one\" is not a number"},
        BadInput{"AbstractionRuleRowMissing",
                 Plain(Reach() + " AL 1 = extern_with_rule out.txt") + "[abstraction_rule_abstraction_1]\n3\n0 0\n10 1\n",
                 {}, Stage::Build, 17, "table row 3 of 3 holds 0 values"},
        BadInput{"AbstractionRuleTargetCapNotANumber",
                 Plain(Reach() + " AL 1 = extern_with_rule out.txt") +
                     "[abstraction_rule_abstraction_1]\n2\n0 0\n10 1\nTargetCap = lots\n",
                 {}, Stage::Build, 17, "value 1 of \"TargetCap =\""},
        BadInput{"AbstractionRuleTargetCapNotFinite",
                 Plain(Reach() + " AL 1 = intern_with_rule") + "[abstraction_rule_abstraction_1]\n2\n0 0\n10 1\nTargetCap = inf\n",
                 {}, Stage::Build, 17, "value 1 of \"TargetCap =\" (one per period, 1 in all) cannot be read: \"inf\""},
        BadInput{"AbstractionFromAReservoirThatIsNotThere",
                 Plain(Reach() + " AL 1 = intern_with_rule_from_reservoir"), {}, Stage::Build, 17,
                 "holds no reservoir \"SP\""},
        BadInput{"InflowFedByTwoAbstractions",
                 Plain("TG 10 A=0.01 f=1 AL 1 = intern 0 1 1 mm AL 1 = intern 0 1 1 mm\n" + Reach() +
                       " ZL 1 = intern" + kChannel),
                 {}, Stage::Start, 300, "Inflow 1 is already connected to an internal abstraction."},
        BadInput{"TwoInternalInflowsOfOneCode",
                 Plain("TG 10 A=0.01 f=1 AL 1 = intern 0 1 1 mm\n" + Reach() + " ZL 1 = intern" + kChannel +
                       " ZL 1 = intern" + kChannel),
                 {}, Stage::Start, 300, "Inflow 1 is already connected to an internal abstraction."},
        BadInput{"AbstractionAndItsInflowInOneSubbasin",
                 Plain(Reach() + " ZL 1 = intern" + kChannel + " AL 1 = intern 0 1 1 mm"), {}, Stage::Start, 301,
                 "are both defined for the same routing-subbasin TG 20"},
        BadInput{"InternalInflowFromAnExternalAbstraction",
                 Plain("TG 10 A=0.01 f=1 AL 1 = extern out.txt 0 1 1 mm\n" + Reach() + " ZL 1 = intern" + kChannel), {},
                 Stage::Start, 302, "Internal Inflow ZL 1 has no conenction to an internal abstraction."},
        BadInput{"InternalAbstractionWithoutInflow", Plain(Reach() + " AL 1 = intern 0 1 1 mm"), {}, Stage::Start, 303,
                 "Internal abstraction AL 1 is not connected to any internal inflow."}),
    [](const testing::TestParamInfo<BadInput>& p) { return p.param.name; });

// A waterlevel-discharge table that cannot be created (a directory of its
// name in the working directory) ends the run instead of being skipped.
TEST(RoutingBadInputs, WaterlevelDischargeTableThatCannotBeCreatedEndsWith37) {
  RoutingWorld w({10, 20});
  // The section is valid and the same as in the tests below, so the directory created next is the
  // one thing that can stop the build.
  w.Routing(Plain(Reach()));
  // Has to exist before Build, which writes the table. A directory in place of the file makes
  // creation fail without any change of access rights.
  std::filesystem::create_directory(w.dir.file("wq_table.001"));
  EXPECT_EQ(w.Build().thrown, exit_code::kWQTableCreate);
  const std::vector<std::string> fatal = test::EntriesOfLevel(w.log, 0);
  // An assertion, because the next check reads the first entry and must not do so on an empty
  // list.
  ASSERT_EQ(fatal.size(), 1u) << w.log.console();
  EXPECT_NE(fatal[0].find("error opening file wq_table.001 (check user rights or disk space)"), std::string::npos)
      << fatal[0];
}

TEST(RoutingBadInputs, NoRunoffMatrixEndsWith43) {
  RoutingWorld w({10, 20});
  w.Routing(Plain(Reach()));
  const auto b = w.Build();
  // The build does not need a runoff matrix, so it has to succeed here; the refusal belongs to the
  // call that hands the matrix over.
  ASSERT_EQ(b.thrown, 0);
  // A null pointer is refused at once, before InitRouting or a time step could read from it.
  EXPECT_EQ(test::ThrownCode([&] { b.model->SetRunoffInput(nullptr); }), exit_code::kNoRunoff);
}

TEST(RoutingBadInputs, MissingObservedTableOnlyTurnsTheComparisonOff) {
  RoutingWorld w({10, 20});
  // The head names observed.txt, but this test writes no such file. An observed table that exists
  // and cannot be read is fatal, as the cases with code 203 show, whereas an absent one is
  // accepted.
  w.Routing(Plain(Reach()));
  auto r = w.Start();
  // Start gives back an empty result when the model cannot be started, and the console text then
  // tells why.
  ASSERT_TRUE(r) << w.log.console();
  r->RunTimeStep(test::kRoutingStart);
  // The module is released before the statistics file is read, so the text checked below is that
  // of a finished run.
  r->ReleaseModule();
  EXPECT_TRUE(test::EntriesOfLevel(w.log, 0).empty());
  // The R-square needs observed values to compare with, so the word must not appear in the
  // statistics.
  EXPECT_EQ(test::ReadFile(w.dir.file("qstat.txt")).find("R-square"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
