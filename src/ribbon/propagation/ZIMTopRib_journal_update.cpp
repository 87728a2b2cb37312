// What a ribbon does once it has been propagated: it follows the changes of the body, drops the sections that are
// no longer of use, detaches itself from the body, and at last dies with all that it owns.

#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXFormol.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/WireUtilities.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMWire.h"

namespace {

/// A section that has lost the cell of one of its supports, or a track, is of no use any more.
bool IsInvalid(const ZIMTopRibNuplet& iSection) {
  for (int support = 1; support <= iSection.GetDimension(); ++support)
    if (!iSection.GetSupp(support)->HasSuppCell() || !iSection.GetTrack(support)) return true;
  return false;
}

void RemoveExtrapolationRibbons(ZIMTopRibNuplet& ioSection, int iEnd) {
  for (int support = 1; support <= ioSection.GetDimension(); ++support)
    if (ioSection.GetExtrapolationEdgeRibbon(iEnd, support))
      ioSection.RemoveExtrapolationEdgeRibbon(iEnd, support, true);
}

/// Cuts the tracks at the section that ends the ribbon that way, then drops the sections beyond it, which it keeps as
/// extras. The end is read again after the cut, which may move it.
void CutOffBeyondEnd(ZIMTopRib& ioRib, int iDir) {
  const auto endIndex = [&] { return iDir == kForward ? ioRib.GetEndOfRib() : ioRib.GetStartOfRib(); };
  ioRib.SplitTrackOnNuplet(iDir, endIndex(), false, false, nullptr);
  int end = endIndex();
  ioRib.RemoveFrom(end, iDir, true);
}

/// Marks the section isolated; its supports on loop extensions lose cell and extension, those whose cell lies in the
/// domain let go of it.
void IsolateFromDomain(ZIMTopRibNuplet& ioSection, const ZIMDomain* iDomain, int iNbSupports,
                       const ZIMTopRibMacroTool& iMacroTool) {
  ioSection.SetIsolated();
  for (int support = 1; support <= iNbSupports; ++support) {
    ZIMTopRibSupport* supportObject = ioSection.GetSupp(support);
    if (supportObject->HasLoopExtension()) {
      supportObject->SetSuppCell(nullptr);
      supportObject->SetLoopExtension(nullptr);
    } else if (supportObject->HasSuppCell() && supportObject->GetSuppCell()->IsInDomain(iDomain)) {
      iMacroTool.ForgetSupCell(supportObject);
    }
  }
}

}  // namespace

void ZIMTopRib::UpdateRibbonWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioSewing, bool iCleanEnds) {
  if (_StartOfRib != 0)
    for (int index = _StartOfRib; index <= _EndOfRib; ++index) GetNuplet(index)->UpdateWithJournal(iJournal, ioSewing);
  if (!iCleanEnds) return;

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool forgetsDirection =
      HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, config, "ZIMTopRib::UpdateRibbonWithJournal to Fillet_R17SP2");
  // A closed ribbon keeps what lies beyond its ends.
  const bool keepsBeyond =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP6, config, "ZIMTopRib::RemoveUnusedNuplets") && IsClosed();

  // The sections at the start that have lost a support or a track go, and with them the propagation that way.
  if (_StartOfRib != 0) {
    for (int index = _StartOfRib; index <= _EndOfRib && IsInvalid(*GetNuplet(index)); ++index) {
      if (index + 1 > _EndOfRib) continue;
      SetStartOfRib(index + 1);
      if (forgetsDirection) UnsetDirection(kBackward);
    }
  }
  if (_StartOfRib != 0) {
    RemoveExtrapolationRibbons(*GetNuplet(_StartOfRib), kAtStart);
    if (!keepsBeyond) CutOffBeyondEnd(*this, kBackward);
  }
  RemoveLastSolNuplet(kBackward);

  // The same at the end. When nothing valid is left, the ribbon is emptied.
  bool isAllInvalid = false;
  if (_StartOfRib != 0) {
    for (int index = _EndOfRib; index >= _StartOfRib && IsInvalid(*GetNuplet(index)); --index) {
      SetEndOfRib(index - 1, kForward);
      if (forgetsDirection) UnsetDirection(kForward);
    }
    isAllInvalid = _EndOfRib < _StartOfRib;
  }
  if (_EndOfRib == 0 || isAllInvalid) {
    if (!_Nuplets.IsEmpty()) RemoveAllNuplets();
  } else {
    RemoveExtrapolationRibbons(*GetNuplet(_EndOfRib), kAtEnd);
    if (!keepsBeyond) CutOffBeyondEnd(*this, kForward);
  }
  RemoveLastSolNuplet(kForward);
}

