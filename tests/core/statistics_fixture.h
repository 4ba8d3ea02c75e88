// A basin of three zones (codes 10, 20, 30; shares 0.5, 0.3, 0.2) on a grid
// of 2 x 4 cells with relative cell areas, a log, a registry and an output
// directory, shared by the tests of the statistics files.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/StatisticsRegistry.h"
#include "core/matrix.h"
#include "core/zones.h"
#include "support/test_support.h"

namespace zentrova::test {

class StatisticsFixture : public ::testing::Test {
 protected:
  static constexpr long kYear = 2000;
  static constexpr long kMonth = 1;
  static constexpr long kDay = 2;

  StatisticsFixture() : area(2, 4) {
    // Cell areas:  row 1: 1.0  0.5  -9999  0.0
    //              row 2: 2.0  1.0  1.0    1.0
    const double values[2][4] = {{1.0, 0.5, -9999.0, 0.0}, {2.0, 1.0, 1.0, 1.0}};
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 4; ++c) area[r][c] = values[r - 1][c - 1];
    }
    zones = {{0, 0, 0, 12.5, 0}, {4, 4, 10, 0.5, 4}, {2, 2, 20, 0.3, 2}, {2, 2, 30, 0.2, 2}};
  }

  std::string outputDirectory() const { return dir.path() + "/"; }
  std::string path(const std::string& name = "stat.txt") const { return dir.file(name); }
  std::string content(const std::string& name = "stat.txt") const { return ReadFile(path(name)); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The level-0 lines of the diagnostics file so far.
  std::string FatalEntries() const {
    std::string fatal;
    for (const std::string& line : Lines(ReadFile(log.xmlPath()))) {
      if (line.find("<line level=\"0\"") != std::string::npos) fatal += line + "\n";
    }
    return fatal;
  }

  TempDir dir;
  CapturedLog log;
  Matrix2D area;
  std::vector<ZoneInfo> zones;
  StatisticsRegistry registry;
};

}  // namespace zentrova::test
