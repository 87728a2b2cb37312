#pragma once

#include <source_location>

class ZIMError;

// The errors of the corners that carry an id beside their key. Each is thrown with the caller's location.

/// The input error "TopOpInNotLyingOn", 35: an input does not lie on the support.
[[noreturn]] void ThrowNotLyingOn(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInPtNotLyingOnShell", 37: a point input does not lie on the support shell.
[[noreturn]] void ThrowPointNotLyingOnShell(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInCornerOutsideSupport", 43.
[[noreturn]] void ThrowCornerOutsideSupport(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInCornerDegenerated", 44.
[[noreturn]] void ThrowCornerDegenerated(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInCornerNotAvailable", 45.
[[noreturn]] void ThrowCornerNotAvailable(std::source_location iWhere = std::source_location::current());
/// The internal error "TopOpIntCornerTooManySolutions", 48.
[[noreturn]] void ThrowCornerTooManySolutions(std::source_location iWhere = std::source_location::current());
/// The internal error "TopOpInNull", 0: an operation that must make a body made none.
[[noreturn]] void ThrowCornerNull(std::source_location iWhere = std::source_location::current());
/// The input error "TopOpInNull", 0: the inputs give a body that cannot be used.
[[noreturn]] void ThrowCornerNullInput(std::source_location iWhere = std::source_location::current());

/// Whether the error is one of the corners' own, whose ids run from 6300 to 6349: such an error keeps its key when the
/// parallel of an input fails on it.
bool IsCornerError(const ZIMError& iError);
/// Whether the error carries the id of "TopOpInNotLyingOn", 35.
bool HasNotLyingOnId(const ZIMError& iError);
