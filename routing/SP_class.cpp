/*
 * Runs the water balance of one reservoir or lake step by step and writes it to a tab-separated
 * file. Setup has to go in order: InitReservoir sizes the state, ReadReservoirParams fills it from
 * the description text, ReadReservoirRule loads the release table and OpenBalanceFile writes the
 * header. In each step ReservoirTimeStep updates the state and calls RuleRelease for the outflow,
 * then BufferBalanceRow stores the result. The methods share the vector V, with the volume [m3] in
 * slot 0 and the substance concentrations behind it, and the array of balance terms. Buffered rows
 * reach the disk only through FlushBalanceBuffer.
 */
#include "routing/SP_class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/ControlFileStream.h"
#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "core/exit_codes.h"
#include "core/signals.h"
#include "core/strings.h"
#include "core/units.h"
#include "core/write_error.h"
#include "routing/number_text.h"

namespace zentrova {
namespace {

constexpr std::size_t kMaxFileName = 1200;
constexpr long kNoWeekDays = -1;  // a rule without a "WeekDays" line applies on every day
constexpr double kMaxSubSteps = 1e6;  // release sub-steps of one time step
constexpr double kOverflowHeight = 0.5;  // m above the level of the largest volume of the rule

// The column order has to match BufferBalanceRow: date, level, area, volume, then the terms in the
// order of the Term enumeration with m3, mm and m3/s for each. OpenBalanceFile appends one column
// per substance.
constexpr const char* kBalanceHeader =
    "YY\tMM\tDD\tHH\tW[m]\tA[m2]\tV[m3]\tQin[m3]\tQin[mm]\tQin[m3s]\tQout[m3]\tQout[mm]\tQout[m3s]\tIrrig[m3]\t"
    "Irrig[mm]\tIrrig[m3s]\tQGW[m3]\tQGW[mm]\tQGW[m3s]\tETR[m3]\tETR[mm]\tETR[m3s]\tPREC[m3]\tPREC[mm]\tPREC[m3s]\t"
    "dV[m3]\tdV[mm]\tdV[m3s]\tAbstr[m3]\tAbstr[mm]\tAbstr[m3s]\tErr[m3]\tErr[mm]\tErr[m3s]";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string SP_class::Describe() const {
  return "reservoir " + std::to_string(number) + " (routing description " + std::to_string(context.elementNumber) +
         ", subbasin " + std::to_string(context.subbasinCode) + ")";
}

// Needs context.log, so InitReservoir has to come first. It throws the exit code itself, so
// callers rely on it not returning and have no fallback behind it.
void SP_class::Fail(int code, const std::string& message) const {
  *context.log << "FATAL: " << message << "[end-entry]";
  throw code;
}

// ------------------------------------------------------------ parameters

void SP_class::PrefixDirectory(const std::string& directory, std::string& fileName) const {
  // The qualified name calls the free function of the namespace; unqualified, the call would find
  // this member. The length is checked afterwards, so the directory counts towards the limit.
  fileName = zentrova::PrefixDirectory(directory, fileName);
  if (fileName.size() > kMaxFileName) {
    Fail(exit_code::kControlFile, "the balance file name of " + Describe() + " is longer than " +
                                      std::to_string(kMaxFileName) + " characters: " + fileName.substr(0, 80) + "...");
  }
}

void SP_class::InitReservoir(const ReservoirContext& c) {
  context = c;
  // Slot 0 is for water and slots 1 to m for the substances, so even a run without substances has
  // one slot.
  const auto slots = static_cast<std::size_t>(context.tracerCount) + 1;
  V.assign(slots, 0.0);
  P.assign(slots, 0.0);
  G.assign(slots, 0.0);
}

// Gives the position behind the "=" that follows the key, or npos when either lies outside the
// part. Each search starts at partBegin, so the keys may stand in any order. Works only while
// ReadReservoirParams has part set.
std::size_t SP_class::FindKey(const std::string& key) const {
  const std::size_t at = part->find(key, partBegin);
  if (at == std::string::npos || at >= partEnd) return std::string::npos;
  const std::size_t equals = part->find('=', at + key.size());
  if (equals == std::string::npos || equals >= partEnd) return std::string::npos;
  return equals + 1;
}

double SP_class::ReadNumberAt(std::size_t& position, const std::string& key) const {
  while (position < partEnd && IsBlank((*part)[position])) ++position;
  std::size_t end = position;
  while (end < partEnd && !IsBlank((*part)[end])) ++end;
  const std::string token = part->substr(position, end - position);
  double value = 0.0;
  if (!ParseDouble(token, value)) {
    Fail(exit_code::kControlFile, "error in control file, a value of \"" + key + " =\" of " + Describe() + " " +
                                      NoNumberText(token) + ": \"" + token + "\"");
  }
  // Moving the caller's position behind the word lets repeated calls walk through a list, as for
  // the values of "C0".
  position = end;
  return value;
}

void SP_class::ReadReservoirParams(int n, const std::string& description, std::size_t begin, std::size_t end) {
  number = n;
  part = &description;
  partBegin = begin;
  partEnd = std::min(end, description.size());
  const auto missing = [&](const char* key) {
    Fail(exit_code::kReservoirKey,
         std::string("for reservoir ") + std::to_string(n) + ": no \"" + key + " =\" found! (" + Describe() + ")");
  };

  std::size_t at = FindKey("file");
  if (at == std::string::npos) missing("file");
  while (at < partEnd && IsBlank(description[at])) ++at;
  std::size_t nameEnd = at;
  while (nameEnd < partEnd && !IsBlank(description[nameEnd])) ++nameEnd;
  if (nameEnd == at) missing("file");
  balanceFileName = description.substr(at, nameEnd - at);
  PrefixDirectory(context.outputDirectory, balanceFileName);

  at = FindKey("V0");
  if (at == std::string::npos) missing("V0");
  V[0] = ReadNumberAt(at, "V0");
  // The clamps in ReservoirTimeStep use V[0] as their upper bound with 0 as the lower one, so the
  // volume may not start below 0.
  if (V[0] < 0.0) {
    Fail(exit_code::kControlFile, "error in control file, the initial volume \"V0 =\" of " + Describe() +
                                      " is negative");
  }

  at = FindKey("C0");
  if (at == std::string::npos) missing("C0");
  if (context.tracerCount > kInitialConcentrations) {
    Fail(exit_code::kControlFile, "error in control file, " + Describe() + " holds at most " +
                                      std::to_string(kInitialConcentrations) + " substances");
  }
  // One blank-separated value per substance, in substance order. Without substances no value is
  // read, though the key itself is still required.
  for (int k = 1; k <= context.tracerCount; ++k) V[static_cast<std::size_t>(k)] = ReadNumberAt(at, "C0");

  at = FindKey("dTmin");
  if (at != std::string::npos) {
    dTmin = ReadNumberAt(at, "dTmin");
    // Written as a negation so that a NaN is refused too. Without the key, dTmin keeps the value
    // it had.
    if (!(dTmin > 0.0)) {
      Fail(exit_code::kReservoirKey, "error in control file, the sub-step \"dTmin =\" of " + Describe() + " is " +
                                         NumberText(dTmin) + " s; it has to be above 0");
    }
  }
  // The description belongs to the caller, so the pointer is dropped once parsing is done.
  part = nullptr;

  const std::size_t values = kBalanceValues + static_cast<std::size_t>(context.tracerCount);
  // The buffer's rows are sized with one spare value each.
  balanceRows.Reset(values, kBalanceBufferBytes / ((RowBuffer::kDateFields + values + 1) * sizeof(double)));
}

// ------------------------------------------------------------ rule

void SP_class::SeekControlSection(ControlFileStream& controlFile, const std::string& section) const {
  SeekRuleSection(controlFile, section, *context.log);
}

void SP_class::ReadReservoirRule(ControlFileStream& controlFile) {
  // Built from the number that ReadReservoirParams stores, so that has to run first: reservoir 3
  // reads "[abstraction_rule_reservoir_3]".
  const std::string section = "[abstraction_rule_reservoir_" + std::to_string(number) + "]";
  SeekControlSection(controlFile, section);
  rule = ReadOperatingRule(controlFile, section, OperatingRuleFormat{Describe(), false}, *context.log);
}

// Depends on tablePeriod, which RuleRelease sets for the date before its first sub-step.
double SP_class::TableRelease(double volume) const { return rule.ExtrapolatedValue(tablePeriod, volume); }

// Returns the mean release [m3/s] of the step. The sub-steps run on a local copy of the volume;
// V[0] stays as it is and the caller books the inflow, the release and the abstractions.
double SP_class::RuleRelease(const RoutingFlows* flows, std::span<ReservoirAbstraction* const> abstractions,
                             const ModelDate& d, double qin, double dt) {
  date = d;
  const int day = static_cast<int>(DayOfYearWithoutLeapDay(d.day, d.month));
  period = rule.Period(day);
  tablePeriod = period;
  if (period > 1) {
    // Integer division makes the weight. With start days 91 and 182, day 120 gives 29 / 91 = 0 and
    // the earlier table applies, while day 182 gives 91 / 91 = 1 and the period keeps its own.
    const int from = rule.startDay[static_cast<std::size_t>(period) - 1];
    const int to = rule.startDay[static_cast<std::size_t>(period)];
    // The weight of the period's table, whole periods since the start of
    // the period before and at most 1, is whole: 0 before the period's
    // start day (the table of the period before applies alone), 1 from it
    // on and beyond the last start day.
    if ((day - from) / (to - from) == 0) tablePeriod = period - 1;
  }
  // The weekdays are those of period, even when the release table comes from the period before. A
  // date without a month leaves the rule inactive.
  ruleActive = d.month >= 1 && (rule.weekDays[static_cast<std::size_t>(period)] == kNoWeekDays ||
                                rule.ActiveAt(period, d));

  const double S = dt * kSecondsPerMinute;
  // Bounds the work of the loop and keeps the cast to long in range. A step of 3600 s with dTmin =
  // 600 s gives 6 sub-steps; with 0.001 s it would be 3.6 million and is refused.
  if (!(S / dTmin <= kMaxSubSteps)) {
    Fail(exit_code::kReservoirKey, "error in control file, the sub-step \"dTmin =\" of " + Describe() + " (" +
                                       NumberText(dTmin) + " s) divides the time step into more than " +
                                       std::to_string(static_cast<long>(kMaxSubSteps)) + " sub-steps");
  }
  const auto nsub = static_cast<long>(S / dTmin);
  const double overflowLevel = LevelFromVolume(rule.largestKey) + kOverflowHeight;
  if (nsub == 0 && !warnedSubStep) {
    *context.log << "WARNING: the sub-step dTmin = " << dTmin << " s of " << Describe()
                 << " is longer than the time step (" << S << " s): the reservoir releases nothing" << "[end-entry]";
    warnedSubStep = true;
  }
  std::vector<double> taken(abstractions.size(), 0.0);  // m3 of every abstraction over the step
  double release = 0.0;
  double v = V[0];
  for (long s = 1; s <= nsub; ++s) {
    // The sub-step's inflow is added before the release is chosen, so the table is read at the
    // volume including it.
    const double vt = v + qin * dTmin;
    double r = 0.0;
    // This branch does not ask for ruleActive: above the largest volume water is released even on
    // days when the rule does not apply. Within the table an inactive rule leaves r at 0.
    if (vt > rule.largestKey) {
      // Above the table a plain reservoir passes its inflow on; a lake
      // follows the table's last slope, and once it stands more than
      // kOverflowHeight above the level of the table's largest volume it
      // releases at least its inflow.
      r = qin;
      if (lake) {
        r = TableRelease(vt);
        if (LevelFromVolume(vt) > overflowLevel) r = std::max(r, qin);
      }
    } else if (ruleActive) {
      r = TableRelease(vt);
    }
    // The release of a sub-step is no less than nothing (a lake's table
    // continued above its largest key may fall below 0) and no more than
    // the water held (it may rise beyond any water, even beyond the
    // doubles).
    r = std::max(r, 0.0);
    if (r * dTmin <= vt) {
      v = vt - r * dTmin;
    } else {
      // The reservoir runs dry within the sub-step, so the rate becomes what empties it exactly:
      // 900 m3 held and 600 s give 1.5 m3/s, even if the table asked for 2.
      r = vt / dTmin;
      v = 0.0;
    }
    release += r / static_cast<double>(nsub);
    // Each abstraction sees the volume left by the release and by those before it, so their order
    // in the span decides who is served when water is short.
    for (std::size_t k = 0; k < abstractions.size(); ++k) {
      const double wanted = abstractions[k]->ReservoirRuleAbstraction(flows, d, v) * dTmin;
      const double F = std::clamp(wanted, 0.0, std::max(v, 0.0));
      v -= F;
      taken[k] += F;
    }
  }
  // Turns the volumes into mean flows [m3/s] over the whole step. ReservoirTimeStep reads them
  // back through GetReservoirAmount; with no sub-steps they are 0.
  for (std::size_t k = 0; k < abstractions.size(); ++k) abstractions[k]->SetReservoirAmount(taken[k] / S);
  return release;
}

// ------------------------------------------------------------ time step

double SP_class::MixConcentrationsAbs(double a, double b, double x, double y) const {
  // Mean of a and b weighted by the sizes of x and y, whatever their signs: 2 and 6 with volumes
  // 300 and 100 give (600 + 600) / 400 = 3. Two empty volumes give 0 instead of a division by
  // zero.
  const double sum = std::fabs(x) + std::fabs(y);
  return sum == 0.0 ? 0.0 : (a * std::fabs(x) + b * std::fabs(y)) / sum;
}

void SP_class::ReservoirTimeStep(const RoutingFlows* flows, std::span<const double> inflow,
                                 std::span<ReservoirAbstraction* const> abstractions, double dt, double withdrawal,
                                 double abstraction, const ModelDate& d) {
  const double S = dt * kSecondsPerMinute;
  // Cleared first because terms that are not set in this step, such as dV and Err of a plain
  // reservoir, are written to the row as well.
  terms.fill(0.0);
  const auto term = [&](Term t, Unit u) -> double& { return terms[static_cast<std::size_t>(3 * t + u)]; };
  term(Qin, CubicMetres) = inflow[0] * S;
  term(Qin, CubicMetresPerSecond) = inflow[0];
  if (lake) TakeLakeWater(S);

  // What is taken from the reservoir before the step, no more than it holds.
  const double irrigation = std::clamp(withdrawal, 0.0, V[0]);
  // Irrigation is served first. With 100 m3 held, a withdrawal of 80 and an abstraction of 50
  // become 80 and 20.
  double abstracted = std::clamp(abstraction, 0.0, V[0] - irrigation);
  V[0] -= irrigation + abstracted;
  term(Irrig, CubicMetres) = irrigation;
  date = d;

  const int m = context.tracerCount;
  double inflowVolume = 0.0;
  if (d.year >= 1) {
    inflowVolume = inflow[0] * S;
    for (int k = 1; k <= m; ++k) {
      const auto ks = static_cast<std::size_t>(k);
      // Only the stored water decays here, by one factor per step, and before the inflow is mixed
      // in.
      if (context.tracers != nullptr && context.tracers[k].radioactive == 1) V[ks] *= context.tracers[k].decay;
      const double c = ks < inflow.size() ? inflow[ks] : 0.0;
      // Needs V[0] still without the inflow, which is the second weight; adding the inflow earlier
      // would count it twice in the mean.
      V[ks] = MixConcentrationsAbs(V[ks], c, V[0], inflowVolume);
    }
  }

  // Has to come before the inflow is added to V[0], because the sub-steps add it themselves.
  releaseRate = RuleRelease(flows, abstractions, d, inflow[0], dt);
  if (d.year >= 1) {
    for (const ReservoirAbstraction* a : abstractions) {
      const double F = dt * a->GetReservoirAmount() * kSecondsPerMinute;
      abstracted += F;
      V[0] -= F;
    }
  }
  V[0] += inflowVolume;
  // Caps the release at the water held after the abstractions: 1800 m3 in a step of 3600 s allow
  // at most 0.5 m3/s. It also applies to a date without a year, for which neither inflow nor
  // release is booked.
  if (V[0] < dt * releaseRate * kSecondsPerMinute) releaseRate = std::max(V[0], 0.0) / kSecondsPerMinute / dt;
  if (d.year >= 1) {
    V[0] = std::max(0.0, V[0] - releaseRate * S);
    SetLakeLevel(V[0]);
  }

  term(Qout, CubicMetres) = S * releaseRate;
  term(Qout, CubicMetresPerSecond) = releaseRate;
  term(Abstr, CubicMetres) = abstracted;
  if (lake) {
    const auto m3 = [&](Term t) { return term(t, CubicMetres); };
    term(dV, CubicMetres) = m3(Qin) + m3(QGW) + m3(PREC) - m3(ETR) - m3(Irrig) - m3(Abstr) - m3(Qout);
    // The change of V[0] against P[0] that the booked terms do not explain; 0 when the balance
    // closes.
    term(Err, CubicMetres) = (V[0] - P[0]) - m3(dV);
  }
  FillBalanceTerms(S, lakeArea);
}

// Derives the other units from the m3 values, so those have to be final. Qin and Qout already
// carry their m3/s. Over 100000 m2, 500 m3 are 5 mm; without an area the heights are 0.
void SP_class::FillBalanceTerms(double seconds, double area) {
  for (int t = Qin; t <= Err; ++t) {
    const auto base = static_cast<std::size_t>(3 * t);
    if (t != Qin && t != Qout) terms[base + CubicMetresPerSecond] = terms[base + CubicMetres] / seconds;
    terms[base + Millimetres] = area > 0.0 ? terms[base + CubicMetres] / area * kMillimetresPerMetre : 0.0;
  }
}

// ------------------------------------------------------------ balance file

void SP_class::OpenBalanceFile() {
  // Truncates an existing file, whereas the flush appends, so this has to run before the first
  // flush.
  std::ofstream out(balanceFileName, std::ios::trunc);
  if (!out.is_open()) {
    Fail(exit_code::kReservoirFileCreate, "error opening " + balanceFileName + " for reservoir " + std::to_string(number));
  }
  std::string header = kBalanceHeader;
  for (int k = 1; k <= context.tracerCount; ++k) header += "\t" + context.tracers[k].name;
  out << header << "\nreservoir_" << number << "\n" << header << "\n";
  // Closing before the test brings out errors that appear only when the stream's buffer is
  // written.
  out.close();
  if (!out) FatalWriteError(*context.log, balanceFileName, 1);
}

void SP_class::BufferBalanceRow(const ModelDate& d) {
  if (balanceRows.Full()) FlushBalanceBuffer(1);
  const std::span<double> row = balanceRows.Add(d);
  std::size_t k = RowBuffer::kDateFields;
  row[k++] = LevelFromVolume(V[0]);  // 0 for a plain reservoir
  row[k++] = lakeArea;
  row[k++] = V[0];
  for (double t : terms) row[k++] = t;
  for (std::size_t c = 1; c < V.size(); ++c) row[k++] = V[c];
}

void SP_class::FlushBalanceBuffer(int flag) {
  if (flag <= 0 || balanceRows.Empty()) return;
  // Keeps an interrupt from cutting a row short. Both ways out install the handler again, the
  // failing one before Fail throws.
  IgnoreCtrlC();
  *context.log << "flushing to disk: " << balanceFileName << " (" << static_cast<long>(kBalanceBufferBytes)
               << " buffersize)" << "[end-entry]";
  std::ofstream out(balanceFileName, std::ios::app);
  if (!out.is_open()) {
    InstallCtrlCHandler();
    Fail(exit_code::kReservoirFileAppend, "error opening reservoir file " + balanceFileName);
  }
  out << balanceRows.Text();
  out.close();
  // Emptied after writing so that the next flush does not append the same rows again.
  balanceRows.Clear();
  InstallCtrlCHandler();
  if (!out) FatalWriteError(*context.log, balanceFileName, 2);
}

}  // namespace zentrova
