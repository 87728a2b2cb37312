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

BlockShelves& ThreadShelves() {
  BlockShelves* shelves = tShelves;
  if (!shelves) [[unlikely]]
    return MakeThreadShelves();
  return *shelves;
}

/// A block of that size class, or null when none is kept.
void* Take(std::size_t iSizeClass) {
  BlockShelves& shelves = ThreadShelves();
  BlockShelves::FreeBlock*& first = shelves.firsts[iSizeClass - 1];
  BlockShelves::FreeBlock* block = first;
  if (!block) return nullptr;
  first = block->next;
  shelves.bytes -= BlockBytes(iSizeClass);
  return block;
}

/// Keeps the block, unless the shelves already hold as much as they may or the thread is ending.
bool Put(void* iBlock, std::size_t iSizeClass) {
  BlockShelves& shelves = ThreadShelves();
  const std::size_t bytes = BlockBytes(iSizeClass);
  if (shelves.isReaped || shelves.bytes + bytes > BlockShelves::kMostBytes) return false;
  BlockShelves::FreeBlock*& first = shelves.firsts[iSizeClass - 1];
  first = ::new (iBlock) BlockShelves::FreeBlock{first};
  shelves.bytes += bytes;
  return true;
}

/// The size class of an object of that size, kUnshelved when it is too large.
std::size_t SizeClassOf(std::size_t iBytes) {
  if (iBytes > kLargestShelved) return kUnshelved;
  return std::max<std::size_t>(1, (iBytes + kSizeStep - 1) / kSizeStep);
}

}  // namespace

void* zimqrxnew(std::size_t iBytes) {
  if constexpr (kIsAddressSanitized) return ::operator new(iBytes);
  const std::size_t sizeClass = SizeClassOf(iBytes);
  void* block = sizeClass != kUnshelved ? Take(sizeClass) : nullptr;
  if (!block) {
    // No block can hold the header and so many bytes: the global allocator refuses them as it would the size alone.
    if (sizeClass == kUnshelved && iBytes > std::numeric_limits<std::size_t>::max() - kHeaderBytes)
      throw std::bad_alloc();
    block = ::operator new(sizeClass != kUnshelved ? BlockBytes(sizeClass) : kHeaderBytes + iBytes);
  }
  *::new (block) std::size_t = sizeClass;
  return static_cast<std::byte*>(block) + kHeaderBytes;
}

void zimqrxdel(void* iObject) noexcept {
  if (!iObject) return;
  if constexpr (kIsAddressSanitized) return ::operator delete(iObject);
  void* block = static_cast<std::byte*>(iObject) - kHeaderBytes;
  const std::size_t sizeClass = *static_cast<const std::size_t*>(block);
  if (sizeClass != kUnshelved && Put(block, sizeClass)) return;
  ::operator delete(block);
}
