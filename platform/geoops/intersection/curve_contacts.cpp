// Two curves. Places where they are within the tolerance are gathered from their ends and from seeds, and grouped into
// connected stretches; each stretch is then one point or one overlap.

#include "geoops/intersection/curve_contacts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMSurface.h"
#include "geometry/kept_spans.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_curve_seeds.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr ZIMTolerance kTolerance;
constexpr double kNoise = kContactNoise;
constexpr double kTightening = kContactTightening;
constexpr double kLeastOverlapShare = 0.75;
constexpr int kNbBisections = 30;
constexpr std::size_t kUsualTouches = 10;

/// A place where the two curves are within the tolerance.
struct Touch {
  double value1;
  double value2;
  double distance;
  bool isAtLimit;
};

/// The touches of one connected stretch, in order along the first curve. Mostly a few, and the stretches too.
using Stretch = ZIMInlineVector<Touch, kUsualTouches>;

/// The connected stretches of the touches, once these are in order: the stretch of each touch, the stretches numbered
/// as they begin, and the first and last touch of each. Only numbers, which the lists keep inside them.
struct Stretches {
  ZIMInlineVector<std::size_t, kUsualTouches> stretchOf;
  ZIMInlineVector<std::size_t, kUsualTouches> firsts;
  ZIMInlineVector<std::size_t, kUsualTouches> lasts;

  std::size_t size() const { return firsts.size(); }
};

const Touch& FirstOf(const Stretch& iStretch) { return *iStretch.begin(); }
const Touch& LastOf(const Stretch& iStretch) { return *(iStretch.end() - 1); }

/// No nearer than this to the conic that a curve is, or is the exact image of; nothing for another curve. In its plane
/// every point of the conic lies between its two radii from its centre.
std::optional<double> GetLeastDistanceToConic(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint) {
  const ZIMCurve* space = &iCurve;
  if (const auto* image = ZIMCast<ZIMPImage>(&iCurve)) space = image->IsExact() ? image->GetSpaceCurve() : nullptr;
  const auto* conic = space ? ZIMCast<ZIMConic>(space) : nullptr;
  if (!conic) return std::nullopt;
  const ZIMMathVector normal = conic->GetPlane().GetNormal();
  const ZIMMathVector offset = iPoint - conic->GetCenter();
  const double height = Dot(offset, normal);
  const double across = (offset - normal * height).Norm();
  const double least = std::min(conic->GetMinorRadius(), conic->GetMajorRadius());
  const double most = std::max(conic->GetMinorRadius(), conic->GetMajorRadius());
  return std::hypot(height, std::max({0.0, across - most, least - across}));
}

class ContactFinder {
 public:
  /// With a surface, the curves are p-curves of it, and do not meet across its seams. The boxes hold the spans.
  ContactFinder(const ZIMCurveSpan& iFirst, const ZIMCurveSpan& iSecond, double iTolerance, const ZIMSurface* iSurface,
                const ZIMMathBox& iFirstBox, const ZIMMathBox& iSecondBox)
      : _First(iFirst),
        _Second(iSecond),
        _Tolerance(iTolerance),
        _Surface(iSurface),
        _FirstBox(iFirstBox),
        _SecondBox(iSecondBox),
        _FirstEnds{_First.At(_First.low), _First.At(_First.high)},
        _SecondEnds{_Second.At(_Second.low), _Second.At(_Second.high)} {}

  ZIMCurveContacts Run() {
    AddEnds();
    AddSeeds();
    ZIMCurveContacts contacts;
    ZIMInlineVector<ZIMCurveContact, kUsualTouches> points;
    const Stretches stretches = Group();
    for (std::size_t rank = 0; rank < stretches.size(); ++rank) {
      const Stretch stretch = Gather(stretches, rank);
      if (const std::optional<ZIMCurveOverlap> overlap = AsOverlap(stretch)) {
        contacts.overlaps.push_back(*overlap);
      } else {
        points.push_back(ToContact(ChooseTouch(stretch)));
      }
    }
    contacts.points.reserve(points.size());
    for (const ZIMCurveContact& point : points) {
      if (!IsRepeated(point, contacts)) contacts.points.push_back(point);
    }
    return contacts;
  }

 private:
  // Gathering

