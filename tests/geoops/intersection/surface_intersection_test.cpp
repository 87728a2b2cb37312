// Whole intersections of every pair of surface kinds.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"
#include "support/polar_forms.h"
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

// A factory keeps the intersections of surfaces of revolution and of frozen planes: surfaces made again of the same
// definitions, as a fillet made again on the same body makes them, meet in the known branches again, and so do those of
// another placement met in between.
TEST_P(SurfaceIntersection, HasTheKnownBranchesForSurfacesMadeAgainInOneFactory) {
  std::mt19937 random(GetParam());
  ZIMGeoFactory factory;
  const ZIMMathAxis placed = DrawPlacement(random);
  for (const ZIMMathAxis& placement : {ZIMMathAxis(), placed, ZIMMathAxis(), placed}) {
    ZIMSurface* first = _Case.first.Create(factory, placement);
    ZIMSurface* second = _Case.second.Create(factory, placement);
    first->Freeze();
    second->Freeze();
    IntersectAndCheck(factory, first, second, _Case);
  }
}

/// The start, middle and end of each curve that the intersection hands out in these boxes.
std::vector<ZIMMathPoint> TraceCurves(ZIMGeoFactory& ioFactory, ZIMSurface* iFirst, const ZIMSurLimits& iFirstBox,
                                      ZIMSurface* iSecond) {
  const auto intersection = CreateIntersection(&ioFactory, iFirst, iSecond);
  intersection->HoldDomain(iFirstBox, iSecond->GetLimits());
  intersection->Run();
  std::vector<ZIMMathPoint> points;
  while (intersection->NextCurve()) {
    const ZIMEdgeCurve* curve = intersection->GetEdgeCurve();
    for (const double ratio : {0.0, 0.5, 1.0})
      points.push_back(curve->EvalPoint(ZIMCrvParam(ratio, curve->GetLimits())));
  }
  return points;
}

TEST(SurfaceIntersectionWithSharedPatches, FindsTheSameCurvesToTheLastBitAsEachSearchAlone) {
  // NURBS copies are searched, each in its whole box and, the first, in its lower half too; they are met both ways.
  for (const SurfacePairCase& pair : GetSurfacePairCases()) {
    SCOPED_TRACE(pair.name);
    ZIMGeoFactory factory;
    ZIMSurface *first = pair.first.Create(factory, {}, true), *second = pair.second.Create(factory, {}, true);
    const ZIMSurLimits whole = first->GetLimits();
    const ZIMSurLimits half(whole.GetLow(), ZIMSurParam(0.5, 1, whole));
    const std::array<std::vector<ZIMMathPoint>, 3> alone = {TraceCurves(factory, first, whole, second),
                                                            TraceCurves(factory, first, half, second),
                                                            TraceCurves(factory, second, second->GetLimits(), first)};
    // Under the scope the second search reads the second surface's tree from the first, the third both trees.
    const ZIMSharedPatchesScope shared;
    EXPECT_EQ(TraceCurves(factory, first, whole, second), alone[0]);
    EXPECT_EQ(TraceCurves(factory, first, half, second), alone[1]);
    EXPECT_EQ(TraceCurves(factory, second, second->GetLimits(), first), alone[2]);
  }
}

// A torus whose tube is wider than its ring, made round the whole tube, is its part beyond the axis, where the
// mirror of each meridian circle lies in the half plane. Tube of radius 5 round a ring of radius 2: the plane z = 1
// cuts that part in the circle of radius sqrt(24) - 2, and the sphere of radius 4 about its centre in the circles of
// radius 5/4 at z = ±sqrt(16 - 25/16).
TEST(SurfaceIntersectionOfATorus, MeetsTheMirroredMeridianWhenItCrossesItsAxis) {
  using enum SurfacePairCase::Form;
  constexpr ZIMMathVector kAxis{0, 0, 1};
  const SurfaceRecipe torus{SurfaceRecipe::kTorus, {}, kAxis, 2, 5};
  const SurfacePairCase cases[] = {
      {"plane", {SurfaceRecipe::kPlane, {0, 0, 1}, kAxis, 0, 0, 70}, torus, 1, kExact, ZIM2PI * (std::sqrt(24.0) - 2)},
      {"sphere", {SurfaceRecipe::kSphere, {}, kAxis, 4}, torus, 2, kExact, 5 * ZIMPI},
  };
  for (const SurfacePairCase& pair : cases) {
    SCOPED_TRACE(pair.name);
    ZIMGeoFactory factory;
    IntersectAndCheck(factory, pair.first.Create(factory), pair.second.Create(factory), pair);
    IntersectAndCheck(factory, pair.second.Create(factory), pair.first.Create(factory), pair);
  }
}

