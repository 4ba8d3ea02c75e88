// The correction of radiation and temperature by slope, exposition and
// terrain shading, the submodel "radiation_correction". Every computing step
// it follows the sun through the step in sub-steps, casts terrain shadows
// over the elevation model (methods 1 and 2), sums the clear-sky beam that
// reaches every sloped cell and divides it by what a horizontal surface
// receives: the correction factor "radiation_correction", used by
// evapotranspiration and snow. Methods 2 and 4 also correct the temperature
// by that factor ("corr_temperature"). Independently of the correction it
// keeps, for time steps longer than 720 minutes, a copy of the temperature
// grid under the name "temperature_night".
//
// Section "[radiation_correction]" after the head: method (1..4, any other
// value is 2), file name and write code of "corr_temperature", spread
// factor, file name and write code of "radiation_correction", file name and
// write code of "Shadow", the number of steps per computation and the
// number of sub-steps (1..99).
#pragma once

#include <array>
#include <string>

#include "core/ModelDate.h"
#include "core/cell_loop.h"
#include "core/matrix.h"
#include "core/teilmodellklasse.h"
#include "meteo/shading.h"

namespace zentrova {

class expokorrklasse : public teilmodellklasse {
 public:
  static constexpr double kNightCopyInterval = 720.0;  // minutes; longer steps keep "temperature_night"
  static constexpr int kMaxSubSteps = 99;

  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  expokorrklasse(int& errorCode, const SubmodelSettings& settings);

  // The grid of correction factors when the flow control parameter is
  // exactly 1; otherwise none.
  virtual const Matrix2D* GetRadiationCorrectionGrid() const;
  void RunTimeStep(const ModelDate& date) override;
  void ReleaseModule() override;

 private:
  // The position and beam of the sun in one sub-step.
  struct SubStepSun {
    bool night = true;
    double azimuth = 0.0;  // rad
    double elevation = 0.0;  // rad
    double zenith = 0.0;     // rad
    double cosZenith = 1.0;
    double beam = 0.0;  // W h/m2
  };
  enum GridSlot { kCorrection, kShadow, kCorrectedTemperature, kSlots };

  void ReadSection();
  void CheckSubSteps();
  void LookUpInputs();
  void LookUpTemperature();
  int NextFreeEntry();
  void CreateGrid(Matrix2D& grid, int& index, const std::string& fileName, const std::string& internalName,
                  int writeCode);
  void CreateGrids();
  void LookUpRegionGrid();
  void CopyNightTemperature();
  bool ComputesThisStep();
  void ComputeCorrection(const ModelDate& date);
  void ResetStepGrids();
  SubStepSun SunOfSubStep(double centre, double length, double sunrise, double sunset) const;
  void ResetShadow();
  void AddSlopeRadiation(const SubStepSun& sun);
  void FinishFactorsAndTemperature(double horizontalSum);
  void WriteShadow(const ModelDate& date, int subStep);
  bool CorrectsTemperature() const { return correctedTemperatureIndex > 0; }

  int method = 2;
  double spreadFactor = 0.0;  // K per unit of ln(factor)
  int stepsPerComputation = 1;
  int stepCounter = 0;
  int subSteps = 1;
  std::array<int, kSlots> writeCodes{};
  std::array<std::string, kSlots> fileNames;

  Matrix2D correction;  // the slope sum during a step, the factor at its end
  Matrix2D shadow;
  bool shadowClear = true;  // every active cell of "Shadow" is 0
  Matrix2D maximumRadiation;  // "Ieff_max": the slope sum of the last computing step
  Matrix2D correctedTemperature;
  int correctionIndex = 0;
  int shadowIndex = 0;
  int maximumRadiationIndex = 0;
  int correctedTemperatureIndex = 0;  // 0: not registered

  const Matrix2D* elevation = nullptr;
  const Matrix2D* aspect = nullptr;  // degrees clockwise from north
  const Matrix2D* slope = nullptr;   // degrees
  const Matrix2D* sunshine = nullptr;  // "sunshine_duration" (relative), or none
  const Matrix2D* temperature = nullptr;  // "temperature", else "temperature_14", else none
  int temperatureIndex = -1;
  // "temperature_night", registered for steps above 720 minutes; for
  // shorter steps its readers take the temperature grid itself.
  Matrix2D nightTemperature;
  int nightTemperatureIndex = 0;  // 0: not registered
  ActiveDomain domain;
  ShadingTerrain terrain;
};

}  // namespace zentrova
