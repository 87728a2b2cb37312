// The exported part of a ribbon, and the preparation of its tracks for an export: splits at the section ends, the cut
// of a closed ribbon, collapsed tracks, and the cuttings that the tracks lay on their supports.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMRibTopOp.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/end_cuttings.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cleaning.h"

namespace {

/// A support that was out, and whose kept piece turns out to lie inside the face or along its border.
int SolTypeOfKeptPiece(int iSolType, short iKeptSide) {
  if (!(iSolType & kSolOut)) return iSolType;
  if (iKeptSide == kPositionInside) return kSolIn;
  if (iKeptSide == kPositionOnBorder) return kSolIn | kSolConfused;
  return iSolType;
}

bool AreAllRollingSupportsOut(const ZIMTopRibNuplet& iNuplet, const ZIMTopRibMacroTool& iMacroTool) {
  for (int rank = 1; rank <= iMacroTool.GetNbRollingSupp(); ++rank)
    if (!(iNuplet.GetSolTypeOnSupport(iMacroTool.GetPosRolling(rank)) & kSolOut)) return false;
  return true;
}

std::array<ZIMVertex*, 2> VerticesOf(const ZIMEdge& iEdge) { return {iEdge.GetStartVertex(), iEdge.GetEndVertex()}; }

/// A track edge that the split for one support retired, and its pieces.
struct SplitTrack {
  ZIMCell* former;
  ZIMCell* kept;
  ZIMCell* beyond;
};

/// The split of one section's tracks at its end iDir, support by support. Supports that share one track edge (two
/// faces meeting along it) take the pieces that its split for the first of them made; with iUpdateNext, the next
/// section towards iDir takes the pieces beyond.
struct SectionTrackSplit {
  ZIMTopRib& rib;
  ZIMTopRibNuplet& nuplet;
  ZIMBody& body;
  int index;
  int dir;
  bool updateNext;
  std::vector<SplitTrack> splits;

