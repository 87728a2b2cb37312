// Whole intersections of every pair of surface kinds.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "support/surface_pairs.h"

namespace {

// The lengths and distances below are judged in multiples of this: 0.01 of it between the two
// surfaces along a curve, 2 of it between ends that count as meeting and between total lengths.
constexpr double kResolution = 1e-3;
constexpr int kNbSamples = 60;

// Summing over all pieces gives the same total however a branch is cut into curves; an empty list
// gives 0.
double GetTotalLength(const std::vector<ZIMEdgeCurve*>& iCurves) {
  double length = 0;
  for (const ZIMEdgeCurve* curve : iCurves) length += curve->GetLength(curve->GetStartLimit(), curve->GetEndLimit());
  return length;
}

/// Curves are one branch where exactly two ends meet.
int CountBranches(const std::vector<ZIMEdgeCurve*>& iCurves) {
  std::vector<ZIMMathPoint> ends;
  for (const ZIMEdgeCurve* curve : iCurves) {
    ends.push_back(curve->EvalPoint(curve->GetStartLimit()));
    ends.push_back(curve->EvalPoint(curve->GetEndLimit()));
  }
  // Each curve starts as its own branch, labelled by its index. Ends are stored two per curve, so
  // end k belongs to curve k / 2.
  std::vector<std::size_t> branches(iCurves.size());
  std::iota(branches.begin(), branches.end(), 0);
  int count = static_cast<int>(iCurves.size());
  for (const ZIMMathPoint& end : ends) {
    std::vector<std::size_t> meeting;
    for (std::size_t k = 0; k < ends.size(); ++k) {
      if (ends[k].DistanceTo(end) <= 2 * kResolution) meeting.push_back(branches[k / 2]);
    }
    // An end always finds itself, so one match is a free end, and three or more are a node where
    // nothing is joined. Equal labels mean a closed curve or a joint already merged from its other
    // side. Two half circles thus go from 2 to 1 at the first joint, and the second joint changes
    // nothing.
    if (meeting.size() != 2 || meeting[0] == meeting[1]) continue;
    std::ranges::replace(branches, meeting[1], meeting[0]);
    --count;
  }
  return count;
}

// The ASSERT macros return from this function only, so after a failure the caller still goes on to
// its next curve.
void ExpectOnBothSurfaces(const ZIMEdgeCurve& iCurve, const ZIMSurface* iFirst, const ZIMSurface* iSecond,
                          int iSignature) {
  const ZIMPCurve *first = iCurve.GetPCurve(iFirst), *second = iCurve.GetPCurve(iSecond);
  ASSERT_TRUE(first && second && iCurve.IsATypeOf(kIntCurveType));
  EXPECT_EQ(iCurve.GetRefCurve(), first);
  for (int k = 0; k <= kNbSamples; ++k) {
    // The factor 1.0 keeps the division from being an integer one, which would give 0 for every k
    // below kNbSamples.
    const ZIMCrvParam param(1.0 * k / kNbSamples, iCurve.GetLimits());
    const ZIMSurParam onFirst = first->EvalSurParam(param), onSecond = second->EvalSurParam(param);
    ASSERT_LE(iFirst->EvalPoint(onFirst).DistanceTo(iSecond->EvalPoint(onSecond)), 0.01 * kResolution) << k;
    ASSERT_TRUE(iFirst->GetLimits().IsContaining(onFirst, kResolution) &&
                iSecond->GetLimits().IsContaining(onSecond, kResolution))
        << k;
    // The ends are held to the position checks only. Where the normals become parallel at an end,
    // their cross product vanishes and the strict sign test below would fail.
    if (k == 0 || k == kNbSamples) continue;
    const ZIMMathVector along = Cross(*iFirst->EvalNormal(onFirst), *iSecond->EvalNormal(onSecond));
    if (iSignature == 0) {
      ASSERT_LE(along.Norm(), 1e-4) << k;
    } else {
      // A positive signature means that the curve runs along first normal x second normal, a
      // negative one that it runs against it. With signature -1 and a dot product of -0.8 the
      // product is 0.8, which passes.
      ASSERT_GT(iSignature * Dot(along, iCurve.EvalAt(param.GetValue(), 1).first), 0) << k;
    }
  }
}

// This returns a value, so it can use only the EXPECT macros; the fatal ASSERT ones need a void
// function.
std::vector<ZIMEdgeCurve*> IntersectAndCheck(ZIMGeoFactory& ioFactory, ZIMSurface* iFirst, ZIMSurface* iSecond,
                                             const SurfacePairCase& iCase) {
  const bool isTangent = iCase.form == SurfacePairCase::kTangent || iCase.form == SurfacePairCase::kExactTangent;
  // Read on entry, because the factory already holds the surfaces and, on a second call in the
  // same round, the curves of the first.
  const int nbObjects = ioFactory.GetNbObjects();
  const auto intersection = CreateIntersection(&ioFactory, iFirst, iSecond);
  if (isTangent) {
    intersection->Run();
    EXPECT_EQ(intersection->GetNumberOfCurves(), 0) << "curves of tangency come only on request";
  }
  intersection->SetTangentSol(true);
  intersection->Run();
  // Must come before the loop that fetches the curves: running alone, even twice, may not add
  // objects to the factory.
  EXPECT_EQ(ioFactory.GetNbObjects(), nbObjects);

  std::vector<ZIMEdgeCurve*> curves;
  while (intersection->NextCurve()) {
    curves.push_back(intersection->GetEdgeCurve());
    const int signature = GetSignFamily(intersection->GetSignatureOn(iFirst));
    EXPECT_EQ(signature == 0, isTangent);
    // Swapping the surfaces reverses the cross product of the normals, so the two signatures are
    // opposite; for tangency both are 0.
    EXPECT_EQ(GetSignFamily(intersection->GetSignatureOn(iSecond)), -signature);
    EXPECT_EQ(intersection->GetUnstableWarning(), isTangent);
    ExpectOnBothSurfaces(*curves.back(), iFirst, iSecond, signature);
  }
  EXPECT_EQ(CountBranches(curves), iCase.nbBranches);
  // A case whose length is not positive has no known length to compare with.
  if (iCase.length > 0) {
    EXPECT_NEAR(GetTotalLength(curves), iCase.length, 2 * kResolution);
  }
  return curves;
}

class SurfaceIntersection : public testing::TestWithParam<int> {
 protected:
  // A reference into the table of cases, so that table must outlive the fixture.
  const SurfacePairCase& _Case = GetSurfacePairCases()[GetParam()];
};

TEST_P(SurfaceIntersection, HasTheKnownBranchesInAnyPlacementAndAsNurbs) {
  // Seeded by the case index, so a failing placement comes back on each run.
  std::mt19937 random(GetParam());
  // Round 0 uses the default placement, round 1 a drawn one with the surfaces swapped, round 2
  // another drawn one in the original order, where only the first surface is made as NURBS in the
  // second half.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ZIMGeoFactory factory;
    const ZIMMathAxis placement = round == 0 ? ZIMMathAxis() : DrawPlacement(random);
    const SurfaceRecipe &first = round == 1 ? _Case.second : _Case.first,
                        &second = round == 1 ? _Case.first : _Case.second;
    const std::vector<ZIMEdgeCurve*> curves =
        IntersectAndCheck(factory, first.Create(factory, placement), second.Create(factory, placement), _Case);
    const bool isExact = _Case.form == SurfacePairCase::kExact || _Case.form == SurfacePairCase::kExactTangent;
    for (const ZIMEdgeCurve* curve : curves) {
      EXPECT_EQ(!curve->GetRefCurve()->IsATypeOf(kPNurbsType), isExact);
      EXPECT_LE(curve->GetGap(), isExact ? 1e-8 : 0.01 * kResolution);
    }

    SCOPED_TRACE("NURBS");
    const std::vector<ZIMEdgeCurve*> copies = IntersectAndCheck(factory, first.Create(factory, placement, true),
                                                                second.Create(factory, placement, round != 2), _Case);
    // Needed beside the distance check below, which only goes from copies to curves and would not
    // notice a missing copy.
    EXPECT_NEAR(GetTotalLength(copies), GetTotalLength(curves), 2 * kResolution);
    for (const ZIMEdgeCurve* copy : copies) {
      const ZIMMathPoint point = copy->EvalPoint(ZIMCrvParam(0.37, copy->GetLimits()));
      // Starting from infinity makes the check fail if there are no curves to compare with.
      double distance = ZIMMathInfinite;
      for (const ZIMEdgeCurve* curve : curves) {
        distance =
            std::min(distance, curve->EvalPoint(curve->FindNearestParam(point, curve->GetLimits())).DistanceTo(point));
      }
      EXPECT_LE(distance, 0.1 * kResolution);
    }
  }
}

