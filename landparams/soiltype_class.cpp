/*
 * Turns the rows of the soil table into soiltype_class records, handing ReadTableRows a parser for
 * each row and a check that neighbouring rows have equal layer counts. A one-line row fills a few
 * scalars only. A braced row goes through fixed stages: the layer counts are read first, the
 * per-layer vectors are sized from them, the values of each horizon are spread over its layers,
 * and ksat is reduced with depth at the very end. Each stage relies on fields of the row set by
 * the ones before it. A row that cannot be read ends the run through an exit code.
 */
#include "landparams/soiltype_class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/modelobject.h"
#include "core/strings.h"
#include "landparams/row_entries.h"
#include "landparams/table_section.h"

namespace zentrova {

namespace {

const RowFailure kSoilRowFailure{"FATAL: Soil table code ", ": some values could not be read\n",
                                 exit_code::kTableRow};

// A one-line row keeps LayerCount 0, so a table that mixes one-line rows with layered rows fails
// this check too.
constexpr EqualLayerCounts kEqualLayerCounts{
    "FATAL: the numbers of soil layers has to be equal for all soil types\n(here: soil type ", "soil type ",
    exit_code::kSoilLayerCount};
constexpr int kOneLineValues = 6;  // code, name, FCap, mSB, ksat_topmodel, suction
constexpr double kPerHourDivisor = 3.6e6;
// Stands in for the logarithm when KMinFrozenSoil is given as 0 or less, where std::log has no
// finite result.
constexpr double kLnKMinOfZero = -27.631;
constexpr double kGrainSizeTolerance = 1e-4;
// The keys of a braced row; "method" stands on its first line.
constexpr auto kSoilKeys = std::to_array<std::string_view>({
    "method", "layers", "ksat", "theta_sat", "theta_res", "alpha", "Par_n", "thickness", "EvapMaxDepth",
    "GrainSizeDist", "SU_PAR00", "SU_PAR01", "SU_PAR02", "SU_PAR03", "SU_PAR04", "SU_PAR05", "SU_PAR06", "SU_PAR07",
    "SU_PAR08", "SU_PAR09", "SU_PAR10", "Par_tau", "k_recession", "PMacroThresh", "MacroCapacity", "CapacityRedu",
    "MacroDepth", "DryHeatCapacity", "DryDensity", "DryThermalConduct", "KMinFrozenSoil", "maxratio", "FCap", "mSB",
    "ksat_topmodel", "suction", "Par_m", "MaxInterflowDepth"});
constexpr long long kMaxSoilLayers = 1000;  // far more than any soil profile needs

// The layer counts of the horizons ("layers", last occurrence): every piece
// one count of at least 1, at most kMaxSoilLayers layers in all.
void ReadLayerCounts(soiltype_class& row, DiagLog& log, const RowEntries& entries) {
  const std::optional<std::string_view> value = entries.Value("layers", KeyOccurrence::Last);
  if (!value) entries.Fail();
  const std::vector<int> counts = entries.WholeNumbers("layers", *value, kCountedListDelimiters, 1);
  // Wider than int, so that several huge counts cannot overflow the sum before it is compared with
  // the limit.
  long long sum = 0;
  for (int c : counts) {
    if (c < 1) entries.Fail("layers: every horizon needs at least 1 layer, found \"" + std::string(*value) + "\"");
    sum += c;
  }
  if (sum > kMaxSoilLayers) {
    log << "FATAL: soil table, soil type " << row.Code << ": " << sum << " layers, more than the "
        << kMaxSoilLayers << " layers a soil type may have" << "[end-entry]";
    throw exit_code::kTableRow;
  }
  row.HorizonCount = static_cast<int>(counts.size());
  row.LayerCount = static_cast<int>(sum);
  // Element 0 takes the total so that horizon h is found at index h: "layers = 2 3" gives {5, 2,
  // 3}.
  row.LayersPerHorizon.assign(1, row.LayerCount);
  row.LayersPerHorizon.insert(row.LayersPerHorizon.end(), counts.begin(), counts.end());
}

// The seven fractions of "GrainSizeDist" with their checks.
void ReadGrainSizeDist(soiltype_class& row, DiagLog& log, const RowEntries& entries) {
  const std::optional<std::string_view> value = entries.Value("GrainSizeDist");
  // Used when the key is absent; these defaults sum to 1 and pass the checks below. The checks and
  // the assignments look at the first seven values only.
  std::vector<double> f{0.3333, 0.3333, 0.3334, 0.0, 0.0, 0.0, 0.0};
  if (value) f = entries.Numbers("GrainSizeDist", *value, kListBlanks, f.size());
  const char* failure = nullptr;
  double sum = 0.0;
  for (std::size_t i = 0; i < 7; ++i) sum += f[i];
  // Sand is tested on its own because it must be above 0, while the other six fractions may be 0.
  if (f[0] <= 0.0) {
    failure = "FATAL: Grainsize distribution: fraction of sand must be > 0 \nsoil type: ";
  } else if (std::any_of(f.begin() + 1, f.begin() + 7, [](double x) { return x < 0.0; })) {
    failure = "FATAL: Grainsize distribution: all grain size fractions must be >= 0 (sand must be >0)\nsoil type: ";
  } else if (std::fabs(sum - 1.0) > kGrainSizeTolerance) {
    failure =
        "FATAL: Grainsize distribution: sum of all fractions (sand, silt, clay, stones1..4) must be 1.0\n soil "
        "type: ";
  }
  if (failure != nullptr) {
    log << failure << row.Code << "\n" << std::string(entries.text()) << "[end-entry]";
    entries.Fail();
  }
  row.sand = f[0];
  row.silt = f[1];
  row.clay = f[2];
  row.stones1 = f[3];
  row.stones2 = f[4];
  row.stones3 = f[5];
  row.stones4 = f[6];
}

// ksat of every layer whose centre lies no deeper than MaxInterflowDepth is
// multiplied by k_recession to the power of the depth of its centre below
// the top of its horizon.
void ReduceConductivityWithDepth(soiltype_class& row) {
  // With two layers of 0.1 m in horizon 1 and one of 0.2 m in horizon 2, depth runs 0.05, 0.15,
  // 0.30 and depthInHorizon 0.05, 0.15, 0.10. A k_recession of 1 leaves ksat as it was read.
  // Element 0 of ksat is not touched and keeps the unreduced value of layer 1.
  double depth = 0.0;           // centre of the layer below the surface
  double depthInHorizon = 0.0;  // centre of the layer below the top of its horizon
  int layer = 0;
  for (int h = 1; h <= row.HorizonCount; ++h) {
    for (int l = 1; l <= row.LayersPerHorizon[static_cast<std::size_t>(h)]; ++l) {
      ++layer;
      const double t = row.thickness[static_cast<std::size_t>(layer)];
      // The distance between the centres of two neighbouring layers is half the sum of their
      // thicknesses; the first layer has only its own half above its centre.
      const double step = layer == 1 ? t / 2.0 : (row.thickness[static_cast<std::size_t>(layer - 1)] + t) / 2.0;
      depth = layer == 1 ? step : depth + step;
      depthInHorizon = l == 1 ? t / 2.0 : depthInHorizon + step;
      // Centres only get deeper with positive thicknesses, so the first one below the limit ends
      // the work for all layers under it. A centre exactly at the limit is still reduced.
      if (depth > row.MaxInterflowDepth) return;
      row.ksat[static_cast<std::size_t>(layer)] *=
          std::pow(row.k_recession[static_cast<std::size_t>(layer)], depthInHorizon);
    }
  }
}

// Must run after ReadLayerCounts and before any ReadHorizonValues, which writes by index and does
// not resize its target. The extra element makes layer l stand at index l.
void AllocateLayers(soiltype_class& row, const RowEntries& entries) {
  const std::size_t size = static_cast<std::size_t>(row.LayerCount) + 1;
  try {
    for (std::vector<double>* v : {&row.ksat, &row.thickness, &row.theta_sat, &row.theta_res, &row.Par_n,
                                   &row.Par_m, &row.alpha, &row.Par_tau, &row.k_recession, &row.DryHeatCapacity,
                                   &row.DryDensity, &row.DryThermalConduct}) {
      v->assign(size, 0.0);
    }
  } catch (const std::bad_alloc&) {
    entries.Fail("not enough memory for " + std::to_string(row.LayerCount) + " layers");
  } catch (const std::length_error&) {
    entries.Fail("not enough memory for " + std::to_string(row.LayerCount) + " layers");
  }
}

void ReadHorizonValuesOr(const soiltype_class& row, const RowEntries& entries, std::string_view key,
                         std::vector<double>& target, double fallback) {
  if (!row.ReadHorizonValues(entries, key, target)) std::fill(target.begin(), target.end(), fallback);
}

}  // namespace

// Needs HorizonCount and LayersPerHorizon to be set, at least one layer, and a target of
// LayerCount + 1 elements.
bool soiltype_class::ReadHorizonValues(const RowEntries& entries, std::string_view key,
                                       std::vector<double>& target) const {
  const std::optional<std::string_view> value = entries.Value(key, KeyOccurrence::Last);
  if (!value) return false;
  const std::vector<double> values = entries.Numbers(key, *value, kListBlanks, 1);
  std::size_t layer = 0;
  for (int h = 1; h <= HorizonCount; ++h) {
    // The index stops at the last value given. With layers 2 and 3, "1e-3 5e-4" puts 1e-3 in
    // layers 1 and 2 and 5e-4 in layers 3 to 5, while a single value fills all five. Values beyond
    // the number of horizons are ignored.
    const double v = values[std::min(static_cast<std::size_t>(h), values.size()) - 1];
    for (int l = 1; l <= LayersPerHorizon[static_cast<std::size_t>(h)]; ++l) target[++layer] = v;
  }
  target[0] = target[1];
  return true;
}

// Leaves the layer counts and per-layer vectors at their defaults, so LayerCount stays 0 and the
// vectors stay empty.
void ParseSoilRowMethod1(soiltype_class& row, DiagLog& log, const std::string& line) {
  // Until the code has been parsed, row.Code holds the position of the row in the table.
  const RowEntries entries(log, kSoilRowFailure, row.Code, line);
  std::vector<std::string> words;
  SplitString(line, kListBlanks, words);
  int code = 0;
  if (words.empty() || !ParseInt(words[0], code)) entries.Fail("the row must begin with its code");
  row.Code = code;
  if (words.size() < static_cast<std::size_t>(kOneLineValues)) {
    entries.Fail("6 values needed (code, name, FCap, mSB, ksat_topmodel, suction), found " +
                 std::to_string(words.size()));
  }
  row.Name = words[1];
  // The order must match the order of the words in the row. Target i takes word i + 2, which
  // messages count from 1 as value i + 3.
  double* targets[] = {&row.FCap, &row.mSB, &row.ksat_topmodel, &row.suction};
  for (std::size_t i = 0; i < 4; ++i) {
    if (const std::string fault = NumberFault(words[i + 2], *targets[i]); !fault.empty()) {
      entries.Fail("value " + std::to_string(i + 3) + ": \"" + words[i + 2] + "\"" + fault);
    }
  }
  // The factor turns a difference in percent into a fraction: mSB 35 and FCap 25 give 0.1.
  row.MSBMinusFCap = (row.mSB - row.FCap) * 0.01;
}

void ParseSoilRow(soiltype_class& row, DiagLog& log, const std::string& rowText) {
  if (rowText.find("MultipleHorizons") == std::string::npos) {
    log << "FATAL: soil table definition method unknown " << rowText << "[end-entry]";
    throw exit_code::kTableRow;
  }
  RowEntries entries(log, kSoilRowFailure, row.Code, rowText);
  const RowHead head = ReadRowHead(rowText);
  if (!head.code || head.name.empty()) entries.Fail("the row must begin with its code and name");
  row.Code = *head.code;
  row.Name = head.name;
  const std::size_t brace = rowText.find('{');
  if (brace == std::string::npos) entries.Fail();
  // Key lookups start at the brace, so the code and name in front of it are not searched for keys.
  entries.SetText(std::string_view(rowText).substr(brace));
  WarnUnknownKeys(log, "Soil table", row.Code, rowText, kSoilKeys);

  ReadLayerCounts(row, log, entries);
  AllocateLayers(row, entries);
  // These six keys have no default: a row that lacks one of them fails.
  for (auto [key, target] : {std::pair{"ksat", &row.ksat}, std::pair{"theta_sat", &row.theta_sat},
                             std::pair{"theta_res", &row.theta_res}, std::pair{"alpha", &row.alpha},
                             std::pair{"Par_n", &row.Par_n}, std::pair{"thickness", &row.thickness}}) {
    if (!row.ReadHorizonValues(entries, key, *target)) entries.Fail();
  }
  // The default is the thickness of the top layer, so thickness has to be read before this line.
  row.EvapMaxDepth = entries.Number("EvapMaxDepth").value_or(row.thickness[1]);
  ReadGrainSizeDist(row, log, entries);
  for (std::size_t k = 0; k < row.SU_PAR.size(); ++k) {
    char key[16];
    // Pads the number to two digits, as the keys are written: k = 3 gives "SU_PAR03".
    std::snprintf(key, sizeof key, "SU_PAR%.02d", static_cast<int>(k));
    row.SU_PAR[k] = entries.Number(key).value_or(0.0);
  }
  ReadHorizonValuesOr(row, entries, "Par_tau", row.Par_tau, 0.5);
  ReadHorizonValuesOr(row, entries, "k_recession", row.k_recession, 1.0);
  row.PMacroThresh = entries.Number("PMacroThresh").value_or(1000.0);
  row.MacroCapacity = entries.Number("MacroCapacity").value_or(0.0);
  row.CapacityRedu = entries.Number("CapacityRedu").value_or(1.0);
  row.MacroDepth = entries.Number("MacroDepth").value_or(1.0);
  ReadHorizonValuesOr(row, entries, "DryHeatCapacity", row.DryHeatCapacity, -1.0);
  ReadHorizonValuesOr(row, entries, "DryDensity", row.DryDensity, -1.0);
  ReadHorizonValuesOr(row, entries, "DryThermalConduct", row.DryThermalConduct, -1.0);
  // An absent key stores -1 and -20, which differs from a given 0, stored as 0 with kLnKMinOfZero.
  if (const std::optional<double> k = entries.Number("KMinFrozenSoil")) {
    row.KMinFrozenSoil = *k;
    row.LnKMinFrozenSoil = *k > 0.0 ? std::log(*k) : kLnKMinOfZero;
  } else {
    row.KMinFrozenSoil = -1.0;
    row.LnKMinFrozenSoil = -20.0;
  }
  // The division comes after the defaults are filled in, so they are scaled as well: the default
  // threshold of 1000 is stored as about 2.78e-4.
  row.PMacroThresh /= kPerHourDivisor;
  row.MacroCapacity /= kPerHourDivisor;
  row.maxratio = entries.Number("maxratio").value_or(1000.0);
  row.FCap = entries.Number("FCap").value_or(25.0);
  row.mSB = entries.Number("mSB").value_or(35.0);
  row.ksat_topmodel = entries.Number("ksat_topmodel").value_or(1e-5);
  row.suction = entries.Number("suction").value_or(300.0);
  row.MSBMinusFCap = (row.mSB - row.FCap) * 0.01;
  if (!row.ReadHorizonValues(entries, "Par_m", row.Par_m)) {
    for (std::size_t l = 0; l < row.Par_m.size(); ++l) {
      // Derived layer by layer from Par_n, for example 2 gives 0.5; a Par_n of 0 gives 0 instead
      // of a division by zero.
      row.Par_m[l] = row.Par_n[l] == 0.0 ? 0.0 : 1.0 - 1.0 / row.Par_n[l];
    }
  }
  row.MaxInterflowDepth = entries.Number("MaxInterflowDepth").value_or(2.0);
  // Comes last because it changes ksat in place and needs thickness, k_recession and
  // MaxInterflowDepth. A second call would reduce ksat again.
  ReduceConductivityWithDepth(row);
}

std::vector<soiltype_class> ReadSoilTable(modelobject& settings, DiagLog& log, int /*variant*/) {
  // Has to come first, since ReadTableRows reads the count from where the control file then
  // stands.
  settings.FindSection("[soil_table]", true);
  const TableSection section{"number of soil types in [soil_table]", "soil table", "soil types", kSoilRowFailure,
                             [](const std::string& line) {
                               // Sees only the first line of a row, so a row whose brace opens on
                               // a later line is recognised by "method" or "MultipleHorizons".
                               return line.find("MultipleHorizons") != std::string::npos ||
                                      line.find("method") != std::string::npos ||
                                      line.find('{') != std::string::npos;
                             }};
  return ReadTableRows<soiltype_class>(
      settings, log, section,
      [&](soiltype_class& row, const RowText& text) {
        if (text.braced) {
          ParseSoilRow(row, log, text.text);
        } else {
          ParseSoilRowMethod1(row, log, text.text);
        }
      },
      kEqualLayerCounts);
}

}  // namespace zentrova
