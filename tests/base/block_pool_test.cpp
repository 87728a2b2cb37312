#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ZIMBlockPool.h"
#include "base/sanitizer.h"

namespace {

struct Given {
  unsigned char* block;
  std::size_t bytes;
  unsigned char fill;
};

bool IsIntact(const Given& iGiven) {
  for (std::size_t index = 0; index < iGiven.bytes; ++index) {
    if (iGiven.block[index] != iGiven.fill) return false;
  }
  return true;
}

bool IsAligned(const void* iBlock) { return reinterpret_cast<std::uintptr_t>(iBlock) % alignof(std::max_align_t) == 0; }

// Sizes on both sides of the classes' bounds and of the largest pooled block; enough blocks of each to fill several
// chunks of every class.
TEST(BlockPool, BlocksAreAlignedAndDisjointThroughFreesAndReuses) {
  ZIMBlockPool pool;
  std::vector<Given> given;
  unsigned char fill = 0;
  const auto give = [&](std::size_t iBytes) {
    auto* block = static_cast<unsigned char*>(pool.Allocate(iBytes));
    ASSERT_TRUE(IsAligned(block)) << iBytes;
    std::memset(block, ++fill, iBytes);
    given.push_back({block, iBytes, fill});
  };
  const std::size_t sizes[] = {1, 8, 16, 17, 100, 608, ZIMBlockPool::kLargestBlock, ZIMBlockPool::kLargestBlock + 1};
  for (int round = 0; round < 300; ++round) {
    for (const std::size_t bytes : sizes) give(bytes);
  }
  for (std::size_t index = 0; index < given.size(); index += 2) pool.Free(given[index].block, given[index].bytes);
  std::vector<Given> kept;
  for (std::size_t index = 1; index < given.size(); index += 2) kept.push_back(given[index]);
  given = kept;
  for (int round = 0; round < 200; ++round) {
    for (const std::size_t bytes : sizes) give(bytes);
  }
  for (const Given& block : given) EXPECT_TRUE(IsIntact(block)) << block.bytes;
  for (const Given& block : given) pool.Free(block.block, block.bytes);
}

// Blocks enough to pass the first chunks, from the global allocator, and fill several of the regions that the later
// chunks are carved from, in two pools one after the other, the second taking over the regions that the first gave
// back.
TEST(BlockPool, BlocksStayIntactAcrossRegionsAndFromOnePoolToTheNext) {
  constexpr int kNbBlocks = 6000;
  for (int pool = 0; pool < 2; ++pool) {
    SCOPED_TRACE(pool);
    ZIMBlockPool blocks;
    std::vector<Given> given;
    for (int index = 0; index < kNbBlocks; ++index) {
      const std::size_t bytes = index % 3 == 0 ? 48 : ZIMBlockPool::kLargestBlock;
      auto* block = static_cast<unsigned char*>(blocks.Allocate(bytes));
      ASSERT_TRUE(IsAligned(block)) << index;
      const auto fill = static_cast<unsigned char>(index);
      std::memset(block, fill, bytes);
      given.push_back({block, bytes, fill});
    }
    for (const Given& block : given) EXPECT_TRUE(IsIntact(block)) << block.bytes;
    for (const Given& block : given) blocks.Free(block.block, block.bytes);
    EXPECT_EQ(blocks.GetBytesInUse(), 0u);
  }
}

// A pool that passes its first chunks takes a region, and leaves it, still backed, to the next pool of the process:
// that one carves its very first chunk at the start of a region, aligned on the regions' size of 2 MB, rather than from
// the global allocator.
TEST(BlockPool, APoolAfterOneThatTookARegionStartsInOne) {
  if (kIsAddressSanitized) GTEST_SKIP() << "Every block comes from the global allocator.";
  constexpr std::uintptr_t kRegionBytes = std::uintptr_t{2} << 20;
  {
    ZIMBlockPool first;
    for (int index = 0; index < 200; ++index) first.Allocate(ZIMBlockPool::kLargestBlock);
  }
  ZIMBlockPool next;
  void* block = next.Allocate(48);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kRegionBytes, 0u);
  next.Free(block, 48);
}

}  // namespace
