// What every reader harness shares: the fuzz input as a file and a reader
// call that ends, as in the program, with the thrown code of a FATAL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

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

// The first line of the input (a description part) and the rest (the body
// of its section).
inline std::pair<std::string, std::string> SplitFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return {text, ""};
  return {text.substr(0, end), text.substr(end + 1)};
}

// Inputs that name files outside the harness's temporary directory (or a
// device) are skipped: the readers open and create the files they name.
inline bool NamesOutsidePaths(const std::string& text) {
  return text.find_first_of("/~") != std::string::npos;
}

// Makes a directory the working directory while it lives (readers open
// relative names from there).
class WorkIn {
 public:
  explicit WorkIn(const test::TempDir& dir) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
  }
  WorkIn(const WorkIn&) = delete;
  WorkIn& operator=(const WorkIn&) = delete;
  ~WorkIn() { std::filesystem::current_path(previous); }

 private:
  std::filesystem::path previous;
};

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
