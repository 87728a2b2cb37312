#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnSurface.h"
#include "math/ZIMMathAxis.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/offset_ribbon_family.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// What one new section is expected to be: its stretch along x and its solution type on each support.
struct Piece {
  double from;
  double to;
  int first;
  int second;
};

/// One solution along the edge y = 0, z = 40 of the 100 x 60 x 40 box, on the top face and a second support.
struct CuttingCase {
  std::string name;
  /// The second support: the front face, a sheet of the front's plane over 30 < x < 70, or the edge itself.
  enum class Second { kFront, kSheet, kEdge } second;
  double distance;
  int direction;
  std::vector<Piece> pieces;
};

void PrintTo(const CuttingCase& iCase, std::ostream* ioStream) { *ioStream << iCase.name; }

class SectionCuttingTest : public testing::TestWithParam<CuttingCase> {
 protected:
  SectionCuttingTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {}

  ~SectionCuttingTest() override {
    if (_Scene) {
      _Scene->DeleteMacroTool();
      EXPECT_EQ(_Scene->CountNewEdges(), 0);
    }
    _Scene.reset();
    EXPECT_EQ(CountCuttingRecords(_Box), 0);
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    ExpectValidSolid(_Box, 100 * 60 * 40);
  }

  /// A sheet of the front's plane, its matter on the same side, +y.
  ZIMBody* MakeSheet() {
    ZIMPlane* plane = _Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 0, -1}).GetPlane());
    return ZIMCreateSheet(plane, ZIMSurLimits(30, -40, 70, 0));
  }

  /// Its stretch along x, in the section's order of ends.
  static std::pair<double, double> AlongX(ZIMTopRibNuplet* iSection, int iSupport) {
    return {iSection->GetEndVertex(kAtStart, iSupport)->GetMathPoint().GetX(),
            iSection->GetEndVertex(kAtEnd, iSupport)->GetMathPoint().GetX()};
  }

  /// Where a track changes from in to out, its contact leaves the support through a cell of the support's border
  /// that holds its end: an edge of a face, or a vertex of an edge.
  void ExpectLeavesThroughBorder(ZIMTopRibNuplet* iSection, int iEnd, int iSupport) {
    SCOPED_TRACE(testing::Message() << "end " << iEnd << ", support " << iSupport);
    const ZIMSupContact contact = iSection->GetSupContact(iEnd, iSupport);
    const ZIMCell* link = contact.GetLinkCell();
    ASSERT_TRUE(link);
    EXPECT_EQ(contact.GetContactType() & kContactOnBorder, kContactOnBorder);
    EXPECT_TRUE(link->IsOnBoundaryOf(iSection->GetSupp(iSupport)->GetSuppCell()));
    const ZIMMathPoint end = contact.GetEndVertex()->GetMathPoint();
    if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(link)) {
      EXPECT_LT(vertex->GetMathPoint().DistanceTo(end), kTolerance);
    } else {
      EXPECT_EQ(_Scene->FindEdge(end), link);
    }
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  std::unique_ptr<OffsetScene> _Scene;
};

