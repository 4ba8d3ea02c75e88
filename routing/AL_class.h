// An abstraction: the part "AL" of a routing description, water taken out
// of the outflow of its routing element in every step.
//
// The part is "AL n = MODE ..." (its text runs up to the next part keyword
// of the description); n is the abstraction's number. Modes:
//   intern QMIN FRACTION QMAX UNIT        the water goes to the internal
//                                         inflow "ZL n = intern" of another
//                                         routing description
//   extern FILE QMIN FRACTION QMAX UNIT   out of the basin, written to FILE
//   from_file input_file = IN col = C out = FILE
//                                         out of the basin: value column C
//                                         (0 = the first column after the
//                                         four date columns) of the table IN
//                                         [m3/s], written to FILE
//   intern_with_rule                      to "ZL n", by the rule table of
//                                         the element's discharge
//   extern_with_rule FILE                 out of the basin, by the rule table
//                                         of the element's discharge
//   intern_with_rule_from_reservoir       to "ZL n", from the element's
//                                         reservoir by the rule table of its
//                                         volume, within its sub-steps
// QMIN and QMAX are mm per step, or m3/s when UNIT holds "m^3/s", "m3/s" or
// "m3s". A fixed abstraction keeps at least QMIN in the channel, takes the
// FRACTION of the flow above it and at most QMAX. The rules are the
// sections "[abstraction_rule_abstraction_n]" (operating_rule.h), keyed by
// discharge [m3/s] or by reservoir volume [m3], with a target capacity
// "TargetCap" [m3/s]: the largest flow an internal abstraction lets the
// receiving subbasin carry.
//
// Every abstraction takes at least nothing and at most the water there is.
// FILE is written into the output directory unless it begins with "/" or
// "~": three header lines, then one row per step: date and the abstracted
// flow [m3/s], tab-separated.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/ModelDate.h"
#include "core/TableFileBuffer.h"
#include "routing/SP_class.h"
#include "routing/operating_rule.h"
#include "routing/row_buffer.h"

namespace zentrova {

class ControlFileStream;
class DiagLog;
struct RoutingFlows;

enum class AbstractionMode : int {
  None = 0,
  Intern = 3,
  Extern = 4,
  FromFile = 5,
  InternWithRule = 6,
  ExternWithRule = 7,
  InternFromReservoir = 8,
};

// What the routing element hands every abstraction before it is parsed.
struct AbstractionContext {
  DiagLog* log = nullptr;
  int tracerCount = 0;    // m
  int subbasinCode = 0;   // TG code of the element
  int elementNumber = 0;  // routing description, for messages
  std::string inputDirectory;
  std::string outputDirectory;
  double area = 0.0;     // A [km2] of the element
  double divisor = 1.0;  // f: the element's discharges are mm per step over A / f
  double dt = 60.0;      // minutes
};

class AL_class final : public ReservoirAbstraction {
 public:
  static constexpr std::size_t kOutputBufferBytes = 2097152;

  AL_class() = default;
  AL_class(const AL_class&) = delete;
  AL_class& operator=(const AL_class&) = delete;
  ~AL_class() override = default;

