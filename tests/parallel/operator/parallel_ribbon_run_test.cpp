#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathPlane.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "parallel/operator/parallel_ribbon_run.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopVertex.h"
#include "topops/ZIMTopWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kDistance = 5;

/// The body laid on the carrier.
ZIMBody* LaidOn(ZIMGeoFactory& ioFactory, ZIMBody* iBody, ZIMBody* iCarrier) {
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&ioFactory, ZIMTopData(), iBody, iCarrier);
  layDown->Run();
  return layDown->GetResult();
}

/// The plane z = 0 over [0, 100] x [0, 60]; its matter normal is +z.
ZIMBody* CreatePlaneSheet(ZIMGeoFactory& ioFactory) {
  ZIMPlane* plane = ioFactory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  return ZIMCreateSheet(plane, ZIMSurLimits(0, 0, 100, 60));
}

/// A box [0, 100] x [0, 60] x [0, 40] whose top is two triangles meeting along the diagonal.
ZIMBody* CreateBoxWithSplitTop(ZIMGeoFactory& ioFactory) {
  return ZIMCreatePolyhedron(
      &ioFactory,
      {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}, {0, 0, 40}, {100, 0, 40}, {100, 60, 40}, {0, 60, 40}},
      {{1, 4, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
}

/// The objects of one run, deleted in the order that their owners ask.
struct RibbonRun {
  ZIMWireTopOp* ribbonOperator = nullptr;
  ZIMRibInit* init = nullptr;
  ZIMBody* result = nullptr;
  ~RibbonRun() {
    delete ribbonOperator;
    delete init;
  }
};

/// Samples the parallel's edges, ends and middles.
std::vector<ZIMMathPoint> Samples(const ZIMBody* iBody) {
  std::vector<ZIMMathPoint> points;
  for (ZIMEdge* edge : iBody->GetEdges()) {
    for (double ratio : {0.0, 0.25, 0.5, 0.75, 1.0})
      points.push_back(edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits())));
  }
  return points;
}

