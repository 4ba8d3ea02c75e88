// Base of every model object: the log, the module name, the control file and
// the fixed way of reading it, the grid geometry, the grid pool, the grid and
// stack files, the interval output of grids, the current and the end date.
//
// Control-file conventions (every reader of the system): a section begins
// with a line whose first word is its name in brackets; inside a section the
// values are read in a fixed order, each value first on its line and the
// rest of the line a comment.
#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "core/ControlFileStream.h"
#include "core/cell_loop.h"
#include "core/GridMemory.h"
#include "core/ModelDate.h"
#include "core/exit_codes.h"
#include "core/memory_handling.h"
#include "core/strings.h"
#include "core/value_range.h"
#include "core/zones.h"

namespace zentrova {

struct OutputMoment;

// What the region partition hands to every object: the number of active
// cells per instance (element 0: all active cells).
struct ProcessRegionTables {
  std::vector<long long> cellCounts;
};

// Result of GetGridStatistics.
struct GridStatistics {
  double count = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;
  double mean = -9999.0;
  double standardDeviation = -9999.0;
};

class modelobject : public memory_handling {
 public:
  static constexpr int kHeaderValues = 12;

  modelobject(DiagLog* log, const std::string& controlFileName, bool writeAsciiGrids = false,
              bool writeDoubleGrids = false, const std::string& initialStateDirectory = "",
              const std::string& defaultOutputDirectory = "",
              const ProcessRegionTables* regionTables = nullptr);
  ~modelobject() override = default;

  // Appends "<ctime>: text" to "modell_0.log" in the working directory
  // (region 0 only).
  virtual void WriteModelLog(int ignored, const std::string& text);
  virtual void SetEndDate(long year, long month, long day, long hour);
  virtual void SetOutputControl(int outputControl) { output_control = outputControl; }
  virtual int GetOutputControl() const { return output_control; }
  virtual double GetMinToIntEndHours() const { return min_to_int_end_hours; }

  // Grid pool.
  virtual int FindGridIndex(const std::string& internalName) const;
  virtual int GetGridIndex(const std::string& internalName);
  virtual int GetGridIndex3(const std::string& a, const std::string& b, const std::string& c);
  virtual int GetGridIndex4(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& d);

  // Fatal errors: log the message and throw 17, 18 or 19.
  [[noreturn]] void ControlFileError(const std::string& label, const std::string& secondText);
  [[noreturn]] void WriteError(const std::string& fileName, int code);
  [[noreturn]] void ReadError(const std::string& fileName, int code);

  // Reads one value, first on its line; the rest of the line goes to
  // linebuffer. A value that cannot be read ends the run (17) naming label.
  int ReadControlValue(ControlFileStream& in, int& target, const std::string& label);
  int ReadControlValue(ControlFileStream& in, long& target, const std::string& label);
  int ReadControlValue(ControlFileStream& in, double& target, const std::string& label);
  int ReadControlValue(ControlFileStream& in, std::string& target, const std::string& label);
  // Two values on one line; fewer than two ends the run (17).
  template <class A, class B>
  int ReadControlValuePair(ControlFileStream& in, A& first, B& second, const std::string& label);
  // Logs "FATAL: error in control file <file>, section <section>: <label>
  // <problem>" and throws code.
  [[noreturn]] void InvalidControlValue(const std::string& section, const std::string& label,
                                        const std::string& problem, int code = exit_code::kControlFile);
  // A value read that lies outside its range ends the run (code) with
  // "<label> must be <range>[, <why>] (read: <value>)" for its section.
  void CheckControlValue(double value, const ValueRange& range, const std::string& section, const std::string& label,
                         int code = exit_code::kControlFile, const std::string& why = "");

  // Rewinds the control file and finds the line whose first word is the
  // section name; 1 when found (the stream stands on the next line), else 0,
  // or the run ends (17) when the section is mandatory.
  virtual int FindSection(const std::string& sectionName, bool mandatory);

  // Statistics of the values a grid writer counts.
  virtual void ResetGridStatistics(double threshold);
  virtual void AddToGridStatistics(double value, double weight);
  virtual GridStatistics GetGridStatistics() const;

  // Grid and stack files (text, binary double, binary float).
  virtual int ReadStack(const std::string& fileName, Matrix3D& stack);
  virtual void ReadGridFile(const std::string& fileName, Matrix2D& grid, int fillCode, bool allocate,
                            bool verbose, double fillValue);
  virtual void WriteStack(const std::string& fileName, const Matrix3D& stack, int levels, bool ascii,
                          bool useDouble);
  virtual void WriteGrid(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble);
  virtual void WriteGridMasked(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble);

  // Interval output of the grids and stacks of the pool.
  virtual void WriteStackOutput(int index);
  virtual void UpdateGridOutput(int index, int regionFilter);
  // Writes a grid that is written once the end is reached (grid digit 3)
  // again with the values it holds now, when the end has been reached: for
  // a state grid that another object changes after its owner's step, so
  // that the file holds the state at the end of the run.
  void RewriteEndStateGrid(int index);
  // Writes what the entry writes once the end is reached (the grid of grid
  // digit 3, minimum and maximum, the sum or mean over the run), at the
  // current date: for a run that ends with its data before its end date.
  void WriteEndOfRunFiles(int index);

  virtual void RegisterGrid(int index, const std::string& fileName, Matrix2D* grid, Matrix3D* stack,
                            int levels, const std::string& internalName, int writeCode);
  virtual void ReleaseGrid(int index);