  // Name: directory + name unless the name begins with "/" or "~".
  virtual void PrefixDirectory(const std::string& directory, std::string& fileName) const;
  // Appends the buffered rows to the output file (flag above 0); a file
  // that cannot be opened is fatal (65).
  virtual void FlushAbstractionBuffer(int flag);
  // Buffers one row (flow [m3/s], then m concentrations) of an abstraction
  // that writes a file; a full buffer is flushed first.
  virtual void BufferAbstractionRow(const ModelDate& date, std::span<const double> values);
  // The mode and parameters of the part, read from the description text
  // between begin (behind "AL n") and end (the next part keyword); opens
  // the input table on the start date and creates the output file.
  virtual void ReadAbstractionParams(int number, const std::string& description, std::size_t begin, std::size_t end,
                                     const ModelDate& start);
  // Reads "[abstraction_rule_abstraction_n]" for the rule modes (34 when
  // missing); nothing for the others.
  virtual void ReadAbstractionRule(ControlFileStream& controlFile);
  virtual void SeekControlSection(ControlFileStream& controlFile, const std::string& section) const;
  virtual void InitAbstraction(const AbstractionContext& context);
  // The amount of the step [mm per step over A / f] out of the available
  // flow [mm per step], of which sum is already taken by the abstractions
  // before this one; adds the amount to sum. Not for the mode from the
  // reservoir.
  virtual double AbstractionTimeStep(const RoutingFlows* flows, double& sum, double available, const ModelDate& date);
  // The receiving subbasin of an internal abstraction: its flow index and
  // reference area (numerator and divisor [km2]), and the flow index and
  // catchment area [km2] of the receiving inflow's channel.
  virtual void ConnectInternalInflow(int receivingColumn, int ownColumn, double receivingArea,
                                     double receivingDivisor, double ownArea);
  // The rule's amount [mm per step over A / f] at the element's discharge
  // [m3/s], cut by the target capacity of the receiving subbasin.
  virtual double RuleAbstraction(const RoutingFlows* flows, const ModelDate& date, double discharge);
  // The rule's amount [m3/s] at the reservoir volume [m3] on the date, cut
  // by the target capacity of the receiving subbasin.
  double ReservoirRuleAbstraction(const RoutingFlows* flows, const ModelDate& date, double volume) override;
  void SetReservoirAmount(double amount) override { reservoirAmount = amount; }
  double GetReservoirAmount() const override { return reservoirAmount; }

  // m3/s and mm per step over area [km2] for dt [min].
  static double FlowToMM(double flow, double area, double dt);
  static double MMToFlow(double mm, double area, double dt);

  // The area check of the element gave it another area A [km2]: the limits
  // keep their flow.
  void AdjustArea(double area);

  int GetNumber() const { return number; }
  AbstractionMode GetMode() const { return mode; }
  // Modes whose water goes to an internal inflow.
  bool IsInternal() const;
  bool IsConnected() const { return receivingColumn > 0; }
  bool WritesFile() const;
  // Limits [mm per step over A / f] and fraction of the fixed modes.
  double GetQmin() const { return qmin; }
  double GetQmax() const { return qmax; }
  double GetFraction() const { return fraction; }
  const std::string& GetOutputFileName() const { return outputFileName; }
  // "abstraction n (routing description e, subbasin c)".
  std::string Describe() const;
  // "(routing description e, subbasin c)".
  std::string Where() const;

 private:
  [[noreturn]] void Fail(int code, const std::string& message) const;
  void Warn(const std::string& message) const;
  // The next blank-delimited word of the part from position, cut at its
  // first ")"; fatal when the part holds none.
  std::string WordAt(std::size_t& position, const std::string& what) const;
  double NumberAt(std::size_t& position, const std::string& what) const;
  // The position behind the next "=" from position within the part.
  std::size_t BehindEquals(std::size_t position, const std::string& what) const;
  void ReadLimits(std::size_t& position);
  void ReadFileParams(std::size_t& position);
  void OpenInputTable(const ModelDate& start);
  // A table that cannot be read is fatal (39), naming its data row.
  void CheckTableReadable() const;
  void CreateOutputFile();
  void WarnAboutRuleLines() const;
  // The amount of the table row of the step [mm per step].
  double TableAbstraction(const ModelDate& date);
  // Keeps the step's date and returns its period of the rule.
  int RulePeriod(const ModelDate& date);

  // identity
  int number = 0;
  AbstractionMode mode = AbstractionMode::None;
  AbstractionContext context;
  double referenceArea = 0.0;  // A / f [km2]

  // the part of the description being read: [partBegin, partEnd)
  const std::string* part = nullptr;
  std::size_t partBegin = 0;
  std::size_t partEnd = 0;

  // fixed modes [mm per step over A / f]
  double qmin = 0.0;
  double qmax = 0.0;
  double fraction = 0.0;

  // table mode
  std::string inputFileName;
  int column = 0;
  TableFileBuffer table;
  bool warnedNegative = false;

  // output file and its buffer of rows (date fields, flow, concentrations)
  std::string outputFileName;
  RowBuffer outputRows;

  // internal connection
  int receivingColumn = -1;
  double receivingArea = -1.0;
  double receivingDivisor = 1.0;
  int ownColumn = 0;
  double ownArea = 0.0;

  ModelDate date;  // of the current step

  // rule modes
  OperatingRule rule;
  double reservoirAmount = 0.0;  // m3/s of the step, from the reservoir
};

}  // namespace zentrova
