// The state of the whole run, which the ribbon operator holds.

#include "frame/ZIMRibTopOp.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"

// The forwarding methods below rely on this check, so calling one before an operator is set throws
// instead of using a null pointer.
ZIMRibTopOp& ZIMTopRibMacroTool::GetRibTopOp() const {
  if (!_RibTopOp) ThrowInternalError(kCodeImpossibleState);
  return *_RibTopOp;
}

// Both macro tools then share one operator, and with it the loop extensions, shared vertices and
// other state of the run. It also throws when iOther has no operator itself.
void ZIMTopRibMacroTool::SetRibTopOpFromOtherMacroTool(const ZIMTopRibMacroTool* iOther) {
  if (!iOther) ThrowInternalError(kCodeImpossibleState);
  _RibTopOp = &iOther->GetRibTopOp();
}

// Loop extensions

int ZIMTopRibMacroTool::CreateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop, ZIMSurLimits& ioLimits) {
  // The choice of a single complementary loop belongs to this macro tool, so tools that share an
  // operator can still differ in it.
  return GetRibTopOp().CreateLoopExtension(iFace, iLoop, _CreatesSingleComplLoop, ioLimits);
}

int ZIMTopRibMacroTool::GetNumberOfLoopExtensions() const { return GetRibTopOp().GetNumberOfLoopExtensions(); }

ZIMLoopExtension* ZIMTopRibMacroTool::GetLoopExtension(int iIndex) const {
  return GetRibTopOp().GetLoopExtension(iIndex);
}

int ZIMTopRibMacroTool::LocateLoopExtension(const ZIMLoopExtension* iExtension) const {
  return GetRibTopOp().LocateLoopExtension(iExtension);
}

int ZIMTopRibMacroTool::LocateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop) const {
  return GetRibTopOp().LocateLoopExtension(iFace, iLoop);
}

int ZIMTopRibMacroTool::LocateLoopExtension(ZIMFace* iFace, ZIMLoopExtension*& oExtension,
                                            bool iRequireOperator) const {
  oExtension = nullptr;
  // With iRequireOperator false, a tool without an operator answers 0 and a null extension instead
  // of throwing. IsInGoodDomain relies on this when it looks for a face among the extensions.
  return _RibTopOp || iRequireOperator ? GetRibTopOp().LocateLoopExtension(iFace, oExtension) : 0;
}

ZIMShell* ZIMTopRibMacroTool::CreateComplementaryShell() { return GetRibTopOp().CreateComplementaryShell(); }

// What extrapolation must respect

void ZIMTopRibMacroTool::GetNonExtrVertices(ZIMListPtrZIMVertex* ioVertices) const {
  // Appends to the caller's list without emptying it: first the vertices shared through the
  // operator, then those of this macro tool alone. The operator may have no list, hence the test.
  if (!ioVertices) ThrowInternalError(kCodeImpossibleState);
  if (const ZIMListPtrZIMVertex* shared = GetRibTopOp().GetNonExtrVertices()) ioVertices->Append(*shared);
  ioVertices->Append(_OwnNonExtrVertices);
}

// These vertices go to the operator, so each macro tool that shares it sees them.
void ZIMTopRibMacroTool::AddNonExtrVertices(const ZIMListPtrZIMVertex* iVertices) {
  GetRibTopOp().AddNonExtrVertices(iVertices);
}

// Kept in this macro tool only, so no operator is needed, and a null list is ignored.
void ZIMTopRibMacroTool::AddNonSharedNonExtrVertices(const ZIMListPtrZIMVertex* iVertices) {
  if (iVertices) _OwnNonExtrVertices.Append(*iVertices);
}

// Resets the shared vertices only; those added by AddNonSharedNonExtrVertices remain.
void ZIMTopRibMacroTool::ResetNonExtrVertices() { GetRibTopOp().ResetNonExtrVertices(); }

// The list comes from the operator and can be modified, so a change made through the pointer is
// not local to this macro tool.
ZIMListPtrZIMFace* ZIMTopRibMacroTool::GetFacesToAvoidForExtrRib() const {
  return GetRibTopOp().GetFacesToAvoidForExtrRib();
}

void ZIMTopRibMacroTool::AddFacesToAvoidForExtrRib(const ZIMListPtrZIMFace* iFaces) {
  GetRibTopOp().AddFacesToAvoidForExtrRib(iFaces);
}

