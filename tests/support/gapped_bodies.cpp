/*
 * Builds small solids whose faces no longer meet at their shared edges, and measures how far apart
 * they are. A sound body is made first, then some of its planes are exchanged for shifted parallel
 * ones while the topology is copied as it was. The measuring side evaluates the p-curves of an
 * edge on each adjoining face and takes the largest distance between the points found. The
 * builders hand back a new body and remove the one they started from, so only the returned pointer
 * may be used afterwards.
 */
#include "support/gapped_bodies.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "math/constants.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

// Side of the cubes, height of the prisms, and the scale of the star outline.
constexpr double kSide = 10;

template <class Cell>
Cell* CenteredAt(const ZIMListPtr<Cell>& iCells, const ZIMMathPoint& iPoint) {
  // The nearest cell wins however far it is, and the first one wins a tie, so a wrong point still
  // gives a cell. The list must not be empty, since the result is dereferenced.
  return *std::ranges::min_element(
      iCells, {}, [&](const Cell* cell) { return cell->GetBoundingBox().GetCenter().DistanceTo(iPoint); });
}

/// Where each face of the edge puts that point of it.
void AddPlaces(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMBody* iBody,
               std::vector<ZIMMathPoint>& ioPlaces) {
  for (const ZIMCellIterator::Entry& user : iEdge->GetUsers(iBody)) {
    const ZIMPCurve* pcurve = iEdge->GetPCurve(static_cast<ZIMFace*>(user.cell), user.side);
    // The parameter belongs to the edge's own curve. It is converted for each p-curve, because
    // comparing different positions along the edge would show up as a false gap.
    ioPlaces.push_back(pcurve->EvalPoint(iEdge->GetCurve()->GetEquivalentParam(iParam, iEdge->GetCurve(), pcurve)));
  }
}

// The largest distance between two of the places; 0 when there are fewer than two.
double GetSpread(const std::vector<ZIMMathPoint>& iPlaces) {
  double spread = 0;
  for (const ZIMMathPoint& a : iPlaces) {
    for (const ZIMMathPoint& b : iPlaces) spread = std::max(spread, a.DistanceTo(b));
  }
  return spread;
}

/// Corners on two circles in turn, so that they stay sharp however many there are.
ZIMProfile CreateStar(int iNbSides) {
  std::vector<ZIMProfile::Item> corners;
  for (int i = 0; i < iNbSides; ++i) {
    // The inner circle has a circumference of kSide per corner, so the outline grows with the
    // number of sides instead of its sides shrinking. With 8 sides the radii alternate between
    // 17.7 and 12.7.
    const double radius = kSide * iNbSides / ZIM2PI + (i % 2 == 0 ? kSide / 2 : 0);
    corners.push_back({radius * std::cos(ZIM2PI * i / iNbSides), radius * std::sin(ZIM2PI * i / iNbSides)});
  }
  return ZIMProfile(corners);
}

}  // namespace

ZIMFace* FaceCenteredAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  return CenteredAt(iBody->GetFaces(), iPoint);
}

ZIMEdge* EdgeCenteredAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  return CenteredAt(iBody->GetEdges(), iPoint);
}

// The face must lie on a plane. Origin moves but both directions are kept, so the same surface
// parameters give a point displaced by exactly iShift.
ZIMSurface* CreateShiftedPlane(const ZIMFace* iFace, const ZIMMathVector& iShift) {
  const ZIMMathPlane plane = ZIMCast<ZIMPlane>(iFace->GetSurface())->GetMathPlane();
  return iFace->GetFactory()->CreatePlane(
      ZIMMathPlane(plane.GetOrigin() + iShift, plane.GetFirstDirection(), plane.GetSecondDirection()));
}

// Copies the body with each old surface mapped to its replacement. The image has to be read before
// the original is removed with its dependencies, and iBody is invalid on return.
ZIMBody* SwapSurfaces(ZIMBody* iBody, const std::vector<std::pair<ZIMSurface*, ZIMSurface*>>& iSwaps) {
  ZIMSimplifyManager manager(iBody->GetFactory());
  manager.Add(iBody);
  for (const auto& [old, replacement] : iSwaps) manager.Add(old, replacement);
  manager.Run();
  ZIMBody* copy = manager.ReadImage(iBody);
  copy->Completed(true);
  iBody->GetFactory()->Remove(iBody, ZIMRemoveMode::kWithDependencies);
  return copy;
}

ZIMBody* ShiftFace(ZIMBody* iBody, const ZIMMathPoint& iCenter, const ZIMMathVector& iShift) {
  const ZIMFace* face = FaceCenteredAt(iBody, iCenter);
  return SwapSurfaces(iBody, {{face->GetSurface(), CreateShiftedPlane(face, iShift)}});
}

ZIMBody* CreateRaisedCube(ZIMGeoFactory* ioFactory, double iGap) {
  return ShiftFace(ZIMCreateBox(ioFactory, kSide, kSide, kSide), {kSide / 2, kSide / 2, kSide}, {0, 0, iGap});
}

