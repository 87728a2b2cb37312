#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMEuclidianDistanceToolOld.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelInit.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kHalfLength = 20;
constexpr double kLawBound = 1e6;

struct SectionCase {
  const char* name;
  short side;
  double distance;
};

/// One parallel section of the line y = 0 of the plane z = 0, whose matter normal is +z: the parallel at distance d on
/// side +1, the left of the wire about that normal, is the line y = d.
class ParallelSectionTest : public testing::TestWithParam<SectionCase> {
 protected:
  ParallelSectionTest()
      : _Sheet(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                              ZIMSurLimits(-100, -100, 100, 100))),
        _SheetSnapshot(_Sheet),
        _Wire(ZIMCreatePolyline(&_Factory, {{-kHalfLength, 0, 0}, {kHalfLength, 0, 0}})),
        _WireSnapshot(_Wire) {
    std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&_Factory, ZIMTopData(), _Wire, _Sheet);
    layDown->Run();
    _LaidWire = layDown->GetResult();
  }
  ~ParallelSectionTest() override {
    EXPECT_TRUE(_SheetSnapshot.IsUnchanged());
    EXPECT_TRUE(_WireSnapshot.IsUnchanged());
  }

  ZIMWire* GetLaidWire() const { return dynamic_cast<ZIMWire*>(_LaidWire->GetDomain(1)); }
  ZIMShell* GetSheetShell() const { return dynamic_cast<ZIMShell*>(_Sheet->GetDomain(1)); }
  /// The macro tool of the parallel of the laid wire on the sheet, at the tool's distance.
  std::unique_ptr<ZIMParallelMacroTool> MakeMacroTool(ZIMEuclidianDistanceToolOld& ioDistance) {
    ZIMListPtrZIMBody bodies;
    bodies.Append(_LaidWire);
    bodies.Append(_Sheet);
    ZIMListPtrZIMDomain domains;
    domains.Append(GetLaidWire());
    domains.Append(GetSheetShell());
    ZIMRawCollint orientations;
    orientations.Append(1);
    orientations.Append(1);
    return std::make_unique<ZIMParallelMacroTool>(&_Config, &_Factory, &ioDistance, std::span<ZIMLaw* const>(),
                                                  _Factory.CreateBody(), bodies, domains, orientations, nullptr);
  }
  /// The macro tool's tool for a section on the laid wire's edge and, rolling, on the sheet's face: `_Supports`.
  ZIMTopRibTool* GetTool(ZIMParallelMacroTool& ioMacroTool) {
    _OnGuide = std::make_unique<ZIMTopRibSupport>(GetLaidWire()->GetEdge(1), 1, kSupportGuide, kSolAny);
    _OnFace = std::make_unique<ZIMTopRibSupport>(GetSheetShell()->GetCell(1), 1, kSupportRolling, kSolAny);
    _Supports.RemoveAll();
    _Supports.Append(_OnGuide.get());
    _Supports.Append(_OnFace.get());
    return ioMacroTool.GetTool(_Supports);
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Sheet;
  BodySnapshot _SheetSnapshot;
  ZIMBody* _Wire;
  BodySnapshot _WireSnapshot;
  /// The wire laid on the sheet, which the parallel follows.
  ZIMBody* _LaidWire = nullptr;
  std::unique_ptr<ZIMTopRibSupport> _OnGuide;
  std::unique_ptr<ZIMTopRibSupport> _OnFace;
  ZIMListPtrZIMTopRibSupport _Supports;
};

