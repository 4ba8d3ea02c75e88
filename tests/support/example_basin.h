// The example basin of examples/luxembourg as a test fixture: its control
// file rewritten so that it reads the example's grids and station data and
// writes into a temporary directory, with sections replaced as a test needs.
// Its model period is the first hour of the station data (one step), unless
// a test sets "[model_time]" again. The terrain and gauge corrections of the
// example (radiation and precipitation correction, regional superposition)
// are switched off unless a test switches them on again.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace zentrova::test {

class ExampleBasin {
 public:
  // The body of "[model_time]" for the one step of 1.1.2000 0 h.
  static const char* const kOneStep;

  static constexpr const char* kDefaultControlFile = "luxembourg.ctl";

  // controlFile: a control file of examples/luxembourg, or of an example
  // beside it ("../glacier/glacier.ctl"), whose directory is its $base.
  explicit ExampleBasin(const std::string& controlFile = kDefaultControlFile);
  // The control file text; its output goes to out() + "/".
  const std::string& text() const { return text_; }
  // The body of a section (up to the next line that begins with "[").
  std::string Section(const std::string& section) const;
  // Replaces the body of a section.
  void SetSection(const std::string& section, const std::string& body);
  void RemoveSection(const std::string& section);
  // Switches a submodel off: its section becomes the flow control parameter
  // 0 and the time interval $time.
  void SwitchOff(const std::string& section) { SetSection(section, "0\n$time"); }
  // The radiation correction, precipitation correction and regional
  // superposition as the example's control file has them.
  void SwitchOnCorrections();
  // Replaces the first occurrence of a text (which must be there).
  void Replace(const std::string& from, const std::string& to);
  // Writes the control file under the name and returns its path.
  std::string Write(const std::string& name = "basin.ctl") const;
  std::string out() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  std::string text_;
  using Sections = std::vector<std::pair<std::string, std::string>>;  // section, body of the example
  // Sets the first value of each section to 0 and returns their bodies.
  Sections SwitchOff(std::initializer_list<const char*> sections);

  Sections corrections_;
};

}  // namespace zentrova::test
