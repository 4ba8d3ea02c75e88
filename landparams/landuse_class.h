// One row of the land-use table ("[landuse_table]"): the vegetation
// parameters of one land use on its sample days of the year, its scalars and
// the parameters of its dynamic phenology, with the operations that give a
// parameter of one cell for one day.
//
// Every array over the sample days is 1-based: element i (1..n, n =
// SampleDayCount) belongs to sample day i and element 0 is a copy of element
// n, so that the interval before the first sample day starts at the last
// sample day of the year before. JulDays element 0 is element n minus 366.
// One-line rows keep rsc, rs_interception and rs_evaporation as 14 monthly
// values instead: 1..12 January..December, 0 December, 13 January.
//
// Days are days of the year (1 on 1 January, up to 366). The per-day
// operations only read the row and the phenology grids it refers to; they
// keep their working values on the stack, allocate nothing and take no
// lock, so that several threads may evaluate one row at once.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ModelDate.h"
#include "core/matrix.h"

namespace zentrova {

class DiagLog;
class RowEntries;
class landuse_class;

// Where a day lies among the sample days of a row for one cell and layer:
// between sample days index - 1 and index. It is the same for every
// parameter of the row, whose value is then either the value of sample day
// index - 1 or the interpolation at x between (x0, that value) and (x1, the
// value of sample day index).
struct SampleInterval {
  int index = 1;
  bool onCellDays = false;      // the cell's own stage days ("MultipleStartTimes")
  int abscissa = 0;             // shared days: the day, 366 earlier after the last sample day
  int rightDay = 0;             // shared days: the effective day of sample day index
  double leftStageDay = 0.0;    // cell days: the stage day index - 1
  bool holdsLeftValue = false;  // the value of sample day index - 1 holds
  double x0 = 0.0;
  double x1 = 0.0;
  double x = 0.0;
};

// One cell, land-use layer and day for which a row gives several
// parameters: the first of them moves the sample days and finds the
// interval of the day, the others reuse it. Set it anew for every cell and
// layer; only its construction allocates (for rows of up to
// maxSampleDayCount sample days; a longer row makes it grow once).
class CellDay {
 public:
  explicit CellDay(int maxSampleDayCount = 0)
      : effectiveDays_(static_cast<std::size_t>(maxSampleDayCount > 0 ? maxSampleDayCount : 0) + 1) {}
  // julianDay is the date's day of the year (landuse_class::DateToJulianDay);
  // altitude in m.
  void Set(const ModelDate& date, int julianDay, int layer, int row, int col, double altitude) {
    date_ = date;
    julianDay_ = julianDay;
    layer_ = layer;
    row_ = row;
    col_ = col;
    altitude_ = altitude;
    locatedFor_ = nullptr;
  }

 private:
  friend class landuse_class;
  ModelDate date_;
  int julianDay_ = 0;
  int layer_ = 0;
  int row_ = 0;
  int col_ = 0;
  double altitude_ = 0.0;
  const landuse_class* locatedFor_ = nullptr;  // the row whose interval is kept
  SampleInterval interval_;
  std::vector<int> effectiveDays_;
};

enum class LanduseMethod : int {
  None = 0,               // entry 0 of the table, or a row not read yet
  OneLine = 1,            // one-line row: four sample days, monthly resistances
  VariableDayCount = 2,   // braced row with any number of sample days
  DynamicPhenology_1 = 3,
  DynamicPhenology_2 = 4,
  DynamicPhenology_3 = 5,  // every sample day moved by its own forcing threshold
  DynamicPhenology_4 = 6,
};

class landuse_class {
 public:
  // Bits of InternalParameterMask: the parameter grid is computed from the
  // row (bit set) or kept as read from a file (bit clear).
  static constexpr int kRoughnessLengthBit = 128;
  static constexpr int kRootDepthBit = 64;
  static constexpr int kVegetationCoverageBit = 32;
  static constexpr int kLeafAreaIndexBit = 16;
  static constexpr int kIntercepResistanceBit = 8;
  static constexpr int kCanopyResistanceBit = 4;
  static constexpr int kEvaporationResistanceBit = 2;
  static constexpr int kAlbedoBit = 1;
  // Altitude (m) at which the sample days hold as configured.
  static constexpr double kReferenceAltitude = 400.0;

