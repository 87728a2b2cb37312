// The starts of the relimitation ribbons on the free loops, which no ribbon section leads to.

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "draft/ribbon/draft_ribbon_utilities.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/propagation/ZIMRibMultiInitManager.h"
#include "topology/bad_topology.h"

namespace {

// Starts relimitation ribs on loops that are free, then prepares those ribs for propagation.
// InitializeFreeRelimitation picks one of two orders, convex then concave or by each loop's own
// convexity, and both orders end in InitializeClosedRelim, which runs one creator per start and
// hands its ribs to a relimitation. A loop is marked as used once its creator has given a
// container, and the later passes read that mark to skip it. Only after all starts are the macro
// tools filled and the initial sections completed.
constexpr const char* kFreeLabel = "ZIMRelimInit::InitializeFreeRelimitation";

using LoopKind = ZIMRelimInit::LoopKind;

/// The loops of one kind, in order.
ZIMListPtrZIMRelimCandidateFaces LoopsOf(const ZIMRelimInit& iInit, LoopKind iKind) { return iInit.GetLoops(iKind); }

// Refuses a null loop, one without border edges and one already used. The last test is what keeps
// a loop started on the convex side from being started again on the concave side.
bool IsStartable(ZIMRelimCandidateFaces* iLoop) {
  return iLoop && iLoop->GetNumberOfBorderEdges() > 0 && !iLoop->HasBeenUsed();
}

}  // namespace

// Returns whether a start succeeded, but also false when a relimitation or one of its ribs is
// null, even though starts may already have been made by then.
bool ZIMRelimInit::InitializeFreeRelimitation(FreeSides iSides, FreeOrder iOrder, ZIMBlendRlm* iConvex,
                                              ZIMBlendRlm* iConcave, ZIMListPtrZIMRibMultiInitManager* ioManagers,
                                              bool iSecondary) {
  bool isStarted = false;
  // A single side goes this way whatever the order says, so kConvexOnly with kInThenOut still runs
  // convex then concave. The other order needs both sides.
  if (iOrder == FreeOrder::kConvexThenConcave || iSides != FreeSides::kBoth)
    isStarted = InitializeFreeRelimitationCvxThenCcv(iSides, iConvex, iConcave, ioManagers, iSecondary);
  else if (iOrder == FreeOrder::kInThenOut)
    isStarted = InitializeFreeRelimitationInThenOut(iConvex, iConcave, ioManagers, iSecondary);
  else
    ThrowBadTopology();

  // Every loop goes to both macro tools: contact loops first, then free ones.
  AddContactRelimCandidatesToMacroTool(kConvexSide);
  AddContactRelimCandidatesToMacroTool(kConcaveSide);
  AddFreeRelimCandidatesToMacroTool(kConvexSide);
  AddFreeRelimCandidatesToMacroTool(kConcaveSide);
  AddIsotoInfoForOutNupletToMacroTool(kConvexSide);
  AddIsotoInfoForOutNupletToMacroTool(kConcaveSide);

  // Comes after the macro tools are filled, because the ribs take their candidate faces from them,
  // once for each direction. The loop also establishes that both relimitations are non-null, which
  // the calls below rely on.
  for (ZIMBlendRlm* relimitation : {iConvex, iConcave}) {
    ZIM_RETURN_IF_NULL(relimitation, false);
    for (int index = 1; index <= relimitation->GetNumberOfRibs(); ++index) {
      auto* rib = ToRlmRib(relimitation->GetRib(index));
      ZIM_RETURN_IF_NULL(rib, false);
      rib->GetSetRelimCandFacesFromMacroTool(kBackward);
      rib->GetSetRelimCandFacesFromMacroTool(kForward);
      rib->SetRibIsInitFromRCF(1);
    }
  }

  // The configuration's version level decides only the order of two steps: completing the initial
  // sections before the ribs are marked in the macro tools, or after. Completion runs exactly once
  // either way.
  const bool propagatesFirst =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, _Config, kFreeLabel);
  if (!propagatesFirst) {
    iConvex->CompleteInitialNuplets(true);
    iConcave->CompleteInitialNuplets(true);
  }
  const std::pair<ZIMBlendRlm*, ZIMRlmMacroTool*> sides[] = {{iConvex, _ConvexMacroTool},
                                                             {iConcave, _ConcaveMacroTool}};
  // Marks each rib that its side's macro tool does not yet have marked. A side without a macro
  // tool is passed over here rather than ending the call.
  for (const auto& [relimitation, macroTool] : sides) {
    if (!macroTool) continue;
    for (int index = 1; index <= relimitation->GetNumberOfRibs(); ++index) {
      auto* rib = ToRlmRib(relimitation->GetRib(index));
      if (rib && !macroTool->QueryPropagateBeforeCompletion(rib)) macroTool->SetPropagateBeforeCompletion(rib);
    }
  }
  if (propagatesFirst) {
    iConvex->CompleteInitialNuplets(true);
    iConcave->CompleteInitialNuplets(true);
  }
  return isStarted;
}

