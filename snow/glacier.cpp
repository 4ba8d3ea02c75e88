/*
 * Holds the geometry of a single glacier: it converts between area and volume by the scaling law,
 * sorts cells into elevation bands and spreads a change of area, given as a number of cells, over
 * them. The glacier turns that number into a change per cell and round; the bands apply it to the
 * shared fraction and code grids and hand back what did not fit. Bands must be built before cells
 * are put into them, and the changeable cells counted for the sign of the change before it is
 * spread, because spreading reads the flags this count leaves.
 */
#include "snow/glacier.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <iostream>

namespace zentrova {

namespace glacier {

double ScalingVolume(double area, double c, double gamma) {
  if (c <= 0.0 || gamma <= 0.0) return 0.0;
  return c * std::pow(area, gamma);
}

double ScalingArea(double volume, double c, double gamma) {
  if (c <= 0.0 || gamma <= 0.0) return 0.0;
  return std::pow(volume / c, 1.0 / gamma);
}

int CodeOf(double value) {
  // The negated test also turns NaN into -1. INT_MAX itself is refused, which keeps the cast in
  // range; 7.9 gives 7 and -9999 gives -1.
  if (!(value >= 0.0) || value >= static_cast<double>(INT_MAX)) return -1;
  return static_cast<int>(value);
}

}  // namespace glacier

void glacierband_class::Clear() {
  cellCount = 0;
  cells.clear();
  flags.clear();
}

void glacierband_class::AddCell(GlacierCell cell) {
  cells.push_back(cell);
  flags.push_back(0);
  ++cellCount;
}

long glacierband_class::CountChangeableCells(double x) {
  long count = 0;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const double f = (*fields.fraction)[cells[n].row][cells[n].col];
    const bool changeable = (x > 0.0 && f < 1.0) || (x < 0.0 && f > 0.0);
    flags[n] = changeable ? 0 : 1;
    if (changeable) ++count;
  }
  return count;
}

long glacierband_class::SpreadPass(double b, double& remainder) {
  long available = 0;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    if (flags[n] != 0) continue;
    double& fraction = (*fields.fraction)[cells[n].row][cells[n].col];
    double& code = (*fields.codes)[cells[n].row][cells[n].col];
    // A cell emptied by an earlier pass has lost its code and stays out, although its flag is
    // still 0.
    if (code < 0.0) continue;
    const double changed = fraction + b;
    if (changed < 0.0) {
      fraction = 0.0;
      code = glacier::kNoCode;
      // b - changed is minus the old fraction, the part that fitted: at 0.3 with b = -0.5, a
      // change of -0.3 is placed and -0.2 stays in the remainder.
      remainder -= b - changed;
    } else if (changed > 1.0) {
      fraction = 1.0;
      remainder -= b - (changed - 1.0);
    } else {
      fraction = changed;
      remainder -= b;
      ++available;
    }
  }
  return available;
}

// Two changeable cells at 0.9 and 0.3 with x = 0.2 give a total of 0.4. The first pass fills one
// with 0.1 and lifts the other to 0.5; the second pass gives it the 0.1 left, so it ends at 0.6.
double glacierband_class::SpreadChange(double x) {
  long available = 0;
  for (int flag : flags) {
    if (flag == 0) ++available;
  }
  double total = x * static_cast<double>(available);
  double remainder = total;
  for (int pass = 1;; ++pass) {
    const double b = available > 0 ? total / static_cast<double>(available) : 0.0;
    remainder = total;
    available = SpreadPass(b, remainder);
    const bool left = std::fabs(remainder) > glacier::kTolerance;
    if (pass == glacier::kMaxBandPasses) {
      if (left) std::cerr << "error: could not remove or add the required number of cells for the glacier\n";
      return remainder;
    }
    // A pass that placed nothing would gain nothing by repetition, so the rest goes back to the
    // caller. This also ends the loop when no cell is available and b is 0.
    if (!left || std::fabs(total - remainder) <= glacier::kTolerance) return remainder;
    total = remainder;
  }
}

