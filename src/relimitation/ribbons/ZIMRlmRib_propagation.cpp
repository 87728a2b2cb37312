// The propagation step of a relimitation ribbon: completion of the ends where the relimiting faces run out, the move
// onto a section that already stands in the list, the ribbon's ordinary step, and the candidate supports that this
// step offers on the skin and on the relimiting side.

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/operator/candidate_contact_sides.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/border_loops.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMVirtualTopologicalModeling.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

namespace {

/// Restores a counter and a membership when the step that changed them ends, however it ends.
class DeferredCompletionScope {
 public:
  DeferredCompletionScope(ZIMRlmRib& ioRibbon, ZIMRlmMacroTool& ioMacroTool, int& ioDepth)
      : _Ribbon(ioRibbon), _MacroTool(ioMacroTool), _Depth(ioDepth) {
    _WasListed = _MacroTool.QueryPropagateBeforeCompletion(&_Ribbon);
    if (_WasListed) _MacroTool.UnsetPropagateBeforeCompletion(&_Ribbon);
    ++_Depth;
  }
  DeferredCompletionScope(const DeferredCompletionScope&) = delete;
  DeferredCompletionScope& operator=(const DeferredCompletionScope&) = delete;
  ~DeferredCompletionScope() {
    --_Depth;
    if (_WasListed) _MacroTool.SetPropagateBeforeCompletion(&_Ribbon);
  }

 private:
  ZIMRlmRib& _Ribbon;
  ZIMRlmMacroTool& _MacroTool;
  int& _Depth;
  bool _WasListed = false;
};

/// Whether the cell lies on the border of the face.
bool LiesOn(const ZIMCell* iCell, const ZIMCell* iFace) { return iCell && iFace && iCell->IsOnBoundaryOf(iFace); }

/// Whether the ribbon holds an in-section between its start and its end.
bool HasInNuplet(const ZIMTopRib& iRibbon) {
  if (iRibbon.GetStartOfRib() < 1) return false;
  for (int index = iRibbon.GetStartOfRib(); index <= iRibbon.GetEndOfRib(); ++index) {
    const auto* nuplet = ToRlmNuplet(iRibbon.GetNuplet(index));
    if (nuplet && nuplet->GetRlmType() == ZIMRlmNuplet::kRlmIn) return true;
  }
  return false;
}

/// A copy of the support with its orientation switched and its switch-for-align flag turned over.
std::unique_ptr<ZIMTopRibSupport> SwitchedCopy(const ZIMTopRibSupport* iModel, int iSolType) {
  auto copy = std::make_unique<ZIMTopRibSupport>(iModel, iSolType);
  copy->SwitchOrientation();
  copy->SetSwitchForAlignMode(!copy->IsSwitchForAlignMode());
  return copy;
}

}  // namespace

// ---- The step

int ZIMRlmRib::GetNewNuplets(int iDir, ZIMTopRibPropagation iMode) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  const int nbSupports = macroTool->GetNbSupports();
  const int relimiting = macroTool->GetRelimitingSupport();

  int result = 0;
  bool noBaseStep = false;
  bool complete[3] = {true, true, true};
  bool toComplete[3] = {false, false, false};
  bool confusedOnLoop = false, stop = false;

  // Completion of the ends where the supports run out.
  for (int support = 1; support <= nbSupports && support <= 2 && result == 0; ++support) {
    complete[support] = true;
    toComplete[support] = HasToBeCompleted(iDir, support, complete[support], &confusedOnLoop);
    if (toComplete[support]) {
      if (!CompleteEnd(iDir, support, relimiting, stop, result, noBaseStep)) return 0;
    } else if (confusedOnLoop) {
      if (!StepOntoConfusedSection(iDir, iMode, relimiting, result)) return 0;
    }
  }

  // The ribbon's ordinary step.
  if (result == 0 && !noBaseStep) result = TakeOrdinaryStep(iDir, iMode, *macroTool);

  // Once more, with the completion of the relimiting side put off, when that side was neither complete nor to be
  // completed.
  if (IsFirstOrSecondSupport(relimiting) && _GetNewNupletsDepth == 0 && result == 0 && !complete[relimiting] &&
      !toComplete[relimiting]) {
    const DeferredCompletionScope scope(*this, *macroTool, _GetNewNupletsDepth);
    result = GetNewNuplets(iDir, iMode);
  }
  return result;
}

