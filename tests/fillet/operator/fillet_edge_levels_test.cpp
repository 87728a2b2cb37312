// The pairs of levels of faces around a chain are tried in zig-zag order: rows and columns of the matrix of pairs
// alternate, each scan taking the first pair not yet tried. Pair (1, 1), the two adjacent faces, is tried already.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fillet/operator/ZIMFilletEdge.h"

namespace {

std::vector<std::pair<int, int>> Order(int iNbLeft, int iNbRight) {
  ZIMFilletEdge::TriedPairs pairs(iNbLeft, std::vector<bool>(iNbRight, false));
  pairs[0][0] = true;
  std::vector<std::pair<int, int>> order;
  int turn = 1;
  int left = 0;
  int right = 0;
  while (ZIMFilletEdge::TryNewNonAdjLevels(pairs, left, right, turn)) order.emplace_back(left, right);
  return order;
}

}  // namespace

TEST(FilletEdgeLevels, PairsOfLevelsAreTriedInZigZagOrder) {
  struct Row {
    int nbLeft, nbRight;
    std::vector<std::pair<int, int>> order;
  };
  const Row rows[] = {
      {1, 1, {}},
      {3, 3, {{1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      {1, 3, {{1, 2}, {1, 3}}},
      {2, 3, {{1, 2}, {2, 1}, {1, 3}, {2, 2}, {2, 3}}},
  };
  for (const Row& row : rows) EXPECT_EQ(Order(row.nbLeft, row.nbRight), row.order) << row.nbLeft << "x" << row.nbRight;
}
