// The transversal edges that close a blend face across the ribbon, the track edges made smooth once the skin is sewn,
// and the walk of a support face's border from the section to an edge.

#include <array>
#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/small_bodies.h"

namespace {

/// The places in (u, v) of the blend face where a straight transversal line between the two end vertices runs:
/// before a level, each track evaluated at the end parameter of its own support, whichever is the reference; from
/// it, the vertices' own places on the face. False, reported, when a track has no p-curve on the face's surface.
bool EndsOfLineOnFace(ZIMBlendNuplet& iSection, ZIMBlendGeoNuplet& iGeoNuplet, int iSide,
                      const std::array<int, 2>& iSupports, const std::array<ZIMVertex*, 2>& iVertices,
                      const ZIMFace& iFace, ZIMSoftwareConfiguration* iConfig, std::array<ZIMSurParam, 2>& oEnds) {
  ZIMSurface* surface = iFace.GetSurface();
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, iConfig, "ZIMBlendNuplet::ComputeTransEdge")) {
    for (int index = 0; index < 2; ++index)
      TopologicalBasic::GetGeometryOn(iConfig, &iFace, iSection.GetTrack(iSupports[index]), iVertices[index],
                                      oEnds[index]);
    return true;
  }
  for (int index = 0; index < 2; ++index) {
    ZIMCrvParam onTrack;
    iSection.GetEndParam(iSide, iSupports[index], onTrack);
    ZIMEdgeCurve* trackCurve = ZIMCast<ZIMEdgeCurve>(iGeoNuplet.GetTrack(iSupports[index] - 1));
    ZIMPCurve* pcurve = trackCurve ? trackCurve->GetPCurve(surface) : nullptr;
    ZIM_RETURN_IF_NULL(pcurve, false);
    oEnds[index] = pcurve->EvalSurParam(trackCurve->GetEquivalentParam(onTrack, trackCurve, pcurve));
  }
  return true;
}

/// A new edge of the body on the curve between its limits, from the first vertex to the second, which take the
/// points of its ends.
ZIMEdge* MakeEdgeBetween(ZIMBody& ioBody, ZIMGeoFactory& ioFactory, ZIMCurve* iCurve, const ZIMCrvLimits& iLimits,
                         short iOrientation, ZIMVertex* iFirst, ZIMVertex* iSecond) {
  ZIMEdge* edge = ioBody.CreateEdge();
  if (!edge) return nullptr;
  ZIMEdgeCurve* simCurve = ioFactory.CreateSimCurve(iCurve);
  edge->SetCurve(simCurve, iOrientation);
  ZIMCrvParam low, high;
  iLimits.GetExtremities(low, high);
  ZIMPointOnEdgeCurve* lowPoint = ioFactory.CreatePointOnEdgeCurve(simCurve, low);
  ZIMPointOnEdgeCurve* highPoint = ioFactory.CreatePointOnEdgeCurve(simCurve, high);
  if (ZIMMacroPoint* point = iFirst->GetMacroPoint()) point->AddPoint(lowPoint);
  if (ZIMMacroPoint* point = iSecond->GetMacroPoint()) point->AddPoint(highPoint);
  edge->SetVertex(iFirst, kSideStart, lowPoint);
  edge->SetVertex(iSecond, kSideEnd, highPoint);
  if (ZIMTopRibObject::GetCheckOption()) edge->Check();
  return edge;
}

/// The blend face between the two supports, or null when the section has none there.
ZIMFace* BlendFaceOrNull(const ZIMBlendNuplet& iSection, int iLeft, int iRight) {
  try {
    return iSection.GetFace(iLeft, iRight);
  } catch (const ZIMError&) {
    return nullptr;
  }
}

