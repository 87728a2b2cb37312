#include "topology/ZIMDomain.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/topology_clock.h"

namespace {

short SignOf(int iOrientation) { return iOrientation < 0 ? -1 : 1; }

/// A domain only takes cells of its own dimension and factory. Inline, as each use that it takes asks it.
[[gnu::always_inline]] inline void RequireFits(const ZIMCell* iCell, int iDimension, const ZIMGeoFactory* iFactory) {
  if (!iCell || iCell->GetDimension() != iDimension || iCell->GetFactory() != iFactory) {
    throw ZIMTopObjInputError("A domain only takes cells of its own dimension and factory.");
  }
}

/// Lists a use of a cell of that dimension on the cell. An edge is used by the loops of its two faces as a rule, and by
/// a third and a fourth while loops are rebuilt over it before the old ones go: a new one makes room for four at once.
/// Inline, as each use that a domain takes is listed.
[[gnu::always_inline]] inline void ListUseOnCell(ZIMStoredVector<ZIMCellUse*>& ioUses, ZIMCellUse* iUse,
                                                 int iDimension) {
  if (iDimension == kEdgeDimension && ioUses.capacity() == 0) ioUses.reserve(4);
  ioUses.push_back(iUse);
}

/// Appends the positions at which the domain holds the cell. A removed domain is not listed on its cells.
template <class Positions>
void FindPositions(const ZIMDomain* iDomain, const ZIMCell* iCell, Positions& ioPositions) {
  if (!iCell) return;
  if (iDomain->IsRemoved()) {
    for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
      if (iDomain->GetCell(position) == iCell) ioPositions.push_back(position);
    }
    return;
  }
  for (const ZIMCellUse* use : iCell->GetUses()) {
    if (use->domain == iDomain) ioPositions.push_back(use->position);
  }
}

template <class T>
ZIMList<T*> GetCellsOf(const ZIMDomain* iDomain, int iDimension) {
  ZIMListPtrZIMCell cells;
  iDomain->GetAllCells(iDimension, cells);
  return CellsAs<T>(cells);
}

/// Shared by all domains, so that no two have the same stamp.
std::atomic<std::uint64_t> gDomainStamps{0};

}  // namespace

