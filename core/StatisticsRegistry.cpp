/*
 * Finds and frees entries of the fixed table; indices are checked before the cast to an unsigned
 * type, so the -1 of FirstFreeEntry is harmless here.
 */
#include "core/StatisticsRegistry.h"

namespace zentrova {

bool StatisticsRegistry::IsFree(int index) const {
  return index >= 0 && index < kCapacity && entries_[static_cast<std::size_t>(index)].IsFree();
}

int StatisticsRegistry::FirstFreeEntry() const {
  for (int i = 0; i < kCapacity; ++i) {
    if (IsFree(i)) return i;
  }
  return -1;
}

void StatisticsRegistry::Clear(int index) {
  if (index >= 0 && index < kCapacity) entries_[static_cast<std::size_t>(index)] = StatisticsRegistryEntry{};
}

}  // namespace zentrova
