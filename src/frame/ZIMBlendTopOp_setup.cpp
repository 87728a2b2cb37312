// The blend operator's construction, options, the queries that the ribbons make while it runs, and what it leaves for
// its caller.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

namespace {

/// A parting made from a limiting element journals its face copies as modifications, and is plain.
constexpr int kLimitingReportKind = ZIMParting::kReportDuplicationAsModification;
constexpr int kLimitingSmartCrossMode = ZIMParting::kPlainParting;

}  // namespace

ZIMBlendTopOp::ZIMBlendTopOp(ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal, ZIMBody* ioWorkingBody)
    : ZIMRibTopOp(iConfig, iJournal, ioWorkingBody) {}

ZIMBlendTopOp::~ZIMBlendTopOp() {
  // The relimitation goes before its macro tools; the base deletes a parting it holds, so a borrowed one is let go.
  ReleaseRelimitation();
  if (_PartingIsBorrowed) _Parting = nullptr;
}

// ---- Options --------------------------------------------------------------------------------------------------------

void ZIMBlendTopOp::SetPartingElement(ZIMParting* iParting) {
  if (_Parting && !_PartingIsBorrowed) delete _Parting;
  _Parting = iParting;
  _PartingIsBorrowed = iParting != nullptr;
}

void ZIMBlendTopOp::SetPartingElement(ZIMBody* iBody, ZIMDomain* iDomain, short iOrientation, bool iUntil,
                                      ZIMFilletCrossPartingLinker* iLinker) {
  ZIM_RETURN_IF_NULL(iBody && iDomain);
  const ZIMListPtrZIMFace faces = iDomain->GetFaces();
  if (_Parting && !_PartingIsBorrowed) {
    _Parting->Add(iBody, faces, iOrientation, kLimitingReportKind, iUntil, kLimitingSmartCrossMode, iLinker);
    return;
  }
  _Parting = new ZIMParting(_Body, iBody, faces, iOrientation, _Journal, kLimitingReportKind, iUntil,
                            kLimitingSmartCrossMode, iLinker);
  _PartingIsBorrowed = false;
}

void ZIMBlendTopOp::SetEdgeReporting(ZIMQRXJournalList* iEdgeJournal) { _EdgeJournal = iEdgeJournal; }

bool ZIMBlendTopOp::GetVertexBlending() { return GetNbRibInits() > 0 && GetParams().GetVertexBlending(); }

// ---- Queries --------------------------------------------------------------------------------------------------------

ZIMBlendRib* ZIMBlendTopOp::GetBlendRib(int iIndex) const {
  ZIMTopRib* rib = GetRib(iIndex);
  return rib ? rib->GetAsBlendRib() : nullptr;
}

ZIMBlendRib* ZIMBlendTopOp::GetCurrentBlendRib() const {
  if (_CurrentBlendRib) return _CurrentBlendRib;
  return GetNbRib() > 0 ? GetBlendRib(1) : nullptr;
}

bool ZIMBlendTopOp::GetIsFilletIgnoreSharpEdgeActivated() {
  if (GetNbRibInits() == 0) return false;
  for (int index = 1; index <= GetNbRibInits(); ++index) {
    ZIMRibInit* init = GetRibInit(index);
    if (!init || !init->CanIgnoreSharpEdge()) return false;
  }
  return GetParams().GetIgnoreSharpEdge();
}

bool ZIMBlendTopOp::IsASkinSkinMultipleOperation() const { return _IsASkinSkinMultipleOperation; }

const ZIMBlendParams& ZIMBlendTopOp::GetParams() {
  static const ZIMBlendParams kDefaults;
  ZIMRibInit* first = GetNbRibInits() > 0 ? GetRibInit(1) : nullptr;
  return first ? *first->GetSkinOptions() : kDefaults;
}

// ---- Clean-up -------------------------------------------------------------------------------------------------------

void ZIMBlendTopOp::ReleaseRelimitation() {
  // The relimitation ribbons go before their macro tools, and both before the ribbons that they relimited.
  _Relimitation.reset();
  _RelimitationMacroTools.RemoveAll();
  _RelimitationShells.RemoveAll();
}

void ZIMBlendTopOp::CleanUp(bool iAbandon) {
  ReleaseRelimitation();
  // A skin that was neither sewn nor isolated is no part of the result, unless no trim was asked.
  if (_Skin && !GetNoTrim() && _Body && !_Skin->IsRemoved()) CleanAndRemove(_Body, _Skin);
  _Skin = nullptr;
  _CurrentBlendRib = nullptr;
  ZIMRibTopOp::CleanUp(iAbandon);
}

void ZIMBlendTopOp::CheckPartingsCollision(ZIMListPtrZIMShell& iShells, ZIMListPtrZIMShell& iExcluded) {
  if (_Parting && _Skin) _Parting->CheckPartingsCollision(_Skin, iShells, iExcluded);
}

// ---- What Run leaves ------------------------------------------------------------------------------------------------

void ZIMBlendTopOp::GetCuttingInfosOnSupport(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioInfos) {
  if (iSupport != 1 && iSupport != 2) return;
  const auto slot = static_cast<std::size_t>(iSupport - 1);
  ioCells.Append(_CuttingCells[slot]);
  ioInfos.Append(_CuttingInfos[slot]);
}

void ZIMBlendTopOp::GetStoredSkinFaces(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oInfos, short iSide) const {
  oFaces.RemoveAll();
  oInfos.RemoveAll();
  if (iSide != 1) return;
  oFaces.Append(_StoredSkinFaces);
  oInfos.Append(_StoredSkinFaceInfos);
}
