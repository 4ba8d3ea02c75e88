// Numbers in the messages of routing: six significant digits ("%g").
#pragma once

#include <cstdio>
#include <string>

namespace zentrova {

inline std::string NumberText(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace zentrova