TEST_P(SectionCuttingTest, CutsTracksInStepAtTheBordersOfTheirSupports) {
  const CuttingCase& cut = GetParam();
  ZIMBody* sheet = cut.second == CuttingCase::Second::kSheet ? MakeSheet() : nullptr;
  const BodySnapshot sheetSnapshot(sheet ? sheet : _Box);
  _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{cut.distance, 20}, sheet);
  ZIMCell* top = _Scene->FindFace({50, 30, 40});
  ZIMCell* second = sheet                                      ? sheet->GetFaces().First()
                    : cut.second == CuttingCase::Second::kEdge ? static_cast<ZIMCell*>(_Scene->FindEdge({50, 0, 40}))
                                                               : _Scene->FindFace({50, 0, 20});
  ZIMTopRibNuplet* section = _Scene->MakeSection(top, second);
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(cut.direction, lists);

  ASSERT_EQ(lists.GetNbLists(), 1);
  EXPECT_GT(CountCuttingRecords(_Box), 0);
  const ZIMListPtrZIMTopRibNuplet& sections = lists.GetList(1);
  ASSERT_EQ(sections.Size(), static_cast<int>(cut.pieces.size()));
  // The list follows the direction of propagation, and the ribbon runs along -x.
  std::vector<ZIMTopRibNuplet*> alongX(sections.begin(), sections.end());
  if (cut.direction == kForward) std::reverse(alongX.begin(), alongX.end());

  for (std::size_t rank = 0; rank < alongX.size(); ++rank) {
    SCOPED_TRACE(testing::Message() << "piece " << rank + 1);
    ZIMTopRibNuplet* piece = alongX[rank];
    const Piece& expected = cut.pieces[rank];
    EXPECT_EQ(piece->GetSolTypeOnSupport(1), expected.first);
    EXPECT_EQ(piece->GetSolTypeOnSupport(2), expected.second);
    for (int support = 1; support <= 2; ++support) {
      const auto [start, end] = AlongX(piece, support);
      EXPECT_NEAR(std::min(start, end), expected.from, kTolerance);
      EXPECT_NEAR(std::max(start, end), expected.to, kTolerance);
      // A cut that the track edge does not need is a vertex on it, and the section ends there.
      const ZIMEdge* track = piece->GetTrackEdge(support);
      for (const int end : kBothEnds) {
        const ZIMMathPoint point = piece->GetEndVertex(end, support)->GetMathPoint();
        EXPECT_LT(track->GetCurve()
                      ->EvalPoint(track->GetCurve()->FindNearestParam(point, track->GetLimits()))
                      .DistanceTo(point),
                  kTolerance);
      }
      const auto bounds = [&](int iEnd) {
        return piece->GetEndVertex(iEnd, support) == track->GetVertex(kSideStart) ||
               piece->GetEndVertex(iEnd, support) == track->GetVertex(kSideEnd);
      };
      if (bounds(kAtStart) && bounds(kAtEnd)) {
        EXPECT_NEAR(track->GetLength(), expected.to - expected.from, kTolerance);
      }
      EXPECT_GT(start, end);
      // Consecutive sections share the vertices at which they were cut.
      const int ahead = kAtStart;
      if (rank + 1 < alongX.size()) {
        EXPECT_EQ(piece->GetEndVertex(ahead, support), alongX[rank + 1]->GetEndVertex(-ahead, support));
      }
      const int types[] = {expected.first, expected.second};
      if (types[support - 1] == kSolOnBorder) {
        ZIMCell* border = nullptr;
        EXPECT_TRUE(piece->IsConfused(support, &border));
        EXPECT_EQ(border, _Scene->FindEdge({(expected.from + expected.to) / 2, 0, 40}));
      }
      for (const int end : kBothEnds) {
        const std::size_t beyond = (end == ahead) ? rank + 1 : rank - 1;
        if (types[support - 1] != kSolIn || beyond >= alongX.size()) continue;
        const Piece& next = cut.pieces[beyond];
        if ((support == 1 ? next.first : next.second) == kSolOut) ExpectLeavesThroughBorder(piece, end, support);
      }
    }
  }
  if (sheet) {
    _Scene.reset();
    EXPECT_EQ(CountCuttingRecords(sheet), 0);
    EXPECT_TRUE(sheetSnapshot.IsUnchanged());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Box, SectionCuttingTest,
    testing::Values(
        CuttingCase{"TopAndFront",
                    CuttingCase::Second::kFront,
                    10,
                    kForward,
                    {{-20, 0, kSolOut, kSolOut}, {0, 100, kSolIn, kSolIn}, {100, 120, kSolOut, kSolOut}}},
        CuttingCase{"TopAndFrontBackwards",
                    CuttingCase::Second::kFront,
                    10,
                    kBackward,
                    {{-20, 0, kSolOut, kSolOut}, {0, 100, kSolIn, kSolIn}, {100, 120, kSolOut, kSolOut}}},
        CuttingCase{"TopAndNarrowSheet",
                    CuttingCase::Second::kSheet,
                    10,
                    kForward,
                    {{-20, 0, kSolOut, kSolOut},
                     {0, 30, kSolIn, kSolOut},
                     {30, 70, kSolIn, kSolIn},
                     {70, 100, kSolIn, kSolOut},
                     {100, 120, kSolOut, kSolOut}}},
        CuttingCase{"AlongTheBorder",
                    CuttingCase::Second::kFront,
                    0,
                    kForward,
                    {{-20, 0, kSolOut, kSolOut}, {0, 100, kSolOnBorder, kSolOnBorder}, {100, 120, kSolOut, kSolOut}}},
        CuttingCase{"TopAndEdge",
                    CuttingCase::Second::kEdge,
                    10,
                    kForward,
                    {{-20, 0, kSolOut, kSolOut}, {0, 100, kSolIn, kSolIn}, {100, 120, kSolOut, kSolOut}}}),
    [](const testing::TestParamInfo<CuttingCase>& iInfo) { return iInfo.param.name; });

