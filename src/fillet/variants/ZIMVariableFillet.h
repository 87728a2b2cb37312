#pragma once

#include "fillet/operator/ZIMFilletEdge.h"

class ZIMEdgeFilletRibbon;

/// The initialisation of a variable-radius edge fillet: an edge-fillet initialisation whose supports are the skin on
/// both sides, the chain as a guide and, when there is one, the spine. The fillet operator owns it once appended.
///
/// Only what the fillet operator needs is declared here; the rest comes with the variable fillet.
class ZIMVariableFillet : public ZIMFilletEdge {
 public:
  ZIM_POOLED_ALLOCATION(ZIMVariableFillet);

  /// With an empty cell list of its own.
  ZIMVariableFillet(ZIMEdgeFilletRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal);

  bool Init() override;

 private:
  /// The edges of the chain, filled by Init.
  ZIMListPtrZIMCell _ChainCells;
};
