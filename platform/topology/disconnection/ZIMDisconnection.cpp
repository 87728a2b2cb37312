#include "topology/disconnection/ZIMDisconnection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <optional>
#include <span>
#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"
#include "topology/disconnection/face_regions.h"
#include "topology/shell_uses.h"

namespace {

using Records = std::vector<ZIMCutting*>;
/// A copy of a cell's records, walked while moving them edits the cell's own list: few as a rule.
ZIMInlineVector<ZIMCutting*, 8> CopyOf(const ZIMCuttingRecords& iRecords) { return {iRecords.begin(), iRecords.end()}; }

/// The pieces of the edge end where the cut's point is. A vertex that stands within the tolerance of the edge, yet
/// farther than the resolution from that point, as where the tracks of two faces end a little apart on their common
/// edge, would be left off the pieces: it goes amid its points, when they allow it.
void BringToCut(const ZIMEdgeCut& iCut) {
  const double resolution = ZIMGetTolerance(iCut.vertex->GetFactory()).GetResolution();
  if (iCut.vertex->GetMathPoint().DistanceTo(iCut.point->GetMathPoint()) > resolution) CentreAmidItsPoints(iCut.vertex);
}

/// A face has few guests at a time.
using Guests = ZIMInlineVector<ZIMEdge*, 8>;

/// Whether the edge is in one of the loops, as they are read.
bool IsInLoops(const ZIMEdge* iEdge, std::span<const ZIMLoopReading> iLoops) {
  return std::ranges::any_of(iLoops, [&](const ZIMLoopReading& iLoop) {
    return std::ranges::find(iLoop.uses, iEdge, &ZIMCellUse::cell) != iLoop.uses.end();
  });
}

/// Whether the face hosts two active records of edges or more, as twins need.
bool HostsTwoGuests(const ZIMFace* iFace) {
  const ZIMCell* first = nullptr;
  for (const ZIMCutting* record : iFace->GetHostedCuttings()) {
    const ZIMCell* guest = record->GetGuest();
    if (!record->IsActive() || !ZIMCast<ZIMEdge>(guest) || guest == first) continue;
    if (first) return true;
    first = guest;
  }
  return false;
}

/// With readings, the face's loops are read through them.
Guests GetGuestEdges(const ZIMFace* iFace, std::span<const ZIMLoopReading> iLoops = {}) {
  Guests guests;
  for (const ZIMCutting* record : iFace->GetHostedCuttings()) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(record->GetGuest());
    if (!edge || !record->IsActive() || std::ranges::find(guests, edge) != guests.end()) continue;
    if (iLoops.empty() ? !edge->IsOnBoundaryOf(iFace) : !IsInLoops(edge, iLoops)) guests.push_back(edge);
  }
  return guests;
}

/// The closed edges that the face's loops hold, in their order, each once; with readings, those that they hold. With a
/// division, the loops that it leaves intact are passed by, and of a loop that it edits in place only the stretch that
/// is replaced is read: the piece that takes the loop holds the rest.
ZIMInlineVector<ZIMEdge*, 4> GetClosedEdges(const ZIMFace* iFace, std::span<const ZIMLoopReading> iLoops,
                                            const ZIMFaceDivision* iDivision) {
  const auto findTraced = [&](const ZIMLoop* iLoop, ZIMLoop* ZIMTracedLoop::*iRole) -> const ZIMTracedLoop* {
    if (!iDivision) return nullptr;
    for (const ZIMFaceRegion& region : iDivision->regions) {
      const auto found = std::ranges::find(region.loops, iLoop, iRole);
      if (found != region.loops.end()) return &*found;
    }
    return nullptr;
  };
  ZIMInlineVector<ZIMEdge*, 4> closed;
  const auto note = [&](ZIMCell* iCell) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
    if (edge && edge->IsClosed() && std::ranges::find(closed, edge) == closed.end()) closed.push_back(edge);
  };
  for (const ZIMLoopReading& loop : iLoops) {
    for (const ZIMCellUse& use : loop.uses) note(use.cell);
  }
  for (int index = 1; iLoops.empty() && index <= iFace->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFace->GetLoop(index);
    if (findTraced(loop, &ZIMTracedLoop::intact)) continue;
    int first = 1, last = loop->GetNbCells();
    if (const ZIMTracedLoop* editing =
            iDivision && iDivision->editsLoops ? findTraced(loop, &ZIMTracedLoop::edited) : nullptr) {
      first += static_cast<int>(editing->nbFirstKept);
      last -= static_cast<int>(editing->nbLastKept);
    }
    for (int position = first; position <= last; ++position) note(loop->GetUse(position).cell);
  }
  return closed;
}

