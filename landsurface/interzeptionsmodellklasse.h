// The interception submodel "interception_model": the water input of every
// cell passes down through the vegetation layers, each storing part of it
// and evaporating from its store; "throughfall0" is the soil model's input.
//
// Interception is not available yet in this version: a flow control
// parameter other than 0 ends the run. Switched off, the submodel reads,
// creates and computes nothing.
#pragma once

#include "core/teilmodellklasse.h"

namespace zentrova {

class interzeptionsmodellklasse : public teilmodellklasse {
 public:
  // A failure is stored in errorCode (103 for anything but a thrown
  // integer) and thrown on.
  interzeptionsmodellklasse(int& errorCode, const SubmodelSettings& settings);

  // Switched off the model has no substance grids.
  void InitTracerGrids(int& errorCode, int count, const tracer_info* table, StatisticsRegistry* registry,
                       int registrySize) override;
  virtual void FlushStatistics() {}
};

}  // namespace zentrova
