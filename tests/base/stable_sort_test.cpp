#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/stable_sort.h"

namespace {

struct Item {
  int key;
  int rank;  // the place it was put in, which tells whether equal keys kept their order
  bool operator==(const Item&) const = default;
};

// Lengths on both sides of the insertion sort's bound, with many equal keys, against the standard stable sort.
TEST(StableSortByKey, OrdersAsTheStandardStableSortDoes) {
  for (const std::size_t size : {0, 1, 2, 3, 7, 16, 17, 40}) {
    ZIMInlineVector<Item, 4> items;
    for (std::size_t index = 0; index < size; ++index)
      items.push_back({static_cast<int>(7 * index % 5), static_cast<int>(index)});
    std::vector<Item> model(items.begin(), items.end());
    std::ranges::stable_sort(model, {}, &Item::key);
    StableSortByKey(items, &Item::key);
    EXPECT_EQ(std::vector<Item>(items.begin(), items.end()), model) << size;
  }
}

}  // namespace
