/*
 * Solves sections on two supports in closed form, and sets up scenes in which ribbons of such
 * sections grow on real bodies. A section turns its supports into footings and hands them with the
 * law to the solver, which finds the spine, then one range of its parameter, then a track on each
 * support. Both tracks keep the spine's parameter, so equal values belong to the same place on the
 * spine. A configuration outside the family yields no solution rather than an error. The scene
 * owns the macro tool and the creation body, and lets them go in that order.
 */
#include "support/offset_ribbon_family.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <variant>
#include <vector>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

// Mostly a bound on squared lengths: for unit normals, a squared cross product below it means an
// angle under about 3e-5 radians, taken as parallel. SpineOf uses it as a plain distance.
constexpr double kSquare = 1e-9;

/// Where a support stands: its cell, and its normal n, about which the ball rolls.
struct Footing {
  ZIMFace* face = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMSurface* surface = nullptr;
  /// The face's orientation on its surface times the support's.
  int orientation = 1;

  // Fails unless the cell is an edge, or a face that has a surface. For an edge the surface stays
  // null, so NormalAt may be called on face footings only.
  static std::optional<Footing> Of(const ZIMTopRibSupport& iSupport) {
    Footing footing;
    ZIMCell* cell = iSupport.GetSuppCell();
    footing.face = ZIMCast<ZIMFace>(cell);
    footing.edge = ZIMCast<ZIMEdge>(cell);
    if (footing.face) {
      footing.surface = footing.face->GetSurface();
      footing.orientation = footing.face->GetOrientation() * iSupport.GetOrientation();
    }
    if ((!footing.face || !footing.surface) && !footing.edge) return std::nullopt;
    return footing;
  }

  // The zero vector when the point has no parameters on the surface or the normal is undefined
  // there; MakeTrack tests for that through squared norms.
  ZIMMathVector NormalAt(const ZIMMathPoint& iPoint) const {
    const std::vector<ZIMSurParam> params = surface->GetParams(iPoint);
    const std::optional<ZIMMathDirection> normal = params.empty() ? std::nullopt : surface->EvalNormal(params.front());
    return normal ? orientation * ZIMMathVector(*normal) : ZIMMathVector();
  }
};

/// Where the supports meet. A circle's parameter is its radius times the angle from the first direction of its plane.
struct Spine {
  std::variant<ZIMMathLine, ZIMMathCircle> shape;
  /// For a circle where a plane cuts it, the cylinder, whose u is then the parameter.
  const ZIMCylinder* cylinder = nullptr;

  // Both shapes take a length as parameter, so on a circle of radius 5 the value 5 stands one
  // radian from the first direction.
  ZIMMathPoint EvalPoint(double iParam) const {
    if (const auto* line = std::get_if<ZIMMathLine>(&shape)) return line->EvalPoint(iParam);
    return std::get<ZIMMathCircle>(shape).EvalPoint(iParam);
  }
};

// Zero counts as positive, so the result can be used as a factor that never cancels a distance.
double Sign(double iValue) { return iValue < 0 ? -1 : 1; }

ZIMMathVector Unit(const ZIMMathVector& iVector) {
  const double norm = iVector.Norm();
  return norm > 0 ? iVector / norm : iVector;
}

/// The range of the spine's parameter over which a support lies; none when it lies all round.
std::optional<std::pair<double, double>> SpanAlong(const Spine& iSpine, const Footing& iFooting) {
  // An edge's limits can be used as they are, because SpineOf accepts an edge only if its
  // parameter agrees with the spine's.
  if (iFooting.edge) {
    const ZIMCrvLimits limits = iFooting.edge->GetLimits();
    return std::pair(limits.GetLowValue(), limits.GetHighValue());
  }
  const ZIMSurLimits* box = iFooting.face->GetLimits();
  if (!box) return std::nullopt;
  if (const auto* line = std::get_if<ZIMMathLine>(&iSpine.shape)) {
    // The extent of the four corners of the face's (u, v) box, projected on the line. On a plane
    // these corners bound the whole box, whichever way the line runs across it.
    double low = std::numeric_limits<double>::max(), high = -low;
    for (const double u : {box->GetLowU(), box->GetHighU()}) {
      for (const double v : {box->GetLowV(), box->GetHighV()}) {
        const double along = Projection(iFooting.surface->EvalPoint(ZIMSurParam(u, v)), *line);
        low = std::min(low, along);
        high = std::max(high, along);
      }
    }
    return std::pair(low, high);
  }
  // The cylinder's u is the spine's parameter here, so its box gives the range directly. A plane
  // cut by the same circle has no range of its own, and Solve takes the other support's.
  if (iFooting.surface == iSpine.cylinder) return std::pair(box->GetLowU(), box->GetHighU());
  return std::nullopt;
}