bool ZIMRlmRib::CompleteEnd(int iDir, int iSupport, int iRelimiting, bool& ioStop, int& oResult, bool& ioNoBaseStep) {
  oResult = Complete(iDir, iSupport, ioStop, false);
  int endIndex = 0;
  auto* end = ToRlmNuplet(GetLastNupletInList(iDir, &endIndex));
  ZIM_RETURN_IF_NULL(end, false);
  if (ZIMComplementairesFixed(GetSoftwareConfiguration()) && oResult == 0 && _IsExtrRib &&
      end->GetRelimState(iDir, iSupport) == ZIMTopRibNuplet::StateOfNuplet::kComplete)
    ioNoBaseStep = true;

  if (ioStop) {
    // Only the start moves; at the end the ribbon stays as it is.
    const int next = endIndex + 1;
    if (iDir == kBackward && next >= GetStartOfRib() && next <= GetEndOfRib()) SetStartOfRib(next);
  } else if (oResult == 0 && end->GetRlmType() == ZIMRlmNuplet::kRlmIn && iSupport == iRelimiting) {
    // The relimiting face ran out: the loop of candidate faces goes on at its neighbouring element.
    ZIMRelimCandidateFaces* faces = nullptr;
    int border = 0;
    GetSetRelimCandFacesFromMacroTool(iDir, end, nullptr, &faces, &border);
    if (faces && border >= 1 && border <= faces->GetNumberOfBorderEdges())
      _RelimCandidateIndex[iDir] = faces->GetNextRelimCandidateIndex(-iDir, border);
  }
  return true;
}

bool ZIMRlmRib::StepOntoConfusedSection(int iDir, ZIMTopRibPropagation iMode, int iRelimiting, int& oResult) {
  // The next section of the list is already a solution on the same relimiting face.
  int endIndex = 0;
  ZIMTopRibNuplet* end = GetLastNupletInList(iDir, &endIndex);
  ZIM_RETURN_IF_NULL(end, false);
  ZIMTopRibNupletCand* combinations = GetSupportCandidates(iDir, iMode, end, false);
  ZIM_RETURN_IF_NULL(combinations, false);
  combinations->ClearSupCand(iRelimiting);
  combinations->ClearSupCand(3 - iRelimiting);
  end->GetSupCand(iDir, iRelimiting)->Lock(iMode);
  end->GetSupCand(iDir, 3 - iRelimiting)->Lock(iMode);
  oResult = endIndex + iDir;
  if (iDir == kBackward && oResult >= 1) {
    SetStartOfRib(oResult);
  } else if (oResult <= GetSize() && iDir == kForward) {
    SetEndOfRib(oResult, kForward);
  }
  UpdateLocation(iDir, oResult);
  return true;
}

int ZIMRlmRib::TakeOrdinaryStep(int iDir, ZIMTopRibPropagation iMode, ZIMRlmMacroTool& iMacroTool) {
  const int sizeBefore = GetSize();
  int lastIndex = 0;
  ZIMTopRibNuplet* last = GetLastNupletInList(iDir, &lastIndex);
  int result = ZIMTopRib::GetNewNuplets(iDir, iMode);
  if (result == 0 && _IsExtrRib) {
    int endIndex = 0;
    ZIMTopRibNuplet* end = GetLastNupletInList(iDir, &endIndex);
    bool reuse = false, reusedOnce = true, goOn = true;
    if (end) GetNewNupletsInsideRibbon(iDir, end, endIndex, result, reuse, reusedOnce, goOn, true);
  }
  if (result == 0) return 0;
  GetLastNupletInList(iDir, &result);
  if (!last || GetNupletIndex(last) == 0) ThrowInternalError(kCodeImpossibleState);
  RemoveSplitUpNuplets(iDir, sizeBefore, ToRlmNuplet(last), lastIndex, result);
  if (result == 0) return 0;
  if (CheckReturnBack(GetNuplet(lastIndex), iDir, GetNuplet(result))) {
    RemoveFrom(lastIndex, iDir, false);
    return 0;
  }
  if (iMacroTool.IsAlignMode()) AddFollowingNupletsForAlign(iDir, result);
  return result;
}

// ---- Candidate combinations

ZIMTopRibNupletCand* ZIMRlmRib::GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                                     bool iConfusedAllowed) {
  ZIM_RETURN_IF_NULL(iNuplet, nullptr);
  ZIMTopRibNupletCand* known = iNuplet->GetNupletCand(iDir);
  if (known && known->IsUpToDate(iMode)) return known;

  auto* section = ToRlmNuplet(iNuplet);
  const int skin = section ? section->GetSkinIndex() : 0;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  if (skin != 0 && macroTool) {
    ZIMSupContact contact;
    iNuplet->GetSupContact(iDir, iMode, skin, &contact);
    auto* vertex = ZIMCast<ZIMVertex>(contact.GetLinkCell());
    if (vertex && macroTool->IsJunctionVertexOnSkin(vertex)) {
      // At a junction of the skin the relimitation turns back along the relimiting support.
      if (iNuplet->GetDimension() != 2) ThrowInternalError(kCodeImpossibleState);
      ZIMTopRibSupCand* onSkin = iNuplet->GetSupCand(iDir, skin);
      if (onSkin->IsUpToDate(iMode) ||
          (contact.GetContactType() == kContactNoLink && iMode != ZIMTopRibPropagation::kCoarse))
        ThrowInternalError(kCodeImpossibleState);
      GetSupportCandidates(iDir, iMode, iNuplet, &contact, skin, onSkin, false);
      onSkin->Lock(iMode);
      if (section->GetRlmType() != ZIMRlmNuplet::kRlmOut) ThrowInternalError(kCodeImpossibleState);

      const int relimiting = section->GetRlmIndex();
      auto reversed = std::make_unique<ZIMTopRibSupport>(iNuplet->GetSupp(relimiting), kSolIn);
      reversed->SwitchOrientation();
      reversed->SwitchExtrapolVertexSearchDirection();
      ZIMTopRibSupCand* onRelimiting = iNuplet->GetSupCand(iDir, relimiting);
      onRelimiting->AddIfNew(std::move(reversed));
      onRelimiting->Lock(iMode);
      return iNuplet->GetNupletCand(iDir);
    }
  }

  ZIMTopRibNupletCand* combinations = ZIMTopRib::GetSupportCandidates(iDir, iMode, iNuplet, iConfusedAllowed);
  ModifyOrderOfCandForTweakAndAlign(iDir, iNuplet);
  return combinations;
}

