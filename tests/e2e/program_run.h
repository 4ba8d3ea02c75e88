// Runs the real program in a working directory of its own and returns its
// exit status and console text (standard output).
#pragma once

#include <string>
#include <vector>

namespace zentrova {

struct ProgramRun {
  int status = -1;  // exit status (the low 8 bits of the exit code)
  std::string console;
};

// Runs the program with the arguments in the working directory cwd, its
// standard input empty.
ProgramRun RunZentrova(const std::vector<std::string>& arguments, const std::string& cwd);

// How RunZentrovaWith runs the program: what its standard input holds, and
// the console text after whose appearance it gets one SIGINT (none when
// empty). OpenMP threads wait passively, so a run among many busy processes
// does not lose its time to spinning threads.
struct RunOptions {
  std::string input;
  std::string interruptAfter;
};

ProgramRun RunZentrovaWith(const std::vector<std::string>& arguments, const std::string& cwd,
                           const RunOptions& options);

bool Contains(const std::string& text, const std::string& part);

// The last column (basin value) of the data rows of a statistics file.
std::vector<double> BasinColumn(const std::string& path);

// The data rows of a statistics file: per row its values after the date
// (the zones, then the basin value). Reading stops at the first line after
// the three header lines that is no data row (the goodness-of-fit tables of
// routed discharge follow a line of dashes).
std::vector<std::vector<double>> StatisticsRows(const std::string& path);

// An ASCII grid: its six header values and the cells, rows 1..nrows from
// the north.
struct AsciiGrid {
  int ncols = 0;
  int nrows = 0;
  double cellsize = 0.0;
  double nodata = -9999.0;
  std::vector<double> cells;
  double at(int row, int col) const { return cells.at(static_cast<std::size_t>((row - 1) * ncols + col - 1)); }
};

// Reads an ASCII grid file; a file that cannot be read is a test failure.
AsciiGrid ReadAsciiGrid(const std::string& path);

// The text of an ASCII grid over the example basin's elevation model with
// value(elevation) on each cell; cells outside the model stay nodata.
std::string GridFromElevation(double (*value)(double));

}  // namespace zentrova
