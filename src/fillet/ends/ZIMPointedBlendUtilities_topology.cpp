// Where a fillet is pointed: chords below the resolution, vertices round which the faces meet smoothly at every
// crossing, and the pointed vertices of a section.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/variants/FilMacroTool.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathVector.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"
#include "topology/cell_users.h"
#include "topology/sharpness.h"

namespace {

/// |tangent . normal| below this (half a degree) makes an edge tangent to a face.
constexpr double kTangencyCosine = ZIMHalfDegree;

/// The orientation given to a pointed vertex of the edge support: minus the support's for its first vertex, plus it
/// for its second.
int OrientationAt(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMTopRibSupport* iEdgeSupport) {
  return iEdge->GetStartVertex() == iVertex ? -iEdgeSupport->GetOrientation() : iEdgeSupport->GetOrientation();
}

/// At an end of an open chain, the vertices of the edge support round which the fillet is pointed.
void FindTopoPointedOnChain(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdgeRibbon* iChain, ZIMEdge* iEdge,
                            ZIMFace* iFace, const ZIMTopRibSupport* iEdgeSupport, ZIMListPtrZIMVertex& oVertices,
                            ZIMRawCollint& oOrientations) {
  if (!iChain || iChain->IsClosed()) return;
  ZIMListPtrZIMEdge* chainEdges = iChain->GetMacroEdge(false);
  if (!chainEdges) return;
  for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    if (!vertex || (vertex != iChain->GetStartVertex() && vertex != iChain->GetEndVertex())) continue;
    for (ZIMEdge* chainEdge : *chainEdges) {
      if (!TopologicalBasic::IsOnBorder(vertex, chainEdge)) continue;
      if (!ZIMPointedBlendUtilities::IsTopoPointedOnEdge(iBody, iConfig, vertex, chainEdge, iEdge, iFace)) continue;
      oVertices.Append(vertex);
      oOrientations.Append(OrientationAt(iEdge, vertex, iEdgeSupport));
    }
  }
}

/// The first vertex of the edge support at which it runs tangent to the face (its tangent square to the face's normal
/// there, within half a degree), as met from an edge of the face round the vertex: the fillet closes there.
void FindGeoPointedOnFace(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMFace* iFace,
                          const ZIMTopRibSupport* iEdgeSupport, ZIMListPtrZIMVertex& oVertices,
                          ZIMRawCollint& oOrientations) {
  for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    if (!vertex) continue;
    std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(vertex, iBody, ZIMTopData(iConfig));
    if (!around) continue;
    around->StartAt(iEdge);
    while (ZIMEdge* other = around->NextEdge()) {
      if (!TopologicalBasic::IsOnBorder(other, iFace)) continue;
      ZIMCrvParam onEdge;
      if (!TopologicalBasic::GetGeometryOn(vertex, iEdge, onEdge)) {
        ZIMQRXnull();
        return;
      }
      ZIMMathVector tangent;
      if (!iEdge->EvalTangent(onEdge, tangent)) continue;
      ZIMCrvParam onOther;
      ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, vertex, other, iFace, onOther);
      if (!pcurve) {
        ZIMQRXnull();
        return;
      }
      const std::optional<ZIMMathDirection> normal = iFace->GetSurface()->EvalNormal(pcurve->EvalSurParam(onOther));
      const double length = tangent.Norm();
      if (!normal || length == 0) continue;
      if (std::abs(Dot(tangent, ZIMMathVector(*normal))) / length < kTangencyCosine) {
        oVertices.Append(vertex);
        oOrientations.Append(OrientationAt(iEdge, vertex, iEdgeSupport));
        return;
      }
    }
  }
}

/// Where a turn round a vertex crosses from a face into the next: the edge crossed, the face reached, and the shell of
/// both.
struct FirstCrossing {
  ZIMEdge* edge = nullptr;
  ZIMFace* face = nullptr;
  ZIMDomain* shell = nullptr;
};

/// The one domain that holds the face in the body, or null.
ZIMDomain* GetOnlyHolder(const ZIMFace* iFace, const ZIMBody* iBody) {
  ZIMListPtrZIMDomain holders;
  ZIMList<short> sides;
  iFace->GetDomainsInBody(iBody, holders, sides);
  return holders.Size() == 1 ? holders[1] : nullptr;
}

/// The end of the corner on the edge, as the vertex's side on it; 0 when the corner does not hold the edge.
short GetCornerEnd(const ZIMFaceCorner& iCorner, const ZIMEdge* iEdge) {
  if (iCorner.arriving->cell == iEdge) return static_cast<short>(-iCorner.arriving->orientation);
  if (iCorner.leaving->cell == iEdge) return iCorner.leaving->orientation;
  return 0;
}

