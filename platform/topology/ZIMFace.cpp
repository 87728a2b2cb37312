#include "topology/ZIMFace.h"
#include "base/hash_spread.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurface.h"
#include "geometry/kept_spans.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/bad_topology.h"
#include "topology/pcurve_stretches.h"
#include "topology/use_edits.h"

ZIM_STREAMABLE(ZIMFace);

namespace {

bool HasPendingCut(const ZIMFace* iFace) {
  const auto hostsCut = [](const ZIMCell* cell) { return ZIMTopCutting::HostsActiveCutting(cell); };
  return hostsCut(iFace) || std::ranges::any_of(iFace->GetEdges(), [&](const ZIMEdge* edge) {
           return hostsCut(edge) || hostsCut(edge->GetStartVertex()) || hostsCut(edge->GetEndVertex());
         });
}

/// ZIMFace::IsKeptUnder for what was read from the loops that iIsRead takes: while the stamp holds, the face keeps its
/// loops, their locations and their uses, so only the geometry of what was read can have changed.
template <class IsRead>
bool IsReadKeptUnder(const ZIMFace& iFace, ZIMCell::ShapeKey& ioKey, bool iWithVertices, const IsRead& iIsRead) {
  if (!iFace.IsUnchangedSince(ioKey)) return false;
  if (!ZIMShapeEdits::IsAnyChangedSince(&iFace, ioKey.moment)) return true;
  for (const ZIMDomain* loop : iFace.GetBoundingDomains()) {
    if (!iIsRead(loop)) continue;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      if (!IsUseUnchangedSince(loop->GetUse(position), ioKey.moment, iWithVertices)) return false;
    }
  }
  ZIMShapeEdits::Renew(&iFace, ioKey.moment);
  return true;
}

/// The limits are read from the loops that are not inner ones.
bool IsReadForLimits(const ZIMDomain* iLoop) { return iLoop->GetLocation() != ZIMLocation::kInner; }

/// The (u, v) box of the p-curves of the loops read for the limits, from each p-curve.
ZIMSurLimits ReadLimits(const ZIMFace& iFace) {
  // The face's border, where it holds, has traced the same stretches already.
  if (const std::optional<ZIMSurLimits> kept = ZIMFaceBorder::FindKeptLimits(&iFace)) return *kept;
  ZIMSurLimits limits;
  for (const ZIMDomain* loop : iFace.GetBoundingDomains()) {
    if (!IsReadForLimits(loop)) continue;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      // The use of a loop is the face's use of the edge on that side, which a search of the edge's uses would find
      // again: a face holds an edge once on each side at most.
      ZIMCrvParam low, high;
      const ZIMPCurve* pcurve = static_cast<ZIMEdge*>(use.cell)->GetPCurveOfUse(&iFace, use, nullptr, &low, &high);
      if (pcurve) limits.AddInside(GetStretchUVBox(pcurve, ZIMCrvLimits(low, high)));
    }
  }
  return limits;
}

/// Whether the edge gives the face the p-curve of that use: it is the edge's only use on the face on that side, as
/// `ZIMEdge::GetUseOnFace` finds it for a face that is not removed.
bool IsOnlyUseOnSide(const ZIMFace& iFace, const ZIMCellUse& iUse) {
  bool isListed = false;
  for (const ZIMCellUse* use : iUse.cell->GetUses()) {
    if (use == &iUse) {
      isListed = true;
    } else if (use->orientation == iUse.orientation &&
               std::ranges::find(use->domain->GetBoundedCells(), &iFace) != use->domain->GetBoundedCells().end()) {
      return false;
    }
  }
  return isListed;
}

/// Below this many uses in its outer loops, a face's limits are read from the p-curves alone.
constexpr int kManyUses = 32;

/// What the limits of a face of many outer uses took from each of them. A face that an edit makes anew keeps most of
/// the uses of the face that it replaces, and takes their boxes from here: a use's box holds while its edge keeps its
/// stamp and its links, its p-curves are not relinked, and nothing has been reshaped since.
struct UseBoxes {
  struct Entry {
    const ZIMEdge* edge;
    std::uint64_t edgeStamp;
    const ZIMPCurve* usePCurve;
    /// The p-curve that the edge gave the face.
    const ZIMPCurve* pcurve;
    short side;
    ZIMSurLimits box;
  };
  const ZIMSurface* surface = nullptr;
  short orientation = 1;
  ZIMShapeMoment moment;
  std::vector<Entry> entries;
  /// The entries by edge, open addressing: an entry's index plus one, or 0.
  std::vector<std::uint32_t> slots;

