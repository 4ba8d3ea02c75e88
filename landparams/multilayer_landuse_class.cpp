/*
 * Turns the optional multilayer section into rows that give one land use per vegetation layer.
 * ReadMultiLayerLanduseTable first checks that the section exists, then hands ReadTableRows a
 * callback that passes each braced row to ParseMultiLayerLanduseRow. That method takes code and
 * name from the row head and the other values from the key entries through RowEntries. A failure
 * logs the row and throws the table's exit code, so parsing stops at the first bad entry.
 */
#include "landparams/multilayer_landuse_class.h"

#include <array>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/modelobject.h"
#include "landparams/row_entries.h"
#include "landparams/table_section.h"

namespace zentrova {

namespace {

const RowFailure kMultilayerRowFailure{"FATAL: multilayer_landuse_table code ",
                                       ": some parameters could not be read\n", exit_code::kMultilayerRow};
constexpr const char* kLayersKey = "Landuse_Layers";
// WarnUnknownKeys compares against this list, so a key that the parser reads but that is missing
// here would be reported as ignored.
constexpr auto kMultilayerKeys = std::to_array<std::string_view>({kLayersKey, "k_extinct", "LAI_scale"});
constexpr EqualLayerCounts kEqualLayerCounts{
    "FATAL: \nThe numbers of landuse layers has to be equal for all multilayer-landuse types\n"
    "(here: multilayer-landuse type ",
    "multilayer-landuse type ", exit_code::kMultilayerLayerCount};

}  // namespace

std::vector<int> ReadLanduseLayerCodes(const RowEntries& entries, std::string_view key) {
  const std::optional<std::string_view> value = entries.Value(key);
  if (!value) entries.Fail("the entry \"" + std::string(key) + "\" is missing");
  const std::vector<int> codes = entries.WholeNumbers(key, *value, ",;", 1);
  // One extra element in front holds the count: "10, 20, 9999" becomes {3, 10, 20, 9999}, so layer
  // k is found at index k.
  std::vector<int> layerCodes(codes.size() + 1);
  layerCodes[0] = static_cast<int>(codes.size());
  std::copy(codes.begin(), codes.end(), layerCodes.begin() + 1);
  return layerCodes;
}

void ParseMultiLayerLanduseRow(multilayer_landuse_class& row, DiagLog& log, const std::string& rowText) {
  // The entries keep a reference to row.Code: a failure of the head check reports the code the row
  // came with, later failures report the code assigned below.
  const RowEntries entries(log, kMultilayerRowFailure, row.Code, rowText);
  const RowHead head = ReadRowHead(rowText);
  if (!head.code || head.name.empty()) entries.Fail("the row must begin with its code and name");
  row.Code = *head.code;
  row.Name = head.name;
  WarnUnknownKeys(log, "multilayer_landuse_table", row.Code, rowText, kMultilayerKeys);
  row.LayerCodes = ReadLanduseLayerCodes(entries, kLayersKey);
  row.LayerCount = row.LayerCodes[0];
  // Copied here because the later code check replaces the elements of LayerCodes by table
  // positions.
  row.LayerCodesAsRead = row.LayerCodes;
  row.k_extinct = entries.Number("k_extinct").value_or(multilayer_landuse_class::kDefaultExtinction);
  row.LAI_scale = entries.Number("LAI_scale").value_or(multilayer_landuse_class::kDefaultLAIScale);
}

std::optional<std::vector<multilayer_landuse_class>> ReadMultiLayerLanduseTable(modelobject& settings,
                                                                                DiagLog& log, int /*variant*/) {
  if (settings.FindSection("[multilayer_landuse]", false) == 0) return std::nullopt;
  // Every row names its layers on its first line.
  const TableSection section{"number of multilayer land use types in [multilayer_landuse]",
                             "multilayer_landuse_table", "multilayer land use types", kMultilayerRowFailure,
                             [](const std::string& line) { return line.find(kLayersKey) != std::string::npos; }};
  return ReadTableRows<multilayer_landuse_class>(
      settings, log, section,
      [&](multilayer_landuse_class& row, const RowText& text) {
        // The code is taken from the text itself where it can be read, since row.Code has not been
        // set from this row yet.
        if (!text.braced) {
          RowEntries(log, kMultilayerRowFailure, ReadRowHead(text.text).code.value_or(row.Code), text.text)
              .Fail("the first line of the row has no entry \"Landuse_Layers\"");
        }
        ParseMultiLayerLanduseRow(row, log, text.text);
      },
      kEqualLayerCounts);
}

}  // namespace zentrova
