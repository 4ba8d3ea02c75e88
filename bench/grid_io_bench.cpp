// Reading and writing a grid of 2000 x 2000 cells in each file format.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DiagLog.h"
#include "core/modelobject.h"

namespace {

using zentrova::DiagLog;
using zentrova::Matrix2D;
using zentrova::modelobject;

// Times writing a matrix to disk through a model object and reading it back, once for each storage
// format. Every run builds its own Workspace, which owns a temporary directory, a log, the model
// object and the matrix, and each loop then works on a single file in that directory. The reading
// run has to write that file before its loop starts, since nothing else creates it. Byte rates
// come from the size of the file on disk, so the same cells count differently in each format.
constexpr int kSide = 2000;

enum class Format { Text, Double, Float };

// A model object with a 2000 x 2000 geometry, its log and a directory for
// its files; removed with everything in it at the end.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrova_bench_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    directory_ = buffer.data();
    log_ = std::make_unique<DiagLog>(directory_ + "/diag.xml", 0, &console_);
    object_ = std::make_unique<modelobject>(log_.get(), "", false, false, directory_ + "/", directory_ + "/");
    object_->SetGeometry(kSide, kSide, 2612345.5, 1234567.25, 25.0, -9999.0);
    grid_ = Matrix2D(kSide, kSide);
    for (int i = 1; i <= kSide; ++i) {
      // The products stay within int: at i = j = 2000 the sum is 225,296,000. Cell (1,1) becomes
      // 112.648, and the remainder keeps every value between 0 and 1000.002.
      for (int j = 1; j <= kSide; ++j) grid_[i][j] = 0.001 * ((i * 7919 + j * 104729) % 1000003);
    }
  }
  ~Workspace() {
    // The object was given a raw pointer to the log, so it goes first, and both go before their
    // directory is deleted.
    object_.reset();
    log_.reset();
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(directory_, ec);
  }

  void Write(Format f, const std::string& name) {
    // Float is the case in which both flags are false; Text sets the first and Double the second.
    object_->WriteGrid(name, grid_, f == Format::Text, f == Format::Double);
  }
  void Read(const std::string& name) { object_->ReadGridFile(name, grid_, 0, false, false, 0.0); }
  std::int64_t Bytes(const std::string& name) const {
    return static_cast<std::int64_t>(std::filesystem::file_size(directory_ + "/" + name));
  }

 private:
  std::string directory_;
  // Declared before the log, which keeps a pointer to it, so that it is destroyed later.
  std::ostringstream console_;
  std::unique_ptr<DiagLog> log_;
  std::unique_ptr<modelobject> object_;
  Matrix2D grid_;
};

void WriteGridFile(benchmark::State& state, Format f) {
  Workspace w;
  for (auto _ : state) w.Write(f, "grid");
  state.SetBytesProcessed(state.iterations() * w.Bytes("grid"));
}

void ReadGridFile(benchmark::State& state, Format f) {
  Workspace w;
  w.Write(f, "grid");
  for (auto _ : state) w.Read("grid");
  state.SetBytesProcessed(state.iterations() * w.Bytes("grid"));
}

BENCHMARK_CAPTURE(WriteGridFile, text, Format::Text)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WriteGridFile, double, Format::Double)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WriteGridFile, float, Format::Float)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGridFile, text, Format::Text)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGridFile, double, Format::Double)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadGridFile, float, Format::Float)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
