#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "ribbon/intersection/intersection_family.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// The support normal n: the face normal times the support's orientation.
ZIMMathVector SupportNormal(const ZIMTopRibNuplet& iSection, int iSupport, const ZIMMathPoint& iAt) {
  const ZIMTopRibSupport* support = iSection.GetSupp(iSupport);
  const auto* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  const ZIMSurParam param = face->GetSurface()->GetParams(iAt).front();
  ZIMMathVector normal;
  EXPECT_TRUE(face->EvalNormal(param, normal));
  return normal * support->GetOrientation();
}

ZIMMathPoint EndPoint(const ZIMTopRibNuplet& iSection, int iEnd) {
  return iSection.GetEndVertex(iEnd, 1)->GetMathPoint();
}

class IntersectionSectionTest : public testing::Test {
 protected:
  IntersectionSectionTest()
      : _Cube(ZIMCreateBox(&_Factory, 10, 10, 10)),
        _CubeSnapshot(_Cube),
        _Sheet(MakeHorizontalSheet(8)),
        _SheetSnapshot(_Sheet) {}

  ~IntersectionSectionTest() override {
    _Scene.reset();
    EXPECT_EQ(CountCuttingRecords(_Cube), 0);
    EXPECT_EQ(CountCuttingRecords(_Sheet), 0);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_TRUE(_SheetSnapshot.IsUnchanged());
    ExpectValidSolid(_Cube, 1000);
  }

  /// The plane z = iHeight over [-5, 15] x [-5, 15], its normal up.
  ZIMBody* MakeHorizontalSheet(double iHeight) {
    ZIMPlane* plane = _Factory.CreatePlane(ZIMMathAxis({0, 0, iHeight}, {1, 0, 0}, {0, 1, 0}).GetPlane());
    return ZIMCreateSheet(plane, ZIMSurLimits(-5, -5, 15, 15));
  }

  IntersectionScene& Scene(ZIMBody* iFirst, ZIMBody* iSecond) {
    _Scene = std::make_unique<IntersectionScene>(iFirst, iSecond);
    return *_Scene;
  }

  /// The sections of the one list that the computation gives.
  ZIMListPtrZIMTopRibNuplet Compute(ZIMIntRibNuplet* ioSection, int iDirection = kForward) {
    ZIMArrayOfNupletsLists lists;
    ioSection->ComputeNuplets(iDirection, lists);
    EXPECT_EQ(lists.GetNbLists(), 1);
    return lists.IsEmpty() ? ZIMListPtrZIMTopRibNuplet() : lists.GetList(1);
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Sheet;
  BodySnapshot _SheetSnapshot;
  std::unique_ptr<IntersectionScene> _Scene;
};

// A plane across the cube meets each side in a segment of length 10 at its height, which the intersection runs on
// beyond the side by a fifth of its size at both ends: one piece in on both faces and one out at each end. The piece
// runs along n2 x n1, whichever way the supports are turned, and both its tracks are one edge.
TEST_F(IntersectionSectionTest, PlaneMeetsEachSideOfTheCubeInOneSegment) {
  const std::vector<ZIMMathPoint> sides = {{5, 0, 5}, {10, 5, 5}, {5, 10, 5}, {0, 5, 5}};
  IntersectionScene& scene = Scene(_Sheet, _Cube);
  for (const ZIMMathPoint& side : sides) {
    for (const int orientation1 : {1, -1}) {
      for (const int orientation2 : {1, -1}) {
        SCOPED_TRACE(testing::Message() << side << " " << orientation1 << " " << orientation2);
        ZIMIntRibNuplet* section =
            scene.MakeSection(scene.FindFace(1, {5, 5, 8}), orientation1, scene.FindFace(2, side), orientation2);
        const ZIMListPtrZIMTopRibNuplet sections = Compute(section);
        ASSERT_EQ(sections.Size(), 3);
        double length = 0;
        for (const ZIMTopRibNuplet* piece : sections) length += piece->GetTrackEdge(1)->GetLength();
        EXPECT_NEAR(length, 14, kTolerance);
        EXPECT_EQ(sections[1]->GetSolType(), kSolOut);
        EXPECT_EQ(sections[3]->GetSolType(), kSolOut);

        auto* piece = dynamic_cast<ZIMIntRibNuplet*>(sections[2]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->GetSolType(), kSolIn);
        EXPECT_TRUE(piece->IsSingleTrack());
        EXPECT_TRUE(piece->IsTrackIntersectionResult());
        EXPECT_EQ(piece->GetType(1), ZIMIntRibNuplet::NupletType::kComputed);
        EXPECT_EQ(piece->GetType(2), ZIMIntRibNuplet::NupletType::kComputed);

        const ZIMEdge* track = piece->GetTrackEdge(1);
        ASSERT_TRUE(track);
        EXPECT_NEAR(track->GetLength(), 10, kTolerance);
        const ZIMMathPoint start = EndPoint(*piece, kAtStart);
        const ZIMMathPoint end = EndPoint(*piece, kAtEnd);
        EXPECT_NEAR(start.GetZ(), 8, kTolerance);
        EXPECT_NEAR(end.GetZ(), 8, kTolerance);
        EXPECT_NEAR(start.DistanceTo(end), 10, kTolerance);
        // Its ends leave the side through the side's border.
        for (const int end : kBothEnds) {
          const ZIMCell* link = piece->GetSupContact(end, 2).GetLinkCell();
          ASSERT_TRUE(link);
          EXPECT_TRUE(link->IsOnBoundaryOf(piece->GetSupp(2)->GetSuppCell()));
        }

        const ZIMMathPoint middle = start + 0.5 * (end - start);
        const ZIMMathVector along = Cross(SupportNormal(*piece, 2, middle), SupportNormal(*piece, 1, middle));
        EXPECT_GT(Dot(end - start, along), 9);

        // The matter sides of the geometry are opposite, and say which way it runs.
        auto* geometry = dynamic_cast<ZIMIntRibGeoNuplet*>(piece->GetGeoNuplet());
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->GetSide(0), -geometry->GetSide(1));
        EXPECT_EQ(geometry->GetCommonTrackOrientation(), -geometry->GetSide(0));
        for (ZIMTopRibNuplet* owned : sections) delete owned;
      }
    }
  }
}

