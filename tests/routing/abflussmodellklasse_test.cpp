#include "routing/abflussmodellklasse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/exit_codes.h"
#include "routing/routing_world.h"

namespace zentrova {
namespace {

using test::EntriesOfLevel;
using test::RoutingWorld;

// Channel values of a lowland river reach (100 km2 of catchment for the
// tables, 5 km long).
constexpr const char* kChannel = " kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100";

// A routing section: head values, statistics file, observed file, column
// descriptors, offset, then the descriptions.
std::string Section(const std::string& descriptions, int flowControl = 1, const std::string& descriptors = "0",
                    const std::string& head = "1 1000 20 2") {
  return std::to_string(flowControl) + " flow control\n60 interval\n" + head + " qmin qmax nInt nSub\n" +
         "qstat.txt 2001 statistics\nobserved.txt observed discharge\n" + descriptors +
         " column descriptors\n0 offset\n" + descriptions + "\nend of the descriptions\n";
}

std::string TG(int code, double area, const std::string& parts = "") {
  return "TG " + std::to_string(code) + " A=" + std::to_string(area) + " f=1 " + parts;
}
std::string OL(int code) { return "OL " + std::to_string(code) + kChannel + " "; }

TEST(Routing, SwitchedOffReadsNothingAfterTheHeadAndSetsUpNothing) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[routing_model]\n0 flow control\n60 interval\nno head values\n");
  const auto b = test::BuildModel<abflussmodellklasse>(w.settings, &w.zones, test::kRoutingStart, 0);
  ASSERT_EQ(b.thrown, 0);
  EXPECT_EQ(b.errorCode, 0);
  abflussmodellklasse& r = *b.model;
  EXPECT_EQ(r.GetFlowControlParameter(), 0);
  // Routing keeps the start of the model period where the others keep its end.
  EXPECT_EQ(r.GetEndDate(), test::kRoutingStart);
  r.InitLakeModel();
  r.SetRunoffInput(nullptr);
  r.RunTimeStep(test::kRoutingStart);
  r.FlushRoutingOutput();
  r.ReleaseModule();
  EXPECT_FALSE(test::FileExists(w.dir.file("storage.ftz")));
  EXPECT_EQ(w.log.console().find("time of meteo data"), std::string::npos);
  EXPECT_TRUE(EntriesOfLevel(w.log, 0).empty());
}

TEST(Routing, SwitchedOnWithoutTheSoilModelHasNoRunoff) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[routing_model]\n1\n60\n");
  const auto b = test::BuildModel<abflussmodellklasse>(w.settings, nullptr, test::kRoutingStart, 0);
  EXPECT_EQ(b.thrown, exit_code::kNoRunoff);
  const std::vector<std::string> fatal = EntriesOfLevel(w.log, 0);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("No valid discharges for discharge routing!"), std::string::npos);
}

TEST(Routing, MissingSectionIsAControlFileError) {
  test::SubmodelWorld w(3, 4);
  w.ControlFile("[soil_model]\n0\n60\n");
  const auto b = test::BuildModel<abflussmodellklasse>(w.settings, &w.zones, test::kRoutingStart, 0);
  EXPECT_EQ(b.thrown, exit_code::kControlFile);
}

TEST(Routing, DescriptionOverSeveralLinesIsOneElementAndWritesItsTable) {
  RoutingWorld w({10, 20});
  w.Routing(Section(TG(20, 0.02) + "\n" + OL(10) + "\n"));
  const auto b = w.Build();
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  ASSERT_EQ(b.model->GetElementCount(), 1);
  EXPECT_EQ(b.model->GetElement(1).GetTGCode(), 20);
  EXPECT_EQ(b.model->GetElement(1).TributaryZones(), std::vector<int>{1});
  const std::string table = test::ReadFile(w.dir.file("wq_table.001"));
  EXPECT_EQ(table.rfind("waterlevel-discharge-table for the channel of subbasin 10 to the outlet of subbasin 20\n", 0),
            0u);
  EXPECT_NE(table.find("channel length         [m]        :  5000.0\n"), std::string::npos);
  EXPECT_NE(w.log.console().find("number inbetween areas (routings)    : 1"), std::string::npos);
}