/// What one support contributes to the solution.
class TrackMaker {
 public:
  // Keeps a reference to the spine, which must outlive the maker. The range is the same for both
  // tracks of a solution.
  TrackMaker(ZIMGeoFactory& ioFactory, const Spine& iSpine, double iLow, double iHigh)
      : _Factory(ioFactory), _Spine(iSpine), _Low(iLow), _High(iHigh) {}

  /// A track on a plane, along a line spine, shifted by iShift.
  OffsetGeoNuplet::Track OnPlane(const ZIMPlane& iPlane, const ZIMMathVector& iShift) {
    const ZIMMathLine& line = std::get<ZIMMathLine>(_Spine.shape);
    // Shifting both ends by one vector keeps their distance, so a line over the limits [_Low,
    // _High] still has the spine's length as its parameter.
    const auto at = [&](double iParam) { return iPlane.Project(line.EvalPoint(iParam) + iShift); };
    ZIMPCurve* reference =
        _Factory.CreatePLine(at(_Low), at(_High), const_cast<ZIMPlane*>(&iPlane), ZIMCrvLimits(_Low, _High));
    return Finish(reference, reference);
  }

  /// A track on a plane square to the axis of a circle spine, at iRadius from that axis.
  OffsetGeoNuplet::Track OnPlane(const ZIMPlane& iPlane, double iRadius) {
    const ZIMMathCircle& circle = std::get<ZIMMathCircle>(_Spine.shape);
    const ZIMMathVector x(circle.GetPlane().GetFirstDirection()), y(circle.GetPlane().GetSecondDirection());
    const ZIMMathPlane& plane = iPlane.GetMathPlane();
    // The angle at which the circle's first direction appears in the plane's own axes; without it
    // the track would start at another place than the spine.
    const double phase = std::atan2(Dot(x, plane.GetSecondDirection()), Dot(x, plane.GetFirstDirection()));
    // Whether the circle turns the same way as the plane's axes. At the spine angle t the plane's
    // angle is phase + sense * t, and the angles passed below are that times the sense. With a
    // phase of 30 degrees, a sense of -1 and t = 10, the plane's angle is 20 and the value passed
    // is -20.
    const short sense = Dot(Cross(plane.GetFirstDirection(), plane.GetSecondDirection()), Cross(x, y)) > 0 ? 1 : -1;
    // The spine's radius, not iRadius, turns parameters into angles. With a spine of radius 5 and
    // a track of radius 3, the parameter 5 is one radian on both, though the track is only 3 long
    // there.
    const double scale = circle.GetRadius();
    ZIMPCurve* reference = _Factory.CreatePCircle(iRadius, iPlane.Project(circle.GetCenter()),
                                                  sense * phase + _Low / scale, sense * phase + _High / scale,
                                                  const_cast<ZIMPlane*>(&iPlane), ZIMCrvLimits(_Low, _High), sense);
    return Finish(reference, reference);
  }

  /// A track on the cylinder of a circle spine, at the height iHeight along its axis.
  OffsetGeoNuplet::Track OnCylinder(double iHeight) {
    ZIMCylinder* cylinder = const_cast<ZIMCylinder*>(_Spine.cylinder);
    // A line of constant v: u runs with the spine's parameter, and the height is measured from the
    // origin of the cylinder's frame.
    ZIMPCurve* reference = _Factory.CreatePLine(ZIMSurParam(_Low, iHeight), ZIMSurParam(_High, iHeight), cylinder,
                                                ZIMCrvLimits(_Low, _High));
    return Finish(reference, reference);
  }

