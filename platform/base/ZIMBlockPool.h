#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <vector>

/// Small blocks, sorted by size into classes, each class carved in order from chunks of its own and reused as soon as
/// a block of it is freed. Objects of one kind made one after the other lie side by side, and a walk over them touches
/// few cache lines and pages, however the blocks of other sizes come and go.
///
/// One owner uses a pool at a time. A block goes back to the pool that gave it, with the size that was asked for it.
/// Blocks larger than kLargestBlock, and every block under the address sanitizer (so that it sees each one), come from
/// the global allocator. A pool's first chunks, up to 64 kilobytes, come from the global allocator too, so that a small
/// pool maps no region; the later ones lie in regions of two megabytes mapped apart from its heap and offered to the
/// system for large pages. The regions of a pool that goes are kept, a few, for the next pools: a pool made while one
/// is kept carves even its first chunks from that region, whose pages are backed already.
class ZIMBlockPool {
 public:
  static constexpr std::size_t kLargestBlock = 1024;

  /// Pools only where the library was built without the address sanitizer, whose own checks then see every block.
  ZIMBlockPool();
  ZIMBlockPool(const ZIMBlockPool&) = delete;
  ZIMBlockPool& operator=(const ZIMBlockPool&) = delete;
  /// Gives the regions back. Blocks still given out become invalid.
  ~ZIMBlockPool();

  /// Never null; aligned as by operator new. A block freed before, or one carved from the room left in its class's
  /// chunk, is given inline; a new chunk and a large block are not.
  void* Allocate(std::size_t iBytes) {
    if (!IsPooled(iBytes)) [[unlikely]]
      return AllocateAnew(iBytes);
    const std::size_t index = (iBytes - 1) / kGrain;
    SizeClass& sizeClass = _Classes[index];
    if (FreeBlock* freed = sizeClass.free) {
      sizeClass.free = freed->next;
      _BytesInUse += iBytes;
      return freed;
    }
    const std::size_t blockBytes = (index + 1) * kGrain;
    if (sizeClass.end - sizeClass.next < static_cast<std::ptrdiff_t>(blockBytes)) [[unlikely]]
      return AllocateAnew(iBytes);
    void* block = sizeClass.next;
    sizeClass.next += blockBytes;
    _BytesInUse += iBytes;
    return block;
  }
  void Free(void* iBlock, std::size_t iBytes) noexcept {
    if (!iBlock) return;
    _BytesInUse -= iBytes;
    if (!IsPooled(iBytes)) [[unlikely]]
      return ::operator delete(iBlock);
    SizeClass& sizeClass = _Classes[(iBytes - 1) / kGrain];
    sizeClass.free = ::new (iBlock) FreeBlock{sizeClass.free};
  }
  /// The bytes asked for by the blocks given out and not yet freed.
  std::size_t GetBytesInUse() const { return _BytesInUse; }

 private:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kNbClasses = kLargestBlock / kGrain;

  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the first block never given out, in the newest chunk
    char* end = nullptr;
    std::size_t chunkBytes = 0;
  };

  // Decided where the library was built, not in the inline code of a program that includes this header: a program
  // built with the address sanitizer over a library built without it would otherwise give blocks that the library
  // takes back into its classes, or the other way round.
  bool IsPooled(std::size_t iBytes) const { return _IsPooling && iBytes != 0 && iBytes <= kLargestBlock; }
  /// A block carved from a new chunk of its class, or from the global allocator when it is not pooled.
  void* AllocateAnew(std::size_t iBytes);
  void* Carve(SizeClass& ioClass, std::size_t iBlockBytes);
  char* NewChunk(std::size_t iBytes);
  /// The region becomes the newest, its chunks carved from its start; room for it in the list was made first.
  void AdoptRegion(void* iRegion) noexcept;

  std::array<SizeClass, kNbClasses> _Classes;
  std::vector<void*> _HeapChunks;  // the first chunks, from the global allocator
  std::size_t _HeapBytes = 0;
  std::vector<void*> _Regions;
  char* _RegionNext = nullptr;  // the first byte of the newest region not yet in a chunk
  char* _RegionEnd = nullptr;
  std::size_t _BytesInUse = 0;
  bool _IsPooling;
};
