#include "geoops/intersection/surfaces/exact_arcs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/angle_table.h"
#include "geoops/intersection/surfaces/ZIMPairContact.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/constants.h"

namespace {

constexpr int kNbUnknowns = ZIMSurfacePair::kNbUnknowns;

/// A parameter at which the curve may enter or leave a box.
struct Cut {
  double param;
  /// A pole or a branching: an arc ends here even though the curve stays inside.
  bool isHard = false;
};

/// The stretch between two cuts. Sides are bits: two for each unknown.
struct Stretch {
  Cut from, to;
  ZIMPairPoint middle{};
  unsigned sidesPassed = 0;
  unsigned sidesTouched = 0;
  /// Those that it is beyond, if only within the resolution.
  unsigned sidesGrazed = 0;
  bool isInside = false;
  /// Beyond a side of the first box already, with the middle placed on the first surface alone: the second is asked
  /// only when a neighbour inside reads the sides passed.
  bool isOnFirstOnly = false;
  /// Where the middle was taken, before the cuts too close together were merged.
  double middleParam = 0;
};

// The planes of the sides of two boxes cut a conic in some twenty places at most: its cuts and stretches lie inside
// their lists.
using Cuts = ZIMInlineVector<Cut, 24>;
using Stretches = ZIMInlineVector<Stretch, 16>;

/// Where a given point may be marked on a chain of stretches: at one of its ends, or on the curve within it, in one lap
/// of a conic. A chain mostly has a given point or two, or none.
struct Placing {
  int number;
  double param;
  bool isEnd;
  bool isAtLow;  ///< Nearer its low end.
};
using Placings = ZIMInlineVector<Placing, 4>;

class CurveClipper {
 public:
  CurveClipper(const ZIMSurfacePair& iPair, const ZIMExactCurve& iCurve,
               std::span<const std::optional<ZIMPairPoint>> iGiven, ZIMClippedArcs iWhich)
      : _Pair(iPair),
        _Curve(iCurve),
        _Given(iGiven),
        _Which(iWhich),
        _Angles(ZIMGetAngleTable(iPair.GetSurface(0).GetFactory())) {
    _Low = MakePairPoint(iPair.GetBox(0).GetLow(), iPair.GetBox(1).GetLow());
    _High = MakePairPoint(iPair.GetBox(0).GetHigh(), iPair.GetBox(1).GetHigh());
    _Center = ZIMCurveTracer::Moved(_Low, ZIMCurveTracer::Moved(_High, _Low, -1), 0.5);
    _Periods = {iPair.GetSurface(0).GetPeriodU(), iPair.GetSurface(0).GetPeriodV(), iPair.GetSurface(1).GetPeriodU(),
                iPair.GetSurface(1).GetPeriodV()};
  }

  void Clip(std::span<const ZIMMathPoint> iBranchings, std::vector<ZIMSurSurArc>& ioArcs) {
    for (const ZIMMathPoint& point : iBranchings) CutAtPoint(point);
    CutAtSides(0);
    CutAtSides(1);
    Stretches stretches = MakeStretches();
    DropGrazing(stretches);
    Chain(stretches, ioArcs);
  }

 private:
  void CutAtPoint(const ZIMMathPoint& iPoint) {
    const double param = _Curve.GetParam(iPoint);
    if (PointAt(param).DistanceTo(iPoint) > kSurSurTangencyGap) return;
    _Cuts.push_back({param, true});
  }

  void CutAtPlane(const ZIMMathPoint& iPoint, const ZIMMathVector& iNormal) {
    for (const double root : _Curve.CrossPlane(iPoint, iNormal)) _Cuts.push_back({root});
  }

  /// Every side of an analytic surface lies in a plane. Cuts where the curve meets such a plane away from the side do
  /// no harm.
  void CutAtSides(int iSurface) {
    const ZIMSurface& surface = _Pair.GetSurface(iSurface);
    const ZIMSurLimits& box = _Pair.GetBox(iSurface);
    const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&surface);
    for (const ZIMSurParam& corner : {box.GetLow(), box.GetHigh()}) {
      if (revolved) {
        CutAtRevolvedSides(surface, *revolved, corner);
      } else {
        CutAtPlaneSides(static_cast<const ZIMPlane&>(surface), corner);
      }
    }
  }

