/*
 * Copies parts of a box with the clone manager and checks what the copy owns, what it shares with
 * the source and what the caller imposed. Each test adds its cells, runs the manager and only then
 * reads the images.
 */
#include <gtest/gtest.h>

#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

class CellCloning : public testing::Test {
 protected:
  // Runs after each test, since neither copying nor replacing may change the source box.
  void TearDown() override { EXPECT_TRUE(snapshot.IsUnchanged()); }

  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 2, 3, 4);
  BodySnapshot snapshot{box};
};

TEST_F(CellCloning, ACopiedCellOwnsItsPartsAndSharesItsBoundary) {
  ZIMFace* face = box->GetFaces().First();
  ZIMEdge* edge = box->GetEdges().First();
  ZIMCloneManager faceCloner(&factory);
  // With the face alone added, the copy gets loops of its own but keeps the surface.
  faceCloner.Add(face);
  faceCloner.Run();
  EXPECT_NE(faceCloner.ReadImage(face)->GetLoop(1), face->GetLoop(1));
  EXPECT_EQ(faceCloner.ReadImage(face)->GetSurface(), face->GetSurface());

  ZIMVertex* start = edge->GetStartVertex();
  ZIMVertex* imposed = factory.CreateBody()->CreateVertex(factory.CreateMacroPoint());
  ZIMCloneManager edgeCloner(&factory);
  edgeCloner.Add(edge);
  // An added vertex is copied with a new macro point that holds the same points.
  edgeCloner.Add(start);
  // Imposes an image: the vertex given starts with an empty macro point and receives the edge's
  // end point in the run.
  edgeCloner.Add(edge->GetEndVertex(), imposed);
  edgeCloner.Run();
  const ZIMEdge* image = edgeCloner.ReadImage(edge);
  EXPECT_EQ(image->GetCurve(), edge->GetCurve());
  EXPECT_NE(image->GetStartVertex()->GetMacroPoint(), start->GetMacroPoint());
  EXPECT_EQ(image->GetStartVertex()->GetMacroPoint()->GetPoints(), start->GetMacroPoint()->GetPoints());
  EXPECT_EQ(image->GetEndVertex(), imposed);
  EXPECT_EQ(imposed->GetMacroPoint()->GetPoints(), std::vector<ZIMPoint*>{edge->GetPoint(kSideEnd)});
}

TEST_F(CellCloning, DeepCopyAndSurfaceReplacementGiveValidSolids) {
  ZIMCloneManager deep(&factory, ZIMCloneType::kDeep);
  deep.Add(box);
  deep.Run();
  EXPECT_NE(deep.ReadImage(box)->GetEdges().First()->GetCurve(), box->GetEdges().First()->GetCurve());
  // 2 * 3 * 4, the volume of the box.
  ExpectValidSolid(deep.ReadImage(box), 24);

  ZIMFace* face = box->GetFaces().First();
  ZIMGeometry* twin = face->GetSurface()->Duplicate(ZIMImages());
  ZIMSimplifyManager replacer(&factory);
  replacer.Add(box);
  // The copy of the face must lie on the twin, not on the old surface.
  replacer.Add(face->GetSurface(), twin);
  replacer.Run();
  EXPECT_EQ(replacer.ReadImage(face)->GetSurface(), twin);
  ExpectValidSolid(replacer.ReadImage(box), 24);
}

}  // namespace
