// What every reader harness shares: the fuzz input as a file and a reader
// call that ends, as in the program, with the thrown code of a FATAL.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/GridMemory.h"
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

// The number n behind the keyword ("SP", "AL") of a description part, as
// the description parser hands it over, and the position behind it; false
// when there is none.
inline bool PartNumber(const std::string& part, const char* keyword, int& n, std::size_t& behind) {
  const std::size_t begin = part.find(keyword);
  if (begin == std::string::npos) return false;
  std::size_t digits = begin + std::char_traits<char>::length(keyword);
  while (digits < part.size() && part[digits] == ' ') ++digits;
  const std::from_chars_result number = std::from_chars(part.data() + digits, part.data() + part.size(), n);
  behind = static_cast<std::size_t>(number.ptr - part.data());
  return number.ec == std::errc() && n >= 0;
}

// Inputs that name files outside the harness's temporary directory (or a
// device) are skipped: the readers open and create the files they name.
inline bool NamesOutsidePaths(const std::string& text) {
  return text.find_first_of("/~") != std::string::npos;
}

// An input of the routing-part harnesses: its first line a description
// part ("SP n ...", "AL n = ...") and the rest the body of its rule section.
struct PartInput {
  std::string part;
  std::string rule;
  int n = 0;
  std::size_t behind = 0;
};

// False for inputs that name paths outside the temporary directory or
// whose first line has no number behind the keyword.
inline bool ReadPartInput(const std::string& text, const char* keyword, PartInput& input) {
  if (NamesOutsidePaths(text)) return false;
  std::tie(input.part, input.rule) = SplitFirstLine(text);
  return PartNumber(input.part, keyword, input.n, input.behind);
}

// An input of several files: the text up to the first line "#file NAME" is
// the main input, each such line begins the file NAME (the readers find
// their side files, station, table or observed data, under these names).
struct InputFiles {
  std::string main;
  std::vector<std::pair<std::string, std::string>> files;  // name, content
};

inline InputFiles SplitFiles(const std::string& text) {
  static constexpr const char* kMarker = "#file ";
  InputFiles input;
  std::string* current = &input.main;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(begin, end - begin);
    if (line.rfind(kMarker, 0) == 0) {
      std::string name = line.substr(std::char_traits<char>::length(kMarker));
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      input.files.emplace_back(name, "");
      current = &input.files.back().second;
    } else {
      *current += line;
    }
    begin = end;
  }
  return input;
}

// Writes the side files into dir; false (nothing written) when a name is
// empty or leads outside it.
inline bool WriteFiles(const test::TempDir& dir, const InputFiles& input) {
  for (const auto& [name, content] : input.files) {
    if (name.empty() || name.find("..") != std::string::npos || NamesOutsidePaths(name)) return false;
  }
  for (const auto& [name, content] : input.files) test::WriteFile(dir.file(name), content);
  return true;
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

// A result the reader must never give (a non-finite or negative volume or
// flow) aborts the harness, so that libFuzzer reports the input.
inline void Require(bool sound, const char* what) {
  if (sound) return;
  std::fprintf(stderr, "unsound result: %s\n", what);
  std::abort();
}

inline bool FiniteAndNotNegative(double v) { return std::isfinite(v) && v >= 0.0; }

// After a model's steps: every grid of the pool holds finite values, and
// the stores among them (by internal name) are not below 0 where they are
// not the nodata value.
inline void RequireSoundGrids(const GridMemory& pool, double nodata, const std::vector<std::string>& stores) {
  for (int e = 1; e < GridMemory::kEntries; ++e) {
    const GridMemoryEntry& entry = pool[e];
    if (entry.IsFree() || entry.grid == nullptr) continue;
    bool store = false;
    for (const std::string& name : stores) store = store || entry.internalName.rfind(name, 0) == 0;
    const Matrix2D& g = *entry.grid;
    for (int i = 1; i <= g.rowHigh(); ++i) {
      for (int j = 1; j <= g.colHigh(); ++j) {
        const double v = g[i][j];
        if (!std::isfinite(v) || (store && v < 0.0 && v != nodata)) {
          std::fprintf(stderr, "unsound grid %s: %g at row %d, column %d\n", entry.internalName.c_str(), v, i, j);
          std::abort();
        }
      }
    }
  }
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