  static std::size_t HashOf(const ZIMEdge* iEdge) {
    return static_cast<std::size_t>((std::bit_cast<std::uintptr_t>(iEdge) >> 4) * kGoldenSpread);
  }

  void Index() {
    const std::size_t size = std::bit_ceil(2 * entries.size() + 1);
    slots.assign(size, 0);
    for (std::size_t index = 0; index < entries.size(); ++index) {
      std::size_t slot = HashOf(entries[index].edge) & (size - 1);
      while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
      slots[slot] = static_cast<std::uint32_t>(index + 1);
    }
  }

  /// The entry of that use, while it holds for the face.
  const Entry* Find(const ZIMFace& iFace, const ZIMCellUse& iUse) const {
    const auto* edge = static_cast<const ZIMEdge*>(iUse.cell);
    const Entry* found = nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = HashOf(edge) & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
      const Entry& entry = entries[slots[slot] - 1];
      if (entry.edge == edge && entry.side == iUse.orientation && entry.usePCurve == iUse.pcurve) {
        found = &entry;
        break;
      }
    }
    if (!found || edge->GetShapeStamp() != found->edgeStamp || !edge->GetGuestCuttings().empty()) return nullptr;
    if (ZIMShapeEdits::IsRelinkedSince(iUse.pcurve, moment) || ZIMShapeEdits::IsRelinkedSince(found->pcurve, moment))
      return nullptr;
    if (!edge->AreLinksUnchangedSince(moment, false)) return nullptr;
    return IsOnlyUseOnSide(iFace, iUse) ? found : nullptr;
  }
};

/// The uses' boxes of the faces of many uses whose limits were worked out last, the latest last.
struct RememberedUseBoxes : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 8;
  std::vector<UseBoxes> kept;

  void OnCollect(const ZIMGeoFactory&) override { kept = {}; }
};

/// The kept boxes on the face's surface and side that still may hold, the latest first, that know the first use.
const UseBoxes* FindUseBoxes(const ZIMFace& iFace, const ZIMCellUse& iFirst, const RememberedUseBoxes& iRemembered) {
  const ZIMSurface* surface = iFace.GetSurface();
  for (auto kept = iRemembered.kept.rbegin(); kept != iRemembered.kept.rend(); ++kept) {
    if (kept->surface != surface || kept->orientation != iFace.GetOrientation()) continue;
    if (ZIMShapeEdits::IsReshapedSince(&iFace, kept->moment) || ZIMShapeEdits::IsRelinkedSince(surface, kept->moment))
      continue;
    if (kept->Find(iFace, iFirst)) return &*kept;
  }
  return nullptr;
}

/// Whether the box of that use may be kept: the edge gives the face the p-curve of this use, and a stretch of a
/// modifiable p-curve lies within its maximal limits and its surface's, which growing them may move beyond.
bool MayKeepBox(const ZIMFace& iFace, const ZIMCellUse& iUse, const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits,
                const ZIMSurLimits& iBox) {
  const auto* edge = static_cast<const ZIMEdge*>(iUse.cell);
  if (!edge->GetGuestCuttings().empty() || !IsOnlyUseOnSide(iFace, iUse)) return false;
  return !iPCurve->IsModifiable() || iLimits.IsEmpty() ||
         (iPCurve->GetMaxLimits().IsContaining(iLimits) && iPCurve->GetSurface()->GetMaxLimits().IsContaining(iBox));
}

}  // namespace

// Surface

ZIMGeometry* ZIMFace::GetGeometry(short* oOrientation) const { return GetSurface(oOrientation); }

void ZIMFace::SetSurface(ZIMSurface* iSurface, short iOrientation) {
  const short orientation = iOrientation < 0 ? -1 : 1;
  if (iSurface == _Surface && orientation == _Orientation) return;
  RequireModifiable();
  _Orientation = orientation;
  Relink(_Surface, iSurface);
  NoteShapeChange();
}

