// Placing tracks and points against a face, and points against a volume.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "base/ZIMRecentList.h"
#include "base/word_match.h"
#include "geometry/ZIMConic.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/intersection/curve_curve_seeds.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"
#include "topology/track_on_face.h"

namespace {

using Arc = ZIMFaceBorder::Arc;
using Contact = ZIMFaceBorder::Contact;

/// How far from a corner, in tolerances, a track that leaves the face there is taken to pass through it.
constexpr double kCornerReach = 2;
/// The sine of thirty degrees: two curves that meet at least at that angle cross well apart, where the closed forms
/// take their meeting without the general intersection.
constexpr double kLeastSine = 0.5;

/// Whether the two places are the same to the bit, axis by axis.
bool IsSamePlace(const ZIMMathPoint& iPlace, const ZIMMathPoint& iOther) {
  for (int axis = 0; axis < 3; ++axis)
    if (!ZIMIsSameBits(iPlace[axis], iOther[axis])) return false;
  return true;
}

/// An end of the track, or a place where it meets the border.
struct Station {
  ZIMCrvParam param;
  std::optional<Contact> contact;
  bool isEnd = false;
  /// It is one meeting alone, where the track crosses an arc at an angle.
  bool isCrossing = false;
};

/// What lies between two stations.
struct Stretch {
  short position;
  const Arc* along = nullptr;
};

/// A track mostly meets a border a few times: its stations and stretches are kept inside their lists, which then cost
/// no allocation.
constexpr std::size_t kFewStations = 8;
using Stations = ZIMInlineVector<Station, kFewStations>;
using Stretches = ZIMInlineVector<Stretch, kFewStations>;

/// A circle or an ellipse in space: its centre, the unit directions of its axes and its radii along them.
struct Conic {
  ZIMMathPoint center;
  ZIMMathVector major, minor, normal;
  double majorRadius, minorRadius;
};

/// The conic that a p-curve is: a circle, or the exact image of a conic.
std::optional<Conic> GetConic(const ZIMPCurve* iCurve) {
  if (const auto* image = ZIMCast<ZIMPImage>(iCurve)) {
    const auto* conic = image->IsExact() ? ZIMCast<ZIMConic>(image->GetSpaceCurve()) : nullptr;
    if (!conic) return std::nullopt;
    const ZIMMathPlane plane = conic->GetPlane();
    return Conic{conic->GetCenter(), plane.GetFirstDirection(), plane.GetSecondDirection(),
                 plane.GetNormal(),  conic->GetMajorRadius(),   conic->GetMinorRadius()};
  }
  const std::optional<ZIMMathCircle> circle = iCurve->GetMathCircle();
  if (!circle) return std::nullopt;
  const ZIMMathPlane& plane = circle->GetPlane();
  return Conic{circle->GetCenter(), plane.GetFirstDirection(), plane.GetSecondDirection(),
               plane.GetNormal(),   circle->GetRadius(),       circle->GetRadius()};
}

/// Whether no point of the arc comes within its tolerance of the conic's plane, in which the track lies, so that the
/// intersection of the two finds no contact: the arc's box, which holds all that is within the tolerance of the arc,
/// lies on one side of the plane and farther than the tolerance from it. The box of a p-image that is not exact is made
/// of samples of its (u, v), which may miss a bulge between them: it proves nothing.
bool IsClearOfPlane(const Conic& iConic, const Arc& iArc) {
  if (const auto* image = ZIMCast<ZIMPImage>(iArc.pcurve); image && !image->IsExact()) return false;
  const ZIMMathInterval heights = ComputeBoxExtension(iConic.normal, iArc.box);
  const double height = Dot(iConic.center - ZIMMathPoint(), iConic.normal);
  return heights.low - height > iArc.tolerance || heights.high - height < -iArc.tolerance;
}

/// Whether a p-curve is a p-circle on a plane, or the image of a curve there, which GetConic may read as a conic.
bool IsConicOnPlane(const ZIMPCurve* iCurve) {
  return iCurve->GetSurface()->IsATypeOf(kPlaneType) &&
         (iCurve->IsATypeOf(kPImageType) || iCurve->IsATypeOf(kPCircleType));
}

/// A straight track on a plane is no conic.
bool IsStraightOnPlane(const ZIMPCurve* iCurve) {
  return iCurve->IsATypeOf(kPLineType) && iCurve->GetSurface()->IsATypeOf(kPlaneType);
}

/// In the closed forms of a track's meetings with the arcs of a border: looser than the intersection's own rounding,
/// far tighter than the tolerance.
constexpr double kNearness = 1e-3;
/// Values within this of a limit are taken at the limit, as the intersection takes them.
constexpr double kAtLimit = ZIMTolerance().GetProductEpsilon();

/// A straight arc of the border, on the track's surface, that the track's box reaches: its span and its line.
struct StraightArc {
  ZIMCurveSpan span;
  std::optional<ZIMMathLine> line;
};

/// Whether the arc is not empty, within its tolerance of the track's box and on the same surface as the track.
bool IsArcNearTrack(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const Arc& iArc) {
  if (!(iArc.limits.GetLowValue() < iArc.limits.GetHighValue()) || !iTrackBox.IsIntersecting(iArc.box, iArc.tolerance))
    return false;
  const auto* surface = static_cast<const ZIMPCurve*>(iTrack.curve)->GetSurface();
  return surface->HasSameGeometry(iArc.pcurve->GetSurface());
}

/// The straight arc that iArc is, when it is straight, not empty, within its tolerance of the track's box and on the
/// same surface as the track; nothing otherwise. The closed forms of a track's meetings with straight arcs start here.
std::optional<StraightArc> ReadStraightArc(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const Arc& iArc) {
  if (!iArc.pcurve->IsATypeOf(kPLineType)) return std::nullopt;
  if (!IsArcNearTrack(iTrack, iTrackBox, iArc)) return std::nullopt;
  std::optional<ZIMMathLine> line = iArc.pcurve->GetMathLine();
  if (!line) return std::nullopt;
  return StraightArc{{iArc.pcurve, iArc.limits.GetLowValue(), iArc.limits.GetHighValue()}, std::move(line)};
}

/// The points of a track that a placing reads, each worked out once: the closed forms of its meetings with the arcs
/// read its two ends for every arc, and the merging of its stations the points of the stations again and again. A
/// point is the curve's at that value, whoever asks for it first. So are the track's (u, v) and its tangent at its
/// ends, which the contacts of the ends read, and again each arc that meets the track at an end.
class TrackPoints {
 public:
  explicit TrackPoints(const ZIMCurveSpan& iTrack) : _Track(iTrack) {}

  /// The points at the low and the high limit.
  const std::array<ZIMMathPoint, 2>& GetEnds() const {
    if (!_Ends) _Ends = {_Track.At(_Track.low), _Track.At(_Track.high)};
    return *_Ends;
  }

  /// The (u, v) of the track, a p-curve, at the low (0) or the high (1) limit.
  const ZIMSurParam& GetEndPlace(int iEnd) const {
    std::optional<ZIMSurParam>& place = _EndPlaces[static_cast<std::size_t>(iEnd)];
    if (!place) place = static_cast<const ZIMPCurve*>(_Track.curve)->EvalSurParam(GetEndValue(iEnd));
    return *place;
  }

  /// The point and the first derivative at the low (0) or the high (1) limit.
  const ZIMCrvEvalLocal& GetEndTangent(int iEnd) const {
    std::optional<ZIMCrvEvalLocal>& tangent = _EndTangents[static_cast<std::size_t>(iEnd)];
    if (!tangent) tangent = _Track.curve->EvalAt(GetEndValue(iEnd), 1);
    return *tangent;
  }

  ZIMMathPoint At(double iValue) const {
    if (ZIMIsSameBits(iValue, _Track.low)) return GetEnds()[0];
    if (ZIMIsSameBits(iValue, _Track.high)) return GetEnds()[1];
    const auto bits = std::bit_cast<std::uint64_t>(iValue);
    for (const Kept& kept : _Others)
      if (kept.value == bits) return kept.point;
    const ZIMMathPoint point = _Track.At(iValue);
    if (_Others.size() < kKept) _Others.push_back({bits, point});
    return point;
  }

 private:
  /// Enough for the stations of a track that meets a border a few times, and the middles between them.
  static constexpr std::size_t kKept = 8;

  double GetEndValue(int iEnd) const { return iEnd == 0 ? _Track.low : _Track.high; }

  const ZIMCurveSpan& _Track;
  mutable std::optional<std::array<ZIMMathPoint, 2>> _Ends;
  mutable std::array<std::optional<ZIMSurParam>, 2> _EndPlaces;
  mutable std::array<std::optional<ZIMCrvEvalLocal>, 2> _EndTangents;
  /// A point under the bits of its value.
  struct Kept {
    std::uint64_t value;
    ZIMMathPoint point;
  };
  mutable ZIMInlineVector<Kept, kKept> _Others;
};

/// Where a conic track on a plane meets a straight arc of its face's border that is tangent to it at one end of the
/// track, and comes within the arc's tolerance of it nowhere else: the one contact that the intersection of the two
/// p-curves gives there, at that end, without its search of the stretch where they keep close. Nothing when that is
/// not plain.
///
/// The intersection puts a touch at each end of either curve that is within the tolerance of the other, and at the
/// places where they come close in between. The distance from a point of the conic at the angle t from the tangent end
/// to the arc's line is about A (1 - cos t), A being the radius of the conic across that line: the conic keeps within
/// the tolerance of the line only near that end, or near a whole turn away, where the other end of the track would then
/// be within it too. Of the touches at the ends all must miss but the tangent end's, as the intersection works them
/// out; those in between lie near the tangent end, join its touch in one stretch, which the bending of the conic keeps
/// from being an overlap, and of which the touch at the end, nearest the line, is the one taken. Its place on the arc
/// is the foot of the end. The end's station holds a contact of its own, to which the meeting's gives way: its place
/// counts only as one well inside the arc.
class TangencyAtEnd {
 public:
  /// iTrack is the track's stretch of its p-curve, which stays in place; iHeldAtEnds tells the ends of the track whose
  /// stations hold a contact; iConic is the conic that the track is, as GetConic reads it, when it is not straight on a
  /// plane.
  TangencyAtEnd(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const std::array<bool, 2>& iHeldAtEnds,
                const TrackPoints& iPoints, const std::optional<Conic>& iConic)
      : _Track(iTrack), _TrackBox(iTrackBox), _HeldAtEnds(iHeldAtEnds), _Points(iPoints) {
    if ((iHeldAtEnds[0] || iHeldAtEnds[1]) && _Track.low < _Track.high &&
        IsConicOnPlane(static_cast<const ZIMPCurve*>(_Track.curve)))
      _Conic = iConic;
  }

  std::optional<ZIMCurveContact> Find(const Arc& iArc) const { return _Conic ? FindOnConic(iArc) : std::nullopt; }

  /// After a contact found: whether no point of the track is within the tolerance of either end of the arc.
  bool AreArcEndsFar() const { return _AreArcEndsFar; }

 private:
  /// The same, for a track that is a conic: mostly it is not.
  std::optional<ZIMCurveContact> FindOnConic(const Arc& iArc) const {
    const std::optional<StraightArc> straight = ReadStraightArc(_Track, _TrackBox, iArc);
    if (!straight) return std::nullopt;
    const double tolerance = iArc.tolerance;
    const ZIMCurveSpan& arc = straight->span;
    const std::optional<ZIMMathLine>& line = straight->line;

    // The line in the conic's plane, and the conic on one side of it, just touching it.
    const ZIMMathVector& along = line->GetDirection();
    if (!(std::abs(Dot(along, _Conic->normal)) <= kInPlane) ||
        !(std::abs(Dot(line->GetOrigin() - _Conic->center, _Conic->normal)) <= kNearness * tolerance))
      return std::nullopt;
    const ZIMMathVector across = Cross(_Conic->normal, along).Normalized();
    const auto lineDistance = [&](const ZIMMathPoint& iPoint) {
      return std::abs(Dot(across, iPoint - line->GetOrigin()));
    };
    const double reach =
        std::hypot(_Conic->majorRadius * Dot(across, _Conic->major), _Conic->minorRadius * Dot(across, _Conic->minor));
    const double miss = lineDistance(_Conic->center) - reach;
    if (!(std::abs(miss) <= kNearness * tolerance)) return std::nullopt;

    const std::array<ZIMMathPoint, 2>& ends = _Points.GetEnds();
    const std::array<double, 2> aside{lineDistance(ends[0]), lineDistance(ends[1])};
    const int tangent = aside[0] <= kNearness * tolerance ? 0 : aside[1] <= kNearness * tolerance ? 1 : -1;
    if (tangent < 0 || !_HeldAtEnds[tangent]) return std::nullopt;
    // The other end, away from the line, is also away from the arc and its ends.
    if (!(aside[1 - tangent] > tolerance + std::abs(miss) + kNearness * tolerance)) return std::nullopt;

    const std::array<ZIMMathPoint, 2>& arcEnds = iArc.ends;
    const std::optional<Foot> found = FindFootWellInside(arc, arcEnds, ends[tangent], tolerance);
    if (!found) return std::nullopt;
    const auto [foot, footPoint] = *found;
    _AreArcEndsFar = true;
    for (const ZIMMathPoint& arcEnd : arcEnds) {
      const Away away = IsAwayFromTrack(arcEnd, tolerance);
      if (away == Away::kNot) return std::nullopt;
      if (away == Away::kByItsFoot) _AreArcEndsFar = false;
    }

    const double value = tangent == 0 ? _Track.low : _Track.high;
    const ZIMCrvEvalLocal& atEnd = _Points.GetEndTangent(tangent);
    if (!atEnd.first.IsParallel(iArc.pcurve->EvalAt(foot, 1).first, ZIMHalfDegree)) return std::nullopt;
    return ZIMCurveContact{_Track.curve->CreateParam(value), iArc.pcurve->CreateParam(foot), atEnd.point,
                           ends[tangent].DistanceTo(footPoint), true};
  }

  static constexpr double kInPlane = ZIMTolerance().GetRelativeEpsilon();
  /// How many times the stretch within the tolerance of a tangency the arc's ends must be away.
  static constexpr double kStretchReach = 4;