/// The first crossing of the radial turn that starts along the edge into the face, where the cells about the vertex
/// leave the turn no choice: the face's only corner at the vertex holds the edge, the corner's other edge has its other
/// end elsewhere and bounds the face and one other face once each, the other face has one corner on that end, and both
/// faces lie in one shell of the body alone. Else none.
std::optional<FirstCrossing> FindPlainFirstCrossing(const ZIMBody* iBody, const ZIMVertex* iVertex,
                                                    const ZIMEdge* iStart, const ZIMFace* iFace) {
  const auto hasEndsApart = [](const ZIMEdge* iEdge) { return iEdge->GetStartVertex() != iEdge->GetEndVertex(); };
  if (!iStart || !hasEndsApart(iStart) || !iStart->IsInBody(iBody) || iFace->IsRemoved() || !iFace->IsInBody(iBody))
    return std::nullopt;
  const ZIMFaceCorners corners = GetCorners(iVertex, iFace);
  if (corners.size() != 1 || GetCornerEnd(corners.front(), iStart) == 0) return std::nullopt;
  const ZIMFaceCorner& corner = corners.front();
  auto* crossed = static_cast<ZIMEdge*>(corner.arriving->cell == iStart ? corner.leaving->cell : corner.arriving->cell);
  if (crossed == iStart || !hasEndsApart(crossed) || !crossed->IsInBody(iBody)) return std::nullopt;
  const short end = GetCornerEnd(corner, crossed);

  int nbUses = 0;
  int nbUsesByFace = 0;
  ZIMFace* across = nullptr;
  VisitUsers(crossed, iBody, [&](const ZIMCellIterator::Entry& iUser) {
    ++nbUses;
    if (iUser.cell == iFace)
      ++nbUsesByFace;
    else
      across = ZIMCast<ZIMFace>(iUser.cell);
  });
  if (nbUses != 2 || nbUsesByFace != 1 || !across || across->IsRemoved()) return std::nullopt;
  ZIMDomain* shell = GetOnlyHolder(iFace, iBody);
  if (!shell || GetOnlyHolder(across, iBody) != shell) return std::nullopt;
  const ZIMFaceCorners acrossCorners = GetCorners(iVertex, across);
  const auto holdsEnd = [&](const ZIMFaceCorner& iCorner) { return GetCornerEnd(iCorner, crossed) == end; };
  if (std::ranges::count_if(acrossCorners, holdsEnd) != 1) return std::nullopt;
  return FirstCrossing{crossed, across, shell};
}

/// Whether the first crossing from the start edge, where the cells about the vertex tell it alone, already fails: an
/// edge off the border of either face when the borders are checked, or faces that do not turn smoothly across it.
bool FailsAtPlainFirstCrossing(ZIMBody* iBody, ZIMVertex* iVertex, ZIMCell* iStart, ZIMFace* iFace,
                               ZIMEdge* iIgnoredEdge, bool iBordersChecked) {
  const std::optional<FirstCrossing> first = FindPlainFirstCrossing(iBody, iVertex, ZIMCast<ZIMEdge>(iStart), iFace);
  if (!first || first->edge == iIgnoredEdge) return false;
  if (iBordersChecked &&
      !(TopologicalBasic::IsOnBorder(first->edge, iFace) && TopologicalBasic::IsOnBorder(first->edge, first->face)))
    return true;
  return !IsSmoothAlongEdge(first->edge, iFace, first->face, ZIMCast<ZIMShell>(first->shell));
}

/// The walk round a vertex, cell after cell: the two faces of each edge crossed must meet smoothly along it, and two
/// edges in a row leave a hole in the fan, which fails the walk.
struct RadialWalk {
  ZIMEdge* ignoredEdge;
  bool sameDomain;
  bool bordersChecked;

  /// Whether the last cell was an edge, and whether a crossing or a hole in the fan failed the walk.
  bool afterEdge = true;
  bool failed = false;
  /// The last face passed with its domain, the edge crossed since, and the number of faces passed.
  ZIMFace* lastFace = nullptr;
  ZIMDomain* lastDomain = nullptr;
  ZIMEdge* lastEdge = nullptr;
  int nbFaces = 0;

  /// Walks the cells until they end, or, with sameDomain, until the domain changes after a face; false when a crossed
  /// edge is off the border of its faces while the borders are checked.
  bool Run(ZIMVertexIterator& ioAround) {
    ZIMDomain* domain = nullptr;
    while (ZIMCell* cell = ioAround.Next(nullptr, &domain)) {
      if (sameDomain && lastFace && domain != lastDomain) break;
      if (auto* edge = ZIMCast<ZIMEdge>(cell)) {
        PassEdge(edge);
        continue;
      }
      ZIMFace* face = ZIMCast<ZIMFace>(cell);
      if (face && !PassFace(face, domain)) return false;
    }
    return true;
  }