/// The mean of the products of iCount of the values: the polar form of t^iCount, whose values at the ends of a span,
/// each taken as often as a pole's index says, are the Bezier poles of that power.
double GetPolarPower(const std::vector<double>& iValues, int iCount) {
  double sum = 0;
  int nbTerms = 0;
  // Each mask picks a subset of the values, and those with iCount bits contribute their product.
  // For {2, 3, 5} and iCount 2 this is (6 + 10 + 15) / 3. iCount 0 gives 1; iCount must not exceed
  // the number of values, or no term is found and 0 is divided by 0.
  for (unsigned mask = 0; mask < 1U << iValues.size(); ++mask) {
    if (std::popcount(mask) != iCount) continue;
    double product = 1;
    for (std::size_t k = 0; k < iValues.size(); ++k) product *= ((mask >> k) & 1U) != 0 ? iValues[k] : 1;
    sum += product;
    ++nbTerms;
  }
  return sum / nbTerms;
}

/// The plane z = 0 and the sheet z = k x² ((x − c)² + y² − r²), over x in [-150, 50] and y in [-50, 50], touch along
/// the line x = 0 and cross along the circle of radius r round (c, 0). The sheet leaves the plane over x < -50; over
/// the rest it bends so little that one fine patch, centred on the line, holds the circle too.
TEST(SurfaceIntersectionBesideTangency, FindsTheLoopBesideTheCurveOfTangency) {
  constexpr double kBend = 7e-8, kCentre = 25, kRadius = 10, kLow = -150, kHigh = 50, kHalfWidth = 50;
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= 4; ++i) {
    std::vector<double> xs(4, kLow);
    // Pole i takes the high end i times and the low end for the rest. For i = 1 the mean is (50 -
    // 3 * 150) / 4 = -100, so the poles lie at x = -150, -100, -50, 0 and 50.
    std::fill_n(xs.begin(), i, kHigh);
    for (int j = 0; j <= 2; ++j) {
      std::vector<double> ys(2, -kHalfWidth);
      std::fill_n(ys.begin(), j, kHalfWidth);
      const double x2 = GetPolarPower(xs, 2);
      // The sheet's equation multiplied out, x⁴ - 50x³ + 525x² + x²y² before scaling. The polar
      // form is linear, so each power can be converted on its own, and the mixed term is the
      // product of its x and y parts.
      const double z = GetPolarPower(xs, 4) - 2 * kCentre * GetPolarPower(xs, 3) +
                       (kCentre * kCentre - kRadius * kRadius) * x2 + x2 * GetPolarPower(ys, 2);
      poles.emplace_back(GetPolarPower(xs, 1), GetPolarPower(ys, 1), kBend * z);
    }
  }
  ZIMGeoFactory factory;
  ZIMSurface* sheet = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(4, {kLow, kHigh}),
                                                 ZIMKnotVector::Clamped(2, {-kHalfWidth, kHalfWidth}), poles);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
  // Wider than the sheet on all sides, so the sheet's border alone ends the line of tangency.
  plane->SetLimits({-300, -300, 300, 300});

  const auto intersection = CreateIntersection(&factory, plane, sheet);
  intersection->SetTangentSol(true);
  intersection->Run();
  double tangencyLength = 0, crossingLength = 0;
  while (intersection->NextCurve()) {
    const ZIMEdgeCurve& curve = *intersection->GetEdgeCurve();
    const int signature = GetSignFamily(intersection->GetSignatureOn(plane));
    ExpectOnBothSurfaces(curve, plane, sheet, signature);
    const ZIMMathPoint point = curve.EvalPoint(ZIMCrvParam(0.5, curve.GetLimits()));
    // A midpoint on the line has x = 0; one on the circle lies kRadius from (kCentre, 0).
    EXPECT_NEAR(signature == 0 ? point[0] : std::hypot(point[0] - kCentre, point[1]), signature == 0 ? 0 : kRadius,
                kResolution)
        << signature;
    (signature == 0 ? tangencyLength : crossingLength) += curve.GetLength(curve.GetStartLimit(), curve.GetEndLimit());
  }
  // The totals, 100 for the line across the sheet and about 62.83 for the circle, show that
  // nothing is missing or found twice, whatever the number of pieces.
  EXPECT_NEAR(tangencyLength, 2 * kHalfWidth, 2 * kResolution);
  EXPECT_NEAR(crossingLength, ZIM2PI * kRadius, 2 * kResolution);
}

// The range leaves out its upper bound, so the parameters are the indices of the cases. GoogleTest
// needs the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pairs, SurfaceIntersection, testing::Range(0, static_cast<int>(GetSurfacePairCases().size())),
                         [](const testing::TestParamInfo<int>& iInfo) {
                           return GetSurfacePairCases()[iInfo.param].name;
                         });

}  // namespace
