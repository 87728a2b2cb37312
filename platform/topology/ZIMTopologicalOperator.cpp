// Reporting, merging and destroying.

#include "topology/ZIMTopologicalOperator.h"

#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"

namespace {

/// Whether anything holds the vertex but that edge and retired ones: another edge, a domain, or a registration.
bool IsNeededBeyond(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  int idleUses = 0;
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (edge == iEdge || edge->IsRetired()) idleUses += edge->IsClosed() ? 2 : 1;
  }
  return iVertex->GetUseCount() > idleUses;
}

/// The points newer than that tag that only macro points as old as the tag hold: they gained them since, and take
/// them back. Whether there were any.
bool TakeBackNewerPoints(ZIMGeoFactory* ioFactory, int iTag) {
  std::vector<std::pair<ZIMPoint*, std::vector<ZIMMacroPoint*>>> held;
  std::unordered_map<const ZIMPoint*, std::size_t> positions;
  for (ZIMMacroPoint* macroPoint : ZIMMacroPoint::GetGainersUpTo(ioFactory, iTag)) {
    for (ZIMPoint* point : macroPoint->ViewPoints()) {
      if (point->GetTag() <= iTag) continue;
      const auto [found, isNew] = positions.try_emplace(point, held.size());
      if (isNew) held.push_back({point, {}});
      held[found->second].second.push_back(macroPoint);
    }
  }
  bool hasTakenBack = false;
  for (const auto& [point, holders] : held) {
    if (point->GetMode() != ZIMObjectMode::kImplicit || point->IsReferenced()) continue;
    if (point->GetUseCount() != static_cast<int>(holders.size())) continue;
    for (ZIMMacroPoint* holder : holders) hasTakenBack |= holder->TakeBackPointSince(point, iTag);
  }
  return hasTakenBack;
}

void RemoveNewerUnused(ZIMGeoFactory* ioFactory, int iTag) {
  ioFactory->VisitObjectsSince(iTag, [&](ZIMGeometry* iObject) {
    if (iObject->GetMode() == ZIMObjectMode::kImplicit && !iObject->IsUsed() && !iObject->IsReferenced()) {
      ioFactory->Remove(iObject, ZIMRemoveMode::kWithDependencies);
    }
  });
}

void ReportDeletionOnce(ZIMQRXJournalList* ioJournal, ZIMCell* iCell) {
  if (ioJournal->IsLastImage(iCell)) ioJournal->ReportDeletion(iCell);
}

/// Whether the edge is longer than iLength. No curve is shorter than its chord, so a chord of twice that length
/// answers without measuring the curve.
bool IsLongerThan(const ZIMEdge* iEdge, double iLength) {
  ZIMCrvParam start, end;
  if (iEdge->GetParams(start, end) && iEdge->EvalPoint(start).DistanceTo(iEdge->EvalPoint(end)) > 2 * iLength)
    return true;
  return iEdge->GetLength() > iLength;
}

/// FindDirectionAlong for two edges on one curve, when the other edge holds the middle of the kept one: the foot of
/// that middle on the other is the middle itself, so the derivatives there give the answer without seeking the foot.
/// Nothing otherwise.
std::optional<short> FindDirectionOnOneCurve(const ZIMEdge* iKept, const ZIMEdge* iOther) {
  if (iKept->GetCurve() != iOther->GetCurve()) return std::nullopt;
  const ZIMCrvLimits keptLimits = iKept->GetLimits();
  const ZIMCrvLimits otherLimits = iOther->GetLimits();
  if (keptLimits.IsEmpty() || otherLimits.IsEmpty()) return std::nullopt;
  const ZIMCrvParam middle(0.5, keptLimits);
  if (!otherLimits.IsContaining(middle)) return std::nullopt;
  return Dot(iKept->EvalDerivative(middle), iOther->EvalDerivative(middle)) < 0 ? -1 : 1;
}

/// The direction of one edge against another that it is to be merged with. Only when they are too short, or have no
/// geometry, does it take the caller's word.
short FindMergeDirection(const ZIMEdge* iKept, const ZIMEdge* iOther, bool iOpposite) {
  const double resolution = iKept->GetFactory()->GetResolution();
  if (!IsLongerThan(iKept, resolution) || !IsLongerThan(iOther, resolution)) return iOpposite ? -1 : 1;
  if (const std::optional<short> direction = FindDirectionOnOneCurve(iKept, iOther)) return *direction;
  return FindDirectionAlong(iKept, iOther);
}