  /// The spine itself, along an edge support.
  OffsetGeoNuplet::Track OnSpine() {
    // An edge support has no surface to carry a p-curve, so the track is a curve in space and its
    // reference is null.
    if (const auto* line = std::get_if<ZIMMathLine>(&_Spine.shape))
      return Finish(_Factory.Make<ZIMLine>(line->GetOrigin(), ZIMMathVector(line->GetDirection()), _Low, _High),
                    nullptr);
    const ZIMMathCircle& circle = std::get<ZIMMathCircle>(_Spine.shape);
    const double radius = circle.GetRadius();
    return Finish(_Factory.CreateCircle(radius, circle.GetPlane(), _Low / radius, _High / radius), nullptr);
  }

 private:
  OffsetGeoNuplet::Track Finish(ZIMCurve* iCurve, ZIMPCurve* iReference) {
    OffsetGeoNuplet::Track track;
    // A track without a curve tells Solve that there is no solution.
    if (!iCurve) return track;
    track.curve = _Factory.CreateSimCurve(iCurve);
    track.reference = iReference;
    // The ends are made on the edge curve, not on the curve beneath it, and lie at the ends of the
    // overshoot, beyond the supports.
    track.ends = {track.curve->CreateParam(_Low), track.curve->CreateParam(_High)};
    return track;
  }

  ZIMGeoFactory& _Factory;
  const Spine& _Spine;
  double _Low;
  double _High;
};

/// The side of its track, about the support's n, on which the ribbon lies: that of iToRibbon, the way back from the
/// track to the spine, which holds even when the two coincide.
int SideOfRibbon(const OffsetGeoNuplet::Track& iTrack, const Footing& iFooting, double iParam,
                 const ZIMMathVector& iToRibbon) {
  // An edge support has no n to turn about, hence no side.
  if (!iFooting.face) return 0;
  const ZIMCrvEvalLocal local = iTrack.curve->EvalAt(iParam, 1);
  // The cross product points to the left of the track as seen against n. With n along z and a
  // track along x it is y, so a spine lying towards -y gives -1. A result near zero means that the
  // way back has no part across the track, and gives 0.
  const double side = Dot(Cross(iFooting.NormalAt(local.point), local.first), iToRibbon);
  return std::abs(side) < kSquare ? 0 : static_cast<int>(Sign(side));
}

/// The solution on two supports, when the family has one there.
class Solver {
 public:
  // The law is held by reference and must outlive the solver; the footings are copied.
  Solver(ZIMGeoFactory& ioFactory, const OffsetLaw& iLaw, const Footing& iFirst, const Footing& iSecond)
      : _Factory(ioFactory), _Law(iLaw), _Footings{iFirst, iSecond} {}

  std::unique_ptr<OffsetGeoNuplet> Solve() {
    std::optional<Spine> spine = FindSpine();
    if (!spine) return nullptr;
    std::optional<std::pair<double, double>> span;
    for (const Footing& footing : _Footings) {
      const std::optional<std::pair<double, double>> own = SpanAlong(*spine, footing);
      if (!own) continue;
      // The union of the two extents, not their overlap: [0, 10] and [4, 16] give [0, 16], which
      // an overshoot of 20 widens to [-20, 36].
      span = span ? std::pair(std::min(span->first, own->first), std::max(span->second, own->second)) : *own;
    }
    if (!span) return nullptr;
    const double low = span->first - _Law.overshoot, high = span->second + _Law.overshoot;
    // A track may not reach round to its own start. On a radius of 10, a quarter turn of 15.7 with
    // 20 at each end makes 55.7, less than the full 62.8, and is solved; a half turn makes 71.4
    // and is not.
    if (const auto* circle = std::get_if<ZIMMathCircle>(&spine->shape);
        circle && high - low >= 2 * std::numbers::pi * circle->GetRadius())
      return nullptr;

    TrackMaker maker(_Factory, *spine, low, high);
    auto solution = std::make_unique<OffsetGeoNuplet>();
    for (int track = 0; track < OffsetGeoNuplet::kNbTracks; ++track) {
      // The middle of the range is where the sides are taken.
      const OffsetGeoNuplet::Track made = MakeTrack(maker, *spine, track, (low + high) / 2);
      if (!made.curve) return nullptr;
      solution->SetTrack(track, made);
    }
    return solution;
  }

 private:
  const Footing& Other(int iTrack) const { return _Footings[1 - iTrack]; }

