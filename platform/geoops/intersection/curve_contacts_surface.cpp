// A curve against a surface. The curve is cut into spans over which the surface turns little, dropping those that are
// too far from it. On each span the height above the surface, and the way to each border, has one extremum at most.

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/ZIMRevolvedSurface.h"
#include "geoops/distance/ZIMCurveStretch.h"
#include "geoops/distance/ZIMSurfaceRegion.h"
#include "geoops/intersection/contact_chains.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/intersection/surfaces/ZIMSurfacePair.h"
#include "math/ZIMTolerance.h"
#include "math/roots.h"

namespace {

constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
constexpr double kUnitLength = ZIMGetDefaultTolerance().GetUnitLength();
constexpr double kRootAccuracy = 1e-12;
constexpr int kMaxHalvings = 48;
constexpr double kSpanTurnCosine = 0.95;
/// How much longer than its chord a span may be.
constexpr double kArcPerChord = 1.1;
/// A span is no longer than this part of the size of a free-form surface.
constexpr double kSpanPerSize = 0.125;

/// Places within this many tolerances of a pole belong to one passage through it.
constexpr double kPoleMargin = 10;
/// A true overlap has left the tolerance this part of its length beyond its end; a contact of high order has not.
constexpr double kPartingRatio = 0.3;

/// The measures of a probe: u, v, and the height above the surface.
constexpr int kHeight = 2;

/// A point of the curve against the surface, whose parameters are continued beyond its limits.
struct Probe {
  double value = 0;
  ZIMMathPoint point;
  ZIMSurParam foot;
  ZIMMathVector normal;
  double clearance = 0;  ///< No more than the distance to the surface.
  std::array<double, 3> measures{};
  std::array<double, 3> rates{};
};

/// Why a value of the curve is looked at.
enum class Event { kPlain, kTangency, kBorder };

struct Place {
  double value;
  ZIMSurParam param;
  ZIMMathPoint point;
  double distance;
  int ends;
  bool isTangency;
};

class CurveSurfaceIntersector {
 public:
  CurveSurfaceIntersector(const ZIMCurveStretch& iStretch, const ZIMSurfaceRegion& iRegion, double iTolerance)
      : _Stretch(iStretch),
        _Region(iRegion),
        _Curve(iStretch.GetCurve()),
        _Surface(iRegion.GetSurface()),
        _Revolved(ZIMRevolvedSurface::From(_Surface)),
        _Tolerance(std::max(iTolerance, kRounding)),
        _Noise(GetDistanceNoise(iStretch.IsLineOrCircle() && iRegion.IsAnalytic(), _Tolerance)) {}

  ZIMCurveSurfaceContacts Run() {
    CollectPlaces();
    ZIMCurveSurfaceContacts contacts;
    for (const std::vector<Place>& chain : MakeChains()) {
      const auto bounds = FindChainBounds(chain, _Tolerance);
      if (bounds && IsOverlap(chain, bounds->first, bounds->second)) {
        contacts.overlaps.push_back({ToContact(bounds->first), ToContact(bounds->second)});
      } else {
        contacts.points.push_back(ToContact(ChoosePoint(chain)));
      }
    }
    RemoveRepetitions(contacts);
    return contacts;
  }

 private:
  /// On a surface of revolution it goes on smoothly through an apex, unlike the natural normal.
  ZIMMathVector NormalAt(const ZIMSurParam& iParam, const ZIMSurEvalLocal& iLocal) const {
    if (_Revolved) {
      const double angle = iParam[0] / _Revolved->GetAngleScale();
      const ZIMFrame& frame = _Revolved->GetFrame();
      return Cross(std::cos(angle) * frame.y - std::sin(angle) * frame.x, iLocal.GetDerivV());
    }
    const ZIMMathVector normal = Cross(iLocal.GetDerivU(), iLocal.GetDerivV());
    if (normal.Norm() > kRounding) return normal.Normalized();
    return _Surface->EvalNormal(iParam).value_or(ZIMMathDirection());
  }

