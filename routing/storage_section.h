// Reading the routing section of the storage content file: words read
// strictly as numbers, the rest of a line skipped, and every fault (a value
// that is no number, the file ending inside the section, a count or code
// that does not match the control file) one FATAL entry naming the file and
// the position, code 71.
#pragma once

#include <istream>
#include <string>

namespace zentrova {

class DiagLog;

class StorageSectionReader {
 public:
  StorageSectionReader(std::istream& in, std::string fileName, DiagLog& log);

  // Reads lines until one contains the section name (without brackets).
  void FindSection(const std::string& section);
  int ReadInt(const std::string& what);
  double ReadDouble(const std::string& what);
  // Reads an integer that must equal expected; "error reading <what> in
  // file" otherwise.
  void Expect(int expected, const std::string& what);
  void SkipRestOfLine();
  // The position counter of the messages: one per line pair of codes.
  void NextPosition() { ++position_; }
  int Position() const { return position_; }
  [[noreturn]] void Fail(const std::string& what, int position) const;

 private:
  std::string Word(const std::string& what);

  std::istream& in_;
  std::string fileName_;
  DiagLog& log_;
  int position_ = 1;
};

}  // namespace zentrova
