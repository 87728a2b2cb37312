// The cut edges of the initial faces: where a cutting edge reaches the border of a face of the initial shell, the edges
// of that border on each side of the partings, their positions round a face, and the candidates across the cuts.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/compare_curvatures.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree, as the sine that an edge's direction may make with the parting's tangent plane.
const double kCutEdgeAngularTolerance = std::abs(std::sin(ZIMHalfDegree));
/// The points of the distance test: from one ninth of the edge to its other end.
constexpr int kFirstSample = 2;
constexpr int kLastSample = 10;
constexpr double kSampleDivisions = 9;

/// One type for an edge typed twice: equal types stay; else side 2 wins, then side 2 beside the parting, then side 1
/// beside it. Any other pair is a contradiction.
int CombineCutEdgeTypes(int iFirst, int iSecond) {
  if (iFirst == iSecond) return iFirst;
  for (const int winner : {kPartingOut, kPartingCross | kPartingOut, kPartingCross | kPartingIn})
    if (iFirst == winner || iSecond == winner) return winner;
  ThrowInternalError(kCodeImpossibleState);
}

/// Whether the vertex is the edge's start (+1) or end (-1) as the edge leaves it; throws for neither.
double LeavingSign(const ZIMEdge* iEdge, const ZIMVertex* iVertex) {
  if (iEdge->GetStartVertex() == iVertex) return 1;
  if (iEdge->GetEndVertex() == iVertex) return -1;
  ThrowInternalError(kCodeImpossibleState);
}

/// The unit tangent of the edge at the vertex, leaving it into the edge.
ZIMMathVector LeavingDirection(const ZIMEdge* iEdge, const ZIMVertex* iVertex) {
  ZIMMathVector tangent;
  if (!EvalOnEdge(iEdge, iVertex, kCellDirection, nullptr, &tangent)) ThrowInternalError(kCodeImpossibleState);
  return tangent * LeavingSign(iEdge, iVertex);
}

/// The two faces of the shell that the edge bounds, or fewer.
ZIMListPtrZIMFace FacesOnShell(const ZIMEdge* iEdge, const ZIMShell* iShell, const ZIMBody* iBody) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  ZIMListPtrZIMFace result;
  for (ZIMFace* face : faces)
    if (face) result.Append(face);
  return result;
}

/// Of two edges at a vertex of which one runs along the parting's border, the one along the border lies beside the
/// side that the other does not leave to; with the memory of cut-edge types, two edges of which the other's side is
/// unknown take side 1 beside the border and side 2 across it.
void TypeEdgeAlongBorder(const ZIMListPtrZIMEdge& iEdges, ZIMRawCollint& ioTypes, bool iHasTypeMemory) {
  if (iEdges.Size() != 2 || ((ioTypes[1] == kPartingCross) == (ioTypes[2] == kPartingCross))) return;
  const int lying = ioTypes[1] == kPartingCross ? 1 : 2;
  const int other = 3 - lying;
  if (ioTypes[other] == kPartingIn)
    ioTypes[lying] = kPartingCross | kPartingOut;
  else if (ioTypes[other] == kPartingOut)
    ioTypes[lying] = kPartingCross | kPartingIn;
  else if (ioTypes[other] == kPartingUnknown && iHasTypeMemory) {
    ioTypes[lying] = kPartingCross | kPartingIn;
    ioTypes[other] = kPartingCross | kPartingOut;
  }
}

/// The edges of a face's pseudo loop, with the number of the loop of each.
struct PseudoLoop {
  const ZIMListPtrZIMEdge& edges;
  const ZIMRawCollint& loopNumbers;
  int nbLoops;
};

/// Whether one of the edges lies on the first loop; an edge that is not on the pseudo loop throws
/// kCodeImpossibleState.
bool HasEdgeOnFirstLoop(const ZIMListPtrZIMEdge& iEdges, const PseudoLoop& iLoop) {
  bool isOnFirst = false;
  for (ZIMEdge* edge : iEdges) {
    const int position = iLoop.edges.Locate(edge);
    if (!position) ThrowInternalError(kCodeImpossibleState);
    if (iLoop.loopNumbers[position] == 1) isOnFirst = true;
  }
  return isOnFirst;
}

