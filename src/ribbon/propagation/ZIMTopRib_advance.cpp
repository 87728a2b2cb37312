// The ways in which a step moves the end of a ribbon without computing a section: over those that it already holds.

#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/cell_geometry.h"

namespace {

// Vertices are compared by identity, on support 1 alone, and against the first contact of each
// exit; an exit without contacts is skipped.
bool EndsOnExit(ZIMTopRibMacroTool& iMacroTool, ZIMTopRibNuplet& iNuplet, int iDir) {
  const ZIMVertex* vertex = iNuplet.GetEndVertex(iDir, 1);
  for (int exit = 1; exit <= iMacroTool.GetNbExitContact(); ++exit)
    if (const ZIMSupContacts* contacts = iMacroTool.GetExitContact(exit);
        contacts && !contacts->empty() && contacts->front().GetEndVertex() == vertex)
      return true;
  return false;
}

/// The one support on which the section is confused, provided that it is out on no other; else 0.
int FindOnlyConfusedSupport(ZIMTopRibNuplet& iNuplet) {
  // Two supports give 1 for confused and in, and 0 for confused twice or for confused and out. The
  // confused test comes first, so the out bit is not looked at on a confused support.
  int confused = 0;
  for (int support = 1; support <= iNuplet.GetDimension(); ++support) {
    if (iNuplet.IsConfused(support)) {
      if (confused != 0) return 0;
      confused = support;
    } else if (iNuplet.GetSupp(support)->GetSolType() & kSolOut) {
      return 0;
    }
  }
  return confused;
}

/// How far the end of the track is, on the face, from the link cell that it is said to stop on.
std::optional<double> DistanceToLink(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace,
                                     const ZIMSupContact& iContact) {
  // Places the same end vertex on the face through the given cell, so the gap is between two
  // positions of one vertex, as seen from the track and from the link. A null cell or a failed
  // evaluation leaves the distance without a value.
  const auto evalThrough = [&](const ZIMCell* iCell, ZIMMathPoint& oPoint) {
    ZIMSurParam param;
    return iCell && TopologicalBasic::GetGeometryOn(iConfig, iFace, iCell, iContact.GetEndVertex(), param) &&
           EvalOnFace(iFace, param, kAskPoint, &oPoint, nullptr);
  };
  ZIMMathPoint onTrack, onLink;
  if (!evalThrough(iContact.GetTrackCell(), onTrack) || !evalThrough(iContact.GetLinkCell(), onLink)) return {};
  return onTrack.DistanceTo(onLink);
}

/// Whether iNext stays on the face that iEnd leaves by an edge, and ends no farther from the border than it starts.
bool HugsBorder(ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iNext, int iSupport, int iDir, ZIMTopRibPropagation iMode,
                const ZIMSoftwareConfiguration* iConfig) {
  const ZIMFace* face = ZIMCast<ZIMFace>(iNext.GetSupp(iSupport)->GetSuppCell());
  if (!face || face != iEnd.GetSupp(iSupport)->GetSuppCell()) return false;

  ZIMSupContact leaving, near, far;
  iEnd.GetSupContact(iDir, iMode, iSupport, &leaving);
  if (!ZIMCast<ZIMEdge>(leaving.GetLinkCell())) return false;
  // The near end of iNext is the one that faces iEnd, hence -iDir. Gaps of 0.02 near and 0.01 far
  // pass, as do equal ones; 0.03 far does not, nor does a gap that could not be computed.
  iNext.GetSupContact(-iDir, iMode, iSupport, &near);
  iNext.GetSupContact(iDir, iMode, iSupport, &far);
  const std::optional<double> nearGap = DistanceToLink(iConfig, face, near);
  const std::optional<double> farGap = DistanceToLink(iConfig, face, far);
  return nearGap && farGap && *farGap <= *nearGap;
}

}  // namespace

