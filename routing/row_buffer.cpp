/*
 * Holds rows of numbers in one flat vector and prints them as text. Reset fixes the row width and
 * comes first; Add checks no bound, so Full must be asked before it.
 */
#include "routing/row_buffer.h"

#include <algorithm>
#include <cstdio>

namespace zentrova {

void RowBuffer::Reset(std::size_t values, std::size_t capacity) {
  width_ = kDateFields + values;
  capacity_ = std::max<std::size_t>(1, capacity);
  cells_.assign(capacity_ * width_, 0.0);
  used_ = 0;
}

std::span<double> RowBuffer::Add(const ModelDate& date) {
  // The span points into cells_ and ends with the next Reset. After Clear a row still holds its
  // old values until they are overwritten.
  const std::span<double> row(cells_.data() + used_ * width_, width_);
  ++used_;
  std::size_t k = 0;
  for (long field : {date.year, date.month, date.day, date.hour}) row[k++] = static_cast<double>(field);
  return row;
}

std::string RowBuffer::Text() const {
  std::string text;
  char buffer[64];
  for (std::size_t r = 0; r < used_; ++r) {
    for (std::size_t k = 0; k < width_; ++k) {
      const char* format = k == 0 ? "%2.0f" : k < kDateFields ? "\t%2.0f" : "\t%g";
      std::snprintf(buffer, sizeof buffer, format, cells_[r * width_ + k]);
      text += buffer;
    }
    text += "\n";
  }
  return text;
}

}  // namespace zentrova
