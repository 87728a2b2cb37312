// The intersection of the tracks of a range of sections with one cutting edge: each crossing becomes a vertex of the
// creation body, recorded on both edges, and comes back as a contact pair.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "math/ZIMTolerance.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMMemVertMerger.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/cell_geometry.h"

namespace {

using Ends = std::array<std::array<ZIMVertex*, 2>, 2>;
/// The link cells of the ends: [j][0] for end j of the cutting edge, [k][1] for end k of the track.
using Links = std::array<std::array<ZIMCell*, 2>, 2>;

ZIMQRXOutput& Out() { return ZIMQRXOutput::GetOut(); }

void DumpCell(bool iIsOn, const char* iName, const ZIMCell* iCell) {
  if (iIsOn && iCell) Out() << iName << static_cast<unsigned>(iCell->GetTag()) << std::endl;
}

/// The crossings of one walked section, kept in step: the vertex, the section's index and the section.
struct Solutions {
  ZIMListPtrZIMVertex& vertices;
  ZIMRawCollint& indices;
  ZIMListPtrZIMTopRibNuplet& sections;

  int Size() const { return vertices.Size(); }
  void Append(ZIMVertex* iVertex, int iIndex, ZIMTopRibNuplet* iSection) {
    vertices.Append(iVertex);
    indices.Append(iIndex);
    sections.Append(iSection);
  }
  void RemovePosition(int iPosition) {
    vertices.RemovePosition(iPosition);
    indices.RemovePosition(iPosition);
    sections.RemovePosition(iPosition);
  }
  void Resize(int iSize) {
    vertices.Resize(iSize);
    indices.Resize(iSize);
    sections.Resize(iSize);
  }
  void Move(int iFrom, int iTo) {
    vertices[iTo] = vertices[iFrom];
    indices[iTo] = indices[iFrom];
    sections[iTo] = sections[iFrom];
  }
};

/// An edge without its two vertices, so that its destruction takes no record of theirs.
void ReleaseAndDestroy(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge) {
  for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()})
    if (vertex) iEdge->RemoveVertex(vertex);
  ioOperator.DestroyEdge(iEdge);
}

ZIMVertex* OtherEnd(const ZIMEdge* iEdge, const ZIMVertex* iVertex) {
  return iEdge->GetStartVertex() == iVertex ? iEdge->GetEndVertex() : iEdge->GetStartVertex();
}

bool IsEndOf(const ZIMEdge* iEdge, const ZIMVertex* iVertex) { return iVertex && iEdge->HasVertex(iVertex); }

ZIMListPtrZIMCell HostsOf(const ZIMTopologicalOperator& iOperator, const ZIMCell* iCell) {
  ZIMListPtrZIMCell hosts;
  if (iCell) iOperator.GetAllCellSupports(iCell, hosts);
  return hosts;
}

/// Whether the turns round the two vertices in the body meet a cell in common.
bool HaveCommonNeighbour(const ZIMVertex* iFirst, const ZIMVertex* iSecond, const ZIMBody* iBody) {
  ZIMListPtrZIMCell around;
  ZIMVertexIterator first(iFirst, iBody);
  while (ZIMCell* cell = first.Next()) around.Append(cell);
  ZIMVertexIterator second(iSecond, iBody);
  while (ZIMCell* cell = second.Next())
    if (around.Contains(cell)) return true;
  return false;
}

/// The parameter of a vertex on an edge's curve; nothing when it has no point there.
std::optional<ZIMCrvParam> ParamOn(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  ZIMCrvParam param;
  if (!iVertex || !iEdge || !TopologicalBasic::GetGeometryOn(iVertex, iEdge, param)) return std::nullopt;
  return param;
}

/// The parameter, on the support edge's curve, of a host end with its link cell: its own point on the support edge,
/// that of its link vertex, or its point on its link edge carried over by position.
std::optional<double> HostEndOnSupport(ZIMVertex* iEnd, ZIMCell* iLink, ZIMEdge* iSupport) {
  if (!iLink || iLink == iSupport) {
    const std::optional<ZIMCrvParam> param = ParamOn(iEnd, iSupport);
    return param ? std::optional<double>(param->GetValue()) : std::nullopt;
  }
  if (ZIMVertex* link = ZIMCast<ZIMVertex>(iLink)) {
    const std::optional<ZIMCrvParam> param = ParamOn(link, iSupport);
    return param ? std::optional<double>(param->GetValue()) : std::nullopt;
  }
  const ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(iLink);
  const std::optional<ZIMCrvParam> onLink = ParamOn(iEnd, linkEdge);
  const ZIMEdgeCurve* curve = iSupport->GetCurve();
  if (!onLink || !curve || !linkEdge->GetCurve()) return std::nullopt;
  const ZIMMathPoint point = linkEdge->GetCurve()->EvalPoint(*onLink);
  return curve->FindNearestParam(point, curve->GetMaxLimits()).GetValue();
}

/// An edge whose support edge may carry an end of the other track: its face, its own ends, and its column of the link
/// cells.
struct SupportEdgeHost {
  ZIMEdge* edge;
  ZIMFace* face;
  ZIMEdge* supportEdge;
  std::array<ZIMVertex*, 2> ends;
  std::size_t linkColumn;
};

