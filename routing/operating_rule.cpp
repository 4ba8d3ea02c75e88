/*
 * Reads a rule table from a section of the control file and evaluates it for a given state, day
 * and hour. SeekRuleSection has to place the stream first; ReadOperatingRule then runs a
 * RuleReader once, which takes the lines strictly in order: row count and start days, table rows,
 * optional lines. The first fault is logged and thrown, so a rule is returned only when no check
 * has failed. Periods and rows count from 1, with slot 0 as a filler. Period then picks the
 * column, ActiveAt tells whether it applies, and ExtrapolatedValue or CappedValue gives the rate
 * from the stored slopes.
 */
#include "routing/operating_rule.h"

#include <cmath>
#include <string_view>

#include "core/ControlFileStream.h"
#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "routing/number_text.h"

namespace zentrova {
namespace {

constexpr int kDaysPerYear = 365;
constexpr int kMissing = -1;
constexpr const char* kNumberCharacters = "0123456789.eE+-";

std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> tokens;
  SplitString(line, " \t\r\n", tokens);
  return tokens;
}

// Reads one rule section; every fault names the owner, the section and the
// line of the section (1 = the line after the head line).
class RuleReader {
 public:
  RuleReader(ControlFileStream& in, const std::string& section, const OperatingRuleFormat& format, DiagLog& log)
      : in_(in), section_(section), format_(format), log_(log) {}

  OperatingRule Read() {
    ReadFirstLine();
    for (int j = 1; j <= rule_.rows; ++j) ReadTableRow(j);
    // Slopes wait until all rows are in, because each one needs the row after it. Row N has none
    // and keeps the 0.0 set here.
    rule_.slope.assign(rule_.value.size(), std::vector<double>(rule_.key.size(), 0.0));
    for (int i = 1; i <= rule_.periods; ++i) FillSlopes(i);
    rule_.largestKey = rule_.key[static_cast<std::size_t>(rule_.rows)];
    if (format_.targetCap) ReadOptionalLine("TargetCap", [&](int i, const std::string& t) {
      double& cap = rule_.targetCap[static_cast<std::size_t>(i)];
      return ParseDouble(t, cap);
    });
    // The digits are checked as text first, since 89 is a readable number but names no day.
    ReadOptionalLine("WeekDays", [&](int i, const std::string& t) {
      return t.find_first_not_of("1234567") == std::string::npos &&
             ParseLong(t, rule_.weekDays[static_cast<std::size_t>(i)]);
    });
    ReadOptionalLine("start_hour", [&](int i, const std::string& t) {
      return ParseInt(t, rule_.startHour[static_cast<std::size_t>(i)]);
    });
    ReadOptionalLine("stop_hour", [&](int i, const std::string& t) {
      return ParseInt(t, rule_.stopHour[static_cast<std::size_t>(i)]);
    });
    return rule_;
  }

 private:
  [[noreturn]] void Fail(int code, const std::string& message) const {
    log_ << "FATAL: error in the operating rule " << section_ << " of " << format_.owner << ", line " << line_
         << " of the section: " << message << "[end-entry]";
    throw code;
  }

  // The next line of the section; false at the end of the file.
  bool NextLine() {
    // Counted before the read, so that a missing line is reported under the number it would have
    // had.
    ++line_;
    std::string piece;
    if (!in_.ReadLinePiece(piece)) return false;
    text_ = piece;
    return true;
  }

  // The numbers of the first line: its tokens up to the first one that
  // begins with a letter or a bracket (the comment); a token that begins
  // like a number but is none is refused.
  std::vector<std::string> FirstLineNumbers() const {
    std::vector<std::string> t = Tokens(text_);
    for (std::size_t k = 0; k < t.size(); ++k) {
      // From "5 1 100 200 (days)" the four numbers remain. "1o0" is refused instead of being taken
      // for the comment, which would silently drop the periods from there on.
      if (t[k].find_first_not_of(kNumberCharacters) == std::string::npos) continue;
      if (std::string_view("0123456789.+-").find(t[k][0]) != std::string_view::npos) {
        Fail(exit_code::kControlFile, "\"" + t[k] + "\" is not a number");
      }
      t.resize(k);
      break;
    }
    return t;
  }

