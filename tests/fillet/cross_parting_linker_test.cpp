// The linker of a parting's corner to the body: at a corner of the box [0, 100] x [0, 60] x [0, 40], two of its edges
// taken as the border edges of a parting leave the third as the one filleted edge.

#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMFilletCrossPartingLinker.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"

namespace {

TEST(CrossPartingLinker, TheCornerOfTwoBorderEdgesGivesTheThirdEdge) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMEdge* alongX = EdgeAt(box, {50, 0, 40});
  ZIMEdge* alongY = EdgeAt(box, {0, 30, 40});
  ZIMEdge* alongZ = EdgeAt(box, {0, 0, 20});
  ASSERT_TRUE(alongX && alongY && alongZ);
  ZIMVertex* corner = nullptr;
  for (ZIMVertex* vertex : box->GetVertices())
    if (vertex->GetMathPoint().DistanceTo({0, 0, 40}) < 1e-9) corner = vertex;
  ASSERT_TRUE(corner);
  // A vertex of another body at the corner's place stands for it.
  ZIMVertex* elsewhere = ZIMCreateVertex(&factory, ZIMTopData(), ZIMMathPoint(0, 0, 40))->GetVertices().First();

  ZIMFilletCrossPartingLinker linker(&config);
  for (ZIMVertex* given : {corner, elsewhere}) {
    ZIMVertex* vertex = given;
    ZIMListPtrZIMEdge edges;
    linker.GetEdges(box, vertex, alongX, alongY, edges);
    EXPECT_EQ(vertex, corner);
    ASSERT_EQ(edges.Size(), 1);
    EXPECT_EQ(edges.First(), alongZ);
  }
  // Off the body nothing is linked, and the vertex stays.
  ZIMVertex* away = ZIMCreateVertex(&factory, ZIMTopData(), ZIMMathPoint(5, 5, 5))->GetVertices().First();
  ZIMVertex* vertex = away;
  ZIMListPtrZIMEdge none;
  linker.GetEdges(box, vertex, alongX, alongY, none);
  EXPECT_EQ(vertex, away);
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
