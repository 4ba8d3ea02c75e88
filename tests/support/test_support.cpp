/*
 * Implements the file, temporary directory, log and schema helpers of the tests. Files are read
 * and written in binary mode, so line ends stay as they are. CapturedLog builds on the others: its
 * XML file lies in its own TempDir, and Finish reads it back through ReadFile.
 */
#include "support/test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zentrova::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zentrova_test_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp needs a writable, null-terminated buffer, since it replaces the X's in place.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string DosLineEnds(const std::string& text) {
  std::string dos;
  for (const char c : text) {
    if (c == '\n') dos.push_back('\r');
    dos.push_back(c);
  }
  return dos;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

int ThrownCode(const std::function<void()>& fn) {
  try {
    fn();
  } catch (int code) {
    return code;
  }
  return -1;
}

CapturedLog::CapturedLog(int threshold)
    : xmlPath_(dir_.file("diag.xml")), log_(std::make_unique<DiagLog>(xmlPath_, threshold, &console_)) {}

std::string CapturedLog::Finish() {
  // The log must be destroyed before the file is read; log() must not be called afterwards.
  log_.reset();
  return ReadFile(xmlPath_);
}

std::string SchemaErrors(const std::string& xmlPath) {
  const std::string command =
      "xmllint --noout --schema '" + std::string(ZENTROVA_SCHEMA) + "' '" + xmlPath + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run xmllint";
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return status == 0 ? std::string() : output;
}

std::string SourceDir() { return ZENTROVA_SOURCE_DIR; }

double SixDigitRoundingError(double x) {
  // For 1234.5 the exponent is 3, the sixth digit is worth 0.01 and the result is 0.005. Zero has
  // no logarithm, hence its own case.
  return x == 0.0 ? 0.0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 5.0);
}

}  // namespace zentrova::test
