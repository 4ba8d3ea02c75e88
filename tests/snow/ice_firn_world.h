// The section "[ice_firn]" as text, and a snow world with glacier grids.
#pragma once

#include <sstream>
#include <string>

#include "snow/snow_world.h"

namespace zentrova::test {

inline constexpr double kGlacierNodata = -9999.0;

// The pool entry of a grid the model registered (its stack included).
inline GridMemoryEntry& PoolEntry(SnowWorld& w, const std::string& name) {
  for (int i = 1; i < GridMemory::kEntries; ++i) {
    if (w.world.pool[i].internalName == name) return w.world.pool[i];
  }
  throw std::runtime_error("no grid " + name);
}

struct IceFirnSection {
  std::string method = "1";
  std::string DDFice = "6", DDFfirn = "4", DDFsnow = "3", MF = "2.4";
  std::string Aice_min = "0.001", Aice_max = "0.001", Asnow_min = "0.0005", Asnow_max = "0.0005";
  std::string kice = "1", kfirn = "2", ksnow = "3";
  std::string Qice = "0", Qfirn = "0", Qsnow = "0";
  int statisticsCode = 0;  // of every statistics file
  std::string runoffName = "qglac.txt";
  std::string runoffCode;  // empty: statisticsCode
  // Dynamic methods (11 to 13).
  int readGrid = 0;
  std::string firnGroup = "3 2000 0.5";
  std::string dateGroup = "30 9";
  std::string scalingGroup = "28.5 1.36 2 0";
  std::string firnStackName = "firn.stk";
  std::string balanceName = "gmb.asc", oldBalanceName = "gmb_old.asc";
  std::string debrisScaling;  // line 37 when not empty
  std::string tail;           // follows the last line
  std::string whole;          // the whole section when not empty

  bool Dynamic() const { return method.size() > 1; }

  std::string Text() const {
    if (!whole.empty()) return whole;
    const std::string stat = " " + std::to_string(statisticsCode) + "\n";
    std::ostringstream s;
    s << "[ice_firn]\n" << method << " method\n" << DDFice << "\n" << DDFfirn << "\n" << DDFsnow << "\n" << MF
      << "\n" << Aice_min << "\n" << Aice_max << "\n" << Asnow_min << "\n" << Asnow_max << "\n" << kice << "\n"
      << kfirn << "\n" << ksnow << "\n" << Qice << "\n" << Qfirn << "\n" << Qsnow << "\n"
      << "firnmelt.asc\n0\nqfirn.txt" << stat << "icemelt.asc\n0\nqice.txt" << stat << runoffName << " "
      << (runoffCode.empty() ? std::to_string(statisticsCode) : runoffCode) << "\n";
    if (Dynamic()) {
      s << "qsnowglac.txt" << stat << readGrid << " readgrid\n" << firnGroup << " firn\n" << dateGroup
        << " date\n" << scalingGroup << " scaling\n" << firnStackName << "\n0\nfirn.txt" << stat << balanceName
        << "\n0\n" << oldBalanceName << "\n0\ngmb1.txt" << stat << "gmb2.txt" << stat;
      if (!debrisScaling.empty()) s << debrisScaling << " debris\n";
    }
    return s.str() + tail;
  }
};

// A grid file of the snow world's geometry (cell size 100, corner 0 0).
inline std::string GridText(const Matrix2D& g, int rows, int cols) {
  std::ostringstream s;
  s << "ncols " << cols << "\nnrows " << rows << "\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n";
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) s << g[i][j] << (j < cols ? " " : "\n");
  }
  return s.str();
}

}  // namespace zentrova::test
