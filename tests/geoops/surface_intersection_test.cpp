// Whole intersections of every pair of surface kinds.

#include <gtest/gtest.h>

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

constexpr double kResolution = 1e-3;
constexpr int kNbSamples = 60;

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
  std::vector<std::size_t> branches(iCurves.size());
  std::iota(branches.begin(), branches.end(), 0);
  int count = static_cast<int>(iCurves.size());
  for (const ZIMMathPoint& end : ends) {
    std::vector<std::size_t> meeting;
    for (std::size_t k = 0; k < ends.size(); ++k) {
      if (ends[k].DistanceTo(end) <= 2 * kResolution) meeting.push_back(branches[k / 2]);
    }
    if (meeting.size() != 2 || meeting[0] == meeting[1]) continue;
    std::ranges::replace(branches, meeting[1], meeting[0]);
    --count;
  }
  return count;
}

void ExpectOnBothSurfaces(const ZIMEdgeCurve& iCurve, const ZIMSurface* iFirst, const ZIMSurface* iSecond,
                          int iSignature) {
  const ZIMPCurve *first = iCurve.GetPCurve(iFirst), *second = iCurve.GetPCurve(iSecond);
  ASSERT_TRUE(first && second && iCurve.IsATypeOf(kIntCurveType));
  EXPECT_EQ(iCurve.GetRefCurve(), first);
  for (int k = 0; k <= kNbSamples; ++k) {
    const ZIMCrvParam param(1.0 * k / kNbSamples, iCurve.GetLimits());
    const ZIMSurParam onFirst = first->EvalSurParam(param), onSecond = second->EvalSurParam(param);
    ASSERT_LE(iFirst->EvalPoint(onFirst).DistanceTo(iSecond->EvalPoint(onSecond)), 0.01 * kResolution) << k;
    ASSERT_TRUE(iFirst->GetLimits().IsContaining(onFirst, kResolution) &&
                iSecond->GetLimits().IsContaining(onSecond, kResolution))
        << k;
    if (k == 0 || k == kNbSamples) continue;
    const ZIMMathVector along = Cross(*iFirst->EvalNormal(onFirst), *iSecond->EvalNormal(onSecond));
    if (iSignature == 0) {
      ASSERT_LE(along.Norm(), 1e-4) << k;
    } else {
      ASSERT_GT(iSignature * Dot(along, iCurve.EvalAt(param.GetValue(), 1).first), 0) << k;
    }
  }
}

std::vector<ZIMEdgeCurve*> IntersectAndCheck(ZIMGeoFactory& ioFactory, ZIMSurface* iFirst, ZIMSurface* iSecond,
                                             const SurfacePairCase& iCase) {
  const bool isTangent = iCase.form == SurfacePairCase::kTangent || iCase.form == SurfacePairCase::kExactTangent;
  const int nbObjects = ioFactory.GetNbObjects();
  const auto intersection = CreateIntersection(&ioFactory, iFirst, iSecond);
  if (isTangent) {
    intersection->Run();
    EXPECT_EQ(intersection->GetNumberOfCurves(), 0) << "curves of tangency come only on request";
  }
  intersection->SetTangentSol(true);
  intersection->Run();
  EXPECT_EQ(ioFactory.GetNbObjects(), nbObjects);

  std::vector<ZIMEdgeCurve*> curves;
  while (intersection->NextCurve()) {
    curves.push_back(intersection->GetEdgeCurve());
    const int signature = GetSignFamily(intersection->GetSignatureOn(iFirst));
    EXPECT_EQ(signature == 0, isTangent);
    EXPECT_EQ(GetSignFamily(intersection->GetSignatureOn(iSecond)), -signature);
    EXPECT_EQ(intersection->GetUnstableWarning(), isTangent);
    ExpectOnBothSurfaces(*curves.back(), iFirst, iSecond, signature);
  }
  EXPECT_EQ(CountBranches(curves), iCase.nbBranches);
  if (iCase.length > 0) {
    EXPECT_NEAR(GetTotalLength(curves), iCase.length, 2 * kResolution);
  }
  return curves;
}

