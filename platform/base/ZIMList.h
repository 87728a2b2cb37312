#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMPooledAllocator.h"
#include "base/ZIMPositionIndex.h"
#include "base/faults.h"
#include "base/types.h"

/// A sequence whose positions run from 1 to Size(); a position out of range is a fatal assertion.
/// A list of pointers owns nothing and may hold nulls.
/// A list of pointers or numbers keeps its first few items inside it, so that a short one costs no allocation; a move
/// then copies them, and a pointer into the list lasts only as long as the list stays where it is and does not grow.
template <class T>
class ZIMList {
  static constexpr bool kInline = std::is_scalar_v<T> && !std::is_same_v<T, bool>;
  static constexpr std::size_t kInlineBytes = 32;
  /// A list of other items takes room for a few small ones at its first, so that it does not grow from one item.
  /// (A function: the items may be incomplete where the list is declared.)
  static constexpr std::size_t FirstRoom() { return std::clamp<std::size_t>(128 / sizeof(T), 1, 4); }
  using Items = std::conditional_t<kInline, ZIMInlineVector<T, std::max<std::size_t>(kInlineBytes / sizeof(T), 1)>,
                                   std::vector<T, ZIMPooledAllocator<T>>>;
  static void AcceptItem(T);

 public:
  using value_type = T;
  using iterator = typename Items::iterator;
  using const_iterator = typename Items::const_iterator;
  using reference = typename Items::reference;
  using const_reference = typename Items::const_reference;

  ZIMList() = default;
  ZIMList(std::initializer_list<T> iItems) : _Items(iItems) {}

  /// Copy of a list of derived pointers: faces as cells, cells as geometry.
  // Not a concept or a trait: those remember an answer given while the classes were still incomplete.
  template <class U, class = decltype(AcceptItem(std::declval<U*>()))>
  ZIMList(const ZIMList<U*>& iOther) : _Items(iOther.begin(), iOther.end()) {}

  /// The items of any range, in its order.
  template <class Range>
  static ZIMList From(const Range& iRange) {
    ZIMList list;
    for (const auto& item : iRange) list.Append(item);
    return list;
  }

  bool operator==(const ZIMList& iOther) const { return _Items == iOther._Items; }

  // Size and access

  int Size() const { return static_cast<int>(_Items.size()); }
  bool IsEmpty() const { return _Items.empty(); }
  void Reserve(int iRoom) { _Items.reserve(static_cast<std::size_t>(std::max(iRoom, 0))); }

  /// Cuts the list, or grows it with nulls or zeros, or with iFill.
  void Resize(int iSize) { _Items.resize(CheckedSize(iSize)); }
  void Resize(int iSize, T iFill) { _Items.resize(CheckedSize(iSize), iFill); }

  reference operator[](int iPos) { return _Items[Index(iPos)]; }
  const_reference operator[](int iPos) const { return _Items[Index(iPos)]; }
  reference First() { return (*this)[1]; }
  const_reference First() const { return (*this)[1]; }
  reference Last() { return (*this)[Size()]; }
  const_reference Last() const { return (*this)[Size()]; }

  /// For range loops. A loop that appends to its own list must go by position.
  iterator begin() { return _Items.begin(); }
  iterator end() { return _Items.end(); }
  const_iterator begin() const { return _Items.begin(); }
  const_iterator end() const { return _Items.end(); }

  // Adding

  void Append(T iItem) {
    if constexpr (!kInline) {
      if (_Items.capacity() == 0) _Items.reserve(FirstRoom());
    }
    _Items.push_back(std::move(iItem));
  }

  /// Appends any list whose items convert, this one included.
  template <class U = T, class = decltype(AcceptItem(std::declval<const U&>()))>
  void Append(const ZIMList<U>& iOther) {
    if (_Items.capacity() == 0 && !iOther.IsEmpty())
      _Items.reserve(std::max(static_cast<std::size_t>(iOther.Size()), FirstRoom()));
    for (int pos = 1, size = iOther.Size(); pos <= size; ++pos) _Items.push_back(iOther[pos]);
  }

  /// Answers true when the item was absent.
  bool AppendIfAbsent(T iItem) {
    if (Contains(iItem)) return false;
    Append(std::move(iItem));
    return true;
  }

  /// Appends, once each, the items of iOther that are not here yet.
  template <class U = T>
  void AppendMissing(const ZIMList<U>& iOther) {
    if constexpr (kHashable) {
      if (iOther.Size() > kShortSize) {
        ZIMPositionIndex& present = IndexOf(*this, _Items.size() + static_cast<std::size_t>(iOther.Size()));
        for (int pos = 1, size = iOther.Size(); pos <= size; ++pos) {
          const T item = iOther[pos];
          const std::size_t hash = std::hash<T>{}(item);
          if (FindIn(present, _Items, item, hash) != ZIMPositionIndex::kAbsent) continue;
          Append(item);
          present.Enter(hash, _Items.size() - 1, HashAt(_Items));
        }
        return;
      }
    }
    for (int pos = 1, size = iOther.Size(); pos <= size; ++pos) AppendIfAbsent(iOther[pos]);
  }

