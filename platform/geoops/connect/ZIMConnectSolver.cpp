/*
 * Collects paths, cuts them into chains and records which chains the caller's requests have
 * picked. The constructor either adopts all the closed forms at once or sets up a marcher, and the
 * absence of a marcher is what later calls test. With a marcher, each request converges to a
 * solution, follows it only if no known path passes there, and then picks a chain near it. Picks
 * are indices into the list of chains, which only grows until TakeChains moves the picked ones out
 * and empties it.
 */
#include "geoops/connect/ZIMConnectSolver.h"

#include <algorithm>
#include <utility>

#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/ZIMUniformPath.h"
#include "geoops/connect/closed_form_paths.h"
#include "geoops/connect/connect_guesses.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/connect/march_vectors.h"

namespace {

/// A solution this near to a path is on it.
constexpr double kOnPath = 5 * kConnectResolution;
/// A start beside a bumper may converge this far into the stretch where the contact no longer holds.
constexpr double kOnChain = ZIMGetDefaultTolerance().GetMaxGap();
// Share of the distance between a singular point and the first point of a departure that is
// allowed as tolerance when looking for a known path.
constexpr double kBridgePart = 0.1;
constexpr int kWantedSpans = 64;
// Limits how many paths have their ends followed across seams, not how many may be adopted.
constexpr std::size_t kMaxPaths = 1000;

}  // namespace

ZIMConnectSolver::ZIMConnectSolver(std::shared_ptr<const ZIMSectionSystem> iSystem, ZIMConnectDomain& ioDomain,
                                   const std::vector<ZIMMarchVector>& iSingulars)
    : _System(std::move(iSystem)), _Domain(ioDomain) {
  // The argument has been moved from, so everything below has to use _System.
  if (const auto* tracks = _System->GetAsTrackSystem()) {
    if (const std::optional<ZIMTrackSystem::ClosedForm> form = tracks->FindClosedForm(_Domain)) {
      std::vector<std::shared_ptr<const ZIMConnectPath>> parts;
      for (const ZIMMarchVector& solution : form->solutions)
        ZIMUniformPath(_System, form->motion, solution).Clip(_Domain, parts);
      for (const auto& part : parts) Adopt(part);
    } else {
      _Marcher.emplace(_System, _Domain, std::nullopt, iSingulars);
    }
    return;
  }
  const std::optional<ZIMConnectMotion> motion = FindCommonMotion(_System->GetInputs());
  // An empty list of closed forms still counts as an answer: no marcher is made and the solver has
  // no chains.
  if (const auto paths = motion ? FindClosedFormPaths(_System, *motion, _Domain) : std::nullopt) {
    for (const auto& path : *paths) Adopt(path);
  } else {
    _Marcher.emplace(_System, _Domain, motion, iSingulars);
  }
}

// With closed forms the filter is tried on the nearest point of each chain, at any distance. When
// marching it is tried once, on the converged solution, so the final choice accepts whatever chain
// is in reach.
bool ZIMConnectSolver::AddThrough(const ZIMMarchVector& iGuess, Filter iAccepts) {
  if (!_Marcher) return ChooseNearest(iGuess, ZIMMathInfinite, iAccepts);
  const std::optional<ZIMMarchNode> seed = _Marcher->Converge(iGuess);
  if (!seed || !iAccepts(seed->point)) return false;
  if (!IsTraced(seed->point, kOnPath)) Adopt(_Marcher->Follow(*seed));
  return ChooseNearest(seed->point, kOnChain, [](const ZIMMarchVector&) { return true; });
}

void ZIMConnectSolver::AddAroundSingulars() {
  // The sections of a closed form are all alike, so none of them is singular.
  if (!_Marcher) return;
  for (const ZIMConnectMarcher::Departure& departure : _Marcher->GetDepartures()) {
    // A branch that came the other way may have ended its march here, and have bridged the rest.
    const double bridge = Length(ZIMCurveTracer::Moved(departure.first.point, departure.singular.point, -1));
    // With a bridge of 0.5 this is 0.05, unless kOnPath is larger. The same value serves the
    // choice below, so that a path accepted as known here is also within reach there.
    const double tolerance = std::max(kOnPath, kBridgePart * bridge);
    if (!IsTraced(departure.first.point, tolerance)) Adopt(_Marcher->Follow(departure));
    ChooseNearest(departure.first.point, tolerance, [](const ZIMMarchVector&) { return true; });
  }
}

