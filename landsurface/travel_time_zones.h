// Flow travel time zones of the subbasins: the direct flow a cell generates
// reaches its subbasin's outlet after the cell's flow travel time, in whole
// time steps. Zone k of a subbasin collects the direct flow that leaves the
// subbasin k steps later; zone 1 leaves in the current step.
//
// At the start of every step the zones move one step towards the outlet;
// every cell then adds its direct flow to its zone; the direct flow leaving
// the subbasin is the weighted sum of zone 1 over its weight sum. Zone k
// starts with the weight of all cells of k or more steps, the weight a
// steady state would have collected, so the first outflows are means over
// the whole subbasin.
#pragma once

#include <string>
#include <vector>

#include "core/matrix.h"

namespace zentrova {

class DiagLog;

// The most flow travel time zones a subbasin may have, in time steps: the
// longest travel time routing lets water take through one channel. Every
// step shifts every zone, and the storage content file keeps a line per
// zone: a subbasin with the 16777216 steps of routing's longest queue would
// take 640 MiB, over a gigabyte of that file and as many moves in every
// step.
inline constexpr int kMaxTravelTimeZones = 10000;

// A cell of the soil model's domain, in cell order.
struct DomainCell {
  int row = 0;
  int col = 0;
  int subbasin = 0;     // index 1..n
  int zone = 1;         // flow travel time zone 1..maxzeit
  double weight = 1.0;  // relative cell area, 1 without one
};

// One zone of a subbasin.
struct zoneFZT {
  double n = 0.0;           // construction: weight of the cells of k or more steps; steps: cells added
  double sx = 0.0;          // weighted sum of direct flow (mm) leaving in k steps
  double zonenwert = 0.0;   // k
  double rel = 0.0;         // share of the subbasin's weight whose travel time is k steps
  double RelCellSum = 0.0;  // weight sum that goes with sx
};

class FlowTravelTimeZones {
 public:
  // What construction needs to know and to write.
  struct Setup {
    DiagLog* log = nullptr;
    std::vector<double> codes;  // 1..n: the subbasin codes
    double timeInterval = 0.0;  // minutes
    std::string modelLogPath = "modell.log";
  };

  // One zone per subbasin: every cell's direct flow leaves in its step.
  static FlowTravelTimeZones WithoutGrid(const Setup& setup);
  // From the grid of travel times in seconds, which becomes the zone number
  // of every cell (a travel time of 0 s, or none, leaves in the step);
  // cells get their zones. Ends the run with 5, 6 or 61 (61 also for a
  // travel time beyond kMaxTravelTimeZones steps, before any zone exists).
  static FlowTravelTimeZones FromGrid(const Setup& setup, Matrix2D& flowTimes, const std::string& fileName,
                                      std::vector<DomainCell>& cells);

  int Subbasins() const { return static_cast<int>(maxzeit.size()) - 1; }
  int ZoneCount(int subbasin) const { return maxzeit[static_cast<std::size_t>(subbasin)]; }
  // Records 0..maxzeit of a subbasin.
  std::vector<zoneFZT>& Records(int subbasin) { return records[static_cast<std::size_t>(subbasin)]; }
  const std::vector<zoneFZT>& Records(int subbasin) const { return records[static_cast<std::size_t>(subbasin)]; }

  // Moves every subbasin's zones one step towards the outlet.
  void Shift();
  // A cell adds its direct flow (mm) with its weight.
  void Add(int subbasin, int zone, double weight, double directFlow) {
    zoneFZT& r = records[static_cast<std::size_t>(subbasin)][static_cast<std::size_t>(zone)];
    r.sx += weight * directFlow;
    r.n += 1.0;
    r.RelCellSum += weight;
  }
  // The direct flow leaving the subbasin in this step (mm); 0 without weight.
  double Outflow(int subbasin) const;
  // The direct flow still on its way (mm over the subbasin's weight sum).
  double Content(int subbasin, double weightSum) const;

 private:
  std::vector<int> maxzeit;                  // 0..n
  std::vector<std::vector<zoneFZT>> records;  // 0..n, each 0..maxzeit
};

}  // namespace zentrova
