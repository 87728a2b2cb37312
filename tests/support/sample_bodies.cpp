/*
 * Supplies solids whose volume and area are known in closed form, and the sketch that builds
 * bodies cell by cell. BodySketch collects edges and faces in one open shell, merging edge ends
 * that coincide into shared vertices, and MakeSolid finally turns that shell into a lump. The
 * seamed spheres and torus are made through the sketch, the other samples by the platform's
 * builders.
 */
#include "support/sample_bodies.h"

#include <cmath>
#include <ostream>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTorus.h"
#include "math/ZIMMathAxis.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topops/body_builders.h"

namespace {

// Edge ends no further apart than this share a vertex.
constexpr double kSamePlace = 1e-9;

/// One face over all of a surface that is closed in u. Its two other sides are a seam, edges of no length at the
/// poles, or left out.
ZIMBody* CreateSeamedSolid(ZIMSurface* iSurface, bool iHasPoleEdges) {
  ZIMGeoFactory* factory = iSurface->GetFactory();
  // The arguments are shares of the surface's limits, so 0 and 1 are the ends of its range in
  // either direction.
  const auto line = [&](double iU0, double iV0, double iU1, double iV1) {
    const ZIMSurLimits limits = iSurface->GetLimits();
    return factory->CreatePLine(ZIMSurParam(iU0, iV0, limits), ZIMSurParam(iU1, iV1, limits), iSurface);
  };
  ZIMPLine *left = line(0, 0, 0, 1), *right = line(1, 0, 1, 1), *bottom = line(0, 0, 1, 0), *top = line(0, 1, 1, 1);
  BodySketch sketch(factory);
  // Left and right are the same curve in space, so one edge carries both. The loop then uses it
  // twice, in opposite senses, and each use names its own line because the edge alone would not
  // tell them apart.
  ZIMEdge* seam = sketch.AddEdge({left, right});
  if (iSurface->IsClosedInV()) {
    ZIMEdge* equator = sketch.AddEdge({bottom, top});
    // The loop goes round the parameter rectangle: bottom forward, right upward, top backward,
    // left downward.
    sketch.AddFace(iSurface, {{{equator, 1, bottom}, {seam, 1, right}, {equator, -1, top}, {seam, -1, left}}});
  } else if (iHasPoleEdges) {
    sketch.AddFace(iSurface,
                   {{{sketch.AddEdge({bottom}), 1}, {seam, 1, right}, {sketch.AddEdge({top}), -1}, {seam, -1, left}}});
  } else {
    // Without pole edges the two uses of the seam close the loop in space, though their lines lie
    // apart in the parameter plane.
    sketch.AddFace(iSurface, {{{seam, 1, right}, {seam, -1, left}}});
  }
  sketch.MakeSolid();
  return sketch.GetBody();
}

ZIMBody* CreatePlate(ZIMGeoFactory* iFactory) {
  // The boss adds 144 pi x 20 and the hole takes 64 pi x 10, which gives the 2240 pi in the
  // sample's volume.
  ZIMBody* plate = ZIMCreateBoss(ZIMCreateBox(iFactory, 100, 60, 10), ZIMProfile::Circle(25, 30, 12), 10, 20);
  return ZIMCreateBoss(plate, ZIMProfile::Circle(70, 30, 8), 10, -10);
}

// The hole lies between the rim and the chords of a coarse mesh.
ZIMBody* CreateDiscWithHoleAtRim(ZIMGeoFactory* iFactory) {
  // The centre is 49.9 from the axis, so the hole reaches out to 49.95 and leaves 0.05 of matter
  // before the rim at 50.
  const ZIMProfile hole = ZIMProfile::Circle(49.9 * std::cos(0.1), 49.9 * std::sin(0.1), 0.05);
  return ZIMCreateBoss(ZIMCreatePrism(iFactory, ZIMProfile::Circle(0, 0, 50), 5), hole, 5, -5);
}

// The top is z = 10 + x² / 90 over 90 x 30.
ZIMBody* CreateParabolicWave(ZIMGeoFactory* iFactory) {
  // Along x the heights 10, 10, 40, 100 are the Bezier poles of 10 + 90 t² with t = x / 90; at x =
  // 45 both forms give 32.5.
  return ZIMCreateWave(iFactory, 90, 30, {10, 10, 40, 100, 10, 10, 40, 100, 10, 10, 40, 100, 10, 10, 40, 100});
}

}  // namespace