/// Walks the face's pseudo loop from the walker the way iWay, up to the stop, or once round when iGoesRound; an edge
/// met again ends the walk. Whether the edge was reached.
bool WalkMeetsEdge(ZIMEdge* iWalker, const ZIMEdge* iStop, const ZIMEdge* iEdge, bool iGoesRound,
                   const ZIMListPtrZIMEdge& iLoop, const ZIMRawCollint& iLoopNumbers, int iNbLoops, short iWay) {
  bool meets = false;
  bool isForced = iGoesRound;
  ZIMEdge* walker = iWalker;
  ZIMListPtrZIMEdge visited;
  while ((isForced || walker != iStop) && walker && !visited.Contains(walker)) {
    isForced = false;
    visited.Append(walker);
    DebugStop(kEdgeMatchingChannel, "Next Edge", walker);
    walker = GetNextInPseudoLoop(walker, iLoop, iLoopNumbers, iNbLoops, iWay);
    if (walker == iEdge) meets = true;
  }
  return meets;
}

}  // namespace

// ---- Transversal edges

void ZIMBlendNuplet::GetTransEdge(int iSide, int iSupport1, int iSupport2, ZIMEdge*& oEdge, ZIMVertex*& oVertex1,
                                  ZIMVertex*& oVertex2) {
  oVertex1 = GetEndVertex(iSide, iSupport1);
  oVertex2 = GetEndVertex(iSide, iSupport2);
  oEdge = nullptr;
  const ZIMFace* face = GetFace(iSupport1, iSupport2);
  if (!face) return;
  // Where the ribbon narrows to a point, a track may join the same two vertices: it runs along the face, not across.
  const auto isOwnTrack = [&](const ZIMEdge* iEdge) {
    for (int support = 1; support <= GetDimension(); ++support)
      if (GetTrack(support) == iEdge) return true;
    return false;
  };
  // The loops are walked in place, in the order of the face's boundary, with no list made of it.
  for (const ZIMDomain* loop : face->GetBoundingDomains()) {
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(loop->GetCell(position));
      if (!edge || isOwnTrack(edge)) continue;
      const ZIMVertex* start = edge->GetStartVertex();
      const ZIMVertex* end = edge->GetEndVertex();
      if ((start == oVertex1 && end == oVertex2) || (start == oVertex2 && end == oVertex1)) {
        oEdge = edge;
        return;
      }
    }
  }
}

ZIMEdge* ZIMBlendNuplet::ComputeTransEdge(int iSide, const std::array<int, 2>& iSupports, bool iOnFace,
                                          ZIMCurve** oCurve, bool iNoEdge) {
  ZIMVertex* first = GetEndVertex(iSide, iSupports[0]);
  ZIMVertex* second = GetEndVertex(iSide, iSupports[1]);
  ZIMBlendGeoNuplet* geoNuplet = Required(GetBlendGeoNuplet());
  if (!first || !second || first == second) return nullptr;

  ZIMCrvParam param;
  int reference = 0;
  GetEndParam(iSide, param, &reference);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMGeoFactory* factory = GetFactory();
  ZIMCurve* curve = nullptr;
  ZIMCrvLimits limits;
  short orientation = 1;
  try {
    if (!iOnFace) {
      GetIsoparametricCurve(reference, param, iSupports[0], iSupports[1], curve, limits, orientation);
    } else {
      // A straight line in (u, v) of the blend face between the two end vertices.
      const ZIMFace* face = GetFace(iSupports[0], iSupports[1]);
      ZIM_RETURN_IF_NULL(face, nullptr);
      std::array<ZIMSurParam, 2> ends;
      if (!EndsOfLineOnFace(*this, *geoNuplet, iSide, iSupports, {first, second}, *face, config, ends)) return nullptr;
      curve = factory->CreatePLine(ends[0], ends[1], face->GetSurface());
      ZIM_RETURN_IF_NULL(curve, nullptr);
      limits = curve->GetLimits();
    }
    if (oCurve) *oCurve = curve;
  } catch (const ZIMError&) {
    // The curve stays as far as it was made.
  }
  if (!curve || iNoEdge) return nullptr;
  return MakeEdgeBetween(*GetCreationBody(), *factory, curve, limits, orientation, first, second);
}

