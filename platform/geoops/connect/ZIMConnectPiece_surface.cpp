/*
 * Builds the blend surface of a piece between its two tracks, together with its borders and its
 * section curves. Parameters given on a track are first mapped to the path, and the work is then
 * done along the path. The carrier supplies both the basic surface and the places of the borders
 * in (u, v), so the two match; it is made on first use and shared by the methods. ComputeSurface
 * makes the surface first, then orients it, and only then lays the borders on it. Borders that are
 * not straight in (u, v) are sampled and fitted by BorderFitter.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geoops/connect/ZIMBlendCarrier.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_tolerances.h"

namespace {

/// A spline blend holds the true sections this part of its length, and at least a radius, beyond what was asked for.
constexpr double kSurroundingPart = 0.25;
// Sixteen halvings split a span between two knots into at most 65536 parts; a part at that depth
// is taken without a further test.
constexpr int kMaxBorderDepth = 16;

/// Fits the border of a blend along one track, in the parameter of that track.
class BorderFitter {
 public:
  /// iUnknown is the parameter of the edge that the track runs on, if it does.
  BorderFitter(const ZIMConnectPath& iPath, const ZIMBlendCarrier& iCarrier, int iTrack, std::optional<int> iUnknown)
      : _Path(iPath), _Carrier(iCarrier), _Track(iTrack), _Unknown(iUnknown) {}

  // Walks the path from low to high, adding places until a cubic between neighbours follows the
  // border, then turns them into samples over the track's parameter. _Sense has to be known before
  // the first Reach, because IsAfter and ToTrack both depend on it.
  ZIMSpline2D Fit(const ZIMMathInterval& iRange) {
    const ZIMConnectPath::Knots knots = _Path.GetKnots(iRange);
    _Sense = Eval(iRange.high).sample.param < Eval(iRange.low).sample.param ? -1 : 1;
    _Places = {Eval(iRange.low)};
    for (std::size_t k = 1; k < knots.size(); ++k) Reach(Eval(knots[k]), 0);

    std::vector<ZIMSample2D> samples;
    for (std::size_t k = 0; k < _Places.size(); ++k) {
      // The first and last places stand in for their own missing neighbour, so the mean rate there
      // is taken over one span instead of two.
      const Place &before = _Places[k > 0 ? k - 1 : k], &after = _Places[std::min(k + 1, _Places.size() - 1)];
      const ZIMSample2D sample = ToTrack(_Places[k], before, after);
      // Beside a fold, successive sections may not differ on the edge.
      while (k + 1 == _Places.size() && samples.size() > 1 && !IsAfter(sample, samples.back())) samples.pop_back();
      // Parameters must advance strictly for the fit. An inner sample that does not advance is
      // dropped, while the last one removes its rivals instead: 0, 1, 2, 2 keeps 0, 1 and the
      // final 2. The first sample is never removed.
      if (samples.empty() || IsAfter(sample, samples.back())) samples.push_back(sample);
    }
    // The samples were gathered along the path; on a track that runs against it they are turned
    // round to ascend. Their slopes already carry the sign, since ToTrack divides by a signed
    // rate.
    if (_Sense < 0) std::ranges::reverse(samples);
    return FitSpline(samples, ZIMFitOrder::kFirstDerivative);
  }

 private:
  // One section seen from both sides: its parameter on the path, the border's sample there, and
  // the rate of the track's parameter against the path's.
  struct Place {
    double along;
    /// It has the parameter of the track, but is derived along the path.
    ZIMSample2D sample;
    double trackRate;
  };

  Place Eval(double iAlong) const {
    Place place{iAlong, _Carrier.EvalBorder(_Track, iAlong), 1};
    if (!_Unknown) return place;
    const ZIMConnectNode node = _Path.Eval(iAlong);
    place.sample.param = node.point[*_Unknown];
    place.trackRate = node.rate[*_Unknown];
    return place;
  }

  // Tells whether iA lies beyond iB in the direction of travel: with _Sense -1, parameter 2 comes
  // after 3. Differences within the epsilon count as no advance.
  bool IsAfter(const ZIMSample2D& iA, const ZIMSample2D& iB) const {
    return _Sense * (iA.param - iB.param) > ZIMGetDefaultTolerance().GetProductEpsilon();
  }

  /// The slope is infinite at a fold; three times that of the chord keeps a cubic monotone.
  ZIMSample2D ToTrack(const Place& iPlace, const Place& iBefore, const Place& iAfter) const {
    // Dividing by no less than a third of this limits the slope. If the track's parameter moves
    // 0.6 while the path's moves 2, the mean is 0.3 and the divisor is at least 0.1, even where
    // trackRate is 0.
    const double meanRate = std::abs(iAfter.sample.param - iBefore.sample.param) / (iAfter.along - iBefore.along);
    ZIMSample2D sample = iPlace.sample;
    // The maximum is taken on rates made positive by _Sense, and the sign is put back afterwards.
    // The epsilon avoids a division by zero where both neighbours share one parameter.
    sample.first /=
        _Sense * std::max({_Sense * iPlace.trackRate, meanRate / 3, ZIMGetDefaultTolerance().GetNumericEpsilon()});
    return sample;
  }

  // Extends _Places from its last entry to iTo, halving along the path while the cubic misses the
  // true border. On return iTo is the last entry. A span whose track parameter does not advance is
  // accepted untested, as no cubic over that parameter can be laid through it.
  void Reach(const Place& iTo, int iDepth) {
    const Place from = _Places.back(), middle = Eval((from.along + iTo.along) / 2);
    if (iDepth < kMaxBorderDepth && IsAfter(iTo.sample, from.sample)) {
      // The cubic is compared at the track parameter of the middle section, which need not be half
      // way between those of the ends.
      const ZIMSample2D fitted = EvalHermiteSpan(ToTrack(from, from, iTo), ToTrack(iTo, from, iTo), middle.sample.param,
                                                 ZIMFitOrder::kFirstDerivative);
      // Where the contact is slow, a shift in (u, v) moves it little.
      const double speed = std::min(1.0, _Path.GetSection(middle.along).contacts[_Track].rate.Norm());
      if (fitted.point.DistanceTo(middle.sample.point) * speed > kConnectAccuracy) {
        // The first half must be finished before the second, which starts from whatever _Places
        // then ends with.
        Reach(middle, iDepth + 1);
        Reach(iTo, iDepth + 1);
        return;
      }
    }
    _Places.push_back(iTo);
  }

  const ZIMConnectPath& _Path;
  const ZIMBlendCarrier& _Carrier;
  int _Track;
  std::optional<int> _Unknown;
  // 1 where the track's parameter grows along the path, -1 where it falls.
  int _Sense = 1;
  std::vector<Place> _Places;
};

}  // namespace

const ZIMBlendCarrier& ZIMConnectPiece::GetCarrier() const {
  if (!_Carrier) _Carrier = _Stretch.path->GetCarrier(_Stretch);
  return *_Carrier;
}

// Compares the inputs themselves and not the indices, so two indices that lead to one input are
// refused as well.
void ZIMConnectPiece::CheckTrackPair(int iInput1, int iInput2) const {
  if (&GetInput(iInput1) == &GetInput(iInput2)) throw ZIMGeometricObjectsInternalError("A blend needs two tracks.");
}

ZIMConnectSurface ZIMConnectPiece::ComputeSurface(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iReference,
                                                  int iRealBorders, int iInput1, int iInput2) {
  CheckTrackPair(iInput1, iInput2);
  // A parallel or a corner is made of tracks, with nothing between them.
  if (_Stretch.path->GetSystem().GetAsTrackSystem())
    throw ZIMGeometricObjectsInternalError("The connect gives tracks only, and no surface.");
  if (ZIM_FAULT_ANSWER()) return {};
  // The caller may give the ends against the path: 5 and 2 give the range [2, 5], yet the start
  // border still belongs at 5. Hence both values are kept beside the sorted range.
  const double start = ToPath(iReference, iStart), end = ToPath(iReference, iEnd);
  const ZIMMathInterval range{std::min(start, end), std::max(start, end)};
  // The surface, its borders and its orientation ask for the sections at the ends and the middle, each several times.
  const ZIMConnectPath::SectionMemo memo(*_Stretch.path, {range.low, range.high, range.GetMiddle()});
  // A twist zone counts only if it overlaps the range by at least the resolution; a zone [4, 6]
  // merely touches the range [1, 4] and leaves the flag true.
  _IsTwistChecked = std::ranges::none_of(GetTwists(), [&](const ZIMTwistRange& iZone) {
    return std::min(iZone.range.high, range.high) - std::max(iZone.range.low, range.low) >= kConnectResolution;
  });

  ZIMConnectSurface blend;
  // A range that is too short, or a surface that cannot be made, gives an empty blend and no
  // exception. The negated comparison also stops a length that is not a number.
  if (!(range.GetLength() > kConnectAccuracy) || !(blend.surface = CreateBlend(range))) return blend;
  const double along = range.GetMiddle();
  const std::array<ZIMSample2D, 2> borders = GetCarrier().EvalBorders(along);
  const ZIMSurParam middle(0.5, 0.5, borders[0].point, borders[1].point);
  const ZIMSurEvalLocal local = blend.surface->Eval(middle, 1);
  const ZIMMathVector toCenter = _Stretch.path->GetSection(along).center.point - local.GetPoint();
  // The orientation is 1 when the surface normal points towards the centre of the section, and -1
  // otherwise.
  blend.orientation = Dot(Cross(local.GetDerivU(), local.GetDerivV()), toCenter) > 0 ? 1 : -1;

  blend.lower = CreateTrackBorder(blend.surface, 0, range);
  blend.higher = CreateTrackBorder(blend.surface, 1, range);
  if (iRealBorders & kConnectStartBorder) blend.start = CreateCrossBorder(blend.surface, start);
  if (iRealBorders & kConnectEndBorder) blend.end = CreateCrossBorder(blend.surface, end);
  return blend;
}

// Widens the range for the carrier by a reserve on each side, within the stretch. For [10, 18]
// with radius 1 the reserve is max(2, 1) = 2, giving [8, 20] if nothing is in the way; a twist
// zone [7, 9] pulls the low end to 9.5.
ZIMMathInterval ZIMConnectPiece::GetSoundSurroundings(const ZIMMathInterval& iRange) const {
  const double reserve = std::max(kSurroundingPart * iRange.GetLength(), _Stretch.path->GetSection(iRange.low).radius);
  // No farther than half way to a pointed end or a twist, where the surface is not regular.
  const auto halfWay = [](double iFrom, double iTo) { return (iFrom + iTo) / 2; };
  ZIMMathInterval sound = _Stretch.range;
  if (_Stretch.GetEnd(0).isPointed) sound.low = halfWay(iRange.low, sound.low);
  if (_Stretch.GetEnd(1).isPointed) sound.high = halfWay(iRange.high, sound.high);
  for (const ZIMTwistRange& zone : GetTwists()) {
    if (zone.range.low < iRange.low) sound.low = std::max(sound.low, halfWay(iRange.low, zone.range.high));
    if (zone.range.high > iRange.high) sound.high = std::min(sound.high, halfWay(iRange.high, zone.range.low));
  }
  // The result contains iRange in every case. A zone that reaches into the range, say [9, 12]
  // against a low end of 10, asks for 11 and is clamped to 10, which leaves no surroundings on
  // that side.
  return {std::clamp(sound.low, iRange.low - reserve, iRange.low),
          std::clamp(sound.high, iRange.high, iRange.high + reserve)};
}

ZIMSurface* ZIMConnectPiece::CreateBlend(const ZIMMathInterval& iRange) const {
  std::vector<ZIMSurfaceSupport> supports;
  supports.reserve(2);
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = GetInput(index);
    const ZIMEdgeCurve* track = input.GetSurface() ? ZIMCast<ZIMEdgeCurve>(GetTrack(index)) : nullptr;
    supports.push_back(
        {input.GetSurface(), input.GetOrientation(), track ? track->GetRefCurve() : input.GetEdge().curve});
  }
  ZIMSurface* basic = GetCarrier().CreateSurface(_Factory, iRange, GetSoundSurroundings(iRange), _ExactPoints);
  // A law of free radius keeps it only where the sections are carried by a motion.
  const bool isRadiusFixed = _Stretch.path->GetSystem().HasFixedRadius() || _Stretch.path->IsUniform();
  // Where the radius is constant, the section at the low end stands for all of them; otherwise the
  // fillet surface is given none.
  const std::optional<double> radius =
      isRadiusFixed ? std::optional(_Stretch.path->GetSection(iRange.low).radius) : std::nullopt;
  return basic ? _Factory->CreateFilletSurface(basic, std::move(supports), radius) : nullptr;
}

ZIMConnectSurface::Border ZIMConnectPiece::CreateTrackBorder(ZIMSurface* iSurface, int iInput,
                                                             const ZIMMathInterval& iRange) const {
  const ZIMBlendCarrier& carrier = GetCarrier();
  const ZIMCrvLimits limits(FromPath(iInput, iRange.low).GetValue(), FromPath(iInput, iRange.high).GetValue());
  ZIMPCurve* border = nullptr;
  // A border straight along the path is also straight over the track's parameter only if the two
  // advance evenly together. For a track on a curve, whose parameter is an unknown of the path,
  // that takes a uniform path.
  if (carrier.HasLinearBorders() && (!RunsOnCurve(iInput) || _Stretch.path->IsUniform())) {
    ZIMSurParam low = carrier.EvalBorder(iInput, iRange.low).point,
                high = carrier.EvalBorder(iInput, iRange.high).point;
    // Both ends get the identical v, so that rounding cannot tilt the line off the isoparametric.
    if (carrier.GetTrackDirection() == ZIMIsoDirection::kConstantV) high.SetParamV(low[1]);
    if (GetTrackOrientation(iInput) < 0) std::swap(low, high);
    border = _Factory->CreatePLine(low, high, iSurface, limits);
  } else {
    const std::optional<int> unknown =
        RunsOnCurve(iInput) ? std::optional(GetInput(iInput).GetFirstUnknown()) : std::nullopt;
    const ZIMSpline2D spline = BorderFitter(*_Stretch.path, carrier, iInput, unknown).Fit(iRange);
    border = _Factory->CreatePNurbs(iSurface, spline.knots, spline.poles);
  }
  if (!border) throw ZIMGeometricObjectsInternalError("A border of the blend cannot be built.");
  return {border, border->CreateLimits(limits.GetLowValue(), limits.GetHighValue())};
}

// Where the contacts coincide the section is a point and there is no border to draw. Unlike a
// track border, a line that cannot be built gives an empty border here and does not throw.
ZIMConnectSurface::Border ZIMConnectPiece::CreateCrossBorder(ZIMSurface* iSurface, double iAlong) const {
  if (_Stretch.path->GetSection(iAlong).GetChord().Norm() < kConnectResolution) return {};
  const std::array<ZIMSample2D, 2> ends = GetCarrier().EvalBorders(iAlong);
  ZIMPCurve* border = _Factory->CreatePLine(ends[0].point, ends[1].point, iSurface);
  return {border, border ? border->GetLimits() : ZIMCrvLimits()};
}

ZIMIsoDirection ZIMConnectPiece::GetIsoDirection(int iInput1, int iInput2, short& oSense) const {
  CheckTrackPair(iInput1, iInput2);
  oSense = 1;
  return GetCarrier().GetTrackDirection();
}

// Goes from (u, v) to the section on the path, and from there to the parameter on the track of
// iInput1; iInput2 is only checked.
ZIMCrvParam ZIMConnectPiece::GetParamFromSurface(const ZIMSurParam& iParam, int iInput1, int iInput2) const {
  CheckTrackPair(iInput1, iInput2);
  return FromPath(iInput1, GetCarrier().FindSection(iParam));
}

ZIMCurve* ZIMConnectPiece::ComputeSectionCurve(const ZIMCrvParam& iParam, int iReference, int iInput1, int iInput2,
                                               ZIMCrvLimits& oLimits) const {
  CheckTrackPair(iInput1, iInput2);
  const ZIMCrossSection section = _Stretch.path->GetSection(ToPath(iReference, iParam));
  if (section.IsDegenerate()) throw ZIMGeometricObjectsInternalError("The section of the connect has no plane here.");
  ZIMCurve* arc = nullptr;
  if (section.isCircular) {
    // Angle 0 lies opposite the normal at the first contact and the chord gives the sense of
    // turning, so the arc opens towards the second contact.
    const ZIMMathPlane plane(section.center.point, -section.GetNormal(0), section.GetChord());
    arc = _Factory->CreateCircle(section.radius, plane, 0, section.GetAngle());
  } else {
    // The rational quadratic of the section's poles, from the first contact to the second.
    arc = _Factory->CreateNurbsCurve(ZIMKnotVector::Clamped(2, {0, 1}),
                                     {section.contacts[0].point, section.apex.GetPoint(), section.contacts[1].point},
                                     {1, section.apex.w, 1});
  }
  if (!arc) throw ZIMGeometricObjectsInternalError("The section of the connect cannot be built.");
  oLimits = arc->GetLimits();
  return arc;
}
