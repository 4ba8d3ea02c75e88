/*
 * Bounds-checked read access to the arrays of a land-use row. An index outside its array, or a
 * coefficient list that is too short, yields a fixed fallback value instead of a read past the
 * end.
 */
#include "landparams/landuse_class.h"

namespace zentrova {

namespace {

// Element i of a sample-day array (0..n) exists.
template <class T>
bool InSampleRange(int i, const std::vector<T>& v) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

void CopyCoefficients(const std::vector<double>& c, double& c1, double& c2, double& c3) {
  // Coefficients sit in elements 1..3, so four elements are needed. One-line rows leave both lists
  // empty and get three zeros.
  if (c.size() < 4) {
    c1 = c2 = c3 = 0.0;
    return;
  }
  c1 = c[1];
  c2 = c[2];
  c3 = c[3];
}

}  // namespace

int landuse_class::GetJulDay(int i) const {
  return InSampleRange(i, JulDays) ? JulDays[static_cast<std::size_t>(i)] : -1;
}

double landuse_class::GetAltDep(int i) const {
  return InSampleRange(i, AltDep) ? AltDep[static_cast<std::size_t>(i)] : 0.0;
}

double landuse_class::GetForcingThresholdInRange(int i) const {
  if (Method != LanduseMethod::DynamicPhenology_3 || !InSampleRange(i, ForcingThreshold)) return -1.0;
  return ForcingThreshold[static_cast<std::size_t>(i)];
}

void landuse_class::GetSR_rough_coeff1(double& c1, double& c2, double& c3) const {
  CopyCoefficients(SR_rough_coeff1, c1, c2, c3);
}

void landuse_class::GetSR_rough_coeff2(double& c1, double& c2, double& c3) const {
  CopyCoefficients(SR_rough_coeff2, c1, c2, c3);
}

void landuse_class::GetSoilTillage(int& count, const std::vector<int>*& days) const {
  count = SoilTillageCount;
  // Points into the row itself, so it must not outlive the row.
  days = &SoilTillage;
}

}  // namespace zentrova
