#include "landparams/multilayer_landuse_class.h"

#include <array>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/modelobject.h"
#include "landparams/row_entries.h"

namespace zentrova {

namespace {

const RowFailure kMultilayerRowFailure{"FATAL: multilayer_landuse_table code ",
                                       ": some parameters could not be read\n", exit_code::kMultilayerRow};
constexpr const char* kLayersKey = "Landuse_Layers";
constexpr auto kMultilayerKeys = std::to_array<std::string_view>({kLayersKey, "k_extinct", "LAI_scale"});

[[noreturn]] void RowFails(DiagLog& log, const std::string& text, int index, const std::string& detail) {
  const int code = ReadRowHead(text).code.value_or(index);
  RowEntries(log, kMultilayerRowFailure, code, text).Fail(detail);
}

void ReadMultilayerRow(ControlFileStream& in, DiagLog& log, multilayer_landuse_class& row, int index,
                       int count) {
  std::string text;
  if (!in.ReadLine(text)) {
    log << "FATAL: multilayer_landuse_table: the control file ends before row " << index << " of " << count
        << " rows" << "[end-entry]";
    throw exit_code::kMultilayerRow;
  }
  if (text.find(kLayersKey) == std::string::npos) {
    RowFails(log, text, index, "the first line of the row has no entry \"Landuse_Layers\"");
  }
  text += '\n';
  if (!CollectBracedRow(in, text)) {
    RowFails(log, text, index, "the row has no closing \"}\" before the end of the control file");
  }
  ParseMultiLayerLanduseRow(row, log, text);
}

}  // namespace

std::vector<int> ReadLanduseLayerCodes(const RowEntries& entries, std::string_view key) {
  const std::optional<std::string_view> value = entries.Value(key);
  if (!value) entries.Fail("the entry \"" + std::string(key) + "\" is missing");
  const std::vector<int> codes = entries.WholeNumbers(key, *value, ",;", 1);
  std::vector<int> layerCodes(codes.size() + 1);
  layerCodes[0] = static_cast<int>(codes.size());
  std::copy(codes.begin(), codes.end(), layerCodes.begin() + 1);
  return layerCodes;
}

void ParseMultiLayerLanduseRow(multilayer_landuse_class& row, DiagLog& log, const std::string& rowText) {
  const RowEntries entries(log, kMultilayerRowFailure, row.Code, rowText);
  const RowHead head = ReadRowHead(rowText);
  if (!head.code || head.name.empty()) entries.Fail("the row must begin with its code and name");
  row.Code = *head.code;
  row.Name = head.name;
  WarnUnknownKeys(log, "multilayer_landuse_table", row.Code, rowText, kMultilayerKeys);
  row.LayerCodes = ReadLanduseLayerCodes(entries, kLayersKey);
  row.LayerCount = row.LayerCodes[0];
  row.LayerCodesAsRead = row.LayerCodes;
  row.k_extinct = entries.Number("k_extinct").value_or(multilayer_landuse_class::kDefaultExtinction);
  row.LAI_scale = entries.Number("LAI_scale").value_or(multilayer_landuse_class::kDefaultLAIScale);
}

std::optional<std::vector<multilayer_landuse_class>> ReadMultiLayerLanduseTable(modelobject& settings,
                                                                                DiagLog& log, int /*variant*/) {
  if (settings.FindSection("[multilayer_landuse]", false) == 0) return std::nullopt;
  ControlFileStream& in = settings.GetControlFile();
  int count = 0;
  settings.ReadControlValue(in, count, "number of multilayer land use types in [multilayer_landuse]");
  CheckRowCount(log, in, count, "multilayer_landuse_table", "multilayer land use types", exit_code::kMultilayerRow);
  std::vector<multilayer_landuse_class> table;
  table.reserve(static_cast<std::size_t>(count) + 1);
  table.emplace_back(count);
  for (int i = 1; i <= count; ++i) {
    table.emplace_back(i);
    ReadMultilayerRow(in, log, table.back(), i, count);
    const multilayer_landuse_class& row = table.back();
    const multilayer_landuse_class& previous = table[table.size() - 2];
    if (i > 1 && row.LayerCount != previous.LayerCount) {
      log << "FATAL: \nThe numbers of landuse layers has to be equal for all multilayer-landuse types\n"
             "(here: multilayer-landuse type "
          << row.Code << ": " << row.LayerCount << " layers, but multilayer-landuse type " << previous.Code << ": "
          << previous.LayerCount << " layers)\n\n"
          << "[end-entry]";
      throw exit_code::kMultilayerLayerCount;
    }
  }
  std::vector<int> codes(table.size());
  for (std::size_t k = 1; k < table.size(); ++k) codes[k] = table[k].Code;
  CheckUniqueCodes(log, codes, "multilayer_landuse_table", exit_code::kMultilayerRow);
  return table;
}

}  // namespace zentrova
