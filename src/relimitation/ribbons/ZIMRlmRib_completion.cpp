// Completing an end of a relimitation ribbon where its relimiting faces run out: on the skin side by the switch ribbon
// met there, on the relimiting side by an out-section on the next relimiting support, or by the extrapolation edge
// ribbons of the last out-section, with which the last section is split.

#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;

constexpr ZIMTopRibPropagation kNormal = ZIMTopRibPropagation::kNormal;

/// What the continuity test of a section chosen below the newer level looks for: both joints of the end.
constexpr int kJoinAtEitherSide = 3;

/// A nested completion is announced to the ribbon operator, and its end is told on every way out.
class CompletionScope {
 public:
  explicit CompletionScope(ZIMTopRibMacroTool& ioMacroTool) : _MacroTool(ioMacroTool) {
    _MacroTool.NotifyCompleteStarted();
  }
  CompletionScope(const CompletionScope&) = delete;
  CompletionScope& operator=(const CompletionScope&) = delete;
  ~CompletionScope() { _MacroTool.NotifyCompleteFinished(); }

 private:
  ZIMTopRibMacroTool& _MacroTool;
};

}  // namespace

// ---- Completing an end

namespace {

/// Every extrapolation edge ribbon that a completion hands out learns the skin shell of the relimitation.
void GiveSkinShell(ZIMRlmRib& iRibbon, ZIMRlmMacroTool& iMacroTool, ZIMRlmRib* ioEdgeRibbon) {
  if (!ioEdgeRibbon) return;
  ZIMRlmMacroTool* edgeMacroTool = ioEdgeRibbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(edgeMacroTool);
  ZIMShell* shell = iRibbon.GetIsExtrRib()
                        ? iMacroTool.GetSkinShell()
                        : ZIMCast<ZIMShell>(iMacroTool.GetSupportDomain(iMacroTool.GetSkinToRlm(), nullptr, 0));
  edgeMacroTool->SetSkinShell(shell);
}

}  // namespace

int ZIMRlmRib::Complete(int iDir, int iSupport, bool& ioStop, bool iFlag) {
  int lastIndex = 0;
  auto* last = ToRlmNuplet(GetLastNupletInList(iDir, &lastIndex));
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(last && macroTool, 0);
  const bool hadReason2 = !HasValidEnd(iDir, kInvalidReason2);

  int result = 0;
  {
    CompletionScope scope(*macroTool);
    macroTool->ThrowIfMaxCompletionDepthReached();
    const int skin = macroTool->GetSkinToRlm();
    const int relimiting = macroTool->GetRelimitingSupport();

    if (iSupport == skin) {
      result = CompleteBySwitchRibbon(iDir, iSupport, *last);
    } else if (last->GetRlmType() == ZIMRlmNuplet::kRlmIn) {
      // The in-section turns round a corner of its loop, from the vertex that the decision recorded.
      auto* vertex = ZIMCast<ZIMVertex>(last->GetExtrapolationContactCell(iDir, relimiting));
      if (!vertex) ThrowInternalError(kCodeImpossibleState);
      last->SetExtrapolationContactCell(iDir, relimiting, nullptr, false);
      result = ComputeAndComplete(iDir, lastIndex, vertex, iFlag);
    } else if (ZIMRlmOutNuplet* out = ToRlmOutNuplet(last)) {
      result = CompleteOutNuplet(iDir, iSupport, lastIndex, *out, ioStop);
    }
  }

  if (hadReason2 && result != 0) UnsetInvalidEnd(iDir, kInvalidReason2);
  return result;
}

