// The centres of the corners, where a parallel of curve 1 crosses a parallel of curve 2, and their tangency points.

#include <cmath>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/corner/ZIMEuclidianCornerReconvergence.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "parallel/corner/corner_operations.h"
#include "parallel/corner/corner_topology.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMTopVertex.h"
#include "topops/parallel/ZIMTopDistanceTool.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// An edge of a curve with what the refinement of a centre needs of it.
struct TangencyEdge {
  // A null curve marks an edge that could not be found; Refine tests for it and then leaves the
  // centre alone.
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMCrvLimits limits;
};

TangencyEdge TangencyEdgeOf(ZIMEdge* iEdge) {
  TangencyEdge result;
  if (!iEdge) return result;
  result.edge = iEdge;
  result.curve = iEdge->GetCurve();
  result.limits = iEdge->GetLimits();
  return result;
}

/// The first edge of the body's first domain.
ZIMEdge* FirstEdgeOf(const ZIMBody* iBody) {
  // A body whose first domain is not made of edges gives null, as for a laid input that is a
  // point.
  if (FirstDomainDimension(iBody) != kEdgeDimension) return nullptr;
  return ZIMCast<ZIMEdge>(iBody->GetDomain(1)->GetCell(1));
}

/// The face of the support under the centre, with the centre's parameters on its surface.
struct SupportFace {
  // This stays null when the search finds no face, and param then has no meaning.
  ZIMFace* face = nullptr;
  ZIMSurParam param;
};

}  // namespace

/// What one call of ComputeCornerOnShell shares between its steps.
struct ZIMTopCornerBiTgtRad::CentreSearch {
  // ComputeCornerOnShell fills this struct by position, so a change in the order of the members
  // must be repeated there. The corner and the data are held by reference and have to outlive the
  // search.
  ZIMTopCornerBiTgtRad& corner;
  const ZIMTopData& data;
  ZIMGeoFactory* working;
  double resolution;
  short level;
  short level2;
  // Both edge indices count from 0, so reading a cell of a domain adds 1.
  int edge1;
  int edge2;
  ZIMBody* laidEdge1;
  ZIMBody* laidEdge2;
  ZIMBody* parallel1;
  ZIMBody* parallel2;
  ZIMWireTopOp* operator1;
  ZIMWireTopOp* operator2;
  bool isPoint1 = false;
  bool isPoint2 = false;
  /// Bodies made on the way, removed once the call is over.
  std::vector<ZIMBody*> scratch;

  ZIMDomain* Curve1() const { return corner._Curve1->GetDomain(1); }
  ZIMDomain* Curve2() const { return corner._Curve2->GetDomain(1); }

  /// The crossings of the two parallels; a parallel reduced to a point is laid on the other instead.
  ZIMBody* Crossings() {
    // Refine reads these two flags later to leave a point side alone, so Crossings has to run
    // before any candidate is added.
    isPoint1 = IsPointParallel(parallel1);
    isPoint2 = IsPointParallel(parallel2);
    const ZIMTopData withJournal(data.GetSoftwareConfiguration(), corner._Journal);
    if (!isPoint1 && !isPoint2) return Keep(IntersectBodies(working, withJournal, parallel1, parallel2));
    // The distance is measured from the side that is a point; when both are, it is the distance
    // between the two points.
    const double distance =
        isPoint1 ? DistanceFromPoints(parallel1, parallel2) : DistanceFromPoints(parallel2, parallel1);
    // The point is not on the other parallel, so no centre lies at the radius from both inputs.
    if (distance > resolution) return nullptr;
    if (level < ZIMQRXVersionLevel_Parallel_SinglePoint)
      return Keep(IntersectBodies(working, withJournal, parallel1, parallel2));
    if (isPoint1 && isPoint2 && level >= ZIMQRXVersionLevel_Corner_MultipleConfusion) return nullptr;
    // The side that is a point is laid on the other. When both are points, which happens below the
    // level tested above, the second is laid on the first.
    ZIMBody* laid = isPoint1 && !isPoint2 ? LayBodyOn(working, withJournal, parallel1, parallel2)
                                          : LayBodyOn(working, withJournal, parallel2, parallel1);
    // A laid body that is one of the parallels belongs to the caller and must stay out of scratch,
    // since RemoveScratch would remove it.
    if (laid == parallel1 || laid == parallel2) return laid;
    return Keep(laid);
  }

