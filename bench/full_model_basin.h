// The benchmark basin of the whole model, written into a directory: a
// square basin of 100 km x 100 km in side x side cells (every cell active):
// 20 subbasins in 5 bands of 4 columns that drain south and then east, a
// relief of east-west ridges steep enough for terrain shadows in the low
// winter sun, 20 stations with hourly temperature, precipitation, air
// humidity, wind speed and global radiation interpolated by inverse
// distance weighting, the radiation correction with shading, the
// precipitation correction, one regional superposition, Penman-Monteith in
// two vegetation layers, snow method 1, interception, infiltration and the
// soil model, and routing through 16 routing elements, for 100 hourly
// steps (the station data end after them). bench/full_model_bench.cpp
// times it, tests/e2e/thread_count_test.cpp runs a small one on 1, 2, 4 and
// 8 threads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zentrova::bench {

inline constexpr double kBasinWidth = 100000.0;  // m, both sides
inline constexpr int kBands = 5;                 // subbasin rows, north to south
inline constexpr int kColumns = 4;               // subbasin columns, west to east
inline constexpr int kStations = 20;
inline constexpr int kSteps = 100;
inline constexpr double kFlowVelocity = 0.5;  // m/s, of the flow travel times
inline constexpr double kLapseRate = 0.006;   // K/m of the station temperatures

inline const char* const kVariables[] = {"temperature", "precipitation", "air_humidity", "wind_speed", "global_radiation"};

// Elevation (m) at x (m east) and y (m south of the northern edge): a slope
// down to the south, valleys along the subbasin columns, a gentle ripple,
// and east-west ridges of up to 1000 m every 7 km whose northern slopes
// (up to about 25 degrees) lie in their own shadow when the sun is low.
inline double Elevation(double x, double y) {
  const double columnWidth = kBasinWidth / kColumns;
  const double fromAxis = std::abs(std::fmod(x, columnWidth) - columnWidth / 2) / (columnWidth / 2);
  const double ridges = 500.0 * (1.0 + std::sin(2.0 * std::numbers::pi * y / 7000.0 + x / 9000.0));
  return 900.0 - 600.0 * y / kBasinWidth + 200.0 * fromAxis + 30.0 * std::sin(x / 3000.0) * std::cos(y / 4000.0) +
         ridges;
}

class FullModelBasin {
 public:
  // Writes the basin into the directory dir; shadowWriteCode is the write
  // code of the grid "Shadow" (0: no file).
  FullModelBasin(std::string dir, int side, int shadowWriteCode = 0)
      : dir_(std::move(dir)), side_(side), cell_(kBasinWidth / side), shadowWriteCode_(shadowWriteCode) {
    WriteGrids();
    WriteStations();
    WriteControlFile();
  }

  const std::string& Directory() const { return dir_; }
  std::string ControlFile() const { return dir_ + "/full_model.ctl"; }
  double Cells() const { return double(side_) * side_; }

 private:
  double X(int col) const { return (col - 0.5) * cell_; }
  double Y(int row) const { return (row - 0.5) * cell_; }
  int Band(int row) const { return 1 + (row - 1) * kBands / side_; }
  int Column(int col) const { return 1 + (col - 1) * kColumns / side_; }
  static int Code(int band, int column) { return (band - 1) * kColumns + column; }