/// The same scene, for cases that stand alone.
class SectionCuttingSingleTest : public SectionCuttingTest {
 protected:
  /// The middle one of the three pieces of the solution on the top face and the front, the two faces, the piece's end
  /// vertex at its start on the top and the link cell through which it leaves the top there, a side edge of the box.
  struct MiddlePiece {
    ZIMTopRibNuplet* section;
    ZIMFace* top;
    ZIMFace* front;
    ZIMVertex* vertex;
    ZIMCell* side;
  };

  /// The solution cut into its pieces, which oLists holds; no section when the cut gives other than three.
  MiddlePiece CutIntoThree(ZIMArrayOfNupletsLists& oLists) {
    _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
    MiddlePiece piece{nullptr, _Scene->FindFace({50, 30, 40}), _Scene->FindFace({50, 0, 20}), nullptr, nullptr};
    _Scene->MakeSection(piece.top, piece.front)->ComputeNuplets(kForward, oLists);
    if (oLists.GetNbLists() != 1 || oLists.GetList(1).Size() != 3) return piece;
    piece.section = oLists.GetList(1)[2];
    piece.vertex = piece.section->GetEndVertex(kAtStart, 1);
    piece.side = piece.section->GetSupContact(kAtStart, 1).GetLinkCell();
    return piece;
  }
};

TEST_F(SectionCuttingSingleTest, AVertexTrackServesEverySectionOfTheOtherTrack) {
  _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
  ZIMFace* front = _Scene->FindFace({50, 0, 20});
  ZIMTopRibNuplet* section = _Scene->MakeSection(_Scene->FindFace({50, 30, 40}), front);
  ZIMListPtrZIMTopRibNuplet others;
  int usedInit = kNoContact, usedExit = kNoContact;
  section->ComputeSolOnNuplet(kForward, others, usedInit, usedExit);
  // The track on the front shrinks to one point of the face, as a degenerate track does.
  const ZIMMathPoint place(50, 0, 20);
  const std::optional<ZIMSurParam> onFront =
      front->GetSurface()->InvertNear(place, ZIMSurParam(0.5, 0.5, *front->GetLimits()));
  ASSERT_TRUE(onFront);
  section->GetGeoNuplet()->SetTrack(
      1, _Factory.CreateMacroPoint({_Factory.CreatePointOnSurface(front->GetSurface(), *onFront)}));

  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  ASSERT_EQ(lists.GetNbLists(), 1);
  const ZIMListPtrZIMTopRibNuplet& sections = lists.GetList(1);
  ASSERT_EQ(sections.Size(), 3);
  const ZIMCell* vertex = sections.First()->GetTrack(2);
  ASSERT_TRUE(ZIMCast<ZIMVertex>(vertex));
  EXPECT_LT(ZIMCast<ZIMVertex>(vertex)->GetMathPoint().DistanceTo(place), kTolerance);
  const int alongTop[] = {kSolOut, kSolIn, kSolOut};
  for (int rank = 1; rank <= sections.Size(); ++rank) {
    SCOPED_TRACE(testing::Message() << "section " << rank);
    EXPECT_EQ(sections[rank]->GetSolTypeOnSupport(1), alongTop[rank - 1]);
    EXPECT_TRUE(sections[rank]->IsVertexTrack(2));
    EXPECT_EQ(sections[rank]->GetTrack(2), vertex);
    EXPECT_EQ(sections[rank]->GetSolTypeOnSupport(2), kSolIn);
  }

  // A contact on the vertex track ends at the track's vertex, read afresh or from the cache, even where an end vertex
  // is recorded apart.
  ZIMTopRibNuplet* middle = sections[2];
  middle->SwapEndVertex(middle->GetEndVertex(kAtStart, 1), 2, kAtStart);
  EXPECT_EQ(middle->GetSupContact(kAtStart, 2).GetEndVertex(), vertex);
  ASSERT_NE(middle->ReadContactType(kAtStart, 2), kContactNotComputed);
  EXPECT_EQ(middle->GetSupContact(kAtStart, 2).GetEndVertex(), vertex);
}

