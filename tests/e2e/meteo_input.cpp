/*
 * Builds altered meteorological input for runs of the example basins. The text helpers take a
 * file's content and return a changed one; the functions that take a basin write files beside its
 * control file or edit the control text held in memory. A station file goes from the example
 * through an edit function into a copy, and the control text is then pointed at that copy. These
 * edits must therefore come before the control file is written out for the run.
 */
#include "e2e/meteo_input.h"

#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace zentrova::test {
namespace {

constexpr int kGlacierCells = 20;  // rows and columns
constexpr const char* kMinusFive = "-5";

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Searching with the preceding line end ties the match to the start of a line, so the first line
// of the text is never found. The result is the row's first character, hence the + 1.
std::size_t RowPosition(const std::string& text, const std::string& rowStart) {
  const std::size_t pos = text.find("\n" + rowStart);
  if (pos == std::string::npos) throw std::runtime_error("no row " + rowStart);
  return pos + 1;
}

}  // namespace

void SetGlacierDays(ExampleBasin& basin, int days) {
  basin.SetSection("[model_time]", "0\n1\n10\n2000\n0\n" + std::to_string(days) + "\n10\n2000");
}

void EditStationFile(ExampleBasin& basin, const std::string& fileName,
                     const std::function<std::string(const std::string&)>& edit) {
  // $base, the example's directory, holds its station files in meteo/.
  const std::string baseLine = "$set $base = ";
  // The value runs from behind the equals sign to the line end and must end in a slash, since
  // "meteo/" is appended directly.
  const std::size_t base = basin.text().find(baseLine) + baseLine.size();
  const std::string example = basin.text().substr(base, basin.text().find('\n', base) - base) + "meteo/" + fileName;
  const std::string copy = basin.file(fileName);
  WriteFile(copy, edit(ReadFile(example)));
  basin.Replace("$meteo//" + fileName, copy);
}

std::function<void(ExampleBasin&)> GlacierStationFileWith(int days, const std::string& fileName,
                                                          const std::string& from, const std::string& to) {
  // Captures by copy, because the returned function is called after the arguments of this call are
  // gone.
  return [=](ExampleBasin& basin) {
    SetGlacierDays(basin, days);
    EditStationFile(basin, fileName, [&](const std::string& text) { return Replaced(text, from, to); });
  };
}

// The closing tab keeps hour 1 from also matching hours 10 to 19.
std::string RowStart(int year, int month, int day, int hour) {
  return std::to_string(year) + "\t" + std::to_string(month) + "\t" + std::to_string(day) + "\t" +
         std::to_string(hour) + "\t";
}

std::string WithoutRow(const std::string& text, const std::string& rowStart) {
  const std::size_t begin = RowPosition(text, rowStart);
  const std::size_t end = text.find('\n', begin);
  return text.substr(0, begin) + text.substr(end + 1);
}

// The line end before the row stays, so the text still ends with a complete line.
std::string EndBeforeRow(const std::string& text, const std::string& rowStart) {
  return text.substr(0, RowPosition(text, rowStart));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t pos = text.find(from);
  if (pos == std::string::npos) throw std::runtime_error("no " + from);
  return text.replace(pos, from.size(), to);
}

void SetGlacierTemperature(ExampleBasin& basin, int method, const std::string& stationLine,
                           const std::string& line3) {
  // The section must hold at least three lines, as the first three are overwritten in place.
  std::vector<std::string> lines = Lines(basin.Section("[temperature]"));
  lines[0] = std::to_string(method);
  lines[1] = stationLine;
  lines[2] = line3;
  std::string body;
  for (const std::string& line : lines) body += line + "\n";
  body.pop_back();
  basin.SetSection("[temperature]", body);
}

std::string RegressionRows(int lastDay, int skipDay) {
  // a1 b1 zlow a2 b2 zup a3 b3 c cx cy: -5 on all three lines, no plane
  // (c below minus the station nodata value 9999).
  std::string text = "jr mo: temperature of October 2000\n";
  for (int day = 1; day <= lastDay; ++day) {
    // Days count from 1, so a skipDay of 0 drops nothing; lastDay 3 with skipDay 2 gives the rows
    // of days 1 and 3.
    if (day != skipDay) text += "2000 10 " + std::to_string(day) + " 0 -5 0 2900 -5 0 3100 -5 0 -10000 0 0\n";
  }
  return text;
}

std::string WriteRegressionFile(ExampleBasin& basin, const std::string& content) {
  const std::string path = basin.file("regression.dat");
  WriteFile(path, content);
  return path;
}

std::string WriteGridList(ExampleBasin& basin, int lastDay, bool dosLineEnds) {
  const std::vector<std::string> zones = Lines(ReadFile(SourceDir() + "/examples/glacier/grids/zones.asc"));
  std::string grid;
  // The first six lines of the zone grid serve as the header, which keeps size and position equal
  // to the basin's.
  for (std::size_t k = 0; k < 6; ++k) grid += zones[k] + "\n";
  for (int row = 0; row < kGlacierCells; ++row) {
    for (int col = 0; col < kGlacierCells; ++col) grid += std::string(col == 0 ? "" : " ") + kMinusFive;
    grid += "\n";
  }
  const std::string gridPath = basin.file("temperature_grid.asc");
  WriteFile(gridPath, grid);
  std::string list = "grid list of the temperature\n\n\n\nYY MM DD HH grid\n";
  // Every day names the same grid file.
  for (int day = 1; day <= lastDay; ++day) list += "2000 10 " + std::to_string(day) + " 0 " + gridPath + "\n";
  const std::string path = basin.file("temperature.lst");
  // Only the list gets the DOS line ends; the grid keeps its own.
  WriteFile(path, dosLineEnds ? DosLineEnds(list) : list);
  return path;
}

}  // namespace zentrova::test
