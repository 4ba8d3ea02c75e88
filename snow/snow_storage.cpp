// The section "[snow_model]" of the storage content file: per subbasin the
// outflows of the three glacier storages (ice, firn, snow), which carry the
// glacier runoff from the end of one run to the start of the next.
#include <algorithm>
#include <sstream>

#include "core/DiagLog.h"
#include "core/StorageContentFile.h"
#include "core/cell_loop.h"
#include "core/strings.h"
#include "landparams/root_zone.h"
#include "snow/schneemodellklasse.h"

namespace zentrova {

namespace {
constexpr const char* kSection = "snow_model";
constexpr std::size_t kMaxStorageName = 1199;
constexpr int kReadSectionOnly = 2;
constexpr int kReadSoilGridsOnly = 4;
constexpr const char* kColdStart = "WARNING: glacier model will be run with cold start initialization values";
}  // namespace

void schneemodellklasse::ReadStorageContent(const std::optional<std::string>& fileName, int readFlag) {
  if (!fileName || readFlag == kReadSectionOnly || readFlag == kReadSoilGridsOnly) return;
  storageFileName = fileName->substr(0, kMaxStorageName);
  // Only the glacier storages are kept in the section; without a glacier
  // model they keep their initial outflows.
  if (readFlag == 0 || !glacierModel) return;
  StorageSectionReader in(*log, PrefixDirectory(InitialStateDirectory, *storageFileName), kSection);
  if (!in.Open()) {
    *log << "WARNING: in snow/glacier model: error opening storage content file " << in.Path() << "[end-entry]";
    *log << kColdStart << "[end-entry]";
    return;
  }
  ReadStorageSection(in);
}

// The soil state read back belongs to the root zone the thaw depth left at
// the end of the last run: its capacity below that depth is already in the
// inactive store as read. The root depth starts capped, and the root zone
// gets the capacity of that depth without giving any to the store again
// (the stored root zone, where there is one, needs none of this).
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

void schneemodellklasse::ReadStorageSection(StorageSectionReader& in) {
  if (!in.FindSection()) {
    *log << "WARNING: in snow/glacier model: [snow_model] not found in storage content file " << in.Path()
         << "[end-entry]";
    *log << kColdStart << "[end-entry]";
    return;
  }
  const int n = in.ReadInt("number of subbasins");
  if (n != subbasins.zoneCount) StorageMismatchError("number of subbasins", subbasins.zoneCount, n);
  in.SkipRestOfLine();
  // Each row: the subbasin's position, its outflow (mm per step), the
  // comment directly after it.
  const std::array<std::pair<std::vector<double>*, const char*>, 3> rows{
      {{&Qice_slr, "Qice_slr"}, {&Qfirn_slr, "Qfirn_slr"}, {&Qsnow_slr, "Qsnow_slr"}}};
  for (int i = 1; i <= n; ++i) {
    for (const auto& [outflows, label] : rows) {
      const int position = in.ReadInt("subbasin code");
      if (position != i) StorageMismatchError("subbasin code", i, position);
      (*outflows)[static_cast<std::size_t>(i)] =
          in.ReadNumber(std::string(label) + " of subbasin " + std::to_string(i), kNotNegative);
      in.SkipRestOfLine();
    }
  }
}

void schneemodellklasse::WriteStorageContent(bool append) {
  if (!storageFileName) return;
  std::ostringstream section;
  section << "[" << kSection << "]\n" << subbasins.zoneCount << " (number of subasins)\n";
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
  if (storageContentFile != nullptr && append) {
    storageContentFile->WriteSection(*storageFileName, kSection, section.str(), *log);
  } else {
    StorageContentFile::WriteSectionAt(PrefixDirectory(DefaultOutputDirectory, *storageFileName), append, kSection,
                                       section.str(), *log);
  }
}

void schneemodellklasse::StorageMismatchError(const std::string& label, double controlValue, double fileValue) {
  StorageSectionReader::Mismatch(*log, "(snow model) ", label, controlValue, fileValue);
}

int schneemodellklasse::CheckStorageValue(StorageSectionReader& in, double expected, const std::string& label) {
  const std::optional<double> a = in.ReadNumberIfAny(label);
  if (!a) return 0;
  if (!StorageSectionReader::Matches(*a, expected)) StorageMismatchError(label, expected, *a);
  return 1;
}

}  // namespace zentrova
