// The export of a ribbon's tracks as wires of the creation body, each chain journaled as it is closed, and the display
// of the ribbon's ends.

#include <algorithm>
#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

/// Where an operation of the ribbon takes it in place of a support, as those of its sections do.
constexpr int kAllSupports = ZIMTopRibNuplet::kAllSupports;

/// The domain of the list that an edge continues: the first wire one of whose ends is a vertex of the edge. A null
/// entry is reported, and ends the search.
ZIMDomain* FindWireEndingAt(const ZIMListPtrZIMDomain& iDomains, const ZIMEdge* iEdge) {
  for (ZIMDomain* domain : iDomains) {
    ZIM_RETURN_IF_NULL(domain, nullptr);
    const ZIMWire* wire = ZIMCast<ZIMWire>(domain);
    if (!wire) continue;
    ZIMVertex *start = nullptr, *end = nullptr;
    wire->GetExtremities(start, end);
    for (const ZIMVertex* extremity : {start, end})
      if (extremity && (extremity == iEdge->GetStartVertex() || extremity == iEdge->GetEndVertex())) return domain;
  }
  return nullptr;
}

/// The chain of track edges that one support is laying into a wire.
struct Chain {
  ZIMWire* openWire = nullptr;
  /// The first section of the chain, 0 when none is open.
  int first = 0;
  /// The set of kJournal bits that its recording gets.
  int endVertices = kJournalStartVertex | kJournalEndVertex;
  ZIMListPtrZIMTopRibNuplet exported;
};

/// A ribbon reduced to a point: one lone vertex domain for each support's track (a guide's only when the selection
/// takes the tracks in), the vertex destroyed first with iDestroy. False, reported, when a domain cannot be made.
bool ExportLoneVertices(ZIMTopRibNuplet& iSection, int iFromSupport, int iToSupport, ZIMTrackSelection iSelection,
                        bool iDestroy, ZIMBody& ioBody, ZIMTopologicalOperator& ioOperator,
                        ZIMListPtrZIMDomain& ioDomains) {
  for (int support = iFromSupport; support <= iToSupport; ++support) {
    const ZIMTopRibSupport* supportObject = iSection.GetSupp(support);
    if (iSelection != ZIMTrackSelection::kIn && (supportObject->GetSupportType() & kSupportGuide)) continue;
    ZIMCell* track = iSection.GetTrack(support);
    if (!track) continue;
    ZIMVertex* vertex = ZIMCast<ZIMVertex>(track);
    if (iDestroy && vertex) ioOperator.DestroyVertex(vertex);
    ZIMDomain* lone = ioBody.CreateDomain(kVertexDimension);
    ZIM_RETURN_IF_NULL(lone, false);
    ioBody.AddDomain(lone, ZIMLocation::kFull);
    lone->AddCell(track, 1);
    ioDomains.Append(lone);
  }
  return true;
}

/// Whether the selection leaves the track of the support out: unless every track is taken, a support that does not
/// roll (but for the tracks in), or one whose solution is not in (nor confused, where that is accepted).
bool IsLeftOut(const ZIMTopRibSupport& iSupport, ZIMTrackSelection iSelection, bool iAcceptConfused) {
  const int solType = iSupport.GetSolType();
  return iSelection != ZIMTrackSelection::kEveryTrack &&
         ((!(iSupport.GetSupportType() & kSupportRolling) && iSelection != ZIMTrackSelection::kIn) ||
          (!(solType & kSolIn) && !(iAcceptConfused && (solType & kSolConfused))));
}

/// The wire that the edge goes on: one that it continues, else the chain's open wire, else a new one, opened for the
/// chain from section iIndex. A chain that continues a wire keeps its start, so that its recording covers it whole.
/// Null, reported, when a wire cannot be made.
ZIMDomain* WireFor(ZIMEdge* iTrack, int iIndex, Chain& ioChain, ZIMBody& ioBody, ZIMListPtrZIMDomain& ioDomains) {
  if (ZIMDomain* domain = FindWireEndingAt(ioDomains, iTrack)) {
    if (ioChain.first == 0) ioChain.first = iIndex;
    return domain;
  }
  if (ioChain.openWire) return ioChain.openWire;
  ioChain.openWire = ioBody.CreateWire();
  ZIM_RETURN_IF_NULL(ioChain.openWire, nullptr);
  ioBody.AddDomain(ioChain.openWire, ZIMLocation::kFull);
  ioChain.first = iIndex;
  ioDomains.Append(ioChain.openWire);
  return ioChain.openWire;
}