/// The edge of each track, checked to end at its vertices, reads the contacts at both its ends, which the section
/// keeps: the cutting that follows reads them as they were then, although it records the ends of the pieces it cuts, as
/// the record made here stands for, until a contact is cleared.
TEST_F(SectionCuttingSingleTest, LayingTheRawTracksReadsTheirContactsAsTheyAreThen) {
  _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
  ZIMFace* top = _Scene->FindFace({50, 30, 40});
  ZIMTopRibNuplet* section = _Scene->MakeSection(top, _Scene->FindFace({50, 0, 20}));
  ZIMListPtrZIMTopRibNuplet others;
  int usedInit = kNoContact, usedExit = kNoContact;
  section->ComputeSolOnNuplet(kForward, others, usedInit, usedExit);
  ASSERT_TRUE(others.IsEmpty() && section->GetGeoNuplet());
  section->GetGeoNuplet()->SetCommonTrackOrientation(section->ComputeConventionalOrientation());
  ASSERT_TRUE(section->CreateRawTracks(kForward, false));

  // The tracks run past the box at both ends, where their vertices lie on no border.
  ZIMEdge* side = _Scene->FindEdge({100, 30, 40});
  for (int support = 1; support <= section->GetDimension(); ++support) {
    for (const int end : kBothEnds) {
      SCOPED_TRACE(testing::Message() << "end " << end << ", support " << support);
      ASSERT_TRUE(section->GetTrackEdge(support));
      EXPECT_EQ(section->ReadContactType(end, support), kContactNoLink);
    }
  }
  ZIMVertex* end = section->GetEndVertex(kAtEnd, 1);
  ASSERT_TRUE(ZIMTopCutting::Set({end, side, top}));
  EXPECT_EQ(section->GetSupContact(kAtEnd, 1).GetLinkCell(), nullptr);
  section->ClearContact(kAtEnd, 1);
  EXPECT_EQ(section->GetSupContact(kAtEnd, 1).GetLinkCell(), side);
  ZIMTopCutting::UnsetAsGuest(end);
  section->DestroyTracks(false);
}

/// A section that goes takes the holder edge of its end vertices with it, even one whose vertices an edit elsewhere has
/// already taken away: the holder is no new edge of the scene then.
TEST_F(SectionCuttingSingleTest, TheHolderOfTheEndVerticesGoesWithItsSectionThoughItHoldsNoneLeft) {
  _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
  ZIMTopRibNuplet* section = _Scene->MakeSection(_Scene->FindFace({50, 30, 40}), _Scene->FindFace({50, 0, 20}));
  const int before = _Scene->CountNewEdges();
  ZIMVertex* vertex = _Scene->GetCreationBody()->CreateVertex();
  section->SwapEndVertex(vertex, 1, kAtStart);
  ASSERT_EQ(section->GetEndVertex(kAtStart, 1), vertex);
  ASSERT_EQ(vertex->GetAllEdges().size(), 1U);
  ZIMEdge* holder = vertex->GetAllEdges().front();
  EXPECT_EQ(_Scene->CountNewEdges(), before + 1);
  holder->RemoveVertex(vertex);
  ASSERT_FALSE(holder->GetStartVertex() || holder->GetEndVertex());
  delete section;
  EXPECT_EQ(_Scene->CountNewEdges(), before);
}

/// Faces of one plane that stand apart, in a shell of more faces than a track's split walks again for each track: a
/// track of a section on one of them is split on each face of its surface that does not touch its own.
TEST_F(SectionCuttingSingleTest, ASupportThatDoesNotSplitWithItsFaceLaysItsTrackInItWhole) {
  _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
  ZIMFace* top = _Scene->FindFace({50, 30, 40});
  ZIMTopRibNuplet* section = _Scene->MakeSection(top, _Scene->FindFace({50, 0, 20}));
  section->GetSupp(1)->UnsetSplitWithFaceMode();
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  ASSERT_EQ(lists.GetNbLists(), 1);

  // The track on the front is cut at the front's border, and that on the top only where the other is cut: it stays in
  // the top face beyond its border too.
  const ZIMListPtrZIMTopRibNuplet& sections = lists.GetList(1);
  ASSERT_EQ(sections.Size(), 3);
  const Piece pieces[] = {{100, 120, kSolIn, kSolOut}, {0, 100, kSolIn, kSolIn}, {-20, 0, kSolIn, kSolOut}};
  for (int rank = 1; rank <= sections.Size(); ++rank) {
    SCOPED_TRACE(testing::Message() << "section " << rank);
    ZIMTopRibNuplet* piece = sections[rank];
    const Piece& expected = pieces[rank - 1];
    EXPECT_EQ(piece->GetSolTypeOnSupport(1), expected.first);
    EXPECT_EQ(piece->GetSolTypeOnSupport(2), expected.second);
    const auto [start, end] = AlongX(piece, 1);
    EXPECT_NEAR(start, expected.to, kTolerance);
    EXPECT_NEAR(end, expected.from, kTolerance);
    EXPECT_EQ(section->GetTopologicalOperator()->GetCellSupport(piece->GetTrackEdge(1), top), top);
  }
}