  // An edge support decides the spine by itself, and two of them have none. With two faces, the
  // pair must be two planes, or a plane and a cylinder in either order.
  std::optional<Spine> FindSpine() const {
    for (int track = 0; track < 2; ++track) {
      if (!_Footings[track].edge) continue;
      if (Other(track).edge) return std::nullopt;
      return SpineOf(*_Footings[track].edge);
    }
    const ZIMPlane* planes[2] = {ZIMCast<ZIMPlane>(_Footings[0].surface), ZIMCast<ZIMPlane>(_Footings[1].surface)};
    if (planes[0] && planes[1]) return LineOfPlanes(planes[0]->GetMathPlane(), planes[1]->GetMathPlane());
    for (int track = 0; track < 2; ++track) {
      const ZIMCylinder* cylinder = ZIMCast<ZIMCylinder>(_Footings[track].surface);
      if (planes[1 - track] && cylinder) return CircleOf(planes[1 - track]->GetMathPlane(), *cylinder);
    }
    return std::nullopt;
  }

  /// The line or the circle of an edge, which then starts where the edge's parameter is 0, and runs with it. None
  /// when the edge's parameter is not the length along it.
  static std::optional<Spine> SpineOf(const ZIMEdge& iEdge) {
    const ZIMEdgeCurve* curve = iEdge.GetCurve();
    const std::optional<ZIMMathLine> line = curve->GetMathLine();
    const std::optional<ZIMMathCircle> circle = line ? std::nullopt : curve->GetMathCircle();
    if (!line && !circle) return std::nullopt;
    // Takes the first direction towards the point at parameter 0 and the second along the tangent
    // there, so that the circle's zero and its sense become those of the edge.
    const auto turned = [&] {
      const ZIMCrvEvalLocal start = curve->EvalAt(0, 1);
      const ZIMMathPlane plane(circle->GetCenter(), start.point - circle->GetCenter(), start.first);
      return ZIMMathCircle(plane, circle->GetRadius());
    };
    const Spine spine = line ? Spine{*line} : Spine{turned()};
    const ZIMCrvLimits limits = iEdge.GetLimits();
    // Compares spine and edge at both limits. An edge 10 long whose parameter runs from 0 to 1
    // fails, since at 1 the spine has gone 1 and the edge 10.
    for (const double value : {limits.GetLowValue(), limits.GetHighValue()})
      if (curve->EvalPoint(value).DistanceTo(spine.EvalPoint(value)) > kSquare) return std::nullopt;
    return spine;
  }

  // Two parallel planes give none, even when they coincide. The direction is the cross product of
  // the normals in the order of the supports, so swapping the supports reverses the spine.
  static std::optional<Spine> LineOfPlanes(const ZIMMathPlane& iFirst, const ZIMMathPlane& iSecond) {
    const ZIMMathVector n1(iFirst.GetNormal()), n2(iSecond.GetNormal());
    const ZIMMathVector direction = Cross(n1, n2);
    const double det = direction.SquareNorm();
    if (det < kSquare) return std::nullopt;
    const double c1 = Dot(iFirst.GetOrigin() - ZIMMathPoint(), n1), c2 = Dot(iSecond.GetOrigin() - ZIMMathPoint(), n2);
    const double n12 = Dot(n1, n2);
    // The point on both planes that is a combination of their normals, hence the one nearest to
    // the coordinate origin. It solves the two plane equations, with det as their determinant: the
    // planes x = 3 and y = 4 have n12 = 0 and det = 1, and give (3, 4, 0).
    const ZIMMathPoint origin = ZIMMathPoint() + ((c1 - c2 * n12) * n1 + (c2 - c1 * n12) * n2) / det;
    return Spine{ZIMMathLine(origin, Unit(direction))};
  }

  // Only a plane square to the axis is taken, as any other cuts the cylinder in no circle.
  static std::optional<Spine> CircleOf(const ZIMMathPlane& iPlane, const ZIMCylinder& iCylinder) {
    const ZIMFrame& frame = iCylinder.GetFrame();
    if (Cross(ZIMMathVector(iPlane.GetNormal()), frame.z).SquareNorm() > kSquare) return std::nullopt;
    // Any point of the plane would do, since all of them stand at the same height along the axis.
    const double height = Dot(iPlane.GetOrigin() - frame.origin, frame.z);
    // Built on the cylinder's own x and y, so that the circle's angle starts and turns with the
    // cylinder's u.
    const ZIMMathPlane circlePlane(frame.origin + height * frame.z, frame.x, frame.y);
    return Spine{ZIMMathCircle(circlePlane, iCylinder.GetRadiusAt(height)), &iCylinder};
  }

