#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMMathPlane.h"
#include "parallel/ribbon/ZIMParallelDomainOperator.h"
#include "parallel/ribbon/close_wire.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 10;
constexpr double kFullTurn = 2 * std::numbers::pi;
/// The factory's resolution is 0.001: these open a gap well inside it, and well outside.
constexpr double kTinyGap = 1e-5;
constexpr double kWideGap = 0.01;

ZIMWire* WireOf(const ZIMBody* iBody) { return iBody ? dynamic_cast<ZIMWire*>(iBody->GetDomain(1)) : nullptr; }

double LengthOf(const ZIMWire* iWire) {
  double length = 0;
  for (int position = 1; position <= iWire->GetNbCells(); ++position) length += iWire->GetEdge(position)->GetLength();
  return length;
}

enum class Shape { kArc, kClosedCircle, kPolyline };

struct CloseCase {
  const char* name;
  Shape shape;
  /// The gap between the extremities, along the arc or as a shift of the last point.
  double gap;
  ZIMCloseWireAnswer answer;
  /// The edges of the closed wire.
  int nbEdges;
};

class CloseWireTest : public testing::TestWithParam<CloseCase> {
 protected:
  /// A circle of the radius in z = 0, as one edge from angle 0 to 2 pi minus an angle that opens that gap.
  ZIMBody* MakeArc(double iGap) {
    ZIMCircle* circle = _Factory.CreateCircle(kRadius, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ZIMEdgeCurve* curve = _Factory.CreateSimCurve(circle);
    // The circle runs over its limits as the angle does over a turn.
    const double ratio = 1 - 2 * std::asin(iGap / (2 * kRadius)) / kFullTurn;
    return CreateBodyMonoWireMonoEdge(
        curve, nullptr, _Factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(ratio, curve->GetLimits())), &_Factory);
  }
  /// The same circle, whose one vertex bounds both ends.
  ZIMBody* MakeClosedCircle() {
    ZIMCircle* circle = _Factory.CreateCircle(kRadius, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ZIMEdgeCurve* curve = _Factory.CreateSimCurve(circle);
    ZIMBody* body = _Factory.CreateBody();
    ZIMPointOnEdgeCurve* start = _Factory.CreatePointOnEdgeCurve(curve, curve->GetStartLimit());
    ZIMPointOnEdgeCurve* end = _Factory.CreatePointOnEdgeCurve(curve, curve->GetEndLimit());
    ZIMVertex* vertex = body->CreateVertex(_Factory.CreateMacroPoint({start, end}));
    ZIMWire* wire = body->CreateWire();
    wire->AddCell(body->CreateEdge(curve, vertex, start, vertex, end));
    body->AddDomain(wire);
    return body;
  }
  /// The four sides of a square whose last point stands the gap away from the first, each point its own vertex.
  ZIMBody* MakePolyline(double iGap) {
    const std::vector<ZIMMathPoint> points{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {iGap, 0, 0}};
    ZIMBody* body = _Factory.CreateBody();
    ZIMWire* wire = body->CreateWire();
    std::vector<ZIMVertex*> vertices;
    for (const ZIMMathPoint& point : points)
      vertices.push_back(body->CreateVertex(_Factory.CreateMacroPoint({_Factory.CreateCartesianPoint(point)})));
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      ZIMEdgeCurve* curve = _Factory.CreateSimCurve(_Factory.CreateLine(points[k], points[k + 1]));
      wire->AddCell(body->CreateEdge(curve, vertices[k], _Factory.CreatePointOnEdgeCurve(curve, curve->GetStartLimit()),
                                     vertices[k + 1], _Factory.CreatePointOnEdgeCurve(curve, curve->GetEndLimit())));
    }
    body->AddDomain(wire);
    return body;
  }

  ZIMGeoFactory _Factory;
};