/// The parameters of the host's two ends on its support edge's curve; none when one has no place there, which it
/// reported.
std::optional<std::array<double, 2>> HostEndsOnSupport(const SupportEdgeHost& iHost, const Links& iLinks) {
  std::array<double, 2> params{};
  for (std::size_t end = 0; end < 2; ++end) {
    const std::optional<double> param =
        HostEndOnSupport(iHost.ends[end], iLinks[end][iHost.linkColumn], iHost.supportEdge);
    ZIM_RETURN_IF_NULL(param, std::nullopt);
    params[end] = *param;
  }
  return params;
}

/// The point of the host edge's curve at a guest vertex that lies at iOnSupport on the host's support edge: the
/// vertex's own point there, else a new point at the equivalent parameter, or at the nearest one when the curves are
/// not related.
ZIMPointOnEdgeCurve* PointOnHost(ZIMGeoFactory* ioFactory, const SupportEdgeHost& iHost, ZIMEdgeCurve* iHostCurve,
                                 ZIMVertex* iGuestVertex, const ZIMCrvParam& iOnSupport) {
  if (ZIMPointOnEdgeCurve* onHost = iGuestVertex->GetPointOnEdge(iHost.edge)) return onHost;
  const ZIMEdgeCurve* supportCurve = iHost.supportEdge->GetCurve();
  const ZIMCrvParam param =
      iHostCurve->IsRelatedTo(supportCurve)
          ? iHostCurve->GetEquivalentParam(iOnSupport, supportCurve, iHostCurve)
          : iHostCurve->FindNearestParam(supportCurve->EvalPoint(iOnSupport), iHostCurve->GetMaxLimits());
  return ioFactory->CreatePointOnEdgeCurve(iHostCurve, param);
}

/// Whether the vertex lies on the element between its two ends, within the tolerance: beyond them it is no crossing.
/// True where the ends are one vertex, or where one of the three has no place on the element.
bool LiesBetweenEnds(const ZIMVertex* iVertex, const ZIMEdge* iElement, const ZIMVertex* iFirst, const ZIMVertex* iLast,
                     double iTolerance) {
  if (iFirst == iLast) return true;
  const std::optional<ZIMCrvParam> a = ParamOn(iFirst, iElement);
  const std::optional<ZIMCrvParam> b = ParamOn(iLast, iElement);
  const std::optional<ZIMCrvParam> x = ParamOn(iVertex, iElement);
  if (!a || !b || !x) return true;
  const double low = std::min(a->GetValue(), b->GetValue());
  const double high = std::max(a->GetValue(), b->GetValue());
  return !(x->GetValue() < low - iTolerance || x->GetValue() > high + iTolerance);
}

/// Whether the solution coincides with the vertex that the track shares with the cutting edge, seen along the track
/// on its face or along the cutting edge on its base: it is then that junction, not a crossing. False without such a
/// vertex.
bool IsAtSharedVertex(const ZIMSoftwareConfiguration* iConfig, const Ends& iEnds, const ZIMVertex* iSolution,
                      ZIMEdge* iTrack, ZIMFace* iFace, ZIMEdge* iCuttingEdge, ZIMFace* iCuttingBase) {
  ZIMVertex* cuttingStart = iEnds[0][0];
  ZIMVertex* cuttingEnd = iEnds[1][0];
  ZIMVertex* trackStart = iEnds[0][1];
  ZIMVertex* trackEnd = iEnds[1][1];
  ZIMVertex* sharedVertex = nullptr;
  if (trackStart && (trackStart == cuttingStart || trackStart == cuttingEnd)) sharedVertex = trackStart;
  if (!sharedVertex && trackEnd && (trackEnd == cuttingStart || trackEnd == cuttingEnd)) sharedVertex = trackEnd;
  if (!sharedVertex) return false;
  double gap = 0, cellGap = 0;
  return ComputeGap(iConfig, sharedVertex, iTrack, iFace, iSolution, iTrack, iFace, gap, cellGap) ||
         ComputeGap(iConfig, sharedVertex, iCuttingEdge, iCuttingBase, iSolution, iCuttingEdge, iCuttingBase, gap,
                    cellGap);
}

/// At a junction of the ribbon with itself: whether the first confusion edge that ends at the solution lies, at both
/// its ends, on an end of the cutting edge that ends the track too.
bool IsConfusedAtJunction(const ZIMTopologicalOperator& iOperator, const ZIMListPtrZIMEdge& iConfusionEdges,
                          const ZIMVertex* iSolution, const ZIMEdge* iTrack,
                          const std::array<ZIMVertex*, 2>& iCuttingEnds) {
  ZIMEdge* confusion = nullptr;
  for (ZIMEdge* candidate : iConfusionEdges)
    if (candidate && IsEndOf(candidate, iSolution)) {
      confusion = candidate;
      break;
    }
  if (!confusion) return false;
  const ZIMListPtrZIMCell onFirst = HostsOf(iOperator, confusion->GetStartVertex());
  const ZIMListPtrZIMCell onSecond = HostsOf(iOperator, confusion->GetEndVertex());
  bool isConfused = false;
  for (ZIMVertex* end : iCuttingEnds) {
    if (!end || !IsEndOf(iTrack, end)) continue;
    if (onFirst.Contains(end) && onSecond.Contains(end)) isConfused = true;
  }
  return isConfused;
}