  /// A value on the arc and its point there.
  struct Foot {
    double value;
    ZIMMathPoint point;
  };
  /// The foot on the arc of the tangent end iEnd, when it lies well inside the arc, farther from its ends than the
  /// stretch where the two keep within the tolerance reaches, and within the tolerance of the end.
  std::optional<Foot> FindFootWellInside(const ZIMCurveSpan& iArc, const std::array<ZIMMathPoint, 2>& iArcEnds,
                                         const ZIMMathPoint& iEnd, double iTolerance) const {
    const double foot = iArc.FindFoot(iEnd);
    const ZIMMathPoint footPoint = iArc.At(foot);
    const double longer = std::max(_Conic->majorRadius, _Conic->minorRadius);
    const double bending = longer * longer / std::min(_Conic->majorRadius, _Conic->minorRadius);
    const double stretch = kStretchReach * std::sqrt(2 * bending * iTolerance) + 2 * iTolerance;
    if (!(footPoint.DistanceTo(iArcEnds[0]) > stretch && footPoint.DistanceTo(iArcEnds[1]) > stretch))
      return std::nullopt;
    if (!(iEnd.DistanceTo(footPoint) <= iTolerance)) return std::nullopt;
    return Foot{foot, footPoint};
  }

  /// Whether the intersection's touch at an end of the arc misses: the end is away from the track's box, or from the
  /// conic in its plane, where each point lies between the two radii from the centre, so that no point of the track
  /// is within the tolerance of it; or else its foot on the track, taken at a limit where the intersection takes it,
  /// is farther than the tolerance.
  enum class Away { kNot, kByItsFoot, kWhole };
  Away IsAwayFromTrack(const ZIMMathPoint& iPoint, double iTolerance) const {
    if (!_TrackBox.IsContaining(iPoint, 2 * iTolerance)) return Away::kWhole;
    const ZIMMathVector offset = iPoint - _Conic->center;
    const double height = Dot(offset, _Conic->normal);
    const double fromCentre = (offset - _Conic->normal * height).Norm();
    const double beyond = std::max({0.0, fromCentre - _Conic->majorRadius, _Conic->minorRadius - fromCentre});
    if (std::hypot(height, beyond) > (1 + kNearness) * iTolerance) return Away::kWhole;
    double foot = _Track.FindFoot(iPoint);
    for (const double limit : {_Track.low, _Track.high})
      if (std::abs(foot - limit) <= kAtLimit) foot = limit;
    return iPoint.DistanceTo(_Track.At(foot)) > iTolerance ? Away::kByItsFoot : Away::kNot;
  }

  const ZIMCurveSpan& _Track;
  const ZIMMathBox& _TrackBox;
  std::array<bool, 2> _HeldAtEnds;
  const TrackPoints& _Points;
  std::optional<Conic> _Conic;
  mutable bool _AreArcEndsFar = false;
};

/// Where a track that is a circle or a conic meets a straight arc of the border that ends at an end of the track, the
/// two ends standing at one point but for rounding, and the arc leaving the track's plane there steeply: the one
/// contact that the intersection of the two p-curves gives, at both ends, without its search for others. Nothing when
/// that is not plain.
///
/// A point of the arc's line at the distance d from where it crosses the plane is s d from the plane, s being the sine
/// of its slope, and a point of the plane at that distance from the crossing is at least s d from the line: the two
/// keep within the tolerance of each other only within the tolerance over s of the crossing, where the shared end is,
/// and the other ends are far from it. The touches there make one stretch, too short and too steep to be an overlap,
/// of which the touch of the two ends, at both limits and the nearest, is the one taken, unless a seam of the surface
/// parts them.
class CrossingAtCorner {
 public:
  /// iTrack is the track's stretch of its p-curve, which stays in place; iHeldAtEnds tells the ends of the track whose
  /// stations hold a contact; iConic is the conic that the track is, as GetConic reads it, when it is not straight on a
  /// plane.
  CrossingAtCorner(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const std::array<bool, 2>& iHeldAtEnds,
                   const TrackPoints& iPoints, const std::optional<Conic>& iConic)
      : _Track(iTrack), _TrackBox(iTrackBox), _HeldAtEnds(iHeldAtEnds), _Points(iPoints) {
    if (_Track.low < _Track.high) _Conic = iConic;
  }

  std::optional<ZIMCurveContact> Find(const Arc& iArc) const {
    if (!_Conic || !iArc.pcurve->IsATypeOf(kPLineType)) return std::nullopt;
    const double tolerance = iArc.tolerance;
    const ZIMCurveSpan arc{iArc.pcurve, iArc.limits.GetLowValue(), iArc.limits.GetHighValue()};
    if (!(arc.low < arc.high) || !_TrackBox.IsIntersecting(iArc.box, tolerance)) return std::nullopt;

    // The end of the track that is an end of the arc.
    const std::array<ZIMMathPoint, 2>& ends = _Points.GetEnds();
    if (!iArc.box.IsContaining(ends[0]) && !iArc.box.IsContaining(ends[1])) return std::nullopt;
    const std::array<ZIMMathPoint, 2>& arcEnds = iArc.ends;
    int end = -1, arcEnd = -1;
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        if (!(ends[i].DistanceTo(arcEnds[j]) <= kAtLimit)) continue;
        if (end >= 0) return std::nullopt;
        end = i;
        arcEnd = j;
      }
    }
    const std::optional<ZIMMathLine> line = iArc.pcurve->GetMathLine();
    if (!line) return std::nullopt;
    const double sine = std::abs(Dot(line->GetDirection(), _Conic->normal));
    if (!(sine >= kLeastSine)) return std::nullopt;
    if (end < 0) return FindInsideArc(iArc, arc, *line, sine, arcEnds);
    const ZIMMathPoint& corner = ends[end];
    if (!(std::abs(Dot(corner - _Conic->center, _Conic->normal)) <= kNearness * tolerance)) return std::nullopt;
    const double reach = 2 * tolerance / sine;
    if (!(ends[1 - end].DistanceTo(corner) > reach && arcEnds[1 - arcEnd].DistanceTo(corner) > reach))
      return std::nullopt;

    const double value = end == 0 ? _Track.low : _Track.high;
    const double arcValue = arcEnd == 0 ? arc.low : arc.high;
    if (AreApartBySeam(iArc, end, arcValue)) return std::nullopt;

    // Ends that are not one point to the last bit are as one: the foot of either on the other curve is within a
    // small part of the product epsilon of the other's end, where the intersection takes it at that end.
    const ZIMCrvEvalLocal& atEnd = _Points.GetEndTangent(end);
    const ZIMMathVector arcFirst = iArc.pcurve->EvalAt(arcValue, 1).first;
    const double apart = corner.DistanceTo(arcEnds[arcEnd]);
    if (!(2 * apart <= kEndsAsOne * kAtLimit * std::min(atEnd.first.Norm(), arcFirst.Norm()))) return std::nullopt;
    const bool isTangent = atEnd.first.IsParallel(arcFirst, ZIMHalfDegree);
    return ZIMCurveContact{_Track.curve->CreateParam(value), iArc.pcurve->CreateParam(arcValue), atEnd.point, apart,
                           isTangent};
  }

 private:
  /// The share of kAtLimit within which the feet of two ends that are as one stand from the ends.
  static constexpr double kEndsAsOne = 0.1;

  /// Whether the track at its end iEnd and the arc at iArcValue, on one curved surface, lie on two sides of one of its
  /// seams.
  bool AreApartBySeam(const Arc& iArc, int iEnd, double iArcValue) const {
    const ZIMSurface* surface = static_cast<const ZIMPCurve*>(_Track.curve)->GetSurface();
    return surface->HasSameGeometry(iArc.pcurve->GetSurface()) && !surface->IsATypeOf(kPlaneType) &&
           !AreOnSameSideOfSeams(surface, _Points.GetEndPlace(iEnd), iArc.pcurve->EvalSurParam(iArcValue),
                                 iArc.tolerance);
  }

  /// The same where an end of the track, whose station holds a contact of its own, lies on the line of the arc well
  /// inside it. Of the touches there, which all stand at that end, the one taken is nearest the line: its place on
  /// the arc, the foot of the end or one as near, counts only as one well inside the arc, since the meeting's contact
  /// gives way to the end's.
  std::optional<ZIMCurveContact> FindInsideArc(const Arc& iArc, const ZIMCurveSpan& iSpan, const ZIMMathLine& iLine,
                                               double iSine, const std::array<ZIMMathPoint, 2>& iArcEnds) const {
    const double tolerance = iArc.tolerance;
    const std::array<ZIMMathPoint, 2>& ends = _Points.GetEnds();
    const auto lineDistance = [&](const ZIMMathPoint& iPoint) { return Distance(iPoint, iLine); };
    const int end = lineDistance(ends[0]) <= kNearness * tolerance   ? 0
                    : lineDistance(ends[1]) <= kNearness * tolerance ? 1
                                                                     : -1;
    if (end < 0 || !_HeldAtEnds[end]) return std::nullopt;
    const ZIMMathPoint& crossing = ends[end];
    if (!(std::abs(Dot(crossing - _Conic->center, _Conic->normal)) <= kNearness * tolerance)) return std::nullopt;
    const double reach = 2 * tolerance / iSine;
    // The other end of a closed track stands there too, and makes no touch when a seam parts it from the arc. Of the
    // touches at the crossing the one taken is then the nearest to the last bit: the end's own, when it is on the arc.
    const bool isOtherEndAway = ends[1 - end].DistanceTo(crossing) > reach;
    const double foot = iSpan.FindFoot(crossing);
    const ZIMMathPoint footPoint = iSpan.At(foot);
    if (!(crossing.DistanceTo(footPoint) <= kNearness * tolerance)) return std::nullopt;
    for (const ZIMMathPoint& arcEnd : iArcEnds)
      if (!(arcEnd.DistanceTo(footPoint) > 2 * reach + iArc.tolerance)) return std::nullopt;

    const double value = end == 0 ? _Track.low : _Track.high;
    if (AreApartBySeam(iArc, end, foot)) return std::nullopt;
    if (!isOtherEndAway && !(crossing.DistanceTo(footPoint) == 0 && AreApartBySeam(iArc, 1 - end, foot)))
      return std::nullopt;
    const ZIMCrvEvalLocal& atEnd = _Points.GetEndTangent(end);
    if (atEnd.first.IsParallel(iArc.pcurve->EvalAt(foot, 1).first, ZIMHalfDegree)) return std::nullopt;
    return ZIMCurveContact{_Track.curve->CreateParam(value), iArc.pcurve->CreateParam(foot), atEnd.point,
                           crossing.DistanceTo(footPoint), false};
  }

  const ZIMCurveSpan& _Track;
  const ZIMMathBox& _TrackBox;
  std::array<bool, 2> _HeldAtEnds;
  const TrackPoints& _Points;
  std::optional<Conic> _Conic;
};

/// What the closed forms of a straight track's meetings with the arcs of a border read of it: its span, its box, its
/// points, and its line, which it has only when it is straight on a plane and not empty.
class OnStraightTrack {
 public:
  /// iTrack is the track's stretch of its p-curve, which stays in place.
  OnStraightTrack(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const TrackPoints& iPoints)
      : _Track(iTrack), _TrackBox(iTrackBox), _Points(iPoints) {
    const auto* pcurve = static_cast<const ZIMPCurve*>(_Track.curve);
    if (_Track.low < _Track.high && IsStraightOnPlane(pcurve)) _Line = pcurve->GetMathLine();
  }

 protected:
  /// Farther than this from the arc's curve, a point is sure to be beyond the arc's tolerance, as the intersection
  /// rounds its distances.
  static double GetAway(const Arc& iArc) { return (1 + kNearness) * iArc.tolerance; }

  /// The values on the track and on the arc's stretch of the one seed of their meeting in closed form, and the distance
  /// between their points, when it is well inside both and within the tolerance: as the intersection takes it.
  struct SoleSeed {
    double value1;
    double value2;
    double distance;
  };
  std::optional<SoleSeed> FindSoleSeed(const ZIMCurveSpan& iArc, double iTolerance) const {
    const std::optional<ZIMClosedFormSeeds> seeds = FindSeedsInClosedForm(_Track, iArc, iTolerance);
    if (!seeds || seeds->size() != 1) return std::nullopt;
    const ZIMCurveCurveSeed& seed = (*seeds)[0];
    for (const auto& [value, span] : {std::pair(seed.value1, &_Track), std::pair(seed.value2, &iArc)})
      if (!(std::abs(value - span->low) > kAtLimit && std::abs(value - span->high) > kAtLimit)) return std::nullopt;
    const double distance = _Track.At(seed.value1).DistanceTo(iArc.At(seed.value2));
    if (!(distance <= iTolerance)) return std::nullopt;
    return SoleSeed{seed.value1, seed.value2, distance};
  }

  /// The contact at iValue1 on the track and iValue2 on the arc, iDistance apart, tangent where they run parallel.
  ZIMCurveContact MakeContact(const Arc& iArc, double iValue1, double iValue2, double iDistance) const {
    const ZIMCrvEvalLocal first = _Track.curve->EvalAt(iValue1, 1);
    return ZIMCurveContact{_Track.curve->CreateParam(iValue1), iArc.pcurve->CreateParam(iValue2), first.point,
                           iDistance, first.first.IsParallel(iArc.pcurve->EvalAt(iValue2, 1).first, ZIMHalfDegree)};
  }

  const ZIMCurveSpan& _Track;
  const ZIMMathBox& _TrackBox;
  const TrackPoints& _Points;
  std::optional<ZIMMathLine> _Line;
};

/// Where a straight track on a plane crosses a straight arc of the same plane, well inside both and at an angle, the
/// ends of each being farther than the tolerance from the other's line: the one contact that the intersection of the
/// two p-curves gives, from its seed in closed form, as it takes it. Nothing when that is not plain.
///
/// The intersection puts a touch at each end of either curve within the tolerance of the other, and at the seed where
/// the two lines meet; with the ends away, the seed's touch is the only one, and it is given as it is.
///
/// So it does where one end of the track lies on the arc's line well inside the arc, the station of that end holding a
/// contact of its own, and the track's other end and the arc's ends are away from the other's line: the touches of that
/// end and of the seed, which lies within a small part of the tolerance of it, stand together there, too short and too
/// steep to be an overlap, and the one taken is the end's, at the limit and nearer by the noise, unless the seed's
/// place on the track goes to that limit too and the seed's touch is the nearer. Its place on the arc counts only as
/// one well inside the arc, since the meeting's contact gives way to the end's.
class StraightCrossing : OnStraightTrack {
 public:
  /// iHeldAtEnds tells the ends of the track whose stations hold a contact.
  StraightCrossing(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const TrackPoints& iPoints,
                   const std::array<bool, 2>& iHeldAtEnds)
      : OnStraightTrack(iTrack, iTrackBox, iPoints), _HeldAtEnds(iHeldAtEnds) {}

