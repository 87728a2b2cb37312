#pragma once

// The crossings that the ribbon intersector finds, and that the self-intersection keeps.

#include "base/ZIMList.h"
#include "frame/ZIMSupContact.h"

ZIM_DECLARE_LIST(ZIMRlmRib);

/// One crossing: exactly two contacts, [0] on the first operand and [1] on the second.
using ZIMContactPair = ZIMSupContacts;

/// One entry per crossing. A pair belongs to whoever holds the list, until it is recorded as an exit contact of a macro
/// tool (ZIMTopRibMacroTool::SetExitContact), which owns it from then on; the list may still name it.
using ZIMContactPairs = ZIMList<ZIMContactPair*>;

/// The crossings between relimitation ribbons, one entry per crossing in each of five parallel lists: the pair, the
/// first and the second ribbon, and the index (from 1) of the section of each where the crossing lies. Whoever removes
/// an entry removes it from all five, at the same position.
struct ZIMCrossingLists {
  ZIMContactPairs pairs;
  ZIMListPtrZIMRlmRib ribs1;
  ZIMListPtrZIMRlmRib ribs2;
  ZIMRawCollint indices1;
  ZIMRawCollint indices2;

  int GetNbCrossings() const { return pairs.Size(); }
};
