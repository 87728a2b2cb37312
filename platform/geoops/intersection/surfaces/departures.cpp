#include "geoops/intersection/surfaces/departures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/roots.h"

namespace {

/// The first step from a singular point turns the normals by about this angle.
constexpr double kFirstTurn = 0.25;
/// How far an arc that turns by an angle strays from its chord, by the chord's length and the angle, with room.
constexpr double kChordSag = 0.25;
constexpr int kNbProbes = 24;
/// A ring round a point of tangency is drawn no smaller than this.
constexpr double kLeastRingRadius = 10 * kSurSurResolution;
constexpr double kProbeTolerance = 1e-6;
/// The ring round a pole, as a part of the longest step.
constexpr double kPoleRingPart = 0.02;
/// How far the ring round a pole goes on past the sides of the box, in probes.
constexpr double kPoleRingOverrun = 0.3;

/// Where the height of one surface over the other, along a ring, changes sign or touches 0.
struct RingZero {
  double position;
  bool isTouching;
};

/// The height at a position of a ring, and whether it touches 0 there.
struct RingProbe {
  double position, height;
  bool isTouching = false;
};

/// The heights at the positions 0 to kNbProbes, and one more at each end when the ring is closed.
std::vector<RingProbe> ProbeEvenly(ZIMFunctionRef<double(double)> iHeight, bool iIsClosed) {
  std::vector<RingProbe> probes;
  for (int k = iIsClosed ? -1 : 0; k <= kNbProbes + (iIsClosed ? 1 : 0); ++k) probes.push_back({1.0 * k, iHeight(k)});
  return probes;
}

/// An extreme may hide two crossings, or a touch, between two probes: the probe between them moves to the extreme.
void ProbeExtremes(ZIMFunctionRef<double(double)> iHeight, double iTouchingGap, std::vector<RingProbe>& ioProbes) {
  const std::vector<RingProbe> even = ioProbes;
  for (std::size_t k = 1; k + 1 < even.size(); ++k) {
    const double rise = even[k].height - even[k - 1].height, next = even[k + 1].height - even[k].height;
    if (!(rise * next < 0 || (next == 0 && rise != 0)) || std::abs(even[k].height) > std::abs(next - rise)) continue;
    const double sense = rise < 0 ? 1 : -1;
    const ZIMMinimum extreme = FindMinimum([&](double iAt) { return sense * iHeight(iAt); }, even[k - 1].position,
                                           even[k + 1].position, kProbeTolerance);
    ioProbes[k] = {extreme.argument, sense * extreme.value, std::abs(extreme.value) <= iTouchingGap};
  }
}

/// The touches at the probes, and the crossings between two probes of opposite signs.
std::vector<RingZero> FindZeros(ZIMFunctionRef<double(double)> iHeight, bool iIsClosed,
                                const std::vector<RingProbe>& iProbes) {
  std::vector<RingZero> zeros;
  for (std::size_t k = iIsClosed ? 1 : 0; k + (iIsClosed ? 2 : 1) < iProbes.size(); ++k) {
    const RingProbe &from = iProbes[k], &to = iProbes[k + 1];
    if (from.isTouching) zeros.push_back({from.position, true});
    if (from.isTouching || to.isTouching || (from.height < 0) == (to.height < 0)) continue;
    const auto root = FindRoot(iHeight, from.position, from.height, to.position, to.height, kProbeTolerance);
    if (root) zeros.push_back({*root, false});
  }
  return zeros;
}

/// iHeight is probed at the positions 0 to kNbProbes, and one more at each end when the ring is closed.
std::vector<RingZero> ScanRing(ZIMFunctionRef<double(double)> iHeight, bool iIsClosed, double iTouchingGap) {
  std::vector<RingProbe> probes = ProbeEvenly(iHeight, iIsClosed);
  double highest = 0;
  for (const RingProbe& probe : probes) highest = std::max(highest, std::abs(probe.height));
  if (highest <= iTouchingGap) return {};
  ProbeExtremes(iHeight, iTouchingGap, probes);
  return FindZeros(iHeight, iIsClosed, probes);
}

/// The place of a pole that has the free parameter of iNear.
ZIMSurParam PutOnPole(const ZIMSurParam& iNear, const ZIMSurParam& iPole, const ZIMSurEvalLocal& iAtPole) {
  const bool isFreeInU = iAtPole.GetDerivU().SquareNorm() < iAtPole.GetDerivV().SquareNorm();
  return isFreeInU ? ZIMSurParam(iNear[0], iPole[1]) : ZIMSurParam(iPole[0], iNear[1]);
}

}  // namespace