// Considers every chain held, including those adopted by earlier calls. A chain is picked as soon
// as one sample of one of its stretches lies in the wanted limits.
void ZIMConnectSolver::AddAll() {
  if (_Marcher) TraceAll();
  const auto entersWanted = [this](const ZIMConnectStretch& iStretch) {
    return std::ranges::any_of(iStretch.path->GetSamples(iStretch.range, kWantedSpans),
                               [&](double iParam) { return _Domain.IsWanted(iStretch.path->EvalPoint(iParam)); });
  };
  for (int chain = 0; chain < static_cast<int>(_Chains.size()); ++chain) {
    if (std::ranges::any_of(_Chains[chain].stretches, entersWanted)) Choose(chain);
  }
}

void ZIMConnectSolver::TraceAll() {
  const auto trace = [this](const ZIMMarchVector& iGuess) {
    const std::optional<ZIMMarchNode> seed = _Marcher->Converge(iGuess);
    if (seed && _Domain.IsWanted(seed->point) && !IsTraced(seed->point, kOnPath)) Adopt(_Marcher->Follow(*seed));
  };
  // Seeds from the system are used even if the list is empty; only a system that offers none has
  // guesses spread over the domain.
  const std::optional<std::vector<ZIMMarchVector>> seeds = _System->GuessSeeds(_Domain);
  std::ranges::for_each(seeds ? *seeds : GuessEverywhere(*_System, _Domain), trace);
  // Seams cut off arcs that are too short for the samples.
  for (std::size_t index = 0; index < std::min(_Paths.size(), kMaxPaths); ++index) {
    const ZIMConnectPath& path = *_Paths[index];
    for (double end : {path.GetRange().low, path.GetRange().high}) {
      if (const std::optional<ZIMMarchVector> beyond = _Domain.CrossSeams(path.EvalPoint(end))) trace(*beyond);
    }
  }
}

std::vector<ZIMConnectChain> ZIMConnectSolver::TakeChains() {
  std::vector<ZIMConnectChain> chains;
  chains.reserve(_Chosen.size());
  // _Chosen holds no index twice, so no chain is moved from twice. Chains that were not picked are
  // discarded.
  for (int chain : _Chosen) chains.push_back(std::move(_Chains[chain]));
  _Chains.clear();
  _Chosen.clear();
  return chains;
}

void ZIMConnectSolver::Adopt(const std::shared_ptr<const ZIMConnectPath>& iPath) {
  if (!iPath) return;
  _Paths.push_back(iPath);
  std::vector<ZIMConnectChain> chains = CutIntoChains(iPath);
  // The chains of the first path are taken over whole.
  if (_Chains.empty()) {
    _Chains = std::move(chains);
    return;
  }
  // Chains are appended and never reordered, which keeps the indices in _Chosen valid.
  for (ZIMConnectChain& chain : chains) _Chains.push_back(std::move(chain));
}

// Looks at the whole range of each path, not only at the stretches its chains kept.
bool ZIMConnectSolver::IsTraced(const ZIMMarchVector& iSolution, double iTolerance) const {
  return std::ranges::any_of(_Paths, [&](const auto& iPath) {
    return iPath->FindNearest(iSolution, iPath->GetRange()).distance < iTolerance;
  });
}

bool ZIMConnectSolver::ChooseNearest(const ZIMMarchVector& iPoint, double iReach, Filter iAccepts) {
  std::optional<int> nearest;
  double least = iReach;
  for (int chain = 0; chain < static_cast<int>(_Chains.size()); ++chain) {
    for (const ZIMConnectStretch& stretch : _Chains[chain].stretches) {
      const ZIMConnectPath::Foot foot = stretch.path->FindNearest(iPoint, stretch.range);
      // The reach shrinks only when a point is accepted: with chains at 0.3, refused, and 0.5,
      // accepted, the second wins. At equal distance the earlier chain stays.
      if (foot.distance >= least || !iAccepts(stretch.path->EvalPoint(foot.param))) continue;
      least = foot.distance;
      nearest = chain;
    }
  }
  if (nearest) Choose(*nearest);
  return nearest.has_value();
}

void ZIMConnectSolver::Choose(int iChain) {
  if (std::ranges::find(_Chosen, iChain) == _Chosen.end()) _Chosen.push_back(iChain);
}
