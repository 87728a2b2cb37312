// The ends of a fillet ribbon: whether an end has ended (pointed, closed, given a smart end, snapped, or run onto a
// section that the ribbon holds), whether the ribbon closes under long propagation, and what a closed ribbon offers.

#include <algorithm>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/connection.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMVertex.h"

namespace {

inline constexpr int kEndChannel = 16;

void EndCheckPoint(const char* iWhat, int iDir) {
  if (GetTopRibDebug(kEndChannel)) DebugStop(kEndChannel, std::string(iWhat) + " Dir " + std::to_string(iDir));
}

/// The two ends are one section, or lie on one geometric section that is not closed: they cannot meet each other.
bool AreOneOpenSection(const ZIMBlendNuplet* iStart, const ZIMBlendNuplet* iEnd) {
  if (iStart == iEnd) return true;
  ZIMTopRibGeoNuplet* geometry = iStart->ReadGeoNuplet();
  return geometry && geometry == iEnd->ReadGeoNuplet() && !geometry->IsClosed();
}

/// The far end, towards iDir, of the run of sections confused with the one at iEnd; iEnd itself when there is none.
int FarEndOfConfusedRun(const ZIMBlendRib& iRib, int iDir, int iEnd) {
  int first = 0, last = 0;
  iRib.GetConfusedPart(iDir, iEnd, first, last);
  return iRib.HasIndex(last) ? last : iEnd;
}

}  // namespace

// Ends

bool ZIMBlendRib::CheckIfEnded(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, bool iCheckSnap, bool iCheckKnown) {
  return CheckIfEndedWithLongNeed(iDir, iMode, ioEnd, iCheckSnap, iCheckKnown, std::nullopt);
}

bool ZIMBlendRib::CheckIfEndedWithLongNeed(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, bool iCheckSnap,
                                           bool iCheckKnown, std::optional<bool> iLongNeed) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // A ribbon without macro tool is an internal error, before anything moves.
  Required(GetMacroTool());
  if (EndsInPoint(iDir, ioEnd)) {
    EndCheckPoint("Pointed:End", iDir);
    return true;
  }
  // The caller's answer holds while nothing that the question reads has moved: a joint tried towards the start, or
  // a search of the start's candidates, may move it, and the need is then asked again.
  if (iDir == kBackward && _StartOfRib != 0 && _EndOfRib != 0 && CloseOnEarlierSection(iMode)) iLongNeed.reset();
  if (_StartOfRib != 0 &&
      (HasLevel(ZIMQRXVersionLevel_RibSweep_SupportExtrapolation, config, "ZIMBlendRib::CheckIfEnded") || GetSA())) {
    ZIMTopRibNuplet* start = GetNuplet(_StartOfRib);
    if (iLongNeed) {
      const ZIMTopRibNupletCand* known = start->GetNupletCand(kBackward);
      if (!known || !known->IsUpToDate(iMode)) iLongNeed.reset();
    }
    GetSupportCandidates(kBackward, iMode, start, false);
  }
  if (CheckClosureAtEnd(iDir, iMode, ioEnd, iLongNeed)) {
    if (HasLevel(ZIMQRXVersionLevel_Ribbon_BlendPropagationSpecMatching, config, "ZIMBlendRib::CheckIfEnded"))
      UpdateSpecMatchingStatus(ioEnd, iDir);
    EndCheckPoint("Closed:End", iDir);
    return true;
  }

  bool ended = false;
  if (!GetSmartRibEnd(iDir)) SetSmartRibEnd(iDir, ZIMSmartRibEndCreateOnStop(this, iDir));
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, config, "ZIMBlendRib::CheckIfEnded") && GetSmartRibEnd(iDir))
    ended = true;
  if (iCheckSnap && HasIndex(ioEnd) && IsSnappedEnd(iDir, ioEnd)) return true;
  if ((iCheckKnown || iMode == ZIMTopRibPropagation::kCoarse) && HasIndex(ioEnd) &&
      !StopsAtKnownSection(iDir, iMode, ioEnd, ended))
    return false;
  if (ended) EndCheckPoint("Rib Ended", iDir);
  return ended;
}