  void SplitOnSupport(int iSupport);
  void TakeSharedPieces(int iSupport, const SplitTrack& iShared);
  void SplitTrackOfSupport(int iSupport, ZIMCell* iFormer);
  /// Hands the pieces of the split track to this section and the next one.
  void SharePieces(int iSupport, ZIMCell* iFormer, ZIMCell* iKept, ZIMCell* iBeyond, short iKeptSide);
};

void SectionTrackSplit::SplitOnSupport(int iSupport) {
  ZIMCell* former = nuplet.GetTrack(iSupport);
  const auto shared = std::ranges::find(splits, former, &SplitTrack::former);
  if (former && shared != splits.end())
    TakeSharedPieces(iSupport, *shared);
  else
    SplitTrackOfSupport(iSupport, former);
}

void SectionTrackSplit::TakeSharedPieces(int iSupport, const SplitTrack& iShared) {
  ZIMListPtrZIMTopRibNuplet& nuplets = rib.GetNupletList();
  UpdateTrack(nuplets, index, iSupport, iShared.kept, -dir);
  if (const int next = index + dir; updateNext && rib.HasIndex(next) && iShared.beyond) {
    UpdateTrack(nuplets, next, iSupport, iShared.beyond, dir);
    rib.GetNuplet(next)->SwapEndVertex(nullptr, iSupport, -dir);
  }
  nuplet.SwapEndVertex(nullptr, iSupport, dir);
}

/// The section keeps the piece of its track on its side of the cut, and its solution type on the support follows
/// where that piece lies; the piece beyond goes to the next section, or is destroyed when none takes it. The wire
/// that the split made for the cut goes, and the topology that it reversed is closed again.
void SectionTrackSplit::SplitTrackOfSupport(int iSupport, ZIMCell* iFormer) {
  ZIMWire* wire = nullptr;
  try {
    ZIMCell* kept = nullptr;
    ZIMCell* beyond = nullptr;
    short keptSide = kPositionUndetermined, beyondSide = kPositionUndetermined;
    if (nuplet.SplitTrackOnSupport(dir, iSupport, kept, beyond, wire, nullptr, &keptSide, &beyondSide))
      SharePieces(iSupport, iFormer, kept, beyond, keptSide);
  } catch (const ZIMError&) {
    if (wire) body.RemoveDomain(wire);
    throw;
  }
  if (!wire) return;
  const std::unique_ptr<ZIMReverseTopology> reverse = ZIMReverseTopology::Create(&body);
  body.RemoveDomain(wire);
  reverse->Close();
}

void SectionTrackSplit::SharePieces(int iSupport, ZIMCell* iFormer, ZIMCell* iKept, ZIMCell* iBeyond, short iKeptSide) {
  ZIMListPtrZIMTopRibNuplet& nuplets = rib.GetNupletList();
  if (iKept != iFormer) splits.push_back({iFormer, iKept, updateNext ? iBeyond : nullptr});
  UpdateTrack(nuplets, index, iSupport, iKept, -dir);
  nuplet.SetSolType(SolTypeOfKeptPiece(nuplet.GetSolTypeOnSupport(iSupport), iKeptSide), iSupport);

  if (const int next = index + dir; updateNext && rib.HasIndex(next)) {
    // Without a piece beyond the cut, the next section keeps the track that it has.
    if (iBeyond) {
      UpdateTrack(nuplets, next, iSupport, iBeyond, dir);
      rib.GetNuplet(next)->SwapEndVertex(nullptr, iSupport, -dir);
    }
  } else if (ZIMEdge* rest = ZIMCast<ZIMEdge>(iBeyond)) {
    ZIMTopologicalOperator(rib.GetFactory(), rib.GetSoftwareConfiguration(), &body).DestroyEdge(rest);
  }
  // The contact there is computed again, on the new end of the track.
  nuplet.SwapEndVertex(nullptr, iSupport, dir);
}

/// The cuttings on the support that the operator wants to stay, and the vertices of their edges.
void GatherKeptCuttings(ZIMRibTopOp& iRibTopOp, int iSupport, ZIMListPtrZIMCell& oKept, ZIMListPtrZIMVertex& oSpared) {
  ZIMRawCollint sides;
  iRibTopOp.GetCuttingInfosOnSupport(iSupport, oKept, sides);
  for (const ZIMCell* cell : oKept)
    if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell))
      for (ZIMVertex* vertex : VerticesOf(*edge)) oSpared.AppendIfAbsent(vertex);
}

void DeactivateCuttingOf(ZIMEdge& iTrack) {
  ZIMTopCutting::DesactivateCutting(&iTrack);
  for (const ZIMVertex* vertex : VerticesOf(iTrack))
    if (vertex) ZIMTopCutting::DesactivateCutting(vertex);
}

/// Withdraws the track from the cells of the wire that carry it, and its vertices from the wire where the support is
/// an edge with a bumper. False, after a report, when the section's support has no cell.
bool UnsetCuttingOnWire(ZIMTopologicalOperator& ioOperator, ZIMWire& ioWire, ZIMEdge& iTrack,
                        const ZIMTopRibSupport& iSupport) {
  ZIMListPtrZIMCell hosts;
  ioOperator.GetAllCellSupports(&iTrack, hosts);
  for (ZIMCell* host : hosts) {
    if (!ioWire.Contains(host)) continue;
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(host))
      ioOperator.UnsetCutting(edge, &iTrack);
    else if (ZIMFace* face = ZIMCast<ZIMFace>(host))
      ioOperator.UnsetCutting(face, &iTrack);
    else
      ThrowInternalError(kCodeBadCellKind);
  }
  if (!iSupport.HasSuppCell()) {
    ZIMQRXnull();
    return false;
  }
  if (ZIMCast<ZIMEdge>(iSupport.GetSuppCell()) && iSupport.GetBumper(1))
    for (ZIMVertex* vertex : VerticesOf(iTrack))
      if (vertex) ioOperator.UnsetCutting(&ioWire, vertex);
  return true;
}

