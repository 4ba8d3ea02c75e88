// Reading "[snow_model]" after its head: the method and its parameters,
// the grid and statistics files, and for methods 5 to 14 the temperature
// and slide grids with the slide and long-wave parameters.
#include <sstream>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
// A line naming the pack temperature grid must hold at least this many characters.
constexpr std::size_t kShortestGridLine = 3;
constexpr double kMaxSlope = 90.0;       // degrees
constexpr double kMaxLongWaveCorr = 3.0;  // -
}  // namespace

// Takes two values in fixed order, the file name and then the write code. The text in what only
// completes the labels handed to the reader, so it can be reworded without changing what the
// control file must contain.
void schneemodellklasse::ReadGridLine(OwnedGrid& grid, const std::string& what) {
  ReadControlValue(controlFile, grid.fileName, "Name of the " + what + " for ");
  ReadControlValue(controlFile, grid.writeCode, "Writegrid of the " + what + " for ");
}

// Expects the file name and the integer write code as the next two words and stores them in the
// slot of the given statistic. The rest of the line is read away afterwards, so trailing remarks
// are not taken for the next entry.
void schneemodellklasse::ReadStatisticsLine(Statistic which, const std::string& label) {
  StatisticFile& s = statisticFiles[which];
  std::string fileName, code;
  // The tests run from left to right and stop at the first failure, so a missing name, a missing
  // code and a code that is no integer all end in the same error.
  if (!controlFile.ReadWord(fileName) || !controlFile.ReadWord(code) || !ParseInt(code, s.code)) {
    ControlFileError(label, ReadContext());
  }
  s.fileName = fileName;
  ReadRestOfLine(controlFile);
}

// The caller evaluates the condition; value is passed only to be shown in the message. Since the
// callers write their ranges as "inside" comparisons, a NaN compares false and is rejected like a
// value out of range. The exception is the plain int exit code.
void schneemodellklasse::CheckBounds(double value, bool inside, const std::string& message, int code) {
  if (inside) return;
  *log << "FATAL: " << message << value << "[end-entry]";
  throw code;
}

