// The experimental search of the vertices where a fillet between two faces is pointed for geometric reasons: where
// the borders of the two faces meet with tangent surfaces. It runs only under the debug switch
// "ZIMTopRibGeoPointedBlend".

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "math/ZIMMathBox.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

namespace {

/// An edge of one face that comes near the other face, with its curve on its own face.
struct NearEdge {
  ZIMEdge* edge;
  ZIMPCurve* pcurve;
};

/// A vertex of such an edge near the other face, with its parameter on the edge's curve.
struct NearVertex {
  ZIMVertex* vertex;
  NearEdge edge;
  ZIMCrvParam param;
};

/// One face support, and what of its border comes within the tolerance of the other face.
struct FaceSide {
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  short orientation = 1;
  std::vector<NearEdge> edges;
  std::vector<NearVertex> vertices;
};

/// The edges and vertices of ioSide's face that come within iTolerance of the other face's box.
void CollectNearBorder(ZIMSoftwareConfiguration* iConfig, const ZIMMathBox& iOtherBox, double iTolerance,
                       FaceSide& ioSide) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetAllEdges(ioSide.face, edges);
  for (ZIMEdge* edge : edges) {
    if (!edge->GetBoundingBox().IsIntersecting(iOtherBox, iTolerance)) continue;
    ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, edge, ioSide.face);
    if (!pcurve) continue;
    const NearEdge near{edge, pcurve};
    ioSide.edges.push_back(near);
    for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      if (!vertex || !vertex->GetBoundingBox().IsIntersecting(iOtherBox, iTolerance)) continue;
      ZIMCrvParam param;
      if (TopologicalBasic::GetGeometryOn(iConfig, vertex, edge, ioSide.face, param))
        ioSide.vertices.push_back({vertex, near, param});
    }
  }
}

/// The search between the two sides, in the order vertex-vertex, vertex-edge, edge-edge, stopping at the first kind
/// that finds something.
struct GeoPointedSearch {
  ZIMBody* body;
  ZIMSoftwareConfiguration* config;
  double radius;
  double tolerance;
  std::array<FaceSide, 2>& sides;
  ZIMListPtrZIMVertex& vertices;
  ZIMRawCollint& orientations;

  bool Create(const NearEdge& iFirst, ZIMCrvParam iFirstParam, const NearEdge& iSecond, ZIMCrvParam iSecondParam) {
    return ZIMPointedBlendUtilities::CreatePointedVertexOnEdges(
        body, config, radius, iFirst.edge, iSecond.edge, sides[0].surface, sides[1].surface, sides[0].orientation,
        sides[1].orientation, iFirst.pcurve, iSecond.pcurve, iFirstParam, iSecondParam, vertices, orientations);
  }
  void TraceFound(const char* iKind) const {
    Trace("ZIMPointedBlendUtilities::CreateGeoPointedVertices ", iKind, " solution found between Face",
          sides[0].face->GetTag(), " and Face", sides[1].face->GetTag());
  }

  bool VertexVertex() {
    bool found = false;
    for (const NearVertex& first : sides[0].vertices)
      for (const NearVertex& second : sides[1].vertices) {
        if (first.vertex->GetMathPoint().DistanceTo(second.vertex->GetMathPoint()) > tolerance) continue;
        if (!Create(first.edge, first.param, second.edge, second.param)) continue;
        TraceFound("Vertex Vertex");
        found = true;
      }
    return found;
  }

  /// A vertex of side iFrom and the nearest point of an edge of the other side.
  bool VertexEdge(int iFrom) {
    bool found = false;
    ZIMGeoFactory* factory = body->GetFactory();
    for (const NearVertex& near : sides[iFrom].vertices)
      for (const NearEdge& edge : sides[1 - iFrom].edges) {
        std::unique_ptr<ZIMDistanceMinPtCrv> distance =
            ZIMCreateDistanceMin(factory, config, near.vertex->GetMathPoint(), edge.pcurve);
        if (!distance) continue;
        distance->Run();
        if (!distance->HasResult() || distance->GetDistance() > tolerance) continue;
        const bool made = iFrom == 0 ? Create(near.edge, near.param, edge, distance->GetParam())
                                     : Create(edge, distance->GetParam(), near.edge, near.param);
        if (!made) continue;
        TraceFound("Vertex  Edge ");
        found = true;
      }
    return found;
  }

  bool EdgeEdge() {
    bool found = false;
    ZIMGeoFactory* factory = body->GetFactory();
    for (const NearEdge& first : sides[0].edges)
      for (const NearEdge& second : sides[1].edges) {
        std::unique_ptr<ZIMIntersectionCrvCrv> intersection = ZIMCreateIntersection(
            factory, config, static_cast<ZIMCurve*>(first.pcurve), static_cast<ZIMCurve*>(second.pcurve));
        if (!intersection) continue;
        intersection->Run();
        for (intersection->BeginningPoint(); intersection->NextPoint();)
          if (Create(first, intersection->GetCurveParam(1), second, intersection->GetCurveParam(2))) found = true;
      }
    return found;
  }
};

}  // namespace

void ZIMPointedBlendUtilities::CreateGeoPointedVertices(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                        const std::array<ZIMTopRibSupport*, 2>& iSupports,
                                                        double iRadius, ZIMListPtrZIMVertex& ioVertices,
                                                        ZIMRawCollint& ioOrientations) {
  if (!IsGeoPointedBlendActivated()) return;
  ZIM_RETURN_IF_NULL(iBody && iSupports[0] && iSupports[1]);
  std::array<FaceSide, 2> sides;
  for (int side = 0; side < 2; ++side) {
    sides[side].face = ZIMCast<ZIMFace>(iSupports[side]->GetSuppCell());
    if (!sides[side].face) return;
    sides[side].surface = sides[side].face->GetSurface();
    sides[side].orientation = static_cast<short>(iSupports[side]->GetOrientation());
  }
  const double tolerance = 10 * iBody->GetFactory()->GetResolution();
  const std::array<ZIMMathBox, 2> boxes = {sides[0].face->GetBoundingBox(), sides[1].face->GetBoundingBox()};
  if (!boxes[0].IsIntersecting(boxes[1], tolerance)) return;

  try {
    for (int side = 0; side < 2; ++side) CollectNearBorder(iConfig, boxes[1 - side], tolerance, sides[side]);
    GeoPointedSearch search{iBody, iConfig, iRadius, tolerance, sides, ioVertices, ioOrientations};
    if (search.VertexVertex()) return;
    if (search.VertexEdge(0) | search.VertexEdge(1)) return;
    search.EdgeEdge();
  } catch (const ZIMError& error) {
    Trace("Exception flushed by ZIMPointedBlendUtilities::CreateGeoPointedVertices: ", error.GetMessage());
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
  }
}