TEST_P(ParallelSectionTest, TracksOfALineOnAPlane) {
  const SectionCase& row = GetParam();
  ASSERT_TRUE(_LaidWire);
  ZIMWire* wire = GetLaidWire();
  ZIMShell* shell = GetSheetShell();
  ASSERT_TRUE(wire && shell);
  ZIMEdge* guide = wire->GetEdge(1);
  auto* face = dynamic_cast<ZIMFace*>(shell->GetCell(1));
  ASSERT_TRUE(guide && face);

  ZIMEuclidianDistanceToolOld distance(&_Factory, &_Config, row.side,
                                       _Factory.CreateConstantLaw(-kLawBound, kLawBound, row.distance));
  std::unique_ptr<ZIMParallelMacroTool> macroTool = MakeMacroTool(distance);
  ZIMTopRibTool* tool = GetTool(*macroTool);
  ASSERT_TRUE(tool);
  EXPECT_EQ(macroTool->GetTool(_Supports), tool);
  std::unique_ptr<ZIMTopRibNuplet> base(tool->CreateNuplet(_Supports));
  auto* section = dynamic_cast<ZIMParallelNuplet*>(base.get());
  ASSERT_TRUE(section);
  section->SetTool(tool);

  ZIMListPtrZIMTopRibNuplet solutions;
  int usedInit = 0;
  int usedExit = 0;
  section->ComputeSolOnNuplet(1, solutions, usedInit, usedExit);
  EXPECT_TRUE(solutions.IsEmpty()) << "a line has one parallel on one side";
  EXPECT_EQ(macroTool->GetNbConnects(), 1);
  ZIMParallelGeoNuplet* geometry = section->GetParallelGeoNuplet();
  ASSERT_TRUE(geometry);
  EXPECT_FALSE(section->IsTwisted());

  // The guide is the wire edge's own curve; the parallel is the line y = side * d.
  ASSERT_EQ(geometry->GetTrackDimension(0), 1);
  ASSERT_EQ(geometry->GetTrackDimension(1), 1);
  EXPECT_EQ(geometry->GetTrack(0), static_cast<ZIMGeometry*>(guide->GetCurve()));
  const auto* parallel = dynamic_cast<ZIMCurve*>(geometry->GetTrack(1));
  ASSERT_TRUE(parallel);
  const ZIMCrvParam* start = geometry->GetEndParam(1, -1);
  const ZIMCrvParam* end = geometry->GetEndParam(1, 1);
  ASSERT_TRUE(start && end);
  const double expectedY = row.side * row.distance;
  for (const double ratio : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    const ZIMMathPoint point = parallel->EvalPoint(ZIMCrvParam(ratio, *start, *end));
    EXPECT_NEAR(point.GetY(), expectedY, kTolerance) << ratio;
    EXPECT_NEAR(point.GetZ(), 0, kTolerance) << ratio;
  }
  // It covers the whole guide, in the section's direction.
  const double startX = parallel->EvalPoint(*start).GetX();
  const double endX = parallel->EvalPoint(*end).GetX();
  EXPECT_NEAR(std::abs(endX - startX), 2 * kHalfLength, kTolerance);

  // A place of the guide and its image on the parallel lie in one normal plane of the guide.
  const auto* guideCurve = dynamic_cast<ZIMCurve*>(geometry->GetTrack(0));
  ASSERT_TRUE(guideCurve);
  const ZIMCrvLimits limits = guide->GetLimits();
  for (const double ratio : {0.1, 0.5, 0.9}) {
    const ZIMCrvParam onGuide(ratio, limits);
    ZIMCrvParam onParallel;
    geometry->GetPointOnTrack(0, onGuide, 1, onParallel);
    const ZIMMathPoint from = guideCurve->EvalPoint(onGuide);
    const ZIMMathPoint to = parallel->EvalPoint(onParallel);
    EXPECT_NEAR(to.GetX(), from.GetX(), kTolerance) << ratio;
    EXPECT_NEAR(to.GetY(), expectedY, kTolerance) << ratio;
    ZIMCrvParam back;
    geometry->GetPointOnTrack(1, onParallel, 0, back);
    EXPECT_NEAR(back.GetValue(), onGuide.GetValue(), kTolerance) << ratio;
  }
  // The local distance is the law's.
  EXPECT_NEAR(section->GetLocalDistance(guide, ZIMCrvParam(0.5, limits)), row.distance, kTolerance);

  // Its end may be moved on the face, the other end staying where it was.
  const ZIMMathPoint startBefore = parallel->EvalPoint(*start);
  const ZIMSurParam target(kHalfLength / 2, expectedY + 1);
  const ZIMMathPoint targetPoint = face->GetSurface()->EvalPoint(target);
  geometry->DeformEnd(1, *end, target, nullptr);
  const auto* deformed = dynamic_cast<ZIMCurve*>(geometry->GetTrack(1));
  ASSERT_TRUE(deformed);
  ASSERT_TRUE(geometry->GetEndParam(1, -1) && geometry->GetEndParam(1, 1));
  EXPECT_LT(deformed->EvalPoint(*geometry->GetEndParam(1, 1)).DistanceTo(targetPoint), kTolerance);
  EXPECT_LT(deformed->EvalPoint(*geometry->GetEndParam(1, -1)).DistanceTo(startBefore), kTolerance);

  base.reset();
  macroTool.reset();
}