  void ReadFirstLine() {
    if (!NextLine()) Fail(exit_code::kControlFile, "the row count and start days are missing");
    const std::vector<std::string> t = FirstLineNumbers();
    if (t.empty() || !ParseInt(t[0], rule_.rows) || rule_.rows < 1) {
      Fail(exit_code::kControlFile, "the first value has to be the number of table rows (1 or more): \"" +
                                        std::string(TrimWhiteSpace(text_)) + "\"");
    }
    // The numbers 5 1 100 200 mean 5 rows and 3 periods. With two numbers there is one period for
    // the whole year, and the second number is not evaluated.
    rule_.periods = t.size() <= 2 ? 1 : static_cast<int>(t.size()) - 1;
    const auto slots = static_cast<std::size_t>(rule_.periods) + 1;
    rule_.startDay.assign(slots, 1);
    rule_.weekDays.assign(slots, kMissing);
    rule_.startHour.assign(slots, kMissing);
    rule_.stopHour.assign(slots, kMissing);
    rule_.targetCap.assign(slots, kMissing);
    // The table grows row by row: the row count alone may ask for more
    // memory than there is, but the rows have to be there.
    rule_.key.assign(1, 0.0);
    rule_.value.assign(slots, std::vector<double>(1, 0.0));
    if (rule_.periods == 1) return;
    for (int i = 1; i <= rule_.periods; ++i) {
      int& d = rule_.startDay[static_cast<std::size_t>(i)];
      if (!ParseInt(t[static_cast<std::size_t>(i)], d) || d < 1 || d > kDaysPerYear) {
        Fail(exit_code::kControlFile, "start day " + std::to_string(i) + " (\"" + t[static_cast<std::size_t>(i)] +
                                          "\") is no day of the year 1..365");
      }
      // Period searches the start days upwards and relies on this order.
      if (i > 1 && d <= rule_.startDay[static_cast<std::size_t>(i) - 1]) {
        Fail(exit_code::kRuleOrder, "the start days of the periods have to ascend strictly, but start day " +
                                        std::to_string(i) + " (" + std::to_string(d) + ") follows " +
                                        std::to_string(rule_.startDay[static_cast<std::size_t>(i) - 1]));
      }
    }
  }

  void ReadTableRow(int j) {
    const std::string row = "table row " + std::to_string(j) + " of " + std::to_string(rule_.rows);
    if (!NextLine()) Fail(exit_code::kControlFile, row + " is missing (end of the control file)");
    const std::vector<std::string> t = Tokens(text_);
    if (t.size() < static_cast<std::size_t>(rule_.periods) + 1) {
      Fail(exit_code::kControlFile, row + " holds " + std::to_string(t.size()) + " values instead of a key and " +
                                        std::to_string(rule_.periods) + " release value(s): \"" +
                                        std::string(TrimWhiteSpace(text_)) + "\"");
    }
    const auto js = static_cast<std::size_t>(j);
    rule_.key.push_back(0.0);
    for (std::vector<double>& column : rule_.value) column.push_back(0.0);
    // Keys are stored volumes or discharges, values rates: finite and not
    // below 0.
    const auto number = [&](std::size_t k, double& target) {
      if (!ParseDouble(t[k], target)) Fail(exit_code::kControlFile, row + ": \"" + t[k] + "\" " + NoNumberText(t[k]));
      if (target < 0.0) {
        Fail(exit_code::kControlFile, row + ": the " + (k == 0 ? std::string("key ") : "value ") + t[k] +
                                          " is negative; keys and values are 0 or more");
      }
    };
    number(0, rule_.key[js]);
    for (int i = 1; i <= rule_.periods; ++i) number(static_cast<std::size_t>(i), rule_.value[static_cast<std::size_t>(i)][js]);
    // Equal keys pass and make a step in the table; only a falling key is refused.
    if (j > 1 && rule_.key[js] < rule_.key[js - 1]) {
      Fail(exit_code::kRuleOrder, row + ": the keys have to ascend, but " + t[0] + " follows " +
                                      Tokens(previousRow_)[0]);
    }
    previousRow_ = text_;
  }

  // The slope of row j is the rise per unit of key up to row j + 1: keys 100 and 200 with values 2
  // and 4 give 0.02. Equal keys get 0 in place of a division by zero.
  void FillSlopes(int i) {
    std::vector<double>& v = rule_.value[static_cast<std::size_t>(i)];
    std::vector<double>& s = rule_.slope[static_cast<std::size_t>(i)];
    for (std::size_t j = 1; j < static_cast<std::size_t>(rule_.rows); ++j) {
      const double dk = rule_.key[j + 1] - rule_.key[j];
      s[j] = dk == 0.0 ? 0.0 : (v[j + 1] - v[j]) / dk;
      // Very close keys with distant values can overflow the quotient, which would otherwise carry
      // on into the rates.
      if (!std::isfinite(s[j])) {
        line_ = static_cast<int>(j) + 2;  // the line of table row j + 1
        Fail(exit_code::kControlFile, "table rows " + std::to_string(j) + " and " + std::to_string(j + 1) +
                                          " of period " + std::to_string(i) +
                                          " give no finite slope between their keys");
      }
    }
  }

