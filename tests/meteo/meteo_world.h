// A small model world for interpolator tests: the submodel world with an
// elevation model, the cell areas, the cell coordinates and the region grid
// in the pool, a section text with every line in place, and station files.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/model_build.h"
#include "core/submodel_world.h"
#include "meteo/meteointerpol.h"

namespace zentrova::test {

// The lines of a variable's section; every value can be changed before
// Text() writes it.
struct SectionText {
  std::string variable = "temperature";
  int method = 1;
  std::vector<std::string> stationLines{"stations.dat"};
  std::string line3 = "regression.dat";
  std::string resultGrid = "temp.asc";
  int writeCode = 0;
  double scaling = 1.0;
  std::string statistics = "temp.stat 0";
  double nodata = 9999.0;
  double weight = 2.0;
  double fraction = 0.5;
  double maxDistance = 100000.0;
  double slope = 0.0;
  double ratio = 1.0;
  double lowerLimit = -1000.0;
  double lowerReplacement = -1000.0;
  double upperLimit = 1000.0;
  double upperReplacement = 1000.0;
  std::string scenario = "0";  // SzenUse and what follows

  std::string Text() const {
    std::ostringstream s;
    s << "[" << variable << "]\n" << method << " interpolation method\n";
    for (const std::string& line : stationLines) s << line << "\n";
    s << line3 << "\n"
      << resultGrid << " result grid\n"
      << writeCode << " write code\n"
      << scaling << " scaling\n"
      << statistics << " statistics\n"
      << nodata << " nodata\n"
      << weight << " weight\n"
      << fraction << " fraction\n"
      << maxDistance << " max distance\n"
      << slope << " slope\n"
      << ratio << " ratio\n"
      << lowerLimit << "\n"
      << lowerReplacement << "\n"
      << upperLimit << "\n"
      << upperReplacement << "\n"
      << scenario << "\n";
    return s.str();
  }
};

// A station file: lines 1 to 5 and the data rows as given.
inline std::string StationFileText(const std::vector<double>& altitudes, const std::vector<double>& xs,
                                   const std::vector<double>& ys, const std::vector<std::string>& rows) {
  std::ostringstream s;
  s.precision(17);
  s << "station data for the tests\nYY MM DD HH";
  for (double a : altitudes) s << " " << a;
  s << "\nYY MM DD HH";
  for (double x : xs) s << " " << x;
  s << "\nYY MM DD HH";
  for (double y : ys) s << " " << y;
  s << "\nYY MM DD HH";
  for (std::size_t k = 0; k < xs.size(); ++k) s << " station" << k + 1;
  s << "\n";
  for (const std::string& row : rows) s << row << "\n";
  return s.str();
}

// A station file with one record (1.1.2000 0 h) of the values at the
// points (xs, ys), read as the interpolator reads it. Station values are
// written with 17 digits, so they read back exactly.
inline StationFile LoadStations(TempDir& dir, DiagLog& log, const std::vector<double>& xs,
                                const std::vector<double>& ys, const std::vector<double>& values,
                                double nodata = 9999.0) {
  std::ostringstream row;
  row.precision(17);
  row << "2000 1 1 0";
  for (double v : values) row << " " << v;
  std::vector<double> altitudes(xs.size(), 100.0);
  const std::string path = dir.file("points.dat");
  WriteFile(path, StationFileText(altitudes, xs, ys, {row.str()}));
  StationFile file(log, "test", path, 0, nodata);
  file.ReadDescription();
  file.LookForStartingDate(ModelDate{0, 1, 1, 2000});
  return file;
}

class MeteoWorld : public SubmodelWorld {
 public:
  // nrows x ncols cells of zone 1, lower-left corner (0, 0), cells of 100 m,
  // elevation 100 m x row number.
  explicit MeteoWorld(int rows = 3, int cols = 4, double cell = 100.0)
      : SubmodelWorld(rows, cols, 0.0, 0.0, cell),
        elevation(rows, cols),
        cellArea(rows, cols),
        coordX(rows, cols),
        coordY(rows, cols),
        regions(rows, cols) {
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) {
        elevation[i][j] = 100.0 * i;
        cellArea[i][j] = 1.0;
        coordX[i][j] = (j - 1) * cell;
        coordY[i][j] = (rows - i) * cell;
      }
    }
    Register(2, "dem", &elevation, "dem.asc");
    Register(3, "RelCellArea", &cellArea);
    Register(4, "CoordX", &coordX);
    Register(5, "CoordY", &coordY);
    Register(6, "MPIRegions", &regions);
    settings.outputControl = 24;
    settings.endDate = ModelDate{23, 31, 12, 2000};
    settings.InitialStateDirectory = dir.path() + "/";
  }

  // The station file under its name in the test directory; returns the path.
  std::string Stations(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    WriteFile(path, text);
    return path;
  }

  // Builds the interpolator of the section; its result grid takes entry 7.
  Built<meteointerpol> Build(const SectionText& section, const std::string& extra = "",
                             ModelDate start = ModelDate{0, 1, 1, 2000}) {
    ControlFile(section.Text() + extra);
    return BuildModel<meteointerpol>(settings, section.variable, kResultEntry, RegionTable{}, start);
  }

  static constexpr int kResultEntry = 7;

  Matrix2D elevation, cellArea, coordX, coordY, regions;
};

}  // namespace zentrova::test