void ZIMBlendNuplet::CreateBodyWithTransEdge(int iSide, ZIMListPtrZIMBody& ioBodies) {
  const ZIMTopRibTool* tool = GetTool();
  if (tool->GetNbRollingSupp() != 2) return;
  const std::array<int, 2> supports = {tool->GetPosRolling(1), tool->GetPosRolling(2)};
  ZIMEdge* edge = nullptr;
  try {
    edge = ComputeTransEdge(iSide, supports, false);
  } catch (const ZIMError&) {
    edge = nullptr;
  }
  if (!edge) return;
  if (ZIMBody* body = CreateBodyMonoWireMonoEdge(edge, tool->GetCreationBody()->GetFactory())) ioBodies.Append(body);
}

void ZIMBlendNuplet::CreateBodies(int iSide, ZIMListPtrZIMBody& ioBodies) {
  ZIMListPtrZIMBody bodies;
  CreateBodiesWithTracks(bodies);
  CreateBodyWithTransEdge(iSide, bodies);
  for (ZIMBody* body : bodies)
    if (body) ioBodies.Append(body);
}

// ---- Smooth track edges after the sewing

ZIMFace* ZIMBlendNuplet::SmoothTrackFace(const ZIMBlendMacroTool& iMacroTool, int iRank, int& oPosition) const {
  if (iMacroTool.GetEdgeSharpness(iRank) != kSmoothTracks) return nullptr;
  oPosition = GetTool()->GetPosRolling(iRank);
  if (oPosition < 1 || oPosition > GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
  const ZIMTopRibSupport* support = GetSupp(oPosition);
  ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  return face && support->GetSolType() == kSolIn ? face : nullptr;
}

void ZIMBlendNuplet::AppendSharpnessQuestions(std::vector<ZIMGeometry*>& ioObjects) const {
  for (const FaceRecord& record : _Faces)
    if (record.face) ioObjects.push_back(record.face);
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool) return;
  int position = 0;
  for (int rank = 1; rank <= GetTool()->GetNbRollingSupp(); ++rank)
    if (ZIMFace* face = SmoothTrackFace(*macroTool, rank, position)) ioObjects.push_back(face);
}

void ZIMBlendNuplet::SetTrackEdgesSharpness(const ZIMQRXJournalLasts& iLasts) {
  const ZIMTopRibTool* tool = GetTool();
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  UpdateFacesWithLasts(iLasts);

  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    int position = 0;
    ZIMFace* face = SmoothTrackFace(*macroTool, rank, position);
    if (!face) continue;
    const ZIMTopRibSupport* support = GetSupp(position);

    // The support face, once sewn onto the blend face, is one face.
    ZIMListPtrZIMGeometry images;
    iLasts.FindLasts(face, images);
    ZIMFace* sewn = images.Size() == 1 ? ZIMCast<ZIMFace>(images.First()) : nullptr;

    for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
      int left = 0, right = 0;
      macroTool->GetSurfBrdr(surface, left, right);
      if (left != position && right != position) continue;
      int trackOrientation = 1;
      ZIMEdge* track = ZIMCast<ZIMEdge>(GetTrack(position, &trackOrientation));
      if (!track) continue;
      ZIMFace* blendFace = BlendFaceOrNull(*this, left, right);
      if (!blendFace) continue;
      ZIMDomain* domain = macroTool->GetSupportDomain(position);
      ZIM_RETURN_IF_NULL(domain);
      if (domain->GetDimension() != kFaceDimension) continue;
      ZIM_RETURN_IF_NULL(sewn);
      short faceOnSurface = 1, sewnOnSurface = 1;
      const ZIMSurface* faceSurface = face->GetSurface(&faceOnSurface);
      const ZIMSurface* sewnSurface = sewn->GetSurface(&sewnOnSurface);

      const bool isSmooth = domain->Contains(blendFace) && domain->Contains(sewn) && track->IsOnBoundaryOf(blendFace) &&
                            track->IsOnBoundaryOf(sewn) && faceSurface == sewnSurface &&
                            macroTool->GetSideToKeep(position) * support->GetOrientation() * trackOrientation ==
                                track->GetSideOnFace(sewn) * sewnOnSurface * faceOnSurface;
      if (isSmooth) track->SetSharpness(blendFace, sewn, kSmooth, kNoConvexity, ZIMCast<ZIMShell>(domain));
      if (!GetTraceOption()) continue;
      Trace("ZIMBlendNuplet::SetTrackEdgesSharpness for Edge=", track->GetTag(), " BlendFace=", blendFace->GetTag(),
            " SewedFace=", sewn->GetTag(), " => ", isSmooth ? "ZIMSmooth" : "no ZIMSmooth flag");
    }
  }
}

