// What the untwisting hands to the relimitation of a fillet ribbon: the border edges of a zone's fill, and the cut of
// the ribbon where the failed zones lie at one of its ends.

#include <algorithm>
#include <climits>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

// Trims a ribbon end back to its failed zones, and lists a fill's border edges as one oriented
// chain. Both methods read the zone records, whose first and last are section indexes of the
// ribbon, so the trimming has to keep those in step with the ribbon. It settles a limit, drops the
// zones past it, then removes faces before the sections that lead to them. The edge listing
// gathers candidates in five parallel lists, filters them by side, and chains them from a section
// next to the zone. It serves each side of a zone once.
bool ZIMTopRibUnTwist::RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal) {
  if (!_Rib) return true;
  if (iDir != kForward && iDir != kBackward) return false;

  // The failed zones must all lie beyond iIndex; the limit is the nearest end of them.
  bool result = true;
  bool anyFailed = false;
  // The seeds lose to the first real index, and the return on no failed zone keeps them out of the
  // arithmetic below.
  int limit = iDir == kForward ? INT_MAX : INT_MIN;
  for (int number = 1; number <= GetNbZones(); ++number) {
    const Zone& zone = _Zones[number - 1];
    // A zone is passed over only when it is both disconnected and successful; one not yet
    // disconnected counts as failed.
    if (zone.disconnected && GetFailureType(number) == ZIMTopRibUnTwistVFill::kSuccess) continue;
    // A failed zone on the wrong side of iIndex makes the answer false but does not stop the
    // trimming for the others.
    if (iDir == kForward ? zone.first < iIndex : zone.last > iIndex) {
      result = false;
      continue;
    }
    anyFailed = true;
    // Forwards, failed zones 5..8 and 11..14 give limit 8: the second starts past it and is
    // dropped below, the first stays as the ribbon's new end.
    limit = iDir == kForward ? std::min(limit, zone.last) : std::max(limit, zone.first);
  }
  if (!anyFailed) return result;

  // Counting down keeps the numbers still to visit valid when a removal shortens the list.
  for (int number = GetNbZones(); number >= 1; --number) {
    const Zone& zone = _Zones[number - 1];
    if (iDir == kForward ? zone.first > limit : zone.last < limit) RemoveTwistedPart(number);
  }
  if (iDir == kBackward) {
    for (Zone& zone : _Zones) {
      // Cutting the start makes the section at limit number 1. With limit 4, a zone 6..9 becomes
      // 3..6.
      zone.first += 1 - limit;
      zone.last += 1 - limit;
    }
  }

  const int end = iDir == kForward ? _Rib->GetEndOfRib() : _Rib->GetStartOfRib();
  // Multiplying by iDir lets one test serve both directions: limit 10 and end 12 visit 11 and 12,
  // limit 4 and start 1 visit 3, 2, 1. The faces go while the sections can still be reached by
  // index.
  for (int index = limit + iDir; _Rib->HasIndex(index) && (end - index) * iDir >= 0; index += iDir)
    _Rib->RemoveFaces(index, iJournal, 0);
  _Rib->SplitTrackOnNuplet(iDir, limit, false, false, nullptr);
  int kept = limit;
  _Rib->RemoveFrom(kept, iDir, true);

  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP2, _Config, "ZIMTopRibUnTwist::RemoveFailedUntwistAtEnd")) {
    for (const int end2 : {kBackward, kForward}) {
      int first = 0, last = 0;
      if (!_Rib->GetExportedPart(end2, first, last) || first <= 0 || last <= 0) continue;
      // Below this level the exported ranges are adjusted here. Backwards with limit 4, 2..9
      // becomes 1..6, the start being clamped; forwards with limit 10, 8..12 becomes 8..10.
      if (iDir == kBackward)
        _Rib->UpdateExportedPart(end2, std::max(1, first - limit + 1), std::max(1, last - limit + 1));
      else
        _Rib->UpdateExportedPart(end2, std::min(first, limit), std::min(last, limit));
    }
  }
  return result;
}

namespace {

/// The fill's border edges of one side, ordered into a chain.
struct FillEdgeChain {
  // The members refer to the caller's lists, so each edit shows there at once. One position
  // describes the same edge in all five, which is why entries are dropped and moved together.
  ZIMListPtrZIMEdge& edges;
  ZIMListPtrZIMCell& cells;
  ZIMListPtrZIMFace& faces;
  ZIMRawCollint& orientations;
  ZIMListPtrZIMTopRibSupport& supports;

  void Drop(int iPos) {
    edges.RemovePosition(iPos);
    cells.RemovePosition(iPos);
    faces.RemovePosition(iPos);
    orientations.RemovePosition(iPos);
    supports.RemovePosition(iPos);
  }
  void Move(int iFrom, int iTo) {
    if (iFrom == iTo) return;
    // The entries are read before Drop, which erases them from every list.
    ZIMEdge* edge = edges[iFrom];
    ZIMCell* cell = cells[iFrom];
    ZIMFace* face = faces[iFrom];
    const int orientation = orientations[iFrom];
    ZIMTopRibSupport* support = supports[iFrom];
    Drop(iFrom);
    edges.InsertAt(iTo, edge);
    cells.InsertAt(iTo, cell);
    faces.InsertAt(iTo, face);
    orientations.InsertAt(iTo, orientation);
    supports.InsertAt(iTo, support);
  }
  void Clear() {
    edges.RemoveAll();
    cells.RemoveAll();
    faces.RemoveAll();
    orientations.RemoveAll();
    supports.RemoveAll();
  }

