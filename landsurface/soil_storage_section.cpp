// The section "[soil_model]" of the storage content file: written at the
// end of a run, read back at the start of a warm start. Every value stands
// first on its line or in its row; the rest of a line is a comment.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "core/exit_codes.h"
#include "landsurface/bodenmodellklasse.h"

namespace zentrova {
namespace {

// Relative difference up to which a stored parameter matches ("%g" keeps
// six significant digits).
constexpr double kStoredTolerance = 1e-5;
constexpr int kZoneFields = 5;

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

std::string NumberText(double value) {
  std::string text;
  Append(text, "%g", value);
  return text;
}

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
  text += "\n";

  const std::string path = storageContentFile->WritePath(storageFileName);
  std::ofstream out = storageContentFile->OpenForSection(storageFileName);
  if (!out.is_open()) {
    *log << "FATAL: error opening storage content file " << path << " for writing the section [soil_model]"
         << "[end-entry]";
    throw exit_code::kStorageOpen;
  }
  out << text;
  out.close();
  if (!out) WriteError(path, 0);
}

// ---------------------------------------------------------------- reading

void bodenmodellklasse::StorageMismatchError(const std::string& label, double current, const std::string& stored) {
  *log << "FATAL: error in storage file content reading " << label << ":\nvalue in actual control is:   " << current
       << "\nbut value in storage file is: " << stored << "\nZentrova throws..." << "[end-entry]";
  throw exit_code::kStorageContent;
}

double bodenmodellklasse::ReadStoredNumber(ControlFileStream& in, const std::string& label, double current) {
  std::string word;
  double value = 0.0;
  if (!in.ReadWord(word)) StorageMismatchError(label, current, "(end of file)");
  if (!ParseDouble(word, value)) StorageMismatchError(label, current, word + " (not a number)");
  return value;
}

long bodenmodellklasse::ReadStoredCount(ControlFileStream& in, const std::string& label, double current) {
  std::string word;
  long value = 0;
  if (!in.ReadWord(word)) StorageMismatchError(label, current, "(end of file)");
  if (!ParseLong(word, value)) StorageMismatchError(label, current, word + " (not a whole number)");
  if (static_cast<double>(value) != current) StorageMismatchError(label, current, std::to_string(value));
  return value;
}

void bodenmodellklasse::CheckStorageValue(ControlFileStream& in, double current, const std::string& label) {
  const double stored = ReadStoredNumber(in, label, current);
  const bool differs =
      stored != 0.0 ? std::fabs((stored - current) / stored) > kStoredTolerance : current != 0.0;
  if (differs) StorageMismatchError(label, current, NumberText(stored));
}

void bodenmodellklasse::FindStoredSection(ControlFileStream& in, const std::string& path) {
  std::string piece;
  while (in.ReadLinePiece(piece)) {
    if (piece.find("soil_model") != std::string::npos) return;
  }
  *log << "FATAL: error locking for the section soil_model in " << path << "[end-entry]";
  throw exit_code::kStorageContent;
}

void bodenmodellklasse::ReadStorageContent() {
  const std::string path = storageContentFile != nullptr ? storageContentFile->ReadPath(storageFileName)
                                                         : PrefixDirectory(InitialStateDirectory, storageFileName);
  ControlFileStream in;
  if (!in.Open(path)) {
    *log << "FATAL: error opening storage content file " << path << "[end-entry]";
    throw exit_code::kStorageOpen;
  }
  FindStoredSection(in, path);
  std::string rest;
  const int n = subbasins.zoneCount;
  ReadStoredCount(in, "number of subbasins", n);
  in.ReadLine(rest);
  for (int i = 1; i <= n; ++i) ReadStoredCount(in, "subbasin code", subbasins.zones[static_cast<std::size_t>(i)].code);
  in.ReadLine(rest);
  for (const StoredRow& row : kStoredRows) {
    for (int i = 1; i <= n; ++i) CheckStorageValue(in, parameters[static_cast<std::size_t>(i)].*row.field, row.label);
    in.ReadLine(rest);
  }
  ReadStoredZones(in);
  in.Close();
}

void bodenmodellklasse::ReadStoredZones(ControlFileStream& in) {
  std::string rest;
  for (int i = 1; i <= subbasins.zoneCount; ++i) {
    ReadStoredCount(in, "actual zone", i);
    const int zones = travelTimeZones.ZoneCount(i);
    ReadStoredCount(in, "maxzeit of actual subbasin", zones);
    in.ReadLine(rest);
    std::vector<zoneFZT>& records = travelTimeZones.Records(i);
    for (int k = 1; k <= zones; ++k) {
      std::array<double, kZoneFields> fields{};
      int read = 0;
      std::string word;
      while (read < kZoneFields && in.ReadWord(word) && ParseDouble(word, fields[read])) ++read;
      if (read < kZoneFields) {
        StorageMismatchError("number of fields for zonal statistics QD", kZoneFields, std::to_string(read));
      }
      records[static_cast<std::size_t>(k)] = {fields[0], fields[1], fields[2], fields[3], fields[4]};
      in.ReadLine(rest);
    }
    SubbasinSoilState& s = state[static_cast<std::size_t>(i)];
    s.QD = ReadStoredNumber(in, "QD[" + std::to_string(i) + "]", s.QD);
    in.ReadLine(rest);
  }
}

}  // namespace zentrova
