#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPlane.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "parallel/ribbon/ZIMParallelInit.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kDistance = 1;
constexpr double kSize = 10;
constexpr double kTolerance = 1e-3;

/// The body laid on the carrier.
ZIMBody* LaidOn(ZIMGeoFactory& ioFactory, ZIMBody* iBody, ZIMBody* iCarrier) {
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(&ioFactory, ZIMTopData(), iBody, iCarrier);
  layDown->Run();
  return layDown->GetResult();
}

/// The parallel of a wire laid on the box [0, 10]^3, made by the parallel initialisation in a wire ribbon operator.
/// The operator is deleted before the initialisation, as the ribbons it ran belong to the initialisation.
class ParallelOnBox : public testing::Test {
 protected:
  ParallelOnBox() : _Data(&_Config), _Box(ZIMCreateBox(&_Factory, kSize, kSize, kSize)) {}
  ~ParallelOnBox() override {
    _Operator.reset();
    _Init.reset();
  }

  /// The same box, whose top is two triangles meeting along its diagonal from (0, 0) to (10, 10).
  void SplitTheTop() {
    _Box = ZIMCreatePolyhedron(
        &_Factory,
        {{0, 0, 0},
         {kSize, 0, 0},
         {kSize, kSize, 0},
         {0, kSize, 0},
         {0, 0, kSize},
         {kSize, 0, kSize},
         {kSize, kSize, kSize},
         {0, kSize, kSize}},
        {{1, 4, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}});
  }

  ZIMBody* Wire(const std::vector<ZIMMathPoint>& iPoints, bool iLaid = true) {
    ZIMBody* wire = ZIMCreatePolyline(&_Factory, iPoints);
    return iLaid ? LaidOn(_Factory, wire, _Box) : wire;
  }

