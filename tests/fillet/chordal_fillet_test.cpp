// A fillet whose ribbon asks for a chord instead of a radius. On the box's edge, where the faces are perpendicular,
// the chord c gives the ball of radius c / sqrt(2): the result is that of the constant fillet of that radius.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/body_builders.h"

namespace {

TEST(ChordalFillet, TheChordOfARightAngleGivesTheBallOfItsHalfDiagonal) {
  for (double chord : {8.0, 10 * std::numbers::sqrt2}) {
    SCOPED_TRACE(chord);
    const double radius = chord / std::numbers::sqrt2;
    const double corner = 100 * (radius * radius - std::numbers::pi * radius * radius / 4);
    ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    ZIMBody* result = nullptr;
    {
      std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), box);
      ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{EdgeAt(box, {50, 0, 40})}, {ZIMDynFilletRadius(chord)});
      ribbon.GetParams().SetFilletRadiusType(ZIMFilletRadiusType::kChord);
      fillet->Append(&ribbon);
      EXPECT_EQ(fillet->Run(), 0);
      result = fillet->GetResult();
    }
    ASSERT_TRUE(result);
    ExpectValidSolid(result, 100 * 60 * 40 - corner, 1e-6 * corner);
    EXPECT_EQ(result->GetFaces().Size(), 7);
    EXPECT_TRUE(snapshot.IsUnchanged());

    int blends = 0;
    for (ZIMFace* face : result->GetFaces()) {
      const auto* surface = ZIMCast<ZIMFilletSurface>(face->GetSurface());
      if (!surface) continue;
      ++blends;
      const auto* cylinder = ZIMCast<ZIMCylinder>(surface->GetBasicSurface());
      ASSERT_TRUE(cylinder);
      EXPECT_NEAR(cylinder->GetRadius(), radius, 1e-9);
      // The axis is the ball's path, at one radius under the top and behind the front.
      const ZIMMathAxis axes = cylinder->GetAxes();
      EXPECT_NEAR(Cross(axes.GetThirdDirection(), {1, 0, 0}).Norm(), 0, 1e-9);
      EXPECT_NEAR(Cross(ZIMMathPoint(50, radius, 40 - radius) - axes.GetOrigin(), axes.GetThirdDirection()).Norm(), 0,
                  1e-6);
    }
    EXPECT_EQ(blends, 1);
  }
}

}  // namespace