  void AddEnds() {
    for (double end : {_First.low, _First.high}) {
      if (IsNear(AtFirst(end), _SecondBox, *_Second.curve)) Add(end, FindFoot(_Second, _SecondEnds, AtFirst(end)));
      for (double other : {_Second.low, _Second.high}) Add(end, other);
    }
    for (double end : {_Second.low, _Second.high}) {
      if (IsNear(AtSecond(end), _FirstBox, *_First.curve)) Add(FindFoot(_First, _FirstEnds, AtSecond(end)), end);
    }
  }

  /// The foot of an end of the other curve. Where two curves share an end point, the foot is that end, which the
  /// limits take in as they do the foot sought; it is kept as that one is, for the seeds that meet there. Sought only
  /// when the point is not one end alone of the span.
  static double FindFoot(const ZIMCurveSpan& iSpan, const std::array<ZIMMathPoint, 2>& iEnds,
                         const ZIMMathPoint& iPoint) {
    const bool isLow = iPoint == iEnds[0];
    if (isLow == (iPoint == iEnds[1])) return iSpan.FindFoot(iPoint);
    const double end = isLow ? iSpan.low : iSpan.high;
    iSpan.KeepFoot(iPoint, end);
    return end;
  }

  /// Whether a point may be within the tolerance of a curve that the box holds: a foot sought from a point farther off
  /// would make no touch. The margin covers the rounding of the box.
  bool IsNear(const ZIMMathPoint& iPoint, const ZIMMathBox& iBox) const {
    return iBox.IsContaining(iPoint, 2 * _Tolerance);
  }

  /// The same, and for a conic no farther than that from the whole conic, whose foot is else not sought.
  bool IsNear(const ZIMMathPoint& iPoint, const ZIMMathBox& iBox, const ZIMCurve& iCurve) const {
    if (!IsNear(iPoint, iBox)) return false;
    const std::optional<double> least = GetLeastDistanceToConic(iCurve, iPoint);
    return !least || *least <= 2 * _Tolerance;
  }

  void AddSeeds() {
    if (const std::optional<ZIMClosedFormSeeds> seeds = FindSeedsInClosedForm(_First, _Second, _Tolerance)) {
      for (const ZIMCurveCurveSeed& seed : *seeds) Add(seed.value1, seed.value2);
      return;
    }
    _Links.emplace();
    const Stretches known = Group();
    const std::vector<ZIMCurveCurveSeed> seeds =
        FindSeedsBySubdivision(_First, _Second, _Tolerance, [&](const auto& iLow, const auto& iHigh) {
          for (std::size_t rank = 0; rank < known.size(); ++rank) {
            const Touch& first = _Touches[known.firsts[rank]];
            const Touch& last = _Touches[known.lasts[rank]];
            const auto [low2, high2] = std::minmax(first.value2, last.value2);
            if ((iLow.value1 >= first.value1 && iHigh.value1 <= last.value1) ||
                (iLow.value2 >= low2 && iHigh.value2 <= high2))
              return true;
          }
          return false;
        });
    for (const ZIMCurveCurveSeed& seed : seeds) Add(seed.value1, seed.value2);
  }

  void Add(double iValue1, double iValue2) {
    const Touch touch = MakeTouch(iValue1, iValue2);
    if (touch.distance <= _Tolerance && !IsAcrossSeam(_First, iValue1, _Second, iValue2)) _Touches.push_back(touch);
  }

  Touch MakeTouch(double iValue1, double iValue2) const {
    const bool isAtLimit = PutAtLimits(iValue1, iValue2);
    return {iValue1, iValue2, AtFirst(iValue1).DistanceTo(AtSecond(iValue2)), isAtLimit};
  }

  /// Puts each value that is within the product epsilon of a limit of its curve at that limit; whether any was.
  bool PutAtLimits(double& ioValue1, double& ioValue2) const {
    bool isAtLimit = false;
    for (auto [value, span] : {std::pair(&ioValue1, &_First), std::pair(&ioValue2, &_Second)}) {
      for (double limit : {span->low, span->high}) {
        if (std::abs(*value - limit) > kTolerance.GetProductEpsilon()) continue;
        *value = limit;
        isAtLimit = true;
      }
    }
    return isAtLimit;
  }

