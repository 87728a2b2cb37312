/*
 * Follows cells through a journal to their last images, keeping those of the same kind, and rids
 * the journal of resulting cells that lie outside the final body.
 */
#include "topology/ZIMTopJournalTools.h"

#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

template <class Cell>
ZIMList<Cell*> FindLastsOfSameKind(Cell* iCell, const ZIMQRXJournalList* iJournal) {
  if (!iCell) return {};
  // Without a journal there are no images to follow, so the cell stands for itself.
  if (!iJournal) return {iCell};
  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(iCell, images);
  ZIMList<Cell*> cells;
  for (ZIMGeometry* image : images) {
    if (Cell* cell = ZIMCast<Cell>(image)) cells.Append(cell);
  }
  return cells;
}

}  // namespace

void ZIMTopJournalTools::TrimJournal() {
  if (!_Journal || !_Result) return;
  _Journal->Tass();
  // Strays are gathered first and reported after the loop, so that the journal does not change
  // while its items are walked.
  ZIMListPtrZIMGeometry strays;
  for (const ZIMQRXJournalItem* item : _Journal->GetItems()) {
    for (ZIMGeometry* result : item->GetLastObjs()) {
      const ZIMCell* cell = ZIMCast<ZIMCell>(result);
      if (cell && !cell->IsInBody(_Result)) strays.Append(result);
    }
  }
  // Once dead they are intermediates, which the compaction takes out.
  _Journal->ReportDeletion(strays);
  _Journal->Tass();
}

void UpdateEdgesListWithJournal(ZIMListPtrZIMEdge& ioEdges, const ZIMQRXJournalList* iJournal) {
  if (!iJournal) return;
  ZIMListPtrZIMEdge edges;
  for (ZIMEdge* edge : ioEdges) edges.Append(FindLastsOfSameKind(edge, iJournal));
  // If edges A and B both became C, the list holds C twice here and once afterwards.
  edges.RemoveDuplicates();
  ioEdges = edges;
}

ZIMListPtrZIMFace FindLastFacesInBody(ZIMFace* iFace, const ZIMBody* iBody, const ZIMQRXJournalList* iJournal) {
  ZIMListPtrZIMFace faces = FindLastsOfSameKind(iFace, iJournal);
  faces.RemoveIf([&](const ZIMFace* face) { return !face->IsInBody(iBody); });
  return faces;
}
