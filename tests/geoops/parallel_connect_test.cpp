#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/ZIMCouplingParallel.h"
#include "geoops/connect/ZIMEuclidianCornerTool.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/corner/ZIMEuclidianCornerReconvergence.h"
#include "geoops/distance/ZIMEuclidianDistanceToolOld.h"
#include "support/connect_checks.h"

namespace {

using namespace connect_checks;

constexpr double kOnTrack = 1e-4;
constexpr int kRatios = 9;

/// The guide point and the parallel point of a piece at a ratio of its surface track.
struct Pair {
  ZIMCrvParam onGuide;
  ZIMMathPoint guide, parallel;
  ZIMMathVector tangent;
};

Pair PairAt(const ZIMConnectPiece& iPiece, const ZIMCurve& iGuide, double iRatio) {
  const ZIMCurve* track = CurveOf(iPiece, 1);
  const ZIMCrvParam param(iRatio, iPiece.GetStartParam(1), iPiece.GetEndParam(1));
  const ZIMCrvParam onGuide = iPiece.TransferParam(1, param, 0);
  const ZIMCrvEvalLocal local = iGuide.EvalAt(onGuide.GetValue(), 1);
  return {onGuide, local.point, track->EvalPoint(param), local.first.Normalized()};
}

struct ParallelCase {
  std::string name;
  /// The guide and the surface, made in the factory.
  std::function<std::pair<ZIMCurve*, ZIMSurface*>(ZIMGeoFactory&)> make;
  /// The distance at the guide's parameter w, as (value at the first limit, at the last).
  double first, last;
  short side;
  /// A constant distance on a plane is carried by a motion: the piece is made of two sections.
  bool isClosedForm;
  /// Where the parallel point of a guide point must be: a closed form of the shape.
  std::function<bool(const Pair&, double)> isExpected;
};

TEST(ParallelConnect, EachTrackPointLiesInTheGuidesNormalPlaneAtTheDistanceAsTheClosedFormSays) {
  const auto plane = [](ZIMGeoFactory& ioFactory) {
    ZIMSurface* level = ioFactory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    level->SetLimits({-60, -60, 60, 60});
    return level;
  };
  const auto near = [](double iA, double iB) { return std::abs(iA - iB) < kOnTrack; };
  const std::vector<ParallelCase> cases{
      // The left of +x about +z is +y: a line at the distance on the side.
      {"LineOnPlaneLeft",
       [&](ZIMGeoFactory& ioFactory) {
         return std::pair<ZIMCurve*, ZIMSurface*>{ioFactory.CreateLine(ZIMMathPoint(-50, 0, 0), ZIMMathPoint(50, 0, 0)),
                                                  plane(ioFactory)};
       },
       10, 10, 1, true,
       [&](const Pair& iPair, double iD) { return near(iPair.parallel[1], iD) && near(iPair.parallel[2], 0); }},
      {"LineOnPlaneVariableRight",
       [&](ZIMGeoFactory& ioFactory) {
         return std::pair<ZIMCurve*, ZIMSurface*>{ioFactory.CreateLine(ZIMMathPoint(-50, 0, 0), ZIMMathPoint(50, 0, 0)),
                                                  plane(ioFactory)};
       },
       4, 12, -1, false, [&](const Pair& iPair, double iD) { return near(iPair.parallel[1], -iD); }},
      // A counter-clockwise circle has its inside on the left: a concentric circle, smaller or larger.
      {"CircleInPlaneInside",
       [&](ZIMGeoFactory& ioFactory) {
         return std::pair<ZIMCurve*, ZIMSurface*>{ioFactory.CreateCircle(30, ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY)),
                                                  plane(ioFactory)};
       },
       8, 8, 1, true, [&](const Pair& iPair, double iD) { return near(iPair.parallel.AsVector().Norm(), 30 - iD); }},
      {"CircleInPlaneOutside",
       [&](ZIMGeoFactory& ioFactory) {
         return std::pair<ZIMCurve*, ZIMSurface*>{ioFactory.CreateCircle(30, ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY)),
                                                  plane(ioFactory)};
       },
       8, 8, -1, true, [&](const Pair& iPair, double iD) { return near(iPair.parallel.AsVector().Norm(), 30 + iD); }},
      // A generator on top of a cylinder about the x axis: the normal plane cuts a circle of the cylinder's radius,
      // on which the chord d from the top leaves at the height R cos(2 asin(d / 2R)), towards +y on the left.
      {"GeneratorOnCylinder",
       [&](ZIMGeoFactory& ioFactory) {
         ZIMSurface* cylinder =
             ioFactory.CreateCylinder(ZIMMathAxis({0, 0, 0}, -kAlongZ, kAlongY), 30, -60, 60, 0, ZIM2PI);
         return std::pair<ZIMCurve*, ZIMSurface*>{
             ioFactory.CreateLine(ZIMMathPoint(-50, 0, 30), ZIMMathPoint(50, 0, 30)), cylinder};
       },
       12, 12, 1, false,
       [&](const Pair& iPair, double iD) {
         const double angle = 2 * std::asin(iD / 60);
         return near(iPair.parallel[0], iPair.guide[0]) && near(iPair.parallel[1], 30 * std::sin(angle)) &&
                near(iPair.parallel[2], 30 * std::cos(angle));
       }},
  };
  for (const ParallelCase& test : cases) {
    SCOPED_TRACE(test.name);
    ZIMGeoFactory factory;
    const auto [guide, surface] = test.make(factory);
    const ZIMCrvLimits limits = guide->GetLimits();
    ZIMLaw* law = factory.CreateLinearLaw(limits.GetLowValue(), test.first, limits.GetHighValue(), test.last);
    const ZIMParallelConnectTool tool(nullptr, test.side, law, nullptr, true);
    const auto connect = CreateConnect(&factory, nullptr, guide, 1, surface, 1, &tool);
    ASSERT_TRUE(connect);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMConnectPiece& piece = *pieces[0];
    EXPECT_FALSE(connect->IsTwisted());
    EXPECT_EQ(piece.GetNumberOfPoints() == 2, test.isClosedForm);
    // The piece runs along the guide, and covers it.
    EXPECT_EQ(piece.GetTrackOrientation(0), 1);
    EXPECT_NEAR(piece.GetStartParam(0).GetValue(), limits.GetLowValue(), kOnTrack);
    EXPECT_NEAR(piece.GetEndParam(0).GetValue(), limits.GetHighValue(), kOnTrack);
    for (int k = 0; k <= kRatios; ++k) {
      const Pair pair = PairAt(piece, *guide, 1.0 * k / kRatios);
      const double distance = law->Eval(pair.onGuide.GetValue());
      EXPECT_NEAR(pair.parallel.DistanceTo(pair.guide), distance, kOnTrack);
      EXPECT_NEAR(Dot(pair.parallel - pair.guide, pair.tangent), 0, kOnTrack);
      EXPECT_TRUE(test.isExpected(pair, distance)) << "at " << k;
    }
  }
}

