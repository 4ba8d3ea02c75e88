// Test driver of the settings object: control files built from sections,
// small real grids cut from the elevation model of Luxembourg, and a run of
// the settings object through its start-up, hand-over and release.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GridMemory.h"
#include "core/StatisticsRegistry.h"
#include "settings/defaultini.h"
#include "support/test_support.h"

namespace zentrova::test {

// A text grid: header values and rows 1..nrows of values (row 1 first).
struct GridText {
  int ncols = 0;
  int nrows = 0;
  double xll = 0.0;
  double yll = 0.0;
  double cellsize = 0.0;
  double nodata = -9999.0;
  std::vector<std::vector<double>> rows;

  std::string str() const;
  // The grid as a binary file: the twelve header values, then the rows, as
  // doubles or floats.
  std::string binary(bool useFloat) const;
  double at(int row, int column) const {
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
};

// Rows r0..r0+nrows-1 and columns c0..c0+ncols-1 (1-based) of
// tests/data/luxembourg_dem.asc (500 m cells, nodata -9999).
GridText CutDem(int r0, int c0, int nrows, int ncols);

// The basin of the tests: 6 x 8 cells of the elevation model (rows 5..10,
// columns 41..48) with ten nodata cells in the north-west; zone 3 east of
// column 4 (22 cells), zone 7 in columns 1..4 (16 cells).
GridText BasinDem();
GridText BasinZones();

// A control file as an ordered list of sections; text before the first
// section (symbol definitions) comes first.
class ControlText {
 public:
  // Replaces the body of the section, or appends the section.
  ControlText& Set(const std::string& section, const std::string& body);
  ControlText& Remove(const std::string& section);
  ControlText& Head(const std::string& text);
  std::string str() const;

 private:
  std::string head_;
  std::vector<std::pair<std::string, std::string>> sections_;
};

// Every count 0: only the zone grid and the elevation model.
ControlText MinimalControl(const std::string& zoneFile, const std::string& demFile);

// A temporary directory with the basin's grids and a control file.
class Basin {
 public:
  Basin();
  std::string zones() const { return dir.file("zones.asc"); }
  std::string dem() const { return dir.file("dem.asc"); }
  // Writes the control file basin.ctl and returns its name.
  std::string Write(const ControlText& control) const;
  std::string Write(const std::string& control) const;

  TempDir dir;
};

// The settings object with its members open to the tests.
class InspectedSettings : public defaultini {
 public:
  using defaultini::actualDate;
  using defaultini::CellAreaGrid;
  using defaultini::controlFile;
  using defaultini::defaultini;
  using defaultini::firstVariableIndex;
  using defaultini::iceFirn;
  using defaultini::landuseLayerCount;
  using defaultini::landuseLayers;
  using defaultini::radiationCorrection;
  using defaultini::soilStorage;
  using defaultini::transitionDistance;
  using defaultini::variableGridCount;
  using defaultini::variableReadCodes;
  using defaultini::vegetation;
};

// One run of the settings object over a control file.
class SettingsRun {
 public:
  SettingsRun() = default;
  SettingsRun(const SettingsRun&) = delete;
  SettingsRun& operator=(const SettingsRun&) = delete;
  ~SettingsRun();

  // Builds the settings object and calls InitNextStep until it is done (or
  // until step lastStep is done); returns the thrown code, or 0.
  int Start(const std::string& controlFile, int lastStep = defaultini::kLastStartupStep + 1);
  // Start, then the hand-over and the region partition; the thrown code or 0.
  int Run(const std::string& controlFile);
  void Release();

  InspectedSettings& settings() { return *settings_; }
  GridMemory& pool() { return pool_; }
  const GridMemoryEntry& entry(const std::string& internalName) const;
  const Matrix2D& grid(const std::string& internalName) const { return *entry(internalName).grid; }
  std::string console() { return log.console(); }

  CapturedLog log;
  DefaultParameters handOver;
  ProcessRegionTables regions;

 private:
  GridMemory pool_;
  StatisticsRegistry registry_;
  std::unique_ptr<InspectedSettings> settings_;
  bool released_ = false;
};

// The number of times pattern stands in text.
int Occurrences(const std::string& text, const std::string& pattern);

}  // namespace zentrova::test
