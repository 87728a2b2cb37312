#pragma once

#include <source_location>

// The errors of the multi-ribbon fillet's operator that carry an id beside their key, most of them refusals of how the
// edges were selected into ribbons. Each is thrown with the caller's location.

/// The input error "TopOpInRibbonMultipleSelection", 51: edges that two ribbons cannot share.
[[noreturn]] void ThrowMultipleSelection(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInRibbonVariableSelection", 52: a variable ribbon that meets other ribbons where no vertex
/// blend joins them.
[[noreturn]] void ThrowVariableSelection(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpIntRibbonOrder", 54: the ribbons cannot be ordered, their chains making a cycle.
[[noreturn]] void ThrowRibbonOrder(std::source_location iWhere = std::source_location::current());
/// The internal error "TopOpIntNotImplemented", 14: an initialisation that the operator does not make.
[[noreturn]] void ThrowNotImplemented(std::source_location iWhere = std::source_location::current());
