/*
 * Drives the treatment of crossings from the search to the choice of pieces. Local intersections
 * work on their tracks first, then the general search fills the crossing lists; both sources can
 * supply self-relimitation ribbons, and only when some exist are the ribbons cut and sorted. The
 * results stay in members for later calls, until PartialClean or the destructor empties them.
 */
#include "ribbon/intersection/ZIMSelfIntersect.h"

#include <optional>

#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"
#include "ribbon/intersection/ZIMRibContactCouple.h"
#include "ribbon/utilities/debug_display.h"

ZIMSelfIntersect::ZIMSelfIntersect(ZIMBlendRlm* iRelimitation, ZIMRibTopOp* iRibTopOp)
    : _BlendRlm(iRelimitation), _RibTopOp(iRibTopOp) {
  if (!_BlendRlm) ThrowInternalError(kCodeImpossibleState);
  SetMasterOperator(_BlendRlm);
}

ZIMSelfIntersect::~ZIMSelfIntersect() {
  // This has to precede PartialClean, which empties the list and would leave the geometry in the
  // factory with nothing naming it.
  ClearDebugGeometry(_DebugGeometry);
  ZIMSelfIntersect::PartialClean();
  // The ribbons go before the macro tool that their sections are linked to.
  _LocalIntersections.reset();
  _MToolSelfRelim.reset();
  _BlendRlm = nullptr;
  _RibTopOp = nullptr;
}

int ZIMSelfIntersect::Run(int iMode) {
  ZIMCrossingLists crossings;
  ZIMContactPairs extra;

  if (_LocalIntersections) {
    _LocalIntersections->IntersectTracks(_BlendRlm);
    ZIMListPtrZIMRibContactCouple couples;
    _LocalIntersections->GetCouples(couples);
  }
  const bool hasCrossings = IntersectRibs(iMode, crossings, &extra);

  const bool hasLocalIntersections = _LocalIntersections && _LocalIntersections->HasIntersection();
  if (hasLocalIntersections) {
    ZIM_RETURN_IF_NULL(_BlendRlm, 0);
    _BlendRlm->SetSplitSkinToRlm();
  }
  if (!hasCrossings && !hasLocalIntersections) return 0;

  if (hasLocalIntersections)
    _LocalIntersections->CreateIntersectionRibs(_SelfRelimRibs, _SelfRelimDirections, _SelfRelimEndStates);
  if (hasCrossings) CreateSelfRelimRibs(crossings, &extra);

  // The cutting and the selection keep their first error for the end, after the display and the clean-up.
  std::optional<ZIMError> kept;
  int result = 0;
  // The ribbon list is tested, not the number built from crossings, because local intersections
  // may have supplied ribbons on their own.
  if (!_SelfRelimRibs.empty()) {
    // An error while cutting skips ComputeRibs, but the display and the reset of the cuttings
    // still follow. Only a ZIMError is held back like this.
    try {
      ZIMListPtrZIMRlmRib pieces;
      DuplicateRibs(crossings, pieces, true);
      ComputeRibs(pieces);
    } catch (const ZIMError& error) {
      kept = error;
    }
    result = 1;
  }

  ClearDebugGeometry(_DebugGeometry);
  ShowRibs();
  if (_MToolSelfRelim) {
    for (int exit = 1; exit <= _MToolSelfRelim->GetNbExitContact(); ++exit) {
      ZIMContactPair* pair = _MToolSelfRelim->GetExitContact(exit);
      if (!pair) continue;
      for (ZIMSupContact& contact : *pair) contact.UnsetCuttingOnEdgeForEV();
    }
  }
  if (kept) kept->Raise();
  return result;
}

void ZIMSelfIntersect::PartialClean() {
  // The ribbons and the lists indexed like them are emptied together, so positions still agree on
  // a later fill. The macro tool and the local intersections stay.
  _SelfRelimRibs.clear();
  _ExtraVertices.reset();
  _SelfRelimCells.RemoveAll();
  _SelfRelimDirections.RemoveAll();
  _SelfRelimEndStates.RemoveAll();
  _FacesToDelete.RemoveAll();
  _DebugGeometry.RemoveAll();
  _CutRelimRibs.RemoveAll();
}

void ZIMSelfIntersect::SetMToolSelfRelim(std::unique_ptr<ZIMRlmMacroTool> iMacroTool) {
  _MToolSelfRelim = std::move(iMacroTool);
}

void ZIMSelfIntersect::CheckConfusionManagement(ZIMIntersectRib& iIntersector, ZIMListPtrZIMEdge& ioEdges) {
  iIntersector.GetConfusionEdges(ioEdges);
}
