// The section's side of the cutting records: where its tracks lie in their supports, and where they stop.

#include <utility>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

/// Whether the cell is on the support's border, or is recorded on the support or on its border.
bool CanBeLinkOf(const ZIMTopologicalOperator& iOperator, const ZIMCell* iCell, const ZIMCell* iSupport) {
  if (iCell->IsOnBoundaryOf(iSupport)) return true;
  const ZIMCell* host = iOperator.GetCellSupport(iCell, iSupport);
  // Without a record of the cell on the support, the host is null and the cell cannot serve as a
  // link.
  return host && (host == iSupport || host->IsOnBoundaryOf(iSupport));
}

// Undoes for one face what RecordEnd wrote, so it needs the contact as it was before its link
// changed. A contact off the border has nothing to withdraw.
void WithdrawRecord(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace, const ZIMSupContact& iContact) {
  if (!iContact.IsOnBorder()) return;
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iContact.GetLinkCell()))
    ioOperator.UnsetCutting(iFace, edge, kSideUnknown, iContact.GetEndVertex());
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iContact.GetLinkCell()))
    ioOperator.UnsetCutting(iFace, vertex, iContact.GetEndVertex());
}

// Files the end vertex under its link, which is either an edge or a vertex. A null link matches
// neither cast, so nothing is recorded. The track passed along is null when the track is itself a
// vertex.
void RecordEnd(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace, ZIMCell* iLink, const ZIMSupContact& iContact) {
  ZIMVertex* end = iContact.GetEndVertex();
  ZIMEdge* track = ZIMCast<ZIMEdge>(iContact.GetTrackCell());
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iLink)) {
    // The end vertex is dereferenced here, so an edge link requires one; SetCutting checks this
    // before calling. An end without a macro point is recorded with a null point.
    const ZIMMacroPoint* point = end->GetMacroPoint();
    ioOperator.SetCutting(iFace, edge, kSideUnknown, end, point ? point->GetPointOnCurve(edge->GetCurve()) : nullptr,
                          track);
  }
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iLink)) ioOperator.SetCutting(iFace, vertex, end, track);
}

// A support with its own loop extension knows its old face. Otherwise the given extension must
// have complementary faces: a single one is the answer, while several leave the choice to the
// caller's fallback, which must then not be null.
ZIMFace* FindOldFace(const ZIMTopRibSupport& iSupport, ZIMLoopExtension* iExtension, ZIMFace* iFallback) {
  if (iSupport.HasLoopExtension()) return iSupport.GetOldSuppCell();
  if (!iExtension || !iExtension->HasComplFace()) ThrowInternalError(kCodeImpossibleState);
  if (iExtension->GetNbComplFaces() == 1) return iExtension->GetComplementaryFace(1);
  if (!iFallback) ThrowInternalError(kCodeImpossibleState);
  return iFallback;
}

/// Repeats on one face the records that a track has on another.
struct RecordTransfer {
  struct End {
    ZIMVertex* vertex = nullptr;
    /// Its host in the old face, when it has only one.
    ZIMCell* onlyHost = nullptr;
    /// Its hosts in the old face on which the new face has no record of it.
    ZIMListPtrZIMCell missingHosts{};
  };

  ZIMTopologicalOperator& topOperator;
  ZIMEdge* track;
  // Both faces may still be replaced after construction, but must be final before the first
  // Survey.
  ZIMFace* oldFace;
  ZIMFace* newFace;

  // Finds what the new face lacks for one end. With two or more hosts on either face, the case is
  // accepted only if the new face has none and the track has no host in the old face.
  End Survey(ZIMVertex* iVertex) const {
    End end{iVertex};
    int nbOld = 0, nbNew = 0;
    ZIMCell* oldHost = topOperator.GetCellSupport(iVertex, oldFace, &nbOld);
    const ZIMCell* newHost = topOperator.GetCellSupport(iVertex, newFace, &nbNew);
    // With one old host and no new one, the old host is missing. With the same host on both faces,
    // nothing is. Two old hosts and one new one go past this branch and throw.
    if (nbOld < 2 && nbNew < 2) {
      end.onlyHost = oldHost;
      if (oldHost && oldHost != newHost) end.missingHosts.Append(oldHost);
      return end;
    }
    if (nbNew != 0 || topOperator.GetCellSupport(track, oldFace)) ThrowInternalError(kCodeImpossibleState);
    topOperator.GetAllCellSupports(iVertex, end.missingHosts);
    // The operator lists hosts whatever face they belong to, so those off the old face's border
    // are dropped.
    end.missingHosts.RemoveIf([&](const ZIMCell* iHost) { return !iHost->IsOnBoundaryOf(oldFace); });
    return end;
  }