/// The distance from the point to the edge, found on a fine sampling of the edge and refined around its nearest sample.
double DistanceToEdge(const ZIMMathPoint& iPoint, const ZIMEdge* iEdge) {
  constexpr int kNbSteps = 32;
  constexpr int kNbRefinements = 40;
  const ZIMCrvLimits limits = iEdge->GetLimits();
  const auto distanceAt = [&](double iRatio) {
    return iPoint.DistanceTo(iEdge->EvalPoint(ZIMCrvParam(iRatio, limits)));
  };
  int nearest = 0;
  for (int step = 1; step <= kNbSteps; ++step)
    if (distanceAt(double(step) / kNbSteps) < distanceAt(double(nearest) / kNbSteps)) nearest = step;
  double low = double(std::max(nearest - 1, 0)) / kNbSteps, high = double(std::min(nearest + 1, kNbSteps)) / kNbSteps;
  for (int refinement = 0; refinement < kNbRefinements; ++refinement) {
    const double third = (high - low) / 3;
    if (distanceAt(low + third) < distanceAt(high - third))
      high -= third;
    else
      low += third;
  }
  return distanceAt((low + high) / 2);
}

/// Whether the second edge runs along the first, all the way between their common ends.
bool RunsAlong(const ZIMEdge* iFirst, const ZIMEdge* iSecond, double iResolution) {
  constexpr int kNbChecks = 8;
  const ZIMCrvLimits limits = iSecond->GetLimits();
  // A point well away from a box that holds every point of the first is away from the first, and needs no sampling of
  // it. The box of its curve over its stretch does, and costs less than the edge's own, which holds its vertices too.
  const ZIMCrvLimits firstLimits = iFirst->GetLimits();
  const ZIMEdgeCurve* firstCurve = iFirst->GetCurve();
  const ZIMMathBox box =
      firstCurve ? firstCurve->GetBox(firstLimits.IsEmpty() ? firstCurve->GetLimits() : firstLimits) : ZIMMathBox();
  for (int check = 1; check < kNbChecks; ++check) {
    const ZIMMathPoint point = iSecond->EvalPoint(ZIMCrvParam(double(check) / kNbChecks, limits));
    if (!box.IsEmpty() && box.DistanceTo(point) > 2 * iResolution) return false;
    if (DistanceToEdge(point, iFirst) > iResolution) return false;
  }
  return true;
}

/// Of the guests that run together inside a face, between the same two vertices, each later one is covered by the
/// first.
std::vector<ZIMCuttingPlan::Cover> FindTwinGuests(const ZIMFace* iFace, std::span<const ZIMLoopReading> iLoops) {
  const Guests guests = GetGuestEdges(iFace, iLoops);
  std::vector<ZIMCuttingPlan::Cover> twins;
  const double resolution = ZIMGetTolerance(iFace->GetFactory()).GetResolution();
  for (std::size_t first = 0; first < guests.size(); ++first) {
    for (std::size_t later = first + 1; later < guests.size(); ++later) {
      const ZIMEdge* kept = guests[first];
      ZIMEdge* twin = guests[later];
      if (kept == twin) continue;
      short direction = 0;
      if (kept->GetStartVertex() == twin->GetStartVertex() && kept->GetEndVertex() == twin->GetEndVertex())
        direction = 1;
      if (kept->GetStartVertex() == twin->GetEndVertex() && kept->GetEndVertex() == twin->GetStartVertex())
        direction = -1;
      if (direction == 0 || !RunsAlong(kept, twin, resolution) || !RunsAlong(twin, kept, resolution)) continue;
      twins.push_back({guests[first], twin, direction});
    }
  }
  return twins;
}

/// The covering edge takes the records of a covered one that lives on, but for the dormant ones that it hosts.
void PassRecordsToCover(const ZIMEdge* iCovered, ZIMEdge* ioCover, short iDirection) {
  for (const ZIMCutting* record : iCovered->GetGuestCuttings()) {
    ZIMCuttingData data = record->GetData();
    data.guest = ioCover;
    data.direction *= iDirection;
    ZIMTopCutting::Derive(record, data);
  }
  for (ZIMCutting* record : CopyOf(iCovered->GetHostedCuttings())) {
    ZIMCuttingData data = record->GetData();
    data.host = ioCover;
    data.direction *= iDirection;
    if (data.isActive) ZIMTopCutting::Move(record, data);
  }
}

/// Where in the face a guest lies that is recorded on the face itself.
std::optional<ZIMSurParam> LocateGuest(const ZIMCutting* iRecord) {
  if (const ZIMPointOnSurface* point = iRecord->GetPointOnSurface()) return point->GetParam();
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iRecord->GetGuest());
  ZIMCrvParam low, high;
  const ZIMPCurve* pcurve = edge ? edge->GetPCurve(iRecord->GetContext(), kSideUnknown, nullptr, &low, &high) : nullptr;
  return pcurve ? std::optional(pcurve->EvalSurParam(ZIMCrvParam(0.5, low, high))) : std::nullopt;
}