bool ZIMFace::IsPlanar() const { return _Surface && _Surface->GetBasicSurface()->IsATypeOf(kPlaneType); }

const ZIMSurLimits* ZIMFace::GetLimits() const {
  if (!_Surface) return nullptr;
  if (AreLimitsKept()) return &_Limits;
  const ShapeKey key = GetShapeKey();
  KeepLimits(key, ComputeLimits());
  return &_Limits;
}

void ZIMFace::TakeLimits(const ZIMSurLimits& iLimits) const {
  if (_Surface && !AreLimitsKept()) KeepLimits(GetShapeKey(), iLimits);
}

bool ZIMFace::AreLimitsKept() const {
  // A frozen face is given a new stamp when the curve of one of its edges takes a component, which a use of the edge
  // may then take as its p-curve.
  if (_FinalLimitsStamp == GetShapeStamp()) return true;
  if (IsRemoved() || !IsReadKeptUnder(*this, _LimitsKey, false, IsReadForLimits)) return false;
  // Those kept from before the face was frozen are those it would work out now, and hold as long.
  if (!IsModifiable()) _FinalLimitsStamp = GetShapeStamp();
  return true;
}

void ZIMFace::KeepLimits(const ShapeKey& iKey, const ZIMSurLimits& iLimits) const {
  _Limits = iLimits;
  _FinalLimitsStamp.reset();
  if (!IsModifiable() && !_Limits.IsEmpty()) _FinalLimitsStamp = iKey.stamp;
  _LimitsKey = !_Limits.IsEmpty() && !IsRemoved() ? iKey : ShapeKey();
  if (_Limits.IsEmpty()) _Limits = _Surface->GetLimits();
}

ZIMSurLimits ZIMFace::ComputeLimits() const {
  // The outer loops come first, as a rule: the count that chooses the way stops at the first inner one.
  int nbUses = 0;
  const ZIMCellUse* first = nullptr;
  for (const ZIMDomain* loop : GetBoundingDomains()) {
    if (!IsReadForLimits(loop) || nbUses >= kManyUses) break;
    if (!first && loop->GetNbCells() > 0) first = &loop->GetUse(1);
    nbUses += loop->GetNbCells();
  }
  // A removed face hears no more of the edits of its loops.
  if (nbUses < kManyUses || IsRemoved()) return ReadLimits(*this);
  // The border of a face of many uses that an edit made anew takes most of its arcs from the border of the face that
  // it replaces, and the placing of tracks on the face asks for it next.
  if (const std::optional<ZIMSurLimits> kept = ZIMFaceBorder::FindLimitsAlongFormer(this)) return *kept;

  RememberedUseBoxes& remembered = GetFactory()->GetState<RememberedUseBoxes>();
  const UseBoxes* former = FindUseBoxes(*this, *first, remembered);
  UseBoxes made{_Surface, _Orientation, ZIMShapeEdits::Now(this), {}, {}};
  made.entries.reserve(static_cast<std::size_t>(nbUses));
  ZIMSurLimits limits;
  for (const ZIMDomain* loop : GetBoundingDomains()) {
    if (!IsReadForLimits(loop)) continue;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      if (const UseBoxes::Entry* entry = former ? former->Find(*this, use) : nullptr) {
        limits.AddInside(entry->box);
        made.entries.push_back(*entry);
        continue;
      }
      auto* edge = static_cast<ZIMEdge*>(use.cell);
      ZIMCrvParam low, high;
      const ZIMPCurve* pcurve = edge->GetPCurveOfUse(this, use, nullptr, &low, &high);
      if (!pcurve) continue;
      const ZIMCrvLimits stretch(low, high);
      const ZIMSurLimits box = GetStretchUVBox(pcurve, stretch);
      limits.AddInside(box);
      if (MayKeepBox(*this, use, pcurve, stretch, box))
        made.entries.push_back({edge, edge->GetShapeStamp(), use.pcurve, pcurve, use.orientation, box});
    }
  }
  made.Index();
  if (remembered.kept.size() >= RememberedUseBoxes::kCapacity) remembered.kept.erase(remembered.kept.begin());
  remembered.kept.push_back(std::move(made));
  return limits;
}

