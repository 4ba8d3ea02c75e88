// Helpers of the submodel tests: building a model object that reports its
// failure through an error code, and the entries of a level that the run
// wrote into its diagnostics file.
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace zentrova::test {

template <class Model>
struct Built {
  int errorCode = -1;
  int thrown = 0;  // 0: nothing thrown
  std::unique_ptr<Model> model;
};

// Model(errorCode, args...), with the integer it throws.
template <class Model, class... Args>
Built<Model> BuildModel(Args&&... args) {
  Built<Model> b;
  try {
    b.model = std::make_unique<Model>(b.errorCode, std::forward<Args>(args)...);
  } catch (int code) {
    b.thrown = code;
  }
  return b;
}

// Ends the log and returns the descriptions of its entries of that level
// (0 FATAL, 1 ERROR, 2 WARNING, 3 INFO, 4 DEBUG), in order, without the
// start and finish lines of the file.
inline std::vector<std::string> EntriesOfLevel(CapturedLog& log, int level) {
  const std::string xml = log.Finish();
  static const std::regex line("<line level=\"(\\d)\" description= \"([^\"]*)\"/>");
  std::vector<std::string> entries;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), line); it != std::sregex_iterator(); ++it) {
    const std::string text = (*it)[2];
    if (text.rfind("Zentrova start at ", 0) == 0 || text.rfind("Zentrova finished at ", 0) == 0) continue;
    if (std::stoi((*it)[1]) == level) entries.push_back(text);
  }
  return entries;
}

// The one FATAL entry of a submodel that is switched on but not available.
inline std::string NotAvailableEntry(const std::string& module) {
  return "the module " + module + " is not available yet in this version of Zentrova; set the flow control "
         "parameter (the first value of its section [" + module + "]) to 0!";
}

}  // namespace zentrova::test
