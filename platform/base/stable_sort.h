#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <ranges>

/// Sorts a contiguous range by iKey, ascending, keeping the order of items whose keys are equal: the order that
/// std::ranges::stable_sort gives. A short range is sorted by insertion, in place and without the buffer of a merge
/// sort, which std::ranges::stable_sort allocates even for two items.
template <std::ranges::contiguous_range Range, class Key>
void StableSortByKey(Range& ioItems, Key iKey) {
  constexpr std::ptrdiff_t kFewItems = 16;
  const auto first = std::ranges::begin(ioItems);
  const auto last = std::ranges::end(ioItems);
  if (last - first > kFewItems) {
    std::ranges::stable_sort(ioItems, {}, iKey);
    return;
  }
  const auto isBefore = [&](const auto& iItem, const auto& iOther) {
    return std::invoke(iKey, iItem) < std::invoke(iKey, iOther);
  };
  for (auto next = first; next != last; ++next)
    std::rotate(std::upper_bound(first, next, *next, isBefore), next, next + 1);
}
