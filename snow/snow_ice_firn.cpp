// Setting up the glacier model: the section "[ice_firn]", the glacier input
// grids and their checks, the glacier statistics, the glacier cells of every
// subbasin, and after the snow grids the melt grids, the firn stack and the
// mass balance grids of the dynamic glaciers.
#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/grid_format.h"
#include "core/state_grid_check.h"
#include "core/strings.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {

// Prepares the glacier part of the snow model in two stages, one before and one after the snow
// grids are created. SetUpGlaciers takes the input grids, reads and checks the control file
// section line by line, creates the glacier statistics and sums the glacier shares of the
// subbasins. CreateGlacierGrids then adds the melt grids and, for dynamic glaciers, the firn
// stack, the mass balances and the glacier geometry. The glacier method is read first, because it
// decides which grids are needed and how many lines follow. Settings that fail a check are logged
// and end the set-up with a thrown exit code.
constexpr const char* kFatalBanner = "FATAL: \n-----------Fatal Error:----------\n";
constexpr const char* kGroupBanner = "FATAL: \n------------- Fatal Error: -------------\n";
constexpr std::size_t kShownWord = 999;  // characters of an unreadable value shown in the log
// Entry 0 is a filler, so that the month itself is the index. February has 29 days, which lets 29
// February pass as a date.
constexpr std::array<int, 13> kLongestMonth{0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A day and month that occur in some year.
bool ValidDate(int day, int month) {
  // The month is tested before it is used as an index, so month 0 or 13 never reaches the array.
  // 31 April fails because entry 4 is 30.
  return month >= 1 && month <= 12 && day >= 1 && day <= kLongestMonth[static_cast<std::size_t>(month)];
}

// The name of the snow-on-glacier statistics of the static glaciers, from
// the name of the glacier runoff statistics: "_qsgl_" before the extension
// of the file's own name ("../stats/glac.txt" -> "../stats/glac_qsgl_.txt"),
// or after a name without one.
std::string SnowOnGlacierName(const std::string& runoffName) {
  const std::size_t slash = runoffName.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = runoffName.find_last_of('.');
  // A dot before the start of the name belongs to a directory. In "../stats/glac" the last dot is
  // at position 1 and the name starts at 9, so the result is "../stats/glac_qsgl_".
  if (dot == std::string::npos || dot < nameStart) return runoffName + "_qsgl_";
  return runoffName.substr(0, dot) + "_qsgl_" + runoffName.substr(dot);
}

}  // namespace

// readingSection selects the report: when it is empty the base class is called, and inside the
// section the message quotes the section and at most kShownWord characters of the word that could
// not be read.
void schneemodellklasse::ValueReadFailed(const std::string& label, const std::string& nextWord) {
  if (readingSection.empty()) teilmodellklasse::ValueReadFailed(label, nextWord);
  *log << "--> In " << readingSection << "\n" << "  Next line in Zentrova control file: " << "[end-entry]";
  *log << nextWord.substr(0, kShownWord) << "[end-entry]";
  ControlFileError(label, ReadContext());
}

// Inside the section a model called "snow" gives "[ice_firn] of snow ", with a trailing space;
// elsewhere the plain model name is returned.
std::string schneemodellklasse::ReadContext() const {
  return readingSection.empty() ? name : readingSection + " of " + name + " ";
}

double schneemodellklasse::GlacierFractionOf(int row, int col) const {
  // Clamping turns a negative nodata value into 0, so such a cell counts as free of ice and
  // callers need no nodata test of their own.
  return std::clamp((*glacierFraction)[row][col], 0.0, 1.0);
}

