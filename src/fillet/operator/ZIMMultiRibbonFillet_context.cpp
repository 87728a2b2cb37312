// The working context of the fillet operator around its packets: bodies and journals saved, merged, restored and
// dropped, and the clean-up of its blend operators and initialisations.

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

// Brackets a packet of the fillet with a save and then either a merge or a rollback.
// SaveWorkingContext sets the body, the journal and the edge report aside and puts fresh ones in
// use. UpdateWorkingContext then folds the packet's entries into the saved journals, while
// RestoreWorkingContext goes back to the saved state. CleanWorkingContext drops whatever is still
// saved, so entries not merged before it are lost. Before a body is removed, UpdateWithNewBody
// moves the initialisations and the parting to its replacement. CleanUp is separate and takes down
// the operators and initialisations.
constexpr const char* kRunLabel = "ZIMMultiRibbonFillet::Run()";

}  // namespace

// ---- Saving, merging and restoring ----------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::SaveWorkingContext(bool iMulti, bool iFirstPacket) {
  // UpdateWorkingContext and RestoreWorkingContext test the same three flags in the same order, so
  // a mode that skips the save also skips the merge and the rollback.
  if (_SkinMode) return;
  if (_TrueMultiRibbon) {
    // The packets work in place on one body; only the edge reports follow them.
    if (HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config,
                 "ZIMMultiRibbonFillet::SaveWorkingContext"))
      RotateEdgeReportJournals();
    return;
  }
  if (_ChamferAppended) return;

  // A first packet without parting gets no saved body and works in place; RestoreWorkingContext
  // knows that case by a null _SavedBody.
  bool bodySaved = false;
  if (iMulti && (!iFirstPacket || _Parting)) {
    // A body still saved from an earlier packet goes first, because _SavedBody is overwritten
    // below.
    if (_SavedBody && _SavedBody != _WorkingBody) DropSavedBody(_WorkingBody);
    ZIM_RETURN_IF_NULL(_WorkingBody);
    if (!iFirstPacket) ZIMTopologicalOperator::CleanNewerUnused(_WorkingBody);
    ZIMGeoFactory* factory = _WorkingBody->GetFactory();
    ZIM_RETURN_IF_NULL(factory);
    // The packet builds a new body on the saved one, which stays as it is until the packet succeeds or fails.
    _SavedBody = _WorkingBody;
    _WorkingBody = factory->CreateBody();
    const ZIMTopData data(_Config);
    if (!iFirstPacket) {
      _SavedBody->Completed(true, kRunLabel, data);
    } else if (_Parting) {
      // Only a first packet with parting starts from the saved body's domains, whose positions
      // count from 1.
      for (int pos = 1; pos <= _SavedBody->GetNbDomains(); ++pos) _WorkingBody->AddDomain(_SavedBody->GetDomain(pos));
      _Parting->UpdateWithNewBody(_SavedBody, _WorkingBody);
    }
    bodySaved = true;
  }
  if (bodySaved || HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections_2, _Config,
                            "ZIMMultiRibbonFillet::SaveWorkingContext")) {
    // A private journal that still stands in is folded into the official one first, so that nothing is lost.
    if (_PrivateJournal && _Journal == _PrivateJournal.get() && _SavedJournal) {
      UpdateOfficialJournalWithPrivate(_SavedJournal, _PrivateJournal.get(), true);
      _Journal = _SavedJournal;
    }
    // After a restore _SavedJournal already equals _Journal, so this assignment changes nothing
    // then.
    _SavedJournal = _Journal;
    _PrivateJournal = MakeJournal();
    ZIM_RETURN_IF_NULL(_PrivateJournal);
    _Journal = _PrivateJournal.get();
  }
  if (HasLevel(ZIMQRXVersionLevel_Fillet_WithParting_JournalCorrection, _Config,
               "ZIMMultiRibbonFillet::SaveWorkingContext"))
    RotateEdgeReportJournals();
}

// Accepts the packet. _SavedJournal goes back to null here, whereas RestoreJournal leaves it set.
void ZIMMultiRibbonFillet::UpdateWorkingContext(ZIMBlendTopOp* /*iOperator*/) {
  if (_SkinMode) return;
  if (_TrueMultiRibbon) {
    if (HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config,
                 "ZIMMultiRibbonFillet::UpdateWorkingContext"))
      MergeEdgeReportJournals();
    return;
  }
  if (_ChamferAppended) return;
  if (_SavedJournal && _Journal && _Journal != _SavedJournal) {
    UpdateOfficialJournalWithPrivate(_SavedJournal, _Journal, true);
    // The private journal is deleted only after its entries are merged and while _Journal can
    // still be compared with it.
    if (_Journal == _PrivateJournal.get()) _PrivateJournal.reset();
    _Journal = _SavedJournal;
    _SavedJournal = nullptr;
  }
  MergeEdgeReportJournals();
  if (_SavedBody && _WorkingBody && _SavedBody != _WorkingBody) DropSavedBody(_WorkingBody);
}

