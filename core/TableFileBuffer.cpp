#include "core/TableFileBuffer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/exit_codes.h"
#include "core/strings.h"

namespace zentrova {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 16;
constexpr int kDateFields = 4;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The white-space separated tokens of a file between two offsets, read chunk
// by chunk. A token is valid until the next call.
class TokenScanner {
 public:
  TokenScanner(std::ifstream& in, long start, long end)
      : in_(in), buffer_(kReadChunk), base_(start), end_(end) {}

  // Skips white space up to the next token; false when no token follows
  // before the end, or, with stopAtLineEnd, before the next line end (which
  // is then consumed).
  bool SkipWhiteSpace(bool stopAtLineEnd = false) {
    for (;;) {
      while (pos_ < filled_) {
        const char c = buffer_[pos_];
        if (!IsWhiteSpace(c)) return true;
        ++pos_;
        if (stopAtLineEnd && c == '\n') return false;
      }
      if (!Refill()) return false;
    }
  }

  // The token at the current position. One longer than the buffer is cut at
  // the buffer's size (it is no number anyway).
  std::string_view NextToken() {
    std::size_t length = 0;
    for (;;) {
      while (pos_ + length < filled_ && !IsWhiteSpace(buffer_[pos_ + length])) ++length;
      if (pos_ + length < filled_ || !Refill()) break;
    }
    const std::string_view token(buffer_.data() + pos_, length);
    pos_ += length;
    return token;
  }

  // File offset of the first byte not yet consumed.
  long Position() const { return base_ + static_cast<long>(pos_); }
  bool ReadFailed() const { return in_.bad(); }

 private:
  // Keeps the unconsumed bytes, moved to the front, and appends the next
  // bytes of the file; false when nothing could be added.
  bool Refill() {
    const std::size_t kept = filled_ - pos_;
    if (kept == buffer_.size()) return false;
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
    base_ += static_cast<long>(pos_);
    pos_ = 0;
    filled_ = kept;
    const long next = base_ + static_cast<long>(filled_);
    const long wanted = std::min(static_cast<long>(buffer_.size() - filled_), end_ - next);
    if (wanted <= 0 || !in_) return false;
    in_.read(buffer_.data() + filled_, wanted);
    const auto got = static_cast<std::size_t>(in_.gcount());
    filled_ += got;
    return got > 0;
  }

  std::ifstream& in_;
  std::vector<char> buffer_;
  long base_;  // file offset of buffer_[0]
  long end_;   // file offset at which the data end
  std::size_t pos_ = 0;
  std::size_t filled_ = 0;
};

// Reads the next token as a whole number of the given kind.
template <class T>
bool ReadNumber(TokenScanner& scan, T& value, bool stopAtLineEnd = false) {
  if (!scan.SkipWhiteSpace(stopAtLineEnd)) return false;
  const std::string_view token = scan.NextToken();
  if constexpr (std::is_same_v<T, int>) {
    return ParseInt(token, value);
  } else {
    return ParseDouble(token, value);
  }
}

// The next token of the line is a value column: a number, finite or not (a
// row holding "nan" is refused when it is read, not cut short here).
bool IsValueColumn(TokenScanner& scan) {
  if (!scan.SkipWhiteSpace(true)) return false;
  const std::string_view token = scan.NextToken();
  double value = 0.0;
  return ParseDouble(token, value) || IsNonFiniteNumber(token);
}

}  // namespace

TableFileBuffer::TableFileBuffer(const std::string& fileName, unsigned long byteBudget) {
  Open(fileName, byteBudget);
}

long TableFileBuffer::Open(const std::string& fileName, unsigned long byteBudget) {
  if (state_ != kNotOpened) return 0;
  fileName_ = fileName;
  byteBudget_ = byteBudget;
  std::ifstream in(fileName_, std::ios::binary);
  if (!in.is_open()) {
    state_ = kCannotOpen;
    return kCannotOpen;
  }

  long headerLines = 0;
  for (;;) {
    const int c = in.peek();
    if (c == std::char_traits<char>::eof()) {
      state_ = kUnreadable;
      return kUnreadable;
    }
    if (c >= '0' && c <= '9') break;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    ++headerLines;
  }

  const std::streamoff dataStart = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (dataStart < 0 || size < 0) throw exit_code::kTablePosition;
  dataOffset_ = static_cast<long>(dataStart);
  fileSize_ = static_cast<long>(size);
  in.seekg(dataOffset_);

  // The first data row: the date, then the values up to the line end or the
  // first token that is no number.
  TokenScanner scan(in, dataOffset_, fileSize_);
  for (int k = 0; k < kDateFields; ++k) {
    int field = 0;
    if (!ReadNumber(scan, field, true)) {
      if (scan.ReadFailed()) throw exit_code::kTableFirstRow;
      state_ = kUnreadable;
      unreadRow_ = 1;
      return kUnreadable;
    }
  }
  long count = 0;
  while (IsValueColumn(scan)) ++count;
  if (scan.ReadFailed()) throw exit_code::kTableFirstRow;
  valueCount_ = count;
  in.close();

  const unsigned long rowBytes = 8ul * static_cast<unsigned long>(valueCount_) + 16ul;
  capacity_ = std::max(1l, static_cast<long>(byteBudget_ / rowBytes));
  rowCount_ = capacity_;
  state_ = kMoreBlocks;
  FillBuffer();
  return state_ == kUnreadable ? static_cast<long>(kUnreadable) : headerLines;
}

