// The run of the fillet operator: face-face initialisations, edge packets and their blend operators.

#include <algorithm>
#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/operator_errors.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMListOfKeepEdges.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopJournalTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/cleaning.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

// Runs the fillets on the working body in a fixed order: Sort splits the initialisations,
// face-face ones run one by one, then edge ones run in packets. Each step builds a blend operator
// kept in an owning list, brings its initialisations up to date, runs it and follows the faces it
// created through the journal. The steps share the working body, the journal, the relation table
// that Sort fills and the set of generated faces. With the corrections level on, a packet that
// fails is rolled back and the loop goes on. Results are read from the operators before the
// clean-up, and the body is completed last.
constexpr const char* kRunLabel = "ZIMMultiRibbonFillet::Run()";
// Shared by both halves of UpdateOperateur, so that their level queries carry one name.
constexpr const char* kUpdateLabel = "ZIMMultiRibbonFillet::UpdateOperateur";

/// The watched objects, the private edge journal and the cell table of one blend operator run, released together.
struct RunScratch {
  // Stays null unless EdgeReportFor fills it, for a run that reports its edges outside the current
  // edge report.
  std::unique_ptr<ZIMQRXJournalList> privateJournal;
  std::unique_ptr<ZIMCellHashTable> cells;
};

}  // namespace

// ---- Run ------------------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::Run(ZIMTopOpPrevisualization iPrevisu) {
  // Both lists only borrow: the initialisations belong to _Inits, and the packet loops empty the
  // lists as they go.
  ZIMListPtrZIMRibInit edgeInits;
  ZIMListPtrZIMRibInit faceFaceInits;
  try {
    // Set before the edge packets, which read it to choose the parting element and to leave out
    // edge journaling.
    if (iPrevisu == ZIMTopOpPrevisualization::kPreview) _SkinMode = true;
    Sort(edgeInits, faceFaceInits);
    for (ZIMRibInit* init : edgeInits) {
      ZIMEdgeRibbon* ribbon = init ? init->GetRibbon() : nullptr;
      ZIM_RETURN_IF_NULL(ribbon);
      // The law of a variable ribbon is needed before any operator runs.
      if (ribbon->IsVariable())
        if (ZIMEdgeFilletRibbon* filletRibbon = ribbon->CastToEdgeFilletRibbon()) filletRibbon->ComputeLaw(nullptr);
    }
    // Packet forming and the handling of a failed packet read this flag further down: a single
    // initialisation has nothing to be chained with.
    if (_Inits.Size() < 2) _TrueMultiRibbon = false;
    PerformAllFaceFaceOperations(faceFaceInits, iPrevisu);
    PerformAllEdgeOperations(edgeInits, iPrevisu);
    // A preview has set _SkinMode itself, so the mode is tested too: the collision check belongs
    // to a final run in skin mode.
    if (_SkinMode && iPrevisu == ZIMTopOpPrevisualization::kOff) CheckIfCollision();
  } catch (...) {
    // Catches more than ZIMError, so that marks and operators are released whatever ends the run;
    // the same exception then goes on to the caller.
    AbandonRun(edgeInits, faceFaceInits);
    throw;
  }
  // The loop counts live in the blend operators, which the clean-up deletes: they are read first.
  for (const BlendOperators* operators : {&_FaceFaceOperators, &_EdgeOperators})
    for (const auto& blendOperator : *operators) {
      if (!blendOperator) continue;
      int count = 0;
      blendOperator->GetNbRelimitationLoops(count);
      // Keeps the largest count over both operator lists and the value already stored: a stored 3
      // with operators giving 2 and 5 ends as 5.
      _NbRelimitationLoops = std::max(_NbRelimitationLoops, count);
    }
  CleanUp(false, true);
  CompleteResultBody(iPrevisu);
  // Sort removes its marks on its normal ways out. A repeat does nothing, because the call empties
  // the list of marked edges that it walks.
  CleanUpAttributes();
  if (_Continuity != 0)
    for (const short side : {short(1), short(-1)}) {
      // Side 1 is stored in slot 0 and side -1 in slot 1.
      const int slot = side == 1 ? 0 : 1;
      UpdateListOfSkinFaces(_StoredSkinFaces[slot], _StoredSkinFaceInfos[slot], _WorkingBody, _Journal);
    }
}