// ---- Candidates of one support

namespace {

/// The search of the candidate supports of one slot of a relimitation section, step by step.
class SupportSearch {
 public:
  SupportSearch(ZIMRlmRib& ioRibbon, ZIMRlmMacroTool& ioMacroTool, int iDir, ZIMTopRibPropagation iMode,
                ZIMTopRibNuplet& ioNuplet, ZIMSupContact* iContact, int iSupport, ZIMTopRibSupCand& ioCandidates,
                bool iConfusedAllowed)
      : _Ribbon(ioRibbon),
        _MacroTool(ioMacroTool),
        _Dir(iDir),
        _Mode(iMode),
        _Nuplet(ioNuplet),
        _Section(ToRlmNuplet(&ioNuplet)),
        _Contact(iContact),
        _Support(iSupport),
        _Candidates(ioCandidates),
        _ConfusedAllowed(iConfusedAllowed),
        _IsSkin(ioMacroTool.IsSkinToRlm(iSupport)),
        _IsAlign(ioMacroTool.IsAlignMode()),
        _SearchContact(iContact) {}

  void Run() {
    if (!OfferNextRelimSupportOfExtrapolation()) return;
    OfferIsotopologicalSupport();
    OfferPrioritySupport();
    if (_IsAlign) _ConfusedAllowed = true;
    RunRibbonSearch();
    if (!_IsSkin) TypeNewCandidates();
    if (_IsSkin)
      ApplyPriorityFacesOnSkin();
    else
      FreezeOnCoveredFaces();
  }

 private:
  int TypeSol() const { return _MacroTool.GetTypeSol(_Dir, _Contact); }
  int DefaultTypeSol() const { return _MacroTool.GetDefaultTypeSol(); }

  /// On an out-section whose extrapolation edge ribbon is done, the relimiting support that follows that ribbon.
  /// False when the search must stop.
  bool OfferNextRelimSupportOfExtrapolation() {
    if (!_Section || _Section->GetRlmType() != ZIMRlmNuplet::kRlmOut || _IsSkin) return true;
    auto* out = static_cast<ZIMRlmOutNuplet*>(_Section);
    const int relimiting = _Section->GetRlmIndex();
    if (!out->QueryEdgeExtrapolationDone(_Dir, relimiting)) return true;

    _SearchContact = nullptr;
    int index = 0;
    ZIMTopRibSupport* next = out->GetNextRelimSupport(_Dir, ZIMRlmOutNuplet::kOnlyIfFinished, &index);
    if (!next) {
      _IsIsotop = _AddsIsotop = false;
      return true;
    }
    const bool isUndecided = TypeSol() == kSolAny;
    if (isUndecided && !next->GetLoopExtension()) {
      ZIMTopRibSupCand* other = _Nuplet.GetSupCand(_Dir, 3 - _Support);
      other->Clear();
      other->Lock(ZIMTopRibPropagation::kNormal);
      _IsIsotop = _AddsIsotop = false;
      return true;
    }
    if (isUndecided) {
      ZIMTopRib* extrapolation = _Nuplet.GetExtrapolationEdgeRibbon(_Dir, relimiting);
      ZIM_RETURN_IF_NULL(extrapolation, false);
      if (HasInNuplet(*extrapolation)) {
        _IsIsotop = _AddsIsotop = false;
        return true;
      }
    }
    if (!ContinueFromExtrapolation(*next, index, relimiting)) return false;
    _AddsIsotop = false;
    _SearchContact = nullptr;
    return true;
  }

