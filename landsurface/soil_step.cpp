// The soil water balance of one time step: one pass over the domain cells,
// subbasins in parallel and the cells of each in cell order (so the
// per-subbasin sums and the flow travel time zones take the cells in the
// order of one pass over the domain), then the per-subbasin part and the
// statistics rows.
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/linear_storage.h"
#include "landsurface/bodenmodellklasse.h"
#include "landsurface/soil_balance.h"

namespace zentrova {

void bodenmodellklasse::RunTimeStep(const ModelDate& date) {
  if (flowControlParameter == 0) return;
  teilmodellklasse::RunTimeStep(date);
  actualDate = date;
  std::fill(sums.begin(), sums.end(), StepSums{});
  travelTimeZones.Shift();
  ForEachCellBySubbasins([this](std::size_t k) {
    const DomainCell& c = cells[k];
    StepSums& s = sums[static_cast<std::size_t>(c.subbasin)];
    const double share = SoilShare(c.row, c.col);
    if (share > 0.0) {
      StepCell(k, share, s);
    } else {
      StepCellWithoutSoil(c, s);
    }
  });
  StepSubbasins();
  // The deficit grid at the end of the step: each cell's deficit moved with
  // its subbasin's mean by base flow, percolation and the delayed base flow
  // input, so that its mean is the mean deficit a warm start begins with.
  ForEachCellByRows([this](std::size_t k) {
    const DomainCell& c = cells[k];
    saturationDeficit[c.row][c.col] += state[static_cast<std::size_t>(c.subbasin)].SDmean -
                                       sums[static_cast<std::size_t>(c.subbasin)].deficit.Mean();
  });
  AddStatisticsRows();
  for (int g : std::initializer_list<int>{kGridSUZ, kGridSIF, kGridSSP, kGridSD, kPoolQD, kPoolQI, kGridSBia,
                                          kGridNFKia}) {
    UpdateGridOutput(firstGridEntry + g, 1);
  }
}

// A lake or a cell wholly glacierized has no soil: the cell is saturated and
// generates no flow, and the saturated zone below it stays as it is (its
// deficit SDmean - T enters the subbasin's mean unchanged, and the deficit
// grid holds it, so that a warm start finds the same mean). The water input
// of a lake cell joins the lake's water in the ponding storage.
void bodenmodellklasse::StepCellWithoutSoil(const DomainCell& c, StepSums& s) {
  const int i = c.row;
  const int j = c.col;
  if (IsLakeCellOn(i, j)) {
    const double input = (1.0 - GlacierFraction(i, j)) * (*waterInput)[i][j];
    if (input > 0.0) (*lakeModel.ponding)[i][j] = std::max(0.0, (*lakeModel.ponding)[i][j]) + input;
  }
  if (infiltrationExcess != nullptr) (*infiltrationExcess)[i][j] = 0.0;
  directFlow[i][j] = 0.0;
  peakflow[i][j] = 0.0;
  interflow[i][j] = 0.0;
  (*soilStorage)[i][j] = 1.0;
  drainageStorage[i][j] = 0.0;
  saturationDeficit[i][j] = state[static_cast<std::size_t>(c.subbasin)].SDmean - (*topographicOffset)[i][j];
  inactiveFieldCapacity[i][j] = 1.0;
  inactiveSoilMoisture[i][j] = 1.0;
  soilStorageOld[i][j] = 1.0;
  interflowStorage[i][j] = 0.0;
  saturatedSoilPartition[i][j] = 1.0;
  saturatedZoneToRootZone[i][j] = 0.0;
  if (slopeStabilityOn) (*slopeStability.stabilityIndex)[i][j] = 0.0;
  s.percolation.Add(c.weight, 0.0);
  s.deficit.Add(c.weight, saturationDeficit[i][j]);
  s.interflow.Add(c.weight, 0.0);
  s.qbb.Add(c.weight, 0.0);
  travelTimeZones.Add(c.subbasin, c.zone, c.weight, 0.0);
}

// The soil of a cell, on the share of it that has soil (below 1 on a partly
// glacierized cell, whose glacier share adds like a cell without soil: its
// deficit unchanged and no flow). The grids hold the values of the share
// with soil; the sums weigh them with it.
void bodenmodellklasse::StepCell(std::size_t k, double share, StepSums& s) {
  const DomainCell& c = cells[k];
  const int i = c.row;
  const int j = c.col;
  const double w = c.weight;
  const SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(c.subbasin)];
  const double nfk = (*availableSoilMoisture)[i][j];
  double& sb = (*soilStorage)[i][j];
  double& sif = interflowStorage[i][j];
  if (nfk <= 0.0) sb = 1.0;  // no root-zone store

  // Deficit, reinfiltration from the interflow store, capillary rise.
  const double sd = state[static_cast<std::size_t>(c.subbasin)].SDmean - (*topographicOffset)[i][j];
  const double lcap = soil::CapillaryReach(drainable[k], RootDepth(i, j, true), p.Rrueck);
  const double reinfiltration = soil::Reinfiltration(sb, nfk, sif, p.SHmax, p.Rrueck);
  sif -= reinfiltration;
  if (reinfiltration != 0.0) sb += reinfiltration / nfk;
  const soil::RootZone z = soil::CapillaryRise(
      {sd, sb, saturatedSoilPartition[i][j], inactiveFieldCapacity[i][j], inactiveSoilMoisture[i][j]}, lcap,
      soilStorageOld[i][j], nfk);
  saturatedSoilPartition[i][j] = z.ssp;

