/*
 * Turns the joined text of one routing description into a RoutingDescription and answers keyword
 * questions about single lines. Keyword searches go through one word-aware finder, which knows
 * from a sorted list of positions where lines were joined. The parser's part methods each find
 * their keyword and pass a local read position through helpers that move it past what they read.
 * The subbasin part has to be read first, since the tributary checks compare with its code and the
 * search for "OL" starts behind its values. A fault is logged and thrown as an exit code, so no
 * partly filled result is returned.
 */
#include "routing/routing_description.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "routing/number_text.h"

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 6> kListKeywords{"TG", "OL", "SUMTRIB", "ZL", "AL", "SP"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A character of a word or a file name: a keyword next to one is part of
// that word ("/data/ALPS/in.txt", "OLD", "x_SP.txt" hold no keyword).
bool IsNameChar(char c) {
  // The cast is needed because isalpha is undefined for negative char values. Digits are left out,
  // as FindKeyword refuses them before a keyword but allows them after it.
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '/' || c == '.' || c == '-';
}

using LineStarts = std::vector<std::size_t>;

// True where a joined line begins: a word ends before it.
bool IsLineStart(const LineStarts& starts, std::size_t at) {
  return std::binary_search(starts.begin(), starts.end(), at);
}

// The next keyword at or after from that stands as a word of its own: no
// letter, digit or name character before it, and no such character but a
// digit (its code, "SP1") after it, within its line.
std::size_t FindKeyword(std::string_view text, std::string_view keyword, std::size_t from = 0,
                        const LineStarts& starts = {}) {
  // A rejected hit moves the search on by one character. In "OLD OL 4" the hit at 0 fails because
  // D follows, and the hit at 4 is returned.
  for (std::size_t at = text.find(keyword, from); at != std::string_view::npos; at = text.find(keyword, at + 1)) {
    // At the start of a joined line the character before belongs to another line and does not
    // count, so "f=1" joined with "OL 40" still yields the keyword although a 1 stands before it.
    const bool wordBefore = at > 0 && !IsLineStart(starts, at) &&
                            (IsNameChar(text[at - 1]) || std::isdigit(static_cast<unsigned char>(text[at - 1])) != 0);
    const std::size_t after = at + keyword.size();
    const bool wordAfter = after < text.size() && !IsLineStart(starts, after) && IsNameChar(text[after]);
    if (!wordBefore && !wordAfter) return at;
  }
  return std::string_view::npos;
}

// The end of the part that begins at pos: the next part keyword.
std::size_t PartEnd(const std::string& text, std::size_t pos, const LineStarts& starts) {
  // npos is the largest size_t, so a keyword that does not occur leaves the minimum alone; with
  // none left the part runs to the end of the text.
  std::size_t end = text.size();
  for (std::string_view k : kListKeywords) end = std::min(end, FindKeyword(text, k, pos, starts));
  return end;
}
int CountIn(std::string_view text, std::string_view keyword, const LineStarts& starts) {
  int n = 0;
  for (std::size_t at = FindKeyword(text, keyword, 0, starts); at != std::string_view::npos;
       at = FindKeyword(text, keyword, at + 1, starts)) {
    ++n;
  }
  return n;
}

KeywordCounts CountAllIn(std::string_view text, const LineStarts& starts) {
  const int ampersands = static_cast<int>(std::count(text.begin(), text.end(), '&'));
  return KeywordCounts{CountIn(text, "OL", starts), CountIn(text, "SUMTRIB", starts), ampersands,
                       CountIn(text, "ZL", starts), CountIn(text, "AL", starts),      CountIn(text, "SP", starts)};
}

// Characters that end a value after "=".
bool EndsValue(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '(' || c == ')'; }

// One joined description with a read position, and what its faults name.
class DescriptionParser {
 public:
  DescriptionParser(const std::string& text, const LineStarts& lineStarts, int number,
                    const DescriptionChecks& checks, DiagLog& log)
      : text_(text), lineStarts_(lineStarts), number_(number), checks_(checks), log_(log) {}

  RoutingDescription Parse();

 private:
  // Until ParseTG has accepted the code, tgCode_ is 0 and the description number alone locates the
  // fault. Callers rely on the throw and have no return after a failed check.
  [[noreturn]] void Fail(int code, const std::string& message) const {
    log_ << "FATAL: " << message << "\n(routing description " << number_;
    if (tgCode_ != 0) log_ << " of subbasin " << tgCode_;
    log_ << ")" << "[end-entry]";
    throw code;
  }
  std::size_t Find(std::string_view keyword, std::size_t from) const {
    return FindKeyword(text_, keyword, from, lineStarts_);
  }
  // True where a joined line begins with a keyword: a value or word before
  // it ends there.
  bool KeywordStartsAt(std::size_t pos) const {
    if (!IsLineStart(lineStarts_, pos)) return false;
    return std::any_of(kListKeywords.begin(), kListKeywords.end(),
                       [&](std::string_view k) { return Find(k, pos) == pos; });
  }
  // The integer right after position pos (blanks skipped); pos moves past it.
  int CodeAt(std::size_t& pos, const std::string& part) const;
  // The number after the next "=" from pos; pos moves past it.
  double ValueAfterEquals(std::size_t& pos, const std::string& part, int index) const;
  // The word after pos (blanks skipped), at most maxLength characters.
  std::string WordAt(std::size_t& pos, const std::string& part, std::size_t maxLength) const;
  ChannelValues ChannelValuesAt(std::size_t& pos, const std::string& part) const;
  // The zone index of a code of a routing description; 0 when it is no zone.
  int ZoneIndex(long code) const;
  void CheckTributary(int code, int localIndex) const;

  void ParseTG();
  void ParseAbstractions();
  void ParseTributaries();
  void ParseSumTributaries();
  void ParseInflows();
  void ParseInflowMode(std::size_t& pos, ChannelDescription& c, const std::string& part) const;
  void ParseReservoirs();

  const std::string& text_;
  const LineStarts& lineStarts_;
  int number_;
  const DescriptionChecks& checks_;
  DiagLog& log_;
  int tgCode_ = 0;
  std::size_t afterTG_ = 0;
  RoutingDescription d_;
};

// Codes index zoneMap directly, so the range test comes first; checks_.zones has to be set. A map
// entry outside 1..zoneCount gives 0, like a code out of range.
int DescriptionParser::ZoneIndex(long code) const {
  const ZoneTable& z = *checks_.zones;
  if (code < 0 || code > z.highestCode) return 0;
  const int index = z.zoneMap[static_cast<std::size_t>(code)];
  return index >= 1 && index <= z.zoneCount ? index : 0;
}

// from_chars takes a minus sign but neither a plus sign nor leading blanks, and reports a number
// too large for int as an error, so such a number ends in Fail.
int DescriptionParser::CodeAt(std::size_t& pos, const std::string& part) const {
  while (pos < text_.size() && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
  const char* first = text_.data() + pos;
  const char* last = text_.data() + text_.size();
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // The digits must not run into a word or a fraction: "12a" and "1.5" are refused, while "3&5"
  // stops at the "&". A letter is accepted where a joined line begins with a keyword, as in "SP 1"
  // followed by a line "AL 2".
  const bool ends = end == last || !(std::isalnum(static_cast<unsigned char>(*end)) || *end == '.') ||
                    KeywordStartsAt(static_cast<std::size_t>(end - text_.data()));
  if (ec != std::errc() || !ends) {
    Fail(exit_code::kControlFile, "error in control file, the code after \"" + part + "\" cannot be read (\"" +
                                      text_.substr(pos, 20) + "\")");
  }
  pos = static_cast<std::size_t>(end - text_.data());
  return value;
}

// Values are found by their order alone; the label is not compared with anything, and index serves
// only the message. In "A=120, f=1" the first call gives 120 and leaves pos on the comma, so the
// second finds the "=" of f.
double DescriptionParser::ValueAfterEquals(std::size_t& pos, const std::string& part, int index) const {
  const std::size_t equals = text_.find('=', pos);
  if (equals == std::string::npos) {
    Fail(exit_code::kControlFile, "error in control file, value " + std::to_string(index) + " of \"" + part +
                                      "\" not found (every value follows a \"=\")");
  }
  std::size_t start = equals + 1;
  while (start < text_.size() && (text_[start] == ' ' || text_[start] == '\t')) ++start;
  std::size_t end = start;
  while (end < text_.size() && !EndsValue(text_[end]) && !KeywordStartsAt(end)) ++end;
  double value = 0.0;
  if (!ParseDouble(std::string_view(text_).substr(start, end - start), value)) {
    const std::size_t labelStart = text_.find_last_of(" \t", equals == 0 ? 0 : equals - 1);
    const std::size_t from = labelStart == std::string::npos ? pos : labelStart + 1;
    Fail(exit_code::kControlFile, "error in control file, value " + std::to_string(index) + " of \"" + part +
                                      "\" (" + std::string(TrimWhiteSpace(std::string_view(text_).substr(from, equals - from))) + ") " + NoNumberText(text_.substr(start, end - start)) + ": \"" +
                                      text_.substr(start, end - start) + "\"");
  }
  pos = end;
  return value;
}

// Unlike a value, a word ends only at a blank or at a keyword that begins a joined line, so commas
// and brackets stay part of a file name. A word above maxLength is refused, not cut.
std::string DescriptionParser::WordAt(std::size_t& pos, const std::string& part, std::size_t maxLength) const {
  while (pos < text_.size() && IsBlank(text_[pos])) ++pos;
  std::size_t end = pos;
  while (end < text_.size() && !IsBlank(text_[end]) && !KeywordStartsAt(end)) ++end;
  if (end == pos || end - pos > maxLength) {
    Fail(exit_code::kControlFile, "error in control file, a word of at most " + std::to_string(maxLength) +
                                      " characters is expected in \"" + part + "\" (\"" +
                                      text_.substr(pos, 40) + "\")");
  }
  std::string word = text_.substr(pos, end - pos);
  pos = end;
  return word;
}

// The k-th "=" fills the k-th member of ChannelValues, so the order in the text is binding.
ChannelValues DescriptionParser::ChannelValuesAt(std::size_t& pos, const std::string& part) const {
  std::array<double, kChannelValueCount> v{};
  for (int k = 0; k < kChannelValueCount; ++k) v[static_cast<std::size_t>(k)] = ValueAfterEquals(pos, part, k + 1);
  return ChannelValues{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

void DescriptionParser::ParseTG() {
  std::size_t pos = Find("TG", 0) + 2;
  const int code = CodeAt(pos, "TG");
  if (ZoneIndex(code) == 0) Fail(exit_code::kRoutingZoneCode, "there is no subbasin with code " + std::to_string(code));
  // Set after the zone check so that Fail never names a subbasin that does not exist.
  tgCode_ = code;
  d_.tgCode = code;
  d_.area = ValueAfterEquals(pos, "TG " + std::to_string(code), 1);
  d_.divisor = ValueAfterEquals(pos, "TG " + std::to_string(code), 2);
  // The negated comparison refuses NaN too. The routing element later divides its area by this
  // value.
  if (!(d_.divisor > 0.0)) {
    Fail(exit_code::kControlFile, "error in control file, the area divisor f of \"TG " + std::to_string(code) +
                                      "\" is " + std::to_string(d_.divisor) + "; it has to be above 0");
  }
  afterTG_ = pos;
}

// Records only the number and the bounds of each part; its keys stay in the text. The end is
// searched from behind the code, so the part's own keyword is not found again.
void DescriptionParser::ParseAbstractions() {
  std::size_t at = 0;
  while ((at = Find("AL", at)) != std::string::npos) {
    std::size_t pos = at + 2;
    AbstractionPart a;
    a.number = CodeAt(pos, "AL");
    a.position = pos;
    a.end = PartEnd(text_, pos, lineStarts_);
    d_.abstractions.push_back(a);
    at = pos;
  }
}

void DescriptionParser::ParseReservoirs() {
  std::size_t at = 0;
  while ((at = Find("SP", at)) != std::string::npos) {
    std::size_t pos = at + 2;
    ReservoirPart r;
    r.number = CodeAt(pos, "SP");
    r.position = pos;
    r.end = PartEnd(text_, pos, lineStarts_);
    d_.reservoirs.push_back(r);
    at = pos;
  }
}

void DescriptionParser::CheckTributary(int code, int localIndex) const {
  if (ZoneIndex(code) == 0) {
    Fail(exit_code::kRoutingZoneCode,
         "there cant be a tributary with code " + std::to_string(code) + " for no subbasin (according to zones)");
  }
  if (code == tgCode_) {
    Fail(exit_code::kRoutingZoneCode,
         "subbasin " + std::to_string(tgCode_) + ": code of tributary " + std::to_string(localIndex) + " (" +
             std::to_string(code) + ") is equal to subbasin code!\nIt is not allowed to rout the outflow of a "
             "subbasin back into \nthe same subbasin. Use a reservoir instead.");
  }
}

// The number of rounds comes from the whole text, but the search starts behind the TG values. With
// two "OL" of which one stands before them, the second round finds nothing and the description is
// refused.
void DescriptionParser::ParseTributaries() {
  std::size_t at = afterTG_;
  for (int k = 0; k < d_.counts.OL; ++k) {
    at = Find("OL", at);
    if (at == std::string::npos) {
      Fail(exit_code::kControlFile, "error in control file, \"OL\" " + std::to_string(k + 1) +
                                        " of the description stands before its \"TG\" values");
    }
    std::size_t pos = at + 2;
    ChannelDescription c;
    c.code = CodeAt(pos, "OL");
    CheckTributary(c.code, static_cast<int>(d_.channels.size()) + 1);
    c.values = ChannelValuesAt(pos, "OL " + std::to_string(c.code));
    d_.channels.push_back(c);
    at = pos;
  }
}

// The first code becomes the code of the channel and the others its members: "SUMTRIB 3&5&7" gives
// code 3 and members 5 and 7.
void DescriptionParser::ParseSumTributaries() {
  std::size_t at = 0;
  while ((at = Find("SUMTRIB", at)) != std::string::npos) {
    std::size_t pos = at + 7;
    ChannelDescription c;
    c.kind = ChannelKind::SumTributary;
    c.code = CodeAt(pos, "SUMTRIB");
    CheckTributary(c.code, static_cast<int>(d_.channels.size()) + 1);
    while (pos < text_.size() && text_[pos] == '&') {
      ++pos;
      const int member = CodeAt(pos, "&");
      if (ZoneIndex(member) == 0 || member == tgCode_) {
        Fail(exit_code::kRoutingZoneCode, "the member code " + std::to_string(member) + " after \"&\" of \"SUMTRIB " +
                                              std::to_string(c.code) + "\" is no subbasin that may flow into subbasin " +
                                              std::to_string(tgCode_));
      }
      // Tested before the member is added: nine members besides the first code are kept, ten codes
      // in all, and an eleventh code fails.
      if (static_cast<int>(c.members.size()) == kMaxSumMembers) {
        Fail(exit_code::kControlFile, "error in control file, \"SUMTRIB " + std::to_string(c.code) +
                                          "\" joins more than " + std::to_string(kMaxSumMembers + 1) + " subbasins");
      }
      c.members.push_back(member);
    }
    c.values = ChannelValuesAt(pos, "SUMTRIB " + std::to_string(c.code));
    d_.channels.push_back(c);
    at = pos;
  }
}

// Reads the words behind the next "=" and leaves pos behind the last of them, so ChannelValuesAt
// goes on with the "=" that follows. "ZL 2 = extern q.txt 10 5" gives the file q.txt, row 10 and
// column 5.
void DescriptionParser::ParseInflowMode(std::size_t& pos, ChannelDescription& c, const std::string& part) const {
  const std::size_t equals = text_.find('=', pos);
  if (equals == std::string::npos) Fail(exit_code::kControlFile, "error in control file, no mode of \"" + part + "\"");
  pos = equals + 1;
  const std::string mode = WordAt(pos, part, kMaxModeWord);
  if (mode == "constant") {
    c.mode = InflowMode::Constant;
    const std::string value = WordAt(pos, part, kMaxModeWord);
    if (!ParseDouble(value, c.constant)) {
      Fail(exit_code::kControlFile, "error in control file, the constant inflow of \"" + part + "\" " +
                                        NoNumberText(value) + ": \"" + value + "\"");
    }
    if (c.constant < 0.0) {
      Fail(exit_code::kControlFile, "error in control file, the constant inflow of \"" + part + "\" is " + value +
                                        " m3/s; an inflow is 0 or more");
    }
  } else if (mode == "extern") {
    c.mode = InflowMode::Extern;
    c.fileName = WordAt(pos, part, kMaxInflowFileName);
    const std::string row = WordAt(pos, part, kMaxModeWord);
    const std::string column = WordAt(pos, part, kMaxModeWord);
    if (!ParseLong(row, c.row) || !ParseInt(column, c.column)) {
      Fail(exit_code::kControlFile, "error in control file, row and column of the inflow table of \"" + part +
                                        "\" are not numbers: \"" + row + " " + column + "\"");
    }
  } else if (mode == "intern") {
    c.mode = InflowMode::Intern;
  } else {
    Fail(exit_code::kInflowCode,
         "the modus \"" + mode + "\" is not supported for inflow " + std::to_string(c.code));
  }
}

void DescriptionParser::ParseInflows() {
  std::size_t at = 0;
  while ((at = Find("ZL", at)) != std::string::npos) {
    std::size_t pos = at + 2;
    ChannelDescription c;
    c.kind = ChannelKind::Inflow;
    c.code = CodeAt(pos, "ZL");
    // The upper bound matters later: routingclass adds the code to the number of zones to get a
    // flow index, so a larger code would point behind the inflow entries.
    if (c.code < 1 || c.code > checks_.inflowTotal) {
      Fail(exit_code::kInflowCode, "there is/are only " + std::to_string(checks_.inflowTotal) +
                                       " inflow(s) for the entire basin,\n but the codes ranges from 1 to at least " +
                                       std::to_string(c.code) + "! in " + checks_.moduleName);
    }
    const std::string part = "ZL " + std::to_string(c.code);
    ParseInflowMode(pos, c, part);
    c.values = ChannelValuesAt(pos, part);
    d_.channels.push_back(c);
    at = pos;
  }
}

// The counts come first because ParseTributaries loops over counts.OL. The order OL, SUMTRIB, ZL
// fixes the local channel numbers, from which routingclass derives the number of an inflow.
RoutingDescription DescriptionParser::Parse() {
  d_.number = number_;
  d_.text = text_;
  d_.lineStarts = lineStarts_;
  d_.counts = CountAllIn(text_, lineStarts_);
  ParseTG();
  ParseTributaries();
  ParseSumTributaries();
  ParseInflows();
  ParseAbstractions();
  ParseReservoirs();
  // A keyword inside the values of a part of its own kind, such as a second "ZL" among the labels
  // of an inflow, is counted but jumped over by the search. The counts then exceed the channels.
  if (d_.channels.size() != static_cast<std::size_t>(d_.counts.OL + d_.counts.SUMTRIB + d_.counts.ZL)) {
    Fail(exit_code::kControlFile, "error in control file, the parts of the description do not match its keywords");
  }
  return d_;
}

}  // namespace

int CountKeyword(std::string_view text, std::string_view keyword) { return CountIn(text, keyword, {}); }

KeywordCounts& KeywordCounts::operator+=(const KeywordCounts& o) {
  OL += o.OL;
  SUMTRIB += o.SUMTRIB;
  amp += o.amp;
  ZL += o.ZL;
  AL += o.AL;
  SP += o.SP;
  return *this;
}

KeywordCounts CountKeywords(std::string_view text) { return CountAllIn(text, {}); }

bool StartsDescription(std::string_view line) { return FindKeyword(line, "TG") != std::string_view::npos; }

bool IsDescriptionLine(std::string_view line) {
  for (std::string_view k : kListKeywords) {
    if (FindKeyword(line, k) != std::string_view::npos) return true;
  }
  return false;
}

RoutingDescription ParseRoutingDescription(const std::string& text, const std::vector<std::size_t>& lineStarts,
                                           int number, const DescriptionChecks& checks, DiagLog& log) {
  return DescriptionParser(text, lineStarts, number, checks, log).Parse();
}

}  // namespace zentrova