std::vector<ZIMDeparture> ZIMDepartureFinder::FromCrossing(const ZIMMarchNode& iNode) const {
  // A short step measures how fast the curve turns.
  const ZIMMarchSettings& settings = _Crossings.GetSettings();
  const double probe = std::min(kSurSurResolution, settings.maxStep);
  const std::optional<ZIMMarchNode> near =
      _Crossings.Correct(ZIMCurveTracer::Moved(iNode.point, iNode.tangent, probe), iNode.tangent);
  const double turn = near ? _Crossings.Distance(near->tangent, iNode.tangent) : settings.turn;
  const double step = settings.turn * probe / std::max(turn, settings.turn * probe / settings.maxStep);

  const ZIMMarchNode positive = iNode.orientation > 0 ? iNode : ZIMCurveTracer::Reversed(iNode);
  return {{positive, std::nullopt, step, 1}, {ZIMCurveTracer::Reversed(positive), std::nullopt, step, -1}};
}

double ZIMDepartureFinder::GetFeatureSize(const ZIMPairContact& iContact) const {
  const double longest = _Crossings.GetSettings().maxStep / 2;
  return kFirstTurn / std::max(iContact.GetSurfaceCurvature(), kFirstTurn / longest);
}

std::vector<ZIMDeparture> ZIMDepartureFinder::FromTangency(const ZIMPairContact& iContact) const {
  if (!iContact.HasClearCurvatures()) return ProbeAround(iContact);
  const double size = GetFeatureSize(iContact);
  std::vector<ZIMDeparture> departures;
  for (const ZIMMathVector2D& line : iContact.GetFlatDirections()) {
    for (const ZIMMathVector2D& direction : {line, -line}) {
      const ZIMMarchNode start{iContact.GetPoint(), _Crossings.Normalized(iContact.Lift(direction)), 0};
      departures.push_back({start, std::nullopt, size, iContact.GetSignature(direction)});
    }
  }
  return departures;
}

std::vector<ZIMDeparture> ZIMDepartureFinder::ProbeAround(const ZIMPairContact& iContact) const {
  const double radius = GetFeatureSize(iContact);
  bool meetsOther = false;
  std::vector<ZIMDeparture> departures = ProbeRing(iContact, radius, meetsOther);
  // A crossing that the ring meets but that does not come from the point, such as a line of crossing beside a curve
  // of tangency, may hide the touch of that curve between two probes. Smaller rings then look for the curve's
  // departures; those of the crossings stay the first ring's, which tells best which crossings come from the point.
  const auto isAlongTangency = [](const ZIMDeparture& iWay) { return iWay.signature == 0; };
  const std::size_t nbAlong = std::ranges::count_if(departures, isAlongTangency);
  if (!meetsOther || nbAlong >= 2) return departures;
  std::vector<ZIMDeparture> along;
  for (double smaller = radius / 2; smaller >= kLeastRingRadius; smaller /= 2) {
    bool innerMeetsOther = false;
    std::vector<ZIMDeparture> inner = ProbeRing(iContact, smaller, innerMeetsOther);
    std::erase_if(inner, [&](const ZIMDeparture& iWay) { return !isAlongTangency(iWay); });
    if (inner.size() > along.size()) along = std::move(inner);
    // A ring that meets no other crossing, or the two ends of a curve of tangency, tells all there is.
    if (!innerMeetsOther || along.size() >= 2) break;
  }
  if (along.size() > nbAlong) {
    std::erase_if(departures, isAlongTangency);
    departures.insert(departures.end(), along.begin(), along.end());
  }
  return departures;
}