TEST(Routing, TwoSubbasinsWithEqualRunoffGiveItAtTheOutlet) {
  for (int unit : {0, 1}) {
    RoutingWorld w({10, 20});
    w.Routing(Section(TG(20, 0.02, OL(10))), unit);
    w.SetRunoff(1, 1.5);
    w.SetRunoff(2, 1.5);
    auto r = w.Start();
    ASSERT_TRUE(r) << w.log.console();
    // The flood shares of the previous step start at 0: the retention settles
    // with the flood-plain constant of 5 h.
    for (int step = 0; step < 200; ++step) r->RunTimeStep(test::HourlyStep(step));
    // 1.5 mm over 0.02 km2 in one hour is 1.5e-3 * 2e4 / 3600 m3/s.
    const double expected = unit == 0 ? 1.5 : 1.5e-3 * 2e4 / 3600.0;
    EXPECT_NEAR(r->RoutedDischarge(2), expected, 1e-8 * expected) << "unit " << unit;
    EXPECT_NEAR(r->RoutedDischarge(1), unit == 0 ? 1.5 : expected / 2.0, 1e-9) << "unit " << unit;
  }
}

TEST(Routing, SteadyInflowLeavesAsItCame) {
  RoutingWorld w({10});
  w.Routing(Section(TG(10, 0.01, "ZL 1 = constant 2.5" + std::string(kChannel))), 1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 200; ++step) r->RunTimeStep(test::HourlyStep(step));
  EXPECT_NEAR(r->RoutedDischarge(1), 2.5, 1e-8);
}

// Keywords inside words or file names of a comment (a temporary directory
// named ".../zentrova_test_xALjuz/" once made a run fail at random).
TEST(Routing, KeywordsWithinWordsAndFileNamesAreNoParts) {
  RoutingWorld w({10});
  w.Routing(Section(TG(10, 0.01, "ZL 1 = constant 2.5" + std::string(kChannel) +
                                     " (OLD canal from the ALPS, see /data/xALy/ZLa_TGb-SP.txt and SPRING.OL)")),
            1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 200; ++step) r->RunTimeStep(test::HourlyStep(step));
  EXPECT_NEAR(r->RoutedDischarge(1), 2.5, 1e-8);
}

// Lines that end with a number and lines that begin with a part keyword:
// where two lines meet, a keyword after a digit begins its part ("f=1" and
// "OL 10" are no value "1OL"), and the element routes as the same text on
// one line does.
TEST(Routing, KeywordsAtTheStartOfJoinedLinesBeginTheirParts) {
  const std::string inflow = "ZL 1 = constant 2.5" + std::string(kChannel);
  const std::string taken = "AL 3 = extern out3.txt 0 0.5 1 mm";
  const std::vector<std::pair<std::string, std::string>> cases{
      {TG(30, 0.03, OL(10) + inflow + " SUMTRIB 20" + kChannel + " " + taken),
       "TG 30 A=0.03 f=1\nOL 10" + std::string(kChannel) + "\n" + inflow + "\nSUMTRIB 20" + kChannel + "\n" + taken},
      // Digits at the start of a line still continue the number before.
      {TG(30, 0.02, OL(10)), "TG 30 A=0.0\n2 f=1 OL 10" + std::string(kChannel)}};
  for (const auto& [oneLine, joined] : cases) {
    std::vector<double> discharges;
    for (const std::string& descriptions : {oneLine, joined}) {
      RoutingWorld w({10, 20, 30});
      w.Routing(Section(descriptions), 1);
      for (int z = 1; z <= 3; ++z) w.SetRunoff(z, 1.0 + z);
      auto r = w.Start();
      ASSERT_TRUE(r) << w.log.console();
      EXPECT_EQ(w.log.console().find("area in contr.file"), std::string::npos) << w.log.console();
      for (int step = 0; step < 30; ++step) r->RunTimeStep(test::HourlyStep(step));
      discharges.push_back(r->RoutedDischarge(3));
    }
    EXPECT_GT(discharges[0], 0.0) << oneLine;
    EXPECT_EQ(discharges[0], discharges[1]) << joined;
  }
}

// A keyword inside the balance file name of a reservoir ends no part: the
// name and the keys after it are the reservoir's.
TEST(Routing, ReservoirFileNameWithAKeywordInsideIsWhole) {
  RoutingWorld w({10});
  w.Routing(Section("TG 10 A=0.01 f=1 SP 1 file = res_OL_SP.txt V0 = 100 C0 = 0\n[abstraction_rule_reservoir_1]\n"
                    "2\n0 0\n1e7 0"));
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  EXPECT_EQ(r->GetElement(1).GetReservoir(1).GetBalanceFileName(), w.dir.file("res_OL_SP.txt"));
  EXPECT_EQ(r->GetElement(1).GetReservoir(1).GetVolume(), 100.0);
}