  landuse_class() = default;
  explicit landuse_class(int code) : Code(code) {}

  int GetCode() const { return Code; }
  void SetCode(int code) { Code = code; }
  const std::string& GetName() const { return Name; }
  double GetIntercepCap() const { return IntercepCap; }
  int GetMethod() const { return static_cast<int>(Method); }
  int GetSampleDayCount() const { return SampleDayCount; }
  double GetRootDist() const { return RootDist; }
  double GetHReduDry() const { return HReduDry; }
  double GetTReduWet() const { return TReduWet; }
  double GetLimitReduWet() const { return LimitReduWet; }
  double GetStressFactorDynPhen() const { return StressFactorDynPhen; }
  int GetStartVegetationPeriodForBalance() const { return StartVegetationPeriodForBalance; }
  int GetStopVegetationPeriodForBalance() const { return StopVegetationPeriodForBalance; }
  int GetJDVegetationResetForBalance() const { return JDVegetationResetForBalance; }
  int GetJDVegetationWriteForBalance() const { return JDVegetationWriteForBalance; }
  int GetTStartIndex() const { return TStartIndex; }
  int GetPhenoStartLimit() const { return PhenoStartLimit; }
  bool GetPhenoStartLimited() const { return PhenoStartLimited; }
  double GetFStar() const { return FStar; }
  int GetDP1_t1_dorm() const { return DP1_t1_dorm; }
  double GetDP1_T_Bf() const { return DP1_T_Bf; }
  int GetJDReset_TStart() const { return JDReset_TStart; }
  int GetMaxStartJDforDP1() const { return maxStartJDforDP1; }
  int GetDP2_t0_dorm() const { return DP2_t0_dorm; }
  int GetDP2_t1_dorm() const { return DP2_t1_dorm; }
  double GetDP2_T_Bf() const { return DP2_T_Bf; }
  double GetDP2_T_Bc() const { return DP2_T_Bc; }
  double GetDP2_Par_a() const { return DP2_Par_a; }
  double GetDP2_Par_b() const { return DP2_Par_b; }
  double GetDP2_Offset_1() const { return DP2_Offset_1; }
  double GetDP2_Offset_2() const { return DP2_Offset_2; }
  int GetDP4_t0_dorm() const { return DP4_t0_dorm; }
  int GetDP4_t1_dorm() const { return DP4_t1_dorm; }
  double GetDP4_T0() const { return DP4_T0; }
  double GetDP4_T1() const { return DP4_T1; }
  double GetDP4_Par_a() const { return DP4_Par_a; }
  double GetDP4_Par_b() const { return DP4_Par_b; }
  double GetDP4_T_xylstop() const { return DP4_T_xylstop; }
  int GetDP4_t_xs1() const { return DP4_t_xs1; }
  int GetDP4_SPSLF() const { return DP4_SPSLF; }
  int GetInternalParameterMask() const { return InternalParameterMask; }
  int GetSR_cultivation() const { return SR_cultivation; }
  double GetSR_CropDistX() const { return SR_CropDistX; }
  double GetSR_CropDistY() const { return SR_CropDistY; }
  double GetSR_K_ST() const { return SR_K_ST; }
  double GetSR_C_WR() const { return SR_C_WR; }