int ZIMRlmRib::CompleteBySwitchRibbon(int iDir, int iSupport, ZIMRlmNuplet& ioLast) {
  ZIMListPtrZIMTopRib ribbons;
  ZIMRawCollint sides, nupletIndices, supportIndices;
  if (!ioLast.HasSwitchRibbon(iSupport, &ribbons, &sides, &nupletIndices, &supportIndices) || ribbons.IsEmpty())
    ThrowInternalError(kCodeImpossibleState);

  // The first switch ribbon that cuts this one ends it; the end records it and may pass onto its support.
  int result = 0;
  for (int position = 1; position <= ribbons.Size() && result == 0; ++position) {
    auto* ribbon = ToRlmRib(ribbons[position]);
    ZIM_RETURN_IF_NULL(ribbon, 0);
    const int switchSide = sides[position];
    const int nupletIndex = nupletIndices[position];
    const int supportIndex = supportIndices[position];
    bool isDone = false;
    if (!CutRibWithExtrapolationRib(iDir, iSupport, ribbon, switchSide, supportIndex, isDone, 0)) continue;

    const int endIndex = GetEndNupletIndex(iDir);
    ZIMRlmNuplet* end = GetRlmNuplet(endIndex);
    ZIM_RETURN_IF_NULL(end, 0);
    end->SetSwitchRibbon(iDir, ribbon, switchSide);
    std::unique_ptr<ZIMTopRibSupport> onSwitch = ribbon->GetNuplet(nupletIndex)->GetSupp(3 - supportIndex)->Clone();
    if (!end->GetSupCand(iDir, iSupport)->AddIfNew(std::move(onSwitch))) ThrowInternalError(kCodeImpossibleState);
    result = endIndex;
  }
  if (ZIMTopRibNuplet* end = GetLastNupletInList(iDir)) end->SetRelimState(iDir, iSupport, State::kComplete);
  return result;
}

int ZIMRlmRib::CompleteOutNuplet(int iDir, int iSupport, int iLastIndex, ZIMRlmOutNuplet& ioLast, bool& ioStop) {
  ZIMRlmMacroTool& macroTool = *GetRlmMacroTool();
  const int skin = macroTool.GetSkinToRlm();
  const int relimiting = macroTool.GetRelimitingSupport();
  const bool hasNoCandidate = HasNothingButCompletionToFollow(iDir, skin, ioLast);

  // The out-section completes itself; its extrapolation may lie on the other end, and then there is nothing to do.
  ZIMRlmRib* edgeRibbon = nullptr;
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  ioLast.Complete(iDir, iSupport, true, edgeRibbon, ribbonEnd, kind, ioStop);
  GiveSkinShell(*this, macroTool, edgeRibbon);
  if (ioStop) return 0;

  int result = SwitchInSectionBeforeRun(iDir, iLastIndex, relimiting, ioLast);
  int newLastIndex = 0;
  ZIMTopRibNuplet* newLast = GetLastNupletInList(iDir, &newLastIndex);
  ZIM_RETURN_IF_NULL(newLast, 0);
  if (ToRlmOutNuplet(newLast))
    if (ZIMCell* contactCell = newLast->GetExtrapolationContactCell(iDir, relimiting))
      UpdateNupletsOnSameSupport(newLastIndex, -iDir, iDir, nullptr, contactCell);

  if (result == 0) result = SplitWithEdgeRibbons(macroTool, iDir, relimiting, hasNoCandidate, edgeRibbon, ioLast);
  if (result == 0 && hasNoCandidate) ioLast.SetRelimState(iDir, iSupport, State::kComplete);
  return result;
}

bool ZIMRlmRib::HasNothingButCompletionToFollow(int iDir, int iSkin, ZIMRlmOutNuplet& iLast) {
  bool hasNoCandidate = !iLast.GetSupp(iSkin)->HasSuppCell();
  if (!hasNoCandidate) {
    ZIMTopRibNupletCand* candidates = GetSupportCandidates(iDir, kNormal, &iLast, false);
    hasNoCandidate = !candidates || !candidates->HasCandidate();
  }
  if (ZIMComplementairesFixed(GetSoftwareConfiguration()) && !hasNoCandidate)
    hasNoCandidate = CheckIfClosed(kNormal, false, false);
  return hasNoCandidate;
}

int ZIMRlmRib::SwitchInSectionBeforeRun(int iDir, int iLastIndex, int iRelimiting, ZIMRlmOutNuplet& ioLast) {
  std::unique_ptr<ZIMTopRibSupCand> forSwitch = ioLast.TakeSupportForSwitch(iDir);
  if (!forSwitch) return 0;
  int far = iLastIndex;
  SameSupport(-iDir, iLastIndex, iRelimiting, far, true);
  const int before = far - iDir;
  ZIMRlmInNuplet* in = before != 0 && IsInEffectivePart(before) ? ToRlmInNuplet(GetNuplet(before)) : nullptr;
  if (!in) return 0;
  in->SetExtrapolationCandidates(iDir, std::move(forSwitch));
  return ComputeAndComplete(iDir, before, ioLast.GetExtrapolationContactCell(iDir, iRelimiting), false);
}

