/*
 * Checks the value types of the math layer against known results or against one another. The tests
 * build their values in place and share nothing but a rounding bound, so their order does not
 * matter. Exact comparison serves where a result is defined to the bit, such as the direction
 * given to a zero vector, and a bound where rounding enters. Degenerate input has a set answer
 * too: a value, an empty result or a ZIMError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "math/ZIMMathTransformation.h"
#include "math/ZIMMathTransformation2D.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr double kTiny = 1e-12;

TEST(Vector, ZeroNormalisesToTheFirstAxis) {
  EXPECT_EQ(ZIMMathVector().Normalized(), ZIMMathVector(1, 0, 0));
  EXPECT_EQ(ZIMMathDirection(0, 0, 0), ZIMMathVector(1, 0, 0));
  // Tiny is not zero: 1e-100 still has a direction, so no fixed threshold may turn it into the
  // first axis.
  EXPECT_EQ(ZIMMathVector(0, 1e-100, 0).Normalized(), ZIMMathVector(0, 1, 0));
  EXPECT_EQ(ZIMMathVector2D().Normalized(), ZIMMathVector2D(1, 0));
}

TEST(Vector, AnglesAreExactNearTheirEndsAndStayInRange) {
  const ZIMMathVector x(2, 0, 0), z(0, 0, 1);
  // The cosine of 1e-12 rounds to 1, so an angle taken from the scalar product alone would come
  // out as 0.
  EXPECT_DOUBLE_EQ(x.GetAngleTo({1, 1e-12, 0}), 1e-12);
  EXPECT_NEAR(x.GetAngleTo({-1, 1e-9, 0}), ZIMPI - 1e-9, 1e-15);
  EXPECT_EQ(ZIMMathVector(-1, -1, -1).GetAngleTo({}), 0);
  EXPECT_DOUBLE_EQ(x.GetAngleTo({0, -3, 0}, z), 1.5 * ZIMPI);
  // A full turn less 1e-20 rounds to the full turn itself, which lies outside the range and has to
  // be brought back into it.
  EXPECT_LT(x.GetAngleTo({1, -1e-20, 0}, z), ZIM2PI);
  EXPECT_EQ(ZIMMathVector2D(-1, 0).GetSignedAngleTo({1, 0}), ZIMPI);
  EXPECT_DOUBLE_EQ(ZIMMathVector2D(1, 0).GetSignedAngleTo({1, -1}), -ZIMPIBY4);
  EXPECT_TRUE(x.IsParallel({-1, 1e-7, 0}, 1e-6));
  EXPECT_FALSE(x.IsParallel({-1, 1e-5, 0}, 1e-6));
}

TEST(Vector, ParallelismIsTheVerdictOfTheAngleAtEveryAngleAndScale) {
  // At angles on both sides of each bound, to the last bits, near naught, a quarter turn and a half turn.
  const double bounds[] = {1e-13, 1e-12, 1e-6, ZIMHalfDegree, 0.5, 0.7799, 0.786, 0.79, 2};
  // At 1e150 a squared length still fits in a double but the product of two overflows; at 1e-150
  // that product underflows to 0.
  const double scales[] = {1, 1e-150, 1e150};
  const double shares[] = {-1e-9, -1e-12, -1e-15, 0, 1e-15, 1e-12, 1e-9};
  std::vector<double> angles = {0, ZIMPIBY4, ZIMPIBY4 * (1 - 1e-15), ZIMPI / 2, ZIMPI};
  for (const double bound : bounds) {
    for (const double share : shares) {
      angles.push_back(bound * (1 + share));
      angles.push_back(ZIMPI - bound * (1 + share));
    }
  }
  for (const double scale : scales) {
    const ZIMMathVector x(scale, 0, 0);
    for (const double angle : angles) {
      const ZIMMathVector other(std::cos(angle) * 3 * scale, std::sin(angle) * 3 * scale, 0);
      const double measured = x.GetAngleTo(other);
      for (const double bound : bounds) {
        // The expected verdict comes from GetAngleTo and not from the angle put in, which cos and
        // sin have rounded: the two methods must agree even in the last bits beside a bound.
        EXPECT_EQ(x.IsParallel(other, bound), std::min(measured, ZIMPI - measured) <= bound)
            << "angle " << angle << " bound " << bound << " scale " << scale;
      }
    }
  }
  EXPECT_TRUE(ZIMMathVector().IsParallel({1, 2, 3}, 1e-6));
  EXPECT_FALSE(ZIMMathVector(1, 0, 0).IsParallel({NAN, 1, 0}, 1e-6));
}

TEST(Vector, DerivativeOfTheUnitVectorAgreesWithDifferences) {
  const ZIMMathVector v(1, 2, 3), rate(-2, 0.5, 1);
  const ZIMMathVector difference = ((v + 1e-6 * rate).Normalized() - (v - 1e-6 * rate).Normalized()) / 2e-6;
  EXPECT_LT((ZIMDerivNormedVector(v, rate) - difference).Norm(), 1e-9);
}

TEST(Point, TangentNormPutsTheMiddleOfACubicOnTheArc) {
  // With tangents along (0, 1) and (-1, 0), both of this norm, the cubic from (1, 0) to (0, 1) has
  // its middle at x = 0.5 + norm / 8. On the unit circle that is sqrt(0.5), so the norm is about
  // 1.657.
  const double norm = CalculNormTg({1, 0, 0}, {1, 5, 0}, {2, 1, 0}, {0, 1, 0});
  EXPECT_NEAR(0.5 + norm / 8, std::sqrt(0.5), kTiny);
}

TEST(Plane, HasARightHandedFrameOrThrows) {
  for (const ZIMMathPlane& plane : {ZIMMathPlane({1, 2, 3}, {0, 0, -2}), ZIMMathPlane({1, 2, 3}, {1, 1, 1}),
                                    ZIMMathPlane({1, 2, 3}, {0, 3, 0}, {1, 5, 1})}) {
    EXPECT_LT((Cross(plane.GetFirstDirection(), plane.GetSecondDirection()) - plane.GetNormal()).Norm(), kTiny);
    const ZIMMathPoint above = plane.EvalPoint(4, -5) + 7 * plane.GetNormal();
    EXPECT_NEAR(plane.SignedDistanceTo(above), 7, kTiny);
    EXPECT_LT(plane.GetCoordinates(plane.Project(above)).DistanceTo({4, -5}), kTiny);
  }
  EXPECT_THROW(ZIMMathPlane({}, {1, 0, 0}, {-2, 1e-7, 0}), ZIMError);
  EXPECT_THROW(ZIMMathPlane({}, {0, 0, 0}, {0, 1, 0}), ZIMError);
  EXPECT_THROW(ZIMMathPlane({}, {1, 0, 0}, {0, NAN, 0}), ZIMError);
}

TEST(Line, MeetsPlanesAndPassesLines) {
  const ZIMMathLine line({0, 0, 5}, ZIMMathPoint(3, 0, 9));
  // The direction is normalised to (0.6, 0, 0.8), so 5 + 0.8 t = 0 gives t = -6.25: the parameter
  // is a length, negative behind the origin.
  EXPECT_NEAR(XPlaneLine(ZIMMathPlane(), line).value(), -6.25, kTiny);
  EXPECT_FALSE(XPlaneLine(ZIMMathPlane({}, {0, 1, 0}), line));

  const ZIMMathLine skew({1, 2, 0}, ZIMMathVector(1, 0, 0));
  const ZIMMathLineDistance nearest = Distance(line, skew);
  EXPECT_TRUE(nearest.isUnique);
  EXPECT_NEAR(nearest.distance, 2, kTiny);
  EXPECT_NEAR(line.EvalPoint(nearest.parameter1).DistanceTo(skew.EvalPoint(nearest.parameter2)), 2, kTiny);
  EXPECT_FALSE(Distance(skew, ZIMMathLine()).isUnique);
}

TEST(Transformation, ComposesAndInverts) {
  const auto turn = ZIMMathTransformation::Rotation({{1, 1, 0}, ZIMMathVector(0, 0, 1)}, ZIMPIBY2);
  EXPECT_LT((turn * ZIMMathPoint(2, 1, 4)).DistanceTo({1, 2, 4}), kTiny);
  EXPECT_TRUE(turn.IsRigid());

  const ZIMMathTransformation shear({{1, 2, 0}, {0, 1, 3}, {4, 0, 1}}, {5, 6, 7});
  const ZIMMathPoint point(1, -2, 3);
  EXPECT_LT(((shear * turn) * point).DistanceTo(shear * (turn * point)), kTiny);
  EXPECT_TRUE((shear.Inverse() * shear).IsIdentity());
  EXPECT_FALSE(shear.IsIdentity() || shear.IsRigid());
  EXPECT_THROW(ZIMMathTransformation({{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}, {}).Inverse(), ZIMError);

  const ZIMMathAxis axis({1, 2, 3}, {0, 1, 1}, {1, 0, 0});
  EXPECT_LT(axis.ToLocal(ZIMMathTransformation::Placement(axis) * point).DistanceTo(point), kTiny);

  const ZIMMathTransformation2D flat({{1, 2}, {3, 4}}, {5, 6});
  EXPECT_TRUE(IsIdentity2D(flat * flat.Inverse()));
  EXPECT_FALSE(IsIdentity2D(flat));
}

TEST(Box, EmptyMeetsNothingAndTouchingCounts) {
  const ZIMMathBox cube({0, 0, 0}, {1, 1, 1}), flat({1, 0, 0}, {1, 2, 2});
  ZIMMathBox empty;
  empty.Inflate(5);
  empty.LocalScale(2);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsIntersecting(cube, 1e10) || cube.IsIntersecting(empty, 1e10) || cube.IsContaining(empty));
  EXPECT_FALSE(empty.IsIntersecting(ZIMMathPlane()));
  EXPECT_TRUE(cube.IsIntersecting(flat));

  ZIMMathBox common = cube;
  common.AddInside(empty);
  // The result is also an input here, so limits must not be overwritten before they are read. The
  // boxes share the face x = 1, which leaves a flat box and not an empty one.
  common.SetToIntersection(common, flat);
  EXPECT_EQ(common, ZIMMathBox({1, 0, 0}, {1, 1, 1}));
  common.SetToIntersection(cube, ZIMMathBox({0, 0, 2}, {1, 1, 3}));
  EXPECT_TRUE(common.IsEmpty());

  EXPECT_DOUBLE_EQ(cube.DistanceTo({4, 5, 0.5}), 5);
  // A plane 0.0005 off the face still touches it, one 0.002 off does not.
  EXPECT_TRUE(cube.IsIntersecting(ZIMMathPlane({0, 0, 1.0005}, {0, 0, -1})));
  EXPECT_FALSE(cube.IsIntersecting(ZIMMathPlane({0, 0, 1.002}, {0, 0, -1})));
  // Over this box x - y runs from 1 - 2 = -1 to 1 - 0 = 1.
  EXPECT_EQ(ComputeBoxExtension({1, -1, 0}, flat), (ZIMMathInterval{-1, 1}));
}

TEST(Tolerance, ComparesRelativelyAndAbsolutely) {
  const ZIMTolerance& tolerance = ZIMGetDefaultTolerance();
  // The gap of 5e-4 is 5e-10 of 1e6, but 5e-4 of 1; the third argument is an absolute tolerance
  // wide enough to cover it.
  EXPECT_EQ(tolerance.Compare(1e6, 1e6 + 5e-4), 0);
  EXPECT_EQ(tolerance.Compare(1, 1 + 5e-4), -1);
  EXPECT_EQ(tolerance.Compare(1, 1 + 5e-4, 1e-3), 0);
}

TEST(SetOfPoints, TakesItsOwnPointsAndRefusesBadOnes) {
  ZIMMathSetOfPointsND set(2);
  EXPECT_THROW(set.Last(), ZIMError);
  set.Add(std::array{1.0, 2.0});
  // The argument may refer to the set's own storage, which can move as the set grows. The copy
  // must then outlive the change of point 0: (1, 2) is 5 from (-2, -2), while (7, 7) is over 12
  // away.
  set.Add(set.First());
  set.Set(0, std::array{7.0, 7.0});
  EXPECT_DOUBLE_EQ(set.DistanceTo(std::array{-2.0, -2.0}), 5);
  EXPECT_THROW(set.Add(std::array{1.0}), ZIMError);
}

}  // namespace
