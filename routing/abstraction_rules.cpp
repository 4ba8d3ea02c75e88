// The rules of abstractions: a table of the amount [m3/s] by the element's
// discharge or by the volume of its reservoir, one column per period of
// the year, limited by the target capacity of the receiving subbasin.
#include <algorithm>

#include "core/ControlFileStream.h"
#include "core/DiagLog.h"
#include "core/ModelDate.h"
#include "routing/AL_class.h"
#include "routing/routing_flows.h"

namespace zentrova {
namespace {

constexpr long kEveryDay = -1;  // a rule without a "WeekDays" line

// Modes other than these three leave ReadAbstractionRule before it looks for a section, so they
// need none in the control file.
bool UsesRule(AbstractionMode mode) {
  return mode == AbstractionMode::InternWithRule || mode == AbstractionMode::ExternWithRule ||
         mode == AbstractionMode::InternFromReservoir;
}

}  // namespace

void AL_class::SeekControlSection(ControlFileStream& controlFile, const std::string& section) const {
  SeekRuleSection(controlFile, section, *context.log);
}

void AL_class::ReadAbstractionRule(ControlFileStream& controlFile) {
  if (!UsesRule(mode)) return;
  const std::string section = "[abstraction_rule_abstraction_" + std::to_string(number) + "]";
  SeekControlSection(controlFile, section);
  rule = ReadOperatingRule(controlFile, section, OperatingRuleFormat{Describe(), true}, *context.log);
  WarnAboutRuleLines();
}

// Periods count from 1, so entry 0 of the rule's vectors is skipped. A negative hour or cap stands
// for a line that was not given.
void AL_class::WarnAboutRuleLines() const {
  const std::string section = "[abstraction_rule_abstraction_" + std::to_string(number) + "]";
  bool withoutHours = false;
  bool withoutCap = false;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(rule.periods); ++i) {
    withoutHours = withoutHours || rule.startHour[i] < 0 || rule.stopHour[i] < 0;
    withoutCap = withoutCap || rule.targetCap[i] < 0.0;
  }
  if (mode == AbstractionMode::InternFromReservoir && withoutHours) {
    Warn("the rule " + section + " of " + Describe() + " lacks \"start_hour\" or \"stop_hour\" in a period: "
         "it takes no water from the reservoir in that period");
  }
  if (IsInternal() && withoutCap) {
    Warn("the rule " + section + " of " + Describe() + " lacks \"TargetCap\" (or has one below 0) in a period: "
         "it takes nothing there while the receiving subbasin carries any flow");
  }
}

// Besides choosing the period this stores the date in the element, so both abstraction methods
// change state even when they return 0. Leaving out the leap day keeps a calendar date in the same
// period in leap years too.
int AL_class::RulePeriod(const ModelDate& d) {
  date = d;
  return rule.Period(static_cast<int>(DayOfYearWithoutLeapDay(d.day, d.month)));
}

double AL_class::RuleAbstraction(const RoutingFlows* flows, const ModelDate& d, double discharge) {
  const int period = RulePeriod(d);
  double a = rule.CappedValue(period, discharge);
  if (IsConnected() && flows != nullptr) {
    const double cap = rule.targetCap[static_cast<std::size_t>(period)];
    // F is in mm per step; the cap is a flow, so the receiver's value is converted over its area
    // divided by receivingDivisor first.
    const double present = MMToFlow(flows->F[static_cast<std::size_t>(receivingColumn)],
                                    receivingArea / receivingDivisor, context.dt);
    // With a cap of 5, 4 present and a rule value of 3, the sum 7 exceeds the cap and 1 is taken;
    // with 6 present nothing is.
    if (a + present > cap) a = std::max(0.0, cap - present);
  }
  return FlowToMM(a, referenceArea, context.dt);
}

// Looks the amount up by volume and, unlike RuleAbstraction, returns it without converting it to
// mm.
double AL_class::ReservoirRuleAbstraction(const RoutingFlows* flows, const ModelDate& d, double volume) {
  const int period = RulePeriod(d);
  if (d.month < 1) return 0.0;
  const auto ps = static_cast<std::size_t>(period);
  // Both hours are inclusive: a period from 6 to 18 is active at 6 and at 18.
  const bool active = rule.weekDays[ps] == kEveryDay
                          ? rule.startHour[ps] <= d.hour && d.hour <= rule.stopHour[ps]
                          : rule.ActiveAt(period, d);
  if (!active) return 0.0;
  const double a = std::max(0.0, rule.CappedValue(period, volume));
  if (!IsConnected() || flows == nullptr) return a;
  const auto& receivingQueue = flows->Q[static_cast<std::size_t>(receivingColumn)];
  const auto& ownQueue = flows->Q[static_cast<std::size_t>(ownColumn)];
  // Entry 1 of the receiving queue is needed below; with a shorter queue there is no flow to
  // compare, so the amount stays uncapped.
  if (receivingQueue.size() < 2) return a;
  const double l1 = MMToFlow(receivingQueue[1], receivingArea / receivingDivisor, context.dt);
  const double l2 = ownQueue.size() < 2 ? 0.0 : MMToFlow(ownQueue[1], ownArea, context.dt);
  const double cap = rule.targetCap[ps];
  // The element's own queued flow is taken out of the receiver's before the cap applies: with cap
  // 10, l1 8 and l2 3, 5 are present and an amount of 6 is cut to 5.
  if ((l1 - l2) + a <= cap) return a;
  return std::max(0.0, cap - (l1 - l2));
}

}  // namespace zentrova