int ZIMRlmRib::SplitWithEdgeRibbons(ZIMRlmMacroTool& ioMacroTool, int iDir, int iRelimiting, bool iHasNoCandidate,
                                    ZIMRlmRib* iEdgeRibbon, ZIMRlmOutNuplet& ioLast) {
  ZIMRlmRib* edgeRibbon = iEdgeRibbon;
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  while (true) {
    if (!edgeRibbon) {
      ioLast.GetNextExtrapolationEdgeRibbon(iDir, edgeRibbon, ribbonEnd, kind);
      if (!edgeRibbon) return 0;
      ioLast.RemoveExtrapolationEdgeRibbon(iDir, iRelimiting, false);
      ioLast.SetExtrapolationEdgeRibbon(iDir, iRelimiting, edgeRibbon, ribbonEnd, kind);
      GiveSkinShell(*this, ioMacroTool, edgeRibbon);
    }
    int index = 0;
    if (SplitLastNupletWithExtrapolationEdgeRibbon(iDir, index, nullptr, 0, false)) return index;
    if (!iHasNoCandidate && !ioMacroTool.QueryPropagateBeforeCompletion(this)) return 0;
    edgeRibbon = nullptr;
  }
}

// ---- Trying the extrapolation candidates of an in-section

namespace {

/// Empties the slots of the lists that hold the section.
void ForgetSection(ZIMArrayOfNupletsLists& ioLists, const ZIMTopRibNuplet& iSection) {
  for (int list = 1; list <= ioLists.GetNbLists(); ++list)
    for (ZIMTopRibNuplet*& section : ioLists.GetList(list))
      if (section == &iSection) section = nullptr;
}

/// Puts a copy of the section in each slot of the lists that holds it.
void StandInForSection(ZIMArrayOfNupletsLists& ioLists, ZIMTopRibNuplet& iSection) {
  for (int list = 1; list <= ioLists.GetNbLists(); ++list)
    for (ZIMTopRibNuplet*& section : ioLists.GetList(list))
      if (section == &iSection) section = iSection.Clone();
}

/// Computes into ioLists the sections that follow the temporary out-section in iDir. The temporary section stays the
/// caller's: where it is a solution itself, a copy stands for it; a platform error deletes the lists' sections but it.
void ComputeSectionsFrom(ZIMRlmOutNuplet& ioOut, int iDir, ZIMArrayOfNupletsLists& ioLists) {
  try {
    ioOut.ComputeNuplets(iDir, ioLists);
  } catch (const ZIMError&) {
    ForgetSection(ioLists, ioOut);
    ioLists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    throw;
  }
  StandInForSection(ioLists, ioOut);
}

/// The section at the position (from 1) of the list (from 1), or null when there is none there.
ZIMTopRibNuplet* SectionAt(ZIMArrayOfNupletsLists& iLists, int iList, int iPosition) {
  return iList <= iLists.GetNbLists() && iPosition <= iLists.GetNbNupletsInList(iList)
             ? iLists.GetNupletInList(iList, iPosition)
             : nullptr;
}

/// The chosen out-section takes over what the temporary one knows of the extrapolation behind it, at the end
/// opposite to iDir: the contact cell, and the extrapolation edge ribbon, which the temporary one gives up.
void HandOverExtrapolation(ZIMRlmOutNuplet& ioFrom, int iFromRelimiting, ZIMRlmOutNuplet& ioTo, int iDir) {
  const int relimiting = ioTo.GetRlmIndex();
  ioTo.SetExtrapolationContactCell(-iDir, relimiting, ioFrom.GetExtrapolationContactCell(-iDir, iFromRelimiting), true);
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  ZIMTopRib* edgeRibbon = ioFrom.StealExtrapolationEdgeRibbon(-iDir, iFromRelimiting, &ribbonEnd, &kind);
  ioTo.SetExtrapolationEdgeRibbon(-iDir, relimiting, edgeRibbon, ribbonEnd, kind);
}

/// A section that the macro tool's tool for them makes on the candidate as relimiting support and on the in-section's
/// skin support; null when there is no such tool. oTool is the tool.
std::unique_ptr<ZIMTopRibNuplet> MakeSectionOnCandidate(ZIMRlmMacroTool& ioMacroTool, ZIMRlmInNuplet& iIn,
                                                        ZIMTopRibSupport* iCandidate, int iRelimiting, int iSkin,
                                                        ZIMTopRibTool*& oTool) {
  ZIMListPtrZIMTopRibSupport supports;
  supports.Resize(2);
  supports[iRelimiting] = iCandidate;
  supports[iSkin] = iIn.GetSupp(iSkin);
  oTool = ioMacroTool.GetTool(supports);
  return std::unique_ptr<ZIMTopRibNuplet>(oTool ? oTool->CreateNuplet(supports) : nullptr);
}

/// The extrapolation of the out-section starts from the in-section's end in iDir: its relimiting contact, then its
/// skin contact, which leaves through its end vertex.
void StartFromEndOfIn(ZIMRlmInNuplet& iIn, int iDir, int iRelimiting, int iSkin, ZIMRlmOutNuplet& ioOut) {
  auto contacts = std::make_unique<ZIMSupContacts>();
  contacts->push_back(iIn.GetSupContact(iDir, iRelimiting));
  ZIMSupContact onSkin = iIn.GetSupContact(iDir, iSkin);
  if (onSkin.GetContactType() != kContactOnBorder) {
    onSkin.SetContactType(kContactOnBorder);
    onSkin.SetLinkCell(onSkin.GetEndVertex());
  }
  contacts->push_back(onSkin);
  ioOut.SetContactForExtrapolation(-iDir, std::move(contacts));
}

}  // namespace

