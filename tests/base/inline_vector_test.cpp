#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"

namespace {

constexpr std::size_t kRoom = 4;
using Vector = ZIMInlineVector<int, kRoom>;

std::vector<int> Items(const Vector& iVector) { return {iVector.begin(), iVector.end()}; }

// Sizes on both sides of the inline room, each checked against a std::vector filled alike: through copies, moves
// (from the inline room and from the heap) and removals.
TEST(InlineVector, KeepsItsItemsInOrderAcrossItsRoom) {
  for (const std::size_t size : {0, 1, 4, 5, 9, 40}) {
    Vector vector;
    std::vector<int> model;
    for (std::size_t index = 0; index < size; ++index) {
      vector.push_back(static_cast<int>(7 * index % 11));
      model.push_back(static_cast<int>(7 * index % 11));
    }
    EXPECT_EQ(Items(vector), model) << size;
    EXPECT_EQ(vector.IsInline(), size <= kRoom) << size;

    const Vector copy = vector;
    Vector assigned;
    assigned.push_back(99);
    assigned = copy;
    EXPECT_EQ(Items(copy), model) << size;
    EXPECT_EQ(Items(assigned), model) << size;

    Vector moved = std::move(vector);
    EXPECT_TRUE(vector.empty()) << size;
    EXPECT_EQ(Items(moved), model) << size;
    vector.push_back(-1);
    EXPECT_EQ(Items(vector), std::vector<int>{-1}) << size;
    EXPECT_EQ(Items(moved), model) << size;

    const auto isOdd = [](int iItem) { return iItem % 2 != 0; };
    const std::size_t removed = erase_if(moved, isOdd);
    EXPECT_EQ(removed, std::erase_if(model, isOdd)) << size;
    EXPECT_EQ(Items(moved), model) << size;
    EXPECT_EQ(Items(copy).size(), size) << size;
  }
}

// The item appended may lie in the vector itself, at the moment the vector leaves its room.
TEST(InlineVector, AppendsOneOfItsOwnItemsWhileGrowing) {
  Vector vector;
  for (int item = 1; item <= static_cast<int>(kRoom); ++item) vector.push_back(item);
  vector.push_back(vector[0]);
  EXPECT_EQ(Items(vector), (std::vector<int>{1, 2, 3, 4, 1}));
}

}  // namespace
