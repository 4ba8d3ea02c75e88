// The command line: the input split at its NUL bytes into the arguments
// after the program name, parsed, and the control file that the
// diagnostics file would overwrite looked for (in a temporary working
// directory with a control file "basin.ctl").
#include <vector>

#include "app/command_line.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentrova;
  const std::string text = fuzz::Text(data, size);
  if (fuzz::NamesOutsidePaths(text)) return 0;
  std::vector<std::string> arguments{"zentrova"};
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = std::min(text.find('\0', begin), text.size());
    arguments.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  test::TempDir dir;
  test::WriteFile(dir.file("basin.ctl"), "[model_time]\n");
  const fuzz::WorkIn work(dir);
  fuzz::RunReader([&] {
    const CommandLine line = ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
    ControlFileAsDiagnosticsFile(line, argv.data());
  });
  return 0;
}