/// The vertices of the track that no kept cutting needs are withdrawn from the shell (unsetsOnShell) or destroyed.
void ReleaseTrackVertices(ZIMTopologicalOperator& ioOperator, ZIMEdge& iTrack, const ZIMListPtrZIMVertex& iSpared,
                          ZIMShell* ioShell, bool iUnsetsOnShell) {
  for (ZIMVertex* vertex : VerticesOf(iTrack)) {
    if (!vertex || iSpared.Contains(vertex)) continue;
    if (iUnsetsOnShell)
      ioOperator.UnsetCutting(ioShell, vertex);
    else
      ioOperator.DestroyVertex(vertex);
  }
}

}  // namespace

// The exported part

void ZIMTopRib::RazExportedPart() { _ExportedStart = _ExportedEnd = nullptr; }

int ZIMTopRib::LastExported(int iDir) const {
  if (!_ExportedStart || !_ExportedEnd) return 0;
  return GetNupletIndex(iDir == kBackward ? _ExportedStart : _ExportedEnd);
}

bool ZIMTopRib::PartToExport(int iDir, int& oFirst, int& oLast) const {
  if (iDir == kBackward) {
    oFirst = _StartOfRib;
    oLast = _ExportedStart ? GetNupletIndex(_ExportedStart) - 1 : _EndOfRib;
  } else {
    // With nothing exported at the end, what is left there is the end section alone.
    oLast = _EndOfRib;
    oFirst = _ExportedEnd ? GetNupletIndex(_ExportedEnd) + 1 : _EndOfRib;
  }
  return oFirst <= oLast;
}

void ZIMTopRib::UpdateExportedPart(int iDir, int iFirst, int iLast, bool iSplit) {
  if ((iDir == kForward || !_ExportedEnd) && iLast != 0) {
    // The exported part only grows.
    if (!_ExportedEnd || iLast > LastExported(kForward)) _ExportedEnd = GetNuplet(iLast);
    if (iSplit) {
      int last = iLast;
      SplitTrackOnNuplet(kForward, last, false, false, nullptr);
      RemoveFrom(last, kForward, true);
      _ExportedEnd = GetNuplet(last);
    }
  }
  if ((iDir == kBackward || !_ExportedStart) && iFirst != 0) {
    if (!_ExportedStart || iFirst < LastExported(kBackward)) _ExportedStart = GetNuplet(iFirst);
    if (iSplit) {
      int first = iFirst;
      SplitTrackOnNuplet(kBackward, first, false, false, nullptr);
      RemoveFrom(first, kBackward, true);
      _ExportedStart = GetNuplet(first);
    }
  }
}

// Splitting the tracks at the ends of the sections

bool ZIMTopRib::SplitTrackOnNuplet(int iDir, int iIndex, bool iUpdateNext, bool iForce, const ZIMRawCollint* iSkipped) {
  const int firstExported = LastExported(kBackward), lastExported = LastExported(kForward);
  if (!HasIndex(iIndex) || !_Nuplets[iIndex]) return false;
  ZIMTopRibNuplet* nuplet = _Nuplets[iIndex];
  // The tracks of the exported part belong to the result already.
  if (!iForce && firstExported <= iIndex && iIndex <= lastExported) return false;
  ZIMBody* body = GetCreationBody();
  ZIM_RETURN_IF_NULL(body, false);

  SectionTrackSplit split{*this, *nuplet, *body, iIndex, iDir, iUpdateNext, {}};
  for (int support = 1; support <= nuplet->GetDimension(); ++support)
    if (!iSkipped || !iSkipped->Contains(support)) split.SplitOnSupport(support);
  return true;
}

bool ZIMTopRib::SplitTracksForExport(const ZIMRawCollint* iSkipped) {
  for (int index = _StartOfRib; index <= _EndOfRib; ++index)
    if (!SplitTrackOnNuplet(kForward, index, false, false, iSkipped)) return false;
  return SplitTrackOnNuplet(kBackward, _StartOfRib, false, false, iSkipped);
}

