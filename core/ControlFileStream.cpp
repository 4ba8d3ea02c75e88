/*
 * Loads a control file completely into memory and serves it as words, line pieces or whole lines
 * from one shared read position. The read methods can be mixed, each continuing where the last one
 * stopped. They return false only when nothing was left, while the end flag may already be set by
 * a successful read that reached the end.
 */
#include "core/ControlFileStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace zentrova {

bool ControlFileStream::Open(const std::string& path) {
  // A directory opens like a file, but reads as an empty text.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file passes this test and opens as an empty text.
  if (in.bad()) return false;
  OpenText(content.str());
  return true;
}

void ControlFileStream::OpenText(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  eof_ = false;
  open_ = true;
}

bool ControlFileStream::Close() {
  const bool wasOpen = open_;
  open_ = false;
  text_.clear();
  pos_ = 0;
  eof_ = false;
  return wasOpen;
}

bool ControlFileStream::ReadWord(std::string& word, std::size_t maxLength) {
  word.clear();
  const std::size_t n = text_.size();
  while (pos_ < n && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  if (pos_ >= n) {
    eof_ = true;
    return false;
  }
  const std::size_t start = pos_;
  while (pos_ < n && pos_ - start < maxLength && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  // The last word can set the end flag and still be returned.
  if (pos_ >= n) eof_ = true;
  word.assign(text_, start, pos_ - start);
  return true;
}

bool ControlFileStream::ReadLinePiece(std::string& piece, std::size_t maxChars) {
  piece.clear();
  const std::size_t n = text_.size();
  if (pos_ >= n) {
    eof_ = true;
    return false;
  }
  const std::size_t start = pos_;
  while (pos_ < n && pos_ - start < maxChars) {
    if (text_[pos_++] == '\n') break;
  }
  // After a final line end the flag stays unset until the next read fails.
  if (pos_ >= n && text_[n - 1] != '\n') eof_ = true;
  piece.assign(text_, start, pos_ - start);
  return true;
}

std::size_t ControlFileStream::RemainingLines() const {
  if (pos_ >= text_.size()) return 0;
  const auto lineEnds = static_cast<std::size_t>(std::count(text_.begin() + static_cast<long>(pos_), text_.end(), '\n'));
  // From the start, "a\nb" has one line end but two lines.
  return text_.back() == '\n' ? lineEnds : lineEnds + 1;
}

bool ControlFileStream::ReadLine(std::string& line) {
  line.clear();
  const std::size_t n = text_.size();
  if (pos_ >= n) {
    eof_ = true;
    return false;
  }
  const std::size_t end = text_.find('\n', pos_);
  if (end == std::string::npos) {
    line.assign(text_, pos_, n - pos_);
    pos_ = n;
    eof_ = true;
  } else {
    line.assign(text_, pos_, end - pos_);
    pos_ = end + 1;
  }
  // Drops the carriage return of a Windows line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace zentrova
