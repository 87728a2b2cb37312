#pragma once

// Telling a list of words made of what something reads, part by part, alike to one made before, without writing it.

#include <cstddef>
#include <cstdint>
#include <span>

/// Whether iWords, from ioNext on, begin with iPart; ioNext is moved past iPart when they do. The words of the part are
/// compared all together, as mostly they are all alike.
inline bool ZIMMatchWords(std::span<const std::uint64_t> iWords, std::size_t& ioNext,
                          std::span<const std::uint64_t> iPart) {
  if (iPart.size() > iWords.size() - ioNext) return false;
  std::uint64_t differs = 0;
  for (std::size_t i = 0; i < iPart.size(); ++i) differs |= iWords[ioNext + i] ^ iPart[i];
  ioNext += iPart.size();
  return differs == 0;
}
