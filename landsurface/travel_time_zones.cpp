/*
 * Sorts the cells of each subbasin into zones by travel time and tracks the direct flow on its way
 * through them. Construction takes one of two ways, a single zone per subbasin or zones derived
 * from a grid, and both fill maxzeit and records, which the later calls share. In each step Shift
 * has to run before the cells add their flow, and Outflow and Content are read after that.
 */
#include "landsurface/travel_time_zones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "core/value_range.h"

namespace zentrova {
namespace {

constexpr const char* kNoGridNotice =
    "INFO: \n------------------------------------------------------------------------\n\n"
    "Warning! There was no flow travel time grid for surface runoff read in\n"
    "All surface runoof will be routed immediately to the outlet of the sub-basin\n"
    "(except the effects of a linear reservoir).\n"
    "A flow travel time grid may be created by CORVEXA, writing the\n"
    "flow travel times for each grid cell to the sub basins outlet in secounds\n"
    "which are reclassified into model time steps in Zentrova.\n\n"
    "------------------------------------------------------------------------\n";

// Opens in append mode, so what the log already holds is kept; the file closes when the caller's
// stream goes out of scope.
std::ofstream OpenModelLog(DiagLog& log, const std::string& path) {
  std::ofstream out(path, std::ios::app);
  if (!out.is_open()) {
    log << "FATAL: logdatei laesst sich nicht oeffnen" << "[end-entry]";
    throw exit_code::kModelLogFile;
  }
  return out;
}

// The format has to hold exactly two integer conversions, because both values are cut to int
// before printing.
std::string Formatted(const char* format, double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(a), static_cast<int>(b));
  return text;
}

std::string Share(double rel) {
  char text[32];
  std::snprintf(text, sizeof text, "\t%5.3f", rel);
  return text;
}

// The zone of a travel time in seconds: whole steps, rounded up; a travel
// time of 0 s leaves within the step (zone 1), and so does a cell without
// one (nodata or negative). A travel time beyond the most zones a subbasin
// may have ends the run (61), naming the cell, the value and the bound.
int ZoneOfTravelTime(DiagLog& log, const std::string& fileName, const DomainCell& c, double seconds,
                     double dtMinutes) {
  // Written as a negation so that a NaN, which fails every comparison, also lands in zone 1.
  if (!(seconds > 0.0)) return 1;
  // With 60-minute steps 5400 s are 1.5 steps and give zone 2, while 3600 s are exactly one step
  // and stay in zone 1.
  const double steps = std::ceil(seconds / kSecondsPerMinute / dtMinutes);
  // The bound is tested while the value is still a double, because converting one too large for
  // int is undefined.
  if (!(steps <= kMaxTravelTimeZones)) {
    log << "FATAL: Error in flow-travel-time grid " << fileName << ": the travel time at row " << c.row << ", col "
        << c.col << " must be at most " << MessageNumber(kMaxTravelTimeZones * kSecondsPerMinute * dtMinutes)
        << " s, " << kMaxTravelTimeZones << " time steps of " << MessageNumber(dtMinutes)
        << " min, the most flow travel time zones of a subbasin (read: " << MessageNumber(seconds) << " s)"
        << "[end-entry]";
    throw exit_code::kTravelTimeBeyondZones;
  }
  return std::max(1, static_cast<int>(steps));
}

}  // namespace

FlowTravelTimeZones FlowTravelTimeZones::WithoutGrid(const Setup& setup) {
  *setup.log << kNoGridNotice << "[end-entry]";
  *setup.log << "looking for longest flow travel time" << "[end-entry]";
  FlowTravelTimeZones z;
  // Entry 0 of codes is a placeholder, so the number of subbasins is one less than its size.
  const int n = static_cast<int>(setup.codes.size()) - 1;
  z.maxzeit.assign(static_cast<std::size_t>(n) + 1, 1);
  z.maxzeit[0] = 0;
  // Index 0 is a placeholder and index 1 the sole zone. With maxzeit 1, Shift merely clears zone
  // 1, so no flow is carried into the next step.
  z.records.assign(static_cast<std::size_t>(n) + 1, std::vector<zoneFZT>(2));
  for (int i = 1; i <= n; ++i) {
    z.records[static_cast<std::size_t>(i)][1].rel = 1.0;
    z.records[static_cast<std::size_t>(i)][1].zonenwert = 1.0;
  }
  std::ofstream out = OpenModelLog(*setup.log, setup.modelLogPath);
  out << "Fliesszeitverteilung wird nicht berechnet (kein FZT-Grid eingelesen)\n";
  return z;
}

