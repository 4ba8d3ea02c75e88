#include "e2e/program_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  test::WriteFile(consoleFile, "");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (freopen(inputFile.c_str(), "r", stdin) == nullptr) _exit(127);
    if (freopen(consoleFile.c_str(), "w", stdout) == nullptr) _exit(127);
    setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
    std::vector<char*> argv{const_cast<char*>(ZENTROVA_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZENTROVA_BINARY, argv.data());
    _exit(127);
  }
  int wstatus = 0;
  bool ended = false;
  // Polls the console until the text appears or the program has ended.
  while (!options.interruptAfter.empty() && !ended) {
    ended = waitpid(pid, &wstatus, WNOHANG) == pid;
    if (!ended && Contains(test::ReadFile(consoleFile), options.interruptAfter)) {
      kill(pid, SIGINT);
      break;
    }
    usleep(kPollMicroseconds);
  }
  if (!ended) waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.console = test::ReadFile(consoleFile);
  return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<double> BasinColumn(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<double> values;
  for (int k = 0; std::getline(in, line); ++k) {
    if (k < 3 || line.empty()) continue;
    values.push_back(std::stod(line.substr(line.find_last_of('\t') + 1)));
  }
  return values;
}

std::vector<std::vector<double>> StatisticsRows(const std::string& path) {
  constexpr int kDateColumns = 4;
  std::ifstream in(path);
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> values;
    double v = 0.0;
    while (words >> v) values.push_back(v);
    if (values.size() <= kDateColumns || !words.eof()) break;
    rows.emplace_back(values.begin() + kDateColumns, values.end());
  }
  return rows;
}

AsciiGrid ReadAsciiGrid(const std::string& path) {
  std::istringstream in(test::ReadFile(path));
  AsciiGrid g;
  std::string key;
  double xll = 0.0, yll = 0.0;
  in >> key >> g.ncols >> key >> g.nrows >> key >> xll >> key >> yll >> key >> g.cellsize >> key >> g.nodata;
  g.cells.resize(static_cast<std::size_t>(g.ncols) * static_cast<std::size_t>(g.nrows));
  for (double& v : g.cells) in >> v;
  if (in.fail()) ADD_FAILURE() << "cannot read the grid " << path;
  return g;
}

std::string GridFromElevation(double (*value)(double)) {
  const AsciiGrid dem = ReadAsciiGrid(test::SourceDir() + "/examples/luxembourg/grids/dem.asc");
  std::istringstream header(test::ReadFile(test::SourceDir() + "/examples/luxembourg/grids/dem.asc"));
  std::ostringstream out;
  std::string line;
  for (int k = 0; k < 6 && std::getline(header, line); ++k) out << line << "\n";
  int column = 0;
  for (double z : dem.cells) out << (z == dem.nodata ? dem.nodata : value(z)) << (++column % dem.ncols == 0 ? "\n" : " ");
  return out.str();
}

}  // namespace zentrova
