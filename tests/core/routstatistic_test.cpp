/*
 * Checks the fit values between simulated and observed discharge and the statistics file that
 * holds the routed discharge. The fit tests build sums from short series and compare the results
 * with hand values and with a second calculation. The file tests go through one order of calls:
 * construct, write the header, run routing steps, write the fit tables if wanted, finish, and then
 * read the file. The registry is shared state: the header enters the file and its observed values
 * there, and finishing frees these entries again.
 */
#include "core/routstatistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "core/StatisticsRegistry.h"
#include "tests/core/statistics_fixture.h"

namespace zentrova {
namespace {

// The blank at the end matters, because the header appends "_submodel:" and the module name
// directly.
constexpr const char* kDescription = "routed discharge [ m3 per sec ] ";
constexpr const char* kSeparator = "----------------------";

class RoutStatistic : public test::StatisticsFixture {
 protected:
  std::unique_ptr<routstatistic> Make(int code, const std::vector<int>& list = {},
                                      const std::string& name = "stat.txt") {
    // Starts at -1, so the 0 expected below must have been set by the constructor.
    int error = -1;
    auto s = std::make_unique<routstatistic>(error, log.log(), nullptr, 1, 1, zones, shares, 3, code, 5, name,
                                             outputDirectory(), list);
    EXPECT_EQ(error, 0);
    return s;
  }

  // One routing step with the routed discharge of subbasins 1..3 (NaN: none).
  static void Step(routstatistic& s, long hour, std::vector<double> discharge) {
    // The order of a step: begin it, add the discharge of the subbasins, then end it with the
    // date. The vector starts at subbasin 1, so element j belongs to subbasin j + 1. For a NaN the
    // add call is left out, which is not the same as adding zero.
    s.BeginStep();
    for (std::size_t j = 0; j < discharge.size(); ++j) {
      if (!std::isnan(discharge[j])) s.AddRoutedDischarge(static_cast<int>(j) + 1, discharge[j]);
    }
    s.EndStepRouted(kYear, kMonth, kDay, hour);
  }

  // Element 0 is not used, since subbasins count from 1.
  std::vector<double> shares{0.0, 0.45, 0.35, 0.2};  // the per-zone values of header line 3
};

// ------------------------------------------------------------- fit values

// Textbook definitions on the two series themselves: the model efficiency
// 1 - sum (s - o)^2 / sum (o - mean o)^2 (Nash & Sutcliffe 1970) and the
// same with the mean difference removed from s - o.
double TextbookEfficiency(const std::vector<double>& sim, const std::vector<double>& obs, bool removeBias) {
  // The means need a pass of their own before the squares can be summed. For a simulation that is
  // one too high, meanDiff is 1, the differences vanish and the result is 1. With the bias left
  // in, six values give 1 - 6 / 17.5 = 0.657. The observations must vary, or the division is by
  // zero.
  double meanObs = 0.0;
  double meanDiff = 0.0;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    meanObs += obs[i] / static_cast<double>(obs.size());
    meanDiff += (sim[i] - obs[i]) / static_cast<double>(obs.size());
  }
  double errors = 0.0;
  double spread = 0.0;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const double d = sim[i] - obs[i] - (removeBias ? meanDiff : 0.0);
    errors += d * d;
    spread += (obs[i] - meanObs) * (obs[i] - meanObs);
  }
  return 1.0 - errors / spread;
}

// The six sums of paired series, as the routing model collects them.
FitSums SumsOf(const std::vector<double>& sim, const std::vector<double>& obs) {
  // In these sums pairs and observations are equal, as each observation has a simulated value. For
  // the series of the case "linear" below they are 5 pairs, differences 0.5, their squares 0.75,
  // observations 15 and their squares 55.
  FitSums f;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const double d = sim[i] - obs[i];
    f.pairs += 1.0;
    f.sumDifferences += d;
    f.sumSquaredDifferences += d * d;
    f.observations += 1.0;
    f.sumObserved += obs[i];
    f.sumSquaredObserved += obs[i] * obs[i];
  }
  return f;
}

// Works on a copy, so the caller's series stays as it was. The values must be above zero to have a
// finite logarithm.
std::vector<double> Logs(std::vector<double> v) {
  for (double& x : v) x = std::log(x);
  return v;
}

// One pair of series with its two expected fit values; what names the case in a failure message.
struct FitCase {
  std::string what;
  std::vector<double> sim;
  std::vector<double> obs;
  double rSquare;  // worked out by hand
  double coeffVar;
};

