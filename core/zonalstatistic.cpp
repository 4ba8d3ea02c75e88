/*
 * Gathers cell values into per-zone sums and turns each completed interval into one row of a
 * tab-separated file. AddCellValue fills sums_ during a step; EndStep merges in what intervalSums_
 * carries, then either carries the result on or stores a row, which FlushBuffer later appends as
 * text. The latest row is mirrored in view_ for the registry. WriteHeader must precede the first
 * flush because it replaces the file. Both a failed setup and Finish set the kind to Off, which
 * disables the step, flush and header calls.
 */
#include "core/zonalstatistic.h"

#include <algorithm>
#include <cstdarg>
#include <new>

#include "core/DiagLog.h"
#include "core/StatisticsRegistry.h"
#include "core/exit_codes.h"
#include "core/signals.h"
#include "core/strings.h"
#include "core/write_error.h"

namespace zentrova {
namespace {

template <class T>
void FreeArray(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

zonalstatistic::zonalstatistic(int& errorCode, DiagLog& log, const Matrix2D* cellArea, int gridRows,
                               int gridColumns, const std::vector<ZoneInfo>& zones, int zoneCount,
                               int statisticsCode, int precision, const std::string& fileName,
                               const std::string& outputDirectory, const std::vector<int>& outputList)
    : log_(log), precision_(precision), zones_(&zones), fileName_(PrefixDirectory(outputDirectory, fileName)) {
  errorCode = 0;
  // A switched-off file still counts as valid, which tells it apart from a failed setup: that is
  // off too, but leaves valid_ false.
  if (statisticsCode <= 1000) {
    valid_ = true;
    return;
  }
  // For example, 2024 gives ZoneMeans with a row every 24 steps, and 7001 gives BasinSum with a
  // row in every step.
  const int kindDigit = statisticsCode / 1000;
  interval_ = statisticsCode % 1000;
  kind_ = kindDigit >= 7 ? StatisticsKind::BasinSum : static_cast<StatisticsKind>(kindDigit);

  // Row 0 lies ahead of the zones, so a table of exactly zoneCount rows is one too short and is
  // refused.
  if (zoneCount < 0 || zones.size() <= static_cast<std::size_t>(zoneCount)) {
    log_ << "FATAL: the zone table of the statistics file " << fileName_ << " holds "
         << static_cast<long>(zones.size()) << " rows, not the " << zoneCount << " zones and the total"
         << "[end-entry]";
    errorCode = kSetupFailed;
    kind_ = StatisticsKind::Off;
    return;
  }
  zoneCount_ = zoneCount;
  if (cellArea != nullptr && !cellArea->empty()) {
    cellArea_ = cellArea;
    // The limits keep AddCellValue from reading past the area grid. Without such a grid they stay
    // 0, so no cell passes the range test and the plain weight is used.
    areaRows_ = std::min(gridRows, cellArea->rowHigh());
    areaColumns_ = std::min(gridColumns, cellArea->colHigh());
  }
  // Needs zoneCount_, which bounds the search, and must precede ZoneColumns, which counts the
  // columns of the listed kinds from listedZones_.
  if (!MapOutputList(outputList, errorCode)) {
    kind_ = StatisticsKind::Off;
    return;
  }

  const bool basinOnly = kind_ == StatisticsKind::BasinMean || kind_ == StatisticsKind::BasinSum;
  columns_ = basinOnly ? 2 : ZoneColumns() + 1;
  // Ten zones and the total count 11 * 8 + 32 = 120 bytes a row, so 17476 rows fit; the minimum of
  // 1 keeps even a very wide row storable.
  capacity_ = std::max(1, kBufferBytes / (columns_ * 8 + kRowDateBytes));
  rowStride_ = columns_ + 1;
  const auto zoneRows = static_cast<std::size_t>(zoneCount_) + 1;
  const auto viewSize = static_cast<std::size_t>(columns_) + 1;
  try {
    rowDates_.Allocate(static_cast<std::size_t>(capacity_) + 1);
    rowValues_.Allocate((static_cast<std::size_t>(capacity_) + 1) * static_cast<std::size_t>(rowStride_));
    view_.values.assign(viewSize, 0.0);
    view_.shares.assign(viewSize, 0.0);
    view_.codes.assign(viewSize, 0);
    sums_.assign(zoneRows, ZoneSums{});
    // Shorter intervals carry nothing and leave the array empty, so code that indexes it must test
    // interval_ first.
    if (interval_ >= 2) intervalSums_.assign(zoneRows, ZoneSums{});
  } catch (const std::bad_alloc&) {
    log_ << "FATAL: no free memory in zonalstatistik::zonalstatistik " << "[end-entry]";
    errorCode = kSetupFailed;
    kind_ = StatisticsKind::Off;
    return;
  }
  valid_ = true;
}

zonalstatistic::~zonalstatistic() { ReleaseRegistryEntries(); }

bool zonalstatistic::MapOutputList(const std::vector<int>& outputList, int& errorCode) {
  // Checked for every kind that is not off and over the whole list, including codes beyond the
  // first zoneCount_ that the mapping ignores.
  for (std::size_t j = 1; j < outputList.size(); ++j) {
    if (outputList[j] <= outputList[j - 1]) {
      log_ << "FATAL: the zone codes of the output list ([output_list]) must ascend without repeats, but "
           << outputList[j - 1] << " is followed by " << outputList[j] << " (statistics file " << fileName_
           << ")" << "[end-entry]";
      errorCode = exit_code::kControlFile;
      return false;
    }
  }
  const int listed = static_cast<int>(std::min(outputList.size(), static_cast<std::size_t>(zoneCount_)));
  listedZones_.assign(static_cast<std::size_t>(listed) + 1, 0);
  // Codes and zones both ascend, so each code is searched after the zone of
  // the one before.
  int zone = 0;
  for (int j = 1; j <= listed; ++j) {
    const int code = outputList[static_cast<std::size_t>(j) - 1];
    // With zone codes 3, 5, 9 and the list 5, 9, the first search stops at zone 2 and the next one
    // resumes at zone 3.
    do {
      ++zone;
    } while (zone <= zoneCount_ && static_cast<int>((*zones_)[zone].code) != code);
    if (zone > zoneCount_) {
      log_ << "FATAL: \n\n ------ error ------\n\n there is a code in the output list which no zone exists for ("
           << code << ")" << "[end-entry]";
      errorCode = kSetupFailed;
      return false;
    }
    listedZones_[j] = zone;
  }
  return true;
}

int zonalstatistic::ZoneColumns() const {
  switch (kind_) {
    case StatisticsKind::ZoneMeans:
    case StatisticsKind::ZoneSums:
      return zoneCount_;
    case StatisticsKind::ListedMeans:
    case StatisticsKind::ListedSums:
      return static_cast<int>(listedZones_.size()) - 1;
    default:
      return 0;
  }
}

// Decides whether a row holds means or sums. With area 2 in each of three steps and weighted
// values 4, 6 and 8, the mean kinds divide 18 by the summed area 6 and give 3; the sum kinds
// divide 18 by the last step's area 2 and give 9, the sum of the step means 2, 3 and 4.
bool zonalstatistic::SumsWeights() const {
  return kind_ == StatisticsKind::BasinMean || kind_ == StatisticsKind::ZoneMeans ||
         kind_ == StatisticsKind::ListedMeans;
}

// ------------------------------------------------------------------- files

void zonalstatistic::Open(const std::string& mode) {
  file_.reset(std::fopen(fileName_.c_str(), mode.c_str()));
  if (!file_) {
    log_ << "FATAL: error opening \n" << fileName_ << "[end-entry]";
    throw exit_code::kStatisticsOpen;
  }
}

void zonalstatistic::Close() {
  // Released first so that the unique_ptr does not close the file again; its deleter would also
  // ignore a failed fclose, which is reported here.
  std::FILE* file = file_.release();
  if (file != nullptr && std::fclose(file) != 0) {
    log_ << "FATAL: cannot close " << fileName_ << "[end-entry]";
    throw exit_code::kStatisticsClose;
  }
}

void zonalstatistic::WriteText(const std::string& text, int writeCode) {
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() || std::fflush(file_.get()) != 0) {
    FatalWriteError(log_, fileName_, writeCode);
  }
}

void zonalstatistic::AppendFormatted(std::string& text, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass for long output needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    text.append(buffer, static_cast<std::size_t>(length));
  } else if (length >= 0) {
    // Reached by long numbers: 1e200 with precision 5 and its tab takes 208 characters. The extra
    // character holds the terminating null, which the last resize drops.
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, again);
    text.resize(start + static_cast<std::size_t>(length));
  }
  va_end(again);
}