  /// The support that follows the extrapolation edge ribbon, and the supports beyond that ribbon's far end.
  bool ContinueFromExtrapolation(ZIMTopRibSupport& ioNext, int iIndex, int iRelimiting) {
    const bool isAdded = _Candidates.AddIfNew(ioNext);
    ZIMTopRibSupport* copy = isAdded ? _Candidates.ReadSupportCandidate(_Candidates.GetNbSupportCandidates()) : nullptr;

    int ribbonEnd = 0;
    ZIMTopRib* extrapolation = _Nuplet.GetExtrapolationEdgeRibbon(_Dir, iRelimiting, &ribbonEnd);
    ZIM_RETURN_IF_NULL(extrapolation, false);
    ZIMTopRibNuplet* farEnd = extrapolation->GetLastNupletInList(ribbonEnd);
    ZIM_RETURN_IF_NULL(farEnd, false);
    ZIMSupContact farContact;
    farEnd->GetSupContact(ribbonEnd, _Mode, iIndex, &farContact);
    ZIMCell* face = ioNext.GetSuppCell();
    const auto searchBeyond = [&] {
      extrapolation->ZIMTopRib::GetSupportCandidates(ribbonEnd, _Mode, farEnd, &farContact, iIndex, &_Candidates,
                                                     _ConfusedAllowed);
    };

    if (ioNext.GetSolType() & kSolConfused) {
      const int formerType = ioNext.GetSolType();
      ioNext.SetSolType(kSolIn);
      if (copy) copy->SetSolType(kSolIn);
      if (_IsAlign) _Candidates.AddIfNew(SwitchedCopy(&ioNext, kSolOut));
      if (!LiesOn(farContact.GetLinkCell(), face)) {
        // The far end has not seen that it leaves through the face's border: find its cell there.
        ZIMTopologicalOperator topOperator(_Ribbon.GetFactory(), ZIMTopData(_Ribbon.GetSoftwareConfiguration()),
                                           _Ribbon.GetCreationBody());
        farContact.SetLinkCell(topOperator.GetCellSupport(farEnd->GetTrack(1), face));
        if (LiesOn(farContact.GetLinkCell(), face)) {
          farContact.SetContactType(kContactOnBorder);
          searchBeyond();
        }
      }
      ioNext.SetSolType(formerType);
    }
    if (LiesOn(farContact.GetLinkCell(), face)) searchBeyond();
    return true;
  }

  void OfferIsotopologicalSupport() {
    if (_IsSkin || !_IsIsotop || !_Section) return;
    int solType = kSolAny, index = 0;
    _Ribbon.GetIsotopRelimSupports(_Dir, _Section, _Contact, &_Candidates, _NbIsotop, solType, index, _IsotopAlign,
                                   _AddsIsotop);
  }

  void OfferPrioritySupport() {
    _First = _Candidates.GetNbSupportCandidates();
    if (_IsSkin) return;
    _Priority = _MacroTool.GetPrioritySupportFromNextNuplet(_Dir, &_Ribbon, &_Nuplet, _Support);
    if (!_Priority || TypeSol() == kSolAny) return;
    if (_Candidates.AddIfNew(std::move(_Priority))) ++_First;
    _Priority.reset();
  }

  void RunRibbonSearch() {
    if (!_SearchContact) return;
    const auto search = [&] {
      _Ribbon.ZIMTopRib::GetSupportCandidates(_Dir, _Mode, &_Nuplet, _SearchContact, _Support, &_Candidates,
                                              _ConfusedAllowed);
    };
    search();
    if (_IsSkin) {
      // A virtual modeling may make the faces that the skin lacks here.
      ZIMVirtualTopologicalModeling* modeling = _MacroTool.GetVirtualTopologicalModeling();
      auto* face = ZIMCast<ZIMFace>(_SearchContact->GetBaseCell());
      auto* edge = ZIMCast<ZIMEdge>(_SearchContact->GetLinkCell());
      ZIMVertex* vertex = _SearchContact->GetEndVertex();
      if (_Candidates.GetNbSupportCandidates() == 0 && modeling && face && edge && vertex &&
          modeling->CreateFaces(face, edge, vertex) != 0)
        search();
    } else if (_IsAlign && _Nuplet.GetSupp(_Support)->IsSwitchForAlignMode()) {
      for (int position = _First + 1; position <= _Candidates.GetNbSupportCandidates(); ++position)
        if (ZIMTopRibSupport* candidate = _Candidates.ReadSupportCandidate(position))
          candidate->SetSwitchForAlignMode(true);
    }
  }

  /// The new candidates of the relimiting side become in or out, or both.
  void TypeNewCandidates() {
    int count = _Candidates.GetNbSupportCandidates();
    if (_IsAlign)
      _Ribbon.KeepGoodSupportsForAlignMode(_SearchContact, _Nuplet.GetTrack(_Support), &_Candidates, _IsotopAlign,
                                           count, _First);
    count = _Candidates.GetNbSupportCandidates();

    bool isRemoved = false;
    const bool bothTypes = _IsAlign && DefaultTypeSol() == kSolAny;
    for (int position = _First + 1; position <= count; ++position) {
      ZIMTopRibSupport* candidate = _Candidates.ReadSupportCandidate(position);
      if (!candidate) continue;
      const int type = _MacroTool.GetTypeOfRlm(_Dir, &_Nuplet, _Support, _Contact, candidate);
      if (!bothTypes && type != kSolConfused) {
        if (type == kSolAny) {
          delete candidate;
          _Candidates.SetSupportCandidate(position, nullptr);
          isRemoved = true;
          if (_First == 0) _Candidates.ClearCand(true, 3 - _Support);
          continue;
        }
        candidate->SetSolType(type);
        if (type == kSolOut && position > _NbIsotop && _Candidates.RemoveIfOld(position)) {
          --position;
          --count;
        }
        continue;
      }
      OfferBothTypes(*candidate, type);
    }

    if (isRemoved) {
      _Candidates.ClearSupportCandidates(_First + 1, _Candidates.GetNbSupportCandidates());
    } else if (_Priority && _Candidates.AddIfNew(std::move(_Priority), _First + 1)) {
      ++_First;
    }
    _Priority.reset();

    for (int position = _Candidates.GetNbSupportCandidates(); position > _First; --position) {
      ZIMTopRibSupport* candidate = _Candidates.ReadSupportCandidate(position);
      if (candidate && !_Ribbon.IsCandidateConnected(&_Nuplet, _Contact, _Dir, candidate)) _Candidates.Remove(position);
    }
    _MacroTool.ReorderCandidates(&_Nuplet, _Support, _First, &_Candidates);
  }

