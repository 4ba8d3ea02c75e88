// The section "[snow_model]" of the storage content file: the glacier
// outflows of two subbasins (codes 1 and 7).
#include "core/StorageContentFile.h"
#include "fuzz_input.h"
#include "snow/snow_world.h"

namespace {

using namespace zentrova;

class StorageReader : public schneemodellklasse {
 public:
  using schneemodellklasse::schneemodellklasse;
  void Read(const std::string& path) {
    StorageSectionReader in(*log, path, "snow_model");
    if (in.Open()) ReadStorageSection(in);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::SnowWorld w(2, 3);
  w.world.zoneGrid[2][3] = 7.0;
  w.world.ControlFile(test::SnowSection{}.Text());
  const test::Built<StorageReader> b = test::BuildModel<StorageReader>(w.world.settings);
  if (b.thrown != 0) std::abort();  // the world itself is sound
  const std::string path = fuzz::WriteInput(w.world.dir, "storage.ftz", data, size);
  fuzz::RunReader([&] { b.model->Read(path); });
  return 0;
}
