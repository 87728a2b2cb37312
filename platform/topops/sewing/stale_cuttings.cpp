#include "topops/sewing/stale_cuttings.h"

#include "base/ZIMInlineVector.h"
#include "base/ZIMOrderedMap.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

namespace {

bool Cuts(const ZIMCutting* iRecord, const ZIMShell* iShell) {
  return iRecord->IsActive() && iShell->Contains(iRecord->GetContext() ? iRecord->GetContext() : iRecord->GetHost());
}

/// A vertex on a track that goes still lies on the edge of the shell along which that track runs.
void MoveBelowTrack(ZIMCutting* iRecord, const ZIMShell* iShell) {
  auto* vertex = static_cast<ZIMVertex*>(iRecord->GetGuest());
  for (const ZIMCutting* along : iRecord->GetHost()->GetGuestCuttings()) {
    ZIMEdge* host = ZIMCast<ZIMEdge>(along->GetHost());
    if (!host || !Cuts(along, iShell)) continue;
    const ZIMCrvParam foot = host->GetCurve()->FindNearestParam(vertex->GetMathPoint(), host->GetLimits());
    if (host->EvalPoint(foot).DistanceTo(vertex->GetMathPoint()) >
        host->GetFactory()->GetResolution() + host->GetTolerance())
      continue;
    ZIMTopCutting::Derive(iRecord, {vertex, host, along->GetContext(), along->GetSide(),
                                    EnsurePointOnCurve(vertex, host->GetCurve(), foot)});
  }
  ZIMTopCutting::Unset(iRecord);
}

}  // namespace

void WithdrawCuttingsExcept(const ZIMShell* iShell, const std::vector<ZIMCell*>& iWanted) {
  ZIMOrderedSet<ZIMCell*> wanted;
  wanted.InsertAll(iWanted);
  for (const ZIMCell* cell : wanted) {
    ForEachBoundingCell(cell, [&](ZIMCell* iEnd) { wanted.Insert(iEnd); });
    for (const ZIMCutting* record : cell->GetGuestCuttings()) {
      if (record->IsActive() && record->GetHost()->GetDimension() == cell->GetDimension())
        wanted.Insert(record->GetHost());
    }
  }

  // A guest that is in the shell already has taken the place of its host in some faces, and must in the others.
  const auto counts = [&](ZIMCell* cell) { return wanted.Contains(cell) || iShell->Contains(cell); };
  // A few as a rule, which these lists hold inside them.
  ZIMInlineVector<ZIMCutting*, 8> stale, stranded;
  for (ZIMCutting* record : ZIMTopCutting::GetActiveCuttings(iShell->GetFactory())) {
    // A wanted guest other than a vertex keeps its record, wherever the record lies.
    const bool keepsRecord = !record->GetGuest()->IsATypeOf(kVertexType) && wanted.Contains(record->GetGuest());
    if (keepsRecord || !Cuts(record, iShell)) continue;
    if (!counts(record->GetGuest())) {
      stale.push_back(record);
    } else if (!counts(record->GetHost()) && record->GetGuest()->IsATypeOf(kVertexType)) {
      stranded.push_back(record);
    }
  }
  for (ZIMCutting* record : stranded) MoveBelowTrack(record, iShell);
  for (ZIMCutting* record : stale) ZIMTopCutting::Unset(record);
}
