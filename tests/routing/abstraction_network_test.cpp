// Abstractions in the routing network: internal ones hand their water to
// the inflow of the same number elsewhere, external ones write what they
// took; checked against values worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/exit_codes.h"
#include "routing/routing_world.h"
#include "routing/wqtab.h"

namespace zentrova {
namespace {

using test::RoutingWorld;

constexpr const char* kChannel = " kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100";
// A channel so short and fast that its outflow is its inflow of the same step.
constexpr const char* kPassingChannel = " kh=0.01 kv=0.01 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=1 ac=100";

std::string Section(const std::string& descriptions, const std::string& sections = "",
                    const std::string& head = "1 1000 20 2") {
  return "1 flow control\n60 interval\n" + head + " qmin qmax nInt nSub\nqstat.txt 2001 statistics\n"
         "observed.txt observed discharge\n0 column descriptors\n0 offset\n" +
         descriptions + "\nend of the descriptions\n" + sections;
}

// 1.5 mm in one hour over a zone of 0.01 km2, in m3/s.
constexpr double kZoneFlow = 1.5e-3 * 1e4 / 3600.0;

// A number written so that it reads back exactly.
std::string Exact(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

struct NetworkCase {
  const char* name;
  std::string descriptions;
  std::string sections = "";
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class InternalAbstraction : public testing::TestWithParam<NetworkCase> {};

TEST_P(InternalAbstraction, WaterArrivesAtItsInflowInTheSameAmount) {
  RoutingWorld w({10, 20});
  w.Routing(Section(GetParam().descriptions, GetParam().sections), 1);
  w.SetRunoff(1, 1.5);
  w.SetRunoff(2, 1.5);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 200; ++step) r->RunTimeStep(test::HourlyStep(step));
  // Half of the flow of subbasin 10 above Qmin 0 goes to ZL 1 in subbasin 20.
  EXPECT_NEAR(r->RoutedDischarge(1), kZoneFlow / 2.0, 1e-9);
  EXPECT_NEAR(r->RoutedDischarge(2), GetParam().descriptions.find("OL 10") != std::string::npos
                                         ? 2.0 * kZoneFlow  // subbasin 10's rest arrives as well
                                         : 1.5 * kZoneFlow,
              1e-9);
  EXPECT_NE(w.log.console().find("checking connection of internal inflows and abstractions"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InternalAbstraction,
    testing::Values(
        NetworkCase{"IntoTheSubbasinDownstream", "TG 10 A=0.01 f=1 AL 1 = intern 0 0.5 100 mm\nTG 20 A=0.02 f=1 OL 10" +
                                                     std::string(kChannel) + " ZL 1 = intern" + kChannel},
        NetworkCase{"IntoASubbasinBesideIt", "TG 10 A=0.01 f=1 AL 1 = intern 0 0.5 100 mm\nTG 20 A=0.01 f=1 ZL 1 = "
                                             "intern" + std::string(kChannel)},
        // The receiving element routes first: the water arrives a step later.
        NetworkCase{"IntoASubbasinListedBefore", "TG 20 A=0.01 f=1 ZL 1 = intern" + std::string(kChannel) +
                                                     "\nTG 10 A=0.01 f=1 AL 1 = intern 0 0.5 100 mm"},
        // By discharge: the rule's largest key lies below the flow, its last
        // value is half the flow.
        NetworkCase{"ByRule",
                    "TG 10 A=0.01 f=1 AL 1 = intern_with_rule\nTG 20 A=0.02 f=1 OL 10" + std::string(kChannel) +
                        " ZL 1 = intern" + kChannel,
                    "[abstraction_rule_abstraction_1]\n2\n0 0\n1e-9 " + Exact(kZoneFlow / 2.0) +
                        "\nTargetCap = 100\n"}),
    [](const testing::TestParamInfo<NetworkCase>& p) { return p.param.name; });

TEST(InternalAbstraction, ByRuleUpToTheTargetCapacityOfTheReceivingSubbasin) {
  RoutingWorld w({10, 20});
  // The rule asks for 1 m3/s at any flow above 1e-6 m3/s; subbasin 20 may
  // carry 1.5 times its own runoff.
  const std::string rule =
      "[abstraction_rule_abstraction_1]\n2\n0 1\n1e-6 1\nTargetCap = " + Exact(1.5 * kZoneFlow) + "\n";
  w.Routing(Section("TG 10 A=0.01 f=1 AL 1 = intern_with_rule\nTG 20 A=0.01 f=1 ZL 1 = intern" +
                        std::string(kPassingChannel),
                    rule),
            1);
  w.SetRunoff(1, 1.5);
  w.SetRunoff(2, 1.5);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 5; ++step) r->RunTimeStep(test::HourlyStep(step));
  // Subbasin 20 carries its own runoff when the abstraction runs: half of it more may come.
  EXPECT_NEAR(r->RoutedDischarge(1), kZoneFlow / 2.0, 1e-9);
  EXPECT_NEAR(r->RoutedDischarge(2), 1.5 * kZoneFlow, 1e-9);
}

TEST(ExternalAbstraction, WritesWhatItTookAndLeavesTheRestInTheChannel) {
  RoutingWorld w({10});
  // Qmax 0.001 m3/s out of 1.5 mm per hour over 0.01 km2 (0.00417 m3/s).
  w.Routing(Section("TG 10 A=0.01 f=1 AL 4 = extern out4.txt 0 1 0.001 m3/s"), 1);
  w.SetRunoff(1, 1.5);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 3; ++step) r->RunTimeStep(test::HourlyStep(step));
  EXPECT_NEAR(r->RoutedDischarge(1), kZoneFlow - 0.001, 1e-9);
  r->FlushRoutingOutput();
  EXPECT_EQ(test::ReadFile(w.dir.file("out4.txt")),
            "YY\tMM\tDD\tHH\tm^3/s\nabstraction_4\nYY\tMM\tDD\tHH\tm^3/s\n"
            "2000\t 1\t 1\t 0\t0.001\n2000\t 1\t 1\t 1\t0.001\n2000\t 1\t 1\t 2\t0.001\n");
  r->ReleaseModule();
  EXPECT_NE(w.log.console().find(", --> ALs... 4,"), std::string::npos);
  // The release flushes nothing twice.
  EXPECT_EQ(test::ReadFile(w.dir.file("out4.txt")).size(), std::string("YY\tMM\tDD\tHH\tm^3/s\nabstraction_4\nYY\t"
                                                                         "MM\tDD\tHH\tm^3/s\n").size() + 3 * 20);
}

// A rising step through a channel that delays by one of the two
// sub-intervals: the first sub-interval still carries the water before the
// rise. The abstraction asks for the step's mean out of every sub-interval.
TEST(ExternalAbstraction, TakesNoMoreThanEachSubIntervalHoldsInARisingStep) {
  const std::string channel = " kh=0.01 kv=0.01 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=2500 ac=100";
  wqtab table = BuildWQTable(WithChannelDefaults(ChannelValues{0.01, 0.01, 10, 50, 2, 30, 15, 0.001, 2500, 100}),
                             TableHead{500, 1000, 5, 2, 60});
  BuildTranslation(table);
  ASSERT_EQ(table.N, 1);
  ASSERT_EQ(table.delay[1], 1);
  ASSERT_EQ(table.delay[table.rows], 1);
  const std::string routing =
      Section("TG 20 A=0.02 f=1 OL 10" + channel + " AL 4 = extern out4.txt 0 1 1000 mm\nTG 30 A=0.03 f=1 OL 20" +
                  kChannel,
              "", "500 1000 5 2");
  RoutingWorld w({10, 20, 30});
  w.Routing(routing, 1);
  w.SetRunoff(1, 0.01);
  auto r = w.Start(std::string("state.ftz"));
  ASSERT_TRUE(r) << w.log.console();
  for (int step = 0; step < 4; ++step) {
    w.SetRunoff(1, step == 3 ? 20.0 : 0.01);
    r->RunTimeStep(test::HourlyStep(step));
  }
  // Step 3: subbasin 20 (half of its element's area) gives 0.005 and 10 mm
  // in its two sub-intervals, 5.0025 mm on the mean. The first yields its
  // 0.005 mm, the second 5.0025 mm: 2.50375 mm over the step, 0.0139097
  // m3/s over 0.02 km2; 0 and 4.9975 mm, 2.49875 mm (0.0138819 m3/s), stay.
  EXPECT_NEAR(r->RoutedDischarge(2), 2.49875e-3 * 2e4 / 3600.0, 1e-9);
  r->ReleaseModule();
  const std::string written = test::ReadFile(w.dir.file("out4.txt"));
  EXPECT_NE(written.find("2000\t 1\t 1\t 3\t0.0139097\n"), std::string::npos) << written;
  // Subbasin 30's queue holds what subbasin 20 handed on, nothing below 0:
  // the state reads back at a warm start.
  const std::string storage = test::ReadFile(w.dir.file("state.ftz"));
  EXPECT_EQ(storage.find('-'), std::string::npos) << storage;
  RoutingWorld again({10, 20, 30});
  again.Routing(routing, 1);
  test::WriteFile(again.dir.file("state.ftz"), storage);
  EXPECT_EQ(test::ThrownCode([&] { EXPECT_TRUE(again.Start(std::string("state.ftz"), 3)); }), -1)
      << again.log.console();
}

TEST(ReservoirAbstraction, WaterTheReservoirLosesArrivesAtTheInflow) {
  RoutingWorld w({10, 20});
  // The reservoir releases nothing within its table; the abstraction takes
  // 1e-6 m3/s per m3 stored at every hour of every day.
  const std::string rules =
      "[abstraction_rule_reservoir_1]\n2\n0 0\n1e7 0\n"
      "[abstraction_rule_abstraction_1]\n2\n0 0\n2e6 2\nTargetCap = 100\nWeekDays = 1234567\nstart_hour = 0\n"
      "stop_hour = 24\n";
  w.Routing(Section("TG 10 A=0.01 f=1 AL 1 = intern_with_rule_from_reservoir SP 1 file = res1.txt V0 = 1e6 C0 = 0\n"
                    "TG 20 A=0.01 f=1 ZL 1 = intern" + std::string(kPassingChannel),
                    rules),
            1);
  w.SetRunoff(1, 1.5);
  w.SetRunoff(2, 1.5);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  const SP_class& reservoir = r->GetElement(1).GetReservoir(1);
  for (int step = 0; step < 3; ++step) {
    const double before = reservoir.GetVolume();
    r->RunTimeStep(test::HourlyStep(step));
    const double taken = (before + kZoneFlow * 3600.0 - reservoir.GetVolume()) / 3600.0;  // m3/s
    EXPECT_NEAR(taken, 1.0, 0.01) << step;  // about 1e-6 * 1e6
    EXPECT_NEAR(r->RoutedDischarge(1), 0.0, 1e-12);
    EXPECT_NEAR(r->RoutedDischarge(2), kZoneFlow + taken, 1e-7) << step;
  }
}

TEST(ReservoirAbstraction, AFixedAbstractionOfAnElementWithAReservoirTakesFromTheReservoir) {
  RoutingWorld w({10});
  // The reservoir releases nothing; the abstraction takes its Qmax of 1 m3/s
  // out of the stored water, not out of the inflow of 0.004 m3/s.
  w.Routing(Section("TG 10 A=0.01 f=1 AL 4 = extern out4.txt 0 1 1 m3/s SP 1 file = res1.txt V0 = 1e6 C0 = 0",
                    "[abstraction_rule_reservoir_1]\n2\n0 0\n1e7 0\n"),
            1);
  w.SetRunoff(1, 1.5);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  const SP_class& reservoir = r->GetElement(1).GetReservoir(1);
  for (int step = 0; step < 2; ++step) {
    const double before = reservoir.GetVolume();
    r->RunTimeStep(test::HourlyStep(step));
    EXPECT_NEAR(before + kZoneFlow * 3600.0 - reservoir.GetVolume(), 3600.0, 1e-3) << step;
    EXPECT_NEAR(reservoir.BalanceTerm(SP_class::Abstr, SP_class::CubicMetres), 3600.0, 1e-3) << step;
  }
  r->FlushRoutingOutput();
  EXPECT_NE(test::ReadFile(w.dir.file("out4.txt")).find("2000\t 1\t 1\t 1\t1\n"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
