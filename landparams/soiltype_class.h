// The soil table of the section "[soil_table]": a count, then one row per
// soil type, either an old one-line row
//   code name FCap mSB ksat_topmodel suction
// or a braced row of the method "MultipleHorizons" that describes a layered
// profile by horizons, each split into a number of computational layers:
//   code name { method = MultipleHorizons; layers = 2 3; ksat = 1e-3 5e-4; ... }
// Per-horizon keys give one value per horizon (the last value holds for the
// remaining horizons); the value of a horizon goes to each of its layers.
//
// Layer thickness and MaxInterflowDepth are in m; PMacroThresh and
// MacroCapacity are kept divided by 3.6e6 after reading.
//
// The table holds count + 1 rows: entry 0 carries the count in its code,
// rows 1..count follow in section order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

class DiagLog;
class RowEntries;
class modelobject;

class soiltype_class {
 public:
  soiltype_class() = default;
  explicit soiltype_class(int code) : Code(code) {}

  int GetCode() const { return Code; }

  // Reads the per-horizon values of key (the last occurrence) into every
  // layer of each horizon; element 0 := element 1. Absent: false and target
  // unchanged.
  bool ReadHorizonValues(const RowEntries& entries, std::string_view key, std::vector<double>& target) const;

  std::string Name;
  int Code = 0;
  double FCap = 0.0;
  double mSB = 0.0;
  double MSBMinusFCap = 0.0;  // drainable pore fraction (mSB - FCap) * 0.01
  double ksat_topmodel = 0.0;
  double suction = 0.0;
  int LayerCount = 0;
  int HorizonCount = 0;
  std::vector<int> LayersPerHorizon;  // [0..HorizonCount], element 0 = LayerCount

  // Per layer [0..LayerCount].
  std::vector<double> ksat, thickness, theta_sat, theta_res, Par_n, Par_m, alpha, Par_tau, k_recession;
  std::vector<double> DryHeatCapacity, DryDensity, DryThermalConduct;

  double maxratio = 0.0;
  double EvapMaxDepth = 0.0;
  double MaxInterflowDepth = 0.0;
  double PMacroThresh = 0.0;
  double MacroCapacity = 0.0;
  double MacroDepth = 0.0;
  double CapacityRedu = 0.0;
  double sand = 0.0, silt = 0.0, clay = 0.0, stones1 = 0.0, stones2 = 0.0, stones3 = 0.0, stones4 = 0.0;
  std::array<double, 11> SU_PAR{};  // SU_PAR00 .. SU_PAR10
  double KMinFrozenSoil = 0.0;
  double LnKMinFrozenSoil = 0.0;
};

// Reads "[soil_table]" from the open control file of settings (a missing
// section ends the run with 17, a malformed row with 29, rows of different
// layer counts with 30). The model variant does not change the reading.
std::vector<soiltype_class> ReadSoilTable(modelobject& settings, DiagLog& log, int variant);

// Fills a row from an old one-line row.
void ParseSoilRowMethod1(soiltype_class& row, DiagLog& log, const std::string& line);
// Fills a row from the text of a braced row.
void ParseSoilRow(soiltype_class& row, DiagLog& log, const std::string& rowText);

}  // namespace zentrova
