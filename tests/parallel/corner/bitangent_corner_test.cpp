/*
 * Runs the operator that joins two curves on a support by arcs of a given radius tangent to both,
 * and compares what it finds with centres and tangency points worked out by plane geometry. The
 * fixture owns the factory and a flat sheet; a test builds its curves, sets the orientations and
 * modes, and only then runs the operator. RunAndRead does the run, walks the corners and checks
 * what holds for them whatever the case. Tests that expect an exception call Run themselves. The
 * rest covers warnings, clean-up, the support's normal and the recording of the operator.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "replay/ZIMReplayOperator.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Bound for centres, radii and tangency points; points sampled on the arcs are held to
// kArcTolerance, ten times wider.
constexpr double kTolerance = 1e-6;
/// The arcs are spline pieces, within a hundredth of the resolution of the circle.
constexpr double kArcTolerance = 1e-5;

/// What one corner of a run gave.
struct FoundCorner {
  ZIMMathPoint centre;
  // Keeps the sign it was given, so a length needs its absolute value: a run with -3 reports -3.
  double radius = 0;
  ZIMMathPoint tangency1;
  ZIMMathPoint tangency2;
  // Sum over the edges of the body, as an arc may be made of several.
  double length = 0;
  // Not owned: the operator drops its corners at the next run and when it is destroyed, so the
  // pointer must not be used after either.
  const ZIMBody* body = nullptr;
};

// Takes the first vertex, which is the whole of a point body but just one end of a polyline. A
// body without vertices gives the default point, so a missing vertex shows as a wrong position and
// not as a crash.
ZIMMathPoint PointOf(const ZIMBody* iBody) {
  const ZIMListPtrZIMVertex vertices = iBody->GetVertices();
  return vertices.IsEmpty() ? ZIMMathPoint() : vertices.First()->GetMathPoint();
}

/// The plane z = 0 as a sheet over [-100, 100]^2, and the curves of a case on it, which every case leaves unchanged.
class BitangentCornerTest : public testing::Test {
 protected:
  BitangentCornerTest()
      : _Support(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                ZIMSurLimits(-100, -100, 100, 100))) {}

  /// Runs the corner and reads every corner it found; the inputs must be as they were.
  std::vector<FoundCorner> RunAndRead(ZIMTopCornerBiTgtRad& ioCorner, ZIMBody* iCurve1, ZIMBody* iCurve2,
                                      ZIMBody* iSupport = nullptr) {
    // The snapshots must be taken before Run. The operator already holds its own support, so a
    // test that gave it another one than the sheet has to pass that body here too, or the wrong
    // one is watched.
    const BodySnapshot support(iSupport ? iSupport : _Support), curve1(iCurve1), curve2(iCurve2);
    EXPECT_EQ(ioCorner.Run(), 0);
    EXPECT_TRUE(support.IsUnchanged());
    EXPECT_TRUE(curve1.IsUnchanged());
    EXPECT_TRUE(curve2.IsUnchanged());
    std::vector<FoundCorner> found;
    // The operator keeps a current corner: BeginningCorner goes to the first and NextCorner to the
    // following one, both answering false when there is none. The getters below read the current
    // corner, so they must come before the next step.
    for (bool isThere = ioCorner.BeginningCorner(); isThere; isThere = ioCorner.NextCorner()) {
      FoundCorner corner;
      ioCorner.GetCenterRadius(corner.centre, corner.radius);
      ZIMBody* onCurve1 = nullptr;
      ZIMBody* onCurve2 = nullptr;
      ioCorner.GetCurReportVertices(onCurve1, onCurve2);
      EXPECT_TRUE(onCurve1 && onCurve2);
      // An EXPECT reports and goes on, so the pointers still need a test before they are used.
      if (onCurve1) corner.tangency1 = PointOf(onCurve1);
      if (onCurve2) corner.tangency2 = PointOf(onCurve2);
      corner.body = ioCorner.GetCorner();
      EXPECT_TRUE(corner.body);
      // A corner without a body is left out of the answer, so the caller's count of corners fails
      // as well.
      if (!corner.body) continue;
      EXPECT_TRUE(IsValidOpenBody(corner.body));
      for (const ZIMEdge* edge : corner.body->GetEdges()) {
        corner.length += edge->GetLength();
        // Ratios along the edge, both ends included; the inner ones are not symmetric, so a
        // deviation on one side is not hidden by the middle.
        for (const double ratio : {0.0, 0.3, 0.7, 1.0}) {
          const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
          EXPECT_NEAR(point.DistanceTo(corner.centre), std::abs(corner.radius), kArcTolerance);
        }
      }
      found.push_back(corner);
    }
    return found;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  // Declared after the factory because members are initialised in this order, and the constructor
  // makes the sheet from the factory.
  ZIMBody* _Support;
};

// Works for an arbitrary angle between the lines by folding opposite sectors onto each other, then
// checks apart that the four corners lie in different sectors.
TEST_F(BitangentCornerTest, TwoCrossingLinesGiveACornerInEachSector) {
  constexpr double kRadius = 3;
  // A negative radius is a length as well.
  for (const auto& [angle, radius] : {std::pair{kPi / 3, kRadius}, std::pair{kPi / 2, kRadius},
                                      std::pair{2 * kPi / 3, kRadius}, std::pair{kPi / 3, -kRadius}}) {
    SCOPED_TRACE(testing::Message() << angle << " " << radius);
    const ZIMMathVector along2(std::cos(angle), std::sin(angle), 0);
    const ZIMMathPoint origin(0, 0, 0);
    ZIMBody* line1 = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
    ZIMBody* line2 = ZIMCreatePolyline(&_Factory, {origin - along2 * 50, origin + along2 * 50});
    ZIMTopCornerBiTgtRad corner(&_Factory, line1, line2, _Support, radius, ZIMTopData(&_Config));
    // An orientation of 0 tries both sides of a curve. Two parallels of one line and two of the
    // other make four pairs, and each pair of straight lines crosses once, hence the four corners.
    corner.SetOffsetOrientation(0, 0, 0);
    corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
    const std::vector<FoundCorner> found = RunAndRead(corner, line1, line2);
    ASSERT_EQ(found.size(), 4u);

    std::vector<double> directions;
    for (const FoundCorner& one : found) {
      EXPECT_NEAR(one.radius, radius, kTolerance);
      // The sector that holds the centre, and the bisector of it.
      const double direction = std::atan2(one.centre[1], one.centre[0]);
      const double turn = std::fmod(direction + 2 * kPi, kPi);
      const double sector = turn < angle ? angle : kPi - angle;
      const double bisector = turn < angle ? angle / 2 : (angle + kPi) / 2;
      EXPECT_NEAR(std::sin(turn - bisector), 0, kTolerance);
      // The radius is the leg opposite half the sector in the right triangle of crossing, foot and
      // centre. For a sector of 60 degrees the centre is 3 / sin 30 = 6 away, the feet 3 / tan 30
      // = 5.196, and the arc turns through 120 degrees, a length of 6.283.
      EXPECT_NEAR(one.centre.DistanceTo(origin), kRadius / std::sin(sector / 2), kTolerance);
      // The tangency points: the feet of the centre on the two lines.
      const double reach = kRadius / std::tan(sector / 2);
      EXPECT_NEAR(one.tangency1[1], 0, kTolerance);
      EXPECT_NEAR(one.tangency1.DistanceTo(origin), reach, kTolerance);
      // The projection on the line and the distance from the origin are both equal to the reach,
      // which together put the point on the line, on either side of the origin.
      EXPECT_NEAR(std::abs(Dot(one.tangency2 - origin, along2)), reach, kTolerance);
      EXPECT_NEAR(one.tangency2.DistanceTo(origin), reach, kTolerance);
      EXPECT_NEAR(one.tangency1.DistanceTo(one.centre), kRadius, kTolerance);
      EXPECT_NEAR(one.tangency2.DistanceTo(one.centre), kRadius, kTolerance);
      // The direct arc is the one that turns round the corner between the two tangency points.
      EXPECT_NEAR(one.length, kRadius * (kPi - sector), 1e-4);
      directions.push_back(direction);
    }
    // The checks above hold for a corner in whichever sector it lies, so four copies of one corner
    // would pass them. Sorted directions at least 0.1 radian apart rule that out.
    std::ranges::sort(directions);
    for (std::size_t index = 1; index < directions.size(); ++index)
      EXPECT_GT(directions[index] - directions[index - 1], 0.1) << "two corners in one sector";
  }
}

TEST_F(BitangentCornerTest, ALineAndACircleGiveTheCentresAtTheRadiusFromBoth) {
  constexpr double kRadius = 2;
  constexpr double kCircleRadius = 10;
  // The line y = 0 cuts this circle, which runs from y = -5 to y = 15, so corners arise inside and
  // outside it, above and below the line.
  const ZIMMathPoint circleCentre(0, 5, 0);
  ZIMBody* line = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
  ZIMBody* circle =
      ZIMCreateProfileWire(&_Factory, ZIMProfile::Circle(circleCentre[0], circleCentre[1], kCircleRadius));
  ZIMTopCornerBiTgtRad corner(&_Factory, line, circle, _Support, kRadius, ZIMTopData(&_Config));
  corner.SetOffsetOrientation(0, 0, 0);
  corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
  const std::vector<FoundCorner> found = RunAndRead(corner, line, circle);

  // Centres at y = +-R from the line and at Rc +- R from the circle's centre: two crossings for each of the four.
  std::vector<ZIMMathPoint> expected;
  for (const double offset : {-kRadius, kRadius}) {
    for (const double ring : {kCircleRadius - kRadius, kCircleRadius + kRadius}) {
      const double dy = offset - circleCentre[1];
      // The root is real in the four cases: dy is -7 or -3 and the ring 8 or 12, which gives dx of
      // about 3.873, 9.747, 7.416 and 11.619, so eight centres in all.
      const double dx = std::sqrt(ring * ring - dy * dy);
      expected.emplace_back(-dx, offset, 0);
      expected.emplace_back(dx, offset, 0);
    }
  }
  ASSERT_EQ(found.size(), expected.size());
  for (const FoundCorner& one : found) {
    const auto match = std::ranges::find_if(
        expected, [&](const ZIMMathPoint& iCentre) { return iCentre.DistanceTo(one.centre) <= kTolerance; });
    EXPECT_NE(match, expected.end()) << one.centre[0] << " " << one.centre[1];
    // A matched centre is taken out, so two corners found at one centre cannot both pass. The test
    // for the end is needed because the EXPECT before it does not stop.
    if (match != expected.end()) expected.erase(match);
    EXPECT_NEAR(one.tangency1[1], 0, kTolerance);
    EXPECT_NEAR(one.tangency2.DistanceTo(circleCentre), kCircleRadius, kTolerance);
    EXPECT_NEAR(one.tangency1.DistanceTo(one.centre), kRadius, kTolerance);
    EXPECT_NEAR(one.tangency2.DistanceTo(one.centre), kRadius, kTolerance);
  }
}

// A body of one vertex stands in for a curve, so the arc has to pass through the point instead of
// touching a line.
TEST_F(BitangentCornerTest, APointAndALineGiveTheCirclesThroughThePoint) {
  constexpr double kRadius = 2;
  const ZIMMathPoint point(0, 3, 0);
  // The centres lie at R from the line, on the point's side, and at R from the point.
  const double reach = std::sqrt(kRadius * kRadius - (point[1] - kRadius) * (point[1] - kRadius));
  for (const bool isPointFirst : {true, false}) {
    SCOPED_TRACE(isPointFirst);
    ZIMBody* line = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
    ZIMBody* vertex = ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), point);
    ZIMBody* first = isPointFirst ? vertex : line;
    ZIMBody* second = isPointFirst ? line : vertex;
    ZIMTopCornerBiTgtRad corner(&_Factory, first, second, _Support, kRadius, ZIMTopData(&_Config));
    corner.SetOffsetOrientation(0, 0, 0);
    corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
    const std::vector<FoundCorner> found = RunAndRead(corner, first, second);
    ASSERT_EQ(found.size(), 2u);
    for (const FoundCorner& one : found) {
      EXPECT_NEAR(std::abs(one.centre[0]), reach, kTolerance);
      EXPECT_NEAR(one.centre[1], kRadius, kTolerance);
      // Tangency points follow the order of the inputs, so the one at the given point changes
      // place when the inputs are swapped.
      EXPECT_NEAR((isPointFirst ? one.tangency1 : one.tangency2).DistanceTo(point), 0, kTolerance);
    }
    // Both centres passed the same test on |x|, so this tells them apart: they are 3.464 from each
    // other, where a corner found twice would give 0.
    EXPECT_GT(std::abs(found[0].centre[0] - found[1].centre[0]), reach);
  }
}

// Finding nothing is a normal outcome: Run answers 0, which RunAndRead checks, and there is
// neither a corner nor a warning. In the first row the parallels lie at y = -2, 2, 48 and 52 and
// do not meet.
TEST_F(BitangentCornerTest, ARadiusThatFitsNowhereGivesNoCornerAndNoError) {
  struct Row {
    std::string name;
    double radius;
    double gap;  ///< Between two parallel segments.
  };
  const Row rows[] = {
      {"segments farther apart than twice the radius", 2, 50},
      {"a radius below the resolution", 1e-9, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* low = ZIMCreatePolyline(&_Factory, {{-20, 0, 0}, {20, 0, 0}});
    ZIMBody* high = ZIMCreatePolyline(&_Factory, {{-20, row.gap, 0}, {20, row.gap, 0}});
    ZIMTopCornerBiTgtRad corner(&_Factory, low, high, _Support, row.radius, ZIMTopData(&_Config));
    corner.SetOffsetOrientation(0, 0, 0);
    EXPECT_TRUE(RunAndRead(corner, low, high).empty());
    EXPECT_EQ(corner.GetNumberOfCorners(), 0);
    EXPECT_TRUE(corner.GetCornerWarnings().empty());
  }
}

// Parallels that coincide over a length give a whole segment of possible centres and no single
// one, so without another corner the run ends in a diagnosis. With a gap of 4 and a radius of 2
// both have a parallel at y = 2, common from x = -10 to x = 20.
TEST_F(BitangentCornerTest, ParallelsAlongEachOtherAreADiagnosisOnTheTwoEdges) {
  struct Row {
    std::string name;
    double gap;  ///< Between two parallel segments that overlap along x.
    std::string key;
  };
  const Row rows[] = {
      {"segments twice the radius apart", 4, "TopOpInParallelIntersectDim1Corner_ERR_6319"},
      {"segments along each other", 0, "TopOpInTangentInputCorner_ERR_6318"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* low = ZIMCreatePolyline(&_Factory, {{-20, 0, 0}, {20, 0, 0}});
    ZIMBody* high = ZIMCreatePolyline(&_Factory, {{-10, row.gap, 0}, {30, row.gap, 0}});
    ZIMTopCornerBiTgtRad corner(&_Factory, low, high, _Support, 2, ZIMTopData(&_Config));
    corner.SetOffsetOrientation(0, 0, 0);
    try {
      corner.Run();
      // Reached if Run returns without throwing, which would otherwise let the test pass.
      ADD_FAILURE() << "no diagnosis";
    } catch (const ZIMQRXDiagnosis& diagnosis) {
      EXPECT_EQ(diagnosis.GetMsgId(), row.key);
      const ZIMListPtrZIMBody& located = diagnosis.GetFirstLocation();
      // Stops the test when the count is wrong, because the entries are read next; this list
      // counts from 1.
      ASSERT_EQ(located.Size(), 2);
      // Compares pointers: the diagnosis must name the very edges of the inputs, in the order of
      // the curves, and not copies at the same place.
      EXPECT_EQ(located[1]->GetEdges().First(), low->GetEdges().First());
      EXPECT_EQ(located[2]->GetEdges().First(), high->GetEdges().First());
    }
  }
}

TEST_F(BitangentCornerTest, AnOverlapBesideCornersIsAWarning) {
  // The parallels at y = 2 of the segment and of the first edge of the L overlap in one orientation pair; the other
  // three pairs each give a corner with the parallels of the L's second edge.
  for (const int warningMode : {0, kCollectWarnings}) {
    SCOPED_TRACE(warningMode);
    ZIMBody* segment = ZIMCreatePolyline(&_Factory, {{-20, 0, 0}, {20, 0, 0}});
    ZIMBody* bend = ZIMCreatePolyline(&_Factory, {{-10, 4, 0}, {10, 4, 0}, {10, -20, 0}});
    ZIMTopCornerBiTgtRad corner(&_Factory, segment, bend, _Support, 2, ZIMTopData(&_Config));
    corner.SetOffsetOrientation(0, 0, 0);
    corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
    corner.SetWarningMode(warningMode);
    const std::vector<FoundCorner> found = RunAndRead(corner, segment, bend);
    // Compared position by position, so the order of the corners is part of what is checked. The
    // fourth crossing, (8, 2), is absent because it belongs to the pair that overlaps.
    std::vector<ZIMMathPoint> expected = {{8, -2, 0}, {12, -2, 0}, {12, 2, 0}};
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t index = 0; index < found.size(); ++index)
      EXPECT_LE(found[index].centre.DistanceTo(expected[index]), kTolerance) << "corner " << index;
    const bool isOperatorWarning = warningMode == kCollectWarnings;
    // The warning must be in one place and not in both: among the operator's warnings when they
    // are collected, otherwise in the list of the corner.
    ASSERT_EQ(corner.GetCornerWarnings().size(), isOperatorWarning ? 0u : 1u);
    ASSERT_EQ(corner.GetWarnings().Size(), isOperatorWarning ? 1 : 0);
    const ZIMError& warning = isOperatorWarning ? corner.GetWarnings()[1] : corner.GetCornerWarnings().front();
    EXPECT_EQ(warning.GetMsgId(), "TopOpInParallelIntersectDim1Corner_ERR_6319");
  }
}

// Trimming is refused when one orientation pair gives two corners: the run ends in an error
// instead of choosing between them.
TEST_F(BitangentCornerTest, TrimmingNeedsASingleCorner) {
  ZIMBody* line = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
  ZIMBody* circle = ZIMCreateProfileWire(&_Factory, ZIMProfile::Circle(0, 5, 10));
  ZIMTopCornerBiTgtRad corner(&_Factory, line, circle, _Support, 2, ZIMTopData(&_Config));
  // One orientation pair, whose parallels cross twice.
  corner.SetOffsetOrientation(1, 1, 0);
  corner.SetSupportTrimmingMode(1);
  try {
    corner.Run();
    ADD_FAILURE() << "no error";
  } catch (const ZIMTopOpInError& error) {
    EXPECT_EQ(error.GetMsgId(), "TopOpInTrimmedCorner_ERR_6300");
  }
}

TEST_F(BitangentCornerTest, NothingIsLeftInTheFactoryOnceTheCornerIsGone) {
  struct Row {
    std::string name;
    int orientation;
    int trimming;  ///< Refused with the two corners of one pair.
    int nbRuns;    ///< A new run drops the corners of the last one.
  };
  const Row rows[] = {{"corners on both sides", 0, 0, 1}, {"a refused trimming", 1, 1, 1}, {"a second run", 0, 0, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* line = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
    ZIMBody* circle = ZIMCreateProfileWire(&_Factory, ZIMProfile::Circle(0, 5, 10));
    // Made after the curves, which are inputs and stay in the factory, and before the operator, so
    // that what the operator leaves behind is what counts.
    const FactoryLeakCheck leaks(&_Factory);
    {
      // The inner block destroys the operator before the factory is checked; within its life the
      // corners are still there by right.
      ZIMTopCornerBiTgtRad corner(&_Factory, line, circle, _Support, 2, ZIMTopData(&_Config));
      corner.SetOffsetOrientation(row.orientation, row.orientation, 0);
      corner.SetSupportTrimmingMode(row.trimming);
      corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
      for (int run = 0; run < row.nbRuns; ++run) {
        if (row.trimming == 0) {
          EXPECT_EQ(corner.Run(), 0);
          // The count is 8 after the second run as well: the corners of the first are replaced and
          // not added to.
          EXPECT_EQ(corner.GetNumberOfCorners(), 8);
        } else {
          // A run that throws has already built something, so the clean-up must also work after a
          // failure.
          EXPECT_THROW(corner.Run(), ZIMTopOpInError);
        }
      }
    }
    EXPECT_TRUE(leaks.IsClean());
  }
}

// The corners must stay on the face that carries the curves. At the vertex of the top just one of
// the four sectors lies on the face, so one corner is expected; the lines crossing inside have
// room for four.
TEST_F(BitangentCornerTest, OnASolidTheCornersLieOnTheFaceOfTheCurves) {
  constexpr double kRadius = 5;
  struct Corner {
    ZIMMathPoint centre;
    ZIMMathPoint tangency1;
    ZIMMathPoint tangency2;
  };
  struct Row {
    std::string name;
    std::vector<ZIMMathPoint> curve1;
    std::vector<ZIMMathPoint> curve2;
    std::vector<Corner> corners;
  };
  // At their vertex the parallels also meet off the top, at (0, 0, 35) on the end face x = 0, where the first edge's
  // parallel rounds its end: both tangency points are then the common vertex, a circle too small to be a corner, and
  // so neither a corner nor a warning.
  const Row rows[] = {
      {"two edges of the top at their vertex",
       {{0, 0, 40}, {100, 0, 40}},
       {{0, 0, 40}, {0, 60, 40}},
       {{{5, 5, 40}, {5, 0, 40}, {0, 5, 40}}}},
      {"two lines crossing inside the top",
       {{20, 30, 40}, {80, 30, 40}},
       {{50, 10, 40}, {50, 50, 40}},
       {{{45, 25, 40}, {45, 30, 40}, {50, 25, 40}},
        {{55, 25, 40}, {55, 30, 40}, {50, 25, 40}},
        {{45, 35, 40}, {45, 30, 40}, {50, 35, 40}},
        {{55, 35, 40}, {55, 30, 40}, {50, 35, 40}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* box = ZIMCreateBox(&_Factory, 100, 60, 40);
    ZIMBody* line1 = ZIMCreatePolyline(&_Factory, row.curve1);
    ZIMBody* line2 = ZIMCreatePolyline(&_Factory, row.curve2);
    ZIMTopCornerBiTgtRad corner(&_Factory, line1, line2, box, kRadius, ZIMTopData(&_Config));
    corner.SetOffsetOrientation(0, 0, 0);
    corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
    // The box is passed because it is the support here, so that its snapshot is the one compared.
    const std::vector<FoundCorner> found = RunAndRead(corner, line1, line2, box);
    for (const ZIMError& warning : corner.GetCornerWarnings())
      ADD_FAILURE() << "a corner warning " << warning.GetMsgId();
    ASSERT_EQ(found.size(), row.corners.size());
    std::vector<Corner> expected = row.corners;
    for (const FoundCorner& one : found) {
      const auto match = std::ranges::find_if(
          expected, [&](const Corner& iCorner) { return iCorner.centre.DistanceTo(one.centre) <= kTolerance; });
      // An ASSERT, since the match is read and erased below and must not be the end.
      ASSERT_NE(match, expected.end()) << one.centre[0] << " " << one.centre[1] << " " << one.centre[2];
      EXPECT_NEAR(one.radius, kRadius, kTolerance);
      EXPECT_LE(one.tangency1.DistanceTo(match->tangency1), kTolerance);
      EXPECT_LE(one.tangency2.DistanceTo(match->tangency2), kTolerance);
      // The direct arc is the quarter that turns round the right angle.
      EXPECT_NEAR(one.length, kRadius * kPi / 2, 1e-4);
      expected.erase(match);
    }
  }
}

/// The support's normal that orients the corners, on the shell of a solid as on a sheet.
class SupportNormal : public ZIMTopCornerBiTgtRad {
 public:
  using ZIMTopCornerBiTgtRad::GetNormaleOnShell;
  using ZIMTopCornerBiTgtRad::ZIMTopCornerBiTgtRad;
};

// The points lie inside their faces, away from the edges, where the normal is not in doubt. On the
// top, z = 40, the matter is below, hence (0, 0, -1).
TEST_F(BitangentCornerTest, TheNormalOnASolidPointsIntoItsMatter) {
  ZIMBody* box = ZIMCreateBox(&_Factory, 100, 60, 40);
  struct Row {
    std::string name;
    ZIMMathPoint point;
    ZIMMathVector normal;
  };
  const Row rows[] = {
      {"its top", {53, 33, 40}, {0, 0, -1}},
      {"its front", {53, 0, 20}, {0, 1, 0}},
      {"its right side", {100, 33, 20}, {-1, 0, 0}},
  };
  ZIMBody* line = ZIMCreatePolyline(&_Factory, {{20, 30, 40}, {80, 30, 40}});
  // The operator is not run, it just gives access to the method; the same line can therefore serve
  // as both curves.
  SupportNormal corner(&_Factory, line, line, box, 3, ZIMTopData(&_Config));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* centre = ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), row.point);
    // Starts from zero for each row, so a call that leaves the vector alone fails instead of
    // passing with the normal of the row before.
    ZIMMathVector normal(0, 0, 0);
    corner.GetNormaleOnShell(ZIMTopData(&_Config), centre, box, normal);
    // The norm of the difference checks direction, sense and unit length at once.
    EXPECT_LE((normal - row.normal).Norm(), kTolerance) << normal[0] << " " << normal[1] << " " << normal[2];
  }
}

// Gives the two curves different settings, so that a swap in writing or reading shows. The
// operator is recorded without being run: its inputs and settings are what travels.
TEST_F(BitangentCornerTest, TheRecordIsReadBackAsItWasWritten) {
  ZIMBody* line1 = ZIMCreatePolyline(&_Factory, {{-50, 0, 0}, {50, 0, 0}});
  ZIMBody* line2 = ZIMCreatePolyline(&_Factory, {{0, -50, 0}, {0, 50, 0}});
  ZIMTopCornerBiTgtRad corner(&_Factory, line1, line2, _Support, 4.5, ZIMTopData(&_Config));
  corner.SetOffsetOrientation(0, -1, 0);
  // The value comes first and the number of the curve second, counted from 1.
  corner.SetTangentOrientation(1, 1);
  corner.SetTangentOrientation(-1, 2);
  corner.SetBeginOfCorner(2);
  corner.SetCircleMode(ZIMCircleMode::kAngular, 0.25, 0.5);
  corner.SetSupportTrimmingMode(1);

  ZIMQRXStream stream;
  ASSERT_TRUE(ZIMRecordOperator(corner, stream));
  const std::unique_ptr<ZIMQRXOperator> replayed = ZIMReplayOperator(stream);
  ASSERT_NE(replayed, nullptr);
  // Replay answers the general operator type, so the cast also checks that a corner was built.
  auto* loaded = dynamic_cast<ZIMTopCorner*>(replayed.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetOperatorId(), "TopCornerBiTgtRad");
  EXPECT_EQ(loaded->GetRadius(), 4.5);
  EXPECT_EQ(loaded->GetCurvatureOrientation(1), 0);
  EXPECT_EQ(loaded->GetCurvatureOrientation(2), -1);
  EXPECT_EQ(loaded->GetTangentOrientation(1), 1);
  EXPECT_EQ(loaded->GetTangentOrientation(2), -1);
  EXPECT_EQ(loaded->GetBeginOfCorner(), 2);
  // The variables start at values other than those expected, so a getter that writes nothing is
  // caught.
  ZIMCircleMode mode = ZIMCircleMode::kComplete;
  double value1 = -1, value2 = -1;
  loaded->GetCircleMode(mode, value1, value2);
  EXPECT_EQ(mode, ZIMCircleMode::kAngular);
  // The two values of the mode are not recorded.
  EXPECT_EQ(value1, 0.0);
  EXPECT_EQ(value2, 0.0);
  EXPECT_EQ(loaded->GetSupportTrimmingMode(), 1);
  // The inputs come back in their order.
  EXPECT_EQ(PointOf(loaded->GetCurve(1)).DistanceTo(PointOf(line1)), 0);
  EXPECT_EQ(PointOf(loaded->GetCurve(2)).DistanceTo(PointOf(line2)), 0);
  ASSERT_NE(loaded->GetSupport(), nullptr);
  EXPECT_EQ(loaded->GetSupport()->GetFaces().Size(), 1);
  // The function must be found by name among the symbols visible to the whole process.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "ZIMLoadTopCornerBiTgtRad"), nullptr);
}

}  // namespace