using ParallelSectionContactTest = ParallelSectionTest;

/// The parallel's contact on the sheet is read by the border rule without its upper link cell: one read through
/// the host of the end vertex's record, on a link that is still being built, holds only while that host's records do.
TEST_F(ParallelSectionContactTest, AContactReadThroughAHostFollowsTheHostsRecords) {
  ASSERT_TRUE(_LaidWire);
  auto* face = dynamic_cast<ZIMFace*>(GetSheetShell()->GetCell(1));
  ASSERT_TRUE(face);
  ZIMEuclidianDistanceToolOld distance(&_Factory, &_Config, 1, _Factory.CreateConstantLaw(-kLawBound, kLawBound, 5));
  std::unique_ptr<ZIMParallelMacroTool> macroTool = MakeMacroTool(distance);
  ZIMTopRibTool* tool = GetTool(*macroTool);
  ASSERT_TRUE(tool);
  std::unique_ptr<ZIMTopRibNuplet> section(tool->CreateNuplet(_Supports));
  section->SetTool(tool);
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  ASSERT_EQ(lists.GetNbLists(), 1);
  ASSERT_EQ(lists.GetList(1).Size(), 1);
  ZIMTopRibNuplet* piece = lists.GetList(1)[1];

  // The parallel's end vertex lies inside the sheet. Recorded on the guide's end vertex, which is recorded on the
  // parallel's own track within the sheet, it leaves the sheet through that track.
  ZIMVertex* vertex = piece->GetEndVertex(kAtStart, ZIMParallelNuplet::kRolling);
  ZIMVertex* host = piece->GetEndVertex(kAtStart, ZIMParallelNuplet::kGuide);
  ZIMEdge* link = piece->GetTrackEdge(ZIMParallelNuplet::kRolling);
  ASSERT_TRUE(vertex && host && link && link->IsModifiable());
  ASSERT_FALSE(piece->GetSupContact(kAtStart, ZIMParallelNuplet::kRolling).GetLinkCell());
  ASSERT_TRUE(ZIMTopCutting::Set({vertex, host, nullptr}));
  ZIMCutting* onLink = ZIMTopCutting::Set({host, link, face});
  ASSERT_TRUE(onLink);
  piece->ClearContact(kAtStart, ZIMParallelNuplet::kRolling);
  ASSERT_EQ(piece->GetSupContact(kAtStart, ZIMParallelNuplet::kRolling).GetLinkCell(), link);

  ZIMTopCutting::Unset(onLink);
  const ZIMSupContact after = piece->GetSupContact(kAtStart, ZIMParallelNuplet::kRolling);
  EXPECT_EQ(after.GetEndVertex(), vertex);
  EXPECT_EQ(after.GetLinkCell(), nullptr);
  EXPECT_EQ(after.GetContactType(), kContactNoLink);
  section.reset();
  macroTool.reset();
}

INSTANTIATE_TEST_SUITE_P(Sides, ParallelSectionTest,
                         testing::Values(SectionCase{"Left", 1, 5}, SectionCase{"Right", -1, 5},
                                         SectionCase{"NearLeft", 1, 0.5}),
                         [](const testing::TestParamInfo<SectionCase>& iInfo) { return iInfo.param.name; });

}  // namespace