// Undoes a run that an error ended. The marks go first, because an error inside Sort can leave
// them on the seed edges; the operators go next, and the bodies are cleaned after that. Without a
// working body only the marks, operators and lists are dealt with.
void ZIMMultiRibbonFillet::AbandonRun(ZIMListPtrZIMRibInit& ioEdgeInits, ZIMListPtrZIMRibInit& ioFaceFaceInits) {
  CleanUpAttributes();
  CleanUp(false, false);
  if (_WorkingBody)
    for (ZIMBody* input : _InputBodies) {
      if (!input) continue;
      // The try stands inside the loop, so that an error on one input body does not keep the
      // following ones from the cleaner.
      try {
        ZIMSubdBooleanCleaner(ZIMListPtrZIMBody{input, _WorkingBody});
      } catch (const ZIMError&) {
        // The cleaner is a courtesy to the caller: the error that ends the run is the one that matters.
      }
    }
  ioEdgeInits.RemoveAll();
  ioFaceFaceInits.RemoveAll();
  if (_WorkingBody) ZIMTopologicalOperator::CleanNewerUnused(_WorkingBody);
}

void ZIMMultiRibbonFillet::CompleteResultBody(ZIMTopOpPrevisualization iPrevisu) {
  if (!_WorkingBody) return;
  ZIMTopologicalOperator::CleanNewerUnused(_WorkingBody);
  const ZIMTopData data(_Config);
  if (iPrevisu != ZIMTopOpPrevisualization::kOff) _SkinSideBodies.Append(_InputBodies);
  // Done after the append, since an input body may already be listed as a skin side body and would
  // otherwise reach the cleaner twice.
  _SkinSideBodies.RemoveDuplicates();
  // The debug cleaner of the skin side bodies has no checker to report to when none is active.
  if (!_SkinSideBodies.IsEmpty() && ZIMQRXCleanerIsActive(1)) ZIMSubdBooleanCleaner(_SkinSideBodies);
  // The operators ran with kLeaveIncomplete, so the body is completed here, once, and only when
  // freezing is on.
  if (_FreezeMode == ZIMBodyFreezeMode::kFreezeOn) _WorkingBody->Completed(true, kRunLabel, data);
}

// ---- Face-face initialisations --------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::PerformAllFaceFaceOperations(ZIMListPtrZIMRibInit& ioFaceFaceInits,
                                                        ZIMTopOpPrevisualization iPrevisu) {
  while (!ioFaceFaceInits.IsEmpty()) {
    ZIMBlendTopOp* blendOperator = MakeBlendOperator(_FaceFaceOperators, true, iPrevisu);
    blendOperator->Append(ioFaceFaceInits.First());
    // Taken out before the run, so that RunFaceFaceFillets sees only the initialisations still to
    // come. With three in the list, the runs have two, one and then none to keep up to date.
    ioFaceFaceInits.RemovePosition(1);
    RunFaceFaceFillets(blendOperator, ioFaceFaceInits);
    if (blendOperator->IsUntwistFillFunctionUsed()) _UntwistFillFunctionUsed = true;
    if (_Continuity != 0) CollectStoredSkinFaces(blendOperator);
  }
}

// Runs one face-face operator and carries its changes over to the initialisations that wait. Their
// keep edges are watched during the run, the resulting edge report updates them on the new body,
// and a second pass updates them from the main journal.
void ZIMMultiRibbonFillet::RunFaceFaceFillets(ZIMBlendTopOp* iOperator, ZIMListPtrZIMRibInit& ioRemaining) {
  ZIM_RETURN_IF_NULL(iOperator && _WorkingBody);
  ClearObjectsToWatch();
  for (ZIMRibInit* init : ioRemaining) {
    if (!init) continue;
    ZIMListPtrZIMEdge keepEdges;
    init->GetKeepEdges()->Read(keepEdges);
    for (ZIMEdge* edge : keepEdges) AppendObjectToWatch(edge);
  }
  const bool corrections = HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections, _Config,
                                    "ZIMMultiRibbonFillet::RunFaceFaceFillets");
  const bool watching = _ObjectsToWatch && !_ObjectsToWatch->IsEmpty();
  RunScratch scratch;
  if (watching) iOperator->SetEdgeReporting(EdgeReportFor(corrections, scratch.privateJournal));
  try {
    iOperator->Run(ZIMBlendTopOp::kLeaveIncomplete);
    if (watching) {
      // Built after the run, because the table has to describe the edges of the body as the
      // operator left it. One table serves all the waiting initialisations.
      scratch.cells = _WorkingBody->GetCellHashTable(kEdgeDimension);
      ZIMQRXJournalList* report = corrections ? _CurrentEdgeReport.get() : scratch.privateJournal.get();
      for (ZIMRibInit* init : ioRemaining)
        if (init) init->Update(_WorkingBody, nullptr, report, scratch.cells.get(), nullptr);
    }
  } catch (...) {
    // The watch list is a member and would outlive the error; the scratch objects go by themselves
    // when the stack unwinds.
    ClearObjectsToWatch();
    throw;
  }
  ClearObjectsToWatch();
  // Releases the private journal and the cell table before the second pass, which uses neither.
  scratch = RunScratch{};
  for (ZIMRibInit* init : ioRemaining)
    if (init) init->Update(_WorkingBody, nullptr, _Journal, nullptr, nullptr);
}