TEST(RunParallelRibbon, OffsetsAWireOnItsSupportAtTheDistanceOnTheSideAsked) {
  struct Row {
    std::string name;
    std::function<ZIMBody*(ZIMGeoFactory&)> support;
    std::function<ZIMBody*(ZIMGeoFactory&)> wire;
    short side;
    /// Positive on the side asked, for the matter normal of the support.
    std::function<double(const ZIMMathPoint&)> sideMeasure;
    /// The distance of a point of space to the guide.
    std::function<double(const ZIMMathPoint&)> distanceToGuide;
    double length;  ///< of the parallel
  };
  const auto toLine = [](double iY, double iZ) {
    return [=](const ZIMMathPoint& iPoint) { return std::hypot(iPoint.GetY() - iY, iPoint.GetZ() - iZ); };
  };
  const auto line = [](ZIMMathPoint iFrom, ZIMMathPoint iTo) {
    return [=](ZIMGeoFactory& ioFactory) { return ZIMCreatePolyline(&ioFactory, {iFrom, iTo}); };
  };
  const auto circle = [](ZIMGeoFactory& ioFactory) {
    ZIMCircle* curve = ioFactory.CreateCircle(20, ZIMMathPlane(ZIMMathPoint(50, 30, 0), ZIMMathVector(0, 0, 1)));
    return ZIMCreateWire(&ioFactory, ZIMTopData(), {curve}, {curve->GetLimits()}, {1});
  };
  const auto toCircle = [](const ZIMMathPoint& iPoint) {
    return std::abs(std::hypot(iPoint.GetX() - 50, iPoint.GetY() - 30) - 20) + std::abs(iPoint.GetZ());
  };
  const Row rows[] = {
      // On the sheet the matter normal is +z: the left of a wire along +x is +y.
      {"a line on a plane, left", CreatePlaneSheet, line({10, 30, 0}, {90, 30, 0}), 1,
       [](const ZIMMathPoint& iPoint) { return iPoint.GetY() - 30; }, toLine(30, 0), 80},
      {"a line on a plane, right", CreatePlaneSheet, line({10, 30, 0}, {90, 30, 0}), -1,
       [](const ZIMMathPoint& iPoint) { return 30 - iPoint.GetY(); }, toLine(30, 0), 80},
      // Counter-clockwise about +z, the left is the inside.
      {"a circle on a plane, inside", CreatePlaneSheet, circle, 1,
       [](const ZIMMathPoint& iPoint) { return 20 - std::hypot(iPoint.GetX() - 50, iPoint.GetY() - 30); }, toCircle,
       2 * M_PI * 15},
      {"a circle on a plane, outside", CreatePlaneSheet, circle, -1,
       [](const ZIMMathPoint& iPoint) { return std::hypot(iPoint.GetX() - 50, iPoint.GetY() - 30) - 20; }, toCircle,
       2 * M_PI * 25},
      // On the top of a solid the matter normal is -z: the left of a wire along +x is -y. The line crosses the
      // diagonal between the two top faces.
      {"a line across two faces", CreateBoxWithSplitTop, line({20, 30, 40}, {80, 30, 40}), 1,
       [](const ZIMMathPoint& iPoint) { return 30 - iPoint.GetY(); }, toLine(30, 40), 60},
      // Along the top front edge of a box, short of its ends: the left of +x about the front's matter normal +y is -z,
      // on the front, and its right about the top's matter normal -z is +y, on the top.
      {"along an edge of a solid, left", [](ZIMGeoFactory& ioFactory) { return ZIMCreateBox(&ioFactory, 100, 60, 40); },
       line({10, 0, 40}, {90, 0, 40}), 1,
       [](const ZIMMathPoint& iPoint) { return std::abs(iPoint.GetY()) < 1e-6 ? 40 - iPoint.GetZ() : -1; },
       toLine(0, 40), 80},
      {"along an edge of a solid, right",
       [](ZIMGeoFactory& ioFactory) { return ZIMCreateBox(&ioFactory, 100, 60, 40); }, line({10, 0, 40}, {90, 0, 40}),
       -1, [](const ZIMMathPoint& iPoint) { return std::abs(iPoint.GetZ() - 40) < 1e-6 ? iPoint.GetY() : -1; },
       toLine(0, 40), 80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    ZIMTopData data(&config);
    ZIMBody* support = row.support(factory);
    ZIMBody* wire = LaidOn(factory, row.wire(factory), support);
    ASSERT_TRUE(wire);
    const BodySnapshot supportBefore(support), wireBefore(wire);
    ZIMCompositeLaw* law = factory.CreateConstantLaw(0, 1, kDistance);
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool =
        ZIMCreateTopEuclidianDistanceTool(&factory, &data, row.side, law);

    RibbonRun run;
    RunParallelRibbon(&factory, &data, wire, support, ZIMParallelTwistCheck::kNone, 0, tool.get(), {},
                      run.ribbonOperator, run.init, run.result);
    ASSERT_TRUE(run.ribbonOperator && run.init && run.result);
    EXPECT_TRUE(supportBefore.IsUnchanged());
    EXPECT_TRUE(wireBefore.IsUnchanged());
    EXPECT_TRUE(IsValidOpenBody(run.result));
    ASSERT_GE(run.result->GetNbDomains(), 1);

    double length = 0;
    for (ZIMEdge* edge : run.result->GetEdges()) length += edge->GetLength();
    EXPECT_NEAR(length, row.length, 1e-2);
    for (const ZIMMathPoint& point : Samples(run.result)) {
      EXPECT_NEAR(row.distanceToGuide(point), kDistance, 1e-3) << point;
      EXPECT_GT(row.sideMeasure(point), 0) << point;
    }

    // Every vertex of the parallel, a vertex laid inside each of its edges, and a free vertex at the same place, which
    // only the geometry of the edge finds, comes from a point of the input at the distance, in its normal plane.
    ZIMListPtrZIMVertex vertices = run.result->GetVertices();
    for (ZIMEdge* edge : run.result->GetEdges()) {
      ZIMBody* middle = ZIMCreateVertex(&factory, ZIMTopData(), edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())));
      ZIMBody* unlaid = ZIMCreateVertex(&factory, ZIMTopData(), edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits())));
      ZIMBody* laid = LaidOn(factory, middle, run.result);
      ASSERT_TRUE(laid);
      vertices.Append(laid->GetVertices().First());
      vertices.Append(unlaid->GetVertices().First());
    }
    for (ZIMVertex* vertex : vertices) {
      int domain = 0, position = 0;
      ZIMCrvParam param;
      ZIMEdgeCurve* curve = nullptr;
      ZIMEdge* inputEdge = nullptr;
      ASSERT_TRUE(run.ribbonOperator->ReportVertex(vertex, domain, position, param, &curve, &inputEdge, nullptr));
      EXPECT_GE(domain, 1);
      ASSERT_TRUE(curve && inputEdge);
      EXPECT_EQ(inputEdge->GetCurve(), curve);
      EXPECT_TRUE(wire->GetEdges().Contains(inputEdge));
      const ZIMMathVector offset = vertex->GetMathPoint() - curve->EvalPoint(param);
      EXPECT_NEAR(offset.Norm(), kDistance, 1e-3);
      EXPECT_NEAR(Dot(offset, curve->EvalAt(param.GetValue(), 1).first.Normalized()), 0, 1e-3);
    }
    ZIMRawCollint twisted;
    run.ribbonOperator->GetTwistedEdges(1, twisted);
    EXPECT_TRUE(twisted.IsEmpty());
  }
}