/// Where the solution lies on an edge that lies in turn on one of the face's border edges that carry the cutting edge,
/// the far end of each confusion edge at the solution is listed to be removed; each far end is listed and counted
/// once.
void ListConfusedFarEnds(const ZIMTopologicalOperator& iOperator, const ZIMEdge* iCuttingEdge, ZIMFace* iFace,
                         const ZIMListPtrZIMEdge& iConfusionEdges, ZIMVertex* iSolution,
                         ZIMListPtrZIMVertex& ioToRemove, int& ioNbToRemove) {
  const ZIMListPtrZIMCell onCutting = HostsOf(iOperator, iCuttingEdge);
  const ZIMListPtrZIMCell onSolution = HostsOf(iOperator, iSolution);
  for (ZIMCell* host : onCutting) {
    if (!ZIMCast<ZIMEdge>(host) || !host->IsOnBoundaryOf(iFace)) continue;
    for (ZIMEdge* confusion : iConfusionEdges) {
      if (!confusion || !IsEndOf(confusion, iSolution)) continue;
      for (ZIMCell* under : onSolution) {
        if (!ZIMCast<ZIMEdge>(under) || !HostsOf(iOperator, under).Contains(host)) continue;
        if (ioToRemove.AppendIfAbsent(OtherEnd(confusion, iSolution))) ++ioNbToRemove;
      }
    }
  }
}

/// The track of a walked section that is to be crossed with the cutting edge, on the face of its support.
struct TrackOnFace {
  ZIMTopRibSupport* support;
  ZIMFace* face;
  ZIMEdge* track;
  int orientation;
};

/// The section's edge track on its support face, unless the support is out (and no crossing is searched outside), the
/// section is a transition, or the track is the cutting edge itself. A support without a cell is reported.
std::optional<TrackOnFace> TrackToCross(ZIMTopRibNuplet& iSection, int iSupport, bool iSearchOut,
                                        const ZIMEdge* iCutting) {
  ZIMTopRibSupport* support = iSection.GetSupp(iSupport);
  if (!support->GetSuppCell()) {
    ZIMQRXnull();
    return std::nullopt;
  }
  ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  if (!face || ((support->GetSolType() & kSolOut) && !iSearchOut) || iSection.IsTransition()) return std::nullopt;
  int orientation = 1;
  ZIMEdge* track = ZIMCast<ZIMEdge>(iSection.GetTrack(iSupport, &orientation));
  if (!track || track == iCutting) return std::nullopt;
  return TrackOnFace{support, face, track, orientation};
}

/// Which end of the cutting edge the track shares: 1 for its second, 0 for its first; nothing when it shares none.
std::optional<int> SharedCuttingEnd(const ZIMVertex* iStart, const ZIMVertex* iEnd, const ZIMVertex* iCuttingStart,
                                    const ZIMVertex* iCuttingEnd) {
  if (iStart == iCuttingEnd || iEnd == iCuttingEnd) return 1;
  if (iStart == iCuttingStart || iEnd == iCuttingStart) return 0;
  return std::nullopt;
}

/// Merges the crossing vertex with each end that lies on one of its hosts, the end surviving, and ioVertex becomes
/// it; on the boundary of iFace, when one is given, a crossing vertex that the end is not on survives instead.
/// Whether a merge was made.
bool MergeIntoEnds(ZIMMemVertMerger& ioMerger, const std::array<ZIMVertex*, 2>& iEnds, const ZIMListPtrZIMCell& iHosts,
                   const ZIMCell* iFace, ZIMVertex*& ioVertex) {
  bool merged = false;
  for (ZIMVertex* end : iEnds) {
    if (!end || end == ioVertex || !iHosts.Contains(end)) continue;
    if (iFace && ioVertex->IsOnBoundaryOf(iFace) && !end->IsOnBoundaryOf(iFace)) {
      ioMerger.Merge(ioVertex, end);
    } else {
      ioMerger.Merge(end, ioVertex);
      ioVertex = end;
    }
    merged = true;
  }
  return merged;
}

/// The end vertex of both contacts of each pair that names a merged vertex becomes its survivor.
void RenameMergedVertices(const ZIMMemVertMerger& iMerger, ZIMContactPairs& ioPairs) {
  const ZIMListPtrZIMVertex& oldVertices = iMerger.GetOldVertices();
  for (ZIMContactPair* pair : ioPairs) {
    if (!pair || pair->size() != 2) continue;
    const int at = oldVertices.Locate((*pair)[0].GetEndVertex());
    if (at == 0) continue;
    ZIMVertex* survivor = iMerger.GetSurvivor(oldVertices[at]);
    (*pair)[0].SetEndVertex(survivor);
    (*pair)[1].SetEndVertex(survivor);
  }
}

}  // namespace

/// What the steps of WithEdge share: the cutting edge's place in the creation body, its link cells, and the crossings
/// found so far.
struct ZIMIntersectRib::EdgeWalk {
  ZIMBody* body;
  ZIMGeoFactory* factory;
  double tolerance;
  ZIMSoftwareConfiguration* config;
  ZIMTopologicalOperator* op;
  ZIMEdge* cutting;
  ZIMFace* cuttingFace;
  ZIMCell* edgeSupport;
  Links links;
  int support;
  NewVertices fresh;
  Solutions solutions{fresh.vertices, fresh.indices, fresh.sections};
  /// Whether the last section's track was carried along the cutting edge in confusion, and which end of the cutting
  /// edge the last sharing track met: they pass from one section to the next.
  bool isCarried = false;
  int shared = 0;
};

