/*
 * Traces intersection curves of two surfaces from places called sites, joining traces into arcs at
 * the sites they run through. The constructor records poles first, then the given points, and a
 * trace may add points of tangency it comes upon. Trace sets the signature, remaining length and
 * allowed gap that the tracer's callbacks, FindSingularEnd and Review, read at each step, so one
 * trace must end before the next begins. Callbacks end a step on a site by handing back a
 * departure's own start reversed, and FollowToSite recognizes the site by exact equality. A
 * departure marked as taken starts no second arc.
 */
#include "geoops/intersection/surfaces/ZIMSurSurMarcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

constexpr int kNbUnknowns = ZIMSurfacePair::kNbUnknowns;
/// A singular point this many steps ahead is stepped onto, so that no node falls just before it.
constexpr double kArrivalReach = 1.6;
/// The last step onto a singular point may turn this much, and its chord lean this much from the mean tangent.
constexpr double kArrivalTurn = 0.5;
// Between unit vectors, 0.06 is about 3.4 degrees, and the 0.5 above about 29 degrees.
constexpr double kArrivalLean = 0.06;
/// How far a step may turn in space, however straight it is in the parameters.
constexpr double kMaxSpaceTurn = 1.0;
/// Relative to the length of a step.
constexpr double kMaxMiddleGap = 2e-3;
/// Along a pole, the surface moves by less than this part of its usual speed.
constexpr double kPoleSpeed = 1e-3;
/// A departure that leaves a side more steeply does not come back.
constexpr double kClearExit = 0.05;
// Bounds the spread by a twentieth of the longest step, so that on small surfaces singular points
// a step apart are not merged.
constexpr double kSpreadPerStep = 0.05;
constexpr std::size_t kMaxSites = 5000;

// A curve of tangency has no side to keep to, so the orientation is not held, and steps may shrink
// to the resolution.
ZIMMarchSettings ForValleys(ZIMMarchSettings iSettings) {
  iSettings.keepOrientation = false;
  iSettings.minStep = kSurSurResolution;
  return iSettings;
}

// Both the order and each node's direction must turn, or the tangents would point against the run
// of the nodes. Numbers of given points travel with their nodes.
void Reverse(std::vector<ZIMArcNode>& ioNodes) {
  std::ranges::reverse(ioNodes);
  for (ZIMArcNode& node : ioNodes) node.node = ZIMCurveTracer::Reversed(node.node);
}

}  // namespace

// Arcs are joined across a passage and end at any other site. A singular site counts only when a
// curve of tangency runs on through it; branches with a signature end there, as do all at a pole.
bool ZIMSurSurMarcher::Site::IsPassage() const {
  if (!isSingular) return departures.size() == 2;
  return !pole && departures.size() == 2 && departures[0].signature == 0 && departures[1].signature == 0;
}

// Members are initialized in the order of their declaration, and the valley tracer, the finder and
// the spread read the crossing tracer, so that order must hold. For an empty pair no site is made,
// and following does nothing.
ZIMSurSurMarcher::ZIMSurSurMarcher(const ZIMSurfacePair& iPair, std::span<const std::optional<ZIMPairPoint>> iGiven)
    : _Pair(iPair),
      _ValleySystem(iPair),
      _Crossings(iPair, iPair.MeasureSettings()),
      _Valleys(_ValleySystem, ForValleys(_Crossings.GetSettings())),
      _Finder(iPair, _Crossings, _Valleys),
      _Spread(std::min(kSurSurTangencySpread, kSpreadPerStep * _Crossings.GetSettings().maxStep)) {
  if (iPair.IsEmpty()) return;
  AddPoles();
  for (std::size_t number = 0; number < iGiven.size(); ++number) {
    if (iGiven[number] && _Crossings.IsInside(*iGiven[number])) AddGiven(*iGiven[number], static_cast<int>(number));
  }
}

