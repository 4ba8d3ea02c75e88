/*
 * Decodes grid and stack files, text or binary, into a header of twelve doubles and then into
 * matrices. Recognise settles the format that ReadHeader, ValueCapacity and the two value readers
 * branch on, so it runs first. In a text file ReadHeader also creates the scanner that the later
 * calls continue with; in a binary file the position of file_ carries over instead. From
 * ReadHeader on, a short read, or a binary grid or stack value that is not finite, throws a
 * GridFileError that says where.
 */
#include "core/grid_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zentrova {
namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Copies the bytes instead of casting the pointer, because a buffer of unsigned char need not be
// aligned for T. The index counts values, not bytes: index 5 starts at byte 40 for an 8-byte
// double and at byte 20 for a 4-byte float.
template <class T>
T ValueAt(const unsigned char* bytes, std::size_t index) {
  T value;
  std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
  return value;
}

// The first of count values that is not finite; count when all are.
std::size_t FirstNotFinite(const double* values, std::size_t count) {
  return static_cast<std::size_t>(std::find_if(values, values + count, [](double v) { return !std::isfinite(v); }) -
                                  values);
}

}  // namespace

std::string NotFiniteValueText(const GridFileError& e) {
  return "the value in row " + std::to_string(e.row) + ", col " + std::to_string(e.column) +
         " is not a finite number";
}

std::size_t ValueBytes(GridFileFormat format) {
  return format == GridFileFormat::Float ? sizeof(float) : sizeof(double);
}

std::size_t HeaderBytes(GridFileFormat format) { return 12 * ValueBytes(format); }

// The round trip through float drops the digits a float file cannot keep: 0.1 comes back as about
// 0.1000000015.
double AsStored(double value, GridFileFormat format) {
  return format == GridFileFormat::Float ? static_cast<double>(static_cast<float>(value)) : value;
}