TEST(Routing, JoinedTributariesAddUp) {
  RoutingWorld w({10, 20, 30});
  w.Routing(Section(TG(30, 0.03, "SUMTRIB 10&20" + std::string(kChannel))));
  for (int z = 1; z <= 3; ++z) w.SetRunoff(z, 2.0);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 200; ++step) r->RunTimeStep(test::HourlyStep(step));
  EXPECT_NEAR(r->RoutedDischarge(3), 2.0, 1e-9);
  EXPECT_TRUE(test::FileExists(w.dir.file("wq_table.001")));
  EXPECT_NE(test::ReadFile(w.dir.file("wq_table.001")).find("subbasins 10 and 20 to the outlet of subbasin 30"),
            std::string::npos);
}

TEST(Routing, PulseArrivesAfterAboutLengthOverVelocity) {
  // Storage constants of 0.01 h: the retention passes the inflow on, only
  // the translation delays it. Tables from 500 to 1000 l/s/km2 keep the
  // travel times within one step of each other: one sub-channel.
  const std::string channel = " kh=0.01 kv=0.01 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=20000 ac=100";
  const TableHead head{500, 1000, 5, 2, 60};
  wqtab table = BuildWQTable(WithChannelDefaults(ChannelValues{0.01, 0.01, 10, 50, 2, 30, 15, 0.001, 20000, 100}),
                             head);
  BuildTranslation(table);
  ASSERT_EQ(table.N, 1);
  const double hours = 20000.0 / table.v[table.rows] / 3600.0;
  ASSERT_GT(hours, 2.5);

  RoutingWorld w({10, 20});
  w.Routing(Section(TG(20, 0.02, "OL 10" + channel), 1, "0", "500 1000 5 2"), 0);
  w.SetRunoff(1, 20.0);  // 5556 l/s/km2, above qmax: the top row throughout
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  const int pulseStep = 20;
  int arrival = -1;
  for (int step = 0; step < 40; ++step) {
    w.SetRunoff(1, step == pulseStep ? 200.0 : 20.0);
    r->RunTimeStep(test::HourlyStep(step));
    // Half the outlet's area is the tributary's: 10 mm before the pulse.
    if (arrival < 0 && r->RoutedDischarge(2) > 10.5) arrival = step;
  }
  EXPECT_GE(arrival - pulseStep, std::floor(hours)) << "L / v = " << hours << " h";
  EXPECT_LE(arrival - pulseStep, std::ceil(hours)) << "L / v = " << hours << " h";
}

TEST(Routing, ColdStartRoutesTheInitialDischargesOncePerStepOfTravelTime) {
  RoutingWorld w({10, 20});
  w.Routing(Section(TG(20, 0.02, "OL 10 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=200000 ac=100")));
  auto r = w.Start();
  ASSERT_TRUE(r);
  const wqtab table = BuildWQTable(
      WithChannelDefaults(ChannelValues{1, 5, 10, 50, 2, 30, 15, 0.001, 200000, 100}), TableHead{1, 1000, 20, 2, 60});
  EXPECT_EQ(r->GetInitialRoutings(), static_cast<int>(std::trunc(table.t[1])));
  EXPECT_NE(w.log.console().find("routing the initialization discharges (" + std::to_string(r->GetInitialRoutings()) +
                                 " times)"),
            std::string::npos);
}

// ------------------------------------------------------------ observed discharge and fit

// The routed discharge of zone 2 over the steps of a run without observed
// discharge, with a varying runoff.
double Runoff(int step) { return 1.0 + 0.8 * std::sin(step * 0.7) + 0.3 * std::cos(step * 1.9); }

std::vector<double> SimulatedSeries(int steps) {
  RoutingWorld w({10, 20});
  w.Routing(Section(TG(20, 0.02, OL(10))), 1);
  auto r = w.Start();
  std::vector<double> series;
  for (int step = 0; step < steps; ++step) {
    w.SetRunoff(1, Runoff(step));
    w.SetRunoff(2, Runoff(step + 5));
    r->RunTimeStep(test::HourlyStep(step));
    series.push_back(r->RoutedDischarge(2));
  }
  return series;
}

