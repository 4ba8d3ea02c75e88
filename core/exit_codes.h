// Exit codes of the program. A fatal condition logs a "FATAL: " entry and
// throws one of these integers, which becomes the process exit code (Linux
// keeps its low 8 bits).
#pragma once

namespace zentrova::exit_code {

inline constexpr int kMemory = 1;              // array allocation failed
inline constexpr int kUsage = 2;               // no control file given
inline constexpr int kZoneCode = 3;            // zone code outside 0..32767
inline constexpr int kTooManyZones = 4;        // more zones than allowed
inline constexpr int kModelLogFile = 5;        // "modell_0.log" cannot be opened
inline constexpr int kFlowTimesNodata = 6;     // a subbasin without flow travel time zones
inline constexpr int kAllNodata = 7;           // zone grid without active cell
inline constexpr int kSubbasinWithoutWeight = 8;  // soil model: a subbasin whose cells weigh 0
inline constexpr int kCouplingSettings = 10;   // malformed "[ExternalCoupling]"
inline constexpr int kSubbasinParameters = 10;  // "[soil_model]": bad code row or subbasin parameter
inline constexpr int kEvaporationCoefficients = 10;  // evapotranspiration: radiation, sunshine or amplitude settings
inline constexpr int kCloseControlFile = 11;   // control file cannot be closed
inline constexpr int kNoFreeGrid = 12;         // grid pool full
inline constexpr int kCouplingOpen = 14;       // control file not opened for "[ExternalCoupling]"
inline constexpr int kStatisticsOpen = 15;     // statistics file cannot be opened
inline constexpr int kStatisticsClose = 16;    // statistics file cannot be closed
inline constexpr int kControlFile = 17;        // error in the control file
inline constexpr int kWrite = 18;              // write error
inline constexpr int kRead = 19;               // read error
inline constexpr int kGridOpen = 21;           // grid or stack cannot be opened
inline constexpr int kGridRead = 22;           // grid or stack cannot be read
inline constexpr int kGridClose = 23;          // grid or stack not closed after reading
inline constexpr int kGridMeasures = 24;       // grid of another geometry
inline constexpr int kHoleTooBig = 25;         // nodata hole larger than the search
inline constexpr int kGridCreate = 26;         // grid or stack file cannot be created
inline constexpr int kGridCloseWritten = 27;   // written file cannot be closed
inline constexpr int kOpenControlFile = 28;    // control file cannot be opened
inline constexpr int kTableRow = 29;           // malformed row of the land-use or soil table
inline constexpr int kSoilLayerCount = 30;     // soil types of different layer counts
inline constexpr int kLanduseCode = 31;        // land-use grid code not in the land-use table
inline constexpr int kSoilCode = 32;           // soil-type grid code not in the soil table
inline constexpr int kGridMissing = 33;        // required grid not in the pool
inline constexpr int kInflowDate = 36;         // inflow table row of another date than the step
inline constexpr int kInflowOpen = 37;         // inflow table cannot be opened
inline constexpr int kRoutingDescriptions = 38;  // routing descriptions end early or disagree; inflow row or start not found
inline constexpr int kInflowEnd = 39;          // inflow table ends before the model period
inline constexpr int kDescriptionTooLong = 40;  // routing description line or text too long
inline constexpr int kRoutingZoneCode = 41;    // routing description names no zone of the zone grid
inline constexpr int kInflowCode = 42;         // inflow code or mode not admissible
inline constexpr int kNoRunoff = 43;           // routing on without subbasin runoff
inline constexpr int kEvaporationMethod = 44;  // HAMON, WENDLING or HAUDE with layers or steps under a day
inline constexpr int kMonthlyValues = 45;      // fewer than 12 monthly PEC or fh values
inline constexpr int kEvaporationInputs = 46;  // no radiation or sunshine, or no humidity input
inline constexpr int kInfiltrationWithoutSoil = 47;  // infiltration model on, soil model off
inline constexpr int kScenarioData = 48;       // climate scenario point table unreadable
inline constexpr int kStationFile = 49;        // station, regression or grid list file not opened or read
inline constexpr int kStationFileClose = 50;   // station, regression or grid list file not closed
inline constexpr int kStartDateMissing = 51;   // model start date not in a station, regression or grid list file
inline constexpr int kMeteoDate = 52;          // interpolator dates disagree within a step
inline constexpr int kInterpolationMethod = 53;  // interpolation method unknown or not available
inline constexpr int kAnisotropy = 54;         // anisotropy slope or ratio out of range
inline constexpr int kSubstanceSettings = 56;  // malformed substance line
inline constexpr int kTooManyTracers = 58;     // more than 9 substances
inline constexpr int kSameTracerName = 59;     // two substances with one name
inline constexpr int kFirstTravelTimeZoneEmpty = 61;  // first flow travel time zone of a subbasin without cells
inline constexpr int kMinToIntEnd = 63;        // time step shorter than min_to_int_end
inline constexpr int kStorageOpen = 64;        // storage content file cannot be opened for reading
inline constexpr int kPointOutputAppend = 65;  // special output file cannot be appended
inline constexpr int kCellSize = 66;           // cell sizes zero, negative or disagreeing with the cell areas
inline constexpr int kStationMesh = 70;        // stations do not form the mesh a method needs
inline constexpr int kStorageContent = 71;     // storage content file: section missing or not matching
inline constexpr int kStationFilesDiffer = 73;  // station files of one interpolator disagree
inline constexpr int kNoCellArea = 74;         // no "RelCellArea" grid
inline constexpr int kGlacierPermafrostSettings = 80;  // "[ice_firn]" or "[permafrost]": method or setting not admissible
inline constexpr int kBufferAllocation = 81;   // byte buffer allocation failed
inline constexpr int kSplineNodes = 82;        // two spline nodes at one abscissa
inline constexpr int kGlacierInTwoSubbasins = 84;  // cells of one glacier in two subbasins
inline constexpr int kOutputListOrder = 97;    // output list not strictly ascending
inline constexpr int kManualKill = 98;         // Ctrl-C menu choice 2
inline constexpr int kCancelled = 99;          // Ctrl-C menu choice 1 (run result)
inline constexpr int kOtherException = 103;    // any other exception in a constructor
inline constexpr int kSpecialOutput = 104;     // special output: missing key or any other exception
inline constexpr int kMultilayerRow = 110;     // malformed row of the multilayer land-use table
inline constexpr int kMultilayerLayerCount = 111;  // multilayer types of different layer counts
inline constexpr int kNoNumberOfEntities = 133;  // "[RegionalSuperposition]" without "NumberOfEntities"
inline constexpr int kSuperpositionRegions = 134;  // superposition region list of wrong length, order or code
inline constexpr int kSuperpositionWeights = 135;  // superposition weights of wrong count or not summing to 1
inline constexpr int kSuperpositionBlock = 136;    // superposition block without a key, "=", ";" or "}"
inline constexpr int kDayOfYear = 150;         // a date gives no day of year in 0..366
inline constexpr int kSampleDay = 152;         // a shifted sample day outside -1..366
inline constexpr int kResistanceMonth = 154;   // monthly resistances: month outside 1..12
inline constexpr int kTableFirstRow = 201;     // first data row of a table not collected
inline constexpr int kTablePosition = 202;     // position in a table file not determined
inline constexpr int kObservedTable = 203;     // observed-discharge table unreadable or out of date order
inline constexpr int kLakeInitMethod = 211;    // "[lake_model]": initialization method not 1 or 2
inline constexpr int kUnconnectedInflow = 302;  // internal inflow without an internal abstraction
inline constexpr int kMultilayerCode = 311;    // land-use grid code not in the multilayer table
inline constexpr int kLayerCode = 312;         // multilayer layer code not in the land-use table
inline constexpr int kDiagFile = 320;          // no diagnostics file can be created
inline constexpr int kSnowMethodSettings = 404;   // snow methods 5-14: no pack temperature grid line
inline constexpr int kMaxDepositionSlope = 405;   // snow: maxDepositionSlope outside (0, 90]
inline constexpr int kMaxDepositionFactor = 406;  // snow: maxDepositionFactor not above 0
inline constexpr int kMinSlideSlope = 407;        // snow: minSlideSlope outside (0, 90]
inline constexpr int kSnowParameterBounds = 408;  // snow: slideMassFrac, LWINcorr or LWOUTcorr out of bounds
inline constexpr int kSlideShares = 409;          // snow: slide fractions of a cell negative or summing above 1
inline constexpr int kPointCoordinates = 1006;  // special output: x and y counts differ
inline constexpr int kPointLevels = 1007;       // special output: levels, or its file cannot be created
inline constexpr int kPointOutside = 1008;      // special output: point outside the grid

}  // namespace zentrova::exit_code
