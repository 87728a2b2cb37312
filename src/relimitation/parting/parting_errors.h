#pragma once

#include <source_location>

/// Throws the input error "TopOpInPartingCannotBeUsed_ERR_6105", with the caller's location: the partings cannot
/// limit the operation as they are given.
[[noreturn]] void ThrowPartingCannotBeUsed(std::source_location iWhere = std::source_location::current());