TEST(SectionCuttingOnOneSurface, SplitsATrackOnEveryFaceOfItsSurfaceApartFromItsOwn) {
  ZIMGeoFactory factory;
  BodySketch sketch(&factory);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  const auto addOnPlane = [&](double iLow, double iHigh) {
    return sketch.AddFace(plane, {sketch.AddPolygon(plane, {{iLow, 0}, {iHigh, 0}, {iHigh, 60}, {iLow, 60}})});
  };
  // The support's face, and one that shares an edge with it, which is passed by.
  const ZIMOrientedCell shared = sketch.AddLine(plane, {40, 0}, {40, 60});
  ZIMFace* own =
      sketch.AddFace(plane, {{sketch.AddLine(plane, {0, 0}, {40, 0}), shared, sketch.AddLine(plane, {40, 60}, {0, 60}),
                              sketch.AddLine(plane, {0, 60}, {0, 0})}});
  ZIMFace* touching = sketch.AddFace(plane, {{sketch.AddLine(plane, {40, 0}, {50, 0}),
                                              sketch.AddLine(plane, {50, 0}, {50, 60}),
                                              sketch.AddLine(plane, {50, 60}, {40, 60}),
                                              {shared.cell, -1}}});
  ZIMFace* apart = addOnPlane(60, 100);
  ZIMSurface* aside = factory.CreatePlane(ZIMMathPoint(0, 0, 100), ZIMMathVector(0, 0, 1));
  for (int rank = 0; rank < 32; ++rank) {
    const double low = 10.0 * rank;
    sketch.AddFace(aside, {sketch.AddPolygon(aside, {{low, 0}, {low + 5, 0}, {low + 5, 5}, {low, 5}})});
  }
  ZIMShell* shell = sketch.GetShell();
  ASSERT_GT(shell->GetNbCells(), 32);

  OffsetScene scene(sketch.GetBody());
  ZIMTopRibNuplet* section = scene.MakeSection(own, apart);
  ZIMTopologicalOperator* op = section->GetTopologicalOperator();
  const auto split = [&](double iEnd, ZIMPieceSides& oSides, ZIMListPtrZIMCell& oFaces, bool& oIsOtherFaceUsed) {
    ZIMBody* work = scene.GetCreationBody();
    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(factory.CreateSimCurve(factory.CreatePLine({-20, 30}, {iEnd, 30}, plane)), 1);
    CreateBorder(work, nullptr, track);
    return section->SplitEdgeWithFacesOnSurface(track, plane, own, shell, &oSides, &oFaces, nullptr, &oIsOtherFaceUsed);
  };
  const auto check = [&](const ZIMEdgePieces& iPieces, const ZIMPieceSides& iSides, const ZIMListPtrZIMCell& iFaces,
                         const std::vector<std::pair<double, ZIMFace*>>& iInside) {
    // Out before and after each face that takes a piece in, which lies over the whole face.
    ZIMPieceSides expected{kPositionOutside};
    for (std::size_t rank = 0; rank < iInside.size(); ++rank) {
      expected.push_back(kPositionInside);
      expected.push_back(kPositionOutside);
    }
    ASSERT_EQ(iSides, expected);
    ASSERT_EQ(iFaces.Size(), std::ssize(iPieces));
    for (std::size_t rank = 0; rank < iInside.size(); ++rank) {
      SCOPED_TRACE(testing::Message() << "face " << rank + 1);
      const ZIMEdge* piece = iPieces[2 * rank + 1];
      EXPECT_NEAR(piece->GetStartVertex()->GetMathPoint().GetX(), iInside[rank].first, kTolerance);
      EXPECT_NEAR(piece->GetLength(), 40, kTolerance);
      EXPECT_EQ(iFaces[static_cast<int>(2 * rank + 2)], iInside[rank].second);
      EXPECT_EQ(op->GetCellSupport(piece, iInside[rank].second), iInside[rank].second);
    }
    for (ZIMEdge* piece : iPieces) EXPECT_NE(op->GetCellSupport(piece, touching), touching);
  };

  ZIMPieceSides sides;
  ZIMListPtrZIMCell faces;
  bool isOtherFaceUsed = false;
  const ZIMEdgePieces pieces = split(120, sides, faces, isOtherFaceUsed);
  check(pieces, sides, faces, {{0, own}, {60, apart}});
  EXPECT_TRUE(isOtherFaceUsed);

  // A face added to the shell is split on too, by the next track.
  ZIMFace* added = addOnPlane(110, 150);
  const ZIMEdgePieces longer = split(170, sides, faces, isOtherFaceUsed);
  check(longer, sides, faces, {{0, own}, {60, apart}, {110, added}});

  for (const ZIMEdgePieces* list : {&pieces, &longer})
    for (ZIMEdge* piece : *list) op->DestroyEdge(piece);
  EXPECT_EQ(CountCuttingRecords(sketch.GetBody()), 0);
}