TEST(ParallelConnect, OnAFaceMeetingTheOriginAlongTheGuideTheSideIsTakenAboutTheOriginAlone) {
  // The x axis along the edge of a top z = 0, y >= 0 (normal +z, the origin, on the parallel's side) and of a face
  // leaving it downwards: a wall y = 0 whatever its natural normal, whose points (x, 0, -5) lie straight along the
  // origin's normal and so on neither side; or a slope at 135 degrees to the top, whose point the origin still sides.
  // A freeform origin, flat here, sides the points of a top whose natural normal is -z about its own +z.
  const double slant = 5 / std::sqrt(2.0);
  enum Surface { kTop, kTopReversed, kWallOut, kWallIn, kSlope };
  struct Row {
    Surface surface;
    short side;
    std::optional<ZIMMathPoint> expected;
    bool isFreeformOrigin = false;
  };
  for (const Row& row : std::vector<Row>{{kTop, 1, ZIMMathPoint(50, 5, 0)},
                                         {kTop, -1, ZIMMathPoint(50, -5, 0)},
                                         {kTopReversed, 1, ZIMMathPoint(50, 5, 0), true},
                                         {kWallOut, 1, std::nullopt},
                                         {kWallOut, -1, std::nullopt},
                                         {kWallIn, 1, std::nullopt},
                                         {kWallIn, -1, std::nullopt},
                                         {kSlope, 1, std::nullopt},
                                         {kSlope, -1, ZIMMathPoint(50, -slant, -slant)}}) {
    SCOPED_TRACE(testing::Message() << row.surface << " " << row.side);
    ZIMGeoFactory factory;
    ZIMCurve* guide = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(100, 0, 0));
    ZIMSurface* top = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    top->SetLimits({-10, -60, 110, 60});
    ZIMSurface* rolling = top;
    if (row.surface == kTopReversed) {
      rolling = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongY, kAlongX));
      rolling->SetLimits({-60, -10, 60, 110});
    } else if (row.surface != kTop) {
      const ZIMMathVector down = row.surface == kSlope ? ZIMMathVector(0, -1, -1).Normalized() : -kAlongZ;
      // u along the guide; v from the edge down the face only, so that no point lies above the top.
      rolling = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, row.surface == kWallIn ? -kAlongX : kAlongX, down));
      rolling->SetLimits(row.surface == kWallIn ? ZIMSurLimits(-110, 0, 10, 60) : ZIMSurLimits(-10, 0, 110, 60));
    }
    ZIMParallelConnectTool tool(nullptr, row.side, factory.CreateLinearLaw(0, 5, 1, 5), nullptr, true);
    ZIMSurface* origin = top;
    if (row.isFreeformOrigin) {
      origin = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(1, {-10, 110}), ZIMKnotVector::Clamped(1, {-60, 60}),
                                          {{-10, -60, 0}, {-10, 60, 0}, {110, -60, 0}, {110, 60, 0}});
    }
    tool.SetOriginCurveSupport(origin, 1);
    const auto connect = CreateConnect(&factory, nullptr, guide, 1, rolling, 1, &tool);
    ASSERT_TRUE(connect);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), row.expected ? 1u : 0u);
    if (row.expected) {
      EXPECT_LT(Contact(*pieces[0], 1, 0.5).DistanceTo(*row.expected), kOnTrack);
    }
  }
}