  // Registers a body for removal at the end of the call and hands it back, so that a call can be
  // wrapped in place. Null passes through without being stored.
  ZIMBody* Keep(ZIMBody* iBody) {
    if (iBody) scratch.push_back(iBody);
    return iBody;
  }

  /// A crossing along a curve where a point input lies on the wire input: in the modes that keep more than the direct
  /// arc, the centre lies in the plane normal to the wire at the point. Answers that centre's domain, or null.
  ZIMDomain* CentreOfPointOnCurve(ZIMDomain* iCrossing) {
    // Answering null leaves the crossing as it was. If it is a curve, the caller then takes it for
    // an overlap and raises, so each early return below leads to that error.
    if (level2 < ZIMQRXVersionLevel_CornerOnSupport_CircleTooShort || iCrossing->GetDimension() != kEdgeDimension)
      return nullptr;
    const int dimension1 = Curve1()->GetDimension();
    const int dimension2 = Curve2()->GetDimension();
    const bool pointAndWire = (dimension1 == kVertexDimension && dimension2 == kEdgeDimension) ||
                              (dimension1 == kEdgeDimension && dimension2 == kVertexDimension);
    if (!pointAndWire) return nullptr;
    ZIMBody* pointInput = dimension1 == kVertexDimension ? corner._Curve1 : corner._Curve2;
    ZIMBody* wireInput = dimension1 == kVertexDimension ? corner._Curve2 : corner._Curve1;
    ZIMBody* laid = LayBodyOn(working, data, pointInput, wireInput);
    if (laid && laid != pointInput) Keep(laid);
    // The laying must give a single piece, since one point fixes one plane.
    ZIMVertex* vertex = laid && laid->GetNbDomains() == 1 ? FirstVertexOf(laid) : nullptr;
    if (!vertex || corner._CircleMode == ZIMCircleMode::kDirect) return nullptr;

    // Cells bounded by the vertex are tried first, for a vertex that is the wire's own; a vertex
    // that merely lies on the wire is found through its carriers.
    ZIMListPtrZIMCell cells = BoundedCellsIn(vertex, wireInput);
    if (cells.IsEmpty()) vertex->GetCarriers(wireInput, cells);
    if (cells.IsEmpty()) return nullptr;
    ZIMCell* cell = cells.First();
    ZIMDomain* wireDomain = wireInput->GetDomain(1);
    if (cell->GetDimension() == kVertexDimension) {
      // A vertex is replaced by the edge at its index, and index 0, which has no such edge, takes
      // the first cell.
      const int index = wireDomain->GetCellIndex(cell);
      cell = wireDomain->GetCell(index == 0 ? 1 : index);
    }
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) return nullptr;
    ZIMMathVector tangent;
    // The tangent of the wire at the point becomes the normal of the cutting plane, so without it
    // there is no plane.
    if (!EvalOnEdge(edge, vertex, kCellDirection, nullptr, &tangent)) return nullptr;