std::uint64_t ZIMDomain::NewStamp() { return gDomainStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// Every edit of every domain, and every new stamp of a cell in one, comes here.
[[gnu::always_inline]] inline void ZIMDomain::Restamp() {
  _ShapeStamp = NewStamp();
  // A skin's shell or a wire gives no cell a new stamp: what reads its cells from above hears of it by the domain
  // clock.
  if (_BoundedCells.empty()) [[unlikely]]
    ZIMNoteDomainChange();
  for (ZIMCell* cell : _BoundedCells) cell->NoteShapeChange();
}

void ZIMDomain::SetLocation(ZIMLocation iLocation) {
  if (iLocation == _Location || iLocation == ZIMLocation::kNoLocation) return;
  RequireModifiable();
  _Location = iLocation;
  // Where it lies on its cell is no use of a cell.
  Restamp();
}

void ZIMDomain::NoteShapeChange() {
  if (_EditNote) {
    _EditNote->cells.clear();
    _EditNote->isWhole = true;
  }
  Restamp();
}

namespace {

/// Lists the cell in the note, unless it is the last listed; past the size of the domain, the note says only that
/// anything may have changed.
template <class Note>
void AppendToNote(Note& ioNote, const ZIMCell* iCell, std::size_t iNbUses) {
  // A note shorter than this is kept whatever the size of the domain.
  constexpr std::size_t kFewCells = 64;
  std::vector<const ZIMCell*>& cells = ioNote.cells;
  // A cell edited several times in a row is listed once.
  if (!cells.empty() && cells.back() == iCell) return;
  if (cells.size() >= std::max(kFewCells, 2 * iNbUses)) {
    cells.clear();
    ioNote.isWhole = true;
    return;
  }
  cells.push_back(iCell);
}

}  // namespace

// Asked at every edit of every domain, which as a rule keeps no note.
[[gnu::always_inline]] inline void ZIMDomain::NoteInEdits(const ZIMCell* iCell) const {
  if (_EditNote && !_EditNote->isWhole) [[unlikely]]
    AppendToNote(*_EditNote, iCell, _Uses.size());
}

void ZIMDomain::NoteCellChange(const ZIMCell* iCell) {
  NoteInEdits(iCell);
  Restamp();
}

void ZIMDomain::StartEditNote() const {
  if (!_EditNote) _EditNote = std::make_unique<EditNote>();
  _EditNote->cells.clear();
  _EditNote->isWhole = false;
}

ZIMMathBox ZIMDomain::GetBoundingBox() const {
  ZIMVertexBoxes met;
  return GetBoundingBox(met);
}

ZIMMathBox ZIMDomain::GetBoundingBox(ZIMVertexBoxes& ioMet) const {
  ZIMMathBox box;
  if (GetDimension() != kEdgeDimension) {
    for (const auto& use : _Uses) box.AddInside(use->cell->GetBoundingBox());
    return box;
  }
  // The edges of a loop or a wire meet at their vertices: each vertex's box is worked out once.
  for (const auto& use : _Uses) box.AddInside(static_cast<const ZIMEdge*>(use->cell)->GetBoundingBox(ioMet));
  return box;
}

namespace {

/// Whether a cell that the domain bounds is in the body. They are faces and volumes, which are in a body by their own
/// domains alone (`ZIMCell::IsInBody`): the walk goes on up through those domains with no call through the table of
/// virtual functions, the latest use of each first as there. Apart, so that a domain that its body holds answers
/// without the walk's frame.
[[gnu::noinline]] bool IsAnyBoundedCellInBody(std::span<ZIMCell* const> iBounded, const ZIMBody* iBody) {
  return std::ranges::any_of(iBounded, [&](const ZIMCell* cell) {
    return std::ranges::any_of(cell->GetUses() | std::views::reverse,
                               [&](const ZIMCellUse* use) { return use->domain->ZIMDomain::IsInBody(iBody); });
  });
}

}  // namespace

bool ZIMDomain::IsInBody(const ZIMBody* iBody) const {
  if (iBody ? std::ranges::find(_Bodies, iBody) != _Bodies.end() : !_Bodies.empty()) return true;
  return !_BoundedCells.empty() && IsAnyBoundedCellInBody(_BoundedCells, iBody);
}

// Its cells

const ZIMCellUse* ZIMDomain::FindUse(const ZIMCell* iCell) const {
  if (!iCell) return nullptr;
  if (IsRemoved()) {
    const auto found = std::ranges::find_if(_Uses, [&](const auto& use) { return use->cell == iCell; });
    return found == _Uses.end() ? nullptr : found->get();
  }
  const ZIMCellUse* first = nullptr;
  for (const ZIMCellUse* use : iCell->GetUses()) {
    if (use->domain == this && (!first || use->position < first->position)) first = use;
  }
  return first;
}

void ZIMDomain::GatherCells(int iDimension, ZIMListPtrZIMCell& ioCells) const {
  const int dimension = GetDimension();
  if (iDimension == dimension) {
    // Its cells are of its own dimension: they need not be asked.
    for (const auto& use : _Uses) ioCells.Append(use->cell);
    return;
  }
  const bool wantsEnds = iDimension == kVertexDimension && dimension == kEdgeDimension;
  for (const auto& use : _Uses) {
    if (!wantsEnds) {
      use->cell->GatherCells(iDimension, ioCells);
      continue;
    }
    // The vertices come in travel order.
    for (const int side : {+use->orientation, -use->orientation}) {
      if (ZIMVertex* end = static_cast<ZIMEdge*>(use->cell)->GetVertex(static_cast<short>(side))) ioCells.Append(end);
    }
  }
}

void ZIMDomain::GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const {
  AppendGatheredCells(oCells, [&](ZIMListPtrZIMCell& ioCells) { GatherCells(iDimension, ioCells); });
}

ZIMListPtrZIMFace ZIMDomain::GetFaces() const { return GetCellsOf<ZIMFace>(this, kFaceDimension); }

ZIMListPtrZIMEdge ZIMDomain::GetEdges() const { return GetCellsOf<ZIMEdge>(this, kEdgeDimension); }

ZIMListPtrZIMVertex ZIMDomain::GetVertices() const { return GetCellsOf<ZIMVertex>(this, kVertexDimension); }

// Editing

void ZIMDomain::AddCell(ZIMCell* iCell, short iOrientation) { InsertCell(iCell, GetNbCells() + 1, iOrientation); }

void ZIMDomain::InsertCell(ZIMCell* iCell, int iPosition, short iOrientation) {
  const int heldAt = GetDimension() == kEdgeDimension ? 0 : GetCellIndex(iCell);
  if (heldAt != 0) return SetOrientationAt(heldAt, iOrientation);
  const ZIMOrientedCell cell{iCell, iOrientation};
  InsertUses(iPosition, {&cell, 1});
}

void ZIMDomain::AppendUses(std::span<const ZIMOrientedCell> iCells) { InsertUses(GetNbCells() + 1, iCells); }

void ZIMDomain::RemoveCell(const ZIMCell* iCell) {
  // A cell is held once as a rule, and an edge by a loop twice at most.
  ZIMInlineVector<int, 2> positions;
  FindPositions(this, iCell, positions);
  EraseUses(positions);
}

void ZIMDomain::RemoveCells(const ZIMListPtrZIMCell& iCells) {
  ZIMInlineVector<int, 8> positions;
  for (const ZIMCell* cell : iCells) FindPositions(this, cell, positions);
  EraseUses(positions);
}

void ZIMDomain::ReplaceCell(const ZIMCell* iOld, ZIMCell* iNew, short iRelativeOrientation) {
  RequireFittingCell(iNew);
  if (iOld != iNew && GetDimension() != kEdgeDimension && Owns(iNew)) return RemoveCell(iOld);
  // A cell is held once as a rule, and an edge by a loop twice at most.
  ZIMInlineVector<int, 2> positions;
  FindPositions(this, iOld, positions);
  for (const int position : positions) {
    const ZIMCellUse& use = GetUse(position);
    const ZIMOrientedCell cell{iNew, SignOf(use.orientation * iRelativeOrientation), use.pcurve};
    ReplaceUse(position, {&cell, 1});
  }
}

void ZIMDomain::ReplaceUse(int iPosition, std::span<const ZIMOrientedCell> iCells) {
  ZIM_ASSERT(iPosition >= 1 && iPosition <= GetNbCells());
  if (iCells.empty()) return EraseUses({&iPosition, 1});
  // The first cell takes the use over, and the others follow it: the use is neither freed nor made again.
  if (iCells.size() > 1) InsertUses(iPosition + 1, iCells.subspan(1));
  RequireModifiable();
  const ZIMOrientedCell& cell = iCells.front();
  RequireFittingCell(cell.cell);
  ZIMCellUse& use = *_Uses[iPosition - 1];
  use.orientation = SignOf(cell.orientation);
  Relink(use.pcurve, cell.pcurve);
  NoteInEdits(use.cell);
  NoteInEdits(cell.cell);
  if (!IsRemoved() && use.cell != cell.cell) {
    std::erase(use.cell->_Uses, &use);
    ListUseOnCell(cell.cell->_Uses, &use, GetDimension());
  }
  Relink(use.cell, cell.cell);
  Restamp();
}

void ZIMDomain::SetOrientationAt(int iPosition, short iOrientation) {
  if (GetUse(iPosition).orientation == SignOf(iOrientation)) return;
  RequireModifiable();
  _Uses[iPosition - 1]->orientation = SignOf(iOrientation);
  NoteInEdits(_Uses[iPosition - 1]->cell);
  Restamp();
}

void ZIMDomain::SetUsePCurve(int iPosition, ZIMPCurve* iPCurve) {
  if (GetUse(iPosition).pcurve == iPCurve) return;
  RequireModifiable();
  Relink(_Uses[iPosition - 1]->pcurve, iPCurve);
  NoteInEdits(_Uses[iPosition - 1]->cell);
  Restamp();
}

void ZIMDomain::InvertUses() {
  RequireModifiable();
  std::ranges::reverse(_Uses);
  for (const auto& use : _Uses) use->orientation = SignOf(-use->orientation);
  RenumberFrom(1);
  NoteShapeChange();
}

void ZIMDomain::ReorderUses(const std::vector<int>& iPositions) {
  RequireModifiable();
  ZIMStoredVector<OwnedUse> reordered(_Uses.get_allocator());
  reordered.reserve(_Uses.size());
  for (const int position : iPositions) reordered.push_back(std::move(_Uses[position - 1]));
  _Uses = std::move(reordered);
  RenumberFrom(1);
  NoteShapeChange();
}

void ZIMDomain::RequireFittingCell(const ZIMCell* iCell) const { RequireFits(iCell, GetDimension(), GetFactory()); }

void ZIMDomain::InsertUses(int iPosition, std::span<const ZIMOrientedCell> iCells) {
  RequireModifiable();
  if (iPosition < 1 || iPosition > GetNbCells() + 1) throw ZIMTopObjInputError("The position is outside the domain.");
  // Those of the domain are read once for all the cells.
  const int dimension = GetDimension();
  const ZIMGeoFactory* factory = GetFactory();
  for (const ZIMOrientedCell& cell : iCells) RequireFits(cell.cell, dimension, factory);

  const int oldCount = GetNbCells();
  const std::size_t needed = _Uses.size() + iCells.size();
  if (iCells.size() > 1 && needed > _Uses.capacity()) _Uses.reserve(std::max(needed, 2 * _Uses.capacity()));
  // Each use is made at the end with its place there, which is its place for good when the cells are appended.
  for (const ZIMOrientedCell& cell : iCells) {
    _Uses.push_back(MakeUse(cell.cell, cell.pcurve, static_cast<int>(_Uses.size()) + 1, SignOf(cell.orientation)));
    Use(cell.cell);
    Use(cell.pcurve);
    NoteInEdits(cell.cell);
    if (IsRemoved()) continue;
    ListUseOnCell(cell.cell->_Uses, _Uses.back().get(), dimension);
  }
  if (iPosition <= oldCount) {
    std::rotate(_Uses.begin() + (iPosition - 1), _Uses.begin() + oldCount, _Uses.end());
    RenumberFrom(iPosition);
  }
  Restamp();
}

void ZIMDomain::EraseUses(std::span<const int> iPositions) {
  if (iPositions.empty()) return;
  RequireModifiable();
  // Few uses go at a time: they are held here until the others have closed up and every one is let go, and then freed
  // in their order, however this ends. Letting go may remove cells, whose storage then goes back first.
  struct Erased {
    const ZIMDomain* domain;
    ZIMInlineVector<ZIMCellUse*, 8> uses;
    ~Erased() {
      for (ZIMCellUse* use : uses) UseDeleter{domain}(use);
    }
  } erased{this, {}};
  for (const int position : iPositions) {
    if (!_Uses[position - 1]) continue;
    NoteInEdits(_Uses[position - 1]->cell);
    erased.uses.push_back(_Uses[position - 1].get());
    _Uses[position - 1].release();
  }
  // The uses that stay close up and take their new positions in one pass, which a long shell walks once. The place
  // that a use moves from takes the null from the place it moves to.
  int position = std::ranges::min(iPositions);
  const auto end = _Uses.end();
  auto kept = _Uses.begin() + (position - 1);
  for (auto use = kept; use != end; ++use) {
    if (!*use) continue;
    (*use)->position = position++;
    if (kept != use) kept->swap(*use);
    ++kept;
  }
  _Uses.erase(kept, _Uses.end());
  Restamp();

  for (ZIMCellUse* use : erased.uses) {
    std::erase(use->cell->_Uses, use);
    Unuse(use->cell);
    Unuse(use->pcurve);
  }
}

void ZIMDomain::UseDeleter::operator()(ZIMCellUse* iUse) const noexcept {
  static_assert(std::is_trivially_destructible_v<ZIMCellUse>);
  domain->FreeStorageBlock(iUse, sizeof(ZIMCellUse));
}

ZIMDomain::OwnedUse ZIMDomain::MakeUse(ZIMCell* iCell, ZIMPCurve* iPCurve, int iPosition, short iOrientation) {
  void* block = AllocateStorageBlock(sizeof(ZIMCellUse));
  return OwnedUse(::new (block) ZIMCellUse{iCell, this, iPCurve, iPosition, iOrientation}, UseDeleter{this});
}

void ZIMDomain::RenumberFrom(int iPosition) {
  for (int position = iPosition; position <= GetNbCells(); ++position) _Uses[position - 1]->position = position;
}

// Lifetime, cloning and streaming

void ZIMDomain::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  for (const auto& use : _Uses) {
    iVisit(use->cell);
    iVisit(use->pcurve);
  }
}

