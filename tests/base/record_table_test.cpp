#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "base/ZIMRecordTable.h"

namespace {

/// Hashes that spread the keys, and one that sends them all to one slot, so that every search runs along the probes.
struct SpreadHash {
  std::size_t operator()(int iKey) const { return static_cast<std::size_t>(iKey) * 2654435761u; }
};
struct OneSlotHash {
  std::size_t operator()(int) const { return 7; }
};

template <class Hash>
void CheckAgainstMap() {
  ZIMRecordTable<int, int, Hash> table;
  std::map<int, int> model;
  std::mt19937 random(5);
  const auto checkAll = [&](int iStep) {
    for (int key = 0; key < 600; ++key) {
      const int* found = table.Find(key);
      const auto kept = model.find(key);
      ASSERT_EQ(found != nullptr, kept != model.end()) << "key " << key << ", step " << iStep;
      if (found) {
        EXPECT_EQ(*found, kept->second) << "key " << key << ", step " << iStep;
      }
    }
  };
  // Adds, erasures and adds anew of erased keys, over several growths of the slots, then a compaction and an emptying.
  for (int step = 0; step < 2000; ++step) {
    const int key = static_cast<int>(random() % 600);
    if (table.Find(key)) {
      table.Erase(key);
      model.erase(key);
    } else if (step % 2 == 0) {
      table.Add(key, step);
      model[key] = step;
    } else {
      table.AddMade(key, [&] { return step; });
      model[key] = step;
    }
    if (step % 500 == 499) checkAll(step);
  }
  table.EraseIf([](int iKey, int) { return iKey % 3 == 0; });
  std::erase_if(model, [](const auto& iEntry) { return iEntry.first % 3 == 0; });
  EXPECT_EQ(table.GetSize(), model.size());
  checkAll(-1);
  table.Add(3, -3);
  model[3] = -3;
  checkAll(-2);
  table.Clear();
  EXPECT_EQ(table.GetSize(), 0u);
  model.clear();
  checkAll(-3);
}

TEST(RecordTable, FindsWhatAMapFinds) {
  CheckAgainstMap<SpreadHash>();
  CheckAgainstMap<OneSlotHash>();
}

// A record stays where it is while others are added, and an erased key added anew takes its former place.
TEST(RecordTable, RecordsStayInPlace) {
  ZIMRecordTable<int, int, SpreadHash> table;
  int* first = &table.Add(1, 10);
  for (int key = 2; key < 1000; ++key) table.Add(key, key);
  EXPECT_EQ(table.Find(1), first);
  table.Erase(1);
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_EQ(&table.Add(1, 11), first);
  EXPECT_EQ(*first, 11);
}

// A record whose making throws is not added, whether its key is new or erased, and the table takes others after.
TEST(RecordTable, ARecordWhoseMakingThrowsIsNotAdded) {
  ZIMRecordTable<int, int, SpreadHash> table;
  table.Add(1, 10);
  table.Erase(1);
  const auto fail = []() -> int { throw std::runtime_error("not made"); };
  for (const int key : {1, 2}) {
    EXPECT_THROW(table.AddMade(key, fail), std::runtime_error) << key;
    EXPECT_EQ(table.Find(key), nullptr) << key;
  }
  EXPECT_EQ(table.GetSize(), 1u);
  int* made = &table.AddMade(2, [] { return 20; });
  EXPECT_EQ(table.Find(2), made);
  EXPECT_EQ(*made, 20);
  EXPECT_EQ(table.GetSize(), 2u);
}

// Emptying, or compacting, lets go of what the dropped records held.
TEST(RecordTable, DroppedRecordsLetGoOfTheirValues) {
  ZIMRecordTable<int, std::shared_ptr<int>, SpreadHash> table;
  const auto value = std::make_shared<int>(1);
  for (int key = 0; key < 10; ++key) table.Add(key, value);
  table.Erase(4);
  table.EraseIf([](int iKey, const std::shared_ptr<int>&) { return iKey >= 5; });
  EXPECT_EQ(table.GetSize(), 4u);
  EXPECT_EQ(value.use_count(), 5);
  table.Clear();
  EXPECT_EQ(value.use_count(), 1);
}

}  // namespace
