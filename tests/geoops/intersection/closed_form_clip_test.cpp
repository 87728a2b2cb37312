// The arcs of a closed form clipped to the boxes of two surfaces, all of them or those that given points mark.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geoops/intersection/surfaces/closed_forms.h"
#include "geoops/intersection/surfaces/exact_arcs.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/constants.h"

namespace {

constexpr double kRadius = 5;
/// The cylinder's seam lies well away from both arcs.
constexpr double kSeam = 1;
/// Where the circle meets the sides v = 1 and v = -1 of the plane's strip: u = +/- sqrt(r^2 - 1).
const double kEndU = std::sqrt(kRadius * kRadius - 1);

bool IsMarked(const ZIMSurSurArc& iArc) {
  for (const ZIMArcSample& sample : iArc.samples) {
    if (sample.given != kNoGivenPoint) return true;
  }
  return false;
}

void ExpectSameArc(const ZIMSurSurArc& iA, const ZIMSurSurArc& iB) {
  EXPECT_EQ(iA.signature, iB.signature);
  EXPECT_EQ(iA.isClosed, iB.isClosed);
  ASSERT_EQ(iA.samples.size(), iB.samples.size());
  for (std::size_t k = 0; k < iA.samples.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(iA.samples[k].param), std::bit_cast<std::uint64_t>(iB.samples[k].param));
    EXPECT_EQ(iA.samples[k].point, iB.samples[k].point);
    EXPECT_EQ(iA.samples[k].given, iB.samples[k].given);
  }
}

/// Points given on the plane at these (u, v), or none where the value is not set.
struct MarkedArcsCase {
  const char* name;
  std::vector<std::optional<ZIMSurParam>> givenUV;
  std::size_t nbMarked;
};

class ClosedFormClip : public testing::TestWithParam<MarkedArcsCase> {};