    const ZIMMathPoint origin = vertex->GetMathPoint();
    // The plane must reach across the whole crossing. With a radius of 5 and a support diagonal of
    // 20, the reach is 4 * 25 = 100.
    const double reach = 4 * (std::abs(corner._Radius) + corner._Support->GetBoundingBox().GetDiagonal());
    ZIMBody* skin = CreatePlaneSkin(working, origin, tangent, reach);
    if (!skin) return nullptr;
    ZIMBody* crossingBody = CreateBodyHolding(working, iCrossing);
    ZIMBody* cut = IntersectBodies(working, data, crossingBody, skin);
    working->Remove(skin, ZIMRemoveMode::kWithDependencies);
    working->Remove(crossingBody);
    if (!cut) return nullptr;
    // The domain answered below belongs to this body, so the body goes to scratch and lives until
    // the candidate has been built from it.
    Keep(cut);
    // A plane that cuts the crossing more than once leaves the centre undecided, and null is
    // answered.
    return cut->GetNbDomains() == 1 ? cut->GetDomain(1) : nullptr;
  }

  /// The face of the support under a centre of the parallel of curve 1.
  SupportFace FaceUnder(ZIMVertex* iCentre) const {
    SupportFace found;
    ZIMListPtrZIMFace faces;
    ZIMDomain* parallelDomain = parallel1->GetDomain(1);
    // A parallel of one cell needs no search: the centre can lie on that cell alone.
    ZIMCell* piece = parallelDomain->GetNbCells() == 1 ? parallelDomain->GetCell(1) : nullptr;
    if (!piece) {
      // A crossing is a vertex of its own, which lies on the parallel's edges rather than bounding them.
      ZIMListPtrZIMCell around = BoundedCellsIn(iCentre, parallel1);
      if (around.IsEmpty()) iCentre->GetCarriers(parallel1, around);
      piece = around.IsEmpty() ? nullptr : around.First();
    }
    if (piece) {
      ZIMListPtrZIMCell carriers;
      piece->GetCarriers(corner._Support, carriers);
      // The first face that carries the piece is enough. It narrows the point search to one face
      // instead of the whole shell.
      for (ZIMCell* carrier : carriers) {
        if (auto* face = ZIMCast<ZIMFace>(carrier)) {
          faces.Append(face);
          break;
        }
      }
    }
    // Without a known carrier, the faces of the whole support are searched.
    if (faces.IsEmpty()) {
      if (const ZIMDomain* shell = ZIMSupportShellOf(corner._Support)) faces = shell->GetFaces();
    }
    int index = 0;
    ZIMSearchPointOnFaces(working, data, faces, iCentre, found.param, index);
    if (index > 0) found.face = faces[index];
    return found;
  }

  /// The tangency points of a candidate centre, found by the reports of the ribbon runs, or, for a point input lying
  /// on the other curve, by laying one input on the other.
  void FindTangencies(ZIMBody* iCentre, bool iPointOnCurve, ZIMBody*& oTangency1, ZIMBody*& oTangency2,
                      std::array<int, 2>& oTwisted) {
    if (iPointOnCurve) {
      // The first curve is laid on the second when it is the point, and below this level in the
      // other case too. From the level on, the point is the body that gets laid.
      const bool firstOnSecond = Curve1()->GetDimension() == kVertexDimension ||
                                 level2 < ZIMQRXVersionLevel_Corner_OnShellBiTgtRad_LayDownVxOnCurve;
      ZIMBody* laid = firstOnSecond ? LayBodyOn(working, data, corner._Curve1, corner._Curve2)
                                    : LayBodyOn(working, data, corner._Curve2, corner._Curve1);
      // Both sides share one body here. IsTooSmall recognises the case by this identity, and the
      // code that removes tangency bodies compares the two slots for the same reason.
      oTangency1 = oTangency2 = laid;
      return;
    }
    // From this level the tangency points are laid on the laid edges rather than on the curves.
    // TangencyEdges makes the same choice, so that Refine finds the points on the edges it works
    // with.
    const bool onLaid = level2 >= ZIMQRXVersionLevel_Corner_LyingSupportForReconvergence;
    corner.GetReport(data.GetJournal(), corner._Support, onLaid ? laidEdge1 : corner._Curve1, iCentre, operator1,
                     corner._DistTool[0].get(), laidEdge1, parallel1, oTangency1, oTwisted[0]);
    corner.GetReport(data.GetJournal(), corner._Support, onLaid ? laidEdge2 : corner._Curve2, iCentre, operator2,
                     corner._DistTool[1].get(), laidEdge2, parallel2, oTangency2, oTwisted[1]);
  }

  /// The edges of the curves on which the tangency points are sought.
  std::array<TangencyEdge, 2> TangencyEdges() const {
    // This level test must match the one in FindTangencies. Otherwise GetParamOnEdge would look
    // for a tangency point on an edge where it was not laid.
    if (level2 < ZIMQRXVersionLevel_Corner_LyingSupportForReconvergence) {
      return {TangencyEdgeOf(ZIMCast<ZIMEdge>(Curve1()->GetCell(edge1 + 1))),
              TangencyEdgeOf(ZIMCast<ZIMEdge>(Curve2()->GetCell(edge2 + 1)))};
    }
    return {TangencyEdgeOf(FirstEdgeOf(laidEdge1)), TangencyEdgeOf(FirstEdgeOf(laidEdge2))};
  }

  /// Moves the centre and the tangency points onto the exact corner of the support surface, when the refinement
  /// finds it; otherwise they stay where the parallels put them.
  void Refine(ZIMBody*& ioCentre, std::array<ZIMBody*, 2>& ioTangencies) {
    ZIMVertex* centreVertex = FirstVertexOf(ioCentre);
    if (!centreVertex) return;
    const std::array<TangencyEdge, 2> edges = TangencyEdges();
    const SupportFace under = FaceUnder(centreVertex);
    // The refinement needs a bounded surface and two curves. If one of them is missing, for
    // example because an input is a point, the centre stays where the parallels cross.
    if (!under.face || !under.face->GetSurface() || !under.face->GetLimits() || !edges[0].curve || !edges[1].curve)
      return;
    std::array<ZIMCrvParam, 2> starts;
    for (int side = 0; side < 2; ++side) {
      // The middle of the edge is the default start; the parameter of the tangency point replaces
      // it when there is one, so that the iteration begins near the solution.
      starts[side] = ZIMCrvParam(0.5, edges[side].limits);
      if (ZIMVertex* tangency = FirstVertexOf(ioTangencies[side])) {
        ZIMCrvParam param;
        if (GetParamOnEdge(tangency, edges[side].edge, param)) starts[side] = param;
      }
    }
    try {
      ZIMEuclidianCornerReconvergence refinement(working, under.face->GetSurface(), edges[0].curve, edges[1].curve,
                                                 std::abs(corner._Radius), *under.face->GetLimits(), edges[0].limits,
                                                 edges[1].limits, under.param, starts[0], starts[1]);
      refinement.Run();
      if (refinement.GetNbOfSolutions() < 1) return;
      refinement.Beginning();
      // The first solution is the one used, even if the refinement found others.
      refinement.Next();
      ZIMSurParam onSurface;
      std::array<ZIMCrvParam, 2> onCurves;
      refinement.GetSolution(onSurface, onCurves[0], onCurves[1]);

      // The new vertex is made before the old centre is removed, so a failure in making it leaves
      // ioCentre valid.
      ZIMBody* refined = ZIMCreateVertex(working, data, under.face->GetSurface()->EvalPoint(onSurface));
      working->Remove(ioCentre);
      ioCentre = refined;
      const std::array<bool, 2> isPointSide = {isPoint1, isPoint2};
      const std::array<ZIMBody*, 2> curves = {corner._Curve1, corner._Curve2};
      for (int side = 0; side < 2; ++side) {
        // On a side whose parallel is a point, the tangency already found is kept.
        if (isPointSide[side]) continue;
        ZIMBody* vertex = ZIMCreateVertex(working, data, edges[side].curve->EvalPoint(onCurves[side]));
        ZIMBody* laid = LayBodyOn(working, data, vertex, curves[side]);
        RemoveUnless(working, ioTangencies[side], corner._Curve1, corner._Curve2);
        // The vertex becomes the tangency itself when laying gives nothing or gives it back.
        // Otherwise the laid body takes its place and the vertex is removed.
        if (!laid || laid == vertex) {
          ioTangencies[side] = vertex;
        } else {
          working->Remove(vertex);
          ioTangencies[side] = laid;
        }
      }
    } catch (const ZIMError&) {
      // The parallels' centre is kept as it is.
    }
  }

  /// A circle too small to be a corner: its two tangency points are one, or, in the direct mode, closer than the
  /// resolution.
  bool IsTooSmall(ZIMBody* iTangency1, ZIMBody* iTangency2) const {
    const bool isDirect = corner._CircleMode == ZIMCircleMode::kDirect;
    // One shared tangency point leaves no direct arc, but the other modes can still draw a circle
    // through it, so they keep the candidate.
    if (iTangency1 == iTangency2) return isDirect;
    return level2 >= ZIMQRXVersionLevel_CornerOnSupport_CircleTooShort && isDirect &&
           DistanceFromPoints(iTangency1, iTangency2) < resolution;
  }

  // Turns one crossing into a candidate corner: the centre body first, then the tangency points,
  // then the refinement, which starts from them. Nothing is written to the shared arrays until the
  // candidate has passed the size test.
  void AddCandidate(ZIMDomain* iPoint, bool iPointOnCurve, ZIMCornerPairLists& ioLists, ZIMBody* iCrossings) {
    ZIMBody* centre = CreateBodyHolding(working, iPoint);
    std::array<ZIMBody*, 2> tangencies{};
    std::array<int, 2> twisted{};
    FindTangencies(centre, iPointOnCurve, tangencies[0], tangencies[1], twisted);
    Refine(centre, tangencies);
    if (IsTooSmall(tangencies[0], tangencies[1])) {
      // The bodies are handed over here before the lines below remove them.
      ZIMVY_NQRX::Save("CornerBiTgtRadius_CercleTropPetit", corner._Support, corner._Curve1, corner._Curve2,
                       tangencies[0], tangencies[1], iCrossings);
      RemoveUnless(working, tangencies[0], corner._Curve1, corner._Curve2);
      // A tangency body shared by both sides is removed once.
      if (tangencies[1] != tangencies[0]) RemoveUnless(working, tangencies[1], corner._Curve1, corner._Curve2);
      working->Remove(centre);
      return;
    }
    const int index = corner._EndCorner;
    corner.GrowCornerArrays(index + 1);
    corner._TangenciesOnCurve1[index] = tangencies[0];
    corner._TangenciesOnCurve2[index] = tangencies[1];
    corner._Centres[index] = centre;
    // The member arrays take the global index, the pair lists the rank in the current range. With
    // _FirstCorner at 4 and _EndCorner at 6, the candidate goes to corner 6 and entry 2.
    const int entry = index - corner._FirstCorner;
    ioLists.Reserve(entry);
    ioLists.edges1[entry] = edge1;
    ioLists.edges2[entry] = edge2;
    ioLists.kinds[entry] = ZIMCornerPairLists::kBuiltOnShell;
    // The arc does not exist yet; the null entry says so.
    ioLists.cornerBodies[entry] = nullptr;
    ioLists.flags[0][entry] = twisted[0];
    ioLists.flags[1][entry] = twisted[1];
    // The end moves once all the slots are filled, so the range holds complete candidates.
    ++corner._EndCorner;
  }

  /// The parallels run along each other: the inputs themselves may overlap there.
  [[noreturn]] void ThrowOverlap() {
    ZIMCell* cell1 = Curve1()->GetCell(edge1 + 1);
    ZIMCell* cell2 = Curve2()->GetCell(edge2 + 1);
    // The laid input edges are intersected here, not their parallels. This tells inputs that
    // overlap from parallels that merely run along each other.
    ZIMBody* inputs = IntersectBodies(working, data, laidEdge1, laidEdge2);
    bool inputsOverlap = false;
    if (inputs) {
      for (int index = 1; index <= inputs->GetNbDomains(); ++index)
        inputsOverlap = inputsOverlap || inputs->GetDomain(index)->GetDimension() == kEdgeDimension;
      working->Remove(inputs);
    }
    // An overlap of the inputs is recorded as a confusion of the two cells, with their indices
    // counted from 1, before the error leaves this method.
    if (inputsOverlap) corner.AddConfusionsIniCells(cell1, edge1 + 1, cell2, edge2 + 1);
    const char* key =
        inputsOverlap ? "TopOpInTangentInputCorner_ERR_6318" : "TopOpInParallelIntersectDim1Corner_ERR_6319";
    // Raise does not return, so the cleanup at the end of ComputeCornerOnShell would not run; the
    // scratch bodies have to go first.
    RemoveScratch();
    const ZIMQRXDiagnosis diagnosis(key, kOperatorCatalogue);
    ZIMListPtrZIMBody locations;
    locations.Append(corner.CreateLocationBody(Curve1(), cell1));
    locations.Append(corner.CreateLocationBody(Curve2(), cell2));
    diagnosis.SetLocation(locations);
    diagnosis.Raise();
  }

  void RemoveScratch() {
    for (ZIMBody* body : scratch) working->Remove(body);
    // Clearing the list keeps a second call from removing the same bodies again.
    scratch.clear();
  }
};

