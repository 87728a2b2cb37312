// Lengths, curvatures, and the measures and repairs of gapped edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMTorus.h"
#include "geoops/analysis/ZIMCheckCurve.h"
#include "geoops/analysis/ZIMConnectChecker.h"
#include "geoops/analysis/ZIMCouplingEdgeCrvSur.h"
#include "geoops/analysis/ZIMCurveClosure.h"
#include "geoops/analysis/ZIMEdgeCurveComputation.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "geoops/analysis/ZIMReportCrvSur.h"
#include "geoops/analysis/compare_curvatures.h"
#include "support/surface_pairs.h"

namespace {

// Far above the 1e-9 tolerances of the checks, so a measured gap cannot be mistaken for rounding.
constexpr double kGap = 0.01;

// Builds an edge from two p-curves on planes that meet at a right angle, with a chosen offset
// between the tracks. MakeEdge sets the pointers that the tests hand to the analyses, and calling
// it again replaces them, so points taken earlier still belong to the previous edge.
class Analysis : public testing::Test {
 protected:
  ZIMPlane* Plane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iU, const ZIMMathVector& iV) {
    return factory.CreatePlane(iOrigin, iOrigin + iU, iOrigin + iV);
  }

  /// An edge along x from 0 to 10, between a top in y > 0 and a front in z < 0. The top is moved by iShift, and its
  /// p-curve runs against the edge for the sense -1.
  void MakeEdge(const ZIMMathVector& iShift, short iSense = 1) {
    const ZIMSurParam ends[]{{0, 0}, {10, 0}};
    onFront = factory.CreatePLine(ends[0], ends[1], Plane({}, {1, 0, 0}, {0, 0, 1}));
    // For the sense 1 the indices are 0 and 1, for -1 they are 1 and 0, which turns the p-curve
    // round. A sense of 0 would pick the same end twice.
    onTop =
        factory.CreatePLine(ends[iSense < 0], ends[iSense > 0], Plane(ZIMMathPoint() + iShift, {1, 0, 0}, {0, 1, 0}));
    edge = factory.CreateMergedCurve({{onFront, onFront->GetLimits(), 1}, {onTop, onTop->GetLimits(), iSense}});
    // PointAt reads the member edge, so the ends can be made only once the merged curve exists.
    start = PointAt(0);
    end = PointAt(1);
  }

  // The ratio runs over the limits of the edge, so on the edge of MakeEdge 0.4 stands for x = 4.
  ZIMPointOnEdgeCurve* PointAt(double iRatio) {
    return factory.CreatePointOnEdgeCurve(edge, ZIMCrvParam(iRatio, edge->GetLimits()));
  }

  // Must stay declared before floor, whose initialiser already calls the factory through Plane.
  ZIMGeoFactory factory;
  ZIMPlane* floor = Plane({}, {1, 0, 0}, {0, 1, 0});
  ZIMPCurve *onFront = nullptr, *onTop = nullptr;
  ZIMEdgeCurve* edge = nullptr;
  ZIMPointOnEdgeCurve *start = nullptr, *end = nullptr;
};

TEST_F(Analysis, LengthsAreSignedAndLeadBackToTheirParameters) {
  ZIMCylinder* cylinder = factory.CreateCylinder({}, 10, 0, 50, 0, ZIM2PI);
  // The lengths follow from the construction: the radius 4 over the angles 1 to 3 gives 8, and
  // (30, 40) on the cylinder gives 50. The limits 0 to 1 and the unequal weights 1 and 3 make the
  // parameter differ from the length travelled.
  const std::vector<std::pair<const ZIMCurve*, double>> rows{
      {factory.CreateLine({1, 2, 3}, ZIMMathPoint(4, 6, 3)), 5},
      {factory.CreatePLine({0, 0}, {3, 4}, floor, ZIMCrvLimits(0, 1)), 5},
      {factory.CreateCircle(4, {}, 1, 3), 8},
      {factory.CreatePCircle(4, {1, 1}, 1, 3, floor, ZIMCrvLimits(0, 1)), 8},
      {factory.CreateSimCurve(factory.CreatePLine({0, 0}, {30, 40}, cylinder)), 50},
      {factory.CreateNurbsCurve({}, {{0, 0, 0}, {10, 0, 0}}, {1, 3}), 10}};
  for (const auto& [curve, length] : rows) {
    SCOPED_TRACE(curve->GetTag());
    const ZIMMassProperties1D lengths(nullptr, curve);
    const ZIMCrvParam low = curve->GetStartLimit(), high = curve->GetEndLimit();
    // Going from the high end to the low one gives a negative length, whereas the rough length
    // below stays positive for the same order of ends.
    EXPECT_NEAR(lengths.GetLength(high, low), -length, 1e-7);
    EXPECT_NEAR(ZIMMassProperties1D::GetRoughLengthFromParams(curve, high, low), length, 0.01 * length);
    EXPECT_NEAR(lengths.GetLength(low, lengths.GetParamFromLength(low, 0.3 * length)), 0.3 * length, 1e-7);
    // Going back 0.3 of the length from the high end lands at 0.7 from the low one. The next check
    // goes 1% past the end, so the curve must be measured beyond its limits.
    EXPECT_NEAR(lengths.GetLength(low, lengths.GetParamFromLength(high, -0.3 * length)), 0.7 * length, 1e-7);
    EXPECT_NEAR(lengths.GetLength(low, lengths.GetParamFromLength(low, 1.01 * length)), 1.01 * length, 1e-6);
  }
}

