/*
 * Builds the healing model of small bodies and checks its parts without running a whole healing:
 * the sectors, corners and loops around vertices, the lists of scar, free and frozen objects, the
 * flattening of thin faces and the measuring of gaps. BuildModel must come first, and
 * CreateCorners before corners are asked for, while the edges are still free. The faces of the
 * model start without edges, so tests that need loops append them and then call ComputeEdgeLists.
 * The last test injects a fault into a corner's projection and follows its effects in both modes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/ZIMQRXOutput.h"
#include "base/fault_injection.h"
#include "base/faults.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/gap_analysis.h"
#include "healing/healing_fixture.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/ZIMTopOpSmoothSector.h"
#include "support/gapped_bodies.h"

namespace {

using testing::HasSubstr;

class HealingModelTest : public testing::Test {
 protected:
  /// Every vertex is a scar, and brings in the rest as free objects.
  void BuildModel(ZIMBody* iBody) {
    // The old model points to the context and to cells of the former body, so it goes before
    // either is replaced.
    model.reset();
    context.SetLevel(config.GetLevel());
    model.emplace(&factory, ZIMTopData(&config), iBody, iBody->GetFirstShell(), &context);
    // The context and the model refer to each other: the model is built with the context's
    // address, and only then can the context be initialized with the model.
    context.Init(&*model);
    vertices.clear();
    // All scars exist before the first one propagates, so that a neighbour is met as a scar and
    // not brought in as a free object. Sectors follow when the edges around each vertex are known.
    for (ZIMVertex* cell : iBody->GetFirstShell()->GetVertices())
      vertices.push_back(model->CreateHVertex(cell, ZIMTopHealScar));
    for (ZIMTopHealVertex* vertex : vertices) vertex->Propagate();
    for (ZIMTopHealVertex* vertex : vertices) vertex->ComputeSmoothSectors();
    model->CheckScarHEdges();
  }

  /// The number of faces of each sector, in ascending order.
  static ZIMRawCollint SectorSizes(const ZIMTopHealVertex& iVertex) {
    ZIMListPtrZIMTopOpSmoothSector sectors;
    iVertex.GetSmoothSectors(sectors);
    ZIMRawCollint sizes;
    for (const ZIMTopOpSmoothSector* sector : sectors) sizes.Append(sector->GetFaces().Size());
    // The sectors come in an order that depends on where the rotation starts; sorting makes the
    // sizes comparable.
    sizes.QuickSort();
    return sizes;
  }

  // Corners arise when an edge is added to its end vertices. Frozen edges are passed over and give
  // none.
  void CreateCorners() {
    for (int i = 1; i <= model->GetNbFreeHEdges(); ++i) model->GetFreeHEdge(i)->AddToEndVertices();
  }

  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopHealContext context;
  std::optional<ZIMTopHealContainer> model;
  std::vector<ZIMTopHealVertex*> vertices;
};

TEST_F(HealingModelTest, ABoxHasSharpVerticesThatAllTurnTheSameWay) {
  BuildModel(ZIMCreateBox(&factory, 10, 20, 30));
  EXPECT_EQ(model->GetNbFreeHEdges(), 12);
  CreateCorners();
  // One corner for each face at each vertex: 8 * 3 = 24.
  EXPECT_EQ(model->GetNbHLoopCorners(), 24);

  double turns = 0;
  for (ZIMTopHealVertex* vertex : vertices) {
    EXPECT_TRUE(vertex->IsLocallyFullSharp());
    EXPECT_EQ(SectorSizes(*vertex), (ZIMRawCollint{1, 1, 1}));
    std::vector<ZIMMathVector> tangents;
    ZIMTopOpFace* face = nullptr;
    ZIMTopOpEdge* next = nullptr;
    vertex->ResetEdgeIterator();
    // Each step gives an edge, the next edge around the vertex and the face between the two; null
    // ends the rotation.
    while (ZIMTopOpEdge* edge = vertex->NextEdge(&face, &next)) {
      EXPECT_EQ(edge->GetCommonFace(next), face);
      EXPECT_NE(vertex->GetLoopCorner(edge, face), nullptr);
      EXPECT_NEAR(std::abs(edge->GetAngleAtVertex(vertex)), ZIMPIBY2, 1e-9);
      tangents.push_back(edge->GetTangentAtVertex(vertex));
      // The point is the centre of the box, so a positive product means that the tangent runs
      // outwards through the vertex.
      EXPECT_GT(Dot(tangents.back(), vertex->GetBarycentre() - ZIMMathPoint(5, 10, 15)), 0);
    }
    ASSERT_EQ(tangents.size(), 3u);
    // Three perpendicular unit tangents give +1 or -1, depending on the sense of the rotation.
    // Eight vertices that agree add up to 8 or -8; a single one turning the other way would leave
    // only 6.
    turns += Dot(Cross(tangents[0], tangents[1]), tangents[2]);
  }
  EXPECT_NEAR(std::abs(turns), 8, 1e-9);

  // Each edge of a closed box has two faces and is appended to both, in no order that follows the
  // loops.
  for (int i = 1; i <= model->GetNbHEdges(); ++i)
    for (const int side : {1, 2}) model->GetHEdge(i)->GetFace(side)->Append(model->GetHEdge(i));
  ASSERT_EQ(model->GetNbHFaces(), 6);
  for (int i = 1; i <= 6; ++i) {
    ZIMTopHealFace* face = model->GetHFace(i);
    face->ComputeEdgeLists();
    const ZIMListPtrZIMTopOpEdge& loop = face->GetEdges();
    ASSERT_EQ(loop.Size(), 4);
    // Lists count from 1, so j % 4 + 1 leads from edge 4 back to edge 1: neighbours in the sorted
    // loop must share a vertex.
    for (int j = 1; j <= 4; ++j) EXPECT_NE(loop[j]->GetCommonVertex(loop[j % 4 + 1]), nullptr);
  }
}

TEST_F(HealingModelTest, TheHalvesOfACylinderFormOneSector) {
  BuildModel(ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 5), 10));
  ASSERT_EQ(vertices.size(), 4u);
  for (ZIMTopHealVertex* vertex : vertices) {
    EXPECT_TRUE(vertex->IsMixed());
    // The flat cap stands alone, while the two half sides go on smoothly from each other and share
    // a sector.
    EXPECT_EQ(SectorSizes(*vertex), (ZIMRawCollint{1, 2}));
  }
  int nbSmooth = 0;
  for (int i = 1; i <= model->GetNbHEdges(); ++i) nbSmooth += model->GetHEdge(i)->IsSmooth();
  // The two smooth edges are the seams between the half sides.
  EXPECT_EQ(nbSmooth, 2);
  CreateCorners();
  // Four vertices with three faces each make 12 corners.
  EXPECT_EQ(model->GetNbHLoopCorners(), 12);
}

TEST_F(HealingModelTest, FreeBordersAreFrozenAndEndTheRotation) {
  ZIMBody* box = ZIMCreateBox(&factory, 10, 10, 10);
  BuildModel(ZIMCreateOpenShell(box, {FaceCenteredAt(box, {5, 5, 10}), FaceCenteredAt(box, {5, 0, 5})}));
  ASSERT_EQ(vertices.size(), 6u);
  // Two faces that share one edge have 4 + 4 - 1 = 7 edges, of which 6 are borders.
  EXPECT_EQ(model->GetNbFrozHEdges(), 6);
  EXPECT_EQ(model->GetNbFreeHEdges(), 1);
  for (ZIMTopHealVertex* vertex : vertices) {
    EXPECT_TRUE(vertex->GetEdges().First()->IsFreeBorder() && vertex->GetEdges().Last()->IsFreeBorder());
    // The rotation is open here: n edges enclose n - 1 faces, and each is a sector of its own. The
    // ends of the shared edge have 3 edges and 2 sectors, the other vertices 2 and 1.
    EXPECT_EQ(SectorSizes(*vertex).Size(), vertex->GetNbEdges() - 1);
  }
}

TEST_F(HealingModelTest, QueuedMovesLeaveAListIntactUntilTheyAreApplied) {
  BuildModel(ZIMCreateBox(&factory, 10, 10, 10));
  // Sets the baseline for the count of newly frozen edges below.
  model->StoreInitialFrozenObjects();
  model->SetHVertexListsUpdate(false);
  vertices[1]->Freeze();
  // The lists count from 1, so vertices[1] is scar 2. It keeps that place while the updates are
  // off, which lets a loop over the list freeze vertices without skipping any.
  EXPECT_EQ(model->GetScarHVertex(2), vertices[1]);
  model->SetHVertexListsUpdate(true);
  EXPECT_EQ(model->GetScarHVertex(2), vertices[2]);
  // Freezing one corner of the box freezes its 3 edges and leaves 12 - 3 = 9 free.
  EXPECT_EQ(model->GetNbNewFrozHEdges(), 3);
  EXPECT_EQ(model->GetNbFreeHEdges(), 9);
  // A vertex that is still a scar may not be made free.
  EXPECT_EQ(RaisedId([&] { model->SetFreeHVertex(vertices[0]); }), kBadTopology);
}

TEST_F(HealingModelTest, OnlyNeedlesAndFlatTrianglesAreFlattened) {
  // The triangle (0, 0), (100, 0), (x, y), alone in its shell: its edges are free borders, hence smooth.
  const struct {
    double x, y;
    int nbFrozen;
  } cases[] = {{100, 0.5, 3}, {100, 1, 0}, {50, 0.1, 3}, {50, 0.3, 0}, {80, 0.5, 0}};
  for (const auto& [x, y, nbFrozen] : cases) {
    ZIMBody* prism = ZIMCreatePrism(&factory, {{0, 0}, {100, 0}, {x, y}}, 10);
    // The point is the middle of the face's extents, 0 to 100 and 0 to y, not its centre of
    // gravity.
    BuildModel(ZIMCreateOpenShell(prism, {FaceCenteredAt(prism, {50, y / 2, 10})}));
    ZIMTopHealFace* face = model->GetHFace(1);
    for (int i = 1; i <= model->GetNbHEdges(); ++i) face->Append(model->GetHEdge(i));
    face->ComputeEdgeLists();
    ZIMListPtrZIMTopHealEdge frozen;
    face->FreezeIfFlattened(frozen);
    EXPECT_EQ(frozen.Size(), nbFrozen) << x << ", " << y;
  }
}

TEST_F(HealingModelTest, AGapAcrossASmoothEdgeExplainsTheGapOfItsEnd) {
  ZIMBody* block = CreatePartedTangentBlock(&factory);
  ZIMEdge* smooth = EdgeCenteredAt(block, {16, 0, 5});
  const auto explains = [&](double gap, const ZIMBody* body) {
    return ZIMTopHealEdgeEvalPoints(smooth->GetStartVertex(), gap, kResolution, {smooth}, &config,
                                    body->GetFirstShell(), body);
  };
  EXPECT_TRUE(explains(kSampleGap, block));
  // The edge accounts for a gap only up to its own, so twice as much needs another cause.
  EXPECT_FALSE(explains(2 * kSampleGap, block));
  // In a shell of one face the edge has no two faces that could lie apart, so it explains nothing.
  EXPECT_FALSE(explains(kSampleGap, ZIMCreateOpenShell(block, {FaceCenteredAt(block, {10, 5, 10})})));
}

TEST_F(HealingModelTest, MeasuresTheGapsOfARaisedCube) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  BuildModel(cube);
  for (ZIMTopHealVertex* vertex : vertices) {
    vertex->ComputeGap(true, false);
    // Only the four upper vertices touch the raised top; the lower ones have no gap.
    EXPECT_NEAR(vertex->GetGap(), vertex->GetBarycentre().GetZ() > 5 ? kSampleGap : 0, 1e-9);
  }
  double sum = 0, weightedSum = 0;
  ZIMTopHealGetGlobalGap(&factory, &config, cube->GetFirstShell(), cube, true, sum, weightedSum);
  // The gap lies along the side face and across the top, so it counts both as a tangent and as a normal one.
  EXPECT_NEAR(sum, 4 * std::sqrt(2) * kSampleGap, 1e-6);
  // The weight is the length of the edge, 10 for each of the four.
  EXPECT_NEAR(weightedSum, 10 * sum, 1e-6);
}

// At a vertex of a cylinder's rim the two half circles go on from each other, so the corner in the top projects the
// vertex on both. When that projection fails, its operators are left behind, and the projection that starts the
// reconvergence fails on them; the reconvergence still finds the corner, but in the debug mode it must also take its
// points from an intersection, which a tangent corner never made.
TEST_F(HealingModelTest, AFailedProjectionOfATangentCornerLeavesTheReconvergenceUnprojected) {
  for (const bool isDebug : {false, true}) {
    SCOPED_TRACE(isDebug);
    context.SetDbgMode(isDebug);
    BuildModel(ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 5), 10));
    CreateCorners();
    ZIMTopHealLoopCorner* corner = nullptr;
    for (int i = 1; i <= model->GetNbHLoopCorners() && !corner; ++i)
      if (model->GetHLoopCorner(i)->GetCornerAngle() > ZIMPI - 1e-6) corner = model->GetHLoopCorner(i);
    ASSERT_TRUE(corner);

    // The counter is global, so only its growth during this run is compared.
    const std::size_t nulls = ZIMGetNullReportCount();
    std::ostringstream trace;
    std::ostream* sink = ZIMQRXOutput::GetOut().GetSink();
    ZIMQRXOutput::GetOut().SetSink(&trace);
    // Armed just before the run, so that the fault hits the corner's first projection and not the
    // building of the model. The fired location is checked below to prove it.
    ZIMFaultInjection::Arm(1);
    EXPECT_EQ(RaisedId([&] { corner->Run(); }), 0);
    // The injection is stopped and the sink put back before the next ASSERT: leaving the test
    // early would otherwise keep a pointer to the local stream.
    ZIMFaultInjection::Stop();
    ZIMQRXOutput::GetOut().SetSink(sink);
    ASSERT_TRUE(ZIMFaultInjection::HasFired());
    EXPECT_THAT(ZIMFaultInjection::GetFiredLocation().file_name(), HasSubstr("ZIMDistanceMin"));

    if (isDebug) {
      EXPECT_THAT(trace.str(), HasSubstr("RunDistPtPCrv KO en prepro de RunSpecialX"));
      EXPECT_EQ(ZIMGetNullReportCount(), nulls + 1);
      // Without the debug mode the corner is found with no gap; in that mode the gap is never
      // measured and stays at -1.
      EXPECT_EQ(corner->GetGapCorner(), -1);
    } else {
      EXPECT_EQ(ZIMGetNullReportCount(), nulls);
      EXPECT_NEAR(corner->GetGapCorner(), 0, kResolution);
    }
  }
}

}  // namespace
