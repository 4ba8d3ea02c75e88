#include "landparams/code_checks.h"

#include <climits>
#include <cmath>
#include <unordered_map>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "landparams/landuse_class.h"
#include "landparams/multilayer_landuse_class.h"
#include "landparams/soiltype_class.h"

namespace zentrova {

namespace {

const std::string kDashes(71, '-');

// Table code -> table position (1..n), built once per table so that a grid
// is checked and recoded in one lookup per cell.
class CodePositions {
 public:
  // codes[k] is the code of table row k (k = 1..n; element 0 unused).
  explicit CodePositions(const std::vector<int>& codes) {
    for (std::size_t k = 1; k < codes.size(); ++k) {
      const int position = static_cast<int>(k);
      // A row whose code differs from its position takes the cells of that
      // code, a later such row again; a row whose code is its own position
      // keeps them only when no such row exists.
      if (codes[k] != position) {
        positions_[codes[k]] = position;
      } else {
        positions_.try_emplace(codes[k], position);
      }
    }
  }
  // The position of a code, 0 when no row carries it.
  int OfCode(int code) const {
    const auto it = positions_.find(code);
    return it == positions_.end() ? 0 : it->second;
  }
  // The position of a cell value by its code (the value truncated toward zero).
  int OfCell(double value) const {
    const double code = std::trunc(value);
    if (!(code >= INT_MIN && code <= INT_MAX)) return 0;
    return OfCode(static_cast<int>(code));
  }