/// The records that a divided face still has go to the pieces that hold them; those that were applied end.
void PassRecordsToFacePieces(const ZIMFace* iFace, const ZIMFaceDivision& iDivision, std::span<ZIMFace* const> iPieces,
                             bool iFaceLivesOn) {
  // A division has few separators: their cells are looked for one by one.
  const ZIMInlineVector<const ZIMCell*, 12> applied = [&] {
    ZIMInlineVector<const ZIMCell*, 12> cells;
    for (const ZIMEdge* edge : iDivision.separators) {
      cells.push_back(edge);
      cells.push_back(edge->GetStartVertex());
      cells.push_back(edge->GetEndVertex());
    }
    return cells;
  }();
  for (ZIMFace* piece : iPieces) ZIMTopCutting::InheritAsGuest(iFace, piece);
  for (ZIMCutting* record : CopyOf(iFace->GetContextCuttings())) {
    if (iFaceLivesOn && !record->IsActive()) continue;
    ZIMCuttingData data = record->GetData();
    if (data.host != iFace) {
      const auto piece =
          std::ranges::find_if(iPieces, [&](const ZIMFace* face) { return data.host->IsOnBoundaryOf(face); });
      data.context = piece != iPieces.end() ? *piece : iPieces.front();
    } else if (std::ranges::find(applied, data.guest) != applied.end()) {
      data.host = nullptr;
    } else {
      const std::optional<ZIMSurParam> place = LocateGuest(record);
      data.host = data.context = iPieces[place ? iDivision.FindRegion(*place) : 0];
    }
    ZIMTopCutting::Move(record, data);
  }
}

}  // namespace

ZIMDisconnection::ZIMDisconnection(const ZIMTopologicalOperator& iOperator, ZIMBody* ioBody, ZIMDomain* ioDomain,
                                   ZIMFace* iOnlyFace)
    : _Operator(iOperator),
      _Body(ioBody),
      _Domain(ioDomain),
      _OnlyFace(iOnlyFace),
      _IsWire(ioDomain->GetDimension() == kEdgeDimension),
      _FirstNewTag(ioDomain->GetFactory()->GetLastTag() + 1) {
  if (!ioDomain->IsModifiable()) ThrowBadTopology();
  _Operator.SetBody(ioBody);
}

// What is concerned

bool ZIMDisconnection::IsInScope(const ZIMCell* iCell) const {
  return _OnlyFace ? iCell == _OnlyFace || iCell->IsOnBoundaryOf(_OnlyFace) : _Domain->Contains(iCell);
}

std::vector<ZIMCutting*> ZIMDisconnection::GatherRecords() {
  const Records active = ZIMTopCutting::GetActiveCuttings(_Domain->GetFactory());
  // A record with a context belongs by its context alone, whatever guests were gathered: it is asked once. One
  // without belongs once its host is in scope or among the guests, which grow from pass to pass.
  enum class State : std::uint8_t { kOpen, kGathered, kOut };
  ZIMInlineVector<State, 64> states;
  states.resize(active.size(), State::kOpen);
  const auto belongs = [&](const ZIMCutting* record) {
    return _Guests.Contains(record->GetHost()) || IsInScope(record->GetHost());
  };
  for (bool hasGrown = true; hasGrown;) {
    hasGrown = false;
    for (std::size_t index = 0; index < active.size(); ++index) {
      if (states[index] != State::kOpen) continue;
      if (const ZIMCell* context = active[index]->GetContext()) {
        if (_IsWire || !IsInScope(context)) {
          states[index] = State::kOut;
          continue;
        }
      } else if (!belongs(active[index])) {
        continue;
      }
      states[index] = State::kGathered;
      hasGrown |= _Guests.Insert(active[index]->GetGuest());
    }
  }
  Records records;
  records.reserve(static_cast<std::size_t>(std::ranges::count(states, State::kGathered)));
  for (std::size_t index = 0; index < active.size(); ++index) {
    if (states[index] == State::kGathered) records.push_back(active[index]);
  }
  return records;
}

bool ZIMDisconnection::IsOwn(const ZIMEdge* iEdge) const {
  if (_Guests.Contains(iEdge)) return iEdge->IsModifiable();
  const auto isInDomain = [&](const ZIMCellUse* use) { return use->domain == _Domain; };
  return iEdge->IsOwnedBy(_Body) && (!_IsWire || std::ranges::all_of(iEdge->GetUses(), isInDomain));
}

bool ZIMDisconnection::IsAffected(const ZIMEdge* iEdge) const {
  if (_Guests.Contains(iEdge) || _Domain->Contains(iEdge)) return true;
  if (_IsWire) return false;
  const bool isConfined = IsConfined(iEdge);
  return IsOwn(iEdge) ||
         std::ranges::any_of(iEdge->GetUses(), [&](const ZIMCellUse* use) { return IsEditable(use, isConfined); });
}