  std::optional<ZIMCurveContact> Find(const Arc& iArc) const {
    if (!_Line) return std::nullopt;
    const std::optional<StraightArc> straight = ReadStraightArc(_Track, _TrackBox, iArc);
    if (!straight) return std::nullopt;
    const double tolerance = iArc.tolerance;
    const ZIMCurveSpan& arc = straight->span;
    const std::optional<ZIMMathLine>& line = straight->line;
    const double sine = Cross(_Line->GetDirection(), line->GetDirection()).Norm();
    if (!(sine >= kLeastSine)) return std::nullopt;

    // Each end away from the other's line, so that no touch stands there, but for one end of the track on the arc.
    const std::array<ZIMMathPoint, 2>& ends = _Points.GetEnds();
    const double away = GetAway(iArc);
    for (int end = 0; end < 2; ++end) {
      const double aside = Distance(ends[static_cast<std::size_t>(end)], *line);
      if (aside > away) continue;
      const bool isOnArc = aside <= kNearness * tolerance && _HeldAtEnds[static_cast<std::size_t>(end)];
      return isOnArc ? FindAtEnd(iArc, arc, *line, end, sine) : std::nullopt;
    }
    if (!AreArcEndsAway(iArc)) return std::nullopt;

    const std::optional<SoleSeed> seed = FindSoleSeed(arc, tolerance);
    return seed ? std::optional(MakeContact(iArc, seed->value1, seed->value2, seed->distance)) : std::nullopt;
  }

 private:
  bool AreArcEndsAway(const Arc& iArc) const {
    const double away = GetAway(iArc);
    return std::ranges::all_of(iArc.ends, [&](const ZIMMathPoint& iEnd) { return Distance(iEnd, *_Line) > away; });
  }

  /// The contact at the end iEnd (0 at the low limit, 1 at the high) of the track, held and on the arc's line iLine,
  /// when it lies well inside the arc and the other ends are away; iSine is the sine of the angle between the lines.
  std::optional<ZIMCurveContact> FindAtEnd(const Arc& iArc, const ZIMCurveSpan& iSpan, const ZIMMathLine& iLine,
                                           int iEnd, double iSine) const {
    const double tolerance = iArc.tolerance;
    const std::array<ZIMMathPoint, 2>& ends = _Points.GetEnds();
    if (!(Distance(ends[static_cast<std::size_t>(1 - iEnd)], iLine) > GetAway(iArc)) || !AreArcEndsAway(iArc))
      return std::nullopt;
    const ZIMMathPoint& onArc = ends[static_cast<std::size_t>(iEnd)];
    const double foot = iSpan.FindFoot(onArc);
    const ZIMMathPoint footPoint = iSpan.At(foot);
    const double distance = onArc.DistanceTo(footPoint);
    if (!(distance <= kNearness * tolerance)) return std::nullopt;
    // The stretch where the two keep within the tolerance reaches the tolerance over the sine from the end.
    const double reach = 2 * tolerance / iSine;
    for (const ZIMMathPoint& arcEnd : iArc.ends)
      if (!(arcEnd.DistanceTo(footPoint) > 2 * reach + tolerance)) return std::nullopt;
    const std::optional<EndTouch> touch = ChooseEndTouch(iSpan, iEnd, {foot, distance}, tolerance);
    if (!touch) return std::nullopt;
    const double value = iEnd == 0 ? _Track.low : _Track.high;
    return ZIMCurveContact{_Track.curve->CreateParam(value), iArc.pcurve->CreateParam(touch->value2),
                           _Points.GetEndTangent(iEnd).point, touch->distance, false};
  }

  /// A touch at the end of the track: its value on the arc, and its distance.
  struct EndTouch {
    double value2;
    double distance;
  };

  /// Of the touch iOfEnd of the end iEnd with its foot on the arc, and that of the seed where the lines cross, the one
  /// that the intersection takes. The seed's stands within the noise of the end's, on both curves, and is no overlap
  /// with it. Its place on the track goes to the end's limit when it is that near, and the nearer of the two is then
  /// taken, the end's on a tie since it comes first; else the end's, nearer by the noise. Nothing where that is not
  /// plain: the seed is not within the noise of the end, or a place on the arc goes to one of its limits.
  std::optional<EndTouch> ChooseEndTouch(const ZIMCurveSpan& iSpan, int iEnd, const EndTouch& iOfEnd,
                                         double iTolerance) const {
    const std::optional<ZIMClosedFormSeeds> seeds = FindSeedsInClosedForm(_Track, iSpan, iTolerance);
    if (!seeds || seeds->size() != 1) return std::nullopt;
    const ZIMCurveCurveSeed& seed = (*seeds)[0];
    const auto isWellInside = [&](double iValue) {
      return std::abs(iValue - iSpan.low) > kAtLimit && std::abs(iValue - iSpan.high) > kAtLimit;
    };
    if (!isWellInside(iOfEnd.value2) || !isWellInside(seed.value2)) return std::nullopt;
    const double value = iEnd == 0 ? _Track.low : _Track.high;
    const double otherValue = iEnd == 0 ? _Track.high : _Track.low;
    if (!(std::abs(seed.value1 - otherValue) > kAtLimit)) return std::nullopt;
    const bool isSeedAtEnd = std::abs(seed.value1 - value) <= kAtLimit;
    const double step1 = isSeedAtEnd ? 0 : std::abs(seed.value1 - value);
    if (!(std::max(step1, std::abs(seed.value2 - iOfEnd.value2)) <= iTolerance * kContactNoise)) return std::nullopt;
    if (!isSeedAtEnd) return iOfEnd;
    const double distance = _Points.GetEnds()[static_cast<std::size_t>(iEnd)].DistanceTo(iSpan.At(seed.value2));
    return distance < iOfEnd.distance ? EndTouch{seed.value2, distance} : iOfEnd;
  }

  std::array<bool, 2> _HeldAtEnds;
};

/// Where a circular track crosses a straight arc of its surface at an angle to the circle's plane, well inside both,
/// the ends of each being farther than the tolerance from the other's curve, as a parallel of a cylinder crosses the
/// meridian of a seam: the one contact that the intersection of the two p-curves gives, from its seed in closed form,
/// as it takes it. Nothing when that is not plain.
///
/// The intersection puts a touch at each end of either curve within the tolerance of the other, and at the seed where
/// the line crosses the circle's plane, unless the two places of the seed lie on opposite sides of a seam of the
/// surface; with the ends away, the seed's touch is the only one, and it is given as it is.
class CircleCrossing : OnStraightTrack {
 public:
  /// iConic is the conic that the track is, as GetConic reads it. A straight arc of a plane lies in the plane of any
  /// circle of it, which it never crosses.
  CircleCrossing(const ZIMCurveSpan& iTrack, const ZIMMathBox& iTrackBox, const TrackPoints& iPoints,
                 const std::optional<Conic>& iConic)
      : OnStraightTrack(iTrack, iTrackBox, iPoints) {
    const bool isOnPlane = static_cast<const ZIMPCurve*>(iTrack.curve)->GetSurface()->IsATypeOf(kPlaneType);
    if (iConic && iConic->majorRadius == iConic->minorRadius && !isOnPlane) _Circle = iConic;
  }

  std::optional<ZIMCurveContact> Find(const Arc& iArc) const {
    if (!_Circle) return std::nullopt;
    const std::optional<StraightArc> straight = ReadStraightArc(_Track, _TrackBox, iArc);
    if (!straight) return std::nullopt;
    const double tolerance = iArc.tolerance;
    const ZIMCurveSpan& arc = straight->span;
    const ZIMMathLine& line = *straight->line;
    if (!(std::abs(Dot(line.GetDirection(), _Circle->normal)) >= kLeastSine)) return std::nullopt;

    // Each end away from the other's curve, so that no touch stands there.
    const double away = GetAway(iArc);
    for (const ZIMMathPoint& end : _Points.GetEnds())
      if (!(Distance(end, line) > away)) return std::nullopt;
    for (const ZIMMathPoint& end : iArc.ends)
      if (!(DistanceToCircle(end) > away)) return std::nullopt;

    const std::optional<SoleSeed> seed = FindSoleSeed(arc, tolerance);
    if (!seed) return std::nullopt;
    const auto* track = static_cast<const ZIMPCurve*>(_Track.curve);
    if (!AreOnSameSideOfSeams(track->GetSurface(), track->EvalSurParam(seed->value1),
                              iArc.pcurve->EvalSurParam(seed->value2), tolerance))
      return std::nullopt;
    return MakeContact(iArc, seed->value1, seed->value2, seed->distance);
  }

 private:
  /// In the circle's plane every point of the circle lies at its radius from its centre.
  double DistanceToCircle(const ZIMMathPoint& iPoint) const {
    const ZIMMathVector offset = iPoint - _Circle->center;
    const double height = Dot(offset, _Circle->normal);
    return std::hypot(height, (offset - _Circle->normal * height).Norm() - _Circle->majorRadius);
  }

  std::optional<Conic> _Circle;
};

/// The same, apart from the search of the other meetings, which most tracks make alone.
[[gnu::noinline]] std::optional<ZIMCurveContact> FindCircleCrossing(const ZIMCurveSpan& iTrack,
                                                                    const ZIMMathBox& iTrackBox,
                                                                    const TrackPoints& iPoints,
                                                                    const std::optional<Conic>& iConic,
                                                                    const Arc& iArc) {
  return CircleCrossing(iTrack, iTrackBox, iPoints, iConic).Find(iArc);
}

/// Where a straight track on a plane passes through an end of a straight or circular arc of the same plane, the track's
/// ends being farther than the tolerance from the arc's line or circle and the arc's other end farther than it from the
/// track's line: the one contact that the intersection of the two p-curves gives there, from the same touches, without
/// its search at the other ends. Nothing when that is not plain.
///
/// The intersection puts a touch at each end of either curve within the tolerance of the other, and at its seeds in
/// closed form. With the other ends away, what it keeps is the touch of the arc's end with its foot on the track and
/// the touches of the seeds. When these lie within the noise of each other on both curves, and within the product
/// epsilon along the track, they are one stretch that is no overlap, and the touch given is the first along the track
/// of the nearest, a touch at a limit counting as nearer by the noise. When none of those touches is within the
/// tolerance, the intersection gives nothing, which is told as well.
class PassageAtVertex : OnStraightTrack {
 public:
  using OnStraightTrack::OnStraightTrack;

  /// The one contact, when that is plain; oIsApart tells, with nothing found, that the two have no contact at all.
  std::optional<ZIMCurveContact> Find(const Arc& iArc, bool& oIsApart) const {
    oIsApart = false;
    return _Line ? FindNear(iArc, oIsApart) : std::nullopt;
  }

 private:
  /// The line or the circle of an arc near the track.
  struct ArcShape {
    std::optional<ZIMMathLine> line;
    std::optional<ZIMMathCircle> circle;
  };

  /// A place where the two are within the tolerance, as the intersection keeps it.
  struct Touch {
    double value1;
    double value2;
    double distance;
    bool isAtLimit;
  };
  /// The foot of the arc's end and two seeds at most.
  using Touches = ZIMInlineVector<Touch, 3>;

  /// Out of line, as a placing reaches it for straight tracks on planes alone.
  [[gnu::noinline]] std::optional<ZIMCurveContact> FindNear(const Arc& iArc, bool& oIsApart) const {
    // One end of the arc alone near the track's line: mostly neither is.
    const double away = GetAway(iArc);
    const std::array<bool, 2> isAway{Distance(iArc.ends[0], *_Line) > away, Distance(iArc.ends[1], *_Line) > away};
    if (isAway[0] == isAway[1]) return std::nullopt;
    return FindAt(iArc, isAway[0] ? 1 : 0, oIsApart);
  }

  /// The same, once the end iVertex (0 at the low limit, 1 at the high) of the arc alone is near the track's line.
  std::optional<ZIMCurveContact> FindAt(const Arc& iArc, int iVertex, bool& oIsApart) const {
    ArcShape shape;
    if (!ReadArcShape(iArc, shape) || !AreTrackEndsAway(shape, GetAway(iArc))) return std::nullopt;
    const ZIMCurveSpan arc{iArc.pcurve, iArc.limits.GetLowValue(), iArc.limits.GetHighValue()};
    Touches touches;
    if (!GatherTouches(iArc, arc, shape, iVertex, touches)) return std::nullopt;
    // No touch within the tolerance, where the intersection keeps its touches only: it finds no contact.
    oIsApart = touches.empty();
    const std::optional<Touch> chosen = ChooseTouch(touches, iArc.tolerance);
    if (!chosen) return std::nullopt;
    return MakeContact(iArc, chosen->value1, chosen->value2, chosen->distance);
  }

  /// Whether the arc is a straight or circular one that the track's box reaches on the track's surface; its line or
  /// its circle in oShape when it is.
  bool ReadArcShape(const Arc& iArc, ArcShape& oShape) const {
    const bool isStraight = iArc.pcurve->IsATypeOf(kPLineType);
    if (!isStraight && !iArc.pcurve->IsATypeOf(kPCircleType)) return false;
    if (!IsArcNearTrack(_Track, _TrackBox, iArc)) return false;
    if (isStraight)
      oShape.line = iArc.pcurve->GetMathLine();
    else
      oShape.circle = iArc.pcurve->GetMathCircle();
    return oShape.line || oShape.circle;
  }

  /// Whether both ends of the track are farther than iAway from the arc's line or circle.
  bool AreTrackEndsAway(const ArcShape& iShape, double iAway) const {
    const auto fromArc = [&](const ZIMMathPoint& iPoint) {
      return iShape.line ? Distance(iPoint, *iShape.line) : iShape.circle->DistanceTo(iPoint);
    };
    return std::ranges::all_of(_Points.GetEnds(), [&](const ZIMMathPoint& iEnd) { return fromArc(iEnd) > iAway; });
  }

  /// Appends to oTouches the touches of the arc's end iVertex and of the meetings in closed form, in the order in which
  /// the intersection makes them; false when the meetings have no closed form.
  bool GatherTouches(const Arc& iArc, const ZIMCurveSpan& iArcSpan, const ArcShape& iShape, int iVertex,
                     Touches& oTouches) const {
    const double tolerance = iArc.tolerance;
    const ZIMMathPoint& atVertex = iArc.ends[static_cast<std::size_t>(iVertex)];
    if (_TrackBox.IsContaining(atVertex, 2 * tolerance))
      AddTouch(_Track.FindFoot(atVertex), iVertex == 0 ? iArcSpan.low : iArcSpan.high, iArc, iArcSpan, oTouches);
    const std::optional<ZIMClosedFormMeeting> meeting =
        FindMeetingInClosedForm(_Track.curve, iArcSpan.curve, tolerance);
    if (!meeting) return false;
    for (const ZIMMathPoint& point : *meeting) {
      if (iShape.circle && IsAwayFromArc(point, *iShape.circle, iArc, iArcSpan, iVertex, GetAway(iArc))) continue;
      AddTouch(_Track.FindFoot(point), iArcSpan.FindFoot(point), iArc, iArcSpan, oTouches);
    }
    return true;
  }

