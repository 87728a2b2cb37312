/*
 * Turns a closed profile about the z axis into a solid; the profile's x becomes the radius and its
 * y becomes z. The profile is first checked against the axis, since the later steps count on it
 * staying on one side. Each corner's circle is then made once and shared by the two sides that
 * meet there, so neighbouring faces join along the same edges. A level side gives one flat face, a
 * side along the axis gives none, and the others give two half-turn faces on one surface.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTorus.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMBodyAssembler.h"
#include "topops/builders/builder_input.h"

namespace {

using Edge = ZIMBodyAssembler::Edge;

constexpr double kEpsilon = ZIMGetDefaultTolerance().GetLengthEpsilon();

bool IsOnAxis(const ZIMMathPoint2D& iPoint) { return std::abs(iPoint.GetX()) <= kEpsilon; }
bool IsAlongAxis(const ZIMProfileSide& iSide) { return !iSide.IsArc() && IsOnAxis(iSide.start) && IsOnAxis(iSide.end); }
bool IsLevel(const ZIMProfileSide& iSide) {
  return !iSide.IsArc() && std::abs(iSide.start.GetY() - iSide.end.GetY()) <= kEpsilon;
}

/// Whether an arc comes to the axis, or passes it, between its ends.
bool ReachesAxis(const ZIMProfileSide& iArc) {
  // The point of a circle nearest the axis is at angle pi. This is the counter-clockwise way to it
  // from the arc's lower angle, between 0 and 2 pi: from pi/2 it is pi/2, so an arc that sweeps pi
  // from there passes it. An arc that misses that point has its smallest x at an end, which
  // RequireClearOfAxis tests as a corner.
  const double lowAngle = std::min(iArc.startAngle, iArc.GetEndAngle());
  const double toInnermost = std::remainder(-lowAngle, ZIM2PI) + ZIMPI;
  // The length tolerance as an angle on this arc, so that an innermost point at an end counts as
  // the end.
  const double margin = kEpsilon / iArc.radius;
  return toInnermost > margin && toInnermost < std::abs(iArc.sweep) - margin &&
         iArc.center.GetX() - iArc.radius <= kBuilderResolution;
}

void RequireClearOfAxis(const std::vector<ZIMProfileSide>& iSides) {
  // The profile is closed, so the side before the first is the last one. There must be at least
  // one side.
  const ZIMProfileSide* previous = &iSides.back();
  for (const ZIMProfileSide& side : iSides) {
    // A corner may lie on the axis only where one of its two sides runs along it. Otherwise the
    // solid would pinch to a point there.
    const bool restsOnAxis = IsAlongAxis(side) || IsAlongAxis(*previous);
    RequireInput((restsOnAxis || side.start.GetX() > kBuilderResolution) && !(side.IsArc() && ReachesAxis(side)),
                 "The profile crosses the axis, or touches it in a point.");
    previous = &side;
  }
}

/// The point of the profile, turned by no turn (0) or by half a turn (1).
ZIMMathPoint Turned(const ZIMMathPoint2D& iPoint, int iHalf) {
  return {iHalf == 0 ? iPoint.GetX() : -iPoint.GetX(), 0, iPoint.GetY()};
}

/// What a corner of the profile sweeps: two half circles, or on the axis a single vertex, made when first needed.
struct Parallel {
  std::array<ZIMVertex*, 2> vertices{};
  // Empty for a corner on the axis, which is how AddFlat and AddHalves recognise one.
  std::vector<Edge*> halves;
};

/// The surface that a side sweeps, and v at the two ends of the side.
struct Band {
  ZIMSurface* surface;
  double startV;
  double endV;
};

// v is measured along the slope, with 0 at the wider end. A side from (5, 0) to (2, 4) has length
// 5 and gets v from 0 to 5; one from (2, 0) to (5, 4) gets v from -5 to 0. The same side run
// backwards swaps startV and endV but covers the same range.
Band CreateRuledBand(ZIMGeoFactory* iFactory, const ZIMProfileSide& iSide) {
  // v grows with z, from 0 at the wider end, since the other may be an apex.
  const bool startsWide = iSide.start.GetX() >= iSide.end.GetX();
  const ZIMMathPoint2D wide = startsWide ? iSide.start : iSide.end;
  const ZIMMathVector2D step = iSide.end - iSide.start;
  const double rise = std::copysign(iSide.GetLength(), step.GetY());
  const double startV = startsWide ? 0 : -rise;
  const double lowV = std::min(startV, startV + rise);
  const double highV = std::max(startV, startV + rise);
  const ZIMMathAxis axes(ZIMMathPoint(0, 0, wide.GetY()));
  if (std::abs(step.GetX()) <= kEpsilon) {
    return {iFactory->CreateCylinder(axes, wide.GetX(), lowV, highV, 0, ZIM2PI), startV, startV + rise};
  }
  // The division needs a side that is not level; Run sends level ones to AddFlat. For the side
  // from (5, 0) to (2, 4) this is atan(-3/4), negative because the cone narrows upwards.
  const double halfAngle = std::atan(step.GetX() / step.GetY());
  return {iFactory->CreateCone(axes, wide.GetX(), halfAngle, lowV, highV, 0, ZIM2PI), startV, startV + rise};
}

// On both surfaces v is the arc's radius times an angle, so v differences are lengths along the
// arc.
Band CreateRoundBand(ZIMGeoFactory* iFactory, const ZIMProfileSide& iArc, bool iIsOfFullCircle) {
  const ZIMMathPoint center(0, 0, iArc.center.GetY());
  if (IsOnAxis(iArc.center)) {
    return {iFactory->CreateSphere(ZIMMathAxis(center), iArc.radius), iArc.radius * iArc.startAngle,
            iArc.radius * iArc.GetEndAngle()};
  }
  // An arc whose centre is beyond the axis is on the inner part of a torus that starts on the far side.
  const bool isInner = iArc.center.GetX() < 0;
  // Turning the frame by half a turn keeps the torus's larger radius positive. The angles are
  // mirrored to match: with the centre at x = -1, an arc from -pi/4 to pi/4 becomes one from 5
  // pi/4 down to 3 pi/4, around the inner side of the tube.
  const double flip = isInner ? -1 : 1;
  const double start = isInner ? ZIMPI - iArc.startAngle : iArc.startAngle;
  const double end = start + flip * iArc.sweep;
  // For a full circle the upper limit goes on to 2 pi, because the torus made for the first side
  // must also hold the second.
  ZIMSurface* torus =
      iFactory->CreateTorus(ZIMMathAxis(center, {flip, 0, 0}, {0, flip, 0}), std::abs(iArc.center.GetX()), iArc.radius,
                            0, ZIM2PI, std::min(start, end), iIsOfFullCircle ? ZIM2PI : std::max(start, end));
  return {torus, iArc.radius * start, iArc.radius * end};
}

class Revolver {
 public:
  Revolver(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile) : _Assembler(iFactory), _Profile(iProfile) {}

  ZIMBody* Run() {
    const std::vector<ZIMProfileSide>& sides = _Profile.GetSides();
    std::vector<Parallel> parallels;
    for (const ZIMProfileSide& side : sides) parallels.push_back(AddParallel(side.start));
    for (std::size_t index = 0; index < sides.size(); ++index) {
      // The end of the last side is the start of the first. Parallels are passed by reference so
      // that an apex vertex made for a side stays with its corner.
      Parallel& next = parallels[(index + 1) % sides.size()];
      if (IsLevel(sides[index])) {
        AddFlat(sides[index], parallels[index], next);
      } else if (!IsAlongAxis(sides[index])) {
        AddHalves(sides[index], parallels[index], next);
      }
    }
    _Assembler.MakeSolid();
    return _Assembler.Finish();
  }

 private:
  Parallel AddParallel(const ZIMMathPoint2D& iCorner) {
    // No vertex yet: the centre of a disc needs none, and one made here would then belong to no
    // edge.
    if (IsOnAxis(iCorner)) return {};
    Parallel parallel{{_Assembler.AddVertex(), _Assembler.AddVertex()}, {}};
    const ZIMProfile circle = ZIMProfile::Circle(0, 0, iCorner.GetX());
    for (int half : {0, 1}) {
      // Half 0 runs from vertex 0 to vertex 1, half 1 back again.
      parallel.halves.push_back(_Assembler.AddEdge(parallel.vertices[half], parallel.vertices[1 - half],
                                                   ZIMStroke::AtLevel(circle.GetSides()[half], iCorner.GetY())));
    }
    return parallel;
  }

  /// A disc or a ring, in one face.
  void AddFlat(const ZIMProfileSide& iSide, const Parallel& iStart, const Parallel& iEnd) {
    // With the matter on the left of the profile, a side that runs inwards is a top and one that
    // runs outwards a bottom. From (5, 3) to (0, 3) the face looks up.
    const short facing = iSide.start.GetX() > iSide.end.GetX() ? 1 : -1;
    const Parallel& outer = facing > 0 ? iStart : iEnd;
    const Parallel& inner = facing > 0 ? iEnd : iStart;
    const ZIMMathPlane plane({0, 0, iSide.start.GetY()}, {1, 0, 0}, {0, 1.0 * facing, 0});
    ZIMFace* face = _Assembler.AddPlanarFace(plane, ZIMBodyAssembler::Along(outer.halves, facing));
    // The inner end is on the axis, so the face is a disc and has no hole.
    if (inner.halves.empty()) return;
    _Assembler.AddLoop(face, ZIMBodyAssembler::Along(inner.halves, -facing), ZIMLocation::kInner);
  }

  Edge* AddMeridian(const ZIMProfileSide& iSide, Parallel& ioStart, Parallel& ioEnd, int iHalf) {
    for (Parallel* parallel : {&ioStart, &ioEnd}) {
      // Both slots get the same vertex, so the two meridians meet in one apex.
      if (!parallel->vertices[0]) parallel->vertices.fill(_Assembler.AddVertex());
    }
    ZIMStroke stroke{Turned(iSide.start, iHalf), Turned(iSide.end, iHalf), std::nullopt, iSide.GetLength()};
    if (iSide.IsArc()) stroke.middle = Turned(iSide.GetMiddle(), iHalf);
    return _Assembler.AddEdge(ioStart.vertices[iHalf], ioEnd.vertices[iHalf], stroke);
  }

  Band CreateBand(const ZIMProfileSide& iSide) {
    // The second side of a full circle reuses the torus. The axis check leaves only circles with
    // their centre at positive x, so the angles need no mirroring here.
    if (_FullTorus) return {_FullTorus, iSide.radius * iSide.startAngle, iSide.radius * iSide.GetEndAngle()};
    const Band band = iSide.IsArc() ? CreateRoundBand(_Assembler.GetFactory(), iSide, _Profile.IsCircle())
                                    : CreateRuledBand(_Assembler.GetFactory(), iSide);
    RequireInput(band.surface, "A side of the profile sweeps a degenerate surface.");
    if (_Profile.IsCircle()) _FullTorus = band.surface;
    return band;
  }

  /// Two faces on one surface, between the meridians at no turn and at half a turn.
  void AddHalves(const ZIMProfileSide& iSide, Parallel& ioStart, Parallel& ioEnd) {
    const std::array meridians{AddMeridian(iSide, ioStart, ioEnd, 0), AddMeridian(iSide, ioStart, ioEnd, 1)};
    const auto [surface, startV, endV] = CreateBand(iSide);
    const double halfTurn = surface->GetPeriodU() / 2;
    for (int half : {0, 1}) {
      // Surfaces may count the turn from 0 or from minus half a turn. With a period of 10, the
      // halves are 0 to 5 and 5 to 10 in the first case, 0 to 5 and -5 to 0 in the second. Either
      // way meridian 0 lies at u = 0, or a full turn from it.
      const bool turnStartsAtZero = surface->GetMaxLimits().GetLowU() > -halfTurn / 2;
      const double lowU = half * (turnStartsAtZero ? halfTurn : -halfTurn);
      const double highU = lowU + halfTurn;
      ZIMBodyAssembler::Loop loop;
      const auto use = [&](Edge* iEdge, short iUseSide, const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
        loop.push_back(_Assembler.StraightUse(iEdge, iUseSide, surface, iFrom, iTo));
      };
      // At an apex there is no half circle to use, and the loop keeps three edges.
      if (!ioStart.halves.empty()) use(ioStart.halves[half], kSideLeft, {lowU, startV}, {highU, startV});
      use(meridians[1 - half], kSideLeft, {highU, startV}, {highU, endV});
      if (!ioEnd.halves.empty()) use(ioEnd.halves[half], kSideRight, {lowU, endV}, {highU, endV});
      use(meridians[half], kSideRight, {lowU, startV}, {lowU, endV});
      // A side that climbs in v has the matter towards the axis, so the surface's own normal
      // points out; one that descends needs it turned round.
      _Assembler.AddFace(surface, endV > startV ? 1 : -1, loop);
    }
  }

  ZIMBodyAssembler _Assembler;
  const ZIMProfile& _Profile;
  // Stays null unless the profile is a full circle.
  ZIMSurface* _FullTorus = nullptr;
};

}  // namespace

ZIMBody* ZIMCreateRevolve(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile) {
  RequireClearOfAxis(iProfile.GetSides());
  return Revolver(iFactory, iProfile).Run();
}