bool ZIMDisconnection::IsNew(const ZIMCell* iCell) const { return iCell->GetTag() >= _FirstNewTag; }

bool ZIMDisconnection::IsMergeable(const ZIMVertex* iVertex) const {
  if (_IsWire && _Domain->Contains(iVertex)) return false;
  return iVertex->IsModifiable() && std::ranges::all_of(iVertex->GetAllEdges(), &ZIMEdge::IsModifiable);
}

bool ZIMDisconnection::IsConfined(const ZIMEdge* iEdge) const { return _IsWire && !_Guests.Contains(iEdge); }

bool ZIMDisconnection::IsEditable(const ZIMCellUse* iUse, bool iIsConfined) const {
  return iUse->domain == _Domain || (!iIsConfined && iUse->domain->IsOwnedBy(_Body));
}

ZIMInlineVector<const ZIMCellUse*, 4> ZIMDisconnection::GetEditableUses(const ZIMEdge* iEdge) const {
  const bool isConfined = IsConfined(iEdge);
  ZIMInlineVector<const ZIMCellUse*, 4> uses;
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    if (IsEditable(use, isConfined)) uses.push_back(use);
  }
  return uses;
}

// Vertices and edges

void ZIMDisconnection::SettleEdges() {
  const Records records = GatherRecords();
  const ZIMCuttingPlan plan(records);
  for (ZIMCutting* record : records) {
    if (ZIMFace* face = ZIMCast<ZIMFace>(record->GetHost())) {
      _CutFaces.Insert(face);
    } else {
      ZIMTopCutting::Unset(record);
    }
  }

  FewSet<ZIMEdge*> edgesToChange;
  for (const auto& [edge, cuts] : plan.GetCuts()) {
    if (!cuts.empty()) edgesToChange.Insert(edge);
  }
  SettleVertices(plan, edgesToChange);
  for (ZIMEdge* edge : edgesToChange) SplitEdge(edge, plan);
  for (const ZIMCuttingPlan::Cover& cover : PairPieces(plan.GetCovers())) ApplyCover(cover);
  for (ZIMFace* cutFace : _CutFaces) {
    ZIMFace* face = GetFirstImage(cutFace);
    // The loops of a face whose copy was put off are read only when it may have twins.
    if (!HostsTwoGuests(face)) continue;
    const Readings loops = ReadLoopsPutOff(face);
    for (const ZIMCuttingPlan::Cover& twin : FindTwinGuests(face, loops)) ApplyCover(twin);
  }
  for (ZIMVertex* vertex : plan.GetAbsorbedVertices()) {
    if (vertex->IsModifiable() && !vertex->IsUsed()) _Operator.DestroyVertex(vertex);
  }
}

void ZIMDisconnection::SettleVertices(const ZIMCuttingPlan& iPlan, FewSet<ZIMEdge*>& ioEdgesToChange) {
  for (ZIMVertex* vertex : iPlan.GetAbsorbedVertices()) {
    ZIMVertex* survivor = iPlan.GetSurvivor(vertex);
    if (IsMergeable(vertex)) {
      _Operator.MergeVertices(survivor, vertex);
      continue;
    }
    AddPointToVertex(survivor, vertex->GetMacroPoint());
    ZIMTopCutting::PassToCopy(vertex, survivor);
    _Operator.ReportImages(vertex, {survivor});
    for (ZIMEdge* edge : vertex->GetAllEdges()) {
      if (IsAffected(edge)) ioEdgesToChange.Insert(edge);
    }
  }
}

void ZIMDisconnection::SplitEdge(ZIMEdge* ioEdge, const ZIMCuttingPlan& iPlan) {
  const auto rebind = [&](ZIMEdge* edge) {
    for (const short side : {kSideStart, kSideEnd})
      edge->ReplaceVertex(edge->GetVertex(side), iPlan.GetSurvivor(edge->GetVertex(side)));
  };
  // An edge has few cuts as a rule.
  ZIMInlineVector<ZIMEdgeCut, 4> cuts;
  if (const ZIMCuttingPlan::Cuts* planned = iPlan.GetCuts().Find(ioEdge)) {
    for (const auto& [vertex, param, point] : *planned) {
      const bool fits = point && point->GetEdgeCurve() == ioEdge->GetCurve();
      if (fits) AddPointToVertex(vertex, point);
      const ZIMEdgeCut cut{vertex, fits ? point : EnsurePointOnCurve(vertex, ioEdge->GetCurve(), param)};
      BringToCut(cut);
      cuts.push_back(cut);
    }
  }
  const bool isOwn = IsOwn(ioEdge), isGuest = _Guests.Contains(ioEdge);
  if (isGuest && !isOwn) ThrowBadTopology();
  if (isOwn && cuts.empty()) return rebind(ioEdge);

  CopyFacesAt(ioEdge);
  const ZIMEdgePieces pieces = CreateEdgePieces(_Body, ioEdge, cuts);
  for (ZIMEdge* piece : pieces) {
    rebind(piece);
    piece->SetDisconnector(ioEdge->IsDisconnector());
    if (isGuest) _Guests.Insert(piece);
  }
  PassRecordsToPieces(ioEdge, pieces, !isOwn);
  ReplaceEdgeByPieces(_Body, ioEdge, pieces, _IsWire && !isGuest ? _Domain : nullptr);
  NoteReplacement(ioEdge, {{pieces.begin(), pieces.end()}});
  if (isOwn) ioEdge->Retire();
}