// Leaves stepCounter_ and intervalSums_ alone, so a flush in the middle of an interval does not
// disturb the row still being summed.
void zonalstatistic::FlushBuffer() {
  if (IsOff() || rowsUsed_ == 0) return;
  IgnoreCtrlC();
  log_ << "write " << fileName_;
  std::string text;
  text.reserve(static_cast<std::size_t>(rowsUsed_) * (16 + 12 * static_cast<std::size_t>(valueCounter_)));
  for (int r = 1; r <= rowsUsed_; ++r) {
    const std::array<long, 4>& date = rowDates_[static_cast<std::size_t>(r)];
    AppendFormatted(text, "%2ld\t%2ld\t%2ld\t%2ld", date[0], date[1], date[2], date[3]);
    const double* values = &rowValues_[static_cast<std::size_t>(r) * static_cast<std::size_t>(rowStride_)];
    // valueCounter_ is the count of the last row, and it serves for all of them because EndStep
    // stores the same number of values in every row.
    for (int c = 1; c <= valueCounter_; ++c) {
      if (precision_ >= kSignificantDigits) {
        AppendFormatted(text, "\t%.6g", values[c]);
      } else {
        AppendFormatted(text, "\t%.*f", precision_, values[c]);
      }
    }
    text += '\n';
  }
  Open("a+");
  WriteText(text, kRowsWrite);
  Close();
  const long long bytes = (static_cast<long long>(valueCounter_) * 8 + kRowDateBytes) * rowsUsed_;
  log_ << "(" << bytes << " of " << kBufferBytes << " buffer-bytes)" << "[end-entry]";
  InstallCtrlCHandler();
  rowsUsed_ = 0;
  valueCounter_ = 0;
}