void ZIMTopRib::RemoveUnusedNuplets(int iDir, bool iExtrapolation, bool iExtra) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool keepsBeyond =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP6, config, "ZIMTopRib::RemoveUnusedNuplets") && IsClosed();

  if (iDir == kForward || iDir == kBothWays) {
    if (_EndOfRib == 0) {
      if (!_Nuplets.IsEmpty()) RemoveAllNuplets();
    } else {
      if (iExtrapolation) RemoveExtrapolationRibbons(*GetNuplet(_EndOfRib), kAtEnd);
      if (!keepsBeyond) CutOffBeyondEnd(*this, kForward);
    }
  }
  if ((iDir == kBackward || iDir == kBothWays) && _StartOfRib != 0) {
    if (iExtrapolation) RemoveExtrapolationRibbons(*GetNuplet(_StartOfRib), kAtStart);
    if (!keepsBeyond) CutOffBeyondEnd(*this, kBackward);
  }

  // The extra sections, which once served to extrapolate, are kept only when they still may.
  if (iDir == kBothWays && _StartOfRib != 0) {
    const bool removesExtras =
        !HasLevel(ZIMQRXVersionLevel_Fillet_UseExtraNupletInExtrapolation, config, "ZIMTopRib::RemoveUnusedNuplets") ||
        iExtra;
    if (removesExtras)
      for (int index = _StartOfRib; index <= _EndOfRib; ++index) GetNuplet(index)->RemoveExtraNuplets();
  }

  if (iDir == kForward || iDir == kBackward) {
    RemoveLastSolNuplet(iDir);
  } else {
    RemoveLastSolNuplet(kBackward);
    RemoveLastSolNuplet(kForward);
  }
}

void ZIMTopRib::RemoveAllNuplets() {
  if (!_Nuplets.IsEmpty()) {
    // The tracks of the exported part belong to the result.
    const int firstExported = _ExportedStart ? _Nuplets.Locate(_ExportedStart) : 0;
    const int lastExported = _ExportedEnd ? _Nuplets.Locate(_ExportedEnd) : 0;
    if (firstExported != 0 && lastExported != 0 && firstExported <= lastExported)
      for (int index = firstExported; index <= lastExported; ++index)
        if (_Nuplets[index]) _Nuplets[index]->ClearOutputs();
    CleanPrevNupletsOfAll();
    for (ZIMTopRibNuplet*& section : _Nuplets) delete std::exchange(section, nullptr);
    _Nuplets.RemoveAll();
  }
  RemoveLastSolNuplet(kBackward);
  RemoveLastSolNuplet(kForward);
  _StartOfRib = _EndOfRib = 0;
  _ExportedStart = _ExportedEnd = nullptr;
  if (_MacroTool)
    if (const int ribbonNumber = _MacroTool->GetNumRibOfExit(this); ribbonNumber != 0)
      _MacroTool->ClearExitNupletsFromRibbon(ribbonNumber);
  _Connexions.RemoveAll();
  _Type = ZIMRibClosure::kUndecided;
}

void ZIMTopRib::Isolate(bool iWiresOnly) {
  if (!_MacroTool) {
    ZIMQRXnull();
    ZIMQRXnull();
    return;
  }
  const int nbSupports = _MacroTool->GetNbSupports();

  // Each domain is recalculated once, by the support of highest index that lies in it; with iWiresOnly only wires.
  std::vector<bool> recalculates(nbSupports + 1, false);
  ZIMListPtrZIMDomain met;
  for (int support = nbSupports; support >= 1; --support) {
    ZIMDomain* domain = _MacroTool->GetSupportDomain(support, nullptr, 0);
    if (!domain) {
      recalculates[support] = true;
    } else if (met.AppendIfAbsent(domain)) {
      recalculates[support] = !iWiresOnly || ZIMCast<ZIMWire>(domain);
    }
  }
  for (int support = 1; support <= nbSupports; ++support)
    UnsetCutting(support, true, false, recalculates[support], false, false);

  const auto forEachSection = [&](const auto& iDo) {
    if (_StartOfRib == 0) return;
    for (int index = _StartOfRib; index <= _EndOfRib && !_Nuplets.IsEmpty(); ++index) iDo(*GetNuplet(index));
  };
  forEachSection([](ZIMTopRibNuplet& ioSection) { ioSection.DeleteNupletCand(kBothDirections); });

  // The supports that lie in a domain that the operator deletes let go of their cells.
  const int nbDoomed = _MacroTool->GetNumberOfDomsToDelete();
  for (int doomedIndex = 1; doomedIndex <= nbDoomed; ++doomedIndex) {
    ZIMDomain* doomed = _MacroTool->GetDomToDelete(doomedIndex);
    if (!doomed) continue;
    forEachSection([&](ZIMTopRibNuplet& ioSection) { IsolateFromDomain(ioSection, doomed, nbSupports, *_MacroTool); });
  }
  _Formol.reset();
}

ZIMTopRib::~ZIMTopRib() {
  // A destructor cannot raise: what goes wrong is reported, and the destruction goes on.
  try {
    RemoveAllNuplets();
  } catch (...) {
    ZIMQRXnull();
  }
  if (!_DebugGeometry.IsEmpty() && _DebugGeometry.First()) {
    ZIMGeoFactory* factory = _DebugGeometry.First()->GetFactory();
    for (ZIMGeometry* geometry : _DebugGeometry)
      if (geometry) factory->Remove(geometry);
  }
  _DebugGeometry.RemoveAll();
  _MacroTool = nullptr;
  _ExportedStart = _ExportedEnd = nullptr;
  try {
    _Formol.reset();
  } catch (const ZIMError&) {
    // The lock dies all the same.
  }
  _WireUtilities.reset();
  _WireEdgeToNuplet.RemoveAll();
  _NupletToWireEdge.RemoveAll();
}