// The convex side goes first and so has first claim on the loops: one that gets its ribs there is
// no longer startable when the concave side runs. With a draft ribbon, a side must also be allowed
// by FindDraftSidesThatMayStart.
bool ZIMRelimInit::InitializeFreeRelimitationCvxThenCcv(FreeSides iSides, ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave,
                                                        ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary) {
  bool mayStartConvex = true;
  bool mayStartConcave = true;
  if (_DraftRibbon && !FindDraftSidesThatMayStart(mayStartConvex, mayStartConcave)) return false;
  const bool startsConvex = iSides != FreeSides::kConcaveOnly && mayStartConvex;
  const bool startsConcave = iSides != FreeSides::kConvexOnly && mayStartConcave;

  bool isStarted = false;
  bool hasPartingStart = false;
  // A secondary run never starts on the parting. When a parting start was tried, both sides below
  // leave out their outer loops and go straight to the inner ones.
  if (_Parting && !iSecondary && _Parting->IsPartingUntil())
    hasPartingStart = StartUntilParting(iConvex, iConcave, startsConvex, startsConcave, ioManagers, isStarted);
  if (startsConvex)
    isStarted |=
        StartOnFreeLoops(kConvexSide, iConvex, _ConvexRuleLine, _ConvexType, hasPartingStart, ioManagers, iSecondary);
  if (startsConcave)
    isStarted |= StartOnFreeLoops(kConcaveSide, iConcave, _ConcaveRuleLine, _ConcaveType, hasPartingStart, ioManagers,
                                  iSecondary);
  return isStarted;
}

// A side may start when the draft ribbon has an initial list for it, or when the ribbon lies
// completely outside. With 2 convex lists, 0 concave ones and a ribbon not completely outside,
// convex may start and concave may not. The caller must have checked _DraftRibbon.
bool ZIMRelimInit::FindDraftSidesThatMayStart(bool& oConvex, bool& oConcave) {
  const ZIMListPtrZIMTopRibNuplet* convexList =
      _NbInitialConvexLists != 0 ? _DraftRibbon->GetInitialConvexRelimNuplet(0) : nullptr;
  const ZIMListPtrZIMTopRibNuplet* concaveList =
      _NbInitialConcaveLists != 0 ? _DraftRibbon->GetInitialConcavRelimNuplet(0) : nullptr;
  // A count of zero makes a null list normal; a null list with a nonzero count is an error and
  // ends the search with both outputs untouched.
  ZIM_RETURN_IF_NULL((_NbInitialConvexLists == 0 || convexList) && (_NbInitialConcaveLists == 0 || concaveList), false);
  const bool isOutside = _DraftRibbon->IsRibbonCompletelyOutside();
  oConvex = convexList || isOutside;
  oConcave = concaveList || isOutside;
  return true;
}

// The return value tells that a start on the parting was tried, not that it succeeded; success
// goes into ioStarted. A try that yields no ribs therefore still suppresses the outer loops. Needs
// a non-null _Parting.
bool ZIMRelimInit::StartUntilParting(ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave, bool iStartsConvex,
                                     bool iStartsConcave, ZIMListPtrZIMRibMultiInitManager* ioManagers,
                                     bool& ioStarted) {
  // A forced parting is not tested against the initial shell at all; otherwise any nonzero result
  // of the intersection blocks the start on both sides.
  const bool isBlocked = !_Parting->IsPartingUntilForced() && _Parting->IntersectWithInitialShell(false) != 0;
  if (isBlocked) return false;
  bool hasPartingStart = false;
  if (iStartsConvex) {
    ioStarted |= InitializeClosedRelim(kConvexSide, iConvex, nullptr, ioManagers, nullptr, _Parting, false, false);
    hasPartingStart = true;
  }
  if (iStartsConcave) {
    ioStarted |= InitializeClosedRelim(kConcaveSide, iConcave, nullptr, ioManagers, nullptr, _Parting, false, false);
    hasPartingStart = true;
  }
  return hasPartingStart;
}

