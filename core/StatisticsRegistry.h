// The table in which every statistics file enters a view of itself when its
// header is written: the date of its last completed row, its number of
// columns and its latest values, column shares, description and column codes.
// The application creates one registry per run and hands it to every model
// object. The routing model writes observed discharge into the values of the
// entry that its routed-discharge statistics return; nothing else in the
// system reads the table.
//
// The entries refer to arrays owned by the statistics files; a file clears
// its entries when it is finished or destroyed, so the registry must outlive
// every statistics file registered in it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zentrova {

// One entry, in its fixed field order. Arrays are 1-based (element 0 unused).
struct StatisticsRegistryEntry {
  long year = 0;  // date of the last completed row when the entry was made
  long month = 0;
  long day = 0;
  long hour = 0;
  long columns = 0;
  std::span<double> values;             // latest values; empty: the entry is free
  std::span<double> zeroed;             // reserved, always empty
  std::span<const double> shares;       // column shares
  const std::string* description = nullptr;
  std::span<const int> codes;           // column codes

  bool IsFree() const { return values.empty(); }
};

class StatisticsRegistry {
 public:
  static constexpr int kCapacity = 200;

  StatisticsRegistry() : entries_(kCapacity) {}

  int capacity() const { return kCapacity; }
  // Entries 0..capacity()-1.
  StatisticsRegistryEntry& operator[](int index) { return entries_.at(static_cast<std::size_t>(index)); }
  const StatisticsRegistryEntry& operator[](int index) const {
    return entries_.at(static_cast<std::size_t>(index));
  }
  // True for an index inside the table whose entry is free.
  bool IsFree(int index) const;
  // The first free entry, searched from entry 0; -1 when every entry is taken.
  int FirstFreeEntry() const;
  // Makes the entry free again; indices outside the table are ignored.
  void Clear(int index);

 private:
  std::vector<StatisticsRegistryEntry> entries_;
};

}  // namespace zentrova
