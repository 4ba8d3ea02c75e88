// Files of the grid and stack readers and writers: a binary input file, an
// output file whose every write is checked, a fast reader of white-space
// separated words and numbers, and a writer that formats numbers into large
// blocks. Number formatting does not depend on the locale.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

// A file opened for reading in binary mode, read through a large buffer.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(const std::string& path);
  // Reads up to `bytes` bytes; fewer at the end of the file or on an error.
  std::size_t Read(void* destination, std::size_t bytes);
  bool Rewind();
  // Bytes between the read position and the end of the file (0 when the
  // file has no known size).
  long long BytesLeft();
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
};

// A file opened for writing (or appending) in binary mode.
class OutputFile {
 public:
  OutputFile() = default;
  // A file opened with OpenReplacing and not closed is removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open(const std::string& path, bool append = false);
  // Opens a temporary file beside a regular (or new) file; Close renames it
  // over that file once everything is written, with the permissions of the
  // file it replaces, so that a failed write leaves the old file as it was.
  // A device, a pipe, a link, a file of several names and a file in a
  // directory that takes no new files are written directly.
  bool OpenReplacing(const std::string& path);
  // Each returns false when not every byte was written.
  bool Write(const void* data, std::size_t bytes);
  bool WriteAt(long offset, const void* data, std::size_t bytes);
  // Hands everything written so far to the system; false when that fails.
  bool Flush();
  // False when closing, or putting the temporary file in place, fails.
  bool Close();

 private:
  void UseBuffer();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string target_;
  std::string temporary_;  // empty unless opened with OpenReplacing
};

// Reads the white-space separated words of a file from its current read
// position, in large blocks. A word longer than a block counts as unreadable.
class TextScanner {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  explicit TextScanner(InputFile& file);

  // The next word; false at the end of the file. The view stays valid until
  // the next call.
  bool NextWord(std::string_view& word);
  // The next word as a number: the whole word must be a finite number (a
  // leading "+" is allowed); false otherwise.
  bool NextNumber(double& value);
  // Bytes not read yet, in the buffer and in the file.
  long long BytesLeft();

 private:
  // Moves the unread bytes to the front of the buffer and appends what the
  // file holds; false when nothing could be added.
  bool Fill();

  InputFile& file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

// Collects text and numbers in a large block and writes it to its file
// whenever the block is full. A failed write makes Good() false for good.
class TextBlockWriter {
 public:
  explicit TextBlockWriter(OutputFile& file);

  void Put(std::string_view text);
  void Put(char c);
  // As printf "%g": six significant digits.
  void PutG(double value);
  // The shortest form that reads back as exactly the same double.
  void PutShortest(double value);
  void PutInt(long value);
  // As printf "%lf": fixed notation with six decimals.
  void PutFixed(double value);
  // Writes the rest of the block; returns Good().
  bool Flush();
  bool Good() const { return good_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static constexpr std::size_t kNumberBytes = 512;  // room for any one number, fixed notation included

  char* Room();
  void Spill();

  OutputFile& file_;
  std::vector<char> block_;
  std::size_t used_ = 0;
  bool good_ = true;
};

}  // namespace zentrova
