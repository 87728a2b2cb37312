// The run of one packet of fillet initialisations: ribbons, one skin, its relimitation against the supports and the
// ribbons' crossings, the sewing, and the journals.

#include <algorithm>
#include <optional>

#include "base/faults.h"
#include "base/operator_errors.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMQRXOperator.h"
#include "geoops/connect/connect_memo.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "ribbon/utilities/shell_validity.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topops/skin_analysis.h"

namespace {

/// The ids of the errors that ThrowRibbonRelimitationError and ThrowRibbonInitializationError raise: the failure of a
/// relimitation, a skin export or a sewing that no ribbon explains better, and a ribbon that cannot be started.
constexpr std::string_view kImpossibleTrimKey = "TopOpInImpossibleTrim_ERR_6138";

/// The shell that support iSupport (1 or 2) of the ribbon lies on, in the working body; null when it is no shell.
ZIMShell* SupportShellOf(ZIMBlendRib* iRibbon, int iSupport) {
  ZIM_RETURN_IF_NULL(iRibbon, nullptr);
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  if (iSupport > macroTool->GetNbSupports()) return nullptr;
  return ZIMCast<ZIMShell>(macroTool->GetSupportDomain(iSupport));
}

/// The relimitation macro tool of each support of the ribbon, in support order: its shell's, and none for a guide,
/// which is never relimited.
template <class MacroToolOfShell>
ZIMList<ZIMRlmMacroTool*> RelimitationMacroToolsOf(ZIMBlendRib* iRibbon, MacroToolOfShell&& iOfShell) {
  ZIMList<ZIMRlmMacroTool*> macroTools;
  ZIMTopRibMacroTool* macroTool = iRibbon ? iRibbon->GetMacroTool() : nullptr;
  const int nbSupports = macroTool ? macroTool->GetNbSupports() : 2;
  for (int support = 1; support <= nbSupports; ++support) {
    const bool isGuide = macroTool && macroTool->GetSupportType(support) == kSupportGuide;
    macroTools.Append(isGuide ? nullptr : iOfShell(SupportShellOf(iRibbon, support)));
  }
  return macroTools;
}

/// Whether the ribbon's edge chain exists: its relimitation sections then follow the specification matching.
bool HasEdgeChain(ZIMBlendRib* iRibbon) {
  ZIMBlendMacroTool* macroTool = iRibbon ? iRibbon->GetBlendMacroTool() : nullptr;
  return macroTool && macroTool->GetSA() != nullptr;
}

/// A ribbon is open when its initialisation makes a skin on an open support.
bool IsOpenRibbon(ZIMBlendRib* iRibbon) {
  ZIMTopRibMacroTool* macroTool = iRibbon ? iRibbon->GetMacroTool() : nullptr;
  ZIMRibInit* init = macroTool ? macroTool->ReadRibInit() : nullptr;
  return init && init->GetSkinMode();
}

/// The face of the working body that an edge cuts, among the faces of the shells.
ZIMFace* HostFaceOf(ZIMEdge* iEdge, const ZIMListPtrZIMShell& iShells, ZIMShell*& oShell) {
  ZIMListPtrZIMCell hosts;
  ZIMTopCutting::GetCuttingOrLyingOn(iEdge, hosts);
  for (ZIMCell* host : hosts) {
    ZIMFace* face = ZIMCast<ZIMFace>(host);
    if (!face) continue;
    for (ZIMShell* shell : iShells) {
      if (shell && shell->GetCellOrientation(face) != 0) {
        oShell = shell;
        return face;
      }
    }
  }
  return nullptr;
}

/// What a dropped ribbon may hand to a section of the ribbon that is kept: its specification matching and the
/// iso-topological marks of its supports.
struct SectionMatching {
  std::optional<bool> specMatching;
  std::vector<std::optional<bool>> isoTopoMarks;
  bool operator==(const SectionMatching&) const = default;
};

/// The matchings of each section of the ribbon, in order.
std::vector<SectionMatching> MatchingsOf(ZIMBlendRib* iRibbon) {
  std::vector<SectionMatching> matchings;
  for (int index = iRibbon->GetStartOfRib(); index >= 1 && index <= iRibbon->GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(iRibbon->GetNuplet(index));
    SectionMatching& matching = matchings.emplace_back();
    if (!section) continue;
    if (section->IsSpecMatchingKnown()) matching.specMatching = section->IsSpecMatching();
    for (int support = 1; support <= section->GetDimension(); ++support) {
      std::optional<bool>& mark = matching.isoTopoMarks.emplace_back();
      if (section->IsIsoTopoSpecMatchingSet(support)) mark = section->IsIsoTopoSpecMatching(support);
    }
  }
  return matchings;
}

/// The edge chain that each section of the ribbon was filleted for, in order.
std::vector<ZIMEdgeRibbon*> OriginalChainsOf(ZIMBlendRib* iRibbon) {
  std::vector<ZIMEdgeRibbon*> chains;
  for (int index = iRibbon->GetStartOfRib(); index >= 1 && index <= iRibbon->GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(iRibbon->GetNuplet(index));
    chains.push_back(section ? section->GetOriginalSA() : nullptr);
  }
  return chains;
}

/// The track edges of every blend ribbon take their sharpness from the journal, whose last images the sections ask
/// for in one search while the journal stays as it is. Whether some ribbon asks that the skin be simplified; nothing,
/// reported, at a missing ribbon.
std::optional<bool> SetRibbonsTrackEdgesSharpness(const ZIMBlendTopOp& iOperator, const ZIMQRXJournalList& iJournal) {
  ZIMQRXJournalLasts lasts(iJournal);
  if (lasts.WantsObjects()) {
    std::vector<ZIMGeometry*> asked;
    for (int index = 1; index <= iOperator.GetNbRib(); ++index)
      if (const ZIMBlendRib* rib = iOperator.GetBlendRib(index)) rib->AppendSharpnessQuestions(asked);
    lasts.Find(std::move(asked));
  }
  bool simplifiesSkin = false;
  for (int index = 1; index <= iOperator.GetNbRib(); ++index) {
    ZIMBlendRib* rib = iOperator.GetBlendRib(index);
    ZIM_RETURN_IF_NULL(rib, std::nullopt);
    rib->SetTrackEdgesSharpness(lasts);
    if (rib->ShouldBeSimplified()) simplifiesSkin = true;
  }
  return simplifiesSkin;
}

}  // namespace