  /// Checks and runs the initialisation and its ribbons; the result holds one domain per piece of the parallel.
  ZIMBody* Run(ZIMBody* iWire, short iSide) {
    _Operator.reset();
    _Init.reset();
    _Tool = ZIMCreateTopEuclidianDistanceTool(&_Factory, &_Data, iSide, _Factory.CreateConstantLaw(0, 1, kDistance));
    ZIMBody* result = _Factory.CreateBody();
    _Init = std::make_unique<ZIMParallelInit>(nullptr, result, iWire, dynamic_cast<ZIMWire*>(iWire->GetDomain(1)), _Box,
                                              _Box->GetFirstShell(), _Tool.get(), std::span<ZIMLaw* const>());
    _Init->SetCheckCurvature(ZIMParallelTwistCheck::kNone);
    _Operator = std::make_unique<ZIMWireTopOp>(&_Config, &_Factory, nullptr, result);
    _Operator->Append(_Init.get());
    _Operator->Run(ZIMWireTopOp::kCompleteAndFreeze);
    return result;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMTopData _Data;
  ZIMBody* _Box;
  std::unique_ptr<ZIMTopEuclidianDistanceTool> _Tool;
  std::unique_ptr<ZIMParallelInit> _Init;
  std::unique_ptr<ZIMWireTopOp> _Operator;
};

/// A straight guide on the top of the box, along its first and last points.
struct OffsetCase {
  const char* name;
  std::vector<ZIMMathPoint> wire;
  short side;
  bool splitTop = false;
};

void PrintTo(const OffsetCase& iCase, std::ostream* ioStream) { *ioStream << iCase.name; }

/// The closed form of the parallel at the guide point G: in the guide's normal plane, at the distance from G, on the
/// top z = 10 when it reaches there, else on the back face y = 10. On the top the matter normal is -z, so that side
/// +1, the left of the guide about it, is its right seen from above.
ZIMMathPoint ParallelPoint(const ZIMMathPoint& iGuide, const ZIMMathVector& iAlong, short iSide) {
  const ZIMMathVector toSide = ZIMMathVector(iAlong.GetY(), -iAlong.GetX(), 0) * iSide;
  const ZIMMathPoint onTop = iGuide + toSide * kDistance;
  if (onTop.GetY() <= kSize) return onTop;
  const double across = (kSize - iGuide.GetY()) / toSide.GetY();
  return iGuide + toSide * across - ZIMMathVector(0, 0, std::sqrt(kDistance * kDistance - across * across));
}

class ParallelOffsets : public ParallelOnBox, public testing::WithParamInterface<OffsetCase> {};

// A guide 0.5 from the edge y = 10 has its parallel on the top on one side, and on the back face on the other; a guide
// that runs towards that edge has its parallel pass from the top onto the back face. A guide across the diagonal of a
// split top lies on two faces, and so does its parallel, on either side.
INSTANTIATE_TEST_SUITE_P(OnABox, ParallelOffsets,
                         testing::Values(OffsetCase{"LineOnTheTopRight", {{2, 5, 10}, {8, 5, 10}}, 1},
                                         OffsetCase{"LineOnTheTopLeft", {{2, 5, 10}, {8, 5, 10}}, -1},
                                         OffsetCase{"TwoEdgesOnTheTop", {{2, 9.5, 10}, {5, 9.5, 10}, {8, 9.5, 10}}, 1},
                                         OffsetCase{
                                             "TwoEdgesBeyondTheEdge", {{2, 9.5, 10}, {5, 9.5, 10}, {8, 9.5, 10}}, -1},
                                         OffsetCase{"LineOverTheBackEdge", {{2, 8, 10}, {8, 9.8, 10}}, -1},
                                         OffsetCase{"AcrossTheSplitTopRight", {{2, 5, 10}, {8, 5, 10}}, 1, true},
                                         OffsetCase{"AcrossTheSplitTopLeft", {{2, 6, 10}, {8, 4, 10}}, -1, true}),
                         [](const testing::TestParamInfo<OffsetCase>& iInfo) { return std::string(iInfo.param.name); });

TEST_P(ParallelOffsets, LiesAtTheDistanceOnTheSideAsked) {
  const OffsetCase& row = GetParam();
  if (row.splitTop) SplitTheTop();
  ZIMBody* wire = Wire(row.wire);
  ASSERT_TRUE(wire);
  const BodySnapshot boxBefore(_Box), wireBefore(wire);
  ZIMBody* result = Run(wire, row.side);
  EXPECT_TRUE(boxBefore.IsUnchanged());
  EXPECT_TRUE(wireBefore.IsUnchanged());
  EXPECT_TRUE(IsValidOpenBody(result));
  ASSERT_EQ(result->GetNbDomains(), 1);

  // Each point of the parallel is the closed form's at the guide point whose normal plane holds it.
  const ZIMMathPoint& first = row.wire.front();
  const ZIMMathVector along = (row.wire.back() - first).Normalized();
  const double guideLength = (row.wire.back() - first).Norm();
  for (ZIMEdge* edge : result->GetEdges()) {
    for (const double ratio : {0.0, 0.3, 0.5, 0.7, 1.0}) {
      const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
      const double at = Dot(point - first, along);
      EXPECT_GE(at, -kTolerance) << point;
      EXPECT_LE(at, guideLength + kTolerance) << point;
      EXPECT_LT(point.DistanceTo(ParallelPoint(first + along * at, along, row.side)), kTolerance) << point;
    }
  }

  // The parallel runs from the image of the guide's start to that of its end.
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  dynamic_cast<ZIMWire*>(result->GetDomain(1))->GetExtremities(start, end);
  ASSERT_TRUE(start && end);
  const ZIMMathPoint firstImage = ParallelPoint(first, along, row.side);
  const ZIMMathPoint lastImage = ParallelPoint(row.wire.back(), along, row.side);
  const bool sameWay = start->GetMathPoint().DistanceTo(firstImage) < kTolerance;
  EXPECT_LT((sameWay ? start : end)->GetMathPoint().DistanceTo(firstImage), kTolerance);
  EXPECT_LT((sameWay ? end : start)->GetMathPoint().DistanceTo(lastImage), kTolerance);
}

// A circle counter-clockwise seen from above: side +1, its right, is outside. The parallel closes on itself.
TEST_F(ParallelOnBox, ClosesTheParallelOfACircle) {
  constexpr double kRadius = 3;
  const ZIMMathPoint centre(5, 5, 10);
  ZIMCircle* circle = _Factory.CreateCircle(kRadius, ZIMMathPlane(centre, ZIMMathVector(0, 0, 1)));
  ZIMBody* wire = LaidOn(_Factory, ZIMCreateWire(&_Factory, ZIMTopData(), {circle}, {circle->GetLimits()}, {1}), _Box);
  ASSERT_TRUE(wire);
  for (const short side : {1, -1}) {
    SCOPED_TRACE(side);
    const double radius = kRadius + side * kDistance;
    ZIMBody* result = Run(wire, side);
    EXPECT_TRUE(IsValidOpenBody(result));
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_TRUE(dynamic_cast<ZIMWire*>(result->GetDomain(1))->IsClosed());
    double length = 0;
    for (ZIMEdge* edge : result->GetEdges()) {
      length += edge->GetLength();
      for (const double ratio : {0.0, 0.5, 1.0}) {
        const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
        EXPECT_NEAR((point - centre).Norm(), radius, kTolerance) << point;
      }
    }
    EXPECT_NEAR(length, 2 * std::numbers::pi * radius, 1e-2);
  }
}

// The top split along its diagonal, its upper triangle moved in its plane by the sample gap into the lower one: the
// two faces overlap along the diagonal. The parallel crosses there by a transition along the diagonal, which the export
// removes, its two neighbours deformed to meet in the middle of the crossing: one wire of two edges, at the distance
// from the guide within the gap.
TEST_F(ParallelOnBox, RemovesTheTransitionAcrossOverlappingFaces) {
  const double half = std::sqrt(0.5);
  _Box = CreateCubeWithMovedTriangle(&_Factory, ZIMMathVector(half, -half, 0) * kSampleGap);
  const ZIMMathPoint first(2, 0.5, kSize);
  const ZIMMathPoint last(9, 8.2, kSize);
  ZIMBody* wire = Wire({first, last});
  ASSERT_TRUE(wire);
  ZIMBody* result = Run(wire, -1);
  ASSERT_EQ(result->GetNbDomains(), 1);
  const ZIMBodyCheckReport report = CheckBody(result, {.allowFreeBorders = true, .tolerance = 2 * kSampleGap});
  EXPECT_TRUE(report.IsValid()) << report;
  EXPECT_EQ(result->GetEdges().Size(), 2);

  const ZIMMathVector along = (last - first).Normalized();
  const double guideLength = (last - first).Norm();
  for (ZIMEdge* edge : result->GetEdges()) {
    for (const double ratio : {0.0, 0.5, 1.0}) {
      const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
      const double at = Dot(point - first, along);
      EXPECT_LT(point.DistanceTo(ParallelPoint(first + along * at, along, -1)), kSampleGap) << point;
    }
  }
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  dynamic_cast<ZIMWire*>(result->GetDomain(1))->GetExtremities(start, end);
  ASSERT_TRUE(start && end);
  const ZIMMathPoint firstImage = ParallelPoint(first, along, -1);
  const ZIMMathPoint lastImage = ParallelPoint(first + along * guideLength, along, -1);
  const bool sameWay = start->GetMathPoint().DistanceTo(firstImage) < kTolerance;
  EXPECT_LT((sameWay ? start : end)->GetMathPoint().DistanceTo(firstImage), kTolerance);
  EXPECT_LT((sameWay ? end : start)->GetMathPoint().DistanceTo(lastImage), kTolerance);
}

TEST_F(ParallelOnBox, RefusesAWireWithACorner) {
  ZIMBody* wire = Wire({{2, 2, 10}, {8, 2, 10}, {8, 8, 10}});
  ASSERT_TRUE(wire);
  try {
    Run(wire, 1);
    ADD_FAILURE() << "no error";
  } catch (const ZIMTopOpInError& error) {
    EXPECT_EQ(error.GetId(), 100);
    EXPECT_EQ(error.GetMsgId(), "TopOpInDiscontinuousGeometry");
  }
}

TEST_F(ParallelOnBox, RefusesAWireOffTheSupport) {
  ZIMBody* wire = Wire({{2, 5, 12}, {8, 5, 12}}, false);
  ASSERT_TRUE(wire);
  try {
    Run(wire, 1);
    ADD_FAILURE() << "no error";
  } catch (const ZIMTopOpInError& error) {
    EXPECT_EQ(error.GetId(), 35);
    EXPECT_EQ(error.GetMsgId(), "TopOpInNotLyingOn");
  }
}

/// The parallel ribbon's test of a junction edge, reached from outside.
class JunctionProbe : public ZIMParallelRib {
 public:
  using ZIMParallelRib::CheckForJunctionEdge;
  using ZIMParallelRib::ZIMParallelRib;
};

// The diagonal of a cube whose top triangle at (0, 10) is raised: its two faces stand the gap apart at both of its
// ends, over its length of 10 sqrt(2). Between a vertex and itself it has no length, and is no junction edge.
TEST(JunctionEdge, MeasuresTheGapBetweenItsFacesAndItsLength) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  ZIMBody* cube = CreateCubeWithRaisedTriangle(&factory);
  ZIMShell* shell = cube->GetFirstShell();
  ZIMEdge* diagonal = EdgeCenteredAt(cube, {5, 5, 10});
  ZIMFace* faces[2] = {nullptr, nullptr};
  ASSERT_EQ(ZIMTopTools::GetBnddFacesOnShell(diagonal, shell, cube, faces, 2), 2);
  ZIMPCurve* first = diagonal->GetPCurve(faces[0]);
  ZIMPCurve* second = diagonal->GetPCurve(faces[1]);
  ASSERT_TRUE(first && second);