// A contact that was worked out is worked out again by the rule of the support's new kind once the kind changes: as a
// vertex contact, the end vertex itself; back to computed, the border edge.
TEST_F(IntersectionSectionTest, ContactFollowsTheKindOfItsSupport) {
  IntersectionScene& scene = Scene(_Sheet, _Cube);
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {5, 5, 8}), 1, scene.FindFace(2, {5, 0, 5}), 1);
  const ZIMListPtrZIMTopRibNuplet sections = Compute(section);
  ASSERT_EQ(sections.Size(), 3);
  auto* piece = dynamic_cast<ZIMIntRibNuplet*>(sections[2]);
  ASSERT_TRUE(piece);
  const ZIMCell* border = piece->GetSupContact(kAtEnd, 2).GetLinkCell();
  ASSERT_TRUE(ZIMCast<ZIMEdge>(border));
  EXPECT_EQ(piece->GetSupContact(kAtEnd, 2).GetLinkCell(), border);

  int support = 2;
  piece->SetType(ZIMIntRibNuplet::NupletType::kVertexContact, &support);
  EXPECT_EQ(piece->GetSupContact(kAtEnd, 2).GetLinkCell(), piece->GetEndVertex(kAtEnd, 2));
  piece->SetType(ZIMIntRibNuplet::NupletType::kComputed, &support);
  EXPECT_EQ(piece->GetSupContact(kAtEnd, 2).GetLinkCell(), border);
  for (ZIMTopRibNuplet* owned : sections) delete owned;
}

// A plane square to the axis of a cylinder meets each half of its side in a half circle, which the pieces in on both
// faces make up.
TEST_F(IntersectionSectionTest, PlaneMeetsHalfCylinderInHalfCircle) {
  ZIMBody* cylinder = ZIMCreateRevolve(&_Factory, ZIMProfile::Rectangle(0, 0, 2, 13));
  const BodySnapshot snapshot(cylinder);
  IntersectionScene& scene = Scene(_Sheet, cylinder);
  for (const ZIMMathPoint& onSide : {ZIMMathPoint(0, 2, 5), ZIMMathPoint(0, -2, 5)}) {
    SCOPED_TRACE(testing::Message() << onSide);
    ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {0, 0, 8}), 1, scene.FindFace(2, onSide), 1);
    const ZIMListPtrZIMTopRibNuplet sections = Compute(section);
    double length = 0;
    for (ZIMTopRibNuplet* piece : sections) {
      const ZIMEdge* track = piece->GetTrackEdge(2);
      ASSERT_TRUE(track);
      if (piece->GetSolType() == kSolIn) length += track->GetLength();
      for (const int end : kBothEnds) {
        const ZIMMathPoint point = piece->GetEndVertex(end, 2)->GetMathPoint();
        EXPECT_NEAR(std::hypot(point.GetX(), point.GetY()), 2, kTolerance);
        EXPECT_NEAR(point.GetZ(), 8, kTolerance);
      }
      delete piece;
    }
    EXPECT_NEAR(length, 2 * std::numbers::pi, 1e-5);
  }
  _Scene.reset();
  EXPECT_TRUE(snapshot.IsUnchanged());
}

