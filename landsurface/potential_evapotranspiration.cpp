// The potential evapotranspiration step: per step the solar sub-steps, the
// day's coefficients and the daylight mean of the sunshine duration; per cell
// (in parallel over rows) the exposition-corrected global radiation, the
// relative sunshine duration and cloudiness and the potential
// evapotranspiration of every layer; then the statistics.
#include <algorithm>
#include <cmath>

#include "core/DiagLog.h"
#include "core/air_pressure.h"
#include "core/lake_cells.h"
#include "core/units.h"
#include "core/vapour_pressure.h"
#include "core/zonalstatistic.h"
#include "landparams/multilayer_landuse_class.h"
#include "landsurface/verdunstungsmodellklasse.h"

namespace zentrova {
namespace {

namespace pm = penman_monteith;

constexpr double kHalfDayMinutes = 720.0;
constexpr double kDaylightStep = 0.05;   // day fraction above which a step counts as daylight
constexpr double kLowSun = 0.017;        // sine of the sun elevation of a usable middle sub-step
constexpr double kMinPart = 0.01;        // shortest day or night part computed
constexpr double kSubStepRounding = 0.001;  // hours
constexpr double kNightCloudiness = 0.5;
constexpr double kNoSunshine = 0.5;      // "SSDTemp" of a day without daylight steps
constexpr double kTwoPi = 2.0 * 3.14159265359;
constexpr double kDaysPerYear = 365.0;
constexpr double kDaysPerMonth = 30.5;
constexpr double kTransmissivityDayOffset = 10.0;
constexpr double kMidMonth = 15.0;
constexpr double kMidMonthNext = 16.0;
constexpr double kAmplitudeMidMonth = 15.5;
// Physical ranges of the meteorological inputs.
constexpr double kMinTemperature = -90.0, kMaxTemperature = 60.0;  // C
constexpr double kMaxWind = 75.0;                                   // m/s
constexpr double kMaxVapourPressure = 200.0;                        // hPa
constexpr double kMinAirPressure = 300.0, kMaxAirPressure = 1100.0;  // hPa

}  // namespace

// ------------------------------------------------------------------- step

void verdunstungsmodellklasse::CalcPotentialEvapotranspiration(const ModelDate& date) {
  if (Off()) return;
  // This has to come first: it sets the date, the active cells, the day and night fractions and
  // the month's coefficients that all later calls read.
  PrepareStep(date);
  if (method == EvaporationMethod::PenmanMonteith) UpdateVegetationTerms(date);
  // The cells only collect bits for limited inputs. The log is written once after the loop, not
  // from inside it.
  const ClampFlags clamped = SumOverActiveCells<ClampFlags>(
      *log, domain, [this](int row, int col, ClampFlags& flags) { PotentialCell(row, col, flags); });
  WarnClamped(clamped.bits);
  if (potentialStatisticsOn) {
    ForEachCellOfZones([this](int row, int col, int zone) { AddPotentialStatistics(row, col, zone); });
  }
  EndPotentialStatistics(date);
}

void verdunstungsmodellklasse::EnsureDomain() {
  if (domainReady) return;
  domain = CellDomain();
  // Without regions the flag stays false, and the next step builds the domain again.
  domainReady = domain.regions != nullptr;
  zoneCells = statisticsContext.CellsOf(domain);
  potentialStatisticsOn = false;
  for (auto* list : {&etpStatistics, &eipStatistics}) {
    ForEachStatistics(*list, [this](zonalstatistic& s) { potentialStatisticsOn = potentialStatisticsOn || !s.IsOff(); });
  }
  for (auto* s : {&evaporationStatistics, &rgexStatistics, &cloudinessStatistics}) {
    potentialStatisticsOn = potentialStatisticsOn || !(*s)->IsOff();
  }
}

void verdunstungsmodellklasse::PrepareStep(const ModelDate& date) {
  stepDate = date;
  actualDate = date;
  LogProgressLine("pot. evaptranspir.", date);
  EnsureDomain();
  for (auto* list : {&etpStatistics, &eipStatistics}) ForEachStatistics(*list, [](zonalstatistic& s) { s.BeginStep(); });
  for (auto* s : {&evaporationStatistics, &rgexStatistics, &cloudinessStatistics}) (*s)->BeginStep();

  ComputeDayNightFractions();
  step.dayNight = dayNight;
  // Hamon and Haude use no radiation, so their steps are treated like night steps: the solar
  // sub-steps are skipped and CellRadiationOf takes its short path.
  step.night = dayNight.nightFlag != 0 || method == EvaporationMethod::Hamon || method == EvaporationMethod::Haude;
  // This value remains when the sub-steps are not prepared, and it keeps CellRadiationOf from
  // summing over sine values left from an earlier step.
  step.sunLow = true;
  // The sun's position is needed only to fill in a missing input. With both sunshine and radiation
  // at hand no clear-sky radiation is computed.
  if (!step.night && !(sunshinePresent && radiationPresent)) PrepareSolarSubSteps();
  if (timeInterval < kHalfDayMinutes) AverageDaylightSunshine();

  const long month = ValidMonth(date.month);
  const double day = static_cast<double>(date.day);
  const double monthLengthNow = kMonthLengths365[static_cast<std::size_t>(month)];
  const std::size_t m = static_cast<std::size_t>(month);
  if (timeInterval > kHalfDayMinutes && method == EvaporationMethod::PenmanMonteith) {
    step.amplitude = day <= kMidMonth
                         ? Interpolate(-kAmplitudeMidMonth, set.A[m - 1], kMidMonth, set.A[m], day)
                         : Interpolate(kMidMonthNext, set.A[m], monthLengthNow + kMidMonth, set.A[m + 1], day);
    const double julianDay = static_cast<double>(DayOfYearWithoutLeapDay(date.day, month));
    step.variability = set.annualVariability * std::cos(kTwoPi * julianDay / kDaysPerYear);
  }
  // The monthly values apply at mid-month: day 15 ends the first span and day 16 starts the
  // second, both at the month's own entry. The neighbours m - 1 and m + 1 are read too, so month 1
  // uses entry 0 and month 12 entry 13.
  step.pec = day <= kMidMonth ? Interpolate(-kMidMonth, set.PEC[m - 1], kMidMonth, set.PEC[m], day)
                              : Interpolate(kMidMonthNext, set.PEC[m], monthLengthNow + kMidMonthNext, set.PEC[m + 1], day);
  step.fh = set.fh[m];
  // The limit grows with the hours of daylight in the step, so it relies on the fractions computed
  // above.
  step.radiationLimit = evaporation::kClearSkyLimit * timeInterval / kMinutesPerHour * dayNight.dayFraction;
}

void verdunstungsmodellklasse::PrepareSolarSubSteps() {
  const double daylightHours = timeInterval / kMinutesPerHour * dayNight.dayFraction;
  // The daylight is cut into equal parts of about an hour at most. Example: a daily step with a
  // day fraction of 0.5 gives 12 parts of 1 h. The rounding margin keeps 12.0005 h at 12 parts
  // instead of 13, and the lower bound of 1 avoids a division by zero for very short daylight.
  const int m = std::max(1, static_cast<int>(std::ceil(daylightHours - kSubStepRounding)));
  const double h = daylightHours / m;
  const double solarHour = static_cast<double>(stepDate.hour) + timeShift;
  const long month = ValidMonth(stepDate.month);
  step.sineElevation.assign(static_cast<std::size_t>(m), 0.0);
  for (int i = 1; i <= m; ++i) {
    // The time is the middle of sub-step i: the start of the step (its end less its length), plus
    // the night hours before sunrise, plus i - 0.5 parts. With 1 h parts the first one is taken
    // 0.5 h after sunrise.
    const double time = solarHour + min_to_int_end_hours - timeInterval / kMinutesPerHour +
                        dayNight.nightBeforeSunrise + (i - 0.5) * h;
    double azimuth = 0.0, elevationAngle = 0.0;
    GetSunPosition(stepDate.day, month, azimuth, elevationAngle, latitude, longitude, time);
    step.sineElevation[static_cast<std::size_t>(i - 1)] = std::sin(elevationAngle);
  }
  step.subStepHours = h;
  // The middle entry decides for the whole step: index 6 of 12 parts, index 0 of a single one.
  // Written as a negation, the test also counts a NaN as low sun.
  step.sunLow = !(step.sineElevation[static_cast<std::size_t>(m / 2)] > kLowSun);
  // The cosine peaks where its day count reaches 365, which is about 20 December (11 x 30.5 + 10 +
  // 19.5), and is lowest half a year later.
  step.transmissivity =
      set.transmissivityMean +
      set.transmissivityAmplitude *
          std::cos(kTwoPi * ((month - 1) * kDaysPerMonth + kTransmissivityDayOffset + stepDate.day) / kDaysPerYear);
  // A transmissivity of 0 or below has no finite logarithm, so minus infinity is stored for it and
  // a NaN cannot reach the radiation sums.
  step.logTransmissivity = step.transmissivity > 0.0 ? std::log(step.transmissivity) : -HUGE_VAL;
}

// Turns "ssdTemp" from a running sum into a mean. The first daylight step clears the sums,
// CellRadiationOf then adds each step's sunshine, and the first dark step divides by the number of
// daylight steps. Example: 0.2, 0.4 and 0.6 give 1.2 / 3 = 0.4, which the night steps then use. It
// must run before the cells, or the clearing would wipe out the first value.
void verdunstungsmodellklasse::AverageDaylightSunshine() {
  const auto forEachCell = [this](auto f) {
    ForEachCell([&](int row, int col) { f(ssdTemp[row][col]); });
  };
  if (dayNight.dayFraction > kDaylightStep) {
    if (!daylight) {
      forEachCell([](double& s) { s = 0.0; });
      daylight = true;
      daylightCount = 1;
    } else {
      ++daylightCount;
    }
  } else if (daylight) {
    const double count = daylightCount;
    forEachCell([count](double& s) { s = count < 1 ? kNoSunshine : s / count; });
    daylight = false;
  }
}

// ------------------------------------------------------------------- cells

void verdunstungsmodellklasse::PotentialCell(int row, int col, ClampFlags& flags) {
  // One missing meteorological input is enough to drop the cell. Its outputs are then marked as
  // nodata, so no result of an earlier step is left in them.
  if (CellInputsMissing(row, col)) {
    SetCellNodata(row, col);
    return;
  }
  potentialEvaporation[row][col] = realEvaporation[row][col] = snowEvaporation[row][col] = 0.0;
  // This stays 0 when CellRadiationOf returns early for a night step, and the temperature split in
  // PenmanMonteithCell then comes out as 0.
  double relative = 0.0;
  const CellRadiation r = CellRadiationOf(row, col, relative, flags);
  if (method == EvaporationMethod::PenmanMonteith) {
    PenmanMonteithCell(row, col, relative, r, flags);
  } else {
    DailyMethodCell(row, col, r, flags);
  }
}

bool verdunstungsmodellklasse::CellInputsMissing(int row, int col) const {
  for (const Matrix2D* g : meteoInputs) {
    // The negated comparison rejects a NaN as well as nodata and anything below it.
    if (!((*g)[row][col] > nodata_value)) return true;
  }
  return false;
}

void verdunstungsmodellklasse::SetCellNodata(int row, int col) {
  // The loop starts at 0 to include the cell totals. AddPotentialStatistics recognises such a cell
  // by the nodata in the potential evaporation grid.
  for (int k = 0; k <= layerCount; ++k) {
    etp[static_cast<std::size_t>(k)][row][col] = nodata_value;
    eip[static_cast<std::size_t>(k)][row][col] = nodata_value;
  }
  potentialEvaporation[row][col] = realEvaporation[row][col] = nodata_value;
  rgex[row][col] = cloudiness[row][col] = nodata_value;
  snowEvaporation[row][col] = 0.0;
}

verdunstungsmodellklasse::CellRadiation verdunstungsmodellklasse::CellRadiationOf(int row, int col, double& relative,
                                                                                ClampFlags& flags) {
  CellRadiation out;
  if (step.night) {
    rgex[row][col] = 0.0;
    // The mean of the past daylight steps stands in for the sunshine duration, which has no value
    // of its own at night. It is only read here, not added to.
    out.sunshine = ssdTemp[row][col];
    cloudiness[row][col] = kNightCloudiness;
    out.albedo = albedo != nullptr ? (*albedo)[row][col] : 0.0;
    return out;
  }
  const double T = Input(temperature, row, col, kMinTemperature, kMaxTemperature, ClampedInput::Temperature, flags);
  const double radiationBound = kSolarConstant * timeInterval / kMinutesPerHour;
  double R = 0.0;
  if (radiationPresent) {
    // A net radiation input may be negative, so its lower limit mirrors the upper one; global
    // radiation starts at 0.
    R = Input(radiation, row, col, netRadiation ? -radiationBound : 0.0, radiationBound, ClampedInput::Radiation,
              flags);
  }
  double S = 0.0;
  if (sunshinePresent) S = Input(sunshine, row, col, 0.0, 1.0, ClampedInput::Sunshine, flags);
  double G = 0.0;
  // The clear-sky sum G serves to derive whichever of sunshine and radiation is absent. From
  // sunshine comes the relative radiation directly; from measured radiation comes the ratio R / G
  // and from that the sunshine. If the sun is too low and only radiation is given, both stay 0,
  // which avoids dividing by a tiny G.
  if (!(sunshinePresent && radiationPresent) && !step.sunLow) {
    const double p = AirPressureAt(row, col, T, flags);
    for (double s : step.sineElevation) G += evaporation::ClearSkyRadiation(s, step.logTransmissivity, p, step.subStepHours);
    if (sunshinePresent) {
      relative = evaporation::RelativeRadiation(set.a, S);
    } else if (G > 0.0) {
      relative = R / G;
      S = evaporation::SunshineFromRadiation(set.cs, set.x0, relative);
    }
  } else if (sunshinePresent) {
    relative = evaporation::RelativeRadiation(set.a, S);
  }
  const bool corrected = radiationCorrection != nullptr && (*radiationCorrection)[row][col] > nodata_value;
  const double c = corrected ? (*radiationCorrection)[row][col] : 1.0;
  double global = 0.0;
  if (!radiationPresent) {
    // The correction c scales only the part above the diffuse share a[0]. Example: a[0] = 0.2, a
    // relative radiation of 0.7 and c = 1.2 give 0.2 + 1.2 x 0.5 = 0.8 of G. With c = 1 the result
    // is the uncorrected 0.7.
    global = corrected ? G * (set.a[0] + c * (evaporation::RelativeRadiation(set.a, S) - set.a[0])) : G * relative;
  } else {
    // Measured radiation is corrected in proportion to the sunshine. Example: a[0] = 0.2, S = 0.5
    // and c = 1.2 give a factor of 1 + 0.8 x 0.5 x 0.2 = 1.08; without sunshine R is unchanged.
    global = corrected ? R * (1.0 + (1.0 - set.a[0]) * S * (c - 1.0)) : R;
    // The grid now holds the corrected value, which PenmanMonteith reads later. Running the cell
    // twice on the same input would therefore apply the correction twice.
    if (corrected) (*radiation)[row][col] = global;
  }
  // Taken before the limit below, so a net radiation input is not cut by the clear-sky bound.
  out.net = global;
  // Short steps add to the sum that AverageDaylightSunshine divides later; longer ones are not
  // averaged and simply replace the value.
  if (timeInterval < kHalfDayMinutes) {
    ssdTemp[row][col] += S;
  } else {
    ssdTemp[row][col] = S;
  }
  global = std::min(global, step.radiationLimit);
  out.albedo = IsOpenWater(row, col) ? lakeModel.albedoOpenWater : (*albedo)[row][col];
  out.shortwave = (1.0 - out.albedo) * global;
  out.sunshine = S;
  cloudiness[row][col] = evaporation::Cloudiness(relative);
  rgex[row][col] = global;
  return out;
}

void verdunstungsmodellklasse::PenmanMonteithCell(int row, int col, double relative, const CellRadiation& r,
                                                  ClampFlags& flags) {
  double dayT = Input(temperature, row, col, kMinTemperature, kMaxTemperature, ClampedInput::Temperature, flags);
  double nightT =
      Input(nightTemperature, row, col, kMinTemperature, kMaxTemperature, ClampedInput::Temperature, flags);
  if (timeInterval > kHalfDayMinutes) {
    // The daily mean split into a warmer day and a cooler night.
    const double scale = set.elevationScale > 0.0 ? std::exp(-(*elevation)[row][col] / set.elevationScale) : 0.0;
    const double d = scale * relative * step.amplitude;
    // The two shifts add up to d, so the fraction decides only how it is divided. Example: d = 6
    // K, a day fraction of 0.3 and no variability warm the day by 1.8 K and cool the night by 4.2
    // K. The written-back grids hold the split values afterwards.
    dayT += (set.amplitudeFractionDay + step.variability) * d;
    nightT -= (1.0 - set.amplitudeFractionDay - step.variability) * d;
    (*temperature)[row][col] = dayT;
    (*nightTemperature)[row][col] = nightT;
  }
  const double N = step.dayNight.nightFraction;
  const double D = step.dayNight.dayFraction;
  const double u = Input(wind, row, col, 0.0, kMaxWind, ClampedInput::Wind, flags);
  pm::Air air[2];
  pm::Radiation radiationOf[2];
  bool nightComputed = false;
  for (int part = 0; part < 2; ++part) {
    const bool day = part == 1;
    radiationOf[part] = pm::Radiation{day ? D : N, day, r.net, r.shortwave, r.sunshine};
    // A skipped part keeps a default air, so the layer loop below has to skip it by the same test.
    if (radiationOf[part].timeShare < kMinPart) continue;
    // The night is part 0 and comes first, so its air can be reused. This is valid because the
    // other air inputs are the same for both parts.
    if (day && nightComputed && nightT == dayT) {
      air[1] = air[0];  // one temperature for the whole step
    } else {
      air[part] = AirAt(row, col, day ? dayT : nightT, flags);
      nightComputed = !day;
    }
  }
  const PresentLayers present = PresentLayersAt(row, col);
  const int top = present.top, lowest = present.lowest;
  // One canopy serves both parts, since it keeps the net radiation of day and night apart. It must
  // be new for each cell and live through all its layers.
  pm::Canopy canopy;
  double transpiration = 0.0, interception = 0.0, soil = 0.0;
  for (int k = 1; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    etr[i][row][col] = 0.0;
    if (!LayerPresent(k, row, col)) {
      etp[i][row][col] = eip[i][row][col] = 0.0;
      continue;
    }
    pm::Layer layer = LayerAt(k, row, col, lowest);
    // LayerAt sets only the lowest mark. Without the top mark no layer would bring net radiation
    // into the canopy.
    layer.top = k == top;
    const pm::VegetationTerms terms = TermsAt(k, row, col, layer);
    pm::Fluxes sum;
    for (int part = 0; part < 2; ++part) {
      if (radiationOf[part].timeShare < kMinPart) continue;
      const pm::Fluxes f = pm::LayerEvaporation(pmStep, air[part], radiationOf[part], layer, terms, u, canopy);
      sum.transpiration += f.transpiration;
      sum.interception += f.interception;
      sum.soil += f.soil;
    }
    // Added only after both parts, so that a layer's own leaves do not count as leaves above it.
    // Example: LAI 3 and a scale of 10 raise the resistance of the next layer by 30 s/m.
    canopy.leafAbove += layer.lai;
    // The limit applies to the sum of both parts, so a night loss reduces the day's value: 2.0 mm
    // by day and -0.3 mm at night give 1.7 mm, where limiting each part would give 2.0 mm.
    etp[i][row][col] = std::max(0.0, sum.transpiration);
    eip[i][row][col] = std::max(0.0, sum.interception);
    transpiration += etp[i][row][col];
    interception += eip[i][row][col];
    soil += sum.soil;
  }
  potentialEvaporation[row][col] = soil;
  // Soil evaporation enters the cell total but none of the layer grids, so the total can exceed
  // the sum of the layers.
  etp[0][row][col] = transpiration + soil;
  eip[0][row][col] = interception;
  etr[0][row][col] = 0.0;
}

void verdunstungsmodellklasse::DailyMethodCell(int row, int col, const CellRadiation& r, ClampFlags& flags) {
  const double T = Input(temperature, row, col, kMinTemperature, kMaxTemperature, ClampedInput::Temperature, flags);
  // A method without a case below keeps the value already in the grid, limited to 0 or more.
  double value = etp[0][row][col];
  switch (method) {
    case EvaporationMethod::Hamon:
      value = evaporation::HamonEvaporation(T, step.pec, step.dayNight.dayFraction);
      break;
    case EvaporationMethod::Wendling:
      value = evaporation::WendlingEvaporation(rgex[row][col], r.albedo, set.fk, T);
      break;
    case EvaporationMethod::Haude: {
      double dryness = 0.0;
      if (humidityPresent) {
        dryness = 1.0 - Humidity(row, col, flags);
      } else {
        const double x = VapourPressureOf(row, col, T, flags) / HaudeSaturationVaporPressure(T);
        // The dryness is one minus the relative humidity, held within 0 to 1. Example: 8 hPa
        // against a saturation of 20 hPa gives 0.6. A vapour pressure above Haude's saturation
        // value gives 0, hence no evaporation.
        dryness = x < 0.0 ? 1.0 : x <= 1.0 ? 1.0 - x : 0.0;
      }
      value = evaporation::HaudeEvaporation(T, step.fh, dryness);
      break;
    }
    default:
      break;
  }
  value = std::max(0.0, value);
  // These methods do not distinguish layers: layer 1 and the cell total receive the same value,
  // for transpiration and interception alike.
  etp[0][row][col] = eip[0][row][col] = etp[1][row][col] = eip[1][row][col] = value;
  etr[0][row][col] = etr[1][row][col] = 0.0;
}

// ------------------------------------------------------------- cell inputs

double verdunstungsmodellklasse::Input(const Matrix2D* grid, int row, int col, double low, double high,
                                       ClampedInput kind, ClampFlags& flags) const {
  const double v = (*grid)[row][col];
  // A NaN fails this test too; it is flagged and comes back as the upper limit.
  if (v >= low && v <= high) return v;
  flags.bits |= static_cast<unsigned>(kind);
  return v < low ? low : high;
}

double verdunstungsmodellklasse::Humidity(int row, int col, ClampFlags& flags) const {
  return Input(humidity, row, col, 0.0, 1.0, ClampedInput::Humidity, flags);
}

penman_monteith::Air verdunstungsmodellklasse::AirAt(int row, int col, double T, ClampFlags& flags) const {
  const double es = zentrova::SaturationVaporPressure(T);
  // A measured vapour pressure is the same for day and night, while one derived from humidity
  // follows the part's temperature. Example: humidity 0.7 and a saturation of 20 hPa give 14 hPa
  // and a deficit of 6 hPa.
  const double e = vapourPressurePresent
                       ? Input(vapourPressure, row, col, 0.0, kMaxVapourPressure, ClampedInput::VapourPressure, flags)
                       : Humidity(row, col, flags) * es;
  return pm::AirOf(T, AirPressureAt(row, col, T, flags), e, es);
}

verdunstungsmodellklasse::PresentLayers verdunstungsmodellklasse::PresentLayersAt(int row, int col) const {
  // Layer numbers start at 1, so a top or lowest layer of 0 means that the cell has no present
  // layer. Gaps between present layers are allowed.
  PresentLayers p;
  for (int k = 1; k <= layerCount; ++k) {
    if (!LayerPresent(k, row, col)) continue;
    if (p.top == 0) p.top = k;
    p.lowest = k;
  }
  return p;
}

double verdunstungsmodellklasse::VapourPressureOf(int row, int col, double T, ClampFlags& flags) const {
  if (vapourPressurePresent) {
    return Input(vapourPressure, row, col, 0.0, kMaxVapourPressure, ClampedInput::VapourPressure, flags);
  }
  return Humidity(row, col, flags) * zentrova::SaturationVaporPressure(T);
}

double verdunstungsmodellklasse::AirPressureAt(int row, int col, double T, ClampFlags& flags) const {
  if (airPressurePresent) {
    return Input(airPressure, row, col, kMinAirPressure, kMaxAirPressure, ClampedInput::AirPressure, flags);
  }
  return BarometricAirPressure((*elevation)[row][col], T);
}

bool verdunstungsmodellklasse::IsOpenWater(int row, int col) const {
  // The first condition guards the lake grids, which are touched only with lakes on. A lake cell
  // without ponded water is treated as land.
  return lakeModel.LakesOn() && IsLakeCell((*lakeModel.lakeCodes)[row][col], nodata_value) &&
         (*lakeModel.ponding)[row][col] > 0.0;
}

penman_monteith::Layer verdunstungsmodellklasse::LayerAt(int k, int row, int col, int lowest) const {
  pm::Layer l = VegetationLayerAt(k, row, col);
  l.lowest = k == lowest;
  l.soilResistance = std::max(0.0, (*soilEvaporationResistance)[row][col]);
  // Water replaces only the lowest present layer; layers above keep their vegetation. Zero leaf
  // area and cover make its absorbed share and surface resistance 0, so LayerEvaporation gives it
  // all the radiation left.
  if (l.lowest && IsOpenWater(row, col)) {
    l.openWater = true;
    l.lai = l.coverage = l.canopyResistance = 0.0;
    l.roughness = lakeModel.z0OpenWater;
  }
  return l;
}

penman_monteith::Layer verdunstungsmodellklasse::VegetationLayerAt(int k, int row, int col) const {
  const LayerInputs& in = layers[static_cast<std::size_t>(k)];
  pm::Layer l;
  l.lai = std::max(0.0, (*in.lai)[row][col]);
  l.coverage = std::clamp((*in.coverage)[row][col], 0.0, 1.0);
  // This one needs no lower limit, because SurfaceResistance handles values of 0 and below itself.
  // The interception resistance goes straight into a denominator and is therefore limited.
  l.canopyResistance = (*in.canopyResistance)[row][col];
  l.interceptionResistance = std::max(0.0, (*in.interceptionResistance)[row][col]);
  l.roughness = (*in.roughness)[row][col];
  if (layerCount > 1) {
    const double position = (*layers[0].landuse)[row][col];
    // The range is tested before the conversion to an index, since converting a value such as a
    // negative nodata to an unsigned type is undefined. Cells outside the table keep the default
    // extinction and leaf area scale.
    if (position >= 1.0 && position < static_cast<double>(multilayerTable->size())) {
      const multilayer_landuse_class& m = (*multilayerTable)[static_cast<std::size_t>(position)];
      l.extinction = m.k_extinct;
      l.laiScale = m.LAI_scale;
    }
  }
  return l;
}

// The vegetation parameter grids change at the step that ends a day (and
// are read as they stand at the start), a dated standard grid among them
// at the step it is reloaded: the terms that follow from them alone are
// made then, for every active cell and layer.
void verdunstungsmodellklasse::UpdateVegetationTerms(const ModelDate& date) {
  const long changes = VegetationInputChanges();
  // The stored terms are kept only if they exist, the step does not end a day and no input grid
  // has changed. Dropping one of these tests would leave the cells with outdated vegetation.
  if (!vegetationTerms.empty() && !EndsDay(date.hour, min_to_int_end_hours) && changes == vegetationInputChanges) {
    return;
  }
  vegetationInputChanges = changes;
  if (vegetationTerms.empty()) vegetationTerms.assign(static_cast<std::size_t>(layerCount) + 1, VegetationTermGrids{});
  for (int k = 1; k <= layerCount; ++k) {
    VegetationTermGrids& g = vegetationTerms[static_cast<std::size_t>(k)];
    // Grids are created once, before the cell loop writes to them, and reused at later updates.
    if (g.share.empty()) g = VegetationTermGrids{Matrix2D(nrows, ncols), Matrix2D(nrows, ncols), Matrix2D(nrows, ncols)};
  }
  ForEachCell([this](int row, int col) {
    for (int k = 1; k <= layerCount; ++k) {
      VegetationTermGrids& g = vegetationTerms[static_cast<std::size_t>(k)];
      // The layer is taken without the open-water replacement, so these terms always describe the
      // vegetation; TermsAt deals with water separately.
      const pm::VegetationTerms t = pm::TermsOf(VegetationLayerAt(k, row, col));
      g.share[row][col] = t.share;
      g.daySurfaceResistance[row][col] = t.daySurfaceResistance;
      g.roughness[row][col] = t.roughness;
    }
  });
}

long verdunstungsmodellklasse::VegetationInputChanges() const {
  long sum = 0;
  // One sum stands for all vegetation grids: as long as the counters only grow, a change in any of
  // them alters it.
  for (int index : vegetationInputs) sum += (*gridMemory)[index].valueChanges;
  return sum;
}

penman_monteith::VegetationTerms verdunstungsmodellklasse::TermsAt(int k, int row, int col,
                                                                  const penman_monteith::Layer& layer) const {
  if (layer.openWater) return pm::TermsOf(layer);  // open water changes with the water on the lake
  const VegetationTermGrids& g = vegetationTerms[static_cast<std::size_t>(k)];
  return pm::VegetationTerms{g.share[row][col], g.daySurfaceResistance[row][col], g.roughness[row][col]};
}

penman_monteith::Fluxes verdunstungsmodellklasse::PenmanMonteith(int k, int row, int col, bool day, double T,
                                                                 double timeShare, penman_monteith::Canopy& canopy,
                                                                 double sunshineValue, double shortwave) {
  // These flags are dropped on return, so inputs limited in this call cause no warning.
  ClampFlags flags;
  const PresentLayers present = PresentLayersAt(row, col);
  // Gives a single layer and part the same treatment as PenmanMonteithCell, but computes the
  // vegetation terms afresh. The caller must go through the layers from the top with one canopy
  // and add each leaf area to it, because nothing here does so.
  pm::Layer layer = LayerAt(k, row, col, present.lowest);
  layer.top = k == present.top;
  const pm::Air air = AirAt(row, col, T, flags);
  const double net = radiation != nullptr ? (*radiation)[row][col] : 0.0;
  const pm::Radiation r{timeShare, day, net, shortwave, sunshineValue};
  return pm::LayerEvaporation(pmStep, air, r, layer, pm::TermsOf(layer),
                              Input(wind, row, col, 0.0, kMaxWind, ClampedInput::Wind, flags), canopy);
}

void verdunstungsmodellklasse::WarnClamped(unsigned bits) {
  static constexpr struct {
    ClampedInput kind;
    const char* what;
  } kInputs[] = {{ClampedInput::Temperature, "temperature"},     {ClampedInput::Wind, "wind speed"},
                 {ClampedInput::Humidity, "relative air humidity"}, {ClampedInput::VapourPressure, "vapour pressure"},
                 {ClampedInput::AirPressure, "air pressure"},      {ClampedInput::Radiation, "radiation"},
                 {ClampedInput::Sunshine, "relative sunshine duration"}};
  for (const auto& input : kInputs) {
    const unsigned bit = static_cast<unsigned>(input.kind);
    // The bits in "warnedInputs" outlast the step, so each kind of input is reported once, at its
    // first occurrence, however many cells or steps follow.
    if ((bits & bit) == 0 || (warnedInputs & bit) != 0) continue;
    warnedInputs |= bit;
    *log << "WARNING: " << name << ": values of the " << input.what
         << " outside their physical range were limited to it (first in the step of " << stepDate.day << "."
         << stepDate.month << "." << stepDate.year << " " << stepDate.hour << " h)" << "[end-entry]";
  }
}

// -------------------------------------------------------------- statistics

void verdunstungsmodellklasse::AddPotentialStatistics(int row, int col, int zone) {
  // The exact comparison works because SetCellNodata stored this very value.
  if (potentialEvaporation[row][col] == nodata_value) return;
  const auto add = [&](const std::unique_ptr<zonalstatistic>& s, double value) {
    s->AddCellValue(row, col, zone, value, 1.0);
  };
  for (int k = 1; method == EvaporationMethod::PenmanMonteith && k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    const bool present = LayerPresent(k, row, col);
    // An absent layer enters with 0 instead of being left out, so the cell still counts in the
    // zone's statistics.
    add(etpStatistics[i], present ? etp[i][row][col] : 0.0);
    add(eipStatistics[i], present ? eip[i][row][col] : 0.0);
  }
  add(etpStatistics[0], etp[0][row][col]);
  add(eipStatistics[0], eip[0][row][col]);
  add(evaporationStatistics, potentialEvaporation[row][col]);
  add(rgexStatistics, rgex[row][col]);
  add(cloudinessStatistics, cloudiness[row][col]);
}

void verdunstungsmodellklasse::EndPotentialStatistics(const ModelDate& date) {
  for (int k = 0; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // Each BeginStep of PrepareStep is closed here, even when no statistics are on and the cell
    // loop was skipped.
    etpStatistics[i]->EndStep(date.year, date.month, date.day, date.hour);
    eipStatistics[i]->EndStep(date.year, date.month, date.day, date.hour);
    UpdateGridOutput(etpIndex[i], 1);
    UpdateGridOutput(eipIndex[i], 1);
  }
  evaporationStatistics->EndStep(date.year, date.month, date.day, date.hour);
  UpdateGridOutput(potentialEvaporationIndex, 1);
  rgexStatistics->EndStep(date.year, date.month, date.day, date.hour);
  cloudinessStatistics->EndStep(date.year, date.month, date.day, date.hour);
}

}  // namespace zentrova