// Extends the ribbon over the section next to ioIndex if it matches iReference, and returns its
// index, else 0. Going backward from 3, section 2 becomes the end and 2 is returned.
int ZIMTopRib::AddSolIfFound(int iDir, int& ioIndex, ZIMTopRibNuplet* iReference, ZIMTopRibPropagation iMode) {
  if (!HasIndex(ioIndex + iDir)) return 0;
  ZIM_RETURN_IF_NULL(iReference, 0);
  ZIMTopRibNuplet* next = GetNuplet(ioIndex + iDir);
  const bool matches =
      next->IsSolOk(*iReference, true, iMode) || (ZIMComplementairesFixed(GetSoftwareConfiguration()) &&
                                                  CanConvertNupletOnLoopExtension(iDir, iReference, next, ioIndex));
  if (!matches) return 0;

  const int newEnd = ioIndex + iDir;
  SetEndOfRib(newEnd, iDir);
  UpdateLocation(iDir, newEnd);
  return newEnd;
}

void ZIMTopRib::IncludeNextNupletInRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                          bool iForce) {
  // Taken from the incoming index, since GetEndNuplet then overwrites ioIndex with the ribbon's
  // end. With the end at 5 and ioIndex moved on to 7, section 8 is compared with section 5.
  const int newEnd = ioIndex + iDir;
  if (!HasIndex(newEnd) || Required(GetMacroTool())->GetDefaultTypeSol() == kSolAny) return;

  ioReference = GetEndNuplet(iDir, &ioIndex);
  if (!iForce && (ioReference->GetSolType() & kSolAny)) return;

  ZIMTopRibNuplet* next = GetNuplet(newEnd);
  if (!next->IsSolOk(*ioReference)) return;
  TransferComplementData(iDir, ioReference, next);
  SetEndOfRib(newEnd, iDir);
  UpdateLocation(iDir, newEnd);
  // ioNewIndex is written only on success, so a caller that tests it for 0 must pass it in as 0.
  ioNewIndex = newEnd;
}

void ZIMTopRib::GetNewNupletsInsideRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                          bool& ioReuse, bool& ioReusedOnce, bool& ioGoOn, bool iForce) {
  int firstConfused = 0, lastConfused = 0;
  GetConfusedPart(iDir, ioIndex, firstConfused, lastConfused);
  // Multiplying by iDir lets one comparison serve both ways: at 5 going forward, a confused part
  // up to 7 gives 7 <= 5, false; at 5 going backward, one down to 3 gives -3 <= -5, false. In both
  // cases confused sections lie ahead.
  if (lastConfused * iDir <= ioIndex * iDir) {
    IncludeNextNupletInRibbon(iDir, ioReference, ioIndex, ioNewIndex, false);
    // When no section could be included, the kept solution lists are offered for reuse, a single
    // time thanks to ioReusedOnce; otherwise ioGoOn is cleared, even after a successful inclusion.
    if (ioNewIndex == 0 && GetNbLastSolNupletLists(iDir) > 0 && !ioReusedOnce)
      ioReuse = ioReusedOnce = true;
    else
      ioGoOn = false;
    return;
  }

  // A confused section is passed over, unless it is the one that reaches an exit.
  const auto nextReachesExit = [&] {
    ZIMTopRibNuplet& current = *GetNuplet(ioIndex);
    return current.IsSingleTrack() &&
           HasLevel(ZIMQRXVersionLevel_Fillet_ShortExportOnSynchronousStop, GetSoftwareConfiguration(),
                    "ZIMTopRib::GetNewNupletsInsideRibbon Fillet_ShortExportOnSynchronousStop") &&
           !EndsOnExit(*_MacroTool, current, iDir) && EndsOnExit(*_MacroTool, *GetNuplet(ioIndex + iDir), iDir);
  };
  // Passing over moves ioIndex alone: the end of the ribbon stays where it was until a later
  // section is included.
  if (iForce || nextReachesExit())
    IncludeNextNupletInRibbon(iDir, ioReference, ioIndex, ioNewIndex, true);
  else
    ioIndex += iDir;
}