  /// Whether the touch of a meeting with the arc's circle iCircle, on the track's line, is sure to be farther than the
  /// tolerance: the meeting's foot on the circle lies beyond the arc's ends as seen from its middle, whose chord to it
  /// is the longer, so that its foot on the arc is an end, and it is away from both ends; its foot on the track is the
  /// meeting itself, or an end of the track, which is away from the circle. Where the line passes by the circle, the
  /// meeting is its nearest point, off the circle, and its foot on the circle may be nearer the middle than it by that
  /// distance.
  static bool IsAwayFromArc(const ZIMMathPoint& iPoint, const ZIMMathCircle& iCircle, const Arc& iArc,
                            const ZIMCurveSpan& iSpan, int iVertex, double iAway) {
    for (const ZIMMathPoint& end : iArc.ends)
      if (!(iPoint.DistanceTo(end) > iAway)) return false;
    const ZIMMathPoint middle = iSpan.At((iSpan.low + iSpan.high) / 2);
    const double halfChord = middle.DistanceTo(iArc.ends[static_cast<std::size_t>(iVertex)]);
    return middle.DistanceTo(iPoint) > halfChord + iCircle.DistanceTo(iPoint) + kNearness * iArc.tolerance;
  }

  /// Each value within kAtLimit of a limit of its curve goes there; the touch is kept within the tolerance.
  void AddTouch(double iValue1, double iValue2, const Arc& iArc, const ZIMCurveSpan& iSpan, Touches& ioTouches) const {
    bool isAtLimit = false;
    for (auto [value, span] : {std::pair(&iValue1, &_Track), std::pair(&iValue2, &iSpan)}) {
      for (double limit : {span->low, span->high}) {
        if (std::abs(*value - limit) > kAtLimit) continue;
        *value = limit;
        isAtLimit = true;
      }
    }
    const ZIMMathPoint onArc = iValue2 == iSpan.low    ? iArc.ends[0]
                               : iValue2 == iSpan.high ? iArc.ends[1]
                                                       : iSpan.At(iValue2);
    const double distance = _Points.At(iValue1).DistanceTo(onArc);
    if (distance <= iArc.tolerance) ioTouches.push_back({iValue1, iValue2, distance, isAtLimit});
  }

  /// The touch taken, when the touches stand together as one place; nothing otherwise.
  static std::optional<Touch> ChooseTouch(Touches& ioTouches, double iTolerance) {
    if (ioTouches.empty()) return std::nullopt;
    const auto isBefore = [](const Touch& iTouch, const Touch& iOther) { return iTouch.value1 < iOther.value1; };
    for (auto next = ioTouches.begin(); next != ioTouches.end(); ++next)
      std::rotate(std::upper_bound(ioTouches.begin(), next, *next, isBefore), next, next + 1);
    const double noise = iTolerance * kContactNoise;
    for (std::size_t i = 1; i < ioTouches.size(); ++i) {
      const double step1 = ioTouches[i].value1 - ioTouches[i - 1].value1;
      const double step2 = ioTouches[i].value2 - ioTouches[i - 1].value2;
      if (!(std::max(step1, std::abs(step2)) <= noise)) return std::nullopt;
    }
    const double spread = ioTouches[ioTouches.size() - 1].value1 - ioTouches[0].value1;
    if (!(spread <= kAtLimit && spread <= noise)) return std::nullopt;
    return *std::ranges::min_element(
        ioTouches, {}, [&](const Touch& iTouch) { return iTouch.distance - (iTouch.isAtLimit ? noise : 0); });
  }
};

/// Whether a track on a plane that passes there through a corner of the border, away from its ends, goes from one
/// side of the border to the other: it does when the two arcs that meet at the corner, among those near the track,
/// leave it on the two sides of the track, and keeps its side when they leave on one. Nothing when that is not plain:
/// other than two arcs meet there, one is short for the tolerance, one leaves the corner at less than thirty degrees
/// to the track, or another arc comes near the corner, as the arcs of another loop whose corner lies there within the
/// tolerance do: the track meets that arc at the station too, which then stands for both meetings. Where the track
/// passes within the tolerance beside the corner, it crosses one of the two arcs there, or both or neither, as the arcs
/// lie, and any other meeting with them would be a station of its own.
std::optional<bool> IsCrossedAtCorner(const ZIMPCurve* iTrack, const Station& iStation,
                                      const ZIMFaceBorder::ArcsNear& iArcsNear) {
  if (iStation.isEnd || !iStation.contact || iStation.contact->end == 0) return std::nullopt;
  const ZIMSurface* surface = iTrack->GetSurface();
  const ZIMVertex* corner = iStation.contact->GetVertex();
  if (!corner || !surface->IsATypeOf(kPlaneType)) return std::nullopt;
  const ZIMMathPoint& place = iStation.contact->arc->GetEndPoint(iStation.contact->end);
  const double reach = (kCornerReach + 1) * iStation.contact->arc->tolerance;
  const ZIMMathVector2D along = iTrack->EvalUVAt(iStation.param.GetValue(), 1).first;
  std::array<double, 2> sides{};
  std::size_t nbSides = 0;
  for (const Arc* arc : iArcsNear) {
    const std::array<bool, 2> isAtBound{arc->edge->GetVertex(kSideStart) == corner,
                                        arc->edge->GetVertex(kSideEnd) == corner};
    if (!isAtBound[0] && !isAtBound[1]) {
      if (arc->box.IsContaining(place, std::max(reach, (kCornerReach + 1) * arc->tolerance))) return std::nullopt;
      continue;
    }
    for (const short bound : {kSideStart, kSideEnd}) {
      if (!isAtBound[bound == kSideStart ? 0 : 1]) continue;
      if (nbSides == 2 || arc->isDegenerate) return std::nullopt;
      if (!surface->HasSameGeometry(arc->pcurve->GetSurface())) return std::nullopt;
      if (!(arc->ends[0].DistanceTo(arc->ends[1]) > 2 * kCornerReach * arc->tolerance)) return std::nullopt;
      // The arc leaves the corner forwards from its low limit, backwards from its high one.
      const bool isAtLow = (bound == kSideStart) == (arc->orientation > 0);
      const double value = isAtLow ? arc->limits.GetLowValue() : arc->limits.GetHighValue();
      const ZIMMathVector2D first = arc->pcurve->EvalUVAt(value, 1).first;
      const double side = isAtLow ? Cross(along, first) : -Cross(along, first);
      // A tangent that vanishes there tells no side, though naught passes the angle's test.
      if (!(side != 0 && std::abs(side) >= kLeastSine * along.Norm() * first.Norm())) return std::nullopt;
      sides[nbSides++] = side;
    }
  }
  if (nbSides != 2) return std::nullopt;
  return (sides[0] > 0) != (sides[1] > 0);
}

/// A corner of the border whose place a placing read, or may have read: the vertex at that bound of the arc's edge, and
/// its place then.
struct ReadCorner {
  const ZIMEdge* edge;
  short bound;
  ZIMMathPoint place;
};
using ReadCorners = ZIMInlineVector<ReadCorner, 4>;

/// Finds the stations of a p-curve against a border, by increasing parameter, and the stretches between them.
class TrackClassifier {
 public:
  /// The vertices at the low and high ends of the track stand at iEnds. With iNotesCorners, the corners whose places
  /// the placing reads are noted: those of the contacts at the ends, and of the middles found at a corner.
  TrackClassifier(const ZIMTrackOnFace& iTrack, const std::array<ZIMMathPoint, 2>& iEnds, bool iNotesCorners = false)
      : _Border(*iTrack.border),
        _Track(iTrack.pcurve),
        _Limits(iTrack.low, iTrack.high),
        _Placed(iTrack),
        _Span{iTrack.pcurve, _Limits.GetLowValue(), _Limits.GetHighValue()},
        _Points(_Span),
        _NotesCorners(iNotesCorners) {
    const Station low = MakeEnd(0, iEnds[0]);
    const Station high = MakeEnd(1, iEnds[1]);
    const Stations meetings = IntersectBorder({low.contact.has_value(), high.contact.has_value()});
    stations.reserve(meetings.size() + 2);
    stations.push_back(low);
    for (const Station& meeting : meetings) AddStation(meeting);
    AddStation(high);
    ClassifyStretches();
  }

  Stations stations;
  Stretches stretches;

  /// The corners whose places the placing read, as they were, when they are noted.
  const ReadCorners& GetReadCorners() const { return _ReadCorners; }

 private:
  struct Overlap {
    ZIMCrvLimits limits;
    const Arc* arc;
  };

  void NoteCorner(const Arc& iArc, short iBound, const ZIMMathPoint& iPlace) const {
    if (_NotesCorners) _ReadCorners.push_back({iArc.edge, iBound, iPlace});
  }

  /// The station at the low (0) or the high (1) end. The vertex at the end takes the contact, so that it is its own
  /// place that must be near a corner.
  Station MakeEnd(int iEnd, const ZIMMathPoint& iVertex) const {
    const auto note = [&](const Arc& iArc, short iBound, const ZIMMathPoint& iPlace) {
      NoteCorner(iArc, iBound, iPlace);
    };
    const ZIMFaceBorder::CornerRead onCorner(note);
    return {iEnd == 0 ? _Limits.GetLow() : _Limits.GetHigh(),
            _Border.FindContact(_Points.GetEndPlace(iEnd), &iVertex, _NotesCorners ? &onCorner : nullptr), true};
  }
  /// Kept for the places asked, which the merging of stations and the classing of stretches ask again.
  std::optional<Contact> FindContact(const ZIMCrvParam& iParam) const {
    const auto bits = std::bit_cast<std::uint64_t>(iParam.GetValue());
    for (const KeptContact& kept : _Contacts)
      if (kept.value == bits) return kept.contact;
    const ZIMSurParam place = _Track->EvalSurParam(iParam);
    const std::optional<Contact> contact = _Border.FindContact(place);
    if (_Contacts.size() < kKeptContacts) _Contacts.push_back({bits, place, contact});
    return contact;
  }
  /// The track's (u, v) there, as the search of a contact there found it.
  ZIMSurParam GetPlace(const ZIMCrvParam& iParam) const {
    const auto bits = std::bit_cast<std::uint64_t>(iParam.GetValue());
    for (const KeptContact& kept : _Contacts)
      if (kept.value == bits) return kept.place;
    return _Track->EvalSurParam(iParam);
  }

  const Arc* FindOverlap(const ZIMCrvParam& iParam) const {
    const auto found =
        std::ranges::find_if(_Overlaps, [&](const Overlap& overlap) { return overlap.limits.IsContaining(iParam); });
    return found != _Overlaps.end() ? found->arc : nullptr;
  }

  /// A tangent contact may be found well aside of a vertex that the track passes within the tolerance.
  void AddPassagesAtVertices(const Arc& iArc, Stations& ioMeetings) const {
    for (const ZIMCrvParam& end : {iArc.limits.GetLow(), iArc.limits.GetHigh()}) {
      for (const ZIMCurveFoot& foot : LocateOnPCurve(iArc.pcurve->EvalSurParam(end), _Track, _Limits, iArc.tolerance)) {
        ioMeetings.push_back({foot.param, ZIMFaceBorder::MakeContact(iArc, end)});
      }
    }
  }

  /// The meetings of the track with one arc at its contacts with it and along its overlaps.
  void AddMeetings(const Arc& iArc, std::span<const ZIMCurveContact> iPoints,
                   std::span<const ZIMCurveOverlap> iOverlaps, bool iAreVerticesFar, Stations& ioMeetings) {
    const auto add = [&](const ZIMCurveContact& contact) {
      ioMeetings.push_back({contact.param1, ZIMFaceBorder::MakeContact(iArc, contact.param2)});
    };
    // The place on the arc is within the contact's distance of the contact's point.
    for (const ZIMCurveContact& contact : iPoints) {
      ioMeetings.push_back({contact.param1,
                            ZIMFaceBorder::MakeContact(iArc, contact.param2, {{contact.point, contact.distance}}),
                            false, !contact.tangent});
    }
    if (!std::ranges::all_of(iPoints, &ZIMCurveContact::tangent)) _Crossed.push_back(&iArc);
    if (!iAreVerticesFar && std::ranges::any_of(iPoints, &ZIMCurveContact::tangent))
      AddPassagesAtVertices(iArc, ioMeetings);
    for (const ZIMCurveOverlap& overlap : iOverlaps) {
      add(overlap.start);
      add(overlap.end);
      _Overlaps.push_back({overlap.GetLimits1(), &iArc});
    }
  }

  /// iHeldAtEnds tells the ends of the track whose stations hold a contact.
  Stations IntersectBorder(const std::array<bool, 2>& iHeldAtEnds) {
    Stations meetings;
    const ZIMMathBox& trackBox = _Placed.GetBox();
    const std::optional<Conic> conic =
        _Span.low < _Span.high && !IsStraightOnPlane(_Track) ? GetConic(_Track) : std::nullopt;
    const TangencyAtEnd tangencies(_Span, trackBox, iHeldAtEnds, _Points, conic);
    const CrossingAtCorner corners(_Span, trackBox, iHeldAtEnds, _Points, conic);
    const StraightCrossing crossings(_Span, trackBox, _Points, iHeldAtEnds);
    const PassageAtVertex passages(_Span, trackBox, _Points);
    for (const Arc* arc : _Placed.GetArcsNear()) {
      if (arc->isDegenerate) continue;
      // The arc's box holds all that is within its tolerance of it. A contact at an end of the track may be plain.
      std::optional<ZIMCurveContact> atEnd = tangencies.Find(*arc);
      // A vertex of the arc that no point of the track comes near makes no passage.
      const bool areVerticesFar = atEnd && tangencies.AreArcEndsFar();
      if (!atEnd) atEnd = corners.Find(*arc);
      if (!atEnd) atEnd = crossings.Find(*arc);
      bool isApart = false;
      if (!atEnd) atEnd = passages.Find(*arc, isApart);
      // An arc that the track comes within its tolerance of nowhere makes no meeting.
      if (isApart) continue;
      if (atEnd) {
        AddMeetings(*arc, {&*atEnd, 1}, {}, areVerticesFar, meetings);
      } else if (!conic || (!IsClearOfPlane(*conic, *arc) && !AreCirclesApart(*_Track, *arc->pcurve, arc->tolerance))) {
        if (const std::optional<ZIMCurveContact> crossing = FindCircleCrossing(_Span, trackBox, _Points, conic, *arc)) {
          AddMeetings(*arc, {&*crossing, 1}, {}, areVerticesFar, meetings);
          continue;
        }
        const ZIMCurveContacts contacts =
            IntersectPCurves(_Track, _Limits, trackBox, arc->pcurve, arc->limits, arc->box, arc->tolerance);
        AddMeetings(*arc, contacts.points, contacts.overlaps, areVerticesFar, meetings);
      }
    }
    // Mostly a few meetings, which an insertion sort orders as a stable sort does without allocating.
    constexpr std::size_t kFewMeetings = 16;
    const auto value = [](const Station& station) { return station.param.GetValue(); };
    if (meetings.size() > kFewMeetings) {
      std::ranges::stable_sort(meetings, {}, value);
    } else {
      const auto isBefore = [&](const Station& iStation, const Station& iOther) {
        return value(iStation) < value(iOther);
      };
      for (auto next = meetings.begin(); next != meetings.end(); ++next)
        std::rotate(std::upper_bound(meetings.begin(), next, *next, isBefore), next, next + 1);
    }
    return meetings;
  }

