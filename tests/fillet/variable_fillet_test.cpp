// Variable-radius edge fillets through the public operator. The sections lie in the normal planes of the chain, and
// the radius goes linearly, in length along the chain, between the radii given. Where the faces of a straight edge
// meet at a right angle, each section takes away the corner (1 - pi / 4) r^2 of its plane, so a radius going from a to
// b over a length L takes away (1 - pi / 4) L (a^2 + a b + b^2) / 3. On the rim of a cylinder of radius R the planes
// are meridians, and the corner's centroid lies k r inside the rim, k = (5 / 6 - pi / 4) / (1 - pi / 4).

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"
#include "topops/sewing/shell_parts.h"

namespace {

constexpr double kCorner = 1 - std::numbers::pi / 4;
constexpr double kRelative = 1e-5;

/// The matter that a linear radius from a to b takes off a right-angled straight edge of that length.
double StraightCut(double iLength, double iFrom, double iTo) {
  return kCorner * iLength * (iFrom * iFrom + iFrom * iTo + iTo * iTo) / 3;
}

struct FilletRun {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  /// The ratios that the radii point to, which must stay where they are until the run.
  std::deque<double> ratios;

  /// A radius on the edge at the end nearest to the point.
  ZIMDynFilletRadius RadiusAt(ZIMEdge* iEdge, const ZIMMathPoint& iEnd, double iRadius) {
    const bool isStart = iEdge->GetStartVertex()->GetMathPoint().DistanceTo(iEnd) <
                         iEdge->GetEndVertex()->GetMathPoint().DistanceTo(iEnd);
    ratios.push_back(isStart ? 0 : 1);
    return ZIMDynFilletRadius(iRadius, iEdge, &ratios.back());
  }

  ZIMBody* Fillet(ZIMBody* iBody, const ZIMListPtrZIMEdge& iEdges, const std::vector<ZIMDynFilletRadius>& iRadii,
                  int iContinuityMode = 0, ZIMFilletRadiusType iType = ZIMFilletRadiusType::kRadius) {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), iBody);
    ZIMDynEdgeFilletRibbon ribbon(iEdges, iRadii);
    ribbon.GetParams().SetContinuityMode(iContinuityMode);
    ribbon.GetParams().SetFilletRadiusType(iType);
    fillet->Append(&ribbon);
    EXPECT_EQ(fillet->Run(), 0);
    return fillet->GetResult();
  }
};

struct StraightCase {
  std::string name;
  double from, to;
  /// 1 asks for a tangent-continuous law: with two radii, the cubic a + (b - a)(3 t^2 - 2 t^3), whose square
  /// integrates over the edge to L (a b + 13 (b - a)^2 / 35).
  int continuity = 0;
  /// The values are chords, which a right angle makes sqrt 2 times the radius.
  ZIMFilletRadiusType type = ZIMFilletRadiusType::kRadius;
};

