// Warm-start input of the bad-input tables: the storage content file that
// one step of an example basin writes, changed by a case, and the state
// grids a warm start reads, written beside the basin.
#pragma once

#include <functional>
#include <string>

#include "support/example_basin.h"

namespace zentrova::test {

// A change of a storage content file's text.
using StateEdit = std::function<std::string(const std::string&)>;

// The first occurrence of from (which must be there) replaced by to.
StateEdit InState(const std::string& from, const std::string& to);
// A "-" put before the first value of the line that holds the mark.
StateEdit NegatingTheLineWith(const std::string& mark);
// The routing section of the example basin in the older layout: after the
// queue of the inflow of element 10, the storage block of the element's
// first channel (the tributary 20) in place of the inflow channel's own.
std::string OlderRoutingLayout(const std::string& state);

// A case edit: the basin of the control file starts (read flag 3 of
// "[soil_model]") from the storage content file that its one step wrote,
// changed by the edit and written beside the basin.
std::function<void(ExampleBasin&)> StartingFromStoredState(
    const StateEdit& edit, const std::string& controlFile = ExampleBasin::kDefaultControlFile);

// Gives the state grid of a line of the control file ("<file> <comment>")
// the path of a grid beside the basin with value(elevation) in every cell
// of the elevation model.
void StateGridBeside(ExampleBasin& basin, const std::string& file, double (*value)(double));

}  // namespace zentrova::test
