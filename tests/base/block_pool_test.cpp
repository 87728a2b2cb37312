#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ZIMBlockPool.h"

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

// Sizes on both sides of the classes' bounds and of the largest pooled block; enough blocks of each to fill several
// chunks of every class.
TEST(BlockPool, BlocksAreAlignedAndDisjointThroughFreesAndReuses) {
  ZIMBlockPool pool;
  std::vector<Given> given;
  unsigned char fill = 0;
  const auto give = [&](std::size_t iBytes) {
    auto* block = static_cast<unsigned char*>(pool.Allocate(iBytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << iBytes;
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

}  // namespace
