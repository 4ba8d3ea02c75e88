#include "meteo/spline_mesh.h"

#include <deque>
#include <vector>

#include "core/exit_codes.h"
#include "meteo/station_methods.h"

namespace zentrova {
namespace {

constexpr double kWindowFactor = 0.25;  // half width of a neighbour window, in station distances
constexpr double kFarEast = 1e40;       // m: start of the search for the westernmost station

// The next station south (north = -1) or north (north = 1) of station s;
// 0 when there is none.
int NextInColumn(const StationView& st, int s, double gx, double gy, int north) {
  const double t = kWindowFactor;
  return FindStationInWindow(st, st.x[s], st.y[s] + north * gy, -t * gx, t * gx, -t * gy, t * gy);
}

// The westernmost free station, the lowest number among equal x.
int WesternmostFree(const StationView& st, const std::vector<int>& free) {
  int best = 0;
  double bestX = kFarEast;
  for (int i = 1; i <= st.n; ++i) {
    if (free[static_cast<std::size_t>(i)] != 0 && st.x[i] < bestX) {
      bestX = st.x[i];
      best = i;
    }
  }
  return best;
}

// The column of the start station: the stations found walking south, then
// those found walking north on top; the walk stops at a station taken
// already.
std::deque<int> BuildColumn(const StationView& st, int start, double gx, double gy, std::vector<int>& free) {
  std::deque<int> column{start};
  free[static_cast<std::size_t>(start)] = 0;
  for (const int north : {-1, 1}) {
    for (int s = NextInColumn(st, start, gx, gy, north); s != 0 && free[static_cast<std::size_t>(s)] != 0;
         s = NextInColumn(st, s, gx, gy, north)) {
      if (north < 0) {
        column.push_back(s);
      } else {
        column.push_front(s);
      }
      free[static_cast<std::size_t>(s)] = 0;
    }
  }
  return column;
}

[[noreturn]] void NoMesh(DiagLog& log, const std::string& stationFile, std::size_t column, std::size_t length,
                         std::size_t firstLength) {
  log << "FATAL: Error converting the station coordinates into a grid:\nThe actual version of Zentrova accepts only "
         "station meshs\nwith an equal number of more or less equally spaced stations\nin each column, whereas the "
         "total number of both, rows \nand columns, are each virtually unlimited\n"
      << "(station file " << stationFile << ": column " << column << " holds " << length << " stations, column 1 "
      << firstLength << ")" << "[end-entry]";
  throw exit_code::kStationMesh;
}

}  // namespace

SplineMesh BuildSplineMesh(DiagLog& log, const StationView& st, double gx, double gy,
                           const std::string& stationFile) {
  std::vector<int> free(static_cast<std::size_t>(st.n) + 1, 1);
  free[0] = 0;
  std::vector<std::deque<int>> columns;
  while (AnyFlagSet(free, st.n) != 0) {
    columns.push_back(BuildColumn(st, WesternmostFree(st, free), gx, gy, free));
  }
  SplineMesh mesh;
  if (columns.empty()) return mesh;
  for (std::size_t k = 1; k < columns.size(); ++k) {
    if (columns[k].size() != columns[0].size()) NoMesh(log, stationFile, k + 1, columns[k].size(), columns[0].size());
  }
  mesh.rows = static_cast<int>(columns[0].size());
  mesh.columns = static_cast<int>(columns.size());
  mesh.station = Matrix2D(mesh.rows, mesh.columns);
  mesh.x = Matrix2D(mesh.rows, mesh.columns);
  mesh.y = Matrix2D(mesh.rows, mesh.columns);
  for (int k = 1; k <= mesh.columns; ++k) {
    for (int j = 1; j <= mesh.rows; ++j) {
      const int s = columns[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
      mesh.station[j][k] = s;
      mesh.x[j][k] = st.x[s];
      mesh.y[j][k] = st.y[s];
    }
  }
  return mesh;
}

}  // namespace zentrova