bool ZIMBlendRib::EndsInPoint(int iDir, int& ioEnd) {
  // The confused run beyond the end is walked back from its far end.
  for (int index = FarEndOfConfusedRun(*this, iDir, ioEnd);; index -= iDir) {
    int shifted = index;
    const bool pointed = CheckIfPointedBlend(iDir, shifted, false);
    const int shift = shifted - index;
    ioEnd += shift;
    index = shifted;
    if (pointed) return true;
    if (index * iDir <= ioEnd * iDir) return false;
  }
}

bool ZIMBlendRib::CloseOnEarlierSection(ZIMTopRibPropagation iMode) {
  ZIMTopRibNuplet* start = GetNuplet(_StartOfRib);
  if (GetNuplet(_EndOfRib)->IsSolOk(*start)) return false;
  for (int index = _EndOfRib - 1; index > _StartOfRib; --index) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    if (!section->IsSolOk(*start)) continue;
    ZIMJointRecord record;
    if (AdvCheckContinuity(_StartOfRib, kBackward, kJoinAtIndex, section, record, nullptr, ZIMTopRibPropagation::kNone,
                           false) != 0) {
      const int formerEnd = _EndOfRib;
      SetEndOfRib(index, kForward);
      if (!CheckIfClosed(iMode, true, false)) SetEndOfRib(formerEnd, kForward);
    }
    return true;
  }
  return false;
}

bool ZIMBlendRib::CheckClosureAtEnd(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, std::optional<bool> iLongNeed) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  // A ribbon found closed stays closed whatever the extended test would say: its long propagation is not asked.
  const bool hasEnds = _StartOfRib != 0 && _EndOfRib != 0;
  const bool isKnownClosed = IsClosed() && hasEnds;
  // Nor is it of ends that are one section, or lie on one open geometric section: the core's test and the extended
  // one both rule them out, on what the need does not move, and leave the ribbon ruled out whatever the need says.
  // Under the check option the extended test still runs, for the ends that meet that it shows.
  const bool isRuledOutEnds = !isKnownClosed && hasEnds && !GetCheckOption() &&
                              AreOneOpenSection(AsBlend(GetNuplet(_StartOfRib)), AsBlend(GetNuplet(_EndOfRib)));
  const bool isLong = !isKnownClosed && !isRuledOutEnds && macroTool->ShouldBeLongPropagated() &&
                      (iLongNeed ? *iLongNeed : NeedLongPropagation(iDir));
  ZIMTopRibNuplet* atEnd = HasIndex(ioEnd) ? GetNuplet(ioEnd) : nullptr;
  const bool closed = CheckIfClosed(iMode, true, isLong);
  // The closure may have moved the sections: the end follows its section.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping, config, "ZIMBlendRib::CheckIfEnded")) {
    if (closed && HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config, "ZIMBlendRib::CheckIfEnded"))
      ioEnd = GetEndNupletIndex(iDir);
    else if (atEnd && GetNupletIndex(atEnd) != 0)
      ioEnd = GetNupletIndex(atEnd);
  }
  ZIMParting* parting = macroTool->GetPartingElement();
  if (parting && parting->IsSmartCrossParting(ZIMParting::kAnyParting))
    ZIMSmartCrossParting::CheckIfEnded(this, iDir, ioEnd);
  return closed;
}

