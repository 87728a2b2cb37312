#pragma once

#include <source_location>

/// Throws the `ZIMTopOpIntError` "TopOpIntInvalidInput".
[[noreturn]] void ThrowInvalidInput(std::source_location iWhere = std::source_location::current());
