// Grid and stack files in their three forms (text, binary double, binary
// float) read into a model of 4 x 3 cells. The first byte of the input
// chooses grid or stack and the nodata filling of a grid; the rest is the
// file.
#include "core/GridMemory.h"
#include "core/matrix.h"
#include "core/modelobject.h"
#include "fuzz_input.h"

namespace {

using namespace zentrova;

constexpr int kColumns = 4;
constexpr int kRows = 3;

void ReadOne(std::uint8_t choice, const std::uint8_t* data, std::size_t size) {
  test::TempDir dir;
  test::CapturedLog log;
  modelobject reader(&log.log(), "", false, false, dir.path() + "/", dir.path() + "/");
  reader.SetGeometry(kColumns, kRows, 2612345.5, 1234567.25, 25.0, -9999.0);
  Matrix2D zones(kRows, kColumns);
  for (int i = 1; i <= kRows; ++i) {
    for (int j = 1; j <= kColumns; ++j) zones[i][j] = 1.0;
  }
  GridMemory pool;
  pool[1].grid = &zones;
  pool[1].fileName = "zones.asc";
  pool[1].internalName = "zone_grid";
  reader.SetGridMemory(&pool);
  fuzz::WriteInput(dir, "input", data, size);
  fuzz::RunReader([&] {
    if (choice & 1) {
      Matrix3D stack;
      reader.ReadStack("input", stack);
    } else {
      Matrix2D grid;
      reader.ReadGridFile("input", grid, (choice >> 1) % 3, true, true, 0.5);
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ReadOne(data[0], data + 1, size - 1);
  return 0;
}
