/*
 * Creates grids, stacks and byte buffers and turns a failed allocation into a log entry and a
 * thrown integer. Grids pass through Allocate2D, which tests the bounds before constructing;
 * stacks are tested in matrix_3d itself. Results are returned by value and own their memory, so
 * the free functions serve to release it early.
 */
#include "core/memory_handling.h"

#include <new>

#include "core/DiagLog.h"
#include "core/exit_codes.h"

namespace zentrova {

void memory_handling::Fatal(const char* message, int code) {
  // The log may be null; the code is thrown either way.
  if (log) *log << message << "[end-entry]";
  throw code;
}

Matrix2D memory_handling::Allocate2D(int rowHigh, int colHigh, const char* tooLongMessage) {
  const double rowBytes = 8.0 * (static_cast<double>(colHigh) + 1.0);
  // Must precede the construction, because ChunkPlan relies on a row fitting into one chunk.
  if (rowBytes + static_cast<double>(Matrix2D::kChunkOverhead) > Matrix2D::kMaxChunkBytes) {
    Fatal(tooLongMessage, exit_code::kMemory);
  }
  // Negative bounds would turn into huge unsigned sizes in the constructor.
  if (rowHigh < 0 || colHigh < 0) Fatal("FATAL: memory allocation error 1 in matrix()", exit_code::kMemory);
  try {
    return Matrix2D(rowHigh, colHigh);
  } catch (const std::bad_alloc&) {
    // Fatal does not return, so no result is needed after the handlers.
    Fatal("FATAL: memory allocation error 2 in matrix()", exit_code::kMemory);
  } catch (const std::length_error&) {
    Fatal("FATAL: memory allocation error 1 in matrix()", exit_code::kMemory);
  }
}

// The unnamed low bounds have no effect: a call with 1 still gets row 0 and column 0.
Matrix2D memory_handling::matrix(int, int rowHigh, int, int colHigh) {
  return Allocate2D(rowHigh, colHigh, "FATAL: too long matrix rows");
}

Matrix2D memory_handling::grid_matrix(int, int rowHigh, int, int colHigh) {
  return Allocate2D(rowHigh, colHigh, "FATAL: too long grid rows");
}

void memory_handling::free_matrix(Matrix2D& grid) { grid.reset(); }
void memory_handling::free_grid_matrix(Matrix2D& grid) { grid.reset(); }

Matrix3D memory_handling::matrix_3d(int, int rowHigh, int, int colHigh, int levelHigh) {
  if (rowHigh < 0 || colHigh < 0 || levelHigh < 0) {
    Fatal("FATAL: memory allocation error (1) in 3_d_matrix()", exit_code::kMemory);
  }
  try {
    return Matrix3D(rowHigh, colHigh, levelHigh);
  } catch (const std::bad_alloc&) {
    Fatal("FATAL: memory allocation error (3) in 3_d_matrix()", exit_code::kMemory);
  } catch (const std::length_error&) {
    Fatal("FATAL: memory allocation error (2) in 3_d_matrix()", exit_code::kMemory);
  }
}

void memory_handling::free_blocks(Matrix3D& stack) { stack.reset(); }

std::vector<char> memory_handling::alloc_buffer(std::size_t size, int code) {
  std::vector<char> buffer;
  // Catches exhausted memory as well as a size beyond the vector's limit; size 0 gives an empty
  // buffer.
  try {
    buffer.assign(size, '\0');
  } catch (const std::exception&) {
    MemoryError(code);
  }
  return buffer;
}

// The code given by the caller appears just in the message, to identify the failed request; the
// thrown value is the same for all of them.
void memory_handling::MemoryError(int code) {
  if (log) *log << "FATAL: memory allocation error in " << name << " (" << code << ")" << "[end-entry]";
  throw exit_code::kBufferAllocation;
}

}  // namespace zentrova
