// The section "[special_output]" (its files, each with entities of a grid
// or stack and their points), read when the output is built over 10 x 10
// cells of 100 m with a precipitation grid and a stack of three levels,
// then two steps written and flushed.
#include "core/SpecialOutputClass.h"
#include "core/submodel_world.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const std::string control = fuzz::Text(data, size);
  if (fuzz::NamesOutsidePaths(control)) return 0;
  test::SubmodelWorld w(10, 10, 3000.0, 5000.0, 100.0);
  Matrix2D precipitation(10, 10);
  Matrix3D firn(10, 10, 3);
  w.Register(2, "precipitation", &precipitation);
  w.Register(3, "firn", nullptr, "firn.stk", &firn, 3);
  const fuzz::WorkIn work(w.dir);
  w.ControlFile(control);
  fuzz::RunReader([&] {
    int errorCode = 0;
    SpecialOutputClass output(errorCode, w.settings);
    output.WriteStep(ModelDate{24, 1, 2, 2000});
    output.WriteStep(ModelDate{1, 2, 2, 2000});
    output.FlushAllFiles();
  });
  return 0;
}
