// Skins, vertices and domains made by operators, the services of a trimming, and measures on cells.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/measures.h"
#include "topops/ZIMSkinOperator.h"
#include "topops/ZIMTopBooleanOperator.h"
#include "topops/ZIMTopCreateDomains.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"
#include "topops/cell_measures.h"
#include "topops/skin_analysis.h"

namespace {

// GoogleTest builds a new fixture for each test, so changes made to the box in one test don't
// reach the next. Members are initialised in the order of their declaration: the factory has to
// come before the box, and the box before the face and the edge that are looked up in it.
class SmallOperators : public testing::Test {
 protected:
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* top = FaceCenteredAt(box, {50, 30, 40});
  ZIMEdge* topFront = EdgeCenteredAt(box, {50, 0, 40});
};

TEST_F(SmallOperators, ASkinCoversItsLimitsOrExceedsItsBox) {
  ZIMQRXJournalList journal;
  ZIMSurface* cylinder = factory.CreateCylinder({}, 10, 0, 20, 0, 2);
  // The first surface parameter is a length along the arc, not an angle: the limits run from 2 to
  // 12 and from 3 to 8, which gives the area 10 * 5 = 50 expected below.
  ZIMSkinOperator onLimits(&factory, ZIMTopData(nullptr, &journal), cylinder, ZIMSurLimits(2, 3, 12, 8));
  // Has to come before Run, since the shell and the surface are expected to be modifiable once it
  // is done.
  onLimits.SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
  onLimits.Run();
  EXPECT_TRUE(IsValidOpenBody(onLimits.GetResult()));
  EXPECT_NEAR(ComputeArea(onLimits.GetResult()), 50, 1e-9);
  EXPECT_TRUE(onLimits.GetShell()->IsModifiable() && cylinder->IsModifiable());
  EXPECT_EQ(journal.GetItems().Size(), 1);

  // The plane passes through the centre of the box and is tilted to its axes, so the skin has to
  // reach past the box on every side.
  ZIMSurface* slope = factory.CreatePlane(ZIMMathPoint(50, 30, 20), ZIMMathVector(1, 2, 3));
  ZIMSkinOperator acrossBox(&factory, {}, slope, box->GetBoundingBox());
  acrossBox.Run();
  EXPECT_TRUE(IsValidOpenBody(acrossBox.GetResult()));
  for (const ZIMEdge* border : acrossBox.GetResult()->GetEdges()) {
    // Takes 16 points per border edge, at ratios 0 to 15/16. The step is exact in binary, so
    // rounding can't add or drop a sample.
    for (double ratio = 0; ratio < 1; ratio += 1.0 / 16) {
      EXPECT_FALSE(box->GetBoundingBox().IsContaining(border->EvalPoint(ZIMCrvParam(ratio, border->GetLimits()))));
    }
  }
}

TEST_F(SmallOperators, BadInputAndUnreadResultsLeaveNothing) {
  ZIMSurface* plane = top->GetSurface();
  // Set up after the plane is fetched and before the first operator, so that it covers just the
  // calls below.
  const FactoryLeakCheck leaks(&factory);
  EXPECT_THROW(ZIMSkinOperator(&factory, {}, nullptr, ZIMSurLimits(0, 0, 1, 1)).Run(), ZIMError);
  // The second parameter runs from 0 to 0, so these limits enclose no area.
  EXPECT_THROW(ZIMSkinOperator(&factory, {}, plane, ZIMSurLimits(0, 0, 1, 0)).Run(), ZIMError);
  EXPECT_THROW(ZIMSkinOperator(&factory, {}, plane, ZIMMathBox()).Run(), ZIMError);
  EXPECT_THROW(ZIMCreateVertex(&factory, {}, ZIMMathPoint(NAN, 0, 0)), ZIMError);
  // This run has valid input, but its result is not asked for. The temporary operator is destroyed
  // at the end of the statement, so the check that follows also covers its destructor.
  ZIMSkinOperator(&factory, {}, plane, ZIMSurLimits(0, 0, 1, 1)).Run();
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(SmallOperators, AVertexBodyLeavesTheCallersSurfaceModifiable) {
  ZIMSurface* cylinder = factory.CreateCylinder({}, 10, 0, 20, 0, 2);
  const ZIMBody* body = ZIMCreateVertex(&factory, {}, factory.CreatePointOnSurface(cylinder, {0, 7}));
  ASSERT_EQ(body->GetVertices().Size(), 1);
  // With radius 10, the parameters (0, 7) mean no turn around the axis and a height of 7, hence
  // (10, 0, 7).
  EXPECT_NEAR(body->GetVertices().First()->GetMathPoint().DistanceTo({10, 0, 7}), 0, 1e-12);
  EXPECT_TRUE(cylinder->IsModifiable());
}

TEST_F(SmallOperators, CellsAreGroupedIntoCoherentDomains) {
  ZIMBody* body = factory.CreateBody();
  ZIMFace* inverted = body->CopyFace(top);
  inverted->Invert();
  ZIMListPtrZIMCell cells{inverted};
  cells.Append(box->GetFaces());
  // The inverted copy takes the place of the original top, which must not be in the list as well:
  // six faces can then close into one shell.
  cells.RemoveValue(top);
  cells.Append(ZIMCreateBox(&factory, 1, 1, 1)->GetFaces().First());
  // One side, for the first cell of the list. It is the opposite of the side the top has in the
  // box because the copy was inverted; the two reversals cancel out, and the shell faces the same
  // way as the box's own.
  const ZIMRawCollint sides{-box->GetFirstShell()->GetCellOrientation(top)};
  ZIMListPtrZIMDomain domains;
  ZIMCreateTopCreateDomains(body, cells, &sides, domains, {})->Run();
  ASSERT_EQ(domains.Size(), 2);
  EXPECT_NEAR(ComputeVolume(static_cast<ZIMShell*>(domains[1])), 240000, 1e-6);
  // The face of the small box shares no edge with the other cells and makes up the second domain.
  // Without it, the body holds just the shell of 100 * 60 * 40 = 240000.
  body->RemoveDomain(domains[2]);
  EXPECT_TRUE(IsValidOpenBody(body));

  domains.RemoveAll();
  const ZIMRawCollint backwards{-1};
  // The first three edges form a chain through the corners (0, 0, 40) and (0, 60, 40). The bottom
  // edge touches none of them, and the vertex is listed as a cell in its own right, which makes
  // three domains.
  cells = {topFront, EdgeCenteredAt(box, {50, 60, 40}), EdgeCenteredAt(box, {0, 30, 40}),
           EdgeCenteredAt(box, {50, 0, 0}), topFront->GetStartVertex()};
  ZIMCreateTopCreateDomains(factory.CreateBody(), cells, &backwards, domains, {})->Run();
  ASSERT_EQ(domains.Size(), 3);
  // Either wire may come first, so the one holding the top front edge is picked. The cast is
  // unchecked and relies on both wires coming before the vertex domain.
  const auto* wire = static_cast<ZIMWire*>(topFront->IsInDomain(domains[1]) ? domains[1] : domains[2]);
  EXPECT_EQ(wire->GetCellOrientation(topFront), -1);
  // Vertices count from 0, so a wire of three edges ends at vertex 3. Its ends are the corners
  // (100, 0, 40) and (100, 60, 40), 60 apart.
  EXPECT_NEAR(wire->GetVertex(0)->GetMathPoint().DistanceTo(wire->GetVertex(3)->GetMathPoint()), 60, 1e-9);
}

TEST_F(SmallOperators, AScarIsActivatedOnOneShellOnly) {
  ZIMBody* work = factory.CreateBody();
  // Has the same size as the fixture's box, so position can't tell the two hosts apart; the shell
  // given to AddInScar has to.
  const ZIMBody* other = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMEdge* track = work->CopyEdge(topFront);
  const auto services = ZIMCreateTopBooleanOperator(&factory, {}, work);
  const ZIMCutting* here = ZIMTopCutting::Set({.guest = track, .host = topFront, .context = top, .isActive = false});
  ZIMTopCutting::Set({.guest = track, .host = FaceCenteredAt(other, {50, 30, 40}), .isActive = false});
  services->AddInScar(track, box->GetFirstShell());
  EXPECT_TRUE(here->IsActive());
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 1);
}

TEST_F(SmallOperators, AFlattenedVertexGetsAPointOnEachHost) {
  ZIMBody* work = factory.CreateBody();
  ZIMEdge* topBack = EdgeCenteredAt(box, {50, 60, 40});
  const ZIMCrvParam param(0.25, topBack->GetLimits());
  ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(work, topFront, ZIMCrvParam(0.5, topFront->GetLimits()));
  // The vertex sits halfway along the front edge, and projecting it onto the back edge would give
  // the ratio 0.5. Finding 0.25 afterwards shows that the point comes from this record.
  ZIMTopCutting::Set({vertex, topBack, top, kSideUnknown, factory.CreatePointOnEdgeCurve(topBack->GetCurve(), param)});
  ZIMCreateTopBooleanOperator(&factory, {}, work)->FlattenVertexInFace(vertex, top);
  ASSERT_EQ(vertex->GetPointsOnCurve(topBack->GetCurve()).size(), 1u);
  EXPECT_EQ(vertex->GetPointsOnCurve(topBack->GetCurve()).front()->GetParam(), param);
  EXPECT_EQ(vertex->GetGuestCuttings().size(), 1u);
}

TEST_F(SmallOperators, OnlyAFaceThatFoldsOverIsTwisted) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    EXPECT_FALSE(CheckTwistedSkin(sample.build(&factory)->GetFirstShell(), nullptr)) << sample;
  }
  // The two ends of this flat patch run against each other.
  ZIMSurface* bowTie = factory.CreateNurbsSurface({}, {}, {{0, 0, 0}, {0, 10, 0}, {20, 7, 0}, {20, 0, 0}});
  ZIMSkinOperator skin(&factory, {}, bowTie, bowTie->GetLimits());
  skin.Run();
  ZIMListPtrZIMFace faces;
  // At x = 0 the patch runs from y = 0 to 10, at x = 20 from 7 back to 0. Its signed width goes as
  // 10 - 17t, so it changes sign at t = 10/17, about 0.59, and the normal flips there.
  EXPECT_TRUE(CheckTwistedSkin(skin.GetShell(), nullptr, &faces));
  EXPECT_EQ(faces.Size(), 1);
}

