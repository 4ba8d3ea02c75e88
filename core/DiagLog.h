// The single message channel of the program.
//
// Pieces (texts, strings, numbers) are streamed in; every piece goes to the
// console at once. The pieces between a level prefix ("FATAL: ", "ERROR: ",
// "WARNING: ", "INFO: ", "DEBUG: ", "SKIP: ") and the end mark "[end-entry]"
// form one entry; every entry whose level does not exceed the threshold
// becomes one <line> element of an XML diagnostics file in the FEWS PI
// diagnostics format (schema pi_diag, version 1.2).
//
// Not safe for concurrent use: code inside parallel regions logs only inside
// a critical section.
#pragma once

#include <fstream>
#include <iomanip>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zentrova {

enum class DiagLevel : int { Fatal = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Skip = 5 };

class DiagLog {
 public:
  static constexpr const char* kDefaultFileName = "Zentrova_Diag.xml";
  static constexpr const char* kEndMark = "[end-entry]";
  static constexpr const char* kNamespace = "http://www.wldelft.nl/fews/PI";
  static constexpr const char* kSchemaLocation =
      "http://fews.wldelft.nl/schemas/version1.0/pi-schemas/pi_diag.xsd";
  static constexpr int kCannotOpenFile = 320;

  // Opens (truncates) the diagnostics file and writes its head; an empty
  // name means the default name. Throws 320 when no file can be opened.
  // The console is standard output unless another stream is given.
  DiagLog(const std::string& fileName, int threshold, std::ostream* console = nullptr);
  ~DiagLog();
  DiagLog(const DiagLog&) = delete;
  DiagLog& operator=(const DiagLog&) = delete;

  DiagLog& operator<<(const char* text);
  DiagLog& operator<<(const std::string& text);
  DiagLog& operator<<(int v);
  DiagLog& operator<<(unsigned int v);
  DiagLog& operator<<(long v);
  DiagLog& operator<<(unsigned long v);
  DiagLog& operator<<(long long v);
  DiagLog& operator<<(float v);
  DiagLog& operator<<(double v);
  DiagLog& operator<<(char v);
  DiagLog& operator<<(const void* p);
  DiagLog& operator<<(decltype(std::setw(0)) width);

  const std::string& fileName() const { return fileName_; }
  int threshold() const { return threshold_; }

  // Escapes a text for the description attribute: "&", line ends, "<", ">",
  // "'", quotes, runs of three or more dashes shortened to two, and every
  // character that XML 1.0 does not allow (or a byte that is not UTF-8)
  // replaced by "?".
  static std::string EscapeForXml(std::string_view text);

 private:
  // Entry bookkeeping of a text or string piece; returns the escaped text.
  std::string FormatEntryText(std::string_view text);
  // Entry bookkeeping before a value piece.
  void BeginValueEntry();
  void OpenEntry(int level);
  void CloseLine();
  void EndEntry();
  template <class T>
  DiagLog& WriteValue(const T& v);
  bool fileUsable() const { return file_.good() && !suppressed_; }
  // After a flush: the first failed write of the file is reported once on
  // standard error (the entries after it are lost).
  void CheckWrites();
  void WriteLineElement(int level, const std::string& description);
  static std::string LocalTimeStamp();

  std::ofstream file_;
  std::string fileName_;
  int threshold_ = 4;
  std::ostream* console_;
  bool entryClosed_ = true;
  bool suppressed_ = false;
  bool writeFailureReported_ = false;
  int level_ = 4;
};

}  // namespace zentrova