  /// The sides of a plane through a corner of its box are lines along its axes.
  void CutAtPlaneSides(const ZIMPlane& iPlane, const ZIMSurParam& iCorner) {
    const ZIMFrame& frame = iPlane.GetFrame();
    CutAtPlane(frame.origin + iCorner[0] * frame.x, frame.x);
    CutAtPlane(frame.origin + iCorner[1] * frame.y, frame.y);
  }

  /// The sides of a surface of revolution through a corner of its box are a meridian, in its half-plane through the
  /// axis, and a parallel, in a plane across the axis, or a point on the axis where the parallel shrinks to one.
  /// iRevolved is the canonical form of iSurface, whose frame and profile it gives; iSurface is the one evaluated.
  void CutAtRevolvedSides(const ZIMSurface& iSurface, const ZIMRevolvedSurface& iRevolved, const ZIMSurParam& iCorner) {
    const ZIMFrame& frame = iRevolved.GetFrame();
    const double angle = iCorner[0] / iRevolved.GetAngleScale();
    const auto [cosine, sine] = _Angles ? _Angles->Of(angle) : ZIMCosSinOf(angle);
    CutAtPlane(frame.origin, cosine * frame.y - sine * frame.x);

    const ZIMMathPoint onAxis = frame.origin + iRevolved.GetHeightAt(iCorner[1]) * frame.z;
    if (std::abs(iRevolved.GetRadiusAt(iCorner[1])) <= kSurSurTangencyGap) {
      CutAtPoint(onAxis);
    } else if (iSurface.IsATypeOf(kTorusType)) {
      // Only a meridian crosses the parallels of a torus, and it may merely touch their planes.
      const double u = (*iSurface.InvertNear(_Curve.origin, iCorner))[0];
      for (const double turn : {0.0, 0.5}) {
        const ZIMSurEvalLocal local = iSurface.EvalAt(u + turn * iSurface.GetPeriodU(), iCorner[1], 1);
        CutAtPlane(local.GetPoint(), local.GetDerivV());
      }
    } else {
      CutAtPlane(onAxis, frame.z);
    }
  }

  Stretches MakeStretches() {
    const double period = _Curve.GetPeriod();
    if (period > 0) {
      if (_Cuts.empty()) _Cuts.push_back({0});
      // Within half a period of 0 a parameter is its own remainder, to the last bit.
      for (Cut& cut : _Cuts) {
        if (!(std::abs(cut.param) <= period / 2)) cut.param = std::remainder(cut.param, period);
      }
    }
    std::ranges::sort(_Cuts, {}, &Cut::param);
    if (period > 0) _Cuts.push_back({_Cuts[0].param + period, _Cuts[0].isHard});

    Stretches stretches;
    stretches.reserve(_Cuts.size());
    for (std::size_t k = 0; k + 1 < _Cuts.size(); ++k) {
      Cut &from = _Cuts[k], &to = _Cuts[k + 1];
      if (to.param - from.param > kSurSurAccuracy) {
        stretches.push_back(Classify(from, to));
        continue;
      }
      if (!to.isHard) to = from;
      if (!stretches.empty()) stretches[stretches.size() - 1].to = to;
    }
    if (period > 0 && !stretches.empty()) {
      Cut &start = stretches[0].from, &end = stretches[stretches.size() - 1].to;
      if (end.isHard) start = {end.param - period, true};
      end = {start.param + period, start.isHard};
    }
    return stretches;
  }

  /// A stretch outside the first box is not placed on the second surface, which only the sides that it passes would
  /// read: no arc is made of it, and a neighbour inside asks for them through PlaceOnSecond.
  Stretch Classify(const Cut& iFrom, const Cut& iTo) const {
    Stretch stretch{iFrom, iTo};
    stretch.middleParam = (iFrom.param + iTo.param) / 2;
    const ZIMMathPoint point = PointAt(stretch.middleParam);
    for (const int surface : {0, 1}) {
      PlaceOn(surface, point, stretch);
      if (stretch.sidesPassed == 0) continue;
      stretch.isOnFirstOnly = surface == 0;
      return stretch;
    }
    stretch.isInside = _Pair.EvalPoint(stretch.middle, 0).DistanceTo(point) <= kSurSurResolution &&
                       _Pair.EvalPoint(stretch.middle, 1).DistanceTo(point) <= kSurSurResolution;
    return stretch;
  }