// ---- Edge packets ---------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::PerformAllEdgeOperations(ZIMListPtrZIMRibInit& ioEdgeInits,
                                                    ZIMTopOpPrevisualization iPrevisu) {
  constexpr const char* kLabel = "ZIMMultiRibbonFillet::PerformAllEdgeOperations";
  const bool corrections =
      HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections, _Config, kLabel);
  const bool trueMultiJournal = HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config, kLabel);
  const int initialCount = ioEdgeInits.Size();
  // Fixed from the count at the start: with three initialisations in packets of two and one, the
  // last packet still counts as one of several.
  const bool multi = initialCount > 1;
  bool firstPacket = true;
  bool checkAtEnd = true;
  // A packet whose failure was dropped leaves edges unfilleted: the final check must then see them.
  bool failureDropped = false;

  // Each pass ends the loop, throws or takes at least one initialisation out of the list, also
  // when the packet then fails, so the loop terminates.
  while (!ioEdgeInits.IsEmpty()) {
    if (corrections) SaveWorkingContext(multi, firstPacket);
    bool success = false;
    ZIMBlendTopOp* blendOperator = nullptr;
    try {
      // The parting element goes to the first packet, or to every packet in skin mode; the others
      // receive the limiting bodies instead.
      blendOperator = MakeBlendOperator(_EdgeOperators, firstPacket || _SkinMode, iPrevisu);
      const PacketRun run =
          RunNextPacket(blendOperator, ioEdgeInits, iPrevisu, multi, firstPacket, trueMultiJournal, checkAtEnd);
      if (run == PacketRun::kMissing) return;
      success = run == PacketRun::kDone;
      // Only a packet that ran and whose error was dropped leaves edges for the final check; one whose edges earlier
      // packets filleted is not run at all.
      if (run == PacketRun::kFailed) failureDropped = true;
    } catch (const ZIMError&) {
      // The operator is still null here when MakeBlendOperator itself threw.
      if (corrections) RestoreWorkingContext(blendOperator, multi, firstPacket);
      throw;
    }

    if (!success) {
      if (corrections) {
        RestoreWorkingContext(blendOperator, multi, firstPacket);
        // Leaves firstPacket as it was. When the first packet fails, the next still counts as
        // first: it gets the parting element and is not updated from an edge report.
        continue;
      }
    } else if (corrections) {
      UpdateWorkingContext(blendOperator);
    }
    ZIM_RETURN_IF_NULL(blendOperator);
    if (blendOperator->IsUntwistFillFunctionUsed()) _UntwistFillFunctionUsed = true;
    if (_Continuity != 0) CollectStoredSkinFaces(blendOperator);
    // With the corrections, RunEdgeFillet sets this flag itself, right after an operator has
    // really run.
    if (!corrections) _PacketAlreadyRun = true;
    firstPacket = false;
  }

  // Vertex blending can switch the check off, but a dropped failure switches it on again. The
  // corrections level is required in both cases, and a lone initialisation also needs the R18SP1
  // level.
  const bool checkApplies =
      (checkAtEnd || failureDropped) && corrections && (!_TrueMultiRibbon || trueMultiJournal) &&
      (multi || (initialCount == 1 && HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, _Config, kLabel)));
  // A lone initialisation passes true whatever _SafeMode holds.
  if (checkApplies) CheckIfAllEdgeFilletsDone(multi ? _SafeMode : true);
}

