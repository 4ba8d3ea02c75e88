// Helpers shared by the tests: temporary directories, files, a log that
// writes to a temporary diagnostics file and captures the console, the
// code of a thrown integer, and the OpenMP thread count of a scope.
#pragma once

#include <omp.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "core/DiagLog.h"

namespace zentrova::test {

// How much slower the code of this build runs than a Release build: the
// sanitizers slow it down several times, so time bounds of tests that guard
// against a slow algorithm are multiplied by this factor.
inline constexpr int kBuildSlowdown = ZENTROVA_SANITIZED ? 6 : 1;

// Sets the number of OpenMP threads for one scope.
class ThreadCount {
 public:
  explicit ThreadCount(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ThreadCount() { omp_set_num_threads(saved_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_;
};

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// The text with DOS line ends (a carriage return before every newline).
std::string DosLineEnds(const std::string& text);

// The integer that fn throws, or -1 when it throws nothing.
int ThrownCode(const std::function<void()>& fn);

// The largest rounding error of x written with six significant digits
// ("%g"): half a unit of its sixth digit.
double SixDigitRoundingError(double x);

// A DiagLog writing its XML file into its own temporary directory and its
// console text into a string.
class CapturedLog {
 public:
  explicit CapturedLog(int threshold = 4);
  DiagLog& log() { return *log_; }
  std::string console() const { return console_.str(); }
  // Destroys the log (writing its tail) and returns the XML text.
  std::string Finish();
  const std::string& xmlPath() const { return xmlPath_; }

 private:
  TempDir dir_;
  std::ostringstream console_;
  std::string xmlPath_;
  std::unique_ptr<DiagLog> log_;
};

// Runs xmllint on the file against the PI diagnostics schema; the empty
// string when it validates, else xmllint's message.
std::string SchemaErrors(const std::string& xmlPath);

// The directory of the project sources.
std::string SourceDir();

// Sets TZ for the life of the object and restores it afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace zentrova::test