bool ZIMBlendRib::IsSnappedEnd(int iDir, int& ioEnd) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const int last = FarEndOfConfusedRun(*this, iDir, ioEnd);
  for (int index = ioEnd; index * iDir <= last * iDir; index += iDir) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if (!section->CheckIfSnapped(iDir, section->GetNupletCand(iDir))) continue;
    EndCheckPoint("Snapped:End", iDir);
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_SmartSnapping, config, "ZIMBlendRib::CheckIfEnded")) return true;
    if (section->IsConfusedWithExistingBlendBorders(iDir)) return true;
    ioEnd = index;
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, config, "ZIMBlendRib::CheckIfEnded")) return true;
    // A snapped end whose rolling tracks all stop at vertices settles the sections behind it.
    ZIMTopRibTool* tool = section->GetTool();
    bool allVertices = true;
    for (int rank = 1; rank <= macroTool->GetNbRollingSupp() && allVertices; ++rank) {
      const int support = tool->GetPosRolling(rank);
      allVertices = ZIMCast<ZIMVertex>(section->GetContactLinkCell(iDir, support)) != nullptr;
    }
    if (allVertices) ZIMTopRib::UpdateLocation(iDir, ioEnd);
    return true;
  }
  return false;
}

bool ZIMBlendRib::StopsAtKnownSection(int iDir, ZIMTopRibPropagation iMode, int iEnd, bool& ioEnded) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const bool correctionsForClosed =
      HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, config, "ZIMBlendRib::CheckIfEnded");
  for (int index = iEnd + iDir; HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* known = GetNuplet(index);
    if (!Contains(known, nullptr, kIgnoreConfusion, _StartOfRib, _EndOfRib, nullptr, false)) continue;
    ZIMTopRibNuplet* endSection = GetNuplet(iEnd);
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config, "ZIMBlendRib::CheckIfEnded")) {
      // The end has nothing left to try.
      ZIMTopRibNupletCand* enumeration = endSection->GetNupletCand(iDir);
      ZIM_RETURN_IF_NULL(enumeration, false);
      ZIMTopRibTool* tool = endSection->GetTool();
      for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank) {
        ZIMTopRibSupCand* candidates = endSection->HasSupCand(iDir, tool->GetPosRolling(rank));
        ZIM_RETURN_IF_NULL(candidates, false);
        candidates->Clear();
        candidates->Lock(iMode);
      }
      enumeration->Lock(iMode);
    }
    AsBlend(correctionsForClosed ? known : endSection)->SetTestedForCycle(iDir);
    EndCheckPoint("KnownNuplet:End", iDir);
    if (index == iEnd + iDir || !correctionsForClosed) ioEnded = true;
    return true;
  }
  return true;
}

// Closure

bool ZIMBlendRib::CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iExtended) {
  const ZIMRibClosure savedType = _Type;
  if (ZIMTopRib::CheckIfClosed(iMode, iConnect, false)) return true;
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  if (!iExtended || iMode == ZIMTopRibPropagation::kCoarse ||
      (!macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr) && !macroTool->ShouldBeLongPropagated()))
    return false;

  // Under long propagation the ends may meet where the core's test has not looked.
  _Type = savedType;
  if (GetCheckOption() && _StartOfRib != 0 && _EndOfRib != 0)
    ShowEndsThatMeet(100 * Required(GetFactory())->GetResolution(), false);

  if (_Type == ZIMRibClosure::kRuledOut) _Type = ZIMRibClosure::kUndecided;
  if (_StartOfRib == 0 || _EndOfRib == 0) {
    _Type = ZIMRibClosure::kUndecided;
    return false;
  }
  auto* start = AsBlend(GetNuplet(_StartOfRib));
  auto* end = AsBlend(GetNuplet(_EndOfRib));
  if (_Type == ZIMRibClosure::kUndecided && AreOneOpenSection(start, end)) {
    _Type = ZIMRibClosure::kRuledOut;
    return false;
  }

  const ZIMRawCollint endSupports = GetOutPropagatedSupports(kForward, _EndOfRib);
  const ZIMRawCollint startSupports = GetOutPropagatedSupports(kBackward, _StartOfRib);
  if (_Type == ZIMRibClosure::kUndecided) {
    bool useCandidates = false;
    if (!end->IsSolOkWithLongPropag(*start, kBackward, true, !HasNupletIn(), true, useCandidates) ||
        !start->IsSolOkWithLongPropag(*end, kForward, true, !HasNupletIn(), true, useCandidates))
      _Type = ZIMRibClosure::kRuledOut;
  }
  if (_Type == ZIMRibClosure::kUndecided) JoinEndsUnderLongPropagation(iMode, iConnect, endSupports, startSupports);
  return _Type == ZIMRibClosure::kClosed;
}

