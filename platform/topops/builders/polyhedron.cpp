/*
 * Builds a solid from points and from faces given as lists of point numbers that start at 1. Each
 * face contributes a plane and a loop of edge uses, and the edges are shared between faces.
 * Whether the faces fit together is left to the body checker, which runs on the completed body
 * before it is finished.
 */
#include <algorithm>
#include <map>

#include "topology/ZIMBodyChecker.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMBodyAssembler.h"
#include "topops/builders/builder_input.h"

namespace {

/// The plane of a polygon, whose normal it turns counter-clockwise about.
ZIMMathPlane GetPlaneOf(const std::vector<ZIMMathPoint>& iCorners) {
  const ZIMMathPoint center = Centroid(iCorners);
  ZIMMathVector normal;
  for (std::size_t index = 0; index < iCorners.size(); ++index) {
    // Sums the cross products of a fan of triangles around the centroid. The signed parts also add
    // up correctly for a concave outline, and the length is twice the area: 200 for a square of
    // side 10.
    normal += Cross(iCorners[index] - center, iCorners[(index + 1) % iCorners.size()] - center);
  }
  RequireInput(normal.Norm() > kBuilderResolution * kBuilderResolution, "A face of the polyhedron has no area.");
  const ZIMMathPlane plane(center, normal);
  for (const ZIMMathPoint& corner : iCorners) {
    // With half the resolution for each face, two planes that share a corner are at most one
    // resolution apart there.
    RequireInput(plane.DistanceTo(corner) <= kBuilderResolution / 2, "A face of the polyhedron is not flat.");
  }
  return plane;
}

// Vertices and edges are found by point number, not by position, so points with equal coordinates
// but different numbers are not merged.
class PolyhedronMaker {
 public:
  PolyhedronMaker(ZIMBodyAssembler& ioAssembler, const std::vector<ZIMMathPoint>& iPoints)
      : _Assembler(ioAssembler), _Points(iPoints) {}

  void AddFace(const std::vector<int>& iNumbers) {
    RequireInput(iNumbers.size() >= 3, "A face of a polyhedron needs three points.");
    std::vector<ZIMMathPoint> corners;
    ZIMBodyAssembler::Loop loop;
    for (std::size_t index = 0; index < iNumbers.size(); ++index) {
      corners.push_back(GetPoint(iNumbers[index]));
      loop.push_back(GetUse(iNumbers[index], iNumbers[(index + 1) % iNumbers.size()]));
    }
    _Assembler.AddPlanarFace(GetPlaneOf(corners), loop);
  }

 private:
  const ZIMMathPoint& GetPoint(int iNumber) const {
    RequireInput(iNumber >= 1 && iNumber <= std::ssize(_Points), "A face names a point that does not exist.");
    return _Points[iNumber - 1];
  }

  ZIMVertex* GetVertex(int iNumber) {
    ZIMVertex*& vertex = _Vertices[iNumber];
    if (!vertex) vertex = _Assembler.AddVertex();
    return vertex;
  }

  ZIMBodyAssembler::Use GetUse(int iFrom, int iTo) {
    // An edge is stored once, running from the lower number to the higher. Faces 1-2-3 and 2-1-4
    // share the edge {1, 2}, the first using it on the left and the second on the right.
    const auto [low, high] = std::minmax(iFrom, iTo);
    ZIMBodyAssembler::Edge*& edge = _Edges[{low, high}];
    if (!edge) {
      const ZIMStroke stroke = ZIMStroke::Segment(GetPoint(low), GetPoint(high));
      // Also catches a face that names the same point twice in a row.
      RequireInput(stroke.length > kBuilderResolution, "An edge of the polyhedron has no length.");
      ZIMVertex* start = GetVertex(low);
      edge = _Assembler.AddEdge(start, GetVertex(high), stroke);
    }
    return {edge, iFrom < iTo ? kSideLeft : kSideRight};
  }

  ZIMBodyAssembler& _Assembler;
  const std::vector<ZIMMathPoint>& _Points;
  std::map<int, ZIMVertex*> _Vertices;
  std::map<std::pair<int, int>, ZIMBodyAssembler::Edge*> _Edges;
};

}  // namespace

ZIMBody* ZIMCreatePolyhedron(ZIMGeoFactory* iFactory, const std::vector<ZIMMathPoint>& iPoints,
                             const std::vector<std::vector<int>>& iFaces) {
  RequireInput(std::ranges::all_of(iPoints, IsValidPoint),
               "A point of the polyhedron is not a number or lies outside the model.");
  // Fewer flat faces cannot enclose a volume.
  RequireInput(iFaces.size() >= 4, "A polyhedron needs four faces.");
  ZIMBodyAssembler assembler(iFactory);
  PolyhedronMaker maker(assembler, iPoints);
  for (const std::vector<int>& face : iFaces) maker.AddFace(face);
  assembler.MakeSolid();
  const ZIMBodyCheckReport report = CheckBody(assembler.Complete());
  if (!report.IsValid()) throw ZIMTopObjInputError("The faces do not bound a solid: " + report.GetText());
  return assembler.Finish();
}