/// What the insertion of one completion chooses among the sections computed from the temporary out-section.
struct ZIMRlmRib::CompletionChoice {
  int listIndex = 0;  ///< from 1; 0 for none
  int position = 0;
  int insertIndex = 0;
  ZIMJointRecord record;
};

int ZIMRlmRib::ComputeAndComplete(int iDir, int iIndex, ZIMCell* iVertex, bool iFlag) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  ZIMRlmInNuplet* in = HasIndex(iIndex) ? ToRlmInNuplet(GetNuplet(iIndex)) : nullptr;
  const int skin = in ? in->GetSkinIndex() : 0;
  if (!in || skin == 0) return 0;

  const ZIMExtrapolationCandidates* extrapolation = in->GetExtrapolationCandidates(iDir, false);
  int position = extrapolation ? extrapolation->supports->HasNewSupport() : 0;
  if (position == 0) return 0;
  macroTool->SetBestFaceForExtrRib(in->GetRlmFace(), kBestOnFace);
  const int relimiting = in->GetRlmIndex();

  while (position != 0) {
    ZIMTopRibSupCand* candidates = in->GetExtrapolationCandidates(iDir, false)
                                       ? in->GetExtrapolationCandidates(iDir, false)->supports.get()
                                       : nullptr;
    if (!candidates) return 0;

    // A temporary out-section on the candidate and the in-section's skin support.
    ZIMTopRibSupport* candidate = candidates->GetSupportCandidate(position, 0, nullptr, 0);
    ZIM_RETURN_IF_NULL(candidate, 0);
    ZIMTopRibTool* tool = nullptr;
    std::unique_ptr<ZIMTopRibNuplet> made = MakeSectionOnCandidate(*macroTool, *in, candidate, relimiting, skin, tool);
    ZIM_RETURN_IF_NULL(made, 0);
    ZIMRlmOutNuplet* out = ToRlmOutNuplet(made.get());
    if (!out) return 0;
    out->SetTool(tool);
    auto* rlmTool = ToRlmTool(tool);
    const int outRelimiting = rlmTool ? rlmTool->GetRelimitingSupport() : relimiting;
    if (macroTool->GetGiveExitForSmoothEdgeExtrapol()) StartFromEndOfIn(*in, iDir, relimiting, skin, *out);

    out->SetExtrapolationContactCell(-iDir, outRelimiting, iVertex, true);
    ZIMRlmRib* edgeRibbon = nullptr;
    int ribbonEnd = 0;
    short kind = kNoOrientation;
    bool isStopped = false;
    out->Complete(-iDir, outRelimiting, true, edgeRibbon, ribbonEnd, kind, isStopped);
    GiveSkinShell(*this, *macroTool, edgeRibbon);

    int inserted = 0;
    bool isAbandoned = false;
    if (edgeRibbon) inserted = InsertCompletion(iDir, *out, outRelimiting, iFlag, isAbandoned);
    made.reset();
    if (inserted != 0 || isAbandoned) return inserted;
    position = candidates->HasNewSupport();
  }
  return 0;
}

