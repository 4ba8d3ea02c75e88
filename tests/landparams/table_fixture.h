// A model object whose control file is a text given by the test, with a
// captured log, for the table readers.
#pragma once

#include <memory>
#include <string>

#include "core/DiagLog.h"
#include "core/modelobject.h"
#include "support/test_support.h"

namespace zentrova::test {

class ControlFileFixture {
 public:
  ControlFileFixture() : settings_(std::make_unique<modelobject>(&captured_.log(), "control.txt")) {}

  void Open(const std::string& text) { settings_->GetControlFile().OpenText(text); }
  modelobject& settings() { return *settings_; }
  DiagLog& log() { return captured_.log(); }
  std::string console() const { return captured_.console(); }
  // True when the log holds an entry of that level with exactly this text
  // (the text after the level prefix).
  bool HasEntry(int level, const std::string& text) const {
    const std::string line =
        "<line level=\"" + std::to_string(level) + "\" description= \"" + DiagLog::EscapeForXml(text) + "\"/>";
    return ReadFile(captured_.xmlPath()).find(line) != std::string::npos;
  }
  bool HasFatal(const std::string& text) const { return HasEntry(0, text); }
  std::string Xml() const { return ReadFile(captured_.xmlPath()); }
  // The number of WARNING entries logged.
  int Warnings() const {
    const std::string xml = Xml();
    int count = 0;
    for (std::size_t at = xml.find("<line level=\"2\""); at != std::string::npos;
         at = xml.find("<line level=\"2\"", at + 1)) {
      ++count;
    }
    return count;
  }

 private:
  CapturedLog captured_{4};
  std::unique_ptr<modelobject> settings_;
};

}  // namespace zentrova::test
