/*
 * Checks the free functions that clean shells, judge face boundaries, handle vertices and edges
 * and orient cells, on small bodies whose sizes can be worked out by hand. CutPlate supplies a
 * plate with a cut edge across it, and BoxSectionsTest one solution of three sections along a box
 * edge; the other tests build their bodies in place. The factory of a test or fixture makes its
 * geometry and bodies, so it is declared ahead of what is built from it. ZIM lists are read from
 * position 1, vectors and arrays from 0. Refused input shows as an exception whose type or code is
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSimCurve.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathPlane.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/edge_lengths.h"
#include "ribbon/utilities/end_cuttings.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "ribbon/utilities/shell_validity.h"
#include "ribbon/utilities/track_copies.h"
#include "ribbon/utilities/track_utilities.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"
#include "topology/cell_builders.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-9;
constexpr double kPi = std::numbers::pi;

ZIMVertex* MakeFreeVertex(ZIMBody* ioBody, const ZIMMathPoint& iPoint) {
  ZIMGeoFactory* factory = ioBody->GetFactory();
  return ioBody->CreateVertex(factory->CreateMacroPoint({factory->CreateCartesianPoint(iPoint)}));
}

/// The edge of a line from one point to another, in a body of its own.
ZIMEdge* MakeSegment(ZIMGeoFactory* ioFactory, const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd) {
  // Two points give a polyline of one edge, so the first edge is the whole segment.
  return ZIMCreatePolyline(ioFactory, {iStart, iEnd})->GetEdges().First();
}

// ---- Face and shell clean-up ----------------------------------------------------------------------------------------

/// The face [0, 100] x [0, 60] of the plane z = 0, frozen, in a shell of a working body, and cut from border to border
/// along u = 40 by an edge that runs along +v. About the face normal +z, the piece on its left has the area 2400.
struct CutPlate {
  // The plate is frozen in the sketch's body before the working body's shell takes it, so the
  // tests can tell borders that belong to the frozen plate from edges made in the working body.
  CutPlate() {
    ZIMPlane* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
    face = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {100, 0}, {100, 60}, {0, 60}})});
    sketch.GetBody()->Freeze();
    work = factory.CreateBody();
    shell = work->CreateShell();
    shell->AddCell(face, 1);
    work->AddDomain(shell);

    // This operator is given no journal, unlike the one in Disconnect and those of the tests,
    // which record into the journal member.
    ZIMTopologicalOperator cutter(&factory, ZIMTopData(&config), work);
    ZIMEdge* track = work->CreateEdge();
    // The curve runs from v = -10 to v = 70 while the plate ends at 0 and 60, so it crosses both
    // borders. Splitting it leaves ends outside the face and one piece inside, from v = 0 to v =
    // 60.
    track->SetCurve(factory.CreateSimCurve(factory.CreatePLine({40, -10}, {40, 70}, plane)), 1);
    CreateBorder(work, nullptr, track);
    ZIMPieceSides sides;
    const ZIMEdgePieces pieces = cutter.SplitEdge(track, face, &sides);
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      // The sides run parallel to the pieces. If no piece were inside, cut would stay null.
      if (sides[piece] == kPositionInside) cut = pieces[piece];
    }
  }

  void Disconnect() {
    // Replaces the face of area 6000 in the shell by its two pieces, of 40 x 60 = 2400 and 60 x 60
    // = 3600, and records this in the journal.
    ZIMTopologicalOperator(&factory, ZIMTopData(&config, &journal), work).DisconnectShell(shell, false);
  }

  /// Whether the faces of the shell have these areas, in increasing order.
  testing::AssertionResult HasAreas(const std::vector<double>& iAreas) const {
    std::vector<double> areas;
    for (const ZIMFace* piece : shell->GetFaces()) areas.push_back(ComputeArea(piece));
    std::sort(areas.begin(), areas.end());
    // The sizes are compared first, because std::equal with three iterators reads as many expected
    // values as there are areas and would run past a shorter list.
    const bool isSame = areas.size() == iAreas.size() &&
                        std::equal(areas.begin(), areas.end(), iAreas.begin(),
                                   [](double iArea, double iExpected) { return std::abs(iArea - iExpected) < 1e-6; });
    if (isSame) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "areas:";
    for (const double area : areas) failure << " " << area;
    return failure;
  }

  // The two pieces differ in area, so an area is enough to name one. Null means that the shell
  // holds no such face.
  ZIMFace* GetPieceOfArea(double iArea) const {
    for (ZIMFace* piece : shell->GetFaces()) {
      if (std::abs(ComputeArea(piece) - iArea) < 1e-6) return piece;
    }
    return nullptr;
  }

  // The constructor uses the factory, the config and the sketch, so they have to stay members with
  // their own initialisers; face, work and shell are only set in its body.
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMQRXJournalList journal{&config};
  BodySketch sketch{&factory};
  ZIMFace* face;
  ZIMBody* work;
  ZIMShell* shell;
  ZIMEdge* cut = nullptr;
};

// Side 1 condemns the face on the left of the cut, which leaves 3600; side -1 condemns the one on
// the right, which leaves 2400; side 0 condemns both and empties the shell.
TEST(ShellCleaning, RemovesTheFacesOnTheSideOfTheCuttingEdge) {
  const struct {
    short side;
    std::vector<double> areasLeft;
  } cases[] = {{1, {3600}}, {-1, {2400}}, {0, {}}};
  for (const auto& [side, areasLeft] : cases) {
    SCOPED_TRACE(side);
    CutPlate plate;
    ASSERT_TRUE(plate.cut);
    plate.Disconnect();
    ASSERT_TRUE(plate.HasAreas({2400, 3600}));
    ZIMFace* left = plate.GetPieceOfArea(2400);
    // The bottom border of the left piece is used by no other face.
    ZIMEdge* ownEdge = nullptr;
    // Both ends have to lie on y = 0: the left border and the cut also touch that line, but with
    // one end only.
    for (ZIMEdge* edge : left->GetEdges()) {
      if (edge != plate.cut && std::abs(edge->EvalPoint(*edge->GetParam(kSideStart)).GetY()) < kTolerance &&
          std::abs(edge->EvalPoint(*edge->GetParam(kSideEnd)).GetY()) < kTolerance)
        ownEdge = edge;
    }
    ASSERT_TRUE(ownEdge);

    const ZIMListPtrZIMEdge cutting{plate.cut};
    const ZIMCuttingEdges lists[] = {{&cutting, side, nullptr}};
    ZIMBadFaceRemoval removal;
    removal.journal = &plate.journal;
    RemoveBadFaces(plate.work, &plate.config, plate.shell, lists, removal);

    EXPECT_TRUE(plate.HasAreas(areasLeft));
    // The bottom edge goes with its face. The left piece survives only for side -1, and so does
    // the edge.
    EXPECT_EQ(ownEdge->IsRetired(), side != -1);
    // The cut bounds both pieces, so it is retired only when neither of them is left.
    EXPECT_EQ(plate.cut->IsRetired(), side == 0);
    ZIMListPtrZIMGeometry lasts;
    plate.journal.FindLasts(plate.face, lasts);
    // Followed from the original plate, the journal ends at the pieces still present: one, one and
    // none for the three cases.
    EXPECT_EQ(lasts.Size(), static_cast<int>(areasLeft.size()));
  }
}

TEST(ShellCleaning, WhenEveryFaceIsBadTheFlagSaysSoAndNothingGoes) {
  CutPlate plate;
  plate.Disconnect();
  const ZIMListPtrZIMFace all = plate.shell->GetFaces();
  bool allBad = false;
  ZIMBadFaceRemoval removal;
  removal.facesToRemove = &all;
  // With this flag given, a removal that would take every face reports it and leaves the shell as
  // it is. In the test above, which gives no flag, side 0 empties the shell.
  removal.allFacesBad = &allBad;
  RemoveBadFaces(plate.work, &plate.config, plate.shell, {}, removal);
  EXPECT_TRUE(allBad);
  EXPECT_EQ(plate.shell->GetNbCells(), 2);
}

TEST(ShellCleaning, DisconnectionCutsAndRemovesAndRefusesAnEmptyShell) {
  {
    CutPlate plate;
    const ZIMListPtrZIMEdge cutting{plate.cut};
    ZIMShellDisconnection disconnection;
    // Edges of the other side act like side -1 above: the right piece goes and 2400 is left. The
    // plate has not been disconnected beforehand, since the disconnect option has the function do
    // it.
    disconnection.edgesOfOtherSide = &cutting;
    disconnection.journal = &plate.journal;
    disconnection.disconnect = true;
    DisconnectionShell(plate.shell, plate.work, &plate.config, {}, disconnection);
    EXPECT_TRUE(plate.HasAreas({2400}));
  }
  CutPlate plate;
  const ZIMListPtrZIMEdge cutting{plate.cut};
  ZIMShellDisconnection disconnection;
  // Edges given for both sides leave no face in the shell, and the function throws rather than
  // return with an empty one.
  disconnection.edgesOfBothSides = &cutting;
  try {
    DisconnectionShell(plate.shell, plate.work, &plate.config, {}, disconnection);
    ADD_FAILURE() << "an empty shell was accepted";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetCode(), kCodeImpossibleState);
  }
}

TEST(ShellCleaning, AFaceHandedBackLosesOnlyTheEdgesThatAreNotKept) {
  CutPlate plate;
  plate.Disconnect();
  ZIMFace* left = plate.GetPieceOfArea(2400);
  const ZIMListPtrZIMEdge keep{plate.cut};
  // The piece is taken out of the shell first, so the cleaning gets a face that this shell no
  // longer uses.
  plate.shell->RemoveCell(left);
  ZIMListPtrZIMFace handedBack;
  // Given a list to hand back to, the call appends the face there and keeps it alive; only its
  // edges are cleaned, apart from those in keep.
  CleanAndRemove(plate.work, &plate.config, left, &keep, nullptr, nullptr, false, false, &handedBack);
  EXPECT_EQ(handedBack, ZIMListPtrZIMFace{left});
  EXPECT_FALSE(left->IsRemoved());
  // The pieces of the bottom and top borders go; the left border is the frozen plate's, and the cut is kept.
  int nbRetired = 0;
  for (const ZIMEdge* edge : left->GetEdges()) nbRetired += edge->IsRetired();
  EXPECT_FALSE(plate.cut->IsRetired());
  EXPECT_EQ(nbRetired, 2);
}

// ---- Validity of face boundaries ------------------------------------------------------------------------------------

/// A face of the plane z = 0 on a loop that may cross or touch itself.
ZIMFace* MakeLoopFace(BodySketch& ioSketch, const std::vector<ZIMSurParam>& iCorners) {
  ZIMPlane* plane = ioSketch.GetBody()->GetFactory()->CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0),
                                                                  ZIMMathPoint(0, 1, 0));
  return ioSketch.AddFace(plane, {ioSketch.AddPolygon(plane, iCorners)});
}

TEST(ShellValidity, FaultsDependOnTheCheckLevel) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  for (const int level : {0, 1, 4}) EXPECT_TRUE(CheckShellValidity(&config, box, box->GetFirstShell(), level));

  // Two edges that cross make a fault at every level; an error locates it on the two and on the other two.
  BodySketch crossing(&factory);
  // The first edge, from (0, 0) to (10, 10), and the third, from (10, 0) to (0, 10), cross at (5,
  // 5). The other two edges join their ends.
  ZIMFace* bowTie = MakeLoopFace(crossing, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  for (const int level : {1, 4}) {
    std::optional<ZIMError> error;
    EXPECT_FALSE(CheckFaceValidity(&config, crossing.GetBody(), bowTie, level, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetMsgId(), "TopOpInDraftRelimitation_ERR_6156");
    const ZIMQRXDiagnosis& diagnosis = error->GetDiagnosisList().First();
    EXPECT_EQ(diagnosis.GetFirstLocation().First()->GetEdges().Size(), 2);
    EXPECT_EQ(diagnosis.GetSecondLocation().First()->GetEdges().Size(), 2);
  }
  EXPECT_FALSE(CheckShellValidity(&config, crossing.GetBody(), crossing.GetShell(), 0));

  // A corner that touches the opposite edge is tolerated below level 3.
  BodySketch touching(&factory);
  // The fourth corner, (5, 0), lies in the middle of the first edge, which runs from (0, 0) to
  // (10, 0).
  ZIMFace* notch = MakeLoopFace(touching, {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}});
  for (const auto& [level, isValid] : {std::pair{1, true}, {2, true}, {3, false}}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CheckFaceValidity(&config, touching.GetBody(), notch, level), isValid);
  }

  // Two edges from one vertex that cross again are a fault from level 2 on: the arc leaves the end of the line below
  // it and comes back up across it at (2, 0).
  BodySketch hook(&factory);
  ZIMPlane* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0), ZIMMathPoint(0, 1, 0));
  // The circle of radius 5 about (6, 3) meets y = 0 where x = 6 - 4 = 2 and x = 6 + 4 = 10. The
  // orientation -1 runs the arc from its high angle, at (10, 0), back to the angle of half a turn,
  // at (1, 3), where the last line starts.
  ZIMFace* hooked = hook.AddFace(plane, {{hook.AddLine(plane, {0, 0}, {10, 0}),
                                          hook.AddArc(plane, {6, 3}, 5, ZIMPI, ZIM2PI + std::atan2(-3.0, 4.0), -1),
                                          hook.AddLine(plane, {1, 3}, {0, 0})}});
  for (const auto& [level, isValid] : {std::pair{1, true}, {2, false}}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CheckFaceValidity(&config, hook.GetBody(), hooked, level), isValid);
  }
}

// ---- Vertex, edge and section utilities -----------------------------------------------------------------------------

TEST(VertexUtilities, ReadsAVertexOnAFaceOnlyWhereItLies) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* top = nullptr;
  for (ZIMFace* face : box->GetFaces()) {
    // The side faces start at z = 0, so only the top has its lowest point at 40.
    if (std::abs(face->GetBoundingBox().GetLow().GetZ() - 40) < kTolerance) top = face;
  }
  ASSERT_TRUE(top);
  for (ZIMVertex* vertex : box->GetVertices()) {
    ZIMSurParam param;
    ZIMSurface* surface = nullptr;
    // Starting from true shows that the call itself writes false for a vertex off the face.
    bool found = true;
    GetVertexGeometryOnFace(vertex, top, param, &surface, &found);
    const bool isOnTop = std::abs(vertex->GetMathPoint().GetZ() - 40) < kTolerance;
    EXPECT_EQ(found, isOnTop);
    // The surface is handed out even when the vertex does not lie on the face; only the flag tells
    // whether the parameters can be used.
    EXPECT_EQ(surface, top->GetSurface());
    if (isOnTop) {
      EXPECT_LT(surface->EvalPoint(param).DistanceTo(vertex->GetMathPoint()), 1e-9);
    } else {
      // Without a flag to report through, the same miss is an exception.
      EXPECT_THROW(GetVertexGeometryOnFace(vertex, top, param), VovodadezudOdizuduveInternalError);
    }
  }
}

TEST(VertexUtilities, CopiesATrackBetweenVerticesInEitherOrder) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* target = factory.CreateBody();
  for (ZIMEdge* edge : box->GetEdges()) {
    ZIMEdge* copy = nullptr;
    ZIMVertex* first = nullptr;
    ZIMVertex* second = nullptr;
    // The end vertex is passed first on purpose. The copies come back in the order given, so
    // second is the copy of the start vertex, and the new edge still has to start there.
    CreateTrackAndVertices(target, edge, edge->GetEndVertex(), edge->GetStartVertex(), copy, first, second);
    ASSERT_TRUE(copy && first && second);
    EXPECT_EQ(copy->GetCurve(), edge->GetCurve());
    EXPECT_EQ(copy->GetOrientation(), edge->GetOrientation());
    EXPECT_EQ(copy->GetStartVertex(), second);
    EXPECT_LT(copy->GetStartVertex()->GetMathPoint().DistanceTo(edge->GetStartVertex()->GetMathPoint()), 1e-9);
    EXPECT_NEAR(copy->GetLength(), edge->GetLength(), 1e-9);
  }

  // The line has a unit direction along y, so the parameters 1 and 3 give a length of 2 and a
  // start at (0, 1, 0).
  ZIMLine* line = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathDirection(0, 1, 0));
  ZIMEdge* edge = CreateEdgeFromGeometry(target, line, ZIMCrvParam(1.0), ZIMCrvParam(3.0));
  ASSERT_TRUE(edge);
  EXPECT_NEAR(edge->GetLength(), 2, 1e-12);
  EXPECT_LT(edge->GetStartVertex()->GetMathPoint().DistanceTo({0, 1, 0}), 1e-12);
}

TEST(VertexUtilities, MergesVerticesWithinTheResolutionPlusTheDistance) {
  // The resolution is 0.001. A gap of 0.0005 is within it and 0.01 is not, but an added distance
  // of 0.02 raises the bound to 0.021, which covers 0.01.
  const struct {
    double apart;
    double distance;
    bool merged;
  } cases[] = {{0.0005, 0, true}, {0.01, 0, false}, {0.01, 0.02, true}};
  for (const auto& [apart, distance, merged] : cases) {
    SCOPED_TRACE(apart);
    ZIMGeoFactory factory;
    ZIMBody* body = factory.CreateBody();
    ZIMVertex* kept = MakeFreeVertex(body, {1, 2, 3});
    ZIMVertex* removed = MakeFreeVertex(body, {1 + apart, 2, 3});
    ZIMTopologicalOperator merger(&factory, ZIMTopData(), body);
    EXPECT_EQ(MergeVerticesIfYouCan(&merger, kept, removed, distance), merged);
    EXPECT_EQ(removed->IsRemoved(), merged);
    EXPECT_FALSE(kept->IsRemoved());
  }
}

TEST(VertexUtilities, PutsAMergedVertexWhereTheEdgesOfBothEnd) {
  // Two edges that end 1.6 resolutions apart share one vertex after the merge. Left at the first place, it would be
  // 1.6 resolutions from the second edge; in the middle each edge ends 0.8 resolutions from it. A frozen survivor, and
  // a merge of two vertices in one place, move nothing.
  for (const bool isFrozen : {false, true}) {
    for (const double apart : {0.0016, 0.0}) {
      SCOPED_TRACE(::testing::Message() << "frozen " << isFrozen << ", apart " << apart);
      ZIMGeoFactory factory;
      ZIMBody* body = factory.CreateBody();
      ZIMEdge* along =
          CreateEdgeFromGeometry(body, factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathDirection(1, 0, 0)),
                                 ZIMCrvParam(0.0), ZIMCrvParam(10.0));
      ZIMEdge* across =
          CreateEdgeFromGeometry(body, factory.CreateLine(ZIMMathPoint(10, apart, 0), ZIMMathDirection(0, 1, 0)),
                                 ZIMCrvParam(0.0), ZIMCrvParam(5.0));
      ASSERT_TRUE(along && across);
      ZIMVertex* kept = along->GetEndVertex();
      // The freeze comes after the edge is built and before the merge, so only the merge meets a
      // frozen vertex.
      if (isFrozen) kept->Freeze();
      ZIMTopologicalOperator merger(&factory, ZIMTopData(), body);
      merger.MergeVertices(kept, across->GetStartVertex());
      ASSERT_EQ(across->GetStartVertex(), kept);
      // How far the survivor moves. For 0.0016 it goes to y = 0.0008, halfway between the edge
      // ends; a frozen one stays at y = 0, and the second edge then ends the full 0.0016 away.
      const double half = isFrozen ? 0.0 : apart / 2;
      EXPECT_LT(kept->GetMathPoint().DistanceTo(ZIMMathPoint(10, half, 0)), 1e-12);
      EXPECT_NEAR(kept->GetMathPoint().DistanceTo(along->EvalPoint(*along->GetParam(kSideEnd))), half, 1e-12);
      EXPECT_NEAR(kept->GetMathPoint().DistanceTo(across->EvalPoint(*across->GetParam(kSideStart))), apart - half,
                  1e-12);
    }
  }
}

TEST(VertexUtilities, ComparesLengthsWithTheChordFirst) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMCurve* segment = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathDirection(1, 0, 0));
  ZIMCurve* circle = factory.CreateCircle(1, ZIMMathPlane({0, 0, 0}, {0, 0, 1}));
  // The result is the sign of the curve's length minus the given one. The quarter circle has a
  // chord of about 1.414 and an arc of about 1.571: 1.3 is already below the chord, 1.5 lies
  // between the two so that only the arc can settle it, and 1.6 exceeds the arc.
  const struct {
    ZIMCurve* curve;
    double high;
    double length;
    int expected;
  } cases[] = {{segment, 2, 2, 0},        {segment, 2, 1.5, 1},      {segment, 2, 2.5, -1},
               {circle, kPi / 2, 1.3, 1}, {circle, kPi / 2, 1.5, 1}, {circle, kPi / 2, 1.6, -1}};
  for (const auto& [curve, high, length, expected] : cases) {
    SCOPED_TRACE(length);
    EXPECT_EQ(CompareLengthBetweenParams(&config, curve, ZIMCrvParam(0.0), ZIMCrvParam(high), length), expected);
  }
}

TEST(VertexUtilities, FollowsAPlaceGivenAsARatioThroughTheJournal) {
  ZIMGeoFactory factory;
  ZIMEdge* edge = MakeSegment(&factory, {0, 0, 0}, {4, 0, 0});
  // The two images share their vertex, as the pieces of a split do.
  const ZIMListPtrZIMEdge images = ZIMCreatePolyline(&factory, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}})->GetEdges();
  ZIMEdge* first = images[1];
  ZIMEdge* second = images[2];

  ZIMEdge* reached = nullptr;
  double ratio = 0;
  // With nothing reported in the journal, the edge and the ratio come back as they were given.
  ZIMQRXJournalList untouched;
  FollowEdgeAndRatio(nullptr, edge, 0.5, untouched, reached, ratio);
  EXPECT_EQ(reached, edge);
  EXPECT_EQ(ratio, 0.5);

  // The edge is 4 long and its images meet at x = 1. Ratio 0.5 is x = 2, one third of the way from
  // 1 to 4 on the second image; 0.2 is x = 0.8 on the first, which is 1 long; 1.5 is beyond the
  // edge, so edge and ratio are kept.
  const struct {
    double ratio;
    ZIMEdge* edge;
    double onEdge;
  } cases[] = {{0.5, second, 1.0 / 3}, {0.2, first, 0.8}, {1.5, edge, 1.5}};
  ZIMQRXJournalList journal;
  // Given in the wrong order, with a vertex among them.
  journal.Report(ZIMQRXJournal::kSubdivision, {edge}, {second, first, first->GetStartVertex()});
  for (const auto& [given, expected, onEdge] : cases) {
    SCOPED_TRACE(given);
    FollowEdgeAndRatio(nullptr, edge, given, journal, reached, ratio);
    EXPECT_EQ(reached, expected);
    EXPECT_NEAR(ratio, onEdge, 1e-12);
  }
}

/// The sections of one solution on the 100 x 60 x 40 box, along its edge y = 0, z = 40: out, in, out.
class BoxSectionsTest : public testing::Test {
 protected:
  // The snapshot is taken before the scene exists, so it covers all that the scene and the
  // sections do to the box. ComputeNuplets fills the solution lists that Pieces reads.
  BoxSectionsTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {
    _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
    ZIMTopRibNuplet* section = _Scene->MakeSection(Top(), Front());
    section->ComputeNuplets(kForward, _Lists);
  }
  // The scene is destroyed first, so the checks see the box after the scene's own clean-up as
  // well.
  ~BoxSectionsTest() override {
    _Scene.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    ExpectValidSolid(_Box, 100 * 60 * 40);
  }

  ZIMFace* Top() { return _Scene->FindFace({50, 30, 40}); }
  ZIMFace* Front() { return _Scene->FindFace({50, 0, 20}); }
  // A reference into the solution lists, not a copy: a test that empties the first list empties
  // this too.
  const ZIMListPtrZIMTopRibNuplet& Pieces() const { return _Lists.GetList(1); }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  std::unique_ptr<OffsetScene> _Scene;
  ZIMArrayOfNupletsLists _Lists;
};

TEST_F(BoxSectionsTest, ReadsContactsAndLengthsOfTheSectionInside) {
  ASSERT_EQ(Pieces().Size(), 3);
  ZIMTopRibNuplet* inside = Pieces()[2];
  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    EXPECT_NEAR(GetTrackLengthOnSupport(inside, support), 100, 1e-9);
    // Both ends leave by the border edges of the support, at x = 0 and x = 100.
    ZIMListPtrZIMCell links;
    // Asks for two contacts on the section at position 2. The links come back in the order start,
    // end.
    EXPECT_TRUE(HasContacts(2, support, Pieces(), 2, 2, &links));
    ASSERT_EQ(links.Size(), 2);
    double sum = 0;
    for (const int end : kBothEnds) {
      const ZIMEdge* link = ZIMCast<ZIMEdge>(links[end == kAtStart ? 1 : 2]);
      ASSERT_TRUE(link);
      EXPECT_TRUE(link->IsOnBoundaryOf(support == 1 ? Top() : Front()));
      const double x = inside->GetEndVertex(end, support)->GetMathPoint().GetX();
      EXPECT_NEAR(link->GetBoundingBox().GetLow().GetX(), x, 1e-9);
      EXPECT_NEAR(link->GetBoundingBox().GetHigh().GetX(), x, 1e-9);
      sum += x;
    }
    // The section may run either way along x. The sum 0 + 100 shows that its ends lie on different
    // borders, which comparing each end with its own link does not.
    EXPECT_NEAR(sum, 100, 1e-9);
  }
  EXPECT_FALSE(HasContacts(0, 1, Pieces(), 2, 2));
  EXPECT_TRUE(NupletSupportsAreIdentical(Pieces()[1], Pieces()[3]));
  EXPECT_TRUE(HasConnexIn(Pieces()));
  EXPECT_TRUE(HasConnexIn({}));
  // The sections in have to form one run: out, in, out does and so does an empty list, but in,
  // out, in has a gap.
  EXPECT_FALSE(HasConnexIn({inside, Pieces()[1], inside}));
}

TEST_F(BoxSectionsTest, UpdatesTheTrackOfARun) {
  ZIMTopRibNuplet* inside = Pieces()[2];
  ZIMCell* former = inside->GetTrack(1);
  ZIMEdge* copy = nullptr;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  CreateTrackAndVertices(_Scene->GetCreationBody(), inside->GetTrackEdge(1), inside->GetEndVertex(kAtStart, 1),
                         inside->GetEndVertex(kAtEnd, 1), copy, start, end);
  // Position 0 names no section, so there is no former track to return. Position 2 returns the
  // track it replaced and leaves the section after it alone.
  EXPECT_EQ(UpdateTrack(Pieces(), 0, 1, copy, 1), nullptr);
  EXPECT_EQ(UpdateTrack(Pieces(), 2, 1, copy, 1), former);
  EXPECT_EQ(inside->GetTrack(1), copy);
  EXPECT_NE(Pieces()[3]->GetTrack(1), copy);
}

TEST_F(BoxSectionsTest, CutsTheFaceBeyondTheBorderAtTheEndOfASection) {
  ZIMTopRibNuplet* inside = Pieces()[2];
  ZIMTopologicalOperator* recorder = _Scene->GetMacroTool()->GetTopologicalOperator();
  // The end face across the link edge of each support, which the section's own cutting leaves alone.
  const auto across = [&](int iSupport, ZIMSupContact& oContact) {
    oContact = inside->GetSupContact(kAtEnd, iSupport);
    ZIMListPtrZIMFace faces;
    // The link edge bounds two faces of the box, the support and the end face. Once the support is
    // taken out, the end face is left; any other count gives null.
    TopologicalBasic::GetBnddFaces(ZIMCast<ZIMEdge>(oContact.GetLinkCell()), _Box, faces);
    faces.RemoveValue(iSupport == 1 ? Top() : Front());
    return faces.Size() == 1 ? faces.First() : nullptr;
  };
  for (int support = 1; support <= 2; ++support) {
    ZIMSupContact contact;
    ZIMFace* face = across(support, contact);
    ASSERT_TRUE(face);
    // The status must be absent beforehand, or finding it below would not show that UpdateCutting
    // set it.
    EXPECT_FALSE(recorder->RetrieveCuttingStatus(face, ZIMCast<ZIMEdge>(contact.GetLinkCell()), kSideUnknown,
                                                 contact.GetEndVertex()));
  }

  UpdateCutting(inside, kAtEnd, nullptr, 0);
  for (int support = 1; support <= 2; ++support) {
    SCOPED_TRACE(support);
    ZIMSupContact contact;
    ZIMFace* face = across(support, contact);
    ZIMEdge* link = ZIMCast<ZIMEdge>(contact.GetLinkCell());
    EXPECT_TRUE(recorder->RetrieveCuttingStatus(face, link, kSideUnknown, contact.GetEndVertex()));
    // Takes back the status just found, so that the recorder does not keep a cutting that the test
    // asked for.
    recorder->UnsetCutting(face, link, kSideUnknown, contact.GetEndVertex());
  }
}

TEST_F(BoxSectionsTest, MovesAlongTheWireOfAnEffectivePartThatStartsLate) {
  // The effective part is the section inside, x from 100 to 0, and the one after it, x from 0 to -20.
  ASSERT_EQ(Pieces().Size(), 3);
  OffsetRib ribbon;
  ribbon.SetMacroTool(_Scene->GetMacroTool());
  ribbon.SetList(Pieces(), 2, 3, kForward);
  // The ribbon has taken the sections, so the solution list lets go of them. From here on Pieces
  // is empty and the sections are read through the ribbon, which keeps the positions 2 and 3.
  _Lists.GetList(1).RemoveAll();
  ASSERT_TRUE(ribbon.CreateWireUtilities(1));

  ZIMCrvParam start;
  ribbon.GetNuplet(2)->GetEndParam(kAtStart, 1, start);
  // The start is at x = 100 and the wire runs towards lower x. A length of 90 ends at x = 10 in
  // section 2; 110 uses up the 100 of that section and goes 10 into section 3, to x = -10.
  const struct {
    double length;
    int section;
    double x;
  } moves[] = {{90, 2, 10}, {110, 3, -10}, {0, 2, 100}};
  for (const auto& [length, section, x] : moves) {
    SCOPED_TRACE(length);
    int dir = kForward;
    int reached = 0;
    ZIMCrvParam param;
    ASSERT_TRUE(ribbon.MoveAlongWire(2, start, length, dir, reached, param));
    EXPECT_EQ(reached, section);
    EXPECT_NEAR(ribbon.GetNuplet(reached)->GetTrackEdge(1)->EvalPoint(param).GetX(), x, 1e-9);
  }
  int dir = kForward;
  int reached = 0;
  ZIMCrvParam param;
  // The wire is 100 + 20 = 120 long, so 130 runs off its end and is answered with false. Starting
  // from section 1, which is outside the effective part, is an error instead.
  EXPECT_FALSE(ribbon.MoveAlongWire(2, start, 130, dir, reached, param));
  EXPECT_THROW(ribbon.MoveAlongWire(1, start, 10, dir, reached, param), VovodadezudOdizuduveInternalError);
}

TEST_F(BoxSectionsTest, DisplaysOnlyWithTheDebugFacilityOn) {
  ZIMTopRibNuplet* inside = Pieces()[2];
  ZIMListPtrZIMGeometry shown;
  ShowNuplet(&_Factory, inside, 1, kNoBreak, kKeepShown, kColourDefault, "inside", &shown);
  EXPECT_TRUE(shown.IsEmpty());

  // The switch is global to the program, so it is turned off right after the call, before any
  // expectation can leave the test.
  ZIMMathDebug::SetActive(true);
  ShowNuplet(&_Factory, inside, 1, kNoBreak, kKeepShown, kColourDefault, "inside", &shown);
  ZIMMathDebug::SetActive(false);
  // The two ends, the track, its middle and an arrow there.
  ASSERT_EQ(shown.Size(), 5);
  EXPECT_TRUE(RibDbgCheckIsOK(inside->GetEndVertex(kAtStart, 1)));
  ClearDebugGeometry(shown);
  EXPECT_TRUE(shown.IsEmpty());

  std::ostringstream text;
  ZIMQRXOutput output(&text);
  DumpFamily(inside->GetEndVertex(kAtEnd, 1), output, 1);
  EXPECT_NE(text.str().find("Dump starts for tag="), std::string::npos);
  EXPECT_NE(text.str().find("ZIMMacroPoint"), std::string::npos);
}

// ---- Orientations, domains and vertices ----------------------------------------------------------------------------

TEST(OrientationUtilities, FindsTheOrientationOfACellInADomain) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMShell* shell = box->GetFirstShell();
  ZIMBody* other = ZIMCreateBox(&factory, 1, 1, 1);
  for (ZIMFace* face : box->GetFaces()) {
    const short side = GetSideFaceVsShell(shell, face);
    short found = 0;
    // The answer is 1 when the proposed side agrees with the one the shell gives the face, and -1
    // when it is the opposite.
    EXPECT_EQ(GetGoodOrientation(face, box, shell, side, found), 1);
    EXPECT_EQ(found, side);
    EXPECT_EQ(GetGoodOrientation(face, box, shell, static_cast<short>(-side), found), -1);
    // This shell does not hold the face, so there is nothing to compare with and the proposed side
    // is accepted as it is.
    EXPECT_EQ(GetGoodOrientation(face, box, other->GetFirstShell(), -1, found), 1);
    EXPECT_EQ(found, -1);
  }
  short found = 0;
  EXPECT_THROW(GetGoodOrientation(box->GetFaces().First(), box, shell, 0, found), VovodadezudOdizuduveInternalError);
}

TEST(OrientationUtilities, AddsAFaceOnTheSideOfItsNeighbours) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const ZIMListPtrZIMFace faces = box->GetFaces();
  ZIMBody* open = factory.CreateBody();
  ZIMShell* shell = open->CreateShell();
  open->AddDomain(shell);
  // Starts at the second face, so the shell is the box with one face missing and each neighbour of
  // the gap keeps its side from the box.
  for (int position = 2; position <= faces.Size(); ++position)
    shell->AddCell(faces[position], GetSideFaceVsShell(box->GetFirstShell(), faces[position]));

  ZIMBody* far = ZIMCreateBox(&factory, 1, 1, 1);
  ZIMPlane* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 500}, {0, 0, 1}));
  // Neither the sheet nor the face of the far box shares an edge with the shell, so no neighbour
  // can give them a side and they are refused.
  EXPECT_FALSE(AddFaceIntoShellWithCorrectOri(ZIMCreateSheet(plane, {0, 0, 1, 1})->GetFaces().First(), shell, open));
  EXPECT_FALSE(AddFaceIntoShellWithCorrectOri(far->GetFaces().First(), shell, open));
  ASSERT_TRUE(AddFaceIntoShellWithCorrectOri(faces.First(), shell, open));
  EXPECT_EQ(GetSideFaceVsShell(shell, faces.First()), GetSideFaceVsShell(box->GetFirstShell(), faces.First()));
  open->GetFaces();
  // The last face fills the gap, so a closed shell is accepted here as well as a valid open body.
  EXPECT_TRUE(IsValidOpenBody(open) || shell->IsClosed());
}

TEST(OrientationUtilities, OrientsTheEdgesOfAChain) {
  ZIMGeoFactory factory;
  BodySketch sketch(&factory);
  const ZIMMathPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(2, 1, 0);
  const auto edge = [&](const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo) {
    return sketch.AddEdge({factory.CreateLine(iFrom, iTo)});
  };
  ZIMEdge* ab = edge(a, b);
  ZIMEdge* cb = edge(c, b);
  ZIMEdge* cd = edge(c, d);
  ZIMEdge* ba = edge(b, a);
  ZIMEdge* bc = edge(b, c);
  // In the first chain the middle edge runs from c to b but is travelled from b to c, hence -1. In
  // the second, the edges meet at b, the start of the first, so the first is the one reversed.
  const struct {
    ZIMListPtrZIMEdge chain;
    ZIMRawCollint orientations;
  } cases[] = {{{ab, cb, cd}, {1, -1, 1}}, {{ba, bc}, {-1, 1}}, {{ab}, {1}}};
  for (const auto& [chain, expected] : cases) {
    ZIMRawCollint orientations;
    ComputeCellOrientation(chain, orientations);
    EXPECT_EQ(orientations, expected);
  }
  // An empty chain leaves the output as it was and does not clear it.
  ZIMRawCollint untouched{7};
  ComputeCellOrientation({}, untouched);
  EXPECT_EQ(untouched, ZIMRawCollint{7});
}

TEST(OrientationUtilities, KeepsTheVertexNearestAnEndOfTheEdge) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* body = factory.CreateBody();
  ZIMEdge* edge = MakeSegment(&factory, {0, 0, 0}, {100, 0, 0});
  ZIMListPtrZIMVertex candidates;
  for (const double x : {30.0, 10.0, 70.0, 10.0005})
    candidates.Append(TopologicalBasic::CreateVertexOnEdge(body, edge, ZIMCrvParam(x)));

  // Nearest the start is candidate 2, at x = 10; nearest the end is candidate 3, at 70. With a
  // count, those within the resolution of the best are kept too, which adds candidate 4, only
  // 0.0005 from candidate 2.
  const struct {
    int side;
    bool withCount;
    std::vector<int> kept;
  } cases[] = {{kAtStart, false, {2}}, {kAtEnd, false, {3}}, {kAtStart, true, {2, 4}}, {kAtEnd, true, {3}}};
  for (const auto& [side, withCount, expected] : cases) {
    // The function writes through plain pointers and is told no size, so there is one slot for
    // each of the four candidates.
    std::vector<ZIMVertex*> kept(4, nullptr);
    std::vector<int> indices(4, -1);
    int nbKept = -1;
    KeepOnlyBestVertexOnEdge(body, &config, edge, candidates, side, kept.data(), 0, 0, indices.data(),
                             withCount ? &nbKept : nullptr, false);
    const int count = withCount ? nbKept : 1;
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int slot = 0; slot < count; ++slot) {
      EXPECT_EQ(indices[slot], expected[slot]);
      EXPECT_EQ(kept[slot], candidates[expected[slot]]);
    }
  }
  // The range 1 to 3 leaves candidate 4 out, while 0 and 0 above took in the whole list. The last
  // argument removes the losers within the range, so 1 and 3 go and 4 stays.
  KeepOnlyBestVertexOnEdge(body, &config, edge, candidates, kAtStart, nullptr, 1, 3, nullptr, nullptr, true);
  EXPECT_TRUE(candidates[1]->IsRemoved());
  EXPECT_FALSE(candidates[2]->IsRemoved());
  EXPECT_TRUE(candidates[3]->IsRemoved());
  EXPECT_FALSE(candidates[4]->IsRemoved());
}

TEST(OrientationUtilities, BuildsDomainsAndBodiesOfVertices) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* first = ZIMCreatePolyline(&factory, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ZIMBody* second = ZIMCreatePolyline(&factory, {{0, 5, 0}, {1, 5, 0}});
  ZIMBody* body = factory.CreateBody();
  // The wire mixes two chains that do not touch, one of one edge and one of two. BuildDomains
  // empties it and makes one domain for each chain.
  ZIMWire* mixed = body->CreateWire();
  for (ZIMEdge* edge : second->GetEdges()) mixed->AddCell(edge);
  for (ZIMEdge* edge : first->GetEdges()) mixed->AddCell(edge);
  ZIMListPtrZIMDomain domains;
  BuildDomains(body, &config, mixed, domains);
  EXPECT_EQ(mixed->GetNbCells(), 0);
  ASSERT_EQ(domains.Size(), 2);
  std::vector<int> sizes{domains[1]->GetNbCells(), domains[2]->GetNbCells()};
  // The order of the domains is left open, so the sizes are sorted before they are compared.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{1, 2}));

  ZIMBody* points = CreateBodyFromVertices(&factory, first->GetVertices());
  ASSERT_TRUE(points);
  // Each vertex gets a domain of its own, and the body holds the given vertices themselves, not
  // copies.
  EXPECT_EQ(points->GetNbDomains(), 3);
  EXPECT_EQ(points->GetVertices(), first->GetVertices());

  ZIMBody* box = ZIMCreateBox(&factory, 1, 1, 1);
  EXPECT_EQ(GetCommonSurfaceWithRollingSupport({box->GetFaces()[1], box->GetFaces()[2]}), nullptr);
}

// A support domain is duplicated with the body it is given with; one that this body does not hold is refused, even
// where an earlier support gave the same domain with the body that holds it.
TEST(MacroToolSupports, ADomainIsCheckedAgainstEachBodyItIsGivenWith) {
  struct Row {
    // Position in boxes, from 1, of the body given with the second support, whose domain is the
    // shell of box 1 in both rows.
    int bodyOfSecondSupport;
    bool isRefused;
  };
  for (const Row& row : {Row{1, false}, Row{2, true}}) {
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    const ZIMListPtrZIMBody boxes = {ZIMCreateBox(&factory, 1, 1, 1), ZIMCreateBox(&factory, 2, 2, 2)};
    const ZIMListPtrZIMBody bodies = {boxes[1], boxes[row.bodyOfSecondSupport], boxes[2]};
    const ZIMListPtrZIMDomain domains = {boxes[1]->GetFirstShell(), boxes[1]->GetFirstShell(),
                                         boxes[2]->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1, 1};
    OffsetMacroTool macroTool(&config, OffsetLaw());
    // Zero stands for a call that did not throw.
    unsigned code = 0;
    try {
      macroTool.Set(factory.CreateBody(), 3, &bodies, &domains, &orientations);
    } catch (const ZIMError& error) {
      code = error.GetCode();
    }
    EXPECT_EQ(code, row.isRefused ? kCodeImpossibleState : 0) << "second support on box " << row.bodyOfSecondSupport;
  }
}

}  // namespace