/// Gives the cut edges their types among the loop's edges, one along a parting's border kPartingCross; answers for each
/// loop the position of its first cut edge, 0 for a loop without. A cut edge off the loop throws kCodeImpossibleState.
std::vector<int> TypeCutEdges(const PseudoLoop& iLoop, const ZIMListPtrZIMEdge& iCutEdges,
                              const ZIMRawCollint& iCutTypes, ZIMRawCollint& ioTypes) {
  std::vector<int> firstCut(static_cast<std::size_t>(iLoop.nbLoops + 1), 0);
  for (int rank = 1; rank <= iCutEdges.Size(); ++rank) {
    const int position = iLoop.edges.Locate(iCutEdges[rank]);
    if (!position) ThrowInternalError(kCodeImpossibleState);
    ioTypes[position] = (iCutTypes[rank] & kPartingCross) ? kPartingCross : iCutTypes[rank];
    int& first = firstCut.at(static_cast<std::size_t>(iLoop.loopNumbers[position]));
    if (!first) first = position;
  }
  return firstCut;
}

/// Walks round the loop from the edge at iFirst in the direction, each untyped edge taking the type met last before
/// it. Behind an edge along a border it stays untyped, and true is answered; on the second pass that throws
/// kCodeImpossibleState.
bool TypeRoundLoop(const PseudoLoop& iLoop, int iFirst, int iDirection, bool iIsSecondPass, ZIMRawCollint& ioTypes) {
  bool isMarked = false;
  int current = ioTypes[iFirst];
  ZIMEdge* start = iLoop.edges[iFirst];
  ZIMEdge* edge =
      GetNextInPseudoLoop(start, iLoop.edges, iLoop.loopNumbers, iLoop.nbLoops, static_cast<short>(iDirection));
  for (int steps = 0; edge && edge != start && steps < iLoop.edges.Size(); ++steps) {
    const int position = iLoop.edges.Locate(edge);
    if (ioTypes[position] != kPartingUnknown)
      current = ioTypes[position];
    else if (current != kPartingCross)
      ioTypes[position] = current;
    else if (iIsSecondPass)
      ThrowInternalError(kCodeImpossibleState);
    else
      isMarked = true;
    edge = GetNextInPseudoLoop(edge, iLoop.edges, iLoop.loopNumbers, iLoop.nbLoops, static_cast<short>(iDirection));
  }
  return isMarked;
}

/// The side that an edge at the vertex goes to: side 0, the given face's, when the edge runs on that face and side 0 is
/// free; else side 1 while it is free; else side 0 while it is free and the edge is not on side 1; -1 when none is.
int FreeSideFor(const ZIMEdge* iEdge, bool iIsOnGivenFace, const ZIMListPtrZIMEdge& iEdges1,
                const ZIMListPtrZIMEdge& iEdges2) {
  if (iIsOnGivenFace && iEdges1.IsEmpty()) return 0;
  if (iEdges2.IsEmpty()) return 1;
  if (iEdges1.IsEmpty() && !iEdges2.Contains(iEdge)) return 0;
  return -1;
}

}  // namespace

// ---- Shared geometry
// ---------------------------------------------------------------------------------------------------

ZIMMathVector ZIMParting::GetOrientedNormal(ZIMFace* iPartingFace, const ZIMCell* iThrough, ZIMVertex* iVertex) const {
  ZIMSurParam param;
  ZIMMathVector normal;
  if (!TopologicalBasic::GetGeometryOn(_Config, iPartingFace, iThrough, iVertex, param) ||
      !EvalOnFace(iPartingFace, param, kCellDirection, nullptr, &normal))
    ThrowInternalError(kCodeImpossibleState);
  int index = 0;
  ZIMShell* shell = GetPartingShell(iPartingFace, &index);
  const short side = shell ? shell->GetCellOrientation(iPartingFace) : 0;
  if (side != 1 && side != -1) ThrowInternalError(kCodeImpossibleState);
  return normal * (side * GetEntry(index).orientation);
}

ZIMListPtrZIMFace ZIMParting::GetFacesOfCuttingEdge(ZIMEdge* iEdge, const CuttingEdgeRecord& iRecord) const {
  if (ZIMFace* face = ZIMCast<ZIMFace>(iRecord.cell)) return ZIMListPtrZIMFace{face};
  return FacesOnShell(iEdge, _InitialShell, _WorkingBody);
}

// ---- Classification at one vertex
// -------------------------------------------------------------------------------------

