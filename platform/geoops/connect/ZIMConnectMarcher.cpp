#include "geoops/connect/ZIMConnectMarcher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMMarchedPath.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/connect/singular_tangents.h"

namespace {

/// An input is crossed in no fewer steps than this, and one more for each of its breaks.
constexpr int kLeastSteps = 4;
/// The span beside a singular point, as a part of the radius: short enough to need no check, long enough for Newton.
constexpr double kPointedSpanPart = 0.03;
/// A singular point that nobody announced is reached along the tangent from this near.
constexpr double kSingularReach = 5 * kConnectResolution;
constexpr double kHeadingCosine = 0.9;
/// A branch has settled on its tangent when it is within this part of its distance from the singular point.
constexpr double kSettledPart = 0.05;
constexpr int kMaxDoublings = 10;
/// A seed is brought back to a side over this many times its distance from it, at most.
constexpr double kSlideRatio = 20;
constexpr int kMaxPushes = 3;
constexpr int kMaxKinks = 200;
/// A last step shorter than this part of the one before is joined to it.
constexpr double kLeastLastStep = 0.2;

ZIMCrossSection SectionAt(const ZIMSectionSystem& iSystem, const ZIMMarchNode& iNode) {
  return iSystem.GetSection(iNode.point, iNode.tangent);
}

/// Ends a march at the border of the domain and at singular points.
class EndWatcher final : public ZIMMarchObserver {
 public:
  EndWatcher(const ZIMSectionSystem& iSystem, const ZIMConnectDomain& iDomain, const ZIMCurveTracer& iTracer,
             const std::vector<ZIMConnectMarcher::Singular>& iSingulars)
      : _System(iSystem), _Domain(iDomain), _Tracer(iTracer), _Singulars(iSingulars) {}

  bool IsSingularEnd(const ZIMMarchNode& iNode) const { return _End && _End->point == iNode.point; }

  std::optional<ZIMMarchNode> FindSingularEnd(const ZIMMarchNode& iFrom, double) override {
    const ZIMCrossSection section = SectionOf(iFrom);
    for (const auto& [singular, reach, departures] : _Singulars) {
      const ZIMMarchVector ahead = ZIMCurveTracer::Moved(singular, iFrom.point, -1);
      const double distance = _Tracer.Distance(singular, iFrom.point);
      if (distance < reach && _Tracer.Dot(ahead, iFrom.tangent) > kHeadingCosine * distance) {
        return _End = ZIMMarchNode{singular, iFrom.tangent, 0};
      }
    }
    const ZIMMathVector chord = section.GetChord(), closing = section.contacts[0].rate - section.contacts[1].rate;
    const double distance = Dot(chord, closing) / closing.SquareNorm();
    if (!(distance > 0 && distance < kSingularReach) || (chord - distance * closing).Norm() > kConnectSlack)
      return std::nullopt;
    return _End = ZIMMarchNode{ZIMCurveTracer::Moved(iFrom.point, iFrom.tangent, distance), iFrom.tangent, 0};
  }

  Verdict Review(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo) override {
    if (IsSingularEnd(ioTo)) return Verdict::kStop;
    // No step may leap over the reach of a singular point.
    const double step = _Tracer.Distance(iFrom.point, ioTo.point);
    for (const auto& [singular, reach, departures] : _Singulars) {
      if (step > std::max(reach / 2, _Tracer.Distance(iFrom.point, singular) - reach / 2)) return Verdict::kShorten;
    }
    if (Dot(SectionOf(iFrom).GetChord(), SectionOf(ioTo).GetChord()) <= 0) return Verdict::kShorten;
    if (_Domain.GetMargin(ioTo.point) >= -kConnectResolution) return Verdict::kAccept;

    const double level = std::min(0.0, _Domain.GetMargin(iFrom.point) - kConnectAccuracy);
    const auto margin = [&](const ZIMMarchNode& iNode) { return _Domain.GetMargin(iNode.point) - level; };
    if (const std::optional<ZIMMarchNode> exit = _Tracer.FindEvent(iFrom, ioTo, margin)) ioTo = *exit;
    return Verdict::kStop;
  }

 private:
  struct KeptSection {
    ZIMMarchVector point, tangent;
    ZIMCrossSection section;
  };

