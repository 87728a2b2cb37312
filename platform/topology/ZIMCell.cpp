#include "topology/ZIMCell.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <ranges>
#include <tuple>

#include "base/ZIMError.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_users.h"
#include "topology/topology_clock.h"

namespace {

using Entry = ZIMCellIterator::Entry;

/// Tries each link from the cell to a live cell that it directly bounds, whatever its body, until one passes.
template <class Test>
bool AnyUser(const ZIMCell* iCell, const Test& iTest) {
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) {
    for (ZIMEdge* edge : vertex->GetAllEdges()) {
      for (const short side : {kSideStart, kSideEnd}) {
        if (edge->GetVertex(side) == vertex && iTest(Entry{edge, side, nullptr})) return true;
      }
    }
    return false;
  }
  for (const ZIMCellUse* use : iCell->GetUses()) {
    for (ZIMCell* bounded : use->domain->GetBoundedCells()) {
      if (iTest(Entry{bounded, use->orientation, use->domain})) return true;
    }
  }
  return false;
}

/// Hands on the users that are in the body; whether there was one.
template <class Visit>
bool VisitUsersInBody(const ZIMCell* iCell, const ZIMBody* iBody, const Visit& iVisit) {
  bool isUsed = false;
  AnyUser(iCell, [&](const Entry& user) {
    if (user.cell->IsInBody(iBody)) {
      isUsed = true;
      iVisit(user);
    }
    return false;
  });
  return isUsed;
}

/// An edge without a curve only holds vertices for someone, and a retired one is waiting to go.
bool CountsAsFreeUser(const ZIMCell* iUser) {
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iUser);
  return !edge || (edge->GetCurve() && !edge->IsRetired());
}

/// Whether a cell that the given one bounds at that height above it passes the test, each reached by the live links of
/// the cells between; a height of 1 asks its users.
template <class Test>
bool AnyUserAtHeight(const ZIMCell* iCell, int iHeight, const Test& iTest) {
  if (iHeight == 1) return AnyUser(iCell, iTest);
  return AnyUser(iCell, [&](const Entry& user) { return AnyUserAtHeight(user.cell, iHeight - 1, iTest); });
}

/// Folds the side of one more link into ioSide: 0 before the first, kSideUnknown after a second. Whether the search
/// may stop.
bool Meet(short iLinkSide, bool iAnyWillDo, short& ioSide) {
  ioSide = ioSide == 0 ? iLinkSide : kSideUnknown;
  return iAnyWillDo;
}

/// The side of the vertex on the edge: a bound, or both.
short GetSideOnEdge(const ZIMCell* iVertex, const ZIMEdge* iEdge, bool iAnyWillDo) {
  short side = 0;
  for (const short end : {kSideStart, kSideEnd}) {
    if (iEdge->GetVertex(end) == iVertex && Meet(end, iAnyWillDo, side)) break;
  }
  return side;
}

/// The side of the direct link; 0 when there is none. When any side will do, the first link found answers.
short GetDirectSide(const ZIMCell* iCell, const ZIMCell* iBounded, bool iAnyWillDo) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iBounded)) return GetSideOnEdge(iCell, edge, iAnyWillDo);
  short side = 0;
  if (iBounded->IsRemoved()) {
    for (const Entry& entry : iBounded->GetBoundary()) {
      if (entry.cell == iCell && Meet(entry.side, iAnyWillDo, side)) break;
    }
  } else {
    AnyUser(iCell, [&](const Entry& user) { return user.cell == iBounded && Meet(user.side, iAnyWillDo, side); });
  }
  return side;
}

/// Removed objects are reached by no upward link, so they are searched from above.
template <class Holder>
bool SearchDownwards(const Holder* iHolder, const ZIMCell* iCell) {
  ZIMListPtrZIMCell cells;
  iHolder->GetAllCells(iCell->GetDimension(), cells);
  return cells.Contains(iCell);
}