  void WriteGrid(const std::string& name, const std::function<double(int, int)>& value) const {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "w");
    if (f == nullptr) std::abort();
    std::fprintf(f, "ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ncellsize %.10g\nnodata_value -9999\n", side_,
                 side_, cell_);
    for (int i = 1; i <= side_; ++i) {
      for (int j = 1; j <= side_; ++j) std::fprintf(f, j == 1 ? "%.6g" : " %.6g", value(i, j));
      std::fputc('\n', f);
    }
    std::fclose(f);
  }

  void WriteGrids() const {
    const double columnWidth = kBasinWidth / kColumns;
    const double bandHeight = kBasinWidth / kBands;
    auto z = [&](int i, int j) { return Elevation(X(j), Y(i)); };
    WriteGrid("zones.asc", [&](int i, int j) { return Code(Band(i), Column(j)); });
    WriteGrid("dem.asc", z);
    WriteGrid("landuse.asc", [&](int i, int j) { return z(i, j) < 500 ? 1.0 : (z(i, j) < 800 ? 2.0 : 3.0); });
    WriteGrid("soils.asc", [&](int i, int j) { return z(i, j) < 650 ? 1.0 : 2.0; });
    WriteGrid("regions.asc", [&](int, int j) { return 2 * j <= side_ ? 1.0 : 2.0; });
    // ln(a/tan b): high along the valley axes, low on the ridges.
    WriteGrid("topographic_index.asc", [&](int, int j) {
      const double fromAxis = std::abs(std::fmod(X(j), columnWidth) - columnWidth / 2) / (columnWidth / 2);
      return 5.0 + 6.0 * (1.0 - fromAxis);
    });
    // Seconds to the outlet of the subbasin in the middle of its southern
    // edge: down the slope, then along the valley.
    WriteGrid("flow_times.asc", [&](int i, int j) {
      const double toEdge = Band(i) * bandHeight - Y(i);
      const double toAxis = std::abs(std::fmod(X(j), columnWidth) - columnWidth / 2);
      return std::round((toEdge + toAxis) / kFlowVelocity);
    });
  }

  // Hourly values of January 2000 at 20 stations at random places.
  void WriteStations() const {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> place(0.0, kBasinWidth);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> xs(kStations), ys(kStations), zs(kStations);
    for (int k = 0; k < kStations; ++k) {
      xs[k] = place(random);
      ys[k] = place(random);
      zs[k] = Elevation(xs[k], kBasinWidth - ys[k]);
    }
    for (const char* variable : kVariables) {
      std::ostringstream s;
      s << variable << ", hourly\nYY MM DD HH";
      for (double v : zs) s << " " << v;
      s << "\nYY MM DD HH";
      for (double v : xs) s << " " << v;
      s << "\nYY MM DD HH";
      for (double v : ys) s << " " << v;
      s << "\nYY MM DD HH";
      for (int k = 1; k <= kStations; ++k) s << " s" << k;
      s << "\n";
      for (int t = 0; t < kSteps; ++t) {
        const int hour = t % 24;
        s << "2000 1 " << 1 + t / 24 << " " << hour;
        for (int k = 0; k < kStations; ++k) s << " " << StationValue(variable, t, hour, zs[k], noise(random));
        s << "\n";
      }
      std::ofstream(dir_ + "/" + variable + ".dat") << s.str();
    }
  }

  // Around 0 degrees C, so that snow falls, lies and melts; rain in spells.
  static double StationValue(const std::string& variable, int t, int hour, double altitude, double noise) {
    const double day = std::sin(2 * std::numbers::pi * (hour - 9) / 24.0);
    if (variable == "temperature") return std::round(10 * (1.0 + 4.0 * day - kLapseRate * (altitude - 500) + noise)) / 10;
    if (variable == "precipitation") return std::round(10 * std::max(0.0, 1.5 * std::sin(t / 7.0) + 0.5 * noise)) / 10;
    if (variable == "air_humidity") return std::round(85.0 - 10.0 * day + 3.0 * noise);
    if (variable == "wind_speed") return std::round(10 * std::max(0.0, 3.0 + noise)) / 10;
    return std::round(std::max(0.0, 300.0 * std::sin(std::numbers::pi * (hour - 8) / 8.0) * (hour >= 8 && hour <= 16)));
  }

  void WriteMeteoSection(std::ostream& s, const std::string& variable) const {
    const bool temperature = variable == "temperature";
    s << "[" << variable << "]\n1\n" << dir_ << "/" << variable << ".dat\nnone\n" << variable << ".asc\n0\n"
      << (variable == "air_humidity" ? "0.01" : "1.0") << "\n" << variable << ".stat 2024\n999\n2\n0.5\n1e9\n0\n1\n"
      << (temperature ? "-60\n-60\n60\n60\n" : "0\n0\n2000\n2000\n") << "0\n\n";
  }

  void WriteRoutingDescriptions(std::ostream& s) const {
    const double subbasinArea = kBasinWidth * kBasinWidth / 1e6 / (kBands * kColumns);  // km2
    auto channel = [&](double area) {
      std::ostringstream c;
      c << " kh=2 kv=10 bm=10 bf=50 dm=2 mm=30 mf=15 s=0.002 l=20000 ac=" << area;
      return c.str();
    };
    for (int band = 2; band < kBands; ++band) {
      for (int column = 1; column <= kColumns; ++column) {
        s << "TG " << Code(band, column) << " A=" << band * subbasinArea << " f=1 OL " << Code(band - 1, column)
          << channel((band - 1) * subbasinArea) << "\n";
      }
    }
    for (int column = 1; column <= kColumns; ++column) {
      s << "TG " << Code(kBands, column) << " A=" << kBands * column * subbasinArea << " f=1 OL "
        << Code(kBands - 1, column) << channel((kBands - 1) * subbasinArea);
      if (column > 1) s << " OL " << Code(kBands, column - 1) << channel(kBands * (column - 1) * subbasinArea);
      s << "\n";
    }
    s << "end\n\n";
  }

  void WriteControlFile() const {
    std::ostringstream s;
    s << "[output_interval]\n24\n0\n1\n60\nWriteAsciiGrids = 1\nWriteDoubleGrids = 0\n"
      << "InitialStateDirectory = " << dir_ << "/\nDefaultOutputDirectory = " << dir_ << "/\n\n"
      << "[output_list]\n1\n" << Code(kBands, kColumns) << "\n\n"
      << "[coordinates]\n49.6\n6.1\n15\n0\n\n"
      << "[meteo_data_count]\n5\n\n[meteo_names]\n";
    for (const char* variable : kVariables) s << variable << "\n";
    s << "\n";
    for (const char* variable : kVariables) WriteMeteoSection(s, variable);
    s << "[zone_grid]\nzones.asc\n\n[elevation_model]\ndem.asc\n\n"
      << "[standard_grids]\n7\nlanduse.asc landuse fillcode = 0 writecode = 0\n"
      << "albedo.asc albedo fillcode = 0 readcode = 0 defaultValue = 0.2 statfile = albedo.stat statcode = 2024\n"
      << "soils.asc soil_types fillcode = 0\nregions.asc regression_regions fillcode = 0\n"
      << "zones.asc zonegrid_soilmodel fillcode = 0\ntopographic_index.asc topographic_faktor fillcode = 0\n"
      << "flow_times.asc flow_times fillcode = 0\n\n"
      << "[variable_grids]\n1\nsoil_storage.asc soil_storage 0 0.6\n0\n0\n\n"
      << "[model_time]\n0\n1\n1\n2000\n23\n31\n12\n2000\n\n"
      << "[region_transition_distance]\n5000\n\n"
      << "[multilayer_landuse]\n3\n"
      << "1 grassland { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_scale = 10; }\n"
      << "2 arable_land { Landuse_Layers = 2, -9999; k_extinct = 0.3; LAI_scale = 10; }\n"
      << "3 forest_on_grass { Landuse_Layers = 3, 1; k_extinct = 0.5; LAI_scale = 10; }\n\n"
      << "[landuse_table]\n3\n"
      << "1 grassland 0.20 80 80 75 70 65 60 60 60 65 70 75 80 110 140 270 330 1.0 2.0 3.0 1.5 0.02 0.04 0.06 "
         "0.03 0.6 0.8 0.9 0.7 0.2 0.3 0.4 0.3\n"
      << "2 arable 0.18 90 90 80 70 60 55 55 60 70 80 90 90 100 160 220 280 0.5 3.0 4.0 0.5 0.02 0.10 0.20 "
         "0.02 0.2 0.8 0.9 0.2 0.2 0.6 0.8 0.2\n"
      << "3 forest 0.12 70 70 65 60 55 50 50 50 55 60 65 70 100 140 280 320 3.0 6.0 6.0 4.0 1.00 1.20 1.20 "
         "1.00 0.9 0.9 0.9 0.9 1.0 1.2 1.2 1.0\n\n"
      << "[soil_table]\n2\n1 loam 28 42 0.00001 300\n2 sandy_loam 18 38 0.00005 150\n\n"
      << "[radiation_correction]\n1\n60\n2\ncorr_temperature.asc\n0\n2.0\nradiation_correction.asc\n0\n"
         "shadow.asc\n"
      << shadowWriteCode_ << "\n1\n4\n\n"
      << "[precipitation_correction]\n1\n0.5\n1.02\n0.01\n1.05\n0.03\n\n"
      << "[RegionalSuperposition]\n1\n60\nNumberOfEntities = 1;\nprecipitation_regional {\n"
         "  entityinputgrid = precipitation; regions = 1, 2; weights = 1.0, 1.0;\n"
         "  outputgrid = precipitation_regional.asc; writecode = 0;\n"
         "  outputtable = precipitation_regional.stat; statcode = 2024;\n}\n\n"
      << "[evapotranspiration]\n1\n60\n1\n1.0 1.0 1.1 1.2 1.2 1.2 1.2 1.2 1.2 1.1 1.0 1.0\n"
         "0.22 0.22 0.22 0.29 0.29 0.28 0.26 0.25 0.23 0.22 0.22 0.22\n0.5\n"
         "etp.asc\n0\netp.stat 4024\netr.asc\n0\netr.stat 4024\nevap.asc\n0\nevap.stat 4024\n"
         "evar.asc\n0\nevar.stat 4024\nevsnow.asc\n0\nevsnow.stat 4024\neip.asc\n0\neip.stat 4024\n"
         "rgex.stat 2024\n0.23 0.5 0.27 0\n0.072 -0.808 1.749 -0.239\n0.7 0.05\n1000\n"
         "6 7 8 9 10 10 10 10 9 8 6 5\n0.6 0.0\ncloudiness.stat 2024\n\n"
      << "[snow_model]\n1\n60\n1\n1.0\n0.5\n0.0\n0.1\n0.5\n3.0\n2.0\n0.5\n0.01\n1.0\n3.0\n0.45\n0.90\n"
         "rain.asc\n0\np_rain.stat 2024\nsnow.asc\n0\np_snow.stat 2024\nsnowdays.asc\n0\nsnowdays.stat 0\n"
         "snowage.asc\n0\nsnowage.stat 0\nsnow_albedo.stat 0\nsnow_outflow.asc\n0\nsnow_outflow.stat 2024\n"
         "snow_melt.asc\n0\nsnow_melt.stat 0\nsnow_solid.asc\n0\nsnow_liquid.asc\n0\nsnow_storage.stat 2024\n"
         "snow_total.asc\n0\n0\n\n"
      << "[interception_model]\n1\n60\n2\nthroughfall.asc\n0\nthroughfall.stat 4024\nei.asc\n0\nei.stat 4024\n"
         "si.asc\n0\nsi.stat 2024\n0.2\n0\n\n"
      << "[soil_model]\n1\n60\n2\nsd.asc\n0\nsuz.asc\n0\nsif.asc\n0\nsbia.asc\n0\nnfkia.asc\n0\nssp.asc\n0\n"
         "qd.asc\n0\nqi.asc\n0\npeakflow.asc\nqd.stat 2024\nqi.stat 2024\nqb.stat 2024\nqbb.stat 2024\n"
         "qg.stat 2001\nsb.stat 2024\nsuz.stat 2024\nsif.stat 2024\nsd.stat 2024\n"
      << "1 " << kBands * kColumns << "\n"
      << "0.02 0.03\n3e-6 3e-6\n1 1\n3 5\n20 25\n24 36\n200 300\n0.002 0.002\n0.01 0.01\n0 0\n0.3 0.3\n"
         "4 4\n0.2 0.2\n0 0\n0\nstorage.ftz\n\n"
      << "[infiltration_model]\n1\n60\ninfex.asc\n0\ninfex.stat 2024\nsatt.asc\n0\n0.2\n\n"
      << "[routing_model]\n1\n60\n1 1000 50 2\nrouted_discharge.stat 2001\nnone.txt\n0\n0\n";
    WriteRoutingDescriptions(s);
    s << "[special_output]\n0\n60\n\n[substance_transport]\n0\n";
    std::ofstream(ControlFile()) << s.str();
  }

  std::string dir_;
  int side_;
  double cell_;
  int shadowWriteCode_;
};

}  // namespace zentrova::bench
