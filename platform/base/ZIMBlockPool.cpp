#include "base/ZIMBlockPool.h"

#include <algorithm>
#include <new>

#include "base/sanitizer.h"

namespace {

// A class's first chunk holds a few blocks, so that a small factory stays small; each next one is twice as large, up
// to the largest, which holds many blocks of the largest class.
constexpr std::size_t kFirstChunkBlocks = 8;
constexpr std::size_t kLargestChunkBytes = 64 * 1024;

}  // namespace

ZIMBlockPool::~ZIMBlockPool() {
  for (void* chunk : _Chunks) ::operator delete(chunk);
}

bool ZIMBlockPool::IsPooled(std::size_t iBytes) {
  return !kIsAddressSanitized && iBytes != 0 && iBytes <= kLargestBlock;
}

void* ZIMBlockPool::Allocate(std::size_t iBytes) {
  void* block = IsPooled(iBytes) ? AllocatePooled(iBytes) : ::operator new(iBytes);
  _BytesInUse += iBytes;
  return block;
}

void* ZIMBlockPool::AllocatePooled(std::size_t iBytes) {
  const std::size_t index = (iBytes - 1) / kGrain;
  SizeClass& sizeClass = _Classes[index];
  if (FreeBlock* block = sizeClass.free) {
    sizeClass.free = block->next;
    return block;
  }
  return Carve(sizeClass, (index + 1) * kGrain);
}

void ZIMBlockPool::Free(void* iBlock, std::size_t iBytes) noexcept {
  if (!iBlock) return;
  _BytesInUse -= iBytes;
  if (!IsPooled(iBytes)) return ::operator delete(iBlock);
  SizeClass& sizeClass = _Classes[(iBytes - 1) / kGrain];
  sizeClass.free = ::new (iBlock) FreeBlock{sizeClass.free};
}

void* ZIMBlockPool::Carve(SizeClass& ioClass, std::size_t iBlockBytes) {
  if (ioClass.end - ioClass.next < static_cast<std::ptrdiff_t>(iBlockBytes)) {
    const std::size_t largest = std::max(kLargestChunkBytes / iBlockBytes, kFirstChunkBlocks) * iBlockBytes;
    ioClass.chunkBytes =
        ioClass.chunkBytes == 0 ? kFirstChunkBlocks * iBlockBytes : std::min(2 * ioClass.chunkBytes, largest);
    _Chunks.reserve(_Chunks.size() + 1);
    char* chunk = static_cast<char*>(::operator new(ioClass.chunkBytes));
    _Chunks.push_back(chunk);
    ioClass.next = chunk;
    ioClass.end = chunk + ioClass.chunkBytes;
  }
  void* block = ioClass.next;
  ioClass.next += iBlockBytes;
  return block;
}