// Makes room for at least iSize corners in the three arrays that share the corner index. They grow
// to more than is asked, a request for 3 giving 8 slots, and new slots are null. They are not
// shrunk here, so their size says nothing about the number of corners.
void ZIMTopCornerBiTgtRad::GrowCornerArrays(int iSize) {
  for (std::vector<ZIMBody*>* bodies : {&_TangenciesOnCurve1, &_TangenciesOnCurve2, &_Centres}) {
    if (static_cast<int>(bodies->size()) < iSize) bodies->resize(static_cast<std::size_t>(2 * iSize + 2), nullptr);
  }
}

// Wraps a cell in a new body so that a diagnosis can point at it. An edge goes into a wire;
// anything else goes into a vertex domain, which stays empty for a null cell.
ZIMBody* ZIMTopCornerBiTgtRad::CreateLocationBody(ZIMDomain* iDomain, ZIMCell* iCell) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMBody* body = working->CreateBody();
  const int dimension = iCell ? iCell->GetDimension() : 10;
  ZIMDomain* domain = dimension == kEdgeDimension ? static_cast<ZIMDomain*>(body->CreateWire())
                                                  : static_cast<ZIMDomain*>(body->CreateVertexInVolume());
  // The cell keeps the orientation it has in its own domain.
  if (iCell) domain->AddCell(iCell, iDomain->GetCellOrientation(iCell));
  body->AddDomain(domain);
  return body;
}

