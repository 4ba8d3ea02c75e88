// The regional superposition: new grids as region-weighted sums of existing
// grids. The domain is divided into regions by "regression_regions"; near
// region borders a cell belongs to up to three regions
// ("regression_regions", "regression_regions2", "regression_regions3") with
// the weights "regression_weights1".."3". An instance lists entities, each an
// input grid with one weight per region (the weights of a region sum to 1
// over the entities); its output cell is the sum over the cell's region
// layers and the entities of input x entity weight of the layer's region x
// layer weight. When the superposition is on, the precipitation correction
// corrects the superposed grid instead of the station data.
//
// Section "[RegionalSuperposition]" after the head:
//   NumberOfEntities = n;
// then n blocks, each up to and including the first line with "}":
//   name {
//     entityinputgrid = grid; regions = 1, 2, 3; weights = 0.5, 0.2, 1.0;
//     (further entities)
//     outputgrid = file; writecode = n; outputtable = file; statcode = n;
//   }
// The region codes are those of "regression_regions", ascending.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/cell_loop.h"
#include "core/teilmodellklasse.h"

namespace zentrova {

class RegionalSuperposition;
class zonalstatistic;

// One input grid of an instance with its weight per region.
struct cSuperpositionEntity {
  std::string inputGridName;
  int index = 0;
  const Matrix2D* grid = nullptr;
  std::vector<int> regionCodes;  // 1..regions, in region-number order
  std::vector<double> weights;   // 1..regions: the weight of region number p at p
};

class cSuperposition {
 public:
  // Parses and checks the block, registers the output grid and opens the
  // statistics table. Failures are thrown.
  cSuperposition(RegionalSuperposition& owner, const std::string& block);
  virtual ~cSuperposition();
  cSuperposition(const cSuperposition&) = delete;
  cSuperposition& operator=(const cSuperposition&) = delete;

  virtual void WriteOutput();
  virtual void FlushStatistics();
  // Computes the output grid for the step.
  virtual void Superpose(const ModelDate& date);
  virtual void ReleaseOutput();

  const std::string& Name() const { return name; }
  const std::vector<cSuperpositionEntity>& Entities() const { return entities; }

 private:
  // One layer of the cell's regions: its region grid and weight grid.
  struct RegionLayer {
    const Matrix2D* regions = nullptr;
    const Matrix2D* weights = nullptr;
  };

  void ReadName();
  void ReadEntities();
  void ReadRegionList(cSuperpositionEntity& e);
  void CheckRegionOrder(const cSuperpositionEntity& e);
  void ReadWeightList(cSuperpositionEntity& e);
  void CheckWeightSums() const;
  void ReadOutputKeys();
  void CreateOutputGrid();
  void CreateStatistics();
  void LookUpRegionGrids();
  std::string Value(const std::string& key);
  [[noreturn]] void Unreadable(const std::string& what) const;
  // The region number of a region code, 0 for a code that is no region.
  int RegionNumber(int code) const;
  // The output of one active cell; nodata when an input with a weight is missing.
  double CellValue(int row, int col) const;
  // The zone of a cell (-1: none).
  int ZoneOfCell(int row, int col) const;

  RegionalSuperposition& owner;
  DiagLog& log;
  std::string text;  // the block
  std::size_t position = 0;  // where the next key is searched
  std::string name;
  int regionCount = 0;
  const std::vector<int>* regionMap = nullptr;
  std::vector<cSuperpositionEntity> entities;
  std::vector<RegionLayer> layers;
  ActiveDomain domain;
  Matrix2D output;
  int outputIndex = 0;
  std::string outputGridFile;
  int writeCode = 0;
  std::string outputTable;
  int statCode = 0;
  std::unique_ptr<zonalstatistic> statistics;
  std::shared_ptr<const ZoneCells> zoneCells;  // of the statistics
  ModelDate date;
};

class RegionalSuperposition : public teilmodellklasse {
 public:
  // The regions of "regression_regions": their number, the highest code and
  // the code-to-region map (none: no regions). A failure is a thrown integer.
  RegionalSuperposition(const SubmodelSettings& settings, int regionCount, int highestRegionCode,
                        const std::vector<int>* regionMap);
  ~RegionalSuperposition() override;

  // Keeps the date and superposes every instance; no progress line.
  void RunTimeStep(const ModelDate& date) override;
  virtual void WriteSuperpositionResults();
  virtual void FlushStatistics();
  void ReleaseModule() override;

  const std::vector<std::unique_ptr<cSuperposition>>& Instances() const { return instances; }

 private:
  friend class cSuperposition;

  void ReadNumberOfEntities();
  std::string ReadBlock(int number);

  int regionCount = 0;
  const std::vector<int>* regionMap = nullptr;
  std::vector<int> outputList;
  int numberOfInstances = 0;
  std::vector<std::unique_ptr<cSuperposition>> instances;
};

}  // namespace zentrova
