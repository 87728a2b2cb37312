// The section's tracks and end vertices: how they are held, shared, replaced, trimmed and destroyed.

#include <utility>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMTopRibNupletCell.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

void RegisterUse(ZIMCell* iCell) { ZIMQRXDebug::ZIMTopRibNupletCell(iCell, true); }
void DeregisterUse(ZIMCell* iCell) { ZIMQRXDebug::ZIMTopRibNupletCell(iCell, false); }

void DestroyEdgeQuietly(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge) {
  try {
    ioOperator.DestroyEdge(iEdge);
  } catch (const ZIMError&) {
    // The edge is being given up in any case.
  }
}

/// Lets a support's holder edge of that factory go of each vertex it has, start first, as AddEndVertex(end, nullptr)
/// does at both ends, and then go itself, as the section no longer records it: even a holder whose vertices an edit
/// elsewhere has taken away, of which AddEndVertex lets nothing go, and so would leave it.
void ReleaseEndVertexHolder(ZIMEdge*& ioHolder, ZIMGeoFactory& ioFactory) {
  for (const short bound : {kSideStart, kSideEnd})
    if (ioHolder->GetVertex(bound)) ioHolder->SetVertex(nullptr, bound);
  DeregisterUse(ioHolder);
  ioFactory.Remove(std::exchange(ioHolder, nullptr), ZIMRemoveMode::kWithDependencies);
}

/// The section with its extra sections, in ribbon order, and the neighbours where it has no extra behind it.
ZIMListPtrZIMTopRibNuplet SectionsAround(ZIMTopRibNuplet* iSection, int iEnd,
                                         const ZIMListPtrZIMTopRibNuplet* iNeighbours) {
  ZIMListPtrZIMTopRibNuplet sections{iSection};
  const auto addAt = [&](int iSide, ZIMTopRibNuplet* iOther) {
    sections.InsertAt(iSide == kAtEnd ? sections.Size() + 1 : 1, iOther);
  };
  for (const int end : kBothEnds)
    for (auto* extra = iSection->NextExtraNuplet(end); extra; extra = extra->NextExtraNuplet(end)) addAt(end, extra);
  if (iNeighbours && !iSection->NextExtraNuplet(-iEnd))
    for (ZIMTopRibNuplet* neighbour : *iNeighbours) addAt(-iEnd, neighbour);
  return sections;
}

}  // namespace

// Uses of cells

void ZIMTopRibNuplet::AddReference(ZIMCell* iCell) { RegisterUse(iCell); }

void ZIMTopRibNuplet::ReleaseReference(ZIMCell* iCell, ZIMSoftwareConfiguration* iConfig, bool iIsHolder) {
  if (!iCell) return;
  if (!iCell->IsUsed()) ThrowInternalError(kCodeBadSupport);
  ZIMGeoFactory* factory = iCell->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  if (iCell->GetUseCount() > 1) return DeregisterUse(iCell);

  // The vertices outlast the edge for a moment, so that each goes with its points if nothing else uses it.
  ZIMEdge* edge = iConfig ? ZIMCast<ZIMEdge>(iCell) : nullptr;
  const std::array<ZIMVertex*, 2> vertices = {edge ? edge->GetStartVertex() : nullptr,
                                              edge ? edge->GetEndVertex() : nullptr};
  for (ZIMVertex* vertex : vertices) RegisterUse(vertex);
  if (edge && !iIsHolder) {
    ZIMTopologicalOperator topOperator(factory, ZIMTopData(iConfig));
    DestroyEdgeQuietly(topOperator, edge);
  } else {
    factory->Remove(iCell);
  }
  if (!iCell->IsRemoved()) DeregisterUse(iCell);
  for (ZIMVertex* vertex : vertices) {
    factory->Remove(vertex, ZIMRemoveMode::kWithDependencies);
    DeregisterUse(vertex);
  }
}

// Tracks