  /// The points of the curves, those at their limits taken once.
  ZIMMathPoint AtFirst(double iValue) const { return At(_First, _FirstEnds, iValue); }
  ZIMMathPoint AtSecond(double iValue) const { return At(_Second, _SecondEnds, iValue); }
  static ZIMMathPoint At(const ZIMCurveSpan& iSpan, const std::array<ZIMMathPoint, 2>& iEnds, double iValue) {
    if (iValue == iSpan.low) return iEnds[0];
    return iValue == iSpan.high ? iEnds[1] : iSpan.At(iValue);
  }

  /// The touch abreast of a value of the first curve, found from a nearby value of the second.
  Touch Follow(double iValue1, double iNear2) const {
    // The point that the foot is sought from is the touch's own, unless the value goes to a limit.
    const ZIMMathPoint at1 = _First.At(iValue1);
    double value1 = iValue1;
    double value2 = _Second.FindFoot(at1, iNear2);
    const bool isAtLimit = PutAtLimits(value1, value2);
    const bool isAtGiven = value1 == iValue1 && value1 != _First.low && value1 != _First.high;
    return {value1, value2, (isAtGiven ? at1 : AtFirst(value1)).DistanceTo(AtSecond(value2)), isAtLimit};
  }

  bool IsAcrossSeam(const ZIMCurveSpan& iA, double iValueA, const ZIMCurveSpan& iB, double iValueB) const {
    return _Surface && !_Surface->IsATypeOf(kPlaneType) &&
           !AreOnSameSideOfSeams(_Surface, SurParamAt(iA, iValueA), SurParamAt(iB, iValueB), _Tolerance);
  }

  /// The place of a p-curve's point on the shared surface; those at the limits, which most touches have, taken once.
  ZIMSurParam SurParamAt(const ZIMCurveSpan& iSpan, double iValue) const {
    const auto* pcurve = static_cast<const ZIMPCurve*>(iSpan.curve);
    const bool isLow = iValue == iSpan.low;
    if (!isLow && iValue != iSpan.high) return pcurve->EvalSurParam(iValue);
    std::optional<ZIMSurParam>& kept = (&iSpan == &_First ? _FirstEndPlaces : _SecondEndPlaces)[isLow ? 0 : 1];
    if (!kept) kept = pcurve->EvalSurParam(iValue);
    return *kept;
  }

  // Grouping

  Stretches Group() {
    // Mostly a few touches, which an insertion sort orders as a stable sort does without allocating.
    constexpr std::size_t kFewTouches = 16;
    if (_Touches.size() > kFewTouches) {
      std::ranges::stable_sort(_Touches, {}, &Touch::value1);
    } else {
      const auto isBefore = [](const Touch& iTouch, const Touch& iOther) { return iTouch.value1 < iOther.value1; };
      for (auto next = _Touches.begin(); next != _Touches.end(); ++next) {
        std::rotate(std::upper_bound(_Touches.begin(), next, *next, isBefore), next, next + 1);
      }
    }
    // A touch joins the latest stretch that it is connected to, else begins one.
    Stretches stretches;
    for (std::size_t index = 0; index < _Touches.size(); ++index) {
      std::size_t rank = stretches.size();
      while (rank > 0 && !AreConnected(_Touches[stretches.lasts[rank - 1]], _Touches[index])) --rank;
      if (rank > 0) {
        stretches.stretchOf.push_back(rank - 1);
        stretches.lasts[rank - 1] = index;
        continue;
      }
      stretches.stretchOf.push_back(stretches.size());
      stretches.firsts.push_back(index);
      stretches.lasts.push_back(index);
    }
    return stretches;
  }

  /// The touches of one stretch, in order.
  Stretch Gather(const Stretches& iStretches, std::size_t iRank) const {
    Stretch stretch;
    for (std::size_t index = iStretches.firsts[iRank]; index <= iStretches.lasts[iRank]; ++index) {
      if (iStretches.stretchOf[index] == iRank) stretch.push_back(_Touches[index]);
    }
    return stretch;
  }

