// Curves and surfaces extended in place.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/extrapolation/ZIMExtrapolAndReconvergeSharpCrvSur.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "geoops/extrapolation/ZIMExtrapolEdgeCrv.h"
#include "geoops/extrapolation/surface_limits.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "math/ZIMMathAxis.h"
#include "support/surface_pairs.h"

namespace {

constexpr double kResolution = 1e-3;

class Extrapolation : public testing::Test {
 protected:
  /// The marched curve along which a sixth of an upright cylinder of radius 8 meets the top of a lying one of
  /// radius 20. With the two surfaces exchanged it runs the other way.
  ZIMEdgeCurve* CreateSaddleArc(bool iIsExchanged) {
    const auto intersection =
        iIsExchanged ? CreateIntersection(&factory, trunk, branch) : CreateIntersection(&factory, branch, trunk);
    intersection->Run();
    EXPECT_TRUE(intersection->NextCurve());
    return intersection->GetEdgeCurve();
  }

  /// That curve alone, merged with its reversed twin, or known only by its two p-curves.
  std::vector<ZIMEdgeCurve*> CreateSaddleArcs() {
    const std::vector<ZIMPCurve*> pcurves = CreateSaddleArc(false)->GetPCurves();
    return {CreateSaddleArc(false), factory.CreateMergedCurve(CreateSaddleArc(false), CreateSaddleArc(true)),
            factory.CreateSimCurveWithOneParameter({pcurves[0], pcurves[1]})};
  }

  /// A flat spline on [0, 10] x [0, 20].
  ZIMSurface* CreatePatch() {
    return factory.CreateNurbsSurface(ZIMKnotVector(1, {0, 10}, {2, 2}), ZIMKnotVector(1, {0, 20}, {2, 2}),
                                      {{0, 0, 0}, {0, 20, 0}, {10, 0, 0}, {10, 20, 0}});
  }