TEST_F(SmallOperators, CellsAreMeasured) {
  const ZIMBody* rod = ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 10), 30);
  // The wall is made of two halves. This one spans y = 0 to 10, so the middle of its extent is y =
  // 5, which is not a point on the surface; the same goes for the rim.
  const ZIMFace* wall = FaceCenteredAt(rod, {0, 5, 15});
  const ZIMEdge *rule = EdgeCenteredAt(rod, {10, 0, 15}), *rim = EdgeCenteredAt(rod, {0, 5, 30});
  const auto lengths = ZIMDynCreateMassProperties1DOnEdge({}, rim);
  EXPECT_NEAR(lengths->GetLength(), 10 * ZIMPI, 1e-9);
  // Length is signed: going from the high limit to the low one gives the same value negated.
  EXPECT_NEAR(lengths->GetLength(rim->GetLimits().GetHigh(), rim->GetLimits().GetLow()), -10 * ZIMPI, 1e-9);

  const auto curvature = [&](const ZIMMathVector& along, double reference) {
    return GetCurvatureOfFace(nullptr, wall, rule, rule->GetStartVertex(), along, {reference, 0, 0});
  };
  // Around the axis the wall bends with radius 10, and its centre lies towards -x, so a reference
  // along -x gives +1/10.
  EXPECT_NEAR(curvature({0, 1, 0}, -1), 0.1, 1e-12);
  // This direction is at 45 degrees to the rule, along which the wall is straight: 1/10 *
  // cos²(45°) = 0.05. The sign is negative because the reference points away from the centre.
  EXPECT_NEAR(curvature({0, 1, 1}, 1), -0.05, 1e-12);
  // A null direction has no curvature to measure and gives exactly 0 instead of an error.
  EXPECT_EQ(curvature({}, 1), 0);

  for (const auto& [ratio, expected] :
       {std::pair(0.5, kPositionInside), {1.0, kPositionOnFaceBorder}, {1.5, kPositionOutside}}) {
    // Only the first ratio varies; the second stays at mid-height, so the result depends on one
    // border alone.
    const auto position = ZIMCreatePositionPtFaceOperator(&factory, ZIMSurParam(ratio, 0.5, *wall->GetLimits()), wall);
    position->Run();
    EXPECT_EQ(position->GetPosition(), expected);
  }

  const ZIMBody* cube = CreateRaisedCube(&factory);
  const auto defects = ZIMCreateCheckAttribute(EdgeCenteredAt(cube, {5, 0, 10}), cube);
  EXPECT_NEAR(defects->GetMaxGap(), kSampleGap, 1e-9);
  // The faces of a cube meet at a right angle, so this is the shape of the sample itself, while
  // the gap above is the one built into it.
  EXPECT_NEAR(defects->GetMaxAngle(), ZIMPIBY2, 1e-9);
  EXPECT_EQ(defects->GetNumberOfDefects(), 1);
}

}  // namespace