 private:
  std::unordered_map<int, int> positions_;
};

struct RecodeTexts {
  const char* checking;   // first log entry
  const char* replacing;  // second log entry, followed by the file name
};

// Checks every active cell, then replaces every code found in the table by
// its position; missing(value, row, col) reports an active cell whose code
// no row carries and ends the run.
template <class ReportMissing>
void CheckAndRecode(DiagLog& log, const CodeGrid& g, const std::vector<int>& codes, const RecodeTexts& texts,
                    ReportMissing missing) {
  const CodePositions positions(codes);
  log << texts.checking << "[end-entry]";
  for (int r = 1; r <= g.nrows; ++r) {
    for (int c = 1; c <= g.ncols; ++c) {
      if (g.zoneGrid[r][c] > g.nodata_value && positions.OfCell(g.grid[r][c]) == 0) missing(g.grid[r][c], r, c);
    }
  }
  log << texts.replacing << g.fileName << "[end-entry]";
  for (std::size_t k = 1; k < codes.size(); ++k) {
    if (codes[k] != static_cast<int>(k)) {
      log << codes[k] << " replaced by " << static_cast<int>(k) << " ..." << "[end-entry]";
    }
  }
  for (int r = 1; r <= g.nrows; ++r) {
    for (int c = 1; c <= g.ncols; ++c) {
      if (const int position = positions.OfCell(g.grid[r][c]); position > 0) g.grid[r][c] = position;
    }
  }
}

template <class Row, class CodeOf>
std::vector<int> CodesOf(const std::vector<Row>& table, CodeOf codeOf) {
  std::vector<int> codes(table.size(), 0);
  for (std::size_t k = 1; k < table.size(); ++k) codes[k] = codeOf(table[k]);
  return codes;
}

std::vector<int> LanduseCodes(const std::vector<landuse_class>& table) {
  return CodesOf(table, [](const landuse_class& row) { return row.GetCode(); });
}

[[noreturn]] void UnknownLanduse(DiagLog& log, const CodeGrid& g, double value, int r, int c, const char* table,
                                 int exitCode) {
  log << "FATAL: \n" << kDashes << "\nland use " << value << " in grid " << g.fileName << " (" << g.internalName
      << ") at row " << r << ", column " << c << "\nis not present in the " << table << " in the control file \n"
      << kDashes << "\n\n"
      << "[end-entry]";
  throw exitCode;
}

constexpr RecodeTexts kLanduseTexts{"1.: checking codes in land use grid", "2.:replacing codes in land use grid "};

// The layer codes of every multilayer row must be land-use codes (layer 1
// always, the other layers when above nodata) and become land-use positions.
// Both the check and the recoding work on the codes as read, so a second
// check (after a dated land-use grid is reloaded) gives the same positions.
void RecodeLayerCodes(DiagLog& log, std::vector<multilayer_landuse_class>& multilayer,
                      const std::vector<landuse_class>& landuseTable, double nodata) {
  const std::vector<int> landuseCodes = LanduseCodes(landuseTable);
  const CodePositions landusePositions(landuseCodes);
  for (std::size_t h = 1; h < multilayer.size(); ++h) {
    const multilayer_landuse_class& row = multilayer[h];
    for (int layer = 1; layer <= row.LayerCount; ++layer) {
      const int code = row.LayerCodesAsRead[static_cast<std::size_t>(layer)];
      if (code > nodata && landusePositions.OfCode(code) == 0) {
        log << "FATAL: \n" << kDashes << "\nError: not all layer codes from landuse " << row.Code
            << " from MultiLayer_Landuse-Table\nare present in the landuse-table in the control file: Here, code "
            << code << " is missing.\n"
            << kDashes << "\n\n"
            << "[end-entry]";
        throw exit_code::kLayerCode;
      }
      if (!(code > nodata) && layer == 1) {
        log << "FATAL: \n\n" << kDashes
            << "\nError: the first Layer code of each MultiLayer-Landuse Entry \nmust be a valid entry (not 9999 or "
               "larger):\nHere, line "
            << static_cast<int>(h) << " contains " << code << " as first layer code.\n"
            << kDashes << "\n\n"
            << "[end-entry]";
        throw exit_code::kLayerCode;
      }
    }
  }
  // The as-read codes decide, so that a replaced code is not replaced again.
  for (std::size_t e = 1; e < landuseCodes.size(); ++e) {
    const int code = landuseCodes[e];
    const int position = static_cast<int>(e);
    if (code == position) continue;
    for (std::size_t h = 1; h < multilayer.size(); ++h) {
      multilayer_landuse_class& row = multilayer[h];
      for (int layer = 1; layer <= row.LayerCount; ++layer) {
        if (row.LayerCodesAsRead[static_cast<std::size_t>(layer)] != code) continue;
        row.LayerCodes[static_cast<std::size_t>(layer)] = position;
        log << "Code replacement in MultiLayer-Landuse " << static_cast<int>(h) << ": changed Layer-Code #" << layer
            << " from " << code << " to " << position << "[end-entry]";
      }
    }
  }
}

}  // namespace

void CheckLanduseCodes(DiagLog& log, const CodeGrid& landuse, const std::vector<landuse_class>& landuseTable,
                       std::vector<multilayer_landuse_class>* multilayerTable) {
  if (multilayerTable == nullptr) {
    CheckAndRecode(log, landuse, LanduseCodes(landuseTable), kLanduseTexts, [&](double v, int r, int c) {
      UnknownLanduse(log, landuse, v, r, c, "land use table", exit_code::kLanduseCode);
    });
    return;
  }
  const std::vector<int> multilayerCodes =
      CodesOf(*multilayerTable, [](const multilayer_landuse_class& row) { return row.Code; });
  CheckAndRecode(log, landuse, multilayerCodes, kLanduseTexts, [&](double v, int r, int c) {
    UnknownLanduse(log, landuse, v, r, c, "multilayer-landuse-table", exit_code::kMultilayerCode);
  });
  RecodeLayerCodes(log, *multilayerTable, landuseTable, landuse.nodata_value);
}

void ReplaceSoilCodes(DiagLog& log, const CodeGrid& soilTypes, const std::vector<soiltype_class>& soilTable) {
  const std::vector<int> codes = CodesOf(soilTable, [](const soiltype_class& row) { return row.Code; });
  constexpr RecodeTexts kSoilTexts{"1.: checking soil type codes", "2.:replacing soil type codes "};
  CheckAndRecode(log, soilTypes, codes, kSoilTexts, [&](double v, int r, int c) {
    log << "FATAL: \n" << kDashes << "\n" << "soil type " << v << " in grid " << soilTypes.fileName << " ("
        << soilTypes.internalName << ") at row " << r << ", column " << c << "\n"
        << "is not present in the control file \n" << kDashes << "\n\n"
        << "[end-entry]";
    throw exit_code::kSoilCode;
  });
}

}  // namespace zentrova
