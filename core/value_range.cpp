/*
 * Tests values against bounds that may be open, closed or missing, and words the bounds and
 * numbers for messages.
 */
#include "core/value_range.h"

#include <cmath>
#include <sstream>

namespace zentrova {

// NaN is in no range, not even the unbounded one, because its comparisons are false.
bool ValueRange::Contains(double value) const {
  const bool aboveLower = lowerIncluded ? value >= lower : value > lower;
  const bool belowUpper = upperIncluded ? value <= upper : value < upper;
  return aboveLower && belowUpper;
}

std::string ValueRange::Text() const {
  const bool lowerBound = lower > -kNoBound;
  const bool upperBound = upper < kNoBound;
  if (lowerBound && !upperBound) {
    return lowerIncluded ? MessageNumber(lower) + " or more" : "above " + MessageNumber(lower);
  }
  if (!lowerBound && upperBound) {
    return upperIncluded ? MessageNumber(upper) + " or less" : "below " + MessageNumber(upper);
  }
  if (!lowerBound) return "any number";
  if (lowerIncluded && upperIncluded) return "from " + MessageNumber(lower) + " to " + MessageNumber(upper);
  // Reached when at least one of two finite bounds is excluded; brackets show which, as in "(0,
  // 3]".
  return std::string("within ") + (lowerIncluded ? "[" : "(") + MessageNumber(lower) + ", " + MessageNumber(upper) +
         (upperIncluded ? "]" : ")");
}

std::string MessageNumber(double value) {
  constexpr double kLargestWhole = 9007199254740992.0;  // 2^53: every whole number below it is exact
  std::ostringstream text;
  // The size test keeps the cast within long long and sends infinities to the stream branch.
  if (std::floor(value) == value && std::fabs(value) < kLargestWhole) {
    text << static_cast<long long>(value);
  } else {
    text.precision(10);
    text << value;
  }
  return text.str();
}

}  // namespace zentrova