ZIMBody* CreateCubeWithMovedTriangle(ZIMGeoFactory* ioFactory, const ZIMMathVector& iShift) {
  ZIMBody* cube =
      ZIMCreatePolyhedron(ioFactory,
                          {{0, 0, 0},
                           {kSide, 0, 0},
                           {kSide, kSide, 0},
                           {0, kSide, 0},
                           {0, 0, kSide},
                           {kSide, 0, kSide},
                           {kSide, kSide, kSide},
                           {0, kSide, kSide}},
                          {{1, 4, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  // Both triangles have one box: the moved one is told by its corner.
  const ZIMListPtrZIMFace faces = cube->GetFaces();
  // The side faces at that corner have four vertices, so the count of three leaves only the
  // triangle 5, 7, 8 of the top.
  const ZIMFace* moved = *std::ranges::find_if(faces, [](const ZIMFace* iFace) {
    const ZIMListPtrZIMVertex corners = iFace->GetVertices();
    return corners.Size() == 3 && std::ranges::any_of(corners, [](const ZIMVertex* iCorner) {
             return iCorner->GetMathPoint().DistanceTo({0, kSide, kSide}) < 1e-9;
           });
  });
  return SwapSurfaces(cube, {{moved->GetSurface(), CreateShiftedPlane(moved, iShift)}});
}

ZIMBody* CreateCubeWithRaisedTriangle(ZIMGeoFactory* ioFactory, double iGap) {
  return CreateCubeWithMovedTriangle(ioFactory, {0, 0, iGap});
}

ZIMBody* CreateGappedPrism(ZIMGeoFactory* ioFactory, int iNbSides, double iGap) {
  ZIMBody* prism = ZIMCreatePrism(ioFactory, CreateStar(iNbSides), kSide);

  std::vector<std::pair<ZIMSurface*, ZIMSurface*>> swaps;
  // The swaps are collected over all the faces first, because SwapSurfaces removes the prism they
  // are read from.
  for (const ZIMFace* face : prism->GetFaces()) {
    const ZIMMathVector outwards = ZIMCast<ZIMPlane>(face->GetSurface())->GetNormal();
    // The caps have a normal along z and the sides a horizontal one, so 0.5 separates them
    // clearly. Caps stay in place, which keeps the height at kSide.
    const bool isCap = std::abs(outwards.GetZ()) > 0.5;
    if (!isCap) swaps.emplace_back(face->GetSurface(), CreateShiftedPlane(face, outwards * iGap));
  }
  return SwapSurfaces(prism, swaps);
}

double GetHealedPrismVolume(int iNbSides, double iGap) {
  const ZIMProfile star = CreateStar(iNbSides);
  double area = star.GetArea();
  // Starts from the last side so that the first corner is counted too.
  ZIMMathVector2D before = star.GetSides().back().end - star.GetSides().back().start;
  for (const ZIMProfileSide& side : star.GetSides()) {
    const ZIMMathVector2D along = side.end - side.start;
    // Moving every side outwards adds a strip along it and a correction at each corner, negative
    // where the outline turns inwards. A plain square of side 10 with a gap of 1 would give 100 +
    // 40 + 4 tan 45 = 144, which is 12 squared.
    area += iGap * side.GetLength() + iGap * iGap * std::tan(before.GetSignedAngleTo(along) / 2);
    before = along;
  }
  return area * kSide;
}

ZIMBody* CreatePartedTangentBlock(ZIMGeoFactory* ioFactory, double iGap) {
  // The arc's middle point, about (18.83, 1.17), puts it on the circle of radius 4 round (16, 4),
  // tangent to the sides at (16, 0) and (20, 4).
  const double diagonal = 4 * std::sqrt(0.5);
  const ZIMProfile profile{{0, 0}, {16, 0}, ZIMProfile::Arc(16 + diagonal, 4 - diagonal), {20, 4}, {20, 10}, {0, 10}};
  // The face y = 0 moves down by the gap. As the cylinder reaches no lower than y = 0, a positive
  // gap leaves the moved plane and the cylinder without any intersection.
  return ShiftFace(ZIMCreatePrism(ioFactory, profile, kSide), {8, 0, 5}, {0, -iGap, 0});
}

double MeasureGap(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  constexpr int kNbSteps = 16;
  const ZIMCrvParam start = iEdge->GetParam(kSideStart).value();
  const double range = iEdge->GetParam(kSideEnd).value() - start;
  double gap = 0;
  // Samples 17 evenly spaced points, both ends included. The places are gathered afresh at each
  // step, so only points of one parameter are compared.
  for (int step = 0; step <= kNbSteps; ++step) {
    std::vector<ZIMMathPoint> places;
    AddPlaces(iEdge, start + range * step / kNbSteps, iBody, places);
    gap = std::max(gap, GetSpread(places));
  }
  return gap;
}

double MeasureGap(const ZIMVertex* iVertex, const ZIMBody* iBody) {
  // The vertex's own point counts as a place, along with the end of each edge that uses it as seen
  // from that edge's faces.
  std::vector<ZIMMathPoint> places{iVertex->GetMathPoint()};
  for (const ZIMCellIterator::Entry& user : iVertex->GetUsers(iBody)) {
    const ZIMEdge* edge = static_cast<ZIMEdge*>(user.cell);
    AddPlaces(edge, edge->GetParam(user.side).value(), iBody, places);
  }
  return GetSpread(places);
}

// Vertices are measured as well as edges, since faces that share only a corner are never compared
// along an edge.
double MeasureGap(const ZIMBody* iBody) {
  double gap = 0;
  for (const ZIMEdge* edge : iBody->GetEdges()) gap = std::max(gap, MeasureGap(edge, iBody));
  for (const ZIMVertex* vertex : iBody->GetVertices()) gap = std::max(gap, MeasureGap(vertex, iBody));
  return gap;
}