void ZIMBlendRib::JoinEndsUnderLongPropagation(ZIMTopRibPropagation iMode, bool iConnect,
                                               const ZIMRawCollint& iEndSupports, const ZIMRawCollint& iStartSupports) {
  ZIMRawCollint both = iEndSupports;
  both.AppendMissing(iStartSupports);
  // The search is made once, when nothing has decided yet; a refused section does not stop it.
  const int from = std::min(FarEndOfConfusedRun(*this, kBackward, _StartOfRib), _StartOfRib);
  const bool inhibitPremature = HasLevel(ZIMQRXVersionLevel_Rib_InhibitPrematureClosingConnection,
                                         GetSoftwareConfiguration(), "ZIMBlendRib::CheckIfClosed");
  for (int index = from; index <= _StartOfRib; ++index) {
    if (inhibitPremature &&
        CheckIfNupletsNeedPropagationForConnection(GetNuplet(_EndOfRib), kAtEnd, GetNuplet(index), kAtStart, iMode))
      continue;
    ZIMJointRecord record;
    int joined = AdvCheckContinuity(_EndOfRib, kForward, kJoinConfusedRun | kJoinAtIndex, GetNuplet(index), record,
                                    nullptr, iMode, false);

    // A support that only one end takes out of its cell is joined one section further on.
    const bool endOnly = both.Size() == 1 && iEndSupports.Contains(both[1]) && !iStartSupports.Contains(both[1]);
    const bool startOnly = both.Size() == 1 && iStartSupports.Contains(both[1]) && !iEndSupports.Contains(both[1]);
    if (joined != 0 && (endOnly || startOnly) &&
        !JoinOneSectionFurther(endOnly ? kBackward : kForward, both[1], iMode, index, record, joined))
      ThrowInternalError(kCodeBadSectionIndex);

    if (joined != 0 && !RibbonIsSmallerThanGap() && (!record || !record->HasDefGeo())) {
      _Type = ZIMRibClosure::kClosed;
      if (iConnect) {
        int startIndex = index;
        ConnectRib(this, joined, kAtEnd, this, startIndex, kAtStart, record.get(), nullptr);
      }
      return;
    }
    _Type = ZIMRibClosure::kRuledOut;
  }
}

void ZIMBlendRib::CutIfClosed() {
  if (_StartOfRib == 0) return;
  int last = 0;
  ZIMTopRibGeoNuplet* geometry = SameGeometry(_StartOfRib, last, kForward);
  ZIM_RETURN_IF_NULL(geometry);
  if (!geometry->IsClosed()) return;
  _ToBeSimplified = true;
  if (last >= _EndOfRib) ZIMTopRib::CutIfClosed(_StartOfRib, last, true);
}

bool ZIMBlendRib::GetUniqueOutNupletForClosedRibbon(bool iGlobal, int& oFirst, int& oLast) {
  if (_Type != ZIMRibClosure::kClosed) return false;
  const int startIndex = GetLastInConsideringSpecMatching(kBackward, nullptr);
  if (!HasIndex(startIndex)) return false;
  bool inRun = false, runEnded = false, found = false;
  int index = startIndex;
  do {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    const bool out = iGlobal ? (section->GetGlobalSolType() & kSolOut) != 0 : section->AreAllRollingSupportsOut();
    if (out) {
      // A second run of out sections: there is no unique one.
      if (runEnded) return false;
      if (!inRun) oFirst = index;
      oLast = index;
      inRun = found = true;
    } else if (inRun) {
      inRun = false;
      runEnded = true;
    }
    index = GetAdjacentNupletIndex(kForward, index, true);
  } while (index != 0 && index != startIndex);
  return found;
}