namespace {

/// The points at which a corner's circle starts and stops, by face: the first section made takes the starting points,
/// and only it.
TEST(ParallelMacroTool, HandsOutTheCornerPointsOfEachFace) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* sheet = ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                  ZIMSurLimits(-10, -10, 10, 10));
  auto* face = dynamic_cast<ZIMFace*>(dynamic_cast<ZIMShell*>(sheet->GetDomain(1))->GetCell(1));
  ZIMFace* other = factory.CreateBody()->CreateFace();
  ASSERT_TRUE(face && other);
  ZIMParallelMacroTool macroTool(&config, &factory, 2.0, 1, factory.CreateBody(), {}, {}, {}, nullptr);
  ASSERT_TRUE(macroTool.GetLaw());
  EXPECT_NEAR(macroTool.GetLaw()->Eval(123), 2.0, kTolerance);

  ZIMMathSetOfPointsND starting(2);
  starting.Add(std::array<double, 2>{1, 2});
  ZIMMathSetOfPointsND ending(2);
  ending.Add(std::array<double, 2>{3, 4});
  ending.Add(std::array<double, 2>{5, 6});
  const std::array<ZIMFace*, 2> endingFaces{other, face};
  macroTool.SetStartingPoints(&starting, std::span<ZIMFace* const>(&face, 1));
  macroTool.SetEndingPoints(ending, endingFaces);

  const ZIMMathSetOfPointsND* taken = macroTool.TakeStartingPoints();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Size(), 1);
  EXPECT_EQ(macroTool.TakeStartingPoints(), nullptr);

  ZIMSurParam point;
  ASSERT_TRUE(macroTool.GetStartingPointOfFace(face, point));
  EXPECT_EQ(point.GetParamU(), 1);
  EXPECT_EQ(point.GetParamV(), 2);
  EXPECT_FALSE(macroTool.GetStartingPointOfFace(other, point));
  ASSERT_TRUE(macroTool.GetEndingPointOfFace(face, point));
  EXPECT_EQ(point.GetParamU(), 5);
  ZIMFace* first = nullptr;
  ASSERT_TRUE(macroTool.GetFirstEndingPoint(first, point));
  EXPECT_EQ(first, other);
  EXPECT_EQ(point.GetParamU(), 3);
  ZIMFace* notFirst = face;
  EXPECT_FALSE(macroTool.GetFirstEndingPoint(notFirst, point));
}

}  // namespace

namespace {

/// A geometric section imposed on a straight parallel, as the couplings and the connection sections make them: its
/// ends are those recorded, and a place just beyond an end is taken as that end.
TEST(ParallelGeoNuplet, ImposedParallelKeepsItsRecordedEnds) {
  ZIMGeoFactory factory;
  ZIMCurve* guide = factory.CreateSimCurve(factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(10, 0, 0)));
  ZIMCurve* parallel = factory.CreateSimCurve(factory.CreateLine(ZIMMathPoint(0, 5, 0), ZIMMathPoint(10, 5, 0)));
  const ZIMCrvLimits limits = parallel->GetLimits();
  auto geometry = std::make_unique<ZIMParallelGeoNuplet>(nullptr, &factory, guide, 1);
  EXPECT_EQ(geometry->GetSide(0), -1);
  geometry->SetTrack(1, parallel);
  geometry->SetHasExplicitLimits(true);
  const ZIMCrvParam low(0.2, limits);
  const ZIMCrvParam high(0.7, limits);
  geometry->SetEndParam(1, -1, low);
  geometry->SetEndParam(1, 1, high);
  EXPECT_EQ(parallel->GetLimits().GetLow(), limits.GetLow());
  EXPECT_EQ(parallel->GetLimits().GetHigh(), limits.GetHigh());
  ASSERT_TRUE(geometry->GetEndParam(1, -1) && geometry->GetEndParam(1, 1));
  EXPECT_EQ(geometry->GetEndParam(1, -1)->GetValue(), low.GetValue());
  EXPECT_EQ(geometry->GetEndParam(1, 1)->GetValue(), high.GetValue());
  EXPECT_EQ(geometry->GetTrackOrientation(1), 1);

  struct Row {
    double offset;  ///< along the curve beyond the high end, as a length
    bool isAccepted;
    double expected;
  };
  const double tolerance = 0.001;
  const double speed = parallel->EvalAt(high.GetValue(), 1).GetFirstDeriv().Norm();
  for (const Row& row : {Row{-1.0, true, high.GetValue() - 1 / speed}, Row{0.5 * tolerance, true, high.GetValue()},
                         Row{10 * tolerance, false, 0}}) {
    ZIMCrvParam adjusted;
    const bool isAccepted =
        geometry->AdjustParamToTrackEnds(high + row.offset / speed, parallel, 1, tolerance, adjusted);
    EXPECT_EQ(isAccepted, row.isAccepted) << row.offset;
    if (row.isAccepted) {
      EXPECT_NEAR(adjusted.GetValue(), row.expected, kTolerance) << row.offset;
    }
  }

