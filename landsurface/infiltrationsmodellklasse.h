// The infiltration model "infiltration_model": the infiltration excess of
// the water input over the infiltration capacity of every cell, ahead of the
// soil water balance. This one object is the soil model of the run: its
// constructor builds the soil model first and then reads its own section.
//
// Infiltration is not available yet in this version: a flow control value
// other than 0 ends the run (with the soil model off, the value 1 is a
// control-file error of its own).
#pragma once

#include <string>

#include "core/ModelDate.h"
#include "landsurface/bodenmodellklasse.h"

namespace zentrova {

class infiltrationsmodellklasse : public bodenmodellklasse {
 public:
  // A failure of either part is stored in errorCode (103 for anything but a
  // thrown integer) and thrown on.
  infiltrationsmodellklasse(int& errorCode, const SubmodelSettings& settings);

  // Keeps the date, then runs the soil step; switched off neither computes.
  void RunTimeStep(const ModelDate& date) override;

 private:
  void ReadInfiltrationHead();
  void CloseInfiltrationSection();

  std::string moduleName = "infiltration_model";
  int infiltrationFlowControl = 0;  // 0 off, 1 on, other: set up, no cell computed
};

}  // namespace zentrova