  /// On a face, towards the other support's n, or into the face beside an edge support. Its side is taken at iMiddle.
  OffsetGeoNuplet::Track MakeTrack(TrackMaker& ioMaker, const Spine& iSpine, int iTrack, double iMiddle) const {
    const Footing& own = _Footings[iTrack];
    if (own.edge) return ioMaker.OnSpine();
    // Callers pass the way from the spine to the track, which is turned round here to point back
    // to the ribbon. It need not be a unit vector.
    const auto sided = [&](OffsetGeoNuplet::Track iMade, const ZIMMathVector& iAway) {
      if (iMade.curve) iMade.side = SideOfRibbon(iMade, own, iMiddle, -1 * iAway);
      return iMade;
    };
    const bool isCircle = std::holds_alternative<ZIMMathCircle>(iSpine.shape);
    // The distance for circles replaces the general one only when the law has it and the spine is
    // a circle.
    const double distance = isCircle && _Law.circleDistance ? *_Law.circleDistance : _Law.distance;
    const ZIMMathPoint onSpine = iSpine.EvalPoint(0);
    const ZIMMathVector normal = own.NormalAt(onSpine);

    if (const auto* line = std::get_if<ZIMMathLine>(&iSpine.shape)) {
      const ZIMPlane* plane = ZIMCast<ZIMPlane>(own.surface);
      if (!plane) return {};
      const ZIMMathVector faceNormal(plane->GetNormal());
      ZIMMathVector towards;
      if (const ZIMEdge* edge = Other(iTrack).edge) {
        // The edge's boundary side, the face's orientation and the edge's orientation together
        // turn the cross product into the face. With all of them +1, a normal along z and an edge
        // along x, the track goes towards y. A side other than +1 or -1 singles out no direction,
        // and gives no track.
        short side = 0;
        if (!edge->IsOnBoundaryOf(own.face, &side) || std::abs(side) != 1) return {};
        towards = side * own.face->GetOrientation() * Cross(faceNormal, edge->GetOrientation() * line->GetDirection());
      } else {
        const ZIMMathVector other = Other(iTrack).NormalAt(onSpine);
        // Drops the part along the face's normal, so that the shift stays in the plane. Against a
        // normal along z, (0, 0.87, -0.5) leaves (0, 0.87, 0), which Unit then stretches: the
        // track stands at the full distance whatever the angle between the faces.
        towards = other - Dot(other, faceNormal) * faceNormal;
      }
      // Nothing is left when the other normal is parallel to this one or could not be evaluated.
      if (towards.SquareNorm() < kSquare) return {};
      return sided(ioMaker.OnPlane(*plane, distance * Unit(towards)), towards);
    }

    const ZIMMathCircle& circle = std::get<ZIMMathCircle>(iSpine.shape);
    if (const ZIMEdge* edge = Other(iTrack).edge) {
      const ZIMPlane* plane = ZIMCast<ZIMPlane>(own.surface);
      short side = 0;
      if (!plane || !edge->IsOnBoundaryOf(own.face, &side) || std::abs(side) != 1) return {};
      // Taken at the middle of the range, the same place as the radial direction it is compared
      // with below; elsewhere on the circle that direction differs.
      const ZIMMathVector tangent = edge->GetOrientation() * edge->GetCurve()->EvalAt(iMiddle, 1).first;
      const ZIMMathVector inwards =
          side * own.face->GetOrientation() * Cross(ZIMMathVector(plane->GetNormal()), tangent);
      // +1 when the face lies outside the circle, -1 when inside. With a radius of 5 and a
      // distance of 2, a face round a hole gets a track of radius 7, and a disc one of radius 3.
      const double away = Sign(Dot(inwards, iSpine.EvalPoint(iMiddle) - circle.GetCenter()));
      return sided(ioMaker.OnPlane(*plane, circle.GetRadius() + distance * away),
                   away * (iSpine.EvalPoint(iMiddle) - circle.GetCenter()));
    }
    const ZIMMathVector other = Other(iTrack).NormalAt(onSpine);
    if (own.surface == iSpine.cylinder) {
      const double height = Dot(circle.GetCenter() - iSpine.cylinder->GetFrame().origin, iSpine.cylinder->GetFrame().z);
      // The track climbs or descends the cylinder to the side the plane's n points to: from a
      // height of 10 with n against the axis, a distance of 2 gives 8.
      const double away = Sign(Dot(other, iSpine.cylinder->GetFrame().z));
      return sided(ioMaker.OnCylinder(height + distance * away), away * iSpine.cylinder->GetFrame().z);
    }
    const ZIMPlane* plane = ZIMCast<ZIMPlane>(own.surface);
    if (!plane || normal.SquareNorm() == 0) return {};
    // Here the other normal is the cylinder's, which is radial: pointing outwards it widens the
    // track's circle, pointing inwards it narrows it. It is read at parameter 0, so the radius it
    // is compared with is taken there too.
    const double away = Sign(Dot(other, onSpine - circle.GetCenter()));
    // The way back must be radial at the middle, where SideOfRibbon evaluates the track; at
    // parameter 0 it could point quite another way.
    return sided(ioMaker.OnPlane(*plane, circle.GetRadius() + distance * away),
                 away * (iSpine.EvalPoint(iMiddle) - circle.GetCenter()));
  }