void ZIMParting::GetCutEdgesOfInitialFaceSingle(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex,
                                                ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioTypes, int iMode) {
  if (_FaceRecords.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(iVertex && _WorkingBody);
  const bool isTyping = ioTypes != nullptr;

  ZIMListPtrZIMFace partingFaces;
  if (isTyping && !FindPartingFacesAlongCutEdge(iCutEdge, iMode, partingFaces)) return;
  std::vector<ZIMMathVector> normals;
  for (ZIMFace* face : partingFaces) normals.push_back(GetOrientedNormal(face, iCutEdge, iVertex));

  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  const double tolerance =
      HasLevel(ZIMQRXVersionLevel_Parting_TolForTypeOfCutEdges, _Config, "ZIMParting::GetCutEdgesOfInitialFaceSingle")
          ? kCutEdgeAngularTolerance
          : ZIMGetTolerance(factory).GetAngularResolution();
  const bool hasSignature =
      HasLevel(ZIMQRXVersionLevel_Parting_CutEdgeSignature, _Config, "ZIMParting::GetCutEdgesOfInitialFaceSingle");

  ZIMListPtrZIMEdge localEdges;
  ZIMRawCollint localTypes;
  GatherLeavingBorderEdges(iFace, iCutEdge, iVertex, partingFaces, normals, tolerance, hasSignature, localEdges,
                           isTyping ? &localTypes : nullptr);
  if (!isTyping) {
    for (ZIMEdge* edge : localEdges) ioEdges.AppendIfAbsent(edge);
    return;
  }
  TypeEdgeAlongBorder(localEdges, localTypes, _HasCutEdgeTypeMemory);
  MergeCutEdgeTypes(localEdges, localTypes, ioEdges, *ioTypes);
}

bool ZIMParting::FindPartingFacesAlongCutEdge(ZIMEdge* iCutEdge, int iMode, ZIMListPtrZIMFace& oPartingFaces) const {
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(iCutEdge, _WorkingBody, bounded);
  ZIMFace* sideOneFace = nullptr;
  for (ZIMFace* face : bounded) {
    const FaceRecord* record = _FaceRecords.Find(face);
    if (!record) continue;
    if (record->type & kPartingOut) oPartingFaces.AppendIfAbsent(face);
    if (iMode == kClassificationAlongBorder && (record->type & kPartingIn)) sideOneFace = face;
  }
  if (oPartingFaces.IsEmpty()) {
    if (sideOneFace)
      oPartingFaces.Append(sideOneFace);
    else if (iMode == kFirstClassification)
      return false;
  }
  if (oPartingFaces.IsEmpty() && _HasCutEdgeTypeMemory) return false;
  if (oPartingFaces.IsEmpty() || oPartingFaces.Size() > 2) ThrowInternalError(kCodeImpossibleState);
  return true;
}

void ZIMParting::GatherLeavingBorderEdges(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex,
                                          const ZIMListPtrZIMFace& iPartingFaces,
                                          const std::vector<ZIMMathVector>& iNormals, double iTolerance,
                                          bool iHasSignature, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint* oTypes) {
  ZIMListPtrZIMEdge atVertex;
  GetBorderEdgesOnVertex(iVertex, _WorkingBody, atVertex);
  for (ZIMEdge* edge : atVertex) {
    if (edge == iCutEdge || IsCuttingEdge(edge) || !edge->IsOnBoundaryOf(iFace)) continue;
    if (edge->GetStartVertex() == edge->GetEndVertex() || !oEdges.AppendIfAbsent(edge)) continue;
    if (!oTypes) continue;
    oTypes->Append(IsBorderOfPartingFace(edge) ? kPartingCross
                                               : ClassifyLeavingEdge(iFace, iCutEdge, iVertex, edge, iPartingFaces,
                                                                     iNormals, iTolerance, iHasSignature));
  }
}

int ZIMParting::ClassifyLeavingEdge(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex, ZIMEdge* iEdge,
                                    const ZIMListPtrZIMFace& iPartingFaces, const std::vector<ZIMMathVector>& iNormals,
                                    double iTolerance, bool iHasSignature) {
  const ZIMMathVector direction = LeavingDirection(iEdge, iVertex);
  double side = 0;
  bool isDisagreement = false;
  for (int rank = 1; rank <= iPartingFaces.Size(); ++rank) {
    const ZIMMathVector& normal = iNormals[static_cast<std::size_t>(rank - 1)];
    double along = Dot(direction, normal);
    if (std::abs(along) < iTolerance)
      along = SideByCurvatures(iFace, iCutEdge, iVertex, iEdge, iPartingFaces[rank], direction, normal);
    if (rank == 1)
      side = along;
    else if (side * along < 0) {
      side = 0;
      isDisagreement = true;
    }
  }
  if (side > 0) return kPartingIn;
  if (side < 0) return kPartingOut;
  if (iHasSignature && iPartingFaces.Size() == 1 && !isDisagreement)
    return SideByDistance(iEdge, iVertex, iPartingFaces[1], iNormals.front(), iTolerance);
  return kPartingUnknown;
}

double ZIMParting::SideByCurvatures(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex, ZIMEdge* iEdge,
                                    ZIMFace* iPartingFace, const ZIMMathVector& iDirection,
                                    const ZIMMathVector& iNormal) {
  // Tangent to the parting there: the face that bends more towards side 1 leaves the other below it.
  ZIMFace* across = GetAdjFace(iEdge, iFace, _WorkingBody, _InitialShell);
  if (!across) return 0;
  const double ofParting = GetCurvatureOfFace(_Config, iPartingFace, iCutEdge, iVertex, iDirection, iNormal);
  const double ofFace = GetCurvatureOfFace(_Config, across, iEdge, iVertex, iDirection, iNormal);
  switch (CompareCurvaturesWithDefaultTol(ofParting, ofFace, _WorkingBody->GetFactory())) {
    case ZIMCurvatureOrder::kFirstGreater: return -1;
    case ZIMCurvatureOrder::kSecondGreater: return 1;
    case ZIMCurvatureOrder::kEqual: break;
  }
  return 0;
}

int ZIMParting::SideByDistance(ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMFace* iPartingFace, const ZIMMathVector& iNormal,
                               double iTolerance) {
  ZIMCrvParam start;
  ZIMCrvParam end;
  if (!iEdge->GetParams(start, end)) ThrowInternalError(kCodeImpossibleState);
  const double sign = LeavingSign(iEdge, iVertex);
  const ZIMCrvParam atVertex = sign > 0 ? start : end;
  const ZIMCrvParam atOther = sign > 0 ? end : start;
  ZIMSurface* surface = iPartingFace->GetSurface();
  const ZIMSurLimits* limits = iPartingFace->GetLimits();
  ZIM_RETURN_IF_NULL(surface && limits, kPartingUnknown);

  // The first point of the edge farther from the parting's surface than the gaps says on which side it runs.
  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  const double threshold = factory->GetResolution() + iEdge->GetTolerance();
  for (int sample = kFirstSample; sample <= kLastSample; ++sample) {
    const ZIMMathPoint point = iEdge->EvalPoint(ZIMCrvParam((sample - 1) / kSampleDivisions, atVertex, atOther));
    _DistanceOperator.reset();
    _DistanceOperator = ZIMCreateDistanceMin(factory, _Config, point, surface);
    ZIM_RETURN_IF_NULL(_DistanceOperator, kPartingUnknown);
    _DistanceOperator->SetLimits(*limits);
    try {
      _DistanceOperator->Run();
    } catch (const ZIMError& error) {
      if (!FilteredFlush(error)) throw;
      continue;
    }
    if (!_DistanceOperator->HasResult()) continue;
    const double distance = _DistanceOperator->GetDistance();
    const ZIMMathPoint foot = surface->EvalPoint(_DistanceOperator->GetParam());
    _DistanceOperator.reset();
    if (distance <= threshold) continue;

    const ZIMMathVector offset = point - foot;
    const double scale = iNormal.Norm() * offset.Norm();
    if (scale < iTolerance * iTolerance) return kPartingUnknown;
    const double cosine = Dot(iNormal, offset) / scale;
    if (cosine > iTolerance) return kPartingIn;
    if (cosine < -iTolerance) return kPartingOut;
    return kPartingUnknown;
  }
  return kPartingUnknown;
}

void ZIMParting::MergeCutEdgeTypes(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iTypes,
                                   ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint& ioTypes) {
  if (iEdges.Size() != iTypes.Size() || ioEdges.Size() != ioTypes.Size()) ThrowInternalError(kCodeImpossibleState);
  if (_HasCutEdgeTypeMemory && _RememberedCutEdges.Size() != _RememberedCutEdgeTypes.Size())
    ThrowInternalError(kCodeImpossibleState);
  for (int rank = 1; rank <= iEdges.Size(); ++rank) {
    ZIMEdge* edge = iEdges[rank];
    int type = iTypes[rank];
    const int position = ioEdges.Locate(edge);
    if (_HasCutEdgeTypeMemory) {
      // What a vertex said of the edge before, on this face or another, is kept with what this one says.
      if (const int remembered = _RememberedCutEdges.Locate(edge)) {
        type = CombineCutEdgeTypes(type, _RememberedCutEdgeTypes[remembered]);
      } else {
        _RememberedCutEdges.Append(edge);
        _RememberedCutEdgeTypes.Append(type);
      }
      if (position) ioTypes[position] = type;
    } else if (position) {
      if (ioTypes[position] != type)
        ioTypes[position] = CombineCutEdgeTypes(type, ioTypes[position]);
      else if (type == kPartingUnknown)
        ThrowInternalError(kCodeImpossibleState);
    }
    if (!position) {
      ioEdges.Append(edge);
      ioTypes.Append(type);
    }
  }
}

// ---- Cut edges of a face and of the initial shell
// ---------------------------------------------------------------------

void ZIMParting::GetCutEdgesOfInitialFace(ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oTypes,
                                          bool iCheck) {
  oEdges.RemoveAll();
  oTypes.RemoveAll();
  for (const auto& [edge, record] : _CuttingEdges) {
    const bool isOnFace = record.cell == iFace || (ZIMCast<ZIMEdge>(record.cell) && record.cell->IsOnBoundaryOf(iFace));
    if (!isOnFace) continue;
    ZIM_RETURN_IF_NULL(edge && edge->GetStartVertex() && edge->GetEndVertex());
    for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
      GetCutEdgesOfInitialFaceSingle(iFace, edge, vertex, oEdges, &oTypes, kFirstClassification);
  }
  // Edges along a parting's border are typed again from the pieces that they bound.
  for (int rank = 1; rank <= oEdges.Size(); ++rank) {
    if (!(oTypes[rank] & kPartingCross)) continue;
    ZIMEdge* lying = oEdges[rank];
    for (ZIMVertex* vertex : {lying->GetStartVertex(), lying->GetEndVertex()})
      GetCutEdgesOfInitialFaceSingle(iFace, lying, vertex, oEdges, &oTypes, kClassificationAlongBorder);
  }
  if (iCheck && oTypes.Contains(kPartingUnknown)) ThrowInternalError(kCodeImpossibleState);
}

void ZIMParting::GetAllCutEdgesOfInitialBody(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioTypes) {
  // The types are needed to find the edges that lie on a parting, even when the caller does not ask for them.
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint types;
  // A null met on the way is reported, and the caller gets the edges found until then.
  ZIMListPtrZIMEdge lyingEdges;
  const bool isComplete =
      CollectCutEdgesRoundCuttingEdges(edges, types, lyingEdges) && CollectEdgesOnPartings(lyingEdges);
  if (isComplete) CollectCutEdgesRoundLyingEdges(lyingEdges, edges, types);

  if (isComplete && ioTypes && types.Contains(kPartingUnknown)) ThrowInternalError(kCodeImpossibleState);
  for (int rank = 1; rank <= edges.Size(); ++rank) {
    if (!ioEdges.AppendIfAbsent(edges[rank])) continue;
    if (ioTypes) ioTypes->Append(types[rank]);
  }
}

bool ZIMParting::CollectCutEdgesRoundCuttingEdges(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint& ioTypes,
                                                  ZIMListPtrZIMEdge& ioLyingEdges) {
  for (const auto& [edge, record] : _CuttingEdges) {
    ZIM_RETURN_IF_NULL(edge, false);
    ZIMListPtrZIMEdge localEdges;
    ZIMRawCollint localTypes;
    for (ZIMFace* face : GetFacesOfCuttingEdge(edge, record))
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
        GetCutEdgesOfInitialFaceSingle(face, edge, vertex, localEdges, &localTypes, kClassificationAlongBorder);
    for (int rank = 1; rank <= localEdges.Size(); ++rank) {
      if (localTypes[rank] & kPartingCross) ioLyingEdges.AppendIfAbsent(localEdges[rank]);
      if (!ioEdges.AppendIfAbsent(localEdges[rank])) continue;
      ioTypes.Append(localTypes[rank]);
    }
  }
  return true;
}

bool ZIMParting::CollectEdgesOnPartings(ZIMListPtrZIMEdge& ioLyingEdges) {
  for (ZIMShell* shell : _Side2Shells) {
    ZIM_RETURN_IF_NULL(shell, false);
    for (ZIMFace* face : shell->GetFaces())
      for (ZIMEdge* edge : face->GetEdges())
        if (!IsCuttingEdge(edge) && BoundsAFaceBesideThePartings(edge)) ioLyingEdges.AppendIfAbsent(edge);
  }
  return true;
}

bool ZIMParting::BoundsAFaceBesideThePartings(ZIMEdge* iEdge) const {
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(iEdge, _WorkingBody, bounded);
  if (bounded.Size() <= 2) return false;
  return std::ranges::any_of(bounded, [this](ZIMFace* iFace) { return !IsPartingFace(iFace); });
}

void ZIMParting::CollectCutEdgesRoundLyingEdges(const ZIMListPtrZIMEdge& iLyingEdges, ZIMListPtrZIMEdge& ioEdges,
                                                ZIMRawCollint& ioTypes) {
  for (ZIMEdge* lying : iLyingEdges)
    for (ZIMFace* face : FacesOnShell(lying, _InitialShell, _WorkingBody))
      for (ZIMVertex* vertex : {lying->GetStartVertex(), lying->GetEndVertex()})
        GetCutEdgesOfInitialFaceSingle(face, lying, vertex, ioEdges, &ioTypes, kClassificationAlongBorder);
}

// ---- Positions round a face
// -------------------------------------------------------------------------------------------

void ZIMParting::GetEdgesPositionVsParting(ZIMFace* iFace, bool& oIsNotCut, bool& oIsConfused,
                                           ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oTypes,
                                           ZIMRawCollint* oLoopNumbers, int* oNbLoops) {
  oEdges.RemoveAll();
  oTypes.RemoveAll();
  ZIMRawCollint loopNumbers;
  int nbLoops = 0;
  GetPseudoLoop(iFace, oEdges, &loopNumbers, &nbLoops);
  if (oLoopNumbers) *oLoopNumbers = loopNumbers;
  if (oNbLoops) *oNbLoops = nbLoops;
  oTypes.Resize(oEdges.Size(), kPartingUnknown);
  oIsNotCut = false;
  oIsConfused = false;

  ZIMListPtrZIMEdge cutEdges;
  ZIMRawCollint cutTypes;
  GetCutEdgesOfInitialFace(iFace, cutEdges, cutTypes, true);
  const PseudoLoop loop{oEdges, loopNumbers, nbLoops};
  if (cutEdges.IsEmpty()) {
    oIsNotCut = true;
    oIsConfused = HasEdgeOnFirstLoop(GetConfusedEdges(iFace), loop);
    return;
  }

  // Each loop is typed round from its first cut edge.
  const std::vector<int> firstCut = TypeCutEdges(loop, cutEdges, cutTypes, oTypes);
  if (!oTypes.Contains(kPartingUnknown)) return;
  for (const int first : firstCut) {
    // An edge after a lying one takes the side that comes before it round the loop.
    if (first && TypeRoundLoop(loop, first, kForward, false, oTypes))
      TypeRoundLoop(loop, first, kBackward, true, oTypes);
  }
}

ZIMListPtrZIMEdge ZIMParting::GetConfusedEdges(ZIMFace* iFace) {
  if (!iFace) ThrowRibbonInternalError();
  ZIMListPtrZIMEdge edges;
  GetPseudoLoop(iFace, edges);
  ZIMListPtrZIMEdge confused;
  for (ZIMEdge* edge : edges) {
    ZIMListPtrZIMFace bounded;
    TopologicalBasic::GetBnddFaces(edge, _WorkingBody, bounded);
    if (bounded.Size() <= 2) continue;
    for (ZIMFace* face : bounded)
      if (IsPartingFace(face)) {
        confused.AppendIfAbsent(edge);
        break;
      }
  }
  return confused;
}

// ---- Candidates across the cuts
// ---------------------------------------------------------------------------------------

namespace {

/// The cut edges of the initial face at the vertex, with their types: an edge that the vertex leaves undetermined
/// takes its type among the face's cut edges, read once.
void TypeCutEdgesAtVertex(ZIMParting& ioParting, ZIMFace* iFace, ZIMEdge* iEdge, ZIMVertex* iVertex,
                          bool iChecksFaceTypes, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oTypes) {
  ioParting.GetCutEdgesOfInitialFaceSingle(iFace, iEdge, iVertex, oEdges, &oTypes, ZIMParting::kFirstClassification);
  ZIMListPtrZIMEdge faceEdges;
  ZIMRawCollint faceTypes;
  bool hasFaceTypes = false;
  for (int rank = 1; rank <= oEdges.Size(); ++rank) {
    if (oTypes[rank] != kPartingUnknown) continue;
    if (!hasFaceTypes) {
      ioParting.GetCutEdgesOfInitialFace(iFace, faceEdges, faceTypes, iChecksFaceTypes);
      hasFaceTypes = true;
    }
    const int position = faceEdges.Locate(oEdges[rank]);
    if (!position) continue;
    if (faceTypes[position] == kPartingUnknown) ThrowInternalError(kCodeImpossibleState);
    oTypes[rank] = faceTypes[position];
  }
}

/// The edge that goes on from the vertex along the one face of the two that a parting piece lies on; false, after a
/// report, when neither does.
bool FollowConfusedPartingFace(ZIMParting& ioParting, const ZIMListPtrZIMFace& iFaces, ZIMEdge* iEdge,
                               ZIMVertex* iVertex, ZIMEdge*& oEdge, ZIMFace*& oFace) {
  ZIMListPtrZIMFace supports;
  for (ZIMFace* face : iFaces)
    if (ioParting.GetConfusedPartingFace(face)) supports.Append(face);
  if (supports.Size() > 1) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(supports.Size() == 1, false);
  oFace = supports.First();
  oEdge = GetAdjEdge(iEdge, iVertex, oFace);
  if (!ioParting.GetConfusedEdges(oFace).Contains(oEdge)) ThrowInternalError(kCodeImpossibleState);
  return true;
}

}  // namespace

bool ZIMParting::GetSurroundingCandidatesOfInitialShell(ZIMEdge* iEdge, ZIMVertex* iVertex, int iWantedType,
                                                        ZIMEdge*& oEdge, ZIMFace*& oFace, ZIMFace*& oOther, int iMode) {
  oEdge = nullptr;
  oFace = nullptr;
  oOther = nullptr;
  ZIM_RETURN_IF_NULL(iEdge && iVertex, false);
  const CuttingEdgeRecord* record = _CuttingEdges.Find(iEdge);
  const ZIMListPtrZIMFace faces = record && ZIMCast<ZIMFace>(record->cell)
                                      ? ZIMListPtrZIMFace{static_cast<ZIMFace*>(record->cell)}
                                      : FacesOnShell(iEdge, _InitialShell, _WorkingBody);
  const bool checksFaceTypes =
      !HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, _Config, "ZIMParting::GetSurroundingCandidatesOfInitialShell");

  for (ZIMFace* face : faces) {
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint types;
    TypeCutEdgesAtVertex(*this, face, iEdge, iVertex, checksFaceTypes, edges, types);
    if (const int position = types.Locate(iWantedType)) {
      oEdge = edges[position];
      oFace = face;
      break;
    }
  }
  // None found: the edge goes on along the face that a parting piece lies on.
  if (!oEdge && iMode == kAlongConfusedParting && faces.Size() == 2 &&
      !FollowConfusedPartingFace(*this, faces, iEdge, iVertex, oEdge, oFace))
    return false;

  if (!oEdge) return false;
  const ZIMListPtrZIMFace across = FacesOnShell(oEdge, _InitialShell, _WorkingBody);
  if (across.Size() < 2) return false;
  if (across[1] == oFace)
    oOther = across[2];
  else if (across[2] == oFace)
    oOther = across[1];
  else
    ThrowInternalError(kCodeImpossibleState);
  return true;
}