void ZIMTopRib::CutIfClosed(int iFirst, int& ioLast, bool iTrySplit) {
  if (!IsClosed() || iFirst != _StartOfRib || ioLast != _EndOfRib) return;
  const ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const auto cutAt = [&](int iIndex) {
    SplitTrackOnNuplet(kForward, iIndex, true, false, nullptr);
    ioLast = iIndex;
  };

  // Best where the ribbon is out of all its rolling supports.
  for (int index = iFirst; index <= ioLast; ++index)
    if (AreAllRollingSupportsOut(*GetNuplet(index), *macroTool)) return cutAt(index);

  // Else about half way round.
  ZIMCrvParam start, end;
  int startSupport = 0, endSupport = 0;
  GetNuplet(iFirst)->GetEndParam(kAtStart, start, &startSupport);
  GetNuplet(ioLast)->GetEndParam(kAtEnd, end, &endSupport);
  if (startSupport != endSupport) ThrowInternalError(kCodeBadArgument);
  const ZIMCrvParam middle(0.5, start, end);

  if (iTrySplit) {
    for (int index = iFirst; index < ioLast; ++index) {
      int first = 0, second = 0;
      if (!Split(index, middle, startSupport, first, second, true, nullptr, false)) continue;
      ioLast = index;
      return;
    }
  }
  if (iFirst >= ioLast) return cutAt(iFirst);

  std::optional<int> nearest;
  double nearestDistance = 0;
  for (int index = iFirst; index < ioLast; ++index) {
    ZIMCrvParam param;
    if (!GetNuplet(index)->GetEndParam(kAtEnd, startSupport, param)) continue;
    const double distance = std::abs(param - middle);
    if (nearest && distance >= nearestDistance) continue;
    nearest = index;
    nearestDistance = distance;
  }
  cutAt(nearest.value_or(iFirst));
}

bool ZIMTopRib::Split(int iIndex, const ZIMCrvParam& iParam, int iSupport, int& oFirst, int& oSecond, bool iSplitTracks,
                      ZIMQRXJournalList*, bool) {
  oFirst = oSecond = iIndex;
  ZIMTopRibNuplet* second = nullptr;
  int end = kAtNoEnd;
  GetNuplet(iIndex)->SplitAtParam(iParam, iSupport, second, &end);

  if (!second) {
    // The parameter lies at an end, or outside: the whole section is on one side of it.
    if (end == kAtNoEnd) oFirst = oSecond = 0;
    if (end == kAtStart) oFirst = 0;
    if (end == kAtEnd) oSecond = 0;
    return false;
  }

  const bool wasEnd = iIndex == _EndOfRib;
  ZIMListPtrZIMTopRibNuplet inserted{second};
  int index = iIndex, first = 1, last = 1;
  InsertAt(index, kInsideRibbon, nullptr, inserted, first, last, false, nullptr);
  if (wasEnd) ++_EndOfRib;
  oSecond = iIndex + 1;
  if (iSplitTracks) {
    const bool force = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, GetSoftwareConfiguration(),
                                "ZIMTopRib::Split according to Fillet_R17SP2");
    SplitTrackOnNuplet(kForward, oFirst, true, force, nullptr);
  }
  return true;
}

// Collapsed tracks

namespace {

/// Merges the end vertex of the section at its end iDir on the support into iKept, unless it is iKept. The section's
/// cutting there goes first when its contact links the cells that iStart links. The vertex merged away, or null.
ZIMVertex* MergeEndInto(ZIMTopologicalOperator& ioOperator, ZIMTopRibNuplet& ioSection, int iDir, int iSupport,
                        const ZIMSupContact& iStart, ZIMVertex* iKept) {
  const ZIMSupContact end = ioSection.GetSupContact(iDir, iSupport);
  ZIMVertex* removed = end.GetEndVertex();
  if (!removed || removed == iKept) return nullptr;
  if (end.GetLinkCell() && end.GetBaseCell() == iStart.GetBaseCell() && end.GetLinkCell() == iStart.GetLinkCell())
    ioSection.SetCutting(iDir, iSupport, nullptr);
  TransfertPoecAndPosBeforeMergingVertices(iKept, removed, ioSection.GetSupp(iSupport)->GetSuppCell());
  ioOperator.MergeVertices(iKept, removed);
  return removed;
}

}  // namespace