// ------------------------------------------------------------------- steps

void zonalstatistic::BeginStep() {
  if (IsOff()) return;
  ++stepCounter_;
  std::fill(sums_.begin(), sums_.end(), ZoneSums{});
}

void zonalstatistic::AddIntervalAccumulators(int firstZone) {
  if (interval_ < 2) return;
  const bool sumsWeights = SumsWeights();
  for (int i = firstZone; i <= zoneCount_; ++i) {
    ZoneSums& s = sums_[static_cast<std::size_t>(i)];
    const ZoneSums& carried = intervalSums_[static_cast<std::size_t>(i)];
    s.value += carried.value;
    if (sumsWeights) {
      s.weight += carried.weight;
      s.area += carried.area;
    }
  }
}

// The row number is raised before use because rows are 1-based; there is room for it because
// EndInterval flushes as soon as the buffer is full.
bool zonalstatistic::BeginRowIfComplete(long year, long month, long day, long hour) {
  if (interval_ == 0 || stepCounter_ != interval_) return false;
  ++rowsUsed_;
  lastDate_ = {year, month, day, hour};
  rowDates_[static_cast<std::size_t>(rowsUsed_)] = lastDate_;
  valueCounter_ = 0;
  return true;
}

// Needs a row opened by BeginRowIfComplete and at most columns_ calls for it; one more would run
// into the next row and past the end of view_.values.
void zonalstatistic::StoreValue(double value) {
  ++valueCounter_;
  rowValues_[static_cast<std::size_t>(rowsUsed_) * static_cast<std::size_t>(rowStride_) +
             static_cast<std::size_t>(valueCounter_)] = value;
  view_.values[static_cast<std::size_t>(valueCounter_)] = value;
}

void zonalstatistic::EndInterval(bool complete) {
  if (!complete) {
    // sums_ already includes what was carried before, so it is copied; adding it would count the
    // earlier steps twice.
    if (interval_ >= 2) intervalSums_ = sums_;
    return;
  }
  std::fill(intervalSums_.begin(), intervalSums_.end(), ZoneSums{});
  stepCounter_ = 0;
  if (rowsUsed_ == capacity_) FlushBuffer();
}