void ZIMParting::GetSupportCandidatesOfInitialShell(ZIMCell* iCell, ZIMListPtrZIMEdge& ioEdges,
                                                    ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(iCell);
  const auto addFacesOf = [&](ZIMEdge* iEdge, const CuttingEdgeRecord& iRecord) {
    for (ZIMFace* face : GetFacesOfCuttingEdge(iEdge, iRecord)) {
      if (!ioFaces.AppendIfAbsent(face)) continue;
      ioEdges.Append(iEdge);
    }
  };
  if (ZIMCast<ZIMVertex>(iCell)) {
    for (const auto& [edge, record] : _CuttingEdges)
      if (edge && iCell->IsOnBoundaryOf(edge)) addFacesOf(edge, record);
    return;
  }
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell))
    if (const CuttingEdgeRecord* record = _CuttingEdges.Find(edge)) addFacesOf(edge, *record);
}

void ZIMParting::GetDataForExtrSupport(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace, ZIMFace* /*iSecondFace*/,
                                       ZIMListPtrZIMEdge& oEdges1, ZIMListPtrZIMEdge& oEdges2,
                                       ZIMListPtrZIMFace* oFaces1, ZIMListPtrZIMFace* oFaces2) {
  ZIM_RETURN_IF_NULL(iEdge && iVertex);
  oEdges1.RemoveAll();
  oEdges2.RemoveAll();
  if (oFaces1) oFaces1->RemoveAll();
  if (oFaces2) oFaces2->RemoveAll();

  const std::optional<int> wanted = PartingTypeRestingOn(iEdge);
  if (!wanted) return;

  ZIMListPtrZIMEdge atVertex;
  GetBorderEdgesOnVertex(iVertex, _WorkingBody, atVertex);
  ZIMFace* partingFaceOf[2] = {nullptr, nullptr};
  for (ZIMEdge* edge : atVertex) {
    ZIMListPtrZIMFace examined;
    ZIMFace* partingFace = FindPartingFaceBeside(edge, *wanted, examined);
    if (!partingFace) continue;
    const bool isOnGivenFace = examined.Contains(iFace);
    const int side = FreeSideFor(edge, isOnGivenFace, oEdges1, oEdges2);
    if (side < 0) {
      // A side already taken: only the same piece of the parting may come again.
      const int taken = isOnGivenFace ? 0 : 1;
      if (partingFaceOf[taken] != partingFace) ThrowInternalError(kCodeImpossibleState);
      continue;
    }
    (side == 0 ? oEdges1 : oEdges2).Append(edge);
    partingFaceOf[side] = partingFace;
    if (ZIMListPtrZIMFace* faceList = side == 0 ? oFaces1 : oFaces2) faceList->Append(partingFace);
  }
}