  /// Two stations are one when they are that close, and also when the track stays on the border between them without
  /// running along it, near an edge or a corner that both are on: the place of a tangent contact is known only loosely.
  /// A track that hugs one edge and then crosses another leaves the face at that crossing.
  bool AreOne(const Station& iFirst, const Station& iSecond) const {
    if (iFirst.isEnd && iSecond.isEnd) return false;
    const double tolerance = std::max(iFirst.contact ? iFirst.contact->arc->tolerance : 0,
                                      iSecond.contact ? iSecond.contact->arc->tolerance : 0);
    const ZIMCrvParam middle(0.5, iFirst.param, iSecond.param);
    const ZIMMathPoint first = _Points.At(iFirst.param.GetValue());
    const ZIMMathPoint second = _Points.At(iSecond.param.GetValue());
    // The way through the middle is no shorter than the chord, which rounding cannot make it by that share.
    if (!(first.DistanceTo(second) > (1 + kChordRounding) * tolerance)) {
      const ZIMMathPoint point = _Points.At(middle.GetValue());
      if (point.DistanceTo(first) + point.DistanceTo(second) <= tolerance) return true;
    }
    if (!iFirst.contact || !iSecond.contact || FindOverlap(middle)) return false;
    const std::optional<Contact> contact = FindContact(middle);
    if (!contact) return false;
    if (AreAtOnePlace(*iFirst.contact, *contact) && AreAtOnePlace(*iSecond.contact, *contact)) return true;
    return PassesCorner(*iFirst.contact->arc, *iSecond.contact->arc, iFirst.param, iSecond.param);
  }

  /// Whether the track comes near a corner where the two arcs meet, between the two parameters: within twice the
  /// tolerance, the reach within which a vertex cut there would be merged with the corner.
  bool PassesCorner(const Arc& iFirst, const Arc& iSecond, const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo) const {
    for (const ZIMCrvParam& end : {iFirst.limits.GetLow(), iFirst.limits.GetHigh()}) {
      if (!IsCornerOf(ZIMFaceBorder::MakeContact(iFirst, end).GetVertex(), iSecond)) continue;
      const double tolerance = kCornerReach * std::max(iFirst.tolerance, iSecond.tolerance);
      if (!LocateOnPCurve(iFirst.pcurve->EvalSurParam(end), _Track, ZIMCrvLimits(iFrom, iTo), tolerance).empty())
        return true;
    }
    return false;
  }

  /// Of stations that are one, an end of the track gives the place, and failing that a vertex of the border.
  void AddStation(Station iStation) {
    const auto isOnVertex = [](const Station& station) { return station.contact && station.contact->end != 0; };
    while (!stations.empty() && AreOne(stations[stations.size() - 1], iStation)) {
      Station& last = stations[stations.size() - 1];
      const bool lastWins = last.isEnd || (!iStation.isEnd && (isOnVertex(last) || !isOnVertex(iStation)));
      if (lastWins) {
        if (!last.contact) last.contact = iStation.contact;
        last.isCrossing = false;
        return;
      }
      if (!iStation.contact) iStation.contact = last.contact;
      iStation.isCrossing = false;
      stations.erase(stations.end() - 1);
    }
    stations.push_back(iStation);
  }

  /// Whether the vertex, which may be null, bounds the arc's edge.
  static bool IsCornerOf(const ZIMVertex* iVertex, const Arc& iArc) {
    return iVertex && (iVertex == iArc.edge->GetStartVertex() || iVertex == iArc.edge->GetEndVertex());
  }
  /// Whether a place on the border is on that arc: on its edge, or at one of its vertices.
  static bool IsOnArc(const Contact& iContact, const Arc& iArc) {
    return iContact.arc->edge == iArc.edge || IsCornerOf(iContact.GetVertex(), iArc);
  }
  /// Whether two places on the border are on one edge, or one of them at a vertex of the other's edge.
  static bool AreAtOnePlace(const Contact& iFirst, const Contact& iSecond) {
    return IsOnArc(iFirst, *iSecond.arc) || IsOnArc(iSecond, *iFirst.arc);
  }

  /// A middle near a corner of the border is near every arc that meets there, and is found on one of them only. The
  /// track lies along another of them when one of its ends is on that arc's edge itself and the other on the arc too.
  const Arc* FindArcAtCorner(const Contact& iMiddle, const Contact& iFrom, const Contact& iTo) const {
    const ZIMVertex* corner = iMiddle.GetVertex();
    if (!corner) return nullptr;
    const ZIMMathPoint point = corner->GetMathPoint();
    NoteCorner(*iMiddle.arc, iMiddle.end, point);
    for (const Arc* arc : _Border.GetArcsNear(ZIMMathBox(point, point))) {
      if (arc->isDegenerate || arc == iMiddle.arc) continue;
      if (!IsCornerOf(corner, *arc)) continue;
      const bool isOnItsEdge = iFrom.arc->edge == arc->edge || iTo.arc->edge == arc->edge;
      if (isOnItsEdge && IsOnArc(iFrom, *arc) && IsOnArc(iTo, *arc)) return arc;
    }
    return nullptr;
  }

  /// Whether the track between those places, all of it near the arc, runs with it though it meets it at an angle: as
  /// the contacts of two curves are judged, a stretch that short is a crossing cut off by the ends unless it is tangent
  /// at its middle, and a longer one that bends otherwise than the arc grazes it, and may end on it at an angle.
  bool RunsWith(const ZIMCrvParam& iFrom, const ZIMCrvParam& iTo, const Contact& iContact) const {
    if (_Track->GetLength(iFrom, iTo) > kContactTightening * iContact.arc->tolerance) return true;
    const ZIMCrvParam middle(0.5, iFrom, iTo);
    const ZIMMathVector along = _Track->EvalAt(middle.GetValue(), 1).first;
    return along.IsParallel(iContact.arc->pcurve->EvalAt(iContact.param.GetValue(), 1).first, ZIMHalfDegree);
  }

  /// iAcross is the side beyond iFrom when the track crosses the border there from a side known.
  Stretch Classify(const Station& iFrom, const Station& iTo, std::optional<short> iAcross) const {
    const ZIMCrvParam middle(0.5, iFrom.param, iTo.param);
    if (const Arc* arc = FindOverlap(middle)) return {kPositionOnBorder, arc};
    if (iFrom.isEnd && iTo.isEnd && iFrom.contact && iTo.contact) {
      // A track too short to make an overlap. Its middle may also come near an arc that it leaves from one end only,
      // curving away from it: it lies along the arc only when both its ends are on it. One that meets the arc at an
      // angle leaves it there, however near its other end stays, unless it still runs with it.
      const std::optional<Contact> contact = FindContact(middle);
      if (contact && IsOnArc(*iFrom.contact, *contact->arc) && IsOnArc(*iTo.contact, *contact->arc) &&
          (std::ranges::count(_Crossed, contact->arc) == 0 || RunsWith(iFrom.param, iTo.param, *contact))) {
        return {kPositionOnBorder, contact->arc};
      }
      if (const Arc* arc = contact ? FindArcAtCorner(*contact, *iFrom.contact, *iTo.contact) : nullptr) {
        return {kPositionOnBorder, arc};
      }
    }
    if (iAcross) return {*iAcross};
    return {_Border.Encloses(GetPlace(middle)) ? kPositionInside : kPositionOutside};
  }

  /// Whether the track passes there from one side of the border to the other: it crosses an arc at an angle, away
  /// from its ends, alone, and the edge bounds the face once.
  bool IsCrossedOnce(const Station& iStation) const {
    if (!iStation.isCrossing || !iStation.contact || iStation.contact->end != 0) return false;
    const ZIMEdge* edge = iStation.contact->arc->edge;
    return std::ranges::count(_Placed.GetArcsNear(), edge, &Arc::edge) == 1;
  }

  /// The side of the stretch beyond the station, when the side before it, known, tells it without the border asked.
  std::optional<short> FindSideBeyond(const Station& iStation, std::optional<short> iBefore) const {
    if (!iBefore) return std::nullopt;
    const auto other = static_cast<short>(-*iBefore);
    if (IsCrossedOnce(iStation)) return other;
    const std::optional<bool> isCrossed = IsCrossedAtCorner(_Track, iStation, _Placed.GetArcsNear());
    if (!isCrossed) return std::nullopt;
    return *isCrossed ? other : *iBefore;
  }

  /// A station between two stretches outside, or along one edge, separates nothing and is dropped. Beyond a lone
  /// crossing the track is on the other side of the border than before it, and beyond a corner that it passes through
  /// on the side that the arcs there tell, which the border need not be asked.
  void ClassifyStretches() {
    Stations kept{stations[0]};
    std::optional<short> side;
    for (std::size_t i = 1; i < stations.size(); ++i) {
      const Station& from = stations[i - 1];
      const std::optional<short> across = FindSideBeyond(from, side);
      const Stretch stretch = Classify(from, stations[i], across);
      const bool isOff = stretch.position == kPositionInside || stretch.position == kPositionOutside;
      side = isOff ? std::optional<short>(stretch.position) : std::nullopt;
      const Stretch* last = stretches.empty() ? nullptr : &stretches[stretches.size() - 1];
      if (last && stretch.position != kPositionInside && stretch.position == last->position &&
          stretch.along == last->along) {
        kept[kept.size() - 1] = stations[i];
      } else {
        stretches.push_back(stretch);
        kept.push_back(stations[i]);
      }
    }
    stations = std::move(kept);
  }

  /// The middle of a stretch is asked for once when two stations may be one, and again when the stretch is classed.
  static constexpr std::size_t kKeptContacts = 4;
  /// Far more than the rounding of three distances, far less than what tells two stations apart.
  static constexpr double kChordRounding = 1e-9;

  const ZIMFaceBorder& _Border;
  const ZIMPCurve* _Track;
  ZIMCrvLimits _Limits;
  const ZIMTrackOnFace& _Placed;
  /// The track's stretch, which the closed forms of its meetings with the arcs share rather than each copy: the feet
  /// that it keeps are those it found, which any of them would find again.
  ZIMCurveSpan _Span;
  TrackPoints _Points;
  /// The track's place there and the place on the border, or none, under the bits of the track's value there.
  struct KeptContact {
    std::uint64_t value;
    ZIMSurParam place;
    std::optional<Contact> contact;
  };
  mutable ZIMInlineVector<KeptContact, kKeptContacts> _Contacts;
  ZIMInlineVector<Overlap, 2> _Overlaps;
  /// The arcs that the track meets at an angle somewhere.
  ZIMInlineVector<const Arc*, 4> _Crossed;
  bool _NotesCorners;
  mutable ReadCorners _ReadCorners;
};

/// The stations of a track against a border and the stretches between them.
struct Placing {
  Stations stations;
  Stretches stretches;
};

/// The placings of straight and circular tracks, and of the images of conics on planes, last worked out. The ribbons of
/// a packet that run round one loop lay the same lines on the same faces, each as a track of its own, and a fillet made
/// again on the same body lays the same circles and ellipses across the frozen faces that its ends meet, whose borders
/// are kept for good: a placing is a function of the border, of the p-curve's definition, surface, range and maximal
/// limits, of the track's stretch and of the places of its end vertices, and holds for another track of the same, bit
/// for bit, against the same border, as long as the surface is neither reshaped nor relinked. The border is held, so
/// that another one is never taken for it. Circles and images are kept under the borders of frozen faces only: a
/// modifiable face that one crosses is mostly cut by it and made anew. The placings against frozen faces are kept apart
/// from the others, which a packet lays by the dozen on faces that it then makes anew: a fillet made again finds those
/// on the faces of the input, which its packets have not pushed out. The faces that the later packets make anew are
/// alike to the bit from one fillet to the next, on planes: a placing of a line or a circle against a modifiable face
/// of a plane whose border is of p-lines and p-circles is kept by value instead, for a track of the same key against a
/// border of the same words (see `MakeValues`), on whatever face it is, as the circles that the relimitation lays
/// across an end face that an earlier packet cut are.
class KeptPlacings : public ZIMFactoryState {
 public:
  /// What a placing of a p-line, a p-circle or the image of a conic on a frozen plane reads besides the border and the
  /// surface, by the bits of each value, after the kind of the p-curve. A p-line's maximal limits follow from its
  /// definition and the surface's, which a relinking of the surface tells; a p-circle's are its turn. An image of a
  /// conic on a plane is read through the conic alone: its (u, v) are the plane's inversion of the conic's points,
  /// whatever the guide, and its points those of the conic where it is exact and the plane's at those (u, v) where it
  /// is not, which the conic's frame gives by its origin and its first two directions; its maximal limits are the
  /// conic's turn. Only the words that the kind fills are set, read and copied.
  struct Key {
    std::array<std::uint64_t, 24> words;
    std::size_t size = 0;

    bool operator==(const Key& iOther) const {
      return size == iOther.size && std::equal(words.data(), words.data() + size, iOther.words.data());
    }
  };