TEST(VariableFillet, ALinearRadiusAlongABoxEdgeTakesTheIntegralOfItsCorner) {
  const std::vector<StraightCase> cases{{"Growing", 4, 10},
                                        {"Shrinking", 12, 3},
                                        {"Even", 6, 6},
                                        {"Smooth", 4, 10, 1},
                                        {"Chords", 6, 12, 0, ZIMFilletRadiusType::kChord}};
  for (const StraightCase& test : cases) {
    SCOPED_TRACE(test.name);
    FilletRun run;
    ZIMBody* box = ZIMCreateBox(&run.factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    ZIMEdge* edge = EdgeBetween(box, {0, 0, 40}, {100, 0, 40}, 1e-6);
    ASSERT_TRUE(edge);
    const std::vector<ZIMDynFilletRadius> radii{run.RadiusAt(edge, {0, 0, 40}, test.from),
                                                run.RadiusAt(edge, {100, 0, 40}, test.to)};
    ZIMBody* result = run.Fillet(box, {edge}, radii, test.continuity, test.type);
    ASSERT_TRUE(result);
    const double change = test.to - test.from;
    const double scale = test.type == ZIMFilletRadiusType::kChord ? 1 / std::sqrt(2.0) : 1;
    const double cut = test.continuity == 1 ? kCorner * 100 * (test.from * test.to + 13 * change * change / 35)
                                            : StraightCut(100, scale * test.from, scale * test.to);
    ExpectValidSolid(result, 100 * 60 * 40 - cut, kRelative * cut);
    EXPECT_EQ(result->GetFaces().Size(), 7);
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

/// A copy of the solid whose faces lying in the plane coordinate iAxis = iValue are turned over on their surface and
/// in their shell: the same matter, with other signs on the way to it.
ZIMBody* WithFacesTurnedOver(ZIMBody* iBody, int iAxis, double iValue) {
  ZIMBody* body = iBody->GetFactory()->CreateBody();
  ZIMShell* shell = body->CreateShell();
  const ZIMShell* original = iBody->GetFirstShell();
  for (ZIMFace* face : original->GetFaces()) {
    const ZIMMathBox box = face->GetBoundingBox();
    const bool isTurned =
        std::abs(box.GetLow()[iAxis] - iValue) < 1e-9 && std::abs(box.GetHigh()[iAxis] - iValue) < 1e-9;
    ZIMFace* copy = body->CopyFace(face);
    if (isTurned) copy->Invert();
    shell->AddCell(copy, static_cast<short>((isTurned ? -1 : 1) * original->GetCellOrientation(face)));
  }
  ArrangeIntoLumps(body, {shell});
  body->Freeze();
  return body;
}

TEST(VariableFillet, TheSidesOfTheFacesInTheSkinDoNotMoveTheBall) {
  // The top z = 40 and the front y = 0 of the box meet along the edge. Turning one of them over on its surface and in
  // its shell leaves the solid as it was, so the fillet must take the same matter whichever face was turned.
  struct Row {
    std::string name;
    int axis;
    double value;
  };
  const std::vector<Row> rows{{"Top", 2, 40}, {"Front", 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FilletRun run;
    ZIMBody* box = WithFacesTurnedOver(ZIMCreateBox(&run.factory, 100, 60, 40), row.axis, row.value);
    ASSERT_NEAR(ComputeVolume(box), 100 * 60 * 40, 1e-6);
    ZIMEdge* edge = EdgeBetween(box, {0, 0, 40}, {100, 0, 40}, 1e-6);
    ASSERT_TRUE(edge);
    const std::vector<ZIMDynFilletRadius> radii{run.RadiusAt(edge, {0, 0, 40}, 4),
                                                run.RadiusAt(edge, {100, 0, 40}, 10)};
    ZIMBody* result = run.Fillet(box, {edge}, radii);
    ASSERT_TRUE(result);
    const double cut = StraightCut(100, 4, 10);
    ExpectValidSolid(result, 100 * 60 * 40 - cut, kRelative * cut);
  }
}

TEST(VariableFillet, AConcaveEdgeGainsWhatAConvexOneLoses) {
  // The inner upright edge of an L prism, where the walls x = 20 and y = 20 meet at a right angle: the ball rolls
  // outside the matter and the fillet adds each corner.
  FilletRun run;
  ZIMBody* prism =
      ZIMCreatePrism(&run.factory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
  ASSERT_TRUE(prism);
  const double volume = ComputeVolume(prism);
  ZIMEdge* edge = EdgeBetween(prism, {20, 20, 0}, {20, 20, 100}, 1e-6);
  ASSERT_TRUE(edge);
  const std::vector<ZIMDynFilletRadius> radii{run.RadiusAt(edge, {20, 20, 0}, 4),
                                              run.RadiusAt(edge, {20, 20, 100}, 10)};
  ZIMBody* result = run.Fillet(prism, {edge}, radii);
  ASSERT_TRUE(result);
  const double added = StraightCut(100, 4, 10);
  ExpectValidSolid(result, volume + added, kRelative * added);
}

TEST(VariableFillet, TwoEdgesOfAChainChangeTheirSlopeAtTheJoint) {
  // The front of the block is two faces, which meet at x = 50: its top edge is a chain of two collinear edges. The
  // radius goes from 4 up to 9 at the joint and down to 5 at the far end.
  FilletRun run;
  ZIMBody* block = ZIMCreatePrism(&run.factory, ZIMProfile{{0, 0}, {50, 0}, {100, 0}, {100, 60}, {0, 60}}, 40);
  ASSERT_TRUE(block);
  const BodySnapshot snapshot(block);
  ZIMEdge* first = EdgeBetween(block, {0, 0, 40}, {50, 0, 40}, 1e-6);
  ZIMEdge* second = EdgeBetween(block, {50, 0, 40}, {100, 0, 40}, 1e-6);
  ASSERT_TRUE(first && second);
  const std::vector<ZIMDynFilletRadius> radii{run.RadiusAt(first, {0, 0, 40}, 4), run.RadiusAt(first, {50, 0, 40}, 9),
                                              run.RadiusAt(second, {100, 0, 40}, 5)};
  ZIMBody* result = run.Fillet(block, {first, second}, radii);
  ASSERT_TRUE(result);
  const double cut = StraightCut(50, 4, 9) + StraightCut(50, 9, 5);
  ExpectValidSolid(result, 100 * 60 * 40 - cut, kRelative * cut);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST(VariableFillet, TheRimOfACylinderTakesItsCornersAboutTheAxis) {
  // Radius 3 at the rim's vertex, 7 half way round, linear in the angle both ways.
  constexpr double kCylinder = 30, kHeight = 40, kFrom = 3, kTo = 7;
  FilletRun run;
  ZIMBody* cylinder = ZIMCreateRevolve(&run.factory, ZIMProfile::Rectangle(0, 0, kCylinder, kHeight));
  ASSERT_TRUE(cylinder);
  const BodySnapshot snapshot(cylinder);
  const double volume = ComputeVolume(cylinder);
  // The rim is one closed edge, or two half circles.
  ZIMListPtrZIMEdge rim;
  for (ZIMEdge* edge : cylinder->GetEdges()) {
    const ZIMMathBox box = edge->GetBoundingBox();
    if (box.GetHigh()[2] - box.GetLow()[2] < 1e-6 && std::abs(box.GetLow()[2] - kHeight) < 1e-6) rim.Append(edge);
  }
  ASSERT_TRUE(rim.Size() == 1 || rim.Size() == 2);
  const double start = 0, across = rim.Size() == 1 ? 0.5 : 1;
  const std::vector<ZIMDynFilletRadius> radii{ZIMDynFilletRadius(kFrom, rim.First(), &start),
                                              ZIMDynFilletRadius(kTo, rim.First(), &across)};
  ZIMBody* result = run.Fillet(cylinder, rim, radii);
  ASSERT_TRUE(result);
  const double k = (5.0 / 6 - std::numbers::pi / 4) / kCorner;
  const double meanSquare = (kFrom * kFrom + kFrom * kTo + kTo * kTo) / 3;
  const double meanCube = (kFrom + kTo) * (kFrom * kFrom + kTo * kTo) / 4;
  const double cut = 2 * std::numbers::pi * kCorner * (kCylinder * meanSquare - k * meanCube);
  const auto constantCut = [&](double iRadius) {
    return 2 * std::numbers::pi * kCorner * iRadius * iRadius * (kCylinder - k * iRadius);
  };
  EXPECT_GT(cut, constantCut(kFrom));
  EXPECT_LT(cut, constantCut(kTo));
  ExpectValidSolid(result, volume - cut, kRelative * cut);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
