// Names of the grid files the settings object derives at start-up from the
// file name of another grid.
#pragma once

#include <string>

namespace zentrova {

// True when the file's own name (the part after the last "/") has a ".".
bool HasExtension(const std::string& fileName);

// The file name without the extension of its own name (from its last "."
// on), followed by suffix; a name without extension gets the suffix
// appended. "/data/v1.2/zones.asc" and ".$rca" give "/data/v1.2/zones.$rca".
std::string DerivedGridName(const std::string& fileName, const std::string& suffix);

}  // namespace zentrova