// From a start point on the half circle, the intersection follows only the branch that the start's signature asks
// for: a step forward leaves the point along n2 x n1, a step backward reaches it along n2 x n1. Each gives the quarter
// circle from the point to the border of the half cylinder, on its own side.
TEST_F(IntersectionSectionTest, StartPointChoosesTheBranch) {
  ZIMBody* cylinder = ZIMCreateRevolve(&_Factory, ZIMProfile::Rectangle(0, 0, 2, 13));
  IntersectionScene& scene = Scene(_Sheet, cylinder);
  const ZIMMathPoint startPoint(0, 2, 8);
  std::vector<ZIMMathPoint> farEnds;
  for (const int direction : kBothEnds) {
    SCOPED_TRACE(direction);
    ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, startPoint), 1, scene.FindFace(2, {0, 2, 5}), 1);
    ZIMTopRibTool* tool = section->GetTool();
    tool->Clear();
    for (int support = 1; support <= 2; ++support) {
      const ZIMSurface* surface = ZIMCast<ZIMFace>(section->GetSupp(support)->GetSuppCell())->GetSurface();
      tool->GetContactXParam(kInitContact, support)->AsSurParam() = surface->GetParams(startPoint).front();
    }
    tool->SetTopQuality(kInitContact, true);
    tool->SetMathQuality(kInitContact, true);

    const ZIMListPtrZIMTopRibNuplet sections = Compute(section, direction);
    ASSERT_EQ(sections.Size(), 1);
    ZIMTopRibNuplet* piece = sections[1];
    EXPECT_EQ(piece->GetSolType(), kSolIn);
    EXPECT_NEAR(piece->GetTrackEdge(2)->GetLength(), std::numbers::pi, 1e-5);
    const ZIMMathPoint start = EndPoint(*piece, kAtStart);
    const ZIMMathPoint end = EndPoint(*piece, kAtEnd);
    // The step leaves the point at its end -direction.
    EXPECT_NEAR((direction == kForward ? start : end).DistanceTo(startPoint), 0, 1e-5);
    const ZIMMathVector along = Cross(SupportNormal(*piece, 2, startPoint), SupportNormal(*piece, 1, startPoint));
    EXPECT_GT(Dot(end - start, along), 1);
    farEnds.push_back(direction == kForward ? end : start);
    EXPECT_NEAR(std::abs(farEnds.back().GetX()), 2, 1e-5);
    for (ZIMTopRibNuplet* owned : sections)
      if (owned != section) delete owned;
  }
  ASSERT_EQ(farEnds.size(), 2u);
  EXPECT_NEAR(farEnds[0].DistanceTo(farEnds[1]), 4, 1e-5);
}