  // A copy shares the tracks, not the recorded ends.
  auto copy = std::make_unique<ZIMParallelGeoNuplet>(geometry.get());
  EXPECT_EQ(copy->GetTrack(1), static_cast<ZIMGeometry*>(parallel));
  EXPECT_FALSE(copy->HasExplicitLimits());
  copy.reset();
  EXPECT_EQ(geometry->GetTrack(1), static_cast<ZIMGeometry*>(parallel));
}

/// A geometric section on a guide curve and one on a guide point hold that guide as their guide track, both with the
/// orientation given and without piece, and their copies see the same guide.
TEST(ParallelGeoNuplet, EachGuideKindIsTheGuideTrack) {
  ZIMGeoFactory factory;
  ZIMCurve* curve = factory.CreateSimCurve(factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(10, 0, 0)));
  ZIMPoint* point = factory.CreateCartesianPoint(ZIMMathPoint(0, 0, 0));
  struct Row {
    ZIMGeometry* guide;
    short dimension;
    int orientation;
  };
  for (const Row& row : {Row{curve, kEdgeDimension, -1}, Row{point, kVertexDimension, 1}}) {
    SCOPED_TRACE(row.dimension);
    auto geometry = row.dimension == kEdgeDimension
                        ? std::make_unique<ZIMParallelGeoNuplet>(nullptr, &factory, curve, row.orientation)
                        : std::make_unique<ZIMParallelGeoNuplet>(nullptr, &factory, point, row.orientation);
    EXPECT_EQ(geometry->ComputeTrack(ZIMParallelGeoNuplet::kGuideTrack), row.guide);
    EXPECT_EQ(geometry->GetTrackDimension(ZIMParallelGeoNuplet::kGuideTrack), row.dimension);
    EXPECT_EQ(geometry->GetOrientation(), row.orientation);
    EXPECT_EQ(geometry->GetSolution(), nullptr);
    EXPECT_EQ(geometry->ComputeTrack(ZIMParallelGeoNuplet::kParallelTrack), nullptr);
    const auto copy = std::make_unique<ZIMParallelGeoNuplet>(geometry.get());
    EXPECT_EQ(copy->ComputeTrack(ZIMParallelGeoNuplet::kGuideTrack), row.guide);
    EXPECT_EQ(copy->GetOrientation(), row.orientation);
  }
}

}  // namespace