  ZIMGeoFactory factory;
  ZIMPlane* floor = factory.CreatePlane({}, {1, 0, 0}, {0, 1, 0});
  ZIMSurface* branch = factory.CreateCylinder({}, 8, 5, 40, 1, 2);
  ZIMSurface* trunk =
      SurfaceRecipe{.kind = SurfaceRecipe::kCylinder, .axis = {1, 0, 0}, .radius = 20, .start = {0, 0, -1}}.Create(
          factory);
};

TEST_F(Extrapolation, AnIntersectionGoesOnAlongBothSurfacesAndKeepsItsPoints) {
  for (const bool isHighEnd : {false, true}) {
    for (ZIMEdgeCurve* arc : CreateSaddleArcs()) {
      SCOPED_TRACE(arc->GetTag());
      const ZIMCrvLimits before = arc->GetLimits();
      const ZIMMathPoint inside = arc->EvalPoint(ZIMCrvParam(0.9, before));
      const ZIMCrvParam from = isHighEnd ? before.GetHigh() : before.GetLow();
      arc->Freeze();
      ZIMCreateExtrapolation(&factory, arc, from, 6, isHighEnd, nullptr)->Run();
      EXPECT_GE(arc->GetLength(from, isHighEnd ? arc->GetEndLimit() : arc->GetStartLimit()), 6);
      EXPECT_EQ(isHighEnd ? arc->GetStartLimit() : arc->GetEndLimit(), isHighEnd ? before.GetLow() : before.GetHigh());
      EXPECT_NEAR(arc->EvalPoint(ZIMCrvParam(0.9, before)).DistanceTo(inside), 0, 1e-12);
      EXPECT_LT(arc->GetGap(), kResolution / 10);
    }
  }
}

TEST_F(Extrapolation, ACurveStopsShortOfAFullTurn) {
  ZIMEdgeCurve* arc = factory.CreateSimCurve(factory.CreateCircle(10, {}, 0, 1));
  ZIMExtrapolCurve(&factory, arc, arc->GetStartLimit(), 5, -1, nullptr).Run();
  EXPECT_NEAR(arc->GetLength(arc->GetStartLimit(), arc->GetEndLimit()), 15, 1e-9);
  EXPECT_THROW(ZIMCreateExtrapolation(&factory, arc, arc->GetEndLimit(), 50, true, nullptr)->Run(), ZIMError);
  EXPECT_LE(arc->GetLength(arc->GetStartLimit(), arc->GetEndLimit()), 20 * ZIMPI + 1e-9);
  EXPECT_THROW(ZIMExtrapolCurve(&factory, arc, arc->GetEndLimit(), 5, 1, nullptr).Run(), ZIMError);
  EXPECT_THROW(ZIMExtrapolCurve(&factory, arc, arc->GetEndLimit(), NAN, 1, nullptr).Run(), ZIMError);
}

TEST_F(Extrapolation, AnEdgeCurveIsFollowedToTheBoxOrTheTarget) {
  using enum ZIMExtrapolDiag;
  struct Row {
    bool isArc;
    short direction;
    std::optional<ZIMSurParam> target;
    double halfSide;
    ZIMExtrapolDiag diagnostic;
    std::optional<ZIMSurParam> end;
  };
  for (const Row& row : {Row{false, 1, {}, 30, kDone, {{30, 0}}}, Row{false, -1, {}, 30, kDone, {{-30, 0}}},
                         Row{false, 1, {{17, 0}}, 30, kDone, {{17, 0}}},
                         Row{false, 1, {{17, 1}}, 30, kFailed, {{30, 0}}}, Row{true, 1, {}, 8, kDone, {{6, 8}}},
                         Row{true, -1, {{6, -8}}, 30, kDone, {{6, -8}}}, Row{true, 1, {}, 30, kPartial, {}}}) {
    // The p-curve runs against the edge curve.
    ZIMCurve* leader = row.isArc ? static_cast<ZIMCurve*>(factory.CreateCircle(10, {}, 0.7, 0.8))
                                 : factory.CreateLine({0, 0, 0}, ZIMMathPoint(5, 0, 0));
    ZIMPCurve* pcurve =
        row.isArc
            ? static_cast<ZIMPCurve*>(factory.CreatePCircle(10, {0, 0}, -0.8, -0.7, floor, ZIMCrvLimits(0, 1), -1))
            : factory.CreatePLine({5, 0}, {0, 0}, floor);
    ZIMEdgeCurve* curve = factory.CreateSimCurve({leader, pcurve});
    const auto* from = factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(0.5, curve->GetLimits()));
    const ZIMSurLimits box(-row.halfSide, -row.halfSide, row.halfSide, row.halfSide);
    const auto extrapolation =
        row.target
            ? CreateExtrapolation(&factory, curve, pcurve, from, row.direction, floor, *row.target, {}, box, nullptr)
            : CreateExtrapolation(&factory, curve, pcurve, from, row.direction, floor, box, nullptr);
    SCOPED_TRACE(curve->GetTag());
    EXPECT_EQ(extrapolation->GetSolutionDiagnostic(), row.diagnostic);
    EXPECT_TRUE(pcurve->GetLimits().IsContaining(extrapolation->GetCrvParam(), 1e-9));
    EXPECT_LT(curve->GetGap(), kResolution);
    if (!row.end) continue;
    EXPECT_NEAR(pcurve->EvalSurParam(extrapolation->GetCrvParam()).DistanceTo(*row.end), 0, kResolution);
  }
}

TEST_F(Extrapolation, AnIntersectionIsMarchedToTheBox) {
  for (const short direction : {1, -1}) {
    for (ZIMEdgeCurve* arc : CreateSaddleArcs()) {
      SCOPED_TRACE(arc->GetTag());
      ZIMPCurve* pcurve = arc->GetPCurve(branch);
      const auto* from = factory.CreatePointOnEdgeCurve(arc, ZIMCrvParam(0.5, arc->GetLimits()));
      const auto extrapolation =
          CreateExtrapolation(&factory, arc, pcurve, from, direction, branch, {0, 5, 24, 40}, nullptr);
      EXPECT_EQ(extrapolation->GetSolutionDiagnostic(), ZIMExtrapolDiag::kDone);
      EXPECT_NEAR(std::abs(pcurve->EvalSurParam(extrapolation->GetCrvParam()).GetParamU() - 12), 12, kResolution);
      EXPECT_LT(arc->GetGap(), kResolution / 10);
    }
  }
}