// Makes iIndex a valid entry in all the lists, growing them together so that they keep one length.
// Index 3 in lists that are too short gives 8 entries. The new ones have edge 0, flag 0 and no
// corner body until AddCandidate fills them.
void ZIMCornerPairLists::Reserve(int iIndex) {
  if (iIndex < Size()) return;
  const std::size_t size = static_cast<std::size_t>(2 * (iIndex + 1));
  edges1.resize(size, 0);
  edges2.resize(size, 0);
  kinds.resize(size, kBuiltOnShell);
  flags[0].resize(size, 0);
  flags[1].resize(size, 0);
  cornerBodies.resize(size, nullptr);
}

void ZIMTopCornerBiTgtRad::ComputeCornerOnShell(
    const ZIMTopData& iData, int iEdge1, int iEdge2, ZIMCornerPairLists& ioLists, std::span<ZIMBody* const> iLaidEdges1,
    std::span<ZIMBody* const> iLaidEdges2, std::span<ZIMBody* const> iParallels1, std::span<ZIMBody* const> iParallels2,
    std::span<ZIMWireTopOp* const> iOperators1, std::span<ZIMWireTopOp* const> iOperators2) {
  // An index outside a span gives null, so a missing laid edge or operator is passed on as null.
  const auto at = [](auto iSpan, int iIndex) {
    return iIndex >= 0 && static_cast<std::size_t>(iIndex) < iSpan.size() ? iSpan[iIndex] : nullptr;
  };
  ZIMBody* parallel1 = at(iParallels1, iEdge1);
  ZIMBody* parallel2 = at(iParallels2, iEdge2);
  // Without both parallels there is nothing to cross, and the pair of edges adds no corner.
  if (!parallel1 || !parallel2) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMGeoFactory* working = GetWorkingFactory();
  CentreSearch search{*this,
                      iData,
                      working,
                      working->GetResolution(),
                      GetQRXLevel(config, "journal corner"),
                      GetQRXLevel(config, "QRX_Versionning_CornerOnSupport_CircleTooShort"),
                      iEdge1,
                      iEdge2,
                      at(iLaidEdges1, iEdge1),
                      at(iLaidEdges2, iEdge2),
                      parallel1,
                      parallel2,
                      at(iOperators1, iEdge1),
                      at(iOperators2, iEdge2),
                      false,
                      false,
                      {}};
  // A null body means no crossing, and the loop below then has nothing to do.
  ZIMBody* crossings = search.Crossings();
  const int nbCrossings = crossings ? crossings->GetNbDomains() : 0;
  GrowCornerArrays(_EndCorner + nbCrossings);
  // The steps below read domain 1 of both curves. The scratch bodies are removed on this exit as
  // well.
  ZIM_RETURN_IF_NULL(_Curve1->GetNbDomains() > 0 && _Curve2->GetNbDomains() > 0, search.RemoveScratch());

  for (int index = 1; index <= nbCrossings; ++index) {
    ZIMDomain* crossing = crossings->GetDomain(index);
    bool isPointOnCurve = false;
    // A crossing along a curve may be replaced by the single centre of a point input lying on the
    // wire; the flag then tells AddCandidate to find the tangency by laying one input on the
    // other.
    if (ZIMDomain* centre = search.CentreOfPointOnCurve(crossing)) {
      crossing = centre;
      isPointOnCurve = true;
    }
    if (crossing->GetDimension() == kVertexDimension) {
      search.AddCandidate(crossing, isPointOnCurve, ioLists, crossings);
    } else {
      // This raises, so the crossings that follow are not examined.
      search.ThrowOverlap();
    }
  }
  // The crossings belong to scratch as a rule, so this comes after the last use of their domains.
  search.RemoveScratch();
}