  /// Each step asks for the sections at both its ends, and the next one starts where it ended or, shortened, where it
  /// started: the sections of the two nodes last asked are kept.
  ZIMCrossSection SectionOf(const ZIMMarchNode& iNode) {
    const auto isAt = [&](const KeptSection& iKept) {
      return std::memcmp(iKept.point.data(), iNode.point.data(), sizeof iNode.point) == 0 &&
             std::memcmp(iKept.tangent.data(), iNode.tangent.data(), sizeof iNode.tangent) == 0;
    };
    for (std::size_t k = 0; k < _Kept.size(); ++k) {
      if (!_Kept[k] || !isAt(*_Kept[k])) continue;
      _Latest = k;
      return _Kept[k]->section;
    }
    _Latest = 1 - _Latest;
    _Kept[_Latest] = KeptSection{iNode.point, iNode.tangent, SectionAt(_System, iNode)};
    return _Kept[_Latest]->section;
  }

  const ZIMSectionSystem& _System;
  const ZIMConnectDomain& _Domain;
  const ZIMCurveTracer& _Tracer;
  const std::vector<ZIMConnectMarcher::Singular>& _Singulars;
  std::optional<ZIMMarchNode> _End;
  std::array<std::optional<KeptSection>, 2> _Kept;
  std::size_t _Latest = 0;
};

}  // namespace

ZIMConnectMarcher::ZIMConnectMarcher(std::shared_ptr<const ZIMSectionSystem> iSystem, ZIMConnectDomain& ioDomain,
                                     const std::optional<ZIMConnectMotion>& iMotion,
                                     const std::vector<ZIMMarchVector>& iSingulars)
    : _System(std::move(iSystem)), _Domain(ioDomain), _Motion(iMotion) {
  _Settings.margin = kConnectResolution;
  // Newton converges quadratically, so a last correction of this size leaves an error far below the accuracy.
  _Settings.tolerance = 2 * kConnectAccuracy;
  ReadReaches();
  ChooseMetric();
  for (const ZIMMarchVector& singular : iSingulars) _Singulars.push_back(Analyse(singular));
}

void ZIMConnectMarcher::ReadReaches() {
  for (int index = 0; index < _System->GetNbInputs(); ++index) {
    _System->GetInput(index).SetParam(_Domain.GetReach(index).GetLow(), _Settings.low);
    _System->GetInput(index).SetParam(_Domain.GetReach(index).GetHigh(), _Settings.high);
  }
}

void ZIMConnectMarcher::ChooseMetric() {
  const auto speed = [](const ZIMMathVector& iAlong) { return iAlong.Norm() > kConnectLeastSpeed ? iAlong.Norm() : 1; };
  for (int index = 0; index < _System->GetNbInputs(); ++index) {
    const ZIMConnectInput& input = _System->GetInput(index);
    if (input.GetNbParams() == 0) continue;
    const ZIMSurLimits& box = _Domain.GetWanted(index);
    const ZIMConnectInput::Local middle = input.Eval(ZIMSurParam(0.5, 0.5, box));
    const ZIMSurParam scale(speed(middle.alongU), speed(middle.alongV));
    input.SetParam(scale, _Settings.scale);

    // In the metric, the two contacts and the centre each add to the length of a step.
    const double size = std::sqrt(3) * std::max(scale[0] * box.GetSizeU(), scale[1] * box.GetSizeV());
    const double step = size / (kLeastSteps + input.CountBreaks(box));
    _Settings.maxStep = std::min(_Settings.maxStep, std::max(step, ZIMGetDefaultTolerance().GetMaxGap()));
  }
}

std::optional<ZIMMarchNode> ZIMConnectMarcher::Converge(const ZIMMarchVector& iGuess) const {
  const ZIMCurveTracer tracer = GetTracer();
  std::optional<ZIMMarchNode> node = tracer.Converge(iGuess);
  // A guess on a seam, or on another side of a reach, may have slid across it.
  for (int k = 0; node && k < _System->GetNbParams(); ++k) {
    ZIMMarchVector onSide = node->point;
    onSide[k] = std::clamp(onSide[k], _Settings.low[k], _Settings.high[k]);
    const double excess = tracer.Distance(onSide, node->point);
    if (excess == 0 || excess > _Settings.maxStep) continue;
    const std::optional<ZIMMarchNode> held = tracer.CorrectHolding(onSide, k);
    const double allowed = std::min(kSlideRatio * excess + kConnectAccuracy, _Settings.maxStep);
    if (held && tracer.Distance(held->point, node->point) <= allowed) node = held;
  }
  if (!node || !_Domain.IsContaining(node->point) || SectionAt(*_System, *node).IsDegenerate()) return std::nullopt;
  // Where the solutions form no single curve there is no branch to follow.
  if (!tracer.HasSingleTangent(node->point)) return std::nullopt;
  return node;
}