/// One walked section whose track is being crossed with the cutting edge.
struct ZIMIntersectRib::CrossedTrack {
  ZIMTopRibNuplet* section;
  int index;
  ZIMFace* face;
  ZIMEdge* track;
  int orientation;
  std::array<ZIMVertex*, 2> ends;
  /// The crossings of this section are those past this position; a removal before it moves it back.
  int sizeBefore;
  ZIMListPtrZIMEdge confusions;
};

void ZIMIntersectRib::WithEdge(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport,
                               ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices, int iSelectDir) {
  ZIM_RETURN_IF_NULL(iRibbon);
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  ZIMGeoFactory* factory = body->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  ZIMTopologicalOperator* op = macroTool->GetTopologicalOperator();
  ZIMEdge* cutting = _CuttingEdge;
  ZIM_RETURN_IF_NULL(cutting);
  ZIMFace* cuttingFace = _CuttingBase;

  EdgeWalk walk{.body = body,
                .factory = factory,
                .tolerance = ZIMGetTolerance(factory).GetResolution(),
                .config = config,
                .op = op,
                .cutting = cutting,
                .cuttingFace = cuttingFace,
                .edgeSupport = AdvGetCellSupport(op, cutting, cuttingFace),
                .links = {},
                .support = iSupport,
                .fresh = {}};
  for (std::size_t end = 0; end < 2; ++end)
    walk.links[end][0] =
        _CuttingLinkCell[end] ? _CuttingLinkCell[end] : AdvGetCellSupport(op, _CuttingVertex[end], cuttingFace);
  if (_Debug) {
    DumpMembers("dump ZIMIntersectRib with EDGE");
    DumpCell(true, "dump LinkForVertex[0][0] ", walk.links[0][0]);
    DumpCell(true, "dump LinkForVertex[1][0] ", walk.links[1][0]);
  }

  // The arguments are those of operand 0, which is walked.
  ZIM_ASSERT(iRibbon == _Rib[0] && iDirection == _Direction[0] && iStart == _Start[0] && iEnd == _End[0] &&
             iSupport == _Support[0]);
  ZIMListPtrZIMTopRibNuplet walked;
  ZIMRawCollint walkedIndices;
  WalkRange(0, walked, walkedIndices);

  for (int position = 1; position <= walked.Size(); ++position) {
    const WalkStep step = CrossWalkedSection(walk, walked[position], walkedIndices[position], iDirection);
    if (step == WalkStep::kQuit) return;
    if (step == WalkStep::kStop) break;
  }

  if (walk.solutions.Size() > 1 && _CuttingDir != kAllCrossings) KeepFarthestCrossingAlongCuttingEdge(walk, iSelectDir);
  if (!_DefaultVertexMerge) {
    PairCrossings(walk, ioPairs, ioIndices);
  } else {
    MergeCrossingsIntoEnds(walk, ioPairs, ioIndices);
  }
}

ZIMIntersectRib::WalkStep ZIMIntersectRib::CrossWalkedSection(EdgeWalk& ioWalk, ZIMTopRibNuplet* iSection, int iIndex,
                                                              int iDirection) {
  ZIM_RETURN_IF_NULL(iSection, WalkStep::kQuit);
  const std::optional<TrackOnFace> candidate = TrackToCross(*iSection, ioWalk.support, _SearchOut, ioWalk.cutting);
  if (!candidate) return WalkStep::kNext;
  ZIMTopRibSupport* support = candidate->support;
  ZIMFace* face = candidate->face;
  ZIMEdge* track = candidate->track;

  ZIMVertex* start = iSection->GetEndVertex(kAtStart, ioWalk.support);
  ZIMVertex* end = iSection->GetEndVertex(kAtEnd, ioWalk.support);
  bool hasSharedEnd = true;
  if (!(ioWalk.isCarried && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP2, ioWalk.config,
                                                  "ZIMIntersectRib::WithEdge according to Fillet_R17SP2"))) {
    const std::optional<int> sharedEnd = SharedCuttingEnd(start, end, _CuttingVertex[0], _CuttingVertex[1]);
    hasSharedEnd = sharedEnd.has_value();
    if (sharedEnd) ioWalk.shared = *sharedEnd;
    if (!sharedEnd) ioWalk.isCarried = false;
  }
  if (hasSharedEnd) {
    if (_SameRib && iSection != _CuttingNuplet) {
      ioWalk.isCarried =
          WithEdgeInConfusion(*ioWalk.op, ioWalk.body, iSection, support, face, start, end, ioWalk.shared, track);
      if (ioWalk.isCarried) return WalkStep::kNext;
    } else {
      ioWalk.isCarried = false;
    }
  }

  CrossedTrack crossed{iSection, iIndex, face, track, candidate->orientation, {start, end}, ioWalk.solutions.Size(),
                       {}};
  if (face == ioWalk.cuttingFace) {
    if (!CrossOnSameFace(ioWalk, crossed)) return WalkStep::kNext;
  } else if (hasSharedEnd || _OnlySameSupport) {
    return WalkStep::kNext;
  } else {
    const std::optional<bool> goesOn = CrossOnTouchingFace(ioWalk, crossed);
    if (!goesOn) return WalkStep::kNext;
    if (!*goesOn) return WalkStep::kQuit;
  }
  KeepOneCrossingOfTrack(ioWalk, crossed, iDirection);
  return ioWalk.solutions.Size() > 0 && iDirection != kAllCrossings ? WalkStep::kStop : WalkStep::kNext;
}

