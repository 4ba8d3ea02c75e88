// The storage content file of one run (warm start). At the end of a run
// routing, the soil model and the snow model each write their section into
// it, in this order; a later run finds every section again by its name.
//
// The first section written in a run creates the file (the file of an
// earlier run is replaced); every later section of the same run is appended.
// So the file never mixes sections of two runs, whichever of the three
// models are switched on, and a later run never reads a stale section. The
// application owns one per run and hands it to every submodel.
//
// One policy for every section: a file that cannot be opened, for writing
// or for reading, ends the run with code 64; a section that is missing,
// ends early, holds a word that is no number, a number that is not finite
// or out of its range, or does not match the control file ends it with 71.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_range.h"

namespace zentrova {

class DiagLog;

class StorageContentFile {
 public:
  // A name that does not begin with "/" or "~" is written into the output
  // directory and read from the directory of the initial states (each given
  // with its trailing separator, or empty).
  StorageContentFile(std::string outputDirectory, std::string initialStateDirectory);

  std::string WritePath(const std::string& name) const;
  std::string ReadPath(const std::string& name) const;

  // Writes one section, its whole text, into the file of that name: the
  // first section of this run creates the file, every later one appends.
  // section is the name without brackets, for the message.
  void WriteSection(const std::string& name, const std::string& section, const std::string& text, DiagLog& log);

  // Writes a section into the file at path, appended or as a new file.
  // A file that cannot be opened: "FATAL: error opening storage content
  // file <path> for writing the section [<section>]", 64; a failed write:
  // the write error (18).
  static void WriteSectionAt(const std::string& path, bool append, const std::string& section,
                             const std::string& text, DiagLog& log);

  // True once a section of this run has created the file of that name.
  bool CreatedThisRun(const std::string& name) const;

 private:
  std::string outputDirectory;
  std::string initialStateDirectory;
  std::vector<std::string> createdPaths;
};

// Reads one section of a storage content file. Numbers are words: white
// space (line ends included) before them is skipped, and a word ends at
// white space or at the "(" of a comment that follows it directly. Every
// fault of a value ends the run with 71 and a message that names the value,
// the file, the section and the line.
class StorageSectionReader {
 public:
  // Relative difference up to which a stored value matches the current one
  // (the writers' six significant digits).
  static constexpr double kMatchTolerance = 1e-5;

  // section: the name without brackets ("routing_model", ...).
  StorageSectionReader(DiagLog& log, std::string path, std::string section);

  // Reads the whole file; false when it cannot be opened.
  bool Open();
  // Opens the file or ends the run: "FATAL: error opening storage content
  // file <path>", 64.
  void OpenOrEnd();
  // Reads lines (pieces of up to 1199 characters) until one holds the
  // section name; false when the file ends first.
  bool FindSection();

  const std::string& Path() const { return path; }
  // The line of the read position (1-based).
  int Line() const { return LineAt(pos); }

  // The next number; it must be finite and lie in its range.
  double ReadNumber(const std::string& what, const ValueRange& range = {});
  // The same when the next word is a number; nothing, and nothing read,
  // when it is none or the file ends.
  std::optional<double> ReadNumberIfAny(const std::string& what, const ValueRange& range = {});
  // The next word as a whole number.
  long ReadWhole(const std::string& what);
  int ReadInt(const std::string& what);
  void SkipRestOfLine();
  // The line on which the next word stands, from that word to the line end.
  std::string LineOfNextWord();

  // Ends the run: "FATAL: " message, 71.
  [[noreturn]] void End(const std::string& message) const;
  // Ends the run for a fault of the value what at the line of position at.
  [[noreturn]] void Fault(const std::string& what, const std::string& fault, std::size_t at) const;

  // A stored value that the current one matches: equal within the relative
  // tolerance of the stored one; a stored 0 only by a current 0.
  static bool Matches(double stored, double current);
  // Ends the run for a stored value that differs from the control file:
  // "FATAL: <model>error in storage file content reading <label>:\nvalue in
  // actual control is:   <current>\nbut value in storage file is: <stored>
  // \nZentrova throws...", 71.
  [[noreturn]] static void Mismatch(DiagLog& log, const std::string& model, const std::string& label, double current,
                                    double stored);

 private:
  // The next word (white space skipped, ending before white space or "(");
  // the read position is left at its start.
  std::string_view PeekWord();
  int LineAt(std::size_t at) const;

  DiagLog& log;
  std::string path;
  std::string section;
  std::string text;
  std::size_t pos = 0;
};

}  // namespace zentrova