ZIMMultiRibbonFillet::PacketRun ZIMMultiRibbonFillet::RunNextPacket(ZIMBlendTopOp* ioOperator,
                                                                    ZIMListPtrZIMRibInit& ioEdgeInits,
                                                                    ZIMTopOpPrevisualization iPrevisu, bool iMulti,
                                                                    bool iFirstPacket, bool iTrueMultiJournal,
                                                                    bool& ioCheckAtEnd) {
  // The options of the first initialisation decide how the whole packet is grouped. They are read
  // before the packet is formed, which removes that initialisation from the list.
  ZIMRibInit* first = ioEdgeInits.First();
  const ZIMBlendParams* params = first ? first->GetSkinOptions() : nullptr;
  const bool vertexBlending = params && params->GetVertexBlending();
  const bool groupByShell = GroupsByShell(params, vertexBlending, iTrueMultiJournal, ioCheckAtEnd);

  ZIMListPtrZIMRibInit packet;
  ZIMShell* shell = nullptr;
  GetInitSpecificationsToBePerformed(ioEdgeInits, packet, groupByShell, shell);
  for (ZIMRibInit* init : packet) ioOperator->Append(init);
  if (groupByShell) {
    ZIM_RETURN_IF_NULL(shell, PacketRun::kMissing);
    if (vertexBlending && !AddVertexBlendsOfShell(ioOperator, *params, shell)) return PacketRun::kMissing;
  }
  // Tells the operator that it is one of several. Of two packets, the first sees a list that is
  // not empty, and the last sees an empty list but finds that a packet has already run.
  if (!ioEdgeInits.IsEmpty() || _PacketAlreadyRun) ioOperator->SetMultiOperationContext(true);
  InterBlendRelation* relation = nullptr;
  // A saved body and journal take precedence over the working ones for finding the edges again;
  // with the corrections, UpdateInitsOnBody then hands the working body to each initialisation. A
  // false answer means there is nothing left to fillet, not an error.
  if (!UpdateOperateur(ioOperator, relation, _SavedBody ? _SavedBody : _WorkingBody,
                       _SavedJournal ? _SavedJournal : _Journal, iFirstPacket))
    return PacketRun::kNotRun;
  return RunEdgeFillet(ioOperator, ioEdgeInits, iPrevisu, iMulti) ? PacketRun::kDone : PacketRun::kFailed;
}

bool ZIMMultiRibbonFillet::GroupsByShell(const ZIMBlendParams* iParams, bool iVertexBlending, bool iTrueMultiJournal,
                                         bool& ioCheckAtEnd) const {
  // Any one of three conditions groups by shell: vertex blending, automatic propagation to
  // stopping faces when true multi-ribbon is forced, or a filleting intersection mode other than
  // 0.
  bool groupByShell = false;
  if (iVertexBlending) {
    groupByShell = true;
    // Only ever lowered, so one packet with vertex blending turns the check off for the rest of
    // the loop.
    if (iTrueMultiJournal) ioCheckAtEnd = false;
  }
  if (_ForceTrueMultiRibbon != 0 && iParams && iParams->GetPropagAutoMode() == ZIMBlendParams::kPropagAutoStoppingFaces)
    groupByShell = true;
  if (_FilletIntersectionMode != 0) groupByShell = true;
  return groupByShell;
}

// Adds to the operator the vertex blends that lie on the shell of the packet. That shell is an
// initial one, so each blend is looked up in the first input body and not in the working body. A
// blend on another shell is passed over, while a null blend ends the method with false.
bool ZIMMultiRibbonFillet::AddVertexBlendsOfShell(ZIMBlendTopOp* ioOperator, const ZIMBlendParams& iParams,
                                                  ZIMShell* iShell) const {
  ZIMBody* firstInput = _InputBodies.IsEmpty() ? nullptr : _InputBodies.First();
  for (int pos = 1; pos <= iParams.GetBlendVertexNumber(); ++pos) {
    ZIMBlendVertex* blend = iParams.GetBlendVertex(pos);
    ZIM_RETURN_IF_NULL(blend, false);
    if (blend->FindShell(firstInput) == iShell) ioOperator->AddBlendVertex(blend);
  }
  return true;
}

// Creates an operator on the current body and journal. The list owns it and the caller gets a
// borrowed pointer, which ends with the list's entry. A parting element and limiting bodies
// exclude each other here.
ZIMBlendTopOp* ZIMMultiRibbonFillet::MakeBlendOperator(BlendOperators& ioOperators, bool iWithParting,
                                                       ZIMTopOpPrevisualization iPrevisu) {
  auto made = std::make_unique<ZIMBlendTopOp>(_Config, _Journal, _WorkingBody);
  // Taken before the move, which leaves the unique_ptr empty but does not change the operator's
  // address.
  ZIMBlendTopOp* blendOperator = made.get();
  ioOperators.Append(std::move(made));
  blendOperator->SetCollisionCheckMode(_CollisionCheckMode);
  blendOperator->SetMasterOperator(this);
  if (_Parting && iWithParting) {
    blendOperator->SetPartingElement(_Parting);
  } else {
    // The bodies, domains, sides and until flags are parallel lists counted from 1, so they must
    // have the same length.
    for (int pos = 1; pos <= _LimitingBodies.Size(); ++pos)
      blendOperator->SetPartingElement(_LimitingBodies[pos], _LimitingDomains[pos],
                                       static_cast<short>(_LimitingSides[pos]), _LimitingUntils[pos] != 0,
                                       _CrossPartingLinker);
  }
  if (iPrevisu == ZIMTopOpPrevisualization::kPreview) blendOperator->SetPrevisu(ZIMTopOpPrevisualization::kPreview);
  return blendOperator;
}