  // A line that holds the key: P values after its first "="; any other line
  // (or the end of the file) leaves the defaults. The line is consumed
  // either way.
  template <class Store>
  void ReadOptionalLine(const char* key, Store store) {
    // Lines are matched by position, not searched for: if the WeekDays line is left out with
    // nothing in its place, the start_hour line is used up here and start_hour keeps -1.
    if (!NextLine()) return;
    if (text_.find(key) == std::string::npos) return;
    const std::size_t equals = text_.find('=');
    const std::vector<std::string> t =
        Tokens(equals == std::string::npos ? std::string_view() : std::string_view(text_).substr(equals + 1));
    for (int i = 1; i <= rule_.periods; ++i) {
      const auto k = static_cast<std::size_t>(i) - 1;
      // A line that names the key has to give a value for each period, and a key without "="
      // counts as having none. Surplus values are ignored.
      if (k >= t.size() || !store(i, t[k])) {
        Fail(exit_code::kControlFile, std::string("value ") + std::to_string(i) + " of \"" + key + " =\" (one per period, " +
                                          std::to_string(rule_.periods) + " in all) cannot be read: \"" +
                                          (k < t.size() ? t[k] : std::string("missing")) + "\"");
      }
    }
  }

  ControlFileStream& in_;
  const std::string& section_;
  const OperatingRuleFormat& format_;
  DiagLog& log_;
  int line_ = 0;
  std::string text_;
  std::string previousRow_;
  OperatingRule rule_;
};

}  // namespace

// The start days serve as upper limits: with 1, 100 and 200, day 1 gives period 1, day 50 period
// 2, day 150 period 3, and day 300, beyond them all, period 3 again.
int OperatingRule::Period(int dayOfYear) const {
  if (periods <= 1 || dayOfYear <= startDay[1]) return 1;
  for (int i = 2; i <= periods; ++i) {
    if (dayOfYear <= startDay[static_cast<std::size_t>(i)]) return i;
  }
  return periods;
}

// With keys 100 and 200 and values 2 and 4, state 250 gives 4 + 0.02 * 50 = 5, where CappedValue
// stays at 4. Up to the largest key the two agree.
double OperatingRule::ExtrapolatedValue(int p, double x) const {
  const std::vector<double>& v = value[static_cast<std::size_t>(p)];
  const std::vector<double>& s = slope[static_cast<std::size_t>(p)];
  const auto n = static_cast<std::size_t>(rows);
  if (x > largestKey) return v[n] + (n >= 2 ? s[n - 1] : 0.0) * (x - largestKey);
  return CappedValue(p, x);
}

// The search runs down to the highest row whose key is below x: with keys 100 and 200 and values 2
// and 4, state 150 gives 2 + 0.02 * 50 = 3. The comparison is strict, so state 100 itself gives 0,
// while a state just above it gives about 2.
double OperatingRule::CappedValue(int p, double x) const {
  const std::vector<double>& v = value[static_cast<std::size_t>(p)];
  const std::vector<double>& s = slope[static_cast<std::size_t>(p)];
  const auto n = static_cast<std::size_t>(rows);
  if (x > largestKey) return v[n];
  for (std::size_t j = n - 1; j >= 1; --j) {
    if (key[j] < x) return v[j] + s[j] * (x - key[j]);
  }
  return 0.0;
}

// Both hours are inclusive: with days 12345 and hours 6 to 18, a Wednesday at 18 h is active and a
// Saturday is not. A stop_hour left at -1 admits no hour from 0 on.
bool OperatingRule::ActiveAt(int p, const ModelDate& date) const {
  const auto ps = static_cast<std::size_t>(p);
  const std::string days = std::to_string(weekDays[ps]);
  const std::string today = std::to_string(StepWeekday(date.year, date.month, date.day, date.hour));
  return days.find(today) != std::string::npos && startHour[ps] <= date.hour && date.hour <= stopHour[ps];
}

// Starts from the top of the file each time, so the sections may be asked for in any order. The
// word is compared after the rest of its line has been read, which leaves the stream below the
// head line on a match.
void SeekRuleSection(ControlFileStream& in, const std::string& section, DiagLog& log) {
  in.Rewind();
  std::string word;
  std::string rest;
  while (in.ReadWord(word)) {
    in.ReadLinePiece(rest);
    if (word == section) return;
  }
  log << "FATAL: section " << section << " not found in control file" << "[end-entry]";
  throw exit_code::kRuleSectionMissing;
}

OperatingRule ReadOperatingRule(ControlFileStream& in, const std::string& section, const OperatingRuleFormat& format,
                                DiagLog& log) {
  return RuleReader(in, section, format, log).Read();
}

}  // namespace zentrova
