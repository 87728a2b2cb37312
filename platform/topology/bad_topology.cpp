/*
 * Throws kBadTopologyError as an operator error carrying the caller's source location.
 */
#include "topology/bad_topology.h"

#include "base/operator_errors.h"

void ThrowBadTopology(std::source_location iLocation) { throw MakeOperatorError(kBadTopologyError, iLocation); }
