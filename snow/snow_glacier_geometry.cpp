// The dynamic glaciers of the snow model: their list with the initial
// geometry, and the yearly change of their extent (snow/glacier_list.h).
#include <memory>

#include "snow/schneemodellklasse.h"

namespace zentrova {

void schneemodellklasse::BuildGlacierGeometry() {
  if (glacierFraction == nullptr || !DynamicGlaciers()) return;
  GlacierGrids grids;
  grids.fraction = glacierFraction;
  grids.codes = glacierCodes;
  grids.firnTotal = &firnTotal.grid;
  grids.firnStack = &firnStack;
  grids.elevation = elevation;
  grids.subbasins = subbasinGrid;
  grids.massBalance = &massBalance.grid;
  grids.oldMassBalance = &oldMassBalance.grid;
  grids.rowRange = RowRangeTable;
  grids.nrows = nrows;
  grids.ncols = ncols;
  grids.cellSize = cellsize;
  grids.nodata = nodata_value;
  glaciers = std::make_unique<GlacierList>(
      *log, grids, GlacierScaling{VAscaling, VAexponent, numElevBands, extraWeightFactorBand0});
  glaciers->BuildGlacierList();
  glaciers->SetInitialGeometry();
}

void schneemodellklasse::UpdateGlacierGeometry() {
  if (glaciers) glaciers->UpdateGlacierGeometry();
}

}  // namespace zentrova
