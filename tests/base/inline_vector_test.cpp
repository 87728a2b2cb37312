#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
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

// Appends of items copied and of items made in place, insertions (of an item and of a range of the vector itself),
// removals, resizes and swaps, from sizes on both sides of the room, each checked against a std::vector edited alike.
TEST(InlineVector, EditsAgreeWithAStdVectorAcrossItsRoom) {
  for (const std::size_t size : {1, 2, 3, 4, 5, 9}) {
    Vector vector;
    std::vector<int> model;
    for (std::size_t index = 0; index < size; ++index) {
      const int item = static_cast<int>(index) + 10;
      if (index % 2 == 0) {
        vector.push_back(item);
      } else {
        const int* made = &vector.AppendMade([&] { return item; });
        EXPECT_EQ(made, &vector.back()) << size;
      }
      model.push_back(item);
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

// An item whose own initialiser writes it, counted, and aligned as strictly as the heap room allows.
int gMade = 0;
struct alignas(16) Marked {
  Marked() : value(-7) { ++gMade; }
  Marked(int iValue) : value(iValue) {}
  int value;
  bool operator==(const Marked&) const = default;
};
using Marks = ZIMInlineVector<Marked, kRoom>;

// Scripts of edits that cross the inline room both ways, into lists holding items, and onto themselves, each run on
// the list and on a std::vector alike: the items agree after every step, the list makes an item only where the
// caller asks for a new one, and the sanitizers see every read and write of both rooms.
TEST(InlineVector, ScriptsOfEditsAgreeWithAStdVectorForItemsWithInitialisers) {
  struct Step {
    const char* name;
    std::function<void(Marks&)> onList;
    std::function<void(std::vector<Marked>&)> onModel;
    int made = 0;  // the items the list's own calls make: resize makes the one it fills with
  };
  const auto filled = [](int iCount) {
    Marks list;
    for (int index = 0; index < iCount; ++index) list.push_back(Marked(100 + index));
    return list;
  };
  const auto modelOf = [](const Marks& iList) { return std::vector<Marked>(iList.begin(), iList.end()); };
  const auto push = [](int iCount) {
    return Step{"push",
                [=](Marks& ioList) {
                  for (int index = 0; index < iCount; ++index) ioList.push_back(Marked(index));
                },
                [=](std::vector<Marked>& ioModel) {
                  for (int index = 0; index < iCount; ++index) ioModel.push_back(Marked(index));
                }};
  };
  std::size_t room = 0;  // the list's room, for a step that fills it
  const Step steps[] = {
      push(3),
      {"push own", [](Marks& ioList) { ioList.push_back(ioList.front()); },
       [](std::vector<Marked>& ioModel) { ioModel.push_back(Marked(ioModel.front())); }},
      push(1),
      {"push own at growth", [](Marks& ioList) { ioList.push_back(ioList.back()); },
       [](std::vector<Marked>& ioModel) { ioModel.push_back(Marked(ioModel.back())); }},
      {"insert at front", [](Marks& ioList) { ioList.insert(ioList.begin(), Marked(-1)); },
       [](std::vector<Marked>& ioModel) { ioModel.insert(ioModel.begin(), Marked(-1)); }},
      {"insert at end", [](Marks& ioList) { ioList.insert(ioList.end(), ioList[1]); },
       [](std::vector<Marked>& ioModel) { ioModel.insert(ioModel.end(), Marked(ioModel[1])); }},
      {"erase at end", [](Marks& ioList) { ioList.erase(ioList.end() - 1); },
       [](std::vector<Marked>& ioModel) { ioModel.erase(ioModel.end() - 1); }},
      {"erase at front", [](Marks& ioList) { ioList.erase(ioList.begin(), ioList.begin() + 5); },
       [](std::vector<Marked>& ioModel) { ioModel.erase(ioModel.begin(), ioModel.begin() + 5); }},
      {"copy from heap room", [&](Marks& ioList) { ioList = filled(9); },
       [&](std::vector<Marked>& ioModel) { ioModel = modelOf(filled(9)); }},
      {"copy from inline room", [&](Marks& ioList) { ioList = filled(2); },
       [&](std::vector<Marked>& ioModel) { ioModel = modelOf(filled(2)); }},
      {"self copy",
       [](Marks& ioList) {
         const Marks& self = ioList;
         ioList = self;
       },
       [](std::vector<Marked>&) {}},
      {"move from heap room",
       [&](Marks& ioList) {
         Marks source = filled(7);
         ioList = std::move(source);
         source.push_back(Marked(0));
         EXPECT_EQ(source.size(), 1u);
       },
       [&](std::vector<Marked>& ioModel) { ioModel = modelOf(filled(7)); }},
      {"self move",
       [](Marks& ioList) {
         Marks& self = ioList;
         ioList = std::move(self);
       },
       [](std::vector<Marked>&) {}},
      {"move from inline room", [&](Marks& ioList) { ioList = filled(3); },
       [&](std::vector<Marked>& ioModel) { ioModel = modelOf(filled(3)); }},
      {"resize up past the room", [](Marks& ioList) { ioList.resize(11, ioList[0]); },
       [](std::vector<Marked>& ioModel) { ioModel.resize(11, Marked(ioModel[0])); }},
      {"resize down", [](Marks& ioList) { ioList.resize(2); }, [](std::vector<Marked>& ioModel) { ioModel.resize(2); },
       1},
      {"swap with inline room",
       [&](Marks& ioList) {
         Marks other = filled(1);
         ioList.swap(other);
         ioList.insert(ioList.end(), other.begin(), other.end());
       },
       [&](std::vector<Marked>& ioModel) {
         std::vector<Marked> swapped = modelOf(filled(1));
         swapped.insert(swapped.end(), ioModel.begin(), ioModel.end());
         ioModel = swapped;
       }},
      {"self swap", [](Marks& ioList) { ioList.swap(ioList); }, [](std::vector<Marked>&) {}},
      {"insert own range past the room",
       [](Marks& ioList) {
         for (int round = 0; round < 3; ++round) ioList.insert(ioList.begin() + 1, ioList.begin(), ioList.end());
       },
       [](std::vector<Marked>& ioModel) {
         for (int round = 0; round < 3; ++round) {
           std::vector<Marked> grown{ioModel.front()};
           for (const Marked& item : ioModel) grown.push_back(item);
           for (std::size_t index = 1; index < ioModel.size(); ++index) grown.push_back(ioModel[index]);
           ioModel = grown;
         }
       }},
      {"push own at heap growth",
       [&](Marks& ioList) {
         room = ioList.capacity();
         while (ioList.size() < room) ioList.push_back(Marked(1));
         ioList.push_back(ioList[3]);
       },
       [&](std::vector<Marked>& ioModel) {
         while (ioModel.size() < room) ioModel.push_back(Marked(1));
         ioModel.push_back(Marked(ioModel[3]));
       }},
      {"clear and refill", [](Marks& ioList) { ioList.clear(); },
       [](std::vector<Marked>& ioModel) { ioModel.clear(); }},
      push(6),
      {"pop", [](Marks& ioList) { ioList.pop_back(); }, [](std::vector<Marked>& ioModel) { ioModel.pop_back(); }},
  };
  Marks list;
  std::vector<Marked> model;
  for (const Step& step : steps) {
    gMade = 0;
    step.onList(list);
    EXPECT_EQ(gMade, step.made) << step.name;
    step.onModel(model);
    EXPECT_EQ(modelOf(list), model) << step.name;
    EXPECT_EQ(list.IsInline(), list.capacity() == kRoom) << step.name;
    for (const Marked& item : list) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&item) % alignof(Marked), 0u);
  }
  gMade = 0;
  list.resize(list.size() + 9);
  model.resize(model.size() + 9);
  EXPECT_EQ(gMade, 1 + 9);
  EXPECT_EQ(modelOf(list), model);
}

// An index past the end is refused, as by a std::vector's at, in the inline room and on the heap alike.
TEST(InlineVector, RefusesAnIndexPastItsEnd) {
  for (const std::size_t size : {0, 3, 9}) {
    Vector vector;
    for (std::size_t index = 0; index < size; ++index) vector.push_back(static_cast<int>(index));
    for (std::size_t index = 0; index < size; ++index)
      EXPECT_EQ(std::as_const(vector).at(index), static_cast<int>(index)) << size;
    if (size > 0) {
      vector.at(size - 1) = -1;
      EXPECT_EQ(vector.back(), -1) << size;
    }
    EXPECT_THROW(vector.at(size), std::out_of_range) << size;
    EXPECT_THROW(std::as_const(vector).at(size + kRoom), std::out_of_range) << size;
  }
}

// A room too large to count in bytes is refused, as by new[], and the list keeps its items.
TEST(InlineVector, RefusesARoomWhoseBytesCannotBeCounted) {
  Marks list{Marked(1), Marked(2)};
  EXPECT_THROW(list.reserve(std::numeric_limits<std::size_t>::max() / sizeof(Marked) + 2), std::bad_alloc);
  EXPECT_EQ(list.capacity(), kRoom);
  EXPECT_EQ(std::vector<Marked>(list.begin(), list.end()), (std::vector<Marked>{Marked(1), Marked(2)}));
}

}  // namespace
