// Method selectors outside the methods that exist: checked when their
// section is read, never reaching a missing method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/bad_run_input.h"
#include "e2e/meteo_input.h"

namespace zentrova {
namespace {

using test::BadRun;
using test::BadRunInput;
using test::ExampleBasin;
using test::kGlacierBasin;
using test::Replacing;

// Each row holds a test name, an edit of the example basin, a number and a message text expected
// of the run, and for the last three rows the glacier basin in which the edited section is found.
std::vector<BadRunInput> Cases() {
  // The selectors lie just outside the range their message states: 13 for 1..12, 0 and 5 on either
  // side of 1..4, 15 for 1..14. The replaced text includes the section name or the words after the
  // number, since a bare "1 " would not pin down one place.
  return {
      {"InterpolationMethod13", [](ExampleBasin& b) { b.Replace("[temperature]\n1 ", "[temperature]\n13 "); },
       53, "interpolation method has to range from 1..12 (here: 13)"},
      {"EvapotranspirationMethod0", Replacing("1           method: 1 Penman-Monteith", "0           method"), 17,
       "section [evapotranspiration]: method must be 1 (Penman/Monteith), 2 (HAMON), 3 (WENDLING) or 4 (HAUDE) "
       "(read: 0)"},
      {"EvapotranspirationMethod5", Replacing("1           method: 1 Penman-Monteith", "5           method"), 17,
       "section [evapotranspiration]: method must be 1 (Penman/Monteith), 2 (HAMON), 3 (WENDLING) or 4 (HAUDE) "
       "(read: 5)"},
      {"SnowMethod15", Replacing("1           method: degree-day", "15   method"), 17,
       "method for snow_model is 15; the snow methods are 1 to 14", kGlacierBasin},
      {"GlacierMethod3", Replacing("11          glacier method", "3           glacier method"), 80,
       "Method for glacier melt must be 1", kGlacierBasin},
      {"PermafrostMethod2", Replacing("1           method: 1 (thaw depth", "2   method (thaw"), 80,
       "method for permafrost melt must be 1 (alpha*sqrt(time))", kGlacierBasin},
  };
}

// GoogleTest needs the generated names to be unique within this instantiation.
INSTANTIATE_TEST_SUITE_P(UnknownMethod, BadRun, testing::ValuesIn(Cases()), test::CaseName);

}  // namespace
}  // namespace zentrova
