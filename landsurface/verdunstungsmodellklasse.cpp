// Construction of the evapotranspiration submodel: the section
// "[evapotranspiration]", the checks of method, step and coefficients, the
// input grids, the model's own grids and statistics files.
#include "landsurface/verdunstungsmodellklasse.h"

#include <cmath>
#include <sstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "core/units.h"
#include "core/vapour_pressure.h"
#include "core/zonalstatistic.h"
#include "landparams/multilayer_landuse_class.h"
#include "landsurface/layer_names.h"

namespace zentrova {
namespace {

constexpr int kMonths = 12;
// Bounds of a[0], which the constructor hands on as the diffuse fraction of the Penman/Monteith
// step; both bounds are themselves allowed.
constexpr double kMinDiffuseFraction = 0.05;
constexpr double kMaxDiffuseFraction = 0.5;
// Allowed distance of the sum a0..a3 from 1: a sum of 1.005 passes, 1.02 ends the run.
constexpr double kCoefficientSumTolerance = 0.01;
constexpr int kStatisticsPrecision = 5;
constexpr int kRadiationPrecision = 2;
constexpr double kSunshineStart = 0.5;  // "SSDTemp" before the first day
constexpr std::size_t kShortestCloudinessLine = 3;  // characters, line end included

const char* const kErrorHead = "FATAL: \n---------------------- error in evapotranspiration model ------------------- \n";
const char* const kErrorFoot = "\n\n-----------------------------------------------------------------------\n";

// Supplies the method part of the potential transpiration titles. ReadSection has rejected codes
// outside 1..4 before the statistics files are made, so the default is not reached on that path.
const char* MethodTitle(int method) {
  switch (method) {
    case 1: return "(Penman/Monteith)_";
    case 2: return "(HAMON)_";
    case 3: return "(WENDLING)_";
    case 4: return "(HAUDE)_";
    default: return "(unknown_method)_";
  }
}

}  // namespace

// The steps depend on each other: the section gives the method that selects the input grids, and
// it gives the names under which grids and statistics files are created. The try block spans the
// base class constructor too, so a failure there also ends in the handler below.
verdunstungsmodellklasse::verdunstungsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : teilmodellklasse(settings, "evapotranspiration", 1, true) {
  errorCode = 0;
  // A submodel that is switched off stops here with no section read and no grids linked, which is
  // why the link and set methods further down test Off() as well.
  if (Off()) return;
  *log << "file " << "etpetr" << ", compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  // Must be known before ReadSection, whose method check depends on it. The count comes from entry
  // 1 of the table; without such an entry the vegetation has one layer.
  layerCount = multilayerTable != nullptr && multilayerTable->size() > 1 ? (*multilayerTable)[1].LayerCount : 1;
  // The first entry of OutputList is left out of the zone codes, so the list must not be empty.
  // CreateStatistics opens its files through this context.
  statisticsContext = StatisticsContext{log,     CellAreaGrid, nrows, ncols, zoneTable, DefaultOutputDirectory,
                                        std::vector<int>(OutputList.begin() + 1, OutputList.end()),
                                        statisticsRegistry, name};
  ReadSection();
  CheckCoefficients();
  CloseControlFile();
  LinkInputGrids();
  CreateGrids();
  CreateStatistics();
  // An index of 0 means that the grid was not found. "GlacierizedCells" wins over "ice_firn" when
  // both exist.
  if (const int g = FindGridIndex("GlacierizedCells"); g > 0) {
    glacier = (*gridMemory)[g].grid;
  } else if (const int ice = FindGridIndex("ice_firn"); ice > 0) {
    glacier = (*gridMemory)[ice].grid;
  }
  // Filled last, because a[0] has then passed its range check and netRadiation has been set by
  // LinkInputGrids.
  pmStep.intervalMinutes = timeInterval;
  pmStep.diffuseFraction = set.a[0];
  pmStep.netRadiationInput = netRadiation;
} catch (...) {
  // Uses settings.log and not the member log, because members may no longer be accessed in the
  // handler of a constructor. The failure is turned into a code, stored for the caller and thrown
  // on as an int.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the evapotranspiration model");
  throw errorCode;
}

// ------------------------------------------------------------- the section

void verdunstungsmodellklasse::ReadSection() {
  // The section is read by position, so the order of the calls below is the layout of the control
  // file. Moving, adding or dropping one shifts the meaning of the values after it.
  ReadControlValue(controlFile, set.method, "Methode fuer ");
  // The range is checked before the cast below, so method holds one of the named enumerators
  // afterwards.
  if (set.method < static_cast<int>(EvaporationMethod::PenmanMonteith) ||
      set.method > static_cast<int>(EvaporationMethod::Haude)) {
    InvalidControlValue(sectionbuffer, "method",
                        "must be 1 (Penman/Monteith), 2 (HAMON), 3 (WENDLING) or 4 (HAUDE) (read: " +
                            std::to_string(set.method) + ")");
  }
  method = static_cast<EvaporationMethod>(set.method);
  // Checked at once, so an unsuitable combination ends the run before the remaining values are
  // read.
  CheckMethodAndStep();
  // The PEC and fh values, like the coast factor after them, are read whatever the method is,
  // since their places in the section are fixed.
  ReadMonthlyValues(set.PEC, "PEC-parameter for \nHAMON-evaporation", "PEC");
  ReadMonthlyValues(set.fh, "fh-parameter for \nHAUDE-evaporation", "fh");
  ReadControlValue(controlFile, set.fk, "fk - Coastfactor (WENDLING) for");
  ReadControlValue(controlFile, set.etpGrid, "Name of the ETP-Grids for ");
  ReadControlValue(controlFile, set.etpWrite, "Writegrid ETP for ");
  ReadControlValuePair(controlFile, set.etpStat, set.etpStatCode, "Name of ETP-stat.file for ");
  ReadControlValue(controlFile, set.etrGrid, "Name of the ETR-Grids for ");
  ReadControlValue(controlFile, set.etrWrite, "Writegrid ETR for    ");
  ReadControlValuePair(controlFile, set.etrStat, set.etrStatCode, "Name of the ETR-stat.file for ");
  ReadControlValue(controlFile, set.evaporationGrid, "Name of the evaporation_potential-grid for ");
  ReadControlValue(controlFile, set.evaporationWrite, "Writegrid EVAP for    ");
  ReadControlValuePair(controlFile, set.evaporationStat, set.evaporationStatCode,
                       "Name of the evaporation_potential-stat.files for ");
  ReadControlValue(controlFile, set.realEvaporationGrid, "Name of the evaporation_real grid for ");
  ReadControlValue(controlFile, set.realEvaporationWrite, "Writegrid evaporation real for    ");
  ReadControlValuePair(controlFile, set.realEvaporationStat, set.realEvaporationStatCode,
                       "Name of the evaporation_real-stat.files for ");
  ReadControlValue(controlFile, set.snowEvaporationGrid, "Name of the snow evaporation grid for ");
  ReadControlValue(controlFile, set.snowEvaporationWrite, "Writegrid snow evaporation for    ");
  ReadControlValuePair(controlFile, set.snowEvaporationStat, set.snowEvaporationStatCode,
                       "Name of the evaporation_real-stat.files for ");
  ReadControlValue(controlFile, set.eipGrid, "Name of the EIP-Grids for ");
  ReadControlValue(controlFile, set.eipWrite, "Writegrid ETP for ");
  ReadControlValuePair(controlFile, set.eipStat, set.eipStatCode, "Name of EIP-stat.file for ");
  ReadControlValuePair(controlFile, set.rgexStat, set.rgexStatCode, "Name of the RGEX-stat.file for ");
  ReadNumbers(set.a.data(), 4, "coefficients a0..a3 of the relative global radiation for ");
  ReadNumbers(set.cs.data(), 4, "coefficients CS0..CS3 of the relative sunshine duration for ");
  double transmissivity[2] = {0.0, 0.0};
  // Read as a pair into a local array, because ReadNumbers needs consecutive elements and the two
  // settings are separate fields.
  ReadNumbers(transmissivity, 2, "transmissivity mean and amplitude for ");
  set.transmissivityMean = transmissivity[0];
  set.transmissivityAmplitude = transmissivity[1];
  ReadNumbers(&set.elevationScale, 1, "elevation scale of the temperature amplitude for ");
  // Fills the elements 1 to 12, so the month number is the index.
  ReadNumbers(&set.A[1], kMonths, "monthly temperature amplitudes for ");
  // December is repeated before January and January after December, so that month - 1 and month +
  // 1 are valid indices for every month.
  set.A[0] = set.A[12];
  set.A[13] = set.A[1];
  double fraction[2] = {0.0, 0.0};
  // Calls ScanNumbers directly, because a failure here has its own message and exit code.
  if (!ScanNumbers(fraction, 2)) {
    *log << "FATAL: error reading fraction for temperature amplitude for day/night\n"
         << "or the annual variability\n" << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  // The range 0..1 of the day fraction is not tested until CheckCoefficients, which also derives
  // the night fraction from it.
  set.amplitudeFractionDay = fraction[0];
  set.annualVariability = fraction[1];
  // Has to stay the last read: the line is optional, and the call consumes a line whatever it
  // contains.
  ReadCloudinessLine();
}

// Relies on layerCount and on the method just read. Penman/Monteith, method 1, passes both tests
// with any number of layers and any step length.
void verdunstungsmodellklasse::CheckMethodAndStep() {
  if (set.method > 1 && layerCount > 1) {
    *log << kErrorHead
         << "\nModelling evapotranspiration after HAMON, WENDLING or HAUDE is only possible\nfor unlayered "
            "Vegetation. Actual parameters: method: "
         << set.method << ", number of layers: " << layerCount << kErrorFoot << "[end-entry]";
    throw exit_code::kEvaporationMethod;
  }
  // A step of 1440 minutes is accepted for the methods 2 to 4, one of 60 minutes ends the run.
  if (set.method > 1 && timeInterval < kMinutesPerDay) {
    *log << kErrorHead
         << "\nModelling evapotranspiration after HAMON, WENDLING or HAUDE is only possible\nfor daily time steps "
            "or larger. The actual time step is less than 1440 min.\nactual parameters: method: "
         << set.method << ", timestep: " << timeInterval << " minutes" << kErrorFoot << "[end-entry]";
    throw exit_code::kEvaporationMethod;
  }
}

namespace {

// The next word of the stream as a number; a word that is none stays unread.
bool ScanNumber(ControlFileStream& in, double& value) {
  // The position is kept before reading, so that a word that is no number can be given back and
  // the caller can read it again for its message.
  const std::size_t at = in.Tell();
  std::string word;
  if (in.ReadWord(word) && ParseDouble(word, value)) return true;
  in.Seek(at);
  return false;
}

}  // namespace

// Fills the months 1 to 12 and then the two border entries. The rest of the line is not skipped,
// so the next read begins right after the twelfth number.
void verdunstungsmodellklasse::ReadMonthlyValues(std::array<double, 14>& values, const std::string& what,
                                                 const std::string& label) {
  // All months are read before one is checked, so a missing value is reported ahead of a negative
  // one, each with its own exit code.
  for (int month = 1; month <= kMonths; ++month) {
    if (ScanNumber(controlFile, values[static_cast<std::size_t>(month)])) continue;
    *log << kErrorHead << "there have to be 12 (monthly) values for the " << what << " in the control file."
         << kErrorFoot << "[end-entry]";
    throw exit_code::kMonthlyValues;
  }
  // Factors of a potential evaporation, which is never negative.
  for (int month = 1; month <= kMonths; ++month) {
    CheckControlValue(values[static_cast<std::size_t>(month)], kNotNegative, sectionbuffer,
                      label + " of month " + std::to_string(month), exit_code::kEvaporationCoefficients);
  }
  // The same wrap around the year as for the temperature amplitudes, made after the checks so that
  // the copies are checked values.
  values[0] = values[12];
  values[13] = values[1];
}

// On success the rest of the line is dropped, so a remark after the numbers does no harm. On
// failure the numbers before the faulty word are already stored, and that word is still unread.
bool verdunstungsmodellklasse::ScanNumbers(double* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ScanNumber(controlFile, values[i])) return false;
  }
  ReadRestOfLine(controlFile);
  return true;
}