  /// With the foot that is reached from iNear, or else the nearest one.
  Probe MakeProbe(double iValue, const std::optional<ZIMSurParam>& iNear = {}) const {
    const ZIMCrvEvalLocal onCurve = _Curve->EvalAt(iValue, 1);
    ZIMSurParam foot;
    if (_Region.IsAnalytic()) {
      foot = *_Surface->GetCanonicalSurface()->InvertNear(onCurve.point, iNear.value_or(_Region.GetLimits().Clamp({})));
    } else {
      foot = (iNear ? _Region.Slide(onCurve.point, *iNear) : _Region.FindNearest(onCurve.point)).param;
    }
    const ZIMSurEvalLocal local = _Surface->Eval(foot, 1);
    const ZIMMathVector offset = onCurve.point - local.GetPoint(), normal = NormalAt(foot, local);
    const ZIMSurParam continued = foot + ToSurfaceStep(local, offset);
    const ZIMMathVector2D velocity = ToSurfaceStep(local, onCurve.first);
    return {iValue,
            onCurve.point,
            foot,
            normal,
            offset.Norm(),
            {continued[0], continued[1], Dot(offset, normal)},
            {velocity[0], velocity[1], Dot(onCurve.first, normal)}};
  }

  void Add(double iValue, Event iEvent = Event::kPlain) {
    if (iValue - _Stretch.GetLow() <= _Noise) iValue = _Stretch.GetLow();
    if (_Stretch.GetHigh() - iValue <= _Noise) iValue = _Stretch.GetHigh();
    const ZIMMathPoint point = _Curve->EvalPoint(iValue);
    for (const ZIMSurfaceFoot& foot : _Region.FindMinima(point, _Tolerance)) {
      std::array<double, 2> param{foot.param[0], foot.param[1]};
      const bool isOnBorder = SnapToBorders(param);
      const int ends = _Stretch.IsEnd(iValue) ? 2 : isOnBorder && iEvent == Event::kBorder;
      _Places.push_back({iValue, {param[0], param[1]}, point, foot.distance, ends, iEvent == Event::kTangency});
    }
  }

  /// Moves each coordinate of a parameter that lies within the noise of a border of the region onto it; true when one
  /// was.
  bool SnapToBorders(std::array<double, 2>& ioParam) const {
    const ZIMSurLimits& limits = _Region.GetLimits();
    bool isOnBorder = false;
    for (int axis : {0, 1}) {
      for (double border : {limits.GetLow()[axis], limits.GetHigh()[axis]}) {
        if (std::abs(ioParam[axis] - border) > _Noise) continue;
        ioParam[axis] = border;
        isOnBorder = true;
      }
    }
    return isOnBorder;
  }

  /// Adds where a measure passes a level between two probes, or turns back near it.
  void SearchLevel(const Probe& iFrom, const Probe& iTo, int iMeasure, double iLevel) {
    const double before = iFrom.measures[iMeasure] - iLevel, after = iTo.measures[iMeasure] - iLevel;
    const double rateBefore = iFrom.rates[iMeasure], rateAfter = iTo.rates[iMeasure];
    const double swing = std::max(std::abs(rateBefore), std::abs(rateAfter)) * (iTo.value - iFrom.value);
    if (before * after > 0 && std::min(std::abs(before), std::abs(after)) > swing + _Tolerance) return;
    if (std::max({std::abs(before), std::abs(after), swing}) <= _Noise) return;  // it runs along the level

    const Event event = iMeasure == kHeight ? Event::kPlain : Event::kBorder;
    const auto addRoot = [&](double iLow, double iAtLow, double iHigh, double iAtHigh) {
      const auto gap = [&](double iValue) { return MakeProbe(iValue, iFrom.foot).measures[iMeasure] - iLevel; };
      if (const auto root = FindRoot(gap, iLow, iAtLow, iHigh, iAtHigh, kRootAccuracy)) Add(*root, event);
    };
    const auto rate = [&](double iValue) { return MakeProbe(iValue, iFrom.foot).rates[iMeasure]; };
    std::optional<double> turn;
    if (rateBefore != rateAfter) turn = FindRoot(rate, iFrom.value, rateBefore, iTo.value, rateAfter, kRootAccuracy);
    if (!turn) return addRoot(iFrom.value, before, iTo.value, after);
    const Probe probe = MakeProbe(*turn, iFrom.foot);
    const double atTurn = probe.measures[iMeasure] - iLevel;
    // Beyond a border the height is taken from a tangent plane, which shows no tangency of the surface.
    const bool isTangency = iMeasure == kHeight && probe.clearance <= std::abs(atTurn) + kRounding;
    if (std::abs(atTurn) <= _Tolerance) Add(*turn, isTangency ? Event::kTangency : event);
    addRoot(iFrom.value, before, *turn, atTurn);
    addRoot(*turn, atTurn, iTo.value, after);
  }