/// A loop of crossing beside a curve of tangency: the plane z = 0 and the sheet z = k x² ((x − a)² + (y − b)² − r²),
/// over x in [-150, 50] and y in [-50, 50], touch along the line x = 0 and cross along the circle of radius r round
/// (a, b). The sheet leaves the plane over x < -50; over the rest it bends so little that one fine patch, centred on
/// the line, holds the circle too. The rows change the bend and the circle's place and size; two circles touch the
/// sheet's sides y = 50 and x = 50, and one comes within 1 of the latter; on the close ones, the circle's side nearest
/// the line crosses at less than a hundredth of a degree, within the tangency gap of parallel, and between the circle
/// and the line the gap has a ridge lower than the tangency gap.
struct LoopBesideTangency {
  const char* name;
  double bend, centreX, centreY, radius;
};

void PrintTo(const LoopBesideTangency& iLoop, std::ostream* oStream) {
  *oStream << iLoop.name << ": k " << iLoop.bend << ", centre (" << iLoop.centreX << ", " << iLoop.centreY
           << "), radius " << iLoop.radius;
}

class SurfaceIntersectionBesideTangency : public testing::TestWithParam<LoopBesideTangency> {};

TEST_P(SurfaceIntersectionBesideTangency, FindsTheLoopBesideTheCurveOfTangency) {
  constexpr double kLow = -150, kHigh = 50, kHalfWidth = 50;
  const LoopBesideTangency& loop = GetParam();
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= 4; ++i) {
    std::vector<double> xs(4, kLow);
    std::fill_n(xs.begin(), i, kHigh);
    for (int j = 0; j <= 2; ++j) {
      std::vector<double> ys(2, -kHalfWidth);
      std::fill_n(ys.begin(), j, kHalfWidth);
      const double x2 = GetPolarPower(xs, 2);
      const double constant = loop.centreX * loop.centreX + loop.centreY * loop.centreY - loop.radius * loop.radius;
      const double z = GetPolarPower(xs, 4) - 2 * loop.centreX * GetPolarPower(xs, 3) + constant * x2 +
                       x2 * (GetPolarPower(ys, 2) - 2 * loop.centreY * GetPolarPower(ys, 1));
      poles.emplace_back(GetPolarPower(xs, 1), GetPolarPower(ys, 1), loop.bend * z);
    }
  }
  ZIMGeoFactory factory;
  ZIMSurface* sheet = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(4, {kLow, kHigh}),
                                                 ZIMKnotVector::Clamped(2, {-kHalfWidth, kHalfWidth}), poles);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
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
    EXPECT_NEAR(signature == 0 ? point[0] : std::hypot(point[0] - loop.centreX, point[1] - loop.centreY),
                signature == 0 ? 0 : loop.radius, kResolution)
        << signature;
    (signature == 0 ? tangencyLength : crossingLength) += curve.GetLength(curve.GetStartLimit(), curve.GetEndLimit());
  }
  EXPECT_NEAR(tangencyLength, 2 * kHalfWidth, 2 * kResolution);
  EXPECT_NEAR(crossingLength, ZIM2PI * loop.radius, 2 * kResolution);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SurfaceIntersectionBesideTangency,
    testing::Values(LoopBesideTangency{"Bent", 7e-8, 25, 0, 10}, LoopBesideTangency{"LessBent", 5e-8, 25, 0, 10},
                    LoopBesideTangency{"Flat", 2e-8, 35, 0, 5}, LoopBesideTangency{"Farther", 6e-8, 30, 0, 10},
                    LoopBesideTangency{"Nearer", 5e-8, 20, 0, 5}, LoopBesideTangency{"Small", 6e-8, 25, 0, 2},
                    LoopBesideTangency{"Aside", 5e-8, 25, 20, 10}, LoopBesideTangency{"OnTheSide", 6e-8, 25, 40, 10},
                    LoopBesideTangency{"OnTheEnd", 6e-8, 40, 0, 10}, LoopBesideTangency{"NearTheEnd", 6e-8, 39, 0, 10},
                    LoopBesideTangency{"Steep", 1e-6, 15, 0, 10}, LoopBesideTangency{"SteepAside", 3e-7, 25, 20, 10},
                    LoopBesideTangency{"Close", 1e-7, 12, 0, 5}, LoopBesideTangency{"CloseAside", 1e-7, 12, 3, 5},
                    LoopBesideTangency{"CloseFarAside", 1e-7, 12, 25, 5},
                    LoopBesideTangency{"CloseMidway", 1e-7, 12, 12.5, 5},
                    LoopBesideTangency{"SteepClose", 3e-7, 12, 3, 10},
                    LoopBesideTangency{"SteepCloseMidway", 3e-7, 12, 12.5, 10},
                    LoopBesideTangency{"SteepCloseOnTheSide", 3e-7, 12, 40, 10}),
    [](const testing::TestParamInfo<LoopBesideTangency>& iInfo) { return iInfo.param.name; });