  /// The ends are in the direction of the track edge.
  void RecordTrack(const End& iStart, const End& iEnd) const {
    ZIMListPtrZIMCell hosts;
    topOperator.GetAllCellSupports(track, hosts);
    // A track already recorded on the new face is left alone, which makes a repeated transfer
    // harmless for it.
    if (topOperator.GetCellSupport(track, newFace) || hosts.Contains(newFace)) return;

    ZIMCell* oldHost = topOperator.GetCellSupport(track, oldFace);
    // With no host in the old face to copy, the track is recorded in the interior of the new face,
    // with its geometry computed there.
    if (!oldHost)
      return topOperator.SetCutting(
          newFace, track, TopologicalBasic::GetGeometryOn(topOperator.GetSoftwareConfiguration(), track, newFace));
    ZIMEdge* border = ZIMCast<ZIMEdge>(oldHost);
    short side = kSideUnknown;
    // Only a border edge that the new face shares can be carried over. A track hosted by the old
    // face itself fails the cast and is not transferred.
    if (!border || !border->IsOnBoundaryOf(newFace, &side)) return;
    // An end hosted by a vertex takes the point of that host on the border; otherwise its own
    // vertex gives the point.
    const auto pointOf = [&](const End& iOne) {
      const ZIMVertex* host = ZIMCast<ZIMVertex>(iOne.onlyHost);
      return TopologicalBasic::GetGeometryOn(host ? host : iOne.vertex, border);
    };
    // The track has a host in the old face here, so Survey would have thrown for an end with
    // several hosts. A null onlyHost therefore means that the end has no host there.
    topOperator.SetCutting(nullptr, newFace, border, side, track, iStart.onlyHost, iEnd.onlyHost, pointOf(iStart),
                           pointOf(iEnd));
  }

  void RecordEnd(const End& iEnd) const {
    for (ZIMCell* host : iEnd.missingHosts) {
      short side = kSideUnknown;
      // The test also fills the side that the edge record needs. A host that does not bound the
      // new face is skipped.
      if (!host->IsOnBoundaryOf(newFace, &side)) continue;
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(host))
        topOperator.SetCutting(newFace, edge, side, iEnd.vertex, TopologicalBasic::GetGeometryOn(iEnd.vertex, edge),
                               track);
      if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(host)) topOperator.SetCutting(newFace, vertex, iEnd.vertex, track);
    }
  }
};

}  // namespace

// Moves one end of a track to another link, first in the operator's records and then in the
// section's own contact. A null link only withdraws the former one. A link that does not belong to
// the support is ignored without an error.
void ZIMTopRibNuplet::SetCutting(int iEnd, int iSupport, ZIMCell* iLinkCell) {
  ZIMTopologicalOperator& topOperator = *GetTopologicalOperator();
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  if (!cell || (iLinkCell && !CanBeLinkOf(topOperator, iLinkCell, cell))) return;
  const ZIMSupContact contact = GetSupContact(iEnd, iSupport);
  if (contact.GetLinkCell() == iLinkCell && contact.IsOnBorder()) return;

  ZIMListPtrZIMFace faces;
  if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) {
    faces.Append(face);
  } else if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
    // A support edge has its records on the faces it bounds in the support's body, so withdrawing
    // and recording both go through this same list.
    TopologicalBasic::GetBnddFaces(edge, GetSupportBody(iSupport), faces);
  } else {
    return;
  }

  for (ZIMFace* face : faces) WithdrawRecord(topOperator, face, contact);
  // A point on the border edge's curve can only be that of the end vertex.
  ZIM_RETURN_IF_NULL(!ZIMCast<ZIMEdge>(iLinkCell) || contact.GetEndVertex());
  // An end vertex is not recorded as lying on itself: such a link becomes null, and the contact
  // ends up without a link.
  ZIMCell* link = iLinkCell == contact.GetEndVertex() ? nullptr : iLinkCell;
  for (ZIMFace* face : faces) RecordEnd(topOperator, face, link, contact);

  SetContactType(iEnd, link ? kContactOnBorder : kContactNoLink, iSupport);
  SetLinkCell(iEnd, link, iSupport);
  if (ZIMTopRibSupCand* candidates = HasSupCand(iEnd, iSupport)) candidates->UnLock();
}

// Only an end on the border of a support face, with the solution there marked confused, has a
// status to look up; otherwise the answer is false.
bool ZIMTopRibNuplet::GetCuttingStatus(int iEnd, int iSupport) {
  const ZIMTopologicalOperator& topOperator = *GetTopologicalOperator();
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  if (!face || !(GetSolTypeOnSupport(iSupport) & kSolConfused)) return false;
  const ZIMSupContact contact = GetSupContact(iEnd, iSupport);
  if (!contact.IsOnBorder()) return false;
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetLinkCell()))
    return topOperator.RetrieveCuttingStatus(face, edge, kSideUnknown, contact.GetEndVertex());
  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(contact.GetLinkCell());
  return vertex && topOperator.RetrieveCuttingStatus(face, vertex, contact.GetEndVertex());
}

