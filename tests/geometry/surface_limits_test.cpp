/*
 * Intersects pairs of surface limits and checks the result by membership on a grid, so no expected
 * bounds are written down. Each pair is tried in both orders, first into a separate object and
 * then into either operand, and all three results must agree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/ZIMSurLimits.h"

namespace {

struct IntersectionCase {
  const char* name;
  ZIMSurLimits first;
  ZIMSurLimits second;
};

/// Every parameter of a grid over both that lies in the intersection lies in both, and the other way round.
void ExpectHoldsWhatBothHold(const ZIMSurLimits& iFirst, const ZIMSurLimits& iSecond, const ZIMSurLimits& iCommon) {
  // Steps of 0.25 are exact in binary, so the grid hits bounds such as 2 and 2.5 without rounding,
  // and the flat case at u = 1 is sampled too.
  for (double u = -1; u <= 5; u += 0.25)
    for (double v = -1; v <= 5; v += 0.25) {
      const ZIMSurParam param(u, v);
      EXPECT_EQ(iCommon.IsContaining(param), iFirst.IsContaining(param) && iSecond.IsContaining(param))
          << u << ' ' << v;
    }
}

}  // namespace

TEST(SurfaceLimits, IntersectionHoldsWhatBothHoldWhicheverItIsWrittenInto) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<IntersectionCase> cases = {
      {"overlapping", {0, 0, 2, 2}, {1, 1, 3, 3}},
      {"one inside the other", {0, 0, 4, 4}, {1, 1, 2, 3}},
      {"touching along a side", {0, 0, 2, 2}, {2, 0, 3, 2}},
      {"touching at a corner", {0, 0, 2, 2}, {2, 2, 3, 3}},
      {"apart in u", {0, 0, 2, 2}, {2.5, 0, 3, 2}},
      {"apart in v", {0, 0, 2, 2}, {0, 2.5, 2, 3}},
      {"crossing in u, apart in v", {0, 0, 4, 1}, {1, 2, 2, 3}},
      {"a flat one across", {0, 0, 2, 2}, {1, -1, 1, 3}},
      {"an empty one", {0, 0, 2, 2}, ZIMSurLimits()},
      {"one that is not a number", {0, 0, 2, 2}, {0, nan, 2, 2}},
  };
  for (const IntersectionCase& tried : cases) {
    SCOPED_TRACE(tried.name);
    // Comparisons with NaN are false, so a minimum or maximum can depend on the order of its
    // arguments; swapping exposes that.
    for (const bool swapped : {false, true}) {
      const ZIMSurLimits& first = swapped ? tried.second : tried.first;
      const ZIMSurLimits& second = swapped ? tried.first : tried.second;
      ZIMSurLimits common;
      common.SetToIntersection(first, second);
      ExpectHoldsWhatBothHold(first, second, common);
      // Limits that meet nowhere are the empty ones that a default construction gives.
      if (common.IsEmpty()) {
        EXPECT_EQ(common, ZIMSurLimits());
      }

      // The target is also an input here, so a bound overwritten before it is read would change
      // the result.
      ZIMSurLimits intoFirst = first;
      intoFirst.SetToIntersection(intoFirst, second);
      EXPECT_EQ(intoFirst, common);
      ZIMSurLimits intoSecond = second;
      intoSecond.SetToIntersection(first, intoSecond);
      EXPECT_EQ(intoSecond, common);
    }
  }
}