TEST(ParallelConnect, AParallelInsideACircleTighterThanItsDistanceRunsAgainstTheGuide) {
  // At the distance 15 inside a circle of radius 10, the parallel point is the circle of radius 5 across the centre,
  // travelled the other way; outside, it is the circle of radius 25, travelled the same way.
  for (short side : {1, -1}) {
    SCOPED_TRACE(side);
    ZIMGeoFactory factory;
    ZIMCurve* guide = factory.CreateCircle(10, ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    plane->SetLimits({-40, -40, 40, 40});
    ZIMLaw* law = factory.CreateLinearLaw(0, 15, 1, 15);
    ZIMParallelConnectTool tool(nullptr, side, law, nullptr, true);
    const bool isTwisted = side == 1;
    auto connect = CreateConnect(&factory, nullptr, guide, 1, plane, 1, &tool);
    ASSERT_TRUE(connect);
    if (isTwisted) {
      EXPECT_THROW(connect->Run(), ZIMGeometricObjectsInternalError);
    }

    tool.SetCheckTwist(ZIMParallelTwistCheck::kCut);
    connect = CreateConnect(&factory, nullptr, guide, 1, plane, 1, &tool);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->IsTwisted(), isTwisted);
    EXPECT_NEAR(Contact(*pieces[0], 1, 0.3).AsVector().Norm(), isTwisted ? 5 : 25, kOnTrack);
  }
}