/// A line of crossing beside a curve of tangency: the plane z = 0 and the sheet z = k x² (x − e), a cubic in x over
/// [low, high] and straight in y over [-w, w], touch along x = 0 and cross along x = e, within one fine patch; in
/// either order. The last row's sheet is one patch whose picture at its middle shows no crossing at all.
struct LineBesideTangency {
  double bend, crossing;
  double low = -0.5, high = 1.5, halfWidth = 5;
};

void PrintTo(const LineBesideTangency& iLine, std::ostream* oStream) {
  *oStream << "k " << iLine.bend << ", e " << iLine.crossing << ", x in [" << iLine.low << ", " << iLine.high << "], w "
           << iLine.halfWidth;
}

class SurfaceIntersectionBesideTangencyLine : public testing::TestWithParam<LineBesideTangency> {};

TEST_P(SurfaceIntersectionBesideTangencyLine, FindsTheCrossingBesideTheCurveOfTangency) {
  const LineBesideTangency& line = GetParam();
  const double bend = line.bend, crossing = line.crossing, halfWidth = line.halfWidth;
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= 3; ++i) {
    std::vector<double> xs(3, line.low);
    std::fill_n(xs.begin(), i, line.high);
    for (const double y : {-halfWidth, halfWidth}) {
      poles.emplace_back(GetPolarPower(xs, 1), y, bend * (GetPolarPower(xs, 3) - crossing * GetPolarPower(xs, 2)));
    }
  }
  ZIMGeoFactory factory;
  ZIMSurface* sheet = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(3, {line.low, line.high}),
                                                 ZIMKnotVector::Clamped(1, {-halfWidth, halfWidth}), poles);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
  const double reach = 2 * std::max({-line.low, line.high, halfWidth});
  plane->SetLimits({-reach, -reach, reach, reach});

  for (const bool isSheetFirst : {false, true}) {
    SCOPED_TRACE(isSheetFirst ? "sheet first" : "plane first");
    ZIMSurface *first = isSheetFirst ? sheet : plane, *second = isSheetFirst ? plane : sheet;
    const auto intersection = CreateIntersection(&factory, first, second);
    intersection->SetTangentSol(true);
    intersection->Run();
    double tangencyLength = 0, crossingLength = 0;
    while (intersection->NextCurve()) {
      const ZIMEdgeCurve& curve = *intersection->GetEdgeCurve();
      const int signature = GetSignFamily(intersection->GetSignatureOn(first));
      ExpectOnBothSurfaces(curve, first, second, signature);
      EXPECT_NEAR(curve.EvalPoint(ZIMCrvParam(0.5, curve.GetLimits()))[0], signature == 0 ? 0 : crossing, kResolution)
          << signature;
      (signature == 0 ? tangencyLength : crossingLength) += curve.GetLength(curve.GetStartLimit(), curve.GetEndLimit());
    }
    EXPECT_NEAR(tangencyLength, 2 * halfWidth, 2 * kResolution);
    EXPECT_NEAR(crossingLength, 2 * halfWidth, 2 * kResolution);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, SurfaceIntersectionBesideTangencyLine,
                         testing::Values(LineBesideTangency{0.06, 1.0}, LineBesideTangency{0.02, 0.6},
                                         LineBesideTangency{0.06, 0.6}, LineBesideTangency{0.2, 0.3},
                                         LineBesideTangency{0.2, -0.3}, LineBesideTangency{0.4, 0.2},
                                         LineBesideTangency{0.05, 0.5}, LineBesideTangency{0.1, -0.4},
                                         LineBesideTangency{4.166e-6, 24.47, -78.95, 33.08, 50}));

INSTANTIATE_TEST_SUITE_P(Pairs, SurfaceIntersection, testing::Range(0, static_cast<int>(GetSurfacePairCases().size())),
                         [](const testing::TestParamInfo<int>& iInfo) {
                           return GetSurfacePairCases()[iInfo.param].name;
                         });

}  // namespace
