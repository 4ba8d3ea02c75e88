// The abstractions of a routing element: created with the element, taken
// out of its outflow (or, from the reservoir, within the reservoir's
// sub-steps) in every step, and handed to the internal inflows they feed.
#include <algorithm>
#include <array>

#include "core/DiagLog.h"
#include "core/exit_codes.h"
#include "core/units.h"
#include "routing/routingclass.h"

namespace zentrova {

// Creates the abstractions of a routing element and moves their water in every time step. One list
// owns them all; those fed by a reservoir also stand in reservoirAbstractions as bare pointers,
// valid only while the owning list keeps the objects. TakeAbstractions serves the others and cuts
// the outflow when the element has no reservoir, and HandOverReservoirAbstractions passes on the
// amounts of the reservoir-fed ones. Both write internal inflows into F and G.
void routingclass::SetAblaufModus(const RoutingDescription& d, std::size_t k, const ModelDate& start) {
  AbstractionContext c;
  c.log = log;
  c.subbasinCode = tgCode;
  c.elementNumber = number;
  c.inputDirectory = context.inputDirectory;
  c.outputDirectory = context.outputDirectory;
  c.area = area;
  c.divisor = divisor;
  c.dt = dt;
  auto abstraction = std::make_unique<AL_class>();
  abstraction->InitAbstraction(c);
  const AbstractionPart& part = d.abstractions[k];
  abstraction->ReadAbstractionParams(part.number, d.text, part.position, part.end, start);
  if (abstraction->GetMode() == AbstractionMode::InternFromReservoir) reservoirAbstractions.push_back(abstraction.get());
  abstractions.push_back(std::move(abstraction));
}

// Conclusive only once the reservoirs and abstractions of the description have been created.
void routingclass::CheckReservoirAbstractions() const {
  if (reservoirAbstractions.empty() || !reservoirs.empty()) return;
  *log << "FATAL: error in control file, "
       << static_cast<const AL_class*>(reservoirAbstractions.front())->Describe()
       << " takes its water from a reservoir (intern_with_rule_from_reservoir), but the routing description holds "
          "no reservoir \"SP\"" << "[end-entry]";
  throw exit_code::kControlFile;
}

void routingclass::ReadAbstractionRules(ControlFileStream& controlFile) {
  for (auto& a : abstractions) a->ReadAbstractionRule(controlFile);
}

void routingclass::TakeAbstractions(const ModelDate& date) {
  abstractionSum = 0.0;
  if (abstractions.empty()) return;
  const double referenceArea = area / divisor;
  // Worked out once, before the loop changes the outflow. A reservoir's volume is spread over the
  // step: 7200 m3 with dt = 60 minutes are 2 m3/s, which are then turned into mm.
  const double available =
      reservoirs.empty()
          ? flows->F[static_cast<std::size_t>(zone)]
          : FlowToMM(reservoirs.back()->AvailableVolume() / (kSecondsPerMinute * dt), referenceArea, dt);
  for (auto& a : abstractions) {
    if (a->GetMode() == AbstractionMode::InternFromReservoir) continue;
    const double before = abstractionSum;
    double taken = a->AbstractionTimeStep(flows, abstractionSum, available, date);
    // The outflow may hold less than was asked for, so the sum is rebuilt from the amount really
    // taken out.
    if (reservoirs.empty()) {
      taken = TakeFromOutflow(taken);
      abstractionSum = before + taken;
    }
    const std::array<double, 1> flow{MMToFlow(taken, referenceArea, dt)};
    if (date.month > 0) a->BufferAbstractionRow(date, flow);
    if (a->GetMode() == AbstractionMode::Intern || a->GetMode() == AbstractionMode::InternWithRule) {
      const int g = flows->InflowIndex(a->GetNumber());
      for (int i = 1; i <= nSub; ++i) flows->G[i][g] = flow[0];
      flows->F[static_cast<std::size_t>(g)] = flow[0];
    }
  }
}

// Takes the amount from each sub-step, but no more than it holds and nothing from a negative one.
// If one falls short, the mean of the parts is returned: amount 2 from 3, 1, 2 and 4 takes 2, 1, 2
// and 2, so 7 / 4 = 1.75.
double routingclass::TakeFromOutflow(double amount) {
  double taken = 0.0;
  bool cut = false;
  for (int i = 1; i <= nSub; ++i) {
    double& g = flows->G[i][zone];
    const double part = std::clamp(g, 0.0, amount);
    cut = cut || part < amount;
    g -= part;
    taken += part;
  }
  if (cut) amount = taken / nSub;
  double& outflow = flows->F[static_cast<std::size_t>(zone)];
  outflow = std::max(0.0, outflow - amount);
  return amount;
}

// The cast relies on every entry being an AL_class, as SetAblaufModus stores them.
void routingclass::HandOverReservoirAbstractions() {
  for (ReservoirAbstraction* r : reservoirAbstractions) {
    const auto* a = static_cast<const AL_class*>(r);
    const int g = flows->InflowIndex(a->GetNumber());
    for (int i = 1; i <= nSub; ++i) flows->G[i][g] = a->GetReservoirAmount();
    flows->F[static_cast<std::size_t>(g)] = a->GetReservoirAmount();
  }
}

}  // namespace zentrova