TEST(ParallelConnect, InsideAnEllipseTheParallelIsCutAtItsCuspsAndTwistedWhereTheGuideBendsTighterThanTheDistance) {
  // The ellipse of half axes 40 and 20 bends with the radius 10 at the ends of its major axis and 80 at those of its
  // minor one; inside it at the distance 15 the parallel turns back about the major axis.
  ZIMGeoFactory factory;
  ZIMCurve* guide = factory.CreateEllipse(40, 20, ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
  plane->SetLimits({-60, -60, 60, 60});
  const double distance = 15;
  ZIMParallelConnectTool tool(nullptr, 1, factory.CreateLinearLaw(0, distance, 1, distance), nullptr, true);
  tool.SetCheckTwist(ZIMParallelTwistCheck::kCut);
  const auto connect = CreateConnect(&factory, nullptr, guide, 1, plane, 1, &tool);
  ASSERT_TRUE(connect);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  // Four cusps on the turn, whose start is at the end of the major axis.
  ASSERT_EQ(pieces.size(), 5u);
  for (const ZIMConnectPiece* piece : pieces) {
    const ZIMCrvParam middle(0.5, piece->GetStartParam(0), piece->GetEndParam(0));
    const ZIMCrvEvalLocal local = guide->EvalAt(middle.GetValue(), 2);
    const double curvature = Cross(local.first, local.second).Norm() / std::pow(local.first.Norm(), 3);
    EXPECT_EQ(piece->IsTwisted(), 1 / curvature < distance);
    EXPECT_NEAR(Contact(*piece, 1, 0.5).DistanceTo(local.point), distance, kOnTrack);
  }
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    // At a cusp the parallel stops and turns back: the pieces meet there.
    EXPECT_LT(Contact(*pieces[k - 1], 1, 1).DistanceTo(Contact(*pieces[k], 1, 0)), kOnTrack);
  }

  tool.SetCheckTwist(ZIMParallelTwistCheck::kNone);
  const auto uncut = CreateConnect(&factory, nullptr, guide, 1, plane, 1, &tool);
  const std::vector<ZIMConnectPiece*> whole = RunConnect(*uncut);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0]->IsTwisted());
}

/// The parallel at distance 10, on side +1, of the x axis from 0 to 100, on the plane z = 0 limited to [-10, 110] x
/// [-30, 30]: the connect is made, not run.
struct ParallelOfTheXAxis {
  ZIMGeoFactory factory;
  ZIMCurve* guide = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(100, 0, 0));
  ZIMSurface* plane = LimitedPlane(factory);
  const ZIMParallelConnectTool tool{nullptr, 1, factory.CreateLinearLaw(0, 10, 1, 10), nullptr, true};
  std::unique_ptr<ZIMConnect> connect = CreateConnect(&factory, nullptr, guide, 1, plane, 1, &tool);

 private:
  static ZIMSurface* LimitedPlane(ZIMGeoFactory& ioFactory) {
    ZIMSurface* plane = ioFactory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    plane->SetLimits({-10, -30, 110, 30});
    return plane;
  }
};

TEST(ParallelConnect, ADeformedEndReachesItsNewPlaceAlongTheTangentAndTheOtherEndStays) {
  const ParallelOfTheXAxis scene;
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*scene.connect);
  ASSERT_EQ(pieces.size(), 1u);
  ZIMConnectPiece& piece = *pieces[0];
  const ZIMCrvLimits before = CurveOf(piece, 1)->GetLimits();

  const ZIMMathVector2D tangent(1, 1);
  piece.DeformEnd(1, {103, 14}, tangent, {0, 10});
  const ZIMCurve* track = CurveOf(piece, 1);
  EXPECT_EQ(track->GetLimits(), before);
  EXPECT_LT(track->EvalPoint(before.GetHigh()).DistanceTo({103, 14, 0}), kOnTrack);
  EXPECT_LT(track->EvalPoint(before.GetLow()).DistanceTo({0, 10, 0}), kOnTrack);
  const ZIMMathVector arriving = track->EvalAt(before.GetHighValue(), 1).first.Normalized();
  EXPECT_NEAR(arriving[0], arriving[1], kOnTrack);
}

TEST(ParallelConnect, OnABorderThatCrossesTheParallelTwiceTheContactIsHeldAtTheCrossingAhead) {
  // The parallel y = 10 of the x axis, and a circle of radius 5 about (30, 10) that crosses it at x = 25 and 35. From a
  // start near the first crossing, the direction of travel decides.
  for (short direction : {1, -1}) {
    SCOPED_TRACE(direction);
    ParallelOfTheXAxis scene;
    ZIMConnect* connect = scene.connect.get();
    ASSERT_TRUE(connect);
    connect->SetDirection(direction);
    ZIMPCurve* border = scene.factory.CreatePCircle(5, {30, 10}, 0, ZIM2PI, scene.plane);
    ZIMConnectPoint point{30, 30, 10};
    ZIMCrvParam onBorder = border->CreateParam(5 * 170 * ZIMPI / 180);
    bool isSmallMove = false;
    ASSERT_TRUE(connect->Reconverge(border, 1, point, onBorder, isSmallMove));
    const double x = direction > 0 ? 35 : 25;
    EXPECT_NEAR(point[0], x, kExact);
    EXPECT_LT(border->EvalSurParam(onBorder).DistanceTo({x, 10}), kExact);
    EXPECT_LT(ZIMSurParam(point[1], point[2]).DistanceTo({x, 10}), kExact);
  }
}