// After a failure the faulty word is next in the stream; it is read once more to be named in the
// message. At the end of the file there is no word to name.
void verdunstungsmodellklasse::ReadNumbers(double* values, int count, const std::string& label) {
  if (ScanNumbers(values, count)) return;
  std::string word;
  controlFile.ReadWord(word);
  ValueReadFailed(label, word);
}

// The defaults are set first, so each early return leaves a file name and a code behind. A missing
// or blank line is therefore no error.
void verdunstungsmodellklasse::ReadCloudinessLine() {
  set.cloudinessStat = "cloudiness";
  set.cloudinessStatCode = 0;
  std::string line;
  // One is added for the line end: a line of one character counts as 2 and is ignored, one of two
  // characters counts as 3 and is used.
  if (!controlFile.ReadLine(line) || line.size() + 1 < kShortestCloudinessLine) return;
  std::istringstream words(line);
  std::string fileName, code;
  if (!(words >> fileName)) return;
  set.cloudinessStat = fileName;
  // Without a second word the code stays 0.
  if (words >> code) ParseInt(code, set.cloudinessStatCode);
}

// Besides checking, this sets amplitudeFractionNight and x0, which have no derived value before it
// has run. The first violated rule ends the run, so the later ones are not reported.
void verdunstungsmodellklasse::CheckCoefficients() {
  if (set.amplitudeFractionDay < 0.0 || set.amplitudeFractionDay > 1.0) {
    *log << "FATAL: \n---------------------------- error in control file --------------------\n\n"
         << "The splitting of the temperature amplitude between day and night\nhas to be done in a way that the "
            "fraction for the bright day is between 0..1\nread: amplitude_fraction_day: "
         << set.amplitudeFractionDay << kErrorFoot << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  // The two fractions add up to 1: a day fraction of 0.65 leaves 0.35 for the night.
  set.amplitudeFractionNight = 1.0 - set.amplitudeFractionDay;
  const evaporation::Cubic& a = set.a;
  if (a[0] < kMinDiffuseFraction || a[0] > kMaxDiffuseFraction) {
    *log << "FATAL: fraction of diffuse radiation is too " << (a[0] < kMinDiffuseFraction ? "small" : "large")
         << ": " << a[0] << " (should be 0.05 ... 0.5)\n" << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  // The sum of its coefficients is the value a cubic takes at 1, so this check ties the relative
  // global radiation there to 1 within the tolerance.
  const double sum = a[0] + a[1] + a[2] + a[3];
  if (std::fabs(sum - 1.0) > kCoefficientSumTolerance) {
    *log << "FATAL: die Koeffizienten fuer die Modellierung der Globalstrahlung muessen in ihrer Summe 1 ergeben\n"
         << " derzeitige Summe: " << a[0] << " + " << a[1] << " + " << a[2] << " + " << a[3] << " = " << sum
         << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  // The result carries either a fault or the limit x0. Both faults end the run below, so x0 is
  // stored only for usable coefficients.
  const evaporation::SunshineLimit limit = evaporation::SunshineLowerLimit(set.cs);
  const evaporation::Cubic& cs = set.cs;
  if (limit.fault == evaporation::SunshineLimitFault::NotEvenLinear) {
    *log << "FATAL: The coefficients for sunshine duration modelling are wrong!\nThere must be at minimum a linear "
            "relationship\nbetween radiation and sunshine duration\nCS[0]="
         << cs[0] << ", CS[1]=" << cs[1] << ", CS[2]=" << cs[2] << ", CS[3]=" << cs[3] << "\n\n" << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  if (limit.fault == evaporation::SunshineLimitFault::NoRootInRange) {
    *log << "FATAL: \n----------------------------!! Error !! -----------------------\nThe coefficients for sunshine "
            "duration modelling are wrong!\nNo null point (root) was found between 0 and 1!\nCS[0]="
         << cs[0] << ", CS[1]=" << cs[1] << ", CS[2]=" << cs[2] << ", CS[3]=" << cs[3]
         << "\n\nuse e.g.: CS[0]=0.072, CS[1]=-0.808, CS[2]=1.749, CS[3]=-0.239\n"
            "----------------------------------------------------------------"
         << "[end-entry]";
    throw exit_code::kEvaporationCoefficients;
  }
  set.x0 = limit.x0;
}

// ------------------------------------------------------------ input grids

void verdunstungsmodellklasse::LinkInputGrids() {
  // Works in two stages: first it finds out which of the alternative inputs exist and stops if
  // none of a required group does, then it fetches the pointers of those that were found.
  const bool penman = method == EvaporationMethod::PenmanMonteith;
  const bool haude = method == EvaporationMethod::Haude;
  const bool usesRadiation = penman || method == EvaporationMethod::Wendling;
  // HAUDE works with the grids whose names end in 14, for the temperature below as well; the other
  // methods take the plain names.
  const std::string humidityName = haude ? "air_humidity_14" : "air_humidity";
  const std::string vapourName = haude ? "vapor_pressure_14" : "vapor_pressure";
  if (penman) airPressurePresent = FindGridIndex("air_pressure") > 0;
  // HAMON and WENDLING do not look for humidity or vapour pressure, so these two flags are left as
  // they were.
  if (penman || haude) {
    humidityPresent = FindGridIndex(humidityName) > 0;
    vapourPressurePresent = FindGridIndex(vapourName) > 0;
  }
  if (usesRadiation) {
    // Net radiation takes precedence when both radiation grids exist. The flag also decides which
    // grid is linked below and tells the Penman/Monteith step what kind of radiation it gets.
    netRadiation = FindGridIndex("net_radiation") > 0;
    radiationPresent = netRadiation || FindGridIndex("global_radiation") > 0;
    sunshinePresent = FindGridIndex("sunshine_duration") > 0;
    // One of the three inputs is enough. Sunshine and radiation may also both be present, and then
    // both are linked.
    if (!sunshinePresent && !radiationPresent) {
      *log << "FATAL: --------------------------- ERROR ----------------------------------------\n"
           << "Evapotranspiration requires at least one of the following entities\n"
           << "erlative sunshine duration (SSD, in 1/1)  or global radiation  (RG, in Wh/m^2).\n"
           << "or net radiation (RN, in Wh/m^2) (either RG or RN!)\n"
           << "-------------------------------------------------------------------\n" << "[end-entry]";
      throw exit_code::kEvaporationInputs;
    }
  }
  // Vapour pressure or humidity alone will do; the run ends only if both are absent.
  if ((penman || haude) && !vapourPressurePresent && !humidityPresent) {
    *log << "FATAL: ---------------------------- ERROR ---------------------------------------\n"
         << "Evapotranspiration requires at least one of the following entities\n"
         << "vapor pressure (e, in mbar) or relative air humidity (RLF, in 1/1).\n"
         << "-------------------------------------------------------------------\n" << "[end-entry]";
    throw exit_code::kEvaporationInputs;
  }

  const auto grid = [this](int index) { return (*gridMemory)[index].grid; };
  temperature = grid(haude ? GetGridIndex("temperature_14") : GetGridIndex3("corr_temperature", "temperature", ""));
  // Taken by its fixed entry number and not by name, so entry 2 of the grid memory must stay
  // reserved for it.
  elevation = grid(2);
  // Has to run before the list of meteorological inputs is built below, because it links the wind
  // grid that goes into the list.
  LinkLayerGrids();
  if (usesRadiation) albedo = grid(GetGridIndex("albedo"));
  // A separate night grid is used by Penman/Monteith for steps longer than half a day: 1440
  // minutes need it, 720 do not. Otherwise the pointer is the same as temperature.
  nightTemperature = penman && timeInterval > kMinutesPerDay / 2.0 ? grid(GetGridIndex("temperature_night"))
                                                                   : temperature;
  if (radiationPresent) radiation = grid(GetGridIndex(netRadiation ? "net_radiation" : "global_radiation"));
  if (sunshinePresent) sunshine = grid(GetGridIndex("sunshine_duration"));
  if (vapourPressurePresent) vapourPressure = grid(GetGridIndex(vapourName));
  if (humidityPresent) humidity = grid(GetGridIndex(humidityName));
  if (airPressurePresent) airPressure = grid(GetGridIndex("air_pressure"));
  // The casts give the list one element type, as the pointers differ in constness. Inputs that
  // were not linked are null and are skipped; without a night grid the temperature grid appears
  // twice.
  for (const Matrix2D* g : {static_cast<const Matrix2D*>(temperature), static_cast<const Matrix2D*>(nightTemperature),
                            wind, humidity, vapourPressure, airPressure, static_cast<const Matrix2D*>(radiation),
                            sunshine, albedo}) {
    if (g != nullptr) meteoInputs.push_back(g);
  }
}

// Links the grids per vegetation layer. Layers are numbered from 1, and entry 0 holds the land use
// that selects the multilayer type when there is more than one layer.
void verdunstungsmodellklasse::LinkLayerGrids() {
  const auto grid = [this](const std::string& stem, int k) {
    return (*gridMemory)[GetGridIndex(LayerGridName(stem, k))].grid;
  };
  // A grid the vegetation terms of Penman-Monteith derive from.
  const auto termInput = [this](const std::string& name) {
    const int index = GetGridIndex(name);
    // Keeps the index of the grid and not its pointer, so that the grid's entry in the memory can
    // be looked up again.
    vegetationInputs.push_back(index);
    return (*gridMemory)[index].grid;
  };
  layers.assign(static_cast<std::size_t>(layerCount) + 1, LayerInputs{});
  // The land use selects the type of a multilayer land use (its extinction coefficient).
  if (layerCount > 1) layers[0].landuse = termInput("landuse");
  for (int k = 1; k <= layerCount; ++k) layers[static_cast<std::size_t>(k)].landuse = grid("landuse", k);
  // HAMON, WENDLING and HAUDE need no more than the land use, so the grids below are not required
  // for them.
  if (method != EvaporationMethod::PenmanMonteith) return;
  wind = (*gridMemory)[GetGridIndex("wind_speed")].grid;
  for (int k = 1; k <= layerCount; ++k) {
    LayerInputs& l = layers[static_cast<std::size_t>(k)];
    l.lai = termInput(LayerGridName("leaf_area_index", k));
    grid("root_depth", k);  // required with the layer, not used here
    l.coverage = termInput(LayerGridName("vegetation_coverage_degree", k));
    l.canopyResistance = termInput(LayerGridName("SurfaceCanopyResistance", k));
    // Fetched without termInput, so this grid is not listed among the inputs of the vegetation
    // terms; neither is the soil evaporation resistance below.
    l.interceptionResistance = grid("SurfaceIntercepResistance", k);
    l.roughness = termInput(LayerGridName("RoughnessLength", k));
  }
  soilEvaporationResistance = (*gridMemory)[GetGridIndex("SurfaceEvaporationResistance")].grid;
}

// -------------------------------------------------------------- own grids

int verdunstungsmodellklasse::NextFreeEntry(int from, const std::string& message) {
  // Entry 0 is never handed out, so 0 serves as the sign that no entry from the given one onwards
  // is free.
  const int index = gridMemory->FirstFreeEntry(from);
  if (index == 0) {
    *log << message << "[end-entry]";
    throw exit_code::kNoFreeGrid;
  }
  return index;
}

// Creates the model's own grids and enters them in the grid memory under their internal names.
// With one layer this takes 12 entries, with three layers 18: three for each index from 0 to
// layerCount and six single grids.
void verdunstungsmodellklasse::CreateGrids() {
  const auto fresh = [this](Matrix2D& g, double initial) {
    g = Matrix2D(nrows, ncols);
    const Matrix2D& reference = *ReferenceGrid();
    // Rows and columns count from 1. Cells that are nodata in the reference grid are nodata here
    // too, the others get the start value.
    for (int r = 1; r <= nrows; ++r) {
      for (int c = 1; c <= ncols; ++c) g[r][c] = reference[r][c] == nodata_value ? nodata_value : initial;
    }
  };
  const std::size_t layerGrids = static_cast<std::size_t>(layerCount) + 1;
  // The vectors get their final size before an element is registered, because registration passes
  // the element's address; resizing them later would move the matrices and leave that address
  // dangling.
  etp.assign(layerGrids, Matrix2D());
  etr.assign(layerGrids, Matrix2D());
  eip.assign(layerGrids, Matrix2D());
  etpIndex.assign(layerGrids, 0);
  etrIndex.assign(layerGrids, 0);
  eipIndex.assign(layerGrids, 0);
  int index = 0;
  // Initialises the grid, finds it an entry and notes the entry in slot. The variable index is
  // shared by all calls, so each search goes on behind the entry used last, and the order of the
  // calls fixes the order of the entries.
  const auto registerGrid = [&](Matrix2D& g, int& slot, const std::string& file, const std::string& internalName,
                                int writeCode, double initial, const std::string& poolFull) {
    fresh(g, initial);
    index = NextFreeEntry(index + 1, poolFull);
    RegisterGrid(index, file, &g, nullptr, 0, internalName, writeCode);
    slot = index;
  };
  // The highest entry number, which is also the number of usable entries, since entry 0 is not
  // used.
  const std::string full = std::to_string(GridMemory::kEntries - 1);
  for (int k = 0; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    registerGrid(etp[i], etpIndex[i], LayerFileName(set.etpGrid, k), LayerGridName("pot_transpiration", k),
                 set.etpWrite, 0.0, "FATAL: no free grid left" + full);
    registerGrid(etr[i], etrIndex[i], LayerFileName(set.etrGrid, k), LayerGridName("real_transpiration", k),
                 set.etrWrite, 0.0, "FATAL: no free grid left of " + full + "!\n");
    registerGrid(eip[i], eipIndex[i], LayerFileName(set.eipGrid, k), LayerGridName("potential_InterceptionEvap", k),
                 set.eipWrite, 0.0, "FATAL: no free ghrid left of " + full + "!\n");
  }
  const std::string poolFull = "FATAL: no free grid in memory,(max. " + full + ")!";
  registerGrid(potentialEvaporation, potentialEvaporationIndex, set.evaporationGrid, "potential_evaporation",
               set.evaporationWrite, 0.0, poolFull);
  registerGrid(realEvaporation, realEvaporationIndex, set.realEvaporationGrid, "real_evaporation",
               set.realEvaporationWrite, 0.0, poolFull);
  registerGrid(snowEvaporation, snowEvaporationIndex, set.snowEvaporationGrid, "snow_evaporation",
               set.snowEvaporationWrite, 0.0, poolFull);
  // This grid and the two after it have fixed names and a write code of 0, as the section has no
  // settings for them.
  registerGrid(rgex, rgexIndex, "correctedradiation", "AspectCorrectedGlobalRadiation", 0, 0.0, poolFull);
  registerGrid(cloudiness, cloudinessIndex, "cloudiness", "cloudiness", 0, 0.0, poolFull);
  // Starts at 0.5 and not at 0 like the other grids, so that a value is there before a first day
  // has been computed.
  registerGrid(ssdTemp, ssdTempIndex, "SSDTemp", "SSDTemp", 0, kSunshineStart, poolFull);
}

// Opens the files in the same index scheme as the grids, from 0 to layerCount. With one layer
// there are 11: six for the indices 0 and 1 and five single ones. A file that fails throws its
// code out of Open and so ends the construction.
void verdunstungsmodellklasse::CreateStatistics() {
  const StatisticsContext& s = statisticsContext;
  const std::size_t layerStats = static_cast<std::size_t>(layerCount) + 1;
  etpStatistics.resize(layerStats);
  eipStatistics.resize(layerStats);
  etrStatistics.resize(layerStats);
  for (int k = 0; k <= layerCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // This title names the method as well; with method 1 it ends in "(Penman/Monteith)_".
    etpStatistics[i] = s.Open(LayerFileName(set.etpStat, k), set.etpStatCode, kStatisticsPrecision,
                              LayerGridName("pot_transpiration", k) + MethodTitle(set.method), name);
    // Index 0 gets a title of its own that marks it as the total, while the potential values use
    // the common naming scheme for index 0 too.
    etrStatistics[i] =
        s.Open(LayerFileName(set.etrStat, k), set.etrStatCode, kStatisticsPrecision,
               k == 0 ? "total_Evapotranspiration_as_sum_of_ETR1..n_EI1..n_EVAR_and_EVRS_"
                      : LayerGridName("real_transpiration", k),
               name);
    eipStatistics[i] = s.Open(LayerFileName(set.eipStat, k), set.eipStatCode, kStatisticsPrecision,
                              LayerGridName("potential_InterceptionEvap", k), name);
  }
  evaporationStatistics =
      s.Open(set.evaporationStat, set.evaporationStatCode, kStatisticsPrecision, "potential_evaporation", "");
  realEvaporationStatistics =
      s.Open(set.realEvaporationStat, set.realEvaporationStatCode, kStatisticsPrecision, "real_evaporation", "");
  snowEvaporationStatistics =
      s.Open(set.snowEvaporationStat, set.snowEvaporationStatCode, kStatisticsPrecision, "snow_evaporation", "");
  // Radiation and cloudiness are written with precision 2, the evaporation files above with 5.
  rgexStatistics = s.Open(set.rgexStat, set.rgexStatCode, kRadiationPrecision,
                          "Global_Radiation_corrected_by_Exposition_", name);
  cloudinessStatistics =
      s.Open(set.cloudinessStat, set.cloudinessStatCode, kRadiationPrecision, "cloudiness", name);
}

// ------------------------------------------------------------------ links

void verdunstungsmodellklasse::LinkSoilMoistureGrids() {
  // Kept apart from the construction: both grids must be registered under these names before this
  // is called.
  if (Off()) return;
  soilStorage = (*gridMemory)[GetGridIndex("soil_storage")].grid;
  availableSoilMoisture = (*gridMemory)[GetGridIndex("available_soil_moisture")].grid;
}

void verdunstungsmodellklasse::SetSnowStorageGrid(Matrix2D* grid) {
  // Only the pointer is stored, so the grid must live as long as this model uses it, and changes
  // made to it elsewhere are seen here.
  if (!Off()) snowStorage = grid;
}

void verdunstungsmodellklasse::SetRadiationCorrectionGrid(const Matrix2D* grid) {
  // Stored as a pointer to const: this model reads the correction but does not write it through
  // this pointer.
  if (!Off()) radiationCorrection = grid;
}

// The qualification is needed: without it the name would find this method itself, which would then
// call itself without end.
double verdunstungsmodellklasse::SaturationVaporPressure(double T) const { return zentrova::SaturationVaporPressure(T); }

}  // namespace zentrova
