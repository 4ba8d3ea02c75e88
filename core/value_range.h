// The values a setting read from the input may take: the range checks of
// the readers and the wording of their messages.
#pragma once

#include <limits>
#include <string>

namespace zentrova {

struct ValueRange {
  static constexpr double kNoBound = std::numeric_limits<double>::infinity();

  double lower = -kNoBound;
  double upper = kNoBound;
  bool lowerIncluded = true;
  bool upperIncluded = true;

  bool Contains(double value) const;
  // The range in words: "0 or more", "above 0", "from 0 to 1", "within (0, 3]".
  std::string Text() const;
};

inline constexpr ValueRange kNotNegative{0.0, ValueRange::kNoBound};
inline constexpr ValueRange kAboveZero{0.0, ValueRange::kNoBound, false};
inline constexpr ValueRange kShare{0.0, 1.0};  // a part of a whole

// A number as the messages show it: whole numbers without an exponent.
std::string MessageNumber(double value);

}  // namespace zentrova