ZIMCell* ZIMTopRibNuplet::GetTrack(const ZIMTopRibSupport* iSupport, int* oOrientation) const {
  const int index = GetSuppIndex(iSupport);
  return index != 0 ? GetTrack(index, oOrientation) : nullptr;
}

bool ZIMTopRibNuplet::IsVertexTrack(int iSupport) const {
  const Slot& slot = SlotOf(iSupport);
  Required(SupportIn(slot));
  return slot.isVertexTrack;
}

bool ZIMTopRibNuplet::AreAllTracksVertices() const {
  if (IsSingleTrack()) return SlotOf(1).isVertexTrack;
  return std::ranges::all_of(_Slots, &Slot::isVertexTrack);
}

void ZIMTopRibNuplet::AddTrack(ZIMCell* iTrack, int iSupport, bool iUpdateGeoNuplet) {
  Slot& slot = SlotOf(iSupport);
  if (iTrack && iTrack == GetTrack(iSupport)) return;

  ZIMEdge* edge = ZIMCast<ZIMEdge>(iTrack);
  const bool isVertexTrack = iTrack && !edge;
  if (isVertexTrack) {
    ZIMVertex* vertex = ZIMCast<ZIMVertex>(iTrack);
    if (!vertex) ThrowInternalError(kCodeBadCellKind);
    ZIMBody* body = GetCreationBody();
    if (!body) return;
    edge = body->CreateEdge();
    ZIM_RETURN_IF_NULL(edge);
    try {
      edge->SetVertex(vertex, kSideStart);
    } catch (const ZIMError&) {
      // The wrapper goes, and the support is left without track.
      DestroyEdgeQuietly(*GetTopologicalOperator(), edge);
      AddTrack(nullptr, iSupport);
      throw;
    }
  }

  ZIMSoftwareConfiguration* config = slot.track ? GetSoftwareConfiguration() : nullptr;
  AddReference(edge);
  slot.isVertexTrack = isVertexTrack;
  ReleaseReference(std::exchange(slot.track, edge), config, false);
  if (iTrack && iUpdateGeoNuplet) GetGeoNuplet()->SetTrack(iSupport - 1, iTrack->GetGeometry());
}

ZIMCell* ZIMTopRibNuplet::SwapTrack(int iSupport, ZIMCell* iTrack, ZIMCell* iExpected, bool iUpdateGeoNuplet) {
  ZIMCell* former = GetTrack(iSupport);
  if (iExpected && iExpected != former) return nullptr;

  AddTrack(iTrack, iSupport, iUpdateGeoNuplet);
  if (IsSingleTrack())
    for (int other = 1; other <= GetDimension(); ++other)
      if (other != iSupport) AddTrack(iTrack, other, iUpdateGeoNuplet);
  if (GetTopRibDebug(kTracksChannel)) {
    CleanDebug();
    ShowTrack();
  }
  for (const int end : kBothEnds) ClearContact(end, iSupport);
  return former;
}

void ZIMTopRibNuplet::TrimTracks(int iEnd, const ZIMListPtrZIMTopRibNuplet* iNeighbours) {
  ZIMListPtrZIMTopRibNuplet sections = SectionsAround(this, iEnd, iNeighbours);
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMBody* body = GetCreationBody();
    if (!body) return;

    ZIMWire* workingWire = nullptr;
    try {
      ZIMCell* kept = nullptr;
      ZIMCell* beyond = nullptr;
      if (IsTrackToSplit(iEnd, support) && SplitTrackOnSupport(iEnd, support, kept, beyond, workingWire)) {
        UpdateTrack(sections, sections.Locate(this), support, kept, -iEnd);
        SwapEndVertex(nullptr, support, iEnd);
        // Taking the rest and letting it go destroys it, unless somebody else has it.
        AddReference(beyond);
        ReleaseReference(beyond, GetSoftwareConfiguration(), false);
      }
    } catch (const ZIMError&) {
      // The track stays too long, and the recorded vertex still tells where the section ends.
    }
    if (workingWire) body->RemoveDomain(workingWire);
  }
}