  void SetJDVegetationResetForBalance(int day) { JDVegetationResetForBalance = day; }
  void SetJDVegetationWriteForBalance(int day) { JDVegetationWriteForBalance = day; }
  void SetPhenoStartLimit(int limit) { PhenoStartLimit = limit; }
  void SetPhenoStartLimited(bool limited) { PhenoStartLimited = limited; }
  void SetInternalParameterMask(int mask) { InternalParameterMask = mask; }
  // Per land-use layer (index = layer, element 0 unused) the grids of the
  // dynamic phenology; the lists belong to the settings object.
  void SetFStarGrids(const std::vector<Matrix2D*>* grids) { FStarGrids = grids; }
  void SetSumOfForcingUnitsGrids(const std::vector<Matrix2D*>* grids) { SumOfForcingUnitsGrids = grids; }
  void SetPhenoStartGrids(const std::vector<Matrix2D*>* grids) { PhenoStartGrids = grids; }
  void SetMultipleStartTimes(const std::vector<Matrix3D*>* stacks, int levelCount) {
    MultipleStartTimesStacks = stacks;
    StartTimesLevelCount = levelCount;
  }

  std::string GetUseInternalParameters() const { return useInternalParameters; }
  int TestInternalParameter(int bits) const { return InternalParameterMask & bits; }
  const std::vector<int>& GetJulDays() const { return JulDays; }
  const std::vector<double>& GetAltDeps() const { return AltDep; }
  const std::vector<double>& GetForcingThresholds() const { return ForcingThreshold; }
  // Element i for 0 <= i <= n; otherwise -1 (JulDays, thresholds) or 0 (AltDep).
  int GetJulDay(int i) const;
  double GetAltDep(int i) const;
  // Element i of ForcingThreshold in a DynamicPhenology_3 row, else -1.
  double GetForcingThresholdInRange(int i) const;
  double GetForcingThreshold(int i) const { return GetForcingThresholdInRange(i); }
  void GetSR_rough_coeff1(double& c1, double& c2, double& c3) const;
  void GetSR_rough_coeff2(double& c1, double& c2, double& c3) const;
  void GetSoilTillage(int& count, const std::vector<int>*& days) const;

  // ---- per-day operations (the by-date forms take day, month, year) ----

  // Day of the year of a date (Gregorian); outside 0..366 ends the run (150).
  int DateToJulianDay(DiagLog& log, long day, long month, long year) const;
  // Rows of DynamicPhenology_1, _2 and _4: marks the phenological start as
  // limited and, once the date lies after maxStartJDforDP1, sets its limit.
  void LimitPhenoStart(DiagLog& log, long day, long month, long year);
  // The sample days moved by the cell's altitude or its phenological start
  // (startDay, -1 while unknown) into eff[0..n]; a day outside -1..366 ends
  // the run (152).
  void ShiftSampleDays(DiagLog& log, int startDay, double altitude, std::span<int> eff) const;
  // The first sample day i (1..n) that the altitude correction alone moves
  // outside -1..366, with the day it moves to; 0 when there is none.
  int FirstDayMovedOutOfTheYear(double altitude, double& movedDay) const;
  // First i in 1..n whose effective day is not before julianDay or is
  // negative; n + 1 when there is none.
  int FindSampleInterval(DiagLog& log, int julianDay, int startDay, double altitude) const;

  double GetSurfaceCanopyResistance(DiagLog& log, long day, long month, long year, int layer, double altitude,
                                    int row, int col) const;
  double GetSurfaceIntercepResistance(DiagLog& log, long day, long month, long year, int layer,
                                      double altitude, int row, int col) const;
  double GetSurfaceEvaporationResistance(DiagLog& log, long day, long month, long year, int layer,
                                         double altitude, int row, int col) const;
  double GetAlbedo(DiagLog& log, long day, long month, long year, int layer, double altitude, int row,
                   int col) const;
  // Day of the year on which the vegetation period of the cell begins, -1 on
  // other days, 0 when the row defines no period.
  double GetVegetationStart(DiagLog& log, long day, long month, long year, int layer, double altitude,
                            int row, int col) const;