std::optional<bool> ZIMIntersectRib::CrossOnTouchingFace(EdgeWalk& ioWalk, const CrossedTrack& iTrack) {
  ZIMFace* face = iTrack.face;
  const bool touches = (ioWalk.edgeSupport && ioWalk.edgeSupport->IsOnBoundaryOf(face)) ||
                       (ioWalk.links[0][0] && ioWalk.links[0][0]->IsOnBoundaryOf(face)) ||
                       (ioWalk.links[1][0] && ioWalk.links[1][0]->IsOnBoundaryOf(face));
  if (!touches) return std::nullopt;
  ioWalk.links[0][1] = AdvGetCellSupport(ioWalk.op, iTrack.ends[0], face);
  ioWalk.links[1][1] = AdvGetCellSupport(ioWalk.op, iTrack.ends[1], face);
  DumpCell(_Debug, "dump LinkForVertex[0][1] ", ioWalk.links[0][1]);
  DumpCell(_Debug, "dump LinkForVertex[1][1] ", ioWalk.links[1][1]);
  CrossAtCommonLinks(ioWalk, iTrack);
  return ioWalk.solutions.Size() != iTrack.sizeBefore || CrossOnSupportEdges(ioWalk, iTrack);
}

bool ZIMIntersectRib::CrossOnSameFace(EdgeWalk& ioWalk, CrossedTrack& ioTrack) {
  // Both on one face: the platform intersects the two guests.
  ZIMTopologicalOperator* op = ioWalk.op;
  ZIMFace* face = ioTrack.face;
  ZIMCell* cuttingOnFace = AdvGetCellSupport(op, ioWalk.cutting, face);
  ZIMCell* trackOnFace = AdvGetCellSupport(op, ioTrack.track, face);
  ZIMListPtrZIMVertex found;
  if (!cuttingOnFace || !trackOnFace) {
    if (!_SearchOut) return false;
    IntersectOutEdges(*op, ioWalk.body, face, ioWalk.cutting, ioTrack.track, found);
  } else {
    op->IntersectCuttingEdges(face, ioWalk.cutting, ioTrack.track, found, _ConfusionManagement, !_SearchTangent,
                              &ioTrack.confusions);
  }
  ZIMListPtrZIMVertex toRemove;
  int nbToRemove = 0;
  const Ends ends = {{{_CuttingVertex[0], ioTrack.ends[0]}, {_CuttingVertex[1], ioTrack.ends[1]}}};
  CheckValidityOfSolutions(ioWalk.config, op, face, ioTrack.track, ends, found, ioTrack.confusions, ioWalk.tolerance,
                           ioWalk.support, ioTrack.index, ioTrack.section, toRemove, nbToRemove, ioWalk.fresh);
  // Removing a vertex takes the overlaps that end on it, and their far ends with them.
  for (int removal = 1; removal <= toRemove.Size(); ++removal) {
    ZIMVertex* removed = toRemove[removal];
    for (ZIMEdge* confusion : ZIMListPtrZIMEdge(ioTrack.confusions)) {
      if (!IsEndOf(confusion, removed)) continue;
      ZIMVertex* far = OtherEnd(confusion, removed);
      ioTrack.confusions.RemoveValue(confusion);
      ReleaseAndDestroy(*op, confusion);
      if (far && toRemove.AppendIfAbsent(far)) ++nbToRemove;
    }
    if (const int at = ioWalk.fresh.vertices.Locate(removed); at != 0) {
      ioWalk.solutions.RemovePosition(at);
      if (at <= ioTrack.sizeBefore) --ioTrack.sizeBefore;
    }
    op->DestroyVertex(removed);
  }
  return true;
}

void ZIMIntersectRib::CrossAtCommonLinks(EdgeWalk& ioWalk, const CrossedTrack& iTrack) {
  // An end of the track and an end of the cutting edge leave by one link cell.
  for (std::size_t j = 0; j < 2; ++j) {
    for (std::size_t k = 0; k < 2; ++k) {
      ZIMCell* link = ioWalk.links[j][0];
      ZIMVertex* cuttingVertex = _CuttingVertex[j];
      ZIMVertex* trackVertex = iTrack.ends[k];
      if (!link || link != ioWalk.links[k][1] || !cuttingVertex || !trackVertex) continue;
      if (!ZIMCast<ZIMVertex>(link) && IsRefusedAtLink(ioWalk, iTrack, link, cuttingVertex, trackVertex)) continue;
      CrossAtLink(ioWalk, iTrack, cuttingVertex, trackVertex);
    }
  }
}

bool ZIMIntersectRib::IsRefusedAtLink(const EdgeWalk& iWalk, const CrossedTrack& iTrack, ZIMCell* iLink,
                                      ZIMVertex* iCuttingVertex, ZIMVertex* iTrackVertex) {
  double gap = 0, cellGap = 0;
  if (!ComputeGap(iWalk.config, iCuttingVertex, iLink, iWalk.cutting, iTrackVertex, iLink, iTrack.track, gap, cellGap))
    return true;
  ZIMBody* body = iWalk.body;
  const bool mayRefuse =
      !ZIMComplementairesFixed(iWalk.config) || (iCuttingVertex->IsInBody(body) && iTrackVertex->IsInBody(body));
  return ZIMCast<ZIMEdge>(iLink) && gap > iWalk.tolerance && mayRefuse &&
         HaveCommonNeighbour(iCuttingVertex, iTrackVertex, body);
}

