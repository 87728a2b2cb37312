#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/cell_builders.h"
#include "topology/measures.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The face [0, 100] x [0, 60] of (u, v) less the hole [40, 90] x [20, 60], which runs along the top border and shares
// with it the vertex (40, 60): the outer loop has a corner there. An arc of radius 10 round (30, 50) goes from the
// hole's left side to the top border, tangent to both, and cuts off the cusp at that vertex.
TEST(Disconnection, RegionsPassBetweenLoopsWhereTheyTouch) {
  for (const bool isInverted : {false, true}) {
    SCOPED_TRACE(isInverted ? "inverted" : "as made");
    ZIMGeoFactory factory;
    BodySketch sketch{&factory};
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
    ZIMFace* face = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 60}, {40, 60}, {0, 60}}),
                                           sketch.AddPolygon(plane, {{40, 20}, {40, 60}, {90, 60}, {90, 20}})});
    if (isInverted) face->Invert();
    sketch.GetBody()->Freeze();
    ZIMBody* work = factory.CreateBody();
    ZIMShell* shell = work->CreateShell();
    shell->AddCell(face, isInverted ? 1 : -1);
    work->AddDomain(shell);
    ZIMQRXJournalList journal;
    ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
    op.SetBody(work);
    op.SetEdgeReporting(true);

    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(factory.CreatePCircle(10, {30, 50}, 0, kPi / 2, plane)), 1);
    CreateBorder(work, nullptr, track);
    op.SplitEdge(track, face);
    op.DisconnectShell(shell, false);

    ZIMListPtrZIMGeometry lasts;
    journal.FindLasts(face, lasts);
    std::vector<ZIMFace*> pieces;
    for (ZIMGeometry* last : lasts) pieces.push_back(ZIMCast<ZIMFace>(last));
    std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
    const double cusp = 100 - 25 * kPi;
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(ComputeArea(pieces[0]), cusp, 1e-4);
    EXPECT_NEAR(ComputeArea(pieces[1]), 6000 - 2000 - cusp, 1e-4);
    // The rest goes round the border and the hole in one loop, through the shared vertex twice.
    for (const ZIMFace* piece : pieces) EXPECT_EQ(piece->GetNbLoops(), 1);
    EXPECT_EQ(shell->GetNbCells(), 2);
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0);
  }
}

// The face [0, 100] x [0, 60] with two square holes, [20, 40] x [20, 40] and [40, 60] x [40, 55], that touch at the
// corner (40, 40). Two segments cut from the bottom border to the first hole and from the second hole to the top
// border: together with the holes they split the face in two, each piece going once through the corner the holes share.
TEST(Disconnection, RegionsPassBetweenHolesThatTouch) {
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
  ZIMFace* face = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 60}, {0, 60}}),
                                         sketch.AddPolygon(plane, {{20, 20}, {20, 40}, {40, 40}, {40, 20}}),
                                         sketch.AddPolygon(plane, {{40, 40}, {40, 55}, {60, 55}, {60, 40}})});
  sketch.GetBody()->Freeze();
  ZIMBody* work = factory.CreateBody();
  ZIMShell* shell = work->CreateShell();
  shell->AddCell(face, -1);
  work->AddDomain(shell);
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
  op.SetBody(work);
  op.SetEdgeReporting(true);
  for (const auto& [from, to] : {std::pair<ZIMSurParam, ZIMSurParam>{{30, 20}, {30, 0}}, {{50, 55}, {50, 60}}}) {
    ZIMEdge* cut = work->CreateEdge();
    cut->SetCurve(factory.CreateSimCurve(factory.CreatePLine(from, to, plane)), 1);
    CreateBorder(work, nullptr, cut);
    op.SplitEdge(cut, face);
  }
  op.DisconnectShell(shell, false);

  ZIMListPtrZIMGeometry lasts;
  journal.FindLasts(face, lasts);
  std::vector<ZIMFace*> pieces;
  for (ZIMGeometry* last : lasts) pieces.push_back(ZIMCast<ZIMFace>(last));
  std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  ASSERT_EQ(pieces.size(), 2u);
  // Left of the cuts: 30 x 20 + 20 x 20 + 40 x 15 + 50 x 5; the rest of 6000 - 400 - 300 lies right.
  EXPECT_NEAR(ComputeArea(pieces[0]), 1850, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[1]), 3450, 1e-4);
  for (const ZIMFace* piece : pieces) EXPECT_EQ(piece->GetNbLoops(), 1);
  EXPECT_EQ(shell->GetNbCells(), 2);
}

// The face [0, 100] x [0, 60] less the hole [30, 70] x [0, 40], whose bottom side is also a stretch of the bottom
// border between the two vertices they share: the face is two legs joined across the top, and the shared stretch
// encloses nothing. Two segments cut a triangle off the foot of each leg; the stretch goes to no piece.
TEST(Disconnection, StretchSharedByTwoLoopsEnclosesNothing) {
  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
  ZIMFace* face =
      sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {30, 0}, {70, 0}, {100, 0}, {100, 60}, {0, 60}}),
                             sketch.AddPolygon(plane, {{30, 0}, {30, 40}, {70, 40}, {70, 0}})});
  sketch.GetBody()->Freeze();
  ZIMBody* work = factory.CreateBody();
  ZIMShell* shell = work->CreateShell();
  shell->AddCell(face, -1);
  work->AddDomain(shell);
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&factory, ZIMTopData(nullptr, &journal)};
  op.SetBody(work);
  op.SetEdgeReporting(true);
  for (const auto& [from, to] : {std::pair<ZIMSurParam, ZIMSurParam>{{15, 0}, {30, 10}}, {{70, 10}, {85, 0}}}) {
    ZIMEdge* cut = work->CreateEdge();
    cut->SetCurve(factory.CreateSimCurve(factory.CreatePLine(from, to, plane)), 1);
    CreateBorder(work, nullptr, cut);
    op.SplitEdge(cut, face);
  }
  op.DisconnectShell(shell, false);

  ZIMListPtrZIMGeometry lasts;
  journal.FindLasts(face, lasts);
  std::vector<ZIMFace*> pieces;
  for (ZIMGeometry* last : lasts) pieces.push_back(ZIMCast<ZIMFace>(last));
  std::ranges::sort(pieces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(ComputeArea(pieces[0]), 75, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[1]), 75, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[2]), 6000 - 1600 - 150, 1e-4);
  EXPECT_EQ(shell->GetNbCells(), 3);
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0);
}

}  // namespace
