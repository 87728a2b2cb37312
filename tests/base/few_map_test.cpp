#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMFewMap.h"

namespace {

/// The value that a key is given: its number after a letter.
std::string ValueOf(int iKey) {
  std::string value = "v";
  value += std::to_string(iKey);
  return value;
}

// Sizes on both sides of the few pairs looked for in place, with room made for them at once or not: each key is offered
// three times, through each of the three ways in, and the map is checked against a std::map filled alike and against
// the order in which the keys came.
TEST(FewMap, AgreesWithAStdMapAcrossItsIndex) {
  for (const auto& [size, room] : {std::pair{0, 0}, {1, 0}, {8, 0}, {9, 0}, {40, 0}, {9, 9}, {40, 20}, {40, 64}}) {
    ZIMFewMap<int, std::string> map;
    map.Reserve(static_cast<std::size_t>(room));
    std::map<int, std::string> model;
    std::vector<int> order;
    for (int index = 0; index < size; ++index) {
      const int key = 7 * index % 41;
      std::string value = ValueOf(key);
      const auto [held, isNew] = map.TryInsert(key, std::move(value));
      EXPECT_TRUE(isNew) << size << " " << room << " " << key;
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(*held, ValueOf(key));
      model[key] = *held;
      order.push_back(key);
    }
    for (const int key : order) {
      std::string offered = "other";
      const auto [held, isNew] = map.TryInsert(key, std::move(offered));
      EXPECT_FALSE(isNew) << size << " " << key;
      EXPECT_EQ(offered, "other") << "a key already there takes nothing";
      EXPECT_EQ(held, map.Find(key));
      EXPECT_FALSE(map.Insert(key, "again"));
      EXPECT_EQ(map[key], model[key]);
    }
    EXPECT_EQ(map.Find(-1), nullptr);
    EXPECT_FALSE(map.Contains(41));
    ASSERT_EQ(map.Size(), size);
    std::vector<int> keys;
    for (const auto& [key, value] : map) {
      keys.push_back(key);
      EXPECT_EQ(value, model[key]);
    }
    EXPECT_EQ(keys, order) << size;
  }
}

}  // namespace