  /// Fills the key of a track whose placing may be kept, and tells whether it did.
  static bool MakeKey(const ZIMTrackOnFace& iTrack, const std::array<ZIMMathPoint, 2>& iEnds, bool iIsFaceFrozen,
                      Key& oKey) {
    const ZIMPCurve* pcurve = iTrack.pcurve;
    const int reference = pcurve->GetParamReference();
    if (iTrack.low.GetReference() != reference || iTrack.high.GetReference() != reference) return false;
    std::size_t next = 0;
    const auto put = [&](std::initializer_list<double> iValues) {
      for (const double value : iValues) oKey.words[next++] = std::bit_cast<std::uint64_t>(value);
    };
    if (const auto* line = ZIMCast<ZIMPLine>(pcurve)) {
      const ZIMCrvLimits& created = line->GetCreatedLimits();
      put({kLineKind, line->GetOrigin()[0], line->GetOrigin()[1], line->GetVelocity()[0], line->GetVelocity()[1],
           created.GetLowValue(), created.GetHighValue()});
    } else if (const auto* circle =
                   iIsFaceFrozen || MayBeToldByValue(pcurve->GetSurface()) ? ZIMCast<ZIMPCircle>(pcurve) : nullptr) {
      const ZIMCrvLimits turn = circle->GetMaxLimits();
      put({kCircleKind, circle->GetCenter()[0], circle->GetCenter()[1], circle->GetRadius(), circle->GetPhase(),
           circle->GetRate(), turn.GetLowValue(), turn.GetHighValue()});
    } else if (const ZIMConic* conic = iIsFaceFrozen ? GetConicOnPlane(pcurve) : nullptr) {
      const ZIMFrame& frame = conic->GetFrame();
      const ZIMCrvLimits turn = conic->GetMaxLimits();
      const bool isExact = static_cast<const ZIMPImage*>(pcurve)->IsExact();
      const bool isCircle = conic->IsATypeOf(kCircleType);
      put({isCircle ? (isExact ? kExactImageOfCircleKind : kImageOfCircleKind)
                    : (isExact ? kExactImageOfEllipseKind : kImageOfEllipseKind),
           frame.origin[0], frame.origin[1], frame.origin[2], frame.x[0], frame.x[1], frame.x[2], frame.y[0],
           frame.y[1], frame.y[2], conic->GetMajorRadius(), conic->GetMinorRadius(), turn.GetLowValue(),
           turn.GetHighValue()});
    } else {
      return false;
    }
    const ZIMCrvLimits range = pcurve->GetLimits();
    put({range.GetLowValue(), range.GetHighValue(), iTrack.low.GetValue(), iTrack.high.GetValue(), iEnds[0][0],
         iEnds[0][1], iEnds[0][2], iEnds[1][0], iEnds[1][1], iEnds[1][2]});
    oKey.size = next;
    return true;
  }

  /// The placing kept for a track of that key, its parameters referring to the track's p-curve, on a frozen face or a
  /// modifiable one.
  std::optional<Placing> Find(const ZIMTrackOnFace& iTrack, const Key& iKey, bool iIsFaceFrozen) const {
    const ZIMSurface* surface = iTrack.pcurve->GetSurface();
    const Ring& ring = iIsFaceFrozen ? _Frozen : _Modifiable;
    for (std::size_t index = 0; index < ring.entries.GetSize(); ++index) {
      if (ring.borders[index] != iTrack.border.get()) continue;
      const Entry& entry = ring.entries[index];
      if (entry.surface != surface || entry.key != iKey) continue;
      if (entry.surfaceTag != surface->GetTag() || ZIMShapeEdits::IsReshapedSince(surface, entry.moment) ||
          ZIMShapeEdits::IsRelinkedSince(surface, entry.moment) || !AreCornersUnmovedSince(iTrack, entry))
        return std::nullopt;
      Placing placing = entry.placing;
      for (Station& station : placing.stations) station.param = iTrack.pcurve->CreateParam(station.param.GetValue());
      return placing;
    }
    return std::nullopt;
  }

  /// Keeps a placing worked out now, when its lists lie inside them and all its parameters refer to the p-curve.
  /// iCorners are those whose places it read.
  void Keep(const ZIMTrackOnFace& iTrack, const Key& iKey, const Placing& iPlacing, const ReadCorners& iCorners,
            bool iIsFaceFrozen) {
    const ZIMPCurve* pcurve = iTrack.pcurve;
    const int reference = pcurve->GetParamReference();
    if (!iPlacing.stations.IsInline() || !iPlacing.stretches.IsInline()) return;
    if (!std::ranges::all_of(iPlacing.stations,
                             [&](const Station& station) { return station.param.GetReference() == reference; }))
      return;
    Ring& ring = iIsFaceFrozen ? _Frozen : _Modifiable;
    const std::size_t place = ring.entries.TakePlace();
    ring.borders[place] = iTrack.border.get();
    Entry& entry = ring.entries[place];
    entry.border = iTrack.border;
    entry.surface = pcurve->GetSurface();
    entry.surfaceTag = entry.surface->GetTag();
    entry.moment = ZIMShapeEdits::Now(pcurve);
    entry.key.size = iKey.size;
    std::copy_n(iKey.words.begin(), iKey.size, entry.key.words.begin());
    entry.placing = iPlacing;
    entry.corners = iCorners;
    entry.edgesNear.clear();
    for (const Arc* arc : iTrack.GetArcsNear()) entry.edgesNear.push_back(arc->edge);
  }

  /// What the search and the keeping of one placing by value share: the track, the arcs of its border, whether the
  /// words of what the placing reads (see `MakeValues`) were made, and the hash of the track's key, once they were
  /// asked for.
  struct Alike {
    const ZIMTrackOnFace& track;
    ZIMFaceBorder::ArcList arcs = {};
    std::optional<bool> isTold = std::nullopt;
    /// Whether its arcs may be told by value, once they are listed.
    std::optional<bool> areArcsAlike = std::nullopt;
    std::optional<std::uint64_t> keyHash = std::nullopt;
  };

  /// Whether a placing of a p-line or a p-circle on a surface told by value (see `MayBeToldByValue`) may be told by
  /// value itself: its border is of p-lines and p-circles.
  static bool MayBeAlike(const ZIMFaceBorder::ArcList& iArcs) {
    return std::ranges::all_of(iArcs, [](const ZIMFaceBorder::Arc* iArc) {
      return iArc->pcurve->IsATypeOf(kPLineType) || iArc->pcurve->IsATypeOf(kPCircleType);
    });
  }

  /// Whether a surface is told by value: a plane, a surface of revolution, or a fillet surface on one, whose answers
  /// are all those of the surface of revolution but for its kind and radius.
  static bool MayBeToldByValue(const ZIMSurface* iSurface) {
    if (iSurface->IsATypeOf(kPlaneType)) return true;
    const ZIMRevolvedSurface* revolved = ZIMRevolvedSurface::From(iSurface);
    return revolved && revolved == iSurface->GetBasicSurface() &&
           (revolved == iSurface || iSurface->IsATypeOf(kFilletSurfaceType));
  }

  /// The placing kept for a track of that key against a border alike by value to the track's, its vertices at the
  /// corners that the placing read standing where they stood then, to the bit: the same placing, its contacts and
  /// stretches on the arcs of the track's border that stand where theirs stood in the former one, and its parameters
  /// referring to the track's p-curve and to those arcs' p-curves.
  [[gnu::noinline]] std::optional<Placing> FindAlike(Alike& ioAlike, const Key& iKey) {
    const std::uint64_t hash = HashOf(ioAlike, iKey);
    // A fillet made again asks its placings in the order in which they were kept: the search begins after the entry
    // found last. Two entries that both serve a track hold the same placing, as both read the same of the same.
    const std::size_t size = _Alike.GetSize();
    const std::size_t start = _AfterFound < size ? _AfterFound : 0;
    for (std::size_t step = 0; step < size; ++step) {
      const std::size_t index = start + step < size ? start + step : start + step - size;
      if (_AlikeHashes[index] != hash) continue;
      const AlikeEntry& entry = _Alike[index];
      if (entry.key != iKey) continue;
      if (!AreArcsAlike(ioAlike)) return std::nullopt;
      // The words are compared as they are read, and none are written: a placing found needs no words of its own.
      if (!HasValues(ioAlike.track, ioAlike.arcs, index) || !AreCornersInPlace(ioAlike.arcs, entry.corners)) continue;
      Placing placing = entry.placing;
      for (std::size_t i = 0; i < placing.stations.size(); ++i) {
        Station& station = placing.stations[i];
        station.param = ioAlike.track.pcurve->CreateParam(station.param.GetValue());
        if (!station.contact) continue;
        const Arc* arc = ioAlike.arcs[static_cast<std::size_t>(entry.stationArcs[i])];
        station.contact->arc = arc;
        station.contact->param = arc->pcurve->CreateParam(station.contact->param.GetValue());
      }
      for (std::size_t i = 0; i < placing.stretches.size(); ++i) {
        const short along = entry.stretchArcs[i];
        placing.stretches[i].along = along < 0 ? nullptr : ioAlike.arcs[static_cast<std::size_t>(along)];
      }
      _AfterFound = index + 1;
      return placing;
    }
    return std::nullopt;
  }

  /// Keeps a placing worked out now by value, when its lists lie inside them and its stations' parameters refer to the
  /// track's p-curve; iCorners are those whose places it read. False, with nothing kept, where the border is not told
  /// by value after all, and where no placing of that key was asked before: a fillet made once, which finds nothing
  /// alike again, makes no words.
  [[gnu::noinline]] bool KeepAlike(Alike& ioAlike, const Key& iKey, const Placing& iPlacing,
                                   const ReadCorners& iCorners) {
    if (!IsSeenAgain(HashOf(ioAlike, iKey)) || !AreValuesMade(ioAlike)) return false;
    const int reference = ioAlike.track.pcurve->GetParamReference();
    if (!iPlacing.stations.IsInline() || !iPlacing.stretches.IsInline()) return true;
    if (!std::ranges::all_of(iPlacing.stations,
                             [&](const Station& station) { return station.param.GetReference() == reference; }))
      return true;
    const ZIMFaceBorder::ArcList& arcs = ioAlike.arcs;
    const auto placeOf = [&arcs](const Arc* iArc) {
      return iArc ? static_cast<short>(std::ranges::find(arcs, iArc) - arcs.begin()) : short{-1};
    };
    const auto isOnBorder = [&](const Arc* iArc) { return !iArc || std::ranges::find(arcs, iArc) != arcs.end(); };
    if (!std::ranges::all_of(
            iPlacing.stations,
            [&](const Station& iStation) { return !iStation.contact || isOnBorder(iStation.contact->arc); }) ||
        !std::ranges::all_of(iPlacing.stretches, [&](const Stretch& iStretch) { return isOnBorder(iStretch.along); }))
      return true;
    ZIMInlineVector<AlikeCorner, 4> corners;
    for (const ReadCorner& corner : iCorners) {
      const auto found = std::ranges::find(arcs, corner.edge, &Arc::edge);
      if (found == arcs.end()) return true;
      corners.push_back({static_cast<short>(found - arcs.begin()), corner.bound, corner.place});
    }
    const std::size_t place = _Alike.TakePlace();
    AlikeEntry& entry = _Alike[place];
    _AlikeHashes[place] = HashOf(ioAlike, iKey);
    entry.serial = ++_NbKeptAlike;
    entry.key.size = iKey.size;
    std::copy_n(iKey.words.begin(), iKey.size, entry.key.words.begin());
    // The words go to the entry, whose former room takes the next ones.
    std::swap(entry.values, _Values);
    if (_BorderWords.size != 0) NoteBorderWords(ioAlike.track, ioAlike.track.pcurve->GetSurface(), place, _BorderWords);
    ioAlike.isTold.reset();
    entry.placing = iPlacing;
    entry.stationArcs.clear();
    for (Station& station : entry.placing.stations) {
      entry.stationArcs.push_back(station.contact ? placeOf(station.contact->arc) : -1);
      if (station.contact) station.contact->arc = nullptr;
    }
    entry.stretchArcs.clear();
    for (Stretch& stretch : entry.placing.stretches) {
      entry.stretchArcs.push_back(placeOf(stretch.along));
      stretch.along = nullptr;
    }
    entry.corners = corners;
    return true;
  }

  void OnCollect(const ZIMGeoFactory&) override {
    for (Ring* ring : {&_Frozen, &_Modifiable}) {
      ring->borders = {};
      ring->entries.Clear();
    }
    _Alike.Clear();
    _Seen = {};
    _KeptBorderWords.Clear();
  }

 private:
  /// The kinds of p-curves, which lead their keys.
  static constexpr double kLineKind = 1;
  static constexpr double kCircleKind = 2;
  static constexpr double kImageOfCircleKind = 3;
  static constexpr double kExactImageOfCircleKind = 4;
  static constexpr double kImageOfEllipseKind = 5;
  static constexpr double kExactImageOfEllipseKind = 6;

  /// The conic of which the p-curve is the image, on a plane.
  static const ZIMConic* GetConicOnPlane(const ZIMPCurve* iCurve) {
    const auto* image = ZIMCast<ZIMPImage>(iCurve);
    if (!image || !image->GetSurface()->IsATypeOf(kPlaneType)) return nullptr;
    return ZIMCast<ZIMConic>(image->GetSpaceCurve());
  }

  struct Entry {
    std::shared_ptr<const ZIMFaceBorder> border;
    const ZIMSurface* surface = nullptr;
    int surfaceTag = 0;
    ZIMShapeMoment moment;
    Key key{};
    Placing placing;
    ReadCorners corners;
    /// The edges of the arcs near the track: those of a track of the same key, whose box is the same.
    ZIMInlineVector<const ZIMEdge*, 4> edgesNear;
  };

  /// The border keeps no places of vertices, which move in place without its edges changing, but a placing reads those
  /// of the corners that the track comes near: whether the edges of the arcs near the track keep their links, and
  /// their vertices their points and curves, or else the corners that the placing read their places to the bit. A
  /// vertex far from the track may gain points, as the end of a fillet that starts there does, which spreads it but
  /// changes nothing that the placing read.
  static bool AreCornersUnmovedSince(const ZIMTrackOnFace& iTrack, const Entry& iEntry) {
    const ZIMShapeMoment& moment = iEntry.moment;
    if (!ZIMShapeEdits::IsAnyChangedSince(iTrack.pcurve, moment)) return true;
    const auto areLinksUnchanged = [&](bool iWithVertices) {
      return std::ranges::all_of(
          iEntry.edgesNear, [&](const ZIMEdge* iEdge) { return iEdge->AreLinksUnchangedSince(moment, iWithVertices); });
    };
    // Vertices that keep their points and curves keep their places.
    if (areLinksUnchanged(true)) return true;
    if (!areLinksUnchanged(false)) return false;
    return std::ranges::all_of(iEntry.corners, [&](const ReadCorner& iCorner) {
      const ZIMVertex* vertex = iCorner.edge->GetVertex(iCorner.bound);
      try {
        return vertex && IsSamePlace(vertex->GetMathPoint(), iCorner.place);
      } catch (const ZIMError&) {
        return false;
      }
    });
  }

  /// The bits of the values, in their order.
  template <std::size_t N>
  static std::array<std::uint64_t, N> BitsOf(const std::array<double, N>& iValues) {
    std::array<std::uint64_t, N> bits;
    for (std::size_t i = 0; i < N; ++i) bits[i] = std::bit_cast<std::uint64_t>(iValues[i]);
    return bits;
  }