bool HasSoundUses(const ZIMCell* iCell, const ZIMDomain* iDomain) {
  if (std::ranges::count(iDomain->GetBoundedCells(), iCell) != 1) return false;
  for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
    const ZIMCellUse& use = iDomain->GetUse(position);
    if (use.position != position || std::ranges::count(use.cell->GetUses(), &use) != 1) return false;
  }
  return true;
}

/// Whether the cell's domains hold more uses than that: a face with hundreds of holes is counted as far as needed.
bool HasMoreUsesThan(const ZIMCell* iCell, int iNbUses) {
  for (const ZIMDomain* domain : iCell->GetBoundingDomains()) {
    iNbUses -= domain->GetNbCells();
    if (iNbUses < 0) return true;
  }
  return false;
}

/// Where GatherCells of a live face first gives a cell that bounds it: the index of the loop, the position of the use
/// and, for a vertex, which of the use's ends in travel order.
using FacePlace = std::tuple<std::size_t, int, int>;
FacePlace FindFirstPlace(const ZIMCell* iFace, const ZIMCell* iCell) {
  const auto& loops = iFace->GetBoundingDomains();
  FacePlace first{loops.size(), 0, 0};
  const auto meet = [&](const ZIMCellUse* iUse, int iEnd) {
    if (std::ranges::find(iUse->domain->GetBoundedCells(), iFace) == iUse->domain->GetBoundedCells().end()) return;
    const auto loop = static_cast<std::size_t>(std::ranges::find(loops, iUse->domain) - loops.begin());
    first = std::min(first, FacePlace(loop, iUse->position, iEnd));
  };
  for (const ZIMCellUse* use : iCell->GetUses()) meet(use, 0);
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) {
    for (const ZIMEdge* edge : vertex->GetAllEdges()) {
      for (const ZIMCellUse* use : edge->GetUses()) {
        if (edge->GetVertex(use->orientation) == vertex) meet(use, 0);
        if (edge->GetVertex(static_cast<short>(-use->orientation)) == vertex) meet(use, 1);
      }
    }
  }
  return first;
}

// The common boundary of two cells.

/// Below this many cells, asking each whether it bounds the other costs less than gathering the other's.
constexpr int kFewCells = 8;
/// Asking one cell costs about as much as gathering this many direct uses of the other.
constexpr int kUsesPerQuestion = 8;
/// Room for the cells of a common face at once, rather than growing to it.
constexpr int kRoomAtFirst = 16;

/// Appends those of the other's cells that bound the live face, each once, in the order in which GatherCells of the
/// face would first give them.
void AppendInFaceOrder(const ZIMCell* iFace, const ZIMListPtrZIMCell& iOthers, ZIMListPtrZIMCell& oCells) {
  ZIMListPtrZIMCell common;
  for (ZIMCell* cell : iOthers)
    if (!common.Contains(cell) && cell->IsOnBoundaryOf(iFace)) common.Append(cell);
  std::vector<std::pair<FacePlace, ZIMCell*>> placed;
  for (ZIMCell* cell : common) placed.emplace_back(FindFirstPlace(iFace, cell), cell);
  std::ranges::sort(placed, {}, &std::pair<FacePlace, ZIMCell*>::first);
  for (const auto& [place, cell] : placed) oCells.AppendIfAbsent(cell);
}

/// A loop gives the ends of its uses in travel order, so that each vertex mostly comes twice in a row, and a closed
/// loop's first vertex once more at its end: each is asked once, and the answer keeps only first comers anyway.
void DropRepeatsOfTravel(ZIMListPtrZIMCell& ioCells) {
  auto distinct = std::unique(ioCells.begin(), ioCells.end());
  if (distinct - ioCells.begin() > 1 && *(distinct - 1) == ioCells.First()) --distinct;
  ioCells.Resize(static_cast<int>(distinct - ioCells.begin()));
}

