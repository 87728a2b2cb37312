// Putting new sections into a ribbon, and the last resort of a step that found none.

#include <cstdlib>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMVertex.h"

namespace {

/// Exactly one of in and out: the section knows on which side of its supports it lies.
bool IsDecided(ZIMTopRibNuplet& iNuplet) {
  const int type = iNuplet.GetGlobalSolType() & kSolInOrOut;
  return type == kSolIn || type == kSolOut;
}

/// A record that describes no gap to close is not kept: the joint is an ordinary one.
void DropIfWithoutGap(ZIMJointRecord& ioRecord) {
  if (ioRecord && !ioRecord->hasDeformationData) ioRecord.reset();
}

bool HasDeformedGeometry(const ZIMJointRecord& iRecord) { return iRecord && iRecord->HasDefGeo(); }

/// Sections in the order of a walk. Most insertions put one or two, which lie inside.
using WalkedList = ZIMInlineVector<ZIMTopRibNuplet*, 4>;

/// The sections from iFirst to iLast of the list, in the order of the walk.
WalkedList WalkedSections(const ZIMListPtrZIMTopRibNuplet& iList, int iFirst, int iLast) {
  const int step = iLast >= iFirst ? 1 : -1;
  const int count = std::abs(iLast - iFirst) + 1;
  WalkedList walked;
  walked.reserve(static_cast<std::size_t>(count));
  for (int position = iFirst, n = 0; n < count; position += step, ++n) walked.push_back(iList[position]);
  return walked;
}

/// Puts sections into a ribbon's lists, shifting its effective part as they go in, and empties the slots of the list
/// they came from.
struct SectionMover {
  ZIMListPtrZIMTopRibNuplet& nuplets;
  ZIMList<ZIMJointRecord>& connexions;
  int& startOfRib;
  int& endOfRib;
  ZIMListPtrZIMTopRibNuplet& source;
  const bool fromOwnList;
  const int step;
  int walked;

  void Put(int iPosition, ZIMTopRibNuplet* iNuplet);
  /// Each section goes to the front: the first one ends next to the former first section. Answers the number put.
  int PutAtFront(const WalkedList& iSections, bool iIsDecided);
  /// The sections go after iIndex, towards the end or into the middle. Answers the position of the first one.
  int PutAfter(int iIndex, int iDir, const WalkedList& iSections, bool iIsDecided);
};

void SectionMover::Put(int iPosition, ZIMTopRibNuplet* iNuplet) {
  nuplets.InsertAt(iPosition, iNuplet);
  connexions.InsertAt(iPosition, nullptr);
  if (!fromOwnList) {
    source[walked] = nullptr;
  } else if (iNuplet) {
    // The section now stands twice in the list; the other place is the one it came from.
    int former = nuplets.Locate(iNuplet);
    if (former == iPosition) former = nuplets.Locate(iNuplet, iPosition + 1);
    if (former != 0) nuplets[former] = nullptr;
  }
  walked += step;
}

int SectionMover::PutAtFront(const WalkedList& iSections, bool iIsDecided) {
  const int count = static_cast<int>(iSections.size());
  for (int n = 0; n < count; ++n) {
    Put(1, iSections[n]);
    if (n == 0 && iIsDecided) {
      startOfRib = 1;
      endOfRib = endOfRib == 0 ? 1 : endOfRib + 1;
    } else {
      if (startOfRib != 0) ++startOfRib;
      if (endOfRib != 0) ++endOfRib;
    }
  }
  return count;
}

int SectionMover::PutAfter(int iIndex, int iDir, const WalkedList& iSections, bool iIsDecided) {
  const int count = static_cast<int>(iSections.size());
  if (iDir == kInsideRibbon && iIndex + 1 >= 1 && iIndex + 1 <= nuplets.Size()) {
    // The joint that the sections go into is replaced by two new ones.
    connexions[iIndex + 1].reset();
  }
  for (int n = 0; n < count; ++n) {
    const int position = iIndex + 1 + n;
    Put(position, iSections[n]);
    if (n == 0 && iIsDecided && iDir == kForward) {
      endOfRib = position;
      if (startOfRib == 0) startOfRib = position;
    }
  }
  if (iDir == kInsideRibbon) {
    if (iIndex < startOfRib) {
      startOfRib += count;
      endOfRib += count;
    } else if (iIndex < endOfRib) {
      endOfRib += count;
    }
  }
  return iIndex + 1;
}

/// The places that the sections left. One that still holds a joint record is kept, with its record.
void DropEmptySlots(ZIMListPtrZIMTopRibNuplet& ioNuplets, ZIMList<ZIMJointRecord>& ioConnexions, int& ioStartOfRib,
                    int& ioEndOfRib, int& ioResult) {
  for (int position = ioNuplets.Size(); position >= 1; --position) {
    if (ioNuplets[position] || ioConnexions[position]) continue;
    ioNuplets.RemovePosition(position);
    ioConnexions.RemovePosition(position);
    for (int* index : {&ioStartOfRib, &ioEndOfRib, &ioResult})
      if (*index >= position) --*index;
  }
}

void ShowInsertedTracks(const WalkedList& iInserted) {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kTracksChannel);
  if (!debug) return;
  for (ZIMTopRibNuplet* nuplet : iInserted)
    if (nuplet) nuplet->ShowTrack();
  debug->CheckPoint("Inserted Tracks");
}

