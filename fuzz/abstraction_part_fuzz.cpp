// The part "AL n = MODE ..." of a routing description (first line of the
// input) and its section "[abstraction_rule_abstraction_n]" (the rest),
// followed by a few steps of the abstraction, which takes at least nothing
// and at most the flow there is. The table of the mode
// "from_file" is "table.txt" in the working directory.

#include "core/ControlFileStream.h"
#include "fuzz_input.h"
#include "routing/AL_class.h"
#include "routing_element.h"

namespace {

using namespace zentrova;

constexpr const char* kTable = "YY MM DD HH a b\n1999 12 31 23 9 9\n2000 1 1 0 7 0.5\n2000 1 1 1 7 2\n";

void Steps(AL_class& al) {
  for (int hour = 0; hour < 3; ++hour) {
    const ModelDate date{hour, 1, 1, 2000};
    if (al.GetMode() == AbstractionMode::InternFromReservoir) {
      fuzz::Require(fuzz::FiniteAndNotNegative(al.ReservoirRuleAbstraction(nullptr, date, 5e5 * hour)),
                    "abstraction from the reservoir");
    } else {
      double sum = 0.0;
      const double taken = al.AbstractionTimeStep(nullptr, sum, 10.0 * hour, date);
      fuzz::Require(fuzz::FiniteAndNotNegative(taken) && taken <= 10.0 * hour, "abstraction");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::Text(data, size);
  fuzz::PartInput in;
  if (!fuzz::ReadPartInput(text, "AL", in)) return 0;

  test::TempDir dir;
  test::WriteFile(dir.file("table.txt"), kTable);
  const fuzz::WorkIn work(dir);
  test::CapturedLog log;
  AL_class al;
  al.InitAbstraction(fuzz::AbstractionFuzzContext(dir, log));
  fuzz::RunReader([&] {
    al.ReadAbstractionParams(in.n, in.part, in.behind, in.part.size(),
                             ModelDate{0, 1, 1, 2000});
    ControlFileStream control;
    control.OpenText("[abstraction_rule_abstraction_" + std::to_string(in.n) + "]\n" + in.rule);
    al.ReadAbstractionRule(control);
    Steps(al);
  });
  return 0;
}