// ---- Whether the border of a support face reaches an edge

ZIMBlendNuplet::BorderRunSharing::BorderRunSharing(ZIMBlendNuplet& ioSection) : _Section(ioSection) {
  if (!_Section._SharedBorderRuns && !GetTopRibDebug(kEdgeMatchingChannel)) _Section._SharedBorderRuns = &_Runs;
}

ZIMBlendNuplet::BorderRun* ZIMBlendNuplet::FindSharedBorderRun(int iSupport, ZIMRawCollPV* iNuplets, const int* iStart,
                                                               const int* iEnd, bool iCyclic) {
  SharedBorderRuns* shared = _SharedBorderRuns;
  if (!shared || iSupport < 1 || iSupport > kMaxNbSupports) return nullptr;
  const int start = iStart ? *iStart : 0;
  const int end = iEnd ? *iEnd : 0;
  if (!shared->isKeyed) {
    shared->isKeyed = true;
    shared->nuplets = iNuplets;
    shared->start = start;
    shared->end = end;
    shared->isCyclic = iCyclic;
  } else if (shared->nuplets != iNuplets || shared->start != start || shared->end != end ||
             shared->isCyclic != iCyclic) {
    return nullptr;
  }
  return &shared->runs[iSupport];
}

void ZIMBlendNuplet::FindBorderExits(int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool iCyclic,
                                     BorderRun& oRun) {
  oRun.undecided = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, GetSoftwareConfiguration(),
                            "ZIMBlendNuplet::EdgeMatchingTopo")
                       ? kIsoTopoUnset
                       : kIsoTopoNotMatching;
  if (!ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell())) {
    oRun.stage = BorderRun::Stage::kWalk;
    oRun.answer = oRun.undecided;
    return;
  }
  // The contacts where the section's run leaves the face at each end.
  const int index = iNuplets ? iNuplets->Locate(static_cast<void*>(this)) : 0;
  ZIMSupContact after, before;
  int afterIndex = 0, beforeIndex = 0;
  GetNextBorderContact(kAtEnd, iSupport, iNuplets, iStart, iEnd, iCyclic, index, afterIndex, after);
  GetNextBorderContact(kAtStart, iSupport, iNuplets, iStart, iEnd, iCyclic, index, beforeIndex, before);
  oRun.afterLink = after.GetLinkCell();
  oRun.beforeLink = before.GetLinkCell();
  oRun.from = oRun.afterLink;
  oRun.to = oRun.beforeLink;
  oRun.stage = BorderRun::Stage::kExits;
  if (!oRun.from || !oRun.to) return;
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr)) return;
  if (ZIMCast<ZIMVertex>(oRun.from)) oRun.from = GetNewLinkCellFromVertex(after);
  if (ZIMCast<ZIMVertex>(oRun.to)) oRun.to = GetNewLinkCellFromVertex(before);
}