/// A support face whose border leaves a gap wider than any that a border's tolerance takes, beside a face of its plane
/// that stands apart: a short track between the lips of the gap lies outside both faces, and the gap takes it whole.
/// The track is removed and has no pieces, split on the support face alone or on every face of its surface, whichever
/// of them the shell holds first.
TEST(SectionCuttingOnOneSurface, ATrackThatAGapOfItsFaceTakesWholeHasNoPieces) {
  struct Split {
    std::string name;
    bool isOnSurface;
    bool isApartFirst;
  };
  // The gap across the top's diagonal, wider than the largest gap of a border, and where the track runs in it.
  constexpr double kWideGap = 0.15;
  constexpr double kInGap = 0.12;
  // No longer than twice the gap, across which it may just as well lie.
  constexpr double kTrackLength = 0.1;
  const double half = std::sqrt(0.5);
  const ZIMMathVector across(-half, half, 0);
  const ZIMMathVector along(half, half, 0);

  for (const Split& split : {Split{"on the face alone", false, false}, Split{"the face apart first", true, true},
                             Split{"the support face first", true, false}}) {
    SCOPED_TRACE(split.name);
    ZIMGeoFactory factory;
    // The top's triangle at (0, 10, 10) is moved in the top's plane, away from the diagonal.
    ZIMBody* cube = CreateCubeWithMovedTriangle(&factory, across * kWideGap);
    ZIMFace* own = FaceCenteredAt(cube, {20.0 / 3, 10.0 / 3, 10});
    ZIMSurface* plane = own->GetSurface();
    const ZIMSurParam near(0.5, 0.5, *own->GetLimits());
    const auto onPlane = [&](const ZIMMathPoint& iPoint) { return plane->InvertNear(iPoint, near).value(); };
    BodySketch sketch(&factory);
    const auto addApart = [&] {
      sketch.AddFace(plane, {sketch.AddPolygon(plane, {onPlane({20, 0, 10}), onPlane({30, 0, 10}),
                                                       onPlane({30, 10, 10}), onPlane({20, 10, 10})})});
    };
    if (split.isApartFirst) addApart();
    sketch.AddFacesOf(cube);
    if (!split.isApartFirst) addApart();
    const BodySnapshot snapshot(cube);

    OffsetScene scene(sketch.GetBody());
    ZIMTopRibNuplet* section = scene.MakeSection(own, FaceCenteredAt(cube, {5, 0, 5}));
    const ZIMMathPoint from = ZIMMathPoint(5, 5, 10) + across * kInGap;
    ZIMBody* work = scene.GetCreationBody();
    ZIMEdge* track = work->CreateEdge();
    track->SetCurve(
        factory.CreateSimCurve(factory.CreatePLine(onPlane(from), onPlane(from + along * kTrackLength), plane)), 1);
    CreateBorder(work, nullptr, track);

    ZIMPieceSides sides;
    ZIMListPtrZIMCell faces;
    bool isOtherFaceUsed = false;
    const ZIMEdgePieces pieces = split.isOnSurface
                                     ? section->SplitEdgeWithFacesOnSurface(track, plane, own, sketch.GetShell(),
                                                                            &sides, &faces, nullptr, &isOtherFaceUsed)
                                     : section->SplitEdge(track, own, &sides, nullptr);
    EXPECT_TRUE(track->IsRemoved());
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(sides.empty());
    EXPECT_TRUE(faces.IsEmpty());
    EXPECT_EQ(CountCuttingRecords(sketch.GetBody()), 0);
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

/// Where a section's track is split on two faces of its support's surface, each new section stands on the face of its
/// piece, on the same side of the surface as the section that was cut.
TEST(SectionCuttingOnOneSurface, MovesTheSupportOfEachSectionOntoTheFaceOfItsPiece) {
  for (const bool isInverted : {false, true}) {
    SCOPED_TRACE(isInverted ? "the far face inverted" : "the faces alike");
    ZIMGeoFactory factory;
    BodySketch sketch(&factory);
    ZIMSurface* top = factory.CreatePlane(ZIMMathAxis({0, 0, 40}, {1, 0, 0}, {0, 1, 0}).GetPlane());
    ZIMSurface* side = factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 0, 1}).GetPlane());
    const auto addRectangle = [&](ZIMSurface* iSurface, double iLowU, double iHighU, double iHighV) {
      return sketch.AddFace(
          iSurface, {sketch.AddPolygon(iSurface, {{iLowU, 0}, {iHighU, 0}, {iHighU, iHighV}, {iLowU, iHighV}})});
    };
    ZIMFace* own = addRectangle(top, 0, 40, 60);
    ZIMFace* far = addRectangle(top, 60, 100, 60);
    ZIMFace* front = addRectangle(side, 0, 100, 40);
    if (isInverted) far->Invert();

    OffsetScene scene(sketch.GetBody());
    scene.GetMacroTool()->SetSplitsOnSurface(true);
    ZIMTopRibNuplet* section = scene.MakeSection(own, front);
    const int ownSide = section->GetSupp(1)->GetOrientation() * own->GetOrientation();
    ZIMArrayOfNupletsLists lists;
    section->ComputeNuplets(kForward, lists);
    ASSERT_EQ(lists.GetNbLists(), 1);

    // Along x: out, in the own face, between the faces, in the far face, out. A piece out of both faces stands on
    // either.
    std::vector<ZIMTopRibNuplet*> alongX(lists.GetList(1).begin(), lists.GetList(1).end());
    std::ranges::sort(alongX, {}, [](ZIMTopRibNuplet* iPiece) {
      return iPiece->GetEndVertex(kAtStart, 1)->GetMathPoint().GetX() +
             iPiece->GetEndVertex(kAtEnd, 1)->GetMathPoint().GetX();
    });
    const std::vector<std::pair<ZIMFace*, int>> expected{
        {nullptr, kSolOut}, {own, kSolIn}, {nullptr, kSolOut}, {far, kSolIn}, {nullptr, kSolOut}};
    ASSERT_EQ(alongX.size(), expected.size());
    for (std::size_t rank = 0; rank < alongX.size(); ++rank) {
      SCOPED_TRACE(testing::Message() << "piece " << rank + 1);
      const ZIMTopRibSupport* support = alongX[rank]->GetSupp(1);
      const ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
      ASSERT_TRUE(face);
      if (expected[rank].first) {
        EXPECT_EQ(face, expected[rank].first);
      } else {
        EXPECT_TRUE(face == own || face == far);
      }
      EXPECT_EQ(alongX[rank]->GetSolTypeOnSupport(1), expected[rank].second);
      EXPECT_EQ(support->GetOrientation() * face->GetOrientation(), ownSide);
      EXPECT_EQ(alongX[rank]->GetSupp(2)->GetSuppCell(), front);
    }
  }
}

