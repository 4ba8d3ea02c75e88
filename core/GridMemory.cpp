/*
 * Searches the pool linearly from a given index for a reusable entry, with 0 as the answer when
 * none is left.
 */
#include "core/GridMemory.h"

#include "core/zonalstatistic.h"

namespace zentrova {

// Defaulted here because the unique_ptr member needs the complete zonalstatistic type.
GridMemoryEntry::GridMemoryEntry() = default;
GridMemoryEntry::~GridMemoryEntry() = default;
GridMemoryEntry::GridMemoryEntry(GridMemoryEntry&&) noexcept = default;
GridMemoryEntry& GridMemoryEntry::operator=(GridMemoryEntry&&) noexcept = default;

int GridMemory::FirstFreeEntry(int from) const {
  for (int i = from; i <= kLastUsable; ++i) {
    if ((*this)[i].IsFree()) return i;
  }
  return 0;
}

int GridMemory::FirstEntryWithoutFileName(int from) const {
  for (int i = from; i <= kLastUsable; ++i) {
    if (!(*this)[i].hasFileName) return i;
  }
  return 0;
}

}  // namespace zentrova