// Goes over the cells twice: the first pass sets the zones and finds the longest one per subbasin,
// which gives the size of the records, and the second adds up the weights.
FlowTravelTimeZones FlowTravelTimeZones::FromGrid(const Setup& setup, Matrix2D& flowTimes,
                                                  const std::string& fileName, std::vector<DomainCell>& cells) {
  DiagLog& log = *setup.log;
  log << "looking for longest flow travel time" << "[end-entry]";
  FlowTravelTimeZones z;
  const int n = static_cast<int>(setup.codes.size()) - 1;
  z.maxzeit.assign(static_cast<std::size_t>(n) + 1, 0);
  long withoutTime = 0;
  for (DomainCell& c : cells) {
    const double seconds = flowTimes[c.row][c.col];
    // A travel time of exactly 0 s is a valid value and is not counted here.
    if (seconds < 0.0) ++withoutTime;
    c.zone = ZoneOfTravelTime(log, fileName, c, seconds, setup.timeInterval);
    // From here on the grid holds zone numbers, so running this pass on it again would read them
    // as seconds.
    flowTimes[c.row][c.col] = c.zone;
    int& longest = z.maxzeit[static_cast<std::size_t>(c.subbasin)];
    longest = std::max(longest, c.zone);
  }
  if (withoutTime > 0) {
    log << "WARNING: " << withoutTime << " cells of the flow travel time grid " << fileName
        << " have no travel time (nodata or negative); their direct flow leaves within the step"
        << "[end-entry]";
  }
  z.records.resize(static_cast<std::size_t>(n) + 1);
  // A subbasin without cells gets record 0 alone, which the check on longest below turns into an
  // error.
  for (int i = 0; i <= n; ++i) z.records[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(z.maxzeit[i]) + 1, {});

  int lastRow = 0;
  for (const DomainCell& c : cells) {
    for (; lastRow < c.row; ++lastRow) log << ".";
    zoneFZT& r = z.Records(c.subbasin)[static_cast<std::size_t>(c.zone)];
    r.n += c.weight;
    r.RelCellSum += c.weight;
  }
  log << "[end-entry]";

  std::ofstream out = OpenModelLog(log, setup.modelLogPath);
  out << "Fliesszeitverteilung:\n";
  for (int i = 1; i <= n; ++i) {
    const int longest = z.maxzeit[static_cast<std::size_t>(i)];
    out << Formatted("TG\t%4d\t(%3d\tZonen):", setup.codes[static_cast<std::size_t>(i)], longest);
    std::vector<zoneFZT>& rec = z.Records(i);
    double sum = 0.0;
    for (int k = 1; k <= longest; ++k) sum += rec[static_cast<std::size_t>(k)].n;
    // The sum is the divisor of the shares below, so it must not be zero.
    if (longest < 1 || sum == 0.0) {
      out.close();
      log << "FATAL: all cells in flow time grid " << fileName << ", sub basin "
          << setup.codes[static_cast<std::size_t>(i)] << " are NODATA!" << "[end-entry]";
      throw exit_code::kFlowTimesNodata;
    }
    for (int k = 1; k <= longest; ++k) {
      zoneFZT& r = rec[static_cast<std::size_t>(k)];
      // Zone weights of 2, 1 and 1 give shares of 0.5, 0.25 and 0.25. This must come before the
      // weights are accumulated below.
      r.rel = r.n / sum;
      r.zonenwert = k;
      out << Share(r.rel);
      // Zone 1 must have weight; a farther zone may be empty and then has a share of 0.
      if (k == 1 && r.rel <= 0.0) {
        out.close();
        log << "FATAL: Error in flow-travel-time grid: the first time zone of subbasin " << i << " has no cells!"
            << "[end-entry]";
        throw exit_code::kFirstTravelTimeZoneEmpty;
      }
    }
    out << "\n";
    // Runs from the far end so that each zone adds a neighbour that is already summed: 2, 1, 1
    // becomes 4, 2, 1. The first Shift makes this 2, 1, 0, and adding every cell once brings it
    // back to 4, 2, 1.
    for (int k = longest - 1; k >= 1; --k) {
      rec[static_cast<std::size_t>(k)].n += rec[static_cast<std::size_t>(k) + 1].n;
      rec[static_cast<std::size_t>(k)].RelCellSum += rec[static_cast<std::size_t>(k) + 1].RelCellSum;
    }
  }
  return z;
}

// Copies in ascending order, so each value is read before it is overwritten: sx of 3, 5, 2 becomes
// 5, 2, 0. The old zone 1 is lost, so Outflow must be read before the next call. The fields rel
// and zonenwert stay, since they describe the zone and not the water in it.
void FlowTravelTimeZones::Shift() {
  for (std::size_t i = 1; i < records.size(); ++i) {
    std::vector<zoneFZT>& rec = records[i];
    const std::size_t last = static_cast<std::size_t>(maxzeit[i]);
    for (std::size_t k = 1; k < last; ++k) {
      rec[k].n = rec[k + 1].n;
      rec[k].sx = rec[k + 1].sx;
      rec[k].RelCellSum = rec[k + 1].RelCellSum;
    }
    rec[last].n = 0.0;
    rec[last].sx = 0.0;
    rec[last].RelCellSum = 0.0;
  }
}

// A weighted mean: an sx of 6 over a weight sum of 3 gives 2 mm.
double FlowTravelTimeZones::Outflow(int subbasin) const {
  const zoneFZT& r = Records(subbasin)[1];
  return r.RelCellSum > 0.0 ? r.sx / r.RelCellSum : 0.0;
}

// Starts at zone 2 because zone 1 already counts as outflow of this step. The caller must pass a
// weightSum above zero.
double FlowTravelTimeZones::Content(int subbasin, double weightSum) const {
  const std::vector<zoneFZT>& rec = Records(subbasin);
  double sum = 0.0;
  for (std::size_t k = 2; k < rec.size(); ++k) sum += rec[k].sx;
  return sum / weightSum;
}

}  // namespace zentrova
