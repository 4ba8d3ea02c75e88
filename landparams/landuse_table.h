// The land-use table of the section "[landuse_table]": a count, then one row
// per land use, either a one-line row (code, name, albedo, 12 monthly
// canopy resistances, 4 sample days and 4 values each of leaf area index,
// roughness length, vegetation coverage and root depth) or a braced row
//   code name { method = VariableDayCount; key = values; ... }
// whose method word ("VariableDayCount", "DynamicPhenology_1" to
// "DynamicPhenology_4") stands on its first line together with "method" and "{".
//
// The table holds count + 1 rows: entry 0 describes the table (its code is
// the count), rows 1..count follow in section order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "landparams/landuse_class.h"

namespace zentrova {

class DiagLog;
class modelobject;

// Reads "[landuse_table]" from the open control file of settings (a missing
// section ends the run with 17, a malformed row with 29). The model variant
// does not change the reading.
std::vector<landuse_class> ReadLanduseTable(modelobject& settings, DiagLog& log, int variant);

// Fills a row from a one-line row.
void ParseLanduseRowMethod1(landuse_class& row, DiagLog& log, const std::string& line);
// Fills a row from the text of a braced row and its method word.
void ParseLanduseRow(landuse_class& row, DiagLog& log, const std::string& rowText, std::string_view methodWord);

}  // namespace zentrova
