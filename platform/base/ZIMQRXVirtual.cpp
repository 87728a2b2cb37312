#include "base/ZIMQRXVirtual.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

#include "base/sanitizer.h"

namespace {

/// Each block starts with a header that tells its size class, and the object follows it, aligned as the global
/// allocator aligns its blocks.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);
/// Sizes are rounded up to a multiple of this; an object of more than kLargestShelved bytes is the global allocator's
/// alone.
constexpr std::size_t kSizeStep = 16;
constexpr std::size_t kLargestShelved = 2048;
constexpr std::size_t kNbSizeClasses = kLargestShelved / kSizeStep;
/// The size class of a block that is not shelved.
constexpr std::size_t kUnshelved = 0;

/// The blocks of freed pooled objects, kept by each thread for its next objects of the same size class: the ribbons
/// make and drop their sections, supports, contacts and candidates by the hundred, and the global allocator would be
/// asked for each. A block may go back to another thread than the one that gave it, since each block is one of the
/// global allocator's. Under the address sanitizer every object is the global allocator's again, so that it sees each
/// one. The blocks go back to the global allocator when the thread ends, by a reaper made with the shelves.
struct BlockShelves {
  struct FreeBlock {
    FreeBlock* next;
  };

  /// Enough for the objects that a large run drops at once; beyond that, blocks go back as they come.
  static constexpr std::size_t kMostBytes = std::size_t{4} << 20;

  std::array<FreeBlock*, kNbSizeClasses> firsts;
  std::size_t bytes;
  /// Once the reaper has gone, as the thread ends, a freed block goes back at once.
  bool isReaped;
};

/// The shelves of a thread that has ended, or of one whose own could not be made: every block goes back at once. Only
/// read, by every such thread.
BlockShelves gReapedShelves{{}, 0, true};

/// The thread's shelves, made at its first object and reached by a plain load from the thread's own block rather than
/// by a call to find the library's thread storage at every object made or freed. A library loaded late must find room
/// for all its thread storage in what the program keeps for such libraries, which is little: only the pointer lies
/// there, and the shelves lie on the heap.
[[gnu::tls_model("initial-exec")]] thread_local BlockShelves* tShelves = nullptr;

/// Gives the kept blocks and the shelves back to the global allocator as the thread ends; a block freed later goes
/// back at once.
struct Reaper {
  Reaper() = default;
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;
  ~Reaper() {
    BlockShelves* shelves = std::exchange(tShelves, &gReapedShelves);
    for (BlockShelves::FreeBlock*& first : shelves->firsts)
      while (first) ::operator delete(std::exchange(first, first->next));
    delete shelves;
  }
};

std::size_t BlockBytes(std::size_t iSizeClass) { return kHeaderBytes + iSizeClass * kSizeStep; }

[[gnu::noinline]] BlockShelves& MakeThreadShelves() {
  auto* shelves = new (std::nothrow) BlockShelves{};
  if (!shelves) return gReapedShelves;
  tShelves = shelves;
  thread_local Reaper reaper;
  return *shelves;
}

/// The size class of an object of that size, kUnshelved when it is too large.
std::size_t SizeClassOf(std::size_t iBytes) {
  if (iBytes > kLargestShelved) return kUnshelved;
  return std::max<std::size_t>(1, (iBytes + kSizeStep - 1) / kSizeStep);
}

/// Writes the size class in the block's header, which the object follows.
void* ObjectIn(void* iBlock, std::size_t iSizeClass) {
  *::new (iBlock) std::size_t = iSizeClass;
  return static_cast<std::byte*>(iBlock) + kHeaderBytes;
}

/// A block of that size class, or null when none is kept.
void* Take(BlockShelves& ioShelves, std::size_t iSizeClass) {
  BlockShelves::FreeBlock*& first = ioShelves.firsts[iSizeClass - 1];
  BlockShelves::FreeBlock* block = first;
  if (!block) return nullptr;
  first = block->next;
  ioShelves.bytes -= BlockBytes(iSizeClass);
  return block;
}

/// Keeps the block, unless the shelves already hold as much as they may or the thread is ending.
bool Put(BlockShelves& ioShelves, void* iBlock, std::size_t iSizeClass) {
  const std::size_t bytes = BlockBytes(iSizeClass);
  if (ioShelves.isReaped || ioShelves.bytes + bytes > BlockShelves::kMostBytes) return false;
  BlockShelves::FreeBlock*& first = ioShelves.firsts[iSizeClass - 1];
  first = ::new (iBlock) BlockShelves::FreeBlock{first};
  ioShelves.bytes += bytes;
  return true;
}

// The paths that call out are out of line, so that taking or keeping a block asks for no frame.

/// An object that no kept block serves: a block of the global allocator's.
[[gnu::noinline]] void* AllocateAnew(std::size_t iBytes, std::size_t iSizeClass) {
  // No block can hold the header and so many bytes: the global allocator refuses them as it would the size alone.
  if (iSizeClass == kUnshelved && iBytes > std::numeric_limits<std::size_t>::max() - kHeaderBytes)
    throw std::bad_alloc();
  void* block = ::operator new(iSizeClass != kUnshelved ? BlockBytes(iSizeClass) : kHeaderBytes + iBytes);
  return ObjectIn(block, iSizeClass);
}

/// The first object of a thread, which makes its shelves.
[[gnu::noinline]] void* AllocateMakingShelves(std::size_t iBytes, std::size_t iSizeClass) {
  void* block = Take(MakeThreadShelves(), iSizeClass);
  return block ? ObjectIn(block, iSizeClass) : AllocateAnew(iBytes, iSizeClass);
}

/// A block freed by a thread that has no shelves yet, which makes them.
[[gnu::noinline]] void FreeMakingShelves(void* iBlock, std::size_t iSizeClass) noexcept {
  if (!Put(MakeThreadShelves(), iBlock, iSizeClass)) ::operator delete(iBlock);
}

}  // namespace

void* zimqrxnew(std::size_t iBytes) {
  if constexpr (kIsAddressSanitized) return ::operator new(iBytes);
  const std::size_t sizeClass = SizeClassOf(iBytes);
  if (sizeClass == kUnshelved) return AllocateAnew(iBytes, sizeClass);
  BlockShelves* shelves = tShelves;
  if (!shelves) [[unlikely]]
    return AllocateMakingShelves(iBytes, sizeClass);
  void* block = Take(*shelves, sizeClass);
  return block ? ObjectIn(block, sizeClass) : AllocateAnew(iBytes, sizeClass);
}

void zimqrxdel(void* iObject) noexcept {
  if (!iObject) return;
  if constexpr (kIsAddressSanitized) return ::operator delete(iObject);
  void* block = static_cast<std::byte*>(iObject) - kHeaderBytes;
  const std::size_t sizeClass = *static_cast<const std::size_t*>(block);
  if (sizeClass == kUnshelved) return ::operator delete(block);
  BlockShelves* shelves = tShelves;
  if (!shelves) [[unlikely]]
    return FreeMakingShelves(block, sizeClass);
  if (!Put(*shelves, block, sizeClass)) ::operator delete(block);
}
