// The interpolator of one meteorological variable: it reads the station data
// of the variable's section and interpolates every record onto the grid
// named after the variable.
//
// Interpolation is not available yet in this version: building an
// interpolator ends the run, so a control file must set
// "[meteo_data_count]" to 0. The operations the time loop calls are in
// place for the interpolation to come.
#pragma once

#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/modelobject.h"
#include "core/regions.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class meteointerpol : public modelobject {
 public:
  // variableName is the name from "[meteo_names]": the name of its section
  // and of its result grid, which takes the pool entry firstFreeEntry. The
  // common settings give the end of the model period. A failure is stored
  // in errorCode (103 for anything but a thrown integer) and thrown on.
  meteointerpol(int& errorCode, const SubmodelSettings& settings, const std::string& variableName,
                int firstFreeEntry, const RegionTable& regions, const ModelDate& startDate);

  // 1: warn about cells without a station within the search radius.
  virtual void SetWarningOutput(int flag) { warningOutput = flag; }
  virtual void SetMinToIntEndHours(double hours) { min_to_int_end_hours = hours; }
  // The date of the current record.
  virtual ModelDate GetActualDate() const { return actualDate; }
  virtual void InterpolateTimeStep(const ModelDate& date);
  virtual void ReadNextTimeStep();
  // Not 0 once the end of the data or of the model period is reached.
  virtual int EndOfDataReached() const { return endOfData; }
  // The date of the current record becomes the end date.
  virtual void SetEndDateToActual();
  virtual void FlushStatistics() {}
  // Fits the elevation-dependent regression (methods 10 and 11).
  virtual void CalcEDRParameters(int mode);
  virtual void WriteResultGrid();
  void ReleaseModule() override;

  int GetInterpolationMethod() const { return interpolationMethod; }

 private:
  [[noreturn]] void NotAvailable();

  int interpolationMethod = 0;
  int warningOutput = 0;
  int endOfData = 0;
};

}  // namespace zentrova