// Undoes the packet. The bodies are put back first, since UpdateWithNewBody still needs the
// packet's journal, which RestoreJournal may delete.
void ZIMMultiRibbonFillet::RestoreWorkingContext(ZIMBlendTopOp* iOperator, bool iMulti, bool iFirstPacket) {
  if (_SkinMode) return;
  if (_TrueMultiRibbon) {
    if (HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config,
                 "ZIMMultiRibbonFillet::RestoreWorkingContext") &&
        _CurrentEdgeReport) {
      _CurrentEdgeReport = std::move(_PreviousEdgeReport);
    }
    return;
  }
  if (_ChamferAppended) return;
  try {
    if (iOperator) iOperator->CleanUp(false);
    if (_WorkingBody && _SavedBody && _WorkingBody != _SavedBody) {
      ZIMGeoFactory* factory = _WorkingBody->GetFactory();
      ZIM_RETURN_IF_NULL(factory);
      // The working body is about to be removed, so it must not be one of the caller's input
      // bodies.
      if (_InputBodies.Contains(_WorkingBody)) ThrowInternalError(kCodeBadRadius);
      UpdateWithNewBody(_WorkingBody, _SavedBody, _Journal, _SavedJournal, _CurrentEdgeReport.get());
      factory->Remove(_WorkingBody, ZIMRemoveMode::kWithDependencies);
      // _SavedBody stays equal to _WorkingBody, so a later DropSavedBody or CleanWorkingContext
      // does not remove the body now in use.
      _WorkingBody = _SavedBody;
      ZIMTopologicalOperator::CleanNewerUnused(_WorkingBody);
      ZIMTopologicalOperator(factory, ZIMTopData(_Config), _WorkingBody)
          .RecalculateTouched(_WorkingBody, static_cast<ZIMDomain*>(nullptr));
    } else if (iFirstPacket && iMulti && _WorkingBody && !_SavedBody) {
      // The first packet ran in place: its body is dropped for a new one.
      ZIMGeoFactory* factory = _WorkingBody->GetFactory();
      ZIM_RETURN_IF_NULL(factory);
      _SavedBody = _WorkingBody;
      _WorkingBody = factory->CreateBody();
      if (_InputBodies.Size() != 1 || !_InputBodies.First()) ThrowInternalError(kCodeBadRadius);
      UpdateWithNewBody(_SavedBody, _WorkingBody, _Journal, _SavedJournal, nullptr);
      UpdateInputBody(_InputBodies.First());
      // An input body is replaced as working body but not removed.
      if (!_InputBodies.Contains(_SavedBody)) factory->Remove(_SavedBody, ZIMRemoveMode::kWithDependencies);
      _SavedBody = nullptr;
    }
  } catch (const ZIMError&) {
    // The caller's journal is put back even when the rollback of the bodies raises, and the error
    // then goes on.
    RestoreJournal();
    throw;
  }
  RestoreJournal();
  if (_CurrentEdgeReport && _CurrentEdgeReport != _PreviousEdgeReport) {
    // With no previous report, the older level keeps the current one, while the newer level leaves
    // _CurrentEdgeReport null.
    if (!_PreviousEdgeReport && !HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections_2, _Config,
                                          "ZIMMultiRibbonFillet::RestoreWorkingContext"))
      return;
    // Moved, never shared: the destructor and CleanWorkingContext then each delete a different journal.
    _CurrentEdgeReport = std::move(_PreviousEdgeReport);
  }
}

// Drops the private journal without merging it. A second call does nothing, because both pointers
// are equal by then.
void ZIMMultiRibbonFillet::RestoreJournal() {
  if (!_SavedJournal || _SavedJournal == _Journal) return;
  if (_Journal == _PrivateJournal.get()) _PrivateJournal.reset();
  _Journal = _SavedJournal;
}

void ZIMMultiRibbonFillet::CleanWorkingContext() {
  if (_SavedJournal && _SavedJournal != _Journal) {
    // The packet's private journal is dropped; the caller's journal is in use again.
    if (_Journal == _PrivateJournal.get()) _PrivateJournal.reset();
    _Journal = _SavedJournal;
  }
  _SavedJournal = nullptr;
  _PreviousEdgeReport.reset();
  // When both pointers name the same body it is still in use, so only the pointer is forgotten.
  if (_SavedBody && _WorkingBody && _SavedBody != _WorkingBody)
    DropSavedBody(_WorkingBody);
  else
    _SavedBody = nullptr;
}

// Does nothing when iNew is the saved body itself, which would otherwise be removed while in use.
void ZIMMultiRibbonFillet::DropSavedBody(ZIMBody* iNew) {
  if (!_SavedBody || _SavedBody == iNew) return;
  ZIMGeoFactory* factory = _SavedBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  // The entries are set to null, not taken out, so the list keeps its size, by which
  // ApplyInputBodyRule places bodies.
  for (ZIMBody*& input : _InputBodies)
    if (input == _SavedBody) input = nullptr;
  UpdateWithNewBody(_SavedBody, iNew, nullptr, nullptr, nullptr);
  factory->Remove(_SavedBody, ZIMRemoveMode::kWithDependencies);
  _SavedBody = nullptr;
}

