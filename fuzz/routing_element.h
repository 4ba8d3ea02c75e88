// Contexts of one routing element (subbasin 20, description 1, 10 km2)
// for the reservoir and abstraction harnesses, with their files in dir.
#pragma once

#include "routing/AL_class.h"
#include "routing/SP_class.h"
#include "support/test_support.h"

namespace zentrova::fuzz {

inline ReservoirContext ReservoirFuzzContext(const test::TempDir& dir, test::CapturedLog& log) {
  ReservoirContext c;
  c.log = &log.log();
  c.subbasinCode = 20;
  c.elementNumber = 1;
  c.outputDirectory = dir.path() + "/";
  return c;
}

inline AbstractionContext AbstractionFuzzContext(const test::TempDir& dir, test::CapturedLog& log) {
  AbstractionContext c;
  c.log = &log.log();
  c.subbasinCode = 20;
  c.elementNumber = 1;
  c.inputDirectory = dir.path() + "/";
  c.outputDirectory = dir.path() + "/";
  c.area = 10.0;
  return c;
}

}  // namespace zentrova::fuzz
