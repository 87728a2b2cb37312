#pragma once

#include "topology/topology_types.h"

class ZIMGeoFactory;
class ZIMTopData;

/// What ZIMParallelCloseWire did.
enum class ZIMCloseWireAnswer {
  /// A new body holds the closed wire.
  kClosed = 0,
  kAlreadyClosed = 1,
  /// The extremities are the resolution apart or more.
  kTooFarApart = 2,
  /// No factory or no wire: nothing was done.
  kNoInput = 3,
};

/// Closes an open wire whose two extremities coincide within the factory's resolution: a new body of the factory gets
/// a closed wire of the same curves, whose first and last edges now meet at one new vertex (a wire of one edge is
/// first split at the middle of its parameter range). The given wire is unchanged. oBody is set only for kClosed. A
/// null factory is reported; it and a null wire answer kNoInput.
ZIMCloseWireAnswer ZIMParallelCloseWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMWire* iWire,
                                        ZIMBody*& oBody);