// The values of the row of a fit table for a shift.
std::string FitRow(const std::string& stat, const std::string& table, int shift) {
  const std::string key = table + "\t" + std::to_string(shift) + "\t";
  const std::size_t at = stat.find(key);
  if (at == std::string::npos) return "";
  return stat.substr(at + key.size(), stat.find('\n', at) - at - key.size());
}

TEST(Routing, ObservedSeriesDelayedByThreeStepsFitsExactlyInThePlusThreeRow) {
  const int steps = 40;
  const std::vector<double> simulated = SimulatedSeries(steps);
  RoutingWorld w({10, 20});
  std::string table = "YYYY MM DD HH observed\n";
  for (int step = 0; step < steps + 12; ++step) {
    const ModelDate d = test::HourlyStep(step);
    char row[128];
    const double value = step >= 3 && step - 3 < steps ? simulated[static_cast<std::size_t>(step - 3)] : -1.0;
    std::snprintf(row, sizeof row, "%ld %ld %ld %ld 7.0 %.17g\n", d.year, d.month, d.day, d.hour, value);
    table += row;
  }
  test::WriteFile(w.dir.file("observed.txt"), table);
  w.Routing(Section(TG(20, 0.02, OL(10)), 1, "1\n20 2"), 1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < steps; ++step) {
    w.SetRunoff(1, Runoff(step));
    w.SetRunoff(2, Runoff(step + 5));
    r->RunTimeStep(test::HourlyStep(step));
  }
  r->ReleaseModule();
  const std::string stat = test::ReadFile(w.dir.file("qstat.txt"));
  EXPECT_EQ(FitRow(stat, "LIN. R-SQUARE", 0).substr(0, 3), "-99") << stat.substr(stat.find("-----"));
  for (int shift = -10; shift <= 10; ++shift) {
    const std::string row = FitRow(stat, shift == 0 ? "LIN. R-SQUARE" : "lin. R-square", shift);
    ASSERT_FALSE(row.empty()) << shift;
    // Zone 10 has no observed column; zone 20 is the second value.
    const std::string fit = row.substr(row.find('\t') + 1);
    if (shift == 3) {
      EXPECT_EQ(fit, "1.0000");
    } else {
      EXPECT_NE(fit, "1.0000") << shift;
    }
  }
}

// ------------------------------------------------------------ warm start

struct WarmStartRun {
  std::vector<double> series;
  std::string storage;
};

// Steps first..last-1 from a cold start (readFlag 0) or from the storage
// file "state.ftz" of an earlier run.
const std::string kTwoReaches = TG(20, 0.02, OL(10)) + "\n" + TG(30, 0.03, OL(20));

// A rising inflow (m3/s) for a day from the start, hour by hour.
std::string RisingInflow() {
  std::string table = "YYYY MM DD HH Q\n";
  for (int h = 0; h < 24; ++h) table += "2000 1 1 " + std::to_string(h) + " " + std::to_string(1 + h) + "\n";
  return table;
}

WarmStartRun RunSteps(int first, int last, int readFlag, const std::string& storageIn = "",
                      const std::string& descriptions = kTwoReaches) {
  RoutingWorld w({10, 20, 30});
  w.Routing(Section(descriptions), 1);
  test::WriteFile(w.dir.file("inflow.txt"), RisingInflow());
  if (!storageIn.empty()) test::WriteFile(w.dir.file("state.ftz"), storageIn);
  for (int z = 1; z <= 3; ++z) w.SetRunoff(z, Runoff(first + z));
  auto r = w.Start(std::string("state.ftz"), readFlag);
  WarmStartRun run;
  if (!r) return run;
  for (int step = first; step < last; ++step) {
    for (int z = 1; z <= 3; ++z) w.SetRunoff(z, Runoff(step + z));
    r->RunTimeStep(test::HourlyStep(step));
    run.series.push_back(r->RoutedDischarge(3));
  }
  r->ReleaseModule();
  run.storage = test::ReadFile(w.dir.file("state.ftz"));
  return run;
}

TEST(Routing, StorageSectionReadsBackAsWritten) {
  const WarmStartRun first = RunSteps(0, 12, 0);
  ASSERT_EQ(first.storage.rfind("[routing_model]\n20 (routing subbasin with tributaries 10\n0 1 (tracer", 0), 0u)
      << first.storage;
  // A run of no steps that reads the section writes it again unchanged.
  const WarmStartRun again = RunSteps(12, 12, 3, first.storage);
  EXPECT_EQ(again.storage, first.storage);
}

