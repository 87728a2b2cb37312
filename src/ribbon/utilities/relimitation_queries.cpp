#include "ribbon/utilities/relimitation_queries.h"

#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/compare_curvatures.h"
#include "geoops/distance/pcurve_loop.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "geoops/intersection/ZIMTangentSurSurSingular.h"
#include "math/ZIMMathDirection.h"
#include "math/constants.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

namespace {

/// Below this angle, half a degree, normals and edges count as tangent.
constexpr double kTangentAngle = ZIMHalfDegree;
constexpr int kIntersectionChannel = 7;

}  // namespace

// ---- Edges against faces, and sections on loops --------------------------------------------------------------------

bool IntersectEdgeWithListFaces(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMVertex* iFirst,
                                ZIMVertex* iSecond, const ZIMListPtrZIMFace& iFaces, bool iWithCurves) {
  ZIM_RETURN_IF_NULL(iEdge && iFirst && iSecond, false);
  ZIMCrvParam first;
  ZIMCrvParam second;
  ZIMEdgeCurve* curve = TopologicalBasic::GetGeometryOn(iFirst, iEdge, first);
  TopologicalBasic::GetGeometryOn(iSecond, iEdge, second);
  ZIM_RETURN_IF_NULL(curve, false);
  const ZIMCrvLimits stretch(first, second);
  const bool countsCurves =
      iWithCurves && HasLevel(ZIMQRXVersionLevel_Relim_BadAndBestCandidate, iConfig, "IntersectEdgeWithListFaces");

  for (ZIMFace* face : iFaces) {
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) continue;
    std::unique_ptr<ZIMIntersectionCrvSur> intersection =
        ZIMCreateIntersection(curve->GetFactory(), iConfig, curve, surface);
    if (!intersection) continue;
    intersection->SetLimits(stretch);
    if (const ZIMSurLimits* limits = face->GetLimits()) intersection->SetLimits(*limits);
    intersection->Run();
    if (intersection->GetNumberOfPoints() > 0 || (countsCurves && intersection->GetNumberOfCurves() > 0)) return true;
  }
  return false;
}

bool NupletSuppOnSameLoopWithAtLeastOneMultiComplLoop(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                      ZIMListPtrZIMTopRibSupport& oFirstSupports,
                                                      ZIMListPtrZIMTopRibSupport& oSecondSupports,
                                                      ZIMList<ZIMLoopExtension*>& oFirstLoops,
                                                      ZIMList<ZIMLoopExtension*>& oSecondLoops) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond && iFirst->GetDimension() == iSecond->GetDimension(), false);
  const int nbSupports = iFirst->GetDimension();
  for (int support = 1; support <= nbSupports; ++support) {
    oFirstSupports.Append(iFirst->GetSupp(support));
    oSecondSupports.Append(iSecond->GetSupp(support));
    oFirstLoops.Append(iFirst->GetSupp(support)->GetLoopExtension());
    oSecondLoops.Append(iSecond->GetSupp(support)->GetLoopExtension());
  }

  bool hasMultiLoop = false;
  for (ZIMLoopExtension* loop : oFirstLoops) hasMultiLoop = hasMultiLoop || (loop && loop->GetNbComplFaces() >= 2);
  if (!hasMultiLoop) return false;

  for (int support = 1; support <= nbSupports; ++support) {
    ZIMLoopExtension* first = oFirstLoops[support];
    ZIMLoopExtension* second = oSecondLoops[support];
    if (first && second) {
      if (first != second) return false;
    } else if (oFirstSupports[support]->GetSuppCell() != oSecondSupports[support]->GetSuppCell()) {
      return false;
    }
  }
  return true;
}

