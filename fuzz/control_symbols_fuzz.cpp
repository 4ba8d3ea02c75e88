// Preprocessing of a control file: its symbol definitions and their
// replacement, written into the copy the sections are read from.
#include "core/GridMemory.h"
#include "fuzz_input.h"
#include "settings/defaultini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  test::TempDir dir;
  test::CapturedLog log;
  GridMemory pool;
  const std::string path = fuzz::WriteInput(dir, "basin.ctl", data, size);
  fuzz::RunReader([&] {
    int error = 0;
    defaultini settings(error, &log.log(), path, nullptr, 1, &pool);
    std::string copyName;
    settings.CompileControlFileSymbols(path, copyName);
  });
  return 0;
}
