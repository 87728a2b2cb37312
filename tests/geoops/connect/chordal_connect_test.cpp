#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/ZIMFilletSurface.h"
#include "geoops/connect/ZIMChordalFilletTool.h"
#include "support/connect_checks.h"

namespace {

using namespace connect_checks;

std::unique_ptr<ZIMConnect> ChordalConnect(ConnectScene& ioScene, ZIMSurface* iFirst, short iSide0, ZIMSurface* iSecond,
                                           short iSide1, double iChord) {
  const ZIMChordalFilletTool law(iChord);
  return CreateConnect(&ioScene.factory, nullptr, iFirst, iSide0, iSecond, iSide1, &law);
}

/// The basic surface of the blend over a whole piece.
const ZIMSurface* CarrierOf(ZIMConnectPiece& ioPiece) {
  const ZIMFilletSurface* fillet = ZIMCast<ZIMFilletSurface>(BlendOf(ioPiece, 0, 1, MovingTrack(ioPiece)).surface);
  return fillet ? fillet->GetBasicSurface() : nullptr;
}

/// Each sampled section is an arc of a ball that touches both supports, with its contacts the chord apart.
void ExpectChordalSections(ZIMConnectPiece& ioPiece, Sides iSides, double iChord, double iTolerance) {
  for (double ratio : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    SCOPED_TRACE("ratio " + std::to_string(ratio));
    const std::array contacts{Contact(ioPiece, 0, ratio), Contact(ioPiece, 1, ratio)};
    EXPECT_NEAR(contacts[0].DistanceTo(contacts[1]), iChord, iTolerance);
    const double radius = Center(ioPiece, ratio).DistanceTo(contacts[0]);
    for (int input = 0; input < 2; ++input) ExpectTouches(ioPiece, input, iSides[input], radius, ratio, iTolerance);
  }
}

TEST(ChordalConnect, OnTwoPerpendicularPlanesTheRadiusIsTheChordOverRootTwo) {
  // The top and the front of a box, or a floor and a wall: the arc turns by a right angle.
  for (double chord : {5.0, 14.142135623730951, 30.0}) {
    for (bool isConvex : {true, false}) {
      for (unsigned seed : {0, 3}) {
        SCOPED_TRACE(std::to_string(chord) + (isConvex ? " convex" : " concave") + ", seed " + std::to_string(seed));
        const short rolling = isConvex ? -1 : 1;
        const double z = isConvex ? 40 : 0, radius = chord / std::sqrt(2.0);
        ConnectScene scene(seed);
        const std::array faces{scene.Plane({0, 0, z}, kAlongX, kAlongY, {0, 0, 100, 60}),
                               scene.Plane({0, 0, z}, kAlongX, -rolling * kAlongZ, {0, -40, 100, 0})};
        const auto chordal = ChordalConnect(scene, faces[0], rolling, faces[1], rolling, chord);
        const auto constant = scene.Connect(faces[0], rolling, faces[1], rolling, radius);
        const std::vector<ZIMConnectPiece*> pieces = RunConnect(*chordal), references = RunConnect(*constant);
        ASSERT_EQ(pieces.size(), 1u);
        ASSERT_EQ(references.size(), 1u);
        ZIMConnectPiece &piece = *pieces[0], &reference = *references[0];

        const ZIMSurface* carrier = CarrierOf(piece);
        ASSERT_TRUE(carrier && carrier->IsATypeOf(kCylinderType));
        EXPECT_NEAR(piece.GetFilletRadius(0, At(piece, 0.5)), radius, kExact);
        EXPECT_TRUE(CurveOf(piece, 0)->GetMathLine() && CurveOf(piece, 1)->GetMathLine());
        for (double ratio : {0.0, 0.5, 1.0}) {
          const ZIMMathPoint center = scene.ToLocal(Center(piece, ratio));
          const double x = center[0];
          EXPECT_LT(center.DistanceTo({x, radius, z + rolling * radius}), kExact);
          EXPECT_LT(scene.ToLocal(Contact(piece, 0, ratio)).DistanceTo({x, radius, z}), kExact);
          EXPECT_LT(scene.ToLocal(Contact(piece, 1, ratio)).DistanceTo({x, 0, z + rolling * radius}), kExact);
          EXPECT_NEAR(Contact(piece, 0, ratio).DistanceTo(Contact(piece, 1, ratio)), chord, kExact);
        }
        // The same ball as the constant one of that radius, over the same length.
        for (int input = 0; input < 2; ++input) {
          EXPECT_NEAR(piece.GetTrackLimits(input).GetLength(), reference.GetTrackLimits(input).GetLength(), kExact);
        }
        const double run = Contact(piece, 0, 1).DistanceTo(Contact(piece, 0, 0));
        EXPECT_NEAR(run, 100, kExact);
        for (double ratio : {0.0, 0.5, 1.0}) {
          const ZIMMathPoint center = Center(piece, ratio);
          double nearest = 1e9;
          for (double other : {0.0, 0.5, 1.0}) nearest = std::min(nearest, center.DistanceTo(Center(reference, other)));
          EXPECT_LT(nearest, kExact);
        }
      }
    }
  }
}

TEST(ChordalConnect, OnCurvedSupportsTheRadiusVaries) {
  // A plane along a cylinder, and a free-form patch against a wall: the ball is marched with its radius free, and
  // the blend is a spline.
  ConnectScene scene;
  struct Case {
    std::string name;
    std::array<ZIMSurface*, 2> supports;
    Sides sides;
    double chord;
    bool isRadiusConstant;
  };
  const std::vector<Case> cases{
      {"PlaneAlongCylinder", {scene.Level(0), scene.Lying(30, 50)}, {1, -1}, 10, true},
      {"PatchAndWall", {scene.Patch(), scene.Plane({}, kAlongX, kAlongZ, {-30, -10, 130, 60})}, {-1, -1}, 12, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto connect =
        ChordalConnect(scene, test.supports[0], test.sides[0], test.supports[1], test.sides[1], test.chord);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_FALSE(pieces.empty());
    for (ZIMConnectPiece* piece : pieces) {
      ExpectChordalSections(*piece, test.sides, test.chord, kFitted);
      const ZIMSurface* carrier = CarrierOf(*piece);
      ASSERT_TRUE(carrier);
      EXPECT_TRUE(carrier->IsATypeOf(kNurbsSurfaceType));
      const double first = piece->GetFilletRadius(0, At(*piece, 0.1)),
                   last = piece->GetFilletRadius(0, At(*piece, 0.9));
      EXPECT_EQ(std::abs(first - last) < kFitted, test.isRadiusConstant) << first << " " << last;
    }
  }
}

TEST(ChordalConnect, LeansOnAnEdgeAndAWall) {
  // The edge y = 0 at the top of a kerb, whose level face y < 0 is covered, and the wall y = -d. Both contacts are in
  // one plane x = constant: with the wall's contact at the height h, c^2 = d^2 + h^2 and (R - d)^2 + h^2 = R^2, so
  // R = c^2 / (2 d), and the ball is that of the constant law of this radius.
  for (const auto& [distance, chord] : {std::pair(4.0, 8.0), {6.0, 9.0}}) {
    SCOPED_TRACE(distance);
    ConnectScene scene(12);
    const double radius = chord * chord / (2 * distance);
    const ZIMSurLimits box(-50, -50, 50, 50);
    ZIMPCurve* onLevel = scene.Segment(scene.Plane({}, kAlongX, kAlongY, box), {-40, 0}, {40, 0});
    ZIMPCurve* onSide = scene.Segment(scene.Plane({}, kAlongX, -kAlongZ, box), {-40, 0}, {40, 0});
    const ZIMConnectEdge kerb{scene.Edge(onLevel, onSide), {{onLevel, 1, -1}, {onSide, 1, 1}}, true};
    ZIMSurface* wall = scene.Plane({0, -distance, 0}, kAlongX, kAlongZ, box);
    const ZIMChordalFilletTool law(chord);
    const ZIMConstantFilletTool ball(radius);
    const auto chordal = CreateConnect(&scene.factory, nullptr, kerb, wall, -1, &law);
    const auto constant = CreateConnect(&scene.factory, nullptr, kerb, wall, -1, &ball);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*chordal), references = RunConnect(*constant);
    ASSERT_FALSE(references.empty());
    ASSERT_EQ(pieces.size(), references.size());
    for (ZIMConnectPiece* piece : pieces) {
      ExpectChordalSections(*piece, {0, -1}, chord, kFitted);
      for (double ratio : {0.0, 0.5, 1.0}) {
        const ZIMMathPoint center = scene.ToLocal(Center(*piece, ratio));
        EXPECT_NEAR(center.DistanceTo(scene.ToLocal(Contact(*piece, 0, ratio))), radius, kFitted);
        EXPECT_NEAR(center[1], radius - distance, kFitted);
        EXPECT_NEAR(std::abs(center[2]), std::sqrt(2 * radius * distance - distance * distance), kFitted);
      }
    }
  }
}

TEST(ChordalConnect, ReconvergesOntoABorderWithTheRadiusFree) {
  ConnectScene scene(10);
  ZIMSurface *patch = scene.Patch(), *front = scene.Plane({}, kAlongX, kAlongZ, {-30, -10, 130, 60});
  const double chord = 12;
  const auto connect = ChordalConnect(scene, patch, -1, front, -1, chord);
  ZIMPCurve* border = scene.Segment(patch, {40, 0}, {40, 60});
  ZIMConnectPoint point{42, 5, 42, 30};
  ZIMCrvParam param(5);
  bool isSmall = true;
  ASSERT_TRUE(connect->Reconverge(border, 0, point, param, isSmall, border->GetLimits()));
  EXPECT_NEAR(point[0], 40, kExact);
  const ZIMMathPoint onPatch = patch->EvalPoint({point[0], point[1]}), onFront = front->EvalPoint({point[2], point[3]});
  EXPECT_NEAR(onPatch.DistanceTo(onFront), chord, kExact);
  // Tangent to both: the ball's centre is at one radius along both normals.
  const ZIMMathVector n0 = -patch->EvalNormal({point[0], point[1]})->AsVector();
  const ZIMMathVector n1 = -front->EvalNormal({point[2], point[3]})->AsVector();
  const double radius = chord / (n1 - n0).Norm();
  EXPECT_LT((onPatch + radius * n0).DistanceTo(onFront + radius * n1), kExact);
}

TEST(ChordalConnect, APlaceholderChordFitsNoConnect) {
  ConnectScene scene;
  EXPECT_FALSE(ChordalConnect(scene, scene.Level(0), 1, scene.Upright(12, 0, 40), 1, 0));
  EXPECT_EQ(ZIMChordalFilletTool(3).Clone()->GetType(), ZIMConnectToolType::kChordalFillet);
}

}  // namespace
