// A read-only view of the stations of one station file: altitude, map
// coordinates (or rotated ones) and current value of stations 1..n.
// Element 0 of every array is not used.
#pragma once

namespace zentrova {

struct StationView {
  int n = 0;
  const double* altitude = nullptr;  // m above sea level
  const double* x = nullptr;         // m
  const double* y = nullptr;         // m
  const double* value = nullptr;     // the variable's unit; below -N: missing
};

}  // namespace zentrova
