#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMMathPlane.h"
#include "topology/disconnection/face_regions.h"

namespace {

constexpr double kPi = std::numbers::pi;

ZIMLoopArc Forward(const ZIMPCurve* iCurve) { return {iCurve, iCurve->GetStartLimit(), iCurve->GetEndLimit()}; }
ZIMLoopArc Backward(const ZIMPCurve* iCurve) { return {iCurve, iCurve->GetEndLimit(), iCurve->GetStartLimit()}; }

ZIMSurLimits GetBox(const std::vector<ZIMLoopArc>& iPath) {
  ZIMSurLimits box;
  for (const ZIMLoopArc& arc : iPath) box.AddInside(arc.curve->GetUVBox(ZIMCrvLimits(arc.start, arc.end)));
  return box;
}

/// The closed form's area of the path, within its box, with the area between each arc and its chord as
/// GetSegmentArea gives it.
double EnclosedArea(const std::vector<ZIMLoopArc>& iPath) {
  return GetEnclosedArea(iPath, GetBox(iPath), [&](std::size_t iIndex) { return GetSegmentArea(iPath[iIndex]); });
}

// The closed form must give the integrated area, and the area known from the shape, for circles of any radius and
// sense, arcs walked downwards, and gaps that the path jumps.
TEST(EnclosedArea, ClosedFormAgreesWithTheIntegralAndTheShape) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  const auto line = [&](ZIMSurParam iFrom, ZIMSurParam iTo) { return factory.CreatePLine(iFrom, iTo, plane); };
  const auto arc = [&](double iRadius, ZIMSurParam iCenter, double iFrom, double iTo) {
    return factory.CreatePCircle(iRadius, iCenter, iFrom, iTo, plane);
  };
  // A 40 x 30 plate whose corner (40, 30) is rounded with radius 6, as a fillet leaves it.
  const ZIMPCurve* rounding = arc(6, {34, 24}, 0, kPi / 2);
  const std::vector<ZIMLoopArc> plate{Forward(line({0, 0}, {40, 0})), Forward(line({40, 0}, {40, 24})),
                                      Forward(rounding), Forward(line({34, 30}, {0, 30})),
                                      Forward(line({0, 30}, {0, 0}))};
  // The same corner cut out of the plate instead, round (40, 30), so that the arc turns clockwise.
  const std::vector<ZIMLoopArc> notched{Forward(line({0, 0}, {40, 0})), Forward(line({40, 0}, {40, 24})),
                                        Backward(arc(6, {40, 30}, kPi, 3 * kPi / 2)), Forward(line({34, 30}, {0, 30})),
                                        Forward(line({0, 30}, {0, 0}))};
  // A quadratic arc encloses with its chord two thirds of the triangle of its poles.
  const auto parabola = [&](ZIMSurParam iFrom, ZIMSurParam iVia, ZIMSurParam iTo) {
    return factory.CreatePNurbs(plane, ZIMKnotVector::Clamped(2, {0, 1}), {iFrom, iVia, iTo});
  };
  const std::vector<ZIMLoopArc> bulging{Forward(line({0, 0}, {40, 0})), Forward(line({40, 0}, {40, 30})),
                                        Forward(parabola({40, 30}, {20, 36}, {0, 30})), Forward(line({0, 30}, {0, 0}))};
  const struct {
    std::string name;
    std::vector<ZIMLoopArc> path;
    double area;
  } rows[] = {
      {"disc in two halves", {Forward(arc(5, {2, 3}, 0, kPi)), Forward(arc(5, {2, 3}, kPi, 2 * kPi))}, 25 * kPi},
      {"disc walked clockwise", {Backward(arc(5, {2, 3}, kPi, 2 * kPi)), Backward(arc(5, {2, 3}, 0, kPi))}, -25 * kPi},
      {"large disc far off", {Forward(arc(800, {1e4, -3e3}, -kPi, kPi))}, 640000 * kPi},
      {"half disc", {Forward(line({-5, 0}, {5, 0})), Forward(arc(5, {0, 0}, 0, kPi))}, 12.5 * kPi},
      {"plate with a rounded corner", plate, 1200 - 36 + 9 * kPi},
      {"plate with a notched corner", notched, 1200 - 9 * kPi},
      {"quarter disc closed over a gap", {Forward(line({0, 0}, {4, 0})), Forward(arc(4, {0, 0}, 0, kPi / 2))}, 4 * kPi},
      {"parabola over its chord", {Forward(parabola({0, 0}, {2, 4}, {4, 0})), Forward(line({4, 0}, {0, 0}))}, -16. / 3},
      {"plate with a bulging side", bulging, 1200 + 80},
      {"plate with a bulging side, walked back",
       {Backward(bulging[3].curve), Backward(bulging[2].curve), Backward(bulging[1].curve), Backward(bulging[0].curve)},
       -1280},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const double area = EnclosedArea(row.path);
    EXPECT_NEAR(area, row.area, 1e-9 * std::abs(row.area));
    EXPECT_NEAR(area, SignedAreaInUV(row.path), 1e-11 * std::abs(row.area));
  }
}

// A path that runs back along itself encloses nothing; its sign is then the integral's own, bit for bit.
TEST(EnclosedArea, FlatPathIsIntegrated) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  const ZIMPCurve* circle = factory.CreatePCircle(7, {1, 1}, 0.3, 2.1, plane);
  const ZIMPCurve* line = factory.CreatePLine({3, 3}, {9, 5}, plane);
  for (const std::vector<ZIMLoopArc>& path :
       {std::vector{Forward(circle), Backward(circle)},
        std::vector{Forward(line), Forward(circle), Backward(circle), Backward(line)}}) {
    EXPECT_EQ(EnclosedArea(path), SignedAreaInUV(path));
  }
}

}  // namespace