// Entries are taken strictly by position, so the order of the calls is the layout of the section.
// Moving, adding or dropping one call shifts every later entry to the wrong member.
void schneemodellklasse::ReadSettings() {
  ReadControlValue(controlFile, method, "method for ");
  // The method number is checked before TraitsOf is asked, because the traits decide below whether
  // the slide entries are read at all.
  if (!snow::IsSnowMethod(method)) {
    *log << "FATAL: error in control file, method for " << name << " is " << method
         << "; the snow methods are 1 to 14" << "[end-entry]";
    throw exit_code::kControlFile;
  }
  traits = snow::TraitsOf(method);
  ReadControlValue(controlFile, transzone, "transzone for ");
  ReadControlValue(controlFile, T0R, "T0R for ");
  ReadControlValue(controlFile, T0, "T0 for ");
  ReadControlValue(controlFile, CWH, "CWH for ");
  ReadControlValue(controlFile, CRFR, "CRFR for ");
  ReadControlValue(controlFile, C0, "C0 for ");
  ReadControlValue(controlFile, C1, "C1 for ");
  ReadControlValue(controlFile, C2, "C2 for ");
  ReadControlValue(controlFile, z0, "z0 for ");
  ReadControlValue(controlFile, RMFMIN, "RMFMIN for ");
  ReadControlValue(controlFile, RMFMAX, "RMFMAX for ");
  ReadControlValue(controlFile, ALBsnow_min, "ALBsnow_min for ");
  ReadControlValue(controlFile, ALBsnow_max, "ALBsnow_max for ");
  // Checked as soon as the last of these values is in, before the file entries follow.
  CheckMeltSettings();
  ReadControlValue(controlFile, rainFraction.fileName, "Name of the rain-grid for ");
  ReadControlValue(controlFile, rainFraction.writeCode, "Writegrid of rain-grid for ");
  ReadStatisticsLine(kRainStat, "Name of the rain statistics for ");
  ReadGridLine(snowFraction, "snow grid");
  ReadStatisticsLine(kSnowStat, "Name of the snow statistics for ");
  ReadGridLine(daysSnow, "snowdays grid");
  ReadStatisticsLine(kDaysStat, "Name of the snowdays statistics for ");
  ReadGridLine(snowAge, "snow age grid");
  ReadStatisticsLine(kAgeStat, "Name of the snow age statistics for ");
  // The albedo has a statistics entry but no grid entry, unlike the quantities around it.
  ReadStatisticsLine(kAlbedoStat, "name of the albedo statistics for ");
  ReadGridLine(outflow, "snow outflow grid");
  ReadStatisticsLine(kOutflowStat, "Name of the snow outflow statistics for ");
  ReadGridLine(meltOutflow, "snow melt only outflow grid");
  ReadStatisticsLine(kMeltOnlyStat, "Name of the snow melt only outflow statistics for ");
  ReadGridLine(solid, "snow storage grids");
  ReadGridLine(liquid, "liquid storage grids");
  ReadStatisticsLine(kStorageStat, "Name of the total snow storage statistics for ");
  // For the total storage the statistics entry comes first and the grid entry second, the reverse
  // of the groups above.
  ReadControlValue(controlFile, total.fileName, "name of the total snow storage grid for ");
  ReadControlValue(controlFile, total.writeCode, "Writegrid of the total snow storage grid for ");
  ReadControlValue(controlFile, readGridFlag, "readgrid forr storage grids for ");
  // These entries stand at the end of the section, so for methods without temperature grids
  // reading simply stops before them and the slide members keep the values they had.
  if (traits.temperatureGrids) ReadSlideSettings();

  // The cell model sees only this copy, not the members. It has to be filled after
  // ReadSlideSettings, which may still change LWINcorr and LWOUTcorr; a member changed later does
  // not reach the cells.
  parameters.traits = traits;
  parameters.transzone = transzone;
  parameters.T0R = T0R;
  parameters.T0 = T0;
  parameters.CWH = CWH;
  parameters.CRFR = CRFR;
  parameters.C0 = C0;
  parameters.C1 = C1;
  parameters.C2 = C2;
  parameters.LWINcorr = LWINcorr;
  parameters.LWOUTcorr = LWOUTcorr;
  parameters.stepsPerDay = stepsPerDay;
  // The interval is in minutes and the cell model gets seconds: 60 minutes become 3600.
  parameters.stepSeconds = timeInterval * kSecondsPerMinute;
  parameters.nodata = nodata_value;
}

// A storage share, a melt factor or an albedo out of its range would make
// snow or melt water from nothing.
void schneemodellklasse::CheckMeltSettings() {
  const std::pair<double, const char*> notNegative[] = {{CWH, "CWH (liquid water holding capacity)"},
                                                        {C0, "C0 (degree-day factor)"},
                                                        {C1, "C1 (base melt factor)"},
                                                        {C2, "C2 (wind melt factor)"},
                                                        {RMFMIN, "RMFMIN (radiation melt factor)"},
                                                        {RMFMAX, "RMFMAX (radiation melt factor)"}};
  // Each value is checked together with its own label, so the message can name the entry that is
  // wrong.
  for (const auto& [value, label] : notNegative) CheckControlValue(value, kNotNegative, sectionbuffer, label);
  CheckControlValue(ALBsnow_min, kShare, sectionbuffer, "ALBsnow_min (snow albedo)");
  CheckControlValue(ALBsnow_max, kShare, sectionbuffer, "ALBsnow_max (snow albedo)");
}

