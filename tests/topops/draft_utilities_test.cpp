#include <gtest/gtest.h>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/DraftUtilities.h"

namespace {

TEST(DraftUtilities, SplitsAnEdgeInPlaceFromTheGivenVertex) {
  // From the start vertex of the bottom edge of a square, then from its end vertex: the piece at the vertex is a
  // quarter of the edge, and the face keeps its border.
  for (const bool fromStart : {true, false}) {
    SCOPED_TRACE(fromStart);
    ZIMGeoFactory factory;
    BodySketch sketch(&factory);
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
    const BodySketch::Loop square = sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    ZIMFace* face = sketch.AddFace(plane, {square});
    auto* bottom = static_cast<ZIMEdge*>(square.front().cell);
    ZIMVertex* vertex = fromStart ? bottom->GetStartVertex() : bottom->GetEndVertex();
    EXPECT_NEAR(DraftUtilities::DistanceVertexVertex(bottom->GetStartVertex(), bottom->GetEndVertex()), 100, 1e-9);

    ZIMCrvParam low, high;
    ASSERT_TRUE(bottom->GetParams(low, high));
    const ZIMCrvParam quarter(fromStart ? 0.25 : 0.75, low, high);
    const ZIMTopologicalOperator topOperator(&factory, ZIMTopData(), sketch.GetBody());
    ZIMListPtrZIMEdge pieces;
    ASSERT_TRUE(DraftUtilities::SplitEdge(nullptr, topOperator, bottom, quarter, vertex, pieces));
    ASSERT_EQ(pieces.Size(), 2);
    EXPECT_TRUE(pieces[1]->GetStartVertex() == vertex || pieces[1]->GetEndVertex() == vertex);
    EXPECT_NEAR(pieces[1]->GetLength(), 25, 1e-9);
    EXPECT_NEAR(pieces[2]->GetLength(), 75, 1e-9);
    EXPECT_EQ(face->GetLoop(1)->GetNbCells(), 5);
    EXPECT_TRUE(face->GetLoop(1)->IsClosed());
    EXPECT_NEAR(ComputeArea(face), 100 * 100, 1e-6);

    // At an end of the edge nothing is split.
    ZIMListPtrZIMEdge none;
    EXPECT_FALSE(
        DraftUtilities::SplitEdge(nullptr, topOperator, pieces[1], *pieces[1]->GetParam(kSideStart), vertex, none));
    EXPECT_TRUE(none.IsEmpty());
  }
}

}  // namespace
