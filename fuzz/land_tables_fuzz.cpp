// The land-use, soil and multilayer land-use tables of the control file.
// The first byte of the input chooses the table; the rest is the control
// file.
#include "core/modelobject.h"
#include "fuzz_input.h"
#include "landparams/landuse_table.h"
#include "landparams/multilayer_landuse_class.h"
#include "landparams/soiltype_class.h"

namespace {

using namespace zentrova;

void ReadTable(std::uint8_t choice, modelobject& settings, DiagLog& log) {
  switch (choice % 3) {
    case 0:
      ReadLanduseTable(settings, log, 1);
      break;
    case 1:
      ReadSoilTable(settings, log, 1);
      break;
    default:
      ReadMultiLayerLanduseTable(settings, log, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  test::TempDir dir;
  test::CapturedLog log;
  const std::string path = fuzz::WriteInput(dir, "control.txt", data + 1, size - 1);
  modelobject settings(&log.log(), path);
  fuzz::RunReader([&] {
    settings.GetControlFile().Open(path);
    ReadTable(data[0], settings, log.log());
  });
  return 0;
}
