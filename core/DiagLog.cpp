/*
 * Turns streamed pieces into console output and, entry by entry, into line elements of an XML
 * file. A text piece passes through FormatEntryText, which opens an entry or continues the current
 * one, and a value passes through BeginValueEntry; both settle suppressed_ before fileUsable is
 * asked, so that order must be kept. An entry's description attribute stays open in the file
 * across pieces until CloseLine ends it, triggered by an end mark, a new prefix or the destructor.
 * The threshold affects the file only, never the console.
 */
#include "core/DiagLog.h"

#include <array>
#include <ctime>
#include <iostream>
#include <sstream>

namespace zentrova {
namespace {

struct Prefix {
  std::string_view text;
  int level;
};
// The trailing blank belongs to each prefix, so a text starting with "ERROR:" and no blank is not
// recognised.
constexpr std::array<Prefix, 6> kPrefixes{{{"FATAL: ", 0},
                                           {"ERROR: ", 1},
                                           {"WARNING: ", 2},
                                           {"INFO: ", 3},
                                           {"DEBUG: ", 4},
                                           {"SKIP: ", 5}}};

// The level of the prefix that the text begins with, or -1.
int PrefixLevel(std::string_view text, std::size_t* length) {
  for (const Prefix& p : kPrefixes) {
    if (text.substr(0, p.text.size()) == p.text) {
      *length = p.text.size();
      return p.level;
    }
  }
  *length = 0;
  return -1;
}

// Length of the valid UTF-8 sequence that starts at s[i] (a byte >= 0x80),
// or 0 when the bytes there are not valid UTF-8 of an XML 1.0 character.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  std::size_t len = 0;
  unsigned long cp = 0;
  // Leads 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 would exceed
  // 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the piece counts as invalid.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC grows from 0x2 over 0x82 to 0x20AC.
    cp = (cp << 6) | (b(i + k) & 0x3Fu);
  }
  // Rejects overlong forms, that is, code points that fit in a shorter sequence.
  const unsigned long minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (cp < minimum || cp > 0x10FFFF) return 0;
  // Surrogates are not characters and may not appear in XML.
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return len;
}

}  // namespace

// The threshold is clamped to 0 to 4, so SKIP entries, at level 5, never reach the file.
DiagLog::DiagLog(const std::string& fileName, int threshold, std::ostream* console)
    : threshold_(threshold < 0 ? 0 : (threshold > 4 ? 4 : threshold)),
      console_(console ? console : &std::cout) {
  fileName_ = fileName.empty() ? kDefaultFileName : fileName;
  file_.open(fileName_, std::ios::out | std::ios::trunc);
  if (!file_.is_open()) {
    *console_ << "\n ----- Warning -----\n error opening diagnostics output file " << fileName_
              << "\n"
              << "\nusing default name Zentrova_Diag.xml in actual working directory\n"
                 " -------------------\n\n"
              << "\n";
    fileName_ = kDefaultFileName;
    file_.clear();
    file_.open(fileName_, std::ios::out | std::ios::trunc);
    if (!file_.is_open()) {
      *console_ << "Error opening diagnostics output file " << fileName_ << "\n";
      console_->flush();
      // Thrown as a plain int from the constructor, so the destructor does not run and no closing
      // tag is attempted.
      throw kCannotOpenFile;
    }
  }
  file_ << "<?xml version='1.0' encoding='UTF-8'?>\n"
        << "<Diag version=\"1.2\" xmlns=\"" << kNamespace << "\" \n"
        << "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" \n"
        << "xsi:schemaLocation=\"" << kNamespace << " " << kSchemaLocation << "\">\n";
  // Written directly, without a threshold test, so the start line appears even at threshold 0.
  WriteLineElement(3, "Zentrova start at " + LocalTimeStamp());
  file_.flush();
  CheckWrites();
}

DiagLog::~DiagLog() {
  if (!file_.good()) return;
  // An entry that never received its end mark is completed here, otherwise the closing tag would
  // land inside its attribute.
  if (!entryClosed_ && !suppressed_) CloseLine();
  WriteLineElement(3, "Zentrova finished at " + LocalTimeStamp());
  file_ << "</Diag>\n";
  file_.close();
  // Closing flushes the last buffer and can fail itself, hence one more check.
  CheckWrites();
}

void DiagLog::CheckWrites() {
  if (file_.good() || writeFailureReported_) return;
  writeFailureReported_ = true;
  std::cerr << "Zentrova: writing the diagnostics file " << fileName_ << " failed; the entries after it are lost\n";
}

std::string DiagLog::LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tmv);
  return buf;
}

void DiagLog::WriteLineElement(int level, const std::string& description) {
  file_ << "\t<line level=\"" << level << "\" description= \"" << EscapeForXml(description)
        << "\"/>\n";
}

