// What every reader harness shares: the fuzz input as a file and a reader
// call that ends, as in the program, with the thrown code of a FATAL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/test_support.h"

namespace zentrova::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Writes the input into a file and returns its path.
inline std::string WriteInput(const test::TempDir& dir, const std::string& name, const std::uint8_t* data,
                              std::size_t size) {
  const std::string path = dir.file(name);
  test::WriteFile(path, Text(data, size));
  return path;
}

// Runs the reader; a FATAL ends it with a thrown int, which is no finding.
// Any other exception leaves the harness and is reported by libFuzzer.
template <class F>
void RunReader(F&& read) {
  try {
    read();
  } catch (int) {
  }
}

}  // namespace zentrova::fuzz
