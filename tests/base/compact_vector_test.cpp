/*
 * Runs one sequence of edits on a ZIMCompactVector and on a std::vector model, for several sizes,
 * and compares their items after the steps.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "base/ZIMCompactVector.h"

namespace {

using Vector = ZIMCompactVector<int>;

std::vector<int> Items(const Vector& iVector) { return {iVector.begin(), iVector.end()}; }

// Sizes on both sides of the one item inside, each checked against a std::vector edited alike: through copies,
// assignments and moves (from the inside and from the heap), erasures and a clear, and growth after each.
TEST(CompactVector, AgreesWithAStdVectorOnBothSidesOfItsInsideItem) {
  for (const std::size_t size : {0, 1, 2, 4, 5, 17}) {
    Vector vector;
    std::vector<int> model;
    for (std::size_t index = 0; index < size; ++index) {
      // The values run 0, 5, 3, 1, 6, 4, 2 and repeat, so neighbours always differ and a shifted
      // item shows.
      vector.push_back(static_cast<int>(5 * index % 7));
      model.push_back(static_cast<int>(5 * index % 7));
    }
    EXPECT_EQ(Items(vector), model) << size;

    const Vector copy = vector;
    Vector assigned;
    // Three items are there beforehand, so the assignment shrinks the vector for sizes 0 to 2 and
    // grows it for 4 and more.
    for (int item = 0; item < 3; ++item) assigned.push_back(-item);
    assigned = copy;
    EXPECT_EQ(Items(copy), model) << size;
    EXPECT_EQ(Items(assigned), model) << size;

    Vector moved = std::move(vector);
    // A vector moved from must be empty and still take new items.
    EXPECT_TRUE(vector.empty()) << size;
    vector.push_back(-1);
    vector.push_back(-2);
    EXPECT_EQ(Items(vector), (std::vector<int>{-1, -2})) << size;
    EXPECT_EQ(Items(moved), model) << size;
    Vector movedInto;
    movedInto.push_back(42);
    movedInto = std::move(moved);
    EXPECT_TRUE(moved.empty()) << size;
    EXPECT_EQ(Items(movedInto), model) << size;

    if (size > 0) {
      // The middle item goes: index 2 of 5, or the only item of 1, which leaves the vector empty.
      movedInto.erase(movedInto.begin() + static_cast<std::ptrdiff_t>(size / 2));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(size / 2));
      EXPECT_EQ(Items(movedInto), model) << size;
    }
    // The conditional yields an int by value, so the item pushed is not a reference into the
    // vector.
    movedInto.push_back(movedInto.empty() ? 8 : movedInto[0]);
    model.push_back(model.empty() ? 8 : model[0]);
    EXPECT_EQ(Items(movedInto), model) << size;

    const std::size_t room = movedInto.capacity();
    movedInto.clear();
    EXPECT_TRUE(movedInto.empty()) << size;
    EXPECT_EQ(movedInto.capacity(), room) << size;
    movedInto.push_back(3);
    EXPECT_EQ(Items(movedInto), std::vector<int>{3}) << size;
    // The copy must not have followed the edits made since.
    EXPECT_EQ(Items(copy).size(), size) << size;
  }
}

}  // namespace
