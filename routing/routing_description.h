// Routing descriptions of the section "[routing_model]".
//
// A description is one line that contains "TG" and every next line that
// contains no "TG" but at least one of "OL", "SUMTRIB", "ZL", "AL", "SP";
// its lines are joined without a separator. Keywords are upper-case words
// anywhere in a line, comments included; within a longer word or a file
// name ("ALPS", "/data/SP/in.txt") they are no keywords. Where two lines
// meet, a keyword at the start of the second begins its part even right
// after a number: "f=1" followed by a line "OL 40 ..." is the value 1 and the
// part "OL 40"; otherwise the lines run on as one text (digits at the start
// of a line continue a number). Parts, in the order of their local channel
// numbers:
//   TG code, area A [km2] and area divisor f
//   OL code, 10 channel values                   a tributary subbasin's channel
//   SUMTRIB c1&c2&...&cn, 10 channel values      one channel for several subbasins
//   ZL code = constant Q | extern file row column | intern, 10 channel values
//                                               an inflow
//   AL n = mode ... (AL_class.h)                  an abstraction
//   SP n, then the reservoir's keys (SP_class.h)   a reservoir at the outlet
// Every numeric value other than a code is the number after the next "="
// (the text before it is a label).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/zones.h"
#include "routing/wqtab.h"

namespace zentrova {

class DiagLog;

inline constexpr std::size_t kDescriptionLineLength = 1200;  // a line holds at most 1199 characters
inline constexpr std::size_t kDescriptionLength = 12000;     // of the joined lines
inline constexpr int kMaxSumMembers = 9;                     // codes after "&"
inline constexpr std::size_t kMaxModeWord = 19;
inline constexpr std::size_t kMaxInflowFileName = 299;

// Occurrences of a keyword standing as a word of its own (see above) in
// one line.
int CountKeyword(std::string_view text, std::string_view keyword);

struct KeywordCounts {
  int OL = 0, SUMTRIB = 0, amp = 0, ZL = 0, AL = 0, SP = 0;
  KeywordCounts& operator+=(const KeywordCounts& o);
};
KeywordCounts CountKeywords(std::string_view text);

// A line that starts a description ("TG"), and one that belongs to the list
// of descriptions at all (any of the six keywords).
bool StartsDescription(std::string_view line);
bool IsDescriptionLine(std::string_view line);

enum class ChannelKind { Tributary, SumTributary, Inflow };
enum class InflowMode { Constant = 1, Intern = 3, Extern = 4 };

struct ChannelDescription {
  ChannelKind kind = ChannelKind::Tributary;
  int code = 0;              // tributary zone code, first SUMTRIB code, or inflow code
  std::vector<int> members;  // SUMTRIB codes after "&"
  ChannelValues values;      // as written (no defaults)
  // Inflows only.
  InflowMode mode = InflowMode::Constant;
  double constant = 0.0;  // m3/s
  std::string fileName;
  long row = 0;     // file line at which the search for the start date begins
  int column = 0;   // counting the four date columns (5 = first value column)
};

// An abstraction part: its number n (the integer after "AL"), the position
// right behind it and the end of the part (the next part keyword).
struct AbstractionPart {
  int number = 0;
  std::size_t position = 0;
  std::size_t end = 0;
};

// A reservoir part: its number n (the integer after "SP"), the position
// in the description text right behind it, where its keys begin, and the
// end of the part (the next part keyword).
struct ReservoirPart {
  int number = 0;
  std::size_t position = 0;
  std::size_t end = 0;
};

struct RoutingDescription {
  int number = 0;  // 1-based, in the order of the section
  int tgCode = 0;
  double area = 0.0;     // A [km2]
  double divisor = 0.0;  // f
  KeywordCounts counts;
  std::vector<ChannelDescription> channels;  // local order: OL, SUMTRIB, ZL
  std::vector<AbstractionPart> abstractions;  // in the order of the text
  std::vector<ReservoirPart> reservoirs;     // in the order of the text
  std::string text;                          // the joined description
  std::vector<std::size_t> lineStarts;       // where the second and every later line begin in text
};

// What the checks of the codes need.
struct DescriptionChecks {
  const ZoneTable* zones = nullptr;
  int inflowTotal = 0;  // "ZL" over the whole section: the largest inflow code
  std::string moduleName;
};

// Parses one joined description whose second and later lines begin at
// lineStarts; a fault is logged as one FATAL entry naming the description
// and thrown (17 values, 41 zone codes, 42 inflows).
RoutingDescription ParseRoutingDescription(const std::string& text, const std::vector<std::size_t>& lineStarts,
                                           int number, const DescriptionChecks& checks, DiagLog& log);

}  // namespace zentrova