TEST(FitValues, MatchHandValuesAndTheTextbookDefinitions) {
  const std::vector<double> obs{1, 2, 3, 4, 5};
  const std::vector<double> sim{1.5, 2, 2.5, 4.5, 5};
  const std::vector<FitCase> cases = {
      // d = 0.5, 0, -0.5, 0.5, 0: E = 0.75 / 4 = 0.1875; V_o = 10 / 4 = 2.5;
      // R2 = 1 - 0.1875 / 2.5 = 0.925. V_d = (0.75 - 0.5^2 / 5) / 4 = 0.175;
      // coeff.var = 1 - 0.175 / 2.5 = 0.93.
      {"linear", sim, obs, 0.925, 0.93},
      // ln o = 0, 0.693147, 1.098612, 1.386294, 1.609438 (mean 0.957498,
      // spread 1.615489, V_o = 0.403872); d = 0.405465, 0, -0.182322,
      // 0.117783, 0: E = 0.211516 / 4 = 0.052879, R2 = 0.869070;
      // sum d = 0.340927, V_d = (0.211516 - 0.023246) / 4 = 0.047067,
      // coeff.var = 0.883460.
      {"logarithmic", Logs(sim), Logs(obs), 0.869070, 0.883460},
      // A simulation one too high: E = 6 / 5 = 1.2, V_o = 17.5 / 5 = 3.5,
      // R2 = 1 - 1.2 / 3.5 = 0.657143; the bias removed, V_d = 0 and
      // coeff.var = 1.
      {"biased", {2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}, 0.657143, 1.0},
      // A simulation that runs one step behind the observations 1, 3, 2, 5,
      // 4, 6 paired without shift: d = 0, -2, 1, -3, 1, -2, sum d^2 = 19,
      // spread 17.5: R2 = 1 - 19 / 17.5 = -0.085714; sum d = -5,
      // V_d = (19 - 25 / 6) / 5 = 2.966667, V_o = 3.5, coeff.var = 0.152381.
      {"lagging", {1, 1, 3, 2, 5, 4}, {1, 3, 2, 5, 4, 6}, -0.085714, 0.152381},
      // ... and with the shift that pairs s(t + 1) with o(t): a perfect fit.
      {"lag removed", {1, 3, 2, 5, 4}, {1, 3, 2, 5, 4}, 1.0, 1.0},
  };
  // Two independent checks: the hand values are rounded to six decimals and allow 1e-6, the
  // textbook formulas run on the full series and allow 1e-12.
  for (const FitCase& c : cases) {
    const FitSums sums = SumsOf(c.sim, c.obs);
    EXPECT_NEAR(RSquare(sums), c.rSquare, 1e-6) << c.what;
    EXPECT_NEAR(CoeffVar(sums), c.coeffVar, 1e-6) << c.what;
    EXPECT_NEAR(RSquare(sums), TextbookEfficiency(c.sim, c.obs, false), 1e-12) << c.what;
    EXPECT_NEAR(CoeffVar(sums), TextbookEfficiency(c.sim, c.obs, true), 1e-12) << c.what;
  }
}

TEST(FitValues, NoFitWithoutEnoughOrVaryingObservations) {
  // Two pairs are too few, even when a third observation stands without its pair. Constant
  // observations have no variance to divide by. Seven times 0.1 may leave a tiny rounding rest,
  // which must count as no variance too, or the quotient would become a huge meaningless number.
  const std::vector<std::pair<std::string, FitSums>> cases = {
      {"no observations", FitSums{}},
      {"two pairs", SumsOf({1, 2}, {1, 3})},
      {"three observations, two pairs", [] {
         FitSums f = SumsOf({1, 2, 3}, {1, 3, 2});
         f.pairs = 2.0;
         return f;
       }()},
      {"constant observations", SumsOf({1, 2, 3, 4}, {2, 2, 2, 2})},
      {"constant 0.1 (rounding leaves a trace of variance)",
       SumsOf({0.1, 0.2, 0.1, 0.1, 0.3, 0.1, 0.1}, std::vector<double>(7, 0.1))},
  };
  // The comparison is exact because kNoFit is a marker and not a calculated value.
  for (const auto& [what, sums] : cases) {
    EXPECT_EQ(RSquare(sums), kNoFit) << what;
    EXPECT_EQ(CoeffVar(sums), kNoFit) << what;
  }
}

// --------------------------------------------------------------- the file

