/*
 * Builds grid and control files for the tests and drives the settings object over them. Grids are
 * cut from one elevation model, and the zone grid is derived from the same cut, so both share
 * header and domain. Control text is kept as ordered sections that a test can replace one at a
 * time before Basin writes it out. SettingsRun then takes the file name, steps through the
 * start-up, fetches the hand-over and releases the object once; thrown codes come back as return
 * values.
 */
#include "settings_world.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zentrova::test {
namespace {

// The shortest text that reads back as the same double.
std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so the end comes from result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string GridText::str() const {
  std::string text = "ncols\t" + std::to_string(ncols) + "\nnrows\t" + std::to_string(nrows) + "\nxllcorner\t" +
                     Number(xll) + "\nyllcorner\t" + Number(yll) + "\ncellsize\t" + Number(cellsize) +
                     "\nnodata_value\t" + Number(nodata) + "\n";
  for (const std::vector<double>& row : rows) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (j > 0) text += '\t';
      text += Number(row[j]);
    }
    text += "\n";
  }
  return text;
}

// Values are written in the byte order of the machine; with useFloat the header is narrowed to
// floats as well.
std::string GridText::binary(bool useFloat) const {
  std::vector<double> values{
      static_cast<double>(ncols), static_cast<double>(nrows), xll, yll, cellsize, nodata, 0, 0, 0, 0, 0, 0};
  for (const std::vector<double>& row : rows) values.insert(values.end(), row.begin(), row.end());
  std::string bytes;
  for (double v : values) {
    if (useFloat) {
      const float f = static_cast<float>(v);
      bytes.append(reinterpret_cast<const char*>(&f), sizeof f);
    } else {
      bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
  }
  return bytes;
}

GridText CutDem(int r0, int c0, int nrows, int ncols) {
  std::ifstream in(SourceDir() + "/tests/data/luxembourg_dem.asc");
  // The header labels are read into word and dropped, so the six values are told apart by their
  // order alone.
  std::string word;
  GridText dem;
  int fileCols = 0;
  int fileRows = 0;
  in >> word >> fileCols >> word >> fileRows >> word >> dem.xll >> word >> dem.yll >> word >> dem.cellsize >> word >>
      dem.nodata;
  if (!in) throw std::runtime_error("cannot read the elevation model");
  std::vector<double> values(static_cast<std::size_t>(fileCols) * static_cast<std::size_t>(fileRows));
  for (double& v : values) in >> v;
  dem.ncols = ncols;
  dem.nrows = nrows;
  dem.xll += (c0 - 1) * dem.cellsize;
  // The corner moves up by the rows below the cut: r0 = 5 and nrows = 6 end at row 10, which
  // leaves fileRows - 10 rows beneath.
  dem.yll += (fileRows - (r0 + nrows - 1)) * dem.cellsize;
  for (int i = 0; i < nrows; ++i) {
    std::vector<double> row;
    for (int j = 0; j < ncols; ++j) {
      row.push_back(values[static_cast<std::size_t>(r0 - 1 + i) * static_cast<std::size_t>(fileCols) +
                           static_cast<std::size_t>(c0 - 1 + j)]);
    }
    dem.rows.push_back(row);
  }
  return dem;
}

GridText BasinDem() { return CutDem(5, 41, 6, 8); }

GridText BasinZones() {
  GridText zones = BasinDem();
  for (std::vector<double>& row : zones.rows) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (row[j] != zones.nodata) row[j] = j < 4 ? 7.0 : 3.0;
    }
  }
  return zones;
}

// A replaced section keeps its place in the file, while a new one goes to the end; after Remove,
// Set therefore moves a section to the end.
ControlText& ControlText::Set(const std::string& section, const std::string& body) {
  for (auto& s : sections_) {
    if (s.first == section) {
      s.second = body;
      return *this;
    }
  }
  sections_.emplace_back(section, body);
  return *this;
}

ControlText& ControlText::Remove(const std::string& section) {
  std::erase_if(sections_, [&](const auto& s) { return s.first == section; });
  return *this;
}

