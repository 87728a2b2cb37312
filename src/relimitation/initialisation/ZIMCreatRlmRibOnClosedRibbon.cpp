// The creator of the relimitation ribbons of a closed ribbon: its life, the choice of the source of its initial faces,
// and the last settings of the ribbons it makes.

#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/bad_topology.h"

ZIMCreatRlmRibOnClosedRibbon::ZIMCreatRlmRibOnClosedRibbon(ZIMBody* iCreationBody, ZIMBody* iInitialBody,
                                                           ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                                                           short iShellOrientation,
                                                           const ZIMListPtrZIMFace& iInitialFaces, short iSide,
                                                           bool iConnect)
    : ZIMCreatRlmRib(iCreationBody, iInitialBody, iRelimitingShell, iSkinShell, iShellOrientation, iSide, iConnect),
      _InitialFaces(iInitialFaces) {
  _DeletesNupletsOnClean = true;
  // Set here, so that a draft ribbon given later leaves it alone.
  _DraftSupportIndex = iSide == ZIMRelimInit::kConvexSide ? 1 : 2;
}

ZIMCreatRlmRibOnClosedRibbon::~ZIMCreatRlmRibOnClosedRibbon() {
  DeltaClean();
  _RuleLine = nullptr;
  _CandidateFaces = nullptr;
  _DraftRibbon = nullptr;
}

void ZIMCreatRlmRibOnClosedRibbon::SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced,
                                                              const ZIMListPtrZIMFace& iReplacing) {
  _ReplacedFaces.Append(iReplaced);
  _ReplacingFaces.Append(iReplacing);
}

// ---- Creation ------------------------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::Run() {
  bool hasFaces = false;
  if (_RuleLine && !_CandidateFaces && !_IsSecondary) {
    // The rule line needs candidate faces: this finds none, and leaves the creator without ribbon.
    hasFaces = GetInitFacesFromRuleLine();
  } else if (_CandidateFaces) {
    hasFaces = GetInitFacesFromCandidates();
  } else {
    if (!_Parting || !_IsPartingUsable || _IsSecondary) {
      Clean();
      ThrowBadTopology();
    }
    hasFaces = GetInitFacesFromParting();
  }
  if (hasFaces) {
    ZIMCreatRlmRib::Run();
    if (_Container) return;
  }

  // A last attempt from the rule line, on top of the sections and ranges of the first one.
  if (!_RuleLine || !_CandidateFaces || _IsSecondary || !CheckRuleLineAndRCF()) return;
  ResetData();
  if (GetInitFacesFromRuleLine()) ZIMCreatRlmRib::Run();
}

void ZIMCreatRlmRibOnClosedRibbon::UpdateInitRibbons() {
  ZIMCreatRlmRib::UpdateInitRibbons();
  ZIM_RETURN_IF_NULL(_Container);
  for (ZIMRlmRib* rib : *_Container) {
    ZIM_RETURN_IF_NULL(rib);
    rib->ToggleNupletsToCompleteFlag();
  }
}

void ZIMCreatRlmRibOnClosedRibbon::UpdateOrientForRlmRib() {
  _RibOrientation = _DraftSupportIndex == kFirstSupport ? -1 : 1;
}

// ---- Lifetime ------------------------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::Clean() {
  ZIMCreatRlmRib::Clean();
  DeltaClean();
  ResetData();
}

void ZIMCreatRlmRibOnClosedRibbon::ResetData() {
  DeltaClean();
  _InitialRelimFaces.RemoveAll();
  _Types.RemoveAll();
  _BorderEdges.RemoveAll();
  _Loops.RemoveAll();
  _SkinFacesToStartFrom.RemoveAll();
  _InitialFaces.RemoveAll();
  _RelimitingBorderEdges.RemoveAll();
  _ComplementaryBorderEdges.RemoveAll();
  ZIMCreatRlmRib::ResetData();
}

void ZIMCreatRlmRibOnClosedRibbon::DeltaClean() { _LoopExtensions.reset(); }