/// Both edges of a cover are cut alike, so the pieces that coincide are those with the same ends.
std::vector<ZIMCuttingPlan::Cover> ZIMDisconnection::PairPieces(
    const std::vector<ZIMCuttingPlan::Cover>& iCovers) const {
  std::vector<ZIMCuttingPlan::Cover> pairs;
  for (const auto& [guest, host, direction] : iCovers) {
    const std::size_t nbBefore = pairs.size();
    const Cells hostPieces = GetImages(host);
    for (ZIMCell* guestCell : GetImages(guest)) {
      auto* guestPiece = static_cast<ZIMEdge*>(guestCell);
      for (ZIMCell* hostCell : hostPieces) {
        auto* hostPiece = static_cast<ZIMEdge*>(hostCell);
        if (hostPiece->GetVertex(direction) == guestPiece->GetStartVertex() &&
            hostPiece->GetVertex(static_cast<short>(-direction)) == guestPiece->GetEndVertex()) {
          pairs.push_back({guestPiece, hostPiece, direction});
        }
      }
    }
    if (pairs.size() == nbBefore) ThrowBadTopology();
  }
  return pairs;
}

void ZIMDisconnection::ApplyCover(ZIMCuttingPlan::Cover iCover) {
  auto& [cover, covered, direction] = iCover;
  const bool isTaken = _Replacements.Contains(covered);
  for (ZIMEdge** edge : {&cover, &covered}) {
    while (const Replacement* replacement = _Replacements.Find(*edge)) {
      *edge = static_cast<ZIMEdge*>(replacement->cells[0]);
      direction *= replacement->direction;
    }
  }
  if (cover == covered) return;
  if (isTaken) std::swap(cover, covered);  // Of two guests on one stretch, the first stays.

  const bool isOwn = IsOwn(covered);
  CopyFacesAt(covered);
  MergeCurveWithHost(cover, covered, direction);
  if (isOwn) {
    ZIMTopCutting::PassToMerged(covered, cover, direction);
  } else {
    PassRecordsToCover(covered, cover, direction);
  }
  for (const ZIMCellUse* use : GetEditableUses(covered)) {
    // The merged curve may have several p-curves on one surface, so each face is told which is its own.
    const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain);
    const ZIMOrientedCell cell{cover, static_cast<short>(use->orientation * direction),
                               loop ? covered->GetPCurve(loop->GetFace(), use->orientation) : nullptr};
    use->domain->ReplaceUse(use->position, {&cell, 1});
  }
  NoteReplacement(covered, {{cover}, direction, true});
  _AppliedGuests.push_back(cover);
  if (isOwn) covered->Retire();
}

// Faces

ZIMFace* ZIMDisconnection::MakeOwn(ZIMFace* iFace) {
  ZIMFace* own = MakeFaceOwn(_Body, _Domain, iFace);
  if (own != iFace) NoteReplacement(iFace, {{own}});
  return own;
}

bool ZIMDisconnection::IsPutOff(const ZIMFace* iFace) const {
  const Replacement* replacement = _Replacements.Find(const_cast<ZIMFace*>(iFace));
  return replacement && replacement->isPutOff;
}

/// A frozen face to be divided, whose division replaces it: its loops are walked whole for the vertices that its guests
/// reach, so it has few.
bool ZIMDisconnection::MayPutOffCopy(const ZIMFace* iFace) const {
  constexpr int kFewLoops = 8;
  return _PutsOffCopies && !iFace->IsOwnedBy(_Body) && _CutFaces.Contains(const_cast<ZIMFace*>(iFace)) &&
         iFace->GetNbLoops() <= kFewLoops;
}

void ZIMDisconnection::CopyFacesAt(const ZIMEdge* iEdge) {
  if (_IsWire) return;
  GetUsesInShell(iEdge, _Domain, _ShellUses);
  for (const ZIMShellUse& use : _ShellUses) {
    if (!_Domain->Owns(use.face) || IsPutOff(use.face)) continue;
    // Its place among the replacements is taken now, so that the report names it where its copy would be named.
    if (MayPutOffCopy(use.face)) {
      _Replacements.Insert(use.face, {{}, 1, false, true});
    } else {
      MakeOwn(use.face);
    }
  }
}

