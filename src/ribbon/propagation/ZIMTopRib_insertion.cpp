// Putting new sections into a ribbon, and the last resort of a step that found none.

#include <cstdlib>
#include <utility>
#include <vector>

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

}  // namespace

int ZIMTopRib::InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
                        int& ioLast, bool, ZIMJointRecord iRecordAfter) {
  // Nothing changes for a direction that is not one, or without a first section.
  if (!IsADirection(iDir) && iDir != kInsideRibbon) return 0;
  ZIM_RETURN_IF_NULL(ioFirst >= 1 && ioFirst <= ioList.Size() && ioList[ioFirst], 0);

  const bool fromOwnList = &ioList == &_Nuplets;
  const int step = ioLast >= ioFirst ? 1 : -1;
  const int count = std::abs(ioLast - ioFirst) + 1;
  ZIMTopRibNuplet* const first = ioList[ioFirst];
  TransferComplementData(iDir, HasIndex(ioIndex) ? _Nuplets[ioIndex] : nullptr, first);

  // The sections in the order of the walk, taken before the list is trimmed.
  std::vector<ZIMTopRibNuplet*> inserted;
  inserted.reserve(static_cast<std::size_t>(count));
  for (int position = ioFirst, n = 0; n < count; position += step, ++n) inserted.push_back(ioList[position]);

  if (IsADirection(iDir)) {
    ZIMTopRibNuplet* const last = ioList[ioLast];
    RemoveFrom(ioIndex, iDir, true);
    if (fromOwnList && iDir == kBackward) {
      ioFirst = _Nuplets.Locate(first);
      ioLast = _Nuplets.Locate(last);
    }
  }
  const bool isDecided = IsDecided(*first);

  // Puts a section at a position of the ribbon, and empties the slot that it came from.
  int walked = ioFirst;
  const auto put = [&](int iPosition, ZIMTopRibNuplet* iNuplet) {
    _Nuplets.InsertAt(iPosition, iNuplet);
    _Connexions.InsertAt(iPosition, nullptr);
    if (!fromOwnList) {
      ioList[walked] = nullptr;
    } else if (iNuplet) {
      // The section now stands twice in the list; the other place is the one it came from.
      int former = _Nuplets.Locate(iNuplet);
      if (former == iPosition) former = _Nuplets.Locate(iNuplet, iPosition + 1);
      if (former != 0) _Nuplets[former] = nullptr;
    }
    walked += step;
  };

  int result = 0;
  if (iDir == kBackward) {
    // Each section goes to the front: the first one ends next to the former first section.
    for (int n = 0; n < count; ++n) {
      put(1, inserted[n]);
      if (n == 0 && isDecided) {
        _StartOfRib = 1;
        _EndOfRib = _EndOfRib == 0 ? 1 : _EndOfRib + 1;
      } else {
        if (_StartOfRib != 0) ++_StartOfRib;
        if (_EndOfRib != 0) ++_EndOfRib;
      }
    }
    result = count;
  } else {
    if (iDir == kInsideRibbon && HasIndex(ioIndex + 1)) {
      // The joint that the sections go into is replaced by two new ones.
      _Connexions[ioIndex + 1].reset();
    }
    for (int n = 0; n < count; ++n) {
      const int position = ioIndex + 1 + n;
      put(position, inserted[n]);
      if (n == 0 && isDecided && iDir == kForward) {
        _EndOfRib = position;
        if (_StartOfRib == 0) _StartOfRib = position;
      }
    }
    if (iDir == kInsideRibbon) {
      if (ioIndex < _StartOfRib) {
        _StartOfRib += count;
        _EndOfRib += count;
      } else if (ioIndex < _EndOfRib) {
        _EndOfRib += count;
      }
    }
    result = ioIndex + 1;
  }

  // Undecided sections behind the new one take its side; a middle insertion runs like one towards the end.
  UpdateLocation(iDir == kInsideRibbon ? kForward : iDir, result);
  if (IsADirection(iDir)) {
    SplitTrackOnNuplet(iDir, result - iDir, false, false, nullptr);
    SplitTrackOnNuplet(-iDir, result, false, false, nullptr);
  }

  if (!HasDeformedGeometry(iRecord)) {
    int previous = iDir == kBackward ? result : result - 1;
    int next = iDir == kBackward ? result + 1 : result;
    if (HasIndex(previous) && HasIndex(next)) {
      ConnectNuplet(_Nuplets, kAtEnd, previous, _Nuplets, kAtStart, next, iRecord.get());
      // A family may have put a section in the joint, before the new one.
      if ((iDir == kBackward ? previous : next) != result) ++_EndOfRib;
    }
  }
  DropIfWithoutGap(iRecord);

  if (iDir == kInsideRibbon) {
    if (!HasDeformedGeometry(iRecordAfter) && HasIndex(result + count)) {
      int previous = result + count - 1, next = result + count;
      ConnectNuplet(_Nuplets, kAtEnd, previous, _Nuplets, kAtStart, next, iRecordAfter.get());
    }
    DropIfWithoutGap(iRecordAfter);
  } else {
    _Type = ZIMRibClosure::kUndecided;
  }

  if (const int joint = iDir == kBackward ? result + 1 : result; HasIndex(joint))
    _Connexions[joint] = std::move(iRecord);
  if (iDir == kInsideRibbon && iRecordAfter && HasIndex(result + count))
    _Connexions[result + count] = std::move(iRecordAfter);

  if (fromOwnList &&
      HasLevel(ZIMQRXVersionLevel_Relim_RibInsertRemoveManagement, GetSoftwareConfiguration(), "ZIMTopRib::InsertAt")) {
    // The places that the sections left. One that still holds a joint record is kept, with its record.
    for (int position = GetSize(); position >= 1; --position) {
      if (_Nuplets[position] || _Connexions[position]) continue;
      _Nuplets.RemovePosition(position);
      _Connexions.RemovePosition(position);
      for (int* index : {&_StartOfRib, &_EndOfRib, &result})
        if (*index >= position) --*index;
    }
  }

  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kTracksChannel)) {
    for (ZIMTopRibNuplet* nuplet : inserted)
      if (nuplet) nuplet->ShowTrack();
    debug->CheckPoint("Inserted Tracks");
  }
  return result;
}