ZIMConnectMarcher::Singular ZIMConnectMarcher::Analyse(const ZIMMarchVector& iSingular) const {
  const ZIMCurveTracer tracer = GetTracer();
  const std::vector<ZIMMarchVector> tangents = FindSingularTangents(*_System, iSingular, _Settings.scale);
  // With a gap between the supports the branches are hyperbolas that miss the point, and are taken farther out.
  double step = kPointedSpanPart * _System->GetSection(iSingular, {}).radius;
  Singular best{iSingular, step, {}};
  for (int doubling = 0; doubling <= kMaxDoublings && best.departures.size() < 2 * tangents.size(); ++doubling) {
    std::vector<Departure> departures;
    for (std::size_t k = 0; k < 2 * tangents.size(); ++k) {
      const ZIMMarchVector direction =
          ZIMCurveTracer::Moved({}, tracer.Normalized(tangents[k / 2]), k % 2 == 0 ? 1 : -1);
      const ZIMMarchVector guess = ZIMCurveTracer::Moved(iSingular, direction, step);
      const std::optional<ZIMMarchNode> first = tracer.Correct(guess, direction);
      if (first && tracer.Distance(first->point, guess) < kSettledPart * step)
        departures.push_back({{iSingular, direction, 0}, *first});
    }
    if (departures.size() > best.departures.size()) best = {iSingular, step, std::move(departures)};
    step *= 2;
  }
  return best;
}

std::vector<ZIMConnectMarcher::Departure> ZIMConnectMarcher::GetDepartures() const {
  std::vector<Departure> inside;
  for (const Singular& singular : _Singulars) {
    for (const Departure& departure : singular.departures) {
      if (_Domain.IsContaining(departure.first.point)) inside.push_back(departure);
    }
  }
  return inside;
}

std::shared_ptr<const ZIMConnectPath> ZIMConnectMarcher::Follow(const ZIMMarchNode& iSeed) {
  const bool runsBack = _System->GetAdvance(iSeed.point, iSeed.tangent) < 0;
  const ZIMMarchNode start = runsBack ? ZIMCurveTracer::Reversed(iSeed) : iSeed;
  const Leg forward = March(start);
  return Join(forward.isClosed ? Leg{{start}, {}} : March(ZIMCurveTracer::Reversed(start)), forward);
}

std::shared_ptr<const ZIMConnectPath> ZIMConnectMarcher::Follow(const Departure& iDeparture) {
  const Leg away = March(iDeparture.first);
  const Leg home{{ZIMCurveTracer::Reversed(iDeparture.first), ZIMCurveTracer::Reversed(iDeparture.singular)},
                 {ZIMConnectEnd::kRegular, true}};
  return _System->GetAdvance(iDeparture.first.point, iDeparture.first.tangent) < 0 ? Join(away, home)
                                                                                   : Join(home, away);
}

ZIMConnectMarcher::Leg ZIMConnectMarcher::March(const ZIMMarchNode& iStart) {
  Leg leg{{iStart}, {}};
  const double firstStep = SectionAt(*_System, iStart).radius / 2;
  for (int pushes = 0, kinks = 0;;) {
    const ZIMCurveTracer tracer = GetTracer();
    EndWatcher watcher(*_System, _Domain, tracer, _Singulars);
    const ZIMMarchPath path = tracer.Trace(leg.nodes.back(), firstStep, &watcher);
    leg.nodes.insert(leg.nodes.end(), path.nodes.begin() + 1, path.nodes.end());
    leg.end.isPointed = watcher.IsSingularEnd(leg.nodes.back());

    if (path.end == ZIMMarchEnd::kClosed) {
      // A march that was started again has passed the seed on its way round.
      leg.isClosed = leg.nodes.back().point == iStart.point || CloseLoop(leg);
    } else if (path.end == ZIMMarchEnd::kSide) {
      if (++pushes > kMaxPushes || !_Domain.PushReach(leg.nodes.back().point, path.sideUnknown, path.sideIsHigh)) break;
      ReadReaches();
      continue;
    } else if (path.end == ZIMMarchEnd::kBlocked) {
      const std::optional<ZIMMarchNode> beyond = ++kinks > kMaxKinks ? std::nullopt : StepOverKink(leg.nodes.back());
      if (beyond) {
        leg.nodes.push_back(*beyond);
        if (!CloseLoop(leg)) continue;
      } else {
        leg.end.status = ZIMConnectEnd::kSingular;
      }
    }
    break;
  }
  Tidy(leg);
  return leg;
}