std::vector<ZIMDeparture> ZIMDepartureFinder::ProbeRing(const ZIMPairContact& iContact, double iRadius,
                                                        bool& oMeetsOther) const {
  ZIMPairPoint probe{};
  const auto height = [&](double iPosition) {
    const double angle = ZIM2PI * (iPosition + kPoleRingOverrun) / kNbProbes;
    probe = iContact.MovedBy(iRadius * ZIMMathVector2D(std::cos(angle), std::sin(angle)));
    return _Pair.MoveUnderOther(probe, 1).value_or(NAN);
  };
  std::vector<ZIMDeparture> departures;
  for (const RingZero& zero : ScanRing(height, true, kSurSurTangencyGap + std::abs(iContact.GetGap()))) {
    height(zero.position);
    std::optional<ZIMDeparture> departure = Towards(iContact.GetPoint(), probe, zero.isTouching);
    if (!departure) continue;
    if (!zero.isTouching && !RunsThrough(iContact.GetPoint(), probe)) {
      oMeetsOther = true;
      continue;
    }
    // A curve of tangency has a tangent of its own at the contact, better than any guess from the chord.
    if (zero.isTouching && AdoptValleyTangent(departure->start)) {
      departures.push_back(*departure);
      continue;
    }
    AdoptFlatDirection(iContact, departure->start);
    departures.push_back(*departure);
  }
  return departures;
}

void ZIMDepartureFinder::AdoptFlatDirection(const ZIMPairContact& iContact, ZIMMarchNode& ioStart) const {
  const ZIMMathVector2D guess = iContact.Flatten(ioStart.tangent).Normalized();
  double best = std::cos(kFirstTurn);
  for (const ZIMMathVector2D& line : iContact.GetFlatDirections()) {
    const double cosine = Dot(line, guess);
    if (std::abs(cosine) < best) continue;
    best = std::abs(cosine);
    ioStart.tangent = _Crossings.Normalized(iContact.Lift(cosine * line));
  }
}

bool ZIMDepartureFinder::RunsThrough(const ZIMPairPoint& iStart, const ZIMPairPoint& iProbe) const {
  // A crossing from the start turns by about the first turn before the ring, so it passes the middle of the chord
  // within an eighth of that turn of the chord's length; one that the ring meets farther off, such as a loop or a
  // branch beside a curve of tangency, does not.
  const ZIMMarchVector chord = ZIMCurveTracer::Moved(iProbe, iStart, -1);
  const ZIMPairPoint middle = ZIMCurveTracer::Moved(iStart, chord, 0.5);
  const std::optional<ZIMMarchNode> near = _Crossings.Correct(middle, _Crossings.Normalized(chord));
  return near &&
         _Crossings.Distance(near->point, middle) <= kChordSag * kFirstTurn * _Crossings.Distance(iStart, iProbe);
}

bool ZIMDepartureFinder::AdoptValleyTangent(ZIMMarchNode& ioStart) const {
  const std::optional<ZIMMarchNode> onValley = _Valleys.Correct(ioStart.point, ioStart.tangent);
  if (!onValley || _Valleys.Distance(onValley->point, ioStart.point) > kSurSurAccuracy) return false;
  ioStart.tangent = onValley->tangent;
  return true;
}

/// The ring just inside a pole of the box, across its free parameter: the height of the other surface over it, and the
/// departures where that height is zero.
struct ZIMDepartureFinder::PoleRing {
  PoleRing(const ZIMDepartureFinder& iFinder, const ZIMPairPole& iPole, const ZIMPairPoint& iPoint)
      : finder(iFinder),
        point(iPoint),
        box(iFinder._Crossings.GetSettings()),
        fixed(iPole.unknown),
        free(fixed ^ 1),
        other(1 - fixed / 2),
        inwards((iPole.isHigh ? -1 : 1) * kPoleRingPart * box.maxStep / box.scale[fixed]),
        onOther(iFinder._Pair.Eval(iPoint, other, 1)),
        // Where the other surface has a pole too, its parameters do not tell where the ring lies on it.
        isDouble(Cross(onOther.GetDerivU(), onOther.GetDerivV()).Norm() <=
                 kSurSurRounding * box.scale[2 * other] * box.scale[2 * other + 1]) {}