/// Keeps the cells that the other holds and that bound it. The held cells are sorted and searched, with no set made of
/// them.
void KeepThoseHeldOnBoundary(ZIMListPtrZIMCell& ioCells, ZIMListPtrZIMCell& ioHeld, const ZIMCell* iCell) {
  std::ranges::sort(ioHeld);
  ioCells.RemoveIf(
      [&](ZIMCell* cell) { return !std::ranges::binary_search(ioHeld, cell) || !cell->IsOnBoundaryOf(iCell); });
}

/// Stamps are drawn from one count, so that no two edits anywhere give a cell the same one.
std::atomic<std::uint64_t> gShapeStamps{0};
/// The changes of cutting records.
std::atomic<std::uint64_t> gRecordChanges{0};
/// The edits of domains that bound no cell, and the changes of the domains of bodies.
std::atomic<std::uint64_t> gDomainChanges{0};
/// The kinds of sharpness stored on frozen edges, and the domains taken out of frozen bodies.
std::atomic<std::uint64_t> gFrozenEdits{0};
/// The kinds of sharpness stored on any edge.
std::atomic<std::uint64_t> gStoredKinds{0};

}  // namespace

ZIMCell* ZIMCellIterator::Next(short* oSide, ZIMDomain** oDomain) {
  if (_Next == _Entries.size()) return nullptr;
  const Entry& entry = _Entries[_Next++];
  if (oSide) *oSide = entry.side;
  if (oDomain) *oDomain = entry.domain;
  return entry.cell;
}

// Downwards

std::vector<Entry> ZIMCell::GetBoundary() const {
  std::vector<Entry> boundary;
  std::size_t nbUses = 0;
  for (const ZIMDomain* domain : _Domains) nbUses += domain->_Uses.size();
  boundary.reserve(nbUses);
  for (ZIMDomain* domain : _Domains) {
    for (const auto& use : domain->_Uses) boundary.push_back({use->cell, use->orientation, domain});
  }
  return boundary;
}

std::unique_ptr<ZIMCellIterator> ZIMCell::CreateBoundaryIterator() const {
  return std::make_unique<ZIMCellIterator>(GetBoundary());
}

void ZIMCell::GatherCells(int iDimension, ZIMListPtrZIMCell& ioCells) const {
  const int dimension = GetDimension();
  if (iDimension == dimension) return ioCells.Append(const_cast<ZIMCell*>(this));
  if (iDimension > dimension || iDimension < kVertexDimension) return;
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(this)) {
    for (const short side : {kSideStart, kSideEnd}) {
      if (ZIMVertex* vertex = edge->GetVertex(side)) ioCells.Append(vertex);
    }
  }
  for (const ZIMDomain* domain : _Domains) domain->GatherCells(iDimension, ioCells);
}

void AppendGatheredCells(ZIMListPtrZIMCell& oCells, ZIMFunctionRef<void(ZIMListPtrZIMCell&)> iGather) {
  // The list keeps its room from one call to the next, unless it grew large.
  constexpr int kRoomKept = 4096;
  thread_local ZIMListPtrZIMCell cells;
  cells.RemoveAll();
  iGather(cells);
  oCells.AppendMissing(cells);
  if (cells.Size() > kRoomKept) cells = ZIMListPtrZIMCell();
}

void ZIMCell::GetAllCells(int iDimension, ZIMListPtrZIMCell& oCells) const {
  // Nothing that gathering calls asks for all cells again.
  AppendGatheredCells(oCells, [&](ZIMListPtrZIMCell& ioCells) { GatherCells(iDimension, ioCells); });
}

