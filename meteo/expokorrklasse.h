// The correction of radiation and temperature by slope, exposition and
// terrain shading, the submodel "radiation_correction". Independently of
// the correction it keeps, for time steps longer than 720 minutes, a copy of
// the temperature grid under the name "temperature_night".
//
// The correction itself is not available yet in this version: a flow
// control parameter other than 0 ends the run. Switched off, the submodel
// keeps only the "temperature_night" copy.
#pragma once

#include "core/ModelDate.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class expokorrklasse : public teilmodellklasse {
 public:
  static constexpr double kNightCopyInterval = 720.0;  // minutes; longer steps keep "temperature_night"

  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  expokorrklasse(int& errorCode, const SubmodelSettings& settings);

  // The grid of correction factors when the flow control parameter is 1;
  // switched off there is none.
  virtual const Matrix2D* GetRadiationCorrectionGrid() const { return nullptr; }
  // Copies the temperature of every active cell into "temperature_night"
  // when that grid exists.
  void RunTimeStep(const ModelDate& date) override;
  void ReleaseModule() override;

 private:
  void LookUpTemperature();
  void CreateNightTemperature();
  void LookUpRegionGrid();

  const Matrix2D* temperature = nullptr;  // "temperature", else "temperature_14", else none
  // "temperature_night", registered for steps above 720 minutes; for
  // shorter steps its readers take the temperature grid itself.
  Matrix2D nightTemperature;
  int nightTemperatureIndex = 0;  // 0: not registered
};

}  // namespace zentrova
