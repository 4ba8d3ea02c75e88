// Numbers in the messages of routing: six significant digits ("%g"), and
// why a word is no value.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/strings.h"

namespace zentrova {

// "is not a finite number" for "nan", "inf" and the like, else "is not a
// number".
inline const char* NoNumberText(std::string_view word) {
  return IsNonFiniteNumber(word) ? "is not a finite number" : "is not a number";
}

inline std::string NumberText(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace zentrova