void ZIMTopRibNuplet::DestroyTracks(bool iKeepEndVertices) {
  for (int support = 1; support <= GetDimension(); ++support) {
    Slot& slot = SlotOf(support);
    // Without its holder edge a support has no end vertex to let go of: the sections cleared before they go have none.
    if (!iKeepEndVertices && slot.endVertexEdge) {
      if (ZIMGeoFactory* factory = slot.endVertexEdge->GetFactory()) {
        ReleaseEndVertexHolder(slot.endVertexEdge, *factory);
      } else {
        for (const int end : kBothEnds) AddEndVertex(end, nullptr, support);  // which reports the missing factory
      }
    }
    if (slot.track) ReleaseReference(slot.track, GetSoftwareConfiguration(), slot.isVertexTrack);
    slot.track = nullptr;
    slot.isVertexTrack = false;
  }
}

void ZIMTopRibNuplet::ClearOutputs() {
  for (int support = 1; support <= GetDimension(); ++support) {
    AddTrack(nullptr, support);
    for (const int end : kBothEnds) ClearContact(end, support);
    // With no track left, a support without its holder edge has no end vertex, which a swap for none leaves as it is.
    if (SlotOf(support).endVertexEdge)
      for (const int end : kBothEnds) SwapEndVertex(nullptr, support, end);
  }
  CleanDebug();
}

// End vertices

void ZIMTopRibNuplet::AddEndVertex(int iEnd, ZIMVertex* iVertex, int iSupport) {
  ZIMEdge*& holder = SlotOf(iSupport).endVertexEdge;
  const short bound = BoundAt(iEnd);
  if (iVertex == (holder ? holder->GetVertex(bound) : nullptr)) return;

  if (!holder) {
    ZIMBody* body = GetCreationBody();
    if (!body) return;
    holder = body->CreateEdge();
    RegisterUse(holder);
  }
  ZIMGeoFactory* factory = holder->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  holder->SetVertex(iVertex, bound);

  if (iVertex) {
    _IsOnExactInterpol[bound == kSideStart ? kAtStart : kAtEnd] = false;
    // The removal waits: the vertex goes when the last edge that it bounds lets go of it.
    factory->Remove(iVertex, ZIMRemoveMode::kWithDependencies);
  } else if (!holder->GetStartVertex() && !holder->GetEndVertex()) {
    DeregisterUse(holder);
    factory->Remove(std::exchange(holder, nullptr), ZIMRemoveMode::kWithDependencies);
  }
}

void ZIMTopRibNuplet::SwapEndVertex(ZIMVertex* iVertex, int iSupport, int iEnd) {
  if (GetEndVertex(iEnd, iSupport) == iVertex) return;
  AddEndVertex(iEnd, iVertex, iSupport);
  ClearContact(iEnd, iSupport);
}

void ZIMTopRibNuplet::UpdateEndVertex(ZIMVertex* iOld, ZIMVertex* iNew) {
  for (int support = 1; support <= GetDimension(); ++support) {
    for (const int end : kBothEnds)
      if (GetEndVertex(end, support) == iOld) SwapEndVertex(iNew, support, end);
    for (const int end : kBothEnds) {
      // The upper link cell follows the vertex as the link does: its reference is taken over while the link changes.
      ZIMCell* upper = std::exchange(SlotOf(support).contacts[end].upperLinkCell, nullptr);
      if (GetLinkCell(end, support) == iOld) SetLinkCell(end, iNew, support);
      SetUpperLinkCell(end, upper == iOld ? iNew : upper, support);
      if (upper) upper->Release();
    }
  }
}

