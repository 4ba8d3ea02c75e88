// The time-series table of an abstraction of the mode "from_file", read
// on the start date, and the steps that take its rows (at least nothing, at
// most the flow there is).
#include "fuzz_input.h"
#include "routing/AL_class.h"
#include "routing_element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  test::TempDir dir;
  fuzz::WriteInput(dir, "table.txt", data, size);
  const fuzz::WorkIn work(dir);
  test::CapturedLog log;
  AL_class al;
  al.InitAbstraction(fuzz::AbstractionFuzzContext(dir, log));
  const std::string part = "AL 5 = from_file input_file = table.txt col = 1 out = out5.txt";
  fuzz::RunReader([&] {
    al.ReadAbstractionParams(5, part, 4, part.size(), ModelDate{0, 1, 1, 2000});
    double sum = 0.0;
    al.AbstractionTimeStep(nullptr, sum, 100.0, ModelDate{0, 0, 0, 0});  // the start-up routing
    for (int hour = 0; hour < 4; ++hour) {
      sum = 0.0;
      const double taken = al.AbstractionTimeStep(nullptr, sum, 100.0, ModelDate{hour, 1, 1, 2000});
      fuzz::Require(fuzz::FiniteAndNotNegative(taken) && taken <= 100.0, "abstraction from the table");
    }
  });
  return 0;
}