/// What the laying of one support's track at one section did to the support's chain.
enum class TrackStep { kNoTrack, kBreaksChain, kLaid, kFailed };

/// What the export of the tracks shares from one section to the next: its choices, where it lays the tracks, and the
/// edges that it has laid.
struct TrackLaying {
  ZIMTrackSelection selection;
  bool acceptConfused;
  bool destroy;
  ZIMBody* body;
  ZIMTopologicalOperator* topOp;
  ZIMListPtrZIMDomain& domains;
  ZIMListPtrZIMEdge exportedEdges;

  /// Lays the edge track of the support into a wire, unless it was laid already or the selection leaves it out: it
  /// then breaks the chain. Failed, reported, when a wire cannot be made.
  TrackStep Lay(ZIMTopRibNuplet& iSection, int iSupport, int iIndex, Chain& ioChain);
};

TrackStep TrackLaying::Lay(ZIMTopRibNuplet& iSection, int iSupport, int iIndex, Chain& ioChain) {
  ZIMEdge* track = ZIMCast<ZIMEdge>(iSection.GetTrack(iSupport));
  if (!track) return TrackStep::kNoTrack;
  if (exportedEdges.Contains(track) || IsLeftOut(*iSection.GetSupp(iSupport), selection, acceptConfused))
    return TrackStep::kBreaksChain;
  ZIMDomain* domain = WireFor(track, iIndex, ioChain, *body, domains);
  if (!domain) return TrackStep::kFailed;
  domain->AddCell(track, static_cast<short>(iSection.GetOrientation()));

  if (destroy) {
    for (ZIMVertex* vertex : {track->GetStartVertex(), track->GetEndVertex()})
      if (vertex) topOp->DestroyVertex(vertex);
    topOp->DestroyEdge(track);
  }
  exportedEdges.Append(track);
  ioChain.exported.Append(&iSection);
  return TrackStep::kLaid;
}

/// The highest dimension of the section's tracks on the supports from iFrom to iTo; 0 without any track.
int HighestTrackDimension(const ZIMTopRibNuplet& iSection, int iFrom, int iTo) {
  int dimension = 0;
  for (int support = iFrom; support <= iTo; ++support)
    if (const ZIMCell* track = iSection.GetTrack(support)) dimension = std::max(dimension, track->GetDimension());
  return dimension;
}

}  // namespace