void ZIMDisconnection::AppendCurrentUses(const ZIMFace* iFace, const ZIMCellUse& iUse,
                                         std::pmr::vector<ZIMCellUse>& ioUses) const {
  // An edge replaced by nothing lies at a pole that a division closed: the loops that hold it keep it.
  const Replacement* replacement = _Replacements.Find(iUse.cell);
  if (!replacement || replacement->cells.empty()) return ioUses.push_back(iUse);
  if (replacement->isCover) {
    ZIMCellUse covering = iUse;
    covering.cell = replacement->cells[0];
    covering.orientation = static_cast<short>(iUse.orientation * replacement->direction);
    covering.pcurve = static_cast<const ZIMEdge*>(iUse.cell)->GetPCurveOfUse(iFace, iUse);
    return AppendCurrentUses(iFace, covering, ioUses);
  }
  // The pieces follow each other in the edge's direction.
  const auto appendPiece = [&](ZIMCell* iPiece) {
    ZIMCellUse piece = iUse;
    piece.cell = iPiece;
    AppendCurrentUses(iFace, piece, ioUses);
  };
  const std::size_t nbPieces = replacement->cells.size();
  for (std::size_t rank = 0; rank < nbPieces; ++rank)
    appendPiece(replacement->cells[iUse.orientation > 0 ? rank : nbPieces - 1 - rank]);
}

ZIMDisconnection::Readings ZIMDisconnection::ReadLoops(const ZIMFace* iFace, std::pmr::memory_resource* iMemory) const {
  Readings loops(iMemory);
  loops.reserve(static_cast<std::size_t>(iFace->GetNbLoops()));
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    ZIMLoopReading& reading = loops.emplace_back(iFace->GetLoop(index), std::pmr::vector<ZIMCellUse>(iMemory));
    // A few uses more than the loop's, for the pieces of its edges.
    constexpr std::size_t kFewPieces = 4;
    reading.uses.reserve(static_cast<std::size_t>(reading.loop->GetNbCells()) + kFewPieces);
    for (int position = 1; position <= reading.loop->GetNbCells(); ++position)
      AppendCurrentUses(iFace, reading.loop->GetUse(position), reading.uses);
    reading.isEdited = static_cast<int>(reading.uses.size()) != reading.loop->GetNbCells();
    for (std::size_t place = 0; place < reading.uses.size(); ++place) {
      ZIMCellUse& use = reading.uses[place];
      const ZIMCellUse& next = reading.uses[place + 1 < reading.uses.size() ? place + 1 : 0];
      if (!GetArrivalVertex(use) || GetArrivalVertex(use) != GetDepartureVertex(next)) return {};
      if (!reading.isEdited) reading.isEdited = use.cell != reading.loop->GetUse(static_cast<int>(place) + 1).cell;
      use.position = static_cast<int>(place) + 1;
    }
  }
  return loops;
}

ZIMFace* ZIMDisconnection::CopyPutOffFace(ZIMFace* iFace) {
  ZIMFace* copy = MakeOwn(iFace);
  // Each use of the copy's loops is replaced as the edits of its edge would have replaced it: from the last, so that
  // the positions before stay.
  std::pmr::vector<ZIMCellUse> uses;
  ZIMInlineVector<ZIMOrientedCell, 8> cells;
  for (int index = 1; index <= copy->GetNbLoops(); ++index) {
    ZIMLoop* loop = copy->GetLoop(index);
    for (int position = loop->GetNbCells(); position >= 1; --position) {
      const ZIMCellUse& use = loop->GetUse(position);
      uses.clear();
      AppendCurrentUses(copy, use, uses);
      if (uses.size() == 1 && uses[0].cell == use.cell) continue;
      cells.clear();
      for (const ZIMCellUse& current : uses) cells.push_back({current.cell, current.orientation, current.pcurve});
      loop->ReplaceUse(position, cells);
    }
  }
  return copy;
}

ZIMDisconnection::Readings ZIMDisconnection::ReadLoopsPutOff(ZIMFace*& ioFace, std::pmr::memory_resource* iMemory) {
  if (!IsPutOff(ioFace)) return {};
  Readings loops = ReadLoops(ioFace, iMemory);
  if (loops.empty()) ioFace = CopyPutOffFace(ioFace);
  return loops;
}

void ZIMDisconnection::CopyFacesPutOff() {
  // The faces copied are added to the replacements as they are copied.
  std::vector<ZIMFace*> faces;
  for (const auto& [cell, replacement] : _Replacements) {
    if (replacement.isPutOff) faces.push_back(static_cast<ZIMFace*>(cell));
  }
  for (ZIMFace* face : faces) CopyPutOffFace(face);
}

