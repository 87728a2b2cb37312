/*
 * Takes down which cells each modifiable domain reached from a body uses, and puts those lists
 * back on demand. The constructor walks the body once and keeps the uses of the domains, the state
 * of the cells and three marks of the moment: the journal's length, the last tag and the shape
 * moment. Restore rewrites the domains and the body's own list, but cells are only compared: if
 * one differs, it returns false. At the end it cuts the journal back and cleans up what was made
 * since.
 */
#include "topology/ZIMBodyRestorePoint.h"

#include <algorithm>
#include <unordered_set>

#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

bool IsSameUse(const ZIMCellUse& iUse, const ZIMCellUse& iKept) {
  return iUse.cell == iKept.cell && iUse.orientation == iKept.orientation && iUse.pcurve == iKept.pcurve;
}

/// The vertices of an edge, start then end; none for another cell.
std::vector<ZIMVertex*> ReadVertices(const ZIMCell* iCell) {
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
  if (!edge) return {};
  return {edge->GetStartVertex(), edge->GetEndVertex()};
}

std::vector<ZIMCellUse> ReadUses(const ZIMDomain* iDomain) {
  std::vector<ZIMCellUse> uses;
  uses.reserve(static_cast<std::size_t>(iDomain->GetNbCells()));
  for (int position = 1; position <= iDomain->GetNbCells(); ++position) uses.push_back(iDomain->GetUse(position));
  return uses;
}

}  // namespace

ZIMBodyRestorePoint::ZIMBodyRestorePoint(ZIMBody* iBody, ZIMQRXJournalList* ioJournal)
    : _Body(iBody),
      _Journal(ioJournal),
      _NbJournalEntries(ioJournal ? ioJournal->GetNbEntries() : 0),
      _LastTag(iBody ? iBody->GetFactory()->GetLastTag() : 0),
      _Moment(iBody ? ZIMShapeEdits::Now(iBody) : ZIMShapeMoment{}) {
  if (!_Body) return;
  for (int index = 1; index <= _Body->GetNbDomains(); ++index) {
    ZIMLocation location = ZIMLocation::kFull;
    ZIMDomain* domain = _Body->GetDomain(index, &location);
    _BodyDomains.push_back({domain, location});
  }
  // Each object once: a walk from every held domain down through the modifiable part.
  std::unordered_set<const ZIMGeometry*> met;
  std::vector<ZIMDomain*> domains;
  std::vector<ZIMCell*> cells;
  for (const HeldDomain& held : _BodyDomains) domains.push_back(held.domain);
  while (!domains.empty() || !cells.empty()) {
    if (!domains.empty()) {
      ZIMDomain* domain = domains.back();
      domains.pop_back();
      // A frozen domain is skipped, with whatever is reached only through it. The null test must
      // come first, and the insertion last, where it also stops a domain met by two ways from
      // being kept twice.
      if (!domain || !domain->IsModifiable() || !met.insert(domain).second) continue;
      _Domains.push_back({domain, ReadUses(domain)});
      for (const ZIMCellUse& use : _Domains.back().uses) cells.push_back(use.cell);
      continue;
    }
    ZIMCell* cell = cells.back();
    cells.pop_back();
    if (!cell || !cell->IsModifiable() || !met.insert(cell).second) continue;
    KeptCell kept{cell, nullptr, 0, {}, ReadVertices(cell)};
    kept.geometry = cell->GetGeometry(&kept.orientation);
    for (int index = 1; index <= cell->GetNbDomains(); ++index) kept.boundingDomains.push_back(cell->GetDomain(index));
    domains.insert(domains.end(), kept.boundingDomains.begin(), kept.boundingDomains.end());
    // A closed edge gives its vertex twice; the second is dropped when it is popped, as met holds
    // it by then.
    cells.insert(cells.end(), kept.vertices.begin(), kept.vertices.end());
    _Cells.push_back(std::move(kept));
  }
}

bool ZIMBodyRestorePoint::AreCellsUnchanged() const {
  return std::ranges::all_of(_Cells, [&](const KeptCell& iKept) {
    short orientation = 0;
    const ZIMGeometry* geometry = iKept.cell->GetGeometry(&orientation);
    if (geometry != iKept.geometry || orientation != iKept.orientation) return false;
    // The pointer can be the same while the shape under it was edited, which the comparison above
    // does not see.
    if (geometry && ZIMShapeEdits::IsReshapedSince(geometry, _Moment)) return false;
    if (iKept.cell->GetNbDomains() != static_cast<int>(iKept.boundingDomains.size())) return false;
    for (int index = 1; index <= iKept.cell->GetNbDomains(); ++index) {
      // Domains count from 1 and the vector from 0; the size test above keeps the index in range.
      if (iKept.cell->GetDomain(index) != iKept.boundingDomains[static_cast<std::size_t>(index - 1)]) return false;
    }
    return ReadVertices(iKept.cell) == iKept.vertices;
  });
}

bool ZIMBodyRestorePoint::Restore() {
  // Checked before the first change, so a refusal leaves the body as it stands.
  if (!_Body || !AreCellsUnchanged()) return false;
  for (const KeptDomain& kept : _Domains) {
    const std::vector<ZIMCellUse> uses = ReadUses(kept.domain);
    if (std::ranges::equal(uses, kept.uses, IsSameUse)) continue;
    ZIMListPtrZIMCell current;
    for (const ZIMCellUse& use : uses) current.Append(use.cell);
    // The whole list is replaced, as appending only what is lacking would lose the order: from A,
    // C back to A, B, C it would give A, C, B.
    kept.domain->RemoveCells(current);
    std::vector<ZIMOrientedCell> restored;
    restored.reserve(kept.uses.size());
    for (const ZIMCellUse& use : kept.uses) restored.push_back({use.cell, use.orientation, use.pcurve});
    kept.domain->AppendUses(restored);
  }

  bool isSameBody = _Body->GetNbDomains() == static_cast<int>(_BodyDomains.size());
  for (int index = 1; isSameBody && index <= _Body->GetNbDomains(); ++index) {
    ZIMLocation location = ZIMLocation::kFull;
    const ZIMDomain* domain = _Body->GetDomain(index, &location);
    const HeldDomain& held = _BodyDomains[static_cast<std::size_t>(index - 1)];
    isSameBody = domain == held.domain && location == held.location;
  }
  if (!isSameBody) {
    while (_Body->GetNbDomains() > 0) _Body->RemoveDomain(_Body->GetDomain(_Body->GetNbDomains()));
    // AddDomain appends, so adding in the kept order gives each domain its former index.
    for (const HeldDomain& held : _BodyDomains) _Body->AddDomain(held.domain, held.location);
  }
  // The reports name the new objects: they go first, so that nothing holds these any longer.
  if (_Journal) _Journal->DropEntriesFrom(_NbJournalEntries);
  // Comes after the lists are rebuilt, when the kept domains and the body no longer use the newer
  // cells and domains.
  ZIMTopologicalOperator::CleanUnusedSince(_Body->GetFactory(), _LastTag);
  return true;
}