TEST_P(CloseWireTest, ClosesOnlyWireswhoseEndsMeet) {
  const CloseCase& row = GetParam();
  ZIMBody* input = row.shape == Shape::kArc            ? MakeArc(row.gap)
                   : row.shape == Shape::kClosedCircle ? MakeClosedCircle()
                                                       : MakePolyline(row.gap);
  ZIMWire* wire = WireOf(input);
  ASSERT_TRUE(wire);
  const BodySnapshot snapshot(input);

  ZIMBody* closed = nullptr;
  EXPECT_EQ(ZIMParallelCloseWire(&_Factory, ZIMTopData(), wire, closed), row.answer);
  EXPECT_TRUE(snapshot.IsUnchanged());
  if (row.answer != ZIMCloseWireAnswer::kClosed) {
    EXPECT_EQ(closed, nullptr);
    return;
  }

  ASSERT_TRUE(closed);
  EXPECT_TRUE(IsValidOpenBody(closed));
  ASSERT_EQ(closed->GetNbDomains(), 1);
  ZIMWire* result = WireOf(closed);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->IsClosed());
  EXPECT_EQ(result->GetNbCells(), row.nbEdges);
  // The same curves from end to end: the closing moves a vertex, not the wire.
  EXPECT_NEAR(LengthOf(result), LengthOf(wire), 2 * kTinyGap);
  // The junction is the wire's former start, within the gap.
  EXPECT_LT(result->GetVertex(0)->GetMathPoint().DistanceTo(wire->GetVertex(0)->GetMathPoint()), kTinyGap);
}

INSTANTIATE_TEST_SUITE_P(
    Wires, CloseWireTest,
    testing::Values(CloseCase{"OneEdgeArcWithinResolution", Shape::kArc, kTinyGap, ZIMCloseWireAnswer::kClosed, 2},
                    CloseCase{"ClosedCircle", Shape::kClosedCircle, 0, ZIMCloseWireAnswer::kAlreadyClosed, 0},
                    CloseCase{"ArcBeyondResolution", Shape::kArc, kWideGap, ZIMCloseWireAnswer::kTooFarApart, 0},
                    CloseCase{"PolylineWithinResolution", Shape::kPolyline, kTinyGap, ZIMCloseWireAnswer::kClosed, 4},
                    CloseCase{"PolylineBeyondResolution", Shape::kPolyline, kWideGap, ZIMCloseWireAnswer::kTooFarApart,
                              0}),
    [](const testing::TestParamInfo<CloseCase>& iInfo) { return iInfo.param.name; });

TEST(CloseWire, NothingToClose) {
  ZIMGeoFactory factory;
  ZIMBody* body = nullptr;
  EXPECT_EQ(ZIMParallelCloseWire(&factory, ZIMTopData(), nullptr, body), ZIMCloseWireAnswer::kNoInput);
  EXPECT_EQ(body, nullptr);
}

/// Free ends of the wires of one body: an end that another wire starts from is not free, two starts at one point are.
TEST(ParallelDomainOperator, FindsTheEndsThatMeetNoOtherKind) {
  ZIMGeoFactory factory;
  ZIMBody* body = factory.CreateBody();
  const auto addWire = [&](std::vector<ZIMMathPoint> iPoints) {
    ZIMBody* polyline = ZIMCreatePolyline(&factory, iPoints);
    body->AddDomain(polyline->GetDomain(1));
  };
  addWire({{0, 0, 0}, {10, 0, 0}});     // 1: its end meets the start of wire 2
  addWire({{10, 0, 0}, {10, 10, 0}});   // 2
  addWire({{50, 0, 0}, {60, 0, 0}});    // 3 and 4 start at one point
  addWire({{50, 0, 0}, {50, -10, 0}});  // 4
  ZIMParallelDomainOperator ends(&factory, ZIMTopData(), body);
  int count = 0;
  const std::vector<ZIMParallelDomainRecord> free = ends.Run(count);

  ASSERT_EQ(count, 6);
  ASSERT_EQ(free.size(), 6u);
  std::vector<std::pair<int, int>> found;
  for (const ZIMParallelDomainRecord& end : free) found.emplace_back(end.GetWire(), end.GetExtremity());
  std::ranges::sort(found);
  const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}};
  EXPECT_EQ(found, expected);
  // They come by increasing distance from the origin.
  for (std::size_t i = 1; i < free.size(); ++i)
    EXPECT_LE(free[i - 1].GetVertex()->GetMathPoint().DistanceTo({0, 0, 0}),
              free[i].GetVertex()->GetMathPoint().DistanceTo({0, 0, 0}) + 1e-12);
}

}  // namespace
