// Time-series tables read block by block: a small byte budget makes the
// reader refill its block often; every row is stepped through and read.
#include "core/TableFileBuffer.h"
#include "fuzz_input.h"

namespace {

using namespace zentrova;

constexpr unsigned long kByteBudget = 200;
// Rows stepped through at most; the reader's own loop is what is tested.
constexpr long kMaxRows = 100000;

void Walk(TableFileBuffer& table) {
  for (long k = 0; k < kMaxRows && (table.GetState() == TableFileBuffer::kMoreBlocks ||
                                    table.GetState() == TableFileBuffer::kLastBlock);
       ++k) {
    int year = 0, month = 0, day = 0, hour = 0;
    table.GetRowDate(year, month, day, hour);
    for (long c = -1; c <= table.GetValueCount(); ++c) table.GetValue(c);
    table.MoveRow(-1);
    table.MoveRow(1);
    table.NextRow();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::TempDir dir;
  const std::string path = fuzz::WriteInput(dir, "table.txt", data, size);
  fuzz::RunReader([&] {
    TableFileBuffer table;
    table.Open(path, kByteBudget);
    Walk(table);
  });
  return 0;
}