// Finds the point of iCurve from which the centre was offset: the operator maps the centre back to
// a parameter on the source curve, and the point there is laid on iCurve. A null oTangency without
// an error means that no such point was found.
void ZIMTopCornerBiTgtRad::GetReport(ZIMQRXJournalList* iJournal, ZIMBody* iSupport, ZIMBody* iCurve, ZIMBody* iCentre,
                                     ZIMWireTopOp* iOp, ZIMDistanceTool* iTool, ZIMBody* iLaidEdge, ZIMBody* iParallel,
                                     ZIMBody*& oTangency, int& oTwisted) {
  ZIM_RETURN_IF_NULL(iTool && _Factory);
  oTangency = nullptr;
  oTwisted = 0;
  if (!iCurve || iCurve->GetNbDomains() != 1) return;
  ZIMGeoFactory* working = GetWorkingFactory();
  const ZIMTopData data(GetSoftwareConfiguration(), iJournal);
  try {
    ZIMDomain* curveDomain = iCurve->GetDomain(1);
    if (curveDomain->GetDimension() == kVertexDimension) {
      // An input that is a point is its own tangency. A body is made to hold it, so the slot does
      // not name the input body.
      oTangency = CreateBodyHolding(working, curveDomain);
      return;
    }
    ZIMVertex* centre = FirstVertexOf(iCentre);
    if (!centre || !iLaidEdge || !iOp || curveDomain->GetDimension() != kEdgeDimension) return;
    const short level = GetQRXLevel(GetSoftwareConfiguration(), "journal corner");
    // When the whole edge has one point as its parallel, each of its points is a possible source
    // of the centre, so the report cannot single one out. TangencyAmidArc chooses it instead.
    if (IsPointParallel(iParallel) && level >= ZIMQRXVersionLevel_Parallel_SinglePoint) {
      oTangency = TangencyAmidArc(data, iSupport, iCurve, iCentre, iTool, iLaidEdge);
      return;
    }

    int domain = 0;
    int position = 0;
    ZIMCrvParam param;
    ZIMEdgeCurve* reported = nullptr;
    if (!iOp->ReportVertex(centre, domain, position, param, &reported, nullptr, nullptr)) return;
    ZIMRawCollint twisted;
    iOp->GetTwistedEdges(domain, twisted);
    // The operator reports the position of the source edge, and the flag is 1 when that edge is
    // among the twisted ones. CreateCornerBodyOnShell compares the flags of both sides to correct
    // the turn.
    oTwisted = twisted.Contains(position) ? 1 : 0;
    const ZIMCurve* curve = reported;
    // When the report names no curve, the parameter is read on the curve of the laid edge.
    if (!curve) {
      ZIMEdge* first = FirstEdgeOf(iLaidEdge);
      curve = first ? first->GetCurve() : nullptr;
    }
    if (!curve) return;
    ZIMBody* vertex = ZIMCreateVertex(working, data, curve->EvalPoint(param));
    ZIMBody* laid = LayBodyOn(working, data, vertex, iCurve);
    // Three outcomes are told apart: a new body replaces the vertex, the vertex itself is kept, or
    // a failed laying removes the vertex and leaves no tangency.
    if (laid && laid != vertex) {
      working->Remove(vertex);
      oTangency = laid;
    } else {
      oTangency = laid ? laid : nullptr;
      if (!laid) working->Remove(vertex);
    }
  } catch (const ZIMError&) {
    // A tangency already made is removed before the error goes on, unless it is one of the input
    // curves.
    RemoveUnless(working, oTangency, _Curve1, _Curve2);
    oTangency = nullptr;
    throw;
  }
}

