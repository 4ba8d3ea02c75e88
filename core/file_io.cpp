/*
 * Moves bytes between stdio files and callers through large buffers, with word scanning and number
 * formatting layered on top. TextScanner pulls blocks from an InputFile and TextBlockWriter pushes
 * blocks to an OutputFile; both hold a reference, so the file must outlive them. File failures
 * come back as return values, and a file must have been opened successfully before it is read or
 * written. Text output ends in a fixed order: flush the block writer, then close the file, which
 * is also when a replacement takes its final name.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/strings.h"

namespace zentrova {
namespace {

constexpr std::size_t kStdioBufferBytes = std::size_t{1} << 20;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Creates a new file beside path under a name no file has yet and returns
// its descriptor (-1 when none can be created) and its name.
int CreateFileBeside(const std::string& path, std::string& name) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    // O_EXCL makes the creation fail on a taken name instead of truncating that file. Just that
    // failure moves on to the next serial; a directory without write permission ends the search at
    // once.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

// --------------------------------------------------------------- InputFile

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // stdio keeps using this memory until fclose, so it belongs to the object and is installed
  // before the first read.
  buffer_.resize(kStdioBufferBytes);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  return true;
}

std::size_t InputFile::Read(void* destination, std::size_t bytes) { return std::fread(destination, 1, bytes, file_); }

bool InputFile::Rewind() { return std::fseek(file_, 0, SEEK_SET) == 0; }

long long InputFile::BytesLeft() {
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const long position = std::ftell(file_);
  if (position < 0 || position > info.st_size) return 0;
  return static_cast<long long>(info.st_size) - position;
}

bool InputFile::Close() {
  const int result = std::fclose(file_);
  file_ = nullptr;
  return result == 0;
}

// -------------------------------------------------------------- OutputFile

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void OutputFile::UseBuffer() {
  buffer_.resize(kStdioBufferBytes);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

bool OutputFile::Open(const std::string& path, bool append) {
  file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (file_ == nullptr) return false;
  UseBuffer();
  return true;
}

bool OutputFile::OpenReplacing(const std::string& path) {
  struct stat target {};
  // lstat looks at a link itself, so a link is not regular and is written through. A rename over
  // one of several hard links would leave the other names with the old content.
  const bool exists = lstat(path.c_str(), &target) == 0;
  if (exists && (!S_ISREG(target.st_mode) || target.st_nlink > 1)) return Open(path);
  std::string temporary;
  const int fd = CreateFileBeside(path, temporary);
  if (fd < 0) return Open(path);
  if (exists) fchmod(fd, target.st_mode & 07777);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    std::remove(temporary.c_str());
    return false;
  }
  UseBuffer();
  target_ = path;
  temporary_ = temporary;
  return true;
}

bool OutputFile::Write(const void* data, std::size_t bytes) { return std::fwrite(data, 1, bytes, file_) == bytes; }

bool OutputFile::WriteAt(long offset, const void* data, std::size_t bytes) {
  return std::fseek(file_, offset, SEEK_SET) == 0 && Write(data, bytes);
}

bool OutputFile::Flush() { return std::fflush(file_) == 0; }

bool OutputFile::Close() {
  const int result = std::fclose(file_);
  file_ = nullptr;
  if (temporary_.empty()) return result == 0;
  // fclose writes out what is still buffered, so its result must be known before the rename;
  // otherwise a truncated file could replace the old one.
  const bool replaced = result == 0 && std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!replaced) std::remove(temporary_.c_str());
  temporary_.clear();
  return replaced;
}

// ------------------------------------------------------------- TextScanner

TextScanner::TextScanner(InputFile& file) : file_(file), buffer_(kBlockBytes) {}

// After a refill the unread bytes start at 0, so callers must carry lengths over this call, not
// indexes. A false result with eof_ unset means that one unfinished word fills the buffer; a read
// that adds nothing counts as the end of the file.
bool TextScanner::Fill() {
  if (eof_) return false;
  const std::size_t kept = end_ - pos_;
  std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
  pos_ = 0;
  end_ = kept;
  if (end_ == buffer_.size()) return false;
  const std::size_t added = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (added == 0) {
    eof_ = true;
    return false;
  }
  end_ += added;
  return true;
}

bool TextScanner::NextWord(std::string_view& word) {
  for (;;) {
    while (pos_ < end_ && IsWhiteSpace(buffer_[pos_])) ++pos_;
    if (pos_ < end_) break;
    if (!Fill()) return false;
  }
  std::size_t i = pos_;
  for (;;) {
    while (i < end_ && !IsWhiteSpace(buffer_[i])) ++i;
    if (i < end_) break;
    // With pos_ 100 and i 130 the partial word has 30 bytes; Fill moves it to 0 and the search
    // goes on at 30.
    const std::size_t length = i - pos_;
    const bool added = Fill();
    i = pos_ + length;
    if (!added) {
      if (!eof_) return false;  // longer than a block
      break;
    }
  }
  word = std::string_view(buffer_.data() + pos_, i - pos_);
  pos_ = i;
  return true;
}

bool TextScanner::NextNumber(double& value) {
  std::string_view word;
  double parsed = 0.0;
  // A rejected word has been consumed, and value keeps its former content.
  if (!NextWord(word) || !ParseDouble(word, parsed) || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

long long TextScanner::BytesLeft() { return static_cast<long long>(end_ - pos_) + (eof_ ? 0 : file_.BytesLeft()); }

// --------------------------------------------------------- TextBlockWriter

TextBlockWriter::TextBlockWriter(OutputFile& file) : file_(file), block_(kBlockBytes) {}

void TextBlockWriter::Spill() {
  if (good_ && used_ > 0) good_ = file_.Write(block_.data(), used_);
  // Cleared after a failure too, so later text still finds room; it is dropped because good_ stays
  // false.
  used_ = 0;
}

char* TextBlockWriter::Room() {
  // The longest fixed form of a double has a sign, 309 digits, a point and 6 decimals, 317
  // characters, so the conversions cannot run out of room.
  if (used_ + kNumberBytes > block_.size()) Spill();
  return block_.data() + used_;
}

void TextBlockWriter::Put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == block_.size()) Spill();
    const std::size_t n = std::min(text.size(), block_.size() - used_);
    std::memcpy(block_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void TextBlockWriter::Put(char c) {
  if (used_ == block_.size()) Spill();
  block_[used_++] = c;
}

void TextBlockWriter::PutG(double value) {
  // A whole number of at most six digits is its own "%g" form.
  if (std::abs(value) < 1e6 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
    // 250000 takes this path; 1e6 goes on to the general form, 1e+06, and so does negative zero,
    // which prints as -0.
    PutInt(static_cast<long>(value));
    return;
  }
  char* p = Room();
  used_ = static_cast<std::size_t>(std::to_chars(p, p + kNumberBytes, value, std::chars_format::general, 6).ptr -
                                   block_.data());
}

void TextBlockWriter::PutShortest(double value) {
  char* p = Room();
  used_ = static_cast<std::size_t>(std::to_chars(p, p + kNumberBytes, value).ptr - block_.data());
}

void TextBlockWriter::PutInt(long value) {
  char* p = Room();
  used_ = static_cast<std::size_t>(std::to_chars(p, p + kNumberBytes, value).ptr - block_.data());
}

void TextBlockWriter::PutFixed(double value) {
  char* p = Room();
  used_ = static_cast<std::size_t>(std::to_chars(p, p + kNumberBytes, value, std::chars_format::fixed, 6).ptr -
                                   block_.data());
}

bool TextBlockWriter::Flush() {
  // Hands the bytes to stdio; they may still wait in its buffer until OutputFile flushes or
  // closes.
  Spill();
  return good_;
}

}  // namespace zentrova