/// A contact on a link that is still being built is read from the end vertex's records, or from those of their hosts,
/// and is kept while they stay as they are: an edit elsewhere leaves it, a change of those records gives the contact
/// that they now give.
TEST_F(SectionCuttingSingleTest, AContactOnAModifiableLinkFollowsTheRecordsItIsReadFrom) {
  struct Edit {
    std::string name;
    /// The end vertex lies on a vertex of the other track, which lies on the link, rather than on the link itself.
    bool isThroughHost;
    std::function<void(ZIMCutting* ioOnLink, ZIMFace* ioElsewhere)> apply;
    bool isOnLink;
  };
  const auto elsewhere = [](ZIMCutting*, ZIMFace* ioFace) { ioFace->NoteShapeChange(); };
  const auto asleep = [](ZIMCutting* ioRecord, ZIMFace*) { ZIMTopCutting::SetActive(ioRecord, false); };
  const auto dropped = [](ZIMCutting* ioRecord, ZIMFace*) { ZIMTopCutting::Unset(ioRecord); };
  // The guest of the record on the link, the end vertex or its host, is recorded on an edge of another face too.
  const auto recordedElsewhere = [this](ZIMCutting* ioRecord, ZIMFace* ioFace) {
    ASSERT_TRUE(ZIMTopCutting::Set({ioRecord->GetGuest(), _Scene->FindEdge({50, 0, 0}), ioFace}));
  };
  const std::vector<Edit> edits = {
      {"an edit of another face", false, elsewhere, true},
      {"the record put to sleep", false, asleep, false},
      {"the record dropped", false, dropped, false},
      {"a record in another face", false, recordedElsewhere, true},
      {"an edit of another face, through a host", true, elsewhere, true},
      {"the host's record dropped", true, dropped, false},
      {"a record of the host in another face", true, recordedElsewhere, true},
  };
  for (const Edit& edit : edits)
    for (const bool isTypeAskedFirst : {false, true}) {
      SCOPED_TRACE(edit.name + (isTypeAskedFirst ? ", the type asked first" : ""));
      ZIMArrayOfNupletsLists lists;
      // The middle piece leaves the top face through a side edge of the box. Its end vertex is recorded instead, within
      // the top face, on a modifiable edge: the track that the piece has on the front, or, through that track's end
      // vertex on which it is recorded within the front, the piece's own track on the top.
      const auto [middle, top, front, vertex, side] = CutIntoThree(lists);
      ASSERT_TRUE(middle && side && !side->IsModifiable());
      ZIMTopCutting::Unset(ZIMTopCutting::Find(vertex, side, top));
      ZIMEdge* link = middle->GetTrackEdge(edit.isThroughHost ? 1 : 2);
      ZIMCutting* onLink = nullptr;
      if (edit.isThroughHost) {
        ZIMVertex* host = middle->GetEndVertex(kAtStart, 2);
        ASSERT_TRUE(ZIMTopCutting::Set({vertex, host, front}));
        onLink = ZIMTopCutting::Set({host, link, top});
      } else {
        onLink = ZIMTopCutting::Set({vertex, link, top});
      }
      ASSERT_TRUE(onLink);
      middle->ClearContact(kAtStart, 1);
      ASSERT_EQ(middle->GetSupContact(kAtStart, 1).GetLinkCell(), link);

      edit.apply(onLink, _Scene->FindFace({50, 30, 0}));
      // The cells and the type read without a contact see the edit as the contact does.
      if (isTypeAskedFirst) {
        EXPECT_EQ(middle->GetContactType(kAtStart, 1), edit.isOnLink ? kContactOnBorder : kContactNoLink);
      } else {
        const ZIMTopRibNuplet::ContactCells firstRead = middle->GetContactCells(kAtStart, 1);
        EXPECT_EQ(firstRead.link, edit.isOnLink ? link : nullptr);
      }
      const ZIMSupContact after = middle->GetSupContact(kAtStart, 1);
      EXPECT_EQ(after.GetEndVertex(), vertex);
      EXPECT_EQ(after.GetLinkCell(), edit.isOnLink ? link : nullptr);
      EXPECT_EQ(after.GetContactType(), edit.isOnLink ? kContactOnBorder : kContactNoLink);
      // Nothing is cached for a modifiable link: the cells alone are read from the records as the contact is.
      const ZIMTopRibNuplet::ContactCells cells = middle->GetContactCells(kAtStart, 1);
      EXPECT_EQ(cells.link, after.GetLinkCell());
      EXPECT_EQ(cells.base, after.GetBaseCell());
      EXPECT_EQ(middle->GetContactType(kAtStart, 1), after.GetContactType());
    }
}