// Steps 1 to 9 of the glacier set-up, before the snow grids are created.
void schneemodellklasse::SetUpGlaciers() {
  // Either grid is enough to switch the glacier model on. With neither, the control file is not
  // opened and glacierModel is not set here.
  if (FindGridIndex("ice_firn") == 0 && FindGridIndex("GlacierizedCells") == 0) return;
  OpenControlFile();
  FindSection("[ice_firn]", true);
  // From here until it is cleared, the read and check messages name this section. Left set, it
  // would put later read errors of the model in the wrong section.
  readingSection = "[ice_firn]";
  // This value must be known before the next steps, since both the choice of grids and the length
  // of the section depend on DynamicGlaciers.
  ReadControlValue(controlFile, glacierMethod, "Glacier-Method for ");
  if (!snow::IsGlacierMethod(glacierMethod)) {
    *log << kFatalBanner
         << "Method for glacier melt must be 1(resp 11 for dynamic model; t-index)\n or 2 (resp. 12 for dynamic "
            "model; t-index with correction by radiation) or 13 (dynamic glaciers with T-Index for ice and firn "
            "and the melt method used for snow as in the snow model)"
         << "[end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  }
  // The grids come before the rest of the section because the debris scaling line is read only if
  // a debris grid was found.
  TakeGlacierGrids();
  ReadIceFirnSection();
  readingSection.clear();
  CloseControlFile("FATAL: cannot close ");
  // The statistics need the file names and write codes from the section, so they cannot be created
  // earlier.
  CreateGlacierStatistics();
  // The limits are turned into a mean and a half range: a minimum of 0.2 and a maximum of 0.8 give
  // 0.5 and 0.3, and mean minus or plus amplitude returns the limits.
  aiceMean = Aice_min + (Aice_max - Aice_min) / 2.0;
  aiceAmplitude = (Aice_max - Aice_min) / 2.0;
  asnowMean = Asnow_min + (Asnow_max - Asnow_min) / 2.0;
  asnowAmplitude = (Asnow_max - Asnow_min) / 2.0;
  if (RadiationIndex()) {
    glacierRadiation = (*gridMemory)[GetGridIndex3("global_radiation", "Ieff_max", "global_radiation")].grid;
  }
  ComputeGlacierShares();
  glacierParameters = snow::GlacierParameters{glacierMethod, DDFice, DDFfirn, DDFsnow, MF, T0, stepsPerDay};
  // Set last, so the flag is not raised when one of the steps above throws.
  glacierModel = true;
}

void schneemodellklasse::TakeGlacierGrids() {
  // The debris grid is optional: index 0 means there is none, and the pointer is then left as it
  // is.
  if (const int index = FindGridIndex("debris_on_glaciers"); index > 0) debris = (*gridMemory)[index].grid;
  if (!DynamicGlaciers()) {
    glacierFraction = (*gridMemory)[GetGridIndex("ice_firn")].grid;
    return;
  }
  glacierFraction = (*gridMemory)[GetGridIndex("GlacierizedCells")].grid;
  glacierCodes = (*gridMemory)[GetGridIndex("GlacierCodes")].grid;
  CheckGlacierCodes();
}

// Goes through the active span of each row. A bad cell ends the run at once with its position,
// while the two flags are judged only after the whole grid has been seen.
void schneemodellklasse::CheckGlacierCodes() const {
  bool glacierCell = false;
  bool codedCell = false;
  for (int i = 1; i <= nrows; ++i) {
    const RowRange span = SpanOfRow(i);
    for (int j = span.first; j <= span.last; ++j) {
      const double code = (*glacierCodes)[i][j];
      const double fraction = (*glacierFraction)[i][j];
      // Nodata is allowed and means no glacier here; every other value has to lie in the range of
      // a share.
      if (fraction != nodata_value && !kShare.Contains(fraction)) {
        *log << kFatalBanner << "The glacier fraction of the GlacierizedCells-grid must be from 0 to 1; at row " << i
             << " and col " << j << " it is " << fraction << "[end-entry]";
        throw exit_code::kGlacierPermafrostSettings;
      }
      // A code is demanded only where there is ice, so ice-free cells may have nodata in the code
      // grid.
      if (fraction > 0.0) {
        if (code == nodata_value) {
          *log << kFatalBanner << "There is a cell in the GlacierizedCells-grid having no valid value in \n"
               << "GlacierCodes" << " (must be an integer ID for each separate glacier) at row " << i << " and col "
               << j << "[end-entry]";
          throw exit_code::kGlacierPermafrostSettings;
        }
        glacierCell = true;
      }
      // This looks for at least one positive code inside a subbasin, whatever the glacier fraction
      // of that cell. Codes of 0 do not count.
      if ((*subbasinGrid)[i][j] != nodata_value && code > 0.0) codedCell = true;
    }
  }
  if (!glacierCell) {
    *log << kFatalBanner << "There are no glacierized cells in GlacierizedCells-grid (all nodata or equal to 0)!"
         << "[end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  }
  if (!codedCell) {
    *log << "FATAL: \n----------- Fatal Error: ----------\nThe " << "GlacierCodes" << " grid ("
         << (*gridMemory)[FindGridIndex("GlacierCodes")].fileName << ")contains nodata values only. \n"
         << "Dynamic glacier modelling will not be possible without \n"
         << "distinct glacier codes for each glacier" << "[end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  }
}

void schneemodellklasse::ReadIceFirnSection() {
  // The three readers share one file position, so their order is the order of the lines in the
  // section and must not be changed.
  ReadIceFirnMelt();
  ReadIceFirnFiles();
  if (DynamicGlaciers()) ReadDynamicGlacierSettings();
}

// Lines 2 to 15: the melt factors, the radiation coefficients and the
// three linear storages with their initial outflow in every subbasin.
void schneemodellklasse::ReadIceFirnMelt() {
  ReadControlValue(controlFile, DDFice, "DDFice  for ");
  ReadControlValue(controlFile, DDFfirn, "DDFfirn for ");
  ReadControlValue(controlFile, DDFsnow, "DDFsnow for ");
  ReadControlValue(controlFile, MF, "MF  for ");
  ReadControlValue(controlFile, Aice_min, "Aice_min for ");
  ReadControlValue(controlFile, Aice_max, "Aice_max for ");
  ReadControlValue(controlFile, Asnow_min, "Asnow_min for ");
  ReadControlValue(controlFile, Asnow_max, "Asnow_max for ");
  ReadControlValue(controlFile, kice_els, "kice_els for ");
  ReadControlValue(controlFile, kfirn_els, "kfirn_els ");
  ReadControlValue(controlFile, ksnow_els, "ksnow_els for ");
  // One start outflow per storage is read into a local value and later copied to every subbasin.
  double ice = 0.0, firn = 0.0, snow = 0.0;
  ReadControlValue(controlFile, ice, "initial Qice_els for ");
  ReadControlValue(controlFile, firn, "initial Qfirn_els ");
  ReadControlValue(controlFile, snow, "initial Qsnow_els for ");
  // Melt factors, radiation coefficients, recession constants (in steps:
  // 0 passes the melt on at once) and outflows are never negative.
  const std::pair<double, const char*> notNegative[] = {
      {DDFice, "DDFice"},       {DDFfirn, "DDFfirn"},     {DDFsnow, "DDFsnow"},
      {MF, "MF"},               {Aice_min, "Aice_min"},   {Aice_max, "Aice_max"},
      {Asnow_min, "Asnow_min"}, {Asnow_max, "Asnow_max"}, {kice_els, "kice_els"},
      {kfirn_els, "kfirn_els"}, {ksnow_els, "ksnow_els"}, {ice, "initial Qice_els"},
      {firn, "initial Qfirn_els"}, {snow, "initial Qsnow_els"}};
  // The table above copies the values, so it has to stand after the last read. The loop runs
  // before the storages are filled, and a negative value therefore never gets into them.
  for (const auto& [value, label] : notNegative) {
    CheckControlValue(value, kNotNegative, readingSection, label, exit_code::kGlacierPermafrostSettings);
  }
  // Subbasins count from 1 and index 0 stands for "no subbasin", as in SubbasinOf. Three subbasins
  // thus need four entries.
  const std::size_t n = static_cast<std::size_t>(subbasins.zoneCount) + 1;
  Qice_slr.assign(n, ice);
  Qfirn_slr.assign(n, firn);
  Qsnow_slr.assign(n, snow);
  // Entry 0 belongs to no subbasin, so it must not start with an outflow.
  Qice_slr[0] = Qfirn_slr[0] = Qsnow_slr[0] = 0.0;
  glacierSums.assign(n, GlacierStepSums{});
}

// Lines 16 to 22, and for the static glaciers the snow-on-glacier
// statistics named after the glacier runoff statistics.
void schneemodellklasse::ReadIceFirnFiles() {
  ReadControlValue(controlFile, meltFromFirn.fileName, "name of the firn grid for ");
  ReadControlValue(controlFile, meltFromFirn.writeCode, "write code for firn grid for ");
  ReadStatisticsLine(kFirnMeltStat, "name of the qfirn-statistic-file for ");
  ReadControlValue(controlFile, meltFromIce.fileName, "name of the ice grid for ");
  ReadControlValue(controlFile, meltFromIce.writeCode, "write code for ice grid for ");
  ReadStatisticsLine(kIceMeltStat, "name of the qice-statistic-file for ");
  ReadStatisticsLine(kGlacierRunoffStat, "name of the qglac-statistic-file for ");
  // For static glaciers the section ends here. The snow-on-glacier statistics have no line of
  // their own and take over the write code of the runoff statistics, which must have been read
  // before.
  if (DynamicGlaciers()) return;
  const StatisticFile& runoff = statisticFiles[kGlacierRunoffStat];
  statisticFiles[kSnowOnGlacierStat] = StatisticFile{SnowOnGlacierName(runoff.fileName), runoff.code};
}

// Lines 23 to 37 of the dynamic glaciers.
void schneemodellklasse::ReadDynamicGlacierSettings() {
  ReadStatisticsLine(kSnowOnGlacierStat, "name of the qSnowOnGlac-statistic-file for ");
  // A value of 1 later makes CreateGlacierGrids read the saved firn and mass balances; any other
  // value starts them anew.
  ReadControlValue(controlFile, glacierReadGridFlag, "read grid parameter for glacier model ");
  ReadDynamicGlacierGroups();
  // This name serves twice: it is the stack file read as the initial state and the name under
  // which the stack is registered.
  ReadControlValue(controlFile, firnTotal.fileName, "name of the firn stack for ");
  ReadControlValue(controlFile, firnTotal.writeCode, "write code for the firn stack in ");
  ReadStatisticsLine(kFirnStat, "name of the firn-statistic-file for ");
  ReadControlValue(controlFile, massBalance.fileName, "name of the glacier mass balance grid for ");
  ReadControlValue(controlFile, massBalance.writeCode, "write code for glacier mass balance grid in ");
  ReadControlValue(controlFile, oldMassBalance.fileName,
                   "name of the glacier mass balance grid (old reference) for ");
  ReadControlValue(controlFile, oldMassBalance.writeCode,
                   "write code for glacier mass balance grid (old reference) in ");
  ReadStatisticsLine(kMassBalanceStat, "name of the glacier mass balance statistics file (1) for ");
  ReadStatisticsLine(kGlacierMassBalanceStat, "name of the glacier mass balance statistics file (2) for ");
  // The line is expected only together with a debris grid; without one it is not read and
  // debrisScaling keeps its value.
  if (debris != nullptr) {
    ReadControlValue(controlFile, debrisScaling,
                     "global debris scaling factor (requirede when using a debris_on_glaciers grid) ");
    CheckControlValue(debrisScaling, kNotNegative, readingSection, "global debris scaling factor",
                      exit_code::kGlacierPermafrostSettings);
  }
}

// Lines 25 to 27, each read as one group of values (which may run over
// line ends); the rest of the line is a comment.
void schneemodellklasse::ReadDynamicGlacierGroups() {
  // Takes pointers to the targets and returns whether all of them were read. Values parsed before
  // a failure stay assigned, which does no harm because each caller stops the run on false.
  const auto readGroup = [&](auto... targets) {
    bool ok = true;
    const auto readOne = [&](auto& target) {
      std::string word;
      // After the first failure ok is false and the short circuit keeps the remaining targets from
      // taking further words from the file.
      if (!ok || !controlFile.ReadWord(word)) {
        ok = false;
      } else if constexpr (std::is_same_v<std::decay_t<decltype(target)>, int>) {
        ok = ParseInt(word, target);
      } else {
        ok = ParseDouble(word, target);
      }
    };
    (readOne(*targets), ...);
    // The trailing comment is dropped only after a complete group; the next group then starts on a
    // new line.
    if (ok) ReadRestOfLine(controlFile);
    return ok;
  };
  // Always throws, so the code after a failed group is not reached.
  const auto fail = [&](const std::string& text) {
    *log << kGroupBanner << text << "[end-entry]";
    throw exit_code::kGlacierPermafrostSettings;
  };
  if (!readGroup(&firn_levels, &firn_base, &deltafirnper100m)) {
    fail(std::string("Could not read the three parameters firn_levels (int),\n") +
         "firn_base (double), and deltafirnper100m (double)  \n" + "for dynamic glacier modelling ");
  }
  if (!readGroup(&GMBEvalDay, &GMBEvalMonth)) {
    fail(std::string("Could not read the two parameters GMBEvalDay (int 1...31)\n") +
         "and GMBEvalMonth (int 1..12) for dynamic glacier modelling ");
  }
  if (!readGroup(&VAscaling, &VAexponent, &numElevBands, &extraWeightFactorBand0)) {
    fail(std::string("Could not read the four parameters VAscaling, VAexponent, numElevBands and "
                     "extraWeightFactorBand0\n") +
         "for Volume-Area-Relation in dynamic glacier modelling ");
  }
  // The area follows from the volume as (volume / VAscaling)^(1 / VAexponent).
  if (!(VAscaling > 0.0) || !(VAexponent > 0.0)) {
    *log << kGroupBanner << "The volume-area scaling factor VAscaling (here " << VAscaling
         << ") and exponent VAexponent (here " << VAexponent << ") in [ice_firn] must both be above 0"
         << "[end-entry]";
    // The negated comparisons above also reject NaN, which a plain "<= 0" would let through. Zero
    // is refused because the scaling is a divisor and the exponent is inverted.
    throw exit_code::kGlacierPermafrostSettings;
  }
  CheckGlacierSizes();
  // An impossible date such as day 31 in month 4 is only warned about, and the set-up goes on.
  if (!ValidDate(GMBEvalDay, GMBEvalMonth)) {
    *log << "WARNING: the mass-balance evaluation date of [ice_firn] (day " << GMBEvalDay << ", month "
         << GMBEvalMonth << ") never occurs: the glacier extent and the firn layers stay as they are"
         << "[end-entry]";
  }
}

// The firn stack holds a grid per level and is written as a stack file,
// which holds at most kMaxStackLevels levels; the bands of a glacier, and
// the extra spreading passes of its lowest band, are bounded by the cells of
// the grid, which no glacier can outnumber. Fewer than one level or band
// means none.
void schneemodellklasse::CheckGlacierSizes() {
  // The cast comes before the product, so it is formed in double: 50000 x 50000 cells are 2.5e9,
  // more than a 32-bit int can hold.
  const double cells = static_cast<double>(nrows) * ncols;
  const auto check = [&](double value, const ValueRange& range, const char* label, const char* why) {
    CheckControlValue(value, range, readingSection, label, exit_code::kGlacierPermafrostSettings, why);
  };
  // There is no lower bound, so 0 and negative counts pass here; InitialFirnState raises a
  // negative number of levels to 0.
  check(firn_levels, ValueRange{-ValueRange::kNoBound, kMaxStackLevels}, "firn_levels", "the levels of a stack file");
  check(numElevBands, ValueRange{-ValueRange::kNoBound, cells}, "numElevBands", "the cells of the grid");
  // Unlike the two counts, this one has a lower bound: a negative number of extra passes is
  // refused.
  check(extraWeightFactorBand0, ValueRange{0.0, cells}, "extraWeightFactorBand0", "the cells of the grid");
}

void schneemodellklasse::CreateGlacierStatistics() {
  for (Statistic s : {kFirnMeltStat, kIceMeltStat, kGlacierRunoffStat, kSnowOnGlacierStat, kFirnStat,
                      kMassBalanceStat, kGlacierMassBalanceStat}) {
    // The flags must be set before the calls below, because CreateStatistic reads them to choose
    // the subbasins instead of the model's zones.
    overSubbasins[static_cast<std::size_t>(s)] = true;
  }
  for (Statistic s : {kFirnMeltStat, kIceMeltStat, kSnowOnGlacierStat, kGlacierRunoffStat}) CreateStatistic(s);
  // The file names of the remaining three are read only for dynamic glaciers, so static ones stop
  // here.
  if (!DynamicGlaciers()) return;
  for (Statistic s : {kFirnStat, kMassBalanceStat, kGlacierMassBalanceStat}) CreateStatistic(s);
}

// Turns the code in the subbasin grid into the internal subbasin number, or 0 for a cell that
// belongs to none. Callers use the result as an index and have to handle 0.
int schneemodellklasse::SubbasinOf(int row, int col) const {
  const double value = (*subbasinGrid)[row][col];
  if (value == nodata_value) return 0;
  // Rounds to the nearest whole code, so a stored 3.9999 is found as 4 and not cut to 3.
  const double rounded = std::floor(value + 0.5);
  // Keeps the index inside zoneMap. Written as a negation it also turns NaN away, for which both
  // comparisons are false.
  if (!(rounded >= 0.0 && rounded <= subbasins.highestCode)) return 0;
  return subbasins.zoneMap[static_cast<std::size_t>(rounded)];
}

void schneemodellklasse::ComputeGlacierShares() {
  // Starts from fresh sums, so calling this again does not add to earlier ones.
  glacierShare.assign(static_cast<std::size_t>(subbasins.zoneCount) + 1, GlacierShare{});
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      if (!((*subbasinGrid)[i][j] > nodata_value)) continue;
      const int b = SubbasinOf(i, j);
      if (b == 0) continue;
      GlacierShare& share = glacierShare[static_cast<std::size_t>(b)];
      const double f = GlacierFractionOf(i, j);
      // The sums count cells, with partly covered cells split. Fractions of 1, 0.4 and 0 in one
      // subbasin give 1.4 glacier and 1.6 non-glacier cells, together the 3 cells of the subbasin.
      share.glacierSum += f;
      share.nonGlacierSum += 1.0 - f;
      // A single cell with some ice marks the whole subbasin as glacierized.
      if (f > 0.0) share.glacier = true;
    }
  }
}

// Steps 10 to 13, after the snow grids.
void schneemodellklasse::CreateGlacierGrids() {
  CreateGrid(meltFromFirn, "melt_from_firn", false, false, 0.0, false);
  CreateGrid(meltFromIce, "melt_from_ice", false, false, 0.0, false);
  // A plain working matrix: it goes through neither CreateGrid nor RegisterGrid, so it takes no
  // entry in the grid memory.
  snowOnGlacier = matrix(1, nrows, 1, ncols);
  if (!DynamicGlaciers()) return;
  if (glacierReadGridFlag == 1) {
    ReadFirnState();
  } else {
    InitialFirnState();
  }
  // Comes last because the geometry is handed the addresses of the firn and mass balance grids and
  // sets its initial state from them.
  BuildGlacierGeometry();
}

// The stack and its total share one entry, which CreateGrid cannot provide. Both grids must be
// filled and firn_levels must be final before the call, since the number of levels is passed on
// here.
void schneemodellklasse::RegisterFirnStack() {
  const int index = NextGridEntry();
  RegisterGrid(index, firnTotal.fileName, &firnTotal.grid, &firnStack, firn_levels, "firn_WE_stack",
               firnTotal.writeCode);
  firnTotal.index = index;
}

void schneemodellklasse::ReadFirnState() {
  // The result of ReadStack replaces the firn_levels from the control file, so the saved stack
  // decides how many levels the run uses.
  firn_levels = ReadStack(firnTotal.fileName, firnStack);
  // Firn (mm of water) of every year, none below 0; no firn outside the glaciers.
  CheckStateStack(*log, CellDomain(), firnStack, "firn_WE_stack",
                  PrefixDirectory(InitialStateDirectory, firnTotal.fileName), kNotNegative, NodataState::kAllowed);
  firnTotal.grid = matrix(1, nrows, 1, ncols);
  for (int i = 1; i <= nrows; ++i) {
    // Level 0 holds the sum of the yearly levels, as InitialFirnState writes it, so the total is
    // copied and not added up again.
    for (int j = 1; j <= ncols; ++j) firnTotal.grid[i][j] = firnStack[i][j][0];
  }
  RegisterFirnStack();
  CreateGrid(massBalance, "GlacierMassBalance", true, true, 0.0, false);
  CreateGrid(oldMassBalance, "OldGlacierMassBalance", true, true, 0.0, false);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      double& now = massBalance.grid[i][j];
      double& old = oldMassBalance.grid[i][j];
      // Each balance fills the gaps of the other: with nodata now and -120 in the old grid, both
      // become -120. If both are nodata, both stay so.
      if (now == nodata_value) now = old;
      if (old == nodata_value) old = now;
    }
  }
}

