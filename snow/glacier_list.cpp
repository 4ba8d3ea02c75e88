/*
 * Runs the geometry update of all glaciers on shared grids: it collects them from the code grid,
 * turns mass balance into new volumes and moves the extent of each towards the area its volume
 * implies. The position map gives the index of a code, and that index serves both the glacier and
 * its box, the rectangle that limits searches for its cells. The list must be built first, then
 * the initial geometry set, before updates can run. Within an update, fractions change in the
 * bands, and what does not fit leads to a reshape, a recount and another try.
 */
#include "snow/glacier_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/exit_codes.h"
#include "core/units.h"

namespace zentrova {

namespace {
// A neighbour whose level-0 firn is below this counts as firn free.
constexpr double kFirnFree = 0.0001;
}  // namespace

void GlacierList::Box::Add(int row, int col) {
  // An empty box has its first row after its last, so the first cell sets all four bounds instead
  // of being compared with them.
  if (firstRow > lastRow) {
    firstRow = lastRow = row;
    firstCol = lastCol = col;
    return;
  }
  firstRow = std::min(firstRow, row);
  lastRow = std::max(lastRow, row);
  firstCol = std::min(firstCol, col);
  lastCol = std::max(lastCol, col);
}

GlacierList::GlacierList(DiagLog& diagLog, const GlacierGrids& glacierGrids, const GlacierScaling& va)
    : log(diagLog), grids(glacierGrids), scaling(va), fields{glacierGrids.fraction, glacierGrids.codes} {
  if (!(scaling.VAscaling > 0.0) || !(scaling.VAexponent > 0.0)) {
    log << "FATAL: \n------------- Fatal Error: -------------\n"
        << "VAscaling (" << scaling.VAscaling << ") and VAexponent (" << scaling.VAexponent
        << ") of the Volume-Area-Relation must be above 0 for dynamic glacier modelling [end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  }
}

GlacierList::Box GlacierList::Border(const Box& box) const {
  // An empty box must stay empty: widened, rows 1 to 0 would become rows 1 to 1 and take in cells.
  if (box.firstRow > box.lastRow) return box;
  return Box{std::max(1, box.firstRow - 1), std::min(grids.nrows, box.lastRow + 1), std::max(1, box.firstCol - 1),
             std::min(grids.ncols, box.lastCol + 1)};
}

template <class Body>
void GlacierList::ForEachCell(const Box& box, Body&& body) const {
  const Matrix2D& subbasins = *grids.subbasins;
  for (int row = std::max(1, box.firstRow); row <= std::min(grids.nrows, box.lastRow); ++row) {
    const RowRange span =
        grids.rowRange != nullptr ? (*grids.rowRange)[static_cast<std::size_t>(row)] : RowRange{1, grids.ncols};
    for (int col = std::max(span.first, box.firstCol); col <= std::min(span.last, box.lastCol); ++col) {
      if (subbasins[row][col] != grids.nodata) body(row, col);
    }
  }
}

int GlacierList::PositionOf(int code) const {
  const auto it = positions.find(code);
  return it == positions.end() ? -1 : it->second;
}

void GlacierList::BuildGlacierList() {
  glaciers.clear();
  boxes.clear();
  positions.clear();
  const Matrix2D& fraction = *grids.fraction;
  const Matrix2D& codes = *grids.codes;
  ForEachCell(WholeGrid(), [&](int row, int col) {
    const double f = fraction[row][col];
    if (!(f > 0.0) || !(codes[row][col] > 0.0)) return;
    const int code = glacier::CodeOf(codes[row][col]);
    const double subbasinValue = (*grids.subbasins)[row][col];
    const int subbasin = static_cast<int>(subbasinValue);
    if (code < 0) {
      log << "FATAL: \n------------- Fatal Error: -------------\n"
          << "The glacier code " << codes[row][col] << " at row " << row << " and col " << col
          << " is too large (glacier codes must be integers up to 2147483646)[end-entry]";
      throw exit_code::kGlacierPermafrostSettings;
    }
    // The first cell of a code creates the glacier and its box together, which keeps their indexes
    // equal, and fixes the subbasin that later cells must share.
    if (PositionOf(code) < 0) {
      positions.emplace(code, static_cast<int>(glaciers.size()));
      glaciers.emplace_back(code, scaling.numElevBands, scaling.extraWeightFactorBand0, subbasin,
                            scaling.VAscaling, scaling.VAexponent, 0.0, 0.0, grids.cellSize, fields);
      boxes.emplace_back();
    }
    glacier_class& g = glaciers[static_cast<std::size_t>(PositionOf(code))];
    if (subbasinValue != g.GetSubbasinCode()) {
      log << "FATAL: \n\n=======================================\n"
          << "!!!! ERROR !!!! \n\n"
          << "glacier " << code << " is located in more than one subbasin:\n"
          << "First cell was found in subbasin " << g.GetSubbasinCode() << ",\n"
          << "whereas the cell in row " << row << " and col " << col << " belongs to subbasin " << subbasinValue
          << ".\nPlease make sure that each single glacier belongs to one specific subbasin only."
          << "[end-entry]";
      throw exit_code::kGlacierInTwoSubbasins;
    }
    // A firn-free cell may widen the elevation range; the first cell sets it with or without firn.
    // The area counts them all.
    g.AddCell((*grids.firnTotal)[row][col] == 0.0, CellArea(), (*grids.elevation)[row][col], f);
  });
  // The boxes cover every cell with a glacier's code, whatever its fraction.
  ForEachCell(WholeGrid(), [&](int row, int col) {
    // A later count of one glacier looks only inside its box, so a cell left out here would be
    // lost to it. Cells without a glacier give -1, which is never a key.
    const int position = PositionOf(glacier::CodeOf(codes[row][col]));
    if (position >= 0) boxes[static_cast<std::size_t>(position)].Add(row, col);
  });
}

void GlacierList::SetInitialGeometry() {
  for (auto& g : glaciers) {
    // The volume comes first because the previous volume is copied from it and the previous area
    // derived back from that. Bands must stand before AssignBandCells can fill them.
    g.VolumeFromArea();
    g.SetPreviousVolume(g.GetVolume());
    g.PreviousAreaFromVolume();
    g.BuildBands();
  }
  AssignBandCells(-1);
}

// A code below 0 counts all glaciers, an unknown one none. Counts and areas are added to what the
// glacier holds, so ResetCount has to come first.
void GlacierList::CountGlacierCells(int code) {
  const int selected = code >= 0 ? PositionOf(code) : -1;
  if (code >= 0 && selected < 0) return;
  // The old box is copied before it is cleared, since it bounds the search for the cells that make
  // the new one. Cells that lost their code drop out, so the box can shrink.
  const Box box = code >= 0 ? boxes[static_cast<std::size_t>(selected)] : WholeGrid();
  if (code >= 0) {
    boxes[static_cast<std::size_t>(selected)] = Box{};
  } else {
    std::fill(boxes.begin(), boxes.end(), Box{});
  }
  const Matrix2D& codes = *grids.codes;
  ForEachCell(box, [&](int row, int col) {
    if (!(codes[row][col] >= 0.0)) return;
    const int cellCode = glacier::CodeOf(codes[row][col]);
    const int position = PositionOf(cellCode);
    if (position < 0 || (code >= 0 && cellCode != code)) return;
    glaciers[static_cast<std::size_t>(position)].AddCell(true, CellArea(), (*grids.elevation)[row][col],
                                                         (*grids.fraction)[row][col]);
    boxes[static_cast<std::size_t>(position)].Add(row, col);
  });
}

// Only the four direct neighbours count, and a side beyond the grid makes no edge: a cell in row 1
// is not an edge cell on account of its upper side.
bool GlacierList::IsEdge(int row, int col, int code) const {
  const Matrix2D& codes = *grids.codes;
  return (row > 1 && glacier::CodeOf(codes[row - 1][col]) != code) ||
         (col > 1 && glacier::CodeOf(codes[row][col - 1]) != code) ||
         (row < grids.nrows && glacier::CodeOf(codes[row + 1][col]) != code) ||
         (col < grids.ncols && glacier::CodeOf(codes[row][col + 1]) != code);
}

void GlacierList::AddToBands(glacier_class& g, int row, int col) {
  g.AddCellByElevation(GlacierCell{row, col}, (*grids.elevation)[row][col]);
}

void GlacierList::AssignBandCells(int code) {
  const int selected = code >= 0 ? PositionOf(code) : -1;
  if (code >= 0 && selected < 0) return;
  const auto isSelected = [&](int position) { return position >= 0 && (code < 0 || position == selected); };
  for (std::size_t i = 0; i < glaciers.size(); ++i) {
    if (isSelected(static_cast<int>(i))) glaciers[i].ResetBands();
  }
  const Matrix2D& fraction = *grids.fraction;
  const Matrix2D& codes = *grids.codes;
  ForEachCell(code >= 0 ? boxes[static_cast<std::size_t>(selected)] : WholeGrid(), [&](int row, int col) {
    const double f = fraction[row][col];
    // The first choice is firn-free cells with a fraction above 0 that lie on the edge or are
    // partly covered. Full inner cells stay out, so the change happens at the margin.
    if (!(f > 0.0) || !(codes[row][col] > 0.0) || (*grids.firnTotal)[row][col] > 0.0) return;
    const int g = glacier::CodeOf(codes[row][col]);
    const int position = PositionOf(g);
    if ((IsEdge(row, col, g) || f < 1.0) && isSelected(position)) {
      AddToBands(glaciers[static_cast<std::size_t>(position)], row, col);
    }
  });
  // A glacier without such cells (its edge all firn) takes every edge cell
  // and every cell not fully covered.
  for (std::size_t i = 0; i < glaciers.size(); ++i) {
    glacier_class& g = glaciers[i];
    if (!isSelected(static_cast<int>(i)) || g.GetBandCellCount() != 0) continue;
    // A cell of fraction 0, such as one just taken by growth, can enter the bands only here, since
    // the first choice asks for more than 0.
    ForEachCell(boxes[i], [&](int row, int col) {
      const double f = fraction[row][col];
      if (!(codes[row][col] >= 0.0) || glacier::CodeOf(codes[row][col]) != g.GetCode()) return;
      if (IsEdge(row, col, g.GetCode()) || (f >= 0.0 && f < 1.0)) AddToBands(g, row, col);
    });
  }
}

void GlacierList::SetFirn(int row, int col, double total) {
  (*grids.firnTotal)[row][col] = total;
  if (grids.firnStack == nullptr || grids.firnStack->empty()) return;
  double* levels = (*grids.firnStack)[row][col];
  const int L = grids.firnStack->levelHigh();
  levels[0] = total;
  // Level 0 holds the total and the other levels share it equally: 300 over three levels gives 100
  // each. With L = 0 the loop does not run, so nothing is divided by 0.
  for (int l = 1; l <= L; ++l) levels[l] = total / L;
}

bool GlacierList::TakeCell(int position, int row, int col, const GrowthPass& pass) {
  const int code = glaciers[static_cast<std::size_t>(position)].GetCode();
  const Matrix2D& subbasins = *grids.subbasins;
  Matrix2D& fraction = *grids.fraction;
  Matrix2D& codes = *grids.codes;
  const int neighbours[4][2] = {{row - 1, col}, {row, col + 1}, {row + 1, col}, {row, col - 1}};
  for (const auto& [r, c] : neighbours) {
    if (r < 1 || r > grids.nrows || c < 1 || c > grids.ncols) continue;
    // The neighbour must be full, while a taken cell starts at fraction 0. Cells taken in one scan
    // therefore cannot pull in others, and the glacier grows by at most one ring of cells per
    // pass.
    if (subbasins[r][c] != subbasins[row][col] || fraction[r][c] != 1.0 || !(codes[r][c] >= 0.0) ||
        glacier::CodeOf(codes[r][c]) != code) {
      continue;
    }
    const double neighbourFirn = (*grids.firnTotal)[r][c];
    if (pass.firnFreeNeighbour && !(neighbourFirn < kFirnFree)) continue;
    fraction[row][col] = 0.0;
    codes[row][col] = code;
    SetFirn(row, col, pass.firnFreeNeighbour ? 0.0 : neighbourFirn);
    AddToBands(glaciers[static_cast<std::size_t>(position)], row, col);
    boxes[static_cast<std::size_t>(position)].Add(row, col);
    return true;
  }
  return false;
}

long GlacierList::RunGrowthPass(int position, const Box& search, const GrowthPass& pass) {
  long added = 0;
  const Matrix2D& fraction = *grids.fraction;
  const Matrix2D& codes = *grids.codes;
  ForEachCell(search, [&](int row, int col) {
    const double f = fraction[row][col];
    if (pass.onlyWithoutCode && !(codes[row][col] < 0.0)) return;
    // With exactlyEmpty the fraction must be 0; without it negative values pass too. NaN is
    // refused either way.
    if (pass.exactlyEmpty ? f != 0.0 : !(f <= 0.0)) return;
    if (TakeCell(position, row, col, pass)) ++added;
  });
  return added;
}

void GlacierList::CollectGrowthCells(int code) {
  const int position = PositionOf(code);
  if (position < 0) return;
  glacier_class& g = glaciers[static_cast<std::size_t>(position)];
  g.ResetBands();
  // New cells touch a full cell of the glacier, so they lie on the border
  // of its box as it is now.
  const Box search = Border(boxes[static_cast<std::size_t>(position)]);
  // The conditions are relaxed from pass to pass: the first sets all three, the last none. The
  // band cell count, cleared above, tells whether a pass found cells, and the first success ends
  // the search.
  RunGrowthPass(position, search, GrowthPass{true, true, true});
  if (g.GetBandCellCount() != 0) return;
  const long addedBySecond = RunGrowthPass(position, search, GrowthPass{false, true, false});
  if (g.GetBandCellCount() != 0) return;
  if (addedBySecond == 0) RunGrowthPass(position, search, GrowthPass{true, false, true});
  if (g.GetBandCellCount() != 0) return;
  RunGrowthPass(position, search, GrowthPass{false, false, false});
}

void GlacierList::AddMassBalanceChange() {
  const Matrix2D& fraction = *grids.fraction;
  const Matrix2D& codes = *grids.codes;
  const double km2PerCell = CellArea() / glacier::kSquareMetresPerKm2;
  ForEachCell(WholeGrid(), [&](int row, int col) {
    const double f = fraction[row][col];
    if (!(f >= 0.0) || !(codes[row][col] >= 0.0)) return;
    const int position = PositionOf(glacier::CodeOf(codes[row][col]));
    if (position < 0) return;
    // mm water -> m ice, times km2: 10^6 m3.
    const double change = ((*grids.massBalance)[row][col] - (*grids.oldMassBalance)[row][col]) /
                          glacier::kIceDensityRatio * f / kMillimetresPerMetre * km2PerCell;
    // A loss of 850 mm water on a full 100 m cell is 1000 mm ice, so 1 m over 0.01 km2 lowers the
    // volume by 0.01.
    glaciers[static_cast<std::size_t>(position)].AddToVolume(change);
  });
}

// The previous volume is the base to which the mass balance change is added. That sum must be
// complete for all glaciers before the first UpdateGlacier, because it is weighted with the
// fractions which that call changes.
void GlacierList::UpdateGlacierGeometry() {
  for (auto& g : glaciers) {
    g.ResetCount();
    g.SetVolume(g.GetPreviousVolume());
  }
  CountGlacierCells(-1);
  for (auto& g : glaciers) g.BuildBands();
  AssignBandCells(-1);
  AddMassBalanceChange();
  log << "DEBUG: Glacierbalance\n" << "[end-entry]";
  for (std::size_t i = 0; i < glaciers.size(); ++i) UpdateGlacier(static_cast<int>(i));
}

double GlacierList::SpreadOverBands(glacier_class& g, double e, long changeable) {
  const double perPass = g.FractionPerPassFor(e);
  log << "DEBUG: " << "number of cells to add: \t" << e << "\n"
      << "number of changeable cells: \t" << changeable << "\n"
      << "fraction of cells to add per iteration: \t" << perPass << "[end-entry]";
  // A weighting that leaves no cell pass (an extra weight of band 0 below
  // 0) places nothing: the whole change is left.
  if (perPass == 0.0) return e;
  double left = 0.0;
  const int bandCount = static_cast<int>(g.Bands().size());
  // Round l covers bands 0 to l, so with three bands and no extra weight the lowest changes three
  // times and the highest once. What a round cannot place is summed for the caller, not handed to
  // later rounds.
  for (int l = 0; l < bandCount; ++l) left += g.SpreadChange(l, perPass);
  return left;
}

// Gives the glacier new cells to change after its bands ran out of room. Growth takes in
// neighbouring cells first; in shrinking, emptied cells have already lost their code. The recount
// then yields the new box and elevation range, which the bands need before the new edge cells are
// sorted into them.
void GlacierList::Reshape(int position, double e) {
  glacier_class& g = glaciers[static_cast<std::size_t>(position)];
  g.ResetCount();
  if (e > 0.0) {
    log << "DEBUG: " << "growing the glacier..." << "[end-entry]";
    CollectGrowthCells(g.GetCode());
  } else {
    log << "DEBUG: " << "shrinking the glacier..." << "[end-entry]";
  }
  CountGlacierCells(g.GetCode());
  g.BuildBands();
  AssignBandCells(g.GetCode());
}

void GlacierList::UpdateGlacier(int position) {
  glacier_class& g = glaciers[static_cast<std::size_t>(position)];
  // Replaces the counted area by the one the new volume implies, from which the change in cells is
  // then taken.
  g.AreaFromVolume();
  g.ComputeCellsToChange();
  double e = g.GetCellsToChange();
  log << "DEBUG: " << "Glacier:\t" << position << "\n" << "Old Volume:\t" << g.GetPreviousVolume() << "\n"
      << "New Volume:\t" << g.GetVolume() << "\n" << "Old Area:\t" << g.GetPreviousArea() << "\n"
      << "New Area:\t" << g.GetArea() << "\n" << "[end-entry]";
  bool reshaped = false;
  // A glacier without bands keeps its extent.
  if (g.GetBandCount() < 1) e = 0.0;
  // e is held apart from the glacier because a reshape resets and recounts the area. With one
  // band, no extra weight and a single changeable cell at 0.4, e = 3 fills that cell with 0.6; the
  // 2.4 left leads to a reshape and is tried on the next turn.
  for (int j = 0; std::fabs(e) > glacier::kTolerance;) {
    const long changeable = g.CountChangeableCells(e);
    bool placed = false;
    if (!g.Bands().empty() && changeable > 0) {
      e = SpreadOverBands(g, e, changeable);
      placed = std::fabs(e) <= glacier::kTolerance;
    }
    if (!placed) {
      Reshape(position, e);
      reshaped = true;
    }
    // At the limit the part of e still left is dropped with a warning, and the run goes on.
    if (++j == glacier::kMaxIterations) {
      log << "WARNING: \n----------- WARNING: ----------\nThere were too many iterations when trying to remove or "
             "add glacier areas for glacier"
          << position << "\n-----------------------------\n" << "[end-entry]";
      break;
    }
  }
  log << "DEBUG: " << "---------------------------------\n\n" << "[end-entry]";
  // After a reshape the last spreading changed the fractions again: the
  // area kept is the one the grid holds now.
  if (reshaped) {
    g.ResetCount();
    CountGlacierCells(g.GetCode());
  }
  // These become the base of the next update. The volume is not derived anew from a recounted
  // area, so the two need not match the scaling law exactly.
  g.SetPreviousArea(g.GetArea());
  g.SetPreviousVolume(g.GetVolume());
}

}  // namespace zentrova