bool ZIMConnectMarcher::CloseLoop(Leg& ioLeg) const {
  const ZIMCurveTracer tracer = GetTracer();
  const std::vector<ZIMMarchNode>& nodes = ioLeg.nodes;
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    if (!tracer.Locate(nodes[k - 1], nodes[k], nodes.front().point, kConnectResolution)) continue;
    ioLeg.nodes.resize(k);
    ioLeg.nodes.push_back(ZIMMarchNode(nodes.front()));
    ioLeg.isClosed = true;
    break;
  }
  return ioLeg.isClosed;
}

std::optional<ZIMMarchNode> ZIMConnectMarcher::StepOverKink(const ZIMMarchNode& iLast) const {
  // Where the curvature of a support jumps, so does the direction of the contacts.
  const ZIMCurveTracer tracer = GetTracer();
  const ZIMMarchVector guess = ZIMCurveTracer::Moved(iLast.point, iLast.tangent, kConnectSlack);
  const std::optional<ZIMMarchNode> beyond = tracer.Correct(guess, iLast.tangent);
  const bool isKink = beyond && beyond->orientation == iLast.orientation && tracer.IsInside(beyond->point) &&
                      tracer.Distance(beyond->point, guess) < kConnectResolution &&
                      tracer.Distance(beyond->tangent, iLast.tangent) > _Settings.turn;
  return isKink ? beyond : std::nullopt;
}

/// Drops the nodes that crowd where the march slowed down, which would make a poor spline.
void ZIMConnectMarcher::Tidy(Leg& ioLeg) const {
  const ZIMCurveTracer tracer = GetTracer();
  ZIMMarchNode last = ioLeg.nodes.back();
  std::vector<ZIMMarchNode> kept{ioLeg.nodes.front()};
  for (std::size_t k = 1; k + 1 < ioLeg.nodes.size(); ++k) {
    if (tracer.Distance(ioLeg.nodes[k].point, kept.back().point) > kConnectResolution) kept.push_back(ioLeg.nodes[k]);
  }
  const auto toLast = [&](std::size_t iBack) {
    return tracer.Distance(kept[kept.size() - 1 - iBack].point, last.point);
  };
  if (ioLeg.end.isPointed) {
    const double span = kPointedSpanPart * SectionAt(*_System, last).radius;
    while (kept.size() > 1 && toLast(1) < span) kept.pop_back();
    // On a short arc the chord halves the angle of the tangents.
    const ZIMMarchVector chord = tracer.Normalized(ZIMCurveTracer::Moved(last.point, kept.back().point, -1));
    last.tangent = tracer.Normalized(ZIMCurveTracer::Moved(chord, kept.back().tangent, -0.5));
  } else if (kept.size() > 1 && toLast(0) < kLeastLastStep * toLast(1)) {
    kept.pop_back();
  }
  if (kept.size() > 1 || toLast(0) > kConnectSlack) kept.push_back(last);
  ioLeg.nodes = std::move(kept);
}

std::shared_ptr<const ZIMConnectPath> ZIMConnectMarcher::Join(const Leg& iBackward, const Leg& iForward) const {
  std::vector<ZIMMarchNode> skeleton;
  skeleton.reserve(iBackward.nodes.size() + iForward.nodes.size());
  for (std::size_t k = iBackward.nodes.size() - 1; k > 0; --k)
    skeleton.push_back(ZIMCurveTracer::Reversed(iBackward.nodes[k]));
  skeleton.insert(skeleton.end(), iForward.nodes.begin(), iForward.nodes.end());
  if (skeleton.size() < 2) return nullptr;
  return std::make_shared<ZIMMarchedPath>(_System, _Motion, GetTracer(), skeleton,
                                          std::array{iBackward.end, iForward.end});
}
