#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/ZIMError.h"
#include "math/constants.h"
#include "math/linear_solve.h"
#include "math/quadrature.h"
#include "math/roots.h"

namespace {

TEST(LinearSolve, PivotsWhateverTheScaleOfTheRows) {
  const auto x = SolveLinear<3>({{{0, 2e-20, 1e-20}, {1e9, 0, 1e9}, {1, 1, 0}}}, {7e-20, 4e9, 3});
  ASSERT_TRUE(x);
  for (int index = 0; index < 3; ++index) EXPECT_NEAR((*x)[index], index + 1, 1e-14);
  EXPECT_FALSE(SolveLinear<3>({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, {1, 2, 3}));
  EXPECT_FALSE(SolveLinear<2>({{{1, NAN}, {0, 1}}}, {1, 2}));
}

TEST(LinearSolve, BandWithAZeroDiagonal) {
  constexpr int kSize = 30;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> entry(1, 2);
  ZIMBandMatrix matrix(kSize, 2, 1);
  std::vector<double> values(2 * kSize, 0.0);
  for (int row = 0; row < kSize; ++row) {
    for (int column = std::max(0, row - 2); column <= std::min(kSize - 1, row + 1); ++column) {
      matrix(row, column) = row == column ? 0 : entry(random);
      values[2 * row] += matrix(row, column) * column;
      values[2 * row + 1] += matrix(row, column);
    }
  }
  ASSERT_TRUE(matrix.Solve(values, 2));
  for (int row = 0; row < kSize; ++row) {
    EXPECT_NEAR(values[2 * row], row, 1e-8);
    EXPECT_NEAR(values[2 * row + 1], 1, 1e-8);
  }
  EXPECT_THROW(matrix(0, 2), ZIMError);
  EXPECT_FALSE(ZIMBandMatrix(2 * kSize, 1, 1).Solve(values));
}

TEST(Quadrature, EachRuleIsExactToItsDegree) {
  for (int order = 1; order <= kZIMMaxGaussOrder; ++order) {
    const auto power = [&](double iX) { return 2 * order * std::pow(iX, 2 * order - 1); };
    EXPECT_NEAR(IntegrateGauss(power, 0, 1, order), 1, 1e-13) << order;
  }
}

TEST(Quadrature, AdaptsToKinksAndPeaksOrThrows) {
  EXPECT_NEAR(IntegrateAdaptive([](double iX) { return std::abs(iX - 0.3); }, 1, 0), -0.29, 1e-11);
  EXPECT_NEAR(IntegrateAdaptive([](double iX) { return std::sqrt(1 - iX * iX); }, -1, 1), ZIMPIBY2, 1e-11);
  EXPECT_NEAR(IntegrateAdaptive([](double iX) { return std::sin(iX); }, 0, 20 * ZIMPI), 0, 1e-11);
  EXPECT_THROW(IntegrateAdaptive([](double iX) { return 1 / iX; }, 0, 1), ZIMError);
}

TEST(Roots, BracketedRootIsFoundFastOrSurely) {
  int nbCalls = 0;
  const auto smooth = [&](double iX) { return ++nbCalls, std::cos(iX) - iX; };
  EXPECT_NEAR(FindRoot(smooth, 3, -2).value(), 0.7390851332151607, 1e-15);
  EXPECT_LE(nbCalls, 12);
  EXPECT_NEAR(FindRoot([](double iX) { return iX < 0.1 ? -1 : 1e9; }, 0, 1, 1e-9).value(), 0.1, 1e-9);
  EXPECT_NEAR(FindRoot([](double iX) { return std::pow(iX, 9); }, -1, 4, 1e-9).value(), 0, 1e-9);
  EXPECT_FALSE(FindRoot(smooth, 1, 2));
}

TEST(Roots, MinimumInsideAtAKinkOrAtAnEnd) {
  int nbCalls = 0;
  EXPECT_NEAR(FindMinimum([&](double iX) { return ++nbCalls, std::cos(iX); }, 1, 6, 1e-7).argument, ZIMPI, 1e-7);
  EXPECT_LE(nbCalls, 15);
  EXPECT_NEAR(FindMinimum([](double iX) { return std::abs(iX - 2); }, 5, -1, 1e-9).argument, 2, 1e-9);
  EXPECT_EQ(FindMinimum([](double iX) { return iX; }, 1, 3, 1e-6).argument, 1);
}

TEST(Roots, Quadratics) {
  const struct {
    ZIMRoots found;
    std::vector<double> expected;
  } cases[] = {
      {SolveQuadratic(1, -1e8, 1), {1e-8, 1e8}},
      {SolveQuadratic(1, -0.2, 0.01), {0.1}},
      {SolveQuadratic(1, 0, 1), {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    ASSERT_EQ(row.found.Size(), std::ssize(row.expected));
    for (int index = 0; index < row.found.Size(); ++index) {
      EXPECT_NEAR(row.found[index], row.expected[index], 1e-12 * std::abs(row.expected[index]));
    }
  }
}

}  // namespace