TEST_F(RoutStatistic, ZoneColumnsWithoutTotal) {
  // Subbasin 30 gets no discharge in the step and still has its column, filled with 0.00000. The
  // third header line carries the values of shares in the order of the columns.
  auto s = Make(2001);
  s->WriteHeader(kDescription, "routing_model", &registry);
  Step(*s, 1, {1.5, 2.25, NAN});
  s->Finish();
  EXPECT_EQ(content(),
            "YY\tMM\tDD\tHH\t\"10\"\t\"20\"\t\"30\"\n"
            "routed discharge [ m3 per sec ] _submodel:routing_model\n"
            "--\t--\t--\t--\t0.4500000\t0.3500000\t0.2000000\n"
            "2000\t 1\t 2\t 1\t1.50000\t2.25000\t0.00000\n");
}

TEST_F(RoutStatistic, IntervalMeansAndSums) {
  // Both codes end in 2 and collect two steps per row; 2002 writes their mean and 4002 their sum.
  // The row has the date of the last step of the interval, hour 2.
  const std::vector<std::pair<int, std::string>> cases = {
      {2002, "2000\t 1\t 2\t 2\t2.00000\t5.00000\t0.00000"},   // (1 + 3) / 2, (4 + 6) / 2
      {4002, "2000\t 1\t 2\t 2\t4.00000\t10.00000\t0.00000"},  // 1 + 3, 4 + 6
  };
  for (const auto& [code, expected] : cases) {
    auto s = Make(code);
    s->WriteHeader(kDescription, "routing_model", &registry);
    Step(*s, 1, {1.0, 4.0, NAN});
    Step(*s, 2, {3.0, 6.0, NAN});
    Step(*s, 3, {100.0, 100.0, NAN});  // an incomplete interval
    s->Finish();
    EXPECT_EQ(Lines(content()), (std::vector<std::string>{
                                    "YY\tMM\tDD\tHH\t\"10\"\t\"20\"\t\"30\"",
                                    "routed discharge [ m3 per sec ] _submodel:routing_model",
                                    "--\t--\t--\t--\t0.4500000\t0.3500000\t0.2000000", expected}))
        << code;
  }
}

// The list holds the codes of the subbasins as they stand in the header, not their indices. The
// columns of shares and discharge must follow the same choice, so 0.45 and 1.0 of subbasin 10 are
// missing.
TEST_F(RoutStatistic, ListedSubbasinsOnly) {
  auto s = Make(5001, {20, 30});
  s->WriteHeader(kDescription, "routing_model", &registry);
  Step(*s, 1, {1.0, 2.0, 3.0});
  s->Finish();
  EXPECT_EQ(Lines(content()), (std::vector<std::string>{"YY\tMM\tDD\tHH\t\"20\"\t\"30\"",
                                                        "routed discharge [ m3 per sec ] _submodel:routing_model",
                                                        "--\t--\t--\t--\t0.3500000\t0.2000000",
                                                        "2000\t 1\t 2\t 1\t2.00000\t3.00000"}));
}

// Fit tables of subbasins 1..3: subbasin 1 has the lagging series (shift 0)
// and its lag removed (shift +1); subbasin 2 has constant observations;
// subbasin 3 has no record at all.
FitSumTable ExampleTable(bool logarithmic) {
  FitSumTable t;
  // Subbasin 3 would be record 3, which lies behind the end of the vector. The writer must check
  // the size and treat such a subbasin as one without a fit.
  for (auto& records : t) records.assign(3, FitSums{});  // records 0..2 only
  // The logarithmic table is built from the logarithms of the same series and not from the
  // logarithms of the sums.
  const auto series = [&](std::vector<double> v) { return logarithmic ? Logs(v) : v; };
  // The first index is the shift plus 10, so the 21 tables cover -10 to 10: element 10 is shift 0,
  // element 11 is shift 1.
  t[10][1] = SumsOf(series({1, 1, 3, 2, 5, 4}), series({1, 3, 2, 5, 4, 6}));
  t[11][1] = SumsOf(series({1, 3, 2, 5, 4}), series({1, 3, 2, 5, 4}));
  t[10][2] = SumsOf(series({1, 2, 3}), series({2, 2, 2}));
  return t;
}