/// The cells of its domains that another living body created, and may still need as free cells.
std::vector<const ZIMCell*> GetBorrowedCells(const ZIMBody* iBody) {
  std::vector<const ZIMCell*> borrowed;
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) {
    const ZIMDomain* domain = iBody->GetDomain(index);
    for (int position = 1; position <= domain->GetNbCells(); ++position) {
      const ZIMCell* cell = domain->GetCell(position);
      if (cell->GetCreationBody() && cell->GetCreationBody() != iBody) borrowed.push_back(cell);
    }
  }
  return borrowed;
}

/// Where the vertex's own points put it; nothing for a vertex without points, such as one that bounds only edges
/// without a curve.
std::optional<ZIMMathPoint> GetOwnPosition(const ZIMVertex* iVertex) {
  const ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  return macroPoint && macroPoint->GetNbPoints() > 0 ? std::optional(macroPoint->GetMathPoint()) : std::nullopt;
}

/// Puts the surviving vertex of a merge of two places amid its points, once it holds those of both. Kept at the first
/// place, it would leave the second vertex's edges the whole distance away. Vertices farther apart than twice the
/// resolution are merged on purpose, and the first keeps its place.
void PlaceAmidItsPoints(ZIMVertex* ioKept, const std::optional<ZIMMathPoint>& iFormer,
                        const std::optional<ZIMMathPoint>& iOther) {
  if (!iFormer || !iOther) return;
  if (iFormer->DistanceTo(*iOther) <= ZIMGetTolerance(ioKept->GetFactory()).GetLengthEpsilon()) return;
  CentreAmidItsPoints(ioKept);
}

/// What ReportImages tells the journal.
void ReportImagesTo(ZIMQRXJournalList& ioJournal, ZIMCell* iCell, const ZIMListPtrZIMGeometry& iImages) {
  if (iImages.IsEmpty() || (iImages.Size() == 1 && iImages.First() == iCell)) return;
  ioJournal.Report(iImages.Size() == 1 ? ZIMQRXJournal::kModification : ZIMQRXJournal::kSubdivision, {iCell}, iImages);
}

}  // namespace

ZIMBody* ZIMTopologicalOperator::GetBodyFor(const ZIMTopology* iObject) const {
  if (_Body && _Body->IsModifiable()) return _Body;
  ZIMBody* body = iObject ? iObject->GetCreationBody() : nullptr;
  if (!body) ThrowBadTopology();
  return body;
}

// Reporting

ZIMQRXJournalList* ZIMTopologicalOperator::GetJournalFor(int iDimension) const {
  const bool isReported = (iDimension == kFaceDimension && _ReportsFaces) ||
                          (iDimension == kEdgeDimension && _ReportsEdges) ||
                          (iDimension == kVertexDimension && _ReportsVertices);
  return isReported ? GetJournal() : nullptr;
}

void ZIMTopologicalOperator::ReportImages(ZIMCell* iCell, std::span<ZIMCell* const> iImages) const {
  if (ZIMQRXJournalList* journal = iCell ? GetJournalFor(iCell->GetDimension()) : nullptr)
    ReportImagesTo(*journal, iCell, ZIMListPtrZIMGeometry::From(iImages));
}

void ZIMTopologicalOperator::ReportImages(ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces) const {
  if (ZIMQRXJournalList* journal = iEdge ? GetJournalFor(kEdgeDimension) : nullptr)
    ReportImagesTo(*journal, iEdge, ZIMListPtrZIMGeometry::From(iPieces));
}

// Merging

void ZIMTopologicalOperator::MergeVertices(ZIMVertex* ioKept, ZIMVertex* iRemoved) {
  if (!ioKept || !iRemoved || ioKept == iRemoved || iRemoved->IsRemoved()) return;
  const std::optional<ZIMMathPoint> former = GetOwnPosition(ioKept);
  const std::optional<ZIMMathPoint> other = GetOwnPosition(iRemoved);
  AddPointToVertex(ioKept, iRemoved->GetMacroPoint());
  PlaceAmidItsPoints(ioKept, former, other);
  ReportImages(iRemoved, {ioKept});
  if (!iRemoved->IsModifiable()) {
    const ZIMBody* body = _Body ? _Body : ioKept->GetCreationBody();
    for (ZIMEdge* edge : std::vector(iRemoved->GetAllEdges())) {
      if (edge->IsOwnedBy(body)) edge->ReplaceVertex(iRemoved, ioKept);
    }
    ZIMTopCutting::Set({ioKept, iRemoved});
    return;
  }

  // A removal that is waiting would take the records away with the last edge.
  iRemoved->AddUse();
  for (ZIMEdge* edge : std::vector(iRemoved->GetAllEdges())) edge->ReplaceVertex(iRemoved, ioKept);
  while (!iRemoved->GetUses().empty()) iRemoved->GetUses().back()->domain->ReplaceCell(iRemoved, ioKept);
  ZIMTopCutting::PassToMerged(iRemoved, ioKept);
  iRemoved->MoveAttributesTo(ioKept);
  iRemoved->ReleaseUse();
  iRemoved->GetFactory()->Remove(iRemoved, ZIMRemoveMode::kWithDependencies);
}

