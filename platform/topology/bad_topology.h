#pragma once

#include <source_location>

/// Throws the `ZIMTopOpIntError` "TopOpIntBadTopology".
[[noreturn]] void ThrowBadTopology(std::source_location iLocation = std::source_location::current());
