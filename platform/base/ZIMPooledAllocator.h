#pragma once

#include <cstddef>
#include <limits>
#include <new>

#include "base/ZIMQRXVirtual.h"

/// An allocator through the allocation hook of pooled classes, for what `std::allocate_shared` makes and for the room
/// of containers: each block of up to the hook's largest size is one of the thread's shelves, kept by size when it is
/// freed (see `zimqrxnew`), so that a container that grows finds the room that another let go as it grew.
template <class T>
struct ZIMPooledAllocator {
  using value_type = T;

  ZIMPooledAllocator() = default;
  template <class U>
  ZIMPooledAllocator(const ZIMPooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t iCount) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the hook aligns its blocks as the global allocator does");
    if (iCount > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(zimqrxnew(iCount * sizeof(T)));
  }
  void deallocate(T* iBlock, std::size_t) noexcept { zimqrxdel(iBlock); }

  template <class U>
  bool operator==(const ZIMPooledAllocator<U>&) const noexcept {
    return true;
  }
};