  /// Places the stretch's middle on one surface, near the middle of its box, and notes the sides of that box it is
  /// beyond or near.
  void PlaceOn(int iSurface, const ZIMMathPoint& iPoint, Stretch& ioStretch) const {
    SetSurParam(ioStretch.middle, iSurface,
                *_Pair.GetSurface(iSurface).InvertNear(iPoint, GetSurParam(_Center, iSurface)));
    for (int k = 2 * iSurface; k < 2 * iSurface + 2; ++k) {
      double& value = ioStretch.middle[k];
      if (_Periods[k] > 0 && _Periods[k] / 2 - std::abs(value - _Center[k]) <= kSurSurRounding) {
        value = _Center[k] + std::copysign(value - _Center[k], PrefersHighSide(k) ? 1 : -1);
      }
      for (const int isHigh : {0, 1}) {
        const double excess = isHigh ? value - _High[k] : _Low[k] - value;
        if (excess > kSurSurResolution) ioStretch.sidesPassed |= 1u << (2 * k + isHigh);
        if (excess > kSurSurRounding) ioStretch.sidesGrazed |= 1u << (2 * k + isHigh);
        if (excess > -kSurSurTangencyGap) ioStretch.sidesTouched |= 1u << (2 * k + isHigh);
      }
    }
  }

  /// The sides of both boxes that a stretch outside passes.
  void PlaceOnSecond(Stretch& ioStretch) const {
    if (!ioStretch.isOnFirstOnly) return;
    ioStretch.isOnFirstOnly = false;
    PlaceOn(1, PointAt(ioStretch.middleParam), ioStretch);
  }

  /// A curve along a seam comes once: on the side of the first given point, else on the low one.
  bool PrefersHighSide(int iUnknown) const {
    const auto given = std::ranges::find_if(_Given, [](const auto& iPoint) { return iPoint.has_value(); });
    return given != _Given.end() && (**given)[iUnknown] > _Center[iUnknown];
  }

  ZIMMathPoint PointAt(double iParam) const { return _Curve.EvalPoint(iParam, _Angles); }

  ZIMPairPoint Invert(double iParam, const ZIMPairPoint& iNear) const { return InvertPoint(PointAt(iParam), iNear); }

  /// The point of the curve on both surfaces, near iNear.
  ZIMPairPoint InvertPoint(const ZIMMathPoint& iPoint, const ZIMPairPoint& iNear) const {
    return MakePairPoint(*_Pair.GetSurface(0).InvertNear(iPoint, GetSurParam(iNear, 0)),
                         *_Pair.GetSurface(1).InvertNear(iPoint, GetSurParam(iNear, 1)));
  }

  /// A stretch that only skims the side by which its neighbour is outside belongs to that neighbour.
  void DropGrazing(std::span<Stretch> ioStretches) const {
    const int count = static_cast<int>(ioStretches.size()), laps = _Curve.IsLine() ? 1 : 2;
    for (const int sense : {1, -1}) {
      for (int step = 1; step < laps * count; ++step) {
        const int k = sense > 0 ? step : laps * count - 1 - step;
        Stretch& before = ioStretches[(k - sense) % count];
        Stretch& stretch = ioStretches[k % count];
        if (!stretch.isInside || before.sidesPassed == 0) continue;
        PlaceOnSecond(before);
        const bool skims =
            (before.sidesPassed & ~stretch.sidesTouched) == 0 || (before.sidesPassed & stretch.sidesGrazed) != 0;
        if (!skims) continue;
        stretch.isInside = false;
        stretch.sidesPassed = before.sidesPassed;
      }
    }
  }

  bool IsSameTurn(const ZIMPairPoint& iA, const ZIMPairPoint& iB) const {
    for (int k = 0; k < kNbUnknowns; ++k) {
      if (_Periods[k] > 0 && std::abs(iA[k] - iB[k]) > _Periods[k] / 2) return false;
    }
    return true;
  }

  bool Continues(const Stretch& iBefore, const Stretch& iAfter) const {
    if (!iBefore.isInside || !iAfter.isInside || iAfter.from.isHard) return false;
    // Two stretches that share their cut meet at one point of the curve, which each side inverts near its middle.
    const ZIMMathPoint end = PointAt(iBefore.to.param);
    const bool isShared = ZIMIsSameBits(iAfter.from.param, iBefore.to.param);
    const ZIMMathPoint start = isShared ? end : PointAt(iAfter.from.param);
    return IsSameTurn(InvertPoint(end, iBefore.middle), InvertPoint(start, iAfter.middle));
  }

