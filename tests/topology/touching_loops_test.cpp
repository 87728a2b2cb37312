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

/// A face's pieces after a cut: smallest first, as the journal gives them, and the shell that holds them.
struct Pieces {
  std::vector<ZIMFace*> faces;
  ZIMShell* shell = nullptr;
  /// The cutting records still active once the shell was disconnected, while the operator lives.
  int activeCuttings = 0;
};

/// Puts the frozen face alone in a shell of a new work body, on the given side, splits it along each curve of its
/// plane's (u, v), disconnects the shell, and answers the pieces that the journal derives from the face.
Pieces CutAndDisconnect(ZIMGeoFactory& ioFactory, ZIMFace* iFace, short iSide, const std::vector<ZIMCurve*>& iCuts) {
  ZIMBody* work = ioFactory.CreateBody();
  ZIMShell* shell = work->CreateShell();
  shell->AddCell(iFace, iSide);
  work->AddDomain(shell);
  ZIMQRXJournalList journal;
  ZIMTopologicalOperator op{&ioFactory, ZIMTopData(nullptr, &journal)};
  op.SetBody(work);
  op.SetEdgeReporting(true);
  for (ZIMCurve* curve : iCuts) {
    ZIMEdge* cut = work->CreateEdge();
    cut->SetCurve(ioFactory.CreateSimCurve(curve), 1);
    CreateBorder(work, nullptr, cut);
    op.SplitEdge(cut, iFace);
  }
  op.DisconnectShell(shell, false);

  ZIMListPtrZIMGeometry lasts;
  journal.FindLasts(iFace, lasts);
  Pieces pieces{{}, shell, ZIMTopCutting::GetNbActiveCuttings(&ioFactory)};
  for (ZIMGeometry* last : lasts) pieces.faces.push_back(ZIMCast<ZIMFace>(last));
  std::ranges::sort(pieces.faces, {}, [](const ZIMFace* piece) { return ComputeArea(piece); });
  return pieces;
}

/// The segments of the plane's (u, v) between the given pairs of points.
std::vector<ZIMCurve*> Segments(ZIMGeoFactory& ioFactory, ZIMSurface* iPlane,
                                const std::vector<std::pair<ZIMSurParam, ZIMSurParam>>& iEnds) {
  std::vector<ZIMCurve*> segments;
  for (const auto& [from, to] : iEnds) segments.push_back(ioFactory.CreatePLine(from, to, iPlane));
  return segments;
}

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
    const auto [pieces, shell, activeCuttings] =
        CutAndDisconnect(factory, face, isInverted ? 1 : -1, {factory.CreatePCircle(10, {30, 50}, 0, kPi / 2, plane)});
    const double cusp = 100 - 25 * kPi;
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(ComputeArea(pieces[0]), cusp, 1e-4);
    EXPECT_NEAR(ComputeArea(pieces[1]), 6000 - 2000 - cusp, 1e-4);
    // The rest goes round the border and the hole in one loop, through the shared vertex twice.
    for (const ZIMFace* piece : pieces) EXPECT_EQ(piece->GetNbLoops(), 1);
    EXPECT_EQ(shell->GetNbCells(), 2);
    EXPECT_EQ(activeCuttings, 0);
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
  const auto [pieces, shell, activeCuttings] =
      CutAndDisconnect(factory, face, -1, Segments(factory, plane, {{{30, 20}, {30, 0}}, {{50, 55}, {50, 60}}}));
  ASSERT_EQ(pieces.size(), 2u);
  // Left of the cuts: 30 x 20 + 20 x 20 + 40 x 15 + 50 x 5; the rest of 6000 - 400 - 300 lies right.
  EXPECT_NEAR(ComputeArea(pieces[0]), 1850, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[1]), 3450, 1e-4);
  for (const ZIMFace* piece : pieces) EXPECT_EQ(piece->GetNbLoops(), 1);
  EXPECT_EQ(shell->GetNbCells(), 2);
  EXPECT_EQ(activeCuttings, 0);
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
  const auto [pieces, shell, activeCuttings] =
      CutAndDisconnect(factory, face, -1, Segments(factory, plane, {{{15, 0}, {30, 10}}, {{70, 10}, {85, 0}}}));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(ComputeArea(pieces[0]), 75, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[1]), 75, 1e-4);
  EXPECT_NEAR(ComputeArea(pieces[2]), 6000 - 1600 - 150, 1e-4);
  EXPECT_EQ(shell->GetNbCells(), 3);
  EXPECT_EQ(activeCuttings, 0);
}

}  // namespace
