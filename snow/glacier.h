// One dynamic glacier and its elevation bands.
//
// A glacier is the set of cells that carry its code in "GlacierCodes"; its
// area (km2) is the sum of cell size^2 x glacier fraction over its cells and
// its volume (10^6 m3) follows from the area by volume-area scaling. Its
// bands, lowest first, hold the cells whose glacier fraction may change in
// the yearly update (snow/glacier_list.h); a band keeps the cell positions
// and changes the fraction and code grids in place.
#pragma once

#include <vector>

#include "core/matrix.h"

namespace zentrova {

namespace glacier {

// Smallest area of a glacier, km2.
inline constexpr double kMinArea = 0.01;
// Smallest volume, 10^6 m3 (the volume of kMinArea with the default scaling).
inline constexpr double kMinVolume = 0.0543;
// Mass balance (mm water) / kIceDensityRatio = thickness change (mm ice).
inline constexpr double kIceDensityRatio = 0.85;
// A change of fraction or cell count below this counts as none.
inline constexpr double kTolerance = 1e-5;
inline constexpr int kMaxBandPasses = 5;
inline constexpr int kMaxIterations = 31;
// Default scaling of valley glaciers, V = 28.5 A^1.36 (V 10^6 m3, A km2).
inline constexpr double kDefaultVAscaling = 28.5;
inline constexpr double kDefaultVAexponent = 1.36;
inline constexpr double kSquareMetresPerKm2 = 1.0e6;
// A code value of "GlacierCodes" that names no glacier.
inline constexpr double kNoCode = -9999.0;

// area [km2], c [10^6 m3 km^(-2 gamma)], gamma [-] -> volume [10^6 m3];
// V = c A^gamma (Bahr, Meier and Peckham 1997). c and gamma must be > 0.
double ScalingVolume(double area, double c, double gamma);
// volume [10^6 m3], c, gamma as above -> area [km2]; A = (V / c)^(1 / gamma).
double ScalingArea(double volume, double c, double gamma);

// The glacier code of a code-grid value: the value truncated, or -1 for a
// negative value or one that no int holds.
int CodeOf(double value);

}  // namespace glacier

struct GlacierCell {
  int row = 0;
  int col = 0;
};

// The fraction and code grids the bands change.
struct GlacierFields {
  Matrix2D* fraction = nullptr;  // "GlacierizedCells", 0..1
  Matrix2D* codes = nullptr;     // "GlacierCodes"
};

class glacierband_class {
 public:
  glacierband_class(double lowerBound, double upperBound, GlacierFields fieldGrids)
      : lower(lowerBound), upper(upperBound), width(upperBound - lowerBound), fields(fieldGrids) {}

  void Clear();
  void AddCell(GlacierCell cell);
  bool Contains(double z) const { return lower <= z && z < upper; }
  // Marks the cells that a change of sign x can move (flag 0) and the
  // others (flag 1); returns the count of the first. x = 0 moves none.
  long CountChangeableCells(double x);
  // Adds x to the fraction of every changeable cell, clamped to 0..1, in up
  // to five passes; a cell emptied leaves the glacier (code -9999). Returns
  // the part of the change (fraction x cells) that could not be placed.
  double SpreadChange(double x);

  double GetLower() const { return lower; }
  double GetUpper() const { return upper; }
  double GetWidth() const { return width; }
  long GetCellCount() const { return cellCount; }
  const std::vector<GlacierCell>& Cells() const { return cells; }
  const std::vector<int>& Flags() const { return flags; }

 private:
  // One pass of b per available cell; returns the cells still available.
  long SpreadPass(double b, double& remainder);

  double lower, upper, width;
  long cellCount = 0;
  std::vector<GlacierCell> cells;
  std::vector<int> flags;  // per cell: 0 changeable, 1 not
  GlacierFields fields;
};

class glacier_class {
 public:
  glacier_class() = default;
  glacier_class(int glacierCode, int bandTotal, int extraWeight, int subbasin, double scaling, double exponent,
                double initialVolume, double initialArea, double cellSizeMetres, GlacierFields fieldGrids);

  // cellArea in m2, elevation in m, fraction 0..1. The first cell sets the
  // elevation range; a later one widens it only when updateRange is set.
  void AddCell(bool updateRange, double cellArea, double elevation, double fraction);
  // Clears cell count, area and elevation range before a recount.
  void ResetCount();
  void VolumeFromArea();
  void AreaFromVolume();
  void PreviousAreaFromVolume();
  void ComputeCellsToChange();
  double GetCellsToChange() const { return cellsToChange; }
  long CountChangeableCells(double x);
  double FractionPerPass() { return FractionPerPassFor(cellsToChange); }
  // The change per cell and pass that spreads x cells over the bands:
  // band i (0 lowest) takes part in nb - i rounds, band 0 also in
  // extraWeightFactorBand0 x nb more. 0 without bands or changeable cells.
  double FractionPerPassFor(double x);
  // Spreads x per cell over bands 0..lastBand (band 0 extraWeightFactorBand0
  // more times); returns and keeps the change left.
  double SpreadChange(int lastBand, double x);
  // band count equal bands between the lowest and highest elevation; none
  // for a band count below 1.
  void BuildBands();
  void ResetBands();
  void DeleteBands() { bands.clear(); }
  // Puts the cell at elevation z (m) into its band.
  void AddCellByElevation(GlacierCell cell, double z);

  void AddToVolume(double dv) { volume += dv; }
  void AddToPreviousVolume(double dv) { previousVolume += dv; }
  int GetCode() const { return code; }
  int GetSubbasinCode() const { return subbasinCode; }
  long GetCellCount() const { return cellCount; }
  long GetBandCellCount() const { return bandCellCount; }
  double GetArea() const { return area; }
  void SetArea(double a) { area = a; }
  double GetVolume() const { return volume; }
  void SetVolume(double v) { volume = v; }
  double GetPreviousArea() const { return previousArea; }
  void SetPreviousArea(double a) { previousArea = a; }
  double GetPreviousVolume() const { return previousVolume; }
  void SetPreviousVolume(double v) { previousVolume = v; }
  int GetExtraWeight() const { return extraWeightFactorBand0; }
  void SetExtraWeight(int w) { extraWeightFactorBand0 = w; }
  int GetBandCount() const { return bandCount; }
  double GetLowest() const { return lowestElevation; }
  double GetHighest() const { return highestElevation; }
  double GetCellSize() const { return cellSize; }
  double GetRemainder() const { return remainder; }
  const std::vector<glacierband_class>& Bands() const { return bands; }

 private:
  int code = 0;
  double cellSize = 100.0;  // m
  long cellCount = 0;
  double area = 0.0;            // km2
  double volume = 0.0;          // 10^6 m3
  double previousArea = 0.0;    // km2, at the last update
  double previousVolume = 0.0;  // 10^6 m3, at the last update
  double VAscaling = glacier::kDefaultVAscaling;
  double VAexponent = glacier::kDefaultVAexponent;
  double lowestElevation = 10000.0;    // m
  double highestElevation = -10000.0;  // m
  int bandCount = 1;
  double cellsToChange = 0.0;
  double remainder = 0.0;
  long bandCellCount = 0;
  int extraWeightFactorBand0 = 0;
  int subbasinCode = 0;
  GlacierFields fields;
  std::vector<glacierband_class> bands;
};

}  // namespace zentrova