  /// Whether both curves go from one touch to the other without parting. The grouping before a search of seeds asks
  /// it of pairs that the grouping of all the touches asks again, so each answer is then kept.
  bool AreConnected(const Touch& iFrom, const Touch& iTo) {
    const double step1 = iTo.value1 - iFrom.value1;
    const double step2 = iTo.value2 - iFrom.value2;
    if (std::max(step1, std::abs(step2)) <= _Tolerance * kNoise) return true;
    if (!_Links) return GoTogether(iFrom, iTo);
    const Link::Ends ends{std::bit_cast<std::uint64_t>(iFrom.value1), std::bit_cast<std::uint64_t>(iFrom.value2),
                          std::bit_cast<std::uint64_t>(iTo.value1), std::bit_cast<std::uint64_t>(iTo.value2)};
    for (const Link& link : *_Links) {
      if (link.ends == ends) return link.isConnected;
    }
    const bool isConnected = GoTogether(iFrom, iTo);
    _Links->push_back({ends, isConnected});
    return isConnected;
  }

  /// AreConnected worked out, for touches apart by more than the noise.
  bool GoTogether(const Touch& iFrom, const Touch& iTo) const {
    const double step1 = iTo.value1 - iFrom.value1;
    const double step2 = iTo.value2 - iFrom.value2;
    const ZIMCurveSpan first{_First.curve, iFrom.value1, iTo.value1};
    const ZIMCurveSpan second{_Second.curve, std::min(iFrom.value2, iTo.value2), std::max(iFrom.value2, iTo.value2)};
    const ZIMMathPoint middle2 = second.At(iFrom.value2 + step2 / 2);
    if (middle2.DistanceTo(first.At(first.FindFoot(middle2, first.low + step1 / 2))) > _Tolerance) return false;

    // The values alone: a stretch between two touches is seldom asked again, and keeping its samples would push out
    // those of the stretches that are.
    const std::vector<double> values = first.curve->GetSampleValues(ZIMCrvLimits(first.low, first.high));
    constexpr int kNbSteps = 4;
    double foot = iFrom.value2;
    for (std::size_t index = 1; index < values.size(); ++index) {
      for (int step = 1; step <= kNbSteps; ++step) {
        const ZIMMathPoint point = first.At(std::lerp(values[index - 1], values[index], 1.0 * step / kNbSteps));
        const double next = second.FindFoot(point, foot);
        if (point.DistanceTo(second.At(next)) > _Tolerance * (1 + kNoise)) return false;
        if ((next - foot) * step2 < -_Tolerance * std::abs(step2)) return false;
        foot = next;
      }
    }
    return true;
  }

  // Judging a stretch

  /// The closest touch, for choice at a limit; of several that are as close, the place in their middle.
  Touch ChooseTouch(const Stretch& iStretch) const {
    const double noise = _Tolerance * kNoise;
    const Touch& best = *std::ranges::min_element(
        iStretch, {}, [&](const Touch& iTouch) { return iTouch.distance - (iTouch.isAtLimit ? noise : 0); });
    if (best.isAtLimit) return best;
    const auto isAsClose = [&](const Touch& iTouch) {
      return iTouch.distance <= best.distance + kTolerance.GetProductEpsilon();
    };
    const Touch& first = *std::ranges::find_if(iStretch, isAsClose);
    const Touch& last = *std::find_if(std::make_reverse_iterator(iStretch.end()),
                                      std::make_reverse_iterator(iStretch.begin()), isAsClose);
    if (last.value1 - first.value1 <= noise) return best;
    return Follow((first.value1 + last.value1) / 2, (first.value2 + last.value2) / 2);
  }

  std::optional<ZIMCurveOverlap> AsOverlap(const Stretch& iStretch) const {
    const Touch& start = FirstOf(iStretch);
    const Touch& end = LastOf(iStretch);
    if (end.value1 - start.value1 <= kTolerance.GetProductEpsilon()) return {};
    if (start.isAtLimit && end.isAtLimit) {
      const double length = GetLength(start, end);
      if (length <= _Tolerance) return {};
      const Touch middle = Follow((start.value1 + end.value1) / 2, (start.value2 + end.value2) / 2);
      if (!RunTogether(middle, length)) return {};
      return ZIMCurveOverlap{ToContact(start), ToContact(end)};
    }

    // They part somewhere inside both, as pieced curves do after a common span.
    if (!IsLongerThanTolerance(start, end)) return {};
    const Touch middle = Follow((start.value1 + end.value1) / 2, (start.value2 + end.value2) / 2);
    if (!ToContact(middle).tangent) return {};
    const double tight = middle.distance + (_Tolerance - middle.distance) / kTightening;
    const Touch tightStart = FindParting(middle, start, tight);
    const Touch tightEnd = FindParting(middle, end, tight);
    const double tightLength = GetLength(tightStart, tightEnd);
    if (tightLength <= _Tolerance) return {};
    const double looseLength = GetLength(FindParting(middle, Beyond(middle, start), _Tolerance),
                                         FindParting(middle, Beyond(middle, end), _Tolerance));
    if (tightLength < kLeastOverlapShare * looseLength) return {};
    const double reach = looseLength - tightLength;
    return ZIMCurveOverlap{ToContact(SettleOnBreak(middle, tightStart, reach)),
                           ToContact(SettleOnBreak(middle, tightEnd, reach))};
  }