TEST_F(Analysis, CurvaturesAreThoseOfTheShapeWhateverItsParameters) {
  const ZIMCurve* circle = factory.CreatePCircle(4, {1, 1}, 0, 3, floor, ZIMCrvLimits(0, 1));
  const ZIMLocalAnalysis1D local(circle, ZIMCrvParam(0.4));
  EXPECT_NEAR(local.GetCurvature(), 0.25, 1e-12);
  // A step of one radius along the main normal reaches the centre, which shows that the normal has
  // unit length and points inwards.
  EXPECT_NEAR((circle->EvalPoint(0.4) + 4 * local.GetMainNormal()).DistanceTo({1, 1, 0}), 0, 1e-12);
  EXPECT_EQ(ZIMLocalAnalysis1D(factory.CreateLine({}, ZIMMathPoint(1, 2, 3)), ZIMCrvParam(1)).GetMainNormal().Norm(),
            0);

  // The inner equator of a torus is a saddle.
  ZIMSurface* torus = factory.CreateTorus({}, 30, 10, 0, 1, 0, ZIM2PI);
  for (const ZIMSurface* surface : {torus, CopyAnalyticAsNurbs(torus)}) {
    const ZIMSurParam param(0, 0.5, surface->GetLimits());
    // The sign of a normal curvature depends on the side the normal points to. Multiplying by this
    // factor cancels that choice, so the torus and its NURBS copy can share the expected values.
    const double outwards = -surface->EvalNormal(param)->AsVector().GetX();
    const ZIMLocalAnalysis2D saddle(surface, param);
    const auto along = [&](const ZIMMathVector& way) {
      return saddle.GetCurvatureAlongDirection(saddle.ProjectVector(way));
    };
    EXPECT_NEAR(outwards * along({0, 0, 1}), -0.1, 1e-9);
    // The x part of the direction is along the normal and drops out in the projection, leaving the
    // equator of radius 30 - 10 = 20 and so 1 / 20. The tube of radius 10 bends the other way, by
    // 1 / 10.
    EXPECT_NEAR(outwards * along({5, 1, 0}), 0.05, 1e-9);
    // Halfway between the two principal directions the curvature is their mean: (-0.1 + 0.05) / 2
    // = -0.025.
    EXPECT_NEAR(outwards * along({0, 1, 1}), -0.025, 1e-9);
  }

  EXPECT_EQ(CompareCurvaturesWithDefaultTol(0.1, 0.10001, &factory), ZIMCurvatureOrder::kEqual);
  // The comparison is signed: by magnitude 0.2 would be the greater.
  EXPECT_EQ(CompareCurvaturesWithDefaultTol(-0.2, 0.1, &factory), ZIMCurvatureOrder::kSecondGreater);
}

TEST_F(Analysis, ClosureAndFaultsOfCurves) {
  const ZIMCurve* circle = factory.CreateCircle(5, {});
  // The first and last points coincide but the tangents there do not, so the curve is closed
  // without being smooth.
  const ZIMCurve* drop = factory.CreateInterpolation({{0, 0, 0}, {5, 2, 0}, {5, -2, 0}, {0, 0, 0}}, {});
  const std::vector<std::tuple<const ZIMCurve*, std::optional<ZIMCrvLimits>, bool, bool>> rows{
      {circle, {}, true, true}, {circle, ZIMCrvLimits(0, 1), false, false}, {drop, {}, true, false}};
  for (const auto& [curve, limits, isClosed, isSmooth] : rows) {
    ZIMCurveClosure closure(&factory, curve, limits);
    closure.Run();
    EXPECT_EQ(std::pair(closure.IsClosedG0(), closure.IsClosedG1()), std::pair(isClosed, isSmooth));
  }

  // The first two poles coincide, so the first derivative, 2 (P1 - P0) for this quadratic,
  // vanishes at the start. That is the one error expected below.
  const ZIMCurve* stalled =
      factory.CreateNurbsCurve(ZIMKnotVector(2, {0, 1}, {3, 3}), {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}});
  for (const ZIMCurve* curve : {drop, stalled}) {
    const auto check = ZIMCreateCheckCurve(&factory, nullptr, curve);
    check->Run();
    EXPECT_EQ(check->GetErrors().size(), curve == stalled ? 1u : 0u);
  }
}