glacier_class::glacier_class(int glacierCode, int bandTotal, int extraWeight, int subbasin, double scaling,
                             double exponent, double initialVolume, double initialArea, double cellSizeMetres,
                             GlacierFields fieldGrids)
    : code(glacierCode),
      cellSize(cellSizeMetres),
      area(initialArea),
      volume(initialVolume),
      previousArea(initialArea),
      previousVolume(initialVolume),
      VAscaling(scaling),
      VAexponent(exponent),
      bandCount(bandTotal),
      extraWeightFactorBand0(extraWeight),
      subbasinCode(subbasin),
      fields(fieldGrids) {}

void glacier_class::AddCell(bool updateRange, double cellArea, double elevation, double fraction) {
  ++cellCount;
  area += cellArea * fraction / glacier::kSquareMetresPerKm2;
  if (cellCount == 1) {
    lowestElevation = highestElevation = elevation;
  } else if (updateRange) {
    if (elevation > highestElevation) {
      highestElevation = elevation;
    } else if (elevation < lowestElevation) {
      lowestElevation = elevation;
    }
  }
}

void glacier_class::ResetCount() {
  cellCount = 0;
  area = 0.0;
  highestElevation = -10000.0;
  lowestElevation = 10000.0;
}

void glacier_class::VolumeFromArea() {
  if (area < glacier::kMinArea) area = glacier::kMinArea;
  volume = glacier::ScalingVolume(area, VAscaling, VAexponent);
}

void glacier_class::AreaFromVolume() {
  if (volume < glacier::kMinVolume) volume = glacier::kMinVolume;
  area = glacier::ScalingArea(volume, VAscaling, VAexponent);
}

void glacier_class::PreviousAreaFromVolume() {
  if (previousVolume < glacier::kMinVolume) previousVolume = glacier::kMinVolume;
  previousArea = glacier::ScalingArea(previousVolume, VAscaling, VAexponent);
}

void glacier_class::ComputeCellsToChange() {
  remainder = 0.0;
  // Positive to grow, negative to shrink: 0.03 km2 more on 100 m cells gives 3.
  cellsToChange = (area - previousArea) * glacier::kSquareMetresPerKm2 / (cellSize * cellSize);
}

long glacier_class::CountChangeableCells(double x) {
  long count = 0;
  for (auto& band : bands) count += band.CountChangeableCells(x);
  return count;
}

double glacier_class::FractionPerPassFor(double x) {
  const auto nb = static_cast<double>(bands.size());
  if (bands.empty()) return 0.0;
  double weighted = 0.0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const auto c = static_cast<double>(bands[i].CountChangeableCells(x));
    // The weight counts how often the cells of a band get the change. Bands of 4, 5 and 6 cells
    // with an extra weight of 1 give 12 + 10 + 6, plus 12 for band 0, so x = 2 yields 0.05.
    weighted += c * (nb - static_cast<double>(i));
    if (i == 0) weighted += extraWeightFactorBand0 * c * nb;
  }
  return weighted > 0.0 ? x / weighted : 0.0;
}

double glacier_class::SpreadChange(int lastBand, double x) {
  remainder = 0.0;
  for (int m = 0; m <= lastBand && m < static_cast<int>(bands.size()); ++m) {
    auto& band = bands[static_cast<std::size_t>(m)];
    remainder += band.SpreadChange(x);
    if (m == 0) {
      for (int extra = 0; extra < extraWeightFactorBand0; ++extra) remainder += band.SpreadChange(x);
    }
  }
  return remainder;
}

void glacier_class::BuildBands() {
  bands.clear();
  if (bandCount < 1) return;
  const double width = (highestElevation - lowestElevation) / bandCount;
  bands.reserve(static_cast<std::size_t>(bandCount));
  for (int i = 0; i < bandCount; ++i) {
    bands.emplace_back(lowestElevation + i * width, lowestElevation + (i + 1) * width, fields);
  }
}

void glacier_class::ResetBands() {
  for (auto& band : bands) band.Clear();
  bandCellCount = 0;
}

void glacier_class::AddCellByElevation(GlacierCell cell, double z) {
  const std::size_t last = bands.size() - 1;
  for (std::size_t m = 0; m < bands.size(); ++m) {
    // Bands exclude their upper bound, so the highest cell needs the second test. Cells outside
    // the elevation range go to the first or last band.
    if (bands[m].Contains(z) || (m == last && z >= highestElevation) || (m == 0 && z <= lowestElevation)) {
      bands[m].AddCell(cell);
      ++bandCellCount;
      return;
    }
  }
}

}  // namespace zentrova