// Reads the entries for the temperature and slide grids, then the slide and long-wave parameters.
// Each parameter is checked directly after it is read, so the first bad one ends the run with its
// own exit code.
void schneemodellklasse::ReadSlideSettings() {
  std::string line;
  // The first entry is read as a raw line, so that a section that ends here gets its own message.
  // A line of two characters counts as missing.
  const bool read = controlFile.ReadLine(line) && line.size() >= kShortestGridLine;
  // Only the first word is taken as the file name; a line of blanks leaves the name empty and is
  // caught by the next test.
  if (read) std::istringstream(line) >> snowTemp.fileName;
  if (snowTemp.fileName.empty()) {
    *log << "FATAL: cannot read additional parameters for snow model methods 5 to 11 from " << controlFileName
         << "[end-entry]";
    throw exit_code::kSnowMethodSettings;
  }
  ReadControlValue(controlFile, snowTemp.writeCode, "Writegrid of the snow pack temperature grid for ");
  ReadStatisticsLine(kSnowTempStat, "Name of the snow pack temperature statistics for ");
  ReadGridLine(surfTemp, "snow surface temperature grid");
  ReadStatisticsLine(kSurfTempStat, "Name of the snow surface temperature statistics for ");
  ReadGridLine(inputMass, "input mass grid");
  ReadStatisticsLine(kInputMassStat, "Name of the input mass statistics for ");
  ReadGridLine(mobileMass, "mobile mass grid");
  ReadStatisticsLine(kMobileMassStat, "Name of the mobile mass statistics for ");
  ReadGridLine(deposition, "deposition grid");
  ReadStatisticsLine(kDepositionStat, "Name of the deposition statistics for ");
  // A maximum deposition slope of 0 would divide the maximum deposition by 0.
  ReadControlValue(controlFile, maxDepositionSlope, "maximum slope for deposition for ");
  // The upper limit itself is allowed: 90 passes, 90.5 does not.
  CheckBounds(maxDepositionSlope, maxDepositionSlope > 0.0 && maxDepositionSlope <= kMaxSlope,
              "maxDepositionSlope not within parameter bounds of (0...90] Here: ", exit_code::kMaxDepositionSlope);
  ReadControlValue(controlFile, maxDepositionFactor, "maximum deposition factor for ");
  // There is no upper limit here, only zero and negative factors are refused.
  CheckBounds(maxDepositionFactor, maxDepositionFactor > 0.0,
              "maxDepositionFactor not within parameter bounds of (0...inf). Here: ",
              exit_code::kMaxDepositionFactor);
  ReadControlValue(controlFile, minSlideSlope, "minimum slope for slides for ");
  // RunSnowSlides compares with >=, so a cell whose slope equals this value slides already.
  CheckBounds(minSlideSlope, minSlideSlope > 0.0 && minSlideSlope <= kMaxSlope,
              "minSlideSlope not within parameter bounds of [0...90]. Here: ", exit_code::kMinSlideSlope);
  ReadControlValue(controlFile, slideMassFrac, "slide mass fraction for ");
  // A fraction of 1 empties a steep cell completely; above 1 the snow kept there would become
  // negative.
  CheckBounds(slideMassFrac, slideMassFrac > 0.0 && slideMassFrac <= 1.0,
              "slideMassFrac not within parameter bounds of (0...1.0]. Here: ", exit_code::kSnowParameterBounds);
  ReadControlValue(controlFile, LWINcorr, "incoming long wave radiation correction factor for ");
  CheckBounds(LWINcorr, LWINcorr > 0.0 && LWINcorr <= kMaxLongWaveCorr,
              "incoming long wave radiation correction factor LWINcorr not within parameter bounds of (0...3.0]. "
              "Here: ",
              exit_code::kSnowParameterBounds);
  ReadControlValue(controlFile, LWOUTcorr, "outgoing long wave radiation correction factor for ");
  CheckBounds(LWOUTcorr, LWOUTcorr > 0.0 && LWOUTcorr <= kMaxLongWaveCorr,
              "outgoing long wave radiation correction factor LWOUTcorr not within parameter bounds of (0...3.0]. "
              "Here: ",
              exit_code::kSnowParameterBounds);
}

}  // namespace zentrova
