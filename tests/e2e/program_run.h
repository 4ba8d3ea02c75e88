// Runs the real program in a working directory of its own and returns its
// exit status and console text (standard output).
#pragma once

#include <functional>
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
// The last 3000 characters of a console text, for the message of a failure.
std::string Tail(const std::string& console);

// ------------------------------------------------ files the program wrote

// The lines of a text file, without their line ends.
std::vector<std::string> Lines(const std::string& path);

// A data row of a file of dated rows (statistics files, reservoir and
// abstraction balance files): the date and the values after it.
struct DataRow {
  long year = 0, month = 0, day = 0, hour = 0;
  std::vector<double> values;  // statistics: the zones, then the basin value
};

// The data rows of such a file: the lines after its three header lines, up
// to the first that is no row of a date and values (the goodness-of-fit
// tables of routed discharge follow a line of dashes).
std::vector<DataRow> DataRows(const std::string& path);
// The values of each data row.
std::vector<std::vector<double>> StatisticsRows(const std::string& path);
// The last column (basin value) of each data row.
std::vector<double> BasinColumn(const std::string& path);

// A data row of a reservoir balance file ("reservoir_n.txt"). After the
// date it holds the level, wet area and volume at the end of the step, then
// Qin, Qout, Irrig, QGW, ETR, PREC, dV, Abstr and Err of the step, each in
// m3, mm and m3/s.
struct ReservoirRow {
  long hour = 0;
  double level = 0.0;   // m a.s.l.
  double area = 0.0;    // m2
  double volume = 0.0;  // m3
  // m3 in the step
  double inflow = 0.0, release = 0.0, irrigation = 0.0, groundwater = 0.0, evaporation = 0.0,
         precipitation = 0.0, abstraction = 0.0, error = 0.0;
  double releaseRate = 0.0;  // m3/s
};
// The rows of a reservoir balance file; a row of another width is a test
// failure.
std::vector<ReservoirRow> ReservoirBalance(const std::string& path);
// What the terms of a row leave unexplained of its change of volume (m3)
// from the volume before the step, and the largest such value that the
// six significant digits of the file's numbers allow.
double UnexplainedVolumeChange(const ReservoirRow& r, double volumeBefore);
double BalanceRounding(const ReservoirRow& r, double volumeBefore);

// A grid file as read: its header values and its cells, rows 1..nrows from
// the north.
struct GridFile {
  int ncols = 0;
  int nrows = 0;
  double xll = 0.0;
  double yll = 0.0;
  double cellsize = 0.0;
  double nodata = -9999.0;
  std::vector<double> cells;
  double at(int row, int col) const { return cells.at(static_cast<std::size_t>((row - 1) * ncols + col - 1)); }
  // The cells as rows, row 1 first (indices from 0).
  std::vector<std::vector<double>> Rows() const;
};

// Reads an ASCII grid file (six header lines) or a binary double grid file
// (twelve header values, then the cells); a file that cannot be read is a
// test failure.
GridFile ReadAsciiGrid(const std::string& path);
GridFile ReadDoubleGrid(const std::string& path);

// ---------------------------------------------- files given to the program

// The text of a grid of the example basin (examples/luxembourg/grids/name)
// with each cell's word replaced by edit(row, column, word); the header
// stays.
using CellEdit = std::function<std::string(int row, int col, const std::string& word)>;
std::string EditedExampleGrid(const std::string& name, const CellEdit& edit);

// The text of an ASCII grid over the example basin's elevation model with
// value(elevation) on each cell; cells outside the model stay nodata.
std::string GridFromElevation(double (*value)(double));

}  // namespace zentrova
