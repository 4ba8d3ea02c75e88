// Reservoirs inside the routing model: at the outlet of their element, in
// series, in the storage content file, and the balance file they write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "routing/abflussmodellklasse.h"
#include "routing/routing_world.h"

namespace zentrova {
namespace {

using test::RoutingWorld;

constexpr const char* kChannel = " kh=1 kv=5 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.001 l=5000 ac=100";

// Release from 0 m3/s at an empty reservoir to 0.01 m3/s at 2e4 m3.
constexpr const char* kRule = "2\n0 0\n2e4 0.01\n";

std::string Section(const std::string& descriptions, const std::string& rules) {
  return "1\n60\n1 1000 20 2 head\nqstat.txt 2001\nobserved.txt\n0\n0\n" + descriptions +
         "\nend of the descriptions\n" + rules;
}
std::string Rule(int n, const std::string& body = kRule) {
  return "[abstraction_rule_reservoir_" + std::to_string(n) + "]\n" + body;
}
std::string Reservoir(int n, double v0, const std::string& more = "") {
  return " SP " + std::to_string(n) + " file = res" + std::to_string(n) + ".txt V0 = " + std::to_string(v0) +
         " C0 = 0" + more;
}

// Runoff of the step [mm]: a flood wave in hour 3..8.
double Runoff(int step) { return step >= 3 && step <= 8 ? 20.0 : 1.0; }

// The numbers of every data row of a balance file (after its three header
// lines).
std::vector<std::vector<double>> BalanceRows(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    std::vector<double> row;
    for (double x; values >> x;) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

TEST(RoutingReservoir, ReleaseIsTheElementOutflowAndReservoirsActInSeries) {
  RoutingWorld w({10, 20});
  w.Routing(Section("TG 20 A=0.02 f=1 OL 10" + std::string(kChannel) + Reservoir(1, 1e4) + Reservoir(2, 5e3),
                    Rule(1) + Rule(2)),
            1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  const routingclass& e = r->GetElement(1);
  ASSERT_EQ(e.GetReservoirCount(), 2);
  for (int step = 0; step < 12; ++step) {
    w.SetRunoff(1, Runoff(step));
    w.SetRunoff(2, Runoff(step));
    r->RunTimeStep(test::HourlyStep(step));
    const SP_class& first = e.GetReservoir(1);
    const SP_class& second = e.GetReservoir(2);
    EXPECT_NEAR(second.BalanceTerm(SP_class::Qin, SP_class::CubicMetresPerSecond), first.GetRelease(),
                1e-7 * first.GetRelease());
    EXPECT_NEAR(r->RoutedDischarge(2), second.GetRelease(), 1e-7 * second.GetRelease());
  }
  // Both reservoirs are filled by the flood, the rule drains them slowly.
  EXPECT_GT(e.GetReservoir(1).GetVolume(), 1e4);
  EXPECT_GT(e.GetReservoir(2).GetVolume(), 5e3);
  EXPECT_LT(e.GetReservoir(2).GetRelease(), 0.01);
}

TEST(RoutingReservoir, BalanceFileClosesEveryRow) {
  RoutingWorld w({10, 20});
  w.Routing(Section("TG 20 A=0.02 f=1 OL 10" + std::string(kChannel) + Reservoir(1, 1e4, " dTmin = 600"), Rule(1)),
            1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  const int steps = 24;
  for (int step = 0; step < steps; ++step) {
    w.SetRunoff(1, Runoff(step));
    w.SetRunoff(2, Runoff(step));
    r->RunTimeStep(test::HourlyStep(step));
  }
  r->FlushRoutingOutput();
  const std::vector<std::vector<double>> rows = BalanceRows(w.dir.file("res1.txt"));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(steps));
  double previous = 1e4;  // V0: the routing of the initial discharges takes and gives nothing
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::vector<double>& row = rows[k];
    ASSERT_EQ(row.size(), 34u);
    EXPECT_EQ(row[3], static_cast<double>(k));  // hour
    const double volume = row[6];
    const double inflow = row[7], outflow = row[10], irrigation = row[13], abstraction = row[28];
    // Every number in the file is rounded to six significant digits.
    const auto e = test::SixDigitRoundingError;
    const double tolerance = e(volume) + e(previous) + e(inflow) + e(outflow) + e(abstraction) + 1e-9;
    EXPECT_NEAR(volume - previous, inflow - outflow - abstraction - irrigation, tolerance) << "row " << k;
    EXPECT_DOUBLE_EQ(row[4], 0.0);   // no level and no lake area for a plain reservoir
    EXPECT_DOUBLE_EQ(row[5], 0.0);
    EXPECT_DOUBLE_EQ(row[8], 0.0);   // no [mm] without a lake area
    EXPECT_DOUBLE_EQ(row[25], 0.0);  // dV and Err only for lakes
    EXPECT_DOUBLE_EQ(row[31], 0.0);
    previous = volume;
  }
  EXPECT_GT(rows[9][6], 1e4);  // the flood was stored
}

TEST(RoutingReservoir, StorageContentKeepsTheVolume) {
  const auto run = [](int readFlag, const std::string& storageIn, double& volume) {
    RoutingWorld w({10, 20});
    w.Routing(Section("TG 20 A=0.02 f=1 OL 10" + std::string(kChannel) + Reservoir(1, 1e4), Rule(1)), 1);
    if (!storageIn.empty()) test::WriteFile(w.dir.file("state.ftz"), storageIn);
    auto r = w.Start(std::string("state.ftz"), readFlag);
    if (!r) return std::string("no model: ") + w.log.console();
    volume = r->GetElement(1).GetReservoir(1).GetVolume();
    for (int step = 0; step < 6; ++step) {
      w.SetRunoff(1, 20.0);
      r->RunTimeStep(test::HourlyStep(step));
    }
    r->ReleaseModule();
    return test::ReadFile(w.dir.file("state.ftz"));
  };
  double start = 0.0;
  const std::string first = run(0, "", start);
  EXPECT_DOUBLE_EQ(start, 1e4);
  const std::size_t at = first.find("1 (number of reservoirs)\n");
  ASSERT_NE(at, std::string::npos) << first;
  std::istringstream line(first.substr(at + 25));
  double stored = 0.0;
  line >> stored;
  EXPECT_GT(stored, 1e4);
  EXPECT_NE(first.find(" (reservoir 1)\n"), std::string::npos);
  double restored = 0.0;
  run(3, first, restored);
  EXPECT_DOUBLE_EQ(restored, stored);
}

TEST(RoutingReservoir, DescriptionWithOnlyAReservoirRoutesItsLocalRunoff) {
  RoutingWorld w({10, 20});
  w.Routing(Section("TG 10 A=0.01 f=1" + Reservoir(1, 0.0), Rule(1, "1\n0 0\n")), 1);
  auto r = w.Start();
  ASSERT_TRUE(r) << w.log.console();
  w.SetRunoff(1, 3.6);  // 3.6 mm over 0.01 km2 in an hour: 0.01 m3/s
  r->RunTimeStep(test::HourlyStep(0));
  const SP_class& s = r->GetElement(1).GetReservoir(1);
  EXPECT_NEAR(s.BalanceTerm(SP_class::Qin, SP_class::CubicMetresPerSecond), 0.01, 1e-9);
  // Above its one-row table the reservoir passes its inflow on.
  EXPECT_NEAR(s.GetRelease(), 0.01, 1e-9);
  EXPECT_NEAR(r->RoutedDischarge(1), 0.01, 1e-9);
}

}  // namespace
}  // namespace zentrova