// Outer loops are tried only without a parting start, inner loops in every case. The rule line
// goes to the outer starts alone.
bool ZIMRelimInit::StartOnFreeLoops(short iSide, ZIMBlendRlm* ioRelimitation, ZIMRuleLineForRelimInit* iRuleLine,
                                    RelimInitType iType, bool iHasPartingStart,
                                    ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary) {
  bool isStarted = false;
  if (!iHasPartingStart) {
    const ZIMListPtrZIMRelimCandidateFaces outer = LoopsOf(*this, LoopKind::kFreeOuter);
    for (ZIMRelimCandidateFaces* loop : outer)
      if (IsStartable(loop))
        isStarted |=
            InitializeClosedRelim(iSide, ioRelimitation, loop, ioManagers, iRuleLine, nullptr, false, iSecondary);
    // The start without a loop depends on there being no outer loops at all. If there is one outer
    // loop but it is already used, the list is not empty and no such start is made.
    if (outer.IsEmpty() && !iSecondary &&
        (iType == RelimInitType::kClosedChain || iType == RelimInitType::kFreeOuterLoops))
      isStarted |= InitializeClosedRelim(iSide, ioRelimitation, nullptr, ioManagers, iRuleLine, nullptr, false, false);
  }
  for (ZIMRelimCandidateFaces* loop : LoopsOf(*this, LoopKind::kFreeInner))
    if (IsStartable(loop))
      isStarted |= InitializeClosedRelim(iSide, ioRelimitation, loop, ioManagers, nullptr, nullptr, false, iSecondary);
  return isStarted;
}

// Serves only runs with neither draft ribbon nor parting, and returns false otherwise.
bool ZIMRelimInit::InitializeFreeRelimitationInThenOut(ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave,
                                                       ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary) {
  ZIM_RETURN_IF_NULL(!_DraftRibbon && !_Parting, false);

  // The convexity of each free loop, outer loops first: +1, -1, or mixed.
  struct ConvexLoop {
    ZIMRelimCandidateFaces* loop;
    bool isOuter;
    short convexity;
  };
  std::vector<ConvexLoop> loops;
  bool isMixed = false;
  for (LoopKind kind : {LoopKind::kFreeOuter, LoopKind::kFreeInner}) {
    for (ZIMRelimCandidateFaces* loop : LoopsOf(*this, kind)) {
      // One null loop or one without border edges gives up the whole run before anything is
      // started, whereas StartOnFreeLoops merely skips such a loop.
      ZIM_RETURN_IF_NULL(loop && loop->GetNumberOfBorderEdges() > 0, false);
      const short convexity = loop->GetGlobalSharpness().convexity;
      if (convexity != kConvexEdge && convexity != kConcaveEdge) isMixed = true;
      loops.push_back({loop, kind == LoopKind::kFreeOuter, convexity});
    }
  }
  // One loop of mixed convexity, once every loop is known to have edges, sends the whole run convex then concave.
  if (isMixed) return InitializeFreeRelimitationCvxThenCcv(FreeSides::kBoth, iConvex, iConcave, ioManagers, iSecondary);

  // First each loop on the side of its convexity, then on the other side; the relimitation follows the convexity.
  bool isStarted = false;
  // Gives four passes: own side outer, own side inner, other side outer, other side inner. A
  // convex outer loop is first tried on side +1; if that gives no container it stays unused and is
  // tried on side -1, still into iConvex. If the first try succeeds, the used mark skips it later.
  for (bool isOtherSide : {false, true}) {
    for (bool isOuterPass : {true, false}) {
      for (const ConvexLoop& entry : loops) {
        if (entry.isOuter != isOuterPass || entry.loop->HasBeenUsed()) continue;
        ZIMBlendRlm* relimitation = entry.convexity == kConvexEdge ? iConvex : iConcave;
        const short side = static_cast<short>(isOtherSide ? -entry.convexity : entry.convexity);
        isStarted |=
            InitializeClosedRelim(side, relimitation, entry.loop, ioManagers, nullptr, nullptr, false, iSecondary);
      }
    }
  }
  return isStarted;
}

// Returns true as soon as the creator gives a container, even an empty one, and false when it
// gives none. In that case the loop stays unmarked and can be tried again.
bool ZIMRelimInit::InitializeClosedRelim(short iSide, ZIMBlendRlm* ioRelimitation, ZIMRelimCandidateFaces* iLoop,
                                         ZIMListPtrZIMRibMultiInitManager* ioManagers,
                                         ZIMRuleLineForRelimInit* iRuleLine, ZIMParting* iParting, bool iConnect,
                                         bool iSecondary) {
  if (iSide != kConvexSide && iSide != kConcaveSide) ThrowBadTopology();
  bool isStarted = true;
  ZIMCreatRlmRibOnClosedRibbon creator(_Body, _RelimitedBody, _RelimitingShell, _SkinShell, _ShellOrientation,
                                       ZIMListPtrZIMFace(_InitialFaces), iSide, iConnect);
  // Covers the set-up as well as the run, so that a ZIMError from any step cleans the creator
  // before it passes on unchanged to the caller.
  try {
    SetUpClosedRelimCreator(creator, iSide, ioRelimitation, iLoop, iRuleLine, iParting, iSecondary);
    creator.Run();

    bool isSingleBest = true;
    bool isSeveralBest = false;
    ZIMListPtrZIMRlmRib* container = creator.GetInitialRibsContainer(isSingleBest, isSeveralBest);
    if (!container)
      isStarted = false;
    else
      TakeClosedRelimRibs(creator, container, iSide, ioRelimitation, iLoop, ioManagers, iConnect, isSingleBest,
                          isSeveralBest);
  } catch (const ZIMError&) {
    creator.Clean();
    throw;
  }
  return isStarted;
}