TEST(Routing, WarmStartContinuesTheContinuousRun) {
  const int n = 12;
  const WarmStartRun continuous = RunSteps(0, 2 * n, 0);
  const WarmStartRun firstHalf = RunSteps(0, n, 0);
  const WarmStartRun secondHalf = RunSteps(n, 2 * n, 3, firstHalf.storage);
  ASSERT_EQ(secondHalf.series.size(), static_cast<std::size_t>(n));
  double largest = 0.0;
  for (int k = 0; k < n; ++k) {
    const double a = continuous.series[static_cast<std::size_t>(n + k)];
    largest = std::max(largest, std::fabs(secondHalf.series[static_cast<std::size_t>(k)] - a) / a);
  }
  // The queue positions are not stored: they start from the first step's
  // runoff. Six significant digits are stored.
  std::printf("warm start N+N against 2N: largest relative difference %.3g\n", largest);
  EXPECT_LT(largest, 0.05);
}

// A narrow, shallow channel whose table, near bankfull, would send a
// negative share of the flow through the flood plain. The runoff of
// subbasin 10 (0.054 mm per hour, 15 l/s/km2: that row) stops after ten
// steps: the discharge falls to 0, never below, and the state reads back.
TEST(Routing, ChannelNearBankfullKeepsItsDischargeAndStateInRange) {
  const std::string descriptions = TG(20, 0.02, "OL 10 kh=0.2 kv=10 bm=1 bf=20 dm=0.2 mm=20 mf=2 s=0.0001 l=1000 ac=1");
  RoutingWorld w({10, 20});
  w.Routing(Section(descriptions), 0);
  w.SetRunoff(1, 0.054);
  auto r = w.Start(std::string("state.ftz"));
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 14; ++step) {
    w.SetRunoff(1, step < 10 ? 0.054 : 0.0);
    r->RunTimeStep(test::HourlyStep(step));
    EXPECT_GE(r->RoutedDischarge(2), 0.0) << step;
    if (step == 9) r->WriteStorageContent();  // while the flow is in that row
  }
  const std::string storage = test::ReadFile(w.dir.file("state.ftz"));
  EXPECT_EQ(storage.find('-'), std::string::npos) << storage;
  RoutingWorld again({10, 20});
  again.Routing(Section(descriptions), 0);
  test::WriteFile(again.dir.file("state.ftz"), storage);
  EXPECT_EQ(test::ThrownCode([&] { EXPECT_TRUE(again.Start(std::string("state.ftz"), 3)); }), -1)
      << again.log.console();
}

// The reach 20 with a short channel of a rising inflow (fewer sub-channels
// than its tributary's): a file in the older layout repeats the
// tributary's storage block after the inflow's queue, where the file now
// holds the inflow channel's own block.
const std::string kReachWithInflow =
    TG(20, 0.02,
       OL(10) + "ZL 1 = extern inflow.txt 1 5 kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.01 l=500 ac=50") +
    "\n" + TG(30, 0.03, OL(20));

// The lines of a storage section that hold the text.
std::vector<std::string> LinesWith(const std::string& text, const std::string& mark) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(mark) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The section as the older layout writes it: the inflow's storage block
// replaced by that of the element's first channel.
std::string OlderLayout(const std::string& storage) {
  const std::vector<std::string> inflowBlock = LinesWith(storage, "(wqtab[local tributary 2]");
  const std::vector<std::string> firstChannel = LinesWith(storage, "(wqtab[local tributary 1]");
  std::string older = storage;
  const std::size_t from = older.find(inflowBlock.front());
  const std::size_t to = older.find(inflowBlock.back()) + inflowBlock.back().size() + 1;
  std::string repeated;
  for (std::size_t k = 0; k < firstChannel.size() / 2; ++k) repeated += firstChannel[k] + "\n";  // element 20's
  return older.replace(from, to - from, repeated);
}

