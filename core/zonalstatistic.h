// Zone statistics files: the time series of one grid per zone (subbasin).
//
// In every time step the owner adds the value of every valid cell to the
// cell's zone; at the end of each output interval one row with the mean (or
// the sum) of every zone and of the whole basin is kept in a buffer of about
// 2 MiB, which is appended to the file when it is full, on request and at
// the end. The file is tab separated:
//   line 1  "YY MM DD HH", the zone codes in double quotes, "tot_average"
//   line 2  "<description>_submodel:<module name>"
//   line 3  "-- -- -- --", the zones' shares of the basin area, 1.0000
//   rows    year, month, day, hour, then one value per column.
//
// The statistics code selects the file: 1000 or less switches it off (every
// operation then does nothing); above 1000 the thousands digit is the kind
// (see StatisticsKind) and the remainder the interval, the number of steps
// that make one row. An interval of 0 never completes a row.
//
// Calling order of an owner: the constructor (a non-zero error code ends the
// run), WriteHeader once, then in every step BeginStep, AddCellValue for
// every valid cell and EndStep with the step's date; FlushBuffer when the
// interrupt menu asks for it; Finish at the end of the run.
//
// The object keeps its own per-zone accumulators; of the owner's zone table
// it reads only the code and the share of rows 0..n, so the table (and the
// cell-area grid) must outlive the object. Used by the main thread, except
// that AddCellValue may run on several threads at once for different zones
// (each zone's sums lie on a cache line of their own): a pass over the
// zones in parallel (ForEachZoneCell) adds every zone's cells in cell
// order, so the sums are those of one pass over the grid.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "core/zones.h"

namespace zentrova {

class DiagLog;
class StatisticsRegistry;

// The thousands digit of a statistics code; kinds of 7 and more act as
// BasinSum.
enum class StatisticsKind : int {
  Off = -1,
  BasinMean = 1,    // basin total only, mean over the interval
  ZoneMeans = 2,    // every zone, then the basin total, means
  BasinSum = 3,     // basin total only, sum over the interval
  ZoneSums = 4,     // every zone, then the basin total, sums
  ListedMeans = 5,  // the zones of the output list, then the basin total, means
  ListedSums = 6,   // the zones of the output list, then the basin total, sums
};

class zonalstatistic {
 public:
  static constexpr int kBufferBytes = 2097152;  // row buffer budget
  static constexpr int kRowDateBytes = 32;      // bytes a row's date counts
  static constexpr double kAreaNodata = -9999.0;
  static constexpr int kSignificantDigits = 99;  // precision from which "%.6g" is written
  // Which write of the file failed: the code of its write error.
  static constexpr int kHeaderWrite = 1;
  static constexpr int kRowsWrite = 2;
  static constexpr int kFitTablesWrite = 3;
  // The error code of a construction that failed for want of memory or of a
  // usable zone table or output list.
  static constexpr int kSetupFailed = 1;

  // errorCode: 0 on success; 1 when a listed code is no zone, when the zone
  // table holds fewer than zoneCount + 1 rows, or when memory runs out; 17
  // when the output list is not in strictly ascending order. A failed object
  // is not valid and does nothing.
  // cellArea: the relative cell areas (may be null) of a grid of gridRows x
  // gridColumns cells. zones: rows 0..zoneCount. fileName: prefixed with
  // outputDirectory unless it begins with "/" or "~". outputList: the zone
  // codes of kinds 5 and 6 in ascending order, the first at outputList[0]
  // (only the first zoneCount codes are used).
  zonalstatistic(int& errorCode, DiagLog& log, const Matrix2D* cellArea, int gridRows, int gridColumns,
                 const std::vector<ZoneInfo>& zones, int zoneCount, int statisticsCode, int precision,
                 const std::string& fileName, const std::string& outputDirectory,
                 const std::vector<int>& outputList);
  virtual ~zonalstatistic();
  zonalstatistic(const zonalstatistic&) = delete;
  zonalstatistic& operator=(const zonalstatistic&) = delete;

  // Opens the file in the mode ("wt" or "a+"); failure ends the run (15).
  virtual void Open(const std::string& mode);
  // Closes the file; failure ends the run (16).
  virtual void Close();
  // Appends the buffered rows.
  virtual void FlushBuffer();
  // Adds one cell (grid row and column 1-based, zone index 0..n) with its
  // weight; inside the grid and with a cell area above -9999 the value and
  // the weight also count with the cell area. A zone index outside 0..n
  // belongs to no zone and is not counted. Calls for different zones may
  // run on different threads at once.
  void AddCellValue(int row, int column, int zone, double value, double weight);
  // Starts a step: the zone accumulators become 0.
  virtual void BeginStep();
  // Closes a step; stores a row when the interval is complete and appends a
  // full buffer.
  virtual void EndStep(long year, long month, long day, long hour);
  // Replaces the file by its three header lines and enters the view of the
  // file into the first free registry entry (none when registry is null).
  // Returns that entry's index, -1 when no entry is free or the file is off.
  virtual int WriteHeader(const std::string& description, const std::string& moduleName,
                          StatisticsRegistry* registry);
  // Appends the remaining rows, clears the registry entries and frees the
  // buffers; every later call does nothing.
  virtual void Finish();

  bool IsValid() const { return valid_; }
  bool IsOff() const { return kind_ == StatisticsKind::Off; }
  const std::string& FileName() const { return fileName_; }

