// The quintic between two points: the derivatives it is given, and, where some are left free, the curve that bends
// least, which is the cubic Hermite curve or the segment.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/analysis/quintic_interpolation.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

namespace {

constexpr double kTolerance = 1e-9;

const std::array<ZIMMathPoint, 2> kPoints = {ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 2, 3)};
const std::array<ZIMMathVector, 2> kFirsts = {ZIMMathVector(1, 0, 0), ZIMMathVector(0, 4, 0)};
const std::array<ZIMMathVector, 2> kSeconds = {ZIMMathVector(0, 0, 2), ZIMMathVector(-1, 0, 5)};

ZIMCrvEvalLocal EvalAt(const ZIMCurve* iCurve, double iT) {
  return iCurve->Eval(ZIMCrvParam(iT, iCurve->GetParamReference()), ZIMCrvEvalCommand::EvalSecondDerivative);
}

double Gap(const ZIMMathVector& iA, const ZIMMathVector& iB) { return (iA - iB).Norm(); }

TEST(QuinticInterpolation, HermiteDataAndTheLeastBendingCurveWhereDerivativesAreFree) {
  ZIMGeoFactory factory;
  const ZIMMathVector chord = kPoints[1] - kPoints[0];

  // Everything imposed: the quintic Hermite curve on [0, 1].
  const ZIMCurve* full = OldDeprecatedZIMCreateCrvQuinticInterpolation(&factory, kPoints, &kFirsts, &kSeconds, {3, 3},
                                                                       ZIMSkillValue::kRunAtCreation);
  ASSERT_NE(full, nullptr);
  EXPECT_NEAR(full->GetLimits().GetLowValue(), 0, kTolerance);
  EXPECT_NEAR(full->GetLimits().GetHighValue(), 1, kTolerance);
  for (int end = 0; end < 2; ++end) {
    const ZIMCrvEvalLocal local = EvalAt(full, end);
    EXPECT_NEAR(local.GetPoint().DistanceTo(kPoints[end]), 0, kTolerance);
    EXPECT_NEAR(Gap(local.GetFirstDeriv(), kFirsts[end]), 0, kTolerance);
    EXPECT_NEAR(Gap(local.GetSecondDeriv(), kSeconds[end]), 0, kTolerance);
  }

  // First derivatives only: the cubic Hermite curve, with its closed-form middle and second derivative at the start.
  const ZIMCurve* cubic = OldDeprecatedZIMCreateCrvQuinticInterpolation(&factory, kPoints, &kFirsts, nullptr, {1, 1},
                                                                        ZIMSkillValue::kRunAtCreation);
  ASSERT_NE(cubic, nullptr);
  const ZIMMathPoint middle = kPoints[0] + 0.5 * chord + (kFirsts[0] - kFirsts[1]) / 8;
  EXPECT_NEAR(EvalAt(cubic, 0.5).GetPoint().DistanceTo(middle), 0, kTolerance);
  EXPECT_NEAR(Gap(EvalAt(cubic, 0).GetSecondDeriv(), 6 * chord - 4 * kFirsts[0] - 2 * kFirsts[1]), 0, kTolerance);

  // Nothing imposed: the segment, at a constant speed.
  const ZIMCurve* segment = OldDeprecatedZIMCreateCrvQuinticInterpolation(&factory, kPoints, nullptr, nullptr, {0, 0},
                                                                          ZIMSkillValue::kRunAtCreation);
  ASSERT_NE(segment, nullptr);
  for (const double t : {0.0, 0.3, 0.8}) {
    EXPECT_NEAR(EvalAt(segment, t).GetPoint().DistanceTo(kPoints[0] + t * chord), 0, kTolerance);
    EXPECT_NEAR(Gap(EvalAt(segment, t).GetFirstDeriv(), chord), 0, kTolerance);
  }
}

}  // namespace
