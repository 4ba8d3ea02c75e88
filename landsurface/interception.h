// The interception of one vegetation layer in one step: the covered share
// of the water input fills the layer's store up to its capacity, the rest
// falls through; the store then evaporates against the layer's demand.
//
// Units: water in mm per step, storage and capacity in mm, coverage 0..1.
// Balance: input = throughfall + evaporation + storage change.
#pragma once

namespace zentrova::interception {

// Which demand empties the store.
enum class Method : int {
  None = 0,
  PotentialTranspiration = 1,  // the layer's potential transpiration
  InterceptionEvaporation = 2,  // the layer's potential interception evaporation
};

struct LayerFluxes {
  double throughfall = 0.0;  // mm
  double evaporation = 0.0;  // mm
  double transpirationTaken = 0.0;  // taken off the potential transpiration, mm
};

// capacity per unit of leaf area of the land use [mm] (below 0: none given), leaf area index [-],
// storage depth per unit of leaf area [mm] -> capacity of the layer's store [mm]
inline double LayerCapacity(double perLeaf, double lai, double storageDepth) {
  return perLeaf >= 0.0 ? perLeaf * lai : lai * storageDepth;
}

// input [mm], coverage [-], capacity [mm], method, potential transpiration [mm],
// potential interception evaporation [mm]; storage [mm] in and out
LayerFluxes InterceptLayer(double input, double coverage, double capacity, Method method, double transpiration,
                           double interceptionDemand, double& storage);

}  // namespace zentrova::interception
