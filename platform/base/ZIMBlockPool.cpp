#include "base/ZIMBlockPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "base/ZIMProcessWide.h"
#include "base/sanitizer.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define ZIM_HAS_MEMCHECK 1
#endif

namespace {

// A class's first chunk holds a few blocks, so that a small factory stays small; each next one is twice as large, up
// to the largest, which holds many blocks of the largest class.
constexpr std::size_t kFirstChunkBlocks = 8;
constexpr std::size_t kLargestChunkBytes = 64 * 1024;

/// The chunks are carved in turn from regions of this size, each aligned on its size, which the system may back with
/// one large page. A factory grows by some tens of kilobytes at each fillet and keeps them until it collects: in pages
/// of the usual size, that is a fault for every 4 kB of new objects, each costing as much as thousands of instructions.
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
/// A pool takes its first chunks from the global allocator, up to this many bytes, and regions only once it has grown
/// past them: a small factory, of which a program may keep many, does not hold a whole region. It is a few bodies'
/// worth: a factory that runs operations passes it in its first one, and the fillets after it write to a region
/// already backed, where a larger allowance had each of the next several fillets fault on its new pages of the heap.
constexpr std::size_t kHeapBytesBeforeRegions = 64 * 1024;

/// The regions that pools gave back, already backed by memory, for the next pools to take: a factory made for each
/// run takes over the memory of the one before. Beyond these, a region goes back to the system. A process forked from
/// the one that kept them shares their pages until it writes to them, and would then copy them one small page at a
/// time: it unmaps them instead.
struct KeptRegions {
  static constexpr std::size_t kMost = 4;

  std::array<void*, kMost> regions{};
  std::size_t nbRegions = 0;
  pid_t keeper = 0;

  void* Take() {
    if (keeper != getpid()) {
      while (nbRegions > 0) munmap(regions[--nbRegions], kRegionBytes);
      keeper = getpid();
    }
    return nbRegions > 0 ? regions[--nbRegions] : nullptr;
  }

  bool Keep(void* iRegion) {
    if (keeper != getpid() || nbRegions == kMost) return false;
    regions[nbRegions++] = iRegion;
    return true;
  }
};

void* MapRegion() {
  // Twice the size is mapped, so that an aligned region lies within; the rest is unmapped.
  void* mapped = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  if (const std::uintptr_t end = aligned + kRegionBytes; end != start + 2 * kRegionBytes) {
    munmap(reinterpret_cast<void*>(end), start + 2 * kRegionBytes - end);
  }
  void* region = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(region, kRegionBytes, MADV_HUGEPAGE);  // a hint: where it is refused, the region has pages of the usual size
#endif
  return region;
}

/// Under memcheck, a region fresh from the system reads as written, and one kept from a pool that went reads as its
/// blocks last held: both are shut until carved, and each chunk reads as never written, as one from the global
/// allocator did. Outside memcheck these cost nothing.
void ShutRegion([[maybe_unused]] void* iRegion) {
#if defined(ZIM_HAS_MEMCHECK)
  VALGRIND_MAKE_MEM_NOACCESS(iRegion, kRegionBytes);
#endif
}

void OpenChunk([[maybe_unused]] void* iChunk, [[maybe_unused]] std::size_t iBytes) {
#if defined(ZIM_HAS_MEMCHECK)
  VALGRIND_MAKE_MEM_UNDEFINED(iChunk, iBytes);
#endif
}

void* TakeKeptRegion() {
  return ZIMProcessWide<KeptRegions>::With([](KeptRegions& ioKept) { return ioKept.Take(); });
}

void* TakeRegion() {
  void* kept = TakeKeptRegion();
  return kept ? kept : MapRegion();
}

void GiveBackRegion(void* iRegion) noexcept {
  ShutRegion(iRegion);
  const bool isKept =
      ZIMProcessWide<KeptRegions>::With([iRegion](KeptRegions& ioKept) { return ioKept.Keep(iRegion); });
  if (!isKept) munmap(iRegion, kRegionBytes);
}

/// Room for one more chunk or region in the list, so that the push that follows cannot throw once the memory is taken.
/// The list grows by doubling, not by one at each chunk.
void MakeRoomForOne(std::vector<void*>& ioList) {
  constexpr std::size_t kFirstRoom = 8;
  if (ioList.size() == ioList.capacity()) ioList.reserve(std::max(kFirstRoom, 2 * ioList.size()));
}

}  // namespace

ZIMBlockPool::ZIMBlockPool() : _IsPooling(!kIsAddressSanitized) {}

ZIMBlockPool::~ZIMBlockPool() {
  for (void* chunk : _HeapChunks) ::operator delete(chunk);
  for (void* region : _Regions) GiveBackRegion(region);
}

void* ZIMBlockPool::AllocateAnew(std::size_t iBytes) {
  void* block = IsPooled(iBytes) ? Carve(_Classes[(iBytes - 1) / kGrain], ((iBytes - 1) / kGrain + 1) * kGrain)
                                 : ::operator new(iBytes);
  _BytesInUse += iBytes;
  return block;
}

void* ZIMBlockPool::Carve(SizeClass& ioClass, std::size_t iBlockBytes) {
  if (ioClass.end - ioClass.next < static_cast<std::ptrdiff_t>(iBlockBytes)) {
    const std::size_t largest = std::max(kLargestChunkBytes / iBlockBytes, kFirstChunkBlocks) * iBlockBytes;
    ioClass.chunkBytes =
        ioClass.chunkBytes == 0 ? kFirstChunkBlocks * iBlockBytes : std::min(2 * ioClass.chunkBytes, largest);
    ioClass.next = NewChunk(ioClass.chunkBytes);
    ioClass.end = ioClass.next + ioClass.chunkBytes;
  }
  void* block = ioClass.next;
  ioClass.next += iBlockBytes;
  return block;
}

char* ZIMBlockPool::NewChunk(std::size_t iBytes) {
  // A pool made after one that went starts in a region that it left, already backed, where its first chunks would
  // otherwise be carved anew from the heap that the pool before gave them back to.
  if (_Regions.empty() && _HeapChunks.empty()) {
    MakeRoomForOne(_Regions);
    if (void* kept = TakeKeptRegion()) AdoptRegion(kept);
  }
  if (_Regions.empty() && _HeapBytes + iBytes <= kHeapBytesBeforeRegions) {
    MakeRoomForOne(_HeapChunks);
    char* chunk = static_cast<char*>(::operator new(iBytes));
    _HeapChunks.push_back(chunk);
    _HeapBytes += iBytes;
    return chunk;
  }
  // What is left of the region when a chunk no longer fits is not used.
  if (_RegionEnd - _RegionNext < static_cast<std::ptrdiff_t>(iBytes)) {
    MakeRoomForOne(_Regions);
    AdoptRegion(TakeRegion());
  }
  // Chunks are whole blocks, so that every block stays aligned as the region is.
  char* chunk = _RegionNext;
  _RegionNext += iBytes;
  OpenChunk(chunk, iBytes);
  return chunk;
}

void ZIMBlockPool::AdoptRegion(void* iRegion) noexcept {
  _RegionNext = static_cast<char*>(iRegion);
  ShutRegion(_RegionNext);
  _Regions.push_back(_RegionNext);
  _RegionEnd = _RegionNext + kRegionBytes;
}
