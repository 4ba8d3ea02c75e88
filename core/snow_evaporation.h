// Evaporation of the snow cover: on a cell with snow the evaporation
// demand of the vegetation layers and of the soil is met from the solid
// snow storage first. The evapotranspiration model calls it per cell after
// the snow step; the snow model's energy-balance methods compute the
// sublimation themselves, so for them the demand under snow is cancelled.
//
// Units: mm of water per time step.
#pragma once

namespace zentrova {

// snow storage W [mm], demand D [mm] -> min(W, D) taken from the snow [mm]; W and D are lowered by it
inline double TakeFromSnow(double& snow, double& demand) {
  const double taken = snow < demand ? snow : demand;
  snow -= taken;
  demand -= taken;
  return taken;
}

// Snow storage W, the potential transpiration of every layer with a land
// use (in layer order; any range of double&) and the potential soil
// evaporation [mm] -> the evaporation of the snow cover [mm]. The layers
// take first, then the soil; W and every demand are lowered by what they
// took.
template <class LayerDemands>
double EvaporateFromSnow(double& snow, LayerDemands&& layerDemand, double& soilDemand) {
  double evaporation = 0.0;
  if (snow <= 0.0) return evaporation;
  for (double& demand : layerDemand) evaporation += TakeFromSnow(snow, demand);
  evaporation += TakeFromSnow(snow, soilDemand);
  return evaporation;
}

// The same cell under a snow model that computes its own sublimation: with
// snow every demand becomes 0 and the snow is left as it is.
template <class LayerDemands>
void CancelDemandUnderSnow(double snow, LayerDemands&& layerDemand, double& soilDemand) {
  if (snow <= 0.0) return;
  for (double& demand : layerDemand) demand = 0.0;
  soilDemand = 0.0;
}

}  // namespace zentrova