/// The index of the section after the end in iDir, round the closure of a closed ribbon; 0 when there is none.
int IndexBeyondEnd(const ZIMTopRib& iRib, int iDir, int iEndIndex) {
  if (iDir == kForward) {
    const int next = iEndIndex + 1;
    if (next > iRib.GetEndOfRib() && iRib.IsClosed()) return iRib.GetStartOfRib();
    return iRib.HasIndex(next) ? next : 0;
  }
  const int next = iEndIndex - 1;
  if (next < iRib.GetStartOfRib() && iRib.IsClosed()) return iRib.GetEndOfRib();
  return next < 1 ? 0 : next;
}

/// The last support on which the section is in, and the last of the others on which it is out.
void FindSupportsInAndOut(ZIMTopRibNuplet& iNuplet, int& oIn, int& oOut) {
  for (int support = 1; support <= iNuplet.GetDimension(); ++support) {
    const int type = iNuplet.GetSolTypeOnSupport(support);
    if (type & kSolIn)
      oIn = support;
    else if (type & kSolOut)
      oOut = support;
  }
}

/// Whether the next section, shorter than the gap at the end, is only the crossing of the gap: degenerate within the
/// gap, above the resolution, and with its points on the two supports apart.
bool CrossesOnlyTheGap(const ZIMTopRib& iRib, ZIMTopRibNuplet& iEnd, ZIMTopRibNuplet& iNext, int iDir, int iIn,
                       int iOut) {
  double gap = 0;
  if (!iEnd.GetGapMax(iDir, gap)) return false;
  const ZIMGeoFactory* factory = Required(iRib.GetFactory());
  const double resolution = factory->GetResolution();
  if (resolution > gap || !iNext.IsDegenerate(gap, ZIMTopRibNuplet::kAllSupports)) return false;

  ZIMMathPoint onOut, onIn;
  ZIMMathVector unused;
  return iNext.EvalOnNuplet(iDir, iOut, kAskPoint, onOut, unused) &&
         iNext.EvalOnNuplet(iDir, iIn, kAskPoint, onIn, unused) && !(onOut.DistanceTo(onIn) < resolution);
}

/// The track that is out shrinks to the vertex at which the end section leaves that support, on the border there.
void ShrinkOutTrackToVertex(ZIMTopRibNuplet& ioNext, ZIMVertex* iVertex, ZIMCell* iLink, int iOut) {
  ioNext.SwapTrack(iOut, iVertex, nullptr, false);
  ioNext.SetSolType(kSolOnBorder, iOut);
  for (const int side : kBothEnds) {
    // Moving an end vertex forgets the contact there, so the contact is set once the vertex stands.
    ioNext.SwapEndVertex(iVertex, iOut, side);
    ioNext.SetContactType(side, kContactOnBorder, iOut);
    ioNext.SetLinkCell(side, iLink, iOut);
  }
}

}  // namespace

// The joints of inserted sections, kept inline in the insertion, which every step of a growth runs.

[[gnu::always_inline]] inline void ZIMTopRib::ConnectJointBefore(int iDir, int iResult, const ZIMJointRecord& iRecord) {
  int previous = iDir == kBackward ? iResult : iResult - 1;
  int next = iDir == kBackward ? iResult + 1 : iResult;
  if (!HasIndex(previous) || !HasIndex(next)) return;
  ConnectNuplet(_Nuplets, kAtEnd, previous, _Nuplets, kAtStart, next, iRecord.get());
  // A family may have put a section in the joint, before the new one.
  if ((iDir == kBackward ? previous : next) != iResult) ++_EndOfRib;
}

[[gnu::always_inline]] inline void ZIMTopRib::ConnectJointAfter(int iNext, const ZIMJointRecord& iRecordAfter) {
  int previous = iNext - 1, next = iNext;
  ConnectNuplet(_Nuplets, kAtEnd, previous, _Nuplets, kAtStart, next, iRecordAfter.get());
}

