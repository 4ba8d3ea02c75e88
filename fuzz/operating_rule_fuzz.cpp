// An operating-rule section (first byte: 1 for an abstraction's rule with
// its "TargetCap" line), then its table, periods and window at a few
// states and dates; the table's values up to its largest key are finite
// and not below 0.
#include "core/ControlFileStream.h"
#include "fuzz_input.h"
#include "routing/operating_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  if (size == 0) return 0;
  const bool targetCap = data[0] == 1;
  const std::string section = targetCap ? "[abstraction_rule_abstraction_1]" : "[abstraction_rule_reservoir_1]";
  test::CapturedLog log;
  ControlFileStream in;
  in.OpenText("[other]\n1\n" + section + "\n" + fuzz::Text(data + 1, size - 1));
  fuzz::RunReader([&] {
    SeekRuleSection(in, section, log.log());
    const OperatingRule rule = ReadOperatingRule(in, section, OperatingRuleFormat{"reservoir 1", targetCap}, log.log());
    for (const int day : {1, 100, 365}) {
      const int period = rule.Period(day);
      for (const double x : {-1.0, 0.0, 1e-300, 50.0, 1e9}) {
        rule.ExtrapolatedValue(period, x);
        fuzz::Require(fuzz::FiniteAndNotNegative(rule.CappedValue(period, x)), "rule value");
      }
      rule.ActiveAt(period, ModelDate{12, day % 28 + 1, 1 + day % 12, 2000});
    }
  });
  return 0;
}