namespace {

/// What ZIMCell::IsOnBoundaryOf answers of any cells but an edge or a face and a live cell directly above it, a vertex
/// and an edge, and a vertex and a live face.
[[gnu::noinline]] bool IsOnBoundaryOtherwise(const ZIMCell* iCell, const ZIMCell* iBounded, short* oSide) {
  const int dimension = iCell->GetDimension(), boundedDimension = iBounded->GetDimension();
  if (boundedDimension <= dimension) return false;
  short side = kSideUnknown;
  if (boundedDimension == dimension + 1) {
    side = GetDirectSide(iCell, iBounded, !oSide);
    if (side == 0) return false;
  } else if (iBounded->IsRemoved()) {
    if (!SearchDownwards(iBounded, iCell)) return false;
  } else if (!AnyUserAtHeight(iCell, boundedDimension - dimension,
                              [&](const Entry& user) { return user.cell == iBounded; })) {
    return false;
  }
  if (oSide) *oSide = side;
  return true;
}

/// Whether the vertex bounds the live face, through the uses of its edges, as AnyUserAtHeight walks them.
bool IsVertexOnFace(const ZIMVertex* iVertex, const ZIMCell* iFace) {
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (edge->GetVertex(kSideStart) != iVertex && edge->GetVertex(kSideEnd) != iVertex) continue;
    for (const ZIMCellUse* use : edge->GetUses()) {
      if (std::ranges::find(use->domain->GetBoundedCells(), iFace) != use->domain->GetBoundedCells().end()) return true;
    }
  }
  return false;
}

/// The side of the cell's direct link to the live cell above it, from the uses of the cell, as GetDirectSide finds it.
short GetSideAmongUses(const ZIMCell* iCell, const ZIMCell* iBounded, bool iAnyWillDo) {
  short side = 0;
  for (const ZIMCellUse* use : iCell->GetUses()) {
    for (const ZIMCell* bounded : use->domain->GetBoundedCells()) {
      if (bounded == iBounded && Meet(use->orientation, iAnyWillDo, side)) return side;
    }
  }
  return side;
}

}  // namespace

bool ZIMCell::IsOnBoundaryOf(const ZIMCell* iCell, short* oSide) const {
  if (!iCell) return false;
  const int dimension = GetDimension(), boundedDimension = iCell->GetDimension();
  // Mostly an edge is asked about a live face, or a face about a live volume, which its uses tell; next most often a
  // vertex about an edge, whose bounds tell it, or about a live face, through its edges.
  const ZIMEdge* edge = dimension == kVertexDimension ? ZIMCast<ZIMEdge>(iCell) : nullptr;
  const ZIMVertex* vertex =
      dimension == kVertexDimension && boundedDimension == kFaceDimension ? ZIMCast<ZIMVertex>(this) : nullptr;
  short side = 0;
  if (edge) {
    side = GetSideOnEdge(this, edge, !oSide);
  } else if (iCell->IsRemoved() || (!vertex && (boundedDimension != dimension + 1 || dimension == kVertexDimension))) {
    return IsOnBoundaryOtherwise(this, iCell, oSide);
  } else if (vertex) {
    side = IsVertexOnFace(vertex, iCell) ? kSideUnknown : 0;
  } else {
    side = GetSideAmongUses(this, iCell, !oSide);
  }
  if (side == 0) return false;
  if (oSide) *oSide = side;
  return true;
}

void ZIMCell::GetCommonBoundary(const ZIMCell* iCell, int iDimension, ZIMListPtrZIMCell& oCells) const {
  if (!iCell || iDimension >= GetDimension() || iDimension >= iCell->GetDimension()) return;
  // A face of many uses beside a small cell, as a plate with dozens of holes beside a boss: the few cells of the other
  // that bound the face are taken in the order in which the face gives them, without gathering the face's.
  if (GetDimension() == kFaceDimension && !IsRemoved() && HasMoreUsesThan(this, kFewCells)) {
    ZIMListPtrZIMCell others;
    others.Reserve(kRoomAtFirst);
    iCell->GatherCells(iDimension, others);
    if (HasMoreUsesThan(this, others.Size() * kUsesPerQuestion)) return AppendInFaceOrder(this, others, oCells);
  }
  ZIMListPtrZIMCell cells;
  cells.Reserve(kRoomAtFirst);
  GatherCells(iDimension, cells);
  DropRepeatsOfTravel(cells);
  if (cells.Size() <= kFewCells || HasMoreUsesThan(iCell, cells.Size() * kUsesPerQuestion)) {
    cells.RemoveIf([&](const ZIMCell* cell) { return !cell->IsOnBoundaryOf(iCell); });
  } else {
    // Only a cell that the other holds, at some depth, can bound it, so only those are asked.
    ZIMListPtrZIMCell held;
    held.Reserve(kRoomAtFirst);
    iCell->GatherCells(iDimension, held);
    KeepThoseHeldOnBoundary(cells, held, iCell);
  }
  oCells.AppendMissing(cells);
}