TEST(ParallelConnect, AtTheGuidesEndTheRoundInItsNormalPlaneKeepsTheGuideParameterOfThatEnd) {
  // A plane x = 0 across the start of a guide on the top z = 40 (the origin): the guide point stays at the start
  // while the parallel point turns in that plane, on the quarter round at 5 about (0, 0, 40).
  ZIMGeoFactory factory;
  ZIMCurve* guide = factory.CreateLine(ZIMMathPoint(0, 0, 40), ZIMMathPoint(100, 0, 40));
  ZIMSurface* end = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongY, kAlongZ));
  end->SetLimits({0, 0, 60, 40});
  ZIMSurface* top = factory.CreatePlane(ZIMMathPlane({0, 0, 40}, kAlongX, kAlongY));
  top->SetLimits({0, 0, 100, 60});
  ZIMParallelConnectTool tool(nullptr, 1, factory.CreateLinearLaw(0, 5, 100, 5), nullptr, true);
  tool.SetOriginCurveSupport(top, 1);
  const auto connect = CreateConnect(&factory, nullptr, guide, 1, end, 1, &tool);
  ASSERT_TRUE(connect);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  const ZIMConnectPiece& piece = *pieces[0];
  ASSERT_EQ(piece.GetState(), ZIMConnectState::kBlockedSphere);
  EXPECT_NEAR(piece.GetStartParam(0).GetValue(), 0, kOnTrack);
  EXPECT_NEAR(piece.GetEndParam(0).GetValue(), 0, kOnTrack);
  for (const double ratio : {0.0, 0.5, 1.0}) {
    const ZIMCrvParam param(ratio, piece.GetStartParam(1), piece.GetEndParam(1));
    EXPECT_NEAR(piece.TransferParam(1, param, 0).GetValue(), 0, kOnTrack) << "at " << ratio;
    const ZIMMathPoint onRound = CurveOf(piece, 1)->EvalPoint(param);
    EXPECT_NEAR(onRound[0], 0, kOnTrack);
    EXPECT_NEAR(onRound.DistanceTo(ZIMMathPoint(0, 0, 40)), 5, kOnTrack);
  }
}

TEST(CouplingParallel, AnEdgeIsABridgeOnlyWhereItRunsAtTheParallelDistanceFromTheGuide) {
  // The guide y = 0 and an edge along y = 10 on a plane: at the distance 10 the edge is the parallel, from A to B.
  for (double distance : {10.0, 10.5}) {
    SCOPED_TRACE(distance);
    ZIMGeoFactory factory;
    ZIMCurve* guide = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(100, 0, 0));
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    ZIMPCurve* onPlane = factory.CreatePLine({0, 10}, {100, 10}, plane, ZIMCrvLimits(0, 100));
    ZIMEdgeCurve* edge = factory.CreateSimCurveWithOneParameter({onPlane});
    ZIMPointOnEdgeCurve* a = factory.CreatePointOnEdgeCurve(edge, edge->CreateParam(20));
    ZIMPointOnEdgeCurve* b = factory.CreatePointOnEdgeCurve(edge, edge->CreateParam(40));
    ZIMParallelConnectTool law(nullptr, 1, factory.CreateLinearLaw(0, distance, 1, distance), nullptr, true);
    ZIMCouplingParallel coupling(&factory, nullptr, guide, nullptr, guide, nullptr, edge, a, onPlane, b, onPlane);
    coupling.SetParallelInfo(nullptr, plane, plane, 0, nullptr, 1, {}, nullptr, 1, {}, &law);
    EXPECT_EQ(coupling.DecideGoodPOEC(a), distance == 10);
    coupling.Run();
    ASSERT_EQ(coupling.GetCoupling(), distance == 10);
    ZIMPointOnEdgeCurve *start = nullptr, *end = nullptr;
    ZIMEdgeCurve* bridge = coupling.GetEdgeCurve(start, end);
    if (distance != 10) {
      EXPECT_FALSE(bridge);
      continue;
    }
    ASSERT_TRUE(bridge && start && end);
    EXPECT_LT(start->GetMathPoint().DistanceTo({20, 10, 0}), kExact);
    EXPECT_LT(end->GetMathPoint().DistanceTo({40, 10, 0}), kExact);
    EXPECT_NEAR(coupling.GetStartGuideParam().GetValue(), 20, kExact);
    EXPECT_NEAR(coupling.GetEndGuideParam().GetValue(), 40, kExact);
  }
}