ZIMVertex* ZIMTopRib::ReplaceEdgeByVertex(int iDir, int iIndex, int iSupport, bool iOnlyThisNuplet) {
  ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
  ZIMTopRibNuplet* nuplet = GetNuplet(iIndex);
  const ZIMSupContact start = nuplet->GetSupContact(-iDir, iSupport);
  ZIMEdge* collapsed = ZIMCast<ZIMEdge>(start.GetTrackCell());
  if (!collapsed) return nullptr;

  ZIMTopologicalOperator topOp(GetFactory(), GetSoftwareConfiguration(), GetCreationBody());
  ZIMVertex* kept = start.GetEndVertex();

  // The vertices at the far ends of the collapsed track, and of the sections that share it, merge into the one that
  // stays; the vertex tracks that lay on them beyond it follow.
  ZIMVertex* merged = nullptr;
  for (int index = iIndex; HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* section = _Nuplets[index];
    ZIM_RETURN_IF_NULL(section, nullptr);
    const bool isOnCollapsed = section->GetTrack(iSupport) == collapsed;
    if (iOnlyThisNuplet ? index == iIndex : isOnCollapsed) {
      if (ZIMVertex* removed = MergeEndInto(topOp, *section, iDir, iSupport, start, kept)) merged = removed;
    }
    // A section beyond the collapsed track may still name the merged vertex as an end or a link.
    if (merged) section->UpdateEndVertex(merged, kept);
    if (!isOnCollapsed && merged && section->GetTrack(iSupport) == merged) section->SwapTrack(iSupport, kept);

    const int next = index + iDir;
    if (!HasIndex(next)) break;
    ZIMTopRibNuplet* following = _Nuplets[next];
    ZIM_RETURN_IF_NULL(following, nullptr);
    const ZIMCell* track = following->GetTrack(iSupport);
    if (track != collapsed && (!merged || track != merged)) break;
  }

  const ZIMCell* replaced =
      iOnlyThisNuplet ? nuplet->SwapTrack(iSupport, kept) : UpdateTrack(_Nuplets, iIndex, iSupport, kept, iDir);
  if (replaced != collapsed) ThrowInternalError(kCodeBadArgument);
  return kept;
}

void ZIMTopRib::FixDegeneratedTracks(int iFrom, int iTo, bool iOnlyThisNuplet) {
  ZIM_RETURN_IF_NULL(_MacroTool);
  if (_Nuplets.IsEmpty()) return;
  const int from = HasIndex(iFrom) ? iFrom : 1, to = HasIndex(iTo) ? iTo : GetSize();
  const int nbSupports = GetNuplet(1)->GetDimension();
  for (int index = from; index <= to; ++index)
    for (int support = 1; support <= nbSupports; ++support)
      if (GetNuplet(index)->DegenerateTrackEdgeMustBeFixed(support, iOnlyThisNuplet))
        ReplaceEdgeByVertex(kForward, index, support, iOnlyThisNuplet);
}

// Cuttings of the supports

void ZIMTopRib::UpdateInternalCutting(int iFrom, int iTo, int iSupport) {
  const int from = iFrom == kEffectiveEnd ? _StartOfRib : iFrom, to = iTo == kEffectiveEnd ? _EndOfRib : iTo;
  if (from == 0) return;
  for (int index = from; index <= to; ++index) GetNuplet(index)->ReportCutting(iSupport);
  for (int index = from; index < to; ++index) UpdateCutting(GetNuplet(index), kAtEnd, GetNuplet(index + 1), kAtStart);
}

void ZIMTopRib::UpdateEndCutting(int iDir) {
  if (iDir == kBackward || iDir == kBothDirections) UpdateCutting(GetNuplet(_StartOfRib), kAtStart, nullptr, kAtNoEnd);
  if (iDir == kForward || iDir == kBothDirections) UpdateCutting(GetNuplet(_EndOfRib), kAtEnd, nullptr, kAtNoEnd);
}