void ZIMDisconnection::DivideFaces() {
  struct Division {
    ZIMFace* face;
    ZIMFaceDivision division;
    Readings loops;  ///< For a face whose copy was put off.
  };
  // The divisions and their readings last until the faces are rebuilt from them: for the few faces that one
  // disconnection divides as a rule, they take their room from the stack.
  constexpr std::size_t kStackRoom = 16 * 1024;
  std::array<std::byte, kStackRoom> room;
  std::pmr::monotonic_buffer_resource memory(room.data(), room.size());
  std::pmr::vector<Division> divisions(&memory);
  divisions.reserve(static_cast<std::size_t>(_CutFaces.end() - _CutFaces.begin()));
  for (ZIMFace* cutFace : _CutFaces) {
    ZIMFace* face = GetFirstImage(cutFace);
    // A graph that cannot be traced fails here, after the edges have been settled.
    ZIM_FAULT_POINT(ZIMFaultKind::kBadTopology);
    Readings loops = ReadLoopsPutOff(face, &memory);
    ZIMFaceDivision division = DivideFace(face, GetGuestEdges(face, loops), loops, &memory, _FirstNewTag);
    if (!division.regions.empty()) {
      divisions.push_back({face, std::move(division), std::move(loops)});
    } else if (IsPutOff(face)) {
      CopyPutOffFace(face);
    }
  }
  for (const Division& division : divisions) Rebuild(division.face, division.division, division.loops, &memory);
}

void ZIMDisconnection::Rebuild(ZIMFace* iFace, const ZIMFaceDivision& iDivision, const Readings& iLoops,
                               std::pmr::memory_resource* iMemory) {
  const bool isOwn = iFace->IsOwnedBy(_Body);
  // The loops that no guest touches pass to the pieces as they are, unless the face outlives its division; and so do
  // the long loops that a piece runs along but for a stretch, edited in place.
  const bool givesLoops = IsNew(iFace) || (isOwn && iFace->IsModifiable());
  // A loop edited in place leaves the face with the pieces, but the face's closed edges are read from all the loops
  // that it does not give as they are: before the pieces take them, when one is edited.
  const bool editsInPlace = givesLoops && iDivision.editsLoops;
  std::optional<ZIMInlineVector<ZIMEdge*, 4>> closedBefore;
  if (editsInPlace) closedBefore = GetClosedEdges(iFace, iLoops, &iDivision);
  // A division makes few pieces; one list serves the loops of each in turn.
  ZIMInlineVector<ZIMFace*, 4> pieces;
  std::pmr::vector<std::pair<ZIMLoop*, ZIMLocation>> loops(iMemory);
  for (const ZIMFaceRegion& region : iDivision.regions) pieces.push_back(CreatePiece(iFace, region, givesLoops, loops));

  PassRecordsToFacePieces(iFace, iDivision, pieces, !isOwn);
  const short side = _Domain->GetCellOrientation(iFace);
  // The first piece takes the face's place, with its side; the others follow the domain's cells.
  _Domain->ReplaceCell(iFace, pieces[0]);
  for (ZIMFace* piece : std::span(pieces).subspan(1)) _Domain->AddCell(piece, side);
  NoteReplacement(iFace, {{pieces.begin(), pieces.end()}});
  for (ZIMEdge* edge : closedBefore ? *closedBefore : GetClosedEdges(iFace, iLoops, nullptr)) {
    const auto isHeldBy = [&](const ZIMFace* piece) { return edge->IsOnBoundaryOf(piece); };
    if (std::ranges::none_of(pieces, isHeldBy)) NoteReplacement(edge, {});  // At a pole.
  }
  _AppliedGuests.insert(_AppliedGuests.end(), iDivision.separators.begin(), iDivision.separators.end());
  if (isOwn) iFace->GetFactory()->Remove(iFace, ZIMRemoveMode::kWithDependencies);
}

ZIMFace* ZIMDisconnection::CreatePiece(const ZIMFace* iFace, const ZIMFaceRegion& iRegion, bool iGivesLoops,
                                       std::pmr::vector<std::pair<ZIMLoop*, ZIMLocation>>& ioLoops) {
  ZIMFace* piece = _Body->CreateFace();
  piece->SetSurface(iFace->GetSurface(), iFace->GetOrientation());
  ioLoops.clear();
  ioLoops.reserve(iRegion.loops.size());
  for (const ZIMTracedLoop& traced : iRegion.loops) {
    ZIMLoop* loop = traced.intact;
    if (!loop && iGivesLoops && traced.edited) {
      loop = traced.edited;
      EditInPlace(loop, traced);
    } else if (!loop) {
      loop = _Body->CreateLoop();
      loop->AppendUses(traced.uses);
    } else if (!iGivesLoops) {
      loop = static_cast<ZIMLoop*>(_Body->CopyDomain(loop));
    }
    const bool isOuter = !iRegion.outline.empty() && &traced == &iRegion.loops.front();
    ioLoops.emplace_back(loop, isOuter ? ZIMLocation::kOuter : ZIMLocation::kInner);
  }
  piece->AddLoops(ioLoops);
  return piece;
}