  /// Hands iPut, part by part, the bits of all that a surface told by value works out its answers from: its kind, and a
  /// plane's frame and current limits, or the definition of the surface of revolution
  /// (`ZIMRevolvedSurface::GetDefinitionBits`), with a fillet surface's radius. False once iPut answers false.
  template <class Put>
  static bool PutSurfaceValues(const ZIMSurface* iSurface, Put& iPut) {
    const std::array<std::uint64_t, 1> kind{static_cast<std::uint64_t>(iSurface->GetGeometricType())};
    if (!iPut(std::span<const std::uint64_t>(kind))) return false;
    if (const auto* plane = ZIMCast<ZIMPlane>(iSurface)) {
      const ZIMFrame& frame = plane->GetFrame();
      const ZIMSurLimits limits = plane->GetLimits();
      return iPut(std::span<const std::uint64_t>(
          BitsOf<16>({frame.origin[0], frame.origin[1], frame.origin[2], frame.x[0], frame.x[1], frame.x[2], frame.y[0],
                      frame.y[1], frame.y[2], frame.z[0], frame.z[1], frame.z[2], limits.GetLowU(), limits.GetLowV(),
                      limits.GetHighU(), limits.GetHighV()})));
    }
    if (const auto* fillet = ZIMCast<ZIMFilletSurface>(iSurface)) {
      const bool isConstant = fillet->IsConstantRadius();
      const std::array<std::uint64_t, 2> radius{isConstant ? 1u : 0u,
                                                std::bit_cast<std::uint64_t>(isConstant ? fillet->GetRadius() : 0)};
      if (!iPut(std::span<const std::uint64_t>(radius))) return false;
    }
    const ZIMRevolvedSurface::DefinitionBits bits = ZIMRevolvedSurface::From(iSurface)->GetDefinitionBits();
    return iPut(std::span<const std::uint64_t>(bits));
  }

  /// Hands iPut, arc by arc, the definitions and limits of the arcs' p-lines and p-circles; false once it answers
  /// false.
  template <class Put>
  static bool PutCurveValues(const ZIMFaceBorder::ArcList& iArcs, Put& iPut) {
    return std::ranges::all_of(iArcs, [&iPut](const ZIMFaceBorder::Arc* iArc) {
      const ZIMCrvLimits range = iArc->pcurve->GetLimits();
      if (const auto* line = ZIMCast<ZIMPLine>(iArc->pcurve)) {
        const ZIMCrvLimits& created = line->GetCreatedLimits();
        return iPut(std::span<const std::uint64_t>(BitsOf<9>(
            {kLineKind, line->GetOrigin()[0], line->GetOrigin()[1], line->GetVelocity()[0], line->GetVelocity()[1],
             created.GetLowValue(), created.GetHighValue(), range.GetLowValue(), range.GetHighValue()})));
      }
      const auto* circle = static_cast<const ZIMPCircle*>(iArc->pcurve);
      const ZIMCrvLimits turn = circle->GetMaxLimits();
      return iPut(std::span<const std::uint64_t>(BitsOf<10>(
          {kCircleKind, circle->GetCenter()[0], circle->GetCenter()[1], circle->GetRadius(), circle->GetPhase(),
           circle->GetRate(), turn.GetLowValue(), turn.GetHighValue(), range.GetLowValue(), range.GetHighValue()})));
    });
  }

  /// A stretch of words.
  struct WordsPlace {
    std::size_t from = 0;
    std::size_t size = 0;
  };

  /// What a placing of a p-line or a p-circle on a surface told by value reads besides the key, by value, in words: the
  /// surface's (`PutSurfaceValues`), the border's (`ZIMFaceBorder::AppendValues`), and the definitions and limits of
  /// its arcs' p-lines and p-circles, which iArcs lists (`PutCurveValues`). False where the border is not on the
  /// track's surface or is too long to be told by value. The border's words are copied from an entry that holds them
  /// (`FindBorderWords`), and where they are made, their place among the words is noted in `_BorderWords`.
  bool MakeValues(const ZIMTrackOnFace& iTrack, const ZIMFaceBorder::ArcList& iArcs,
                  std::vector<std::uint64_t>& oWords) {
    // Room for all the words at once, as a rule: the border's are 25 an arc and a few, the curves' 10 an arc.
    oWords.clear();
    oWords.reserve(40 + 40 * iArcs.size());
    const ZIMSurface* surface = iTrack.pcurve->GetSurface();
    auto push = [&oWords](std::span<const std::uint64_t> iPart) {
      oWords.insert(oWords.end(), iPart.begin(), iPart.end());
      return true;
    };
    PutSurfaceValues(surface, push);
    _BorderWords = {oWords.size(), 0};
    if (const std::optional<std::span<const std::uint64_t>> kept = FindBorderWords(iTrack, surface)) {
      push(*kept);
    } else if (!iTrack.border->AppendValues(surface, oWords)) {
      return false;
    } else {
      _BorderWords.size = oWords.size() - _BorderWords.from;
    }
    PutCurveValues(iArcs, push);
    return true;
  }

  /// Whether the words of what the placing reads (see `MakeValues`) are those of the entry kept by value at that
  /// place, told word by word as they are read, up to the first that differs.
  bool HasValues(const ZIMTrackOnFace& iTrack, const ZIMFaceBorder::ArcList& iArcs, std::size_t iEntry) {
    const std::vector<std::uint64_t>& words = _Alike[iEntry].values;
    const ZIMSurface* surface = iTrack.pcurve->GetSurface();
    std::size_t next = 0;
    auto match = [&](std::span<const std::uint64_t> iPart) { return ZIMMatchWords(words, next, iPart); };
    return PutSurfaceValues(surface, match) && HasBorderValues(iTrack, surface, iEntry, next) &&
           PutCurveValues(iArcs, match) && next == words.size();
  }

  /// Whether the words of the entry at that place, from ioNext on, begin with the border's words
  /// (`ZIMFaceBorder::HasValues`), ioNext then moved past them; read from an entry that holds them when one does
  /// (`FindBorderWords`).
  bool HasBorderValues(const ZIMTrackOnFace& iTrack, const ZIMSurface* iSurface, std::size_t iEntry,
                       std::size_t& ioNext) {
    const std::vector<std::uint64_t>& words = _Alike[iEntry].values;
    if (const std::optional<std::span<const std::uint64_t>> kept = FindBorderWords(iTrack, iSurface))
      return ZIMMatchWords(words, ioNext, *kept);
    const std::size_t from = ioNext;
    if (!iTrack.border->HasValues(iSurface, words, ioNext)) return false;
    NoteBorderWords(iTrack, iSurface, iEntry, {from, ioNext - from});
    return true;
  }

  /// The border's words on that surface (`ZIMFaceBorder::AppendValues`), as an entry still kept holds them, or nothing.
  /// The placings of a fillet made again against one border are kept each with its own copy of the same words, and
  /// the border, which `ZIMFaceBorder::Of` gives again only while its face, its edges' bounds and its p-curves' links
  /// stand as they were, would give the same words again.
  std::optional<std::span<const std::uint64_t>> FindBorderWords(const ZIMTrackOnFace& iTrack,
                                                                const ZIMSurface* iSurface) const {
    for (const KeptBorderWords& kept : _KeptBorderWords) {
      if (kept.border != iTrack.border || kept.surface != iSurface) continue;
      const AlikeEntry& entry = _Alike[kept.entry];
      if (entry.serial != kept.serial) continue;
      return std::span<const std::uint64_t>(entry.values).subspan(kept.place.from, kept.place.size);
    }
    return std::nullopt;
  }

  /// Notes that the words of the entry at that place hold the border's words there.
  void NoteBorderWords(const ZIMTrackOnFace& iTrack, const ZIMSurface* iSurface, std::size_t iEntry,
                       const WordsPlace& iPlace) {
    _KeptBorderWords[_KeptBorderWords.TakePlace()] = {iTrack.border, iSurface, iEntry, _Alike[iEntry].serial, iPlace};
  }

  /// Whether a placing of a key of that hash was asked before, as far as the table of the hashes asked holds them, each
  /// in one of two slots; it is noted when it was not.
  bool IsSeenAgain(std::uint64_t iHash) {
    if (_Seen.empty()) _Seen.resize(kSeenSlots);
    std::uint64_t& first = _Seen[iHash % kSeenSlots];
    std::uint64_t& second = _Seen[(iHash >> 32) % kSeenSlots];
    if (first == iHash || second == iHash) return true;
    (first != 0 && second == 0 ? second : first) = iHash;
    return false;
  }

  /// Whether the border may be told by value, as far as its arcs tell (`MayBeAlike`), which are listed at the first
  /// ask.
  static bool AreArcsAlike(Alike& ioAlike) {
    if (!ioAlike.areArcsAlike) {
      ioAlike.arcs = ioAlike.track.border->GetArcs();
      ioAlike.areArcsAlike = MayBeAlike(ioAlike.arcs);
    }
    return *ioAlike.areArcsAlike;
  }

  /// Whether the words of what the placing reads are made, which they are at the first ask, in `_Values`, with the arcs
  /// of the border listed.
  bool AreValuesMade(Alike& ioAlike) {
    if (!ioAlike.isTold) ioAlike.isTold = AreArcsAlike(ioAlike) && MakeValues(ioAlike.track, ioAlike.arcs, _Values);
    return *ioAlike.isTold;
  }

  /// A corner whose place a placing read, by the place of its arc in the border's list of arcs.
  struct AlikeCorner {
    short arc;
    short bound;
    ZIMMathPoint place;
  };

  /// Whether the vertices at those corners of the arcs stand where they stood, to the bit.
  static bool AreCornersInPlace(const ZIMFaceBorder::ArcList& iArcs, const ZIMInlineVector<AlikeCorner, 4>& iCorners) {
    return std::ranges::all_of(iCorners, [&](const AlikeCorner& iCorner) {
      const ZIMVertex* vertex = iArcs[static_cast<std::size_t>(iCorner.arc)]->edge->GetVertex(iCorner.bound);
      if (!vertex) return false;
      try {
        return IsSamePlace(vertex->GetMathPoint(), iCorner.place);
      } catch (const ZIMError&) {
        return false;
      }
    });
  }

  /// A hash of all the key's words, whose every bit hangs on every bit of each, as a slot of the table of hashes needs:
  /// the words of round values share their low bits.
  static std::uint64_t HashOf(const Key& iKey) {
    std::uint64_t hash = iKey.size;
    for (std::size_t i = 0; i < iKey.size; ++i) hash = (hash ^ iKey.words[i]) * 0x100000001b3u;
    hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdu;
    hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53u;
    return hash ^ (hash >> 33);
  }
  /// That of the track's key, iKey, worked out at the first ask: the search and the keeping of its placing share it.
  static std::uint64_t HashOf(Alike& ioAlike, const Key& iKey) {
    if (!ioAlike.keyHash) ioAlike.keyHash = HashOf(iKey);
    return *ioAlike.keyHash;
  }

  /// A placing against a modifiable face, kept by value: what it read of the track and of the border, and its
  /// contacts and stretches by the places of their arcs in the border's list of arcs (-1 for none), their own arcs
  /// left null. It holds no object, and no edit makes it stale: it serves only a track of its key against a border of
  /// its words whose vertices stand at its corners, which read of the border now all that the placing read of its own.
  /// The collection drops them all.
  struct AlikeEntry {
    Key key{};
    std::vector<std::uint64_t> values;
    /// Its number among the entries kept (`_NbKeptAlike`).
    std::uint64_t serial = 0;
    Placing placing;
    ZIMInlineVector<short, kFewStations> stationArcs;
    ZIMInlineVector<short, kFewStations> stretchArcs;
    ZIMInlineVector<AlikeCorner, 4> corners;
  };
  /// Enough for the placings of the packets of a fillet round a box, whose faces the fillet made again on the same
  /// body makes anew, alike.
  static constexpr std::size_t kAlikeCapacity = 64;
  ZIMRecentList<AlikeEntry, kAlikeCapacity> _Alike;
  std::array<std::uint64_t, kAlikeCapacity> _AlikeHashes{};
  /// The place after that of the entry found last, where the next search begins.
  std::size_t _AfterFound = 0;
  /// The words that `MakeValues` made last, of the placing asked now.
  std::vector<std::uint64_t> _Values;
  /// The hashes of the keys of the placings asked, each in one of the two slots of its halves' remainders, where a
  /// later one may replace it; its room is made at the first ask. A hash that is naught by chance makes one placing
  /// more kept.
  static constexpr std::size_t kSeenSlots = 8 * kAlikeCapacity;
  std::vector<std::uint64_t> _Seen;
  /// How many placings were kept by value, which numbers each entry.
  std::uint64_t _NbKeptAlike = 0;
  /// Where, in the words that `MakeValues` made last, the border's words lie, when it made them rather than copied
  /// them.
  WordsPlace _BorderWords;
  /// A border's words on that surface, as the entry at that place holds them while it keeps its number (see
  /// `FindBorderWords`). The border is held, so that no other border takes its place in memory while it is kept here.
  struct KeptBorderWords {
    std::shared_ptr<const ZIMFaceBorder> border;
    const ZIMSurface* surface = nullptr;
    std::size_t entry = 0;
    std::uint64_t serial = 0;
    WordsPlace place;
  };
  /// As many as the borders kept for modifiable faces (`ZIMFaceBorder::Of`).
  static constexpr std::size_t kKeptBorderWordsCapacity = 16;
  ZIMRecentList<KeptBorderWords, kKeptBorderWordsCapacity> _KeptBorderWords;

  /// Enough for the tracks of one ribbon round a loop of four edges.
  static constexpr std::size_t kCapacity = 16;
  struct Ring {
    /// The borders of the entries, side by side, which a search reads first.
    std::array<const ZIMFaceBorder*, kCapacity> borders{};
    ZIMRecentList<Entry, kCapacity> entries;
  };
  Ring _Frozen, _Modifiable;
};

/// The placing of the track on the face, taken from one kept for a p-curve of the same definition, or worked out.
Placing PlaceTrack(const ZIMTrackOnFace& iTrack, const std::array<ZIMMathPoint, 2>& iEnds, const ZIMFace* iFace) {
  const bool isFaceFrozen = !iFace->IsModifiable();
  KeptPlacings::Key key;
  if (!KeptPlacings::MakeKey(iTrack, iEnds, isFaceFrozen, key)) {
    TrackClassifier classifier(iTrack, iEnds);
    return {std::move(classifier.stations), std::move(classifier.stretches)};
  }
  KeptPlacings& kept = iTrack.pcurve->GetFactory()->GetState<KeptPlacings>();
  // A circle mostly cuts the modifiable face that it crosses, which is then made anew: its placing is kept by value
  // alone, for a fillet made again.
  const bool isKeptUnderBorder = isFaceFrozen || iTrack.pcurve->IsATypeOf(kPLineType);
  if (isKeptUnderBorder)
    if (std::optional<Placing> placing = kept.Find(iTrack, key, isFaceFrozen)) return std::move(*placing);
  // A fillet made again on the same body makes the faces of its later packets anew, alike to the bit.
  std::optional<KeptPlacings::Alike> alike;
  if (!isFaceFrozen && KeptPlacings::MayBeToldByValue(iTrack.pcurve->GetSurface())) alike.emplace(iTrack);
  if (alike) {
    if (std::optional<Placing> placing = kept.FindAlike(*alike, key)) return std::move(*placing);
  }
  TrackClassifier classifier(iTrack, iEnds, true);
  Placing placing{std::move(classifier.stations), std::move(classifier.stretches)};
  const bool isKeptByValue = alike && kept.KeepAlike(*alike, key, placing, classifier.GetReadCorners());
  if (!isKeptByValue && isKeptUnderBorder) kept.Keep(iTrack, key, placing, classifier.GetReadCorners(), isFaceFrozen);
  return placing;
}