void ZIMTopRib::UnsetCutting(int iSupport, bool iDestroyVertices, bool iCleanDisconnect, bool iRecalculate,
                             bool iDeactivateOnly, bool iIgnoreCuttingInfos) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  ZIMBody* body = GetCreationBody();
  ZIMTopologicalOperator topOp(GetFactory(), ZIMTopData(GetSoftwareConfiguration()), body);
  ZIMDomain* domain = iRecalculate || !iDeactivateOnly ? macroTool->GetSupportDomain(iSupport) : nullptr;
  ZIMShell* shell = ZIMCast<ZIMShell>(domain);
  ZIMWire* wire = ZIMCast<ZIMWire>(domain);

  // The cuttings that the operator wants to stay, and the vertices of their edges.
  ZIMListPtrZIMCell kept;
  ZIMListPtrZIMVertex spared;
  if (!iIgnoreCuttingInfos) {
    ZIMRibTopOp* ribTopOp = macroTool->ReadRibTopOp();
    ZIM_RETURN_IF_NULL(ribTopOp);
    GatherKeptCuttings(*ribTopOp, iSupport, kept, spared);
  }

  for (int index = _StartOfRib; _StartOfRib != 0 && index <= _EndOfRib; ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMEdge* track = ZIMCast<ZIMEdge>(nuplet->GetTrack(iSupport));
    if (!track || kept.Contains(track)) continue;

    if (iDeactivateOnly) {
      DeactivateCuttingOf(*track);
    } else if (wire) {
      if (!UnsetCuttingOnWire(topOp, *wire, *track, *nuplet->GetSupp(iSupport))) continue;
    } else if (shell) {
      try {
        topOp.UnsetCutting(shell, track);
      } catch (const ZIMError&) {
        // What cannot be withdrawn stays; the disconnection ignores it.
      }
    } else {
      ThrowInternalError(kCodeBadCellKind);
    }

    if (!iDeactivateOnly && iDestroyVertices)
      ReleaseTrackVertices(
          topOp, *track, spared, shell,
          shell && HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, GetSoftwareConfiguration(), "ZIMTopRib::UnsetCutting"));
    if (iCleanDisconnect) topOp.CleanDisconnectInfo(track);
  }

  if (!iRecalculate) return;
  ZIM_RETURN_IF_NULL(wire || shell);
  topOp.RecalculateTouched(body, domain);
}

void ZIMTopRib::CleanEdgesFromTracks() {
  if (_StartOfRib == 0) return;
  ZIMTopologicalOperator topOp(GetFactory(), GetSoftwareConfiguration(), GetCreationBody());
  const int nbSupports = Required(GetMacroTool())->GetNbSupports();
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) {
    for (int support = 1; support <= nbSupports; ++support) {
      ZIMEdge* track = ZIMCast<ZIMEdge>(GetNuplet(index)->GetTrack(support));
      if (!track) continue;
      for (ZIMVertex* vertex : VerticesOf(*track))
        if (vertex) topOp.DestroyVertex(vertex);
      topOp.DestroyEdge(track);
    }
  }
}

// Solution types along the ribbon

void ZIMTopRib::GetAllOutNuplets(ZIMListPtrZIMTopRibNuplet& ioList) {
  if (_StartOfRib == 0) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index)
    if (ZIMTopRibNuplet* nuplet = GetNuplet(index); nuplet->GetSolType() & kSolOut) ioList.Append(nuplet);
}

void ZIMTopRib::UpdateLocation(int iDir, int iIndex) {
  const int reached = GetNuplet(iIndex)->GetSolType();
  const bool isUndecided = (reached & kSolAny) != 0;
  int first = 0, last = 0;
  GetConfusedPart(-iDir, iIndex, first, last);
  if (last * iDir > first * iDir) {
    if (!isUndecided) return;
    last = iIndex;
  }

  // The undecided run behind the section takes the solution types of the section before it.
  const int bound = isUndecided ? iIndex : first;
  const int referenceIndex = last - iDir;
  if (!HasIndex(referenceIndex)) return;
  const ZIMTopRibNuplet* reference = GetNuplet(referenceIndex);
  for (int index = last; index * iDir <= bound * iDir; index += iDir) GetNuplet(index)->SetSolType(reference);

  if (!(reference->GetSolType() & kSolIn)) return;
  if (iDir == kForward && referenceIndex <= _EndOfRib && _EndOfRib < bound) SetEndOfRib(bound, kForward);
  if (iDir == kBackward && bound < _StartOfRib && _StartOfRib <= referenceIndex) SetStartOfRib(bound);
}