// Tests each of the eight sides of the two parameter boxes for one that shrinks to a point in
// space, then looks for that point on the other surface.
void ZIMSurSurMarcher::AddPoles() {
  const ZIMMarchSettings& box = _Crossings.GetSettings();
  for (int side = 0; side < 2 * kNbUnknowns; ++side) {
    // For example, side 5 is the high end of unknown 2: surface 1, with unknown 3 free along the
    // side and surface 0 as the other.
    const ZIMPairPole pole{side / 2, side % 2 == 1};
    const int surface = pole.unknown / 2, other = 1 - surface, free = pole.unknown ^ 1;
    ZIMPairPoint point{};
    point[pole.unknown] = pole.isHigh ? box.high[pole.unknown] : box.low[pole.unknown];
    // This moves the shared point along the side, so after both tests it stays at 0.6 of it, and
    // the pole is evaluated there.
    const auto isStill = [&](double iRatio) {
      point[free] = std::lerp(box.low[free], box.high[free], iRatio);
      const ZIMSurEvalLocal local = _Pair.Eval(point, surface, 1);
      return (free % 2 == 0 ? local.GetDerivU() : local.GetDerivV()).Norm() <= kPoleSpeed * box.scale[free];
    };
    // Two places are tried, as the surface may stand still at one of them without the side being a
    // pole.
    if (!isStill(0.3) || !isStill(0.6)) continue;
    // One pole may have several feet, as on both sides of a seam of the other surface, and each
    // becomes a site.
    for (const ZIMSurfaceFoot& foot : LocateOnSurface(_Pair.EvalPoint(point, surface), &_Pair.GetSurface(other),
                                                      _Pair.GetBox(other), kSurSurTangencyGap)) {
      SetSurParam(point, other, foot.param);
      // A pole of both surfaces is one site.
      if (const Site* known = FindSingularNear(point, kSurSurResolution); known && known->pole != surface) continue;
      _Sites.push_back({point, _Finder.FromPole(pole, point), true, surface});
    }
  }
}

// A given point at a pole takes over the pole's site, and the first number stays if two fall
// there. One that is neither tangent nor converges gets no site, so following from its number does
// nothing.
void ZIMSurSurMarcher::AddGiven(const ZIMPairPoint& iPoint, int iNumber) {
  if (Site* pole = FindSingularNear(iPoint, 2 * kSurSurResolution); pole && pole->pole) {
    if (pole->given == kNoGivenPoint) pole->given = iNumber;
    return;
  }
  const ZIMPairContact contact(_Pair, iPoint);
  if (contact.IsTangent()) {
    AddTangency(contact).given = iNumber;
  } else if (const std::optional<ZIMMarchNode> node = _Crossings.Converge(iPoint)) {
    AddCrossing(*node).given = iNumber;
  }
}

ZIMSurSurMarcher::Site& ZIMSurSurMarcher::AddCrossing(const ZIMMarchNode& iNode) {
  if (_Sites.size() > kMaxSites) throw ZIMGeometricObjectsInternalError("Two surfaces meet in too many places");
  return _Sites.emplace_back(Site{iNode.point, _Finder.FromCrossing(iNode), false});
}

ZIMSurSurMarcher::Site& ZIMSurSurMarcher::AddTangency(const ZIMPairContact& iContact) {
  return AddSite({iContact.GetPoint(), _Finder.FromTangency(iContact), true});
}

// The deque keeps references to its elements valid when it grows at the end. Callers rely on that:
// a trace may add a site while a reference to the site it left, and to one of its departures, is
// still in use.
ZIMSurSurMarcher::Site& ZIMSurSurMarcher::AddSite(Site iSite) {
  if (_Sites.size() > kMaxSites) throw ZIMGeometricObjectsInternalError("Two surfaces touch in too many places");
  return _Sites.emplace_back(std::move(iSite));
}

ZIMSurSurMarcher::Site* ZIMSurSurMarcher::FindGiven(int iNumber) {
  const auto site = std::ranges::find(_Sites, iNumber, &Site::given);
  return site == _Sites.end() ? nullptr : &*site;
}