  ZIMGeoFactory& _Factory;
  const OffsetLaw& _Law;
  std::array<Footing, 2> _Footings;
};

}  // namespace

// OffsetGeoNuplet

OffsetGeoNuplet::OffsetGeoNuplet(const OffsetGeoNuplet* iModel) : ZIMTopRibGeoNuplet(iModel) {
  // The copy shares the curves and points of its model; only the descriptions are its own.
  if (!iModel) return;
  _Tracks = iModel->_Tracks;
  _Points = iModel->_Points;
}

ZIMGeometry* OffsetGeoNuplet::GetTrack(int iTrack) {
  // A point hides the curve of its track, whose description stays beneath it. An index out of
  // range throws.
  if (_Points.at(iTrack)) return _Points[iTrack];
  return _Tracks.at(iTrack).curve;
}

void OffsetGeoNuplet::SetTrack(int iTrack, ZIMGeometry* iGeometry) {
  // A new curve replaces the curve alone: reference, side and ends stay as they were, and a point
  // standing there is dropped. To change them all, pass a Track.
  if (ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(iGeometry)) {
    _Tracks.at(iTrack).curve = curve;
    _Points[iTrack] = nullptr;
  } else {
    _Points.at(iTrack) = iGeometry;
  }
}

void OffsetGeoNuplet::SetTrack(int iTrack, const Track& iDescription) {
  _Tracks.at(iTrack) = iDescription;
  _Points[iTrack] = nullptr;
}

short OffsetGeoNuplet::GetTrackDimension(int iTrack) { return _Points.at(iTrack) ? 0 : 1; }

ZIMPCurve* OffsetGeoNuplet::GetReference(int iTrack) {
  return _Points.at(iTrack) ? nullptr : _Tracks[iTrack].reference;
}

const ZIMCrvParam* OffsetGeoNuplet::GetEndParam(int iTrack, int iEnd) {
  if (_Points.at(iTrack) || !IsADirection(iEnd)) return nullptr;
  // Points into this object, so it lives no longer than the solution and changes with its track.
  return &_Tracks[iTrack].ends[iEnd];
}

int OffsetGeoNuplet::GetSide(int iTrack) { return _Tracks.at(iTrack).side; }

// OffsetNuplet

void OffsetNuplet::ComputeSolOnNuplet(int /*iDirection*/, ZIMListPtrZIMTopRibNuplet& /*oSolutions*/, int& ioUsedInit,
                                      int& ioUsedExit) {
  // Set before any return, so the caller reads no contact whether or not there is a solution.
  ioUsedInit = ioUsedExit = kNoContact;
  const OffsetTool* tool = dynamic_cast<const OffsetTool*>(GetTool());
  // Supports are counted from 1, tracks from 0.
  const std::optional<Footing> first = Footing::Of(*GetSupp(1));
  const std::optional<Footing> second = Footing::Of(*GetSupp(2));
  if (!tool || !first || !second) return;
  std::unique_ptr<OffsetGeoNuplet> solution = Solver(*GetFactory(), tool->GetLaw(), *first, *second).Solve();
  // The section itself takes over the solution; oSolutions is left as it came.
  if (solution) SetGeoNuplet(solution.release());
}

// OffsetTool

