/*
 * Loads an example control file into a string and edits that string until Write puts it on disk.
 * The constructor points $base at the example's directory and $out at the temporary one, then sets
 * the three corrections to 0 and keeps their former bodies for SwitchOnCorrections. Section edits
 * locate their target through BodyOf, afresh for each edit because a replacement shifts the
 * offsets behind it.
 */
#include "support/example_basin.h"

#include <stdexcept>

namespace zentrova::test {
namespace {

void ReplaceLine(std::string& text, const std::string& start, const std::string& line) {
  const std::size_t pos = text.find(start);
  if (pos == std::string::npos) throw std::runtime_error("example control file without " + start);
  // On a last line without a newline, end is npos and replace clamps the count to the rest of the
  // text.
  const std::size_t end = text.find('\n', pos);
  text.replace(pos, end - pos, line);
}

// Offsets of the body of a section: from the line after its header to the
// next line that begins with "[" (or the end).
std::pair<std::size_t, std::size_t> BodyOf(const std::string& text, const std::string& section) {
  const std::size_t header = text.find("\n" + section + "\n");
  if (header == std::string::npos) throw std::runtime_error("example control file without " + section);
  // The 2 counts the newlines on both sides of the header. In "a\n[x]\n0\n[y]\n" the header match
  // is at 1, so the body begins at 6 and ends at 8.
  const std::size_t begin = header + section.size() + 2;
  // Starting at the header's own newline also finds a section that follows at once, which gives an
  // empty body.
  const std::size_t next = text.find("\n[", begin - 1);
  return {begin, next == std::string::npos ? text.size() : next + 1};
}

}  // namespace

const char* const ExampleBasin::kOneStep = "0\n1\n1\n2000\n0\n1\n1\n2000";

ExampleBasin::ExampleBasin(const std::string& controlFile) {
  const std::string path = SourceDir() + "/examples/luxembourg/" + controlFile;
  text_ = ReadFile(path);
  ReplaceLine(text_, "$set $base =", "$set $base = " + path.substr(0, path.find_last_of('/') + 1));
  ReplaceLine(text_, "$set $out =", "$set $out = " + dir_.path() + "/");
  // The example's month is cut to one step; other control files keep their
  // own period.
  if (controlFile == kDefaultControlFile) SetSection("[model_time]", kOneStep);
  corrections_ = SwitchOff({"[radiation_correction]", "[precipitation_correction]", "[RegionalSuperposition]"});
}

ExampleBasin::Sections ExampleBasin::SwitchOff(std::initializer_list<const char*> sections) {
  Sections saved;
  for (const char* section : sections) {
    const auto [begin, end] = BodyOf(text_, section);
    // The final newline is left out because SetSection adds it again.
    std::string body = text_.substr(begin, end - begin - 1);
    saved.emplace_back(section, body);
    // The first value (flow control parameter or do_it) becomes 0.
    const std::size_t first = body.find_first_not_of(" \t\n");
    const std::size_t after = body.find_first_of(" \t\n", first);
    SetSection(section, body.substr(0, first) + "0" + body.substr(after));
  }
  return saved;
}

void ExampleBasin::SwitchOnCorrections() {
  for (const auto& [section, body] : corrections_) SetSection(section, body);
}

// The result keeps its final newline, so passing it back to SetSection unchanged adds an empty
// line.
std::string ExampleBasin::Section(const std::string& section) const {
  const auto [begin, end] = BodyOf(text_, section);
  return text_.substr(begin, end - begin);
}

void ExampleBasin::SetSection(const std::string& section, const std::string& body) {
  const auto [begin, end] = BodyOf(text_, section);
  text_.replace(begin, end - begin, body + "\n");
}

void ExampleBasin::RemoveSection(const std::string& section) {
  const auto [begin, end] = BodyOf(text_, section);
  // Erases header and body but leaves the newline before the header, which BodyOf needs to find
  // the next section.
  text_.erase(begin - section.size() - 1, end - begin + section.size() + 1);
}

void ExampleBasin::Replace(const std::string& from, const std::string& to) {
  const std::size_t pos = text_.find(from);
  if (pos == std::string::npos) throw std::runtime_error("example control file without " + from);
  text_.replace(pos, from.size(), to);
}

// The file goes with the object's temporary directory, and later edits need another Write.
std::string ExampleBasin::Write(const std::string& name) const {
  const std::string path = dir_.file(name);
  WriteFile(path, text_);
  return path;
}

}  // namespace zentrova::test