// ---- The run --------------------------------------------------------------------------------------------------------

void ZIMBlendTopOp::Run(int iComplete) {
  const ZIMCuttingScope cuttings(_Factory);
  _CompleteBody = iComplete;
  // Until the end, every item goes to a private run journal: on an error nothing reaches the caller's journals.
  _OfficialJournal = _Journal;
  _RunJournal = std::make_unique<ZIMQRXJournalList>(_Config);
  _Journal = _RunJournal.get();
  const auto restoreJournal = [this] {
    // An owned parting that wrote into the run journal must not keep it after the run.
    if (_Parting && !_PartingIsBorrowed && _Parting->GetPartingJournal() == _Journal)
      _Parting->SetPrivateJournal(_OfficialJournal);
    _Journal = _OfficialJournal;
    _OfficialJournal = nullptr;
  };
  try {
    StartRun();
    SetUpParting();
    if (!ComputeRibbons()) {
      CleanUp(false);
      restoreJournal();
      WriteJournals();
      return;
    }
    RemoveRedundantRibbons();
    ExportSkin();
    MakeRelimitationObjects();
    ComputeFirstRelimitationSections();
    _IsOpenRun ? CloseLoopsOnOpenShell() : CloseLoopsOnSolid();
    ReadRelimitation();
    TrimSkin();
    CheckSkin();
    MakeResult();
  } catch (const ZIMError& caught) {
    // The ribbons must still live to explain the failure.
    std::optional<ZIMError> redefined;
    try {
      redefined = RedefineError(caught);
    } catch (const ZIMError&) {
      redefined = caught;
    }
    CleanUp(false);
    restoreJournal();
    _RunJournal.reset();
    redefined->Raise();
  } catch (...) {
    CleanUp(false);
    restoreJournal();
    _RunJournal.reset();
    throw;
  }
  // Released now: the caller removes the working body of a packet before it deletes this operator.
  ReleaseRelimitation();
  CleanUp(false);
  restoreJournal();
  WriteJournals();
  if (_CompleteBody == kLeaveIncomplete || !_Body) return;
  ZIMTopologicalOperator::CleanNewerUnused(_Body);
  _Body->Completed(true, "ZIMBlendTopOp", ZIMTopData(_Config));
}

void ZIMBlendTopOp::StartRun() {
  AddDomainsToKeep();
  SetRecursiveCompletionAllowed(true);
  _ExtrapolationCounts.clear();
  _HeldRibs.clear();
  _UntwistFillFunctionUsed = false;
  _IsASkinSkinMultipleOperation = false;
  _NbRelimitationLoops = 0;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    _CuttingCells[slot].RemoveAll();
    _CuttingInfos[slot].RemoveAll();
  }
  const ZIMBlendParams& params = GetParams();
  const bool anyTrimmed = params.GetSegmentationMode(1) == ZIMDynSegmentationMode::kTrim ||
                          params.GetSegmentationMode(2) == ZIMDynSegmentationMode::kTrim;
  _ResultMode = GetPrevisu() != ZIMTopOpPrevisualization::kOff || !anyTrimmed ? ZIMRibResultMode::kIsolate
                                                                              : ZIMRibResultMode::kSew;
  _EdgeReporting = _EdgeJournal != nullptr;
}

