// The zone statistics files of a land-surface submodel: made from the
// submodel's zone table, cell areas and output settings, header written at
// once; the zone of a cell of the reference grid, and the submodel's cells
// zone by zone, over which its statistics passes run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/zonalstatistic.h"
#include "core/zones.h"

namespace zentrova {

class DiagLog;
class StatisticsRegistry;

struct StatisticsContext {
  DiagLog* log = nullptr;
  const Matrix2D* cellArea = nullptr;  // "RelCellArea" or none
  int nrows = 0;
  int ncols = 0;
  const ZoneTable* zones = nullptr;
  std::string outputDirectory;
  std::vector<int> outputList;  // zone codes, ascending
  StatisticsRegistry* registry = nullptr;
  std::string moduleName;

  // A statistics file with its header (title, second text); a failing
  // construction ends the run with its code.
  std::unique_ptr<zonalstatistic> Open(const std::string& fileName, int code, int precision,
                                       const std::string& title, const std::string& second) const;
  // The zone index of a reference grid value (0: no zone).
  int ZoneOf(double referenceValue) const {
    const long code = static_cast<long>(referenceValue);
    return code >= 0 && code <= zones->highestCode ? zones->zoneMap[static_cast<std::size_t>(code)] : 0;
  }
  // The active cells of the domain zone by zone.
  std::shared_ptr<const ZoneCells> CellsOf(const ActiveDomain& domain) const {
    return ZoneCells::OfDomain(domain, zones->zoneCount,
                               [&](int row, int col) { return ZoneOf((*domain.reference)[row][col]); });
  }
};

// Calls f(statistics) for every statistics file of the list that exists.
template <class F>
void ForEachStatistics(const std::vector<std::unique_ptr<zonalstatistic>>& list, F f) {
  for (const auto& s : list) {
    if (s) f(*s);
  }
}

}  // namespace zentrova