TEST(Routing, WarmStartReadsTheOlderLayoutOfInflowChannels) {
  const WarmStartRun first = RunSteps(0, 12, 0, "", kReachWithInflow);
  const std::size_t inflowLines = LinesWith(first.storage, "(wqtab[local tributary 2]").size();
  const std::size_t tributaryLines = LinesWith(first.storage, "(wqtab[local tributary 1]").size() / 2;
  ASSERT_GT(inflowLines, 0u) << first.storage;
  ASSERT_NE(inflowLines, tributaryLines) << first.storage;  // the layouts differ in length
  const std::string older = OlderLayout(first.storage);
  const WarmStartRun fromOlder = RunSteps(12, 12, 3, older, kReachWithInflow);
  const WarmStartRun fromNewer = RunSteps(12, 12, 3, first.storage, kReachWithInflow);
  EXPECT_EQ(fromNewer.storage, first.storage);
  // Every queue and every channel but the inflow's continues; the inflow
  // channel's own storages start afresh from the inflow of the restart, as
  // that layout's reader left them.
  EXPECT_EQ(LinesWith(fromOlder.storage, "(wqtab[local tributary 1]"),
            LinesWith(first.storage, "(wqtab[local tributary 1]"));
  const auto beforeInflowBlock = [](const std::string& storage) {
    return storage.substr(0, storage.rfind('\n', storage.find("(wqtab[local tributary 2]")));
  };
  EXPECT_EQ(beforeInflowBlock(fromOlder.storage), beforeInflowBlock(first.storage));
  EXPECT_NE(LinesWith(fromOlder.storage, "(wqtab[local tributary 2]"),
            LinesWith(first.storage, "(wqtab[local tributary 2]"));
}

// A stored value that no run can have written: the first occurrence of a
// text replaced, the cause the FATAL entry names.
struct ImpossibleStoredValue {
  const char* name;
  const char* replace;
  const char* with;
  const char* cause;
};

void PrintTo(const ImpossibleStoredValue& c, std::ostream* os) { *os << c.name; }

class StoredRoutingValue : public testing::TestWithParam<ImpossibleStoredValue> {};

