// The open control file of a model object: a text held in memory with a read
// position, read the way the control-file readers of the system read it
// (words that skip white space, line pieces of at most 1199 characters and
// whole lines).
#pragma once

#include <cstddef>
#include <string>

namespace zentrova {

class ControlFileStream {
 public:
  static constexpr std::size_t kLinePiece = 1199;

  // Reads the whole file; false when it cannot be opened or read, or is a
  // directory.
  bool Open(const std::string& path);
  // Opens a text given directly (used for tests and in-memory sections).
  void OpenText(std::string text);
  bool IsOpen() const { return open_; }
  // False when the stream was not open.
  bool Close();

  void Rewind() {
    pos_ = 0;
    eof_ = false;
  }
  // True once a read has run into the end of the text.
  bool Eof() const { return eof_; }
  std::size_t Tell() const { return pos_; }
  void Seek(std::size_t pos) {
    pos_ = pos < text_.size() ? pos : text_.size();
    eof_ = false;
  }

  // Skips white space (line ends included) and reads the next word of at
  // most maxLength characters; false when only white space remained.
  bool ReadWord(std::string& word, std::size_t maxLength = std::string::npos);
  // Reads up to and including the next line end, at most maxChars
  // characters; false when nothing was left to read.
  bool ReadLinePiece(std::string& piece, std::size_t maxChars = kLinePiece);
  // Reads the rest of the line, of any length, with its line end.
  bool ReadWholeLine(std::string& line) { return ReadLinePiece(line, std::string::npos); }
  // Reads the whole rest of the current line (line end dropped).
  bool ReadLine(std::string& line);
  // The number of lines from the read position to the end (a last line
  // without a line end included).
  std::size_t RemainingLines() const;
  // The next character without consuming it; -1 at the end.
  int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool open_ = false;
};

}  // namespace zentrova
