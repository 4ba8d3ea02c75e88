// Melt on glacier cells: the snow on the glacier melted with the glacier's
// own factors, firn and ice melt once the snow is gone, and the firn layers
// of the dynamic glaciers.
//
// Units: water in mm per time step, temperatures in degrees C, radiation in
// W/m2, degree-day factors in mm/(degree C day), radiation coefficients in
// mm m2/(W degree C step), recession constants in time steps. Melt is
// positive when water leaves the glacier; the firn and ice melt are not
// limited to be positive (a snow melt larger than the ice's potential melt
// leaves a negative rest).
#pragma once

namespace zentrova::snow {

// The glacier methods of "[ice_firn]": 1 and 2 static glaciers (degree-day,
// radiation-corrected index), 11 to 13 the same with dynamic glaciers (13:
// the snow melts by the snow model's method).
inline constexpr int kStaticGlacierDegreeDay = 1;
inline constexpr int kStaticGlacierRadiation = 2;
inline constexpr int kDynamicGlacierDegreeDay = 11;
inline constexpr int kDynamicGlacierRadiation = 12;
inline constexpr int kDynamicGlacierSnowModel = 13;

constexpr bool IsGlacierMethod(int m) {
  return m == kStaticGlacierDegreeDay || m == kStaticGlacierRadiation || m == kDynamicGlacierDegreeDay ||
         m == kDynamicGlacierRadiation || m == kDynamicGlacierSnowModel;
}
constexpr bool IsDynamicGlacier(int m) { return m > kStaticGlacierRadiation; }
// Ice and firn melt by degree days (else by the radiation-corrected index).
constexpr bool MeltsByDegreeDay(int m) { return m == kStaticGlacierDegreeDay || m == kDynamicGlacierDegreeDay; }

struct GlacierParameters {
  int method = 1;
  double DDFice = 0.0, DDFfirn = 0.0, DDFsnow = 0.0;  // mm/(degree C day)
  double MF = 0.0;                                     // mm/(degree C day)
  double T0 = 0.0;                                     // degrees C, melt threshold
  double stepsPerDay = 1.0;                            // n_d
};

// The cell and the step a glacier melt is computed for.
struct GlacierCellInput {
  double T = 0.0;          // degrees C
  double glacier = 0.0;    // the cell's glacier value: "ice_firn" (1 ice, 2 firn) or "GlacierizedCells"
  double firnTotal = 0.0;  // mm, firn of the dynamic glaciers (level 0 of the stack)
  double radiation = 0.0;  // W/m2, methods 2, 12, 13
  double debris = 1.0;     // -, debris factor times the debris scaling factor
  double Asnow = 0.0;      // seasonal radiation coefficient of snow and firn
  double Aice = 0.0;       // seasonal radiation coefficient of ice
};

struct IceFirnMelt {
  double ice = 0.0;   // mm
  double firn = 0.0;  // mm, of the firn cell (static) or to take from the firn layers (dynamic)
};

// method, T [degrees C], the cell's total snow storage before the step's
// snowfall [mm], I [W/m2], Asnow -> potential snow melt on the glacier [mm]:
// DDFsnow (T - T0) / n_d (methods 1, 11), (MF / n_d + Asnow I)(T - T0)
// (methods 2, 12; Hock 1999, J. Glaciol. 45(149)); 0 at or below T0 and on
// a cell without old snow (fresh snow does not melt in its first step).
double GlacierSnowMelt(const GlacierParameters& p, double T, double oldSnow, double radiation, double Asnow);

// A firn cell: its snow-cover outflow counts as firn melt.
bool IsFirnCell(const GlacierParameters& p, const GlacierCellInput& c);

// Ice and firn melt of a glacier cell without snow, above T0, less the
// step's snow melt m [mm]: degree-day (1, 11) or radiation-corrected index
// (2, 12, 13); the ice melt carries the debris factor. Static glaciers melt
// ice on value 1 and firn on value 2, dynamic ones firn while the cell has
// firn and ice otherwise.
IceFirnMelt GlacierIceFirnMelt(const GlacierParameters& p, const GlacierCellInput& c, double snowMelt);

// Takes melt [mm] from the firn layers 1..L, level 1 first (a nodata level
// counts as empty); levels[0] becomes the sum of levels 1..L. Returns the
// melt the layers could not give (the ice melts it); a negative melt is
// added to level 1.
double TakeFromFirnLayers(double* levels, int L, double melt, double nodata);

}  // namespace zentrova::snow