int GetNextIndexInList(const ZIMRawCollPV* iList, int iLow, int iHigh, bool iCyclic, int iDir, int iIndex) {
  if (!iList || iHigh < 1 || iLow < 1 || iIndex < iLow || iIndex > iHigh) return iIndex;
  if (iDir == kForward) return iIndex + 1 <= iHigh ? iIndex + 1 : (iCyclic ? iLow : 0);
  return iIndex - 1 >= iLow ? iIndex - 1 : (iCyclic ? iHigh : 0);
}

// ---- A point against the part of a face that a section cuts off ----------------------------------------------------

namespace {

/// One stretch of the boundary: a p-curve from one parameter to another.
struct BoundaryArc {
  ZIMPCurve* curve;
  ZIMCrvParam start;
  ZIMCrvParam end;
};

/// The edges of the face's border from iFrom, exclusive, round to iTo or back to iFrom.
ZIMListPtrZIMEdge GetBorderPath(ZIMFace* iFace, ZIMEdge* iFrom, ZIMEdge* iTo, short iOrientation) {
  ZIMListPtrZIMEdge pseudoLoop;
  ZIMRawCollint loopNumbers;
  int nbLoops = 0;
  GetPseudoLoop(iFace, pseudoLoop, &loopNumbers, &nbLoops);
  ZIMListPtrZIMEdge path;
  for (ZIMEdge* edge = GetNextInPseudoLoop(iFrom, pseudoLoop, loopNumbers, nbLoops, iOrientation);
       edge && edge != iTo && edge != iFrom && path.Size() <= pseudoLoop.Size();
       edge = GetNextInPseudoLoop(edge, pseudoLoop, loopNumbers, nbLoops, iOrientation))
    path.Append(edge);
  return path;
}

/// The parameter, on the edge's p-curve on the face, of the end of the edge at the vertex.
std::optional<ZIMCrvParam> GetParamAt(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMVertex* iVertex,
                                      ZIMFace* iFace) {
  ZIMCrvParam param;
  if (!iVertex || !TopologicalBasic::GetGeometryOn(iConfig, iVertex, iEdge, iFace, param)) return std::nullopt;
  return param;
}

/// The boundary, in (u, v), of the part of a face that a section splits off: the arcs of its track, of the link at
/// its end, of the border path and of the link at its start, in that order.
struct SplitFaceBoundary {
  ZIMSoftwareConfiguration* config;
  ZIMFace* face;
  std::vector<BoundaryArc> arcs;

  /// False, after a report, when the track has no p-curve or no parameters on the face.
  bool AddTrack(ZIMEdge* iTrack, ZIMVertex* iStart, ZIMVertex* iEnd) {
    ZIMPCurve* curve = iTrack->GetPCurve(face);
    const std::optional<ZIMCrvParam> start = GetParamAt(config, iTrack, iStart, face);
    const std::optional<ZIMCrvParam> end = GetParamAt(config, iTrack, iEnd, face);
    ZIM_RETURN_IF_NULL(curve && start && end, false);
    arcs.push_back({curve, *start, *end});
    return true;
  }
  /// The link between the track's vertex and the vertex it shares with its neighbour on the border, run from the
  /// track or towards it. False when it has no p-curve or no parameters; a link that shares no end raises.
  bool AddLink(ZIMEdge* iLink, ZIMVertex* iOnTrack, ZIMEdge* iNeighbour, bool iFromTrack) {
    ZIMVertex* shared = GetSharedVertex(iLink, iNeighbour);
    if (!shared || (shared != iLink->GetStartVertex() && shared != iLink->GetEndVertex()))
      ThrowInternalError(kCodeImpossibleState);
    ZIMPCurve* curve = iLink->GetPCurve(face);
    const std::optional<ZIMCrvParam> atTrack = GetParamAt(config, iLink, iOnTrack, face);
    const std::optional<ZIMCrvParam> atShared = GetParamAt(config, iLink, shared, face);
    if (!curve || !atTrack || !atShared) return false;
    arcs.push_back(iFromTrack ? BoundaryArc{curve, *atTrack, *atShared} : BoundaryArc{curve, *atShared, *atTrack});
    return true;
  }
  /// The edges of the path, each run the way the loop runs the link at the track's start. False, after a report, for
  /// an edge without a p-curve.
  bool AddPath(const ZIMListPtrZIMEdge& iPath, const ZIMLoop& iLoop, short iBeforeOrientation) {
    for (ZIMEdge* edge : iPath) {
      short pcurveOrientation = 1;
      ZIMCrvParam low;
      ZIMCrvParam high;
      ZIMPCurve* curve = edge->GetPCurve(face, kSideUnknown, &pcurveOrientation, &low, &high);
      ZIM_RETURN_IF_NULL(curve, false);
      if (pcurveOrientation == -1) std::swap(low, high);
      if (iLoop.GetCellOrientation(edge) != iBeforeOrientation) std::swap(low, high);
      arcs.push_back({curve, low, high});
    }
    return true;
  }
  /// Where the point lies against the boundary, as the position in a loop of p-curves tells it.
  int PositionOf(const ZIMSurParam& iPoint, ZIMGeoFactory* iFactory, double iTolerance) const {
    std::vector<ZIMPCurve*> curves;
    std::vector<ZIMCrvParam> starts;
    std::vector<ZIMCrvParam> ends;
    for (const BoundaryArc& arc : arcs) {
      curves.push_back(arc.curve);
      starts.push_back(arc.start);
      ends.push_back(arc.end);
    }
    ZIMPositionPtLoop position(iFactory, config, iPoint, curves, starts, ends, iTolerance);
    position.Run();
    return position.GetPosition();
  }
};

}  // namespace