/// The uses between those that the loop keeps at its two ends become the others of the traced loop.
void ZIMDisconnection::EditInPlace(ZIMLoop* ioLoop, const ZIMTracedLoop& iTraced) {
  const std::size_t nbFirst = iTraced.nbFirstKept, nbLast = iTraced.nbLastKept;
  const std::span<const ZIMOrientedCell> between =
      std::span(iTraced.uses).subspan(nbFirst, iTraced.uses.size() - nbFirst - nbLast);
  const auto nbReplaced = static_cast<int>(static_cast<std::size_t>(ioLoop->GetNbCells()) - nbFirst - nbLast);
  const auto first = static_cast<int>(nbFirst) + 1;
  if (nbReplaced == 0) {
    if (between.empty()) return;
    // Nothing is replaced: the others come after the first uses, of which there is one at least since the traced loop
    // begins with the loop's first use, and the last of those takes them over with itself.
    const ZIMCellUse& last = ioLoop->GetUse(first - 1);
    std::vector<ZIMOrientedCell> cells{{last.cell, last.orientation, last.pcurve}};
    cells.insert(cells.end(), between.begin(), between.end());
    return ioLoop->ReplaceUse(first - 1, cells);
  }
  ioLoop->ReplaceUse(first, between);
  for (int erased = 1; erased < nbReplaced; ++erased) ioLoop->ReplaceUse(first + static_cast<int>(between.size()), {});
}

// Outcome

void ZIMDisconnection::NoteReplacement(ZIMCell* iCell, Replacement iReplacement) {
  // A face whose copy was put off has its place already.
  const auto [known, isNew] = _Replacements.TryInsert(iCell, std::move(iReplacement));
  if (!isNew && known->isPutOff) *known = std::move(iReplacement);
}

ZIMDisconnection::Cells ZIMDisconnection::GetImages(ZIMCell* iCell) const {
  Cells images;
  AppendImages(iCell, images);
  return images;
}

void ZIMDisconnection::AppendImages(ZIMCell* iCell, Cells& ioImages) const {
  const Replacement* replacement = _Replacements.Find(iCell);
  if (!replacement) return ioImages.push_back(iCell);
  AppendImages(iCell, *replacement, ioImages);
}

void ZIMDisconnection::AppendImages(ZIMCell* iCell, const Replacement& iReplacement, Cells& ioImages) const {
  if (iReplacement.isPutOff) return ioImages.push_back(iCell);
  for (ZIMCell* cell : iReplacement.cells) AppendImages(cell, ioImages);
}

ZIMFace* ZIMDisconnection::GetFirstImage(ZIMFace* iFace) const {
  ZIMCell* image = iFace;
  for (const Replacement* replacement = _Replacements.Find(image); replacement && !replacement->isPutOff;
       replacement = _Replacements.Find(image))
    image = replacement->cells[0];
  return static_cast<ZIMFace*>(image);
}

void ZIMDisconnection::FlagDisconnectors() const {
  for (ZIMEdge* edge : _AppliedGuests) {
    if (_Domain->Contains(edge)) edge->SetDisconnector(true);
  }
}

void ZIMReportedImages::FindLasts(const ZIMGeometry* iCell, ZIMListPtrZIMGeometry& oLasts) const {
  // Each item leads from a cell to images that no item replaces: they are its last images, and a cell that no item
  // names is its own.
  const Told* told = iCell ? cells.Find(static_cast<const ZIMCell*>(iCell)) : nullptr;
  if (!told) {
    if (iCell) oLasts.Append(const_cast<ZIMGeometry*>(iCell));
    return;
  }
  for (ZIMCell* image : told->images) oLasts.Append(image);
}

void ZIMDisconnection::Report(ZIMReportedImages* oTold) const {
  std::vector<ZIMCell*> images;  // One list serves every cell in turn.
  // Of the cells replaced, some are new and told nothing: the room for all of them is made at once.
  if (oTold) oTold->cells.Reserve(static_cast<std::size_t>(_Replacements.Size()));
  for (const auto& [cell, replacement] : _Replacements) {
    if (IsNew(cell)) continue;
    ZIMQRXJournalList* journal = _Operator.GetJournalFor(cell->GetDimension());
    if (!journal) continue;
    Cells found;
    AppendImages(cell, replacement, found);
    if (oTold) {
      // As the journal would keep them: a deletion and a replacement other than by the cell itself are items. The
      // images are listed where the report keeps them.
      const auto [told, isNew] = oTold->cells.TryInsert(cell, {{}, !(found.size() == 1 && found[0] == cell)});
      if (!isNew) continue;
      for (ZIMCell* image : found) {
        if (image && std::ranges::find(told->images, image) == told->images.end()) told->images.push_back(image);
      }
      continue;
    }
    images.assign(found.begin(), found.end());
    if (images.empty()) journal->ReportDeletion(cell);
    _Operator.ReportImages(cell, images);
  }
}