TEST_F(Extrapolation, LimitsGrowByTheirRatiosWithinTheOuterOnesOrWithTheSurface) {
  const ZIMSurLimits limits(0, 0, 10, 20), outer(-2, -100, 100, 100);
  ZIMSurLimits result;
  ASSERT_TRUE(ZIMExtandSurLimits(nullptr, limits, outer, 0.5, result));
  EXPECT_EQ(result, ZIMSurLimits(-2, -10, 15, 30));
  ASSERT_TRUE(ZIMExtandSurLimits(nullptr, limits, outer, 0.5, result, nullptr, kHighU | kLowV, false, {}, 2));
  EXPECT_EQ(result, ZIMSurLimits(0, -10, 30, 20));
  EXPECT_FALSE(ZIMExtandSurLimits(nullptr, limits, {50, 50, 60, 60}, 0.5, result));
  EXPECT_FALSE(ZIMExtandSurLimits(nullptr, limits, outer, 0.5, result, nullptr, kExtendAllSides, false, NAN));

  ZIMSurface* patch = CreatePatch();
  patch->Freeze();
  ASSERT_TRUE(ZIMExtandSurLimits(nullptr, limits, limits, 0.5, result, patch, kExtendAllSides, true));
  EXPECT_EQ(result, ZIMSurLimits(-5, -10, 15, 30));
  EXPECT_EQ(patch->GetLimits(), result);

  // A cylinder has only one turn to give.
  ASSERT_TRUE(ZIMExtandSurLimits(nullptr, limits, limits, 4, result, factory.CreateCylinder({}, 10, 0, 20, 0, 1),
                                 kExtendAllSides, true));
  EXPECT_NEAR(result.GetSizeU(), 20 * ZIMPI, 1e-9);
}

TEST_F(Extrapolation, EstimatesAreExactOnAFlatSurface) {
  const ZIMSurface* patch = CreatePatch();
  ZIMSurLimits covering;
  ASSERT_TRUE(GetExtrapolSurfaceHeuristicLimits(patch, patch->GetLimits(), {5, 5}, ZIMMathBox({-3, 4, 1}, {6, 25, 2}),
                                                covering));
  EXPECT_NEAR(covering.GetLow().DistanceTo({-3, 0}) + covering.GetHigh().DistanceTo({10, 25}), 0, 1e-9);

  const ZIMEdgeCurve* edge = factory.CreateSimCurve(factory.CreateLine({35, 5, 0}, ZIMMathPoint(10, 5, 0)));
  ZIMSurParam target;
  double ratio = 0.1;
  ASSERT_TRUE(
      GetExtrapolSurfaceHeuristicRatio(patch, patch->GetLimits(), edge, edge->GetLimits(), {10, 5}, target, ratio));
  EXPECT_NEAR(target.DistanceTo({35, 5}), 0, 1e-9);
  EXPECT_NEAR(ratio, 2.5, 1e-9);
}

TEST_F(Extrapolation, ALinePiercesASurfaceExtendedByNoMoreThanTheLength) {
  for (const auto& [x, isFound, isExtended] :
       {std::tuple(8.0, true, false), {10.5, true, true}, {12.0, false, false}}) {
    ZIMSurface* patch = CreatePatch();
    const ZIMMathLine line({x, 4, 3}, ZIMMathDirection(0, 0, 1));
    const auto piercing = ZIMCreateExtrapolAndReconvergeSharpCrvSur(&factory, nullptr, patch, {9, 5}, line, 1);
    piercing->Run();
    ZIMSurParam param(x, 4);
    EXPECT_EQ(piercing->GetReconvergedSurParam(param), isFound);
    EXPECT_NEAR(param.DistanceTo({x, 4}), 0, 1e-9);
    EXPECT_EQ(piercing->SurfaceHasBeenExtrapolated(), isExtended);
    EXPECT_EQ(patch->GetLimits().IsContaining(param), isFound);
  }
}

TEST(SurfaceLimits, WidenToHoldAParameterButNotAcrossASeam) {
  ZIMGeoFactory factory;
  ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), 1, -10, 10, 0, 2 * std::numbers::pi);
  ASSERT_TRUE(cylinder->IsClosedInU());
  const double low = cylinder->GetLimits().GetLowU();
  const ZIMSurLimits admissible = cylinder->GetLimits();
  const ZIMSurLimits reference(low + 1, 0, low + 2, 1);
  const struct {
    ZIMSurParam param;
    bool widened;
    int crossed;
    ZIMSurLimits result;
  } cases[] = {{{low + 3, 5}, true, 0, {low + 1, 0, low + 3, 5}},
               {{low, 0.5}, false, 1, reference},
               {{low + 1.5, 0.5}, false, 0, reference}};
  for (const auto& [param, widened, crossed, result] : cases) {
    ZIMSurLimits limits = reference;
    int isCrossed = -1;
    EXPECT_EQ(ExtendSurLimitsToParam(&param, &isCrossed, &reference, &admissible, cylinder, &limits), widened);
    EXPECT_EQ(isCrossed, crossed);
    EXPECT_EQ(limits, result);
  }
}

}  // namespace