  // Water input: snowmelt surface runoff, then root zone and drainage store.
  double input = (*waterInput)[i][j];
  double snowmeltRunoff = 0.0;
  if (snowStorageSolid != nullptr && (*snowStorageSolid)[i][j] > soil::kSnowmeltStorage && input > 0.0) {
    snowmeltRunoff = input * p.QDsnow;
    input -= snowmeltRunoff;
    (*waterInput)[i][j] = input;
  }
  const soil::InputSplit split = soil::SplitWaterInput(input, p.Pgrenz, z.sb, nfk);
  const soil::Overflow overflow = soil::RootZoneOverflow(split.sb, z.sbia, z.nfkia, nfk);
  sb = overflow.sb;
  inactiveSoilMoisture[i][j] = overflow.sbia;
  inactiveFieldCapacity[i][j] = overflow.nfkia;
  soilStorageOld[i][j] = sb;

  // The deficit the cell adds to its subbasin's mean (and that its grid
  // holds, so that a warm start finds the same mean): after the capillary
  // exchange, with the water the root zone took from the saturated zone when
  // it grew at the last day end, less the water a filled inactive store
  // handed to it; the share without soil adds its deficit unchanged.
  const double rootZoneFill = std::exchange(saturatedZoneToRootZone[i][j], 0.0);
  double& deficit = saturationDeficit[i][j];
  deficit = share * (z.sd + rootZoneFill - overflow.toSaturatedZone) + (1.0 - share) * sd;
  s.deficit.Add(w, deficit);

  // Interflow store, direct flow, interflow.
  const soil::InterflowFill fill =
      soil::FillInterflowStore(drainageStorage[i][j] + split.toDrainage + overflow.toDrainage, sif, z.sd, p.SHmax);
  const double qi = (1.0 - p.eQI) * fill.sif;
  sif = fill.sif - qi;
  interflow[i][j] = qi;
  s.interflow.Add(w, share * qi);
  double qd = fill.directFlow + snowmeltRunoff;
  if (infiltrationExcess != nullptr) qd += (*infiltrationExcess)[i][j];
  travelTimeZones.Add(c.subbasin, c.zone, w, share * qd);
  directFlow[i][j] = qd;
  peakflow[i][j] = std::max(peakflow[i][j], qd);

  // Percolation to the saturated zone and the input of the delayed base flow.
  const double perc = soil::Percolation((*conductivity)[i][j], p.Kkorr, z.sd, p.m, fill.suz);
  drainageStorage[i][j] = fill.suz - perc;
  s.percolation.Add(w, share * perc);
  if (method == 2) s.qbb.Add(w, share * soil::DeficitScaledFlux(p.alpha, z.sd, p.m));

  if (slopeStabilityOn) {
    const SlopeStabilityGrids& g = slopeStability;
    (*g.stabilityIndex)[i][j] = soil::SlopeStabilityIndex(
        (*g.rootCohesion)[i][j], (*g.soilCohesion)[i][j], (*g.soilDepth)[i][j], (*g.wetSoilDensity)[i][j],
        (*g.slopeAngle)[i][j], (*g.internalFrictionAngle)[i][j], z.sd, drainable[k]);
  }
}

void bodenmodellklasse::StepSubbasins() {
  for (int i = 1; i <= subbasins.zoneCount; ++i) {
    SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
    const SubbasinSoilParameters& p = parameters[static_cast<std::size_t>(i)];
    const StepSums& sum = sums[static_cast<std::size_t>(i)];
    s.H = travelTimeZones.Outflow(i);
    s.QD = LinearStorageOutflow(s.H, s.QD, LinearStorageFactor(timeInterval, p.kQD));
    s.QImean = sum.interflow.Mean();
    s.percMean = sum.percolation.Mean();
    if (s.glacier) {
      // The snow model has written the glacier runoff of this step; the
      // ice-free cells add their direct flow and interflow (the glacier
      // cells count in both means with no flow). No base flow: the saturated
      // zone keeps what percolates into it until it is full (mean deficit
      // 0), and what percolates beyond runs off. The delayed base flow gets
      // no input and passes on what its storage holds.
      const double deficit = sum.deficit.Mean() - s.percMean;
      s.QB = std::max(0.0, -deficit);
      s.SDmean = deficit + s.QB;
      s.qbbIn = 0.0;
      s.QBB = method == 2 ? LinearStorageOutflow(0.0, s.QBB, LinearStorageFactor(timeInterval, p.kQBB)) : 0.0;
      subbasinRunoff[0][i] += s.QD + s.QImean + s.QB + s.QBB;
      continue;
    }
    s.QB = soil::BaseFlow(s.Q0, s.SDmean, p.m);
    if (method == 2) {
      s.qbbIn = sum.qbb.Mean();
      s.QBB = LinearStorageOutflow(s.qbbIn, s.QBB, LinearStorageFactor(timeInterval, p.kQBB));
    } else {
      s.QBB = s.qbbIn = 0.0;
    }
    s.SDmean = sum.deficit.Mean() + s.QB - s.percMean + s.qbbIn;
    subbasinRunoff[0][i] = s.QD + s.QImean + s.QB + s.QBB;
  }
}

}  // namespace zentrova
