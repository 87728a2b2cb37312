/*
 * Holds the ribbons of one request and hands them out one at a time, together with the state they
 * share: the working body, the original bodies, the options and the macro tool. Run fills _Ribs
 * through the derived Init; GetNextRib then moves a counter along that list and, once it is used
 * up, asks the derived class for another solution. The update methods keep the body pointers and
 * the keep edges current while the body changes.
 */
#include "frame/ZIMRibInit.h"

#include <algorithm>

#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"

ZIMRibInit::ZIMRibInit(ZIMQRXJournalList* iJournal, ZIMBody* iWorkingBody) : _Journal(iJournal), _Body(iWorkingBody) {}

// The derived part is already destroyed here, so this runs the clean-up of this class alone; an
// override has to be run earlier, by the derived destructor.
ZIMRibInit::~ZIMRibInit() { ZIMRibInit::CleanUp(); }

// Setting

void ZIMRibInit::SetRibTopOp(ZIMRibTopOp* iOperator) {
  _RibTopOp = iOperator;
  if (iOperator) _Config = iOperator->GetSoftwareConfiguration();
}

ZIMGeoFactory* ZIMRibInit::GetFactory() const { return _Body ? _Body->GetFactory() : nullptr; }

void ZIMRibInit::SetSkinOptions(const ZIMBlendParams* iParams) {
  _SkinOptions = iParams ? *iParams : ZIMBlendParams();
  const auto isLeftOpen = [&](int iEnd) {
    return _SkinOptions.GetRelimitationMode(iEnd) == ZIMBlendParams::kRelimitationMax &&
           _SkinOptions.GetMaxOption(iEnd) == ZIMBlendParams::kMaxNone;
  };
  // _SkinMode is read here, so it must be set before the options are.
  if (_SkinMode && (isLeftOpen(1) || isLeftOpen(2))) _PropagationMode = ZIMTopRibPropagation::kUpToSupportEnds;
}

void ZIMRibInit::AppendOriginalBody(ZIMBody* iBody) {
  if (iBody) _OriginalBodies.AppendIfAbsent(iBody);
}

// Running

bool ZIMRibInit::Run() { return Init(); }

ZIMTopRib* ZIMRibInit::GetRib(int iIndex) { return _Ribs[iIndex].get(); }

ZIMTopRib* ZIMRibInit::GetNextRib() {
  if (_NbRibsHandedOut < _Ribs.Size()) return _Ribs[++_NbRibsHandedOut].get();
  if (!MultipleRibbonsAllowed()) return nullptr;
  int solution = 0;
  StillValidInitalSolution(solution);
  ZIMTopRib* rib = solution == 0 ? nullptr : GetNewInitialRibbon(solution);
  // A ribbon that the call added to _Ribs is being returned already, so it counts as handed out
  // and does not come a second time.
  _NbRibsHandedOut = _Ribs.Size();
  return rib;
}

void ZIMRibInit::RemoveRib(ZIMTopRib* iRib) {
  for (int position = _Ribs.Size(); position >= 1; --position) {
    if (_Ribs[position].get() != iRib) continue;
    if (_CurrentRib == iRib) _CurrentRib = nullptr;
    // The counter is a position in _Ribs, so it moves back with the entries. With three ribbons
    // and two handed out, removing the first leaves the counter at 1, and GetNextRib gives
    // position 2, the former third.
    if (position <= _NbRibsHandedOut) --_NbRibsHandedOut;
    _Ribs.RemovePosition(position);
  }
}

void ZIMRibInit::Isolate(bool iWiresOnly) {
  for (const std::unique_ptr<ZIMTopRib>& rib : _Ribs) {
    if (rib) rib->Isolate(iWiresOnly);
  }
}

void ZIMRibInit::CleanUp() {
  _CurrentRib = nullptr;
  _NbRibsHandedOut = 0;
  _Ribs.RemoveAll();
  _MacroTool.reset();
}

// Following the body

void ZIMRibInit::Update(ZIMBody*, ZIMDomain*, ZIMQRXJournalList* iJournal, ZIMCellHashTable* iCells,
                        ZIMQRXJournalList*) {
  if (!iJournal) return;
  // Replace changes the list of keep edges, so the loop runs over a copy.
  for (ZIMEdge* edge : GetKeepEdges()->GetCopyOfEdgeList()) {
    ZIMListPtrZIMGeometry images;
    iJournal->FindLasts(edge, images);
    ZIMListPtrZIMEdge kept;
    for (ZIMGeometry* image : images) {
      ZIMEdge* piece = ZIMCast<ZIMEdge>(image);
      if (piece && (!iCells || iCells->Locate(piece))) kept.Append(piece);
    }
    GetKeepEdges()->Replace(edge, kept);
  }
}

void ZIMRibInit::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList*, ZIMQRXJournalList*,
                                   ZIMQRXJournalList*) {
  if (_Body == iOld) _Body = iNew;
  std::ranges::replace(_OriginalBodies, iOld, iNew);
}

void ZIMRibInit::UpdateInputBody(ZIMBody* iBody) { _OriginalBodies = {iBody}; }

// The request

ZIMBody* ZIMRibInit::GetInitialBody() { return _OriginalBodies.IsEmpty() ? nullptr : _OriginalBodies.First(); }

void ZIMRibInit::GetAllInitialBodies(ZIMListPtrZIMBody& ioBodies) { ioBodies.Append(_OriginalBodies); }

void ZIMRibInit::GetLimitingElement(int, double, ZIMBody*&, short&, ZIMQRXJournalList*, ZIMListPtrZIMBody*,
                                    ZIMRawCollint*, double*) {
  throw ZIMTopOpInError("TopOpInDraftAutomaticLimiting_ERR_6176");
}