// The move deletes a previous report that is still held, so a report must be merged or restored
// before the next rotation if it is to survive.
void ZIMMultiRibbonFillet::RotateEdgeReportJournals() {
  _PreviousEdgeReport = std::move(_CurrentEdgeReport);
  _CurrentEdgeReport = MakeJournal();
  ZIM_RETURN_IF_NULL(_CurrentEdgeReport);
}

// Without a previous report the current one simply stays. After a merge the previous one is null,
// so a second call has no effect.
void ZIMMultiRibbonFillet::MergeEdgeReportJournals() {
  if (!_PreviousEdgeReport || !_CurrentEdgeReport) return;
  UpdateOfficialJournalWithPrivate(_PreviousEdgeReport.get(), _CurrentEdgeReport.get(), true);
  _CurrentEdgeReport = std::move(_PreviousEdgeReport);
}

std::unique_ptr<ZIMQRXJournalList> ZIMMultiRibbonFillet::MakeJournal() const {
  return std::make_unique<ZIMQRXJournalList>(_Config);
}

// Without corrections the caller owns the journal through oPrivate, and the returned pointer lives
// no longer than that. With corrections the shared edge report is made on first use and oPrivate
// is left alone.
ZIMQRXJournalList* ZIMMultiRibbonFillet::EdgeReportFor(bool iCorrections,
                                                       std::unique_ptr<ZIMQRXJournalList>& oPrivate) {
  if (!iCorrections) {
    oPrivate = MakeJournal();
    return oPrivate.get();
  }
  if (!_CurrentEdgeReport) _CurrentEdgeReport = MakeJournal();
  return _CurrentEdgeReport.get();
}

void ZIMMultiRibbonFillet::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                             ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal) {
  for (const auto& init : _Inits)
    if (init) init->UpdateWithNewBody(iOld, iNew, iJournal, iSecondJournal, iThirdJournal);
  if (_Parting) _Parting->UpdateWithNewBody(iOld, iNew);
}

// The argument is not read: each initialisation is handed _WorkingBody.
void ZIMMultiRibbonFillet::UpdateInputBodyInInits(ZIMBody* /*iBody*/) {
  for (const auto& init : _Inits)
    if (init) init->UpdateInputBody(_WorkingBody);
}

// ---- Clean-up -------------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::CleanUp(bool iDeleteInits, bool iIsolateArg) {
  bool deleteInits = iDeleteInits;
  bool isolate = false;
  if (!ZIMTopCheckRibVersion(ZIMQRXIsolationLevel, _Config, "ZIMQRXIsolateRibbon"))
    deleteInits = true;
  else
    isolate = !iDeleteInits;

  // This must come before the two calls below, which destroy the operators it reads.
  GetCuttingInfosOnSupportFromOperator();
  CleanUpBlendTopOp(_EdgeOperators, isolate, iIsolateArg);
  CleanUpBlendTopOp(_FaceFaceOperators, isolate, iIsolateArg);
  const bool hadInits = !_Inits.IsEmpty();
  if (deleteInits) {
    // Destructors throw nothing, so there is no error to flush here.
    for (auto& init : _Inits) init.reset();
    _Inits.RemoveAll();
  }
  if (_Parting) _Parting->CleanUp();
  if (deleteInits && hadInits && _WorkingBody) ZIMTopologicalOperator::CleanNewerUnused(_WorkingBody);
}

void ZIMMultiRibbonFillet::CleanUpBlendTopOp(BlendOperators& ioOperators, bool iIsolate, bool iIsolateArg) {
  for (auto& blendOperator : ioOperators) {
    if (!blendOperator) continue;
    // The slot is emptied before Isolate runs, so if that raises, the operator is still deleted
    // and its slot is null.
    std::unique_ptr<ZIMBlendTopOp> taken = std::move(blendOperator);
    if (iIsolate) taken->Isolate(iIsolateArg);
  }
  ioOperators.RemoveAll();
}

void ZIMMultiRibbonFillet::GetCuttingInfosOnSupportFromOperator() {
  for (const int side : {1, 2})
    for (const BlendOperators* operators : {&_EdgeOperators, &_FaceFaceOperators})
      for (const auto& blendOperator : *operators) {
        if (!blendOperator) continue;
        // Keeps _CuttingSides in step with _CuttingCells: if an operator takes the cells from 3 to
        // 5, positions 4 and 5 each get the side.
        const int before = _CuttingCells.Size();
        blendOperator->GetCuttingInfosOnSupport(side, _CuttingCells, _CuttingInfos);
        for (int pos = before + 1; pos <= _CuttingCells.Size(); ++pos) _CuttingSides.Append(side);
      }
}