// Prepares the operator in two steps. The stopping faces come first, because that step also sets
// the relation that the second reads; if it fails, the second is not tried. False keeps the packet
// from running.
bool ZIMMultiRibbonFillet::UpdateOperateur(ZIMBlendTopOp* iOperator, InterBlendRelation*& oRelation, ZIMBody* iBody,
                                           ZIMQRXJournalList* iJournal, bool iFirstRound) {
  if (!iOperator) return false;
  ZIM_RETURN_IF_NULL(iBody, false);
  oRelation = nullptr;
  return SetStoppingFacesOfRelated(iOperator, oRelation, iJournal) &&
         UpdateInitsOnBody(iOperator, oRelation, iBody, iJournal, iFirstRound);
}

// Gives each ribbon the faces generated by the relations it is tied to, so that it can stop on
// them. At the end oRelation points to the relation of the last initialisation that has one,
// inside _Relations, and is valid only while that table is not resized.
bool ZIMMultiRibbonFillet::SetStoppingFacesOfRelated(ZIMBlendTopOp* iOperator, InterBlendRelation*& oRelation,
                                                     ZIMQRXJournalList* iJournal) {
  const bool enhanced = HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement, _Config, kUpdateLabel);
  ZIMListPtrZIMFace newFaces;
  for (int pos = 1; pos <= iOperator->GetNbRibInits(); ++pos) {
    ZIMRibInit* init = iOperator->GetRibInit(pos);
    ZIM_RETURN_IF_NULL(init, false);
    const int own = FindRelation(init);
    // Sort builds relations only for two or more edge initialisations, so an initialisation
    // without one is normal.
    if (own == 0) continue;
    oRelation = &_Relations[static_cast<std::size_t>(own - 1)];
    ZIMListPtrZIMFace stoppingFaces;
    auto collect = [&](InterBlendRelation& ioOther) {
      // Follows the other relation's faces through the journal before they are copied, since later
      // operations may have replaced them. With the enhancement the new faces are held back until
      // all ribbons are served; otherwise they are recorded at once.
      UpdateGeneratedFaces(&ioOther, enhanced ? &newFaces : nullptr, iJournal);
      stoppingFaces.Append(ioOther.generatedFaces);
    };
    // Relations with the same nonzero sharpness stop on each other's faces. With sharpnesses 1, 2
    // and 1, the first takes the faces of the third only. At 0 the entries listed by
    // BuildRelations are used instead.
    if (oRelation->sharpness != 0) {
      for (int k = 1; k <= _NbRelations; ++k)
        if (k != own && _Relations[static_cast<std::size_t>(k - 1)].sharpness == oRelation->sharpness)
          collect(_Relations[static_cast<std::size_t>(k - 1)]);
    } else {
      for (const int related : oRelation->relatedEntries)
        if (related >= 1 && related <= _NbRelations) collect(_Relations[static_cast<std::size_t>(related - 1)]);
    }
    if (!stoppingFaces.IsEmpty())
      if (ZIMEdgeRibbon* ribbon = init->GetRibbon()) ribbon->SetStoppingFaces(stoppingFaces);
  }
  AddGeneratedFaces(newFaces);
  return true;
}

// Finds the edges of the operator's initialisations again on the given body. The operator follows
// the journal first, then each initialisation is updated and its ribbon must still have an initial
// edge.
bool ZIMMultiRibbonFillet::UpdateInitsOnBody(ZIMBlendTopOp* iOperator, const InterBlendRelation* iRelation,
                                             ZIMBody* iBody, ZIMQRXJournalList* iJournal, bool iFirstRound) {
  const bool corrections =
      HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections, _Config, kUpdateLabel);
  if (iJournal) iOperator->Update(iJournal);
  const std::unique_ptr<ZIMCellHashTable> cells = iBody->GetCellHashTable(kEdgeDimension);
  // The initialisations grow their chains again on the body, which none of them edits: those of the edges round one
  // loop take the same steps.
  const ZIMChainMemoScope chains(iBody->GetFactory());
  for (int pos = 1; pos <= iOperator->GetNbRibInits(); ++pos) {
    ZIMRibInit* init = iOperator->GetRibInit(pos);
    ZIM_RETURN_IF_NULL(init && init->GetRibbon(), false);
    if (corrections) {
      ZIMQRXJournalList* report = _PreviousEdgeReport ? _PreviousEdgeReport.get() : _CurrentEdgeReport.get();
      // Skipped in the first round, when no earlier packet has changed the edges. The previous
      // report is preferred to the current one.
      if (!iFirstRound && report) init->Update(iBody, nullptr, report, cells.get(), nullptr);
      init->UpdateWkBody(_WorkingBody);
    }
    // Its edge was filleted by the ribbons of earlier packets.
    if (!init->GetRibbon()->GetInitEdge()) {
      if (iRelation && iRelation->nullSuperEdge && ZIMTopRibObject::GetTraceOption())
        ZIMWriteDebugValue("ZIMMultiRibbonFillet::UpdateOperateur absorbed ribbon", pos);
      // One absorbed ribbon is enough to hold back the whole packet. RunNextPacket answers kNotRun
      // for it, which does not count as a dropped failure.
      return false;
    }
  }
  return true;
}

