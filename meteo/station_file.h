// One station data file of a meteorological interpolator: the measured
// series of one variable at n stations, one row per time step.
//
// File layout (words separated by blanks or tabs, A = the additional columns
// given by "AdditionalColumns=" on the file's control-file line):
//   line 1  free text
//   line 2  4 date column heads, A words, the altitudes of the n stations
//           (n = the words that read as numbers, up to the first that does not)
//   line 3  4 + A words, the n x coordinates
//   line 4  4 + A words, the n y coordinates
//   line 5  free text (station names)
//   line 6+ year month day hour, A words, n values
// Years 0..99 mean 1900..1999; a row with year, month and day 0 ends the
// data. Rows must follow each other strictly in time. Every row ends at its
// line end (a DOS line end too). Altitudes and coordinates must be finite;
// a file must hold at least one station.
//
// Station values: with the station nodata value N of the interpolator, a
// value is valid when it is not below -N; a value below -N, above N or not a
// number is stored as the missing marker -N-1.
//
// The file is opened only while a block of rows is read; between blocks the
// reader keeps the byte offset and the line number of the next row.
//
// Station indices run 1..n (element 0 of every array is unused). The
// precipitation correction may overwrite the current values (Values()).
#pragma once

#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "meteo/data_rows.h"
#include "meteo/station_view.h"

namespace zentrova {

class DiagLog;

class StationFile {
 public:
  // Block budget of the row buffer and the bytes a row counts in it.
  static constexpr long kBlockBytes = 2097152;
  static constexpr long kRowOverheadBytes = 32;
  // Words of the date columns in every line.
  static constexpr int kDateColumns = 4;
  // Lines before the first data row.
  static constexpr int kHeaderLines = 5;

  // variableName names the interpolator in messages; nodata is N.
  StationFile(DiagLog& log, std::string variableName, std::string fileName, int additionalColumns, double nodata);

  // Reads lines 1 to 4: the station count, altitudes and coordinates; every
  // current value becomes missing. Failures: 49.
  void ReadDescription();
  // Finds the row of the start date and makes it the current record
  // (not found: 51; a malformed row: 49).
  void LookForStartingDate(const ModelDate& start);

  // Makes the next row current and returns true; false at the end of the
  // data (no further row), which leaves the current record as it is.
  bool NextRecord();

  // Rotated coordinates (anisotropy): the stations turned by -slope
  // (radians) about the grid's lower-left corner, and their distance from
  // it. Without rotation the rotated coordinates are the plain ones.
  void SetRotation(double xll, double yll, double slope, bool rotate);

  const std::string& FileName() const { return fileName_; }
  int AdditionalColumns() const { return additionalColumns_; }
  int Count() const { return count_; }
  double Nodata() const { return nodata_; }
  double Missing() const { return -nodata_ - 1.0; }
  bool IsValid(double value) const { return value >= -nodata_; }

  double Altitude(int i) const { return altitude_[static_cast<std::size_t>(i)]; }
  double X(int i) const { return x_[static_cast<std::size_t>(i)]; }
  double Y(int i) const { return y_[static_cast<std::size_t>(i)]; }
  double RotatedX(int i) const { return xr_[static_cast<std::size_t>(i)]; }
  double RotatedY(int i) const { return yr_[static_cast<std::size_t>(i)]; }
  double CornerDistance(int i) const { return cornerDistance_[static_cast<std::size_t>(i)]; }
  double Value(int i) const { return values_[static_cast<std::size_t>(i)]; }
  // The arrays 0..n (element 0 unused).
  const std::vector<double>& Altitudes() const { return altitude_; }
  const std::vector<double>& Xs() const { return x_; }
  const std::vector<double>& Ys() const { return y_; }
  const std::vector<double>& RotatedXs() const { return xr_; }
  const std::vector<double>& RotatedYs() const { return yr_; }
  std::vector<double>& Values() { return values_; }
  const std::vector<double>& Values() const { return values_; }
  // The stations with their map or their rotated coordinates.
  StationView View() const { return StationView{count_, altitude_.data(), x_.data(), y_.data(), values_.data()}; }
  StationView RotatedView() const {
    return StationView{count_, altitude_.data(), xr_.data(), yr_.data(), values_.data()};
  }

  // Date of the current record.
  const ModelDate& Date() const { return date_; }
  // Where the current record stands: "station data file <file> for
  // <variable>, line <n>".
  std::string CurrentRow() const { return rows_.Place(line_); }
  void SetDate(const ModelDate& date) { date_ = date; }
  // Set when every valid value of the current record is the same (also when
  // none is valid); cleared for the start record.
  bool AllStationsEqual() const { return allEqual_; }
  // Sets that flag from the current values again (after they were changed).
  void UpdateAllEqual();
  // Rows per block of the row buffer.
  long RowsPerBlock() const { return rowsPerBlock_; }

 private:
  struct Row {
    ModelDate date;
    long line = 0;
  };
  void SkipDateAndAdditionalWords(const std::string& line, long lineNumber, std::size_t& pos) const;
  void ReadCoordinateLine(TextLineReader& in, std::vector<double>& target, const char* what);
  void ParseRowValues(const std::string& line, long lineNumber, std::size_t pos, double* values) const;
  void FillBlock();
  // True when a further row exists (reads the next block when needed).
  bool HasNextRecord();

  DiagLog& log_;
  DataFileRows rows_;
  std::string variableName_;
  std::string fileName_;
  int additionalColumns_ = 0;
  double nodata_ = 9999.0;

  int count_ = 0;
  std::vector<double> altitude_, x_, y_, xr_, yr_, cornerDistance_, values_;
  ModelDate date_;
  long line_ = 0;  // of the current record
  bool allEqual_ = false;

  // Where the next block starts.
  long long nextOffset_ = 0;
  long nextLine_ = 0;
  bool fileExhausted_ = false;

  long rowsPerBlock_ = 1;
  std::vector<Row> blockRows_;
  std::vector<double> blockValues_;  // rowsPerBlock x (n + 1)
  long blockCount_ = 0;
  long readPosition_ = 0;
};

}  // namespace zentrova