ZIMPointOnEdgeCurve* ZIMTopRibNuplet::GetEndPointOnEdgeCurve(int iEnd, int iSupport) const {
  ZIM_RETURN_IF_NULL(GetTrack(iSupport), nullptr);
  const ZIMEdge* edge = GetTrackEdge(iSupport);
  if (!edge) return nullptr;

  bool isFromTrack = false;
  const ZIMVertex* vertex = GetEndVertex(iEnd, iSupport, &isFromTrack);
  if (!vertex) return nullptr;
  // Asking by bound tells the two ends of a closed edge apart.
  if (isFromTrack) return edge->GetPoint((iEnd == kAtStart) == (_Orientation == 1) ? kSideStart : kSideEnd);
  return TopologicalBasic::GetGeometryOn(vertex, edge);
}

void ZIMTopRibNuplet::AddEndPointOnEdgeCurve(int iEnd, int iSupport, ZIMPointOnEdgeCurve* iPoint) {
  if (!iPoint || iPoint == GetEndPointOnEdgeCurve(iEnd, iSupport)) return;
  const ZIMVertex* vertex = GetEndVertex(iEnd, iSupport);
  ZIMMacroPoint* point = vertex ? vertex->GetMacroPoint() : nullptr;
  if (point && vertex->IsModifiable() && point->IsModifiable()) point->AddPoint(iPoint);
}

void ZIMTopRibNuplet::UpdateGeoNupletOnEndVertex(int iSupport) {
  if (!_GeoNuplet || _GeoNuplet->GetTrackDimension(iSupport - 1) != kVertexDimension) return;
  const ZIMVertex* vertex = ZIMCast<ZIMVertex>(GetTrack(iSupport));
  if (!vertex) ThrowInternalError(kCodeBadGeometry);
  if (vertex->GetMacroPoint() != _GeoNuplet->GetTrack(iSupport - 1))
    _GeoNuplet->SetTrack(iSupport - 1, vertex->GetMacroPoint());
}

// Copies

void ZIMTopRibNuplet::DuplicateOutputs(ZIMTopRibNuplet* iFrom) {
  ZIM_RETURN_IF_NULL(iFrom);
  SetGeoNuplet(iFrom->_GeoNuplet);
  for (int support = 1; support <= GetDimension(); ++support) {
    const Slot& source = iFrom->SlotOf(support);
    Slot& slot = SlotOf(support);
    slot.track = source.track;
    slot.isVertexTrack = source.isVertexTrack;
    AddReference(slot.track);
    for (const int end : kBothEnds) {
      bool isFromTrack = false;
      ZIMVertex* vertex = iFrom->GetEndVertex(end, support, &isFromTrack);
      if (!isFromTrack) AddEndVertex(end, vertex, support);
    }
    CopyContacts(source, support);
  }
  _IsOnExactInterpol = iFrom->_IsOnExactInterpol;
  _Orientation = iFrom->_Orientation;
  _IsSolLocked = iFrom->_IsSolLocked;
}

void ZIMTopRibNuplet::DuplicateOutputsOnSupport(ZIMTopRibNuplet* iFrom, int iFromSupport, int iToSupport) {
  ZIM_RETURN_IF_NULL(iFrom && iFromSupport >= 1 && iFromSupport <= iFrom->GetDimension());
  ZIM_RETURN_IF_NULL(iToSupport >= 1 && iToSupport <= GetDimension());
  CopyContacts(iFrom->SlotOf(iFromSupport), iToSupport);
  _Orientation = iFrom->_Orientation;
  _IsSolLocked = iFrom->_IsSolLocked;
}

void ZIMTopRibNuplet::CopyContacts(const Slot& iFrom, int iSupport) {
  for (const int end : kBothEnds) {
    SetLinkCell(end, iFrom.contacts[end].linkCell, iSupport);
    SetUpperLinkCell(end, iFrom.contacts[end].upperLinkCell, iSupport);
  }
  SlotOf(iSupport).contacts = iFrom.contacts;
}
