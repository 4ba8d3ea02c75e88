/*
 * Writes sections of text to storage files and reads them back word by word. The first section
 * written to a path in a run replaces the file and later ones are appended, which createdPaths
 * keeps track of. A reader loads the whole file with Open, moves behind the section name with
 * FindSection and then takes values in file order; these steps share the position pos. Bad content
 * is logged with its line and ends in a thrown exit code.
 */
#include "core/StorageContentFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "core/write_error.h"

namespace zentrova {
namespace {

// Lines are searched for the section name in pieces of this length.
constexpr std::size_t kLinePiece = 1199;
// A word quoted in a message is cut to this length.
constexpr std::size_t kQuotedWord = 40;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Quoted(std::string_view word) {
  std::string quoted(1, '"');
  quoted.append(word.substr(0, kQuotedWord));
  quoted.push_back('"');
  return quoted;
}

}  // namespace

// ---------------------------------------------------------------- the file

StorageContentFile::StorageContentFile(std::string outputDirectory, std::string initialStateDirectory)
    : outputDirectory(std::move(outputDirectory)), initialStateDirectory(std::move(initialStateDirectory)) {}

std::string StorageContentFile::WritePath(const std::string& name) const {
  return PrefixDirectory(outputDirectory, name);
}

std::string StorageContentFile::ReadPath(const std::string& name) const {
  return PrefixDirectory(initialStateDirectory, name);
}

bool StorageContentFile::CreatedThisRun(const std::string& name) const {
  return std::find(createdPaths.begin(), createdPaths.end(), WritePath(name)) != createdPaths.end();
}

void StorageContentFile::WriteSection(const std::string& name, const std::string& section, const std::string& text,
                                      DiagLog& log) {
  const std::string path = WritePath(name);
  WriteSectionAt(path, CreatedThisRun(name), section, text, log);
  // Recorded only after the write, which throws on failure, so a path enters the list once it has
  // been written.
  if (!CreatedThisRun(name)) createdPaths.push_back(path);
}

void StorageContentFile::WriteSectionAt(const std::string& path, bool append, const std::string& section,
                                        const std::string& text, DiagLog& log) {
  std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
  if (!out.is_open()) {
    log << "FATAL: error opening storage content file " << path << " for writing the section [" << section << "]"
        << "[end-entry]";
    throw exit_code::kStorageOpen;
  }
  out << text;
  // Closing first pushes the buffered text out, so the test below also sees a full disk.
  out.close();
  if (!out) FatalWriteError(log, path, exit_code::kWrite);
}

// ---------------------------------------------------------------- reading

StorageSectionReader::StorageSectionReader(DiagLog& logRef, std::string pathOfFile, std::string sectionName)
    : log(logRef), path(std::move(pathOfFile)), section(std::move(sectionName)) {}

bool StorageSectionReader::Open() {
  std::error_code error;
  // Tested apart because on some platforms a directory can be opened like a file. The error
  // argument keeps the test from throwing for a path that does not exist.
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  // Read in binary, so carriage returns stay in the text and IsWhite has to count them as white
  // space.
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  pos = 0;
  return !in.bad();
}

void StorageSectionReader::OpenOrEnd() {
  if (Open()) return;
  log << "FATAL: error opening storage content file " << path << "[end-entry]";
  throw exit_code::kStorageOpen;
}

bool StorageSectionReader::FindSection() {
  while (pos < text.size()) {
    const std::size_t lineEnd = text.find('\n', pos);
    // A piece ends behind the line feed or after 1199 characters: a line of 2000 is searched as
    // 1199 and the remainder. The name must lie whole within one piece.
    const std::size_t pieceEnd =
        std::min({lineEnd == std::string::npos ? text.size() : lineEnd + 1, pos + kLinePiece, text.size()});
    const bool found = std::string_view(text).substr(pos, pieceEnd - pos).find(section) != std::string_view::npos;
    // Moved on before the result is tested, so reading starts behind the piece with the name and a
    // further call looks for the next occurrence.
    pos = pieceEnd;
    if (found) return true;
  }
  return false;
}

int StorageSectionReader::LineAt(std::size_t at) const {
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size()));
  return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// Moves pos to the start of the next word but leaves the word unread; callers add its length once