  /// Moves the probe to a position of the ring and gives the height there.
  double HeightAt(double iPosition) {
    const ZIMSurfacePair& pair = finder._Pair;
    const double ratio = (iPosition - kPoleRingOverrun) / (kNbProbes - 2 * kPoleRingOverrun);
    probe = point;
    probe[fixed] += inwards;
    probe[free] = box.low[free] + ratio * (box.high[free] - box.low[free]);
    if (isDouble) {
      SetSurParam(
          probe, other,
          NearestOnSurface(pair.EvalPoint(probe, 1 - other), &pair.GetSurface(other), pair.GetBox(other)).param);
    }
    return pair.MoveUnderOther(probe, other).value_or(NAN);
  }

  /// The departure from the pole through a zero of the ring, if the curve there runs inwards from the pole.
  std::optional<ZIMDeparture> DepartAt(const RingZero& iZero) {
    HeightAt(iZero.position);
    ZIMPairPoint start = point;
    start[free] = probe[free];
    if (isDouble) SetSurParam(start, other, PutOnPole(GetSurParam(probe, other), GetSurParam(point, other), onOther));
    const std::optional<ZIMDeparture> rough = finder.Towards(start, probe, iZero.isTouching);
    if (!rough || rough->second->tangent[fixed] * inwards <= 0) return std::nullopt;
    // The curve arrives with the free parameter that its tangent points back to.
    const ZIMPairPoint back =
        ZIMCurveTracer::Moved(rough->second->point, rough->second->tangent, -inwards / rough->second->tangent[fixed]);
    start[free] = std::clamp(back[free], box.low[free], box.high[free]);
    const double doubt = std::abs(back[free] - probe[free]) / 10 + box.margin / box.scale[free];
    if (std::abs(back[free] - start[free]) > doubt) return std::nullopt;
    if (isDouble) SetSurParam(start, other, PutOnPole(GetSurParam(back, other), GetSurParam(point, other), onOther));
    return finder.Towards(start, probe, iZero.isTouching);
  }

  const ZIMDepartureFinder& finder;
  const ZIMPairPoint& point;
  const ZIMMarchSettings& box;
  const int fixed, free, other;
  const double inwards;
  const ZIMSurEvalLocal onOther;
  const bool isDouble;
  /// The last place probed on the ring.
  ZIMPairPoint probe{};
};

std::vector<ZIMDeparture> ZIMDepartureFinder::FromPole(const ZIMPairPole& iPole, const ZIMPairPoint& iPoint) const {
  PoleRing ring(*this, iPole, iPoint);
  std::vector<ZIMDeparture> departures;
  const auto height = [&](double iPosition) { return ring.HeightAt(iPosition); };
  for (const RingZero& zero : ScanRing(height, false, kSurSurRounding)) {
    if (const std::optional<ZIMDeparture> departure = ring.DepartAt(zero)) departures.push_back(*departure);
  }
  return departures;
}

std::optional<ZIMDeparture> ZIMDepartureFinder::Towards(const ZIMPairPoint& iStart, const ZIMPairPoint& iProbe,
                                                        bool iIsTangent) const {
  const ZIMCurveTracer& tracer = iIsTangent ? _Valleys : _Crossings;
  const ZIMMarchVector chord = tracer.Normalized(ZIMCurveTracer::Moved(iProbe, iStart, -1));
  const std::optional<ZIMMarchNode> second = tracer.Correct(iProbe, chord);
  const double length = tracer.Distance(iStart, iProbe);
  if (!second || tracer.Distance(second->point, iProbe) > kFirstTurn * length) return std::nullopt;
  // As on a circle, the chord makes the same angle with both tangents.
  const ZIMMarchVector mirrored =
      ZIMCurveTracer::Moved(second->tangent, chord, -2 * tracer.Dot(second->tangent, chord));
  const ZIMMarchNode start = ZIMCurveTracer::Reversed({iStart, mirrored, 0});
  return ZIMDeparture{start, second, length, iIsTangent ? 0 : second->orientation};
}
