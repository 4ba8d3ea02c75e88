/*
 * Ties a reservoir's volume to the water standing on the grid cells of one lake. The constructor
 * settles the cells and the level-volume table once, and the later methods work from them. The
 * object keeps no current volume: the water lives in the ponding and concentration grids, reached
 * through pointers and shared with other models. SumStorage turns the cells into a volume with
 * concentrations, and SetLevel writes a volume back. StepFluxes and WetArea judge wet cells by the
 * ponding at the moment of the call, so their results depend on whether SetLevel has already run.
 */
#include "routing/lake.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/lake_cells.h"
#include "core/value_range.h"
#include "core/write_error.h"

namespace zentrova {
namespace {

// Lake cells whose tops (elevation + maximum ponding storage) differ by more
// than this [m] do not form one lake.
constexpr double kTopTolerance = 0.01;
// q_down values at or below this [m/s] count as none: the base flow is used.
constexpr double kNoSubsurfaceExchange = 1e-10;

}  // namespace

Lake::Lake(DiagLog& logRef, const LakeGrids& g, const LakeGeometry& geo, int n, int subbasinCode,
           const std::string& owner)
    : log(logRef), grids(g), geometry(geo), number(n), cellArea(geo.cellSize * geo.cellSize) {
  FindCells(subbasinCode, owner);
  std::vector<LakeCellHeight> heights;
  heights.reserve(cells.size());
  // The heights keep the order of the cells, because CheckDepth uses the extent's topCell and
  // bottomCell as indices into cells.
  for (const Cell& c : cells) {
    heights.push_back({(*grids.elevation)[c.row][c.col], (*grids.maxPonding)[c.row][c.col]});
  }
  // The depth is checked before the table is built, so an extreme elevation ends the run with a
  // message and not with a huge allocation.
  CheckDepth(ExtentOf(heights), owner);
  table = BuildLevelVolumeTable(heights, cellArea);
  WriteTable();
}

void Lake::Fail(int code, const std::string& text) const {
  log << text << "[end-entry]";
  throw code;
}

void Lake::FindCells(int subbasinCode, const std::string& owner) {
  const ZoneTable& zones = *geometry.zones;
  const auto zoneOf = [&](double code) {
    // The negated test also turns away NaN, which must not reach the cast to an index; -1 means no
    // zone.
    if (!(code >= 0.0 && code <= zones.highestCode)) return -1;
    return zones.zoneMap[static_cast<std::size_t>(code)];
  };
  const int ownZone = zoneOf(subbasinCode);
  double firstTop = 0.0;
  for (int i = 1; i <= geometry.nrows; ++i) {
    const RowRange span = (*geometry.rowRange)[static_cast<std::size_t>(i)];
    for (int j = span.first; j <= span.last; ++j) {
      const double zone = (*grids.zoneGrid)[i][j];
      // Cells outside the domain are passed over before their heights are looked at, so invalid
      // elevations there do no harm.
      if (zone == geometry.nodata || LakeNumberOf((*grids.lakeCodes)[i][j], geometry.nodata) != number) continue;
      const double e = (*grids.elevation)[i][j];
      const double p = (*grids.maxPonding)[i][j];
      // A NaN has to be caught here: the comparison with the tolerance below is false for NaN and
      // would let the cell in.
      if (!std::isfinite(e) || e == geometry.nodata || !std::isfinite(p) || p < 0.0) {
        Fail(exit_code::kLakeCells, "FATAL: the waterlevel-volume-table of lake " + std::to_string(number) + " of " +
                                        owner + " cannot be built: the lake cell at row " + std::to_string(i) +
                                        ", col " +
                                        std::to_string(j) + " has the elevation " + std::to_string(e) +
                                        " m and the maximum ponding storage " + std::to_string(p) +
                                        " mm\n(both must be valid, the maximum ponding storage not below 0)");
      }
      const double top = e + p / kMillimetresPerMetre;
      if (cells.empty()) firstTop = top;
      // Each top is compared with that of the first cell found, not with its neighbour's. If the
      // first is 402.00 m, 402.008 m passes and 402.02 m ends the run.
      if (std::fabs(firstTop - top) > kTopTolerance) {
        log << "FATAL: \n============== ERROR ====================\n" << "Error in initialization for lake "
            << number << "." << "All Cells for a lake must have the same Altitude value for DEM + MAXPOND\n"
            << "Value at row " << i << ", col " << j << " is " << e << "\n"
            << "but first value of dhm for this lake was " << firstTop << "\n"
            << "\n\n=======================================\n" << "[end-entry]";
        throw exit_code::kLakeTop;
      }
      // Zone indices are compared, not codes; the grid value is cut to a whole number before the
      // lookup.
      if (zoneOf(std::trunc(zone)) != ownZone) {
        Fail(exit_code::kLakeSubbasin, "FATAL:  error in routing description or LAKE grid:\n Lake " +
                                           std::to_string(number) + " must be located completely within subbasin " +
                                           std::to_string(subbasinCode) + ".");
      }
      cells.push_back({i, j});
    }
  }
  // An empty lake must stop here, since ExtentOf reads the first height without checking that
  // there is one.
  if (cells.empty()) {
    Fail(exit_code::kLakeCells, "FATAL: lake modelling is on, but " + owner +
                                    " has no lake cell: no cell of the subbasins carries the lake code " +
                                    std::to_string(number) + " in the grid \"lake_codes\"");
  }
}

void Lake::CheckDepth(const LakeExtent& e, const std::string& owner) const {
  // A lake 20 m deep needs 400 fine rows for 4 m, 500 middle rows for 10 m, 120 coarse rows for 6
  // m and the bottom row: 1021. The count is a double, so a very large depth cannot overflow it.
  const double rows = LevelVolumeRows(e);
  if (rows <= kMaxLevelVolumeRows) return;
  const Cell& top = cells[e.topCell];
  const Cell& bottom = cells[e.bottomCell];
  std::ostringstream text;
  text << "FATAL: the waterlevel-volume-table of lake " << number << " of " << owner << " cannot be built: the lake is "
       << e.top - e.bottom << " m deep, from its top " << e.top << " m a.s.l. (elevation + maximum ponding storage "
       << (*grids.maxPonding)[top.row][top.col] << " mm at row " << top.row << ", col " << top.col
       << ") to its bottom " << e.bottom << " m a.s.l. (row " << bottom.row << ", col " << bottom.col
       << ");\nits table would need " << rows << " rows, at most " << kMaxLevelVolumeRows
       << " can be kept (a depth of about 4970 m)";
  Fail(exit_code::kLakeCells, text.str());
}

void Lake::WriteTable() const {
  const std::string name = LevelVolumeFileName(number);
  std::ofstream out(name, std::ios::trunc);
  if (!out) {
    Fail(exit_code::kLakeTableFile,
         "FATAL: error opening " + name + " for writing the waterlevel-volume-relation to disk.");
  }
  out << LevelVolumeFileText(table, number);
  // Closing flushes the buffer, so a write that fails this late still shows in the stream state
  // tested next.
  out.close();
  if (!out) FatalWriteError(log, name, 1);
}

void Lake::SumStorage(std::vector<double>& G) const {
  std::fill(G.begin(), G.end(), 0.0);
  for (const Cell& c : cells) {
    const double p = Ponding(c);
    // Skips dry cells, negative nodata values and NaN alike.
    if (!(p > 0.0)) continue;
    const double w = p / kMillimetresPerMetre * cellArea;
    G[0] += w;
    for (std::size_t k = 1; k < G.size(); ++k) G[k] += (*grids.concentrations[k - 1])[c.row][c.col][0] * w;
  }
  // Up to here G[k] is a mass. 100 m3 at 2 and 300 m3 at 6 sum to 2000, which over 400 m3 gives 5.
  for (std::size_t k = 1; k < G.size(); ++k) G[k] = G[0] > 0.0 ? G[k] / G[0] : 0.0;
}

// The volume comes from v; V[0] is not read. A volume above the table's first row is extrapolated,
// so the level can rise over the lake's top. Volume 0 gives the bottom level, and as the wet test
// is strict, all cells become dry.
void Lake::SetLevel(double v, const std::vector<double>& V) {
  const double level = LevelFromVolume(v);
  for (const Cell& c : cells) {
    const double e = (*grids.elevation)[c.row][c.col];
    const bool wet = level > e;
    (*grids.ponding)[c.row][c.col] = wet ? (level - e) * kMillimetresPerMetre : 0.0;
    for (std::size_t k = 1; k < V.size(); ++k) (*grids.concentrations[k - 1])[c.row][c.col][0] = wet ? V[k] : 0.0;
  }
}

void Lake::InitialState(std::vector<double>& V) const {
  // The water the lake starts from, as an earlier run left it on its cells.
  for (const Cell& c : cells) {
    const double p = Ponding(c);
    // All cells are checked before V is touched; NaN fails this test too.
    if (!(p >= 0.0) && p != geometry.nodata) {
      Fail(exit_code::kLakeCells, "FATAL: lake " + std::to_string(number) + " cannot start from the ponding storage " +
                                      "grid: the water of the lake cell at row " + std::to_string(c.row) + ", col " +
                                      std::to_string(c.col) + " must be " + kNotNegative.Text() +
                                      " mm or nodata (read: " + MessageNumber(p) + ")");
    }
  }
  std::fill(V.begin(), V.end(), 0.0);
  for (const Cell& c : cells) {
    const double p = Ponding(c);
    if (!(p > 0.0)) continue;
    // One cell is enough because the surface is taken as flat: 1500 mm on an elevation of 400 m
    // means the level 401.5 m. On uneven ponding the result can differ from SumStorage.
    V[0] = VolumeFromLevel(p / kMillimetresPerMetre + (*grids.elevation)[c.row][c.col]);
    for (std::size_t k = 1; k < V.size(); ++k) V[k] = (*grids.concentrations[k - 1])[c.row][c.col][0];
    return;
  }
}

LakeFluxes Lake::StepFluxes(double seconds) const {
  LakeFluxes f;
  // If either grid is missing, the subsurface flux stays 0.
  const bool subsurface = grids.qDown != nullptr && grids.baseflow != nullptr;
  for (const Cell& c : cells) {
    if (!(Ponding(c) > 0.0)) continue;
    f.evaporation += (*grids.realTranspiration)[c.row][c.col] * cellArea / kMillimetresPerMetre;
    f.input += (*grids.waterInput)[c.row][c.col] * cellArea / kMillimetresPerMetre;
    if (!subsurface) continue;
    const double q = (*grids.qDown)[c.row][c.col][0];
    // q_down enters with its own sign and baseflow with the opposite one. Both are rates per
    // second: 1e-8 m/s over 10000 m2 and 3600 s is 0.36 m3. The other two fluxes are already per
    // step.
    if (std::fabs(q) > kNoSubsurfaceExchange) {
      f.subsurface += q * cellArea * seconds;
    } else {
      f.subsurface -= (*grids.baseflow)[c.row][c.col] * cellArea * seconds;
    }
  }
  return f;
}

double Lake::WetArea() const {
  double area = 0.0;
  for (const Cell& c : cells) {
    if (Ponding(c) > 0.0) area += cellArea;
  }
  return area;
}

}  // namespace zentrova
