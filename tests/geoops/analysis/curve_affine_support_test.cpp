// The affine space that pieces of curves span, against their construction: a segment spans a line, a tilted circle
// and two of its arcs a plane whose normal is the circle's, the circle with a segment off its plane all space.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geoops/analysis/ZIMCurveAffineSupport.h"
#include "math/ZIMMathPlane.h"

namespace {

TEST(CurveAffineSupport, FindsTheLinePlaneOrSpaceThatTheCurvesSpan) {
  ZIMGeoFactory factory;
  const ZIMMathVector normal = ZIMMathVector(1, 2, 2) / 3;
  const ZIMMathPlane plane(ZIMMathPoint(5, -3, 7), normal);
  ZIMCurve* circle = factory.CreateCircle(20, plane);
  ZIMCurve* segment = factory.CreateLine(ZIMMathPoint(1, 1, 1), ZIMMathPoint(4, 5, 13));
  // From the centre along the normal, so off the circle's plane.
  ZIMCurve* across = factory.CreateLine(ZIMMathPoint(5, -3, 7), ZIMMathPoint(5, -3, 7) + 10 * normal);

  auto line = ZIMCreateCurveAffineSupport(&factory, nullptr, {segment}, {segment->GetLimits()});
  line->Run();
  EXPECT_EQ(line->GetDimension(), 1);

  const ZIMCrvLimits whole = circle->GetLimits();
  const ZIMCrvLimits first(whole.GetLowValue(), whole.GetLowValue() + whole.GetLength() / 3);
  const ZIMCrvLimits second(whole.GetHighValue() - whole.GetLength() / 4, whole.GetHighValue());
  auto flat = ZIMCreateCurveAffineSupport(&factory, nullptr, {circle, circle}, {first, second});
  flat->Run();
  ASSERT_EQ(flat->GetDimension(), 2);
  const ZIMMathVector found = flat->GetPlane().GetNormal();
  EXPECT_NEAR(std::abs(Dot(found, normal)), 1, 1e-9);
  EXPECT_NEAR(Dot(flat->GetPlane().GetOrigin() - plane.GetOrigin(), normal), 0, 1e-9);

  auto space = ZIMCreateCurveAffineSupport(&factory, nullptr, {circle, across}, {whole, across->GetLimits()});
  space->Run();
  EXPECT_EQ(space->GetDimension(), 3);

  auto none = ZIMCreateCurveAffineSupport(&factory, nullptr, {}, {});
  none->Run();
  EXPECT_EQ(none->GetDimension(), -1);
}

}  // namespace