TEST_P(StoredRoutingValue, EndsTheWarmStartWith71) {
  const ImpossibleStoredValue& c = GetParam();
  std::string storage = RunSteps(0, 12, 0).storage;
  const std::size_t at = storage.find(c.replace);
  ASSERT_NE(at, std::string::npos) << storage;
  storage.replace(at, std::string(c.replace).size(), c.with);
  RoutingWorld w({10, 20, 30});
  w.Routing(Section(kTwoReaches), 1);
  test::WriteFile(w.dir.file("state.ftz"), storage);
  const int code = test::ThrownCode([&] { w.Start(std::string("state.ftz"), 3); });
  EXPECT_EQ(code, exit_code::kStorageContent);
  EXPECT_NE(w.log.console().find(c.cause), std::string::npos) << w.log.console();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredRoutingValue,
    testing::Values(
        ImpossibleStoredValue{"QueueValueNotFinite", "subbasin)\n", "subbasin)\nnan ",
                              "state.ftz, section [routing_model], line 4: \"nan\" is not a finite number"},
        ImpossibleStoredValue{"QueueValueNegative", "subbasin)\n", "subbasin)\n-0.5 ",
                              "error reading a queue value in the storage content file "},
        ImpossibleStoredValue{"RetentionOutflowNegative", "[subchannel 1])\n", "[subchannel 1])\n-",
                              "a retention outflow (Qaus) in the storage content file "},
        ImpossibleStoredValue{"FloodShareNegative", "1..2])\n", "1..2])\n-",
                              "line 9: the value must be from 0 to 1 (read: -0.00789453)"},
        ImpossibleStoredValue{"FloodShareAboveOne", "1..2])\n", "1..2])\n1",
                              "a flood share (qvzuq) in the storage content file "},
        ImpossibleStoredValue{"FloodShareInfinite", "1..2])\n", "1..2])\n-inf ", "\"-inf\" is not a finite"}),
    [](const testing::TestParamInfo<ImpossibleStoredValue>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

TEST(Routing, HeadValuesWrappedOverTwoLinesStillFindTheDescriptions) {
  RoutingWorld w({10, 20});
  w.Routing("1\n60\n1 1000\n20 2\nqstat.txt 2001\nobserved.txt\n0\n0\n" + TG(20, 0.02, OL(10)) + "\nend\n");
  const auto b = w.Build();
  ASSERT_EQ(b.thrown, 0) << w.log.console();
  EXPECT_EQ(b.model->GetElementCount(), 1);
}

TEST(Routing, BlankLineAfterTheHeadLeavesNoElementAndTheSameCodeTwiceBuildsBoth) {
  RoutingWorld w({10, 20});
  const std::string blankLineFirst = std::string(1, '\n').append(TG(20, 0.02, OL(10)));
  w.Routing(Section(blankLineFirst));
  const auto none = w.Build();
  ASSERT_EQ(none.thrown, 0) << w.log.console();
  EXPECT_EQ(none.model->GetElementCount(), 0);

  RoutingWorld twice({10, 20});
  twice.Routing(Section(TG(20, 0.02, OL(10)) + "\n" + TG(20, 0.02)));
  const auto b = twice.Build();
  ASSERT_EQ(b.thrown, 0) << twice.log.console();
  EXPECT_EQ(b.model->GetElementCount(), 2);
}

TEST(FitSums, MissingObservedAddsNothingAndZeroSimulatedOnlyTheLinearSums) {
  FitSumTable linear, logarithmic;
  for (auto& s : linear) s.assign(2, FitSums{});
  for (auto& s : logarithmic) s.assign(2, FitSums{});
  AddFitPair(linear, logarithmic, 13, 1, 2.0, 0.0);
  AddFitPair(linear, logarithmic, 13, 1, 2.0, -9999.0);
  EXPECT_EQ(linear[13][1].pairs, 0.0);
  AddFitPair(linear, logarithmic, 13, 1, 0.0, 4.0);
  EXPECT_EQ(linear[13][1].pairs, 1.0);
  EXPECT_EQ(linear[13][1].sumDifferences, -4.0);
  EXPECT_EQ(linear[13][1].sumSquaredObserved, 16.0);
  EXPECT_EQ(logarithmic[13][1].pairs, 0.0);
  AddFitPair(linear, logarithmic, 13, 1, std::exp(1.0), std::exp(3.0));
  EXPECT_NEAR(logarithmic[13][1].sumDifferences, -2.0, 1e-12);
  EXPECT_NEAR(logarithmic[13][1].sumObserved, 3.0, 1e-12);
}

// A run of `steps` steps against an observed table of `rows` rows of 1.0
// from the start; the routed discharge is 1.0 mm throughout.
struct ObservedRun {
  std::string stat;
  std::string console;
};
ObservedRun RunAgainstObserved(int rows, int steps, int offset) {
  RoutingWorld w({10, 20});
  std::string table;
  for (int step = 0; step < rows; ++step) {
    const ModelDate d = test::HourlyStep(step);
    table += std::to_string(d.year) + " 1 " + std::to_string(d.day) + " " + std::to_string(d.hour) + " " +
             std::to_string(1.0 + 0.1 * (step % 3)) + "\n";
  }
  test::WriteFile(w.dir.file("observed.txt"), table);
  w.Routing("1\n60\n1 1000 20 2\nqstat.txt 2001\nobserved.txt\n1\n20 1\n" + std::to_string(offset) + "\n" +
            TG(20, 0.02, OL(10)) + "\nend\n");
  w.SetRunoff(1, 1.0);
  w.SetRunoff(2, 1.0);
  auto r = w.Start();
  for (int step = 0; step < steps; ++step) r->RunTimeStep(test::HourlyStep(step));
  r->ReleaseModule();
  return ObservedRun{test::ReadFile(w.dir.file("qstat.txt")), w.log.console()};
}

TEST(Routing, AfterTheObservedTableEndsTheComparisonStopsWithinTenSteps) {
  const ObservedRun run = RunAgainstObserved(15, 40, 0);
  EXPECT_NE(run.console.find("end of discharge file reached!"), std::string::npos);
  EXPECT_NE(run.console.find("observed runoff: actual date 1.1.2000 "), std::string::npos);
  // The last steps are not compared: only the first ten or so steps count.
  const std::size_t first = run.console.find("h not found (end of discharge file at 1.1.2000, 14h)");
  ASSERT_NE(first, std::string::npos) << run.console;
}

TEST(Routing, OffsetStepsAreNeverCompared) {
  // With 3 of 4 steps skipped one pair remains for each shift: no fit.
  // Zone 10 has no column (its value comes first), zone 20 the first one.
  const ObservedRun skipped = RunAgainstObserved(40, 4, 3);
  EXPECT_EQ(FitRow(skipped.stat, "LIN. R-SQUARE", 0), "-9999.0000\t-9999.0000") << skipped.stat;
  const ObservedRun compared = RunAgainstObserved(40, 4, 0);
  EXPECT_NE(FitRow(compared.stat, "LIN. R-SQUARE", 0), "-9999.0000\t-9999.0000") << compared.stat;
}

}  // namespace
}  // namespace zentrova
