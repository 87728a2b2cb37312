#include "topology/ZIMFace.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/pcurve_stretches.h"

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
      const ZIMCellUse& use = loop->GetUse(position);
      if (ZIMShapeEdits::IsRelinkedSince(use.pcurve, ioKey.moment)) return false;
      if (!static_cast<const ZIMEdge*>(use.cell)->AreLinksUnchangedSince(ioKey.moment, iWithVertices)) return false;
    }
  }
  ZIMShapeEdits::Renew(&iFace, ioKey.moment);
  return true;
}

/// The limits are read from the loops that are not inner ones.
bool IsReadForLimits(const ZIMDomain* iLoop) { return iLoop->GetLocation() != ZIMLocation::kInner; }

}  // namespace

// Surface

ZIMGeometry* ZIMFace::GetGeometry(short* oOrientation) const { return GetSurface(oOrientation); }

ZIMSurface* ZIMFace::GetSurface(short* oOrientation) const {
  if (_Surface && oOrientation) *oOrientation = _Orientation;
  return _Surface;
}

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
  if (!_AreLimitsFinal && (IsRemoved() || !IsReadKeptUnder(*this, _LimitsKey, false, IsReadForLimits))) {
    const ShapeKey key = GetShapeKey();
    _Limits = ComputeLimits();
    _AreLimitsFinal = !IsModifiable() && !_Limits.IsEmpty();
    _LimitsKey = !_Limits.IsEmpty() && !IsRemoved() ? key : ShapeKey();
    if (_Limits.IsEmpty()) _Limits = _Surface->GetLimits();
  }
  return &_Limits;
}

ZIMSurLimits ZIMFace::ComputeLimits() const {
  ZIMSurLimits limits;
  for (const ZIMDomain* loop : GetBoundingDomains()) {
    if (!IsReadForLimits(loop)) continue;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      ZIMCrvParam low, high;
      const ZIMPCurve* pcurve = static_cast<ZIMEdge*>(use.cell)->GetPCurve(this, use.orientation, nullptr, &low, &high);
      if (pcurve) limits.AddInside(GetStretchUVBox(pcurve, ZIMCrvLimits(low, high)));
    }
  }
  return limits;
}

ZIMMathBox ZIMFace::GetBoundingBox() const {
  // A frozen face is given a new stamp when the curve of one of its edges takes a component.
  if (_FrozenBox && _BoxKey.stamp == GetShapeStamp()) return *_FrozenBox;
  if (!IsRemoved() && IsKeptUnder(_BoxKey, true)) return _KeptBox;
  const ShapeKey key = GetShapeKey();
  bool isWithinBorder = false;
  const ZIMMathBox box = ComputeBox(isWithinBorder);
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
  return IsReadKeptUnder(*this, ioKey, iWithVertices, [](const ZIMDomain*) { return true; });
}

ZIMMathBox ZIMFace::ComputeBox(bool& oIsWithinBorder) const {
  ZIMMathBox box;
  for (const ZIMDomain* loop : GetBoundingDomains()) box.AddInside(loop->GetBoundingBox());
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
  std::vector<std::pair<ZIMFace*, std::vector<ZIMDomain*>>> handed;
  for (const auto& [loop, location] : iLoops) {
    ZIMFace* previous = loop ? loop->GetFace() : nullptr;
    AttachDomain(loop, location);
    if (!previous || previous == this) continue;
    const auto isPrevious = [&](const auto& entry) { return entry.first == previous; };
    auto entry = std::ranges::find_if(handed, isPrevious);
    if (entry == handed.end()) {
      // As a rule, one face hands over all of them.
      entry = handed.insert(handed.end(), {previous, {}});
      entry->second.reserve(iLoops.size());
    }
    entry->second.push_back(loop);
  }
  for (auto& [previous, loops] : handed) previous->DetachDomains(loops);
}

void ZIMFace::RemoveLoop(ZIMLoop* iLoop) { DetachDomain(iLoop); }

void ZIMFace::AddEdge(ZIMEdge* iEdge, short iSide, ZIMLoop* iLoop) {
  RequireModifiable();
  if (!iLoop) iLoop = GetLoop(1);
  if (!iLoop) throw ZIMTopObjInputError("The face has no loop to take the edge.");
  iLoop->AddCell(iEdge, iSide);
  if (iLoop->GetFace() != this) AddLoop(iLoop);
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