void ZIMBlendTopOp::SetUpParting() {
  if (!_Parting) return;
  if (_PartingIsBorrowed) {
    _Parting->SetRibTopOp(this);
    for (int index = 1; index <= GetNbRibInits(); ++index) {
      if (ZIMRibInit* init = GetRibInit(index)) init->SetParting(_Parting);
    }
    return;
  }
  ZIMRibInit* first = GetNbRibInits() > 0 ? GetRibInit(1) : nullptr;
  ZIM_RETURN_IF_NULL(first);
  ZIMBody* initialBody = first->GetInitialBody();
  ZIMShell* initialShell = first->GetInitialShell();
  _Parting->SetSoftwareConfiguration(_Config);
  // The parting was made with the official journal; during the run it records into the run journal, like the rest,
  // so that the initialisations find there the cells of the initial shell that it copied and cut.
  if (_Parting->GetPartingJournal() == _OfficialJournal) _Parting->SetPrivateJournal(_Journal);
  _Parting->SetRibTopOp(this);
  // The parting splits the edges of the initial shell, and reports the pieces only into an edge journal; the
  // initialisations follow their edges through it. Without an edge journal of the run, a scratch one serves.
  std::unique_ptr<ZIMQRXJournalList> scratchEdgeJournal;
  ZIMQRXJournalList* edgeJournal = _EdgeJournal;
  if (!edgeJournal) {
    scratchEdgeJournal = std::make_unique<ZIMQRXJournalList>(_Config);
    edgeJournal = scratchEdgeJournal.get();
  }
  _Parting->SetEdgeReporting(edgeJournal);
  _Parting->SetInitialData(initialBody, initialShell, false);
  _Parting->CheckPartingsCollision();
  if (_Parting->IntersectWithInitialShell(false) != 0) {
    _Parting->DisconnectParting();
    _Parting->DisconnectInitialEdges();
  }
  // The parting brought the initial shell into the working body: the initialisations follow it there.
  ZIMShell* partingShell = _Parting->GetInitialShell();
  if (partingShell && partingShell != initialShell) {
    ZIMListPtrZIMBody oldBodies{initialBody};
    ZIMListPtrZIMDomain oldDomains{initialShell}, newDomains{partingShell};
    UpdateSupports(&oldBodies, _Body, &oldDomains, &newDomains);
  }
  UpdateInitsWithParting(edgeJournal, false);
  if (scratchEdgeJournal) _Parting->UnsetEdgeReporting();
}

bool ZIMBlendTopOp::ComputeRibbons() {
  // Ribbons that run round one loop roll the ball on the same faces: each connect is solved once.
  const ZIMConnectMemoScope connects(_Factory);
  _ComputingRibbons = true;
  for (int index = 1; index <= GetNbRibInits(); ++index) {
    ZIMRibInit* init = GetRibInit(index);
    ZIM_RETURN_IF_NULL(init, false);
    const bool started = init->Run();
    init->SetDone();
    if (!started && !init->IsEmptyBecauseOfParting()) ThrowRibbonInitializationError();
    while (ZIMTopRib* rib = init->GetNextRib()) {
      Append(rib);
      ZIMBlendRib* blend = rib->GetAsBlendRib();
      ZIM_RETURN_IF_NULL(blend, false);
      _CurrentBlendRib = blend;
      if (!init->MultipleRibbonsAllowed() && IsHeldByFirstRibbon(blend)) {
        _HeldRibs.push_back(blend);
        // Under the ribbon checks it grows all the same, so that its drop can show that it had nothing to hand.
        if (!GetCheckOption()) continue;
      }
      // Its answer says only whether a pass propagated.
      blend->Run(ZIMTopRib::kBothWays, ZIMTopRibPropagation::kNormal);  // both ends, the better first
    }
    if (init->GetSkinMode()) _IsOpenRun = true;
  }
  _ComputingRibbons = false;
  _CurrentBlendRib = nullptr;

  for (int index = 1; index <= GetNbRib(); ++index) {
    for (int support : {1, 2}) {
      ZIMShell* shell = SupportShellOf(GetBlendRib(index), support);
      if (shell && !shell->IsClosed()) _IsOpenRun = true;
    }
  }
  if (_IsOpenRun) _EdgeReporting = true;
  return GetNbRib() > 0;
}