ZIMGeometry* ZIMDomain::Duplicate(const ZIMImages& iImages) const {
  // Most domains are loops of a few edges.
  ZIMInlineVector<ZIMOrientedCell, 8> cells;
  cells.reserve(_Uses.size());
  for (const auto& use : _Uses) cells.push_back({iImages(use->cell), use->orientation, iImages(use->pcurve)});
  ZIMDomain* clone = MakeEmptyClone();
  clone->_Location = _Location;
  clone->AppendUses(cells);
  return clone;
}

void ZIMDomain::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutInt(static_cast<int>(_Location));
  ioStream.PutInt(GetNbCells());
  for (const auto& use : _Uses) {
    ioStream.WriteLink(use->cell);
    ioStream.PutInt(use->orientation);
    ioStream.WriteLink(use->pcurve);
  }
}

void ZIMDomain::Read(ZIMQRXStream& ioStream) {
  _Location = static_cast<ZIMLocation>(ioStream.TakeInt());
  ZIMQRXStream::Require(IsALocation(_Location));
  ZIMListPtrZIMCell cells;
  const int count = ioStream.TakeCount();
  for (int position = 1; position <= count; ++position) {
    ZIMCell* cell = ioStream.ReadLink<ZIMCell>();
    const short orientation = ioStream.TakeSign();
    ZIMPCurve* pcurve = ioStream.ReadOptionalLink<ZIMPCurve>();
    ZIMQRXStream::Require(cell->GetDimension() == GetDimension());
    _Uses.push_back(MakeUse(cell, pcurve, position, orientation));
    cells.Append(cell);
  }
  ZIMQRXStream::Require(GetDimension() == kEdgeDimension || cells.RemoveDuplicates() == 0);
}

void ZIMDomain::OnRevived() {
  for (const auto& use : _Uses) use->cell->_Uses.push_back(use.get());
  // Edits of its cells did not reach it while it was removed.
  NoteShapeChange();
}

void ZIMDomain::OnRemoved() {
  for (const auto& use : _Uses) std::erase(use->cell->_Uses, use.get());
}