  /// Offers the candidate both in and out; in align mode, on support 2, one of them reversed.
  void OfferBothTypes(ZIMTopRibSupport& ioCandidate, int iType) {
    ioCandidate.SetSolType(kSolIn);
    auto outCopy = std::make_unique<ZIMTopRibSupport>(&ioCandidate, kSolOut);
    ZIMTopRibSupport* copy = outCopy.get();
    if (!_Candidates.AddIfNew(std::move(outCopy)) || !_IsAlign || _Support != 2) return;
    const auto reverse = [](ZIMTopRibSupport& ioSupport) {
      ioSupport.SwitchOrientation();
      ioSupport.SetSwitchForAlignMode(!ioSupport.IsSwitchForAlignMode());
    };
    if (iType == kSolIn) {
      reverse(*copy);
    } else if (iType == kSolOut) {
      reverse(ioCandidate);
    } else if (iType == kSolConfused) {
      reverse(*copy);
      _Candidates.AddIfNew(SwitchedCopy(&ioCandidate, kSolIn));
      _Candidates.AddIfNew(std::make_unique<ZIMTopRibSupport>(&ioCandidate, kSolOut));
    }
  }

  void ApplyPriorityFacesOnSkin() {
    ZIMListPtrZIMFace faces;
    ZIMRawCollint values;
    _MacroTool.GetPriorityFacesOnSkin(faces, values);
    for (int rank = 1; rank <= faces.Size(); ++rank) {
      const int position = FindLastOnFace(faces[rank]);
      if (position == 0) continue;
      auto copy = std::make_unique<ZIMTopRibSupport>(*_Candidates.ReadSupportCandidate(position));
      _Candidates.Remove(position);
      _Candidates.UnFreeze();
      if (values[rank] == 0) {
        if (_Candidates.GetNbSupportCandidates() == 0)
          _Candidates.Add(std::move(copy), true);
        else
          _Candidates.InsertSupportCandidate(1, copy.release());
        if (DefaultTypeSol() == kSolAny) _Candidates.ClearSupportCandidates(2, _Candidates.GetNbSupportCandidates());
      } else if (DefaultTypeSol() != kSolAny) {
        // Forced, and so appended even when an equal one is listed.
        _Candidates.Add(std::move(copy), true);
      }
    }
  }

  /// The last candidate that stands on the face, or replaces it; 0 for none.
  int FindLastOnFace(ZIMFace* iFace) const {
    for (int position = _Candidates.GetNbSupportCandidates(); position >= 1; --position) {
      const ZIMTopRibSupport* candidate = _Candidates.ReadSupportCandidate(position);
      if (!candidate) continue;
      ZIMCell* cell = candidate->GetOldSuppCell();
      if (!cell) cell = candidate->GetSuppCell();
      if (cell == iFace) return position;
    }
    return 0;
  }

  /// Candidates that all stand on initial faces of the candidate-face loops are tried after the others.
  void FreezeOnCoveredFaces() {
    if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_FreezeCoveredFacesCandidate, _Ribbon.GetSoftwareConfiguration(),
                  "ZIMRlmRib::GetSupportCandidates"))
      return;
    const ZIMListPtrZIMRelimCandidateFaces* loops = _MacroTool.GetListOfRelimCandidateFaces();
    if (!loops || _Candidates.GetNbSupportCandidates() == 0) return;
    ZIMListPtrZIMFace initialFaces;
    for (ZIMRelimCandidateFaces* loop : *loops) {
      if (!loop) continue;
      ZIMListPtrZIMFace faces;
      loop->GetListOfInitialFaces(faces);
      initialFaces.AppendMissing(faces);
    }
    for (int position = 1; position <= _Candidates.GetNbSupportCandidates(); ++position) {
      const ZIMTopRibSupport* candidate = _Candidates.ReadSupportCandidate(position);
      if (candidate && !initialFaces.Contains(candidate->GetInitialFace())) return;
    }
    _Candidates.Freeze();
  }

  ZIMRlmRib& _Ribbon;
  ZIMRlmMacroTool& _MacroTool;
  const int _Dir;
  const ZIMTopRibPropagation _Mode;
  ZIMTopRibNuplet& _Nuplet;
  ZIMRlmNuplet* const _Section;
  ZIMSupContact* const _Contact;
  const int _Support;
  ZIMTopRibSupCand& _Candidates;
  bool _ConfusedAllowed;
  const bool _IsSkin;
  const bool _IsAlign;

  /// The contact from which the ribbon's own search runs; none when the extrapolation gave the supports.
  ZIMSupContact* _SearchContact;
  bool _IsIsotop = true;
  bool _AddsIsotop = true;
  /// What the isotopological search added, and whether it aligned.
  int _NbIsotop = 0;
  bool _IsotopAlign = false;
  /// The candidates before this one are not typed again.
  int _First = 0;
  std::unique_ptr<ZIMTopRibSupport> _Priority;
};

}  // namespace