ControlText& ControlText::Head(const std::string& text) {
  head_ = text;
  return *this;
}

std::string ControlText::str() const {
  std::string text = head_;
  // Nothing is added after a body, so each non-empty body has to end with its own newline or the
  // next section name would join its last line.
  for (const auto& [section, body] : sections_) text += section + "\n" + body;
  return text;
}

ControlText MinimalControl(const std::string& zoneFile, const std::string& demFile) {
  ControlText c;
  c.Set("[output_interval]",
        "1     output control\n0     interpolation warnings\n0     unit of routed discharge\n"
        "60    min_to_int_end\n\n")
      .Set("[output_list]", "0   number of subbasins\n")
      .Set("[coordinates]", "49.6   latitude\n6.1    longitude\n15     reference meridian\n0      time shift\n")
      .Set("[meteo_data_count]", "0\n")
      .Set("[meteo_names]", "")
      .Set("[zone_grid]", zoneFile + "\n")
      .Set("[elevation_model]", demFile + "\n")
      .Set("[standard_grids]", "0\n")
      .Set("[variable_grids]", "0\n")
      .Set("[model_time]", "0\n1\n1\n2000\n23\n31\n12\n2000\n")
      .Set("[landuse_table]", "0\n")
      .Set("[soil_table]", "0\n")
      .Set("[radiation_correction]", "0   switch\n")
      .Set("[region_transition_distance]", "1000\n")
      .Set("[substance_transport]", "0\n");
  return c;
}

Basin::Basin() {
  WriteFile(zones(), BasinZones().str());
  WriteFile(dem(), BasinDem().str());
}

std::string Basin::Write(const ControlText& control) const { return Write(control.str()); }

std::string Basin::Write(const std::string& control) const {
  const std::string name = dir.file("basin.ctl");
  WriteFile(name, control);
  return name;
}

// settings_ is declared after pool_ and registry_, whose addresses it was given, so it is
// destroyed before them.
SettingsRun::~SettingsRun() {
  if (settings_ && !released_) Release();
}

int SettingsRun::Start(const std::string& controlFile, int lastStep) {
  // The earlier object has to release its grids before the pool it points to is overwritten.
  if (settings_ && !released_) Release();
  pool_ = GridMemory();
  released_ = false;
  int code = 0;
  settings_ = std::make_unique<InspectedSettings>(code, &log.log(), controlFile, &registry_, 1, &pool_);
  if (code != 0) return code;
  const int thrown = ThrownCode([&] {
    bool done = false;
    while (!done && settings_->GetStartupStep() <= lastStep) settings_->InitNextStep(done);
  });
  // A negative result from ThrownCode counts as nothing thrown.
  return thrown < 0 ? 0 : thrown;
}

int SettingsRun::Run(const std::string& controlFile) {
  // The hand-over is only asked for after a start-up without a code; otherwise handOver and
  // regions keep their earlier values.
  if (const int code = Start(controlFile); code != 0) return code;
  const int thrown = ThrownCode([&] {
    handOver = settings_->GetDefaultParameters();
    settings_->SetInitialized(1);
    regions = settings_->MakeMPIRegions();
  });
  return thrown < 0 ? 0 : thrown;
}

// Needs a preceding Start. The object itself stays alive, so settings() and pool() can still be
// inspected afterwards.
void SettingsRun::Release() {
  settings_->ReleaseModule();
  released_ = true;
}

const GridMemoryEntry& SettingsRun::entry(const std::string& internalName) const {
  for (int i = 1; i <= GridMemory::kLastUsable; ++i) {
    if (pool_[i].internalName == internalName) return pool_[i];
  }
  // Throwing instead of returning a null lets grid() use the entry directly.
  throw std::runtime_error("no grid " + internalName + " in the pool");
}

int Occurrences(const std::string& text, const std::string& pattern) {
  int n = 0;
  // The search resumes one character further on, so overlapping matches count: "aa" stands twice
  // in "aaa".
  for (std::size_t pos = text.find(pattern); pos != std::string::npos; pos = text.find(pattern, pos + 1)) ++n;
  return n;
}

}  // namespace zentrova::test