// they accept it. A "(" ends a word too, so "12.5(mm)" gives "12.5". The view points into text and
// is valid until the next Open.
std::string_view StorageSectionReader::PeekWord() {
  while (pos < text.size() && IsWhite(text[pos])) ++pos;
  std::size_t end = pos;
  while (end < text.size() && !IsWhite(text[end]) && text[end] != '(') ++end;
  return std::string_view(text).substr(pos, end - pos);
}

void StorageSectionReader::End(const std::string& message) const {
  log << "FATAL: " << message << "[end-entry]";
  throw exit_code::kStorageContent;
}

void StorageSectionReader::Fault(const std::string& what, const std::string& fault, std::size_t at) const {
  End("error reading " + what + " in the storage content file " + path + ", section [" + section + "], line " +
      std::to_string(LineAt(at)) + ": " + fault);
}

std::optional<double> StorageSectionReader::ReadNumberIfAny(const std::string& what, const ValueRange& range) {
  const std::string_view word = PeekWord();
  double value = 0.0;
  // Stands before the parse, so that such a word is reported as an error and not returned as none.
  if (IsNonFiniteNumber(word)) Fault(what, Quoted(word) + " is not a finite number", pos);
  // pos stays at the word, so the caller can read it as something else.
  if (word.empty() || !ParseDouble(word, value)) return std::nullopt;
  if (!range.Contains(value)) {
    Fault(what, "the value must be " + range.Text() + " (read: " + MessageNumber(value) + ")", pos);
  }
  pos += word.size();
  return value;
}

double StorageSectionReader::ReadNumber(const std::string& what, const ValueRange& range) {
  const std::optional<double> value = ReadNumberIfAny(what, range);
  if (!value) {
    // The refused word is still unread, so peeking again returns the same one for the message.
    const std::string_view word = PeekWord();
    Fault(what, word.empty() ? "the file ends inside the section" : Quoted(word) + " is no number", pos);
  }
  return *value;
}

long StorageSectionReader::ReadWhole(const std::string& what) {
  const std::string_view word = PeekWord();
  long value = 0;
  if (word.empty()) Fault(what, "the file ends inside the section", pos);
  if (!ParseLong(word, value)) Fault(what, Quoted(word) + " is no whole number", pos);
  pos += word.size();
  return value;
}

int StorageSectionReader::ReadInt(const std::string& what) {
  // Brings pos to the word itself, so that the error below names its line; ReadWhole moves pos
  // past it.
  PeekWord();
  const std::size_t at = pos;
  const long value = ReadWhole(what);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    Fault(what, "the whole number " + std::to_string(value) + " is too large", at);
  }
  return static_cast<int>(value);
}

// After a read, pos is directly behind the word, so this drops what follows it on the same line.
void StorageSectionReader::SkipRestOfLine() {
  const std::size_t lineEnd = text.find('\n', pos);
  pos = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
}

// Skips white space, line ends included, and returns the text up to the line feed; the words stay
// unread.
std::string StorageSectionReader::LineOfNextWord() {
  PeekWord();
  const std::size_t lineEnd = text.find('\n', pos);
  return text.substr(pos, (lineEnd == std::string::npos ? text.size() : lineEnd) - pos);
}

bool StorageSectionReader::Matches(double stored, double current) {
  // The deviation is relative to the stored value: 200 against 201 gives 0.005. A stored 0 would
  // mean a division by zero, so it matches only an exact 0.
  return stored != 0.0 ? std::fabs((stored - current) / stored) <= kMatchTolerance : current == 0.0;
}

void StorageSectionReader::Mismatch(DiagLog& log, const std::string& model, const std::string& label,
                                    double current, double stored) {
  log << "FATAL: " << model << "error in storage file content reading " << label
      << ":\nvalue in actual control is:   " << current << "\nbut value in storage file is: " << stored
      << "\nZentrova throws..." << "[end-entry]";
  throw exit_code::kStorageContent;
}

}  // namespace zentrova