std::optional<int> ZIMParting::PartingTypeRestingOn(ZIMEdge* iEdge) {
  // A convex edge rests on the pieces of side 2, a concave one on those of side 1.
  const ZIMListPtrZIMFace faces = FacesOnShell(iEdge, _InitialShell, _WorkingBody);
  if (faces.Size() < 2) return std::nullopt;
  ZIMTopSharpness sharpness;
  if (GetGlobalSharpness(_Config, iEdge, faces[1], faces[2], sharpness, nullptr, _InitialShell) == kUnknownSharpness)
    ThrowInternalError(kCodeImpossibleState);
  if (sharpness.convexity == kConvexEdge) return kPartingOut;
  if (sharpness.convexity == kConcaveEdge) return kPartingIn;
  return std::nullopt;
}

ZIMFace* ZIMParting::FindPartingFaceBeside(ZIMEdge* iEdge, int iWantedType, ZIMListPtrZIMFace& oExamined) const {
  TopologicalBasic::GetBnddFaces(iEdge, _WorkingBody, oExamined);
  if (const CuttingEdgeRecord* record = _CuttingEdges.Find(iEdge)) {
    ZIMFace* face = ZIMCast<ZIMFace>(record->cell);
    if (!face) ThrowInternalError(kCodeImpossibleState);
    oExamined.AppendIfAbsent(face);
  }
  ZIMFace* partingFace = nullptr;
  bool isOnInitialShell = false;
  for (ZIMFace* face : oExamined) {
    const FaceRecord* record = _FaceRecords.Find(face);
    if (!partingFace && record && record->type == iWantedType) partingFace = face;
    if (_InitialShell->Contains(face)) isOnInitialShell = true;
  }
  return isOnInitialShell ? partingFace : nullptr;
}