void ZIMRlmRib::GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                     ZIMSupContact* iContact, int iSupport, ZIMTopRibSupCand* ioCandidates,
                                     bool iConfusedAllowed) {
  ZIM_RETURN_IF_NULL(iNuplet && ioCandidates);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  SupportSearch(*this, *macroTool, iDir, iMode, *iNuplet, iContact, iSupport, *ioCandidates, iConfusedAllowed).Run();
}

// ---- Hooks of the ribbon's step

bool ZIMRlmRib::IsNextRolling(int /*iDir*/, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                              ZIMCell* iCandidate, bool iSameDomain, int& oOrientation) {
  oOrientation = 0;
  ZIM_RETURN_IF_NULL(iNuplet && iContact && iCandidate && iContact->GetBaseCell() && iContact->GetLinkCell(), false);
  auto* base = ZIMCast<ZIMFace>(iContact->GetBaseCell());
  auto* next = ZIMCast<ZIMFace>(iCandidate);
  // Only from face to face.
  if (!base || !next) return false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  if (macroTool->FaceIsNonRelimiting(next)) return false;

  const int skin = macroTool->GetSkinToRlm();
  if (iSupport != skin && skin != 0) {
    // From a fillet skin, the relimitation does not roll onto one of the fillet's own supports.
    auto* skinFace = ZIMCast<ZIMFace>(iNuplet->GetSupp(skin)->GetSuppCell());
    const auto* fillet = skinFace ? ZIMCast<ZIMFilletSurface>(skinFace->GetSurface()) : nullptr;
    if (fillet) {
      bool isComplementary = false;
      ZIMLoopExtension* extension = iNuplet->GetSupp(iSupport)->GetLoopExtension();
      if (extension && extension->GetNbComplFaces() > 1)
        for (int index = 1; index <= extension->GetNbComplFaces() && !isComplementary; ++index)
          isComplementary = extension->GetComplementaryFace(index) == next;
      if (!isComplementary)
        for (int index = 0; index < fillet->GetNbSupports(); ++index)
          if (fillet->GetSupportSurface(index) == next->GetSurface()) return false;
    }
  }
  oOrientation =
      macroTool->CalculateGoodOrientation(iSupport, iNuplet, base, next, iContact->GetLinkCell(), iSameDomain);
  return true;
}

void ZIMRlmRib::ConfusedCandidateIsValidAsNext(bool& ioAllowed) {
  if (_IsExtrRib || !HasLevel(ZIMQRXVersionLevel_Rib_Relim_PropagConfCand_MinDistMultipleFreeList,
                              GetSoftwareConfiguration(), "ZIMRlmRib::ConfusedCandidateIsValidAsNext")) {
    ioAllowed = false;
    return;
  }
  ioAllowed = !ioAllowed;
}

bool ZIMRlmRib::CheckCandidateForVtxTrack(int iDir, ZIMTopRibNuplet* iNuplet, ZIMSupContact* iContact,
                                          ZIMFace* iCandidate, int iSupport, ZIMTopRibPropagation iMode) {
  ZIM_RETURN_IF_NULL(iNuplet && iContact && iCandidate, false);
  if (!IsADirection(iDir) || iNuplet->GetDimension() != 2) return true;

  auto* vertex = ZIMCast<ZIMVertex>(iNuplet->GetTrack(iSupport));
  const int other = 3 - iSupport;
  ZIMSupContact onSupport[2], onOther[2];
  for (const int end : kBothEnds) {
    iNuplet->GetSupContact(end, iMode, iSupport, &onSupport[end == kAtEnd]);
    iNuplet->GetSupContact(end, iMode, other, &onOther[end == kAtEnd]);
  }
  if (GetTraceOption()) {
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
    ZIMCell* cell = iNuplet->GetSupp(iSupport)->GetSuppCell();
    ZIMCell* otherCell = iNuplet->GetSupp(other)->GetSuppCell();
    out << "\nTrackVtx = " << (vertex ? vertex->GetTag() : 0) << "\nSuppCell courant = " << (cell ? cell->GetTag() : 0)
        << "\nOtherSuppCell = " << (otherCell ? otherCell->GetTag() : 0);
  }
  // A track reduced to a vertex between two contacts that leave the other support by one edge goes nowhere.
  const bool endsAtVertex = vertex && onSupport[0].GetEndVertex() == vertex && onSupport[1].GetEndVertex() == vertex;
  ZIMCell* link = onOther[0].GetLinkCell();
  const bool leavesByOneEdge = link && link == onOther[1].GetLinkCell() && ZIMCast<ZIMEdge>(link);
  return !(endsAtVertex && leavesByOneEdge);
}

