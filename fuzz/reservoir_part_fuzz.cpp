// The part "SP n ..." of a routing description (first line of the input)
// and its section "[abstraction_rule_reservoir_n]" (the rest), followed by
// a few steps of the reservoir, whose volume and release stay finite and
// not below 0.
#include <array>

#include "core/ControlFileStream.h"
#include "fuzz_input.h"
#include "routing/SP_class.h"
#include "routing_element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const std::string text = fuzz::Text(data, size);
  fuzz::PartInput in;
  if (!fuzz::ReadPartInput(text, "SP", in)) return 0;

  test::TempDir dir;
  test::CapturedLog log;
  SP_class sp;
  sp.InitReservoir(fuzz::ReservoirFuzzContext(dir, log));
  fuzz::RunReader([&] {
    sp.ReadReservoirParams(in.n, in.part, in.behind, in.part.size());
    sp.OpenBalanceFile();
    // Every reservoir has its rule section.
    ControlFileStream control;
    control.OpenText("[abstraction_rule_reservoir_" + std::to_string(in.n) + "]\n" + in.rule);
    sp.ReadReservoirRule(control);
    for (int hour = 0; hour < 3; ++hour) {
      const std::array<double, 1> inflow{5.0 * hour};
      sp.ReservoirTimeStep(nullptr, inflow, {}, 60.0, 0.0, 0.0, ModelDate{hour, 1, 7, 2000});
      fuzz::Require(fuzz::FiniteAndNotNegative(sp.GetVolume()), "reservoir volume");
      fuzz::Require(fuzz::FiniteAndNotNegative(sp.GetRelease()), "reservoir release");
    }
  });
  return 0;
}