ZIMMathBox ZIMFace::GetBoundingBox() const {
  ZIMVertexBoxes met;
  return GetBoundingBox(met);
}

ZIMMathBox ZIMFace::GetBoundingBox(ZIMVertexBoxes& ioMet) const {
  // A frozen face is given a new stamp when the curve of one of its edges takes a component. A frozen vertex may still
  // gain points, a frozen surface spans, and the curve of an edge a wider gap once a component has grown, under no new
  // stamp, which the key tells.
  if (_FrozenBox && _BoxKey.stamp == GetShapeStamp() &&
      (!ZIMShapeEdits::IsFrozenPlaceRelinkedSince(this, _BoxKey.moment) || IsKeptUnder(_BoxKey, true)))
    return *_FrozenBox;
  if (!IsRemoved() && IsKeptUnder(_BoxKey, true)) {
    // One kept from before the face was frozen is the one it would work out now.
    if (!IsModifiable() && !IsInfinite()) _FrozenBox = _KeptBox;
    return _KeptBox;
  }
  const ShapeKey key = GetShapeKey();
  bool isWithinBorder = false;
  const ZIMMathBox box = ComputeBox(isWithinBorder, ioMet);
  if (!IsModifiable() && !IsInfinite()) {
    _FrozenBox = box;
    _BoxKey = key;
  } else if (!IsInfinite() && !IsRemoved() && (isWithinBorder || _LimitsKey.isSet)) {
    // Past the border, the box takes the surface over the limits, and is kept as long as they are.
    _BoxKey = key;
    _KeptBox = box;
  }
  return box;
}

bool ZIMFace::IsKeptUnder(ShapeKey& ioKey, bool iWithVertices) const {
  if (_Surface && IsSurfaceRelinkedSince(*_Surface, ioKey.moment.time)) return false;
  return IsReadKeptUnder(*this, ioKey, iWithVertices, [](const ZIMDomain*) { return true; });
}

ZIMMathBox ZIMFace::ComputeBox(bool& oIsWithinBorder, ZIMVertexBoxes& ioMet) const {
  ZIMMathBox box;
  for (const ZIMDomain* loop : GetBoundingDomains()) box.AddInside(loop->GetBoundingBox(ioMet));
  oIsWithinBorder = IsPlanar() && !IsInfinite() && !box.IsEmpty();
  if (_Surface && !oIsWithinBorder) box.AddInside(_Surface->GetBox(*GetLimits()));
  return box;
}

bool ZIMFace::EvalNormal(const ZIMSurParam& iParam, ZIMMathVector& oNormal) const {
  const std::optional<ZIMMathDirection> normal = _Surface ? _Surface->EvalNormal(iParam) : std::nullopt;
  if (normal) oNormal = normal->AsVector() * _Orientation;
  return normal.has_value();
}

// Loops

ZIMLoop* ZIMFace::GetLoop(int iIndex) const { return static_cast<ZIMLoop*>(GetDomain(iIndex)); }

bool ZIMFace::IsInfinite() const {
  return std::ranges::all_of(GetBoundingDomains(),
                             [](const ZIMDomain* loop) { return loop->GetLocation() == ZIMLocation::kInner; });
}

void ZIMFace::AddLoop(ZIMLoop* iLoop, ZIMLocation iLocation) {
  ZIMFace* previous = iLoop ? iLoop->GetFace() : nullptr;
  if (previous && !previous->IsModifiable()) ThrowBadTopology();
  AttachDomain(iLoop, iLocation);
  if (previous && previous != this) previous->RemoveLoop(iLoop);
}