[[gnu::always_inline]] inline void ZIMTopRib::KeepJointRecords(int iDir, int iResult, int iCount,
                                                               ZIMJointRecord& ioRecord,
                                                               ZIMJointRecord& ioRecordAfter) {
  if (const int joint = iDir == kBackward ? iResult + 1 : iResult; HasIndex(joint))
    _Connexions[joint] = std::move(ioRecord);
  if (iDir == kInsideRibbon && ioRecordAfter && HasIndex(iResult + iCount))
    _Connexions[iResult + iCount] = std::move(ioRecordAfter);
}

int ZIMTopRib::InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
                        int& ioLast, bool, ZIMJointRecord iRecordAfter) {
  // Nothing changes for a direction that is not one, or without a first section.
  if (!IsADirection(iDir) && iDir != kInsideRibbon) return 0;
  ZIM_RETURN_IF_NULL(ioFirst >= 1 && ioFirst <= ioList.Size() && ioList[ioFirst], 0);

  const bool fromOwnList = &ioList == &_Nuplets;
  ZIMTopRibNuplet* const first = ioList[ioFirst];
  TransferComplementData(iDir, HasIndex(ioIndex) ? _Nuplets[ioIndex] : nullptr, first);
  // Taken before the list is trimmed.
  const WalkedList inserted = WalkedSections(ioList, ioFirst, ioLast);
  const int count = static_cast<int>(inserted.size());
  const int step = ioLast >= ioFirst ? 1 : -1;

  if (IsADirection(iDir)) {
    ZIMTopRibNuplet* const last = ioList[ioLast];
    RemoveFrom(ioIndex, iDir, true);
    if (fromOwnList && iDir == kBackward) {
      ioFirst = _Nuplets.Locate(first);
      ioLast = _Nuplets.Locate(last);
    }
  }
  const bool isDecided = IsDecided(*first);
  SectionMover mover{_Nuplets, _Connexions, _StartOfRib, _EndOfRib, ioList, fromOwnList, step, ioFirst};
  int result =
      iDir == kBackward ? mover.PutAtFront(inserted, isDecided) : mover.PutAfter(ioIndex, iDir, inserted, isDecided);

  // Undecided sections behind the new one take its side; a middle insertion runs like one towards the end.
  UpdateLocation(iDir == kInsideRibbon ? kForward : iDir, result);
  if (IsADirection(iDir)) {
    SplitTrackOnNuplet(iDir, result - iDir, false, false, nullptr);
    SplitTrackOnNuplet(-iDir, result, false, false, nullptr);
  }

  if (!HasDeformedGeometry(iRecord)) ConnectJointBefore(iDir, result, iRecord);
  DropIfWithoutGap(iRecord);
  if (iDir == kInsideRibbon) {
    if (!HasDeformedGeometry(iRecordAfter) && HasIndex(result + count)) ConnectJointAfter(result + count, iRecordAfter);
    DropIfWithoutGap(iRecordAfter);
  } else {
    _Type = ZIMRibClosure::kUndecided;
  }
  KeepJointRecords(iDir, result, count, iRecord, iRecordAfter);

  if (fromOwnList &&
      HasLevel(ZIMQRXVersionLevel_Relim_RibInsertRemoveManagement, GetSoftwareConfiguration(), "ZIMTopRib::InsertAt"))
    DropEmptySlots(_Nuplets, _Connexions, _StartOfRib, _EndOfRib, result);
  ShowInsertedTracks(inserted);
  return result;
}

int ZIMTopRib::AttemptSemiDegenNuplet(int iDir, int iEndIndex) {
  ZIMTopRibNuplet* end = GetNuplet(iEndIndex);
  if (!(end->GetGlobalSolType() & kSolIn)) return 0;
  const int next = IndexBeyondEnd(*this, iDir, iEndIndex);
  if (next == 0) return 0;

  ZIMTopRibNuplet* nuplet = GetNuplet(next);
  Required(nuplet->ReadGeoNuplet());
  // The next section may leave one support while it stays in another.
  int in = 0, out = 0;
  FindSupportsInAndOut(*nuplet, in, out);
  if (in == 0 || out == 0) return 0;
  ZIMCell* link = end->GetLinkCell(iDir, out);
  if (!link) return 0;
  if (!CrossesOnlyTheGap(*this, *end, *nuplet, iDir, in, out)) return 0;

  ShrinkOutTrackToVertex(*nuplet, end->GetEndVertex(iDir, out), link, out);
  UpdateLocation(iDir, next);
  return next;
}
