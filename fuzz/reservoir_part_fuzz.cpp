// The part "SP n ..." of a routing description (first line of the input)
// and its section "[abstraction_rule_reservoir_n]" (the rest), followed by
// a few steps of the reservoir.
#include <array>
#include <charconv>

#include "core/ControlFileStream.h"
#include "fuzz_input.h"
#include "routing/SP_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const std::string text = fuzz::Text(data, size);
  if (fuzz::NamesOutsidePaths(text)) return 0;
  // (Clang 14 lambdas cannot capture structured bindings.)
  const std::pair<std::string, std::string> lines = fuzz::SplitFirstLine(text);
  const std::string& part = lines.first;
  const std::string& rule = lines.second;
  // The description parser hands over the number behind "SP".
  const std::size_t begin = part.find("SP");
  if (begin == std::string::npos) return 0;
  std::size_t digits = begin + 2;
  while (digits < part.size() && part[digits] == ' ') ++digits;
  int n = 0;
  const std::from_chars_result number = std::from_chars(part.data() + digits, part.data() + part.size(), n);
  if (number.ec != std::errc() || n < 0) return 0;
  const auto behind = static_cast<std::size_t>(number.ptr - part.data());

  test::TempDir dir;
  test::CapturedLog log;
  SP_class sp;
  ReservoirContext c;
  c.log = &log.log();
  c.subbasinCode = 20;
  c.elementNumber = 1;
  c.outputDirectory = dir.path() + "/";
  sp.InitReservoir(c);
  fuzz::RunReader([&] {
    sp.ReadReservoirParams(n, part, behind);
    sp.OpenBalanceFile();
    // Every reservoir has its rule section.
    ControlFileStream control;
    control.OpenText("[abstraction_rule_reservoir_" + std::to_string(n) + "]\n" + rule);
    sp.ReadReservoirRule(control);
    for (int hour = 0; hour < 3; ++hour) {
      const std::array<double, 1> inflow{5.0 * hour};
      sp.ReservoirTimeStep(nullptr, inflow, {}, 60.0, 0.0, 0.0, ModelDate{hour, 1, 7, 2000});
    }
  });
  return 0;
}