void ZIMTopRib::ExportRibbonTracks(ZIMQRXJournalList* iJournal, ZIMListPtrZIMDomain& ioDomains,
                                   ZIMTrackSelection iSelection, int iFirst, int iLast,
                                   const ZIMListPtrZIMTopRibNuplet* iSkipped, bool iDestroy, int iSupport,
                                   bool iAcceptConfused) {
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  if (!macroTool) return;
  const int first = std::max(iFirst, _StartOfRib);
  const int last = iLast > 0 ? std::min(iLast, _EndOfRib) : _EndOfRib;
  ZIMTopRibNuplet* firstSection = GetNuplet(first);
  if (iSupport > kMaxNbSupports || firstSection->GetDimension() > kMaxNbSupports) ThrowInternalError(kCodeBadArgument);
  const int fromSupport = iSupport != kAllSupports ? iSupport : 1;
  const int toSupport = iSupport != kAllSupports ? iSupport : firstSection->GetDimension();

  const int dimension = HighestTrackDimension(*firstSection, fromSupport, toSupport);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIMTopologicalOperator* topOp = macroTool->GetTopologicalOperator(nullptr, nullptr);
  const auto isSkipped = [&](ZIMTopRibNuplet* iSection) { return iSkipped && iSkipped->Contains(iSection); };

  if (dimension == kVertexDimension) {
    if (first != last) ThrowInternalError(kCodeBadArgument);
    if (!ExportLoneVertices(*firstSection, fromSupport, toSupport, iSelection, iDestroy, *body, *topOp, ioDomains))
      return;
    RecordCreatedVertices(iJournal, kAllSupports, nullptr);
    return;
  }

  // The first chain of a wrapped ribbon is journaled without its start vertex, and the last, which joins it, without
  // its end vertex.
  const bool wraps = WrapsBrokenChains(first, last, iSkipped);

  // Only a recorded chain gives its set of end vertices up: a wrapped ribbon's first chain may start later.
  const auto close = [&](Chain& ioChain, int iChainSupport, int iLastIndex) {
    ioChain.openWire = nullptr;
    if (ioChain.first == 0) return;
    RecordAllCreatedEdges(iJournal, ioChain.first, iLastIndex, nullptr, iChainSupport, ioChain.endVertices,
                          iSupport != kAllSupports, &ioChain.exported);
    ioChain.exported.RemoveAll();
    ioChain.endVertices = kJournalStartVertex | kJournalEndVertex;
    ioChain.first = 0;
  };

  std::array<Chain, kMaxNbSupports + 1> chains;
  TrackLaying laying{iSelection, iAcceptConfused, iDestroy, body, topOp, ioDomains, {}};
  int lastSupport = 0;
  for (int index = first; index <= last + 1; ++index) {
    if (wraps && index == first)
      for (Chain& chain : chains) chain.endVertices = kJournalEndVertex;
    if (wraps && index >= last)
      for (Chain& chain : chains) chain.endVertices = kJournalStartVertex;

    ZIMTopRibNuplet* section = index <= last ? GetNuplet(index) : nullptr;
    if (section && lastSupport == 0) lastSupport = iSupport != kAllSupports ? iSupport : section->GetDimension();
    if (section && isSkipped(section)) section = nullptr;

    for (int support = fromSupport; support <= lastSupport; ++support) {
      const TrackStep step = section ? laying.Lay(*section, support, index, chains[support]) : TrackStep::kBreaksChain;
      if (step == TrackStep::kFailed) return;
      if (step == TrackStep::kBreaksChain) close(chains[support], support, index - 1);
    }
  }
}

bool ZIMTopRib::WrapsBrokenChains(int iFirst, int iLast, const ZIMListPtrZIMTopRibNuplet* iSkipped) {
  return HasLevel(ZIMQRXVersionLevel_RibSweep_Remove180ArcInit, GetSoftwareConfiguration(),
                  "ZIMTopRib::ExportRibbonTracks") &&
         IsClosed() && iSkipped && !iSkipped->IsEmpty() && iFirst == _StartOfRib && iLast == _EndOfRib &&
         !iSkipped->Contains(GetNuplet(_StartOfRib)) && !iSkipped->Contains(GetNuplet(_EndOfRib));
}

void ZIMTopRib::ShowEndOfRib(int iDir, ZIMGeoFactory* iFactory, ZIMQRXActivateDebug*,
                             const ZIMTopDbgAttribut* iAttribute) {
  ZIMTopRibNuplet* section = GetNuplet(iDir == kForward ? _EndOfRib : _StartOfRib);
  section->GetTool();
  ZIMGeoFactory* factory = iFactory ? iFactory : section->GetFactory();
  if (!factory) return;
  const int nbSupports = section->IsSingleTrack() ? 1 : section->GetDimension();
  for (int support = 1; support <= nbSupports; ++support) {
    ZIMSupContact contact;
    section->GetSupContact(iDir, ZIMTopRibPropagation::kNormal, support, &contact);
    ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetTrackCell());
    if (contact.GetEndVertex() && edge)
      ShowVertexOnEdge(factory, contact.GetEndVertex(), edge, kNoBreak, kKeepShown, kColourDefault, &_DebugGeometry,
                       iAttribute);
  }
}