  /// The two feet are on one turn of the surface.
  void SearchSpan(const Probe& iFrom, const Probe& iTo) {
    SearchLevel(iFrom, iTo, kHeight, 0);
    for (int axis : {0, 1}) {
      const double period = axis == 0 ? _Surface->GetPeriodU() : _Surface->GetPeriodV();
      for (double border : {_Region.GetLimits().GetLow()[axis], _Region.GetLimits().GetHigh()[axis]}) {
        const double turns = period > 0 ? std::round((iFrom.measures[axis] - border) / period) : 0;
        SearchLevel(iFrom, iTo, axis, border + turns * period);
      }
    }
  }

  void SearchAcrossSeams(const Probe& iFrom, const Probe& iTo) {
    const Probe reached = MakeProbe(iTo.value, iFrom.foot);
    SearchSpan(iFrom, reached);
    if (_Region.IsAnalytic() || reached.foot.DistanceTo(iTo.foot) <= _Tolerance) return;
    SearchSpan(MakeProbe(iFrom.value, iTo.foot), iTo);
    // Beside a pole, a sliding foot may get stuck from both sides.
    const auto height = [&](double iValue) { return MakeProbe(iValue).measures[kHeight]; };
    if (std::min(iFrom.clearance, iTo.clearance) <= _Noise) return;
    if (const auto root = FindRoot(height, iFrom.value, iTo.value, kRootAccuracy)) Add(*root);
  }

  void Subdivide(const Probe& iFrom, const Probe& iTo, int iHalvings) {
    const double chord = iFrom.point.DistanceTo(iTo.point);
    if (iFrom.clearance + iTo.clearance > kArcPerChord * chord + 2 * _Tolerance) return;
    if (iHalvings == kMaxHalvings || chord <= _Tolerance) return SearchAcrossSeams(iFrom, iTo);
    const Probe middle = MakeProbe((iFrom.value + iTo.value) / 2);
    if (chord <= _LongestSpan && Dot(iFrom.normal, middle.normal) > kSpanTurnCosine &&
        Dot(middle.normal, iTo.normal) > kSpanTurnCosine && Dot(iFrom.normal, iTo.normal) > kSpanTurnCosine) {
      return SearchAcrossSeams(iFrom, iTo);
    }
    Subdivide(iFrom, middle, iHalvings + 1);
    if (middle.clearance <= _Tolerance) Add(middle.value);
    Subdivide(middle, iTo, iHalvings + 1);
  }

  void CollectPlaces() {
    const ZIMMathBox box = _Surface->GetBox(_Region.GetLimits());
    if (!_Region.IsAnalytic()) {
      _LongestSpan = kSpanPerSize * box.GetDiagonal();
    } else if (_Revolved && _Revolved->GetPeriodV() > 0) {
      _LongestSpan = _Revolved->GetMeridian().radius + _Revolved->GetMeridian().circleRadius;
    }
    const ZIMCurveStretch clipped = _Stretch.ClippedTo(box, 2 * _Tolerance);
    if (!clipped.GetBox().IsIntersecting(box, _Tolerance)) return;
    std::optional<Probe> previous;
    for (const ZIMCurveStretch::Sample& sample : clipped.GetSamples()) {
      const Probe probe = MakeProbe(sample.value);
      if (probe.clearance <= _Tolerance) Add(probe.value);
      if (previous) Subdivide(*previous, probe, 0);
      previous = probe;
    }
  }

  /// About the length of the shorter of the two isoparametric curves.
  double GetGirth(const ZIMSurParam& iParam) const {
    const ZIMSurEvalLocal local = _Surface->Eval(iParam, 1);
    const ZIMSurLimits whole = _Surface->GetMaxLimits();
    return std::min(local.GetDerivU().Norm() * whole.GetSizeU(), local.GetDerivV().Norm() * whole.GetSizeV());
  }

  /// There, one coordinate says nothing about the way on.
  bool IsAtPole(const ZIMSurParam& iParam) const { return GetGirth(iParam) <= ZIM2PI * _Tolerance; }

  /// Takes the places at poles out of the others, and gives one for each passage, by increasing value.
  std::vector<Place> ExtractPoles() {
    const auto isBeside = [&](const Place& iA, const Place& iB) {
      return std::abs(iA.value - iB.value) <= kPoleMargin * _Tolerance;
    };
    const auto rank = [&](const Place& iPlace) {
      return std::pair(!_Stretch.IsEnd(iPlace.value), GetGirth(iPlace.param) + iPlace.distance);
    };
    std::ranges::sort(_Places, {}, &Place::value);
    std::vector<Place> poles;
    for (const Place& place : _Places) {
      if (!IsAtPole(place.param)) continue;
      if (poles.empty() || !isBeside(poles.back(), place)) poles.push_back(place);
      if (rank(place) < rank(poles.back())) poles.back() = place;
    }
    for (Place& pole : poles) {
      pole.ends = std::max(pole.ends, 1);
      std::erase_if(_Places, [&](const Place& iPlace) { return isBeside(pole, iPlace); });
    }
    return poles;
  }