void ZIMTopRibNuplet::ReportCutting(int iSupport) {
  ZIMTopologicalOperator& topOperator = *GetTopologicalOperator();
  const bool isAll = iSupport == kAllSupports;
  // Supports count from 1. For support 2 alone the loop runs from 2 to 2; supports whose track is
  // not an edge are skipped.
  for (int support = isAll ? 1 : iSupport; support <= (isAll ? GetDimension() : iSupport); ++support)
    if (ZIMEdge* track = GetTrackEdge(support)) topOperator.ReportContents(track);
}

void ZIMTopRibNuplet::UnsetTrackCutting(int iSupport) {
  ZIMTopologicalOperator& topOperator = *GetTopologicalOperator();
  ZIMEdge* track = GetTrackEdge(iSupport);
  ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  if (!track || !face) return;

  // The track is hosted either by the face itself or by one of its border edges, and each case is
  // withdrawn differently.
  ZIMCell* host = topOperator.GetCellSupport(track, face);
  if (host == face) return topOperator.UnsetCutting(face, track);
  ZIMEdge* border = ZIMCast<ZIMEdge>(host);
  ZIMShell* shell = ZIMCast<ZIMShell>(GetSupportDomain(iSupport));
  // A track with no host on the face also ends here and throws, so callers must know that it is
  // recorded.
  if (!border || !shell) ThrowInternalError(kCodeImpossibleState);
  topOperator.UnsetCutting(border, track, shell);
}

void ZIMTopRibNuplet::SwitchCuttingOnSupport(int iSupport, ZIMLoopExtension* iExtension, ZIMFace* iFallbackOldFace,
                                             ZIMFace* iOldFace, ZIMFace* iNewFace) {
  RecordTransfer transfer{*GetTopologicalOperator(), GetTrackEdge(iSupport), iOldFace, iNewFace};
  ZIMFace* supportFace = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  if (!supportFace || !transfer.track) return;
  // If either face is missing, both are worked out again, and the one that was given is not used.
  if (!iOldFace || !iNewFace) {
    transfer.oldFace = FindOldFace(*GetSupp(iSupport), iExtension, iFallbackOldFace);
    transfer.newFace = supportFace;
  }

  // Both ends are surveyed before anything is written, so the missing hosts reflect the records as
  // they stood before the transfer.
  const ZIMPerEnd<RecordTransfer::End> ends{transfer.Survey(GetEndVertex(kAtStart, iSupport)),
                                            transfer.Survey(GetEndVertex(kAtEnd, iSupport))};
  // RecordTrack wants the ends along the track edge. Orientation 1 picks indexes -1 and 1;
  // orientation -1 picks 1 and -1, which swaps them.
  transfer.RecordTrack(ends[-_Orientation], ends[_Orientation]);
  for (const int end : kBothEnds) transfer.RecordEnd(ends[end]);
}

// Services of the operator

ZIMEdgePieces ZIMTopRibNuplet::SplitEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint) {
  return GetTopologicalOperator()->SplitEdge(iEdge, iPoint);
}

void ZIMTopRibNuplet::MergeEdges(ZIMEdge* ioKept, ZIMEdge* iOther, bool iOpposite) {
  GetTopologicalOperator()->MergeEdges(ioKept, iOther, iOpposite);
}

ZIMEdgePieces ZIMTopRibNuplet::SplitCuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPieceSides* oSides, int iMode,
                                                bool iCutAgain) {
  ZIMEdgePieces pieces = GetTopologicalOperator()->SplitCuttingEdge(iFace, iEdge, oSides, iMode);
  // Only supports that have this edge as track and are plainly in take part, whatever their face.
  // The pieces and sides are updated in place, and a checked piece that splits or proves to be
  // outside makes the call throw.
  if (iCutAgain) CutAgain(iFace, iEdge, pieces, oSides, false, false, true, true);
  return pieces;
}

ZIMEdgePieces ZIMTopRibNuplet::SplitCuttingEdgeWithWorkingWire(ZIMWire* iWire) {
  ZIMBody* body = GetCreationBody();
  if (!iWire || iWire->GetNbCells() != 1 || !body) ThrowInternalError(kCodeBadArgument);
  // The edge is fetched before the wire is disconnected, because afterwards the wire lists the
  // pieces instead.
  ZIMEdge* edge = iWire->GetEdge(1);
  GetTopologicalOperator()->DisconnectWire(iWire);
  // An edge that was not cut is still in this list and keeps its vertices. One that was replaced
  // but not removed gets new vertices at the same macro points, so that it no longer shares those
  // of the pieces.
  const ZIMListPtrZIMEdge pieces = iWire->GetEdges();

  // The pieces alone keep the vertices.
  if (!edge->IsRemoved() && !pieces.Contains(edge))
    for (const short bound : {kSideStart, kSideEnd})
      if (const ZIMVertex* vertex = edge->GetVertex(bound))
        edge->SetVertex(body->CreateVertex(vertex->GetMacroPoint()), bound, edge->GetPoint(bound));
  return {pieces.begin(), pieces.end()};
}