void ZIMIntersectRib::CrossAtLink(EdgeWalk& ioWalk, const CrossedTrack& iTrack, ZIMVertex* iCuttingVertex,
                                  ZIMVertex* iTrackVertex) {
  ZIMPointOnEdgeCurve* onTrack = TopologicalBasic::GetGeometryOn(iTrackVertex, iTrack.track);
  ZIMPointOnEdgeCurve* onCutting = TopologicalBasic::GetGeometryOn(iCuttingVertex, ioWalk.cutting);
  std::vector<ZIMPoint*> points;
  if (onTrack) points.push_back(onTrack);
  if (onCutting) points.push_back(onCutting);
  ZIMVertex* vertex = ioWalk.body->CreateVertex(ioWalk.factory->CreateMacroPoint(points));
  ioWalk.op->SetCutting(ioWalk.cuttingFace, iCuttingVertex, vertex);
  ioWalk.op->SetCutting(iTrack.face, iTrackVertex, vertex);
  ioWalk.solutions.Append(vertex, iTrack.index, iTrack.section);
}

bool ZIMIntersectRib::CrossOnSupportEdges(EdgeWalk& ioWalk, const CrossedTrack& iTrack) {
  // An end of one lies on the support edge of the other.
  ZIMEdge* trackSupport = ZIMCast<ZIMEdge>(AdvGetCellSupport(ioWalk.op, iTrack.track, iTrack.face));
  const SupportEdgeHost onCutting{ioWalk.cutting, ioWalk.cuttingFace, ZIMCast<ZIMEdge>(ioWalk.edgeSupport),
                                  _CuttingVertex, 0};
  const SupportEdgeHost onTrack{iTrack.track, iTrack.face, trackSupport, iTrack.ends, 1};
  const std::array<std::pair<SupportEdgeHost, SupportEdgeHost>, 2> cases = {std::pair{onCutting, onTrack},
                                                                            std::pair{onTrack, onCutting}};
  const Links& links = ioWalk.links;
  for (const auto& [host, guest] : cases) {
    if (!host.supportEdge || !host.supportEdge->GetCurve()) continue;
    for (std::size_t g = 0; g < 2; ++g) {
      ZIMVertex* guestVertex = guest.ends[g];
      if (!guestVertex || links[g][guest.linkColumn] != host.supportEdge) continue;
      const std::optional<ZIMCrvParam> onSupport = ParamOn(guestVertex, host.supportEdge);
      ZIM_RETURN_IF_NULL(onSupport, false);
      const std::optional<std::array<double, 2>> hostParams = HostEndsOnSupport(host, links);
      if (!hostParams) return false;
      const auto [atFirst, atSecond] = *hostParams;
      const double p2 = onSupport->GetValue();
      const bool isBetween = (atFirst < p2 && p2 < atSecond) || (atSecond < p2 && p2 < atFirst);
      if (!isBetween) continue;

      ZIMEdgeCurve* hostCurve = host.edge->GetCurve();
      ZIM_RETURN_IF_NULL(hostCurve, false);
      ZIMPointOnEdgeCurve* onHost = PointOnHost(ioWalk.factory, host, hostCurve, guestVertex, *onSupport);
      const ZIMEdge* guestEdge = guest.edge;
      std::vector<ZIMPoint*> points = {onHost};
      if (ZIMPointOnEdgeCurve* own = TopologicalBasic::GetGeometryOn(guestVertex, guestEdge)) points.push_back(own);
      ZIMVertex* vertex = ioWalk.body->CreateVertex(ioWalk.factory->CreateMacroPoint(points));
      ioWalk.op->SetCutting(host.face, host.edge, kSideUnknown, vertex, onHost);
      ioWalk.op->SetCutting(guest.face, guestVertex, vertex);
      ioWalk.solutions.Append(vertex, iTrack.index, iTrack.section);
    }
  }
  return true;
}

void ZIMIntersectRib::KeepOneCrossingOfTrack(EdgeWalk& ioWalk, const CrossedTrack& iTrack, int iDirection) {
  // Several crossings on one section: one is kept when a direction says which.
  const int sizeBefore = iTrack.sizeBefore;
  if (ioWalk.solutions.Size() - sizeBefore <= 1) return;
  ZIMTopologicalOperator* op = ioWalk.op;
  if (_CuttingDir == kAllCrossings && iDirection == kAllCrossings) {
    for (ZIMEdge* confusion : iTrack.confusions) {
      if (_ConfusionManagement) {
        _ConfusionEdges.Append(confusion);
      } else {
        op->DestroyEdge(confusion);
      }
    }
    return;
  }
  for (ZIMEdge* confusion : iTrack.confusions) ReleaseAndDestroy(*op, confusion);
  const int first = sizeBefore + 1;
  ZIMEdge* along = _CuttingDir != kAllCrossings ? ioWalk.cutting : iTrack.track;
  const int side = _CuttingDir != kAllCrossings ? -_CuttingDir : -(iTrack.orientation * iDirection);
  ZIMVertex* best = nullptr;
  KeepOnlyBestVertexOnEdge(ioWalk.body, ioWalk.config, along, ioWalk.fresh.vertices, side, &best, first, 0, nullptr,
                           nullptr, true);
  if (best) {
    ioWalk.fresh.vertices[first] = best;
    ioWalk.solutions.Resize(first);
  } else {
    ioWalk.solutions.Resize(sizeBefore);
  }
}

