// The section "[substance_transport]" of a control file: the number of
// substances and one line of keys per substance; every number of the
// table it gives is finite.
#include "core/tracer_info.h"
#include "fuzz_input.h"
#include "settings/tracer_ini_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = fuzz::WriteInput(dir, "basin.ctl_0.$$$", data, size);
  int error = 0;
  int count = 0;
  const tracer_info* table = nullptr;
  tracer_ini_class tracers(error, &log.log(), path, count, table);
  for (int k = 1; error == 0 && k <= count; ++k) {
    const tracer_info& t = table[k];
    for (const double v : {t.min_conc, t.max_conc, t.half_time, t.gwini, t.soilini}) {
      fuzz::Require(std::isfinite(v), "substance value");
    }
  }
  tracers.ReleaseModule();
  return 0;
}