  /// Chains end at poles, where the parameters of the surface jump; a pole belongs to all that lead to it.
  std::vector<std::vector<Place>> MakeChains() {
    const std::vector<Place> poles = ExtractPoles();
    const auto poleAfter = [&](const Place& iPlace) {
      return std::ranges::upper_bound(poles, iPlace.value, {}, &Place::value);
    };
    std::vector<std::vector<Place>> chains = ChainPlaces(std::move(_Places), [&](const Place& iFrom, const Place& iTo) {
      return poleAfter(iFrom) == poleAfter(iTo) && LeadsTo(iFrom, iTo);
    });
    for (std::vector<Place>& chain : chains) {
      const auto next = poleAfter(chain.front());
      if (next != poles.end() && LeadsTo(chain.back(), *next)) chain.push_back(*next);
      if (next != poles.begin() && LeadsTo(chain.front(), *(next - 1))) chain.insert(chain.begin(), *(next - 1));
    }
    for (const Place& pole : poles) chains.push_back({pole});
    std::ranges::stable_sort(chains, {}, [](const std::vector<Place>& iChain) { return iChain.front().value; });
    return chains;
  }

  /// The curve stays within the tolerance on the way, and its foot passes no seam.
  bool LeadsTo(const Place& iFrom, const Place& iTo) const {
    ZIMSurParam reached = iFrom.param;
    if (std::abs(iTo.value - iFrom.value) > _Noise) {
      for (double ratio : kZIMWayRatios) {
        const ZIMSurfaceFoot foot =
            _Region.Slide(_Curve->EvalPoint(iFrom.value + ratio * (iTo.value - iFrom.value)), reached);
        if (foot.distance > _Tolerance + _Noise) return false;
        reached = foot.param;
      }
      reached = _Region.Slide(iTo.point, reached).param;
    }
    return AreOnSameSideOfSeams(_Surface, reached, iTo.param, _Tolerance);
  }

  bool IsOverlap(const std::vector<Place>& iChain, const Place& iStart, const Place& iEnd) const {
    const double beyond = kPartingRatio * (iEnd.value - iStart.value);
    const auto lingers = [&](const Place& iBound, double iStep) {
      return iBound.ends == 0 &&
             _Region.Slide(_Curve->EvalPoint(iBound.value + iStep), iBound.param).distance <= _Tolerance;
    };
    if (lingers(iStart, -beyond) || lingers(iEnd, beyond)) return false;
    const double value = (iStart.value + iEnd.value) / 2;
    const ZIMCrvEvalLocal middle = _Curve->EvalAt(value, 2);
    ZIMContactZone zone;
    zone.length = middle.point.DistanceTo(iStart.point) + middle.point.DistanceTo(iEnd.point);
    zone.isBetweenLimits = iStart.ends > 0 && iEnd.ends > 0;
    zone.probe = std::min(_Stretch.GetRoughLength(), kUnitLength);

    const Place& beside =
        *std::ranges::min_element(iChain, {}, [&](const Place& iPlace) { return std::abs(iPlace.value - value); });
    const ZIMSurParam foot = _Region.Slide(middle.point, beside.param).param;
    const ZIMSurEvalLocal local = _Surface->Eval(foot, 2);
    const ZIMMathVector normal = NormalAt(foot, local), tangent = middle.first.Normalized();
    const ZIMMathVector2D step = ToSurfaceStep(local, tangent);
    const ZIMMathVector bending = step[0] * step[0] * local.GetDerivUU() + 2 * step[0] * step[1] * local.GetDerivUV() +
                                  step[1] * step[1] * local.GetDerivVV();
    zone.sine = std::abs(Dot(tangent, normal));
    zone.curvatureGap = std::abs(Dot(CurvatureVector(middle) - bending, normal));
    return zone.IsOverlap(_Tolerance);
  }

  Place ChoosePoint(const std::vector<Place>& iChain) const {
    const Place& best = ChooseBestPlace(iChain, _Noise);
    if (_Stretch.IsEnd(best.value)) return best;
    const auto tangency = std::ranges::find_if(iChain, &Place::isTangency);
    return tangency == iChain.end() ? best : *tangency;
  }