  /// Chains backwards from iVertex, filling the list from its end; answers the number chained.
  int ChainBackward(ZIMVertex* iVertex) {
    int chained = 0;
    ZIMVertex* current = iVertex;
    for (bool found = current != nullptr; found;) {
      found = false;
      // Positions 1 to unchained are still free and the chained edges fill the tail, so an edge is
      // never taken twice and the loop ends.
      const int unchained = edges.Size() - chained;
      for (int pos = 1; pos <= unchained && !found; ++pos) {
        ZIMEdge* edge = edges[pos];
        if (edge->GetStartVertex() != current && edge->GetEndVertex() != current) continue;
        const bool atStart = edge->GetStartVertex() == current;
        // The sign is relative to the finished chain, which runs towards iVertex. From v3, with
        // edges v1-v2 and v3-v2, the second gets -1 and goes last, then the first gets +1: the
        // list reads v1, v2, v3.
        orientations[pos] = atStart ? -1 : 1;
        current = atStart ? edge->GetEndVertex() : edge->GetStartVertex();
        Move(pos, unchained);
        ++chained;
        found = true;
      }
    }
    return chained;
  }

  /// Chains forwards from iVertex from the list's start; false when some edge stays unchained.
  bool ChainForward(ZIMVertex* iVertex) {
    int chained = 0;
    ZIMVertex* current = iVertex;
    for (bool found = current != nullptr; found;) {
      found = false;
      // Here the chained edges fill the front, so the search starts just after them.
      for (int pos = chained + 1; pos <= edges.Size() && !found; ++pos) {
        ZIMEdge* edge = edges[pos];
        if (edge->GetStartVertex() != current && edge->GetEndVertex() != current) continue;
        const bool atStart = edge->GetStartVertex() == current;
        orientations[pos] = atStart ? 1 : -1;
        current = atStart ? edge->GetEndVertex() : edge->GetStartVertex();
        Move(pos, chained + 1);
        ++chained;
        found = true;
      }
    }
    return chained == edges.Size();
  }
};

}  // namespace

// The lists are emptied on every call, and 0 is answered both for a refused request and for edges
// that could not be chained.
int ZIMTopRibUnTwist::GetFillEdgesForRlm(int iZone, int iKind, int iSide, ZIMListPtrZIMEdge& ioEdges,
                                         ZIMListPtrZIMCell& ioCells, ZIMListPtrZIMFace& ioFaces,
                                         ZIMRawCollint& ioOrientations, ZIMListPtrZIMTopRibSupport& ioSupports) {
  FillEdgeChain chain{ioEdges, ioCells, ioFaces, ioOrientations, ioSupports};
  chain.Clear();
  if (iKind <= 0 || iZone < 1 || iZone > GetNbZones()) return 0;
  Zone& zone = At(iZone);
  // A reference, so setting it at the end marks the zone itself. It is set even if chaining
  // emptied the lists; a later call for that side gets nothing.
  bool& given = iSide == kFillSideIn ? zone.side1EdgesGiven : zone.side2EdgesGiven;
  if (iKind != zone.kind || given || !_Rib || !_Shell || !zone.fill) return 0;

  ZIMListPtrZIMCell allCells;
  zone.fill->GetFillEdgesForRlm(ioEdges, allCells, &ioSupports);
  for (int pos = 1; pos <= ioEdges.Size(); ++pos) {
    // Missing cells are padded with null to keep the lists equally long, as Drop removes the same
    // position from each.
    ioCells.Append(pos <= allCells.Size() ? allCells[pos] : nullptr);
    ioFaces.Append(nullptr);
    ioOrientations.Append(0);
  }
  while (ioSupports.Size() < ioEdges.Size()) ioSupports.Append(nullptr);

  // The face of the skin that each edge bounds.
  for (int facePos = 1; facePos <= _Shell->GetNbCells(); ++facePos) {
    ZIMFace* face = _Shell->GetFace(facePos);
    for (int pos = 1; pos <= ioEdges.Size(); ++pos) {
      if (!ioEdges[pos] || !ioEdges[pos]->IsOnBoundaryOf(face)) continue;
      // A border edge may bound only one face of the skin; a second match throws. An edge that
      // matches none keeps a null face and is dropped below.
      if (ioFaces[pos]) ThrowInternalError(kCodeImpossibleState);
      ioFaces[pos] = face;
    }
  }

  // The side in keeps the edges that lie on a cell of the body, the side out the others, on the cell of their support.
  for (int pos = ioEdges.Size(); pos >= 1; --pos) {
    // The walk goes downwards so that a drop does not shift the positions still to come.
    const bool onCell = ioCells[pos] != nullptr;
    if (!ioEdges[pos] || !ioFaces[pos] || (iSide == kFillSideOut ? onCell : !onCell)) {
      chain.Drop(pos);
      continue;
    }
    if (iSide == kFillSideOut) ioCells[pos] = ioSupports[pos] ? ioSupports[pos]->GetSuppCell() : nullptr;
  }

  const int after = _Rib->GetAdjacentNupletIndex(kForward, zone.last, true);
  ZIMVertex* afterVertex = _Rib->HasIndex(after) ? _Rib->GetNuplet(after)->GetEndVertex(kBackward, iKind) : nullptr;
  // The section before the zone is tried only when no edge touches the vertex after it. That
  // forward chain must take every edge, otherwise the lists are emptied.
  if (chain.ChainBackward(afterVertex) == 0) {
    const int before = _Rib->GetAdjacentNupletIndex(kBackward, zone.first, true);
    ZIMVertex* beforeVertex = _Rib->HasIndex(before) ? _Rib->GetNuplet(before)->GetEndVertex(kForward, iKind) : nullptr;
    if (!beforeVertex || !chain.ChainForward(beforeVertex)) chain.Clear();
  }
  given = true;
  return ioEdges.Size();
}