std::optional<int> StackLevels(const GridHeader& header) {
  const double n = std::floor(header[grid_header::kLevels]);
  // The negated range test also refuses NaN, which fails every comparison. It must come before the
  // cast, which is undefined for values an int cannot hold. A header value of 10.7 gives 10
  // levels, while -0.5 floors to -1 and gives none.
  if (!(n >= 0.0 && n <= kMaxStackLevels)) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<GridFileFormat> GridFileReader::Recognise(std::string_view textMark) {
  leadBytes_ = file_.Read(lead_.data(), lead_.size());
  // The text mark is tested first and its case matters. The size test keeps a short file from
  // being matched against bytes that were never read.
  if (leadBytes_ >= textMark.size() && std::memcmp(lead_.data(), textMark.data(), textMark.size()) == 0) {
    format_ = GridFileFormat::Text;
  } else if (leadBytes_ >= 6 * sizeof(double) && ValueAt<double>(lead_.data(), 5) == kBinaryFileMark) {
    // Exact equality works for both widths, since -9999 has an exact representation in double and
    // in float.
    format_ = GridFileFormat::Double;
  } else if (leadBytes_ >= 6 * sizeof(float) && ValueAt<float>(lead_.data(), 5) == kBinaryFileMark) {
    format_ = GridFileFormat::Float;
  } else {
    return std::nullopt;
  }
  return format_;
}

void GridFileReader::ReadHeader(int textPairs, GridHeader& header) {
  header.fill(0.0);
  // Recognise has already consumed the first bytes, so the header must be read again from the
  // start.
  file_.Rewind();
  if (format_ == GridFileFormat::Text) {
    // Kept as a member because the value readers go on from where the header pairs end; a new
    // header read replaces the old scanner.
    TextScanner& in = scanner_.emplace(file_);
    bool xCentre = false;
    bool yCentre = false;
    for (int k = 1; k <= textPairs; ++k) {
      std::string_view word;
      if (!in.NextWord(word)) throw GridFileError{GridFileError::Kind::TextHeader, k};
      if (k == 3) xCentre = EqualsIgnoringCase(word, "xllcenter");
      if (k == 4) yCentre = EqualsIgnoringCase(word, "yllcenter");
      if (!in.NextNumber(header[static_cast<std::size_t>(k - 1)])) {
        throw GridFileError{GridFileError::Kind::TextHeader, k};
      }
    }
    // The shift waits for the end of the loop because the cell size is pair 5, after the corner
    // pairs 3 and 4. A centre at 100 with cell size 50 gives a corner at 75.
    if (xCentre) header[grid_header::kXll] -= 0.5 * header[grid_header::kCellSize];
    if (yCentre) header[grid_header::kYll] -= 0.5 * header[grid_header::kCellSize];
    return;
  }
  std::array<unsigned char, 96> bytes{};
  const std::size_t wanted = HeaderBytes(format_);
  const std::size_t got = file_.Read(bytes.data(), wanted);
  if (format_ == GridFileFormat::Double) {
    if (got < wanted) throw GridFileError{GridFileError::Kind::DoubleHeader};
    std::memcpy(header.data(), bytes.data(), wanted);
    return;
  }
  if (got < wanted) {
    // Names the first value that is not complete: 22 bytes hold five whole floats, so item is 6.
    throw GridFileError{GridFileError::Kind::FloatHeader, static_cast<int>(got / sizeof(float)) + 1};
  }
  for (std::size_t k = 0; k < header.size(); ++k) header[k] = ValueAt<float>(bytes.data(), k);
}

// Matrix rows and columns count from 1, so file values go to row + 1 onwards and element 0 of a
// row is left alone. A text file needs ReadHeader first, since scanner_ is dereferenced without a
// test.
void GridFileReader::ReadGridRows(Matrix2D& grid, int rows, int columns) {
  const auto n = static_cast<std::size_t>(columns);
  if (format_ == GridFileFormat::Text) {
    TextScanner& in = *scanner_;
    for (int i = 1; i <= rows; ++i) {
      double* row = grid[i];
      for (int j = 1; j <= columns; ++j) {
        if (!in.NextNumber(row[j])) throw GridFileError{GridFileError::Kind::TextValue, 0, i, j};
      }
    }
    return;
  }
  std::vector<float> buffer(format_ == GridFileFormat::Float ? n : 0);
  for (int i = 1; i <= rows; ++i) {
    double* row = grid[i];
    if (format_ == GridFileFormat::Double) {
      if (file_.Read(row + 1, n * sizeof(double)) != n * sizeof(double)) {
        throw GridFileError{GridFileError::Kind::BinaryRow, 0, i};
      }
    } else {
      if (file_.Read(buffer.data(), n * sizeof(float)) != n * sizeof(float)) {
        throw GridFileError{GridFileError::Kind::BinaryRow, 0, i};
      }
      for (std::size_t j = 0; j < n; ++j) row[j + 1] = buffer[j];
    }
    if (const std::size_t j = FirstNotFinite(row + 1, n); j < n) {
      throw GridFileError{GridFileError::Kind::BinaryValue, 0, i, static_cast<int>(j) + 1};
    }
  }
}

// Five bytes of text such as "1 2 3" give (5 + 1) / 2 = 3 values. In a binary file the division
// drops an incomplete value at the end.
long long GridFileReader::ValueCapacity() {
  if (format_ == GridFileFormat::Text) {
    // Every value but the last needs at least one digit and one separator.
    return (scanner_->BytesLeft() + 1) / 2;
  }
  return file_.BytesLeft() / static_cast<long long>(ValueBytes(format_));
}

void GridFileReader::ReadStackCells(Matrix3D* stack, int rows, int columns, int levels) {
  const std::size_t count = static_cast<std::size_t>(levels) + 1;
  // Without a stack, one cell's worth of scratch space is reused for every cell, so the values
  // pass the same checks and raise the same errors as when they are kept.
  std::vector<double> dropped(stack == nullptr ? count : 0);
  std::vector<float> buffer(format_ == GridFileFormat::Float ? count : 0);
  const std::size_t bytes = count * ValueBytes(format_);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) {
      double* cell = stack != nullptr ? (*stack)[i][j] : dropped.data();
      if (format_ == GridFileFormat::Text) {
        for (std::size_t k = 0; k < count; ++k) {
          if (!scanner_->NextNumber(cell[k])) {
            throw GridFileError{GridFileError::Kind::TextLevel, 0, i, j, static_cast<int>(k)};
          }
        }
        continue;
      }
      if (format_ == GridFileFormat::Double) {
        if (file_.Read(cell, bytes) != bytes) throw GridFileError{GridFileError::Kind::BinaryCell, 0, i, j};
      } else {
        if (file_.Read(buffer.data(), bytes) != bytes) throw GridFileError{GridFileError::Kind::BinaryCell, 0, i, j};
        for (std::size_t k = 0; k < count; ++k) cell[k] = buffer[k];
      }
      // Here k is the level itself, as levels count from 0, unlike rows and columns.
      if (const std::size_t k = FirstNotFinite(cell, count); k < count) {
        throw GridFileError{GridFileError::Kind::BinaryLevel, 0, i, j, static_cast<int>(k)};
      }
    }
  }
}

}  // namespace zentrova