int ZIMRlmRib::InsertCompletion(int iDir, ZIMRlmOutNuplet& ioOut, int iOutRelimiting, bool iFlag, bool& oAbandoned) {
  ZIMRlmOutNuplet& out = ioOut;
  oAbandoned = false;
  ZIMTopRibNuplet* before = GetLastNupletInList(iDir);
  int index = 0;
  if (!SplitLastNupletWithExtrapolationEdgeRibbon(iDir, index, &out, -iDir, iFlag)) return 0;

  // The sections that follow the split end from the temporary out-section.
  out.GetTool()->SetPrevNuplet(GetNuplet(index));
  ZIMArrayOfNupletsLists lists;
  ComputeSectionsFrom(out, iDir, lists);

  const bool isEnhanced = HasLevel(ZIMQRXVersionLevel_Rib_RelimComplEnhancement, GetSoftwareConfiguration(),
                                   "ZIMRlmRib::ComputeAndComplete");
  CompletionChoice choice =
      isEnhanced ? ChooseBestInsertion(iDir, index, out, lists) : ChooseFirstContinuingSection(iDir, index, out, lists);
  int inserted = 0;
  if (choice.listIndex != 0) {
    ZIMTopRibNuplet* chosen = SectionAt(lists, choice.listIndex, choice.position);
    if (!chosen) {
      lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
      oAbandoned = true;
      ZIM_RETURN_IF_NULL(chosen, 0);
    }
    if (HasLevel(ZIMQRXVersionLevel_Rib_RelimComplEnhancement, GetSoftwareConfiguration(),
                 "ZIMRlmRib::ComputeAndComplete"))
      chosen->SetSolType(&out);
    if (ZIMRlmOutNuplet* chosenOut = ToRlmOutNuplet(chosen))
      HandOverExtrapolation(out, iOutRelimiting, *chosenOut, iDir);

    ZIMListPtrZIMTopRibNuplet& list = lists.GetList(choice.listIndex);
    int first = choice.position, lastPosition = list.Size();
    int at = choice.insertIndex;
    inserted = InsertAt(at, iDir, std::move(choice.record), list, first, lastPosition, false, nullptr);
    if (inserted != 0 && GetRlmMacroTool()->IsAlignMode()) AddFollowingNupletsForAlign(iDir, inserted);
  }
  // What was not inserted is deleted: the sections before the chosen one, and the other lists.
  lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);

  if (inserted == 0) {
    // The end goes back to where it was before the split.
    const int beforeIndex = before ? GetNupletIndex(before) : 0;
    if (beforeIndex != 0) {
      if (iDir == kForward)
        SetEndOfRib(beforeIndex, kForward);
      else
        SetStartOfRib(beforeIndex);
    }
  }
  return inserted;
}

ZIMRlmRib::CompletionChoice ZIMRlmRib::ChooseFirstContinuingSection(int iDir, int iIndex, ZIMRlmOutNuplet& ioOut,
                                                                    ZIMArrayOfNupletsLists& ioLists) {
  // Only the first list that has such a section can give it; the lists before it are cleaned as they are passed.
  CompletionChoice choice;
  for (int list = 1; list <= ioLists.GetNbLists(); ++list) {
    for (int position = 1; position <= ioLists.GetNbNupletsInList(list) && choice.listIndex == 0; ++position) {
      ZIMTopRibNuplet* section = ioLists.GetNupletInList(list, position);
      if (!section || !section->IsSolOk(ioOut)) continue;
      ZIMJointRecord record;
      const int insertIndex = AdvCheckContinuity(iIndex, iDir, kJoinAtEitherSide, section, record, nullptr,
                                                 ZIMTopRibPropagation::kNone, false);
      choice.record = std::move(record);
      if (insertIndex == 0) continue;
      choice.listIndex = list;
      choice.position = position;
      choice.insertIndex = insertIndex;
      section->SetSolType(&ioOut);
    }
    ioLists.CleanNuplets(choice.listIndex, false);
    if (choice.listIndex != 0) break;
  }
  return choice;
}

ZIMRlmRib::CompletionChoice ZIMRlmRib::ChooseBestInsertion(int iDir, int iIndex, ZIMRlmOutNuplet& ioOut,
                                                           ZIMArrayOfNupletsLists& ioLists) {
  CompletionChoice choice;
  ZIMRibInsertionChoices choices;
  if (!GetBestNupletListForInsertion(iDir, kNormal, iIndex, &ioOut, ioLists, choices))
    ThrowInternalError(kCodeNoSolutionChosen);
  if (choices.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  ZIMRibInsertionChoice& best = choices.Last();
  if (best.insertIndex > 0) {
    choice.listIndex = best.listIndex + 1;
    choice.position = best.sectionIndex;
    choice.insertIndex = best.insertIndex;
    choice.record = std::move(best.record);
  }
  return choice;
}
