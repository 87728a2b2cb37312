/*
 * Edits lists, ordered maps and sets, and a position index, and compares their items, order and
 * answers with literals or with standard containers edited alike. List positions count from 1,
 * while the position index is given places counted from 0. Maps and sets iterate in order of
 * insertion, so a key removed and entered again moves to the end; the models follow this with an
 * erase and an append. The random walks use a generator with a fixed seed, so a failure comes back
 * at the same step. Within a test the steps build on one another: a check often relies on what the
 * previous one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMList.h"
#include "base/ZIMOrderedMap.h"
#include "base/ZIMPositionIndex.h"

namespace {

// The list of unique_ptr<Shape> below deletes a Disc through a Shape pointer, which needs the
// virtual destructor.
struct Shape {
  virtual ~Shape() = default;
};
struct Square : Shape {};
struct Disc : Shape {};

TEST(List, PositionsRunFromOneAndAreChecked) {
  ZIMRawCollint list{10, 30};
  list.InsertAt(2, 20);
  // The list is its own source here and in the next call: three items become six, then twelve.
  // Position 4, one past the last item, is accepted and means the end.
  list.InsertAt(4, list);
  list.Append(list);
  EXPECT_EQ(list, (ZIMRawCollint{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
  // The search starts at position 3, so the 20 at position 2 is passed over and the one at 5 is
  // found.
  EXPECT_EQ(list.Locate(20, 3), 5);
  // The answer is the position of the 30 removed, not a count: three of the four 30s are still
  // there at the end. RemoveEvery does answer a count, the four 10s, and is handed an item of the
  // list itself.
  EXPECT_EQ(list.RemoveValue(30), 3);
  EXPECT_EQ(list.RemoveEvery(list[1]), 4);
  list.Reverse(2, 4);
  EXPECT_EQ(list, (ZIMRawCollint{20, 20, 30, 20, 30, 20, 30}));

  // With seven items left, 8 is the last position open to an insertion, so 9 is refused. Access is
  // narrower: 0 and 8 both throw.
  EXPECT_THROW(list.InsertAt(list.Size() + 2, 0), ZIMFatalError);
  for (const int position : {0, list.Size() + 1}) {
    try {
      list[position] = 0;
      ADD_FAILURE() << position;
    } catch (const ZIMFatalError& error) {
      // The message quotes the asserted condition, so renaming iPos or _Size in the list changes
      // this text too.
      EXPECT_STREQ(error.what(), "AssertionFailed:iPos > 0 && iPos <= _Size");
    }
  }
}

TEST(List, SetOperationsKeepOrderOnShortAndLongLists) {
  for (const int size : {6, 600}) {
    ZIMRawCollint descending, evens, descendingEvens, descendingOdds;
    for (int value = size; value > 0; --value) {
      descending.Append(value);
      (value % 2 ? descendingOdds : descendingEvens).Append(value);
      // Inserting at the front leaves the evens ascending, against the descending list. For size 6
      // the intersection must then be 6, 4, 2, the order of its first argument, and not 2, 4, 6.
      if (value % 2 == 0) evens.InsertAt(1, value);
    }
    EXPECT_EQ(ZIMRawCollint::Intersection(descending, evens), descendingEvens);

    ZIMRawCollint list = descending;
    list.Append(evens);
    // The first of two equal items stays: 6 5 4 3 2 1 2 4 6 loses its last three and is the
    // descending list again, so AppendMissing then has nothing to add.
    EXPECT_EQ(list.RemoveDuplicates(), size / 2);
    list.AppendMissing(evens);
    EXPECT_EQ(list, descending);
    EXPECT_EQ(list.Remove(evens), size / 2);
    EXPECT_EQ(list, descendingOdds);
    // The list is both the one edited and the one naming what to remove; it has to count its
    // items, three for size 6, while emptying itself.
    EXPECT_EQ(list.Remove(list), size / 2);
  }
}

TEST(List, SortIsStableAndSurvivesBadComparisons) {
  ZIMRawCollint list{31, 12, 30, 11, 25, 10, 32};
  // Only the tens are compared, so 12, 11 and 10 tie and must keep the order they came in.
  list.QuickSort([](int a, int b) { return a / 10 - b / 10; });
  EXPECT_EQ(list, (ZIMRawCollint{12, 11, 10, 25, 31, 30, 32}));

  int calls = 0;
  // Five comparisons answer 1 and the sixth throws, in the middle of the sort. The next sort gets
  // a comparison that contradicts itself, since it puts both items of a pair after each other. The
  // plain sort after them shows that neither lost or doubled an item.
  EXPECT_THROW(list.QuickSort([&](int, int) { return ++calls < 6 ? 1 : throw std::range_error("no order"); }),
               std::range_error);
  list.QuickSort([](int, int) { return 1; });
  list.QuickSort();
  EXPECT_EQ(list, (ZIMRawCollint{10, 11, 12, 25, 30, 31, 32}));
  // The answer lists positions from 1, not values: -1 is at 2, 0 at 4, and the tied 2.5s at 1 and
  // 3 stay in that order.
  EXPECT_EQ(ZIMSortedOrder({2.5, -1, 2.5, 0}), (std::vector{2, 4, 1, 3}));

  // Lists short and long, with many ties, against a stable sort of the standard library.
  for (const int size : {2, 23, 24, 25, 49, 300}) {
    ZIMListValZIMString words;
    std::vector<ZIMString> expected;
    unsigned state = 777;
    for (int i = 0; i < size; ++i) {
      state = state * 1103515245u + 12345u;
      // One of seven letters makes the ties; the number after it tells tied words apart, so a swap
      // between them shows.
      words.Append(ZIMString(1, static_cast<char>('a' + (state >> 16) % 7)) + std::to_string(i));
      expected.push_back(words.Last());
    }
    const auto byLetter = [](const ZIMString& a, const ZIMString& b) { return a[0] - b[0]; };
    words.QuickSort(byLetter);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const ZIMString& a, const ZIMString& b) { return byLetter(a, b) < 0; });
    EXPECT_EQ(std::vector<ZIMString>(words.begin(), words.end()), expected) << size;
  }
}

TEST(List, PointersConvertUpAndAreCheckedDown) {
  Square square;
  Disc disc;
  const ZIMListPtr<Square> squares{nullptr, &square};
  ZIMListPtr<Shape> shapes = squares;
  // Locate on a list of Square pointers is given a Shape pointer, and the null item at position 1
  // is no obstacle to it or to the conversion down.
  EXPECT_EQ(squares.Locate(shapes[2]), 2);
  EXPECT_EQ(shapes.As<Square>(), squares);
  shapes.Append(&disc);
  EXPECT_THROW(shapes.As<Square>(), ZIMFatalError);
  static_assert(!std::is_convertible_v<ZIMListPtr<Shape>, ZIMListPtr<Square>>);

  ZIMList<std::unique_ptr<Shape>> owners;
  owners.Resize(2);
  // Resize made two null owners, and the insertion goes between them, so two nulls are removed
  // around the disc. A unique_ptr cannot be copied, so the list has to move its items.
  owners.InsertAt(2, std::make_unique<Disc>());
  EXPECT_EQ(owners.RemoveIf([](const auto& owner) { return !owner; }), 2);
}

TEST(OrderedMap, IteratesInOrderOfInsertionAndCopiesAreIndependent) {
  ZIMOrderedMap<int, char> map;
  for (const int key : {7, 3, 9}) map.Insert(key, 'a');
  // A key already there keeps its value: 9 is still paired with 'a' at the end.
  EXPECT_FALSE(map.Insert(9, 'b'));
  ZIMOrderedMap<int, char> copy = map;
  map.RemoveAll();
  copy.Remove(7);
  copy[7] = 'c';
  *copy.Find(3) = 'd';
  using Pairs = std::vector<std::pair<int, char>>;
  EXPECT_EQ(Pairs(copy.begin(), copy.end()), (Pairs{{3, 'd'}, {9, 'a'}, {7, 'c'}}));

  ZIMOrderedSet<int> set;
  set = ZIMOrderedSet<int>{5, 1, 5, 4};
  set.Remove(1);
  set.Insert(1);
  EXPECT_EQ(ZIMRawCollint::From(set), (ZIMRawCollint{5, 4, 1}));

  // A set moved from is left empty, the removals it had made forgotten, as a map is.
  const ZIMOrderedSet<int> moved(std::move(set));
  EXPECT_EQ(ZIMRawCollint::From(moved), (ZIMRawCollint{5, 4, 1}));
  EXPECT_TRUE(set.IsEmpty());
  set.Insert(6);
  EXPECT_EQ(set.Size(), 1);
}

TEST(OrderedMap, ValuesStayPutThroughGrowthRemovalsAndMoves) {
  ZIMOrderedMap<int, ZIMString> map;
  std::vector<std::pair<int, ZIMString>> expected;
  std::vector<std::pair<int, const ZIMString*>> places;
  unsigned state = 4321;
  for (int step = 0; step < 3000; ++step) {
    state = state * 1103515245u + 12345u;
    // Twelve keys at first make removals and reinsertions of the same key frequent; 900 keys then
    // make the map grow.
    const int key = static_cast<int>((state >> 8) % (step < 1000 ? 12 : 900));
    const auto found = std::ranges::find(expected, key, [](const auto& pair) { return pair.first; });
    if ((state >> 4) % 3 == 0) {
      ASSERT_EQ(map.Remove(key), found != expected.end()) << step;
      if (found != expected.end()) expected.erase(found);
      // A key inserted again may get another place, so the address noted for it is dropped with
      // it.
      std::erase_if(places, [&](const auto& place) { return place.first == key; });
    } else {
      // An absent key starts from an empty string, so its first visit leaves "x", as in the model.
      map[key] += 'x';
      if (found == expected.end()) {
        expected.emplace_back(key, "x");
        places.emplace_back(key, map.Find(key));
      } else {
        found->second += 'x';
      }
    }
    // The map is moved out and back, and the addresses noted before must still hold after both
    // moves.
    if (step == 2000) map = ZIMOrderedMap<int, ZIMString>(std::move(map));
  }
  EXPECT_EQ((std::vector<std::pair<int, ZIMString>>(map.begin(), map.end())), expected);
  for (const auto& [key, place] : places) EXPECT_EQ(map.Find(key), place) << key;
}

TEST(OrderedMap, AClearedMapFillsAgainAndSwapsWithASmallerOne) {
  ZIMOrderedMap<int, ZIMString> map;
  for (int key = 0; key < 50; ++key) map.Insert(key, "old");
  map.RemoveAll();
  std::vector<std::pair<int, ZIMString>> expected;
  for (int key = 100; key > 70; --key) {
    map.Insert(key, "new");
    expected.emplace_back(key, "new");
  }
  EXPECT_FALSE(map.Contains(3));
  EXPECT_EQ(*map.Find(88), "new");

  // The map assigned to holds one chunk, the one it takes three.
  ZIMOrderedMap<int, ZIMString> small;
  small.Insert(1, "one");
  small = std::move(map);
  EXPECT_EQ((std::vector<std::pair<int, ZIMString>>(small.begin(), small.end())), expected);
  EXPECT_TRUE(map.IsEmpty());
  map.Insert(2, "two");
  EXPECT_EQ(*map.Find(2), "two");
}

TEST(PositionIndex, AMovedFromIndexIsEmptyAndTakesPositionsAgain) {
  const std::vector<int> items = {40, 7, 93, 12, 65, 28, 81, 3, 56, 19, 74, 31};
  // The index is handed hashes and positions, not items, so the caller supplies the hash of a
  // position and, for a search, the test that compares the item there.
  const auto hashAt = [&](std::size_t iPosition) { return std::hash<int>{}(items[iPosition]); };
  const auto find = [&](const ZIMPositionIndex& iIndex, int iItem) {
    return iIndex.Find(std::hash<int>{}(iItem), [&](std::size_t iPosition) { return items[iPosition] == iItem; });
  };
  ZIMPositionIndex index;
  for (std::size_t position = 0; position < items.size(); ++position) index.Enter(hashAt(position), position, hashAt);
  index.Withdraw(hashAt(2), 2);

  ZIMPositionIndex moved(std::move(index));
  EXPECT_EQ(find(moved, 65), 4u);
  EXPECT_EQ(find(moved, 93), ZIMPositionIndex::kAbsent);
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_EQ(find(index, 65), ZIMPositionIndex::kAbsent);

  // Refilled, and moved back over the other, it holds only what it was given since.
  index.Enter(hashAt(5), 5, hashAt);
  index.Withdraw(hashAt(5), 5);
  EXPECT_TRUE(index.IsEmpty());
  index.Enter(hashAt(9), 9, hashAt);
  // The target still holds eleven positions, which the assignment must drop: 65 was found in it
  // before and is absent after.
  moved = std::move(index);
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_FALSE(moved.IsEmpty());
  EXPECT_EQ(find(moved, 19), 9u);
  EXPECT_EQ(find(moved, 65), ZIMPositionIndex::kAbsent);
}

TEST(OrderedSet, AgreesWithAPlainListThroughGrowthRemovalsAndReinsertions) {
  // Pointers into one array share their low bits, which the index must not rely on. A few items, emptied now and then,
  // keep the set about the size at which it starts to index them, with removed ones among the first.
  struct Walk {
    std::size_t nbItems;
    int nbSteps;
    // Zero means never emptied, and is tested before the remainder is taken, as a division by zero
    // would follow otherwise.
    int emptiedEvery;
  };
  for (const Walk& walk : {Walk{3000, 20000, 0}, Walk{12, 4000, 37}}) {
    std::vector<double> storage(walk.nbItems);
    ZIMOrderedSet<double*> set;
    std::vector<double*> expected;
    unsigned state = 12345;
    for (int step = 0; step < walk.nbSteps; ++step) {
      state = state * 1103515245u + 12345u;
      double* item = &storage[(state >> 8) % storage.size()];
      const auto found = std::find(expected.begin(), expected.end(), item);
      if ((state >> 4) % 3 == 0) {
        ASSERT_EQ(set.Remove(item), found != expected.end()) << step;
        if (found != expected.end()) expected.erase(found);
      } else {
        ASSERT_EQ(set.Insert(item), found == expected.end()) << step;
        if (found == expected.end()) expected.push_back(item);
      }
      ASSERT_EQ(set.Size(), static_cast<int>(expected.size())) << step;
      ASSERT_EQ(std::vector<double*>(set.begin(), set.end()), expected) << step;
      if (walk.emptiedEvery != 0 && step % walk.emptiedEvery == walk.emptiedEvery - 1) {
        set.RemoveAll();
        expected.clear();
      }
    }
    for (double& value : storage) {
      EXPECT_EQ(set.Contains(&value), std::find(expected.begin(), expected.end(), &value) != expected.end());
    }
  }

  // An iteration meets what is inserted during it, and skips what is removed ahead of it.
  ZIMOrderedSet<int> growing{1, 2, 3};
  std::vector<int> met;
  for (const int value : growing) {
    met.push_back(value);
    if (value == 1) growing.Remove(2);
    // The bound ends the loop: 1, 3, 10 and 30 add 10, 30, 100 and 300, and the last two add
    // nothing.
    if (value < 40) growing.Insert(value * 10);
  }
  EXPECT_EQ(met, (std::vector<int>{1, 3, 10, 30, 100, 300}));
}

TEST(OrderedSet, AnItemThatCannotBeCopiedInLeavesTheSetAsItWas) {
  // An item whose copy fails, past the size at which the set indexes its items: the index must not name it after,
  // even where the set's room still holds an equal item from before it was emptied.
  struct Fragile {
    int value;
    bool* failCopies;
    Fragile(int iValue, bool* iFailCopies) : value(iValue), failCopies(iFailCopies) {}
    // Declaring this constructor leaves the type without a move constructor, so even a temporary
    // given to Insert is copied and can throw. The flag is reached by pointer, so one switch acts
    // on the items already held too.
    Fragile(const Fragile& iOther) : value(iOther.value), failCopies(iOther.failCopies) {
      if (*failCopies) throw std::bad_alloc();
    }
    Fragile& operator=(const Fragile&) = default;
    bool operator==(const Fragile& iOther) const { return value == iOther.value; }
  };
  struct ByValue {
    std::size_t operator()(const Fragile& iItem) const { return std::hash<int>{}(iItem.value); }
  };
  bool failCopies = false;
  ZIMOrderedSet<Fragile, ByValue> set;
  // Thirteen items go in and twelve come back after the emptying, so the room past the last one
  // may still hold the old 12, the very value whose copy fails next.
  for (int value = 0; value < 13; ++value) set.Insert(Fragile(value, &failCopies));
  set.RemoveAll();
  for (int value = 0; value < 12; ++value) set.Insert(Fragile(value, &failCopies));

  failCopies = true;
  EXPECT_THROW(set.Insert(Fragile(12, &failCopies)), std::bad_alloc);
  failCopies = false;
  EXPECT_EQ(set.Size(), 12);
  EXPECT_FALSE(set.Contains(Fragile(12, &failCopies)));

  EXPECT_TRUE(set.Insert(Fragile(12, &failCopies)));
  for (int value = 100; value < 140; ++value) set.Insert(Fragile(value, &failCopies));
  std::vector<int> values;
  for (const Fragile& item : set) values.push_back(item.value);
  // The 13 items from 0 to 12 and the 40 from 100 to 139 make 53; a trace of the failed insertion
  // would show as a second 12 or as a value not found.
  EXPECT_EQ(values.size(), 53u);
  EXPECT_EQ(std::count(values.begin(), values.end(), 12), 1);
  for (const int value : values) EXPECT_TRUE(set.Contains(Fragile(value, &failCopies))) << value;
}

}  // namespace
