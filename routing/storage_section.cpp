/*
 * Reads blank-separated words from a stream the caller owns and converts them to numbers.
 * FindSection places the stream, the number readers take their text from Word, and a bad value
 * ends in Fail, which logs and throws. Only NextPosition moves the position used in messages, so
 * the caller must advance it in step with its reads.
 */
#include "routing/storage_section.h"

#include <limits>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"

namespace zentrova {

StorageSectionReader::StorageSectionReader(std::istream& in, std::string fileName, DiagLog& log)
    : in_(in), fileName_(std::move(fileName)), log_(log) {}

void StorageSectionReader::Fail(const std::string& what, int position) const {
  log_ << "FATAL: error reading " << what << " in file " << fileName_ << " (position " << position << ")"
       << "[end-entry]";
  throw exit_code::kStorageContent;
}

void StorageSectionReader::FindSection(const std::string& section) {
  std::string line;
  while (std::getline(in_, line)) {
    // The name may stand anywhere in the line. The next read starts on the line after it.
    if (line.find(section) != std::string::npos) return;
  }
  log_ << "FATAL: error looking for the section " << section << " in " << fileName_ << "[end-entry]";
  throw exit_code::kStorageContent;
}

std::string StorageSectionReader::Word(const std::string& what) {
  std::string word;
  if (!(in_ >> word)) Fail(what + " (the file ends inside the section)", position_);
  return word;
}

int StorageSectionReader::ReadInt(const std::string& what) {
  const std::string word = Word(what);
  int value = 0;
  if (!ParseInt(word, value)) Fail(what + " (\"" + word.substr(0, 40) + "\" is no whole number)", position_);
  return value;
}

double StorageSectionReader::ReadDouble(const std::string& what) {
  const std::string word = Word(what);
  double value = 0.0;
  if (!ParseDouble(word, value)) Fail(what + " (\"" + word.substr(0, 40) + "\" is no number)", position_);
  return value;
}

void StorageSectionReader::Expect(int expected, const std::string& what) {
  if (ReadInt(what) != expected) Fail(what, position_);
}

// Extraction leaves the line end unread, so this moves to the next line; called at the start of a
// line, it drops that whole line.
void StorageSectionReader::SkipRestOfLine() { in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace zentrova
