#include "settings/grid_names.h"

namespace zentrova {
namespace {

// Offset of the "." that starts the extension of the file's own name, or npos.
std::size_t ExtensionStart(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

}  // namespace

bool HasExtension(const std::string& fileName) { return ExtensionStart(fileName) != std::string::npos; }

std::string DerivedGridName(const std::string& fileName, const std::string& suffix) {
  return fileName.substr(0, ExtensionStart(fileName)) + suffix;
}

}  // namespace zentrova