struct CornerCase {
  std::string name;
  ZIMMathPoint center;
  short side;
  /// Given to the connect; the sense is that of the side about the natural normal +z whatever it is.
  short orientation;
  bool hasEnd;
  /// The radius of the circle in the plane z = 0, and where its middle must be.
  double circleRadius;
  ZIMMathPoint middle;
};

TEST(CornerConnect, OnAPlaneTheSphereLeavesACircleRunFromTheStartToTheEndInTheSensesOfTheSide) {
  const double r = 10;
  const std::vector<CornerCase> cases{
      {"QuarterCounterClockwise", {0, 0, 0}, 1, 1, true, r, {r / std::sqrt(2), r / std::sqrt(2), 0}},
      {"ThreeQuartersClockwise", {0, 0, 0}, -1, 1, true, r, {-r / std::sqrt(2), -r / std::sqrt(2), 0}},
      {"QuarterOnAReversedFace", {0, 0, 0}, 1, -1, true, r, {r / std::sqrt(2), r / std::sqrt(2), 0}},
      {"ThreeQuartersOnAReversedFace", {0, 0, 0}, -1, -1, true, r, {-r / std::sqrt(2), -r / std::sqrt(2), 0}},
      {"WholeCircle", {0, 0, 0}, 1, 1, false, r, {-r, 0, 0}},
      {"CentreAboveThePlane", {0, 0, 6}, 1, 1, true, 8, {8 / std::sqrt(2), 8 / std::sqrt(2), 0}},
  };
  for (const CornerCase& test : cases) {
    SCOPED_TRACE(test.name);
    ZIMGeoFactory factory;
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    plane->SetLimits({-30, -30, 30, 30});
    ZIMPoint* point = factory.CreateCartesianPoint(test.center);
    const ZIMEuclidianCornerTool tool(nullptr, test.side, r);
    const auto connect = CreateConnect(&factory, nullptr, point, plane, test.orientation, &tool);
    ASSERT_TRUE(connect);
    const double radius = test.circleRadius;
    StartAt(*connect, {{radius, 0}});
    if (test.hasEnd) connect->SetEndingPoint({0, radius});
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMConnectPiece& piece = *pieces[0];
    EXPECT_EQ(piece.IsClosed(), !test.hasEnd);
    EXPECT_LT(Contact(piece, 1, 0).DistanceTo({radius, 0, 0}), kOnTrack);
    if (test.hasEnd) {
      EXPECT_LT(Contact(piece, 1, 1).DistanceTo({0, radius, 0}), kOnTrack);
    }
    // The parameter follows the length of the arc closely enough to tell the quarters apart.
    EXPECT_LT(Contact(piece, 1, 0.5).DistanceTo(test.middle), 0.05 * radius);
    for (int k = 0; k <= kRatios; ++k) {
      const ZIMMathPoint onPlane = Contact(piece, 1, 1.0 * k / kRatios);
      EXPECT_NEAR(onPlane.DistanceTo(test.center), r, kOnTrack);
      EXPECT_NEAR(onPlane[2], 0, kOnTrack);
    }
  }
}