  void Chain(std::span<Stretch> ioStretches, std::vector<ZIMSurSurArc>& ioArcs) const {
    const std::size_t count = ioStretches.size();
    const double period = _Curve.GetPeriod();
    // On a conic, start where an arc does.
    std::size_t start = 0;
    while (period > 0 && start < count && Continues(ioStretches[(start + count - 1) % count], ioStretches[start]))
      ++start;
    const bool isClosed = start == count;
    for (std::size_t k = 0; k < start && !isClosed; ++k) {
      ioStretches[k].from.param += period;
      ioStretches[k].to.param += period;
    }
    if (!isClosed) std::ranges::rotate(ioStretches, ioStretches.begin() + start);

    for (std::size_t first = 0, end = 1; first < count; first = end++) {
      while (end < count && Continues(ioStretches[end - 1], ioStretches[end])) ++end;
      const std::span chain(ioStretches.data() + first, end - first);
      if (!chain.front().isInside || chain.back().to.param - chain.front().from.param < kSurSurResolution) continue;
      const std::array<ZIMMathPoint, 2> ends = {PointAt(chain.front().from.param), PointAt(chain.back().to.param)};
      // An arc on which no given point can be marked is one that no choice from the points takes.
      const Placings placings = PlaceGiven(chain, ends);
      if (_Which == ZIMClippedArcs::kMarked && placings.empty()) continue;
      // The curves of a closed form mostly make a few arcs in the boxes.
      constexpr std::size_t kFewArcs = 4;
      if (ioArcs.capacity() == 0) ioArcs.reserve(kFewArcs);
      ioArcs.push_back(MakeArc(chain, isClosed, ends, placings));
    }
  }

  /// iEnds are the points of the curve at the ends of the chain.
  ZIMSurSurArc MakeArc(std::span<const Stretch> iChain, bool iIsClosed, const std::array<ZIMMathPoint, 2>& iEnds,
                       std::span<const Placing> iPlacings) const {
    ZIMSurSurArc arc;
    arc.exact = _Curve;
    arc.isClosed = iIsClosed;
    arc.samples.reserve(iChain.size() + 2 + _Given.size());
    arc.samples.push_back({iChain.front().from.param, InvertEnd(iChain.front().from, iEnds[0], iChain.front())});
    const Stretch* longest = &iChain.front();
    for (const Stretch& stretch : iChain) {
      arc.samples.push_back({(stretch.from.param + stretch.to.param) / 2, stretch.middle});
      if (stretch.to.param - stretch.from.param > longest->to.param - longest->from.param) longest = &stretch;
    }
    arc.samples.push_back({iChain.back().to.param, InvertEnd(iChain.back().to, iEnds[1], iChain.back())});
    if (!_Curve.isTangent) arc.signature = GetSignature(*longest);
    for (const Placing& placing : iPlacings) Mark(placing, iChain, arc);
    return arc;
  }

  /// At a pole the angle is the one with which the curve arrives. iAt is the point of the curve at the cut.
  ZIMPairPoint InvertEnd(const Cut& iCut, const ZIMMathPoint& iAt, const Stretch& iStretch) const {
    ZIMPairPoint point = InvertPoint(iAt, iStretch.middle);
    const double inwards = iCut.param == iStretch.from.param ? kSurSurResolution : -kSurSurResolution;
    for (int i = 0; i < 2 && iCut.isHard; ++i) {
      if (IsAtPole(point, i)) point[2 * i] = Invert(iCut.param + inwards, iStretch.middle)[2 * i];
    }
    return point;
  }

  bool IsAtPole(const ZIMPairPoint& iPoint, int iSurface) const {
    const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(&_Pair.GetSurface(iSurface));
    return revolved && std::abs(revolved->GetRadiusAt(iPoint[2 * iSurface + 1])) <= kSurSurResolution;
  }

  int GetSignature(const Stretch& iStretch) const {
    const ZIMSurEvalLocal a = _Pair.Eval(iStretch.middle, 0, 1), b = _Pair.Eval(iStretch.middle, 1, 1);
    const ZIMMathVector along = Cross(Cross(a.GetDerivU(), a.GetDerivV()), Cross(b.GetDerivU(), b.GetDerivV()));
    return Dot(along, _Curve.EvalDeriv((iStretch.from.param + iStretch.to.param) / 2)) > 0 ? 1 : -1;
  }

