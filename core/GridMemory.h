// The pool of named grids of one run. Every model object registers the grids
// it computes under an internal name; the others find them by that name. The
// pool refers to grids and stacks; their owners allocate and free them. The
// derived grids of the interval output (sums, minimum, maximum, vegetation
// period) are owned by the entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/matrix.h"

namespace zentrova {

class zonalstatistic;

struct GridMemoryEntry {
  GridMemoryEntry();
  ~GridMemoryEntry();
  GridMemoryEntry(GridMemoryEntry&&) noexcept;
  GridMemoryEntry& operator=(GridMemoryEntry&&) noexcept;

  bool IsFree() const { return internalName.empty(); }

  // The grid and its interval output.
  Matrix2D* grid = nullptr;  // not owned
  Matrix2D sumGrid;          // interval sums or means (d2 != 0)
  Matrix2D minGrid;          // minimum flag
  Matrix2D maxGrid;          // maximum flag
  Matrix3D* stack = nullptr;  // not owned
  int levels = 1;
  std::string fileName;
  std::string readFrom;  // the path of the file a standard or variable grid was read from; empty: created
  bool hasFileName = false;  // an empty file name still counts as given
  std::string sumFileName, minFileName, maxFileName;
  std::string internalName;  // empty: the entry is free
  int d1 = 0;                // grid write digit
  int d2 = 0;                // sum digit
  int minFlag = 0, maxFlag = 0;
  int minMaxStarted = 0;
  int fillCode = 0;
  int noStackCopy = 0;
  double stepsAccumulated = 1.0;
  int d4 = 0;  // vegetation-period digit
  Matrix2D vegGrid;
  std::string vegFileName;
  int vegWriteFlag = 0, vegResetFlag = 0;
  Matrix2D* vegStart = nullptr;
  Matrix2D* vegStop = nullptr;
  Matrix2D* vegDuration = nullptr;

  // Periodic reload of a dated standard grid.
  int periodCount = -1;      // N: periods between reloads; -1 none
  std::string periodUnit;    // only the capitals H, D, M, Y matter
  int periodPosition = -1;   // M: position within the period of the reload
  int periodCounter = -1;
  int positionCounter = 0;
  int lastDateField = 9999;
  std::string datedName;
  bool persistent = true;
  int duration = 0;          // D: steps a non-persistent reload lasts
  int durationCounter = 0;
  bool restorePending = false;
  Matrix2D savedCopy;        // start-up values of a non-persistent grid
  // Grows whenever a reload or a restore changes the values, so that a
  // reader that derives values from the grid knows to derive them again.
  long valueChanges = 0;

  double defaultValue = 0.0;
  std::string outputName;
  int outputNameOwned = 0;

  // Zone statistics of a standard grid.
  int statCode = 0;
  std::string statFileName;
  std::unique_ptr<zonalstatistic> statistics;

  int readCode = 1;
};

class GridMemory {
 public:
  static constexpr int kEntries = 1001;   // indices 0..1000; 0 is never used
  static constexpr int kLastUsable = 999;  // every search stops before 1000

  GridMemory() : entries_(kEntries) {}
  GridMemoryEntry& operator[](int index) { return entries_[static_cast<std::size_t>(index)]; }
  const GridMemoryEntry& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }

  // The lowest index from `from` to 999 whose entry has no internal name, or 0.
  int FirstFreeEntry(int from = 1) const;
  // The lowest index from `from` to 999 whose entry has no file name, or 0.
  int FirstEntryWithoutFileName(int from = 1) const;

 private:
  std::vector<GridMemoryEntry> entries_;
};

}  // namespace zentrova