// Two sides of the cube that share an edge meet along it: the simple section's geometry is that edge's curve, run on
// by a fifth of the faces' size at both free ends, and of its pieces the one along the edge is confused with both.
TEST_F(IntersectionSectionTest, SimpleSectionOnTheSharedEdge) {
  IntersectionScene& scene = Scene(_Cube, _Cube);
  scene.GetMacroTool()->SetSimpleSections();
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {5, 0, 5}), 1, scene.FindFace(2, {5, 5, 10}), 1);
  ZIMListPtrZIMEdge shared;
  ASSERT_EQ(section->FindCommonEdges(shared), 1);
  const ZIMListPtrZIMTopRibNuplet sections = Compute(section);
  ASSERT_EQ(sections.Size(), 3);
  double length = 0;
  for (const ZIMTopRibNuplet* piece : sections) length += piece->GetTrackEdge(1)->GetLength();
  EXPECT_NEAR(length, 14, 1e-5);

  auto* along = dynamic_cast<ZIMIntRibNuplet*>(sections[2]);
  ASSERT_TRUE(along);
  EXPECT_FALSE(along->IsTrackIntersectionResult());
  EXPECT_EQ(dynamic_cast<ZIMIntRibGeoNuplet*>(along->GetGeoNuplet())->GetEdgeCurve(), shared[1]->GetCurve());
  EXPECT_NEAR(along->GetTrackEdge(1)->GetLength(), 10, 1e-6);
  for (const int end : kBothEnds) {
    const ZIMMathPoint point = EndPoint(*along, end);
    EXPECT_NEAR(point.GetY(), 0, 1e-6);
    EXPECT_NEAR(point.GetZ(), 10, 1e-6);
  }
  for (int support = 1; support <= 2; ++support) EXPECT_TRUE(along->GetSolTypeOnSupport(support) & kSolConfused);
  for (ZIMTopRibNuplet* owned : sections) delete owned;
}

// The front and the top of a cube whose edge between them is cut in two at its middle share two edges, each on a line
// of its own: the sections of the first edge's geometry stop where the second edge starts, so that the second still
// gives sections of its own, along it.
TEST_F(IntersectionSectionTest, SimpleSectionsOnTwoSharedEdgesInLine) {
  ZIMBody* cube = ZIMCreatePolyhedron(
      &_Factory,
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {5, 0, 10}},
      {{1, 4, 3, 2}, {5, 9, 6, 7, 8}, {1, 2, 6, 9, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  ASSERT_TRUE(cube);
  IntersectionScene& scene = Scene(cube, cube);
  scene.GetMacroTool()->SetSimpleSections();
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {5, 0, 5}), 1, scene.FindFace(2, {5, 5, 10}), 1);
  ZIMListPtrZIMEdge shared;
  ASSERT_EQ(section->FindCommonEdges(shared), 2);
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  ASSERT_EQ(lists.GetNbLists(), 2);
  for (int list = 1; list <= 2; ++list) {
    SCOPED_TRACE(list);
    int nbAlong = 0;
    for (ZIMTopRibNuplet* piece : lists.GetList(list)) {
      const ZIMMathPoint start = EndPoint(*piece, kAtStart), end = EndPoint(*piece, kAtEnd);
      if (!(piece->GetSolTypeOnSupport(1) & kSolConfused)) continue;
      ++nbAlong;
      // Each runs along one of the two halves of the edge, from a corner of the cube to the middle.
      EXPECT_NEAR(piece->GetTrackEdge(1)->GetLength(), 5, 1e-6);
      EXPECT_NEAR(std::min(start.DistanceTo({5, 0, 10}), end.DistanceTo({5, 0, 10})), 0, 1e-6);
    }
    EXPECT_EQ(nbAlong, 1);
  }
  for (int list = 1; list <= 2; ++list)
    for (ZIMTopRibNuplet* owned : lists.GetList(list)) delete owned;
}

// Two faces on one surface give no section, and no error.
TEST_F(IntersectionSectionTest, FacesOnOneSurfaceGiveNothing) {
  ZIMBody* cylinder = ZIMCreateRevolve(&_Factory, ZIMProfile::Rectangle(0, 0, 2, 13));
  IntersectionScene& scene = Scene(cylinder, cylinder);
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {0, 2, 5}), 1, scene.FindFace(2, {0, -2, 5}), 1);
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  EXPECT_EQ(lists.GetNbLists(), 0);
  EXPECT_FALSE(section->IsTrackIntersectionResult());
}

// The faces of the cube that meet share one edge, and opposite ones none.
TEST_F(IntersectionSectionTest, CommonEdgesOfTheSupports) {
  IntersectionScene& scene = Scene(_Cube, _Cube);
  ZIMIntRibNuplet* adjacent = scene.MakeSection(scene.FindFace(1, {5, 0, 5}), 1, scene.FindFace(2, {5, 5, 10}), 1);
  ZIMListPtrZIMEdge edges;
  ASSERT_EQ(adjacent->FindCommonEdges(edges), 1);
  const ZIMMathPoint middle = edges[1]->EvalPoint(ZIMCrvParam(0.5, edges[1]->GetLimits()));
  EXPECT_NEAR(middle.DistanceTo({5, 0, 10}), 0, kTolerance);
  // The list is appended to.
  EXPECT_EQ(adjacent->FindCommonEdges(edges), 2);

  ZIMIntRibNuplet* opposite = scene.MakeSection(scene.FindFace(1, {5, 0, 5}), 1, scene.FindFace(2, {5, 10, 5}), 1);
  ZIMListPtrZIMEdge none;
  EXPECT_EQ(opposite->FindCommonEdges(none), 0);
}