// Two measures are at work: the distance in space decides whether a pole is near enough, and the
// distance in parameters which candidate is nearest. For sites other than poles both are the same.
ZIMSurSurMarcher::Site* ZIMSurSurMarcher::FindSingularNear(const ZIMPairPoint& iPoint, double iDistance) {
  Site* nearest = nullptr;
  double least = ZIMdoubleMax;
  for (Site& site : _Sites) {
    if (!site.isSingular) continue;
    // The parameters of a pole tell nothing; those on the other surface only choose a side of its seam.
    ZIMPairPoint comparable = iPoint;
    // Gives the point the pole's own parameters on the degenerate surface, so that only those on
    // the other surface count.
    if (site.pole) SetSurParam(comparable, *site.pole, GetSurParam(site.point, *site.pole));
    const double apart = _Crossings.Distance(site.point, comparable);
    const double distance = site.pole ? _Pair.EvalPoint(site.point, 0).DistanceTo(_Pair.EvalPoint(iPoint, 0)) : apart;
    if (distance > iDistance || apart >= least) continue;
    nearest = &site;
    least = apart;
  }
  return nearest;
}

// The arc ends at the first site reached, singular ones included, and is not continued through it.
void ZIMSurSurMarcher::FollowFrom(int iGiven, int iSignature, bool iWithTangent) {
  Site* site = FindGiven(iGiven);
  if (!site) return;
  for (ZIMDeparture& departure : site->departures) {
    // A signature of 0 makes the product 0 and so lets every branch pass; with 1, a branch of -1
    // is left out. Curves of tangency pass this first test for any signature and depend on the
    // flag alone.
    if (departure.isTaken || departure.signature * iSignature < 0 || (departure.signature == 0 && !iWithTangent))
      continue;
    std::vector<ZIMArcNode> nodes{{departure.start, site->given}};
    const Site* end = FollowToSite(departure, nodes);
    AddArc(nodes, departure.signature, end == site && site->IsPassage());
  }
}

void ZIMSurSurMarcher::FollowThrough(int iGiven) {
  if (Site* site = FindGiven(iGiven)) FollowWholeCurves(*site);
}

// At a passage, the two departures are halves of one curve, so the second is appended to the
// reversed first. At other sites each departure gives an arc of its own.
void ZIMSurSurMarcher::FollowWholeCurves(Site& ioSite) {
  for (ZIMDeparture& departure : ioSite.departures) {
    if (departure.isTaken) continue;
    std::vector<ZIMArcNode> nodes{{departure.start, ioSite.given}};
    const bool isClosed = FollowOn(ioSite, departure, nodes);
    // If the loop is already at the second departure, following has marked it as taken, so it is
    // not followed twice.
    if (!isClosed && ioSite.IsPassage() && !ioSite.departures[1].isTaken) {
      Reverse(nodes);
      FollowOn(ioSite, ioSite.departures[1], nodes);
      // Turned back, the nodes run along the first departure again, which the signature given to
      // the arc refers to.
      Reverse(nodes);
    }
    AddArc(nodes, departure.signature, isClosed);
  }
}

// Answers whether the curve came back to the site it started from. Otherwise it ended at no site,
// at one that is no passage, or at a passage whose way on is taken.
bool ZIMSurSurMarcher::FollowOn(Site& ioSite, ZIMDeparture& ioDeparture, std::vector<ZIMArcNode>& ioNodes) {
  for (Site* site = FollowToSite(ioDeparture, ioNodes); site && site->IsPassage();) {
    if (site == &ioSite) return true;
    // The departure by which the curve arrived is already marked as taken, so the free one leads
    // onwards.
    const auto next = std::ranges::find(site->departures, false, &ZIMDeparture::isTaken);
    if (next == site->departures.end()) break;
    site = FollowToSite(*next, ioNodes);
  }
  return false;
}