void ZIMTopologicalOperator::MergeEdges(ZIMEdge* ioKept, ZIMEdge* iOther, bool iOpposite) {
  if (!ioKept || !iOther || ioKept == iOther) return;
  const short direction = FindMergeDirection(ioKept, iOther, iOpposite);
  MergeCurveWithHost(ioKept, iOther, direction);
  const ZIMBody* body = _Body ? _Body : ioKept->GetCreationBody();
  if (!iOther->IsOwnedBy(body)) return;

  for (const short side : {kSideStart, kSideEnd}) {
    MergeVertices(ioKept->GetVertex(side), iOther->GetVertex(static_cast<short>(side * direction)));
  }
  ZIMListPtrZIMDomain holders;
  for (const ZIMCellUse* use : iOther->GetUses()) {
    if (use->domain->IsOwnedBy(body)) holders.AppendIfAbsent(use->domain);
  }
  iOther->AddUse();
  for (ZIMDomain* holder : holders) holder->ReplaceCell(iOther, ioKept, direction);
  ZIMTopCutting::PassToMerged(iOther, ioKept, direction);
  iOther->ReleaseUse();
  ReportImages(iOther, {ioKept});
  iOther->Retire();
}

void TransfertPoecAndPosBeforeMergingVertices(ZIMVertex* ioKept, const ZIMVertex* iRemoved, const ZIMCell* iSupport) {
  if (!ioKept || !iRemoved || !iRemoved->GetMacroPoint()) return;
  const ZIMGeometry* surface = iSupport ? iSupport->GetGeometry() : nullptr;
  for (ZIMPoint* point : iRemoved->GetMacroPoint()->GetPoints()) {
    const ZIMPointOnSurface* onSurface = ZIMCast<ZIMPointOnSurface>(point);
    if (point->IsATypeOf(kPointOnEdgeCurveType) || (onSurface && onSurface->GetSurface() == surface)) {
      AddPointToVertex(ioKept, point);
    }
  }
}

// Destroying

void ZIMTopologicalOperator::DestroyEdge(ZIMEdge* iEdge) {
  if (!iEdge) return;
  ZIMQRXJournalList* journal = GetJournalFor(kEdgeDimension);
  if (journal && !iEdge->IsInBody(_Body)) ReportDeletionOnce(journal, iEdge);
  if (!iEdge->IsModifiable()) return;
  for (const ZIMVertex* end : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    if (end && end->IsModifiable() && !IsNeededBeyond(end, iEdge)) ZIMTopCutting::UnsetAll(end);
  }
  iEdge->Retire();
}

void ZIMTopologicalOperator::DestroyVertex(ZIMVertex* iVertex) {
  if (!iVertex || !iVertex->IsModifiable()) return;
  ZIMTopCutting::UnsetAsGuest(iVertex);
  iVertex->GetFactory()->Remove(iVertex, ZIMRemoveMode::kWithDependencies);
}

void ZIMTopologicalOperator::RemoveCell(ZIMCell* iCell) {
  if (!iCell) return;
  ZIMQRXJournalList* journal = GetJournalFor(kFaceDimension);
  if (journal && iCell->IsATypeOf(kFaceType)) ReportDeletionOnce(journal, iCell);
  iCell->GetFactory()->Remove(iCell, ZIMRemoveMode::kWithDependencies);
}

void ZIMTopologicalOperator::RemoveBody(ZIMBody* iBody) {
  if (!iBody || iBody->IsRemoved()) return;
  const std::vector<const ZIMCell*> borrowed = GetBorrowedCells(iBody);
  for (const ZIMCell* cell : borrowed) cell->AddRef();
  iBody->GetFactory()->Remove(iBody, ZIMRemoveMode::kWithDependencies);
  for (const ZIMCell* cell : borrowed) cell->Release();
}

void ZIMTopologicalOperator::CleanNewerUnused(ZIMBody* iBody) {
  if (iBody) CleanUnusedSince(iBody->GetFactory(), iBody->GetTag());
}

void ZIMTopologicalOperator::CleanUnusedSince(ZIMGeoFactory* ioFactory, int iTag) {
  if (!ioFactory) return;
  // The newer cells go first: a point that only they bound is then held by older macro points alone.
  RemoveNewerUnused(ioFactory, iTag);
  if (TakeBackNewerPoints(ioFactory, iTag)) RemoveNewerUnused(ioFactory, iTag);
}
