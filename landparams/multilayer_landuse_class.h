// The multilayer land-use table of the optional section "[multilayer_landuse]":
// a count, then one row per multilayer land-use type,
//   code name { Landuse_Layers = 10, 20, 9999; k_extinct = 0.3; LAI_scale = 10; }
// naming the land use of every vegetation layer from layer 1 on. The grid
// "landuse" then holds these codes. Every row has the same number of layers.
//
// The table holds count + 1 rows: entry 0 describes the table (its code is
// the count), rows 1..count follow in section order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

class DiagLog;
class RowEntries;
class modelobject;

class multilayer_landuse_class {
 public:
  static constexpr double kDefaultExtinction = 0.3;
  static constexpr double kDefaultLAIScale = 10.0;

  multilayer_landuse_class() = default;
  explicit multilayer_landuse_class(int code) : Code(code) {}

  int GetCode() const { return Code; }

  std::string Name;
  int Code = 0;
  int LayerCount = 1;
  // Element 0 = LayerCount, element k = land-use code of layer k; after the
  // code check, the position of that land use in the land-use table.
  std::vector<int> LayerCodes;
  std::vector<int> LayerCodesAsRead;  // the codes as read, same layout
  double k_extinct = kDefaultExtinction;
  double LAI_scale = kDefaultLAIScale;
};

// Reads "[multilayer_landuse]" from the open control file of settings; none
// when the section is absent. A malformed row ends the run with 110, rows
// of different layer counts with 111. The model variant is not used.
std::optional<std::vector<multilayer_landuse_class>> ReadMultiLayerLanduseTable(modelobject& settings,
                                                                                DiagLog& log, int variant);

// Fills a row from its text.
void ParseMultiLayerLanduseRow(multilayer_landuse_class& row, DiagLog& log, const std::string& rowText);

// The codes of the key's value (split at "," and ";", each piece one whole
// number): element 0 = their number, elements 1.. = the codes.
std::vector<int> ReadLanduseLayerCodes(const RowEntries& entries, std::string_view key);

}  // namespace zentrova