TEST(RunParallelRibbon, DrawsAboutAPointTheCircleOfTheLawsMeanRadius) {
  struct Row {
    std::string name;
    double low, high;
    bool onSolid;
  };
  for (const Row& row : {Row{"a constant law", 5, 5, false}, Row{"a law from 4 to 8", 4, 8, false},
                         Row{"on the top of a solid", 3, 3, true}}) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    ZIMTopData data(&config);
    ZIMBody* support = row.onSolid ? ZIMCreateBox(&factory, 100, 60, 40) : CreatePlaneSheet(factory);
    const ZIMMathPoint centre(53, 33, row.onSolid ? 40 : 0);
    ZIMBody* point = LaidOn(factory, ZIMCreateVertex(&factory, ZIMTopData(), centre), support);
    ASSERT_TRUE(point);
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool =
        ZIMCreateTopEuclidianDistanceTool(&factory, &data, 1, factory.CreateLinearLaw(0, row.low, 1, row.high));
    RibbonRun run;
    RunParallelRibbon(&factory, &data, point, support, ZIMParallelTwistCheck::kNone, 0, tool.get(), {},
                      run.ribbonOperator, run.init, run.result);
    ASSERT_TRUE(run.ribbonOperator && run.init && run.result);
    EXPECT_TRUE(IsValidOpenBody(run.result));
    // One wire that comes back to where it starts; closing it is the caller's.
    ASSERT_EQ(run.result->GetNbDomains(), 1);
    auto* circle = dynamic_cast<ZIMWire*>(run.result->GetDomain(1));
    ASSERT_TRUE(circle);
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    circle->GetExtremities(start, end);
    if (start && end) {
      EXPECT_LT(start->GetMathPoint().DistanceTo(end->GetMathPoint()), 1e-3);
    }
    const double radius = (row.low + row.high) / 2;
    double length = 0;
    for (ZIMEdge* edge : run.result->GetEdges()) length += edge->GetLength();
    EXPECT_NEAR(length, 2 * M_PI * radius, 1e-2);
    for (const ZIMMathPoint& sample : Samples(run.result)) EXPECT_NEAR(sample.DistanceTo(centre), radius, 1e-3);
  }
}

TEST(RunParallelRibbon, LeavesNothingBehindWhenTheRibbonFails) {
  struct Row {
    std::string name;
    std::vector<ZIMMathPoint> points;
    int errorId;
  };
  const Row rows[] = {
      {"a wire off the support", {{10, 30, 1}, {90, 30, 1}}, 35},
      {"a wire with a corner", {{10, 30, 0}, {50, 30, 0}, {50, 50, 0}}, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    ZIMTopData data(&config);
    ZIMBody* support = CreatePlaneSheet(factory);
    ZIMBody* wire = ZIMCreatePolyline(&factory, row.points);
    if (ZIMBody* laid = LaidOn(factory, wire, support)) wire = laid;
    ZIMCompositeLaw* law = factory.CreateConstantLaw(0, 1, kDistance);
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool = ZIMCreateTopEuclidianDistanceTool(&factory, &data, 1, law);
    const FactoryLeakCheck leaks(&factory);
    RibbonRun run;
    try {
      RunParallelRibbon(&factory, &data, wire, support, ZIMParallelTwistCheck::kNone, 0, tool.get(), {},
                        run.ribbonOperator, run.init, run.result);
      ADD_FAILURE() << "no error";
    } catch (const ZIMError& error) {
      EXPECT_EQ(error.GetId(), row.errorId) << error.what();
    }
    EXPECT_EQ(run.ribbonOperator, nullptr);
    EXPECT_EQ(run.init, nullptr);
    EXPECT_EQ(run.result, nullptr);
    EXPECT_TRUE(leaks.IsClean());
  }
}

TEST(RunParallelRibbon, LeavesTheOutputsAloneWithoutAnInput) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  ZIMBody* support = CreatePlaneSheet(factory);
  std::unique_ptr<ZIMTopEuclidianDistanceTool> tool =
      ZIMCreateTopEuclidianDistanceTool(&factory, &data, 1, factory.CreateConstantLaw(0, 1, kDistance));
  RibbonRun run;
  RunParallelRibbon(&factory, &data, factory.CreateBody(), support, ZIMParallelTwistCheck::kNone, 0, tool.get(), {},
                    run.ribbonOperator, run.init, run.result);
  EXPECT_EQ(run.ribbonOperator, nullptr);
  EXPECT_EQ(run.init, nullptr);
  EXPECT_EQ(run.result, nullptr);
}

}  // namespace