TEST_F(Analysis, TheGapOfAnEdgeIsSplitInTheFrameOfEachFace) {
  struct Row {
    ZIMMathVector shift;
    double tangentOnFront, normalOnFront, tangentOnTop, normalOnTop, snapping;
  };
  // The front spans x and z, so a shift in z is tangent to it and normal to the top; a shift in y
  // is the reverse. The tangent gap is signed: moving the top to z = -0.01 lays its track over the
  // front face and gives -0.01, while the normal gap stays positive. A shift along x separates
  // matching points without opening either gap, and shows up as snapping.
  for (const Row& row : {Row{{0, 0, kGap}, kGap, 0, 0, kGap, 0}, Row{{0, 0, -kGap}, -kGap, 0, 0, kGap, 0},
                         Row{{0, kGap, 0}, 0, kGap, kGap, 0, 0}, Row{{kGap, 0, 0}, 0, 0, 0, 0, kGap}}) {
    for (const short sense : {1, -1}) {
      SCOPED_TRACE(testing::Message() << row.shift << sense);
      MakeEdge(row.shift, sense);
      const auto checker = ZIMCreateConnectChecker(&factory, nullptr, edge, onFront->GetSurface(), onTop->GetSurface(),
                                                   {}, {}, start, end, onFront, onTop, -1, sense, false);
      checker->SetOptimalSamplingMode();
      checker->Run();
      // The gap is constant along the edge, so its minimum serves as well as its maximum.
      EXPECT_NEAR(checker->GetMinTgtGap(onFront), row.tangentOnFront, 1e-9);
      EXPECT_NEAR(checker->GetMaxNoGap(onFront), row.normalOnFront, 1e-9);
      EXPECT_NEAR(checker->GetMaxTgtGap(onTop), row.tangentOnTop, 1e-9);
      EXPECT_NEAR(checker->GetMaxNoGap(onTop), row.normalOnTop, 1e-9);
      // The overall maximum keeps the sign, so the row with -0.01 on the front and 0 on the top
      // gives 0.
      EXPECT_NEAR(checker->GetMaxTgtGap(), std::max(row.tangentOnFront, row.tangentOnTop), 1e-9);
      // Starting from -1 makes the sum wrong if the call leaves either value unset.
      double atStart = -1, atEnd = -1;
      checker->GetSnapping(atStart, atEnd);
      EXPECT_NEAR(atStart + atEnd, 2 * row.snapping, 1e-9);
      // This gap is the whole distance between matching points, so it is the same for all four
      // shifts.
      EXPECT_NEAR(ZIMEdgeCurveQuality(&factory, edge, start, end, onFront, onTop).ComputeMaxGap(), kGap, 1e-9);
    }
  }
}

TEST_F(Analysis, TheAngleBetweenFacesRangesAlongAnEdge) {
  // A plane that leans by a sixth of a turn meets a cylinder at angles from a twelfth of a turn to a quarter.
  ZIMCurve* ellipse = factory.CreateEllipse(20, 10, ZIMMathPlane({}, {0.5, 0, std::sqrt(0.75)}, {0, 1, 0}), 0.3, 4);
  onFront = factory.CreatePImage(ellipse, factory.CreateCylinder({}, 10, -30, 30, 0, ZIM2PI), {0, 0});
  onTop = factory.CreatePImage(ellipse, Plane({}, {0.5, 0, std::sqrt(0.75)}, {0, 1, 0}), {0, 0});
  edge = factory.CreateIntCurve(onFront, onTop);
  double least = 0, most = 0;
  ZIMEdgeCurveQuality(&factory, edge, PointAt(0), PointAt(1), onFront, onTop).ComputeMinMaxAngle(least, most);
  EXPECT_NEAR(least, ZIMPI / 6, 1e-5);
  EXPECT_NEAR(most, ZIMPIBY2, 1e-3);
}