bool ZIMCell::HasCommonBoundary(const ZIMCell* iCell, int iDimension) const {
  if (!iCell || iDimension >= GetDimension() || iDimension >= iCell->GetDimension()) return false;
  ZIMListPtrZIMCell cells;
  GatherCells(iDimension, cells);
  return std::ranges::any_of(cells, [&](const ZIMCell* iOne) { return iOne->IsOnBoundaryOf(iCell); });
}

// Upwards

bool ZIMCell::IsInBody(const ZIMBody* iBody) const {
  // A cell that a later body shares with the one it was made in, as a fillet's working body shares the untouched faces
  // of its input, is asked mostly about the later body, whose domain took it last: the latest use is asked first. The
  // answer is the same in any order.
  return std::ranges::any_of(_Uses | std::views::reverse,
                             [&](const ZIMCellUse* use) { return use->domain->IsInBody(iBody); });
}

// Through the cells of the domain's dimension above it, each asked whether the domain holds it.
bool ZIMCell::IsInDomainAbove(const ZIMDomain* iDomain) const {
  if (iDomain->IsRemoved()) return SearchDownwards(iDomain, this);
  return AnyUserAtHeight(this, iDomain->GetDimension() - GetDimension(), [&](const Entry& user) {
    return std::ranges::any_of(user.cell->GetUses(), [&](const ZIMCellUse* use) { return use->domain == iDomain; });
  });
}

void VisitUsers(const ZIMCell* iCell, const ZIMBody* iBody, ZIMFunctionRef<void(const Entry&)> iVisit) {
  if (VisitUsersInBody(iCell, iBody, iVisit) || !iCell->IsFreeIn(iBody)) return;
  for (const Entry& user : iCell->GetUsers(iBody)) iVisit(user);
}

std::vector<Entry> ZIMCell::GetUsers(const ZIMBody* iBody) const {
  std::vector<Entry> users;
  // Above a vertex, each use is mostly one user.
  if (!ZIMCast<ZIMVertex>(this)) users.reserve(_Uses.size());
  const auto keep = [&](const Entry& user) { users.push_back(user); };
  if (VisitUsersInBody(this, iBody, keep) || !IsFreeIn(iBody)) return users;
  AnyUser(this, [&](const Entry& user) {
    if (user.cell->WasCreatedBy(iBody) && CountsAsFreeUser(user.cell)) keep(user);
    return false;
  });
  return users;
}

void ZIMCell::GetDomainsInBody(const ZIMBody* iBody, ZIMListPtrZIMDomain& oDomains,
                               ZIMList<short>& oOrientations) const {
  const bool isFree = IsFreeIn(iBody);
  for (const ZIMCellUse* use : _Uses) {
    const bool isSeen = isFree ? use->domain->IsFreeIn(iBody) : use->domain->IsInBody(iBody);
    if (isSeen && oDomains.AppendIfAbsent(use->domain)) oOrientations.Append(use->orientation);
  }
}

void ZIMCell::GetNeighbours(const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) const {
  ZIMListPtrZIMCell neighbours;
  for (const Entry& boundary : GetBoundary()) {
    for (const Entry& user : boundary.cell->GetUsers(iBody)) {
      if (user.cell != this) neighbours.Append(user.cell);
    }
  }
  oCells.AppendMissing(neighbours);
}

