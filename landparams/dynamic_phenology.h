// One day of the temperature-driven phenology of a land use in one cell and
// land-use layer: forcing units of the daily mean temperature are summed
// until they exceed a threshold, which for DynamicPhenology_2 and _4 follows
// the chilling of the dormancy before; DynamicPhenology_3 moves every sample
// day by its own forcing threshold, and DynamicPhenology_4 also finds the
// start of leaf fall from a cold spell.
//
// Days are days of the year (1 on 1 January), temperatures daily means in
// degrees C.
#pragma once

namespace zentrova {

class landuse_class;

// Forcing rate of the temperature t above the base temperature tb (forcing
// units per day): the sigmoid 28.4 / (1 + exp(-0.185 (t - tb - 18.4))) of
// Haenninen (1990, Acta For. Fenn. 213), after Sarvas (1972); 0 unless t > tb.
double SigmoidForcingUnit(double t, double tb);

// Degree days of t above tb (K d); 0 unless t > tb.
double DegreeDayForcingUnit(double t, double tb);

// Chilling rate of the triangular form of Haenninen (1990): 0 at or below
// lower and at or above upper, rising linearly to 1 at optimum and falling
// linearly beyond it.
double ChillingUnit(double t, double lower, double optimum, double upper);

// The current stage of a cell among its stage days L[1..m]: the first whose
// day is today or later or not positive (not yet determined), else the last
// one before a level that holds nodata, or m.
int PhenologicalStage(const double* stageDays, int sampleDayCount, int julianDay, double nodata);

// The phenology state of one cell and land-use layer; the pointers address
// the cells of its grids and stacks.
struct PhenologyCell {
  double* forcingSum = nullptr;        // "SumOfForcingUnits"
  double* start = nullptr;             // "Pheno_start": this season's start day, -1 while not found
  double* chillingSum = nullptr;       // "SumOfChillingUnits"
  double* forcingThreshold = nullptr;  // "FStar_ForcingThreshold"
  double* stageDays = nullptr;         // "MultipleStartTimes" levels 0..m; none without these stacks
  double* leafFallStart = nullptr;     // "StartDayOfLeaveFall", shared by the layers of the cell
  double* coldDays = nullptr;          // level 0 of "TemperatureMOVAVG7", shared by the layers
  double temperature = 0.0;            // the daily mean of the day that ends
  double movingMean = 0.0;             // the mean of the last (up to) seven daily means
};

// Advances the cell by the day julianDay after the land use's method; a row
// of DynamicPhenology_2 or _4 still in its first season (PhenoStartLimited)
// takes the way of DynamicPhenology_1. Rows of other methods change nothing.
void AdvancePhenology(const landuse_class& row, int julianDay, PhenologyCell& cell, double nodata);

}  // namespace zentrova