void ZIMFace::AddLoops(std::span<const std::pair<ZIMLoop*, ZIMLocation>> iLoops) {
  for (const auto& [loop, location] : iLoops) {
    const ZIMFace* previous = loop ? loop->GetFace() : nullptr;
    if (previous && !previous->IsModifiable()) ThrowBadTopology();
  }
  // A division hands most pieces a few loops. As a rule, one face hands over all of them: the first face met keeps its
  // loops in a short list of their own, and any other face in a list with it.
  ZIMInlineVector<ZIMDomain*, 8> loops;
  ZIMInlineVector<ZIMLocation, 8> locations;
  ZIMFace* firstPrevious = nullptr;
  ZIMInlineVector<ZIMDomain*, 8> firstHeld;
  std::vector<std::pair<ZIMFace*, std::vector<ZIMDomain*>>> handed;
  loops.reserve(iLoops.size());
  locations.reserve(iLoops.size());
  for (const auto& [loop, location] : iLoops) {
    loops.push_back(loop);
    locations.push_back(location);
    ZIMFace* previous = loop ? loop->GetFace() : nullptr;
    if (!previous || previous == this) continue;
    if (!firstPrevious || previous == firstPrevious) {
      if (!firstPrevious) firstHeld.reserve(iLoops.size());
      firstPrevious = previous;
      firstHeld.push_back(loop);
      continue;
    }
    const auto isPrevious = [&](const auto& entry) { return entry.first == previous; };
    auto entry = std::ranges::find_if(handed, isPrevious);
    if (entry == handed.end()) {
      entry = handed.insert(handed.end(), {previous, {}});
      entry->second.reserve(iLoops.size());
    }
    entry->second.push_back(loop);
  }
  // The face takes its new stamp once for all of them.
  AttachDomains(loops, locations);
  if (firstPrevious) firstPrevious->DetachDomains(firstHeld);
  for (auto& [previous, held] : handed) previous->DetachDomains(held);
}

void ZIMFace::RemoveLoop(ZIMLoop* iLoop) { DetachDomain(iLoop); }

void ZIMFace::AddEdge(ZIMEdge* iEdge, short iSide, ZIMLoop* iLoop) {
  RequireModifiable();
  if (!iLoop) iLoop = GetLoop(1);
  if (!iLoop) throw ZIMTopObjInputError("The face has no loop to take the edge.");
  iLoop->AddCell(iEdge, iSide);
  if (iLoop->GetFace() != this) AddLoop(iLoop);
}

void ZIMFace::AddEdge(ZIMEdge* iEdge, short iSide, ZIMLoop* iLoop, ZIMPCurve* iPCurve) {
  // SetPCurve gives the p-curve to the face's first use of the edge from iSide, or to its first use of the edge when
  // the side is no orientation: only when that is the new use can the use take it as it is made. A loop that the face
  // does not hold yet brings its own uses of the edge to the face, any of which may come first.
  const bool isOriented = iSide == kSideLeft || iSide == kSideRight;
  ZIMLoop* loop = iLoop ? iLoop : GetLoop(1);
  const bool isOwnLoop = loop && loop->GetFace() == this;
  const ZIMCellUse* held = iEdge && iPCurve && isOriented && isOwnLoop ? iEdge->GetUseOnFace(this, iSide) : nullptr;
  if (!iEdge || !iPCurve || !isOriented || !isOwnLoop || (held && held->orientation == iSide)) {
    AddEdge(iEdge, iSide, iLoop);
    iEdge->SetPCurve(this, iSide, iPCurve);
    return;
  }
  RequireModifiable();
  const ZIMOrientedCell use{iEdge, iSide, iPCurve};
  loop->AppendUses({&use, 1});
  if (iEdge->GetCurve()) iEdge->AddPCurve(iPCurve, kSideUnknown);
}

void ZIMFace::AddEdges(ZIMLoop* iLoop, std::span<const ZIMOrientedCell> iEdges) {
  ZIMLoop* loop = iLoop ? iLoop : GetLoop(1);
  // Each would take the quick way of AddEdge: an oriented edge with a p-curve, not held by the face from that side,
  // nor twice among them. An edge that the loop would refuse goes the way of AddEdge too, so that the uses before it
  // are made before the refusal.
  const auto isNewUse = [&](std::size_t iIndex) {
    const ZIMOrientedCell& use = iEdges[iIndex];
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(use.cell);
    if (!edge || !use.pcurve || (use.orientation != 1 && use.orientation != -1)) return false;
    if (edge->GetFactory() != loop->GetFactory()) return false;
    const ZIMCellUse* held = edge->GetUseOnFace(this, use.orientation);
    if (held && held->orientation == use.orientation) return false;
    return std::none_of(iEdges.begin(), iEdges.begin() + iIndex,
                        [&](const ZIMOrientedCell& iEarlier) { return iEarlier.cell == use.cell; });
  };
  bool areNew = loop && loop->GetFace() == this;
  for (std::size_t index = 0; areNew && index < iEdges.size(); ++index) areNew = isNewUse(index);
  if (!areNew) {
    for (const ZIMOrientedCell& use : iEdges) AddEdge(ZIMCast<ZIMEdge>(use.cell), use.orientation, iLoop, use.pcurve);
    return;
  }
  if (iEdges.empty()) return;
  RequireModifiable();
  loop->AppendUses(iEdges);
  for (const ZIMOrientedCell& use : iEdges) {
    auto* edge = static_cast<ZIMEdge*>(use.cell);
    if (edge->GetCurve()) edge->AddPCurve(use.pcurve, kSideUnknown);
  }
}