std::ostream& operator<<(std::ostream& ioStream, const SampleSolid& iSample) { return ioStream << iSample.name; }

const std::vector<SampleSolid>& GetSampleSolids() {
  constexpr double pi = ZIMPI;
  // The length of the wave's top profile: its slope is x / 45, and the root of 1 + slope² is
  // integrated from 0 to 90.
  const double parabola = 45 * (std::sqrt(5) + std::asinh(2) / 2);
  // Each entry holds a name, a builder, the exact volume and the exact area. The list is made
  // once, at the first call, while the bodies are built only when a builder is run.
  static const std::vector<SampleSolid> samples{
      {"Box", [](auto* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); }, 240000, 24800},
      {"Tetrahedron",
       [](auto* iFactory) {
         // The corners of the faces are counted from 1. The area is three right triangles of 18
         // and a slanted one of side 6√2, which is 18√3.
         return ZIMCreatePolyhedron(iFactory, {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}},
                                    {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}});
       },
       36, 54 + 18 * std::sqrt(3)},
      {"NotchedSlot",
       [](auto* iFactory) {
         // The arc at one end bulges out by the half disc that the arc at the other end cuts away,
         // so the section stays 80 x 20 = 1600.
         return ZIMCreatePrism(
             iFactory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}, ZIMProfile::Arc(10, 10)}, 5);
       },
       8000, 3200 + 5 * (160 + 20 * pi)},
      {"Plate", CreatePlate, 60000 + 2240 * pi, 15200 + (480 + 160 - 128) * pi},
      {"DiscWithHoleAtRim", CreateDiscWithHoleAtRim, 5 * pi * (2500 - 0.0025), pi * (2 * (2500 - 0.0025) + 500.5)},
      {"Cone",
       [](auto* iFactory) {
         return ZIMCreateRevolve(iFactory, {{0, 0}, {30, 0}, {0, 40}});
       },
       12000 * pi, 2400 * pi},
      {"Sphere",
       [](auto* iFactory) {
         return ZIMCreateRevolve(iFactory, {{0, -10}, ZIMProfile::Arc(10, 0), {0, 10}});
       },
       4000 * pi / 3, 400 * pi},
      {"Torus", [](auto* iFactory) { return ZIMCreateRevolve(iFactory, ZIMProfile::Circle(30, 0, 10)); },
       6000 * pi * pi, 1200 * pi * pi},
      {"Wave", CreateParabolicWave, 108000, 2700 + 2 * 3600 + 30 * (10 + 100 + parabola)},
      {"SphereWithSeam", [](auto* iFactory) { return CreateSeamedSolid(iFactory->CreateSphere({}, 10), false); },
       4000 * pi / 3, 400 * pi},
      {"SphereWithPoleEdges", [](auto* iFactory) { return CreateSeamedSolid(iFactory->CreateSphere({}, 10), true); },
       4000 * pi / 3, 400 * pi},
      {"TorusWithSeams",
       [](auto* iFactory) { return CreateSeamedSolid(iFactory->CreateTorus({}, 30, 10, 0, ZIM2PI, 0, ZIM2PI), false); },
       6000 * pi * pi, 1200 * pi * pi},
  };
  return samples;
}

BodySketch::BodySketch(ZIMGeoFactory* ioFactory)
    : _Factory(ioFactory), _Body(ioFactory->CreateBody()), _Shell(_Body->CreateShell()) {
  _Body->AddDomain(_Shell);
}