 protected:
  // The arrays a registry entry refers to, 1-based per column.
  struct RegistryView {
    std::vector<double> values;
    std::vector<double> shares;
    std::vector<int> codes;
    std::string text;
  };

  // Number of zone columns of a row (0 for the basin kinds).
  int ZoneColumns() const;
  // Zone index of zone column 1..ZoneColumns().
  int ZoneOfColumn(int column) const { return listedOnly() ? listedZones_[column] : column; }
  // Kinds whose weights are summed over the interval (the mean kinds).
  bool SumsWeights() const;
  // The share of a zone written in header line 3.
  virtual double HeaderShare(int zone) const { return (*zones_)[zone].share; }

  // Adds the interval accumulators of zones firstZone..n to the step's sums.
  void AddIntervalAccumulators(int firstZone);
  // Starts a new row with the date when the step completes the interval.
  bool BeginRowIfComplete(long year, long month, long day, long hour);
  // Puts a value into the next column of the row and of the latest values.
  void StoreValue(double value);
  // Ends a completed row (flushing a full buffer), or carries the step's
  // sums into the interval accumulators when the row is not complete.
  void EndInterval(bool complete);

  // Zone codes, shares and zeroed latest values of the columns of a view;
  // with a total column, code 0 and share 1 after them.
  void FillColumnView(RegistryView& view, bool withTotal) const;
  // The three header lines from the view's shares.
  std::string HeaderLines(const std::string& description, const std::string& moduleName,
                          bool withTotal) const;
  // Enters a view into the registry entry; false when it is not free.
  bool RegisterView(int index, RegistryView& view);
  void ReleaseRegistryEntries();
  // Writes text to the open file; a failed write or flush ends the run (18).
  void WriteText(const std::string& text, int writeCode);

  // printf-style formatting appended to text.
  static void AppendFormatted(std::string& text, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  DiagLog& log_;
  bool valid_ = false;
  StatisticsKind kind_ = StatisticsKind::Off;
  int interval_ = 0;
  int precision_ = 5;

  const std::vector<ZoneInfo>* zones_;
  int zoneCount_ = 0;
  std::vector<int> listedZones_;  // 1-based: list position -> zone index

  const Matrix2D* cellArea_ = nullptr;
  int areaRows_ = 0;  // grid rows and columns that have a cell area
  int areaColumns_ = 0;

  std::string fileName_;
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;

  int columns_ = 0;   // counts the row's bytes of the buffer budget
  int capacity_ = 0;  // rows the buffer holds
  int rowStride_ = 0;  // values per buffered row, element 0 unused
  // A zeroed array from calloc: the system provides its pages only when
  // they are written, so a row buffer costs memory for the rows it holds.
  template <class T>
  class ZeroedArray {
   public:
    // n elements, all bytes 0; std::bad_alloc when there is no memory.
    void Allocate(std::size_t n) {
      data_.reset(static_cast<T*>(std::calloc(n, sizeof(T))));
      if (!data_) throw std::bad_alloc();
    }
    void Free() { data_.reset(); }
    T& operator[](std::size_t i) { return data_.get()[i]; }
    const T& operator[](std::size_t i) const { return data_.get()[i]; }

   private:
    struct Deleter {
      void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Deleter> data_;
  };
  ZeroedArray<std::array<long, 4>> rowDates_;  // rows 1..capacity, as passed to EndStep
  ZeroedArray<double> rowValues_;              // (capacity + 1) x (columns + 1), 1-based
  int rowsUsed_ = 0;
  int valueCounter_ = 0;  // values of the row being built
  int stepCounter_ = 0;
  std::array<long, 4> lastDate_{};  // of the last completed row

  // The sums of a zone: weight, area-weighted weight and value times the
  // area-weighted weight; one cache line each, so that threads adding to
  // different zones do not share one.
  struct alignas(64) ZoneSums {
    double weight = 0.0;
    double area = 0.0;
    double value = 0.0;
  };
  // Per zone 0..n: the step's sums and those carried from the earlier steps
  // of the interval (interval 2 or more).
  std::vector<ZoneSums> sums_;
  std::vector<ZoneSums> intervalSums_;

  RegistryView view_;
  StatisticsRegistry* registry_ = nullptr;
  std::vector<int> registeredEntries_;

 private:
  bool listedOnly() const {
    return kind_ == StatisticsKind::ListedMeans || kind_ == StatisticsKind::ListedSums;
  }
  // Builds the list position -> zone map; false (error code set) on a bad list.
  bool MapOutputList(const std::vector<int>& outputList, int& errorCode);
  double ZoneMean(int zone) const {
    const ZoneSums& s = sums_[static_cast<std::size_t>(zone)];
    return s.area > 0.0 ? s.value / s.area : 0.0;
  }
};

inline void zonalstatistic::AddCellValue(int row, int column, int zone, double value, double weight) {
  if (IsOff() || static_cast<unsigned>(zone) > static_cast<unsigned>(zoneCount_)) return;
  ZoneSums& s = sums_[static_cast<std::size_t>(zone)];
  s.weight += weight;
  double areaWeight = weight;
  if (row >= 1 && row <= areaRows_ && column >= 1 && column <= areaColumns_) {
    const double area = (*cellArea_)[row][column];
    if (area > kAreaNodata) areaWeight = area * weight;
  }
  s.area += areaWeight;
  s.value += value * areaWeight;
}

}  // namespace zentrova
