// The connection of two continuous sections: their facing ends come to share one vertex on every support.

#include "ribbon/propagation/connection.h"

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// One end of the connection.
struct End {
  // Only refers to the section. Copying an End copies the pointer, so changes made through the
  // copy reach the same section.
  ZIMTopRibNuplet* section = nullptr;
  int side = kAtEnd;
};

/// Makes the cached contacts of the two ends agree where both sections stand on the same cell, and tells whether
/// they leave it through one and the same link cell somewhere.
bool CleanLinks(const End& iFirst, const End& iSecond) {
  // Stays false unless, on some support, the two ends have different end vertices but the same
  // link cell. MergeOnSupport then asks for redundant cuttings to be eliminated after each merge.
  bool sharesLink = false;
  for (int support = 1; support <= iFirst.section->GetDimension(); ++support) {
    ZIMTopRibSupport* firstSupport = iFirst.section->GetSupp(support);
    // Contacts are compared only where both sections have the same support cell; a support without
    // a cell is passed over.
    if (!firstSupport->HasSuppCell() || firstSupport->GetSuppCell() != iSecond.section->GetSupp(support)->GetSuppCell())
      continue;
    const ZIMSupContact first = iFirst.section->GetSupContact(iFirst.side, support);
    const ZIMSupContact second = iSecond.section->GetSupContact(iSecond.side, support);

    ZIMCell* firstLink = first.GetLinkCell();
    ZIMCell* secondLink = second.GetLinkCell();
    // Needs two distinct end vertices. When they are already one, or one is missing, control falls
    // to the last two branches, which look only for a link that one side has and the other lacks.
    if (first.GetEndVertex() && second.GetEndVertex() && first.GetEndVertex() != second.GetEndVertex()) {
      // Where one stops at a vertex of the other's link edge, the cutting by the edge is the other's no more.
      if (firstLink && firstLink == secondLink)
        sharesLink = true;
      else if (ZIMCast<ZIMVertex>(firstLink) && ZIMCast<ZIMEdge>(secondLink))
        iSecond.section->SetCutting(iSecond.side, support, nullptr);
      else if (ZIMCast<ZIMVertex>(secondLink) && ZIMCast<ZIMEdge>(firstLink))
        iFirst.section->SetCutting(iFirst.side, support, nullptr);
    } else if (firstLink && !secondLink) {
      // The side without a link has its contact marked as not computed, so that the stored type no
      // longer stands for an end whose counterpart has a link.
      iSecond.section->SetContactType(iSecond.side, kContactNotComputed, support);
    } else if (secondLink && !firstLink) {
      iFirst.section->SetContactType(iFirst.side, kContactNotComputed, support);
    }
  }
  return sharesLink;
}

/// A track edge that the merge left bounded by the removed vertex, as a frozen vertex is, takes the kept one instead.
void RebindTrackEdge(ZIMTopRibNuplet& iSection, int iSupport, ZIMVertex* iKept, ZIMVertex* iRemoved) {
  ZIMEdge* track = iSection.GetTrackEdge(iSupport);
  if (!track) return;
  // The kept vertex must take the same side of the edge as the removed one. A track bounded by the
  // removed vertex at neither side is left alone.
  short side = 0;
  if (track->GetStartVertex() == iRemoved)
    side = kSideStart;
  else if (track->GetEndVertex() == iRemoved)
    side = kSideEnd;
  else
    return;

  // Read before the vertex is removed, because the same point is handed back with the kept vertex.
  ZIMPointOnEdgeCurve* point = track->GetPoint(side);
  track->RemoveVertex(iRemoved);
  track->SetVertex(iKept, side, point);
  // The kept vertex's macro point must also hold the edge's point; it is added only when absent,
  // so a second call makes no duplicate.
  if (ZIMMacroPoint* macroPoint = iKept->GetMacroPoint(); point && macroPoint && !macroPoint->IsContaining(point))
    macroPoint->AddPoint(point);
}

void TraceVertex(const char* iText, ZIMVertex* iVertex) {
  if (!ZIMTopRibObject::GetTraceOption()) return;
  Trace(iText);
  DumpFamily(iVertex, ZIMQRXOutput::GetOut(), 0);
}