bool ZIMBlendTopOp::IsHeldByFirstRibbon(ZIMBlendRib* iRib) {
  // Held ribbons come right after the first one, so that the first one is still first when they are dropped.
  if (static_cast<int>(_HeldRibs.size()) != GetNbRib() - 2) return false;
  ZIMBlendRib* first = GetBlendRib(1);
  if (!first || first == iRib || !first->IsClosed() || first->GetStartOfRib() < 1) return false;
  // Grown, the ribbon would only hand its matchings to the first one: with no iso-topological mark on its initial
  // section and every section in of the first one matching already, there is nothing to hand.
  const int start = iRib->GetStartOfRib();
  ZIMBlendNuplet* initial =
      start >= 1 && start == iRib->GetEndOfRib() ? ToBlendNuplet(iRib->GetNuplet(start)) : nullptr;
  if (!initial || !(initial->GetSolType() & kSolIn) || !initial->IsSpecMatchingKnown() || !initial->IsSpecMatching())
    return false;
  for (int support = 1; support <= initial->GetDimension(); ++support)
    if (initial->IsIsoTopoSpecMatchingSet(support)) return false;
  for (int index = first->GetStartOfRib(); index <= first->GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = ToBlendNuplet(first->GetNuplet(index));
    if (!section) return false;
    if ((section->GetSolType() & kSolIn) && !(section->IsSpecMatchingKnown() && section->IsSpecMatching()))
      return false;
  }
  ZIMTopRibMacroTool* macroTool = iRib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const bool wholeList = macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr);
  ZIMTopRibNuplet* found = nullptr;
  return first->Contains(initial, nullptr, ZIMTopRib::kIgnoreConfusion, wholeList ? first->GetStartOfRib() : 0,
                         wholeList ? first->GetEndOfRib() : 0, &found, false);
}

void ZIMBlendTopOp::CheckHeldRibbon(ZIMBlendRib* iFirst, ZIMBlendRib* iHeld) {
  ZIM_RETURN_IF_NULL(iFirst && iHeld);
  const std::vector<SectionMatching> before = MatchingsOf(iFirst);
  if (!iHeld->IsPartiallyRedundantWith(iFirst) || !iHeld->IsEntirelyRedundant())
    CheckKO("ZIMBlendTopOp::CheckHeldRibbon: a held ribbon is not entirely redundant with the first one", true);
  else
    iFirst->UpdateSpecmatchingInfoFromRedundantRib(iHeld);
  if (MatchingsOf(iFirst) != before)
    CheckKO("ZIMBlendTopOp::CheckHeldRibbon: a held ribbon hands specification matchings to the first one", true);
  const std::vector<ZIMEdgeRibbon*> chainsBefore = OriginalChainsOf(iFirst);
  iFirst->UpdateOriginalSA(iHeld);
  // Its own chain tests aside, which it runs held or not, the first ribbon takes chains only from the held one.
  if (OriginalChainsOf(iFirst) != chainsBefore)
    CheckKO("ZIMBlendTopOp::CheckHeldRibbon: a held ribbon hands its edge chain to the first one", true);
  iHeld->CleanPartialRedundancy(iFirst);
  iFirst->CleanPartialRedundancy(iHeld);
}

void ZIMBlendTopOp::DropRibbon(ZIMBlendRib* iRib) {
  _Ribs.RemoveEvery(iRib);
  for (int index = 1; index <= GetNbRibInits(); ++index) {
    if (ZIMRibInit* init = GetRibInit(index)) init->RemoveRib(iRib);
  }
}

void ZIMBlendTopOp::RemoveRedundantRibbons() {
  // A drop changes the list of ribbons, so the search starts again after each.
  bool dropped = true;
  while (dropped) dropped = DropFirstRedundantRibbon();
  _HeldRibs.clear();
}

bool ZIMBlendTopOp::DropFirstRedundantRibbon() {
  for (int later = 2; later <= GetNbRib(); ++later)
    for (int earlier = 1; earlier < later; ++earlier)
      if (SettleRedundancy(GetBlendRib(earlier), GetBlendRib(later))) return true;
  return false;
}

bool ZIMBlendTopOp::SettleRedundancy(ZIMBlendRib* iEarlier, ZIMBlendRib* iLater) {
  if (std::find(_HeldRibs.begin(), _HeldRibs.end(), iLater) != _HeldRibs.end()) {
    // Grown, it would have been found entirely redundant with the first ribbon here, and dropped.
    if (GetCheckOption())
      CheckHeldRibbon(iEarlier, iLater);
    else
      iEarlier->UpdateOriginalSA(iLater);
    DropRibbon(iLater);
    return true;
  }
  if (!iLater || !iEarlier || !iLater->IsPartiallyRedundantWith(iEarlier)) return false;
  ZIMBlendRib* dropped = nullptr;
  ZIMBlendRib* kept = nullptr;
  if (iLater->IsEntirelyRedundant()) {
    dropped = iLater;
    kept = iEarlier;
  } else if (iEarlier->IsEntirelyRedundant()) {
    dropped = iEarlier;
    kept = iLater;
  }
  if (kept) {
    kept->UpdateSpecmatchingInfoFromRedundantRib(dropped);
    kept->UpdateOriginalSA(dropped);
  }
  iLater->CleanPartialRedundancy(iEarlier);
  iEarlier->CleanPartialRedundancy(iLater);
  if (!dropped) return false;
  DropRibbon(dropped);
  return true;
}

