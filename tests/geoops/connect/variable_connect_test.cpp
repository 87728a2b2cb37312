#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMLine.h"
#include "geoops/connect/ZIMVariableCircleFilletTool.h"
#include "geoops/connect/ZIMVariableFilletTool.h"
#include "support/connect_checks.h"

namespace {

using namespace connect_checks;

constexpr double kLength = 100;

/// The top z = h and the front y = 0 of a box, or a floor and a wall, meeting along the x axis, with that line as the
/// guide: its parameter is x.
struct Corner {
  ConnectScene scene;
  short rolling;
  double z;
  std::array<ZIMSurface*, 2> faces;
  ZIMEdgeCurve* guide;

  Corner(unsigned iSeed, bool iIsConvex) : scene(iSeed), rolling(iIsConvex ? -1 : 1), z(iIsConvex ? 40 : 0) {
    faces = {scene.Plane({0, 0, z}, kAlongX, kAlongY, {0, 0, kLength, 60}),
             scene.Plane({0, 0, z}, kAlongX, -rolling * kAlongZ, {0, -40, kLength, 0})};
    guide = scene.Edge(scene.Segment(faces[0], {0, 0}, {kLength, 0}), scene.Segment(faces[1], {0, 0}, {kLength, 0}));
  }
};

struct LawCase {
  enum Kind { kBall, kChord, kCircle, kCircleOnOtherGuide };
  std::string name;
  Kind kind;
  double first, last;
};

TEST(VariableConnect, OnTwoPerpendicularPlanesEachSectionIsAQuarterCircleOfTheLawsRadius) {
  // The radius goes linearly from the first value at x = 0 to the last at x = L, through a mapping of the guide's
  // parameter onto [0, 1]. Each section lies in the plane x = constant, its centre at (x, R, h -+ R): a quarter circle.
  // A chord c between the contacts of a right angle makes the radius c / sqrt 2.
  const std::vector<LawCase> cases{{"Radius", LawCase::kBall, 5, 15},
                                   {"Chord", LawCase::kChord, 8, 3},
                                   {"Circle", LawCase::kCircle, 6, 2},
                                   {"CircleOnOtherGuide", LawCase::kCircleOnOtherGuide, 3, 9}};
  for (const LawCase& test : cases) {
    for (bool isConvex : {true, false}) {
      for (unsigned seed : {0u, 3u}) {
        SCOPED_TRACE(test.name + (isConvex ? " convex" : " concave") + ", seed " + std::to_string(seed));
        Corner corner(seed, isConvex);
        ZIMLaw* values = corner.scene.factory.CreateLinearLaw(0, test.first, 1, test.last);
        ZIMLaw* mapping = corner.scene.factory.CreateLinearLaw(0, 0, kLength, 1);
        const ZIMVariableFilletTool radiusLaw(nullptr, corner.guide, values, mapping);
        const ZIMVariableChordalFilletTool chordLaw(corner.guide, values, mapping);
        // The guide is its own spine: the circle lies in its normal plane, tangent to the two lines cut there.
        const ZIMVariableCircleFilletTool circleLaw(corner.guide, corner.guide, values, mapping);
        // The radius read on another curve, the line y = 10 of the first face run from x = L back to 0, where the
        // spine's plane crosses it.
        ZIMEdgeCurve* backwards = corner.scene.factory.CreateSimCurveWithOneParameter(
            {corner.scene.Segment(corner.faces[0], {kLength, 10}, {0, 10})});
        const ZIMVariableCircleFilletTool otherGuideLaw(corner.guide, backwards, values, mapping);
        const std::array<const ZIMConnectTool*, 4> laws{&radiusLaw, &chordLaw, &circleLaw, &otherGuideLaw};
        const ZIMConnectTool& law = *laws[test.kind];
        const auto connect = CreateConnect(&corner.scene.factory, nullptr, corner.faces[0], corner.rolling,
                                           corner.faces[1], corner.rolling, &law);
        ASSERT_TRUE(connect);
        const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
        ASSERT_EQ(pieces.size(), 1u);
        ZIMConnectPiece& piece = *pieces[0];

        const auto radiusAt = [&](double iX) {
          const double along = test.kind == LawCase::kCircleOnOtherGuide ? kLength - iX : iX;
          const double value = std::lerp(test.first, test.last, along / kLength);
          return test.kind == LawCase::kChord ? value / std::sqrt(2.0) : value;
        };
        for (double ratio : {0.0, 0.3, 0.5, 0.8, 1.0}) {
          SCOPED_TRACE(ratio);
          const ZIMMathPoint center = corner.scene.ToLocal(Center(piece, ratio));
          const double x = center[0], radius = radiusAt(x);
          EXPECT_LT(center.DistanceTo({x, radius, corner.z + corner.rolling * radius}), kFitted);
          EXPECT_LT(corner.scene.ToLocal(Contact(piece, 0, ratio)).DistanceTo({x, radius, corner.z}), kFitted);
          EXPECT_LT(
              corner.scene.ToLocal(Contact(piece, 1, ratio)).DistanceTo({x, 0, corner.z + corner.rolling * radius}),
              kFitted);
        }
        // The piece runs the whole guide, whose parameter is the third of the connect point.
        const std::array ends{piece.GetStartParam(2).GetValue(), piece.GetEndParam(2).GetValue()};
        EXPECT_NEAR(std::min(ends[0], ends[1]), 0, kFitted);
        EXPECT_NEAR(std::max(ends[0], ends[1]), kLength, kFitted);
        EXPECT_NEAR(piece.GetStartPoint()[4], ends[0], kFitted);
      }
    }
  }
}

TEST(VariableConnect, TheGuidesLimitsEndThePieces) {
  // Limits on the guide, the third input, stop the ball where the normal plane leaves them, well inside the faces.
  Corner corner(5, true);
  ZIMLaw* radius = corner.scene.factory.CreateLinearLaw(0, 4, 1, 9);
  ZIMLaw* mapping = corner.scene.factory.CreateLinearLaw(0, 0, kLength, 1);
  const ZIMVariableFilletTool law(nullptr, corner.guide, radius, mapping);
  const auto connect = CreateConnect(&corner.scene.factory, nullptr, corner.faces[0], -1, corner.faces[1], -1, &law);
  ASSERT_TRUE(connect);
  connect->SetLimits(2, ZIMCrvLimits(20, 70));
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  const std::array xs{corner.scene.ToLocal(Center(*pieces[0], 0))[0], corner.scene.ToLocal(Center(*pieces[0], 1))[0]};
  EXPECT_NEAR(std::min(xs[0], xs[1]), 20, kFitted);
  EXPECT_NEAR(std::max(xs[0], xs[1]), 70, kFitted);
  const double middle = corner.scene.ToLocal(Center(*pieces[0], 0.5))[0];
  EXPECT_NEAR(pieces[0]->GetFilletRadius(0, At(*pieces[0], 0.5)), 4 + 5 * middle / kLength, kFitted);
}

TEST(VariableConnect, RefusesWhatItCannotFollow) {
  // A guide that is not an edge curve, or no radius law, fits no connect; a conic parameter must lie in (0, 1).
  Corner corner(0, true);
  ZIMLaw* radius = corner.scene.factory.CreateLinearLaw(0, 4, 1, 9);
  ZIMCurve* line = corner.scene.factory.CreateLine(ZIMMathPoint(0, 0, 40), ZIMMathPoint(kLength, 0, 40));
  for (const ZIMVariableFilletTool& law : {ZIMVariableFilletTool(nullptr, line, radius, nullptr),
                                           ZIMVariableFilletTool(nullptr, corner.guide, nullptr, nullptr)}) {
    EXPECT_FALSE(CreateConnect(&corner.scene.factory, nullptr, corner.faces[0], -1, corner.faces[1], -1, &law));
  }
  ZIMVariableFilletTool law(nullptr, corner.guide, radius, nullptr);
  EXPECT_THROW(law.SetConicalSection(1), ZIMGeometricObjectsInternalError);
}

}  // namespace
