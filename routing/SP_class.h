// A reservoir: the part "SP" of a routing description, at the outlet of its
// routing element. Every routing step it takes the element's outflow as
// its inflow, stores it and releases water by its operating rule (section
// "[abstraction_rule_reservoir_N]"); abstractions of the mode
// "intern_with_rule_from_reservoir" take their water from it within the
// release sub-steps.
//
// The part reads, after "SP" and the reservoir number n, its own keys (each
// between its "SP n" and the next "SP"):
//   file = NAME      balance file, in the output directory unless it
//                    begins with "/" or "~"
//   V0 = v           initial volume [m3]
//   C0 = c1 .. c9    initial concentrations of up to nine substances
//   dTmin = s        length of a release sub-step [s] (default 60)
//
// Balance file (tab-separated): three header lines, then one row per
// routing step: date, level W [m], lake area A [m2], volume V [m3] and the
// terms Qin, Qout, Irrig, QGW, ETR, PREC, dV, Abstr, Err of the step, each
// as a volume [m3], a depth over the lake area [mm] and a mean flow [m3/s].
//
// With lakes on (a lake flag other than 0) the reservoir is a lake
// (routing/lake.h): each step starts from the water the other submodels left
// on its cells, and ends by spreading the new volume over them again. The
// balance then holds the lake's level, its wet area and the exchange with
// its cells (QGW, ETR, PREC), and Err is the change of volume that the
// fluxes do not explain.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/tracer_info.h"
#include "routing/lake.h"
#include "routing/operating_rule.h"
#include "routing/row_buffer.h"

namespace zentrova {

class ControlFileStream;
class DiagLog;
class GridMemory;
struct RoutingFlows;
struct RowRange;
struct ZoneTable;

// An abstraction that takes its water from the reservoir of its element
// ("intern_with_rule_from_reservoir"), within the reservoir's sub-steps.
class ReservoirAbstraction {
 public:
  virtual ~ReservoirAbstraction() = default;
  // What the abstraction's rule asks for [m3/s] at the reservoir volume v
  // [m3] on the date; the reservoir cuts it to the water it holds. flows
  // is null for the initial release at start-up.
  virtual double ReservoirRuleAbstraction(const RoutingFlows* flows, const ModelDate& date, double volume) = 0;
  // The amount of the step [m3/s], set by the reservoir after its sub-steps.
  virtual void SetReservoirAmount(double amount) = 0;
  virtual double GetReservoirAmount() const = 0;
};

// What the routing element hands every reservoir before it is parsed.
struct ReservoirContext {
  DiagLog* log = nullptr;
  const tracer_info* tracers = nullptr;  // rows 1..m
  int tracerCount = 0;  // m
  int subbasinCode = 0;  // TG code of the element
  int elementNumber = 0;  // routing description, for messages
  GridMemory* grids = nullptr;
  const ZoneTable* zones = nullptr;
  const std::vector<RowRange>* rowRanges = nullptr;
  double cellSize = 0.0;
  double nodata = -9999.0;
  int ncols = 0;
  int nrows = 0;
  int lakeFlag = 0;  // the flow control parameter of "[lake_model]"
  const LakeGrids* lakeGrids = nullptr;  // lakes on: the grids of the lakes
  std::string inputDirectory;
  std::string outputDirectory;
};

class SP_class final {
 public:
  static constexpr double kDefaultSubStep = 60.0;      // dTmin [s]
  static constexpr int kInitialConcentrations = 9;     // values after "C0"
  static constexpr std::size_t kBalanceBufferBytes = 2097152;
  static constexpr int kBalanceTerms = 9;              // Qin .. Err
  static constexpr int kBalanceValues = 3 + 3 * kBalanceTerms;  // W, A, V and every term in three units

  // The balance terms, in the order of the balance file.
  enum Term { Qin, Qout, Irrig, QGW, ETR, PREC, dV, Abstr, Err };
  enum Unit { CubicMetres, Millimetres, CubicMetresPerSecond };

  SP_class() = default;
  SP_class(const SP_class&) = delete;
  SP_class& operator=(const SP_class&) = delete;

