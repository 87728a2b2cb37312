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

// Insertions (of an item and of a range of the vector itself), removals, resizes and swaps, from sizes on both sides
// of the room, each checked against a std::vector edited alike.
TEST(InlineVector, EditsAgreeWithAStdVectorAcrossItsRoom) {
  for (const std::size_t size : {1, 2, 3, 4, 5, 9}) {
    Vector vector;
    std::vector<int> model;
    for (std::size_t index = 0; index < size; ++index) {
      vector.push_back(static_cast<int>(index) + 10);
      model.push_back(static_cast<int>(index) + 10);
    }
    const std::size_t middle = size / 2;
    vector.insert(vector.begin() + middle, -1);
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(middle), -1);
    EXPECT_EQ(Items(vector), model) << size;
    vector.insert(vector.begin(), vector.begin() + 1, vector.end());
    std::vector<int> grown;
    for (std::size_t index = 1; index < model.size(); ++index) grown.push_back(model[index]);
    for (const int item : model) grown.push_back(item);
    model = grown;
    EXPECT_EQ(Items(vector), model) << size;
    vector.erase(vector.begin() + 1, vector.begin() + 3);
    model.erase(model.begin() + 1, model.begin() + 3);
    EXPECT_EQ(Items(vector), model) << size;
    vector.resize(size + 6, 7);
    model.resize(size + 6, 7);
    EXPECT_EQ(Items(vector), model) << size;
    vector.resize(2);
    model.resize(2);
    const std::size_t room = vector.capacity();
    vector.resize(3);
    model.resize(3);
    EXPECT_EQ(Items(vector), model) << size;
    EXPECT_EQ(vector.capacity(), room) << size;

    Vector other{5, 6, 7, 8, 9, 10};
    vector.swap(other);
    EXPECT_EQ(Items(vector), (std::vector<int>{5, 6, 7, 8, 9, 10})) << size;
    EXPECT_EQ(Items(other), model) << size;
    EXPECT_TRUE(other == Vector(model.begin(), model.end())) << size;
    EXPECT_FALSE(other == vector) << size;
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