void ZIMBlendTopOp::ExportSkin() {
  ZIM_RETURN_IF_NULL(_Body);
  // One shell, free in the working body, for the skin of every ribbon.
  _Skin = _Body->CreateShell();
  _Body->AddDomain(_Skin, ZIMLocation::kFull);
  for (int index = 1; index <= GetNbRib(); ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    ZIM_RETURN_IF_NULL(rib);
    _CurrentBlendRib = rib;
    rib->ExportSkinBlend(_Skin, _Journal, static_cast<short>(GetExportOrientation(rib)), false,
                         ZIMTopRibPropagation::kNormal, nullptr);
    if (rib->LastExported(-1) == 0) ThrowRibbonRelimitationError();
    if (!rib->UnTwist(_Skin, _Journal, nullptr, nullptr)) MakeTwistError(_Skin, {}, _Factory).Raise();
    if (!rib->IsTwistChecked()) {
      ZIMListPtrZIMFace twisted;
      if (CheckTwistedSkin(_Skin, _Config, &twisted)) MakeTwistError(_Skin, twisted, _Factory).Raise();
    }
    if (rib->IsUntwistFillFunctionUsed()) _UntwistFillFunctionUsed = true;
  }
  _CurrentBlendRib = nullptr;
}

void ZIMBlendTopOp::MakeRelimitationObjects() {
  // Without skin trimming: the relimitation records the cuttings that the sewing needs, and sees crossing ribbons.
  _Relimitation = std::make_unique<ZIMRlmBlend>(false, this);
  _Relimitation->SetMasterOperator(this);
  _Relimitation->SetEdgeReporting(_EdgeReporting ? _Journal : nullptr);
  for (int index = 1; index <= GetNbRib(); ++index) {
    for (int support : {1, 2}) {
      if (ZIMShell* shell = SupportShellOf(GetBlendRib(index), support)) GetRelimitationMacroTool(shell);
    }
  }
}

ZIMRlmMacroTool* ZIMBlendTopOp::GetRelimitationMacroTool(ZIMShell* iSupportShell) {
  ZIM_RETURN_IF_NULL(iSupportShell, nullptr);
  if (const int position = _RelimitationShells.Locate(iSupportShell); position != 0)
    return _RelimitationMacroTools[position].get();
  // One macro tool for every support and ribbon on the shell: a ribbon stops only on ribbons of its own macro tool.
  // The skin is support 2.
  auto macroTool = std::make_unique<ZIMRlmMacroTool>(_Config);
  const ZIMListPtrZIMBody bodies{_Body, _Body};
  const ZIMListPtrZIMDomain domains{iSupportShell, _Skin};
  // Both flags set, as when none are given: the shells already lie in the working body, so nothing is duplicated,
  // and the continuity of two relimitation sections, whose tracks are one edge, is measured rather than assumed.
  const ZIMRawCollint duplication{1, 1};
  macroTool->Set(_Body, kSecondSupport, kSolIn, &bodies, &domains, nullptr, &duplication, false);
  macroTool->SetRibTopOp(this);
  macroTool->SetMasterOperator(this);
  // A relimitation ribbon that reaches a cutting edge of the parting goes on over the parting face that closes the
  // kept part of the support, the one inside the initial shell; the blend's own macro tool never enters a parting
  // face.
  if (_Parting) macroTool->SetPartingElement(_Parting, kPartingIn | kPartingOut, kPartingIn);
  ZIMRlmMacroTool* result = macroTool.get();
  _RelimitationMacroTools.Append(std::move(macroTool));
  _RelimitationShells.Append(iSupportShell);
  return result;
}

void ZIMBlendTopOp::ComputeFirstRelimitationSections() {
  ZIMListPtrZIMBlendRib ribs;
  for (int index = 1; index <= GetNbRib(); ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    ZIM_RETURN_IF_NULL(rib);
    _CurrentBlendRib = rib;
    rib->UpdateMToolRelimTypeForSupports(_Body);
    const ZIMList<ZIMRlmMacroTool*> macroTools =
        RelimitationMacroToolsOf(rib, [this](ZIMShell* iShell) { return GetRelimitationMacroTool(iShell); });
    rib->GetNupletOfRlm(_Relimitation.get(), macroTools, 0, HasEdgeChain(rib));
    ribs.Append(rib);
  }
  _CurrentBlendRib = nullptr;
  // Only now: a second export overwrites the exported part that the relimitation sections were read from.
  _Relimitation->CheckAndModifyBlendRibsLength(ribs);
  if (GetVertexBlending()) _Relimitation->ComputeVertexBlending(_Body, _Skin, _Journal);
  _Relimitation->AttributeEdgesNamer(&GetParams());
}

void ZIMBlendTopOp::CloseLoopsOnSolid() {
  if (!_Relimitation->Run(_Journal, true, false, true)) ThrowRibbonRelimitationError();
}