TEST(CornerConnect, OnASphereTheTraceOfAnotherSphereIsTheCircleOfTheirMeeting) {
  // About a point P of a sphere of radius 20, the sphere of radius r meets it where Q . P = 20² - r² / 2: a circle of
  // that height along P. The small one is far finer than any sampling of the sphere.
  struct Row {
    ZIMMathPoint center;
    double radius;
  };
  const ZIMMathPoint aside(20 * std::cos(0.1) * std::cos(0.2), 20 * std::cos(0.1) * std::sin(0.2), 20 * std::sin(0.1));
  for (const Row& row : std::vector<Row>{{{0, 0, 20}, 10}, {aside, 1}}) {
    SCOPED_TRACE(row.radius);
    ZIMGeoFactory factory;
    ZIMSurface* sphere = factory.CreateSphere(ZIMMathAxis({0, 0, 0}, kAlongX, kAlongY), 20);
    ZIMPoint* point = factory.CreateCartesianPoint(row.center);
    const ZIMEuclidianCornerTool tool(nullptr, 1, row.radius);
    const auto connect = CreateConnect(&factory, nullptr, point, sphere, 1, &tool);
    ASSERT_TRUE(connect);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_FALSE(pieces.empty());
    const double height = (400 - row.radius * row.radius / 2) / 20;
    const ZIMMathVector axis = row.center.AsVector() / 20;
    double length = 0;
    for (const ZIMConnectPiece* piece : pieces) {
      for (int k = 0; k <= kRatios; ++k) {
        const ZIMMathPoint onSphere = Contact(*piece, 1, 1.0 * k / kRatios);
        EXPECT_NEAR(Dot(onSphere.AsVector(), axis), height, kOnTrack);
        EXPECT_NEAR(onSphere.AsVector().Norm(), 20, kOnTrack);
      }
      length += CurveOf(*piece, 1)->GetLength(piece->GetStartParam(1), piece->GetEndParam(1));
    }
    EXPECT_NEAR(length, 2 * ZIMPI * std::sqrt(400 - height * height), 1e-3);
  }
}

/// The plane z = 0 limited to [-50, 50]², on which a centre is refined.
class CornerReconvergence : public testing::Test {
 protected:
  /// A found centre and its tangency points on the two curves.
  struct Solution {
    ZIMSurParam centre;
    ZIMCrvParam on1, on2;
  };

  /// The first solution of the refinement once run; none when it found none.
  static std::optional<Solution> FirstSolution(ZIMEuclidianCornerReconvergence& ioRefine) {
    ioRefine.Beginning();
    if (!ioRefine.Next()) return std::nullopt;
    Solution solution;
    ioRefine.GetSolution(solution.centre, solution.on1, solution.on2);
    return solution;
  }

  ZIMSurface* LimitedPlane() {
    ZIMSurface* plane = _Factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
    plane->SetLimits({-50, -50, 50, 50});
    return plane;
  }

  ZIMGeoFactory _Factory;
};

TEST_F(CornerReconvergence, BetweenTwoLinesTheCentreIsOnTheBisectorAtTheRadiusOverTheSineOfHalfTheAngle) {
  const double r = 5;
  for (double degrees : {60.0, 90.0, 135.0}) {
    SCOPED_TRACE(degrees);
    ZIMSurface* plane = LimitedPlane();
    const double angle = degrees * ZIMPI / 180;
    ZIMCurve* first = _Factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(40, 0, 0));
    ZIMCurve* second =
        _Factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(40 * std::cos(angle), 40 * std::sin(angle), 0));
    const double along = r / std::sin(angle / 2);
    const ZIMMathPoint expected(along * std::cos(angle / 2), along * std::sin(angle / 2), 0);
    // A start a little off the answer, as the intersection of laid-down parallels gives.
    ZIMEuclidianCornerReconvergence refine(&_Factory, plane, first, second, r, plane->GetLimits(), first->GetLimits(),
                                           second->GetLimits(), {expected[0] + 0.4, expected[1] - 0.3},
                                           first->CreateParam(expected[0] + 1), second->CreateParam(along + 1));
    refine.Run();
    ASSERT_EQ(refine.GetNbOfSolutions(), 1);
    const std::optional<Solution> solution = FirstSolution(refine);
    ASSERT_TRUE(solution);
    EXPECT_LT(plane->EvalPoint(solution->centre).DistanceTo(expected), kExact);
    // The tangency points are the feet of the centre on the lines.
    EXPECT_NEAR(solution->on1.GetValue(), expected[0], kExact);
    EXPECT_NEAR(solution->on2.GetValue(), along * std::cos(angle / 2), kExact);
  }
}

