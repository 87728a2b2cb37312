#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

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

}  // namespace