bool ZIMRlmRib::FreezePossible(int iSupport, int iDir) {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, GetSoftwareConfiguration(), "ZIMRlmRib::FreezePossible")) return true;
  if (!_RibToRelimit || !_RibToRelimit->GetAsBlendRib()) return true;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  if (!macroTool || !macroTool->IsSkinToRlm(iSupport)) return true;
  ZIMTopRibMacroTool* relimitedMacroTool = _RibToRelimit->GetMacroTool();
  if (!relimitedMacroTool || relimitedMacroTool->GetNbSupports() != 2) return true;
  // Nothing exported yet: there is no section to compare.
  const int exported = LastExported(iDir);
  if (exported == 0) return true;

  ZIMTopRibNuplet* nuplet = GetNuplet(exported);
  int support = 0, index = 0, orientation = 0;
  _RibToRelimit->TouchRib(nuplet->GetTrack(1), nuplet->GetEndVertex(iDir, 1), support, index, orientation, true);
  const int first = 1, second = 2;
  return _RibToRelimit->IsLastIn(index, iDir, 1, &first) == _RibToRelimit->IsLastIn(index, iDir, 1, &second);
}

// ---- Connection round a vertex on the relimiting side

namespace {

/// The test of a candidate face that a section would take on through a vertex, made round the vertex on the relimiting
/// side: there the faces are cut by the candidate's plane, and one that closes off the way before the candidate refuses
/// it. A step that returns false stops the test and takes the candidate; one that returns an answer stops it with that
/// answer.
struct PassageRoundVertex {
  const ZIMSoftwareConfiguration* config;
  const ZIMGeoFactory* factory;
  ZIMRlmMacroTool& macroTool;
  ZIMTopRibNuplet& section;
  ZIMTopRibSupport& candidate;
  ZIMVertex* vertex;
  int dir;
  int skin;
  int sideToKeep;
  bool isExtrapolation;

  int relimiting = 0;
  ZIMDomain* domain = nullptr;
  ZIMBody* body = nullptr;
  ZIMFace* initialFace = nullptr;
  ZIMMathVector candidateNormal{};
  ZIMMathVector skinNormal{};
  /// The candidate's normal towards the matter that it would add.
  ZIMMathVector nc{};
  ZIMMathVector u{};
  ZIMMathVector w{};
  int orientation = 0;
  ZIMEdge* firstEdge = nullptr;
  ZIMMathVector tangent{};
  double tolerance = 0;
  bool isCrossing = false;

  bool EvalNormals(ZIMFace* iCandidateFace);
  bool TakeFrame();
  std::optional<bool> TakeFirstEdge();
  bool IsOpenRoundVertex();