void ZIMBlendTopOp::CloseLoopsOnOpenShell() {
  const ZIMBlendParams& params = GetParams();
  _Relimitation->SetOpenLoopRemovalMode(false);
  ZIMListPtrZIMRlmRib freeRibs, endRibs;
  ZIMRawCollint freeDirs, endDirs, endSides;
  for (int index = 1; index <= GetNbRib(); ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    ZIM_RETURN_IF_NULL(rib);
    _CurrentBlendRib = rib;
    _Relimitation->CompleteSkinRelimitation(_Body, rib, freeRibs, freeDirs, endRibs, endDirs, endSides);
  }
  _Relimitation->UnsetFreeDirections(freeRibs, freeDirs);

  // The loop may delete ribbons: the ends are kept as their vertices meanwhile. Its answer is not the verdict, and it
  // leaves the unclosed ends active.
  ZIMListPtrZIMVertex endVertices;
  _Relimitation->ConvertRibAndDirToVertex(endRibs, endDirs, endVertices);
  _Relimitation->Run(_Journal, false, true, true);
  endRibs.RemoveAll();
  endDirs.RemoveAll();
  _Relimitation->ConvertVertexToRibAndDir(endVertices, endRibs, endDirs);

  _Relimitation->RemoveOutEndings();
  if (!_Relimitation->CompleteSkinRelimitation(&params, true)) ThrowRibbonRelimitationError();

  bool supportsAreCut = false;
  for (int support : {1, 2}) {
    if (params.GetSegmentationMode(support) != ZIMDynSegmentationMode::kNoTrim) supportsAreCut = true;
  }
  if (supportsAreCut) {
    if (!_Relimitation->CompleteSupportRelimitation(endRibs, endDirs, endSides, &params))
      throw ZIMTopOpInError(kImpossibleTrimKey);
    _Relimitation->CheckSupportRibsCollisionWithTraces();
  }
  // The crossings found already are kept; the cuttings are recorded only now, with those of the support ribbons.
  _Relimitation->SetSelfIntersectMode(ZIMBlendRlm::kKeepSelfIntersections);
  if (!_Relimitation->Run(_Journal, false, false, true)) ThrowRibbonRelimitationError();
  _CurrentBlendRib = nullptr;
}

void ZIMBlendTopOp::ReadRelimitation() {
  _Relimitation->WarningNoContactOnASupport();
  _NbRelimitationLoops = _Relimitation->GetNbRelimitationLoops();

  ZIMListPtrZIMEdge createdEdges;
  _Relimitation->RecordCreatedInEdges(_Journal, createdEdges);
  _Relimitation->RecordCreatedOutEdges(_Journal, createdEdges);
  for (int index = 1; index <= GetNbRib(); ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    if (IsOpenRibbon(rib)) rib->RecordCreatedTransversalEdges(_Journal, createdEdges);
  }

  for (int support : {1, 2}) {
    ZIMListPtrZIMCell cells;
    ZIMRawCollint sides;
    ZIMListPtrZIMRlmRib ribs;
    _Relimitation->GetSplittingCell(support, cells, sides, ribs, true);
    for (int position = 1; position <= cells.Size() && position <= sides.Size(); ++position) {
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cells[position])) AddSupportCut(edge, static_cast<short>(sides[position]));
    }
  }
  // The max relimitation's splitting edges keep the side opposite to the one deleted, restated in the shell.
  const ZIMListPtrZIMEdge& splittingEdges = _Relimitation->GetSplittingEdges();
  const ZIMRawCollint& sidesToDelete = _Relimitation->GetSideToDel();
  for (int position = 1; position <= splittingEdges.Size() && position <= sidesToDelete.Size(); ++position) {
    ZIMEdge* edge = splittingEdges[position];
    ZIMShell* shell = nullptr;
    ZIMFace* face = edge ? HostFaceOf(edge, _RelimitationShells, shell) : nullptr;
    if (!face) continue;
    AddSupportCut(edge, static_cast<short>(-sidesToDelete[position] * shell->GetCellOrientation(face)));
  }
  for (int index = 1; index <= GetNbRibInits(); ++index) {
    ZIMRibInit* init = GetRibInit(index);
    if (!init) continue;
    ZIMListPtrZIMCell removed;
    init->GetListOfRemoveCells(removed);
    for (ZIMCell* cell : removed) {
      if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) AddCoveredFace(face);
    }
  }
}