int IsPointInsideSplitNupFace(const ZIMSurParam& iPoint, ZIMRlmNuplet* iSection, ZIMFace* iFace, short iOrientation,
                              double iTolerance) {
  ZIM_RETURN_IF_NULL(iSection && iFace, 0);
  ZIMTopRibTool* tool = iSection->GetTool();
  ZIMTopRibMacroTool* macroTool = tool->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  ZIMSoftwareConfiguration* config = iSection->GetSoftwareConfiguration();
  ZIMBody* body = macroTool->GetCreationBody();
  ZIM_RETURN_IF_NULL(config && body, 0);
  ZIMGeoFactory* factory = body->GetFactory();

  const int rlm = iSection->GetRlmIndex();
  auto* after = ZIMCast<ZIMEdge>(iSection->GetSupContact(kAtEnd, rlm).GetLinkCell());
  auto* before = ZIMCast<ZIMEdge>(iSection->GetSupContact(kAtStart, rlm).GetLinkCell());
  if (!after || !before) ThrowInternalError(kCodeImpossibleState);
  ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(before, iFace);
  ZIM_RETURN_IF_NULL(loop, 0);

  const ZIMListPtrZIMEdge path = GetBorderPath(iFace, after, before, iOrientation);
  if (path.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  auto* track = ZIMCast<ZIMEdge>(iSection->GetTrack(1));
  ZIM_RETURN_IF_NULL(track, 0);

  // The track, then the border from the link at its end round to the link at its start.
  ZIMListPtrZIMEdge boundary{track, after};
  boundary.Append(path);
  boundary.Append(before);
  for (int position = 2; position <= boundary.Size(); ++position) ZIM_RETURN_IF_NULL(loop->Owns(boundary[position]), 0);
  const short beforeOrientation = loop->GetCellOrientation(before);

  ZIMVertex* trackStart = iSection->GetEndVertex(kAtStart, 1);
  ZIMVertex* trackEnd = iSection->GetEndVertex(kAtEnd, 1);
  SplitFaceBoundary split{config, iFace, {}};
  if (!split.AddTrack(track, trackStart, trackEnd)) return 0;
  if (boundary.Size() < 3) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(split.AddLink(after, trackEnd, boundary[3], true), 0);
  if (!split.AddPath(path, *loop, beforeOrientation)) return 0;
  ZIM_RETURN_IF_NULL(split.AddLink(before, trackStart, boundary[boundary.Size() - 1], false), 0);
  return split.PositionOf(iPoint, factory, iTolerance);
}

// ---- A surface that two pairs of faces share -----------------------------------------------------------------------

namespace {

/// One support of a surface built on two: its surface, or for an edge support its edge curve.
struct SurfaceSupport {
  ZIMSurface* surface = nullptr;
  ZIMGeometry* element = nullptr;
  short orientation = 0;
};

/// What GetCommonSurface knows of one face: plain, or built on two supports.
struct FaceSupports {
  bool isPlain = true;
  ZIMSurface* surface = nullptr;
  std::vector<SurfaceSupport> supports;
};

/// A fillet surface on two supports, the one kind whose own supports are looked at.
const ZIMDerivedSurface* AsFilletOnTwo(const ZIMSurface* iSurface) {
  const auto* fillet = ZIMCast<ZIMFilletSurface>(iSurface);
  return fillet && fillet->GetNbSupports() == 2 ? fillet : nullptr;
}

FaceSupports ReadSupports(ZIMFace* iFace, ZIMSoftwareConfiguration* iConfig) {
  FaceSupports read;
  read.surface = iFace->GetSurface();
  const auto* derived = ZIMCast<ZIMDerivedSurface>(read.surface);
  const bool isChamfer = derived && read.surface->IsATypeOf(kChamferSurfaceType);
  if (!isChamfer && !AsFilletOnTwo(read.surface)) return read;
  read.isPlain = false;
  if (isChamfer && !HasLevel(ZIMQRXVersionLevel_Rib_RelimCommonSurfaceWithEdgeSupport, iConfig, "GetCommonSurface"))
    return read;
  for (int index = 0; index < 2 && index < derived->GetNbSupports(); ++index) {
    const ZIMSurfaceSupport& support = derived->GetSupport(index);
    read.supports.push_back({support.surface, derived->GetSupportElement(index), support.orientation});
  }
  return read;
}

/// A support of the face that is a fillet one of whose supports passes the test.
template <class Test>
ZIMSurface* FindFilletWith(const FaceSupports& iFace, const Test& iIsWanted) {
  for (const SurfaceSupport& support : iFace.supports) {
    const ZIMDerivedSurface* fillet = AsFilletOnTwo(support.surface);
    if (!fillet) continue;
    for (int index = 0; index < fillet->GetNbSupports(); ++index)
      if (iIsWanted(fillet->GetSupportSurface(index))) return support.surface;
  }
  return nullptr;
}

/// A support of the not-plain face that is a fillet one of whose supports is the surface.
ZIMSurface* FindFilletOn(const FaceSupports& iNotPlain, const ZIMSurface* iSurface) {
  return FindFilletWith(iNotPlain, [&](const ZIMSurface* iSupport) { return iSupport == iSurface; });
}

bool HasSupportSurface(const FaceSupports& iFace, const ZIMSurface* iSurface) {
  for (const SurfaceSupport& support : iFace.supports)
    if (support.surface == iSurface) return true;
  return false;
}

/// A support of the face that is a fillet one of whose supports is also a support of the other face.
ZIMSurface* FindFilletOnSupportOf(const FaceSupports& iFace, const FaceSupports& iOther) {
  return FindFilletWith(iFace, [&](const ZIMSurface* iSupport) { return HasSupportSurface(iOther, iSupport); });
}

/// Whether the edge curve has a component on the surface.
bool LiesOn(const ZIMGeometry* iElement, const ZIMSurface* iSurface) {
  const auto* curve = ZIMCast<ZIMEdgeCurve>(iElement);
  if (!curve) return false;
  ZIMEdgeCurveIterator leaves(curve, true);
  while (ZIMCurve* leaf = leaves.Next())
    if (const auto* onSurface = ZIMCast<ZIMPCurve>(leaf); onSurface && onSurface->GetSurface() == iSurface) return true;
  return false;
}

/// -1, +1 or 0 from the order of the two transversal curvatures at the vertex.
int CompareBending(ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMFace* iPlain, ZIMFace* iCandidate, short iRelative) {
  double plain = 0;
  double candidate = 0;
  if (!ZIMTopTools::EvalTransversalCurvature(iEdge, iVertex, iPlain, plain) ||
      !ZIMTopTools::EvalTransversalCurvature(iEdge, iVertex, iCandidate, candidate))
    return 0;
  ZIMGeoFactory* factory = Required(iCandidate->GetContainer());
  switch (CompareCurvaturesWithDefaultTol(plain, candidate * iRelative, factory)) {
    case ZIMCurvatureOrder::kSecondGreater: return -1;
    case ZIMCurvatureOrder::kFirstGreater: return 1;
    default: return 0;
  }
}

/// A face next to the plain one, across one of its edges, that continues it smoothly on a support of the other face
/// and bends alike at both ends of the edge: the plain face then stands on that surface.
bool AdoptNeighbourSurface(FaceSupports& ioPlain, ZIMFace* iPlainFace, const FaceSupports& iOther, ZIMBody* iBody,
                           ZIMSoftwareConfiguration* iConfig) {
  const bool countsEdgeSupports =
      HasLevel(ZIMQRXVersionLevel_Rib_Relim_CommonSurfaceForChamfer, iConfig, "GetCommonSurface");
  const auto isSupportOfOther = [&](ZIMSurface* iSurface) {
    for (const SurfaceSupport& support : iOther.supports)
      if (support.surface == iSurface || (countsEdgeSupports && !support.surface && LiesOn(support.element, iSurface)))
        return true;
    return false;
  };
  const ZIMTopologicalOperator topOperator(Required(iPlainFace->GetContainer()), ZIMTopData(iConfig), iBody);

  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetAllEdges(iPlainFace, edges);
  for (ZIMEdge* edge : edges) {
    std::vector<std::pair<ZIMFace*, bool>> candidates;
    if (ZIMFace* adjacent = GetAdjFace(edge, iPlainFace, iBody)) candidates.emplace_back(adjacent, true);
    ZIMListPtrZIMCell hosts;
    topOperator.GetAllCellSupports(edge, hosts);
    for (ZIMCell* host : hosts)
      if (auto* face = ZIMCast<ZIMFace>(host); face && face != iPlainFace) candidates.emplace_back(face, false);

    for (const auto& [candidate, isAdjacent] : candidates) {
      ZIMSurface* surface = candidate->GetSurface();
      if (!surface || !isSupportOfOther(surface)) continue;
      short relative = 0;
      if (isAdjacent) {
        double angle = 0;
        ZIMShell* shell1 = ZIMTopTools::GetShell(iPlainFace, iBody);
        ZIMShell* shell2 = ZIMTopTools::GetShell(candidate, iBody);
        if (!EvalSharpnessAngle(iConfig, edge, iPlainFace, candidate, shell1, shell2, angle)) continue;
        if (std::abs(angle) <= kTangentAngle)
          relative = 1;
        else if (std::abs(std::abs(angle) - ZIMPI) <= kTangentAngle)
          relative = -1;
        else
          continue;
      } else {
        ZIMTopSharpness sharpness;
        short orientation = 1;
        if (GetGlobalSharpness(iConfig, edge, iPlainFace, candidate, sharpness, &orientation) != kSmooth) continue;
        relative = orientation;
      }
      const int atStart = CompareBending(edge, edge->GetStartVertex(), iPlainFace, candidate, relative);
      const int atEnd = CompareBending(edge, edge->GetEndVertex(), iPlainFace, candidate, relative);
      if (atStart != atEnd) continue;
      ioPlain.isPlain = false;
      const SurfaceSupport adopted{surface, surface, static_cast<short>(atStart)};
      ioPlain.supports = {adopted, adopted};
      return true;
    }
  }
  return false;
}

/// A surface among the supports of both faces, with orientations that agree or are unset.
ZIMSurface* FindSharedSupport(const FaceSupports& iFirst, const FaceSupports& iSecond, bool iCountsEdgeSupports) {
  for (const SurfaceSupport& first : iFirst.supports) {
    for (const SurfaceSupport& second : iSecond.supports) {
      const bool orientationsAgree =
          first.orientation == second.orientation || first.orientation == 0 || second.orientation == 0;
      if (!orientationsAgree) continue;
      if (first.surface && first.surface == second.surface) return first.surface;
      if (iCountsEdgeSupports && first.surface && !second.surface && LiesOn(second.element, first.surface))
        return first.surface;
      if (iCountsEdgeSupports && second.surface && !first.surface && LiesOn(first.element, second.surface))
        return second.surface;
    }
  }
  return nullptr;
}

}  // namespace

ZIMSurface* GetCommonSurface(ZIMFace* const iFirst[2], ZIMFace* const iSecond[2], ZIMBody* iBody,
                             ZIMSoftwareConfiguration* iConfig, bool iCompareSupports) {
  FaceSupports faces[2];
  for (int k = 0; k < 2; ++k) {
    ZIM_RETURN_IF_NULL(iFirst[k] && iFirst[k]->GetSurface(), nullptr);
    faces[k] = ReadSupports(iFirst[k], iConfig);
  }

  if (faces[0].isPlain != faces[1].isPlain) {
    const int plain = faces[0].isPlain ? 0 : 1;
    const int other = 1 - plain;
    if (ZIMSurface* fillet = FindFilletOn(faces[other], faces[plain].surface)) return fillet;
    ZIMFace* plainFace = iSecond && iSecond[plain] ? iSecond[plain] : iFirst[plain];
    AdoptNeighbourSurface(faces[plain], plainFace, faces[other], iBody, iConfig);
  } else if (!faces[0].isPlain) {
    for (int k = 0; k < 2; ++k) {
      if (ZIMSurface* fillet = FindFilletOnSupportOf(faces[k], faces[1 - k])) return fillet;
    }
  }

  if (iCompareSupports || (!faces[0].isPlain && !faces[1].isPlain)) {
    const bool countsEdgeSupports =
        HasLevel(ZIMQRXVersionLevel_Rib_Relim_CommonSurfaceForChamfer, iConfig, "GetCommonSurface");
    return FindSharedSupport(faces[0], faces[1], countsEdgeSupports);
  }
  return nullptr;
}

// ---- How two surfaces start to meet --------------------------------------------------------------------------------

namespace {

/// The directions in which two tangent surfaces bend alike at the point: at most two, more raises. Nothing, reported,
/// when the tangents cannot be computed.
std::optional<int> AlikeBendingDirections(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          ZIMSurface* iFirst, const ZIMSurParam& iFirstParam, ZIMSurface* iSecond,
                                          const ZIMSurParam& iSecondParam, ZIMMathDirection oDirections[2]) {
  std::unique_ptr<ZIMTangentSurSurSingular> tangents =
      ZIMCreateTangentSurSurSingular(iFactory, iConfig, iFirst, iFirstParam, iSecond, iSecondParam);
  ZIM_RETURN_IF_NULL(tangents, std::nullopt);
  tangents->Run();
  if (tangents->GetNumberOfTangents() > 2) ThrowInternalError(kCodeBadArgument);
  const ZIMSurEvalLocal local = iFirst->Eval(iFirstParam, 1);
  int count = 0;
  for (count = 0; count < tangents->GetNumberOfTangents(); ++count) {
    const ZIMMathVector2D tangent = tangents->GetTangent(count);
    const ZIMMathVector direction = tangent.GetX() * local.GetDerivU() + tangent.GetY() * local.GetDerivV();
    if (direction.Norm() == 0) ThrowBadTopology();
    oDirections[count] = ZIMMathDirection(direction);
  }
  return count;
}

/// Before the intersection could tell its unique tangent: the intersection is run, and a single curve that starts
/// once gives its tangent there. True when it did; the curves made are removed.
bool TangentOfSingleCurve(ZIMIntersectionSurSurWithInits& ioIntersection, ZIMGeoFactory* iFactory,
                          ZIMMathDirection& oTangent) {
  ioIntersection.Run();
  std::vector<ZIMEdgeCurve*> created;
  ioIntersection.BeginningCurve();
  while (ioIntersection.NextCurve()) created.push_back(ioIntersection.GetEdgeCurve());
  bool isFound = false;
  if (created.size() == 1) {
    ioIntersection.BeginningCurve();
    ioIntersection.NextCurve();
    const ZIMSetOfCrvParams starts = ioIntersection.GetStartingParams();
    if (starts.size() == 1) {
      if (!TangentToCurve(created.front(), starts.front(), oTangent)) ThrowBadTopology();
      isFound = true;
    }
  }
  DebugStop(kIntersectionChannel, "Intersection curve", created);
  for (ZIMEdgeCurve* curve : created) iFactory->Remove(curve, ZIMRemoveMode::kWithDependencies);
  return isFound;
}

}  // namespace

int GetInitDataOnIntersection(ZIMSurface* iFirst, const ZIMSurParam& iFirstParam, ZIMSurface* iSecond,
                              const ZIMSurParam& iSecondParam, ZIMMathDirection oDirections[2],
                              ZIMTopSharpness& oSharpness, ZIMSoftwareConfiguration* iConfig) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond && oDirections, 0);
  oSharpness = ZIMTopSharpness{};

  const std::optional<ZIMMathDirection> normal1 = iFirst->EvalNormal(iFirstParam);
  const std::optional<ZIMMathDirection> normal2 = iSecond->EvalNormal(iSecondParam);
  ZIM_RETURN_IF_NULL(normal1 && normal2, 0);
  const ZIMMathVector crossing = Cross(*normal1, *normal2);
  if (crossing.Norm() > std::sin(kTangentAngle)) {
    oDirections[0] = ZIMMathDirection(crossing);
    oSharpness = {kSharp, 1};
    return 1;
  }

  // Tangent surfaces: the directions in which both bend alike.
  oSharpness.kind = kSmooth;
  ZIMGeoFactory* factory = Required(iFirst->GetContainer());
  const std::optional<int> count =
      AlikeBendingDirections(factory, iConfig, iFirst, iFirstParam, iSecond, iSecondParam, oDirections);
  if (!count) return 0;
  if (*count != 2) return *count;
  if (Cross(oDirections[0], oDirections[1]).Norm() <= std::sin(kTangentAngle)) return 1;

  // Two ways: the intersection itself tells which one it takes.
  std::unique_ptr<ZIMIntersectionSurSurWithInits> intersection =
      ZIMCreateIntersection(factory, iConfig, iFirst, iSecond);
  ZIM_RETURN_IF_NULL(intersection, 0);
  intersection->SetStartingPoints({iFirstParam}, {iSecondParam}, {}, true);
  if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, iConfig, "GetInitDataOnIntersection"))
    intersection->SetFilletSpec(true);
  int result = 2;
  if (HasLevel(ZIMQRXVersionLevel_RelimPerfo_InitTangentComputation, iConfig, "GetInitDataOnIntersection")) {
    ZIMMathDirection unique;
    if (intersection->ComputeMyUniqueTangentVector(unique)) {
      oDirections[0] = unique;
      result = 1;
    }
  } else {
    ZIMMathDirection tangent;
    if (TangentOfSingleCurve(*intersection, factory, tangent)) {
      oDirections[0] = tangent;
      result = 1;
    }
  }
  if (result == 2) DebugStop(kIntersectionChannel, "Pb Tgn", iFirst, iSecond);
  return result;
}
