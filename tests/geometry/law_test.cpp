/*
 * Laws, real functions of one parameter over an interval, are made by a ZIMGeoFactory and compared
 * with closed forms worked out by hand. Several tests send a table of named rows through one loop,
 * and SCOPED_TRACE names the row that failed. Composite laws are then joined, scaled, split,
 * cloned, removed and streamed, and the checks follow what becomes of the piece laws that a
 * composite holds by pointer. The laws belong to the factory that made them, so the tests keep
 * plain pointers and declare the factory before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLawUtilities.h"
#include "geometry/ZIMQRXStream.h"
#include "math/ZIMMathPolynomialX.h"

namespace {

/// A function that gives only its value, so that derivatives, range and roots go through the general searches.
class ValueOnly final : public ZIMMathFunctionX {
 public:
  using Formula = double (*)(double);
  explicit ValueOnly(Formula iFormula) : _Formula(iFormula) {}
  double Eval(double iT) const override { return _Formula(iT); }
  const char* IsA() const override { return "ValueOnly"; }
  // The tests hand CreateLaw a temporary that is gone before the law is first evaluated. A
  // duplicate carries just the function pointer and does not refer back to the object it was
  // copied from.
  std::unique_ptr<ZIMMathFunctionX> Duplicate() const override { return std::make_unique<ValueOnly>(*this); }

 private:
  Formula _Formula;
};

// 1 + cos(t - 0.3141): its maximum 2 and its double root lie between any two samples of a regular grid.
double Wave(double iT) { return 1 + std::cos(iT - 0.3141); }
double Sine(double iT) { return std::sin(iT); }
// Touches zero at 1.3 without changing sign, so a search for sign changes alone would not find
// this root.
double Parabola(double iT) { return (iT - 1.3) * (iT - 1.3); }

// The coefficients run from the constant term upwards: {1, 0, -2, 1} is 1 - 2t² + t³.
ZIMCompositeLaw* Polynomial(ZIMGeoFactory& ioFactory, double iLow, double iHigh,
                            const ZIMMathPolynomialX::Coefficients& iCoefficients) {
  return ioFactory.CreateLaw(iLow, iHigh, ZIMMathPolynomialX(0, iCoefficients));
}

TEST(Law, EvaluatesLikeItsClosedForm) {
  ZIMGeoFactory factory;
  struct Case {
    std::string name;
    ZIMLaw* law;
    // These are plain function pointers, so the lambdas in the table cannot capture anything.
    double (*value)(double);
    double (*slope)(double);
    // The expected bounds are in ascending order, also for the row whose points are given from 10
    // down to 0.
    double low, high;
  };
  const std::vector<Case> cases = {
      {"constant", factory.CreateConstantLaw(0, 10, 3), [](double) { return 3.0; }, [](double) { return 0.0; }, 0, 10},
      {"linear", factory.CreateLinearLaw(0, 2, 10, 7), [](double t) { return 2 + t / 2; }, [](double) { return 0.5; },
       0, 10},
      {"linear given downwards", factory.CreateLinearLaw(10, 7, 0, 2), [](double t) { return 2 + t / 2; },
       [](double) { return 0.5; }, 0, 10},
      {"cubic", Polynomial(factory, -1, 2, {1, 0, -2, 1}), [](double t) { return 1 - 2 * t * t + t * t * t; },
       [](double t) { return -4 * t + 3 * t * t; }, -1, 2},
      {"general", factory.CreateLaw(0, 4, ValueOnly(Sine)), Sine, [](double t) { return std::cos(t); }, 0, 4},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ASSERT_TRUE(item.law);
    double low = 0, high = 0;
    item.law->GetBounds(low, high);
    EXPECT_EQ(low, item.low);
    EXPECT_EQ(high, item.high);
    // The last place lies past the upper bound. A law is expected to go on by its formula there:
    // the linear one gives 2 + 11 / 2 = 7.5 at t = 11.
    for (double t : {item.low, 0.37 * item.low + 0.63 * item.high, item.high, item.high + 1}) {
      EXPECT_NEAR(item.law->Eval(t), item.value(t), 1e-12);
      // The slope has a wider tolerance than the value because the general row offers no
      // derivative of its own and gets one worked out from values.
      EXPECT_NEAR(item.law->EvalFirstDeriv(t), item.slope(t), 1e-7);
      EXPECT_NEAR(item.law->GetFunction().Eval(t), item.value(t), 1e-12);
    }
  }
  // This check and the composites below rely on the order of the table: row 0 is the constant law,
  // row 1 the linear one.
  EXPECT_EQ(ZIMCast<ZIMConstantLaw>(cases[0].law)->GetValue(), 3);
  // An interval without length gives null, here from 1 to 1 and next from 2 to 2. Two pieces need
  // three ascending bounds, so {0, 1} has one too few and {0, 2, 1} turns back.
  EXPECT_FALSE(factory.CreateConstantLaw(1, 1, 3));
  EXPECT_FALSE(factory.CreateLinearLaw(2, 0, 2, 1));
  EXPECT_FALSE(factory.CreateCompositeLaw({0, 1}, {cases[0].law, cases[1].law}));
  EXPECT_FALSE(factory.CreateCompositeLaw({0, 2, 1}, {cases[0].law, cases[1].law}));
}

TEST(Law, ValueRangeIsExactAndFindsExtremaBetweenSamples) {
  ZIMGeoFactory factory;
  struct Case {
    std::string name;
    ZIMLaw* law;
    // A tolerance of 0 asks for equality.
    double least, greatest, tolerance;
  };
  // At t = 4/3 the cubic is 1 - 32/9 + 64/27 = -5/27, which lies below its end values 0.375 and 1,
  // so the ends alone would not give the least value.
  const std::vector<Case> cases = {
      {"linear", factory.CreateLinearLaw(0, 7, 10, -2), -2, 7, 0},
      {"constant", factory.CreateConstantLaw(0, 1, -4), -4, -4, 0},
      // 1 - 2t² + t³ has a minimum at t = 4/3 and a maximum at t = 0, both inside [-0.5, 2].
      {"cubic", Polynomial(factory, -0.5, 2, {1, 0, -2, 1}), -5.0 / 27, 1, 1e-15},
      {"general", factory.CreateLaw(0, 5, ValueOnly(Wave)), 0, 2, 1e-12},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    double least = 0, greatest = 0;
    item.law->GetValueRange(least, greatest);
    EXPECT_NEAR(least, item.least, item.tolerance);
    EXPECT_NEAR(greatest, item.greatest, item.tolerance);
  }
  // A composite has the range of the parts of its pieces that it lends, and its scale turns it about.
  ZIMCompositeLaw* both = factory.CreateCompositeLaw({0, 10, 15}, {cases[0].law, cases[1].law});
  // The pieces reach from -4 to 7. A negative factor swaps the ends: 7 becomes the least value
  // -3.5 and -4 the greatest value 2.
  both->Scale(-0.5);
  double least = 0, greatest = 0;
  both->GetValueRange(least, greatest);
  EXPECT_EQ(least, -3.5);
  EXPECT_EQ(greatest, 2);
}

TEST(Law, JointsTellTheirContinuity) {
  ZIMGeoFactory factory;
  // At t = 1 this piece has the value 1, the slope 2 and the second derivative 2. The laws set
  // above it match none, some or all of these.
  ZIMLaw* square = Polynomial(factory, 0, 1, {0, 0, 1, 0});
  struct Case {
    std::string name;
    ZIMLaw* below;
    ZIMLaw* above;
    // The highest order that matches across the joint, with -1 where the values themselves differ.
    // The last row has one polynomial on both sides and still answers 2.
    int continuity;
  };
  const std::vector<Case> cases = {
      {"jump", factory.CreateConstantLaw(0, 1, 1), factory.CreateConstantLaw(1, 2, 2), -1},
      {"corner", factory.CreateLinearLaw(0, 0, 1, 1), factory.CreateConstantLaw(1, 2, 1), 0},
      {"tangent", square, factory.CreateLinearLaw(1, 1, 2, 3), 1},
      {"curvature", square, Polynomial(factory, 1, 2, {0, 0, 1, 0}), 2},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMCompositeLaw* law = factory.CreateCompositeLaw({0, 1, 2}, {item.below, item.above});
    // Joints are the inner bounds only, so three bounds make one joint of index 0, and index 1
    // throws.
    ASSERT_EQ(law->GetNbJoints(), 1);
    EXPECT_EQ(law->GetJointParam(0), 1);
    EXPECT_EQ(law->GetContinuity(0, 1e-9), item.continuity);
    EXPECT_EQ(law->GetPieces(), (std::vector<ZIMLaw*>{item.below, item.above}));
  }
  EXPECT_THROW(factory.CreateCompositeLaw({0, 1, 2}, {square, square})->GetJointParam(1), ZIMError);
}

TEST(Law, APieceIsMappedOntoItsSpan) {
  ZIMGeoFactory factory;
  // The ramp from 0 to 1 over [0, 1], stretched over [2, 4].
  ZIMCompositeLaw* law = factory.CreateCompositeLaw({2, 4}, {factory.CreateLinearLaw(0, 0, 1, 1)});
  // The place 3 maps to (3 - 2) / (4 - 2) = 0.5 on the ramp. The slope is divided by the stretch
  // of 2, and solving maps back: 0.25 is met at 2 + 2 * 0.25 = 2.5.
  EXPECT_DOUBLE_EQ(law->Eval(3), 0.5);
  EXPECT_DOUBLE_EQ(law->EvalFirstDeriv(3), 0.5);
  EXPECT_EQ(law->Solve(0.25, 1e-9), std::vector<double>{2.5});
  EXPECT_EQ(law->GetNbJoints(), 0);
}

TEST(Law, SolveFindsCrossingsDoubleRootsAndStretches) {
  ZIMGeoFactory factory;
  ZIMLawUtilities utilities(&factory);
  struct Case {
    std::string name;
    ZIMLaw* law;
    double value;
    // Roots are expected in ascending order. Where the law keeps the value over a whole stretch,
    // the two ends of the stretch stand for it, as 1 and 2 do for the middle step.
    std::vector<double> roots;
    // The place of a double root is far less sharp than its value: at 1.3 + 1e-5 the parabola is
    // still only 1e-10.
    double tolerance;
  };
  const double pi = std::numbers::pi;
  const std::vector<Case> cases = {
      {"linear", factory.CreateLinearLaw(0, 2, 10, 7), 4.5, {5}, 1e-14},
      {"linear at its end", factory.CreateLinearLaw(0, 2, 10, 7), 7, {10}, 0},
      {"out of reach", factory.CreateLinearLaw(0, 2, 10, 7), 8, {}, 0},
      {"stretch of a step", utilities.CreatePiecewiseConstantLaw({0, 1, 2, 3}, {1, 3, 1}), 3, {1, 2}, 0},
      {"sine", factory.CreateLaw(0.5, 10, ValueOnly(Sine)), 0, {pi, 2 * pi, 3 * pi}, 1e-12},
      {"double root", factory.CreateLaw(0, 5, ValueOnly(Wave)), 0, {pi + 0.3141}, 1e-6},
      {"double root of a square", factory.CreateLaw(0, 3, ValueOnly(Parabola)), 0, {1.3}, 1e-4},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const std::vector<double> roots = item.law->Solve(item.value, 1e-9);
    // Equal sizes keep the loop within both vectors and also catch a double root that is reported
    // twice.
    ASSERT_EQ(roots.size(), item.roots.size());
    for (std::size_t k = 0; k < roots.size(); ++k) EXPECT_NEAR(roots[k], item.roots[k], item.tolerance);
  }
}

TEST(Law, SplitGivesTheValuesOnEachSide) {
  ZIMGeoFactory factory;
  ZIMLawUtilities utilities(&factory);
  ZIMCompositeLaw* law = factory.CreateCompositeLaw(
      {0, 1, 3}, {factory.CreateLinearLaw(0, 0, 1, 1), Polynomial(factory, 1, 3, {0, 0, 1, 0})});
  // The cut at 2 falls inside the second piece, so both sides need a part of it.
  const auto [lower, upper] = utilities.SplitALaw(2, law, 1e-6);
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(lower->GetLow(), 0);
  EXPECT_EQ(lower->GetHigh(), 2);
  EXPECT_EQ(upper->GetLow(), 2);
  EXPECT_EQ(upper->GetHigh(), 3);
  for (double t : {0.0, 0.4, 1.0, 1.7, 2.0}) EXPECT_NEAR(lower->Eval(t), law->Eval(t), 1e-14);
  for (double t : {2.0, 2.6, 3.0}) EXPECT_NEAR(upper->Eval(t), law->Eval(t), 1e-14);
  // The lower side still names both laws of the original: the cut piece is shared and lent over a
  // shorter part, not replaced by a new law.
  EXPECT_EQ(lower->GetPieces(), law->GetPieces());

  // Near a joint the cut is at the joint, and each side keeps whole pieces.
  const auto [below, above] = utilities.SplitALaw(1 + 1e-4, law, 1e-3);
  ASSERT_TRUE(below && above);
  // The cut asked for at 1.0001 is within 1e-3 of the joint, so it moves to 1 and leaves no sliver
  // of the second piece below.
  EXPECT_EQ(below->GetHigh(), 1);
  EXPECT_EQ(below->GetPieces().size(), 1u);
  EXPECT_EQ(above->GetPieces().size(), 1u);

  const auto constant = utilities.SplitALaw(0.5, factory.CreateConstantLaw(0, 1, 4), 1e-6);
  ASSERT_TRUE(ZIMCast<ZIMConstantLaw>(constant.first) && ZIMCast<ZIMConstantLaw>(constant.second));
  EXPECT_EQ(ZIMCast<ZIMConstantLaw>(constant.second)->GetValue(), 4);
  // A cut nearer to an end than the tolerance, here 1e-7 against 1e-6, gives no parts.
  EXPECT_FALSE(utilities.SplitALaw(3 - 1e-7, law, 1e-6).first);
}

TEST(Law, CloneCopiesIntoAnotherFactoryAndKeepsSharing) {
  ZIMGeoFactory factory, other;
  ZIMLaw* ramp = factory.CreateLinearLaw(0, 0, 1, 1);
  ZIMCompositeLaw* law = factory.CreateCompositeLaw({0, 1, 2}, {ramp, ramp});
  law->Scale(3);
  auto* copy = ZIMCast<ZIMCompositeLaw>(law->Clone(&other));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetFactory(), &other);
  EXPECT_NE(copy->GetPieces()[0], ramp);
  // The ramp serves twice in the original, and the copy keeps that: it is cloned once and both
  // places point to the one clone.
  EXPECT_EQ(copy->GetPieces()[0], copy->GetPieces()[1]);
  for (double t : {0.0, 0.5, 1.5, 2.0}) EXPECT_EQ(copy->Eval(t), law->Eval(t));
  copy->Scale(2);
  // The original still gives 3 * 0.5, so the scale belongs to each composite.
  EXPECT_EQ(law->Eval(0.5), 1.5);

  law->Freeze();
  EXPECT_THROW(law->Scale(2), ZIMError);
  EXPECT_TRUE(law->Clone(nullptr)->IsModifiable());
}

TEST(Law, ACompositeOutlivesTheRemovalOfItsPieces) {
  ZIMGeoFactory factory;
  ZIMLawUtilities utilities(&factory);
  ZIMLaw* ramp = factory.CreateLinearLaw(0, 0, 1, 1);
  ZIMLaw* step = factory.CreateConstantLaw(1, 2, 1);
  ZIMCompositeLaw* law = factory.CreateCompositeLaw({0, 1, 2}, {ramp, step});
  // Explicit mode is what lets the composite, and through it the pieces, come through Collect.
  law->SetMode(ZIMObjectMode::kExplicit);
  // A piece in use is not removed at once. The request waits until the composite goes.
  factory.Remove(ramp);
  factory.Remove(step);
  EXPECT_FALSE(ramp->IsRemoved());
  EXPECT_FALSE(step->IsRemoved());
  factory.Collect();
  EXPECT_EQ(law->Eval(0.5), 0.5);
  factory.Remove(law, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(law->IsRemoved() && ramp->IsRemoved() && step->IsRemoved());

  // The pieces of a piecewise constant law go with it.
  ZIMCompositeLaw* steps = utilities.CreatePiecewiseConstantLaw({0, 1, 2}, {5, 6});
  // The list is copied first because it is read after the law has been removed.
  const std::vector<ZIMLaw*> pieces = steps->GetPieces();
  factory.Remove(steps);
  EXPECT_TRUE(pieces[0]->IsRemoved() && pieces[1]->IsRemoved());
}

TEST(Law, StreamsAndComesBackTheSame) {
  ZIMGeoFactory factory;
  ZIMLawUtilities utilities(&factory);
  ZIMLaw* ramp = factory.CreateLinearLaw(0, 1, 1, 2);
  ZIMCompositeLaw* law = factory.CreateCompositeLaw(
      {0, 1, 2, 4}, {ramp, factory.CreateConstantLaw(5, 6, 2), Polynomial(factory, 0, 2, {2, 0, -1, 0.25})});
  law->Scale(1.5);
  ZIMCompositeLaw* general = factory.CreateLaw(0, 5, ValueOnly(Wave));
  ZIMLaw* approximation = utilities.Stream(general, 1e-7);
  // A law that can be streamed as it is comes back itself, without a copy. Only the general one is
  // replaced by an approximation.
  EXPECT_EQ(utilities.Stream(law, 1e-7), law);
  ASSERT_TRUE(approximation && approximation != general && approximation->IsStreamable());
  EXPECT_FALSE(general->IsStreamable());

  ZIMQRXStream out;
  out.WriteGeometryQ9("law", law);
  out.WriteGeometryQ9("approximation", approximation);
  ZIMGeoFactory target;
  ZIMQRXStream in(out.GetBytes());
  const auto* read = ZIMCast<ZIMCompositeLaw>(in.ReadGeometryQ9("law", &target));
  const auto* readApproximation = ZIMCast<ZIMLaw>(in.ReadGeometryQ9("approximation", &target));
  ASSERT_TRUE(read && readApproximation && !in.HasFailed());
  EXPECT_TRUE(ZIMCast<ZIMConstantLaw>(read->GetPieces()[1]));
  // The walk starts before the first bound and ends past the last one. Steps of 0.25 are exact in
  // binary, so it also lands on the joints 1 and 2 themselves.
  for (double t = -0.5; t <= 4.5; t += 0.25) {
    EXPECT_EQ(read->Eval(t), law->Eval(t));
    EXPECT_EQ(read->EvalFirstDeriv(t), law->EvalFirstDeriv(t));
  }
  for (double t = 0; t <= 5; t += 0.01) EXPECT_NEAR(readApproximation->Eval(t), Wave(t), 1e-7);
  factory.Remove(approximation, ZIMRemoveMode::kWithDependencies);
  // The approximation does not count the law it was made from among its dependencies, so the
  // cascade leaves that law alone.
  EXPECT_FALSE(general->IsRemoved());
}

}  // namespace
