// The ending shell at the end of an edge chain: on the box [0, 100] x [0, 60] x [0, 40], the chain of the top front
// edge, which runs along x, ends at the corner (100, 0, 40); the ending shell there is the plane x = 100 round it.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/ZIMTopPointEndedFilletManager.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/body_builders.h"

namespace {

TEST(PointEndedFilletManager, TheEndingShellIsAPlaneAcrossTheChainAtItsEnd) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot before(box);
  ZIMEdge* edge = EdgeAt(box, {50, 0, 40});
  ASSERT_TRUE(edge);
  ZIMListPtrZIMCell seeds;
  seeds.Append(edge);
  auto chain = ZIMCreatePropagationEdge(&factory, {}, box, seeds, ZIMTopPropagationEdge::Type::kTangency);
  chain->Run();

  constexpr double kDistance = 3;
  for (ZIMVertex* end : {edge->GetStartVertex(), edge->GetEndVertex()}) {
    const ZIMMathPoint corner = end->GetMathPoint();
    SCOPED_TRACE(corner.GetX());
    ZIMTopPointEndedFilletManager manager(&factory, ZIMTopData());
    manager.SetVertexInCommun(end);
    manager.SetInputBody(box);
    manager.SetPropagationEdgeList({chain.get()});
    manager.SetDistanceForExtrapolation(kDistance);
    EXPECT_EQ(manager.Run(), 0);
    ZIMBody* ending = manager.GetResult();
    ASSERT_TRUE(ending);
    EXPECT_TRUE(IsValidOpenBody(ending));
    ASSERT_EQ(ending->GetNbDomains(), 1);
    ASSERT_TRUE(dynamic_cast<ZIMShell*>(ending->GetDomain(1)));
    const ZIMListPtrZIMFace faces = ending->GetFaces();
    ASSERT_EQ(faces.Size(), 1);
    // Normal to the edge, through the corner, reaching twice the distance from it each way.
    const ZIMSurParam middle(0.5 * (faces[1]->GetLimits()->GetLowU() + faces[1]->GetLimits()->GetHighU()),
                             0.5 * (faces[1]->GetLimits()->GetLowV() + faces[1]->GetLimits()->GetHighV()));
    ZIMMathVector normal;
    ASSERT_TRUE(faces[1]->EvalNormal(middle, normal));
    EXPECT_NEAR(std::abs(normal.GetX()), 1, 1e-12);
    EXPECT_LE(faces[1]->GetSurface()->EvalPoint(middle).DistanceTo(corner), 1e-9);
    EXPECT_NEAR(ComputeArea(faces[1]), 16 * kDistance * kDistance, 1e-6);
  }
  EXPECT_TRUE(before.IsUnchanged());

  // A vertex that ends no edge of the chain has no plane.
  ZIMTopPointEndedFilletManager manager(&factory, ZIMTopData());
  manager.SetVertexInCommun(EdgeAt(box, {0, 30, 0})->GetStartVertex());
  manager.SetInputBody(box);
  manager.SetPropagationEdgeList({chain.get()});
  manager.SetDistanceForExtrapolation(kDistance);
  EXPECT_NE(manager.Run(), 0);
  EXPECT_EQ(manager.GetResult(), nullptr);
}

}  // namespace