bool ZIMTopRib::AddConfusedNuplet(int iDir, ZIMTopRibPropagation iMode) {
  if (!IsADirection(iDir)) return false;
  int endIndex = 0, firstConfused = 0, lastConfused = 0;
  ZIMTopRibNuplet* end = GetLastNupletInList(iDir, &endIndex);
  GetConfusedPart(iDir, endIndex, firstConfused, lastConfused);
  if (lastConfused * iDir <= endIndex * iDir) return false;

  ZIMTopRibNuplet& next = *GetNuplet(endIndex + iDir);
  const int confused = FindOnlyConfusedSupport(next);
  if (confused == 0) return false;
  ZIM_RETURN_IF_NULL(end, false);
  if (!HugsBorder(*end, next, confused, iDir, iMode, GetSoftwareConfiguration())) return false;

  // The search serves to learn whether another support could change, in which case the confused
  // section is not added. The loop runs to its end even then, because it also unlocks the
  // candidates of every support.
  ZIMTopRibNupletCand* combinations = GetSupportCandidates(iDir, iMode, end, false);
  ZIM_RETURN_IF_NULL(combinations, false);
  bool otherSupportChanges = false;
  for (int support = 1; support <= end->GetDimension(); ++support) {
    if (support != confused && combinations->GetNbSupportCandidates(support) > 0) otherSupportChanges = true;
    end->GetSupCand(iDir, support)->UnLock();
  }
  if (otherSupportChanges) return false;

  if (iDir == kForward) ThrowInternalError(kCodeImpossibleState);
  SetStartOfRib(endIndex - 1);
  return true;
}

int ZIMTopRib::ExtrapolWithExtraNuplets(int iDir, bool iOnlyOne) {
  int endIndex = 0;
  ZIMListPtrZIMTopRibNuplet extras;
  // Each extracted section is asked in turn for the next one, so the chain ends at the first that
  // has none. Nothing is inserted before the loop is over, so endIndex stays valid.
  for (ZIMTopRibNuplet* nuplet = GetEndNuplet(iDir, &endIndex); (nuplet = nuplet->ExtractExtraNuplet(iDir));) {
    extras.Append(nuplet);
    if (iOnlyOne) break;
  }

  const int count = extras.Size();
  int first = 1, last = count;
  if (count > 0) InsertAt(endIndex, iDir, nullptr, extras, first, last, false, nullptr);
  return count;
}

// The try block covers the whole body, so a ZIMError from any call in it counts as no confusion.
bool ZIMTopRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList,
                                                int iPosition, int, int iDir) try {
  ZIMTopRibNuplet* nuplet = iList[iPosition];
  ZIM_RETURN_IF_NULL(nuplet, false);
  if (nuplet->IsTransition()) return false;

  // Only a ribbon that has left the faces of the body can come back over itself unnoticed.
  bool isExtrapolated = iMode == ZIMTopRibPropagation::kCoarse;
  for (int support = 1; support <= nuplet->GetDimension() && !isExtrapolated; ++support)
    isExtrapolated = nuplet->GetSupp(support)->HasLoopExtension();
  ZIMTopRibNuplet* found = nullptr;
  if (!isExtrapolated || !Contains(nuplet, nullptr, kIgnoreConfusion, _StartOfRib, _EndOfRib, &found, false))
    return false;

  ZIMTopRibNuplet* end = GetEndNuplet(iDir);
  for (int support = 1; support <= Required(GetMacroTool())->GetNbSupports(); ++support)
    if (end->QueryEdgeExtrapolationDone(iDir, support)) return false;
  // Meeting the end section itself is not a return onto the ribbon; the end is marked only when
  // another section was found.
  if (end == found) return false;
  end->SetSigmaNuplet(iDir);
  return true;
} catch (const ZIMError&) {
  return false;
}