// Runs the operator of one packet. True means that it ran and its relations know the new faces;
// false means that its error was dropped. An error that may not be dropped leaves as an exception.
bool ZIMMultiRibbonFillet::RunEdgeFillet(ZIMBlendTopOp* iOperator, ZIMListPtrZIMRibInit& ioRemaining,
                                         ZIMTopOpPrevisualization iPrevisu, bool iMulti) {
  constexpr const char* kLabel = "ZIMMultiRibbonFillet::RunEdgeFillet";
  const bool corrections =
      HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections, _Config, kLabel);
  ZIM_RETURN_IF_NULL(iOperator && _WorkingBody, false);
  ClearObjectsToWatch();

  bool journalMode = false;
  if (corrections && (iMulti || HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, _Config, kLabel))) journalMode = !_SkinMode;
  // Reached outside skin mode when journaling is not yet decided. With the corrections, one
  // waiting initialisation is enough to turn journaling on; without them, the edges of the waiting
  // chains and their keep edges are watched one by one.
  for (int pos = 1; !journalMode && !_SkinMode && pos <= ioRemaining.Size(); ++pos) {
    ZIMRibInit* init = ioRemaining[pos];
    if (!init) continue;
    if (corrections) {
      journalMode = true;
      break;
    }
    ZIMEdgeRibbon* ribbon = init->GetRibbon();
    ZIM_RETURN_IF_NULL(ribbon, false);
    if (ribbon->GetInitEdge())
      if (ZIMListPtrZIMEdge* chain = ribbon->GetMacroEdge(false))
        for (ZIMEdge* edge : *chain) AppendObjectToWatch(edge);
    ZIMListPtrZIMEdge keepEdges;
    init->GetKeepEdges()->Read(keepEdges);
    for (ZIMEdge* edge : keepEdges) AppendObjectToWatch(edge);
  }
  const bool watching = _ObjectsToWatch && !_ObjectsToWatch->IsEmpty();
  RunScratch scratch;
  if (watching || journalMode) iOperator->SetEdgeReporting(EdgeReportFor(corrections, scratch.privateJournal));
  // Copied before the run, because UpdateCurrentRelations falls back on this list when the
  // operator no longer holds any initialisation.
  ZIMListPtrZIMRibInit packet;
  for (int pos = 1; pos <= iOperator->GetNbRibInits(); ++pos)
    if (ZIMRibInit* init = iOperator->GetRibInit(pos)) packet.Append(init);

  try {
    iOperator->Run(ZIMBlendTopOp::kLeaveIncomplete);
    if (corrections) _PacketAlreadyRun = true;
    // Without the corrections the waiting initialisations are updated here, from the private
    // journal. With them the update waits until their own packet is prepared in UpdateInitsOnBody.
    if (!corrections && watching) {
      scratch.cells = _WorkingBody->GetCellHashTable(kEdgeDimension);
      for (ZIMRibInit* init : ioRemaining)
        if (init) init->Update(_WorkingBody, nullptr, scratch.privateJournal.get(), scratch.cells.get(), nullptr);
    }
  } catch (const ZIMError& error) {
    ClearObjectsToWatch();
    // Released before the failure is handled, since DropPacketFailure cleans the operator and may
    // throw.
    scratch = RunScratch{};
    return !DropPacketFailure(error, *iOperator, iPrevisu, iMulti);
  }
  ClearObjectsToWatch();
  scratch = RunScratch{};
  UpdateCurrentRelations(iOperator, packet);
  return true;
}