/// A contact on a frozen link is cached, and a later reading gives all that the first gave: when the end vertex lies on
/// a vertex that lies on the link, rather than on the link itself, that vertex too, as the upper link cell.
TEST_F(SectionCuttingSingleTest, AContactCachedOnAFrozenLinkReadsAsItWasFirstRead) {
  for (const bool isThroughHost : {false, true}) {
    SCOPED_TRACE(isThroughHost ? "through a host" : "on the link");
    ZIMArrayOfNupletsLists lists;
    const auto [middle, top, front, vertex, side] = CutIntoThree(lists);
    ASSERT_TRUE(middle && side && !side->IsModifiable());
    ZIMVertex* host = nullptr;
    if (isThroughHost) {
      host = middle->GetEndVertex(kAtStart, 2);
      ZIMTopCutting::Unset(ZIMTopCutting::Find(vertex, side, top));
      ASSERT_TRUE(ZIMTopCutting::Set({vertex, host, front}));
      ASSERT_TRUE(ZIMTopCutting::Set({host, side, top}));
    }
    middle->ClearContact(kAtStart, 1);

    const ZIMSupContact first = middle->GetSupContact(kAtStart, 1);
    ASSERT_EQ(middle->ReadContactType(kAtStart, 1), kContactOnBorder);
    EXPECT_EQ(first.GetLinkCell(), side);
    EXPECT_EQ(first.GetUpperLinkCell(), host);
    const ZIMSupContact cached = middle->GetSupContact(kAtStart, 1);
    EXPECT_TRUE(cached == first);
    EXPECT_EQ(cached.GetUpperLinkCell(), first.GetUpperLinkCell());
    EXPECT_EQ(cached.IsConfusedLinkCell(), first.IsConfusedLinkCell());
    const ZIMTopRibNuplet::ContactCells cells = middle->GetContactCells(kAtStart, 1);
    EXPECT_EQ(cells.link, side);
    EXPECT_EQ(cells.base, first.GetBaseCell());
    // A copy of the section is given the cache, and reads the same from it.
    const std::unique_ptr<ZIMTopRibNuplet> copy(middle->Clone());
    ASSERT_EQ(copy->ReadContactType(kAtStart, 1), kContactOnBorder);
    EXPECT_EQ(copy->GetSupContact(kAtStart, 1).GetUpperLinkCell(), host);
  }
}

}  // namespace