OffsetTool::OffsetTool(OffsetMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                       const ZIMListPtrZIMDomain& iDomains)
    : ZIMTopRibTool(iMacroTool, iBody, iSupportBodies, iDomains) {}

ZIMTopRibGeoNuplet* OffsetTool::CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  return new OffsetGeoNuplet(dynamic_cast<const OffsetGeoNuplet*>(iGeoNuplet));
}

// The cast relies on the macro tool being the OffsetMacroTool that the constructor took.
const OffsetLaw& OffsetTool::GetLaw() const { return static_cast<const OffsetMacroTool*>(GetMacroTool())->GetLaw(); }

// OffsetMacroTool

OffsetMacroTool::OffsetMacroTool(ZIMSoftwareConfiguration* iConfig, const OffsetLaw& iLaw)
    : ZIMTopRibMacroTool(iConfig), _Law(iLaw) {}

ZIMTopRibTool* OffsetMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) {
  // Made at the first call from the bodies and domains held by then, so Set has to come before.
  // Later calls get the same tool, whatever their supports.
  if (_Tools.empty())
    _Tools.push_back(std::make_unique<OffsetTool>(this, GetCreationBody(), GetSupportBody(), GetSupportDomain()));
  return _Tools.front().get();
}

int OffsetMacroTool::GetCellType(ZIMCell* iCell) { return ZIMCast<ZIMEdge>(iCell) ? 1 : 0; }

// OffsetRib

bool OffsetRib::CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iSkipSolutionTest) {
  return !_NeverCloses && ZIMTopRib::CheckIfClosed(iMode, iConnect, iSkipSolutionTest);
}

// OffsetScene

OffsetScene::OffsetScene(ZIMBody* iBody, const OffsetLaw& iLaw, ZIMBody* iSecondBody)
    : _Body(iBody),
      _CreationBody(iBody->GetFactory()->CreateBody()),
      _MacroTool(std::make_unique<OffsetMacroTool>(&_Config, iLaw)),
      _FirstTag(iBody->GetFactory()->GetLastTag()) {
  // The list has one entry per support, so a lone body stands in it twice.
  _Bodies.Append(iBody);
  _Bodies.Append(iSecondBody ? iSecondBody : iBody);
  ZIMListPtrZIMDomain domains;
  ZIMRawCollint orientations;
  for (ZIMBody* body : _Bodies) {
    domains.Append(body->GetFirstShell());
    orientations.Append(1);
  }
  _MacroTool->Set(_CreationBody, OffsetGeoNuplet::kNbTracks, &_Bodies, &domains, &orientations);
}

OffsetScene::~OffsetScene() {
  // The macro tool goes first, with the sections left to it, while the creation body that holds
  // their tracks still exists.
  _MacroTool.reset();
  GetFactory()->Remove(_CreationBody, ZIMRemoveMode::kWithDependencies);
}

ZIMGeoFactory* OffsetScene::GetFactory() const { return _Body->GetFactory(); }

int OffsetScene::CountNewEdges() const {
  const std::vector<ZIMGeometry*> made = GetFactory()->GetObjectsSince(_FirstTag);
  return static_cast<int>(std::ranges::count_if(made, [](ZIMGeometry* iObject) { return ZIMCast<ZIMEdge>(iObject); }));
}

ZIMTopRibTool* OffsetScene::GetTool() { return _MacroTool->GetTool({}); }

ZIMFace* OffsetScene::FindFace(const ZIMMathPoint& iPoint) const {
  ZIMFace* found = nullptr;
  ZIMListPtrZIMFace faces = _Bodies[1]->GetFaces();
  // A body listed twice is searched once, or each of its faces would be found twice and throw.
  if (_Bodies[2] != _Bodies[1]) faces.Append(_Bodies[2]->GetFaces());
  for (ZIMFace* face : faces) {
    const double resolution = GetFactory()->GetResolution();
    if (!face->GetBoundingBox().IsContaining(iPoint, resolution)) continue;
    // The box alone would also accept points off the surface, so the point is projected and
    // compared. The face's loops are not looked at, and a point on an edge between two faces
    // throws.
    const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
    if (params.empty() || face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) > resolution) continue;
    if (found) throw std::runtime_error("Two faces hold the point");
    found = face;
  }
  if (!found) throw std::runtime_error("No face holds the point");
  return found;
}