// A geometry on an edge's own curve, run against it, sees the edge reversed.
TEST_F(IntersectionSectionTest, RelativeOrientationOfAnEdgeOnTheCurve) {
  IntersectionScene& scene = Scene(_Cube, _Cube);
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {5, 0, 5}), 1, scene.FindFace(2, {5, 5, 10}), 1);
  ZIMListPtrZIMEdge edges;
  section->FindCommonEdges(edges);
  ZIMEdge* edge = edges[1];
  for (const short orientation : {1, -1}) {
    ZIMIntRibGeoNuplet* geometry = nullptr;
    section->ComputeGeoNupletFromEdgeCurve(edge->GetCurve(), orientation, geometry);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetRelativeOrientation(edge), orientation * edge->GetOrientation());
    EXPECT_EQ(geometry->GetSide(0), -orientation);
    EXPECT_EQ(geometry->GetSide(1), orientation);
    ASSERT_TRUE(geometry->GetEndParam(0, kAtEnd));
    EXPECT_EQ(*geometry->GetEndParam(1, kAtEnd), edge->GetCurve()->GetEndLimit());
    delete geometry;
  }
}

TEST(IntersectionSignature, ExpectedSignatureFollowsDirectionAndOrientations) {
  ZIMIntRibNuplet section;
  using enum ZIMIntersectionSign;
  struct Row {
    int direction, orientation1, orientation2;
    bool isMathematical;
    ZIMIntersectionSign expected;
  };
  for (const Row& row : {Row{1, 1, -1, true, kPositive}, Row{1, 1, 1, true, kNegative}, Row{-1, 1, -1, true, kNegative},
                         Row{-1, -1, -1, true, kPositive}, Row{1, -1, 1, false, kPositiveInexact},
                         Row{1, -1, -1, false, kNegativeInexact}}) {
    EXPECT_EQ(section.GetExpectedSignature(row.direction, row.orientation1, row.orientation2, row.isMathematical, true),
              row.expected);
  }
}

// Bad indices and kinds are internal errors with their codes.
TEST_F(IntersectionSectionTest, BadIndicesAndKindsAreInternalErrors) {
  IntersectionScene& scene = Scene(_Sheet, _Cube);
  ZIMIntRibNuplet* section = scene.MakeSection(scene.FindFace(1, {5, 5, 8}), 1, scene.FindFace(2, {5, 0, 5}), 1);
  ZIMIntRibGeoNuplet geometry;
  ZIMVertex* vertex = _Cube->GetVertices().First();
  int badSupport = 3;
  const std::vector<std::pair<unsigned, std::function<void()>>> cases = {
      {kCodeBadContactKind, [&] { section->SupportBrdrContact(kAtEnd, section->GetSupp(1), vertex, nullptr, 1); }},
      {kCodeBadDirection, [&] { section->SupportBrdrContact(0, section->GetSupp(1), vertex, nullptr, 1); }},
      {kCodeBadSupport, [&] { section->SetType(ZIMIntRibNuplet::NupletType::kComputed, &badSupport); }},
      {kCodeBadSupport, [&] { section->GetType(0); }},
      {kCodeImpossibleState, [&] { geometry.GetEndParam(0, 0); }},
      {kCodeBadSupportIndex, [&] { geometry.GetTrack(2); }},
      {kCodeBadSupportIndex, [&] { geometry.SetTrack(0, vertex); }},
  };
  for (const auto& [code, call] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for code " << code;
    } catch (const VovodadezudOdizuduveInternalError& error) {
      EXPECT_EQ(error.GetCode(), code);
    }
  }
  EXPECT_THROW(geometry.IsContaining(nullptr), ZIMTopOpIntError);

  // A null support sets both kinds; kind 0 answers the vertex on a face.
  section->SetType(ZIMIntRibNuplet::NupletType::kVertexContact, nullptr);
  EXPECT_EQ(section->SupportBrdrContact(kAtStart, section->GetSupp(2), vertex, nullptr, 2), vertex);
}

}  // namespace