void ZIMTopRibMacroTool::RemoveFaceToAvoidForExtrRib(ZIMFace* iFace) {
  GetRibTopOp().RemoveFaceToAvoidForExtrRib(iFace);
}

// Surfaces extended in place

int ZIMTopRibMacroTool::AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iLimits) {
  // The surface is checked even when saving is off. In that case nothing is recorded, no operator
  // is needed and the result is 0.
  Required(iSurface);
  return _SavesExtrSurfaces ? GetRibTopOp().AddExtrSurfAndLimits(iSurface, iLimits) : 0;
}

int ZIMTopRibMacroTool::GetExtrSurfSize() const { return GetRibTopOp().GetExtrSurfSize(); }

ZIMSurface* ZIMTopRibMacroTool::GetExtrSurf(int iIndex) const { return GetRibTopOp().GetExtrSurf(iIndex); }

const ZIMSurLimits* ZIMTopRibMacroTool::GetOldMaxLim(int iIndex) const { return GetRibTopOp().GetOldMaxLim(iIndex); }

const ZIMSurLimits* ZIMTopRibMacroTool::GetOldMaxLim(ZIMSurface* iSurface) const {
  return GetRibTopOp().GetOldMaxLim(iSurface);
}

void ZIMTopRibMacroTool::NeedExtrSurf(ZIMIntRibNuplet* iSection) { GetRibTopOp().NeedExtrSurf(iSection); }

bool ZIMTopRibMacroTool::IsCandToDesextrapol(ZIMSurface* iSurface) const {
  return GetRibTopOp().IsCandToDesextrapol(iSurface);
}

void ZIMTopRibMacroTool::GetCandSurfsAndLimits(ZIMListPtrZIMSurface& oSurfaces, ZIMList<ZIMSurLimits>& oLimits) const {
  GetRibTopOp().GetCandSurfsAndLimits(oSurfaces, oLimits);
}

// Completion

void ZIMTopRibMacroTool::NotifyCompleteStarted() { GetRibTopOp().NotifyCompleteStarted(); }

void ZIMTopRibMacroTool::NotifyCompleteFinished() { GetRibTopOp().NotifyCompleteFinished(); }

void ZIMTopRibMacroTool::ThrowIfMaxCompletionDepthReached() const { GetRibTopOp().ThrowIfMaxCompletionDepthReached(); }

// This query and the next work without an operator: the depth is then 0 and recursive completion
// is not allowed.
int ZIMTopRibMacroTool::GetCompletionDepth() const { return _RibTopOp ? _RibTopOp->GetCompletionDepth() : 0; }

bool ZIMTopRibMacroTool::GetRecursiveCompletionAllowed() const {
  return _RibTopOp && _RibTopOp->GetRecursiveCompletionAllowed();
}

// The result

ZIMTopOpPrevisualization ZIMTopRibMacroTool::GetPrevisu() const {
  // Without an operator, previsualization counts as off, so this can be asked before one is set.
  return _RibTopOp ? _RibTopOp->GetPrevisu() : ZIMTopOpPrevisualization::kOff;
}

// The flag lives in the operator, so setting it here changes what IsUpdateTouchOnShellsNeeded
// answers for every macro tool sharing that operator.
void ZIMTopRibMacroTool::SetNeedForUpdateTouchOnShells(bool iIsNeeded) {
  GetRibTopOp().SetNeedForUpdateTouchOnShells(iIsNeeded);
}

bool ZIMTopRibMacroTool::IsUpdateTouchOnShellsNeeded() const { return GetRibTopOp().IsUpdateTouchOnShellsNeeded(); }

// Full duplication is likewise a setting of the whole run and not of one family.
void ZIMTopRibMacroTool::SetUseFullDuplication(bool iIsOn) { GetRibTopOp().SetUseFullDuplication(iIsOn); }

bool ZIMTopRibMacroTool::UseFullDuplication() const { return GetRibTopOp().UseFullDuplication(); }

int ZIMTopRibMacroTool::GetNumberOfDomsToDelete() const { return Required(_RibTopOp)->GetNumberOfDomsToDelete(); }

ZIMDomain* ZIMTopRibMacroTool::GetDomToDelete(int iIndex) const { return Required(_RibTopOp)->GetDomToDelete(iIndex); }