std::string DiagLog::EscapeForXml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      // Each line end character becomes one semicolon, so a Windows line end gives two.
      case '\n':
      case '\r': out += ';'; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '\'': out += "&apos;"; continue;
      case '"': out += "&quot;"; continue;
      case '-':
        // A run of dashes keeps at most two.
        if (out.size() >= 2 && out[out.size() - 1] == '-' && out[out.size() - 2] == '-') continue;
        out += c;
        continue;
      default: break;
    }
    if (u < 0x20 && c != '\t') {
      out += '?';
    } else if (u >= 0x80) {
      const std::size_t len = Utf8SequenceLength(text, i);
      if (len == 0) {
        out += '?';
      } else {
        out.append(text.substr(i, len));
        // The loop adds the last step itself.
        i += len - 1;
      }
    } else {
      out += c;
    }
  }
  return out;
}

void DiagLog::OpenEntry(int level) {
  level_ = level;
  // With threshold 2, a WARNING is written and an INFO, at level 3, is suppressed.
  suppressed_ = threshold_ < level_;
  entryClosed_ = false;
  if (!suppressed_ && file_.good()) {
    file_ << "\t<line level=\"" << level_ << "\" description= \"";
  }
}

void DiagLog::CloseLine() {
  if (file_.good()) {
    file_ << "\"/>\n";
    file_.flush();
    CheckWrites();
  }
}

std::string DiagLog::FormatEntryText(std::string_view text) {
  std::size_t prefixLength = 0;
  const int level = PrefixLevel(text, &prefixLength);
  if (level >= 0) {
    // A new prefix also ends an entry that is still open, so two entries never share one element.
    if (!entryClosed_ && !suppressed_) CloseLine();
    text.remove_prefix(prefixLength);
    OpenEntry(level);
  } else if (entryClosed_) {
    // Text without a prefix and outside an entry starts one at debug level.
    OpenEntry(4);
  } else {
    suppressed_ = threshold_ < level_;
  }
  return EscapeForXml(text);
}

void DiagLog::BeginValueEntry() {
  if (entryClosed_) {
    OpenEntry(4);
  } else {
    suppressed_ = threshold_ < level_;
  }
}

void DiagLog::EndEntry() {
  *console_ << '\n';
  console_->flush();
  if (!suppressed_) CloseLine();
  entryClosed_ = true;
  // Cleared so that the next entry does not inherit the state of a suppressed one.
  suppressed_ = false;
}

DiagLog& DiagLog::operator<<(const char* text) {
  std::string_view piece(text ? text : "");
  // The last mark in the piece counts, and text behind it still joins this entry:
  // "done[end-entry]\n" is handled as "done\n" and stored as "done;".
  const std::size_t mark = piece.rfind(kEndMark);
  const bool endsEntry = mark != std::string_view::npos;
  std::string content(piece.substr(0, endsEntry ? mark : piece.size()));
  if (endsEntry) content.append(piece.substr(mark + std::string_view(kEndMark).size()));

  std::size_t prefixLength = 0;
  PrefixLevel(content, &prefixLength);
  // The console shows the text without its level prefix.
  if (content.size() > prefixLength) *console_ << std::string_view(content).substr(prefixLength);

  const std::string formatted = FormatEntryText(content);
  if (fileUsable()) file_ << formatted;
  if (endsEntry) EndEntry();
  return *this;
}

// Unlike the overload for C strings, this one does not look for the end mark and sends a prefix to
// the console unchanged.
DiagLog& DiagLog::operator<<(const std::string& text) {
  *console_ << text;
  const std::string formatted = FormatEntryText(text);
  if (fileUsable()) file_ << formatted;
  return *this;
}

// Numbers and pointers are written without escaping, as their printed form holds no markup
// characters.
template <class T>
DiagLog& DiagLog::WriteValue(const T& v) {
  *console_ << v;
  BeginValueEntry();
  if (fileUsable()) file_ << v;
  return *this;
}

DiagLog& DiagLog::operator<<(int v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(unsigned int v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(long v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(unsigned long v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(long long v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(float v) { return WriteValue(static_cast<double>(v)); }
DiagLog& DiagLog::operator<<(double v) { return WriteValue(v); }
DiagLog& DiagLog::operator<<(const void* p) { return WriteValue(p); }

// A single character may be markup such as "<", so it is escaped, unlike the numbers.
DiagLog& DiagLog::operator<<(char v) {
  *console_ << v;
  BeginValueEntry();
  if (fileUsable()) file_ << EscapeForXml(std::string_view(&v, 1));
  return *this;
}

// The width goes to both streams and applies to the next output on each.
DiagLog& DiagLog::operator<<(decltype(std::setw(0)) width) {
  *console_ << width;
  BeginValueEntry();
  if (fileUsable()) file_ << width;
  return *this;
}

}  // namespace zentrova