// The plane x = 0 cuts the cylinder of axis x in a circle, which crosses the plane's box, a strip along its u axis, in
// two arcs: one about u = +r, the other about u = -r, each ending where it meets the strip's sides v = -1 and v = 1.
TEST_P(ClosedFormClip, MakesOfTheArcsThoseThatTheGivenPointsMarkAsItMakesAllOfThem) {
  ZIMGeoFactory factory;
  const ZIMCylinder* cylinder =
      factory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), kRadius, -20, 20, kSeam, kSeam + ZIM2PI);
  const ZIMPlane* plane = factory.CreatePlane({0, 0, 0}, {1, 0, 0});
  const ZIMSurfacePair pair({cylinder, plane}, {cylinder->GetLimits(), ZIMSurLimits(-10, -1, 10, 1)});
  const std::optional<ZIMClosedForm> form = IntersectInClosedForm(*cylinder, *plane);
  ASSERT_TRUE(form);

  // Halfway round the cylinder from its seam, on the plane.
  const ZIMSurLimits& limits = cylinder->GetLimits();
  const ZIMSurParam middle((limits.GetLowU() + limits.GetHighU()) / 2, 0);
  std::vector<std::optional<ZIMPairPoint>> given;
  for (const std::optional<ZIMSurParam>& onPlane : GetParam().givenUV) {
    if (!onPlane) {
      given.emplace_back();
      continue;
    }
    const ZIMMathPoint point = plane->EvalPoint(*onPlane);
    given.push_back(MakePairPoint(*cylinder->InvertNear(point, middle), *onPlane));
  }

  const std::vector<ZIMSurSurArc> all = ClipClosedForm(pair, *form, given);
  const std::vector<ZIMSurSurArc> marked = ClipClosedForm(pair, *form, given, ZIMClippedArcs::kMarked);
  ASSERT_EQ(all.size(), 2u);
  std::vector<const ZIMSurSurArc*> expected;
  for (const ZIMSurSurArc& arc : all) {
    if (IsMarked(arc)) expected.push_back(&arc);
  }
  ASSERT_EQ(expected.size(), GetParam().nbMarked);
  ASSERT_EQ(marked.size(), expected.size());
  for (std::size_t k = 0; k < marked.size(); ++k) ExpectSameArc(marked[k], *expected[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ClosedFormClip,
    testing::Values(MarkedArcsCase{"OnOneArc", {ZIMSurParam(kRadius, 0)}, 1},
                    MarkedArcsCase{"OnBoth", {ZIMSurParam(-kRadius, 0), std::nullopt, ZIMSurParam(kRadius, 0)}, 2},
                    MarkedArcsCase{"OffBoth", {ZIMSurParam(0, 0)}, 0}, MarkedArcsCase{"Unset", {std::nullopt}, 0},
                    // At both ends of one arc and at an end of the other, where they meet the sides of the strip.
                    MarkedArcsCase{
                        "AtEnds", {ZIMSurParam(kEndU, 1), ZIMSurParam(kEndU, -1), ZIMSurParam(-kEndU, -1)}, 2}),
    [](const testing::TestParamInfo<MarkedArcsCase>& iInfo) { return iInfo.param.name; });

/// The plane z = 0, or y = 0 when upright, with its origin at x = origin and its u axis turned from the x axis by the
/// angle tilt, about the plane's normal.
struct PlaneAlongX {
  bool isUpright;
  double origin, tilt;
  ZIMSurLimits box;
};

/// The planes meet along the x axis; the clip must give the arcs from x = ends[k][0] to x = ends[k][1].
struct SkimCase {
  const char* name;
  PlaneAlongX first, second;
  std::vector<std::array<double, 2>> ends;
};

class ClosedFormClipSkim : public testing::TestWithParam<SkimCase> {};

/// The slope of the axis across a side: the middle of a stretch of unit length from the side is within the tangency gap
/// of it, and one fifteen units away is past it by more than the resolution.
constexpr double kSkimSlope = 1e-4;

// A stretch inside that only skims a side that its neighbour outside passes, whichever box the side bounds, belongs to
// the neighbour. One clear of every side of the second box that the neighbour passes is kept, though it touches the
// side of the first box by which the neighbour went out.
TEST_P(ClosedFormClipSkim, GivesAStretchThatSkimsASideItsNeighbourPassesToTheNeighbour) {
  ZIMGeoFactory factory;
  std::array<const ZIMPlane*, 2> planes{};
  for (int i = 0; i < 2; ++i) {
    const PlaneAlongX& plane = i == 0 ? GetParam().first : GetParam().second;
    const ZIMMathVector normal = plane.isUpright ? ZIMMathVector(0, 1, 0) : ZIMMathVector(0, 0, 1);
    const ZIMMathVector along =
        std::cos(plane.tilt) * ZIMMathVector(1, 0, 0) + std::sin(plane.tilt) * Cross(normal, {1, 0, 0});
    const ZIMMathPoint origin(plane.origin, 0, 0);
    planes[i] = factory.CreatePlane(origin, origin + along, origin + Cross(normal, along));
    ASSERT_TRUE(planes[i]);
  }
  const ZIMSurfacePair pair({planes[0], planes[1]}, {GetParam().first.box, GetParam().second.box});
  const std::optional<ZIMClosedForm> form = IntersectInClosedForm(*planes[0], *planes[1]);
  ASSERT_TRUE(form);

  const std::vector<ZIMSurSurArc> arcs = ClipClosedForm(pair, *form, {});
  ASSERT_EQ(arcs.size(), GetParam().ends.size());
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    // The line runs either way along the axis.
    std::array<ZIMMathPoint, 2> ends = {pair.EvalPoint(arcs[k].samples.front().point, 0),
                                        pair.EvalPoint(arcs[k].samples.back().point, 0)};
    if (ends[0].GetX() > ends[1].GetX()) std::swap(ends[0], ends[1]);
    for (const int end : {0, 1}) {
      EXPECT_LE(ends[end].DistanceTo({GetParam().ends[k][end], 0, 0}), kSurSurResolution)
          << "arc " << k << " end " << end;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ClosedFormClipSkim,
    testing::Values(
        // Out of the first box for x < 0 by the side v = 0, which the stretch 0 < x < 1 skims, and out of the second
        // box there by its side u = 0, square across the axis.
        SkimCase{"TouchesOnlyTheFirstBoxSide",
                 {false, 0, kSkimSlope, ZIMSurLimits(-30, -1, 30, 0)},
                 {true, 0, 0, ZIMSurLimits(0, -1, 1, 1)},
                 {{0, 1}}},
        // The second box goes on beyond x = 0, and the stretch belongs to its neighbour, out by the first box's side.
        SkimCase{"TouchesTheOnlySidePassed",
                 {false, 0, kSkimSlope, ZIMSurLimits(-30, -1, 30, 0)},
                 {true, 0, 0, ZIMSurLimits(-40, -1, 1, 1)},
                 {}},
        // Out of the first box for x < 0 by its side u = 0, square across the axis, and out of the second for x < 1 by
        // its side v = 0, which the stretch 0 < x < 1 skims from beyond.
        SkimCase{"GrazesTheSecondBoxSide",
                 {false, 0, 0, ZIMSurLimits(0, -1, 30, 1)},
                 {true, 1, kSkimSlope, ZIMSurLimits(-31, -1, 40, 0)},
                 {{1, 30}}}),
    [](const testing::TestParamInfo<SkimCase>& iInfo) { return iInfo.param.name; });

}  // namespace