class SurfaceIntersection : public testing::TestWithParam<int> {
 protected:
  const SurfacePairCase& _Case = GetSurfacePairCases()[GetParam()];
};

TEST_P(SurfaceIntersection, HasTheKnownBranchesInAnyPlacementAndAsNurbs) {
  std::mt19937 random(GetParam());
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
    EXPECT_NEAR(GetTotalLength(copies), GetTotalLength(curves), 2 * kResolution);
    for (const ZIMEdgeCurve* copy : copies) {
      const ZIMMathPoint point = copy->EvalPoint(ZIMCrvParam(0.37, copy->GetLimits()));
      double distance = ZIMMathInfinite;
      for (const ZIMEdgeCurve* curve : curves) {
        distance =
            std::min(distance, curve->EvalPoint(curve->FindNearestParam(point, curve->GetLimits())).DistanceTo(point));
      }
      EXPECT_LE(distance, 0.1 * kResolution);
    }
  }
}

/// The plane z = 0 and the sheet z = k x²(x − ε), a cubic in x over [-0.5, 1.5] and straight in y over [-5, 5]: they
/// touch along x = 0 and cross at a slope of k ε² along x = ε, so close that fine patches hold both lines.
TEST(SurfaceIntersectionBesideTangency, FindsTheCrossingBesideTheCurveOfTangency) {
  constexpr double kBend = 0.06, kCrossing = 1, kLow = -0.5, kHigh = 1.5, kHalfWidth = 5;
  // The polar form of the cubic gives its Bezier poles over [kLow, kHigh].
  const auto polar = [&](double iA, double iB, double iC) {
    return ZIMMathPoint((iA + iB + iC) / 3, 0, kBend * (iA * iB * iC - kCrossing * (iA * iB + iA * iC + iB * iC) / 3));
  };
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= 3; ++i) {
    ZIMMathPoint pole = polar(i > 0 ? kHigh : kLow, i > 1 ? kHigh : kLow, i > 2 ? kHigh : kLow);
    for (const double y : {-kHalfWidth, kHalfWidth}) {
      pole[1] = y;
      poles.push_back(pole);
    }
  }
  ZIMGeoFactory factory;
  ZIMSurface* sheet = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(3, {kLow, kHigh}),
                                                 ZIMKnotVector::Clamped(1, {-kHalfWidth, kHalfWidth}), poles);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
  plane->SetLimits({-10, -10, 10, 10});

  const auto intersection = CreateIntersection(&factory, plane, sheet);
  intersection->SetTangentSol(true);
  intersection->Run();
  double tangencyLength = 0, crossingLength = 0;
  while (intersection->NextCurve()) {
    const ZIMEdgeCurve& curve = *intersection->GetEdgeCurve();
    const int signature = GetSignFamily(intersection->GetSignatureOn(plane));
    ExpectOnBothSurfaces(curve, plane, sheet, signature);
    const double x = curve.EvalPoint(ZIMCrvParam(0.5, curve.GetLimits()))[0];
    EXPECT_NEAR(x, signature == 0 ? 0 : kCrossing, 10 * kResolution) << signature;
    (signature == 0 ? tangencyLength : crossingLength) += curve.GetLength(curve.GetStartLimit(), curve.GetEndLimit());
  }
  EXPECT_NEAR(tangencyLength, 2 * kHalfWidth, 2 * kResolution);
  EXPECT_NEAR(crossingLength, 2 * kHalfWidth, 2 * kResolution);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SurfaceIntersection, testing::Range(0, static_cast<int>(GetSurfacePairCases().size())),
                         [](const testing::TestParamInfo<int>& iInfo) {
                           return GetSurfacePairCases()[iInfo.param].name;
                         });

}  // namespace
