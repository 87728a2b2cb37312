#pragma once

#include <cstddef>

/// Base of polymorphic helper objects. It has no data.
class ZIMQRXVirtual {
 public:
  ZIMQRXVirtual() = default;
  ZIMQRXVirtual(const ZIMQRXVirtual&) = default;
  ZIMQRXVirtual& operator=(const ZIMQRXVirtual&) = default;
  virtual ~ZIMQRXVirtual() = default;

  virtual std::size_t GetDynamicMemoryBytes() const { return 0; }
  virtual std::size_t GetStaticMemoryBytes() const { return 0; }
};

/// The allocation hook of pooled classes. It never answers null. A freed object's block is kept, by size, by the
/// thread that frees it for its next object of that size; under the address sanitizer every object is the global
/// allocator's, so that it sees each one.
void* zimqrxnew(std::size_t iBytes);
void zimqrxdel(void* iBlock) noexcept;

/// One line in the public section of a class, which sends it and its derived classes through the allocation hook.
#define ZIM_POOLED_ALLOCATION(Class)                                            \
  static void* operator new(std::size_t iBytes) { return zimqrxnew(iBytes); }   \
  static void* operator new[](std::size_t iBytes) { return zimqrxnew(iBytes); } \
  static void operator delete(void* iBlock) noexcept { zimqrxdel(iBlock); }     \
  static void operator delete[](void* iBlock) noexcept { zimqrxdel(iBlock); }   \
  static_assert(true, #Class)

/// Marks a place where an object must still be alive; the check itself is left to the sanitizers.
inline void ZIMMemoryCheck(const void*) {}
