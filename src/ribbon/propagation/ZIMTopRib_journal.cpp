// What a ribbon writes in a journal when its tracks become result topology; its tracks gathered into wires or bodies;
// a contact at a vertex of a track; and its debug displays.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/intersection/ZIMRibContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"

namespace {

/// Where an operation of the ribbon takes it in place of a support, as those of its sections do.
constexpr int kAllSupports = ZIMTopRibNuplet::kAllSupports;

/// The journal numbers of the vertices that end a chain of track edges.
constexpr int kStartVertexInfo = 1;
constexpr int kEndVertexInfo = 2;
/// The journal number of a track journaled alone.
constexpr int kTrackInfo = 1;

/// The cell that a support stands for in the input: the face that a complementary face replaces, else its own cell.
ZIMCell* ParentCellOf(const ZIMTopRibSupport& iSupport) {
  if (ZIMCell* old = iSupport.GetOldSuppCell()) return old;
  ZIM_RETURN_IF_NULL(iSupport.HasSuppCell(), nullptr);
  return iSupport.GetSuppCell();
}

/// The supports that an operation takes: the one given, or all of them for kAllSupports.
std::vector<int> SupportsOf(int iSupport, int iNbSupports) {
  if (iSupport != kAllSupports) return {iSupport};
  std::vector<int> supports;
  for (int support = 1; support <= iNbSupports; ++support) supports.push_back(support);
  return supports;
}

}  // namespace

// Journal

void ZIMTopRib::RecordAllCreatedEdges(ZIMQRXJournalList* iJournal, int iFrom, int iTo, ZIMListPtrZIMEdge* ioEdges,
                                      int iSupport, int iEndVertices, bool iParentsOfThisSupportOnly,
                                      const ZIMListPtrZIMTopRibNuplet* iOnly) {
  if (!iJournal) return;
  const int nbSupports = Required(GetMacroTool())->GetNbSupports();
  const bool isRangeValid = _StartOfRib <= iFrom && iFrom <= iTo && iTo <= _EndOfRib && iFrom != 0;
  if (!isRangeValid || iSupport < 0 || iSupport > nbSupports) ThrowInternalError(kCodeBadArgument);
  const std::vector<int> recorded = SupportsOf(iSupport, nbSupports);
  const std::vector<int> parentSupports = SupportsOf(iParentsOfThisSupportOnly ? iSupport : kAllSupports, nbSupports);

  // A track that several sections share is journaled once.
  ZIMListPtrZIMCell done;
  for (int index = iFrom; index <= iTo; ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    if (iOnly && !iOnly->Contains(nuplet)) continue;

    ZIMListPtrZIMGeometry parents;
    for (const int support : parentSupports)
      if (ZIMCell* parent = ParentCellOf(*nuplet->GetSupp(support))) parents.Append(parent);

    for (const int support : recorded) {
      ZIMCell* track = nuplet->GetTrack(support);
      if (!track || !done.AppendIfAbsent(track)) continue;
      ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
      if (ioEdges && edge) ioEdges->Append(edge);
      if (iEndVertices == 0) {
        iJournal->ReportCreation(parents, track, ZIMQRXJournalInfo(kTrackInfo));
        continue;
      }

      // The vertices that end the chain, named by the side of the ribbon on which they lie.
      iJournal->ReportCreation(parents, track);
      if (!edge) continue;
      ZIMListPtrZIMGeometry parentsAndTrack = parents;
      parentsAndTrack.Append(track);
      const int orientation = nuplet->GetOrientation();
      if (index == iFrom && (iEndVertices & kJournalStartVertex)) {
        ZIMVertex* start = orientation != -1 ? edge->GetStartVertex() : edge->GetEndVertex();
        iJournal->ReportCreation(parentsAndTrack, start, ZIMQRXJournalInfo(kStartVertexInfo));
      }
      if (index == iTo && (iEndVertices & kJournalEndVertex)) {
        ZIMVertex* end = orientation == 1 ? edge->GetEndVertex() : edge->GetStartVertex();
        iJournal->ReportCreation(parentsAndTrack, end, ZIMQRXJournalInfo(kEndVertexInfo));
      }
    }
  }
}

void ZIMTopRib::RecordCreatedVertices(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMVertex* ioVertices) {
  if (!iJournal) return;
  if (_StartOfRib != _EndOfRib) ThrowInternalError(kCodeBadArgument);
  if (GetTraceOption()) iJournal->Dump(ZIMQRXOutput::GetOut());

  ZIMTopRibNuplet* nuplet = GetNuplet(_StartOfRib);
  const std::vector<int> considered = SupportsOf(iSupport, Required(GetMacroTool())->GetNbSupports());
  ZIMListPtrZIMGeometry parents;
  for (const int support : considered) {
    const ZIMTopRibSupport* supportObject = nuplet->GetSupp(support);
    if (supportObject->HasSuppCell()) parents.Append(supportObject->GetSuppCell());
  }

  ZIMListPtrZIMVertex done;
  for (const int support : considered) {
    const ZIMTopRibSupport* supportObject = nuplet->GetSupp(support);
    if (iSupport == kAllSupports && !(supportObject->GetSupportType() & kSupportRolling)) continue;
    if (!(supportObject->GetSolType() & kSolIn)) continue;
    ZIMVertex* vertex = ZIMCast<ZIMVertex>(nuplet->GetTrack(support));
    if (!vertex) ThrowInternalError(kCodeBadArgument);
    if (!done.AppendIfAbsent(vertex)) continue;
    if (ioVertices) ioVertices->Append(vertex);
    iJournal->ReportCreation(parents, vertex, ZIMQRXJournalInfo(kTrackInfo));
  }
  if (GetTraceOption()) iJournal->Dump(ZIMQRXOutput::GetOut());
}