  // Linear interpolation through (x0, y0) and (x1, y1); y0 when x1 == x0.
  virtual double Interpolate(double x0, double y0, double x1, double y1, double x) const;
  virtual void SetInitialized(int flag) { initialized = flag; }
  // Logs the deletion of the module; every override calls it last.
  virtual void ReleaseModule();

  // Hooks of the snow model and routing; they do nothing.
  void NotifyGridUpdate(int, int) {}
  void NotifyGridUpdate1(int) {}
  void NotifyGridUpdate2(int) {}
  void NotifyGridUpdate3(int) {}
  void NotifyRoutingHook3(int, int, int) {}
  void NotifyRoutingHook2(int, int) {}

  // The cells this object computes: its row spans, the reference grid, the
  // region grid "MPIRegions" when the pool holds it, and its region number.
  ActiveDomain CellDomain() const;

  int GetInitialized() const { return initialized; }
  const ModelDate& GetEndDate() const { return endDate; }
  long GetEndDateKey() const { return endDateKey; }
  const std::string& GetControlFileName() const { return controlFileName; }
  // The open control file, for the table readers that work on it.
  ControlFileStream& GetControlFile() { return controlFile; }

  // Grid geometry and shared tables, set by the derived constructor.
  void SetGeometry(int columns, int rows, double xll, double yll, double cell, double nodata);
  void SetGridMemory(GridMemory* pool) { gridMemory = pool; }
  void SetRowRange(const std::vector<RowRange>* ranges) { RowRangeTable = ranges; }

 protected:
  // The active span of a row (the whole row when no RowRange is set).
  RowRange SpanOfRow(int row) const;
  // Opens the control file; when it cannot be opened, logs message + its
  // name and throws code.
  void OpenControlFile(const std::string& message = "FATAL: error opening ",
                       int code = exit_code::kOpenControlFile);
  // Closes the control file; when that fails, logs message + its name +
  // detail and throws 11.
  void CloseControlFile(const std::string& message = "FATAL: error closing ", const std::string& detail = "");
  // Reads the rest of the current line into linebuffer.
  void ReadRestOfLine(ControlFileStream& in);
  // Logs the context of a value that cannot be read and ends the run (17).
  [[noreturn]] virtual void ValueReadFailed(const std::string& label, const std::string& nextWord);
  template <class T>
  int ReadTypedValue(ControlFileStream& in, T& target, const std::string& label);
  // The model's reference grid (pool entry 1), or none.
  const Matrix2D* ReferenceGrid() const;

  // Helpers of the grid and stack files.
  // The model geometry as a file header (values 7..12 are 0).
  std::array<double, kHeaderValues> ModelHeader() const;
  void WriteGridFile(const std::string& fileName, Matrix2D& grid, bool ascii, bool useDouble, bool masked);
  // Replaces the file's nodata (fileNodata) of a grid just read by
  // nodata_value and fills the holes inside the domain (fill code 1: nearby
  // value, 2: fillValue).
  void FillNodata(const std::string& path, Matrix2D& grid, int fillCode, double fileNodata, bool verbose,
                  double fillValue);
  // Logs that the header just read does not have the model's geometry.
  void LogGridMeasures(const std::string& path, bool stack);
  // Helpers of the interval output.
  void LookUpRegionGrids();
  void WriteDueFiles(GridMemoryEntry& e, const OutputMoment& moment, int regionFilter);

  std::string controlFileName;
  ControlFileStream controlFile;
  std::string linebuffer;
  std::string sectionbuffer;

  int ncols = 0;
  int nrows = 0;
  double xllcorner = 0.0;
  double yllcorner = 0.0;
  double cellsize = 0.0;
  double nodata_value = -9999.0;

  const Matrix2D* CellAreaGrid = nullptr;  // "RelCellArea", the statistics weights
  const std::vector<RowRange>* RowRangeTable = nullptr;
  GridMemory* gridMemory = nullptr;

  std::array<double, kHeaderValues> header{};

  double statWeightSum = 0.0;
  double statMinimum = 0.0;
  double statMaximum = 0.0;
  double statSum = 0.0;
  double statSumOfSquares = 0.0;
  double statThreshold = 0.0;
  bool statStarted = false;

  ModelDate actualDate;
  ModelDate endDate;
  long endDateKey = 0;

  bool WriteAsciiGrids = false;
  bool WriteDoubleGrids = false;
  std::string InitialStateDirectory;
  std::string DefaultOutputDirectory;

  int regionNumber = 0;
  int numberOfRegions = 1;
  bool regionGridsLookedUp = false;
  const Matrix2D* mpiRegions = nullptr;
  const Matrix2D* mpiHelper = nullptr;
  const ProcessRegionTables* regionTables = nullptr;

  int output_control = 0;
  double min_to_int_end = 0.0;
  double min_to_int_end_hours = 0.0;
};

template <class A, class B>
int modelobject::ReadControlValuePair(ControlFileStream& in, A& first, B& second, const std::string& label) {
  std::string w1, w2;
  A v1{};
  B v2{};
  auto parse = [](const std::string& w, auto& v) -> bool {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::string>) {
      v = w;
      return true;
    } else if constexpr (std::is_same_v<T, int>) {
      return ParseInt(w, v);
    } else if constexpr (std::is_same_v<T, long>) {
      return ParseLong(w, v);
    } else {
      return ParseDouble(w, v);
    }
  };
  if (!in.ReadWord(w1) || !parse(w1, v1) || !in.ReadWord(w2) || !parse(w2, v2)) {
    ControlFileError(label, name);
  }
  first = v1;
  second = v2;
  ReadRestOfLine(in);
  return 2;
}

}  // namespace zentrova