void zonalstatistic::EndStep(long year, long month, long day, long hour) {
  if (IsOff()) return;
  AddIntervalAccumulators(0);
  const bool complete = BeginRowIfComplete(year, month, day, hour);
  if (complete) {
    for (int c = 1; c <= ZoneColumns(); ++c) StoreValue(ZoneMean(ZoneOfColumn(c)));
    double basinValue = 0.0;
    double basinArea = 0.0;
    // The total covers zones 1..n, listed or not, and weights them by area: weighted values 2 and
    // 12 over areas 1 and 3 give 14 / 4 = 3.5, not the 3 that averaging the zone means 2 and 4
    // would give. Cells added under index 0 reach no column.
    for (int i = 1; i <= zoneCount_; ++i) {
      basinValue += sums_[static_cast<std::size_t>(i)].value;
      basinArea += sums_[static_cast<std::size_t>(i)].area;
    }
    StoreValue(basinArea > 0.0 ? basinValue / basinArea : 0.0);
  }
  EndInterval(complete);
}

// ------------------------------------------------------------------ header

void zonalstatistic::FillColumnView(RegistryView& view, bool withTotal) const {
  const int zoneColumns = ZoneColumns();
  for (int c = 1; c <= zoneColumns; ++c) {
    const int zone = ZoneOfColumn(c);
    view.codes[c] = static_cast<int>((*zones_)[zone].code);
    view.shares[c] = HeaderShare(zone);
    view.values[c] = 0.0;
  }
  if (withTotal) {
    view.codes[zoneColumns + 1] = 0;
    view.shares[zoneColumns + 1] = 1.0;
    view.values[zoneColumns + 1] = 0.0;
  }
}

std::string zonalstatistic::HeaderLines(const std::string& description, const std::string& moduleName,
                                        bool withTotal) const {
  const int zoneColumns = ZoneColumns();
  std::string text = "YY\tMM\tDD\tHH";
  for (int c = 1; c <= zoneColumns; ++c) AppendFormatted(text, "\t\"%.0lf\"", (*zones_)[ZoneOfColumn(c)].code);
  text += withTotal ? "\ttot_average\n" : "\n";
  text += description + "_submodel:" + moduleName + "\n";
  text += "--\t--\t--\t--";
  for (int c = 1; c <= zoneColumns; ++c) AppendFormatted(text, "\t%.7lf", view_.shares[c]);
  text += withTotal ? "\t1.0000\n" : "\n";
  return text;
}

// The entry keeps the address of view.text, so the view must stay in place until the entry is
// cleared. The date fields are 0 before the first completed row.
bool zonalstatistic::RegisterView(int index, RegistryView& view) {
  if (registry_ == nullptr || !registry_->IsFree(index)) return false;
  StatisticsRegistryEntry& entry = (*registry_)[index];
  entry.year = lastDate_[0];
  entry.month = lastDate_[1];
  entry.day = lastDate_[2];
  entry.hour = lastDate_[3];
  entry.columns = columns_;
  entry.values = view.values;
  entry.shares = view.shares;
  entry.description = &view.text;
  entry.codes = view.codes;
  registeredEntries_.push_back(index);
  return true;
}

// Also called by the destructor, so unless Finish has run, the registry must still exist when the
// object is destroyed.
void zonalstatistic::ReleaseRegistryEntries() {
  if (registry_ != nullptr) {
    for (const int index : registeredEntries_) registry_->Clear(index);
  }
  registeredEntries_.clear();
}

int zonalstatistic::WriteHeader(const std::string& description, const std::string& moduleName,
                                StatisticsRegistry* registry) {
  if (IsOff()) return -1;
  IgnoreCtrlC();
  Open("wt");
  // Old entries are cleared through the old pointer before registry_ is replaced; RegisterView
  // then uses the new one.
  ReleaseRegistryEntries();
  registry_ = registry;
  int index = registry != nullptr ? registry->FirstFreeEntry() : -1;
  if (index >= 0) RegisterView(index, view_);
  FillColumnView(view_, true);
  view_.text = description + "_submodel:" + moduleName;
  WriteText(HeaderLines(description, moduleName, true), kHeaderWrite);
  Close();
  RestoreCtrlCDefault();
  return index;
}

void zonalstatistic::Finish() {
  if (IsOff()) return;
  // The rows are written while the buffers still exist, and the entries are cleared before view_
  // is emptied beneath them.
  if (rowsUsed_ > 0 && valid_) FlushBuffer();
  ReleaseRegistryEntries();
  rowDates_.Free();
  rowValues_.Free();
  view_ = RegistryView{};
  FreeArray(listedZones_);
  FreeArray(sums_);
  FreeArray(intervalSums_);
  // Set last because FlushBuffer does nothing once the kind is Off.
  kind_ = StatisticsKind::Off;
}

}  // namespace zentrova
