// The crossings of the support ribbons of a fillet relimitation with one another.

#include "fillet/relimitation/ZIMSelfIntersectOfSupportRibs.h"

#include "frame/ZIMBlendTopOp.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/utilities/debug_display.h"

ZIMSelfIntersectOfSupportRibs::ZIMSelfIntersectOfSupportRibs(ZIMBlendRlm* iRelimitation, ZIMBlendTopOp* iBlendTopOp)
    : ZIMSelfIntersect(iRelimitation, iBlendTopOp) {}

ZIMSelfIntersectOfSupportRibs::~ZIMSelfIntersectOfSupportRibs() = default;

int ZIMSelfIntersectOfSupportRibs::Run(int iMode) {
  ZIMCrossingLists crossings;
  const bool hasCrossings = IntersectRibs(iMode, crossings, nullptr);
  if (hasCrossings) {
    // The support ribbons are only cut at their crossings: no self-relimitation ribbon selects among the pieces.
    try {
      ZIMListPtrZIMRlmRib pieces;
      DuplicateRibs(crossings, pieces, true);
    } catch (const ZIMError&) {
      crossings.pairs.RemoveAll();
      crossings.ribs1.RemoveAll();
      crossings.ribs2.RemoveAll();
      crossings.indices1.RemoveAll();
      crossings.indices2.RemoveAll();
      throw;
    }
  }
  ClearDebugGeometry(_DebugGeometry);
  ShowRibs();
  return hasCrossings ? 1 : 0;
}