// The first vertex near enough takes the point into its macro point; otherwise a new vertex is
// made and remembered for later edges. An edge that closes on itself thus gets one vertex for both
// ends.
ZIMVertex* BodySketch::GetVertexAt(ZIMPointOnEdgeCurve* iPoint) {
  for (ZIMVertex* vertex : _Vertices) {
    if (vertex->GetMathPoint().DistanceTo(iPoint->GetMathPoint()) > kSamePlace) continue;
    vertex->GetMacroPoint()->AddPoint(iPoint);
    return vertex;
  }
  return _Vertices.emplace_back(_Body->CreateVertex(_Factory->CreateMacroPoint({iPoint})));
}

ZIMEdge* BodySketch::AddEdge(const std::vector<ZIMCurve*>& iCurves) {
  ZIMSimCurve* curve = _Factory->CreateSimCurveWithOneParameter(iCurves);
  ZIMPointOnEdgeCurve* start = _Factory->CreatePointOnEdgeCurve(curve, curve->GetStartLimit());
  ZIMPointOnEdgeCurve* end = _Factory->CreatePointOnEdgeCurve(curve, curve->GetEndLimit());
  // Found in a statement of its own, since the order in which arguments are evaluated is
  // unspecified; the start vertex is thus made before the end one.
  ZIMVertex* startVertex = GetVertexAt(start);
  return _Body->CreateEdge(curve, startVertex, start, GetVertexAt(end), end);
}

ZIMOrientedCell BodySketch::AddLine(ZIMSurface* iSurface, const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
  return {AddEdge({_Factory->CreatePLine(iStart, iEnd, iSurface)})};
}

ZIMOrientedCell BodySketch::AddArc(ZIMSurface* iSurface, const ZIMSurParam& iCenter, double iRadius, double iStartAngle,
                                   double iEndAngle, short iSide) {
  return {AddEdge({_Factory->CreatePCircle(iRadius, iCenter, iStartAngle, iEndAngle, iSurface)}), iSide};
}

BodySketch::Loop BodySketch::AddPolygon(ZIMSurface* iSurface, const std::vector<ZIMSurParam>& iCorners) {
  Loop loop;
  for (std::size_t index = 0; index < iCorners.size(); ++index) {
    // The remainder leads the last corner back to the first: of three corners, index 2 is joined
    // to index 0.
    loop.push_back(AddLine(iSurface, iCorners[index], iCorners[(index + 1) % iCorners.size()]));
  }
  return loop;
}

ZIMFace* BodySketch::AddFace(ZIMSurface* iSurface, const std::vector<Loop>& iLoops) {
  ZIMFace* face = _Body->CreateFace();
  face->SetSurface(iSurface, 1);
  for (const Loop& uses : iLoops) {
    // The first loop given becomes the outer one and those after it inner ones, so the outer
    // boundary must lead iLoops.
    ZIMLoop* loop = _Body->CreateLoop(face->GetNbLoops() == 0 ? ZIMLocation::kOuter : ZIMLocation::kInner);
    loop->AppendUses(uses);
    face->AddLoop(loop);
  }
  _Shell->AddCell(face, -1);
  return face;
}

void BodySketch::AddFacesOf(const ZIMBody* iBody, short iSide) {
  const ZIMShell* shell = iBody->GetFirstShell();
  // The faces themselves are added, not copies. Multiplying by iSide keeps their sides relative to
  // one another: 1 leaves them as they were, -1 turns them all over.
  for (ZIMFace* face : shell->GetFaces())
    _Shell->AddCell(face, static_cast<short>(iSide * shell->GetCellOrientation(face)));
}

ZIMVolume* BodySketch::MakeSolid() {
  ZIMVolume* volume = _Body->CreateVolume();
  volume->AddShell(_Shell);
  ZIMLump* lump = _Body->CreateLump();
  lump->AddCell(volume);
  // The lump takes the place of the shell that the constructor made a domain, so this is meant to
  // be called once, after the faces are in.
  _Body->ReplaceDomain(_Shell, lump);
  return volume;
}