// The departure counts as taken even if the trace gets nowhere. The start node is not appended,
// since the caller has it already.
ZIMSurSurMarcher::Site* ZIMSurSurMarcher::FollowToSite(ZIMDeparture& ioDeparture, std::vector<ZIMArcNode>& ioNodes) {
  ioDeparture.isTaken = true;
  ZIMMarchPath path = Trace(ioDeparture, ZIMMathInfinite);
  if (path.end == ZIMMarchEnd::kBlocked) EndAtObstacle(path);
  for (std::size_t k = 1; k < path.nodes.size(); ++k) ioNodes.push_back({path.nodes[k]});
  if (path.nodes.size() < 2) return nullptr;

  const ZIMMarchNode back = ZIMCurveTracer::Reversed(path.nodes.back());
  for (Site& site : _Sites) {
    for (ZIMDeparture& departure : site.departures) {
      // Exact comparison is meant: the callbacks end a trace on a site with a copy of its reversed
      // departure. The signature turns with the direction, hence the minus.
      if (departure.start.point != back.point || departure.start.tangent != back.tangent ||
          departure.signature != -ioDeparture.signature) {
        continue;
      }
      // Marks the way back as taken, so that the same curve is not traced again from its other
      // end.
      departure.isTaken = true;
      ioNodes.back().given = site.given;
      return &site;
    }
  }
  return nullptr;
}

bool ZIMSurSurMarcher::LeavesBoxAtOnce(const ZIMMarchNode& iStart) const {
  const ZIMMarchSettings& box = _Crossings.GetSettings();
  for (int k = 0; k < kNbUnknowns; ++k) {
    const double speed = std::abs(iStart.tangent[k]) * box.scale[k];
    const double room =
        (iStart.tangent[k] > 0 ? box.high[k] - iStart.point[k] : iStart.point[k] - box.low[k]) * box.scale[k];
    // Room divided by speed is the length left before the side. With speed 0.5 and room 0.4 of the
    // resolution, that is 0.8 of the resolution, so the departure leaves.
    if (speed > kClearExit && room < speed * kSurSurResolution) return true;
  }
  return false;
}

ZIMMarchPath ZIMSurSurMarcher::Trace(const ZIMDeparture& iDeparture, double iMaxLength) {
  if (LeavesBoxAtOnce(iDeparture.start)) return {{iDeparture.start}, ZIMMarchEnd::kSide};
  _Signature = iDeparture.signature;
  _LengthLeft = iMaxLength;
  // At least twice the tangency gap; a start whose own gap is three times it allows four times.
  if (_Signature == 0)
    _AllowedGap = kSurSurTangencyGap + std::max(kSurSurTangencyGap, _Pair.GetGap(iDeparture.start.point));
  return GetTracer(_Signature).Trace(iDeparture.start, iDeparture.firstStep, this, iDeparture.second);
}

// Only a crossing can raise here, when the surfaces still meet at a clear angle and no singular
// point is near.
void ZIMSurSurMarcher::EndAtObstacle(ZIMMarchPath& ioPath) {
  // A curve of tangency ends where the surfaces part; a crossing where it runs into a singular point that shows no
  // branch for it.
  ZIMMarchNode last = ioPath.nodes.back();
  if (_Signature != 0 && ZIMPairContact(_Pair, last.point).GetSine() > ZIMHalfDegree &&
      !FindSingularNear(last.point, _Spread)) {
    throw ZIMGeometricObjectsInternalError("An intersection curve cannot be followed");
  }
  if (ioPath.nodes.size() < 2) return;
  // Nodes crowded before the end give way to the end itself, but the start stays. With a spread of
  // 0.2, nodes at 0, 1, 1.9 and 2 become 0, 1 and 2.
  while (ioPath.nodes.size() > 1 && _Crossings.Distance(ioPath.nodes.back().point, last.point) < _Spread) {
    ioPath.nodes.pop_back();
  }
  last.orientation = 0;
  ioPath.nodes.push_back(last);
}

void ZIMSurSurMarcher::AddArc(std::span<const ZIMArcNode> iNodes, int iSignature, bool iIsClosed) {
  std::optional<ZIMSurSurArc> arc = FitArc(_Pair, GetTracer(iSignature), iNodes, iSignature);
  if (!arc) return;
  arc->isClosed = iIsClosed;
  _Arcs.push_back(std::move(*arc));
}