ZIMBody* ZIMTopCornerBiTgtRad::TangencyAmidArc(const ZIMTopData& iData, ZIMBody* iSupport, ZIMBody* iCurve,
                                               ZIMBody* iCentre, ZIMDistanceTool* iTool, ZIMBody* iLaidEdge) {
  // The test of the ends needs this kind of distance tool; with another kind, or an input that is
  // not a wire, there is no answer.
  auto* tool = dynamic_cast<ZIMTopDistanceTool*>(iTool);
  const auto* wire = ZIMCast<ZIMWire>(iCurve->GetDomain(1));
  ZIMVertex* centre = FirstVertexOf(iCentre);
  if (!tool || !wire || !centre) return nullptr;
  ZIMVertex* start = wire->GetVertex(0);
  // A wire of n edges has vertices 0 to n, so the number of cells is the index of the last vertex.
  ZIMVertex* end = wire->GetVertex(wire->GetNbCells());
  if (!start || !end) return nullptr;
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMTopData data = iData;
  const auto isImageOf = [&](ZIMVertex* iEnd) {
    return tool->IsParallelImage(working, &data, iSupport, iCurve, {}, iCentre, iEnd) != 0;
  };
  // Both ends must have the centre as their parallel image. They then stand at the same distance
  // from it, which is what makes the sum below a bisector.
  if (!isImageOf(end) || !isImageOf(start)) return nullptr;

  // The arc of the curve seen from the centre: its tangency lies where the bisector of its two ends cuts it.
  const ZIMMathPoint c = centre->GetMathPoint();
  // With the centre at the origin and the ends at (1,0,0) and (0,1,0), the sum is (1,1,0). For a
  // normal of (0,0,1) the cutting plane then has the normal (-1,1,0), and it holds both the
  // bisector and the surface normal.
  const ZIMMathVector bisector = (start->GetMathPoint() - c) + (end->GetMathPoint() - c);
  ZIMMathVector normal(0, 0, 0);
  GetNormaleOnShell(iData, iCentre, iSupport, normal);
  // The plane is sized from the radius and the edge's own extent, so that it reaches past the arc.
  const double reach = 4 * (std::abs(_Radius) + iLaidEdge->GetBoundingBox().GetDiagonal());
  ZIMBody* skin = CreatePlaneSkin(working, c, Cross(normal, bisector), reach);
  if (!skin) return nullptr;
  ZIMBody* cut = IntersectBodies(working, iData, iLaidEdge, skin);
  working->Remove(skin, ZIMRemoveMode::kWithDependencies);
  // The cut must be a single point. Several points, or a piece of the curve, do not decide the
  // tangency and are removed. On success, the body passes to the caller.
  if (cut && cut->GetNbDomains() == 1 && cut->GetDomain(1)->GetDimension() == kVertexDimension) return cut;
  if (cut) working->Remove(cut);
  return nullptr;
}
