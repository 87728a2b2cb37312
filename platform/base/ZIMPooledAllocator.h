#pragma once

#include <cstddef>
#include <new>

#include "base/ZIMQRXVirtual.h"

/// An allocator through the allocation hook of pooled classes, for what `std::allocate_shared` makes: a single object
/// takes a block of the thread's shelves, kept by size when it is freed (see `zimqrxnew`). Arrays are the global
/// allocator's.
template <class T>
struct ZIMPooledAllocator {
  using value_type = T;

  ZIMPooledAllocator() = default;
  template <class U>
  ZIMPooledAllocator(const ZIMPooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t iCount) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the hook aligns its blocks as the global allocator does");
    if (iCount != 1) return static_cast<T*>(::operator new(iCount * sizeof(T)));
    return static_cast<T*>(zimqrxnew(sizeof(T)));
  }
  void deallocate(T* iBlock, std::size_t iCount) noexcept {
    if (iCount != 1) return ::operator delete(iBlock);
    zimqrxdel(iBlock);
  }

  template <class U>
  bool operator==(const ZIMPooledAllocator<U>&) const noexcept {
    return true;
  }
};