void ZIMBlendTopOp::TrimSkin() {
  ZIMBlendRlm* const relimitations[] = {_Relimitation.get()};
  if (_Relimitation->HasSkinToBeSplitted() || _Relimitation->GetShellDisconnectionMode()) {
    // This also deletes what lies beyond the crossings of two ribbons.
    ZIMShellDisconnection disconnection;
    disconnection.journal = _Journal;
    disconnection.disconnect = true;
    disconnection.reportEdges = _EdgeReporting;
    disconnection.splittingEdgeOption = true;
    disconnection.usePerEdgeSides = true;
    DisconnectionShell(_Skin, _Body, _Config, relimitations, disconnection);
  } else {
    // A closed ribbon as a rule: the splitting edges with the loop extensions fill the sewing complement.
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint sides;
    _Relimitation->GetSplittingEdge(edges, &sides, true, true, false);
  }
  _Relimitation->RemoveSelfRelimVertices();
  if (GetVertexBlending()) {
    _Relimitation->AddVertexBlendingFaceIntoShell();
    _Relimitation->CleanVertexBlendingCuttings();
  }
  if (_Parting) UpdateSkinToSew(_Skin, relimitations, _Journal);
}

void ZIMBlendTopOp::CheckSkin() {
  std::optional<ZIMError> invalidity;
  if (!CheckShellValidity(_Config, _Body, _Skin, kLowestLevel, &invalidity)) {
    if (invalidity) invalidity->Raise();
    ThrowRibbonRelimitationError();
  }
  if (!_CollisionCheckMode) return;
  ZIMListPtrZIMBody crossings;
  if (IntersectSkinFaces(_Skin, crossings)) MakeCollisionError(_Skin, crossings, _Factory).Raise();
}

void ZIMBlendTopOp::MakeResult() {
  const ZIMBlendParams& params = GetParams();
  const short orientation = GetSewingOrientation();

  // A support whose cuts are kept gives them to the caller, and its wires to the result.
  for (int support : {1, 2}) {
    if (params.GetSegmentationMode(support) != ZIMDynSegmentationMode::kNoTrimKeepCuts) continue;
    const auto slot = static_cast<std::size_t>(support - 1);
    ZIMListPtrZIMRlmRib ribs;
    _Relimitation->GetSplittingCell(support, _CuttingCells[slot], _CuttingInfos[slot], ribs, false);
    ZIMListPtrZIMDomain wires;
    _Relimitation->CreateWireOnSupport(_Journal, support, wires, nullptr);
    for (ZIMDomain* wire : wires) AddDomainsToKeep(wire);
  }

  if (_ResultMode == ZIMRibResultMode::kSew) {
    for (int support : {1, 2}) {
      if (params.GetSegmentationMode(support) != ZIMDynSegmentationMode::kTrim)
        _Relimitation->UnsetCutting(support, false, false, false, false);
    }
    ZIMShell* supportShell = _RelimitationShells.IsEmpty() ? nullptr : _RelimitationShells.First();
    ZIM_RETURN_IF_NULL(supportShell);
    Sewing(_Skin, supportShell, orientation, nullptr, _Relimitation->GetCompl(), nullptr, nullptr, false, false, true);
    // The sewing moved the skin's faces into the support and took the empty skin out.
    _Skin = nullptr;
    ZIM_RETURN_IF_NULL(_Journal);
    const std::optional<bool> simplifiesSkin = SetRibbonsTrackEdgesSharpness(*this, *_Journal);
    if (!simplifiesSkin) return;
    Simplify(supportShell, nullptr, *simplifiesSkin);
    return;
  }

  // Alone, the skin is read as the sewing would have turned it.
  if (orientation == 1) _Skin->Invert();
  ZIMShell* skin = _Skin;
  _Skin = nullptr;
  for (ZIMShell* supportShell : _RelimitationShells) IsolateSkin(skin, supportShell);
}

void ZIMBlendTopOp::WriteJournals() {
  if (!_RunJournal) return;
  // The edge journal sees every item; the operator's journal receives the run's.
  if (_EdgeJournal) _RunJournal->Duplicate(_EdgeJournal);
  UpdateOfficialJournalWithPrivate(_Journal, _RunJournal.get(), false);
  _RunJournal.reset();
}

ZIMError ZIMBlendTopOp::RedefineError(const ZIMError& iCause) {
  if (_ComputingRibbons || iCause.GetId() == kRibbonInitializationError.id || iCause.IsAKindOf("ZIMQRXInputError"))
    return iCause;
  std::optional<ZIMError> redefined;
  for (int index = 1; index <= GetNbRib() && !redefined; ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    if (!rib) continue;
    ZIMListPtrZIMQRXDiagnosis diagnoses;
    if (std::optional<ZIMTopOpInError> connected = rib->GetConnectedError(diagnoses, _Skin, _Factory, _Journal)) {
      if (!diagnoses.IsEmpty()) connected->SetDiagnosisList(diagnoses);
      redefined = *connected;
    }
  }
  if (!redefined) redefined = MakeOperatorError(kRibbonRelimitationError);
  if (GetWarningMode() == kCollectWarnings) LocateFailure(*redefined);
  return *redefined;
}

