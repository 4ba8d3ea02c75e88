// The rows of an output file of routing (reservoir balances, abstractions)
// kept in memory until the file is appended to: per row the four date
// fields of the step, then its values.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/ModelDate.h"

namespace zentrova {

class RowBuffer {
 public:
  static constexpr std::size_t kDateFields = 4;

  // Room for capacity rows (at least one) of the date and `values` values.
  void Reset(std::size_t values, std::size_t capacity);
  bool Full() const { return used_ == capacity_; }
  bool Empty() const { return used_ == 0; }
  // The next row with its date filled in; the caller fills the values.
  std::span<double> Add(const ModelDate& date);
  // The rows as text: the date fields "%2.0f", the values "%g", separated by
  // tabs, a line end after each row.
  std::string Text() const;
  void Clear() { used_ = 0; }

 private:
  std::vector<double> cells_;
  std::size_t width_ = 0;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace zentrova
