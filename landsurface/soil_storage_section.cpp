// The section "[soil_model]" of the storage content file: written at the
// end of a run, read back at the start of a warm start. Every value stands
// first on its line or in its row; the rest of a line is a comment.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "landsurface/bodenmodellklasse.h"

namespace zentrova {
namespace {

constexpr std::size_t kZoneFields = 5;
constexpr std::size_t kShareField = 3;  // zoneFZT.rel

__attribute__((format(printf, 2, 3))) void Append(std::string& text, const char* format, ...) {
  char piece[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  text += piece;
}

// The stored parameter rows: the value as the model holds it, its label on
// reading and its comment on writing.
struct StoredRow {
  double SubbasinSoilParameters::*field;
  const char* label;
  const char* comment;
};
constexpr std::array<StoredRow, 11> kStoredRows{{
    {&SubbasinSoilParameters::m, "m", "(m:\trecession constant)\n"},
    {&SubbasinSoilParameters::Tkorr, "Tkorr", "(Tkorr:\ttransmissivity scaling for saturated zone)\n"},
    {&SubbasinSoilParameters::Kkorr, "Kkorr", "(Kkorr:\ttransmissivity scaling for unsaturated zone)\n"},
    {&SubbasinSoilParameters::kQD, "k_ELS_QD", "(k_ELS_QD:\trecession constant surface flow)\n"},
    {&SubbasinSoilParameters::SHmax, "SD_QI_lim", "(SD_QI_lim:\tmaximum interflow storage capacity)\n"},
    {&SubbasinSoilParameters::eQI, "k_ELS_QI", "(k_ELS_QI:\trecession constant interflow)\n"},
    {&SubbasinSoilParameters::SUZini, "anffuell", "(anffuell:\tinitial interflow storage content)\n"},
    {&SubbasinSoilParameters::SDini, "anfdefi", "(anfdefi:\tinitial saturation deficit)\n"},
    {&SubbasinSoilParameters::Pgrenz, "Pgrenz",
     "(Pgrenz:\tthreshold precipitation intensity for starting macropore flow)\n"},
    {&SubbasinSoilParameters::Rrueck, "rueck", "(rueck:\treinfiltrating fraction of infiltration excess)\n"},
    {&SubbasinSoilParameters::QDsnow, "SR_Anteil", "(SR_Anteil:\tsurface runoff fraction of snowmelt)\n"},
}};

}  // namespace

// ---------------------------------------------------------------- writing

void bodenmodellklasse::WriteStorageContent() {
  if (storageContentFile == nullptr) return;
  const int n = subbasins.zoneCount;
  std::string text = "[soil_model]\n";
  Append(text, "%d (number of subasins)\n", n);
  for (int i = 1; i <= n; ++i) Append(text, "%.0f\t", subbasins.zones[static_cast<std::size_t>(i)].code);
  text += "(code)\n";
  for (const StoredRow& row : kStoredRows) {
    for (int i = 1; i <= n; ++i) Append(text, "%g\t", parameters[static_cast<std::size_t>(i)].*row.field);
    text += row.comment;
  }
  for (int i = 1; i <= n; ++i) {
    const int zones = travelTimeZones.ZoneCount(i);
    Append(text, "%d %d (zone %d and maxzeit)\n", i, zones, i);
    const std::vector<zoneFZT>& records = travelTimeZones.Records(i);
    for (int k = 1; k <= zones; ++k) {
      const zoneFZT& r = records[static_cast<std::size_t>(k)];
      Append(text, "%lf %lf %lf %lf %lf (zoneFZT.n/.sx/.zonenwert/.rel/.RelCellSum)\n", r.n, r.sx, r.zonenwert,
             r.rel, r.RelCellSum);
    }
    Append(text, "%lf (QD[%d])\n", state[static_cast<std::size_t>(i)].QD, i);
  }
  // After every value an older reader reads: the outflow of the delayed
  // base flow storage (all its digits, so that it reads back as it was),
  // whose water a restart from QBBini would replace.
  for (int i = 1; i <= n; ++i) Append(text, "%.17g (QBB[%d])\n", state[static_cast<std::size_t>(i)].QBB, i);
  text += "\n";

  storageContentFile->WriteSection(storageFileName, "soil_model", text, *log);
}

// ---------------------------------------------------------------- reading

void bodenmodellklasse::StorageMismatchError(const std::string& label, double current, double stored) {
  StorageSectionReader::Mismatch(*log, "", label, current, stored);
}

long bodenmodellklasse::ReadStoredCount(StorageSectionReader& in, const std::string& label, double current) {
  const long value = in.ReadWhole(label);
  if (static_cast<double>(value) != current) StorageMismatchError(label, current, static_cast<double>(value));
  return value;
}

void bodenmodellklasse::CheckStorageValue(StorageSectionReader& in, double current, const std::string& label) {
  const double stored = in.ReadNumber(label);
  if (!StorageSectionReader::Matches(stored, current)) StorageMismatchError(label, current, stored);
}

void bodenmodellklasse::ReadStorageContent() {
  const std::string path = storageContentFile != nullptr ? storageContentFile->ReadPath(storageFileName)
                                                         : PrefixDirectory(InitialStateDirectory, storageFileName);
  StorageSectionReader in(*log, path, "soil_model");
  in.OpenOrEnd();
  if (!in.FindSection()) in.End("error locking for the section soil_model in " + path);
  const int n = subbasins.zoneCount;
  ReadStoredCount(in, "number of subbasins", n);
  in.SkipRestOfLine();
  for (int i = 1; i <= n; ++i) ReadStoredCount(in, "subbasin code", subbasins.zones[static_cast<std::size_t>(i)].code);
  in.SkipRestOfLine();
  for (const StoredRow& row : kStoredRows) {
    for (int i = 1; i <= n; ++i) CheckStorageValue(in, parameters[static_cast<std::size_t>(i)].*row.field, row.label);
    in.SkipRestOfLine();
  }
  ReadStoredZones(in);
  ReadStoredDelayedBaseFlow(in);
}

// The zone records hold weights, counts, water (mm) and shares: none of
// them below 0, a share not above 1.
void bodenmodellklasse::ReadStoredZones(StorageSectionReader& in) {
  static constexpr std::array<const char*, kZoneFields> kFields{"zoneFZT.n", "zoneFZT.sx", "zoneFZT.zonenwert",
                                                                "zoneFZT.rel", "zoneFZT.RelCellSum"};
  for (int i = 1; i <= subbasins.zoneCount; ++i) {
    ReadStoredCount(in, "actual zone", i);
    const int zones = travelTimeZones.ZoneCount(i);
    ReadStoredCount(in, "maxzeit of actual subbasin", zones);
    in.SkipRestOfLine();
    std::vector<zoneFZT>& records = travelTimeZones.Records(i);
    for (int k = 1; k <= zones; ++k) {
      std::array<double, kZoneFields> fields{};
      for (std::size_t f = 0; f < kZoneFields; ++f) {
        const std::string what =
            std::string(kFields[f]) + " of zone " + std::to_string(k) + " of subbasin " + std::to_string(i);
        const std::optional<double> value = in.ReadNumberIfAny(what, f == kShareField ? kShare : kNotNegative);
        if (!value) StorageMismatchError("number of fields for zonal statistics QD", kZoneFields, static_cast<double>(f));
        fields[f] = *value;
      }
      records[static_cast<std::size_t>(k)] = {fields[0], fields[1], fields[2], fields[3], fields[4]};
      in.SkipRestOfLine();
    }
    SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
    s.QD = in.ReadNumber("QD[" + std::to_string(i) + "]", kNotNegative);
    in.SkipRestOfLine();
  }
}

// The outflow of every subbasin's delayed base flow storage, in a section
// that holds it (written after the zones); a section without it (written
// before it was stored) leaves QBBini.
void bodenmodellklasse::ReadStoredDelayedBaseFlow(StorageSectionReader& in) {
  if (in.LineOfNextWord().find("(QBB[") == std::string::npos) return;
  for (int i = 1; i <= subbasins.zoneCount; ++i) {
    state[static_cast<std::size_t>(i)].QBB = in.ReadNumber("QBB[" + std::to_string(i) + "]", kNotNegative);
    in.SkipRestOfLine();
  }
}

}  // namespace zentrova
