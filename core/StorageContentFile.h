// The storage content file of one run (warm start). At the end of a run
// routing, the soil model and the snow model each write their section into
// it, in this order; a later run finds every section again by its name.
//
// The first section written in a run creates the file (the file of an
// earlier run is replaced); every later section of the same run is appended.
// So the file never mixes sections of two runs, whichever of the three
// models are switched on, and a later run never reads a stale section. The
// application owns one per run and hands it to every submodel.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace zentrova {

class StorageContentFile {
 public:
  // A name that does not begin with "/" or "~" is written into the output
  // directory and read from the directory of the initial states (each given
  // with its trailing separator, or empty).
  StorageContentFile(std::string outputDirectory, std::string initialStateDirectory);

  std::string WritePath(const std::string& name) const;
  std::string ReadPath(const std::string& name) const;

  // Opens the file for one section: the first section of this run creates
  // it, every later one appends. The caller checks that the stream is open;
  // a file that could not be opened is not counted as created.
  std::ofstream OpenForSection(const std::string& name);

  // True once a section of this run has created the file of that name.
  bool CreatedThisRun(const std::string& name) const;

 private:
  std::string outputDirectory;
  std::string initialStateDirectory;
  std::vector<std::string> createdPaths;
};

}  // namespace zentrova