  /// The (first) new item then stands at iPos, which runs from 1 to Size() + 1.
  void InsertAt(int iPos, T iItem) { _Items.insert(InsertionPoint(iPos), std::move(iItem)); }
  template <class U = T, class = decltype(AcceptItem(std::declval<const U&>()))>
  void InsertAt(int iPos, const ZIMList<U>& iOther) {
    const Items copy(iOther.begin(), iOther.end());
    _Items.insert(InsertionPoint(iPos), copy.begin(), copy.end());
  }

  // Searching

  /// First position of the item from iFrom on, or 0. A list of pointers also takes a pointer to a base class.
  int Locate(const T& iItem, int iFrom = 1) const { return Find(iItem, iFrom); }
  template <class Base>
  requires std::is_pointer_v<T>
  int Locate(Base* iItem, int iFrom = 1) const { return Find(iItem, iFrom); }

  bool Contains(const T& iItem) const { return Find(iItem, 1) != 0; }
  template <class Base>
  requires std::is_pointer_v<T>
  bool Contains(Base* iItem) const { return Find(iItem, 1) != 0; }

  /// The items of iFirst that are also in iSecond, in the order of iFirst.
  static ZIMList Intersection(const ZIMList& iFirst, const ZIMList& iSecond) {
    ZIMList common = iFirst;
    common.RemoveByMembership(iSecond, false);
    return common;
  }

  // Removing: the order of what stays is kept

  void RemovePosition(int iPos) { _Items.erase(begin() + Index(iPos)); }
  void RemoveAll() { _Items.clear(); }

  /// Removes the first occurrence; answers its position, or 0.
  int RemoveValue(const T& iItem) {
    const int pos = Locate(iItem);
    if (pos != 0) RemovePosition(pos);
    return pos;
  }

  /// These answer the number of items removed. The test is made once for each item, in order.
  template <class Predicate>
  int RemoveIf(Predicate iTest) {
    using std::erase_if;
    return static_cast<int>(erase_if(_Items, std::ref(iTest)));
  }
  int RemoveEvery(T iItem) {
    return RemoveIf([&](const T& item) { return item == iItem; });
  }
  int RemoveNulls() { return RemoveEvery(T{}); }
  int Remove(const ZIMList& iOther) {
    return &iOther == this ? RemoveIf([](const T&) { return true; }) : RemoveByMembership(iOther, true);
  }