std::optional<ZIMMarchNode> ZIMSurSurMarcher::FindArrival(const Site& iSite, const ZIMMarchNode& iFrom,
                                                          double iReach) const {
  for (const ZIMDeparture& departure : iSite.departures) {
    if (departure.signature != -_Signature) continue;
    const ZIMMarchNode end = ZIMCurveTracer::Reversed(departure.start);
    const double length = _Crossings.Distance(iFrom.point, end.point);
    // The least length keeps a trace from arriving at the very place it is leaving, where the
    // chord would have no direction.
    if (length > iReach || length < kSurSurRounding || _Crossings.Distance(iFrom.tangent, end.tangent) > kArrivalTurn)
      continue;
    // On a circular arc the chord is parallel to the sum of the end tangents, so the lean shows
    // how far the last step is from such a simple bend.
    const ZIMMarchVector chord = _Crossings.Normalized(ZIMCurveTracer::Moved(end.point, iFrom.point, -1));
    const ZIMMarchVector mean = _Crossings.Normalized(ZIMCurveTracer::Moved(end.tangent, iFrom.tangent, 1));
    if (_Crossings.Distance(chord, mean) <= kArrivalLean) return end;
  }
  return std::nullopt;
}

std::optional<ZIMMarchNode> ZIMSurSurMarcher::FindSingularEnd(const ZIMMarchNode& iFrom, double iStep) {
  const double reach = kArrivalReach * iStep;
  std::optional<ZIMMarchNode> nearest;
  for (const Site& site : _Sites) {
    if (!site.isSingular) continue;
    // Each arrival found narrows the reach for later sites, which leaves the nearest.
    const auto end = FindArrival(site, iFrom, nearest ? _Crossings.Distance(iFrom.point, nearest->point) : reach);
    if (end) nearest = end;
  }
  if (nearest || _Signature == 0 || iFrom.orientation == 0) return nearest;

  // A tangency not known yet shows as a slope that would die out within reach.
  const ZIMPairContact here(_Pair, iFrom.point);
  if (!here.IsShallow()) return std::nullopt;
  const ZIMMathVector2D move = reach * here.Flatten(iFrom.tangent);
  // The slope is extended over twice the reach, as a margin for the linear estimate. A slope of
  // 0.010 that changes by -0.004 within reach would still be 0.002, so there is no search; with
  // -0.006 it would be -0.002, and the contact is sought.
  if (Dot(here.GetSlope(), here.GetSlope() + 2 * here.GetSlopeChange(move)) > 0) return std::nullopt;
  const std::optional<ZIMPairContact> contact = FindParallelContact(_Pair, here, reach);
  if (!contact || std::abs(contact->GetGap()) > kSurSurTangencyGap || !_Crossings.IsInside(contact->GetPoint()) ||
      FindSingularNear(contact->GetPoint(), _Spread)) {
    return std::nullopt;
  }
  // It is a site only if the curve arrives at it; a curve of tangency that the curve passes by is left to the search.
  Site tangency{contact->GetPoint(), _Finder.FromTangency(*contact), true};
  const std::optional<ZIMMarchNode> arrival = FindArrival(tangency, iFrom, reach);
  if (arrival) AddSite(std::move(tangency));
  return arrival;
}

