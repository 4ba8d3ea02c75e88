// The infiltration model "infiltration_model": the infiltration excess of
// the water input over the infiltration capacity of every cell (Green-Ampt
// with a time to saturation), ahead of the soil water balance. A fraction
// of the excess infiltrates through macropores; the rest becomes direct
// flow in the soil step. This one object is the soil model of the run: its
// constructor builds the soil model first and then reads its own section.
//
// The flow control value W: 0 off; 1 on; any other value sets up the grids
// and the statistics file but computes no cell. W other than 0 needs the
// soil model.
#pragma once

#include <memory>
#include <string>

#include "core/ModelDate.h"
#include "core/zonalstatistic.h"
#include "landsurface/bodenmodellklasse.h"

namespace zentrova {

class infiltrationsmodellklasse : public bodenmodellklasse {
 public:
  // A failure of either part is stored in errorCode (103 for anything but a
  // thrown integer) and thrown on.
  infiltrationsmodellklasse(int& errorCode, const SubmodelSettings& settings);
  ~infiltrationsmodellklasse() override;

  // Keeps the date, computes the infiltration excess when W is 1, then runs
  // the soil step.
  void RunTimeStep(const ModelDate& date) override;
  void FlushStatistics() override;
  void ReleaseModule() override;

  int GetInfiltrationFlowControl() const { return infiltrationFlowControl; }
  double GetMacroporeFraction() const { return macroporeFraction; }

 private:
  void ReadInfiltrationSection();
  void CreateGrids();
  void ComputeExcess();

  std::string moduleName = "infiltration_model";
  int infiltrationFlowControl = 0;  // W
  std::string excessFileName;
  int excessWriteCode = 0;
  std::string saturationFileName;
  int saturationWriteCode = 0;
  std::string statisticsFileName;
  int statisticsCode = 0;
  double macroporeFraction = 0.0;  // f

  Matrix2D* fillablePorosity = nullptr;
  Matrix2D excess;      // "infiltration_excess", mm per step
  Matrix2D saturation;  // "infiltration_saturation", 0 or 1
  int firstEntry = 0;
  std::unique_ptr<zonalstatistic> statistics;
};

}  // namespace zentrova