  ZIMBody* wire = ZIMCreatePolyline(&factory, {{2, 1, 10}, {8, 7, 10}});
  auto tool = ZIMCreateTopEuclidianDistanceTool(&factory, &data, 1, factory.CreateConstantLaw(0, 1, 1));
  ZIMParallelMacroTool macroTool(&config, &factory, tool.get(), {}, factory.CreateBody(), {wire, cube},
                                 {wire->GetDomain(1), shell}, {1, 1}, nullptr);
  JunctionProbe ribbon(&macroTool);

  std::ostringstream trace;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* formerSink = out.GetSink();
  out.SetSink(&trace);
  double shellGap = -1;
  const bool isJunction = ribbon.CheckForJunctionEdge(first, second, diagonal->GetStartVertex(),
                                                      diagonal->GetEndVertex(), diagonal, shellGap);
  double pointGap = -1;
  const bool isPointJunction = ribbon.CheckForJunctionEdge(first, second, diagonal->GetStartVertex(),
                                                           diagonal->GetStartVertex(), diagonal, pointGap);
  out.SetSink(formerSink);

  EXPECT_TRUE(isJunction);
  EXPECT_NEAR(shellGap, kSampleGap, 1e-9);
  EXPECT_FALSE(isPointJunction);
  EXPECT_NEAR(pointGap, kSampleGap, 1e-9);
  std::istringstream lines(trace.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("WXT: Length of JE (14.142", 0), 0) << line;
  EXPECT_NE(line.find(":: ShellGap (0.01)"), std::string::npos) << line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("WXT: Length of JE (0) is less than resolution (0.001)", 0), 0) << line;
}

}  // namespace
