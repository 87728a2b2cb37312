/*
 * Checks edge curves, which tie several curves along one stretch of space, against positions
 * worked out by hand on lines and circles of radius 10. Leaves come from the fixture's factory,
 * are tied by sim or merged curves that may nest, and are then asked for equivalent parameters,
 * orientations and gaps. An edge curve takes its own parameter and sense from its first component,
 * so the expected numbers depend on which curve is given first. Several tests read a gap, change a
 * leaf, a surface or a nested curve, and read again, so that a stale value would show. Points,
 * macro points and cloning are then tested on the same kind of geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/constants.h"

namespace {

class EdgeCurves : public testing::Test {
 protected:
  ZIMPlane* Floor(double iZ = 0) { return factory.CreatePlane(ZIMMathPlane({0, 0, iZ}, {1, 0, 0}, {0, 1, 0})); }
  // The value on a segment is the length from its first point, whichever way it runs: Segment(10,
  // 0) has the value 7 at x = 3.
  ZIMLine* Segment(double iFromX, double iToX, double iY = 0) {
    return factory.CreateLine(ZIMMathPoint(iFromX, iY, 0), ZIMMathPoint(iToX, iY, 0));
  }
  /// Of radius 10 about the z axis; a sense of -1 turns clockwise.
  ZIMCircle* Arc(double iStart, double iEnd, double iSense = 1) {
    // Values are arc lengths, 10 times the angle, so Arc(0, 3) runs from 0 to 30. A sense of -1
    // flips the second axis: Arc(-ZIMPIBY2, 0, -1) goes from (0, 10) to (10, 0), like the rational
    // quarter below.
    return factory.CreateCircle(10, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, iSense, 0}), iStart, iEnd);
  }
  /// The first quarter of that circle, backwards, with a parameter that is not proportional to the angle.
  ZIMNurbsCurve* RationalQuarter() {
    // The middle weight is the cosine of 45 degrees, which makes the spline an exact quarter
    // circle; what gap it has to an arc comes from how the parameters are matched.
    return factory.CreateNurbsCurve(ZIMKnotVector::Clamped(2, {0, 16}), {{0, 10, 0}, {10, 10, 0}, {10, 0, 0}},
                                    {1, std::sqrt(0.5), 1});
  }
  /// From x = 0 to 10, rising at x = 10/3 to 4/9 of the height of its second pole.
  ZIMNurbsCurve* Bump(double iPoleHeight) {
    // The poles are evenly spaced in x, so the value equals x and the curve pairs with Segment(0,
    // 10) value for value. At t = 1/3 the second pole weighs 3 * 1/3 * (2/3)^2 = 4/9.
    return factory.CreateNurbsCurve(ZIMKnotVector::Clamped(3, {0, 10}),
                                    {{0, 0, 0}, {10.0 / 3, iPoleHeight, 0}, {20.0 / 3, 0, 0}, {10, 0, 0}});
  }

  ZIMGeoFactory factory;
};

// The first component of the top curve runs from (0, 10) to (10, 0), so the leaves starting at
// (10, 0) get -1. The merged curve is led by such a leaf and is itself reversed, which turns its
// own reversed members back to 1.
TEST_F(EdgeCurves, TransferThroughTwoLevelsWithReversedMembersRoundTrips) {
  ZIMCurve* arc = Arc(0, ZIMPIBY2);
  // The limits 100 to 130 replace the arc lengths 0 to 15.7, so the transfer has to scale and
  // shift as well as reverse.
  ZIMCurve* onFloor = factory.CreatePCircle(10, {0, 0}, 0, ZIMPIBY2, Floor(), ZIMCrvLimits(100, 130));
  ZIMCurve* rational = RationalQuarter();
  ZIMCurve* clockwise = Arc(-ZIMPIBY2, 0, -1);
  ZIMEdgeCurve* forwards = factory.CreateSimCurve({arc, onFloor});
  ZIMEdgeCurve* backwards = factory.CreateSimCurve({rational, clockwise});
  ZIMEdgeCurve* merged = factory.CreateMergedCurve(forwards, backwards);
  ZIMEdgeCurve* top = factory.CreateMergedCurve(Arc(-ZIMPIBY2, 0, -1), merged);
  ASSERT_TRUE(top && top->IsValid());
  EXPECT_LT(top->GetGap(), 1e-5);

  // The orientations are those relative to the top curve. The middle member stays empty because
  // the loops read only the curve and its orientation.
  const std::vector<ZIMComponent> curves{{top, {}, 1},  {merged, {}, -1},  {forwards, {}, -1}, {backwards, {}, 1},
                                         {arc, {}, -1}, {onFloor, {}, -1}, {rational, {}, 1},  {clockwise, {}, 1}};
  for (const ZIMComponent& from : curves) {
    EXPECT_EQ(top->GetOrientation(from.curve), from.orientation);
    for (const ZIMComponent& to : curves) {
      // The ratios -0.3 and 1.2 lie beyond the ends, where the maps must still invert each other;
      // points are compared only within the limits.
      for (const double ratio : {-0.3, 0.0, 0.137, 0.5, 0.81, 1.0, 1.2}) {
        const ZIMCrvParam param(ratio, from.curve->GetLimits());
        const ZIMCrvParam there = top->GetEquivalentParam(param, from.curve, to.curve);
        EXPECT_TRUE(there.RefersTo(to.curve));
        EXPECT_NEAR(top->GetEquivalentParam(there, to.curve, from.curve) - param, 0, 1e-11);
        if (ratio < 0 || ratio > 1) continue;
        EXPECT_LT(from.curve->EvalPoint(param).DistanceTo(to.curve->EvalPoint(there)), 1e-5);
      }
    }
  }

  // With true the iterator descends into nested edge curves and yields their leaves in component
  // order, not the nested curves themselves. Orientations are relative to the merged curve here,
  // so they are the opposite of those in the table above.
  ZIMEdgeCurveIterator leaves(merged, true);
  short orientation = 0;
  for (ZIMCurve* leaf : {arc, onFloor, rational, clockwise}) {
    EXPECT_EQ(leaves.Next(&orientation), leaf);
    EXPECT_EQ(orientation, merged->GetOrientation(leaf));
  }
  EXPECT_EQ(leaves.Next(), nullptr);
}

TEST_F(EdgeCurves, TransferLinksEdgeCurvesThatShareACurve) {
  // The only link between the two edge curves. At x = 3 the first has the value 3, the shared
  // segment 7 and the second, which starts at x = 15, the value 12.
  ZIMCurve* shared = Segment(10, 0);
  ZIMEdgeCurve* first = factory.CreateSimCurve({Segment(0, 10), shared});
  ZIMEdgeCurve* second = factory.CreateSimCurve({Segment(15, -5), shared});
  EXPECT_EQ(first->GetOrientation(second), -1);
  EXPECT_NEAR(first->GetEquivalentValue(3, first, second), 12, 1e-12);
  EXPECT_NEAR(first->GetEquivalentValue(12, second, first), 3, 1e-12);

  // Lying in the same place is not enough: without a shared curve the orientation is 0 and a
  // transfer throws.
  ZIMCurve* stranger = Segment(0, 10);
  EXPECT_EQ(first->GetOrientation(stranger), 0);
  EXPECT_THROW(first->GetEquivalentValue(3, first, stranger), ZIMError);
  // The added curve already contains the first one, so taking it in would close a loop of edge
  // curves.
  EXPECT_THROW(first->AddCurve(factory.CreateMergedCurve(first), 1), ZIMError);
}

// Curves that meet in a single point give no merged curve. Where two closed or overlapping arcs
// share two stretches the longer one wins: Arc(-0.5, 0.2) has a length of 5 before the closing
// point of the full circle and 2 after it, so the result ends at 10 * ZIM2PI.
TEST_F(EdgeCurves, MergeCoversTheLongestCommonStretch) {
  const struct {
    const char* name;
    ZIMCurve *first, *second;
    double low, high;   // on the first
    short orientation;  // 0 when there is no common stretch
  } cases[] = {
      {"overlap", Segment(0, 10), Segment(6, 20), 6, 10, 1},
      {"middle just beyond the end", Segment(0, 10), Segment(6, 14.1), 6, 10, 1},
      {"inside, reversed, with a gap", Segment(0, 10), Segment(7, 2, 0.01), 2, 7, -1},
      {"unbounded", factory.CreateLine({0, 0, 0}, ZIMMathDirection(1, 0, 0)), Segment(5, -3), -3, 5, -1},
      {"closed, reversed", Arc(0, ZIM2PI), Arc(0, ZIM2PI, -1), 0, 10 * ZIM2PI, -1},
      {"across the closing point", Arc(0, ZIM2PI), Arc(-0.5, 0.2), 10 * ZIM2PI - 5, 10 * ZIM2PI, 1},
      {"closed, with other seams", Arc(0, ZIM2PI), Arc(-1, ZIM2PI - 1), 0, 10 * ZIM2PI - 10, 1},
      {"part of a spline", Arc(1, 3), RationalQuarter(), 10, 10 * ZIMPIBY2, -1},
      {"two halves of a circle", Arc(0, ZIMPI), Arc(ZIMPI, ZIM2PI), 0, 0, 0},
      {"end to end", Segment(0, 10), Segment(10, 20), 0, 0, 0},
      {"nearly end to end", Segment(0, 10), Segment(10.05, 20), 0, 0, 0},
      {"crossing", Segment(0, 10), factory.CreateLine(ZIMMathPoint(0, -5, 0), ZIMMathPoint(10, 5, 0)), 0, 0, 0},
      {"apart", Segment(0, 10), Segment(0, 10, 1), 0, 0, 0},
      {"the same", Segment(0, 10), Segment(0, 10), 0, 10, 1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const ZIMEdgeCurve* merged = factory.CreateMergedCurve(row.first, row.second);
    ASSERT_EQ(merged != nullptr, row.orientation != 0);
    if (!merged) continue;
    // The part used of the second curve is carried back to the merged curve, whose values are
    // those of the first; this tests the map as well as the extent.
    const ZIMCrvLimits stretch = merged->GetEquivalentLimits(merged->GetLimitsOn(row.second), row.second, merged);
    EXPECT_NEAR(stretch.GetLowValue(), row.low, 1e-6);
    EXPECT_NEAR(stretch.GetHighValue(), row.high, 1e-6);
    // Components are counted from 1, so this is the second curve.
    EXPECT_EQ(merged->GetComponent(2).orientation, row.orientation);
    // Leaves room for the row whose second segment lies 0.01 to the side.
    EXPECT_LT(merged->GetGap(), 0.0101);
  }
}

TEST_F(EdgeCurves, LinesThatPartFromACommonStartAreTiedOnlyWhereTheyStayTogether) {
  ZIMCurve* parting = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(10, 1, 0));
  const ZIMEdgeCurve* merged = factory.CreateMergedCurve(Segment(0, 10), parting);
  ASSERT_NE(merged, nullptr);
  const ZIMCrvLimits stretch = merged->GetEquivalentLimits(merged->GetLimitsOn(parting), parting, merged);
  EXPECT_NEAR(stretch.GetLowValue(), 0, 1e-6);
  // The second line rises by 1 in 10, so at x = 0.1 the two are already about 0.01 apart.
  EXPECT_LT(stretch.GetHighValue(), 0.1);
}

TEST_F(EdgeCurves, GapToAParallelOfACylinderIsTheDifferenceOfRadii) {
  // A p-curve on a surface of revolution gives its points from the surface without its derivatives.
  for (const double radius : {10.5, 9.75}) {
    ZIMCylinder* cylinder = factory.CreateCylinder(ZIMMathAxis(ZIMMathPoint(0, 0, 0)), radius, -1, 1, -ZIMPI, ZIMPI);
    // The first surface parameter is a length around the cylinder, so a quarter turn takes radius
    // * ZIMPIBY2, 16.5 for a radius of 10.5 against 15.7 on the arc. The map must scale for points
    // at the same angle to be paired.
    ZIMPLine* parallel = factory.CreatePLine({0, 0}, {radius * ZIMPIBY2, 0}, cylinder);
    const ZIMEdgeCurve* curve = factory.CreateSimCurve({Arc(0, ZIMPIBY2), parallel});
    EXPECT_NEAR(curve->GetGap(), std::abs(radius - 10), 1e-9) << radius;
  }
}

TEST_F(EdgeCurves, GapIsTrueAndFollowsEveryChange) {
  ZIMEdgeCurve* inner = factory.CreateSimCurve(Segment(0, 10));
  ZIMEdgeCurve* outer = factory.CreateMergedCurve(inner);
  EXPECT_EQ(outer->GetGap(), 0);

  ZIMNurbsCurve* bump = Bump(0.09);
  inner->AddCurve(bump, 1);
  // The inner curve was changed, but the outer one is asked: the height is 4/9 of 0.09.
  EXPECT_NEAR(outer->GetGap(), 0.04, 1e-8);

  // Between two leaves that do not lead, and only where both are in use.
  outer->AddCurve(Segment(10, 5, -0.03), -1);
  // The added segment covers only x = 5 to 10, where the bump is falling, so the largest distance
  // is at x = 5: 0.03 + 0.03375.
  EXPECT_NEAR(outer->GetGap(), 0.03 + bump->EvalPoint(5.0).GetY(), 1e-8);
  outer->SetLimits(ZIMCrvLimits(0, 2));
  // The limits now leave out the added segment, and the bump is still rising up to x = 10/3, so
  // the gap is its height at the new end.
  EXPECT_NEAR(outer->GetGap(), bump->EvalPoint(2.0).GetY(), 1e-8);

  // The leaf is changed directly, not through either edge curve. Its start, which lay on the
  // segment, moves by 0.5.
  bump->Deform(bump->GetStartLimit(), {0, 0.5, 0}, bump->GetEndLimit());
  EXPECT_NEAR(outer->GetGap(), 0.5, 1e-8);
}

// A p-curve that runs past the end of its spline surface takes its points there from spans appended in place, which
// tell none of the edge curves over it: the gap kept by every one of them, led by a curve in space, must follow.
TEST_F(EdgeCurves, GapFollowsTheSpansAppendedUnderAPCurveThatDoesNotLead) {
  for (const bool isFrozen : {false, true}) {
    SCOPED_TRACE(isFrozen ? "frozen" : "modifiable");
    const ZIMKnotVector linear(1, {0, 1}, {2, 2});
    ZIMNurbsSurface* surface = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    ZIMCurve* line = factory.CreateLine(ZIMMathPoint(0.5, 0.5, 0), ZIMMathPoint(1.5, 0.5, 0));
    ZIMEdgeCurve* inner = factory.CreateSimCurve({line, factory.CreatePLine({0.5, 0.5}, {1.5, 0.5}, surface)});
    ZIMEdgeCurve* outer = factory.CreateMergedCurve(inner);
    if (isFrozen) outer->Freeze();
    // Reading both gaps before the append makes each curve work out its value; otherwise the check
    // afterwards could not reveal an old one.
    ASSERT_EQ(inner->GetGap(), 0);
    ASSERT_EQ(outer->GetGap(), 0);

    constexpr double kRise = 0.01;
    surface->Append(true,
                    {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, kRise}, {2, 1, kRise}}});
    // The p-curve ends at u = 1.5, half way up the new span.
    for (const ZIMEdgeCurve* curve : {inner, outer}) EXPECT_NEAR(curve->GetGap(), kRise / 2, 1e-12);
  }
}

// The first p-curve on a surface and whether another follows, for a surface that carries none, one, or two of the
// leaves, one of them reached through a nested edge curve.
TEST_F(EdgeCurves, FirstPCurveTellsWhetherAnotherLiesOnTheSameSurface) {
  ZIMPlane* bare = Floor(-1);
  ZIMPlane* once = Floor(1);
  ZIMPlane* twice = Floor();
  ZIMPLine* onOnce = factory.CreatePLine({0, 0}, {10, 0}, once);
  ZIMPLine* firstOnTwice = factory.CreatePLine({0, 0}, {10, 0}, twice);
  ZIMPLine* secondOnTwice = factory.CreatePLine({0, 0}, {10, 0}, twice);
  // A sim curve accepts the p-curve that lies 1 above the segment, a distance at which the merge
  // test expects no merged curve.
  ZIMEdgeCurve* inner = factory.CreateSimCurve({Segment(0, 10), firstOnTwice, onOnce});
  const ZIMEdgeCurve* outer = factory.CreateSimCurve({factory.CreateMergedCurve(inner), secondOnTwice});
  const struct {
    const ZIMSurface* surface;
    ZIMPCurve* first;
    bool hasAnother;
  } rows[] = {{bare, nullptr, false}, {once, onOnce, false}, {twice, firstOnTwice, true}};
  for (const auto& row : rows) {
    const auto [first, hasAnother] = outer->GetFirstPCurve(row.surface);
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(hasAnother, row.hasAnother);
  }
  // Passing the p-curve already found asks for the next one on that surface.
  EXPECT_EQ(outer->GetPCurve(twice, firstOnTwice), secondOnTwice);
}

TEST_F(EdgeCurves, GivenLimitsGoEndsToEnds) {
  ZIMCurve* arc = Arc(0, 3);
  ZIMCurve* rational = RationalQuarter();
  const ZIMCrvLimits onArc(0.02, 10 * ZIMPIBY2);
  const ZIMEdgeCurve* merged = factory.CreateMergedCurve(arc, onArc, rational, rational->GetLimits());
  EXPECT_EQ(merged->GetStartLimit().GetValue(), 0.02);
  // The given ends are paired as they stand: 0.02 on the arc goes with 16, the spline's end at
  // (10, 0), although those points are 0.02 apart. That distance is the gap expected below.
  EXPECT_NEAR(merged->GetEquivalentValue(0.02, arc, rational), 16, 1e-12);
  EXPECT_NEAR(merged->GetGap(), 0.02, 1e-6);
}

TEST_F(EdgeCurves, ExtensionCarriesComponentsAndMapsAndMovesNothing) {
  ZIMCurve* arc = Arc(0, ZIMPIBY2);
  ZIMCurve* rational = RationalQuarter();
  // Covers only the arc values 5 to 10, backwards, so it has to grow at both ends.
  ZIMCurve* partial = Arc(-1, -0.5, -1);
  ZIMCurve* chord = factory.CreateLine(arc->EvalPoint(3.0), arc->EvalPoint(3.2));
  ZIMEdgeCurve* inner = factory.CreateSimCurve({arc, rational, partial, chord});
  ZIMEdgeCurve* outer = factory.CreateMergedCurve(inner);
  const double before = outer->GetEquivalentValue(0.1, outer, rational);

  EXPECT_TRUE(outer->Extend(ZIMCrvLimits(-1, 17)));
  // Exact equality: extending must not disturb the map inside the old limits.
  EXPECT_EQ(outer->GetEquivalentValue(0.1, outer, rational), before);
  EXPECT_TRUE(outer->IsValid());
  for (ZIMCurve* extended : {arc, rational, partial}) {
    const ZIMCrvLimits used = outer->GetLimitsOn(extended);
    EXPECT_TRUE(extended->GetLimits().IsContaining(used, 1e-9));
    EXPECT_NEAR(outer->GetEquivalentLimits(used, extended, outer).GetLength(), 18, 1e-6);
  }
  // The chord keeps its length of 0.2; a straight line carried on would leave the arc.
  EXPECT_NEAR(outer->GetLimitsOn(chord).GetLength(), 0.2, 1e-4);

  // However the spline is continued, its points stay abreast of those of the arc.
  for (const double value : {-1.0, -0.4, 16.3, 17.0}) {
    const ZIMMathPoint onSpline = rational->EvalPoint(outer->GetEquivalentValue(value, outer, rational));
    // Ten times the angle is the arc length, which is the outer curve's value. Only the angle is
    // compared, not the distance from the circle.
    EXPECT_NEAR(10 * std::atan2(onSpline.GetY(), onSpline.GetX()), value, 2e-4);
  }
}

TEST_F(EdgeCurves, RefillingReparametrisesAndTheCurvesAboveFollow) {
  ZIMCurve* first = Segment(0, 10);
  ZIMCurve* reversed = Segment(10, 0);
  ZIMEdgeCurve* inner = factory.CreateSimCurve(first);
  ZIMEdgeCurve* outer = factory.CreateMergedCurve(Segment(0, 10), inner);
  inner->SetComponents({{reversed}});
  EXPECT_FALSE(first->IsUsed() || first->GetParentEdgeCurve());
  EXPECT_EQ(outer->GetOrientation(reversed), -1);
  // The inner curve now runs from 10 to 0. Had the outer curve kept its old map, x = 0 would be
  // paired with x = 10 and the gap would be 10.
  EXPECT_NEAR(outer->GetGap(), 0, 1e-12);
}

TEST_F(EdgeCurves, PointsKeepTheirOwnPairsAndMoveAsOne) {
  ZIMCurve* reversed = Segment(10, 0, 0.01);
  ZIMEdgeCurve* inner = factory.CreateSimCurve({Segment(0, 10), reversed});
  ZIMEdgeCurve* outer = factory.CreateMergedCurve(Segment(-5, 10), inner);
  ZIMPointOnEdgeCurve* point = factory.CreatePointOnEdgeCurve(inner, ZIMCrvParam(3));
  // The map would give 7 on the reversed segment; the explicit pair 7.02 puts the point there at x
  // = 2.98 and must survive the lift to the outer curve.
  point->AddPair(reversed, ZIMCrvParam(7.02));
  ZIMPointOnEdgeCurve* lifted = factory.CreatePointOnEdgeCurve(point, outer);
  EXPECT_NEAR(lifted->GetParam().GetValue(), 8, 1e-12);
  EXPECT_EQ(lifted->GetParam(reversed).GetValue(), 7.02);

  ZIMMacroPoint* macro = factory.CreateMacroPoint({lifted, factory.CreateMacroPoint({point, lifted})});
  // The lifted point is reached twice, directly and through the nested macro point, but is listed
  // once.
  EXPECT_EQ(macro->GetPointsOnCurve(inner), (std::vector{point, lifted}));
  EXPECT_EQ(macro->GetPointOnCurve(reversed), lifted);
  // The box spans (3, 0) and (2.98, 0.01), so the explicit pair counts as well as the leading
  // position.
  EXPECT_NEAR(macro->GetBox().GetDiagonal(), std::hypot(0.01, 0.02), 1e-12);

  // Unlike AddPair, this moves the whole point: 1 on the reversed segment is x = 9, and the
  // position on the leading segment follows.
  lifted->SetParam(reversed, ZIMCrvParam(1));
  EXPECT_NEAR(macro->GetMathPoint().DistanceTo({9, 0, 0}), 0, 1e-12);
  // Both points lie on this curve, so the macro point is left without a position and asking for
  // one throws.
  macro->RemovePointsOn(reversed);
  EXPECT_THROW(macro->GetMathPoint(), ZIMError);
  EXPECT_EQ(factory.CreatePointOnEdgeCurve(inner, ZIMCrvParam(NAN)), nullptr);
}

TEST_F(EdgeCurves, APlacedPointComesFirstAndTheOthersKeepTheirOrder) {
  ZIMEdgeCurve* curve = factory.CreateSimCurve({Segment(0, 10)});
  std::vector<ZIMPoint*> points;
  for (const double at : {1.0, 2.0, 3.0}) points.push_back(factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(at)));
  ZIMMacroPoint* macro = factory.CreateMacroPoint({points[0], points[1]});
  // A point already held moves to the front without being duplicated, while one not yet held, as
  // in the next call, is added there. The macro point's position is that of its first point.
  macro->SetPlace(points[1]);
  EXPECT_EQ(macro->GetPoints(), (std::vector{points[1], points[0]}));
  EXPECT_NEAR(macro->GetMathPoint().DistanceTo({2, 0, 0}), 0, 1e-12);
  macro->SetPlace(points[2]);
  EXPECT_EQ(macro->GetPoints(), (std::vector{points[2], points[1], points[0]}));
  EXPECT_THROW(macro->SetPlace(factory.CreateMacroPoint({points[0]})), ZIMError);
  macro->Freeze();
  EXPECT_THROW(macro->SetPlace(points[0]), ZIMError);
}

class Cloning : public EdgeCurves {
 protected:
  // Runs after the initialisers below, which build on one another and so depend on their order of
  // declaration. Freezing the macro point lets a test see that its image is modifiable again.
  Cloning() { macro->Freeze(); }

  ZIMSurface* floor = Floor();
  ZIMCurve* line = Segment(0, 10);
  ZIMCurve* pline = factory.CreatePLine({10, 0}, {0, 0}, floor);
  ZIMEdgeCurve* curve = factory.CreateSimCurve({line, pline});
  ZIMPointOnEdgeCurve* point = factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(3));
  ZIMMacroPoint* macro = factory.CreateMacroPoint({point});
};

TEST_F(Cloning, ShallowSharesWhatIsNotAddedAndEarlierImagesStand) {
  ZIMCloneManager manager(&factory);
  manager.Add(macro);
  manager.Run();
  ZIMMacroPoint* image = manager.ReadImage(macro);
  EXPECT_TRUE(image != macro && image->IsModifiable() && image->IsContaining(point));
  // Only the macro point was added, so what it rests on is its own image, while a curve unrelated
  // to it has none.
  EXPECT_EQ(manager.ReadImage(curve), curve);
  EXPECT_EQ(manager.ReadImage(Segment(0, 1)), nullptr);

  manager.Add(macro);
  manager.Add(curve);
  manager.Run();
  // The second run copies the curve but keeps the image made by the first, which still holds the
  // original point.
  EXPECT_EQ(manager.ReadImage(macro), image);
  EXPECT_NE(manager.ReadImage(curve), curve);
  EXPECT_THROW(manager.Add(line, floor), ZIMError);
}

TEST_F(Cloning, DeepCopiesAllButSurfaces) {
  const int before = factory.GetNbObjects();
  ZIMCloneManager manager(&factory, ZIMCloneType::kDeep);
  manager.Add(macro);
  manager.Run();
  // The five are the line, the p-curve, the edge curve, the point and the macro point; the plane
  // is shared, which is why the copy's p-curve can be looked up by the original floor below.
  EXPECT_EQ(factory.GetNbObjects(), before + 5);
  const ZIMEdgeCurve* image = manager.ReadImage(point)->GetEdgeCurve();
  EXPECT_TRUE(image->IsATypeOf(kSimCurveType) && !image->IsRelatedTo(curve));
  EXPECT_EQ(image->GetOrientation(image->GetPCurve(floor)), -1);
}

TEST_F(Cloning, ReplacingASurfaceCopiesWhatDependsOnItAndMeasuresGapsAfresh) {
  // Makes the original work out its gap of 0 first, so that a copy inheriting that value would
  // fail the check for 0.25.
  EXPECT_NEAR(curve->GetGap(), 0, 1e-12);
  ZIMSurface* raised = Floor(0.25);
  ZIMSimplifyManager manager(&factory);
  manager.Add(macro);
  manager.Add(floor, raised);
  manager.Run();
  // Finding the image's point through the original line shows that the line, which does not depend
  // on the floor, was shared and not copied.
  const ZIMEdgeCurve* image = manager.ReadImage(macro)->GetPointOnCurve(line)->GetEdgeCurve();
  EXPECT_EQ(image->GetPCurve(raised), manager.ReadImage(pline));
  EXPECT_EQ(image->GetRefCurve(), line);
  EXPECT_NEAR(image->GetGap(), 0.25, 1e-12);
  EXPECT_EQ(curve->GetPCurve(floor), pline);

  ZIMQRXJournalList journal;
  manager.WriteReport(&journal, ZIMQRXJournal::Type::kModification, macro);
  ZIMListPtrZIMGeometry lasts;
  journal.FindLasts(macro, lasts);
  EXPECT_EQ(lasts, ZIMListPtrZIMGeometry{manager.ReadImage(macro)});
}

}  // namespace