TEST_F(RoutStatistic, FitTablesFollowTheLastRows) {
  auto s = Make(2001);
  s->WriteHeader(kDescription, "routing_model", &registry);
  Step(*s, 1, {1.0, 2.0, 3.0});
  s->WriteFitStatistics(ExampleTable(false), ExampleTable(true));
  s->Finish();
  const std::vector<std::string> lines = Lines(content());
  // Three header lines, one row of values, five separators around four tables, and 21 shifts in
  // each table: 93 lines.
  ASSERT_EQ(lines.size(), 3u + 1u + 5u + 4u * 21u);
  EXPECT_EQ(lines[3], "2000\t 1\t 2\t 1\t1.00000\t2.00000\t3.00000");

  const std::vector<std::string> names = {"lin. R-square", "log. R-square", "coeff.var.lin", "coeff.var.log"};
  // Shift 0 of subbasin 1: the lagging case of FitValues (R2 -0.085714,
  // coeff.var 0.152381) and its logarithms: ln s = 0, 0, 1.098612,
  // 0.693147, 1.609438, 1.386294; ln o = 0, 1.098612, 0.693147, 1.609438,
  // 1.386294, 1.791759 (mean 1.096542, spread 2.195482); d = 0, -1.098612,
  // 0.405465, -0.916291, 0.223144, -0.405465 (sum -1.791759, sum of
  // squares 2.425135): R2 = 1 - 2.425135 / 2.195482 = -0.104602; coeff.var
  // = 1 - (2.425135 - 1.791759^2 / 6) / 2.195482 = 0.139110.
  const std::vector<std::string> atShift0 = {"-0.0857", "-0.1046", "0.1524", "0.1391"};
  for (std::size_t t = 0; t < names.size(); ++t) {
    const std::size_t first = 4 + t * 22;  // separator, then 21 lines
    EXPECT_EQ(lines[first], kSeparator);
    EXPECT_EQ(lines[first + 1], names[t] + "\t-10\t-9999.0000\t-9999.0000\t-9999.0000");
    std::string upper = names[t];
    // The label of shift 0 is in capitals. The cast to unsigned char is needed because
    // std::toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(lines[first + 11], upper + "\t0\t" + atShift0[t] + "\t-9999.0000\t-9999.0000");
    EXPECT_EQ(lines[first + 12], names[t] + "\t1\t1.0000\t-9999.0000\t-9999.0000");
    EXPECT_EQ(lines[first + 21], names[t] + "\t10\t-9999.0000\t-9999.0000\t-9999.0000");
  }
  EXPECT_EQ(lines.back(), kSeparator);
}

TEST_F(RoutStatistic, BasinKindsWriteDatesAndLabelsOnly) {
  auto s = Make(1001);
  s->WriteHeader(kDescription, "routing_model", &registry);
  Step(*s, 1, {1.0, 2.0, 3.0});
  s->WriteFitStatistics(ExampleTable(false), ExampleTable(true));
  s->Finish();
  const std::vector<std::string> lines = Lines(content());
  ASSERT_EQ(lines.size(), 3u + 1u + 5u + 4u * 21u);
  EXPECT_EQ(lines[0], "YY\tMM\tDD\tHH");
  EXPECT_EQ(lines[2], "--\t--\t--\t--");
  EXPECT_EQ(lines[3], "2000\t 1\t 2\t 1");
  EXPECT_EQ(lines[5], "lin. R-square\t-10");
  EXPECT_EQ(lines[15], "LIN. R-SQUARE\t0");
}

TEST_F(RoutStatistic, ListedFitColumnsFollowTheList) {
  auto s = Make(6001, {10, 30});
  s->WriteHeader(kDescription, "routing_model", &registry);
  s->WriteFitStatistics(ExampleTable(false), ExampleTable(true));
  s->Finish();
  const std::vector<std::string> lines = Lines(content());
  ASSERT_EQ(lines.size(), 3u + 5u + 4u * 21u);
  EXPECT_EQ(lines[3 + 12], "lin. R-square\t1\t1.0000\t-9999.0000");
}