  /// Curves that run together begin to part at a break of one of them, a little before it shows.
  Touch SettleOnBreak(const Touch& iMiddle, const Touch& iParting, double iReach) const {
    if (iParting.isAtLimit) return iParting;
    std::vector<double> values = _First.curve->GetBreaks(ZIMCrvLimits(iMiddle.value1, iParting.value1));
    for (double value2 : _Second.curve->GetBreaks(ZIMCrvLimits(iMiddle.value2, iParting.value2))) {
      if (std::abs(value2 - iParting.value2) <= iReach)
        values.push_back(_First.FindFoot(_Second.At(value2), iParting.value1));
    }
    const auto wayBack = [&](double iValue) { return std::abs(iValue - iParting.value1); };
    const auto nearest = std::ranges::min_element(values, {}, wayBack);
    return nearest != values.end() && wayBack(*nearest) <= iReach ? Follow(*nearest, iParting.value2) : iParting;
  }

  /// Whether a stretch that limits bound at both ends is more than a cut-off crossing or tangent contact.
  bool RunTogether(const Touch& iMiddle, double iLength) const {
    if (iLength <= kTightening * _Tolerance && !ToContact(iMiddle).tangent) return false;
    const ZIMLocalAnalysis1D first(_First.curve, ZIMCrvParam(iMiddle.value1));
    const ZIMLocalAnalysis1D second(_Second.curve, ZIMCrvParam(iMiddle.value2));
    const double parting =
        (first.GetCurvature() * first.GetMainNormal() - second.GetCurvature() * second.GetMainNormal()).Norm();
    const bool bendAlike = parting <= std::max(kTolerance.GetCurvatureTolerance(), first.GetCurvature() / kTightening);
    const bool isTooLongForContact = parting * iLength * iLength / 8 > 4 * _Tolerance;
    return (bendAlike || isTooLongForContact) && (ToContact(iMiddle).tangent || iLength > kTightening * _Tolerance);
  }

  /// A touch several times as far from the middle as iEnd, within the limits.
  Touch Beyond(const Touch& iMiddle, const Touch& iEnd) const {
    if (iEnd.isAtLimit) return iEnd;
    return Follow(std::clamp(std::lerp(iMiddle.value1, iEnd.value1, 4.0), _First.low, _First.high), iEnd.value2);
  }

  /// The last place on the way out where the curves are still within iDistance.
  Touch FindParting(Touch iInside, Touch iOutside, double iDistance) const {
    if (iOutside.distance <= iDistance) return iOutside;
    for (int count = 0; count < kNbBisections; ++count) {
      const Touch middle = Follow((iInside.value1 + iOutside.value1) / 2, (iInside.value2 + iOutside.value2) / 2);
      (middle.distance <= iDistance ? iInside : iOutside) = middle;
    }
    return iInside;
  }

  double GetLength(const Touch& iFrom, const Touch& iTo) const {
    return _First.curve->GetLength(ZIMCrvParam(iFrom.value1), ZIMCrvParam(iTo.value1));
  }

  /// Whether the first curve is longer than the tolerance between two touches. No curve is shorter than its chord, so
  /// ends farther apart than twice the tolerance answer it without the length, whose quadrature errs by far less.
  bool IsLongerThanTolerance(const Touch& iFrom, const Touch& iTo) const {
    return AtFirst(iFrom.value1).DistanceTo(AtFirst(iTo.value1)) > 2 * _Tolerance ||
           !(GetLength(iFrom, iTo) <= _Tolerance);
  }

  // Results

