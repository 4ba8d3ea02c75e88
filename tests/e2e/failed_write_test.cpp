// An output that cannot be written ends the run with its code instead of
// going on to a normal end with the output lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/bad_run_input.h"

namespace zentrova {
namespace {

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;
using test::Replacing;

// The storage content file named in a directory that does not exist.
std::function<void(ExampleBasin&)> StorageFileInNoDirectory(bool routingOn) {
  return [=](ExampleBasin& b) {
    b.Replace("storage.ftz   storage content file", b.file("none/storage.ftz") + "   storage content file");
    if (!routingOn) b.SwitchOff("[routing_model]");
  };
}

std::vector<BadRunInput> Cases() {
  return {
      // The warm-start state would be lost: routing, which creates the file,
      // ends the run as the soil model does when it writes first.
      {"RoutingStorageContentFile", StorageFileInNoDirectory(true), 64,
       "/none/storage.ftz for writing the section [routing_model]"},
      {"SoilStorageContentFile", StorageFileInNoDirectory(false), 64,
       "/none/storage.ftz for writing the section [soil_model]"},
      // Discharge routing: the tables written into the working directory, and
      // balance and abstraction files on a full disk.
      {"WaterlevelDischargeTableCannotBeCreated", [](ExampleBasin&) {}, 37,
       "error opening file wq_table.002 (check user rights or disk space)", ExampleBasin::kDefaultControlFile,
       [](const std::string& cwd) { std::filesystem::create_directory(cwd + "/wq_table.002"); }},
      {"LakeTableCannotBeCreated", [](ExampleBasin&) {}, 225,
       "error opening W_V_Table_01.dat for writing the waterlevel-volume-relation to disk.",
       ExampleBasin::kDefaultControlFile,
       [](const std::string& cwd) { std::filesystem::create_directory(cwd + "/W_V_Table_01.dat"); }},
      {"ReservoirBalanceFileOnAFullDisk", Replacing("file = reservoir_1.txt", "file = /dev/full"), 18,
       "write error /dev/full"},
      {"AbstractionOutputOnAFullDisk", Replacing("AL 1 = intern 2 0.3 5 m3/s", "AL 1 = extern /dev/full 2 0.3 5 m3/s"),
       18, "write error /dev/full"},
  };
}

INSTANTIATE_TEST_SUITE_P(FailedWrite, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