/// Merges the end vertices of one support; false stops the whole connection.
bool MergeOnSupport(ZIMTopologicalOperator& ioTopOp, const End& iFirst, const End& iSecond, int iSupport,
                    bool iSharesLink) {
  // True means that the loop over the supports may go on, even when nothing was merged here.
  ZIMVertex* firstVertex = iFirst.section->GetEndVertex(iFirst.side, iSupport);
  ZIMVertex* secondVertex = iSecond.section->GetEndVertex(iSecond.side, iSupport);
  // Also covers two missing vertices, which compare equal; when just one is missing, the next line
  // gives up with false.
  if (firstVertex == secondVertex) return true;
  ZIM_RETURN_IF_NULL(firstVertex && secondVertex, false);
  if (!firstVertex->IsModifiable() || !secondVertex->IsModifiable()) return true;

  // A locked solution keeps its vertex.
  const bool firstLocked = iFirst.section->IsSolLocked(), secondLocked = iSecond.section->IsSolLocked();
  // Two locked solutions are refused only here, after the early returns: they pass if their ends
  // already share a vertex or if one of the vertices is not modifiable.
  if (firstLocked && secondLocked) ThrowInternalError(kCodeBadArgument);
  // The first vertex survives by default. If only the second section is locked, keepSecond is
  // true: the second vertex is kept, the first is removed, and merged denotes the first end.
  const bool keepSecond = secondLocked && !firstLocked;
  ZIMVertex* kept = keepSecond ? secondVertex : firstVertex;
  ZIMVertex* removed = keepSecond ? firstVertex : secondVertex;
  const End& merged = keepSecond ? iFirst : iSecond;

  if (ZIMTopRibObject::GetTraceOption()) {
    Trace("\n", "ConnectNuplet start merging first vertex into second one:", "\n");
    DumpFamily(removed, ZIMQRXOutput::GetOut(), 0);
    DumpFamily(kept, ZIMQRXOutput::GetOut(), 0);
  }

  ZIMCell* track = merged.section->GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(track, false);
  // Remembered before the merge, while the end still has its own vertex, so that it can be put
  // back below if the merge loses it.
  ZIMPointOnEdgeCurve* formerPoint = nullptr;
  if (merged.section->IsVertexTrack(iSupport))
    TransfertPoecAndPosBeforeMergingVertices(kept, removed, merged.section->GetSupp(iSupport)->GetSuppCell());
  else if (merged.section->GetSupp(iSupport)->GetDimension() == kEdgeDimension)
    formerPoint = merged.section->GetEndPointOnEdgeCurve(merged.side, iSupport);

  ioTopOp.MergeVertices(kept, removed);
  if (iSharesLink) ioTopOp.EliminateCuttingRedondancies(kept);
  TraceVertex("ConnectNuplet ended merging vertices. Result is :\n", kept);

  if (HasLevel(ZIMQRXVersionLevel_Ribbon_UpdateEndVertexOnTrack, iFirst.section->GetSoftwareConfiguration(),
               "ZIMTopRibConnectNuplet")) {
    RebindTrackEdge(*iFirst.section, iSupport, kept, removed);
    RebindTrackEdge(*iSecond.section, iSupport, kept, removed);
  }
  // Both sections are told of the replacement, not just the merged one, since either may still
  // refer to the removed vertex.
  for (const End& end : {iFirst, iSecond}) {
    end.section->UpdateEndVertex(removed, kept);
    end.section->UpdateGeoNupletOnEndVertex(iSupport);
  }
  // Restores the point only when the end no longer has one, so a point that came through the merge
  // is not replaced.
  if (formerPoint && !merged.section->GetEndPointOnEdgeCurve(merged.side, iSupport)) {
    merged.section->AddEndPointOnEdgeCurve(merged.side, iSupport, formerPoint);
    if (ZIMTopRibObject::GetTraceOption()) Trace("PointOnEdgeCurve manually transfered after MergeVertices.");
  }
  return true;
}

/// The sides that reach the common cell through another cell are cut there.
void SetIndirectCuttings(const End& iFirst, const End& iSecond, int iSupport, const ZIMTopRibNupletConnexion* iRecord) {
  // Supports count from 1 and the entries of the record from 0: support 1 reads entry 0. Without a
  // record no cutting is set.
  const ZIMTopRibSuppConnexion* record = iRecord ? iRecord->GetSupp(iSupport - 1) : nullptr;
  if (!record) return;
  // The two sides are tested separately, so one, both or neither may be cut by the common cell.
  if (record->flags[kFirstSideMeasure] & kJointIndirect)
    iFirst.section->SetCutting(iFirst.side, iSupport, record->GetCommonCell());
  if (record->flags[kSecondSideMeasure] & kJointIndirect)
    iSecond.section->SetCutting(iSecond.side, iSupport, record->GetCommonCell());
}

}  // namespace

void ZIMTopRibConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int iFirstIndex,
                            ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int iSecondIndex,
                            ZIMTopRibNupletConnexion* iRecord) {
  const End first{ioFirstList[iFirstIndex], iFirstSide};
  const End second{ioSecondList[iSecondIndex], iSecondSide};
  ZIM_RETURN_IF_NULL(first.section && second.section);
  // Sections with different numbers of supports are left unconnected, without an error.
  if (first.section->GetDimension() != second.section->GetDimension()) return;
  ZIMTopRibMacroTool* macroTool = first.section->GetTool()->GetMacroTool();
  if (!macroTool) return;
  ZIMTopologicalOperator& topOp = *macroTool->GetTopologicalOperator(nullptr, nullptr);

  // Must come before the merges: it recognises a shared link by two distinct end vertices, which a
  // merge would have made one.
  const bool sharesLink = CleanLinks(first, second);
  for (int support = 1; support <= first.section->GetDimension(); ++support) {
    // Stopping here does not undo the supports already merged: a failure on support 2 leaves
    // support 1 connected.
    if (!MergeOnSupport(topOp, first, second, support, sharesLink)) return;
    SetIndirectCuttings(first, second, support, iRecord);
  }
}

void ConnectRib(ZIMTopRib* ioFirst, int& ioFirstIndex, int iFirstSide, ZIMTopRib* ioSecond, int& ioSecondIndex,
                int iSecondSide, ZIMTopRibNupletConnexion* iRecord, bool* oComplementOk) {
  ZIM_RETURN_IF_NULL(ioFirst && ioSecond);
  // The check on the complement is made only when the caller asks for its result. A refusal
  // returns before either ribbon is cut.
  if (oComplementOk) {
    *oComplementOk =
        UpdateStateOnComplement(ioFirst, ioFirstIndex, iFirstSide, ioSecond, ioSecondIndex, iSecondSide, false);
    if (!*oComplementOk) return;
  }

  // The sections are held by pointer because the cuts below can change their indices; Locate then
  // finds the new index from the pointer.
  ZIMTopRibNuplet* firstSection = ioFirst->GetNuplet(ioFirstIndex);
  ZIMTopRibNuplet* secondSection = ioSecond->GetNuplet(ioSecondIndex);
  const bool isSameRibbon = ioFirst == ioSecond;

  // Cutting a ribbon at its start renumbers it, and with it the other end when the ribbon is joined to itself.
  ioFirst->RemoveFrom(ioFirstIndex, iFirstSide, true);
  // If the cut at the start drops two sections, a second index of 8 must become 6, or the next cut
  // would fall on the wrong section.
  if (isSameRibbon && iFirstSide == kAtStart) ioSecondIndex = ioFirst->GetNupletList().Locate(secondSection);
  ioSecond->RemoveFrom(ioSecondIndex, iSecondSide, true);
  // The same correction the other way round: the second cut may have shifted the first section.
  if (isSameRibbon && iSecondSide == kAtStart) ioFirstIndex = ioSecond->GetNupletList().Locate(firstSection);

  // Splitting and connecting both use the corrected indices, so they must follow the two cuts.
  ioFirst->SplitTrackOnNuplet(iFirstSide, ioFirstIndex, false, false, nullptr);
  ioSecond->SplitTrackOnNuplet(iSecondSide, ioSecondIndex, false, false, nullptr);
  ioFirst->ConnectNuplet(ioFirst->GetNupletList(), iFirstSide, ioFirstIndex, ioSecond->GetNupletList(), iSecondSide,
                         ioSecondIndex, iRecord);

  ioFirst->UpdateLocation(iFirstSide, ioFirstIndex);
  ioSecond->UpdateLocation(iSecondSide, ioSecondIndex);
  // For a ribbon joined to itself, both calls act on the same object, one for each side, before it
  // is marked closed.
  ioFirst->SetEndOfRib(ioFirstIndex, iFirstSide);
  ioSecond->SetEndOfRib(ioSecondIndex, iSecondSide);
  if (isSameRibbon) ioFirst->SetType(ZIMRibClosure::kClosed);
}
