#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "base/ZIMPooledAllocator.h"
#include "base/ZIMQRXVirtual.h"
#include "base/sanitizer.h"

namespace {

// A size within a header's bytes of the largest: the header must not carry it round to a small block.
TEST(PooledAllocation, SizeThatNoBlockHoldsIsRefused) {
  // The sanitizer reports such a size instead of refusing it.
  if constexpr (kIsAddressSanitized) GTEST_SKIP();
  for (const std::size_t lack : {std::size_t{0}, std::size_t{1}, alignof(std::max_align_t) - 1}) {
    const std::size_t bytes = std::numeric_limits<std::size_t>::max() - lack;
    EXPECT_THROW(zimqrxdel(zimqrxnew(bytes)), std::bad_alloc) << lack;
  }
}

// Blocks go from one thread to another, and a thread that ends still frees blocks from its own thread storage after
// its shelves have been given back: each block keeps what was written in it while it is held.
TEST(PooledAllocation, BlocksOutliveTheThreadsThatShelvedThem) {
  struct Held {
    std::byte* block;
    std::size_t bytes;
  };
  const auto make = [](std::vector<Held>& ioHeld, std::size_t iCount) {
    for (std::size_t made = 0; made < iCount; ++made) {
      const std::size_t bytes = 8 + 24 * (made % 90);
      auto* block = static_cast<std::byte*>(zimqrxnew(bytes));
      for (std::size_t at = 0; at < bytes; ++at) block[at] = std::byte(ioHeld.size() + at);
      ioHeld.push_back({block, bytes});
    }
  };
  const auto keepTheirBytes = [](const std::vector<Held>& iHeld) {
    for (std::size_t place = 0; place < iHeld.size(); ++place)
      for (std::size_t at = 0; at < iHeld[place].bytes; ++at)
        if (iHeld[place].block[at] != std::byte(place + at)) return false;
    return true;
  };
  const auto free = [](std::vector<Held>& ioHeld) {
    for (const Held& held : ioHeld) zimqrxdel(held.block);
    ioHeld.clear();
  };
  std::vector<Held> fromMain, fromThread;
  make(fromMain, 300);
  bool isLateFreeDone = false;
  std::thread([&] {
    // Made before the thread's first block, so ended after its shelves.
    struct FreesLate {
      bool* done;
      std::vector<Held> held;
      ~FreesLate() {
        for (const Held& block : held) zimqrxdel(block.block);
        *done = true;
      }
    };
    thread_local FreesLate late{&isLateFreeDone, {}};
    std::vector<Held> own;
    make(own, 400);
    free(own);
    make(own, 400);
    late.held = std::move(own);
    free(fromMain);
    make(fromThread, 300);
  }).join();
  EXPECT_TRUE(isLateFreeDone);
  EXPECT_TRUE(keepTheirBytes(fromThread));
  make(fromMain, 300);
  free(fromThread);
  std::vector<Held> again;
  make(again, 300);
  EXPECT_TRUE(keepTheirBytes(fromMain));
  free(fromMain);
  free(again);
}

// An object made by allocate_shared through the hook gives its block back to the shelf, where the next such object
// takes it; an array goes to the global allocator and back.
TEST(PooledAllocation, SharedObjectsTakeTheBlocksOfThoseFreed) {
  using Bytes = std::array<std::byte, 1500>;
  auto first = std::allocate_shared<Bytes>(ZIMPooledAllocator<Bytes>());
  first->fill(std::byte{7});
  const void* place = first.get();
  first.reset();
  const auto second = std::allocate_shared<Bytes>(ZIMPooledAllocator<Bytes>());
  // The sanitizer holds freed room back.
  if (!kIsAddressSanitized) {
    EXPECT_EQ(second.get(), place);
  }

  ZIMPooledAllocator<Bytes> allocator;
  Bytes* pair = allocator.allocate(2);
  pair[1].fill(std::byte{9});
  EXPECT_EQ(pair[1].back(), std::byte{9});
  allocator.deallocate(pair, 2);
}

}  // namespace