// Must be called before the creator runs. The macro tool and the initialisation type are those of
// iSide, while the relimitation may belong to the other side, as in the second half of the
// in-then-out order.
void ZIMRelimInit::SetUpClosedRelimCreator(ZIMCreatRlmRibOnClosedRibbon& ioCreator, short iSide,
                                           ZIMBlendRlm* ioRelimitation, ZIMRelimCandidateFaces* iLoop,
                                           ZIMRuleLineForRelimInit* iRuleLine, ZIMParting* iParting, bool iSecondary) {
  ioCreator.SetDraftRibbon(_DraftRibbon);
  ioCreator.SetRlmMacroTool(GetMacroTool(iSide));
  ioCreator.SetRelimInitType(GetRelimInitType(iSide));
  if (iRuleLine) ioCreator.SetRuleLine(iRuleLine);
  if (iLoop) {
    ioCreator.AddRelimCandidates(iLoop);
    if (_DraftRibbon && !_DraftRibbon->GetJunctionVertexOnDraft().IsEmpty())
      iLoop->ActivateDraftFacesIndexes(ioRelimitation);
  }
  // The only parting accepted as a start is this object's own. Without one, the creator still
  // receives _Parting, possibly null, with the flag false.
  if (iParting) {
    if (iParting != _Parting) ThrowBadTopology();
    ioCreator.SetParting(_Parting, true);
  } else {
    ioCreator.SetParting(_Parting, false);
  }
  if (iSecondary) ioCreator.SetSecondaryRelimMode();
  if (!_ReplacedFaces.IsEmpty()) ioCreator.SetReplacingFacesBijection(_ReplacedFaces, _ReplacingFaces);
}

// Sets the side's done flag and the loop's used mark first, so they hold even when no rib is
// appended because the container is empty or the relimitation is null.
void ZIMRelimInit::TakeClosedRelimRibs(ZIMCreatRlmRibOnClosedRibbon& ioCreator, ZIMListPtrZIMRlmRib* iContainer,
                                       short iSide, ZIMBlendRlm* ioRelimitation, ZIMRelimCandidateFaces* iLoop,
                                       ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iConnect, bool iIsSingleBest,
                                       bool iIsSeveralBest) {
  (iSide == kConvexSide ? _IsConvexClosedStartDone : _IsConcaveClosedStartDone) = true;
  if (iLoop) iLoop->SetHasBeenUsed(true);
  // In this mode UseInitsBlendRlmContainer takes over the whole container, and no multi-init
  // manager is added to the list.
  if (ioCreator.UseInitsContainer()) {
    UseInitsBlendRlmContainer(iContainer, iSide, ioRelimitation, _DraftRibbon, _ConvexRibs, _ConcaveRibs, iIsSingleBest,
                              iIsSeveralBest);
    return;
  }
  if (!ioRelimitation || iContainer->IsEmpty()) return;
  // Only the first rib of the container is taken. The draft ribbon is updated with it before it
  // joins the relimitation.
  ZIMRlmRib* rib = iContainer->First();
  if (_DraftRibbon) _DraftRibbon->UpdateRibToRelimit(rib);
  ioRelimitation->Append(rib);
  // The rib is connected to itself, both ends of the connexion being the same rib.
  if (iConnect) ioRelimitation->SetConnexion(rib, rib);
  ZIMListPtrZIMTopRib* ribs = iSide == kConvexSide ? _ConvexRibs : _ConcaveRibs;
  if (ribs) ribs->Append(rib);
  if (ioManagers) AddMultiInitToList(ioCreator, ioManagers);
}

// Collects the creator's section lists, with their starts, ends and current index, into one
// manager for its sole rib.
void ZIMRelimInit::AddMultiInitToList(ZIMCreatRlmRib& ioCreator, ZIMListPtrZIMRibMultiInitManager* ioManagers) {
  ZIMRlmRib* rib = ioCreator.GetFirstAndSoleRlmRib();
  ZIMArrayOfNupletsLists lists;
  int current = 0;
  ZIMRawCollint starts;
  ZIMRawCollint ends;
  ioCreator.GetInitialRlmNupletsLists(lists, current, starts, ends);
  auto manager = std::make_unique<ZIMRibMultiInitManager>(rib, _ConvexRibs, current, starts, ends, lists);
  // The list takes the raw pointer, so the manager outlives this call; with a null list the
  // unique_ptr destroys it on return.
  if (ioManagers) ioManagers->Append(manager.release());
}
