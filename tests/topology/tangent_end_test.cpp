// A guest that ends on another, tangent to it there, joins it: the contact stays even when contacts that do not cross
// are dropped. A touch between the insides of both edges is dropped.

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"

namespace {

constexpr double kPi = std::numbers::pi;

/// The face [0, 100] x [0, 60] of a plane whose (u, v) are lengths, and guests on it in a body of their own.
struct TangentScene {
  TangentScene() {
    face = sketch.AddFace(surface, {sketch.AddPolygon(surface, {{0, 0}, {100, 0}, {100, 60}, {0, 60}})});
    sketch.GetBody()->Freeze();
    op.SetBody(work);
  }
  ZIMEdge* Guest(ZIMPCurve* iCurve) {
    ZIMEdge* edge = work->CreateEdge();
    edge->SetCurve(factory.CreateSimCurve(iCurve), 1);
    CreateBorder(work, nullptr, edge);
    return op.SplitEdge(edge, face).at(0);
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* surface = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  ZIMFace* face = nullptr;
  ZIMBody* work = factory.CreateBody();
  ZIMTopologicalOperator op{&factory, ZIMTopData()};
};

}  // namespace

TEST(IntersectCuttingEdges, KeepsATangentContactAtTheEndOfAGuest) {
  // Arcs of radius 5 round (20, 15) that touch the line v = 10 at (20, 10): at their start, at their end, or inside.
  struct Row {
    double startAngle, endAngle;
    int nbKept;
  };
  const Row rows[] = {{1.5 * kPi, 2 * kPi, 1}, {kPi, 1.5 * kPi, 1}, {kPi, 2 * kPi, 0}};
  for (const Row& row : rows) {
    for (const bool isLineFirst : {true, false}) {
      TangentScene scene;
      ZIMEdge* line = scene.Guest(scene.factory.CreatePLine({5, 10}, {35, 10}, scene.surface));
      ZIMEdge* arc = scene.Guest(scene.factory.CreatePCircle(5, {20, 15}, row.startAngle, row.endAngle, scene.surface));
      ZIMListPtrZIMVertex vertices;
      const int count = isLineFirst ? scene.op.IntersectCuttingEdges(scene.face, line, arc, vertices, true, true)
                                    : scene.op.IntersectCuttingEdges(scene.face, arc, line, vertices, true, true);
      ASSERT_EQ(count, row.nbKept) << row.startAngle << " " << isLineFirst;
      // Whatever the order, a kept contact is where the arc touches.
      if (count == 1) {
        const ZIMMathPoint touch = scene.surface->EvalPoint(ZIMSurParam(20, 10));
        EXPECT_NEAR(vertices.Last()->GetMathPoint().DistanceTo(touch), 0, 1e-6) << row.startAngle;
      }
      // Asked for all contacts, the touch inside is there too.
      ZIMListPtrZIMVertex all;
      EXPECT_EQ(scene.op.IntersectCuttingEdges(scene.face, line, arc, all, true, false), 1) << row.startAngle;
    }
  }
}
