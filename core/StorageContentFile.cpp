#include "core/StorageContentFile.h"

#include <algorithm>
#include <utility>

#include "core/strings.h"

namespace zentrova {

StorageContentFile::StorageContentFile(std::string outputDirectory, std::string initialStateDirectory)
    : outputDirectory(std::move(outputDirectory)), initialStateDirectory(std::move(initialStateDirectory)) {}

std::string StorageContentFile::WritePath(const std::string& name) const {
  return PrefixDirectory(outputDirectory, name);
}

std::string StorageContentFile::ReadPath(const std::string& name) const {
  return PrefixDirectory(initialStateDirectory, name);
}

bool StorageContentFile::CreatedThisRun(const std::string& name) const {
  return std::find(createdPaths.begin(), createdPaths.end(), WritePath(name)) != createdPaths.end();
}

std::ofstream StorageContentFile::OpenForSection(const std::string& name) {
  const bool created = CreatedThisRun(name);
  const std::string path = WritePath(name);
  std::ofstream out(path, created ? std::ios::app : std::ios::trunc);
  if (out.is_open() && !created) createdPaths.push_back(path);
  return out;
}

}  // namespace zentrova