  ZIMCurveSurfaceContact ToContact(const Place& iPlace) const {
    const ZIMMathVector normal = NormalAt(iPlace.param, _Surface->Eval(iPlace.param, 1));
    const double sine = std::abs(Dot(_Curve->EvalAt(iPlace.value, 1).first.Normalized(), normal));
    return {_Curve->CreateParam(iPlace.value), iPlace.param, iPlace.point, iPlace.distance, sine <= ZIMHalfDegree};
  }

  /// A seam, and the closing point of the curve, are met from both of their sides.
  void RemoveRepetitions(ZIMCurveSurfaceContacts& ioContacts) const {
    ZIMCurveSurfaceContacts kept;
    kept.overlaps = MergeOverlaps(ioContacts.overlaps);
    for (const ZIMCurveSurfaceContact& contact : ioContacts.points) KeepPoint(contact, kept);
    ioContacts = std::move(kept);
  }

  static ZIMCrvLimits RangeOf(const ZIMCurveSurfaceOverlap& iOverlap) {
    return ZIMCrvLimits(iOverlap.start.curveParam, iOverlap.end.curveParam);
  }

  /// The overlaps in order along the curve, those that meet within the tolerance made one.
  std::vector<ZIMCurveSurfaceOverlap> MergeOverlaps(std::vector<ZIMCurveSurfaceOverlap>& ioOverlaps) const {
    std::vector<ZIMCurveSurfaceOverlap> merged;
    std::ranges::stable_sort(ioOverlaps, {}, [&](const auto& iOverlap) { return RangeOf(iOverlap).GetLowValue(); });
    for (const ZIMCurveSurfaceOverlap& overlap : ioOverlaps) {
      if (merged.empty() || merged.back().end.curveParam - overlap.start.curveParam <= _Tolerance) {
        merged.push_back(overlap);
      } else if (overlap.end.curveParam - merged.back().end.curveParam > _Noise) {
        merged.back().end = overlap.end;
      }
    }
    return merged;
  }

  /// Adds a point that no kept overlap holds, unless a kept point lies in the same zone; of the two, the nearer stays.
  void KeepPoint(const ZIMCurveSurfaceContact& iContact, ZIMCurveSurfaceContacts& ioKept) const {
    const auto isSame = [&](const ZIMCurveSurfaceContact& iOther) {
      return iContact.point.DistanceTo(iOther.point) <= 2 * _Tolerance;
    };
    const auto holds = [&](const ZIMCurveSurfaceOverlap& iOverlap) {
      return RangeOf(iOverlap).IsContaining(iContact.curveParam) || isSame(iOverlap.start) || isSame(iOverlap.end);
    };
    if (std::ranges::any_of(ioKept.overlaps, holds)) return;
    const auto isOneZone = [&](const ZIMCurveSurfaceContact& iOther) {
      return isSame(iOther) || StaysNear(iOther.curveParam.GetValue(), iContact.curveParam.GetValue());
    };
    const auto twin = std::ranges::find_if(ioKept.points, isOneZone);
    if (twin == ioKept.points.end()) {
      ioKept.points.push_back(iContact);
    } else if (iContact.distance < twin->distance - _Noise) {
      *twin = iContact;
    }
  }

  /// The curve is within the tolerance between two values, whatever seams it passes.
  bool StaysNear(double iFrom, double iTo) const {
    return std::ranges::all_of(kZIMWayRatios, [&](double iRatio) {
      return !_Region.FindMinima(_Curve->EvalPoint(iFrom + iRatio * (iTo - iFrom)), _Tolerance).empty();
    });
  }

  const ZIMCurveStretch& _Stretch;
  const ZIMSurfaceRegion& _Region;
  const ZIMCurve* _Curve;
  const ZIMSurface* _Surface;
  const ZIMRevolvedSurface* _Revolved;
  double _Tolerance;
  double _Noise;
  double _LongestSpan = ZIMdoubleMax;
  std::vector<Place> _Places;
};

}  // namespace

ZIMCurveSurfaceContacts IntersectCurveSurface(const ZIMCurve* iCurve, const ZIMCrvLimits& iCurveLimits,
                                              const ZIMSurface* iSurface, const ZIMSurLimits& iSurfaceLimits,
                                              double iTolerance) {
  if (iCurveLimits.IsEmpty() || iSurfaceLimits.IsEmpty()) return {};
  return CurveSurfaceIntersector({iCurve, iCurveLimits}, {iSurface, iSurfaceLimits}, iTolerance).Run();
}
