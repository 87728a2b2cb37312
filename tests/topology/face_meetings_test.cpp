#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPlane.h"
#include "support/sample_bodies.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/face_meetings.h"

namespace {

/// The cylinder of radius 5 about the z axis, whose u is a length, and on it the face between the ellipse where the
/// plane z = 0.6 x cuts it, from the angle 0.2 to 1.2, and the circle z = 10, with rulings for sides.
struct SlantedCut {
  static constexpr double kRadius = 5;
  static constexpr double kSlope = 0.6;
  static constexpr double kFrom = 0.2, kTo = 1.2;

  SlantedCut() {
    const ZIMMathPlane cut = SlantedPlane(0);
    ZIMEllipse* ellipse = factory.CreateEllipse(kRadius * std::hypot(1, kSlope), kRadius, cut, kFrom, kTo);
    bottom = sketch.AddEdge({factory.CreatePImage(ellipse, cylinder, {kRadius * kFrom, 0})});
    const auto height = [](double iAngle) { return kSlope * kRadius * std::cos(iAngle); };
    face =
        sketch.AddFace(cylinder, {{{bottom},
                                   sketch.AddLine(cylinder, {kRadius * kTo, height(kTo)}, {kRadius * kTo, 10}),
                                   sketch.AddLine(cylinder, {kRadius * kTo, 10}, {kRadius * kFrom, 10}),
                                   sketch.AddLine(cylinder, {kRadius * kFrom, 10}, {kRadius * kFrom, height(kFrom)})}});
  }

  /// The plane z = 0.6 x + iLift, its u along the ellipse's major axis and its v along y.
  static ZIMMathPlane SlantedPlane(double iLift) {
    return ZIMMathPlane(ZIMMathPoint(0, 0, iLift), ZIMMathVector(1, 0, kSlope).Normalized(), ZIMMathVector(0, 1, 0));
  }

  /// A square of the plane, of half side iHalf about its origin, in a face of its own.
  ZIMFace* AddSquare(const ZIMMathPlane& iPlane, double iHalf) {
    ZIMPlane* plane = factory.CreatePlane(iPlane);
    return sketch.AddFace(
        plane, {sketch.AddPolygon(plane, {{-iHalf, -iHalf}, {iHalf, -iHalf}, {iHalf, iHalf}, {-iHalf, iHalf}})});
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMCylinder* cylinder = factory.CreateCylinder(ZIMMathAxis(), kRadius, -20, 20, 0, 2);
  ZIMEdge* bottom = nullptr;
  ZIMFace* face = nullptr;
};

}  // namespace

// A face on another surface through a border curve of the first, as a whole or in part, meets the first along that
// border only: no crossing, but one along the border edge when borders count. Lifted off the border, the plane cuts
// through the face.
TEST(FaceMeetings, AFaceThroughABorderEllipseMeetsTheOtherAlongItOnly) {
  struct Row {
    const char* name;
    double lift;
    double half;
    bool isAlong;
  };
  const Row rows[] = {{"through the whole border", 0, 10, true},
                      {"through a part of it", 0, 5, true},
                      {"lifted into the face", 2, 10, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SlantedCut scene;
    const ZIMFace* other = scene.AddSquare(SlantedCut::SlantedPlane(row.lift), row.half);
    const std::vector<ZIMStretchInFace> crossings = FindFaceCrossings(scene.face, other);
    const std::vector<ZIMStretchInFace> meetings = FindFaceCrossings(scene.face, other, true);
    ASSERT_EQ(meetings.size(), 1u);
    EXPECT_EQ(crossings.size(), row.isAlong ? 0u : 1u);
    EXPECT_EQ(meetings[0].along, row.isAlong ? scene.bottom : nullptr);
  }
}

// The reach of a face is the box of its surface over its limits, widened by the resolution, which holds where it
// crosses another; a face with a hole, whose limits are read from its outer loop alone, has none.
TEST(FaceMeetings, AReachHoldsTheFaceAndWhereItCrosses) {
  SlantedCut scene;
  const std::optional<ZIMMathBox> reach = FindClashReach(scene.face);
  ASSERT_TRUE(reach);
  // The face turns from the angle 0.2 to 1.2 and rises from the ellipse, lowest at 1.2, to z = 10.
  constexpr double kRadius = SlantedCut::kRadius, kResolution = 1e-3;
  const ZIMMathPoint low(kRadius * std::cos(SlantedCut::kTo), kRadius * std::sin(SlantedCut::kFrom),
                         SlantedCut::kSlope * kRadius * std::cos(SlantedCut::kTo));
  const ZIMMathPoint high(kRadius * std::cos(SlantedCut::kFrom), kRadius * std::sin(SlantedCut::kTo), 10);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(reach->GetLow()[axis], low[axis] - kResolution, 1e-9);
    EXPECT_NEAR(reach->GetHigh()[axis], high[axis] + kResolution, 1e-9);
  }
  const ZIMFace* other = scene.AddSquare(SlantedCut::SlantedPlane(2), 10);
  const std::vector<ZIMStretchInFace> crossings = FindFaceCrossings(scene.face, other);
  ASSERT_EQ(crossings.size(), 1u);
  for (const double ratio : {0.0, 0.5, 1.0})
    EXPECT_TRUE(reach->IsContaining(crossings[0].curve->EvalPoint(ZIMCrvParam(ratio, crossings[0].limits)), 0));

  ZIMPlane* plane = scene.factory.CreatePlane(SlantedCut::SlantedPlane(50));
  const ZIMFace* holed =
      scene.sketch.AddFace(plane, {scene.sketch.AddPolygon(plane, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
                                   scene.sketch.AddPolygon(plane, {{1, 1}, {1, 3}, {3, 3}, {3, 1}})});
  EXPECT_FALSE(FindClashReach(holed));
}
