/*
 * Limits the water input of each soil cell to what can infiltrate and hands the excess to the soil
 * model it derives from. The constructor lets the base class set itself up, reads its own control
 * section and registers two grids and a statistics file. In a step the excess is computed first
 * and the water input grid is reduced in place, then the base class runs its soil step on it. A
 * saturation marker per cell carries over from step to step. Release withdraws the shared pointers
 * before the grids are freed.
 */
#include "landsurface/infiltrationsmodellklasse.h"

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "landsurface/soil_balance.h"

namespace zentrova {
namespace {

constexpr int kStatisticsPrecision = 5;

}  // namespace

infiltrationsmodellklasse::infiltrationsmodellklasse(int& errorCode, const SubmodelSettings& settings)
try : bodenmodellklasse(errorCode, settings) {
  // Without a zone table the flow control value keeps its default of 0, so the later methods treat
  // this part as off.
  if (zoneTable == nullptr) return;
  SetInitialized(0);
  *log << "initialisieren " << moduleName << "[end-entry]";
  ReadInfiltrationSection();
  // For W = 0 ReadInfiltrationSection has already closed the control file, so the close below must
  // not be reached.
  if (infiltrationFlowControl == 0) return;
  CreateGrids();
  CloseControlFile("ERROR: error closing ");
} catch (...) {
  // In the handler of a constructor's try block the members are already destroyed, so the log
  // comes from the settings argument and not from the member.
  errorCode = CurrentFailureCode(exit_code::kOtherException, settings.log, "the infiltration model");
  throw errorCode;
}

infiltrationsmodellklasse::~infiltrationsmodellklasse() = default;

void infiltrationsmodellklasse::ReadInfiltrationSection() {
  OpenControlFile("ERROR: error opening ");
  FindSection("[" + moduleName + "]", true);
  ReadControlValue(controlFile, infiltrationFlowControl,
                   "ignoranzparameter fuer Infiltrationsmodell, dem Vorfahr vom ");
  // flowControlParameter belongs to the soil model in the base class. The excess is computed from
  // its storages and deficits, so the run stops if that model is off.
  if (flowControlParameter == 0 && infiltrationFlowControl != 0) {
    *log << "ERROR: ------------ Fehler in der Steuerdatei! ----------------\n"
         << "Das Infiltrationsmodell kann nur ausgefuehrt werden, wenn\n"
         << "auch das Bodenmodell ausgefuehrt wird. Da hier das Bodenmodell\n"
         << "nicht ausgefuehrt werden soll, kann das Modell nicht ordentlich\n"
         << "abgearbeitet werden. Ende..." << "[end-entry]";
    throw exit_code::kInfiltrationWithoutSoil;
  }
  if (infiltrationFlowControl == 0) {
    CloseControlFile("ERROR: error closing ");
    return;
  }
  *log << "INFO: infiltration model, file infilt, compiled at " << __DATE__ << ", " << __TIME__ << "[end-entry]";
  // The next read overwrites the base class member, so the soil model's interval is kept here for
  // the comparison below.
  const double soilInterval = timeInterval;
  ReadControlValue(controlFile, timeInterval, "Intervall fuer ");
  CheckTimeInterval();
  // Must follow the new interval: at 60 minutes a day has 24 steps, at 30 minutes 48.
  stepsPerDay = kMinutesPerDay / timeInterval;
  if (timeInterval != soilInterval) {
    *log << "WARNING: the time interval of [" << moduleName << "] (" << timeInterval
         << " minutes) differs from that of [soil_model] (" << soilInterval
         << " minutes): the soil model's parameters, conductivities, travel time zones and Q0 were converted with "
         << soilInterval << " minutes, the recession of direct flow and delayed base flow in every step uses "
         << timeInterval << " minutes" << "[end-entry]";
  }
  ReadControlValue(controlFile, excessFileName, "Name des Infiltrations-Ueberschuss-Grids fuer ");
  ReadControlValue(controlFile, excessWriteCode, "Writegrid INFEX in ");
  ReadControlValuePair(controlFile, statisticsFileName, statisticsCode, "Name des INFEXstatfiles fuer ");
  ReadControlValue(controlFile, saturationFileName, "Name des Saettigungs-Merker-Grids fuer ");
  ReadControlValue(controlFile, saturationWriteCode, "Writegrid Satt-Merker in ");
  ReadControlValue(controlFile, macroporeFraction, "Durch Makroporen versickernder Anteil P fuer ");
  CheckControlValue(macroporeFraction, kShare, "[" + moduleName + "]", "fraction f of the excess through macropores");
}

void infiltrationsmodellklasse::CreateGrids() {
  fillablePorosity = (*gridMemory)[GetGridIndex("fillable_porosity")].grid;
  // The two grids take neighbouring entries. RunTimeStep's output and ReleaseModule rely on the
  // same pair, firstEntry and firstEntry + 1.
  firstEntry = FirstFreePoolEntry("ERROR: no free grid in memeory at ");
  excess = ZeroInDomain();
  saturation = excess;
  RegisterGrid(firstEntry, excessFileName, &excess, nullptr, 1, "infiltration_excess", excessWriteCode);
  RegisterGrid(firstEntry + 1, saturationFileName, &saturation, nullptr, 1, "infiltration_saturation",
               saturationWriteCode);
  // The soil model receives the address of a member, so ReleaseModule has to take it back before
  // the grid is reset.
  SetInfiltrationExcess(&excess);
  int errorCode = 0;
  const ZoneTable& zones = *GetZoneTable();
  statistics = std::make_unique<zonalstatistic>(errorCode, *log, CellAreaGrid, nrows, ncols, zones.zones,
                                                zones.zoneCount, statisticsCode, kStatisticsPrecision,
                                                statisticsFileName, DefaultOutputDirectory,
                                                std::vector<int>(OutputList.begin() + 1, OutputList.end()));
  // Turns the code into an exception, which the constructor's handler stores and throws on.
  if (errorCode != 0) throw errorCode;
  statistics->WriteHeader("Infiltrationueberschuss in mm je Zone  ", name, statisticsRegistry);
}

void infiltrationsmodellklasse::RunTimeStep(const ModelDate& date) {
  stepDate = date;
  if (flowControlParameter != 0) FollowSoilTypes();
  if (infiltrationFlowControl == 1) ComputeExcess();
  // Has to come last, because ComputeExcess replaces the water input by the part left for the soil
  // step.
  bodenmodellklasse::RunTimeStep(date);
}

void infiltrationsmodellklasse::ComputeExcess() {
  LogProgressLine(moduleName, stepDate);
  actualDate = stepDate;
  statistics->BeginStep();
  ForEachCellByRows([this](std::size_t k) {
    const DomainCell& c = cells[k];
    const int i = c.row;
    const int j = c.col;
    const double share = SoilShare(i, j);
    if (share <= 0.0) {
      // No soil: the water input stays whole (on a lake it joins the lake).
      excess[i][j] = 0.0;
      saturation[i][j] = 0.0;
    } else {
      const double w = soil::FillablePorosity(saturationDeficit[i][j], drainageStorage[i][j], drainable[k],
                                              RootDepth(i, j, false), (*soilStorage)[i][j],
                                              (*availableSoilMoisture)[i][j]);
      (*fillablePorosity)[i][j] = w;
      // The marker still holds the previous step's state here; 0.5 is the threshold for reading a
      // 0 or 1 stored as a double. It is overwritten only after this call.
      const soil::InfiltrationExcess e = soil::GreenAmptExcess((*waterInput)[i][j], (*conductivity)[i][j], w,
                                                               suction[k], saturation[i][j] >= 0.5,
                                                               macroporeFraction);
      excess[i][j] = e.excess;
      (*waterInput)[i][j] = e.input;
      saturation[i][j] = e.saturated ? 1.0 : 0.0;
    }
  });
  if (!statistics->IsOff()) {
    ForEachCellBySubbasins([this](std::size_t k) {
      const DomainCell& c = cells[k];
      // Runs as a second pass, once the excess of the cells is final; each cell enters with the
      // weight 1.0.
      statistics->AddCellValue(c.row, c.col, c.subbasin, excess[c.row][c.col], 1.0);
    });
  }
  statistics->EndStep(stepDate.year, stepDate.month, stepDate.day, stepDate.hour);
  UpdateGridOutput(firstEntry, 1);
  UpdateGridOutput(firstEntry + 1, 1);
}

void infiltrationsmodellklasse::FlushStatistics() {
  // The pointer is empty if setup ended early or the module was already released.
  if (infiltrationFlowControl > 0 && statistics) statistics->FlushBuffer();
  bodenmodellklasse::FlushStatistics();
}

void infiltrationsmodellklasse::ReleaseModule() {
  // The reset below empties the pointer, so a second call skips this block and goes straight to
  // the base class.
  if (infiltrationFlowControl != 0 && statistics) {
    statistics->Finish();
    statistics.reset();
    // The pool entries refer to the members excess and saturation, so they are released before the
    // matrices are reset.
    ReleaseGrid(firstEntry + 1);
    ReleaseGrid(firstEntry);
    SetInfiltrationExcess(nullptr);
    excess.reset();
    saturation.reset();
  }
  bodenmodellklasse::ReleaseModule();
}

}  // namespace zentrova
