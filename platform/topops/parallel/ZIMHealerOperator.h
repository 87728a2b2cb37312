#pragma once

#include "topology/ZIMTopologicalOperator.h"

/// Heals a wire: makes, in its output body, wires from the given one that keep its edges and vertices as objects.
class ZIMHealerOperator : public ZIMTopologicalOperator {
 public:
  /// The healed wires go into ioOutput, which the caller owns.
  ZIMHealerOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* ioOutput);

  /// Fills ioOutput (null: the body given at construction) with the wires healed from iWire, a domain of iBody: the
  /// wire itself when its edges follow one another end to end, else one new wire on the same edges per run that does.
  void WireHealer(ZIMDomain* iWire, ZIMBody* iBody, ZIMBody* ioOutput = nullptr);

 private:
  ZIMBody* _Output;
};