// Decides whether a packet's error ends the run. It answers true when the error is dropped and
// throws otherwise. For example, an ordinary error in one of several unchained packets with the
// corrections on is flushed, the caller restores the context, and the final check is asked for.
bool ZIMMultiRibbonFillet::DropPacketFailure(const ZIMError& iError, ZIMBlendTopOp& ioOperator,
                                             ZIMTopOpPrevisualization iPrevisu, bool iMulti) {
  const bool corrections = HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections, _Config,
                                    "ZIMMultiRibbonFillet::RunEdgeFillet");
  const bool correctionsInErrors =
      HasLevel(ZIMQRXVersionLevel_Chamfer_CorrectionsInErrorProcessing, _Config, "ZIMMultiRibbonFillet::RunEdgeFillet");
  // The packet may fail alone: others remain and they are not chained with it.
  const bool alone = corrections && !_TrueMultiRibbon && iMulti;
  const bool initialisationFailed = iError.GetId() == kRibbonInitializationError.id;
  const bool preview = iPrevisu == ZIMTopOpPrevisualization::kPreview;
  auto flush = [&]() {
    // An error that FilteredFlush does not accept is raised, so even a failure that could be
    // dropped may still end the run here.
    if (!ZIMTopRibObject::FilteredFlush(iError)) iError.Raise();
  };

  // A failed initialisation in a preview is dropped if the packet may fail alone or another has
  // already run. Otherwise a single initialisation raises its own error, and several raise the
  // general multi-ribbon one.
  if (initialisationFailed && preview) {
    if (alone) {
      ioOperator.CleanUp(false);
      flush();
      return true;
    }
    if (_PacketAlreadyRun) {
      flush();
      ioOperator.CleanUp(false);
      return true;
    }
    if (_Inits.Size() <= 1) {
      ioOperator.CleanUp(false);
      iError.Raise();
    }
    flush();
    ioOperator.CleanUp(false);
    throw ZIMTopOpInError("TopOpInMultiRibbonInitialization_ERR_6101");
  }
  // Previews have left by now. In a final run, a packet that cannot fail alone after another has
  // run gives the multi-ribbon error in place of its own.
  if (initialisationFailed && _PacketAlreadyRun && !alone) {
    ioOperator.CleanUp(false);
    flush();
    throw ZIMTopOpInError("TopOpInMultiRibbonInitialization_ERR_6101");
  }
  // Even a packet that could fail alone raises its error in skin mode, with a chamfer appended or
  // with propagation type 0 present, once the chamfer corrections level is on.
  if (!alone || (correctionsInErrors && (_SkinMode || _ChamferAppended || _PropagationType0Present))) {
    ioOperator.CleanUp(false);
    iError.Raise();
  }
  ioOperator.CleanUp(true);
  flush();
  return true;
}

// ---- Generated faces ------------------------------------------------------------------------------------------------

ZIMMultiRibbonFillet::CreatedFaces ZIMMultiRibbonFillet::ReadCreatedFaces() const {
  // Starts from the end of the last visit, so that older journal items are not read again. The
  // method is const: the new end travels in the result, and UpdateCurrentRelations stores it.
  CreatedFaces created{{}, _GeneratedFacesVisited};
  _Journal->ForEachItemSince(created.end, [&](const ZIMQRXJournalItem* iItem) {
    if (iItem->GetType() != ZIMQRXJournal::kCreation) return;
    ZIMGeometry* object = iItem->GetConstructedObject();
    if (object && object->IsATypeOf(kFaceType)) created.faces.push_back(static_cast<ZIMFace*>(object));
  });
  return created;
}

// Gives a relation the faces created since the last visit, then follows all its faces to their
// latest images. For two relations and new faces F1 and F2, the enhancement gives both faces to
// both relations; without it the first takes both and the second none.
void ZIMMultiRibbonFillet::SetGeneratedFaces(InterBlendRelation* ioRelation, ZIMListPtrZIMFace& ioFaces,
                                             std::optional<CreatedFaces>& ioCreated, ZIMQRXJournalAskedLasts* ioLasts) {
  ZIM_RETURN_IF_NULL(ioRelation);
  const bool enhanced = HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement, _Config,
                                 "ZIMMultiRibbonFillet::SetGeneratedFaces");
  ZIM_RETURN_IF_NULL(_Journal);
  if (!ioCreated) ioCreated = ReadCreatedFaces();
  // In the order of the items: without the enhancement a face that one relation takes is taken for the next.
  for (ZIMFace* face : ioCreated->faces) {
    if (_GeneratedFaces.contains(face)) continue;
    ioRelation->generatedFaces.Append(face);
    if (enhanced) {
      ioFaces.Append(face);
    } else {
      _GeneratedFaces.insert(face);
    }
  }
  UpdateGeneratedFaces(ioRelation, &ioFaces, nullptr, ioLasts);
}

