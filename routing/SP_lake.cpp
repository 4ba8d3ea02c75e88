// The lake operations of a reservoir (lakes on): its table, the water of
// its cells as its volume and back.
#include "routing/SP_class.h"

namespace zentrova {

void SP_class::BuildLakeLevelVolumeTable() {
  // Without a lake flag and lake grids the pointer lake stays null, which makes this a plain
  // reservoir: levels come back as 0 and AvailableVolume falls back on V[0].
  if (context.lakeFlag == 0 || context.lakeGrids == nullptr) return;
  const LakeGeometry geometry{context.nrows, context.ncols, context.cellSize, context.nodata, context.rowRanges,
                              context.zones};
  lake = std::make_unique<Lake>(*context.log, *context.lakeGrids, geometry, number, context.subbasinCode, Describe());
}

double SP_class::LevelFromVolume(double v) const { return lake ? lake->LevelFromVolume(v) : 0.0; }

double SP_class::VolumeFromLevel(double x) const { return lake ? lake->VolumeFromLevel(x) : 0.0; }

void SP_class::SumLakeStorage(std::vector<double>& sums) const {
  if (lake) lake->SumStorage(sums);
}

double SP_class::AvailableVolume() const {
  if (!lake) return V[0];
  std::vector<double> sums(1, 0.0);  // the volume alone
  lake->SumStorage(sums);
  return sums[0];
}

void SP_class::SetLakeLevel(double v) {
  if (lake) lake->SetLevel(v, V);
}

void SP_class::InitLakeVolume() {
  if (lake) lake->InitialState(V);
}

void SP_class::TakeLakeWater(double seconds) {
  const LakeFluxes f = lake->StepFluxes(seconds);
  // Three units lie side by side for each term, so the volume of ETR (enum value 4) goes to index
  // 3 * 4 + 0 = 12.
  terms[static_cast<std::size_t>(3 * ETR + CubicMetres)] = f.evaporation;
  terms[static_cast<std::size_t>(3 * PREC + CubicMetres)] = f.input;
  terms[static_cast<std::size_t>(3 * QGW + CubicMetres)] = f.subsurface;
  SumLakeStorage(G);
  SetLakeLevel(G[0]);
  lakeArea = lake->WetArea();
  // P must take V before V takes G; the other way round, the volume left by the previous step
  // would be lost.
  P = V;
  V = G;
}

}  // namespace zentrova