  ZIMCurveContact ToContact(const Touch& iTouch) const {
    const ZIMCrvEvalLocal first = _First.curve->EvalAt(iTouch.value1, 1);
    return {_First.curve->CreateParam(iTouch.value1), _Second.curve->CreateParam(iTouch.value2), first.point,
            iTouch.distance, first.first.IsParallel(_Second.curve->EvalAt(iTouch.value2, 1).first, ZIMHalfDegree)};
  }

  /// A closing point is met from both ends of its curve.
  bool IsRepeated(const ZIMCurveContact& iPoint, const ZIMCurveContacts& iContacts) const {
    const auto isSame = [&](const ZIMCurveContact& iOther) {
      return iOther.point.DistanceTo(iPoint.point) <= _Tolerance &&
             !IsAcrossSeam(_First, iPoint.param1.GetValue(), _First, iOther.param1.GetValue());
    };
    return std::ranges::any_of(iContacts.points, isSame) ||
           std::ranges::any_of(iContacts.overlaps, [&](const ZIMCurveOverlap& iOverlap) {
             return isSame(iOverlap.start) || isSame(iOverlap.end);
           });
  }

  ZIMCurveSpan _First;
  ZIMCurveSpan _Second;
  double _Tolerance;
  const ZIMSurface* _Surface;
  ZIMMathBox _FirstBox;
  ZIMMathBox _SecondBox;
  std::array<ZIMMathPoint, 2> _FirstEnds;
  std::array<ZIMMathPoint, 2> _SecondEnds;
  /// The places on the shared surface of the points at the limits, once asked.
  mutable std::array<std::optional<ZIMSurParam>, 2> _FirstEndPlaces{};
  mutable std::array<std::optional<ZIMSurParam>, 2> _SecondEndPlaces{};
  /// The ends give up to eight touches, and the seeds mostly one or two more.
  ZIMInlineVector<Touch, kUsualTouches> _Touches;
  /// Two touches, by the exact bits of their values, and whether the curves go from one to the other together.
  struct Link {
    using Ends = std::array<std::uint64_t, 4>;
    Ends ends;
    bool isConnected;
  };
  /// Kept when the touches are grouped twice, around a search of seeds.
  std::optional<ZIMInlineVector<Link, kUsualTouches>> _Links;
};

/// The boxes of the curves over their limits, or boxes that hold them; null to work them out.
struct KnownBoxes {
  const ZIMMathBox* first = nullptr;
  const ZIMMathBox* second = nullptr;
};

/// The box of a straight stretch is that of its ends, quicker to work out than to look up among those kept.
ZIMMathBox GetBox(const ZIMCurve& iCurve, double iLow, double iHigh) {
  const auto* pcurve = ZIMCast<ZIMPCurve>(&iCurve);
  const bool isStraight = pcurve ? pcurve->IsATypeOf(kPLineType) && pcurve->GetSurface()->IsATypeOf(kPlaneType)
                                 : iCurve.IsATypeOf(kLineType);
  return isStraight ? iCurve.GetBox(ZIMCrvLimits(iLow, iHigh)) : GetKeptBox(iCurve, iLow, iHigh);
}

bool IsCircle(const ZIMCurve& iCurve) { return iCurve.IsATypeOf(kCircleType) || iCurve.IsATypeOf(kPCircleType); }

ZIMCurveContacts Intersect(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                           const ZIMCrvLimits& iLimits2, double iTolerance, const ZIMSurface* iSurface,
                           const KnownBoxes& iBoxes = {}) {
  if (!iCurve1 || !iCurve2 || !(iTolerance > 0)) {
    throw ZIMGeometricObjectsInternalError("An intersection needs two curves and a positive tolerance");
  }
  if (iLimits1.IsEmpty() || iLimits2.IsEmpty()) return {};
  const double low1 = iLimits1.GetLowValue(), high1 = iLimits1.GetHighValue();
  const double low2 = iLimits2.GetLowValue(), high2 = iLimits2.GetHighValue();
  // Curves whose boxes stay apart by more than the tolerance have no contact.
  const ZIMMathBox box1 = iBoxes.first ? *iBoxes.first : GetBox(*iCurve1, low1, high1);
  const ZIMMathBox box2 = iBoxes.second ? *iBoxes.second : GetBox(*iCurve2, low2, high2);
  if (!box1.IsIntersecting(box2, iTolerance)) return {};
  // Two circles, whose boxes mostly meet when one lies about the other, may be as plainly apart.
  if (IsCircle(*iCurve1) && IsCircle(*iCurve2) && AreCirclesApart(*iCurve1, *iCurve2, iTolerance)) return {};
  return ContactFinder({iCurve1, low1, high1}, {iCurve2, low2, high2}, iTolerance, iSurface, box1, box2).Run();
}