/// Drops the edge's records in the face and along its border, but for the one on that host.
void UnsetPlacements(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMCell* iKeptHost) {
  const std::span<ZIMCutting* const> records = iEdge->GetGuestCuttings();
  for (ZIMCutting* record : ZIMInlineVector<ZIMCutting*, 8>(records.begin(), records.end())) {
    const ZIMCell* host = record->GetHost();
    if (record->GetContext() == iFace && host != iKeptHost && (host == iFace || host->IsOnBoundaryOf(iFace))) {
      ZIMTopCutting::Unset(record);
    }
  }
}

void RecordPiece(ZIMEdge* ioPiece, ZIMFace* iFace, ZIMPCurve* iPCurve, const Stretch& iStretch) {
  if (iStretch.position == kPositionOutside) return UnsetPlacements(ioPiece, iFace, nullptr);
  ZIMCuttingData data{ioPiece, iFace, iFace, kSideUnknown, iPCurve};
  if (const Arc* arc = iStretch.along) {
    data.host = arc->edge;
    data.side = arc->side;
    data.direction = FindDirectionAlong(ioPiece, arc->edge);
    MergeCurveWithHost(ioPiece, arc->edge, data.direction);
  }
  UnsetPlacements(ioPiece, iFace, data.host);
  ZIMTopCutting::Set(data);
}

void RecordContact(ZIMVertex* ioVertex, ZIMFace* iFace, const Contact& iContact) {
  ZIMVertex* corner = iContact.GetVertex();
  if (!corner) {
    ZIMEdge* edge = iContact.arc->edge;
    ZIMPointOnEdgeCurve* point = EnsurePointOnCurve(ioVertex, edge->GetCurve(), iContact.GetParamOnEdge());
    ZIMTopCutting::Set({ioVertex, edge, iFace, iContact.arc->side, point});
    return;
  }
  if (corner == ioVertex) return;
  for (const ZIMEdge* edge : corner->GetAllEdges()) {
    if (!edge->GetUseOnFace(iFace)) continue;
    const short end = edge == iContact.arc->edge ? iContact.end : corner->GetSideOnEdge(edge);
    if (const std::optional<ZIMCrvParam> param = edge->GetParam(end))
      EnsurePointOnCurve(ioVertex, edge->GetCurve(), *param);
  }
  ZIMTopCutting::Set({ioVertex, corner, iFace});
}

/// The placing of the edge's track, its stations and stretches in the edge's direction.
Placing PlaceAlongEdge(const ZIMEdge* iEdge, const ZIMTrackOnFace& iTrack, const ZIMFace* iFace) {
  std::array<ZIMMathPoint, 2> ends{iEdge->GetStartVertex()->GetMathPoint(), iEdge->GetEndVertex()->GetMathPoint()};
  if (iTrack.orientation < 0) std::swap(ends[0], ends[1]);
  Placing placing = PlaceTrack(iTrack, ends, iFace);
  if (iTrack.orientation < 0) {
    std::ranges::reverse(placing.stations);
    std::ranges::reverse(placing.stretches);
  }
  return placing;
}

/// The pieces of the edge between its stations, in its direction: the edge itself when the placing has one stretch.
/// A new vertex stands at each station between two stretches; the edge's records in the face go before it is split.
ZIMEdgePieces CutAtStations(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, const ZIMFace* iFace,
                            const ZIMPCurve* iPCurve, const Placing& iPlacing) {
  if (iPlacing.stretches.size() <= 1) return {iEdge};
  ZIMBody* body = ioOperator.GetBodyFor(iEdge);
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  ZIMInlineVector<ZIMEdgeCut, kFewStations> cuts;
  for (std::size_t i = 1; i < iPlacing.stretches.size(); ++i) {
    const ZIMCrvParam param = curve->GetEquivalentParam(iPlacing.stations[i].param, iPCurve, curve);
    // The new vertex's one point, on the edge's curve, is the point of its cut.
    ZIMVertex* vertex = body->CreateVertex();
    cuts.push_back({vertex, EnsurePointOnCurve(vertex, curve, param)});
  }
  UnsetPlacements(iEdge, iFace, nullptr);
  ZIMEdgePieces pieces = SplitEdgeAtCuts(body, iEdge, cuts);
  ioOperator.ReportImages(iEdge, pieces);
  return pieces;
}

/// Records each piece in the face as its stretch lies, and gives its side.
void RecordPieces(const ZIMEdgePieces& iPieces, ZIMFace* iFace, ZIMPCurve* iPCurve, const Stretches& iStretches,
                  ZIMPieceSides* oSides) {
  if (oSides) oSides->reserve(iPieces.size());
  for (std::size_t i = 0; i < iPieces.size(); ++i) {
    RecordPiece(iPieces[i], iFace, iPCurve, iStretches[i]);
    if (oSides) oSides->push_back(iStretches[i].position);
  }
}

/// Records the vertex at each station that is on the border where it touches it.
void RecordStations(ZIMTopologicalOperator& ioOperator, const ZIMEdgePieces& iPieces, ZIMFace* iFace,
                    const Stations& iStations) {
  for (std::size_t i = 0; i < iStations.size(); ++i) {
    if (!iStations[i].contact) continue;
    ZIMVertex* vertex = i == 0 ? iPieces.front()->GetStartVertex() : iPieces[i - 1]->GetEndVertex();
    RecordContact(vertex, iFace, *iStations[i].contact);
    ioOperator.EliminateCuttingRedondancies(vertex);
  }
}

/// How far a vertex is from the border cell on which it is recorded, and the gap that this cell has itself.
struct Offset {
  double distance;
  double gap;
};

Offset MeasureOffset(const ZIMMathPoint& iPoint, const ZIMCutting* iRecord) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iRecord->GetHost())) {
    return {NearestOnCurve(iPoint, edge->GetCurve(), edge->GetLimits()).distance, edge->GetTolerance()};
  }
  const auto* vertex = static_cast<const ZIMVertex*>(iRecord->GetHost());
  return {iPoint.DistanceTo(vertex->GetMathPoint()), vertex->GetBoundingBox().GetDiagonal()};
}

bool IsOnFace(const ZIMMathPoint& iPoint, const ZIMFace* iFace, double iResolution) {
  if (!iFace->GetBoundingBox().IsContaining(iPoint, iResolution)) return false;
  const auto border = ZIMFaceBorder::Of(iFace);
  return std::ranges::any_of(
      LocateOnSurface(iPoint, iFace->GetSurface(), *iFace->GetLimits(), iResolution),
      [&](const ZIMSurfaceFoot& foot) { return border->FindContact(foot.param) || border->Encloses(foot.param); });
}

/// How often the segment crosses the faces; nothing when it grazes one or meets a border.
std::optional<int> CountCrossings(const ZIMLine* iRay, const ZIMListPtrZIMFace& iFaces, double iResolution) {
  const ZIMMathBox rayBox = iRay->GetBox(iRay->GetLimits());
  int count = 0;
  for (const ZIMFace* face : iFaces) {
    if (!face->GetBoundingBox().IsIntersecting(rayBox, iResolution)) continue;
    const ZIMCurveSurfaceContacts contacts =
        IntersectCurveSurface(iRay, iRay->GetLimits(), face->GetSurface(), *face->GetLimits(), iResolution);
    if (!contacts.overlaps.empty()) return std::nullopt;
    if (contacts.points.empty()) continue;
    const auto border = ZIMFaceBorder::Of(face);
    for (const ZIMCurveSurfaceContact& contact : contacts.points) {
      if (border->FindContact(contact.surfaceParam)) return std::nullopt;
      if (!border->Encloses(contact.surfaceParam)) continue;
      if (contact.tangent) return std::nullopt;
      ++count;
    }
  }
  return count;
}

/// Directions that are spread over the sphere, and unlikely to be those of a model.
ZIMMathVector GetRayDirection(int iIndex, int iCount) {
  constexpr double kGoldenAngle = 2.399963229728653;
  const double z = 1 - (2 * iIndex + 1.0) / iCount;
  const double radius = std::sqrt(1 - z * z);
  const double angle = kGoldenAngle * (iIndex + 1);
  return {radius * std::cos(angle), radius * std::sin(angle), z};
}

}  // namespace

std::optional<ZIMTrackOnFace> ZIMTrackOnFace::Of(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  ZIMTrackOnFace track;
  track.pcurve = iEdge ? iEdge->GetPCurve(iFace, kSideUnknown, &track.orientation, &track.low, &track.high) : nullptr;
  if (!track.pcurve) return std::nullopt;
  track.border = ZIMFaceBorder::Of(iFace);
  return track;
}

const ZIMMathBox& ZIMTrackOnFace::GetBox() const {
  if (!_Box) _Box = pcurve->GetBox(ZIMCrvLimits(low, high));
  return *_Box;
}

const ZIMFaceBorder::ArcsNear& ZIMTrackOnFace::GetArcsNear() const {
  if (!_ArcsNear) _ArcsNear = border->GetArcsNear(GetBox());
  return *_ArcsNear;
}

bool ZIMTrackOnFace::IsInside() const {
  return GetArcsNear().empty() && border->Encloses(pcurve->EvalSurParam(ZIMCrvParam(0.5, low, high)));
}

ZIMEdgePieces ZIMTopologicalOperator::SplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPieceSides* oSides, ZIMLoop*) {
  if (oSides) oSides->clear();
  if (!iEdge || !iFace) return {};
  if (!iEdge->GetStartVertex() || !iEdge->GetEndVertex()) ThrowBadTopology();
  const std::optional<ZIMTrackOnFace> track = ZIMTrackOnFace::Of(iEdge, iFace);
  if (!track) ThrowBadTopology();
  return SplitEdgeOnFace(*this, iEdge, iFace, *track, oSides);
}

ZIMEdgePieces SplitEdgeOnFace(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, ZIMFace* iFace,
                              const ZIMTrackOnFace& iTrack, ZIMPieceSides* oSides) {
  if (oSides) oSides->clear();
  if (!iEdge->GetStartVertex() || !iEdge->GetEndVertex()) ThrowBadTopology();
  const Placing placing = PlaceAlongEdge(iEdge, iTrack, iFace);
  ZIMEdgePieces pieces = CutAtStations(ioOperator, iEdge, iFace, iTrack.pcurve, placing);
  RecordPieces(pieces, iFace, iTrack.pcurve, placing.stretches, oSides);
  RecordStations(ioOperator, pieces, iFace, placing.stations);
  return pieces;
}

bool IsEdgeInsideFace(const ZIMSoftwareConfiguration*, const ZIMTopologicalOperator*, const ZIMEdge* iEdge,
                      const ZIMFace* iFace, std::optional<ZIMTrackOnFace>* oTrack) {
  std::optional<ZIMTrackOnFace> track = ZIMTrackOnFace::Of(iEdge, iFace);
  const bool isInside = track && track->IsInside();
  if (oTrack) *oTrack = std::move(track);
  return isInside;
}

bool CheckCutAgain(const ZIMSoftwareConfiguration*, const ZIMEdge* iEdge, const ZIMFace* iFace, bool iStrict) {
  if (!iEdge || !iFace) return false;
  if (std::ranges::count(iEdge->GetGuestCuttings(), iFace, &ZIMCutting::GetContext) == 0) return true;
  const double resolution = iEdge->GetFactory()->GetResolution();
  for (const short side : {kSideStart, kSideEnd}) {
    const std::optional<ZIMCrvParam> param = iEdge->GetParam(side);
    if (!param || !iEdge->GetVertex(side)) return true;
    for (const ZIMCutting* record : iEdge->GetVertex(side)->GetGuestCuttings()) {
      if (record->GetContext() != iFace || !record->GetHost()->IsOnBoundaryOf(iFace)) continue;
      const Offset offset = MeasureOffset(iEdge->EvalPoint(*param), record);
      if (offset.distance > resolution + (iStrict ? 0 : offset.gap + iEdge->GetTolerance())) return true;
    }
  }
  return false;
}

short ZIMTopologicalOperator::CalculatePosition(const ZIMFace* iFace, const ZIMSurParam& iParam, ZIMEdge** oEdge,
                                                ZIMCrvParam* oParam) const {
  if (!iFace) ThrowBadTopology();
  const auto border = ZIMFaceBorder::Of(iFace);
  const std::optional<Contact> contact = border->FindContact(iParam);
  if (!contact) return border->Encloses(iParam) ? kPositionInside : kPositionOutside;
  if (oEdge) *oEdge = contact->arc->edge;
  if (oParam) *oParam = contact->GetParamOnEdge();
  return kPositionOnFaceBorder;
}

short ZIMTopologicalOperator::CalculatePosition(const ZIMVolume* iVolume, const ZIMMathPoint& iPoint) const {
  constexpr int kMaxRays = 23;
  if (!iVolume) ThrowBadTopology();
  ZIMGeoFactory* factory = iVolume->GetFactory();
  const double resolution = factory->GetResolution();
  const ZIMMathBox box = iVolume->GetBoundingBox();
  if (!box.IsContaining(iPoint, resolution)) return kPositionOutside;

  ZIMListPtrZIMCell cells;
  iVolume->GetAllCells(kFaceDimension, cells);
  const ZIMListPtrZIMFace faces = CellsAs<ZIMFace>(cells);
  if (std::ranges::any_of(faces, [&](const ZIMFace* face) { return IsOnFace(iPoint, face, resolution); })) {
    return kPositionOnBorder;
  }
  for (int index = 0; index < kMaxRays; ++index) {
    ZIMLine* ray = factory->CreateLine(iPoint, iPoint + GetRayDirection(index, kMaxRays) * (2 * box.GetDiagonal()));
    const ZIMScopedGeometry<ZIMLine> scope(ray);
    const std::optional<int> crossings = CountCrossings(ray, faces, resolution);
    if (crossings) return *crossings % 2 == 1 ? kPositionInside : kPositionOutside;
  }
  ThrowBadTopology();
}
