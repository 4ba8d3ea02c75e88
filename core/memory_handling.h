// Root class of the application object and of every model object: it
// allocates the numeric arrays of the system. Every allocation failure is
// fatal: a FATAL entry goes to the log and an integer exit code is thrown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/matrix.h"

namespace zentrova {

class DiagLog;

class memory_handling {
 public:
  memory_handling() = default;
  explicit memory_handling(DiagLog* log) : log(log) {}
  virtual ~memory_handling() = default;
  memory_handling(const memory_handling&) = delete;
  memory_handling& operator=(const memory_handling&) = delete;

  // Stack with rows 0..rowHigh, columns 0..colHigh, levels 0..levelHigh
  // (the low bounds are accepted and ignored). Failure: code 1.
  virtual Matrix3D matrix_3d(int rowLow, int rowHigh, int colLow, int colHigh, int levelHigh);
  virtual void free_blocks(Matrix3D& stack);
  // As matrix(), for the sum and vegetation-period grids of the pool.
  virtual Matrix2D grid_matrix(int rowLow, int rowHigh, int colLow, int colHigh);
  virtual void free_grid_matrix(Matrix2D& grid);
  // Grid with rows 0..rowHigh and columns 0..colHigh, all 0.0. Failure: code 1.
  virtual Matrix2D matrix(int rowLow, int rowHigh, int colLow, int colHigh);
  virtual void free_matrix(Matrix2D& grid);
  // Zeroed byte buffer; failure: MemoryError(code).
  virtual std::vector<char> alloc_buffer(std::size_t size, int code);
  // Logs "FATAL: memory allocation error in <name> (<code>)" and throws 81.
  [[noreturn]] void MemoryError(int code);

  static double log2_ceil(double x) { return Matrix2D::Log2Ceil(x); }

  DiagLog* GetLog() const { return log; }
  const std::string& GetName() const { return name; }

 protected:
  int initialized = 0;
  DiagLog* log = nullptr;
  std::string name;  // module name, quoted in messages

 private:
  Matrix2D Allocate2D(int rowHigh, int colHigh, const char* tooLongMessage);
  [[noreturn]] void Fatal(const char* message, int code);
};

}  // namespace zentrova