namespace {

constexpr double kBoxSize = 10;

/// The box [0, 10]^3 whose top is two triangles along its diagonal from (0, 0) to (10, 10), the one at (0, 10) raised
/// by the sample gap: the diagonal is an edge of the shell with a gap.
ZIMBody* CreateBoxWithRaisedHalfTop(ZIMGeoFactory& ioFactory) {
  ZIMBody* box =
      ZIMCreatePolyhedron(&ioFactory,
                          {{0, 0, 0},
                           {kBoxSize, 0, 0},
                           {kBoxSize, kBoxSize, 0},
                           {0, kBoxSize, 0},
                           {0, 0, kBoxSize},
                           {kBoxSize, 0, kBoxSize},
                           {kBoxSize, kBoxSize, kBoxSize},
                           {0, kBoxSize, kBoxSize}},
                          {{1, 4, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  // Both triangles have the same box: the raised one is the one with a corner at (0, 10, 10).
  for (ZIMFace* face : box->GetFaces()) {
    const ZIMListPtrZIMVertex corners = face->GetVertices();
    const bool isUpper = std::ranges::any_of(corners, [](const ZIMVertex* iCorner) {
      return iCorner->GetMathPoint().DistanceTo({0, kBoxSize, kBoxSize}) < kTolerance;
    });
    if (isUpper && face->GetBoundingBox().GetExtents().GetZ() < kTolerance)
      return SwapSurfaces(box, {{face->GetSurface(), CreateShiftedPlane(face, ZIMMathVector(0, 0, kSampleGap))}});
  }
  return nullptr;
}

struct GapCase {
  const char* name;
  ZIMBody* (*support)(ZIMGeoFactory&);
  ZIMMathPoint first;
  ZIMMathPoint last;
  short side;
  /// The direction, across the guide, in which its parallel lies.
  ZIMMathVector towards;
};

void PrintTo(const GapCase& iCase, std::ostream* ioStream) { *ioStream << iCase.name; }

class ParallelAcrossAGap : public testing::TestWithParam<GapCase> {};

// A parallel at distance 1 that crosses a border edge with a gap goes on beyond it, at the distance from the guide in
// the guide's normal planes, up to the image of the guide's end: across the raised half of a box's top (the left of
// the guide seen from above, side -1 about the matter normal -z), and over the raised top's front edge of the cube onto
// its front face (the right, side +1).
INSTANTIATE_TEST_SUITE_P(
    Gaps, ParallelAcrossAGap,
    testing::Values(
        GapCase{"OntoTheRaisedHalfOfTheTop", CreateBoxWithRaisedHalfTop, {2, 0.5, 10}, {9, 8.2, 10}, -1, {-1, 1, 0}},
        GapCase{"OverTheRaisedTopsEdge",
                [](ZIMGeoFactory& ioFactory) { return CreateRaisedCube(&ioFactory); },
                {2, 1.5, 10 + kSampleGap},
                {8, 0.3, 10 + kSampleGap},
                1,
                {0, -1, -1}}),
    [](const testing::TestParamInfo<GapCase>& iInfo) { return std::string(iInfo.param.name); });

TEST_P(ParallelAcrossAGap, GoesOnBeyondTheGappedEdge) {
  const GapCase& row = GetParam();
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  ZIMBody* box = row.support(factory);
  ASSERT_TRUE(box);
  std::unique_ptr<ZIMLayDownOperator> layDown =
      ZIMCreateTopLayDown(&factory, ZIMTopData(), ZIMCreatePolyline(&factory, {row.first, row.last}), box);
  layDown->Run();
  ZIMBody* wire = layDown->GetResult();
  ASSERT_TRUE(wire);
  const BodySnapshot boxBefore(box);

  auto tool = ZIMCreateTopEuclidianDistanceTool(&factory, &data, row.side, factory.CreateConstantLaw(0, 1, 1));
  ZIMBody* result = factory.CreateBody();
  auto init = std::make_unique<ZIMParallelInit>(nullptr, result, wire, dynamic_cast<ZIMWire*>(wire->GetDomain(1)), box,
                                                box->GetFirstShell(), tool.get(), std::span<ZIMLaw* const>());
  init->SetCheckCurvature(ZIMParallelTwistCheck::kNone);
  auto ribbons = std::make_unique<ZIMWireTopOp>(&config, &factory, nullptr, result);
  ribbons->Append(init.get());
  ribbons->Run(ZIMWireTopOp::kCompleteAndFreeze);
  ribbons.reset();
  init.reset();
  EXPECT_TRUE(boxBefore.IsUnchanged());

  ASSERT_EQ(result->GetNbDomains(), 1);
  // The parallel's joint on the gapped edge stands in the gap, which the check allows.
  const ZIMBodyCheckReport report = CheckBody(result, {.allowFreeBorders = true, .tolerance = 2 * kSampleGap});
  EXPECT_TRUE(report.IsValid()) << report;
  const ZIMMathVector along = (row.last - row.first).Normalized();
  const double guideLength = (row.last - row.first).Norm();
  const double tolerance = 2 * kSampleGap;
  double reach = 0;
  for (ZIMEdge* edge : result->GetEdges()) {
    for (const double ratio : {0.0, 0.5, 1.0}) {
      const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
      const double at = Dot(point - row.first, along);
      const ZIMMathVector offset = point - (row.first + along * at);
      EXPECT_NEAR(offset.Norm(), 1, tolerance) << point;
      EXPECT_GT(Dot(offset, row.towards), 0) << point;
      reach = std::max(reach, at);
    }
  }
  EXPECT_NEAR(reach, guideLength, tolerance);
}

}  // namespace