void ZIMIntersectRib::KeepFarthestCrossingAlongCuttingEdge(EdgeWalk& ioWalk, int iSelectDir) {
  // Along the cutting edge, one crossing remains: the one farthest along the ribbon in the selection direction.
  NewVertices& fresh = ioWalk.fresh;
  const bool isSelecting = IsADirection(iSelectDir);
  std::vector<int> positions(static_cast<std::size_t>(ioWalk.solutions.Size()), 0);
  int nbKept = 1;
  KeepOnlyBestVertexOnEdge(ioWalk.body, ioWalk.config, ioWalk.cutting, fresh.vertices, -_CuttingDir, nullptr, 0, 0,
                           positions.data(), isSelecting ? &nbKept : nullptr, true);
  int best = positions[0];
  for (int candidate = 1; candidate < nbKept; ++candidate) {
    const int at = positions[static_cast<std::size_t>(candidate)];
    int delta = (fresh.indices[at] - fresh.indices[best]) * iSelectDir;
    if (ZIMComplementairesFixed(ioWalk.config)) delta = -delta;
    Trace("ZIMIntersectRib - DELTA = ", delta, " et direction = ", iSelectDir);
    if (delta > 0) {
      ioWalk.op->DestroyVertex(fresh.vertices[best]);
      best = at;
    } else {
      ioWalk.op->DestroyVertex(fresh.vertices[at]);
    }
  }
  if (best >= 1) {
    ioWalk.solutions.Move(best, 1);
    ioWalk.solutions.Resize(1);
  }
}

ZIMTopRibNuplet* ZIMIntersectRib::CrossedSection(const EdgeWalk& iWalk, int iPosition) {
  if (iPosition > iWalk.fresh.sections.Size()) ThrowInternalError(kCodeImpossibleState);
  return iWalk.fresh.sections[iPosition];
}

void ZIMIntersectRib::PairCrossings(EdgeWalk& ioWalk, ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices) {
  const NewVertices& fresh = ioWalk.fresh;
  for (int position = 1; position <= fresh.vertices.Size(); ++position) {
    ZIMTopRibNuplet* section = CrossedSection(ioWalk, position);
    ZIM_RETURN_IF_NULL(section);
    ZIMVertex* vertex = fresh.vertices[position];
    ZIMCell* face = section->GetSupp(ioWalk.support)->GetSuppCell();
    if (!face) ZIMQRXnull();
    ZIMCell* track = section->GetTrack(ioWalk.support);
    auto pair =
        new ZIMContactPair{ZIMSupContact(vertex, ioWalk.cutting, ioWalk.cutting, ioWalk.cuttingFace, kContactOnBorder),
                           ZIMSupContact(vertex, track, track, face, kContactOnBorder)};
    ioPairs.Append(pair);
    ioIndices.Append(fresh.indices[position]);
  }
}

void ZIMIntersectRib::MergeCrossingsIntoEnds(EdgeWalk& ioWalk, ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices) {
  // Each crossing at an end of either edge becomes that end.
  ZIMTopologicalOperator* op = ioWalk.op;
  const NewVertices& fresh = ioWalk.fresh;
  const int support = ioWalk.support;
  ZIMMemVertMerger merger(op);
  for (int position = 1; position <= fresh.vertices.Size(); ++position) {
    ZIMTopRibNuplet* section = CrossedSection(ioWalk, position);
    ZIM_RETURN_IF_NULL(section);
    ZIMVertex* vertex = fresh.vertices[position];
    ZIMCell* face = section->GetSupp(support)->GetSuppCell();
    if (!face) ZIMQRXnull();
    ZIMCell* track = section->GetTrack(support);
    const std::array<ZIMVertex*, 2> trackEnds = {section->GetEndVertex(kAtStart, support),
                                                 section->GetEndVertex(kAtEnd, support)};
    ZIMCell* cuttingLink = ioWalk.cutting;
    ZIMCell* trackLink = track;

    const ZIMListPtrZIMCell hosts = HostsOf(*op, vertex);
    const bool isTrackMerged = MergeIntoEnds(merger, trackEnds, hosts, nullptr, vertex);
    const bool isNewer =
        HasLevel(ZIMQRXVersionLevel_Relim_Compl_DiffDomains_DuplicConfSupp, ioWalk.config, "ZIMIntersectRib::WithEdge");
    const bool isCuttingMerged = MergeIntoEnds(merger, _CuttingVertex, hosts, isNewer ? face : nullptr, vertex);
    if (merger.GetOldVertices().Contains(vertex)) ThrowInternalError(kCodeImpossibleState);
    if (isCuttingMerged) cuttingLink = vertex;
    if (isTrackMerged) trackLink = vertex;
    if (isCuttingMerged || isTrackMerged) {
      op->RecalculateTouched(ioWalk.body, vertex);
      op->EliminateCuttingRedondancies(vertex);
    }
    auto pair =
        new ZIMContactPair{ZIMSupContact(vertex, cuttingLink, ioWalk.cutting, ioWalk.cuttingFace, kContactOnBorder),
                           ZIMSupContact(vertex, trackLink, track, face, kContactOnBorder)};
    ioPairs.Append(pair);
    ioIndices.Append(fresh.indices[position]);
    section->SetContactType(kAtStart, kContactNotComputed, support);
    section->SetContactType(kAtEnd, kContactNotComputed, support);
  }
  // Pairs made before may name a vertex that has since been merged away.
  RenameMergedVertices(merger, ioPairs);
}