TEST_F(RoutStatistic, HeaderRegistersTheFileAndTheObservedValues) {
  auto s = Make(2001);
  // The result is the index of the entry for the observed values. The file's own entry comes right
  // before it, at 0.
  ASSERT_EQ(s->WriteHeader(kDescription, "routing_model", &registry), 1);
  EXPECT_EQ(*registry[0].description, "routed discharge [ m3 per sec ] _submodel:routing_model");
  EXPECT_EQ(*registry[1].description, "observed Runoff");
  for (const int i : {0, 1}) {
    const StatisticsRegistryEntry& e = registry[i];
    EXPECT_EQ(e.columns, 3);
    ASSERT_GE(e.codes.size(), 4u);
    EXPECT_EQ(std::vector<int>(e.codes.begin() + 1, e.codes.begin() + 4), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(std::vector<double>(e.shares.begin() + 1, e.shares.begin() + 4),
              (std::vector<double>{0.45, 0.35, 0.2}));
  }
  // The routing model writes observed discharge of subbasin j into element j.
  ASSERT_GE(registry[1].values.size(), 4u);
  // A value written through the registry must survive the next step. The step fills the file's own
  // entry with the routed discharge and leaves the observed one alone.
  registry[1].values[3] = 7.5;
  Step(*s, 1, {1.0, 2.0, 3.0});
  EXPECT_EQ(registry[0].values[3], 3.0);
  EXPECT_EQ(registry[1].values[3], 7.5);
  s->Finish();
  // Finishing has to free both entries, as their values belong to the statistic and would
  // otherwise outlive it.
  EXPECT_TRUE(registry[0].IsFree());
  EXPECT_TRUE(registry[1].IsFree());
}

// The observed values need the entry directly behind the file's own. Entry 1 is taken here, so the
// result is -1 although entry 2 is free, and the file still gets its entry 0.
TEST_F(RoutStatistic, NoObservedEntryWithoutTwoFreeEntries) {
  std::vector<double> other(3, 0.0);
  registry[1].values = other;
  {
    auto s = Make(2001);
    EXPECT_EQ(s->WriteHeader(kDescription, "routing_model", &registry), -1);
    EXPECT_FALSE(registry[0].IsFree());  // the file's own view
    EXPECT_TRUE(registry[2].IsFree());
  }
  // The statistic went out of scope without Finish, so its destructor must have freed the entry.
  EXPECT_TRUE(registry[0].IsFree());
  for (int i = 0; i < registry.capacity(); ++i) registry[i].values = other;
  auto s = Make(2001);
  EXPECT_EQ(s->WriteHeader(kDescription, "routing_model", &registry), -1);
  // With no free entry at all the file is still written. Its three header lines can be read before
  // Finish.
  EXPECT_EQ(Lines(content()).size(), 3u);
}

// Code 1000 switches the file off. The header gives 0, which differs from the -1 of a file without
// observed values, and the later calls must do nothing: no file and no registry entry.
TEST_F(RoutStatistic, SwitchedOffWritesNothing) {
  auto s = Make(1000);
  EXPECT_EQ(s->WriteHeader(kDescription, "routing_model", &registry), 0);
  Step(*s, 1, {1.0, 2.0, 3.0});
  s->WriteFitStatistics(ExampleTable(false), ExampleTable(true));
  s->Finish();
  EXPECT_FALSE(test::FileExists(path()));
  EXPECT_TRUE(registry[0].IsFree());
}

TEST_F(RoutStatistic, ConstructionFaults) {
  int error = -1;
  // The elements reach up to zone 1 while three zones are needed. The constructor reports this
  // through error and the log instead of throwing, so the object exists and has to be asked with
  // IsValid.
  const std::vector<double> tooFew{0.0, 0.5};
  routstatistic shortValues(error, log.log(), nullptr, 1, 1, zones, tooFew, 3, 2001, 5, "stat.txt",
                            outputDirectory(), {});
  EXPECT_EQ(error, 1);
  EXPECT_FALSE(shortValues.IsValid());
  EXPECT_NE(FatalEntries().find("end at zone 1, before zone 3"), std::string::npos);

  // The list is not in the order of the zones, which gives another code, 17. Calling the header on
  // such an object is allowed; it returns 0 and creates no file.
  routstatistic unordered(error, log.log(), nullptr, 1, 1, zones, shares, 3, 5001, 5, "stat.txt",
                          outputDirectory(), {30, 20});
  EXPECT_EQ(error, 17);
  EXPECT_EQ(unordered.WriteHeader(kDescription, "routing_model", &registry), 0);
  EXPECT_FALSE(test::FileExists(path()));
}

TEST_F(RoutStatistic, FitTableWriteErrorIs18) {
  // On Linux /dev/full can be opened, but writing to it fails as if the disk were full. The fault
  // therefore comes from writing the tables and not from opening the file.
  auto s = Make(2001, {}, "/dev/full");
  EXPECT_EQ(test::ThrownCode([&] { s->WriteFitStatistics(ExampleTable(false), ExampleTable(true)); }), 18);
  EXPECT_NE(FatalEntries().find("write error /dev/full ! (3)"), std::string::npos);
}

}  // namespace
}  // namespace zentrova