  /// The places at which the given points may be marked on the chain, point after point. iEnds are the points of the
  /// curve at the ends of the chain.
  Placings PlaceGiven(std::span<const Stretch> iChain, const std::array<ZIMMathPoint, 2>& iEnds) const {
    Placings placings;
    for (std::size_t number = 0; number < _Given.size(); ++number) {
      if (_Given[number]) AddPlacings(static_cast<int>(number), iChain, iEnds, placings);
    }
    return placings;
  }

  /// A given point is marked at both ends when they are that point.
  void AddPlacings(int iNumber, std::span<const Stretch> iChain, const std::array<ZIMMathPoint, 2>& iEnds,
                   Placings& ioPlacings) const {
    const ZIMPairPoint& given = *_Given[iNumber];
    const ZIMMathPoint position = _Pair.EvalPoint(given, 0);
    const double period = _Curve.GetPeriod(), low = iChain.front().from.param, high = iChain.back().to.param;
    const double spread = _Curve.isTangent ? kSurSurTangencySpread : kSurSurResolution;
    double param = _Curve.GetParam(position);
    const bool isAside = PointAt(param).DistanceTo(position) > spread;
    if (period > 0) param -= period * std::floor((param - low + std::min(kSurSurTangencySpread, period / 4)) / period);
    for (int lap = 0; lap < (period > 0 ? 2 : 1); ++lap, param += period) {
      const bool isAtLow = param < (low + high) / 2;
      const Cut& end = isAtLow ? iChain.front().from : iChain.back().to;
      const double fromEnd = iEnds[isAtLow ? 0 : 1].DistanceTo(position);
      // Beside a branching, a point is on all branches to within the tangency gap.
      const bool isBeside =
          end.isHard && isAside && fromEnd <= kSurSurTangencySpread && ZIMPairContact(_Pair, given).IsTangent();
      const bool isEnd = (isBeside || fromEnd <= kSurSurResolution) &&
                         std::abs(param - end.param) < (high - low) / 2 + kSurSurResolution;
      if (isEnd || !(isAside || param < low || param > high)) ioPlacings.push_back({iNumber, param, isEnd, isAtLow});
    }
  }

  /// Adds a sample at the place of a given point, where the point is on the curve's turn there.
  void Mark(const Placing& iPlacing, std::span<const Stretch> iChain, ZIMSurSurArc& ioArc) const {
    const ZIMPairPoint& given = *_Given[iPlacing.number];
    const double param = iPlacing.param;
    ZIMArcSample sample;
    if (iPlacing.isEnd) {
      sample = iPlacing.isAtLow ? ioArc.samples.front() : ioArc.samples.back();
    } else {
      const auto holder = std::ranges::lower_bound(iChain.begin(), iChain.end() - 1, param, {},
                                                   [](const Stretch& iStretch) { return iStretch.to.param; });
      sample = {param, Invert(param, holder->middle)};
    }
    ZIMPairPoint comparable = given;
    for (int i = 0; i < 2; ++i) {
      if (IsAtPole(given, i)) comparable[2 * i] = sample.point[2 * i];
    }
    if (IsSameTurn(comparable, sample.point)) Insert(sample, iPlacing.number, ioArc);
  }

  static void Insert(ZIMArcSample iSample, int iNumber, ZIMSurSurArc& ioArc) {
    iSample.given = iNumber;
    const auto place = std::ranges::lower_bound(ioArc.samples, iSample.param, {}, &ZIMArcSample::param);
    if (place->param != iSample.param) {
      ioArc.samples.insert(place, iSample);
    } else if (place->given == kNoGivenPoint) {
      place->given = iNumber;
    }
  }

  const ZIMSurfacePair& _Pair;
  const ZIMExactCurve& _Curve;
  std::span<const std::optional<ZIMPairPoint>> _Given;
  ZIMClippedArcs _Which;
  ZIMPairPoint _Low, _High, _Center, _Periods;
  Cuts _Cuts;
  /// The factory's cosines and sines: a pair of surfaces is mostly intersected more than once, and its conics are
  /// evaluated again at the same places.
  ZIMAngleTable* _Angles;
};

}  // namespace

std::vector<ZIMSurSurArc> ClipClosedForm(const ZIMSurfacePair& iPair, const ZIMClosedForm& iForm,
                                         std::span<const std::optional<ZIMPairPoint>> iGiven, ZIMClippedArcs iWhich) {
  std::vector<ZIMSurSurArc> arcs;
  for (const ZIMExactCurve& curve : iForm.curves)
    CurveClipper(iPair, curve, iGiven, iWhich).Clip(iForm.branchings, arcs);
  return arcs;
}
