// Two fillets that meet at the corner (0, 0, 40) of the box [0, 100] x [0, 60] x [0, 40]: radius 10 on the edge
// x = 0, z = 40 and radius 5 on the edge y = 0, z = 40, each in a packet of its own. The larger one is filleted
// first, on the whole edge; the smaller one stops on its face, so that each adds one face, two edges along its
// length, one edge across each end, and two vertices.

#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

bool HasVertexAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMVertex* vertex : iBody->GetVertices())
    if (vertex->GetMathPoint().DistanceTo(iPoint) < 1e-6) return true;
  return false;
}

TEST(MultiRibbonFilletCorner, TheSmallerFilletStopsOnTheLargerOne) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  ZIMQRXJournalList journal(&config);
  ZIMBody* working = factory.CreateBody();
  ZIMBody* result = nullptr;
  {
    ZIMMultiRibbonFillet fillet(box, working, &config, &journal, false);
    fillet.AppendEdgeFilletLazy(ZIMRawColldouble{5, 10},
                                ZIMListPtrZIMEdge{EdgeAt(box, {50, 0, 40}), EdgeAt(box, {0, 30, 40})},
                                ZIMBody::ZIMPropagationTypePr3::kTangency);
    fillet.Run(ZIMTopOpPrevisualization::kOff);
    result = fillet.GetResultBody();
  }
  ASSERT_TRUE(result);
  // The second packet worked on a new body; the one of before it has left the factory.
  EXPECT_NE(result, working);
  EXPECT_TRUE(working->IsRemoved());
  ExpectValidSolid(result);
  EXPECT_EQ(result->GetFaces().Size(), 8);
  EXPECT_EQ(result->GetEdges().Size(), 18);
  EXPECT_EQ(result->GetVertices().Size(), 12);
  // The corners of the filleted edges are gone; where a fillet leaves the box, its tracks end at the radius from
  // the two faces of its edge.
  for (const ZIMMathPoint& corner : {ZIMMathPoint(0, 0, 40), ZIMMathPoint(0, 60, 40), ZIMMathPoint(100, 0, 40)})
    EXPECT_FALSE(HasVertexAt(result, corner)) << corner.GetX() << " " << corner.GetY() << " " << corner.GetZ();
  for (const ZIMMathPoint& end :
       {ZIMMathPoint(0, 60, 30), ZIMMathPoint(10, 60, 40), ZIMMathPoint(100, 0, 35), ZIMMathPoint(100, 5, 40)})
    EXPECT_TRUE(HasVertexAt(result, end)) << end.GetX() << " " << end.GetY() << " " << end.GetZ();
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