  void PassEdge(ZIMEdge* iEdge) {
    if (afterEdge) {
      // Two edges in a row: a hole in the fan, and no crossing to judge.
      lastEdge = nullptr;
      lastFace = nullptr;
      failed = true;
    } else {
      lastEdge = iEdge;
    }
    afterEdge = true;
  }

  /// Judges the crossing from the last face over the last edge into this face.
  bool PassFace(ZIMFace* iFace, ZIMDomain* iDomain) {
    afterEdge = false;
    if (lastEdge && lastFace && !failed && lastEdge != ignoredEdge) {
      if (bordersChecked &&
          !(TopologicalBasic::IsOnBorder(lastEdge, lastFace) && TopologicalBasic::IsOnBorder(lastEdge, iFace)))
        return false;
      failed =
          !IsSmoothAlongEdge(lastEdge, lastFace, iFace, iDomain == lastDomain ? ZIMCast<ZIMShell>(iDomain) : nullptr);
    }
    lastFace = iFace;
    lastDomain = iDomain;
    ++nbFaces;
    return true;
  }
};

}  // namespace

bool ZIMPointedBlendUtilities::IsChordBelowResolution(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                      double iCosAngle, double iRadius, bool iWide) {
  ZIM_RETURN_IF_NULL(iBody && iConfig, false);
  const double resolution = iBody->GetFactory()->GetResolution();
  const double factor = iWide ? 100 : 1;
  // The chord 2 r sin(a / 2) squared is 2 r^2 (1 - cos a).
  return factor * resolution * resolution >= 2 * iRadius * iRadius * (1 - iCosAngle);
}

bool ZIMPointedBlendUtilities::TopoPointedCheck(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                                                ZIMCell* iStart, const std::array<ZIMFace*, 2>& iFaces,
                                                ZIMEdge* iIgnoredEdge) {
  if (!iBody || !iConfig || !iVertex || !iStart || !iFaces[0] || !iFaces[1]) return false;
  if (!HasLevel(ZIMQRXVersionLevel_StablePointingDeformationCrvSur_MaxLength, iConfig,
                "ZIMPointedBlendUtilities::TopoPointedCheck according to StablePointingDeformationCrvSur_MaxLength"))
    return false;
  const bool sameDomain = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP6, iConfig,
                                   "ZIMPointedBlendUtilities::TopoPointedCheck according to Fillet_R18SP6");
  const bool bordersChecked =
      HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, iConfig,
               "ZIMPointedBlendUtilities::TopoPointedCheck according to Fillet_SmoothRibWithHybShell");

  // The walk fails at its first crossing unless the faces turn smoothly there: where the cells about the vertex tell
  // that crossing alone, it is judged without turning round the vertex, and the walk is made only if it may succeed.
  if (FailsAtPlainFirstCrossing(iBody, iVertex, iStart, iFaces[0], iIgnoredEdge, bordersChecked)) return false;

  std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(iVertex, iBody, ZIMTopData(iConfig));
  if (!around) return false;
  around->StartAt(ZIMCast<ZIMEdge>(iStart), iFaces[0]);
  around->Next();
  RadialWalk walk{iIgnoredEdge, sameDomain, bordersChecked};
  if (!walk.Run(*around)) return false;
  return (walk.lastFace == iFaces[0] || walk.lastFace == iFaces[1]) && walk.nbFaces > 1 && !walk.failed;
}

bool ZIMPointedBlendUtilities::IsTopoPointedOnEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                   ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMEdge* iIgnoredEdge,
                                                   ZIMFace* iFace) {
  if (!iVertex || !iFace || !TopologicalBasic::IsOnBorder(iVertex, iFace)) return false;
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  if (faces.Size() != 2) return false;
  return TopoPointedCheck(iBody, iConfig, iVertex, iEdge, {faces[1], faces[2]}, iIgnoredEdge);
}