void ZIMTopRib::UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges, ZIMShell* iShell) {
  if (_StartOfRib == 0) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index)
    GetNuplet(index)->UpdateWithJournal(iJournal, ioEdges, iShell);
}

// Tracks as wires and bodies

void ZIMTopRib::CreateWiresWithTracks(ZIMListPtrZIMDomain& ioWires, bool iSkipOutNuplets, int iSupport,
                                      bool iAddToBody) {
  ZIM_RETURN_IF_NULL(_MacroTool);
  ZIMBody* body = GetCreationBody();

  // One wire for each chain of connected tracks of a support, in the order in which they are first met.
  std::vector<std::pair<int, ZIMWire*>> wires;
  const auto wireOf = [&](int iOfSupport, const ZIMEdge* iEdge) {
    for (auto latest = wires.rbegin(); latest != wires.rend(); ++latest) {
      if (latest->first != iOfSupport) continue;
      const ZIMEdge* last = latest->second->GetEdge(latest->second->GetNbCells());
      if (last && GetSharedVertex(last, iEdge)) return latest->second;
      break;
    }
    return wires.emplace_back(iOfSupport, body->CreateWire()).second;
  };

  ZIMListPtrZIMEdge used;
  for (int index = _StartOfRib; _StartOfRib != 0 && index <= _EndOfRib; ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    const ZIMTopRibTool* tool = nuplet->GetTool();
    if (iSkipOutNuplets && (nuplet->GetSolType() & kSolOut)) continue;

    std::vector<int> supports;
    if (iSupport != kAllSupports) {
      supports.push_back(iSupport);
    } else {
      for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) supports.push_back(tool->GetPosRolling(rank));
    }
    for (const int support : supports) {
      if (nuplet->GetSolTypeOnSupport(support) & kSolOut) continue;
      ZIMEdge* edge = nuplet->GetTrackEdge(support);
      // A degenerate edge, closed on one vertex, has no place in a chain.
      if (!edge || edge->GetStartVertex() == edge->GetEndVertex() || !used.AppendIfAbsent(edge)) continue;
      wireOf(support, edge)->AddCell(edge, 1);
    }
  }

  for (const auto& [support, wire] : wires) {
    if (iAddToBody) body->AddDomain(wire, ZIMLocation::kFull);
    ioWires.Append(wire);
  }
}

ZIMDomain* ZIMTopRib::FindGoodWireForEdge(const ZIMListPtrZIMDomain& iWires, ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge, nullptr);
  for (ZIMDomain* domain : iWires) {
    const ZIMWire* wire = ZIMCast<ZIMWire>(domain);
    ZIM_RETURN_IF_NULL(wire, nullptr);
    ZIMVertex *start = nullptr, *end = nullptr;
    wire->GetExtremities(start, end);
    const auto isOfEdge = [iEdge](const ZIMVertex* iVertex) {
      return iVertex && (iVertex == iEdge->GetStartVertex() || iVertex == iEdge->GetEndVertex());
    };
    if (isOfEdge(start) || isOfEdge(end) || start == end) return domain;
  }
  return nullptr;
}

void ZIMTopRib::CreateBodiesWithTracksOnSupport(int iSupport, ZIMListPtrZIMBody& ioBodies, bool iNotExportedOnly) {
  const int firstExported = LastExported(kBackward), lastExported = LastExported(kForward);
  const bool skipsExported = iNotExportedOnly && firstExported != 0;
  for (int index = _StartOfRib; _StartOfRib != 0 && index <= _EndOfRib; ++index) {
    if (skipsExported && firstExported <= index && index <= lastExported) continue;
    if (ZIMBody* body = GetNuplet(index)->CreateBodyWithTrackOnSupport(iSupport)) ioBodies.Append(body);
  }
}

// A contact at a vertex of a track

std::unique_ptr<ZIMRibContact> ZIMTopRib::CreateRibContactFromVertexAndTrack(ZIMVertex* iVertex, ZIMEdge* iTrack,
                                                                             int iSupport) {
  const ZIMPointOnCurve* point = GetVertexPointOnCurve(iVertex, iTrack);
  ZIM_RETURN_IF_NULL(point, nullptr);
  const int index = FindNupletFromParam(1, GetSize(), iSupport, iTrack, point->GetParam());
  return std::make_unique<ZIMRibContact>(this, index, ZIMSupContact::FromVertexAndTrack(iVertex, iTrack), iSupport);
}

// Debugging

void ZIMTopRib::ShowTrack(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug, const ZIMTopDbgAttribut* iAttribute) {
  std::optional<ZIMTopDbgAttribut> colour;
  if (iAttribute) colour = *iAttribute;
  for (int index = 1; index <= GetSize(); ++index)
    GetNuplet(index)->ShowTrack(iFactory, nullptr, colour ? &*colour : nullptr, index == 1 ? this : nullptr);
  if (iDebug) iDebug->CheckPoint("Entire Ribbon");
}

void ZIMTopRib::CleanDebug(bool iNupletsToo) {
  // The display geometry was all made in one factory.
  ZIMGeoFactory* factory = nullptr;
  for (ZIMGeometry* shown : _DebugGeometry) {
    if (!shown) continue;
    if (!factory) factory = shown->GetContainer();
    if (factory) factory->Remove(shown, ZIMRemoveMode::kWithDependencies);
  }
  _DebugGeometry.RemoveAll();
  if (!iNupletsToo) return;
  for (ZIMTopRibNuplet* nuplet : _Nuplets)
    if (nuplet) nuplet->CleanDebug();
}