TEST_F(Analysis, ACrossingIsFoundAgainBeyondTheGap) {
  for (const short sense : {1, -1}) {
    MakeEdge({0, 0, kGap}, sense);
    // The slope holds the points with x = 4 + 2z. It meets the front track at x = 4 and the top
    // track, 0.01 higher, at x = 4.02.
    const ZIMSurface* slope = Plane({4, 0, 0}, {0, 1, 0}, {2, 0, 1});
    ZIMPointOnEdgeCurve* crossing = PointAt(0.4);
    const auto report =
        ZIMCreateReportCrvSur(&factory, nullptr, edge, start, end, onFront, onTop, slope, crossing, {0, 0}, kGap);
    report->Run();
    ASSERT_TRUE(report->IsIsolatedSolution());
    const ZIMMathPoint expected(4 + 2 * kGap, 0, kGap);
    EXPECT_NEAR(slope->EvalPoint(report->GetSurParam()).DistanceTo(expected), 0, 1e-9);
    // After the run the crossing has its place on the top track at x = 4.02, while its own point
    // stays at x = 4.
    EXPECT_NEAR(onTop->EvalPoint(crossing->GetParam(onTop)).DistanceTo(expected), 0, 1e-9);
    EXPECT_NEAR(crossing->GetMathPoint().GetX(), 4, 1e-9);

    // The floor contains the front track and is parallel to the top one, so no single crossing
    // stands out.
    const auto missed =
        ZIMCreateReportCrvSur(&factory, nullptr, edge, start, end, onFront, onTop, floor, PointAt(0.4), {4, 0}, kGap);
    missed->Run();
    EXPECT_FALSE(missed->IsIsolatedSolution());
  }
}

TEST_F(Analysis, TracksAreCoupledOnlyWhereTheEdgeStaysOnTheSurface) {
  for (const auto& [slope, isCoupled] : {std::pair(kGap / 2, true), {0.1, false}}) {
    MakeEdge({0, 0, kGap}, -1);
    // The surface has height slope * (6 - x). It meets the front track at x = 6, and with a slope
    // of 0.005 it reaches the top track's height of 0.01 at x = 4. With 0.1 it is already 0.2 high
    // there, far off both tracks.
    ZIMSurface* surface = Plane({6, 0, 0}, {1, 0, -slope}, {0, 1, 0});
    ZIMCouplingEdgeCrvSur coupling(&factory, nullptr, edge, start, end, onFront, onTop, surface);
    coupling.SetInputData(PointAt(0.6), onFront, {0, 0}, PointAt(0.4), onTop, {-2, 0});
    coupling.Run();
    ASSERT_EQ(coupling.GetCoupling(), isCoupled);
    ZIMPCurve* onSurface = nullptr;
    const ZIMEdgeCurve* merged = coupling.GetMergedCurve(onSurface);
    ASSERT_EQ(merged != nullptr, isCoupled);
    if (!merged) continue;
    // The coupled stretch runs between x = 4 and x = 6, hence the length 2.
    EXPECT_NEAR(merged->GetLength(merged->GetStartLimit(), merged->GetEndLimit()), 2, 1e-9);
    EXPECT_NEAR(onSurface->EvalPoint(coupling.GetCorrespondingPOEC(PointAt(0.45))->GetParam(onSurface)).GetX(), 4.5,
                1e-3);
  }
}

TEST_F(Analysis, NearlyConfusedCurvesMakeOneEdgeCurveWithItsTrueGap) {
  struct Row {
    ZIMCurve *first, *second;
    double length;
  };
  const auto line = [&](double from, double to, double y) {
    return factory.CreateLine({from, y, 0}, ZIMMathPoint(to, y, 0));
  };
  // The first pair runs in opposite directions and shares x from 4 to 10. The second is only five
  // gaps long. The arcs share the angles 1 to 2, which at radius 5 gives 5. The last pair lies 5
  // apart, and its length 0 stands for no edge curve at all.
  for (const Row& row : {Row{line(0, 10, 0), line(14, 4, kGap), 6}, Row{line(0, 0.05, 0), line(0, 0.05, kGap), 0.05},
                         Row{factory.CreateCircle(5, {}, 0, 2), factory.CreateCircle(5 + kGap, {}, 1, 3), 5},
                         Row{line(0, 10, 0), line(0, 10, 5), 0}}) {
    const auto computation = ZIMCreateEdgeCurveComputation(&factory, nullptr, row.first, row.second);
    computation->Run();
    const ZIMEdgeCurve* curve = computation->GetEdgeCurve();
    ASSERT_EQ(curve != nullptr, row.length > 0) << row.length;
    if (!curve) continue;
    EXPECT_NEAR(curve->GetLength(curve->GetStartLimit(), curve->GetEndLimit()), row.length, 1e-6);
    EXPECT_NEAR(curve->GetGap(), kGap, 1e-6);
  }
}

}  // namespace