  // Name: directory + name unless the name begins with "/" or "~".
  virtual void PrefixDirectory(const std::string& directory, std::string& fileName) const;
  // Appends the buffered rows to the balance file (flag above 0); a file
  // that cannot be opened is fatal (65).
  virtual void FlushBalanceBuffer(int flag);
  // Buffers one row of the step's balance; a full buffer is flushed first.
  virtual void BufferBalanceRow(const ModelDate& date);
  // The keys of the part, read from the description text between begin
  // (behind "SP n") and end (the next part keyword of the description). A
  // missing "file", "V0" or "C0" is fatal (35), and so is a "dTmin" not
  // above 0.
  virtual void ReadReservoirParams(int number, const std::string& description, std::size_t begin, std::size_t end);
  // Reads the section "[abstraction_rule_reservoir_n]" (34 when missing).
  virtual void ReadReservoirRule(ControlFileStream& controlFile);
  // Positions the control file on the line after the section's head line.
  virtual void SeekControlSection(ControlFileStream& controlFile, const std::string& section) const;
  // Stores the context and zeroes the volume vectors.
  virtual void InitReservoir(const ReservoirContext& context);
  // Lakes on: finds the lake's cells and builds its waterlevel-volume table
  // (routing/lake.h); nothing for a plain reservoir.
  virtual void BuildLakeLevelVolumeTable();
  // The lake level [m a.s.l.] of volume v [m3]; 0 for a plain reservoir.
  virtual double LevelFromVolume(double v) const;
  // The volume [m3] of lake level x [m a.s.l.]; 0 for a plain reservoir.
  virtual double VolumeFromLevel(double x) const;
  // G[0] = the water on the lake's cells [m3], G[1..m] its concentrations.
  virtual void SumLakeStorage(std::vector<double>& sums) const;
  // The mean release of the step [m3/s] by the operating rule, in sub-steps
  // of dTmin seconds starting from the volume V[0] with the inflow qin
  // [m3/s]; sets the amount of every abstraction from the reservoir. dt in
  // minutes. A sub-step releases no less than nothing and no more than the
  // water held, whatever the table asks for.
  virtual double RuleRelease(const RoutingFlows* flows, std::span<ReservoirAbstraction* const> abstractions,
                             const ModelDate& date, double qin, double dt);
  // Spreads volume v [m3] over the lake's cells as one flat surface, with
  // the reservoir's concentrations; nothing for a plain reservoir.
  virtual void SetLakeLevel(double v);
  // The start volume of a lake from the level of its first wet cell.
  virtual void InitLakeVolume();
  // Creates the balance file with its three header lines (37 when it
  // cannot be created).
  virtual void OpenBalanceFile();
  // One routing step: inflow[0] the inflow [m3/s] (inflow[1..m] its
  // concentrations), dt [min], the withdrawal and abstraction volumes of
  // the step [m3]. Leaves the release, the volume and the balance terms.
  virtual void ReservoirTimeStep(const RoutingFlows* flows, std::span<const double> inflow,
                                 std::span<ReservoirAbstraction* const> abstractions, double dt, double withdrawal,
                                 double abstraction, const ModelDate& date);
  // (a |x| + b |y|) / (|x| + |y|); 0 when both volumes are 0.
  virtual double MixConcentrationsAbs(double a, double b, double x, double y) const;

  ~SP_class() = default;

  int GetNumber() const { return number; }
  bool IsLake() const { return lake != nullptr; }
  double GetVolume() const { return V[0]; }
  // The water the reservoir holds as its step begins [m3]: for a lake the
  // water on its cells, which the other submodels changed since its last
  // step.
  double AvailableVolume() const;
  // Volume and concentrations (V[0] [m3], V[1..m]).
  const std::vector<double>& GetState() const { return V; }
  std::vector<double>& MutableState() { return V; }
  double GetRelease() const { return releaseRate; }
  void SetRelease(double release) { releaseRate = release; }
  double GetSubStep() const { return dTmin; }
  const std::string& GetBalanceFileName() const { return balanceFileName; }
  double BalanceTerm(Term term, Unit unit) const { return terms[static_cast<std::size_t>(3 * term + unit)]; }
  const OperatingRule& GetRule() const { return rule; }
  // "reservoir n (routing description e, subbasin c)".
  std::string Describe() const;

 private:
  [[noreturn]] void Fail(int code, const std::string& message) const;
  // The release rate of the rule at volume v: the table of the period, or
  // of the period before when the weight of the day gives it none.
  double TableRelease(double volume) const;
  // The position behind the next "=" after the key within the part, or
  // npos when the part does not hold the key.
  std::size_t FindKey(const std::string& key) const;
  double ReadNumberAt(std::size_t& position, const std::string& key) const;
  void FillBalanceTerms(double seconds, double area);

  // identity
  int number = 0;  // n: the integer after "SP"; also the lake code
  ReservoirContext context;

  // state
  std::vector<double> V;  // V[0] volume [m3], V[1..m] concentrations
  std::vector<double> P;  // V at the start of the step (lakes)
  std::vector<double> G;  // volume and concentrations of the ponding grid (lakes)
  double releaseRate = 0.0;  // Qr of the last step [m3/s]
  ModelDate date;            // of the current step

  // parameters
  std::string balanceFileName;
  double dTmin = kDefaultSubStep;

  // rule and the day's choice of its period
  OperatingRule rule;
  int period = 1;
  int tablePeriod = 1;  // the period whose table applies on the day
  bool ruleActive = false;
  bool warnedSubStep = false;

  // balance of the step: every term in three units
  std::array<double, 3 * kBalanceTerms> terms{};
  double lakeArea = 0.0;  // A [m2]; 0 for a plain reservoir

  // lakes on: the lake's cells and table
  std::unique_ptr<Lake> lake;
  // The start of a lake's step: fluxes, the water of the cells as one
  // surface, the wet area; P takes V, V the water of the cells.
  void TakeLakeWater(double seconds);

  // the part of the description holding the keys: [partBegin, partEnd)
  const std::string* part = nullptr;
  std::size_t partBegin = 0;
  std::size_t partEnd = 0;

  // balance buffer: rows of the date, the balance values and m
  // concentrations
  RowBuffer balanceRows;
};

}  // namespace zentrova