void ZIMBlendTopOp::LocateFailure(const ZIMError& ioError) {
  // Where the ribbons stopped, and what stopped them, as the analyses of a failed fillet explain it.
  ZIMListPtrZIMBody sectionBodies, causeBodies;
  for (int index = 1; index <= GetNbRib(); ++index) {
    ZIMBlendRib* rib = GetBlendRib(index);
    if (!rib) continue;
    ZIMSupContactList contacts;
    ZIMRawCollint sections, sides;
    rib->GetBlendRibContacts(contacts, sections, sides, false, nullptr);
    ZIMRawCollint done;
    for (int contact = 1; contact <= sections.Size(); ++contact) done.Append(0);
    rib->AnalysisForSmallFaces(contacts, sections, sides, done, sectionBodies, causeBodies);
    rib->AnalysisForPointedBlends(contacts, sections, sides, done, sectionBodies, causeBodies);
    rib->AnalysisForSmoothSharpEdges(contacts, sections, sides, done, sectionBodies, causeBodies);
    rib->AnalysisForSnapping(contacts, sections, sides, done, sectionBodies, causeBodies);
    rib->AnalysisForStoppedBySingularity(contacts, sections, sides, done, sectionBodies);
  }
  if (sectionBodies.IsEmpty() && causeBodies.IsEmpty()) return;
  const ZIMQRXDiagnosis diagnosis(ioError.GetMsgId().empty() ? std::string_view("TopOpIntRibbonRelimitation")
                                                             : ioError.GetMsgId());
  diagnosis.SetLocation(sectionBodies, causeBodies);
  ZIMListPtrZIMQRXDiagnosis diagnoses = ioError.GetDiagnosisList();
  diagnoses.Append(diagnosis);
  ioError.SetDiagnosisList(diagnoses);
}

int ZIMBlendTopOp::GetExportOrientation(ZIMBlendRib* iRibbon) {
  if (GetVertexBlending()) return 1;
  ZIMBlendRib* first = GetBlendRib(1);
  ZIM_RETURN_IF_NULL(first && iRibbon, 1);
  constexpr int kLeft = ZIMBlendRib::kFirstSurfaceLeftSupport;
  return iRibbon->GetSideToKeep(kLeft) == first->GetSideToKeep(kLeft) ? 1 : -1;
}

short ZIMBlendTopOp::GetSewingOrientation() {
  ZIMBlendRib* first = GetBlendRib(1);
  ZIM_RETURN_IF_NULL(first, -1);
  // With vertex blending the faces were turned when they were made.
  short orientation = GetVertexBlending() ? short{-1} : first->GetSideToKeep(ZIMBlendRib::kFirstSurfaceLeftSupport);
  if (first->ShouldBeInvertedForSewing()) orientation = static_cast<short>(-orientation);
  if (GetParams().GetSewingOption() != 0) orientation = static_cast<short>(-orientation);
  return orientation;
}

// ---- Extrapolation during the relimitation --------------------------------------------------------------------------

bool ZIMBlendTopOp::ExtrapolBlendRibbon(ZIMBlendRib* iRibbon, int iDirection) {
  ZIM_RETURN_IF_NULL(iRibbon && _Relimitation && _Skin, false);
  ExtrapolationCount* count = nullptr;
  for (ExtrapolationCount& entry : _ExtrapolationCounts) {
    if (entry.ribbon == iRibbon && entry.direction == iDirection) count = &entry;
  }
  if (!count) count = &_ExtrapolationCounts.emplace_back(ExtrapolationCount{iRibbon, iDirection, 0});
  // The caller's loop restarts on a true answer and has no bound of its own.
  if (++count->count > kMaxExtrapolationsPerEnd) return false;

  _CurrentBlendRib = iRibbon;
  iRibbon->SetExtrapolBlendRibbonInProgress(true);
  bool extended = false;
  try {
    iRibbon->Run(iDirection, ZIMTopRibPropagation::kCoarse);
    iRibbon->ExportSkinBlend(_Skin, _Journal, static_cast<short>(GetExportOrientation(iRibbon)), false,
                             ZIMTopRibPropagation::kCoarse, nullptr);
    int first = 0, last = -1;
    if (iRibbon->GetExportedPart(iDirection, first, last)) {
      iRibbon->UnTwist(_Skin, _Journal, _Relimitation.get(), nullptr);
      const ZIMList<ZIMRlmMacroTool*> macroTools =
          RelimitationMacroToolsOf(iRibbon, [this](ZIMShell* iShell) { return GetRelimitationMacroTool(iShell); });
      // The new sections join the old ones at the other end of the new part.
      iRibbon->GetNupletOfRlm(_Relimitation.get(), macroTools, -iDirection, HasEdgeChain(iRibbon));
      extended = true;
    }
  } catch (...) {
    iRibbon->SetExtrapolBlendRibbonInProgress(false);
    throw;
  }
  iRibbon->SetExtrapolBlendRibbonInProgress(false);
  return extended;
}