  double GetRoughnessLengthJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  double GetLeafAreaIndexJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  double GetVegetationCoverageJD(DiagLog& log, int julianDay, int layer, int row, int col,
                                 double altitude) const;
  // As the others; a failure adds an entry with the cell, layer and day.
  double GetRootDepthJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  double GetAlbedoJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  double GetVegetationStartJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  // Day of the year on which the vegetation period of the cell ends, -1 on
  // other days, 0 when the row defines no period.
  double GetVegetationStopJD(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;

  // The same operations for one cell day: the parameters of one cell, layer
  // and day share one shift of the sample days and one interval search.
  double GetRootDepthJD(DiagLog& log, CellDay& cell) const;
  double GetLeafAreaIndexJD(DiagLog& log, CellDay& cell) const;
  double GetVegetationCoverageJD(DiagLog& log, CellDay& cell) const;
  double GetRoughnessLengthJD(DiagLog& log, CellDay& cell) const;
  double GetAlbedoJD(DiagLog& log, CellDay& cell) const;
  double GetSurfaceCanopyResistance(DiagLog& log, CellDay& cell) const;
  double GetSurfaceIntercepResistance(DiagLog& log, CellDay& cell) const;
  double GetSurfaceEvaporationResistance(DiagLog& log, CellDay& cell) const;
  double GetVegetationStartJD(DiagLog& log, CellDay& cell) const;
  double GetVegetationStopJD(DiagLog& log, CellDay& cell) const;

 private:
  friend void ParseLanduseRowMethod1(landuse_class& row, DiagLog& log, const std::string& line);
  friend void ParseLanduseRow(landuse_class& row, DiagLog& log, const std::string& rowText,
                              std::string_view methodWord);

  // Parts of a braced row, in the order in which they are read.
  void ReadBracedScalars(const RowEntries& entries);
  void ReadJulDays(DiagLog& log, const RowEntries& entries);
  void ReadDynamicPhenology(DiagLog& log, const RowEntries& entries);
  void ReadSampleDayValues(const RowEntries& entries);
  void ReadSoilTillage(const RowEntries& entries);
  void ReadSoilCultivation(DiagLog& log, const RowEntries& entries);

  bool HasPhenologyStart() const;  // DynamicPhenology_1, _2 or _4
  bool UsesCellSampleDays(int layer) const;
  int StartDayOfCell(int layer, int row, int col) const;
  // Effective sample day i (1..n), checked to lie in -1..366.
  int EffectiveSampleDay(DiagLog& log, int i, int startDay, double altitude) const;
  // Sample day i moved by the altitude.
  double AltitudeCorrectedDay(int i, double altitude) const;
  // First i in 1..n with dayOf(i) not before julianDay or negative, n + 1
  // when there is none; dayOf is asked for every sample day.
  template <class DayOf>
  int FirstIntervalOf(const DayOf& dayOf, int julianDay) const;
  // The interval of a day on the shared sample days dayOf(1..n), into s.
  template <class DayOf>
  void LocateOnSharedDays(const DayOf& dayOf, int julianDay, SampleInterval& s) const;
  // First i with d < q[i] (q: the cell's stage days), or the last stage.
  int CellInterval(const double* q, double d) const;
  const double* CellStageDays(int layer, int row, int col) const;
  void LocateOnCellDays(int julianDay, int layer, int row, int col, SampleInterval& s) const;
  SampleInterval Locate(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  const SampleInterval& Locate(DiagLog& log, CellDay& cell) const;
  // The row holds the values of sample days 0..n of v.
  bool HasValues(const std::vector<double>& v) const;
  double ValueIn(const std::vector<double>& v, const SampleInterval& s) const;
  double VegetationStartIn(const SampleInterval& s, int julianDay) const;
  double VegetationStopIn(const SampleInterval& s, int julianDay) const;
  double ValueJD(const std::vector<double>& v, DiagLog& log, int julianDay, int layer, int row, int col,
                 double altitude) const;
  double ValueJD(const std::vector<double>& v, DiagLog& log, CellDay& cell) const;
  double ResistanceOn(const std::vector<double>& v, DiagLog& log, CellDay& cell) const;
  void LogRootDepthCell(DiagLog& log, int julianDay, int layer, int row, int col, double altitude) const;
  double MonthlyValue(const std::vector<double>& v, DiagLog& log, long day, long month, long year) const;
  double ResistanceByDate(const std::vector<double>& v, DiagLog& log, long day, long month, long year,
                          int layer, double altitude, int row, int col) const;

  // Identity and sample days.
  std::string Name;
  int Code = 0;
  LanduseMethod Method = LanduseMethod::None;
  int SampleDayCount = 0;
  std::vector<int> JulDays;  // [0..n]; negative entries mark the phenological start
  int TStartIndex = 0;       // first negative JulDays entry (1..n-1), -1 none

  // Parameters per sample day [0..n] (monthly [0..13] for rsc, rs_interception
  // and rs_evaporation of one-line rows).
  std::vector<double> Albedo, rsc, rs_interception, rs_evaporation, LAI, Z0, VCF, RootDepth, AltDep;
  std::vector<double> ForcingThreshold;  // DynamicPhenology_3 only
  std::vector<double> SR_StemDiameter, SR_ResidCovrg, nFactor;

  double RootDist = 0.0;
  double HReduDry = 0.0;
  double TReduWet = 0.0;
  double LimitReduWet = 0.0;
  double IntercepCap = -1.0;  // negative: no capacity given
  double StressFactorDynPhen = 0.0;
  int StartVegetationPeriodForBalance = 0;  // sample-day index, 0: no period
  int StopVegetationPeriodForBalance = 1000;
  int JDVegetationResetForBalance = 1;
  int JDVegetationWriteForBalance = 0;
  std::string useInternalParameters = "11111111";
  int InternalParameterMask = 255;

  // Dynamic phenology.
  double FStar = 0.0;
  int DP1_t1_dorm = 0;
  double DP1_T_Bf = 0.0;
  int JDReset_TStart = 0;
  int maxStartJDforDP1 = 0;
  int DP2_t0_dorm = 0, DP2_t1_dorm = 0;
  double DP2_T_Bf = 0.0, DP2_T_Bc = 0.0, DP2_Par_a = 0.0, DP2_Par_b = 0.0;
  double DP2_Offset_1 = 0.0, DP2_Offset_2 = 0.0;
  int DP4_t0_dorm = 0, DP4_t1_dorm = 0;
  double DP4_T0 = 0.0, DP4_T1 = 0.0, DP4_Par_a = 0.0, DP4_Par_b = 0.0, DP4_T_xylstop = 0.0;
  int DP4_t_xs1 = 0, DP4_SPSLF = 0;
  int PhenoStartLimit = 0;
  bool PhenoStartLimited = false;

  // Phenology grids per land-use layer (not owned).
  const std::vector<Matrix2D*>* PhenoStartGrids = nullptr;
  const std::vector<Matrix2D*>* FStarGrids = nullptr;
  const std::vector<Matrix2D*>* SumOfForcingUnitsGrids = nullptr;
  const std::vector<Matrix3D*>* MultipleStartTimesStacks = nullptr;
  int StartTimesLevelCount = 0;

  // Soil cultivation and tillage (kept for their accessors).
  int SR_cultivation = 0;  // 1 conserving, 2 nonconserving, 3 other
  double SR_CropDistX = 0.0, SR_CropDistY = 0.0, SR_K_ST = 0.0, SR_C_WR = 0.0;
  std::vector<double> SR_rough_coeff1, SR_rough_coeff2;  // [0..3]
  std::vector<int> SoilTillage;                          // [0..m], element 0 = element m - 366
  int SoilTillageCount = 0;
};

}  // namespace zentrova
