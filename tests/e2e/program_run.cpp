/*
 * Starts the program as a child process with its standard input and output tied to files in the
 * working directory, then turns its exit status and console text into a ProgramRun. The readers
 * below parse what a run left behind: DataRows does the work for the statistics and reservoir
 * functions, and the grid readers fill a GridFile. Readers that meet malformed grids or reservoir
 * rows record a GoogleTest failure and still return, so callers may get partial data. The last two
 * functions build grid texts for use as input.
 */
#include "e2e/program_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace zentrova {
namespace {
constexpr useconds_t kPollMicroseconds = 500;
}  // namespace

ProgramRun RunZentrova(const std::vector<std::string>& arguments, const std::string& cwd) {
  return RunZentrovaWith(arguments, cwd, RunOptions{});
}

ProgramRun RunZentrovaWith(const std::vector<std::string>& arguments, const std::string& cwd,
                           const RunOptions& options) {
  const std::string consoleFile = cwd + "/console.txt";
  const std::string inputFile = cwd + "/input.txt";
  test::WriteFile(inputFile, options.input);
  // Emptied before the fork, so the polling below cannot find the text of an earlier run in the
  // same directory.
  test::WriteFile(consoleFile, "");
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with _exit, which skips the exit handlers and stdio buffers it inherited
    // from the test process.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (freopen(inputFile.c_str(), "r", stdin) == nullptr) _exit(127);
    if (freopen(consoleFile.c_str(), "w", stdout) == nullptr) _exit(127);
    // Must precede execv, which hands the current environment to the program.
    setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
    std::vector<char*> argv{const_cast<char*>(ZENTROVA_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(ZENTROVA_BINARY, argv.data());
    _exit(127);
  }
  int wstatus = 0;
  bool ended = false;
  // Polls the console until the text appears or the program has ended.
  while (!options.interruptAfter.empty() && !ended) {
    // WNOHANG returns 0 while the child runs. Once it returns pid the child is reaped, so ended
    // must keep the later waitpid from running again.
    ended = waitpid(pid, &wstatus, WNOHANG) == pid;
    if (!ended && Contains(test::ReadFile(consoleFile), options.interruptAfter)) {
      kill(pid, SIGINT);
      break;
    }
    usleep(kPollMicroseconds);
  }
  if (!ended) waitpid(pid, &wstatus, 0);
  ProgramRun run;
  // A program killed by a signal has no exit status and gives -1.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.console = test::ReadFile(consoleFile);
  return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Tail(const std::string& console) {
  constexpr std::size_t kTail = 3000;
  // With 3500 characters the text starts at 500; shorter texts are returned whole.
  return console.substr(console.size() > kTail ? console.size() - kTail : 0);
}

std::vector<std::string> Lines(const std::string& path) {
  std::istringstream in(test::ReadFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<DataRow> DataRows(const std::string& path) {
  constexpr int kHeaderLines = 3;
  std::istringstream in(test::ReadFile(path));
  std::string line;
  for (int k = 0; k < kHeaderLines; ++k) std::getline(in, line);
  std::vector<DataRow> rows;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    DataRow row;
    if (!(words >> row.year >> row.month >> row.day >> row.hour)) break;
    for (double v = 0.0; words >> v;) row.values.push_back(v);
    // Reading values stops at the first word that is no number. Unless that was the end of the
    // line, the row is not pure data and ends the table.
    if (row.values.empty() || !words.eof()) break;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::vector<double>> StatisticsRows(const std::string& path) {
  std::vector<std::vector<double>> rows;
  for (DataRow& row : DataRows(path)) rows.push_back(std::move(row.values));
  return rows;
}

std::vector<double> BasinColumn(const std::string& path) {
  std::vector<double> values;
  // back() is valid because DataRows keeps no row without values.
  for (const DataRow& row : DataRows(path)) values.push_back(row.values.back());
  return values;
}

std::vector<ReservoirRow> ReservoirBalance(const std::string& path) {
  // 3 + 9 x 3 = 30. Term k, counted from 0, starts at index 3 + 3k with its m3 value, so release
  // is v[6] and its m3/s value v[8]. The dV term at v[21] is not taken over.
  constexpr std::size_t kValues = 30;  // level, area, volume and nine terms in three units
  std::vector<ReservoirRow> rows;
  for (const DataRow& d : DataRows(path)) {
    const std::vector<double>& v = d.values;
    if (v.size() != kValues) {
      ADD_FAILURE() << path << ": a row of " << v.size() << " values after the date, not " << kValues;
      break;
    }
    ReservoirRow r;
    r.hour = d.hour;
    r.level = v[0];
    r.area = v[1];
    r.volume = v[2];
    r.inflow = v[3];
    r.release = v[6];
    r.releaseRate = v[8];
    r.irrigation = v[9];
    r.groundwater = v[12];
    r.evaporation = v[15];
    r.precipitation = v[18];
    r.abstraction = v[24];
    r.error = v[27];
    rows.push_back(r);
  }
  return rows;
}

double UnexplainedVolumeChange(const ReservoirRow& r, double volumeBefore) {
  // With 100 m3 before, 10 in, 4 released and 106 after, the result is 0.
  return r.volume - volumeBefore -
         (r.inflow + r.groundwater + r.precipitation - r.evaporation - r.release - r.abstraction - r.irrigation);
}

double BalanceRounding(const ReservoirRow& r, double volumeBefore) {
  double rounding = 0.0;
  for (double x : {r.volume, volumeBefore, r.inflow, r.groundwater, r.precipitation, r.evaporation, r.release,
                   r.abstraction, r.irrigation}) {
    // The errors add up because in the worst case all of them point the same way.
    rounding += test::SixDigitRoundingError(x);
  }
  return rounding;
}

std::vector<std::vector<double>> GridFile::Rows() const {
  std::vector<std::vector<double>> rows;
  for (int i = 1; i <= nrows; ++i) {
    // Row 2 of a grid with 3 columns covers cells 3 to 5.
    const auto first = cells.begin() + static_cast<std::ptrdiff_t>((i - 1) * ncols);
    rows.emplace_back(first, first + ncols);
  }
  return rows;
}

GridFile ReadAsciiGrid(const std::string& path) {
  std::istringstream in(test::ReadFile(path));
  GridFile g;
  std::string key;
  in >> key >> g.ncols >> key >> g.nrows >> key >> g.xll >> key >> g.yll >> key >> g.cellsize >> key >> g.nodata;
  g.cells.resize(static_cast<std::size_t>(g.ncols) * static_cast<std::size_t>(g.nrows));
  for (double& v : g.cells) in >> v;
  if (in.fail()) ADD_FAILURE() << "cannot read the grid " << path;
  return g;
}

GridFile ReadDoubleGrid(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<double, 12> header{};
  // The header is twelve doubles, of which the first six are used; the cells follow directly.
  in.read(reinterpret_cast<char*>(header.data()), sizeof header);
  GridFile g;
  g.ncols = static_cast<int>(header[0]);
  g.nrows = static_cast<int>(header[1]);
  g.xll = header[2];
  g.yll = header[3];
  g.cellsize = header[4];
  g.nodata = header[5];
  // Negative counts become 0, as the cast to size_t would turn them into huge sizes.
  g.cells.resize(static_cast<std::size_t>(std::max(g.ncols, 0)) * static_cast<std::size_t>(std::max(g.nrows, 0)));
  in.read(reinterpret_cast<char*>(g.cells.data()), static_cast<std::streamsize>(g.cells.size() * sizeof(double)));
  if (!in) ADD_FAILURE() << "cannot read the binary grid " << path;
  return g;
}

std::string EditedExampleGrid(const std::string& name, const CellEdit& edit) {
  std::istringstream in(test::ReadFile(test::SourceDir() + "/examples/luxembourg/grids/" + name));
  std::ostringstream out;
  std::string line;
  for (int k = 0; k < 6 && std::getline(in, line); ++k) out << line << "\n";
  for (int i = 1; std::getline(in, line); ++i) {
    std::istringstream cells(line);
    std::string word;
    // Cells are passed on as words, so an edit that returns its word keeps the original spelling.
    for (int j = 1; cells >> word; ++j) out << edit(i, j, word) << "\t";
    out << "\n";
  }
  return out.str();
}

std::string GridFromElevation(double (*value)(double)) {
  const double nodata = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/dem.asc").nodata;
  return EditedExampleGrid("dem.asc", [&](int, int, const std::string& word) {
    const double z = std::stod(word);
    std::ostringstream v;
    // Nodata cells bypass value, which therefore sees real elevations only. The stream writes six
    // significant digits: 1234.567 becomes 1234.57.
    v << (z == nodata ? nodata : value(z));
    return v.str();
  });
}

}  // namespace zentrova