void TableFileBuffer::FillBuffer() {
  if (state_ == kNotOpened || state_ == kCannotOpen || state_ == kUnreadable) return;
  if (filled_) rowsBefore_ += rowCount_;
  filled_ = true;
  currentRow_ = 0;
  // No more rows follow than the bytes left can hold (every number takes a
  // character and a separator); one row more lets the block see the end.
  const long tokensPerRow = kDateFields + valueCount_;
  const long rows = std::min(capacity_, (fileSize_ - dataOffset_ + 1) / (2 * tokensPerRow) + 1);
  try {
    dates_.resize(static_cast<std::size_t>(rows));
    values_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(valueCount_));
  } catch (const std::bad_alloc&) {
    state_ = kUnreadable;
    unreadRow_ = rowsBefore_ + 1;
    return;
  }
  std::ifstream in(fileName_, std::ios::binary);
  if (!in.is_open() || !in.seekg(dataOffset_)) {
    state_ = kUnreadable;
    unreadRow_ = rowsBefore_ + 1;
    return;
  }

  TokenScanner scan(in, dataOffset_, fileSize_);
  const auto failed = [&](long rowsRead) {
    state_ = kUnreadable;
    rowCount_ = rowsRead;
    unreadRow_ = rowsBefore_ + rowsRead + 1;
  };
  bool endReached = false;
  long i = 0;
  for (; i < rows; ++i) {
    if (!scan.SkipWhiteSpace()) {
      endReached = true;
      break;
    }
    int year = 0, month = 0, day = 0, hour = 0;
    if (!ReadNumber(scan, year) || !ReadNumber(scan, month) || !ReadNumber(scan, day) ||
        !ReadNumber(scan, hour)) {
      return failed(i);
    }
    dates_[static_cast<std::size_t>(i)] = RowDate{year, month, day, hour};
    double* row = values_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(valueCount_);
    for (long k = 0; k < valueCount_; ++k) {
      if (!ReadNumber(scan, row[k])) return failed(i);
    }
  }
  if (scan.ReadFailed()) return failed(i);
  state_ = endReached ? kLastBlock : kMoreBlocks;
  rowCount_ = i;
  currentRow_ = 0;
  dataOffset_ = scan.Position();
}

void TableFileBuffer::NextRow() {
  if (state_ != kMoreBlocks && state_ != kLastBlock) return;
  if (currentRow_ < rowCount_ - 1) {
    ++currentRow_;
    return;
  }
  if (state_ == kLastBlock) {
    state_ = kPastEnd;
    return;
  }
  FillBuffer();
  if (state_ != kUnreadable && rowCount_ == 0) state_ = kPastEnd;
}

long TableFileBuffer::GetDataRow() const {
  switch (state_) {
    case kMoreBlocks:
    case kLastBlock:
      return rowsBefore_ + currentRow_ + 1;
    case kPastEnd:
      return rowsBefore_ + rowCount_ + 1;
    case kUnreadable:
      return unreadRow_;
    default:
      return 0;
  }
}

void TableFileBuffer::SetRow(long index) {
  if (index >= -1 && index < rowCount_) currentRow_ = index;
}

void TableFileBuffer::MoveRow(long delta) { SetRow(currentRow_ + delta); }

bool TableFileBuffer::HasCurrentRow() const {
  return (state_ == kMoreBlocks || state_ == kLastBlock) && currentRow_ >= 0 && currentRow_ < rowCount_;
}

void TableFileBuffer::GetRowDate(int& year, int& month, int& day, int& hour) const {
  if (!HasCurrentRow()) {
    year = month = day = hour = static_cast<int>(kMissing);
    return;
  }
  const RowDate& d = dates_[static_cast<std::size_t>(currentRow_)];
  year = static_cast<int>(d.year);
  month = static_cast<int>(d.month);
  day = static_cast<int>(d.day);
  hour = static_cast<int>(d.hour);
}

double TableFileBuffer::GetValue(long column) const {
  if (column < 0 || column >= valueCount_ || !HasCurrentRow()) return kMissing;
  return values_[static_cast<std::size_t>(currentRow_) * static_cast<std::size_t>(valueCount_) +
                 static_cast<std::size_t>(column)];
}

void TableFileBuffer::FreeBuffers() {
  dates_ = {};
  values_ = {};
  rowCount_ = 0;
  currentRow_ = -1;
}

}  // namespace zentrova