  /// The face's side in the relimiting domain: the domain's own, else the macro tool's. None when an extrapolation
  /// ribbon knows neither, as every other ribbon must.
  std::optional<short> SideOf(ZIMFace* iFace) const;
};

std::optional<short> PassageRoundVertex::SideOf(ZIMFace* iFace) const {
  short side = 0;
  if (!domain || !domain->Owns(iFace, &side)) side = 0;
  if (side == 0) side = macroTool.GetSideInOwningDomain(relimiting, iFace);
  if (side != kSideUnknown) return side;
  if (isExtrapolation) return std::nullopt;
  ThrowInternalError(kCodeImpossibleState);
}

/// The normals of the candidate and of the skin at the vertex.
bool PassageRoundVertex::EvalNormals(ZIMFace* iCandidateFace) {
  if (!EvalOnCell(config, vertex, vertex, iCandidateFace, kCellDirection, nullptr, &candidateNormal)) return false;
  const ZIMTopRibSupport* skinSupport = section.GetSupp(skin);
  auto* skinFace = ZIMCast<ZIMFace>(skinSupport->GetSuppCell());
  if (!skinFace) return false;
  const ZIMSupContact skinContact = section.GetSupContact(dir, skin);
  ZIMCell* skinThrough = skinContact.GetTrackCell() ? skinContact.GetTrackCell() : section.GetTrack(skin);
  return EvalOnCell(config, skinContact.GetEndVertex(), skinThrough, skinFace, kCellDirection, nullptr, &skinNormal);
}

/// The two normals, of the candidate towards the matter that it would add and of the skin on the ribbon's side, and the
/// frame they make; false when they are parallel, or when an extrapolation ribbon does not know the candidate's side.
bool PassageRoundVertex::TakeFrame() {
  relimiting = 3 - skin;
  domain = macroTool.GetSupportDomain(relimiting, nullptr, 0);
  body = macroTool.GetSupportBody(relimiting, 0);
  initialFace = candidate.GetInitialFace();
  nc = -candidate.GetOrientation() * candidateNormal;
  const ZIMMathVector ns = section.GetSupp(skin)->GetOrientation() * skinNormal;
  orientation = section.GetSupp(relimiting)->GetOrientation();
  const std::optional<short> initialSide = SideOf(initialFace);
  if (!initialSide) return false;
  orientation *= *initialSide;

  const double angle = ns.GetAngleTo(nc);
  const double angularResolution = factory->GetResolution(ZIMResolutionKind::kAngle);
  if (angle < angularResolution || std::numbers::pi - angle < angularResolution) return false;
  u = Cross(ns, nc);
  w = Cross(nc, u);
  if (relimiting != kFirstSupport) u = -u;
  if (dir == kBackward) u = -u;
  return w.SquareNorm() != 0;
}

/// The first edge of the candidate face at the vertex, and its tangent leaving the vertex; the answer when there is
/// none.
std::optional<bool> PassageRoundVertex::TakeFirstEdge() {
  ZIMLoop* loop = GetLoop(body, vertex, initialFace);
  ZIM_RETURN_IF_NULL(loop, false);
  const int sign =
      (relimiting == kFirstSupport ? 1 : -1) * loop->GetSense() * sideToKeep * candidate.GetOrientation() * dir;
  ZIMListPtrZIMEdge firstEdges;
  GetBnddEdgesOnFaceAndLoop(vertex, initialFace, loop, static_cast<short>(sign), firstEdges);
  ZIM_RETURN_IF_NULL(!firstEdges.IsEmpty(), false);
  firstEdge = firstEdges.First();
  if (!EvalOnEdge(firstEdge, vertex, kCellDirection, nullptr, &tangent)) return true;
  if (firstEdge->GetStartVertex() != vertex) tangent = -tangent;

  tolerance = std::sqrt(ZIMGetTolerance(factory).GetScalarEpsilon());
  isCrossing = Dot(tangent, -w) < -tolerance && u.GetAngleTo(tangent) > tolerance;
  return std::nullopt;
}

/// Round the vertex on the relimiting side, no face closes off the way before the candidate.
bool PassageRoundVertex::IsOpenRoundVertex() {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  ZIMTopRibTool* tool = section.GetTool();
  ZIM_RETURN_IF_NULL(
      tool->GetAdjacentCells(body, vertex, true, firstEdge, initialFace, false, relimiting, edges, faces, nullptr),
      false);
  for (int position = 1; position <= faces.Size(); ++position) {
    ZIMFace* face = faces[position];
    ZIMEdge* previous = position <= edges.Size() ? edges[position] : nullptr;
    ZIMEdge* current = position + 1 <= edges.Size() ? edges[position + 1] : edges.IsEmpty() ? nullptr : edges.First();
    if (!face || !current || face == initialFace || (current == firstEdge && !isCrossing)) continue;

    ZIMSurParam param;
    ZIMMathVector normal;
    if (!TopologicalBasic::GetGeometryOn(config, face, current, vertex, param) ||
        !EvalOnFace(face, param, kCellDirection, nullptr, &normal))
      continue;
    const std::optional<short> side = SideOf(face);
    if (!side) return true;
    normal = normal * (*side * orientation);
    ZIMMathVector cut = Cross(normal, nc);
    if (Dot(cut, -w) < 0) cut = -cut;
    if (cut.SquareNorm() <= tolerance) continue;
    if (!isCrossing && Dot(Cross(cut, tangent), nc) * Dot(Cross(cut, u), nc) >= -tolerance) continue;

    CandidateContactData record;
    BuildCandidateContactData(record, face, vertex, previous, current);
    short firstSide = 0, secondSide = 0;
    EvalCandidateContactSides(record, cut, firstSide, secondSide);
    if (firstSide == 1) return false;
  }
  return true;
}

}  // namespace

bool ZIMRlmRib::IsCandidateConnected(ZIMTopRibNuplet* iNuplet, ZIMSupContact* iContact, int iDir,
                                     ZIMTopRibSupport* iCandidate) const {
  ZIM_RETURN_IF_NULL(iNuplet && iContact && iCandidate && iContact->GetLinkCell(), false);
  if ((iNuplet->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) & kSolOut) || iCandidate->GetSolType() != kSolOut)
    return true;
  auto* vertex = ZIMCast<ZIMVertex>(iContact->GetLinkCell());
  auto* section = ToRlmNuplet(iNuplet);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  if (!vertex || !section || !macroTool) return true;
  const int skin = section->GetSkinIndex();
  const int sideToKeep = macroTool->GetSideToKeep(kFirstSupport);
  auto* candidateFace = ZIMCast<ZIMFace>(iCandidate->GetSuppCell());
  if (skin == 0 || (sideToKeep != 1 && sideToKeep != -1) || !candidateFace) return true;

  PassageRoundVertex passage{GetSoftwareConfiguration(),
                             GetFactory(),
                             *macroTool,
                             *iNuplet,
                             *iCandidate,
                             vertex,
                             iDir,
                             skin,
                             sideToKeep,
                             _IsExtrRib};
  if (!passage.EvalNormals(candidateFace) || !passage.TakeFrame()) return true;
  if (const std::optional<bool> answer = passage.TakeFirstEdge()) return *answer;
  return passage.IsOpenRoundVertex();
}