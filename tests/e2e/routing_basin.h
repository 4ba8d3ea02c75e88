// The example basin with the soil model on its four subbasins and its
// routing section, for the end-to-end tests of discharge routing: twelve
// hours of hourly station data.
#pragma once

#include <sstream>
#include <string>

#include "e2e/program_run.h"
#include "support/example_basin.h"
#include "support/test_support.h"

namespace zentrova::test {

// The first twelve hours of January 2000.
inline constexpr const char* kTwelveHours = "0\n1\n1\n2000\n11\n1\n1\n2000";

// The example's routing section with its flow control parameter.
inline std::string ExampleRouting(int flowControl) {
  const std::string text = ReadFile(SourceDir() + "/examples/luxembourg/luxembourg.ctl");
  const std::size_t begin = text.find("[routing_model]\n") + 16;
  std::string body = text.substr(begin, text.find("\n[", begin) - begin);
  std::string section = std::to_string(flowControl);
  section.append(body, body.find('\n'));
  return section;
}

// A grid of the example's geometry holding value on every cell of the basin.
inline std::string ConstantGrid(double value) {
  return EditedExampleGrid("zones.asc", [value](int, int, const std::string& word) {
    return word == "-9999" ? word : std::to_string(value);
  });
}

// The soil model on the four subbasins, the state grids it needs as
// standard grids, and the storage content file under an absolute name.
inline void SoilModelOn(ExampleBasin& basin, const std::string& storage, int readFlag) {
  WriteFile(basin.file("topo.asc"), ConstantGrid(6.0));
  WriteFile(basin.file("moisture.asc"), ConstantGrid(0.5));
  basin.SetSection("[standard_grids]",
                   "6\nlanduse.asc   landuse   fillcode = 0   writecode = 0\n"
                   "albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2\n"
                   "soils.asc     soil_types   fillcode = 0\n"
                   "regions.asc   regression_regions   fillcode = 0\n"
                   "zones.asc     zonegrid_soilmodel   fillcode = 0\n" +
                       basin.file("topo.asc") + " topographic_faktor fillcode = 0");
  basin.SetSection("[variable_grids]", "1\n" + basin.file("moisture.asc") + " soil_storage 0 0.5\n0\n0");
  std::ostringstream soil;
  soil << "1\n60\n2 method\n";
  for (const char* g : {"sd", "suz", "sif", "sbia", "nfkia", "ssp", "qd", "qi"}) soil << g << ".asc\n0\n";
  soil << "peak.asc\n";
  for (const char* f : {"qd", "qi", "qb", "qbb", "qg", "sb", "suz", "sif", "sd"}) soil << f << ".stat 1000\n";
  soil << "10\t20\t30\t40\t codes\n";
  const double row[14] = {0.03, 1e-8, 1.0, 2.0, 20.0, 5.0, 50.0, 0.0, 0.0, 0.0, 0.3, 5.0, 0.0, 0.0};
  for (double v : row) soil << v << "\t" << v << "\t" << v << "\t" << v << "\t row\n";
  soil << readFlag << " read flag\n" << storage;
  basin.SetSection("[soil_model]", soil.str());
  basin.SetSection("[model_time]", kTwelveHours);
}

}  // namespace zentrova::test