// Lying on other cells

void ZIMCell::GetCarriers(const ZIMBody* iBody, ZIMListPtrZIMCell& oCells) const {
  for (int dimension = kVertexDimension; dimension <= kFaceDimension; ++dimension) {
    for (const ZIMCutting* record : _GuestCuttings) {
      ZIMCell* host = record->GetHost();
      if (host->GetDimension() == dimension && (!iBody || host->IsInBody(iBody))) oCells.AppendIfAbsent(host);
    }
  }
}

bool ZIMCell::LiesOn(const ZIMCell* iCell) const {
  const auto isPartOfCell = [&](const ZIMCell* part) { return part == iCell || part->IsOnBoundaryOf(iCell); };
  return isPartOfCell(this) ||
         std::ranges::any_of(_GuestCuttings, [&](const ZIMCutting* record) { return isPartOfCell(record->GetHost()); });
}

bool ZIMCell::LiesOn(const ZIMBody* iBody) const {
  return IsInBody(iBody) || std::ranges::any_of(_GuestCuttings, [&](const ZIMCutting* record) {
           return record->GetHost()->IsInBody(iBody);
         });
}

bool ZIMCell::Check() const {
  if (IsRemoved() || !CheckOwnData()) return false;
  if (!std::ranges::all_of(_Domains, [&](const ZIMDomain* domain) { return HasSoundUses(this, domain); })) return false;
  return std::ranges::all_of(GetBoundary(), [](const Entry& entry) { return entry.cell->Check(); });
}

// Edits

std::uint64_t ZIMTopologyClock() {
  return gShapeStamps.load(std::memory_order_relaxed) + gRecordChanges.load(std::memory_order_relaxed);
}

