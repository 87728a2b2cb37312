#pragma once

#include <source_location>
#include <string_view>

#include "base/ZIMError.h"

// The internal errors of the operator catalogue that more than one layer raises, or tells apart by their id from the
// errors it lets pass: each stands here once, with its id and its key.

/// An internal error of the operator catalogue, by its id and its key.
struct ZIMOperatorInternalError {
  int id;
  std::string_view key;
};

/// Cells that are not connected as the operation expects.
constexpr ZIMOperatorInternalError kBadTopologyError{15, "TopOpIntBadTopology"};
/// A skin cannot be trimmed against its neighbours.
constexpr ZIMOperatorInternalError kRibbonRelimitationError{26, "TopOpIntRibbonRelimitation"};
/// A ribbon cannot be started.
constexpr ZIMOperatorInternalError kRibbonInitializationError{28, "TopOpIntRibbonInitialization"};

/// The error of that id and key, located at the caller.
ZIMTopOpIntError MakeOperatorError(const ZIMOperatorInternalError& iError,
                                   std::source_location iWhere = std::source_location::current());
