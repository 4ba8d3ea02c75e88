// A start-up of the settings object over a control file: every section it
// reads, with the small basin of the settings tests. Its grids lie in the
// working directory, so a control file names them "zones.asc" and "dem.asc".
#include "fuzz_input.h"
#include "settings/settings_world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zentrova::test::WriteFile("zones.asc", zentrova::test::BasinZones().str());
  zentrova::test::WriteFile("dem.asc", zentrova::test::BasinDem().str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  test::TempDir dir;
  const std::string path = fuzz::WriteInput(dir, "basin.ctl", data, size);
  fuzz::RunReader([&] {
    test::SettingsRun run;
    run.Run(path);
  });
  return 0;
}