// Every level of a glacier cell holds the firn of one year at its
// elevation: (z - firn_base) x deltafirnper100m, at least 0.
void schneemodellklasse::InitialFirnState() {
  firn_levels = std::max(firn_levels, 0);  // fewer than one layer: no firn
  const int levels = firn_levels;
  // Level 0 is used for the total and levels 1 to firn_levels for the single years.
  firnStack = matrix_3d(1, nrows, 1, ncols, levels);
  firnTotal.grid = matrix(1, nrows, 1, ncols);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) {
      double* level = firnStack[i][j];
      // A cell needs both a subbasin and some ice; all other cells get nodata in every level and
      // in the total.
      const bool glacierCell = (*subbasinGrid)[i][j] != nodata_value && (*glacierFraction)[i][j] > 0.0;
      // The factor applies to each metre above firn_base. With a base of 2900 and a factor of 0.5,
      // a cell at 3100 gets 100 mm a year, so 20 levels total 2000 mm; a cell at 2800 would get
      // -50 and is set to 0.
      const double perYear = std::max(0.0, ((*elevation)[i][j] - firn_base) * deltafirnper100m);
      double sum = 0.0;
      for (int l = 1; l <= levels; ++l) {
        level[l] = glacierCell ? perYear : nodata_value;
        sum += perYear;
      }
      // Writes the same total to the stack and to the flat grid, which keeps the two equal. With
      // no levels a glacier cell gets 0, not nodata.
      level[0] = firnTotal.grid[i][j] = glacierCell ? sum : nodata_value;
    }
  }
  RegisterFirnStack();
  // Without a saved state both balances start at 0 in the domain, so no gaps have to be filled as
  // in ReadFirnState.
  CreateGrid(massBalance, "GlacierMassBalance", false, false, 0.0, false);
  CreateGrid(oldMassBalance, "OldGlacierMassBalance", false, false, 0.0, false);
}

}  // namespace zentrova
