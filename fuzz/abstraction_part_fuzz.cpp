// The part "AL n = MODE ..." of a routing description (first line of the
// input) and its section "[abstraction_rule_abstraction_n]" (the rest),
// followed by a few steps of the abstraction. The table of the mode
// "from_file" is "table.txt" in the working directory.
#include <charconv>

#include "core/ControlFileStream.h"
#include "fuzz_input.h"
#include "routing/AL_class.h"

namespace {

using namespace zentrova;

constexpr const char* kTable = "YY MM DD HH a b\n1999 12 31 23 9 9\n2000 1 1 0 7 0.5\n2000 1 1 1 7 2\n";

void Steps(AL_class& al) {
  for (int hour = 0; hour < 3; ++hour) {
    const ModelDate date{hour, 1, 1, 2000};
    if (al.GetMode() == AbstractionMode::InternFromReservoir) {
      al.ReservoirRuleAbstraction(nullptr, date, 5e5 * hour);
    } else {
      double sum = 0.0;
      al.AbstractionTimeStep(nullptr, sum, 10.0 * hour, date);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::Text(data, size);
  if (fuzz::NamesOutsidePaths(text)) return 0;
  // (Clang 14 lambdas cannot capture structured bindings.)
  const std::pair<std::string, std::string> lines = fuzz::SplitFirstLine(text);
  const std::string& part = lines.first;
  const std::string& rule = lines.second;
  // The description parser hands over the number behind "AL".
  const std::size_t begin = part.find("AL");
  if (begin == std::string::npos) return 0;
  std::size_t digits = begin + 2;
  while (digits < part.size() && part[digits] == ' ') ++digits;
  int n = 0;
  const std::from_chars_result number = std::from_chars(part.data() + digits, part.data() + part.size(), n);
  if (number.ec != std::errc() || n < 0) return 0;
  const auto behind = static_cast<std::size_t>(number.ptr - part.data());

  test::TempDir dir;
  test::WriteFile(dir.file("table.txt"), kTable);
  const fuzz::WorkIn work(dir);
  test::CapturedLog log;
  AL_class al;
  AbstractionContext c;
  c.log = &log.log();
  c.subbasinCode = 20;
  c.elementNumber = 1;
  c.inputDirectory = dir.path() + "/";
  c.outputDirectory = dir.path() + "/";
  c.area = 10.0;
  al.InitAbstraction(c);
  fuzz::RunReader([&] {
    al.ReadAbstractionParams(n, part, behind, part.size(),
                             ModelDate{0, 1, 1, 2000});
    ControlFileStream control;
    control.OpenText("[abstraction_rule_abstraction_" + std::to_string(n) + "]\n" + rule);
    al.ReadAbstractionRule(control);
    Steps(al);
  });
  return 0;
}