void ZIMCell::NoteGuestRecordChange() {
  _GuestRecordStamp = gRecordChanges.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t ZIMDomainClock() { return gDomainChanges.load(std::memory_order_relaxed); }

void ZIMNoteDomainChange() { gDomainChanges.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ZIMFrozenEditClock() { return gFrozenEdits.load(std::memory_order_relaxed); }

void ZIMNoteFrozenEdit() { gFrozenEdits.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ZIMStoredKindClock() { return gStoredKinds.load(std::memory_order_relaxed); }

void ZIMNoteStoredKind() { gStoredKinds.fetch_add(1, std::memory_order_relaxed); }

void ZIMCell::NoteShapeChange() {
  _ShapeStamp = gShapeStamps.fetch_add(1, std::memory_order_relaxed) + 1;
  if (ZIMCast<ZIMVertex>(this)) NoteShapeChangeOfEdges();
  if (!_Uses.empty()) NoteShapeChangeToUsers();
}

[[gnu::noinline]] void ZIMCell::NoteShapeChangeOfEdges() {
  // An edge is no vertex: its change is its stamp and its users'.
  for (ZIMEdge* edge : static_cast<const ZIMVertex*>(this)->GetAllEdges()) {
    edge->_ShapeStamp = gShapeStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!edge->_Uses.empty()) edge->NoteShapeChangeToUsers();
  }
}

[[gnu::noinline]] void ZIMCell::NoteShapeChangeToUsers() const {
  for (const ZIMCellUse* use : _Uses) use->domain->NoteCellChange(this);
}

void ZIMCell::NoteRecordsOfGuestEdge(const ZIMFace* iContext) {
  const auto* edge = static_cast<const ZIMEdge*>(this);
  const std::uint64_t former = _ShapeStamp;
  _ShapeStamp = gShapeStamps.fetch_add(1, std::memory_order_relaxed) + 1;
  edge->KeepBoxAcrossRecords(former);
  for (const ZIMCellUse* use : _Uses) {
    if (edge->MayTakeRecordedPCurve(*use, iContext)) use->domain->NoteCellChange(this);
  }
}

// Bounding domains

void ZIMCell::AttachDomain(ZIMDomain* iDomain, ZIMLocation iLocation) {
  RequireModifiable();
  if (!iDomain) throw ZIMTopObjInputError("A cell cannot be bounded by a null domain.");
  // The cell takes its new stamp once, when the domain is in place.
  PlaceDomain(iDomain, iLocation);
  NoteShapeChange();
}

void ZIMCell::AttachDomains(std::span<ZIMDomain* const> iDomains, std::span<const ZIMLocation> iLocations) {
  ZIM_ASSERT(iDomains.size() == iLocations.size());
  RequireModifiable();
  if (std::ranges::find(iDomains, nullptr) != iDomains.end()) {
    throw ZIMTopObjInputError("A cell cannot be bounded by a null domain.");
  }
  _Domains.reserve(_Domains.size() + iDomains.size());
  for (std::size_t index = 0; index < iDomains.size(); ++index) PlaceDomain(iDomains[index], iLocations[index]);
  if (!iDomains.empty()) NoteShapeChange();
}

void ZIMCell::PlaceDomain(ZIMDomain* iDomain, ZIMLocation iLocation) {
  if (iLocation == ZIMLocation::kNoLocation) iLocation = iDomain->GetLocation();
  if (iDomain->IsModifiable()) iDomain->SetLocation(iLocation);

  // A domain bounds a cell once, and lists the cell among those it bounds while the cell is live: a face that takes
  // hundreds of holes one by one need not search its own loops for each.
  const bool wasHeld = IsRemoved() ? std::ranges::find(_Domains, iDomain) != _Domains.end()
                                   : std::ranges::find(iDomain->_BoundedCells, this) != iDomain->_BoundedCells.end();
  if (wasHeld) _Domains.erase(std::ranges::find(_Domains, iDomain));
  const auto isInner = [](const ZIMDomain* domain) { return domain->GetLocation() == ZIMLocation::kInner; };
  const auto place = iLocation == ZIMLocation::kInner ? _Domains.end() : std::ranges::find_if(_Domains, isInner);
  // Holes go last, as a rule, where no item moves.
  if (place == _Domains.end()) {
    _Domains.push_back(iDomain);
  } else {
    _Domains.insert(place, iDomain);
  }
  if (wasHeld) return;
  Use(iDomain);
  if (!IsRemoved()) iDomain->_BoundedCells.push_back(this);
}

void ZIMCell::InsertDomain(ZIMDomain* iDomain, std::size_t iIndex) {
  _Domains.insert(_Domains.begin() + iIndex, iDomain);
  Use(iDomain);
  if (!IsRemoved()) iDomain->_BoundedCells.push_back(this);
  NoteShapeChange();
}

void ZIMCell::DetachDomain(ZIMDomain* iDomain) {
  const auto place = std::ranges::find(_Domains, iDomain);
  if (place == _Domains.end()) return;
  RequireModifiable();
  _Domains.erase(place);
  std::erase(iDomain->_BoundedCells, this);
  Unuse(iDomain);
  NoteShapeChange();
}

void ZIMCell::DetachDomains(std::span<ZIMDomain* const> iDomains) {
  // They mostly leave in the order in which the cell lists them; then, as the cell holds each domain once, those that
  // are met in turn are all that leave, in that order, and neither a search nor a list of them is needed.
  std::size_t next = 0;
  for (const ZIMDomain* domain : _Domains) {
    if (next < iDomains.size() && iDomains[next] == domain) ++next;
  }
  // A part of its own list is copied first, as the pass below rewrites that list.
  const bool isOwnList = !iDomains.empty() && std::less_equal<>()(_Domains.data(), iDomains.data()) &&
                         std::less<>()(iDomains.data(), _Domains.data() + _Domains.size());
  const bool isInOrder = next == iDomains.size() && !isOwnList;
  std::vector<ZIMDomain*> leaving;
  if (!isInOrder) {
    leaving.assign(iDomains.begin(), iDomains.end());
    std::ranges::sort(leaving);
  }
  next = 0;
  const auto isLeaving = [&](ZIMDomain* domain) {
    if (!isInOrder) return std::ranges::binary_search(leaving, domain);
    if (next == iDomains.size() || iDomains[next] != domain) return false;
    ++next;
    return true;
  };
  const auto first = std::ranges::find_if(_Domains, isLeaving);
  if (first == _Domains.end()) return;
  RequireModifiable();
  // The domains that stay close up in one pass, so a face that hands hundreds of loops on does not shift its list
  // once for each.
  std::vector<ZIMDomain*> detached;
  if (!isInOrder) detached.reserve(leaving.size());
  auto kept = first;
  next = 0;
  for (auto domain = first; domain != _Domains.end(); ++domain) {
    if (!isLeaving(*domain)) {
      *kept++ = *domain;
    } else if (!isInOrder) {
      detached.push_back(*domain);
    }
  }
  _Domains.erase(kept, _Domains.end());
  for (ZIMDomain* domain : isInOrder ? iDomains : std::span<ZIMDomain* const>(detached)) {
    std::erase(domain->_BoundedCells, this);
    Unuse(domain);
  }
  NoteShapeChange();
}

void ZIMCell::ReplaceDomain(ZIMDomain* iOld, ZIMDomain* iNew) {
  const auto place = std::ranges::find(_Domains, iOld);
  if (place == _Domains.end() || iOld == iNew) return;
  RequireModifiable();
  if (!iNew || iNew->GetGeometricType() != iOld->GetGeometricType()) {
    throw ZIMTopObjInputError("A bounding domain can only be replaced by one of its kind.");
  }
  if (std::ranges::find(_Domains, iNew) == _Domains.end()) InsertDomain(iNew, place - _Domains.begin());
  DetachDomain(iOld);
}

// Lifetime, cloning and streaming

void ZIMCell::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  for (ZIMDomain* domain : _Domains) iVisit(domain);
}

void ZIMCell::CloneDomainsTo(ZIMCell* ioClone, const ZIMImages& iImages) const {
  for (ZIMDomain* domain : _Domains) ioClone->InsertDomain(iImages(domain), ioClone->_Domains.size());
}

void ZIMCell::WriteDomains(ZIMQRXStream& ioStream) const {
  ioStream.PutInt(GetNbDomains());
  for (const ZIMDomain* domain : _Domains) ioStream.WriteLink(domain);
}

void ZIMCell::ReadDomains(ZIMQRXStream& ioStream, ZIMGeometricType iType) {
  ZIMListPtrZIMDomain domains;
  for (int count = ioStream.TakeCount(); count > 0; --count) {
    domains.Append(ioStream.ReadLink<ZIMDomain>());
    ZIMQRXStream::Require(domains.Last()->IsATypeOf(iType));
  }
  ZIMQRXStream::Require(domains.RemoveDuplicates() == 0);
  _Domains.assign(domains.begin(), domains.end());
}

void ZIMCell::OnRevived() {
  for (ZIMDomain* domain : _Domains) domain->_BoundedCells.push_back(this);
  // Edits below it did not reach it while it was removed.
  NoteShapeChange();
}

void ZIMCell::OnRemoved() {
  for (ZIMDomain* domain : _Domains) std::erase(domain->_BoundedCells, this);
  // Most cells are in no record by now: a retired edge let go of its own when it was retired.
  const ZIMFace* face = ZIMCast<ZIMFace>(this);
  if (_GuestCuttings.empty() && _HostedCuttings.empty() && (!face || face->GetContextCuttings().empty())) return;
  ZIMTopCutting::UnsetAll(this);
}

void ZIMCell::OnFrozen() {
  for (ZIMCutting* record : _GuestCuttings) ZIMTopCutting::SetActive(record, false);
}

void ZIMCell::OnCollect() { ZIMTopCutting::ForgetCollectedPositions(this); }