int ZIMTopRib::AttemptSemiDegenNuplet(int iDir, int iEndIndex) {
  ZIMTopRibNuplet* end = GetNuplet(iEndIndex);
  if (!(end->GetGlobalSolType() & kSolIn)) return 0;

  int next = 0;
  if (iDir == kForward) {
    next = iEndIndex + 1;
    if (next > _EndOfRib && IsClosed())
      next = _StartOfRib;
    else if (!HasIndex(next))
      next = 0;
  } else {
    next = iEndIndex - 1;
    if (next < _StartOfRib && IsClosed())
      next = _EndOfRib;
    else if (next < 1)
      next = 0;
  }
  if (next == 0) return 0;

  ZIMTopRibNuplet* nuplet = GetNuplet(next);
  Required(nuplet->ReadGeoNuplet());
  // The next section may leave one support while it stays in another.
  int in = 0, out = 0;
  for (int support = 1; support <= nuplet->GetDimension(); ++support) {
    const int type = nuplet->GetSolTypeOnSupport(support);
    if (type & kSolIn)
      in = support;
    else if (type & kSolOut)
      out = support;
  }
  if (in == 0 || out == 0) return 0;
  ZIMCell* link = end->GetLinkCell(iDir, out);
  if (!link) return 0;

  // Shorter than the gap at the end, the next section is only the crossing of the gap.
  double gap = 0;
  if (!end->GetGapMax(iDir, gap)) return 0;
  const ZIMGeoFactory* factory = Required(GetFactory());
  const double resolution = factory->GetResolution();
  if (resolution > gap || !nuplet->IsDegenerate(gap, ZIMTopRibNuplet::kAllSupports)) return 0;

  ZIMMathPoint onOut, onIn;
  ZIMMathVector unused;
  if (!nuplet->EvalOnNuplet(iDir, out, kAskPoint, onOut, unused) ||
      !nuplet->EvalOnNuplet(iDir, in, kAskPoint, onIn, unused) || onOut.DistanceTo(onIn) < resolution)
    return 0;

  // The track that is out shrinks to the vertex at which the end section leaves that support.
  ZIMVertex* vertex = end->GetEndVertex(iDir, out);
  nuplet->SwapTrack(out, vertex, nullptr, false);
  nuplet->SetSolType(kSolOnBorder, out);
  for (const int side : kBothEnds) {
    // Moving an end vertex forgets the contact there, so the contact is set once the vertex stands.
    nuplet->SwapEndVertex(vertex, out, side);
    nuplet->SetContactType(side, kContactOnBorder, out);
    nuplet->SetLinkCell(side, link, out);
  }
  UpdateLocation(iDir, next);
  return next;
}