TEST_F(CornerReconvergence, BetweenALineAndACircleTheCentreIsAtTheRadiusFromTheLineAndBeyondTheCircle) {
  // The line y = 0 and the circle of radius 20 about (0, 28): a circle of radius 5 tangent to both from outside has
  // its centre at y = 5 and 25 from (0, 28), at x = sqrt(25² - 23²).
  ZIMSurface* plane = LimitedPlane();
  ZIMCurve* line = _Factory.CreateLine(ZIMMathPoint(-40, 0, 0), ZIMMathPoint(40, 0, 0));
  ZIMCurve* circle = _Factory.CreateCircle(20, ZIMMathPlane({0, 28, 0}, kAlongX, kAlongY));
  const double x = std::sqrt(25.0 * 25 - 23 * 23);
  // The circle's parameter is its length from +x.
  const double turn = std::atan2(-23, x);
  ZIMEuclidianCornerReconvergence refine(&_Factory, plane, line, circle, 5, plane->GetLimits(), line->GetLimits(),
                                         circle->GetLimits(), {x + 0.5, 5.4}, line->CreateParam(40 + x + 0.3),
                                         circle->CreateParam(20 * (turn + ZIM2PI) + 1));
  refine.Run();
  ASSERT_EQ(refine.GetNbOfSolutions(), 1);
  const std::optional<Solution> solution = FirstSolution(refine);
  ASSERT_TRUE(solution);
  EXPECT_LT(plane->EvalPoint(solution->centre).DistanceTo({x, 5, 0}), kExact);
  EXPECT_LT(line->EvalPoint(solution->on1).DistanceTo({x, 0, 0}), kExact);
  EXPECT_NEAR(circle->EvalPoint(solution->on2).DistanceTo({x, 5, 0}), 5, kExact);
}

TEST_F(CornerReconvergence, BetweenParallelLinesEveryCentreWouldDoSoNoneIsAnswered) {
  ZIMSurface* plane = LimitedPlane();
  ZIMCurve* first = _Factory.CreateLine(ZIMMathPoint(-40, 0, 0), ZIMMathPoint(40, 0, 0));
  ZIMCurve* second = _Factory.CreateLine(ZIMMathPoint(-40, 10, 0), ZIMMathPoint(40, 10, 0));
  ZIMEuclidianCornerReconvergence refine(&_Factory, plane, first, second, 5, plane->GetLimits(), first->GetLimits(),
                                         second->GetLimits(), {1, 5.2}, first->CreateParam(41),
                                         second->CreateParam(41.5));
  refine.Run();
  EXPECT_EQ(refine.GetNbOfSolutions(), 0);
}

TEST(EuclidianDistanceToolOld, APointIsTheImageOnlyAtTheDistanceInTheNormalPlaneOnTheSide) {
  ZIMGeoFactory factory;
  ZIMCurve* guide = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(100, 0, 0));
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, kAlongX, kAlongY));
  const ZIMEuclidianDistanceToolOld tool(&factory, nullptr, 1, nullptr);
  const ZIMCrvParam at = guide->CreateParam(30);
  struct Row {
    ZIMSurParam point;
    double distance;
    int expected;
  };
  for (const Row& row : std::vector<Row>{{{30, 10}, 10, 1},
                                         {{30, -10}, 10, 0},
                                         {{30, -10}, -10, 1},
                                         {{30, 11}, 10, 0},
                                         {{31, 10}, 10, 0},
                                         {{30, 0}, 10, 0}}) {
    SCOPED_TRACE(testing::Message() << row.point[0] << ", " << row.point[1] << " at " << row.distance);
    EXPECT_EQ(tool.ValidateInitSide(guide, at, plane, row.point, row.distance), row.expected);
  }
  EXPECT_EQ(tool.ValidateInitSide(guide, at, nullptr, {30, 10}, 10), -1);
  EXPECT_EQ(tool.DuplicateTool()->GetSide(), 1);
}

}  // namespace
