#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "math/ZIMBoxTree.h"
#include "math/ZIMTriangulation.h"

namespace {

TEST(BoxTree, AgreesWithTryingEverything) {
  std::mt19937 random(2);
  std::uniform_real_distribution<double> place(0, 20), size(0, 3);
  std::vector<ZIMMathBox> boxes(1);  // The first one is empty.
  while (boxes.size() < 200) {
    const ZIMMathPoint low{place(random), place(random), place(random)};
    boxes.emplace_back(low, low + ZIMMathVector{size(random), size(random), 0});
  }
  constexpr double kGap = 0.5;
  std::vector<ZIMBoxTree::Pair> all, different;
  std::vector<int> nearSeventh;
  for (int a = 0; a < std::ssize(boxes); ++a) {
    for (int b = 0; b < std::ssize(boxes); ++b) {
      if (!boxes[a].IsIntersecting(boxes[b], kGap)) continue;
      all.emplace_back(a, b);
      if (a < b) different.emplace_back(a, b);
      if (a == 7) nearSeventh.push_back(b);
    }
  }
  const ZIMBoxTree tree(boxes);
  ASSERT_FALSE(different.empty());
  EXPECT_EQ(tree.FindSelfPairs(kGap), different);
  EXPECT_EQ(tree.FindPairs(tree, kGap), all);
  EXPECT_EQ(tree.FindIntersecting(boxes[7], kGap), nearSeventh);

  EXPECT_TRUE(ZIMBoxTree().FindPairs(tree).empty());

  // Between two sets, few boxes are tried one by one and many go through trees: the pairs are the same.
  EXPECT_EQ(ZIMBoxTree::FindPairs(boxes, boxes, kGap), all);
  const std::span<const ZIMMathBox> firsts = std::span(boxes).first(20), seconds = std::span(boxes).subspan(10, 40);
  ASSERT_LE(firsts.size() * seconds.size(), 1024u);
  const std::vector<ZIMBoxTree::Pair> fewPairs = ZIMBoxTree::FindPairs(firsts, seconds, kGap);
  EXPECT_FALSE(fewPairs.empty());
  EXPECT_EQ(fewPairs, ZIMBoxTree(firsts).FindPairs(ZIMBoxTree(seconds), kGap));
}

TEST(Triangulation, FillsJaggedPolygonsWithAHoleExactly) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> radius(2, 10);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<ZIMMathPoint2D> outer, hole{{-1, -1}, {-1, 0}, {-1, 1}, {1, 1}, {1, 0}, {1, -1}};
    for (int step = 0; step < 60; ++step) {
      const double angle = ZIM2PI * step / 60, r = radius(random);
      outer.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    ZIMTriangulation triangulation(ZIMMathBox2D({-10, -10}, {10, 10}));
    std::vector<ZIMMathPoint2D> points(ZIMTriangulation::kFirstPoint);
    for (const auto& polygon : {outer, hole}) points.insert(points.end(), polygon.begin(), polygon.end());
    for (int point = ZIMTriangulation::kFirstPoint; point < std::ssize(points); ++point) {
      ASSERT_EQ(triangulation.AddPoint(points[point]), point);
    }
    double area = 0;
    int first = ZIMTriangulation::kFirstPoint;
    for (const int size : {std::ssize(outer), std::ssize(hole)}) {
      for (int step = 0; step < size; ++step) {
        const int from = first + step, to = first + (step + 1) % size;
        ASSERT_FALSE(triangulation.AddWall(from, to).crossed);
        area += Cross(points[from].AsVector(), points[to].AsVector()) / 2;
      }
      first += size;
    }
    triangulation.MarkInside();
    EXPECT_EQ(triangulation.GetTriangles().size(), outer.size() + hole.size());
    for (const ZIMTriangulation::Side& side : triangulation.GetInnerSides()) {
      if (triangulation.SplitSide(side)) points.push_back(Middle(points[side[0]], points[side[1]]));
    }
    for (const auto& [a, b, c] : triangulation.GetTriangles()) {
      area -= std::abs(Cross(points[b] - points[a], points[c] - points[a])) / 2;
    }
    EXPECT_NEAR(area, 0, 1e-9);
  }
}

TEST(Triangulation, WallsPassThroughPointsButNotThroughWalls) {
  ZIMTriangulation triangulation(ZIMMathBox2D({0, 0}, {4, 4}));
  const int left = triangulation.AddPoint({0, 2}), right = triangulation.AddPoint({4, 2});
  const int between = triangulation.AddPoint({1, 2});
  const int bottom = triangulation.AddPoint({2, 1.9}), top = triangulation.AddPoint({2, 2.1});
  EXPECT_EQ(triangulation.AddPoint({4, 2}), right);
  EXPECT_EQ(triangulation.AddWall(left, right).path, (std::vector{left, between, right}));
  EXPECT_TRUE(triangulation.AddWall(bottom, top).crossed);
}

}  // namespace