  /// Keeps first occurrences.
  int RemoveDuplicates() {
    const int size = Size();
    if constexpr (kHashable) {
      if (size > kShortSize) {
        ZIMList unique;
        unique.AppendMissing(*this);
        _Items.swap(unique._Items);
        return size - Size();
      }
    }
    // In place: each item is kept when none of the items kept before it equals it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _Items.size(); ++i) {
      if (std::find(_Items.begin(), _Items.begin() + static_cast<std::ptrdiff_t>(kept), _Items[i]) !=
          _Items.begin() + static_cast<std::ptrdiff_t>(kept))
        continue;
      if (kept != i) _Items[kept] = std::move(_Items[i]);
      ++kept;
    }
    _Items.erase(_Items.begin() + static_cast<std::ptrdiff_t>(kept), _Items.end());
    return size - Size();
  }

  // Ordering

  void Swap(int iFirst, int iSecond) { std::iter_swap(begin() + Index(iFirst), begin() + Index(iSecond)); }
  void Reverse() { std::reverse(begin(), end()); }
  void Reverse(int iFirst, int iLast) {
    if (iFirst < iLast) std::reverse(begin() + Index(iFirst), begin() + Index(iLast) + 1);
  }

  /// Stable ascending sort.
  void QuickSort() {
    QuickSort([](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
  }

  /// Stable sort; iCompare(a, b) is negative when a comes first, positive when b does. It need not be a strict
  /// order, and if it throws the list is left as it was.
  template <class Compare>
  void QuickSort(Compare iCompare) {
    static_assert(!std::is_same_v<decltype(iCompare(_Items[0], _Items[0])), bool>, "the comparison answers a sign");
    const std::size_t size = _Items.size();
    if (size < 2) return;
    // The positions are merged back and forth between the two halves of one scratch vector, which a short list keeps
    // inside it.
    ZIMInlineVector<std::size_t, 2 * kShortSize> scratch;
    scratch.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) scratch.push_back(i);
    for (std::size_t i = 0; i < size; ++i) scratch.push_back(0);
    std::size_t* order = scratch.data();
    std::size_t* merged = order + size;
    for (std::size_t width = 1; width < size; width *= 2) {
      for (std::size_t start = 0; start < size; start += 2 * width) {
        const std::size_t middle = std::min(start + width, size), stop = std::min(middle + width, size);
        for (std::size_t left = start, right = middle, out = start; out < stop; ++out) {
          const bool takeRight =
              left == middle || (right < stop && iCompare(_Items[order[left]], _Items[order[right]]) > 0);
          merged[out] = order[takeRight ? right++ : left++];
        }
      }
      std::swap(order, merged);
    }
    // The item at position i is to come from order[i]: each cycle of that permutation is rotated in place, and a
    // position done is marked by pointing at itself.
    for (std::size_t start = 0; start < size; ++start) {
      if (order[start] == start) continue;
      T held = std::move(_Items[start]);
      std::size_t at = start;
      while (order[at] != start) {
        const std::size_t from = order[at];
        _Items[at] = std::move(_Items[from]);
        order[at] = at;
        at = from;
      }
      _Items[at] = std::move(held);
      order[at] = at;
    }
  }

  /// Copy with a checked downcast: nulls stay null, an item of another type is a fatal assertion.
  template <class U>
  ZIMList<U*> As() const {
    ZIMList<U*> list;
    list.Reserve(Size());
    for (const T& item : _Items) {
      U* cast = dynamic_cast<U*>(item);
      ZIM_ASSERT(cast || !item);
      list.Append(cast);
    }
    return list;
  }

 private:
  /// Up to this size a linear search beats a hash table.
  static constexpr int kShortSize = 24;
  static constexpr bool kHashable = std::is_scalar_v<T> || std::is_same_v<T, ZIMString>;

  static std::size_t CheckedSize(int iSize) {
    ZIM_ASSERT(iSize >= 0);
    return static_cast<std::size_t>(iSize);
  }

  std::ptrdiff_t Index(int iPos) const {
    const int _Size = Size();
    ZIM_ASSERT(iPos > 0 && iPos <= _Size);
    return iPos - 1;
  }

  iterator InsertionPoint(int iPos) {
    ZIM_ASSERT(iPos > 0 && iPos <= Size() + 1);
    return begin() + (iPos - 1);
  }

  // A hashed search goes through one index per thread and type of item, whose room is kept from one search to the
  // next; nothing that a search calls searches again.

  static auto HashAt(const Items& iItems) {
    return [&iItems](std::size_t iPosition) { return std::hash<T>{}(iItems[iPosition]); };
  }
  static std::size_t FindIn(const ZIMPositionIndex& iIndex, const Items& iItems, const T& iItem, std::size_t iHash) {
    return iIndex.Find(iHash, [&](std::size_t iPosition) { return iItems[iPosition] == iItem; });
  }
  /// The scratch index, holding the first position of each item of the list, with room for iRoom items.
  static ZIMPositionIndex& IndexOf(const ZIMList& iList, std::size_t iRoom) {
    thread_local ZIMPositionIndex index;
    index.Prepare(iRoom);
    const Items& items = iList._Items;
    for (std::size_t position = 0; position < items.size(); ++position) {
      const std::size_t hash = std::hash<T>{}(items[position]);
      if (FindIn(index, items, items[position], hash) == ZIMPositionIndex::kAbsent)
        index.Enter(hash, position, HashAt(items));
    }
    return index;
  }

  template <class Key>
  int Find(const Key& iKey, int iFrom) const {
    for (std::size_t i = static_cast<std::size_t>(std::max(iFrom, 1) - 1); i < _Items.size(); ++i)
      if (_Items[i] == iKey) return static_cast<int>(i) + 1;
    return 0;
  }

  int RemoveByMembership(const ZIMList& iOther, bool iRemoveMembers) {
    if constexpr (kHashable) {
      if (Size() > kShortSize && iOther.Size() > kShortSize) {
        const ZIMPositionIndex& members = IndexOf(iOther, iOther._Items.size());
        return RemoveIf([&](const T& item) {
          const bool isMember = FindIn(members, iOther._Items, item, std::hash<T>{}(item)) != ZIMPositionIndex::kAbsent;
          return isMember == iRemoveMembers;
        });
      }
    }
    return RemoveIf([&](const T& item) { return iOther.Contains(item) == iRemoveMembers; });
  }

  Items _Items;
};

template <class X>
using ZIMListPtr = ZIMList<X*>;

/// Declares a class and its list of pointers, ZIMListPtr<Class>, under the name ZIMListPtrClass. May be repeated.
#define ZIM_DECLARE_LIST(Class) \
  class Class;                  \
  using ZIMListPtr##Class = ZIMList<Class*>

ZIM_DECLARE_LIST(ZIMGeometry);
ZIM_DECLARE_LIST(ZIMCell);
ZIM_DECLARE_LIST(ZIMBody);

using ZIMRawCollint = ZIMList<int>;
using ZIMRawColldouble = ZIMList<double>;
using ZIMRawCollZIMLONG32 = ZIMList<ZIMLONG32>;
using ZIMRawCollZIMULONG32 = ZIMList<ZIMULONG32>;
using ZIMRawCollPV = ZIMList<void*>;
using ZIMListValZIMString = ZIMList<ZIMString>;

/// The positions of iValues in ascending order of value; equal values keep their order.
std::vector<int> ZIMSortedOrder(const ZIMRawColldouble& iValues);