void ZIMFace::RemoveEdge(ZIMEdge* iEdge) {
  if (!iEdge) return;
  while (const ZIMCellUse* use = iEdge->GetUseOnFace(this)) use->domain->RemoveCell(iEdge);
}

void ZIMFace::Invert() {
  RequireModifiable();
  const auto isModifiable = [](const ZIMDomain* loop) { return loop->IsModifiable(); };
  if (!std::ranges::all_of(GetBoundingDomains(), isModifiable)) ThrowBadTopology();
  _Orientation = static_cast<short>(-_Orientation);
  for (ZIMDomain* loop : GetBoundingDomains()) static_cast<ZIMLoop*>(loop)->Invert();
  NoteShapeChange();
}

void ZIMFace::GetBorderCells(const ZIMLoop* iLoop, ZIMListPtrZIMEdge& oEdges, std::vector<short>& oSides) const {
  ZIM_RETURN_IF_NULL(iLoop);
  for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
    oEdges.Append(iLoop->GetEdge(position, &oSides.emplace_back()));
  }
}

ZIMListPtrZIMEdge ZIMFace::GetEdges() const {
  ZIMListPtrZIMCell cells;
  GetAllCells(kEdgeDimension, cells);
  return CellsAs<ZIMEdge>(cells);
}

ZIMListPtrZIMVertex ZIMFace::GetVertices() const {
  ZIMListPtrZIMCell cells;
  GetAllCells(kVertexDimension, cells);
  return CellsAs<ZIMVertex>(cells);
}

ZIMFace* ZIMFace::SmartDuplicate(ZIMBody* iBody, ZIMShell* ioShell, ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(iBody && ioShell, this);
  if (IsOwnedBy(iBody) || !ioShell->Owns(this) || !HasPendingCut(this)) return this;
  if (!ioShell->IsModifiable()) ThrowBadTopology();
  ZIMFace* copy = iBody->CopyFace(this);
  ZIMTopCutting::PassToCopy(this, copy);
  ioShell->ReplaceCell(this, copy);
  if (iJournal) iJournal->Report(ZIMQRXJournal::Type::kModification, {this}, {copy});
  return copy;
}

bool ZIMFace::CheckOwnData() const {
  if (!_Surface) return false;
  for (const ZIMDomain* domain : GetBoundingDomains()) {
    const ZIMLoop* loop = static_cast<const ZIMLoop*>(domain);
    if (!loop->IsClosed() || loop->GetBoundedCells().size() != 1) return false;
  }
  return std::ranges::all_of(GetBoundary(), [&](const ZIMCellIterator::Entry& use) {
    return static_cast<const ZIMEdge*>(use.cell)->GetPCurve(this, use.side) != nullptr;
  });
}

// Cloning and streaming

void ZIMFace::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  iVisit(_Surface);
  ZIMCell::VisitUsed(iVisit);
}

ZIMGeometry* ZIMFace::Duplicate(const ZIMImages& iImages) const {
  ZIMFace* clone = MakeClone<ZIMFace>();
  clone->SetSurface(iImages(_Surface), _Orientation);
  CloneDomainsTo(clone, iImages);
  return clone;
}

void ZIMFace::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Surface);
  ioStream.PutInt(_Orientation);
  WriteDomains(ioStream);
}

void ZIMFace::Read(ZIMQRXStream& ioStream) {
  _Surface = ioStream.ReadOptionalLink<ZIMSurface>();
  _Orientation = ioStream.TakeSign();
  ReadDomains(ioStream, kLoopType);
}