// Replaces the faces of a relation by their latest images. New faces go to ioFaces for the caller
// to record, or straight into the generated set when it is null. If ioLasts is given, it is asked
// in place of the journal.
void ZIMMultiRibbonFillet::UpdateGeneratedFaces(InterBlendRelation* ioRelation, ZIMListPtrZIMFace* ioFaces,
                                                ZIMQRXJournalList* iJournal, ZIMQRXJournalAskedLasts* ioLasts) {
  ZIM_RETURN_IF_NULL(ioRelation && _Journal);
  ZIMQRXJournalList* journal = iJournal ? iJournal : _Journal;
  auto isNewFace = [&](ZIMGeometry* iImage, ZIMFace* iFace) {
    return iImage && iImage->IsATypeOf(kFaceType) && iImage != iFace &&
           !_GeneratedFaces.contains(static_cast<ZIMFace*>(iImage));
  };
  const auto addNewFace = [&](ZIMFace* iImage) {
    if (ioFaces) {
      ioFaces->Append(iImage);
    } else {
      _GeneratedFaces.insert(iImage);
    }
  };
  // A copy, because the loop replaces and appends entries in the original list. Images added here
  // are not followed in the same call.
  const ZIMListPtrZIMFace faces = ioRelation->generatedFaces;
  for (ZIMFace* face : faces) {
    ZIMListPtrZIMGeometry images;
    if (ioLasts)
      ioLasts->FindLasts(face, images);
    else
      journal->FindLasts(face, images, ZIMQRXJournalRequest::kCreations);
    if (images.IsEmpty()) continue;
    // The first image takes the face's place; the others join it, also when the first is no new face.
    if (isNewFace(images.First(), face)) {
      auto* image = static_cast<ZIMFace*>(images.First());
      // With faces A and B, images C and D of A give C, B, D. If the first image is A itself, A
      // stays and the list becomes A, B, D.
      ioRelation->generatedFaces[ioRelation->generatedFaces.Locate(face)] = image;
      addNewFace(image);
    }
    for (int pos = 2; pos <= images.Size(); ++pos)
      if (isNewFace(images[pos], face)) {
        ioRelation->generatedFaces.Append(static_cast<ZIMFace*>(images[pos]));
        addNewFace(static_cast<ZIMFace*>(images[pos]));
      }
  }
}

// Records the faces of a finished packet in the relations of its initialisations, where later
// packets find them as stopping faces.
void ZIMMultiRibbonFillet::UpdateCurrentRelations(ZIMBlendTopOp* iOperator, const ZIMListPtrZIMRibInit& iPacket) {
  ZIM_RETURN_IF_NULL(iOperator);
  ZIMListPtrZIMRibInit inits;
  for (int pos = 1; pos <= iOperator->GetNbRibInits(); ++pos) inits.Append(iOperator->GetRibInit(pos));
  if (inits.IsEmpty()) inits = iPacket;
  ZIMListPtrZIMFace faces;
  // The relations of a packet of several initialisations find the same new faces, and each follows them: the journal,
  // which none of them writes, is then asked once about each face. Most packets have one.
  std::unique_ptr<ZIMQRXJournalAskedLasts> lasts;
  if (inits.Size() > 1 && _Journal)
    lasts = std::make_unique<ZIMQRXJournalAskedLasts>(*_Journal, ZIMQRXJournalRequest::kCreations);
  // Each relation looks from where the last visit ended: every face found joins the generated faces below. Nothing here
  // writes to the journal, so that the items since then, read for the first relation, are those of every other.
  std::optional<CreatedFaces> created;
  for (ZIMRibInit* init : inits)
    for (int k = 1; k <= _NbRelations; ++k)
      if (_Relations[static_cast<std::size_t>(k - 1)].init == init)
        SetGeneratedFaces(&_Relations[static_cast<std::size_t>(k - 1)], faces, created, lasts.get());
  AddGeneratedFaces(faces);
  // Moved on only after the faces are recorded: if an error comes earlier, the same items are read
  // again at the next visit.
  if (created) _GeneratedFacesVisited = created->end;
}

// Adds the skin faces of one operator, for both sides, to those already stored. It must be called
// while the operator exists, so before the clean-up in Run; Run brings the stored faces up to date
// at its end.
void ZIMMultiRibbonFillet::CollectStoredSkinFaces(ZIMBlendTopOp* iOperator) {
  ZIM_RETURN_IF_NULL(iOperator);
  for (const short side : {short(1), short(-1)}) {
    ZIMListPtrZIMFace faces;
    ZIMRawCollint infos;
    iOperator->GetStoredSkinFaces(faces, infos, side);
    AddSkinFaces(faces, infos, side);
  }
}