const ZIMSurface* GetSharedSurface(const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2) {
  const bool shareParameters = iCurve1 && iCurve2 && iCurve1->GetSurface()->HasSameGeometry(iCurve2->GetSurface());
  return shareParameters ? iCurve1->GetSurface() : nullptr;
}

}  // namespace

bool AreCirclesApart(const ZIMCurve& iFirst, const ZIMCurve& iSecond, double iTolerance) {
  const std::optional<ZIMMathCircle> first = iFirst.GetMathCircle();
  const std::optional<ZIMMathCircle> second = first ? iSecond.GetMathCircle() : std::nullopt;
  if (!second) return false;
  const ZIMMathVector normal = first->GetPlane().GetNormal();
  const double tilt = Cross(normal, second->GetPlane().GetNormal()).Norm();
  if (!(tilt <= kTolerance.GetRelativeEpsilon())) return false;
  // The second circle seen on the plane of the first: no point of the two is nearer than their shadows there, and the
  // tilt shrinks the shadow of the second by less than its radius times the tilt.
  const ZIMMathVector offset = second->GetCenter() - first->GetCenter();
  const double apart = (offset - normal * Dot(offset, normal)).Norm();
  const double radius1 = first->GetRadius(), radius2 = second->GetRadius();
  const double gap = std::max(apart - radius1 - radius2, std::abs(radius1 - radius2) - apart) - radius2 * tilt;
  return gap > 2 * iTolerance;
}

ZIMCurveContacts IntersectCurves(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMCurve* iCurve2,
                                 const ZIMCrvLimits& iLimits2, double iTolerance) {
  return Intersect(iCurve1, iLimits1, iCurve2, iLimits2, iTolerance, nullptr);
}

ZIMCurveContacts IntersectPCurves(const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMPCurve* iCurve2,
                                  const ZIMCrvLimits& iLimits2, double iTolerance) {
  return Intersect(iCurve1, iLimits1, iCurve2, iLimits2, iTolerance, GetSharedSurface(iCurve1, iCurve2));
}

ZIMCurveContacts IntersectPCurves(const ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, const ZIMMathBox& iBox1,
                                  const ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2, const ZIMMathBox& iBox2,
                                  double iTolerance) {
  return Intersect(iCurve1, iLimits1, iCurve2, iLimits2, iTolerance, GetSharedSurface(iCurve1, iCurve2),
                   {&iBox1, &iBox2});
}

std::vector<ZIMCurveContact> FindSelfIntersections(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                                                   double iTolerance) {
  std::vector<ZIMCurveContact> crossings;
  if (!iCurve || iLimits.IsEmpty() || iCurve->GetMathLine() || iCurve->GetMathCircle()) return crossings;
  // A piece that turns little meets neither itself nor its neighbours.
  const std::vector<double> values = iCurve->GetSampleValues(iLimits);
  for (std::size_t index = 1; index + 2 < values.size(); ++index) {
    const ZIMCurveContacts contacts = IntersectPCurves(iCurve, ZIMCrvLimits(values[index - 1], values[index]), iCurve,
                                                       ZIMCrvLimits(values[index + 1], values.back()), iTolerance);
    std::vector<ZIMCurveContact> found(contacts.points.begin(), contacts.points.end());
    for (const ZIMCurveOverlap& overlap : contacts.overlaps) found.push_back(overlap.start);
    for (const ZIMCurveContact& contact : found) {
      const bool isClosing = contact.param1 == iLimits.GetLow() && contact.param2 == iLimits.GetHigh();
      const bool isNew = crossings.empty() || crossings.back().point.DistanceTo(contact.point) > iTolerance;
      if (isNew && !isClosing && iCurve->GetLength(contact.param1, contact.param2) > 2 * iTolerance) {
        crossings.push_back(contact);
      }
    }
  }
  return crossings;
}