void ZIMIntersectRib::IntersectOutEdges(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody, ZIMFace* iFace,
                                        ZIMEdge* iEdge1, ZIMEdge* iEdge2, ZIMListPtrZIMVertex& oVertices) {
  ZIM_RETURN_IF_NULL(iBody && iFace);
  if (!iEdge1 || !iEdge2) return;
  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  ZIMSurface* surface = iFace->GetSurface();
  ZIM_RETURN_IF_NULL(surface);

  const std::array<ZIMEdge*, 2> edges = {iEdge1, iEdge2};
  std::array<ZIMPointOnEdgeCurve*, 2> starts{}, ends{};
  std::array<ZIMPCurve*, 2> pcurves{};
  for (std::size_t k = 0; k < 2; ++k) {
    starts[k] = TopologicalBasic::GetGeometryOn(edges[k]->GetStartVertex(), edges[k]);
    ends[k] = TopologicalBasic::GetGeometryOn(edges[k]->GetEndVertex(), edges[k]);
    const ZIMEdgeCurve* curve = edges[k]->GetCurve();
    ZIM_RETURN_IF_NULL(curve);
    pcurves[k] = curve->GetPCurve(surface);
  }
  ZIMTopRibMacroTool* macroTool = _Rib[0] ? _Rib[0]->GetMacroTool() : nullptr;
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();

  std::unique_ptr<ZIMIntersectionPCrvPCrv> intersection = ZIMCreateIntersection(
      factory, config, starts[0], ends[0], pcurves[0], starts[1], ends[1], pcurves[1], ZIMSkillValue::kRunAtCreation);
  if (!intersection || intersection->GetNumberOfPoints() <= 0) return;
  intersection->BeginningPoint();
  while (intersection->NextPoint()) {
    ZIMMacroPoint* point = factory->CreateMacroPoint();
    ZIMVertex* vertex = iBody->CreateVertex(point);
    for (std::size_t k = 0; k < 2; ++k) {
      const ZIMCrvParam param = intersection->GetCurveParam(static_cast<int>(k) + 1);
      ZIMPointOnEdgeCurve* onEdge = factory->CreatePointOnEdgeCurve(pcurves[k], param, edges[k]->GetCurve());
      point->AddPoint(onEdge);
      ioOperator.SetCutting(iFace, edges[k], kSideUnknown, vertex, onEdge);
    }
    oVertices.Append(vertex);
  }
}

void ZIMIntersectRib::CheckValidityOfSolutions(ZIMSoftwareConfiguration* iConfig, ZIMTopologicalOperator* iOperator,
                                               ZIMFace* iFace, ZIMEdge* iTrack, const Ends& iEnds,
                                               const ZIMListPtrZIMVertex& iSolutions,
                                               const ZIMListPtrZIMEdge& iConfusionEdges, double iTolerance,
                                               int /*iSupport*/, int iIndex, ZIMTopRibNuplet* iSection,
                                               ZIMListPtrZIMVertex& ioToRemove, int& ioNbToRemove, NewVertices& ioNew) {
  ZIM_RETURN_IF_NULL(iSection && iOperator);
  ZIMVertex* cuttingStart = iEnds[0][0];
  ZIMVertex* cuttingEnd = iEnds[1][0];
  ZIMVertex* trackStart = iEnds[0][1];
  ZIMVertex* trackEnd = iEnds[1][1];
  const auto isCuttingEnd = [&](const ZIMVertex* iVertex) {
    return iVertex && (iVertex == cuttingStart || iVertex == cuttingEnd);
  };
  const bool isJunction = isCuttingEnd(trackStart) || isCuttingEnd(trackEnd);
  const std::array<ZIMEdge*, 2> elements = {_CuttingEdge, iTrack};
  const bool isNewer = HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, iConfig,
                                "QRX_Versionning_RibRelim4Aretes. ZIMIntersectRib::WithEdge");

  for (ZIMVertex* solution : iSolutions) {
    if (!solution) continue;
    // Beyond the ends of either edge, it is no crossing; nor, on the cutting edge, where the ribbon meets itself in a
    // confusion or at the vertex that the track and the cutting edge share.
    bool isValid = true;
    if (elements[0]) {
      isValid = LiesBetweenEnds(solution, elements[0], iEnds[0][0], iEnds[1][0], iTolerance);
      const bool isOwnRibbon = _SameRib || _SameRibToRelimit;
      if (isValid && isJunction && isOwnRibbon && iSection != _CuttingNuplet && !iConfusionEdges.IsEmpty() &&
          IsConfusedAtJunction(*iOperator, iConfusionEdges, solution, iTrack, {cuttingStart, cuttingEnd}))
        isValid = false;
      if (isValid && isNewer && !iConfusionEdges.IsEmpty())
        ListConfusedFarEnds(*iOperator, _CuttingEdge, iFace, iConfusionEdges, solution, ioToRemove, ioNbToRemove);
      if (isValid && isJunction && _SameRib && iSection != _CuttingNuplet &&
          IsAtSharedVertex(iConfig, iEnds, solution, iTrack, iFace, _CuttingEdge, _CuttingBase))
        isValid = false;
    }
    if (isValid && elements[1]) isValid = LiesBetweenEnds(solution, elements[1], iEnds[0][1], iEnds[1][1], iTolerance);
    if (!isValid) {
      ++ioNbToRemove;
      ioToRemove.AppendIfAbsent(solution);
      continue;
    }
    if (ioNew.vertices.Contains(solution)) continue;
    ioNew.vertices.Append(solution);
    ioNew.indices.Append(iIndex);
    ioNew.sections.Append(iSection);
  }
}