ZIMEdge* OffsetScene::FindEdge(const ZIMMathPoint& iPoint) const {
  ZIMEdge* found = nullptr;
  ZIMListPtrZIMEdge edges = _Bodies[1]->GetEdges();
  if (_Bodies[2] != _Bodies[1]) edges.Append(_Bodies[2]->GetEdges());
  for (ZIMEdge* edge : edges) {
    const ZIMEdgeCurve* curve = edge->GetCurve();
    // The search stays within the edge's limits, so a point on the curve's extension is not held.
    // A vertex shared by several edges throws.
    const ZIMCrvParam param = curve->FindNearestParam(iPoint, edge->GetLimits());
    if (curve->EvalPoint(param).DistanceTo(iPoint) > GetFactory()->GetResolution()) continue;
    if (found) throw std::runtime_error("Two edges hold the point");
    found = edge;
  }
  if (!found) throw std::runtime_error("No edge holds the point");
  return found;
}

std::unique_ptr<ZIMTopRibSupport> OffsetScene::MakeSupport(ZIMCell* iCell, int iSide) const {
  int side = iSide;
  if (ZIMCast<ZIMFace>(iCell))
    for (const ZIMBody* body : _Bodies)
      if (const short inShell = body->GetFirstShell()->GetCellOrientation(iCell)) side = iSide * inShell;
  return std::make_unique<ZIMTopRibSupport>(iCell, side, kSupportRolling, kSolAny);
}

ZIMTopRibNuplet* OffsetScene::MakeSection(ZIMCell* iFirst, ZIMCell* iSecond) {
  return MakeSection(*MakeSupport(iFirst), *MakeSupport(iSecond));
}

ZIMTopRibNuplet* OffsetScene::MakeSection(const ZIMTopRibSupport& iFirst, const ZIMTopRibSupport& iSecond) {
  ZIMListPtrZIMTopRibSupport supports;
  supports.Append(const_cast<ZIMTopRibSupport*>(&iFirst));
  supports.Append(const_cast<ZIMTopRibSupport*>(&iSecond));
  ZIMTopRibTool* tool = _MacroTool->GetTool(supports);
  ZIMTopRibNuplet* section = tool->CreateNuplet(supports);
  // ComputeSolOnNuplet reads the law through this tool, and without it finds no solution.
  section->SetTool(tool);
  return section;
}

int CountCuttingRecords(const ZIMBody* iBody) {
  // Adds up the sizes of the lists, so a record held by two cells counts twice.
  std::size_t count = 0;
  for (const ZIMFace* face : iBody->GetFaces()) count += face->GetContextCuttings().size();
  for (const ZIMEdge* edge : iBody->GetEdges()) count += edge->GetHostedCuttings().size();
  for (const ZIMVertex* vertex : iBody->GetVertices()) count += vertex->GetHostedCuttings().size();
  return static_cast<int>(count);
}

std::unique_ptr<OffsetRib> OffsetScene::StartRibbon(ZIMCell* iFirst, ZIMCell* iSecond, int iSide) {
  const std::unique_ptr<ZIMTopRibSupport> supports[] = {MakeSupport(iFirst, iSide), MakeSupport(iSecond, iSide)};
  ZIMListPtrZIMTopRibSupport list;
  for (const auto& support : supports) {
    support->SetSolType(kSolIn);
    list.Append(support.get());
  }
  auto ribbon = std::make_unique<OffsetRib>();
  ribbon->SetMacroTool(_MacroTool.get());
  ZIMTopRibTool* tool = _MacroTool->GetTool(list);
  // One tool serves all ribbons of the scene, so it is cleared before each start.
  tool->Clear();
  // The ribbon may start anywhere on the supports.
  tool->SetInitContact(ZIMSupContacts(list.Size()));
  if (!ribbon->MakeAndAddNuplets(kForward, tool, list, nullptr, nullptr, false, nullptr, false)) return nullptr;
  return ribbon;
}

bool OffsetScene::Propagate(ZIMTopRib& ioRibbon) {
  bool isGrown = false;
  for (const int direction : kBothEnds) {
    ioRibbon.SetDirection(direction);
    // The call stands before the "or", so the second direction is propagated even when the first
    // has already grown.
    isGrown = ioRibbon.ContinueRibbon(direction, ZIMTopRibPropagation::kNormal) || isGrown;
  }
  return isGrown;
}