// Cheap tests of direction and side come first, and the remaining length is reduced only once a
// step has passed all that can shorten it.
ZIMMarchObserver::Verdict ZIMSurSurMarcher::Review(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo) {
  const ZIMMathVector leaving = _Pair.GetVelocity(iFrom.point, iFrom.tangent, 0);
  const ZIMMathVector arriving = _Pair.GetVelocity(ioTo.point, ioTo.tangent, 0);
  // Where a velocity vanishes, as it can at a pole, both sides are 0 and the step passes.
  if (Dot(leaving, arriving) < std::cos(kMaxSpaceTurn) * leaving.Norm() * arriving.Norm()) return Verdict::kShorten;
  if (_Signature == 0 ? ioTo.orientation != 0 && _Pair.GetGap(ioTo.point) > _AllowedGap
                      : ioTo.orientation * _Signature < 0) {
    return Verdict::kShorten;
  }

  // A step that has jumped over a bend leaves the surfaces apart at its middle.
  const double length = _Crossings.Distance(iFrom.point, ioTo.point);
  if (_Pair.GetGap(_Crossings.Interpolate(iFrom, ioTo, 0.5).point) > kMaxMiddleGap * length + kSurSurResolution)
    return Verdict::kShorten;

  bool isAtSite = false;
  for (const Site& site : _Sites) {
    // Singular sites are left to FindSingularEnd. As the end of the step moves back to each site
    // found, later sites are sought only on what remains, and the one nearest the start wins.
    if (site.isSingular || _Signature == 0 || !_Crossings.Locate(iFrom, ioTo, site.point, kSurSurResolution)) continue;
    // A crossing lists its departure of positive signature first. A positive trace therefore
    // arrives against the second one, whose reversed start becomes the node.
    ioTo = ZIMCurveTracer::Reversed(site.departures[_Signature > 0 ? 1 : 0].start);
    isAtSite = true;
  }
  // Chords are never longer than the curve, so the arc is at least as long as asked when the
  // length runs out.
  if (_LengthLeft < ZIMMathInfinite)
    _LengthLeft -= _Pair.EvalPoint(iFrom.point, 0).DistanceTo(_Pair.EvalPoint(ioTo.point, 0));
  return isAtSite || _LengthLeft <= 0 ? Verdict::kStop : Verdict::kAccept;
}

// With a length of 0, the first accepted step ends the trace, so one step tells whether the
// departure gets anywhere. No departure is marked as taken.
std::vector<ZIMDeparture> ZIMSurSurMarcher::GetEnteringDepartures(int iGiven) {
  std::vector<ZIMDeparture> entering;
  const Site* site = FindGiven(iGiven);
  if (!site) return entering;
  entering.reserve(site->departures.size());
  for (const ZIMDeparture& departure : site->departures) {
    const ZIMMarchPath path = Trace(departure, 0);
    if (_Crossings.Distance(path.nodes.back().point, departure.start.point) > kSurSurResolution)
      entering.push_back(departure);
  }
  return entering;
}

// Works on a copy of the departures and adds no arc to the marcher. A blocked trace does not go
// through EndAtObstacle, so it raises nothing there and the nodes reached so far are fitted.
std::optional<ZIMSurSurArc> ZIMSurSurMarcher::FollowFor(const ZIMPairPoint& iStart, const ZIMMarchVector& iDirection,
                                                        double iLength) {
  if (_Pair.IsEmpty() || !_Crossings.IsInside(iStart)) return std::nullopt;
  const ZIMPairContact contact(_Pair, iStart);
  std::vector<ZIMDeparture> departures;
  if (contact.IsTangent()) {
    departures = AddTangency(contact).departures;
  } else if (const std::optional<ZIMMarchNode> node = _Crossings.Converge(iStart)) {
    departures = _Finder.FromCrossing(*node);
  }
  const ZIMMarchVector direction = _Crossings.Normalized(iDirection);
  const auto getTurn = [&](const ZIMDeparture& iWay) { return _Crossings.Distance(iWay.start.tangent, direction); };
  const auto straightest = std::ranges::min_element(departures, {}, getTurn);
  // Without a branch within about 3.4 degrees of the wanted direction there is no arc; the nearest
  // other branch is not taken instead.
  if (straightest == departures.end() || getTurn(*straightest) > kArrivalLean) return std::nullopt;

  std::vector<ZIMArcNode> nodes;
  for (const ZIMMarchNode& node : Trace(*straightest, iLength).nodes) nodes.push_back({node});
  return FitArc(_Pair, GetTracer(_Signature), nodes, _Signature);
}
