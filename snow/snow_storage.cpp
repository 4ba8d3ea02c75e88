// The section "[snow_model]" of the storage content file: per subbasin the
// outflows of the three glacier storages (ice, firn, snow), which carry the
// glacier runoff from the end of one run to the start of the next.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "core/cell_loop.h"
#include "core/exit_codes.h"
#include "core/strings.h"
#include "landparams/root_zone.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
constexpr double kStorageTolerance = 1e-5;  // relative
constexpr std::size_t kMaxStorageName = 1199;
constexpr int kReadSoilStateGrids = 1;  // the soil model read its state grids
constexpr int kReadSectionOnly = 2;
constexpr int kReadSoilGridsOnly = 4;
constexpr const char* kColdStart = "WARNING: glacier model will be run with cold start initialization values";
}  // namespace

void schneemodellklasse::ReadStorageContent(const std::optional<std::string>& fileName, int readFlag) {
  if (readFlag == kReadSoilStateGrids) CapRootZoneAsStored();
  if (!fileName || readFlag == kReadSectionOnly || readFlag == kReadSoilGridsOnly) return;
  storageFileName = fileName->substr(0, kMaxStorageName);
  // Only the glacier storages are kept in the section; without a glacier
  // model they keep their initial outflows.
  if (readFlag == 0 || !glacierModel) return;
  const std::string path = PrefixDirectory(InitialStateDirectory, *storageFileName);
  std::ifstream in(path);
  if (!in.is_open()) {
    *log << "WARNING: in snow/glacier model: error opening storage content file " << path << "[end-entry]";
    *log << kColdStart << "[end-entry]";
    return;
  }
  ReadStorageSection(in, path);
}

// The soil state read back belongs to the root zone the thaw depth left at
// the end of the last run: its capacity below that depth is already in the
// inactive store as read. The root depth starts capped, and the root zone
// gets the capacity of that depth without giving any to the store again.
void schneemodellklasse::CapRootZoneAsStored() {
  if (!permafrostModel) return;
  LookUpRootZoneGrids();
  const RootZoneGrids& g = rootZone;
  ForEachActiveCell(*log, domain, [&](int row, int col) {
    const double depth = (*thawDepth)[row][col];
    double& root = (*rootDepth1)[row][col];
    if ((*thawCoefficient)[row][col] == nodata_value || depth == nodata_value || !(depth >= 0.0) || depth >= root) {
      return;
    }
    if (g.capacity != nullptr && (*g.capacity)[row][col] >= 0.0 && root > 0.0) {
      (*g.capacity)[row][col] *= std::max(depth, kSmallestRootDepth) / std::max(root, kSmallestRootDepth);
    }
    root = depth;
  });
}

void schneemodellklasse::ReadStorageSection(std::istream& in, const std::string& path) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("snow_model") != std::string::npos) break;
  }
  if (!in) {
    *log << "WARNING: in snow/glacier model: [snow_model] not found in storage content file " << path
         << "[end-entry]";
    *log << kColdStart << "[end-entry]";
    return;
  }
  // Each row begins with its numbers, the comment follows directly.
  const auto readRow = [&](const std::string& label, int& first, double* second) {
    std::string row;
    std::getline(in, row);
    const char* end = row.c_str() + row.size();
    const std::size_t start = row.find_first_not_of(" \t");
    const char* p = start == std::string::npos ? end : row.c_str() + start;
    auto [next, error] = std::from_chars(p, end, first);
    bool ok = error == std::errc();
    if (ok && second != nullptr) {
      while (next < end && (*next == ' ' || *next == '\t')) ++next;
      ok = std::from_chars(next, end, *second).ec == std::errc();
    }
    if (!ok) {
      *log << "FATAL: (snow model) error in storage file content reading " << label << " in " << path << ": \""
           << row << "\"" << "[end-entry]";
      throw exit_code::kStorageContent;
    }
  };
  int n = 0;
  readRow("number of subbasins", n, nullptr);
  if (n != subbasins.zoneCount) StorageMismatchError("number of subbasins", subbasins.zoneCount, n);
  for (int i = 1; i <= n; ++i) {
    for (std::vector<double>* outflows : {&Qice_slr, &Qfirn_slr, &Qsnow_slr}) {
      int position = 0;
      readRow("subbasin code", position, &(*outflows)[static_cast<std::size_t>(i)]);
      if (position != i) StorageMismatchError("subbasin code", i, position);
    }
  }
}

void schneemodellklasse::WriteStorageContent(bool append) {
  if (!storageFileName) return;
  std::ofstream out;
  std::string path;
  if (storageContentFile != nullptr && append) {
    path = storageContentFile->WritePath(*storageFileName);
    out = storageContentFile->OpenForSection(*storageFileName);
  } else {
    path = PrefixDirectory(DefaultOutputDirectory, *storageFileName);
    out.open(path, append ? std::ios::app : std::ios::trunc);
  }
  if (!out.is_open()) WriteError(path, exit_code::kWrite);
  std::ostringstream section;
  section << "[snow_model]\n" << subbasins.zoneCount << " (number of subasins)\n";
  section.precision(6);
  section << std::fixed;
  const std::array<std::pair<const std::vector<double>*, const char*>, 3> rows{
      {{&Qice_slr, "(TG code and Qice_slr value)\n"},
       {&Qfirn_slr, "(TG code and Qfirn_slr value)\n"},
       {&Qsnow_slr, "(TG code and Qsnow_slr value)\n"}}};
  for (int i = 1; i <= subbasins.zoneCount; ++i) {
    for (const auto& [values, comment] : rows) {
      section << i << "\t" << (*values)[static_cast<std::size_t>(i)] << comment;
    }
  }
  section << "\n";
  out << section.str();
  out.close();
  if (!out) WriteError(path, exit_code::kWrite);
}

void schneemodellklasse::StorageMismatchError(const std::string& label, double controlValue, double fileValue) {
  *log << "FATAL: (snow model) error in storage file content reading " << label
       << ":\nvalue in actual control is:   " << controlValue << "\nbut value in storage file is: " << fileValue
       << "\nZentrova throws..." << "[end-entry]";
  throw exit_code::kStorageContent;
}

int schneemodellklasse::CheckStorageValue(std::istream& in, double expected, const std::string& label) {
  std::string word;
  double a = 0.0;
  if (!(in >> word) || !ParseDouble(word, a)) return 0;
  const bool mismatch = a != 0.0 ? std::fabs((a - expected) / a) > kStorageTolerance : expected != 0.0;
  if (mismatch) StorageMismatchError(label, expected, a);
  return 1;
}

}  // namespace zentrova