void ZIMPointedBlendUtilities::GetTopoPointedVertices(ZIMBlendNuplet* iNuplet, int /*iUnused*/,
                                                      ZIMListPtrZIMVertex& oVertices, ZIMRawCollint& oOrientations,
                                                      bool& oFaceFace, bool& oSeveralCommonCells) {
  oFaceFace = false;
  oSeveralCommonCells = false;
  oVertices.RemoveAll();
  ZIM_RETURN_IF_NULL(iNuplet);
  ZIMBlendTool* tool = iNuplet->GetBlendTool();
  if (!tool) ThrowRibbonInternalError();
  ZIMBlendMacroTool* macroTool = tool->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  ZIM_RETURN_IF_NULL(config);
  ZIMBody* body = macroTool->GetCreationBody();

  FilMacroTool* filletTool = macroTool->GetAsFilMacroTool();
  if (filletTool && filletTool->GetRadiusType() == ZIMFilletRadiusType::kChord &&
      macroTool->GetBlendType() == kConstantBlend)
    return;

  const int firstPosition = tool->GetPosRolling(1);
  const int secondPosition = tool->GetPosRolling(2);
  ZIMTopRibSupport* first = iNuplet->GetSupp(firstPosition);
  ZIMTopRibSupport* second = iNuplet->GetSupp(secondPosition);
  if (!first || !second) ThrowRibbonInternalError();
  ZIMCell* firstCell = first->GetSuppCell();
  ZIMCell* secondCell = second->GetSuppCell();
  ZIM_RETURN_IF_NULL(firstCell && secondCell);

  ZIMFace* firstFace = ZIMCast<ZIMFace>(firstCell);
  ZIMFace* secondFace = ZIMCast<ZIMFace>(secondCell);
  if (firstFace && secondFace && firstFace != secondFace) {
    oFaceFace = true;
    ZIMListPtrZIMCell* common = tool->GetCommonCells(firstFace, secondFace);
    ZIMListPtrZIMCell cells;
    if (common) cells = *common;
    ZIMDomain* domain = tool->GetSupportDomain(firstPosition);
    auto* shell = domain == tool->GetSupportDomain(secondPosition) ? ZIMCast<ZIMShell>(domain) : nullptr;
    iNuplet->AreTangents({first, second}, body, shell, cells, oVertices, oOrientations);
    oSeveralCommonCells = cells.Size() > 1;
    return;
  }

  // An edge support and a face support, in either order.
  ZIMTopRibSupport* edgeSupport = ZIMCast<ZIMEdge>(firstCell) ? first : second;
  auto* edge = ZIMCast<ZIMEdge>(edgeSupport->GetSuppCell());
  ZIMFace* face = ZIMCast<ZIMFace>(edgeSupport == first ? secondCell : firstCell);
  if (!edge || !face) return;
  FindTopoPointedOnChain(body, config, tool->GetSA(), edge, face, edgeSupport, oVertices, oOrientations);
  if (oVertices.IsEmpty()) FindGeoPointedOnFace(body, config, edge, face, edgeSupport, oVertices, oOrientations);
}

bool ZIMPointedBlendUtilities::CreatePointedVertexOnEdges(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                          double iRadius, ZIMEdge* iEdge1, ZIMEdge* iEdge2,
                                                          ZIMSurface* iSurface1, ZIMSurface* iSurface2,
                                                          short iOrientation1, short iOrientation2, ZIMPCurve* iPCurve1,
                                                          ZIMPCurve* iPCurve2, ZIMCrvParam& ioParam1,
                                                          ZIMCrvParam& ioParam2, ZIMListPtrZIMVertex& ioVertices,
                                                          ZIMRawCollint& ioOrientations) {
  ZIM_RETURN_IF_NULL(iBody && iPCurve1 && iPCurve2 && iSurface1 && iSurface2 && iEdge1 && iEdge2, false);
  const auto normalOf = [](ZIMSurface* iSurface, ZIMPCurve* iPCurve, const ZIMCrvParam& iParam) {
    const std::optional<ZIMMathDirection> normal = iSurface->EvalNormal(iPCurve->EvalSurParam(iParam));
    return normal ? ZIMMathVector(*normal) : ZIMMathVector(1, 0, 0);
  };
  const double cosine = iOrientation1 * iOrientation2 *
                        Dot(normalOf(iSurface1, iPCurve1, ioParam1), normalOf(iSurface2, iPCurve2, ioParam2));
  if (!IsChordBelowResolution(iBody, iConfig, cosine, iRadius, true)) return false;

  ZIMEdgeCurve* curve1 = iEdge1->GetCurve();
  ZIMEdgeCurve* curve2 = iEdge2->GetCurve();
  if (!curve1 || !curve2) return false;
  ioParam1 = curve1->GetEquivalentParam(ioParam1, iPCurve1, curve1);
  ioParam2 = curve2->GetEquivalentParam(ioParam2, iPCurve2, curve2);

  ZIMVertex* first = TopologicalBasic::CreateVertexOnEdge(iBody, iEdge1, ioParam1);
  ZIMVertex* second = TopologicalBasic::CreateVertexOnEdge(iBody, iEdge2, ioParam2);
  ZIM_RETURN_IF_NULL(first && second, false);
  ZIMTopologicalOperator topology(iBody->GetFactory(), ZIMTopData(iConfig), iBody);
  topology.MergeVertices(first, second);
  ioVertices.Append(first);
  ioOrientations.Append(0);
  return true;
}

bool ZIMPointedBlendUtilities::IsGeoPointedBlendActivated() {
  static const bool isActivated =
      ZIMMathDebug::IsActive() && ZIMMathDebug::_integerGetEnv("ZIMTopRibGeoPointedBlend") != 0;
  return isActivated;
}