bool ZIMBlendNuplet::FindBorderWalk(int iSupport, BorderRun& ioRun) {
  if (!ioRun.afterLink || !ioRun.beforeLink) {
    if (GetTopRibDebug(kEdgeMatchingChannel)) {
      ShowTrack();
      DebugStop(kEdgeMatchingChannel, "Next Edge", ioRun.afterLink ? ioRun.afterLink : ioRun.beforeLink);
    }
    ioRun.answer = ioRun.undecided;
    ioRun.stage = BorderRun::Stage::kWalk;
    return true;
  }
  const bool looksOnSurface = GetBlendMacroTool()->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr);
  if (looksOnSurface) ZIM_RETURN_IF_NULL(ioRun.from && ioRun.to, false);
  ZIMEdge* walker = ZIMCast<ZIMEdge>(ioRun.from);
  const ZIMEdge* stop = ZIMCast<ZIMEdge>(ioRun.to);
  if (!walker || !stop) {
    ioRun.answer = ioRun.undecided;
    ioRun.stage = BorderRun::Stage::kWalk;
    return true;
  }
  if (GetSupp(iSupport)->GetOrientation() == 0) ThrowInternalError(kCodeBadArgument);

  // The border is walked away from the side that the skin keeps, turned over on a section twisted by another support.
  int twist = kNotTwisted;
  const bool isFlipped = IsTwisted(&twist) && twist != iSupport && (!looksOnSurface || twist > 0);
  short side = GetEdgeSideToKeep(iSupport);
  if (isFlipped) side = static_cast<short>(-side);

  ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  ioRun.loop.RemoveAll();
  ioRun.loopNumbers.RemoveAll();
  GetPseudoLoop(face, ioRun.loop, &ioRun.loopNumbers, &ioRun.nbLoops);
  const int walkerPosition = ioRun.loop.Locate(walker);
  const int stopPosition = ioRun.loop.Locate(const_cast<ZIMEdge*>(stop));
  ioRun.stage = BorderRun::Stage::kWalk;
  if (!walkerPosition || !stopPosition || ioRun.loopNumbers[walkerPosition] != ioRun.loopNumbers[stopPosition]) {
    ioRun.answer = ioRun.undecided;
    return true;
  }
  const bool isNewer = ioRun.undecided == kIsoTopoUnset;
  ioRun.walker = walker;
  ioRun.stop = stop;
  ioRun.walkerLoop = ioRun.loopNumbers[walkerPosition];
  ioRun.way = static_cast<short>(-side);
  // Once round the loop when the run leaves and comes back through one edge, at the newer level.
  ioRun.goesRound = isNewer && walker == stop && ioRun.loop.Size() > 1;
  ioRun.offLoop = isNewer && !(looksOnSurface && _IsAdjacentModeOfInit) ? kIsoTopoUnset : kIsoTopoNotMatching;
  return true;
}

int ZIMBlendNuplet::EdgeMatchingTopo(ZIMEdge* iEdge, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd,
                                     bool* ioCyclic, bool /*iUnused*/) {
  const bool isNewer = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, GetSoftwareConfiguration(),
                                "ZIMBlendNuplet::EdgeMatchingTopo");
  ZIM_RETURN_IF_NULL(GetBlendMacroTool(), isNewer ? kIsoTopoUnset : kIsoTopoNotMatching);

  // What the walk finds before it looks for the edge is the same for every edge: a test of several edges shares it.
  const bool isCyclic = ioCyclic && *ioCyclic;
  BorderRun* shared = FindSharedBorderRun(iSupport, iNuplets, iStart, iEnd, isCyclic);
  BorderRun own;
  BorderRun& run = shared ? *shared : own;
  if (run.stage == BorderRun::Stage::kNone) FindBorderExits(iSupport, iNuplets, iStart, iEnd, isCyclic, run);
  if (iEdge && (iEdge == run.afterLink || iEdge == run.beforeLink)) return kIsoTopoMatching;
  if (run.stage == BorderRun::Stage::kExits && !FindBorderWalk(iSupport, run)) return kIsoTopoNotMatching;
  if (run.answer) return *run.answer;

  const int edgePosition = iEdge ? run.loop.Locate(iEdge) : 0;
  if (!edgePosition) {
    if (GetTopRibDebug(kEdgeMatchingChannel)) DebugStop(kEdgeMatchingChannel, "Next Edge", run.walker, run.stop);
    return run.offLoop;
  }
  if (run.loopNumbers[edgePosition] != run.walkerLoop) return run.undecided;
  return WalkMeetsEdge(run.walker, run.stop, iEdge, run.goesRound, run.loop, run.loopNumbers, run.nbLoops, run.way)
             ? kIsoTopoMatching
             : kIsoTopoNotMatching;
}
