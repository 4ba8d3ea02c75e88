/*
 * Makes warm-start input by running the program itself: a fresh basin runs one step, the text of
 * its storage content file passes through an edit, and a second basin is pointed at the result.
 * The edits and cases are closures that hold copies of their arguments, so the program runs only
 * when a case is applied to its basin. A mark that InState or NegatingTheLineWith cannot find is a
 * non-fatal test failure, and the text goes on unchanged.
 */
#include "e2e/warm_start_input.h"

#include <gtest/gtest.h>

#include "e2e/meteo_input.h"
#include "e2e/program_run.h"
#include "support/test_support.h"

namespace zentrova::test {
namespace {

constexpr const char* kStateFile = "state.ftz";

// The glacier basin runs its first day only.
void OneStep(ExampleBasin& basin, const std::string& controlFile) {
  if (controlFile == kGlacierBasin) basin.SetSection("[model_time]", "0\n1\n10\n2000\n0\n1\n10\n2000");
}

// The storage content file of the basin's one step.
std::string StoredState(const std::string& controlFile) {
  TempDir cwd;
  ExampleBasin first(controlFile);
  OneStep(first, controlFile);
  const ProgramRun run = RunZentrova({first.Write()}, cwd.path());
  // ASSERT_EQ needs a void function, so a failed run is only recorded here and the file is still
  // read.
  EXPECT_EQ(run.status, 0) << run.console;
  return ReadFile(first.file("storage.ftz"));
}

std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " not in\n" << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

StateEdit InState(const std::string& from, const std::string& to) {
  return [=](const std::string& state) { return ReplacedOnce(state, from, to); };
}

StateEdit NegatingTheLineWith(const std::string& mark) {
  return [=](const std::string& state) {
    std::string text = state;
    const std::size_t at = text.find(mark);
    EXPECT_NE(at, std::string::npos) << mark << " not in\n" << text;
    // The sign goes right after the last line break before the mark: in "a\n12 (x)" with the mark
    // "(x)" at 5, the break is at 1 and "-" enters at 2. On the first line rfind gives npos, and
    // npos + 1 wraps to 0.
    if (at != std::string::npos) text.insert(text.rfind('\n', at) + 1, 1, '-');
    return text;
  };
}

std::string OlderRoutingLayout(const std::string& state) {
  const std::size_t element = state.find("\n10 (routing subbasin with tributaries 20\n");
  const std::size_t end = state.find("(number of reservoirs)", element);
  std::string part = state.substr(element, end - element);
  std::string tributary, inflow;
  std::size_t inflowBegin = std::string::npos;
  for (std::size_t at = 0; at < part.size();) {
    const std::size_t lineEnd = part.find('\n', at);
    const std::size_t next = lineEnd == std::string::npos ? part.size() : lineEnd + 1;
    const std::string line = part.substr(at, next - at);
    if (line.find("(wqtab[local tributary 1]") != std::string::npos) tributary += line;
    if (line.find("(wqtab[local tributary 2]") != std::string::npos) {
      // Only the start of the first matching line is kept, because the replacement below cuts
      // inflow.size() characters from there: the lines of tributary 2 must follow each other
      // without a gap.
      if (inflowBegin == std::string::npos) inflowBegin = at;
      inflow += line;
    }
    at = next;
  }
  EXPECT_FALSE(inflow.empty()) << part;
  EXPECT_NE(inflow.size(), tributary.size());  // the two layouts differ in length
  part.replace(inflowBegin, inflow.size(), tributary);
  return state.substr(0, element) + part + state.substr(end);
}

std::function<void(ExampleBasin&)> StartingFromStoredState(const StateEdit& edit, const std::string& controlFile) {
  return [=](ExampleBasin& basin) {
    // The same period as in the run that stores the state.
    OneStep(basin, controlFile);
    WriteFile(basin.file(kStateFile), edit(StoredState(controlFile)));
    basin.Replace("0           read control parameter", "3           read control parameter");
    basin.Replace("storage.ftz   storage content file", basin.file(kStateFile) + "   storage content file");
  };
}

void StateGridBeside(ExampleBasin& basin, const std::string& file, double (*value)(double)) {
  WriteFile(basin.file(file), GridFromElevation(value));
  // At the start of its line: not "max_ponding_storage.asc".
  basin.Replace(std::string("\n").append(file).append(" "), std::string("\n").append(basin.file(file)).append(" "));
}

}  // namespace zentrova::test
