/*
 * Turns the text of the "[landuse_table]" section into landuse_class rows. ReadLanduseTable hands
 * a row whose first line names a known method beside a brace to ParseLanduseRow, which looks
 * values up by key; other rows go to ParseLanduseRowMethod1, which takes them by position. The
 * steps of a braced row depend on their order: the method decides which keys are needed, and
 * JulDays sets the sample-day count by which the later lists are read. At the end, entry 0
 * receives the vegetation reset and write days chosen from the rows after it.
 */
#include "landparams/landuse_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/modelobject.h"
#include "core/strings.h"
#include "landparams/row_entries.h"
#include "landparams/table_section.h"

namespace zentrova {

namespace {

const RowFailure kLanduseRowFailure{"FATAL: landuse table code ", ": some values could not be read\n",
                                    exit_code::kTableRow};

struct MethodWord {
  const char* word;
  LanduseMethod method;
};

// Tested in this order: the first word on the line decides.
constexpr std::array<MethodWord, 5> kMethodWords{{
    {"VariableDayCount", LanduseMethod::VariableDayCount},
    {"DynamicPhenology_1", LanduseMethod::DynamicPhenology_1},
    {"DynamicPhenology_2", LanduseMethod::DynamicPhenology_2},
    {"DynamicPhenology_3", LanduseMethod::DynamicPhenology_3},
    {"DynamicPhenology_4", LanduseMethod::DynamicPhenology_4},
}};

// The keys of a braced row; "method" stands on its first line.
constexpr auto kLanduseKeys = std::to_array<std::string_view>({
    "method", "RootDist", "TReduWet", "useInternalParameters", "LimitReduWet", "HReduDry",
    "StartVegetationPeriodForBalance", "StopVegetationPeriodForBalance", "JDVegetationResetForBalance",
    "JDVegetationWriteForBalance", "IntercepCap", "StressFactorDynPhen", "JulDays", "F*", "DP1_t1_dorm", "DP1_T_Bf",
    "JDReset_TStart", "maxStartJDforDP1", "DP2_t0_dorm", "DP2_t1_dorm", "DP2_T_Bf", "DP2_T_Bc", "DP2_Par_a",
    "DP2_Par_b", "DP2_Offset_1", "DP2_Offset_2", "DP4_t0_dorm", "DP4_t1_dorm", "DP4_T0", "DP4_T1", "DP4_Par_a",
    "DP4_Par_b", "DP4_T_xylstop", "DP4_t_xs1", "DP4_SPSLF", "ForcingThreshold", "Albedo", "rsc", "LAI", "Z0", "VCF",
    "RootDepth", "AltDep", "rs_interception", "rs_evaporation", "SoilTillage", "SR_cultivation", "SR_CropDistX",
    "SR_CropDistY", "SR_K_ST", "SR_C_WR", "SR_rough_coeff1", "SR_rough_coeff2", "SR_StemDiameter", "SR_ResidCovrg",
    "n-factor"});

// Code, name and albedo (3), monthly rsc (12), sample days (4), then LAI, Z0, VCF and RootDepth
// with four values each (16): 3 + 12 + 4 + 16 = 35.
constexpr int kOneLineValues = 35;
constexpr int kOneLineSampleDays = 4;
constexpr int kMonths = 12;
constexpr double kDefaultIntercepResistance = 20.0;
constexpr double kDefaultEvaporationResistance = 200.0;
constexpr double kOneLineTReduWet = 0.95;
// Element 0 repeats element 4, as in every sample-day array; a change to the last value must be
// made in both places.
constexpr std::array<double, 5> kOneLineAltDep{-0.025, 0.025, 0.025, -0.025, -0.025};
// Element 0 is a filler: CopyCoefficients reads the three coefficients from elements 1..3.
constexpr std::array<double, 4> kDefaultRoughCoefficients{0.0, 0.0198, 0.712, 0.142};
constexpr double kDefaultDP2Offset1 = -3.4;
constexpr double kDefaultDP2Offset2 = 12.0;

// The method word of a braced row's first line, or none for a one-line row.
std::optional<MethodWord> BracedRowMethod(const std::string& line) {
  // Both marks must stand on the same line. A line that has them but none of the known words also
  // gives no method.
  if (line.find("method") == std::string::npos || line.find('{') == std::string::npos) return std::nullopt;
  // The words are searched as substrings in array order, so a line holding two of them gets the
  // one listed earlier in kMethodWords.
  for (const MethodWord& m : kMethodWords) {
    if (line.find(m.word) != std::string::npos) return m;
  }
  return std::nullopt;
}

// Compares the whole word, unlike the substring search in BracedRowMethod; an unknown word gives
// None.
LanduseMethod MethodOfWord(std::string_view word) {
  for (const MethodWord& m : kMethodWords) {
    if (word == m.word) return m.method;
  }
  return LanduseMethod::None;
}

// A parameter of the dynamic phenology; absent, it ends the run (17).
template <class T>
T PhenologyParameter(DiagLog& log, const RowEntries& entries, int code, std::string_view key) {
  std::optional<T> value;
  // The choice is made at compile time, so an int parameter is read as a whole number and any
  // other as a floating-point one.
  if constexpr (std::is_same_v<T, int>) {
    value = entries.Whole(key);
  } else {
    value = entries.Number(key);
  }
  if (!value) {
    log << "FATAL: parameter \"" << std::string(key) << "\" not found for land use " << code << "[end-entry]";
    throw exit_code::kControlFile;
  }
  return *value;
}

// Unlike PhenologyParameter, a missing key does not end the run here: the fallback is used, and
// the log records it.
double DP2Offset(DiagLog& log, const RowEntries& entries, int code, const char* key, double fallback) {
  const std::optional<double> value = entries.Number(key);
  if (value) return *value;
  log << "INFO: parameter \"" << key << "\" not found for land use " << code << "; Using default of " << fallback
      << "[end-entry]";
  return fallback;
}

// Day lists are split at white space, ";" and ","; every piece is one day.
std::vector<int> DayList(const RowEntries& entries, std::string_view key, std::string_view value) {
  const std::vector<int> days = entries.WholeNumbers(key, value, kCountedListDelimiters, 1);
  // One element more than there are days, because the days move up to 1..n to leave room for
  // element 0.
  std::vector<int> list(days.size() + 1);
  std::copy(days.begin(), days.end(), list.begin() + 1);
  // The last day of the list, seen from the following year: days 15, 105, 258, 349 give element 0
  // = 349 - 366 = -17, which keeps the list ascending across the turn of the year. back() needs a
  // list with at least one day.
  list[0] = days.back() - 366;
  return list;
}

}  // namespace

// ------------------------------------------------------------ one-line rows

void ParseLanduseRowMethod1(landuse_class& row, DiagLog& log, const std::string& line) {
  row.Method = LanduseMethod::OneLine;
  row.SampleDayCount = kOneLineSampleDays;
  const RowEntries entries(log, kLanduseRowFailure, row.Code, line);
  std::vector<std::string> words;
  SplitString(line, kListBlanks, words);
  int code = 0;
  if (!words.empty() && ParseInt(words[0], code)) row.Code = code;
  double albedo = 0.0;
  // The size is tested first, so that words[0] is not read from an empty line. The name and albedo
  // taken below rely on these three words as well.
  if (words.size() < 3 || !ParseInt(words[0], code)) entries.Fail();
  // Tested ahead of ParseDouble so that a non-finite albedo is reported with its own message.
  if (IsNonFiniteNumber(words[2])) entries.Fail("value 3 (albedo): \"" + words[2] + "\" is not a finite number");
  if (!ParseDouble(words[2], albedo)) entries.Fail();
  row.Name = words[1];
  // This single check covers every later words[next]; number() and day() do no bounds test of
  // their own. Words beyond the 35th are not read.
  if (words.size() < static_cast<std::size_t>(kOneLineValues)) {
    entries.Fail(std::to_string(kOneLineValues) + " values needed, found " + std::to_string(words.size()));
  }
  // Zero-based index of the next unread word, shared by number() and day(). Messages add 1, so the
  // first rsc value, words[3], is reported as value 4. Since each call moves the index on, the
  // order of the calls below is the column order of the row.
  std::size_t next = 3;
  const auto number = [&]() {
    double v = 0.0;
    if (const std::string fault = NumberFault(words[next], v); !fault.empty()) {
      entries.Fail("value " + std::to_string(next + 1) + ": \"" + words[next] + "\"" + fault);
    }
    ++next;
    return v;
  };
  const auto day = [&]() {
    int v = 0;
    if (!ParseInt(words[next], v)) {
      entries.Fail("value " + std::to_string(next + 1) + ": \"" + words[next] + "\" is not a whole number");
    }
    ++next;
    return v;
  };

  // A one-line row has a single albedo, which is used for all sample days and element 0.
  row.Albedo.assign(kOneLineSampleDays + 1, albedo);
  row.rsc.assign(kMonths + 2, 0.0);
  for (int m = 1; m <= kMonths; ++m) row.rsc[static_cast<std::size_t>(m)] = number();
  row.rsc[0] = row.rsc[kMonths];
  row.rsc[kMonths + 1] = row.rsc[1];
  // Copied only after rsc has its December and January border elements, so that rs_evaporation
  // holds them too.
  row.rs_evaporation = row.rsc;
  row.rs_interception.assign(kMonths + 2, kDefaultIntercepResistance);

  row.JulDays.assign(kOneLineSampleDays + 1, 0);
  for (int i = 1; i <= kOneLineSampleDays; ++i) row.JulDays[static_cast<std::size_t>(i)] = day();
  row.JulDays[0] = row.JulDays[kOneLineSampleDays] - 366;
  // The order of this list is the order of the columns. Swapping two entries would put values into
  // the wrong parameter without any error.
  for (std::vector<double>* v : {&row.LAI, &row.Z0, &row.VCF, &row.RootDepth}) {
    v->assign(kOneLineSampleDays + 1, 0.0);
    for (int i = 1; i <= kOneLineSampleDays; ++i) (*v)[static_cast<std::size_t>(i)] = number();
    (*v)[0] = (*v)[kOneLineSampleDays];
  }
  // Members not assigned in this function keep their class defaults, for example IntercepCap = -1
  // and InternalParameterMask = 255.
  row.LimitReduWet = 0.0;
  row.TReduWet = kOneLineTReduWet;
  row.AltDep.assign(kOneLineAltDep.begin(), kOneLineAltDep.end());
}

// -------------------------------------------------------------- braced rows

void landuse_class::ReadBracedScalars(const RowEntries& entries) {
  RootDist = entries.RequiredNumber("RootDist");
  TReduWet = entries.RequiredNumber("TReduWet");
  if (const std::optional<std::string_view> value = entries.Value("useInternalParameters")) {
    // Anything before the first 0 or 1 is skipped; a value with neither digit fails the row.
    // Without the key, the default mask 255 stays, which computes all eight parameter grids from
    // the row.
    const std::size_t first = value->find_first_of("01");
    if (first == std::string_view::npos) entries.Fail();
    useInternalParameters = std::string(TrimWhiteSpace(value->substr(first)));
    InternalParameterMask = 0;
    for (std::size_t i = 0; i < 8 && i < useInternalParameters.size(); ++i) {
      // The first character sets bit 7 (roughness length) and the eighth bit 0 (albedo):
      // "01000001" gives 64 + 1 = 65. A shorter string leaves the low bits clear, so "11" gives
      // 128 + 64 = 192.
      if (useInternalParameters[i] == '1') InternalParameterMask += 1 << (7 - i);
    }
  }
  LimitReduWet = entries.Number("LimitReduWet").value_or(0.0);
  HReduDry = entries.RequiredNumber("HReduDry");
  // A missing start gives 0, which means no vegetation period.
  StartVegetationPeriodForBalance = entries.Whole("StartVegetationPeriodForBalance").value_or(0);
  StopVegetationPeriodForBalance = entries.Whole("StopVegetationPeriodForBalance").value_or(0);
  // -1 marks a day that is not given; ReadLanduseTable passes over values that are not positive.
  JDVegetationResetForBalance = entries.Whole("JDVegetationResetForBalance").value_or(-1);
  JDVegetationWriteForBalance = entries.Whole("JDVegetationWriteForBalance").value_or(-1);
  IntercepCap = entries.Number("IntercepCap").value_or(-1.0);
  StressFactorDynPhen = entries.Number("StressFactorDynPhen").value_or(0.0);
}

void landuse_class::ReadJulDays(DiagLog& log, const RowEntries& entries) {
  const std::optional<std::string_view> value = entries.Value("JulDays");
  if (!value) entries.Fail();
  JulDays = DayList(entries, "JulDays", *value);
  // Element 0 is not a sample day of its own and is left out of the count.
  SampleDayCount = static_cast<int>(JulDays.size()) - 1;
  // Only DynamicPhenology_3 has to span the whole year, from day 1 to day 366; the other methods
  // leave here. If both ends are wrong, only the first day is reported.
  if (Method != LanduseMethod::DynamicPhenology_3) return;
  const char* which = nullptr;
  int day = 0;
  if (JulDays[1] != 1) {
    which = "): for Method DynamicPhenology_3 the first sample day (JulDay) must be 1 and not ";
    day = JulDays[1];
  } else if (JulDays.back() != 366) {
    which = "): for Method DynamicPhenology_3 the last sample day (JulDay) must be 366 and not ";
    day = JulDays.back();
  }
  if (which != nullptr) {
    log << "FATAL: Error in Landuse Table (Code: " << Code << which << day << "[end-entry]";
    throw exit_code::kTableRow;
  }
}

void landuse_class::ReadDynamicPhenology(DiagLog& log, const RowEntries& entries) {
  const auto number = [&](const char* key) { return PhenologyParameter<double>(log, entries, Code, key); };
  const auto whole = [&](const char* key) { return PhenologyParameter<int>(log, entries, Code, key); };
  // The start parameters are needed by all four phenology methods, but DynamicPhenology_3 reads
  // them without F*, as it has a forcing threshold for each sample day.
  const auto readStart = [&]() {
    DP1_t1_dorm = whole("DP1_t1_dorm");
    DP1_T_Bf = number("DP1_T_Bf");
    JDReset_TStart = whole("JDReset_TStart");
    maxStartJDforDP1 = whole("maxStartJDforDP1");
  };
  if (HasPhenologyStart()) {
    // -1 stands for "no negative day found" and "no limit set"; the class default 0 would not say
    // so.
    TStartIndex = -1;
    PhenoStartLimit = -1;
    FStar = number("F*");
    readStart();
    // The first negative day marks the phenological start: days 1, -1, 250, 366 give TStartIndex =
    // 2. The last sample day is not searched, so an index found here has a sample day after it.
    // JulDays must have been read before.
    for (int i = 1; i < SampleDayCount; ++i) {
      if (JulDays[static_cast<std::size_t>(i)] < 0) {
        TStartIndex = i;
        break;
      }
    }
  }
  if (Method == LanduseMethod::DynamicPhenology_2) {
    DP2_t0_dorm = whole("DP2_t0_dorm");
    DP2_t1_dorm = whole("DP2_t1_dorm");
    DP2_T_Bf = number("DP2_T_Bf");
    DP2_T_Bc = number("DP2_T_Bc");
    DP2_Par_a = number("DP2_Par_a");
    DP2_Par_b = number("DP2_Par_b");
    DP2_Offset_1 = DP2Offset(log, entries, Code, "DP2_Offset_1", kDefaultDP2Offset1);
    DP2_Offset_2 = DP2Offset(log, entries, Code, "DP2_Offset_2", kDefaultDP2Offset2);
  } else if (Method == LanduseMethod::DynamicPhenology_3) {
    // TStartIndex keeps its default 0 in these rows, because the search for a negative day above
    // is not made for this method.
    readStart();
  } else if (Method == LanduseMethod::DynamicPhenology_4) {
    DP4_t0_dorm = whole("DP4_t0_dorm");
    DP4_t1_dorm = whole("DP4_t1_dorm");
    DP4_T0 = number("DP4_T0");
    DP4_T1 = number("DP4_T1");
    DP4_Par_a = number("DP4_Par_a");
    DP4_Par_b = number("DP4_Par_b");
    DP4_T_xylstop = number("DP4_T_xylstop");
    DP4_t_xs1 = whole("DP4_t_xs1");
    DP4_SPSLF = whole("DP4_SPSLF");
  }
}

void landuse_class::ReadSampleDayValues(const RowEntries& entries) {
  const int n = SampleDayCount;
  // For lists that may be left out: a missing key fills all n + 1 elements, element 0 included,
  // with the fallback.
  const auto optionalList = [&](const char* key, std::vector<double>& target, double fallback) {
    if (entries.Has(key)) {
      entries.ValueList(key, target, n);
    } else {
      target.assign(static_cast<std::size_t>(n) + 1, fallback);
    }
  };
  // Other methods leave ForcingThreshold empty, and GetForcingThresholdInRange then answers -1.
  if (Method == LanduseMethod::DynamicPhenology_3) entries.ValueList("ForcingThreshold", ForcingThreshold, n);
  entries.ValueList("Albedo", Albedo, n);
  entries.ValueList("rsc", rsc, n);
  entries.ValueList("LAI", LAI, n);
  entries.ValueList("Z0", Z0, n);
  entries.ValueList("VCF", VCF, n);
  entries.ValueList("RootDepth", RootDepth, n);
  entries.ValueList("AltDep", AltDep, n);
  optionalList("rs_interception", rs_interception, kDefaultIntercepResistance);
  // A braced row falls back to a constant here, whereas a one-line row uses its rsc values for
  // rs_evaporation.
  optionalList("rs_evaporation", rs_evaporation, kDefaultEvaporationResistance);
}

void landuse_class::ReadSoilTillage(const RowEntries& entries) {
  if (const std::optional<std::string_view> value = entries.Value("SoilTillage")) {
    SoilTillage = DayList(entries, "SoilTillage", *value);
    SoilTillageCount = static_cast<int>(SoilTillage.size()) - 1;
  } else {
    // Element 0 exists even without tillage days; the count of 0 tells a caller that there is no
    // day to use.
    SoilTillage.assign(1, -9999);
    SoilTillageCount = 0;
  }
}

void landuse_class::ReadSoilCultivation(DiagLog& log, const RowEntries& entries) {
  // Holds when the key is missing. A key with an unknown word ends the run instead of falling back
  // to 3.
  SR_cultivation = 3;
  if (const std::optional<std::string_view> value = entries.Value("SR_cultivation")) {
    // "conserving" is part of "nonconserving": the longer word is tested first.
    if (value->find("other") != std::string_view::npos) {
      SR_cultivation = 3;
    } else if (value->find("nonconserving") != std::string_view::npos) {
      SR_cultivation = 2;
    } else if (value->find("conserving") != std::string_view::npos) {
      SR_cultivation = 1;
    } else {
      log << "FATAL: no valid value for parameter \"SR_cultivation\" for land use " << Code << "[end-entry]";
      throw exit_code::kControlFile;
    }
  }
}

void ParseLanduseRow(landuse_class& row, DiagLog& log, const std::string& rowText, std::string_view methodWord) {
  // Set before anything is read, because ReadJulDays, ReadDynamicPhenology and ReadSampleDayValues
  // branch on it.
  row.Method = MethodOfWord(methodWord);
  row.PhenoStartLimited = false;
  row.PhenoStartLimit = -1;
  RowEntries entries(log, kLanduseRowFailure, row.Code, rowText);
  const RowHead head = ReadRowHead(rowText);
  if (!head.code || head.name.empty()) entries.Fail("the row must begin with its code and name");
  row.Code = *head.code;
  row.Name = head.name;
  // From here on, lookups work on the text from the first brace, so that the code and name ahead
  // of it are not searched for keys.
  entries.SetText(FromFirstBrace(rowText));

  // Gets the whole row, including its first line, which is why "method" is among the known keys.
  WarnUnknownKeys(log, "landuse table", row.Code, rowText, kLanduseKeys);
  row.ReadBracedScalars(entries);
  // Must precede the next two calls: the search for the start day goes through JulDays, and the
  // value lists are read for SampleDayCount days.
  row.ReadJulDays(log, entries);
  row.ReadDynamicPhenology(log, entries);
  row.ReadSampleDayValues(entries);
  row.ReadSoilTillage(entries);
  row.ReadSoilCultivation(log, entries);
  row.SR_CropDistX = entries.Number("SR_CropDistX").value_or(0.3);
  row.SR_CropDistY = entries.Number("SR_CropDistY").value_or(0.3);
  row.SR_K_ST = entries.Number("SR_K_ST").value_or(10.0);
  row.SR_C_WR = entries.Number("SR_C_WR").value_or(1.5);
  for (auto [key, target] : {std::pair{"SR_rough_coeff1", &row.SR_rough_coeff1},
                             std::pair{"SR_rough_coeff2", &row.SR_rough_coeff2}}) {
    if (entries.Has(key)) {
      // Three values into elements 1..3, the same layout as the defaults.
      entries.ValueList(key, *target, 3);
    } else {
      target->assign(kDefaultRoughCoefficients.begin(), kDefaultRoughCoefficients.end());
    }
  }
  const std::size_t n = static_cast<std::size_t>(row.SampleDayCount) + 1;
  // All three tuples must have the same type for the list to compile, so the fallbacks have to
  // stay double: -1.0, not -1.
  for (auto [key, target, fallback] : {std::tuple{"SR_StemDiameter", &row.SR_StemDiameter, 0.01},
                                       std::tuple{"SR_ResidCovrg", &row.SR_ResidCovrg, 0.01},
                                       std::tuple{"n-factor", &row.nFactor, -1.0}}) {
    if (entries.Has(key)) {
      entries.ValueList(key, *target, row.SampleDayCount);
    } else {
      target->assign(n, fallback);
    }
  }
}

// -------------------------------------------------------------------- table

std::vector<landuse_class> ReadLanduseTable(modelobject& settings, DiagLog& log, int /*variant*/) {
  settings.FindSection("[landuse_table]", true);
  const TableSection section{"number of land use types in [landuse_table]", "landuse table", "land use types",
                             kLanduseRowFailure,
                             [](const std::string& line) { return BracedRowMethod(line).has_value(); }};
  std::vector<landuse_class> table =
      ReadTableRows<landuse_class>(settings, log, section, [&](landuse_class& row, const RowText& text) {
        if (text.braced) {
          // The method can be dereferenced without a test because the section above classes a row
          // as braced by the same function.
          ParseLanduseRow(row, log, text.text, BracedRowMethod(std::string(text.FirstLine()))->word);
        } else {
          ParseLanduseRowMethod1(row, log, text.text);
        }
      });
  // These days apply when no row gives a positive one.
  int reset = 1;
  int write = 365;
  // Running backwards, the row nearest the top assigns last: reset days -1, 60, 90 in rows 1 to 3
  // give first 90, then 60. A one-line row keeps the class defaults, so its reset day 1 takes part
  // while its write day 0 does not. The table must hold entry 0, or size() - 1 would wrap around.
  for (std::size_t i = table.size() - 1; i >= 1; --i) {  // the first positive value in row order wins
    const landuse_class& row = table[i];
    if (row.GetJDVegetationResetForBalance() > 0) reset = row.GetJDVegetationResetForBalance();
    if (row.GetJDVegetationWriteForBalance() > 0) write = row.GetJDVegetationWriteForBalance();
  }
  // Entry 0 carries the values for the whole table; the rows keep their own.
  table[0].SetJDVegetationResetForBalance(reset);
  table[0].SetJDVegetationWriteForBalance(write);
  return table;
}

}  // namespace zentrova
