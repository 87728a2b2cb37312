// The arcs of the corners: the redundancy removal, the arc of each candidate on the support, the orientation filters,
// the tangency points laid on the kept arcs, and the journal of each arc.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/constants.h"
#include "parallel/corner/ZIMTopCircleBib.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "parallel/corner/corner_operations.h"
#include "parallel/corner/corner_topology.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"
#include "topops/corner/ZIMOpeSupport.h"
#include "topops/corner/ZIMTopCircle.h"
#include "topops/corner/ZIMTopSolution.h"
#include "topops/corner/ZIMTopWireRedondancyOpe.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// The cells of the body where a cell of another body stands: those it bounds when it is the body's own, else the
/// cells it lies on.
ZIMListPtrZIMCell CellsAt(const ZIMCell* iCell, const ZIMBody* iBody) {
  // A null cell or body gives an empty list, so callers can pass the result of FirstVertexOf
  // without testing it first.
  if (!iCell || !iBody) return {};
  if (iCell->IsInBody(iBody)) return BoundedCellsIn(iCell, iBody);
  ZIMListPtrZIMCell carriers;
  iCell->GetCarriers(iBody, carriers);
  return carriers;
}

// An index outside the span answers null instead of reading past its end, which lets an edge
// without a parallel or laid edge reach GetTangentOnParallel as a null body.
ZIMBody* At(std::span<ZIMBody* const> iBodies, int iIndex) {
  return iIndex >= 0 && static_cast<std::size_t>(iIndex) < iBodies.size() ? iBodies[iIndex] : nullptr;
}

/// The edge of a wire domain that a cell of the domain stands for: itself, or for a vertex the edge at its index.
ZIMEdge* EdgeOfWireAt(const ZIMBody* iBody, const ZIMCell* iCell, short& oOrientation) {
  // Domains are numbered from 1. The first wire that holds the cell wins, and oOrientation is the
  // orientation of the returned edge in that wire.
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) {
    const auto* wire = ZIMCast<ZIMWire>(iBody->GetDomain(index));
    if (!wire) continue;
    if (const auto* edge = ZIMCast<ZIMEdge>(iCell)) {
      if (wire->Owns(edge, &oOrientation)) return const_cast<ZIMEdge*>(edge);
      continue;
    }
    // A cell that is not an edge is taken for a vertex without a check, so callers must pass an
    // edge or a vertex.
    const int position = wire->GetVertexIndex(static_cast<const ZIMVertex*>(iCell));
    if (position < 0) continue;
    // Vertex 0 starts the wire and vertex n ends edge n. In a wire of three edges, vertices 0 and
    // 1 both give edge 1 and vertex 3 gives edge 3.
    return wire->GetEdge(position == 0 ? 1 : position, &oOrientation);
  }
  return nullptr;
}

/// Per candidate, from 0, the solution that the elimination keeps for it; null for those it drops.
std::vector<ZIMTopSolution*> KeptSolutionsOf(const ZIMTopWireRedondancyOpe& iRedundancy, int iKept, int iCount) {
  // Ranks and candidate indices of the elimination count from 1, while this list counts from 0: if
  // rank 1 answers index 3, kept[2] is filled. An index out of range is skipped, and its candidate
  // then counts as dropped.
  std::vector<ZIMTopSolution*> kept(static_cast<std::size_t>(iCount), nullptr);
  for (int rank = 1; rank <= iKept; ++rank) {
    int index = 0;
    ZIMTopSolution* solution = nullptr;
    if (iRedundancy.GetSolutions(rank, index, solution) && index >= 1 && index <= iCount) kept[index - 1] = solution;
  }
  return kept;
}

/// The parameter on the edge of the vertex that stands on the cell: its own point on the edge, or its foot there, when
/// the cell is the edge; else the edge's end at the cell, a vertex of it (the nearer end from the level on).
std::optional<ZIMCrvParam> ParamOfVertexOn(ZIMVertex* iVertex, ZIMCell* iCell, ZIMEdge* iEdge, short iLevel) {
  if (iCell == iEdge) {
    ZIMCrvParam onEdge;
    if (GetParamOnEdge(iVertex, iEdge, onEdge)) return onEdge;
    // The projection is the fallback for a vertex that has no parameter of its own on the edge; it
    // stays within the edge's limits.
    return iEdge->GetCurve()->FindNearestParam(iVertex->GetMathPoint(), iEdge->GetLimits());
  }
  // Any cell other than the edge itself is cast to a vertex, which holds because EdgeOfWireAt
  // picks a different edge from the cell just when the cell is a vertex.
  const ZIMMathPoint point = static_cast<ZIMVertex*>(iCell)->GetMathPoint();
  bool atStart = false;
  // From this level the end is chosen by distance, so the cell need not be the edge's own vertex
  // object; equal distances choose the end. Below it, the choice rests on the identity of the
  // start vertex.
  if (iLevel >= ZIMQRXVersionLevel_Corner_HalfCircles) {
    atStart = point.DistanceTo(iEdge->GetStartVertex()->GetMathPoint()) <
              point.DistanceTo(iEdge->GetEndVertex()->GetMathPoint());
  } else {
    atStart = iCell == iEdge->GetStartVertex();
  }
  return iEdge->GetParam(atStart ? kSideStart : kSideEnd);
}

}  // namespace

// ---- Redundancy ----------------------------------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::DeleteRedondantSolutions(const ZIMTopData& iData, ZIMCornerPairLists& ioLists,
                                                    const std::array<ZIMBody*, 2>& iCurves, bool& oDone) {
  // The corners from _FirstCorner up to, but not including, _EndCorner are the candidates at
  // stake. Corners below _FirstCorner are left alone.
  const int first = _FirstCorner;
  const int count = _EndCorner - first;
  if (count <= 0) return;
  try {
    std::vector<std::unique_ptr<ZIMTopSolution>> candidates = CreateCandidateSolutions(iData, ioLists, iCurves);
    std::vector<ZIMTopSolution*> pointers;
    for (const std::unique_ptr<ZIMTopSolution>& candidate : candidates) pointers.push_back(candidate.get());
    std::unique_ptr<ZIMTopWireRedondancyOpe> redundancy;
    // A single candidate has nothing to be compared with: the operator is not created and kept
    // stays 1. The test of kept against count then returns before redundancy is dereferenced.
    int kept = 1;
    if (count > 1) {
      redundancy = std::make_unique<ZIMTopWireRedondancyOpe>(2, iCurves.data(), pointers);
      redundancy->RunElimination();
      kept = redundancy->GetNbSolutions();
    }
    // Shrinking to first before growing again clears whatever stood from that slot on, so that
    // each new slot starts out null.
    _Solutions.resize(static_cast<std::size_t>(first));
    _Solutions.resize(static_cast<std::size_t>(first + kept));
    // An error while the candidates are built or eliminated leaves before this point, with oDone
    // and _Solutions untouched.
    oDone = true;

    if (kept >= count) {
      // Nothing was dropped, so the candidates keep their slots and _Solutions takes over their
      // ownership.
      for (int candidate = 0; candidate < count; ++candidate)
        _Solutions[first + candidate] = std::move(candidates[candidate]);
      return;
    }
    // The list holds bare pointers, and the local candidates are destroyed when this method
    // returns. CompactKeptCandidates therefore puts clones into _Solutions.
    CompactKeptCandidates(ioLists, KeptSolutionsOf(*redundancy, kept, count));
  } catch (const ZIMError&) {
    // The candidates stay as they were.
  }
}

// Builds one solution per candidate, in corner order, so that position i in the result is corner
// _FirstCorner + i. KeptSolutionsOf and the compaction rely on this match.
std::vector<std::unique_ptr<ZIMTopSolution>> ZIMTopCornerBiTgtRad::CreateCandidateSolutions(
    const ZIMTopData& iData, const ZIMCornerPairLists& iLists, const std::array<ZIMBody*, 2>& iCurves) {
  std::vector<std::unique_ptr<ZIMTopSolution>> candidates;
  for (int candidate = 0; candidate < _EndCorner - _FirstCorner; ++candidate) {
    const int corner = _FirstCorner + candidate;
    // Two numberings meet here: the member arrays use the global corner, the pair lists the rank
    // within the current range. With _FirstCorner at 4, candidate 1 is corner 5. Edges count from
    // 0 in the lists and from 1 in the support, hence the + 1.
    const ZIMOpeSupport support1(iCurves[0], _TangenciesOnCurve1[corner], iLists.edges1[candidate] + 1, 1, 1);
    const ZIMOpeSupport support2(iCurves[1], _TangenciesOnCurve2[corner], iLists.edges2[candidate] + 1, 1, 1);
    candidates.push_back(
        std::make_unique<ZIMTopCornerSolution>(iData, support1, support2, GetNbInputWires(), _Centres[corner]));
  }
  return candidates;
}

// Closes the gaps left by the dropped candidates in the pair lists and the member arrays alike.
// With candidates a, b, c and b dropped, a stays at 0, c moves from 2 to 1 and _EndCorner becomes
// first + 2. As target never passes candidate, no entry is overwritten before it has been read.
void ZIMTopCornerBiTgtRad::CompactKeptCandidates(ZIMCornerPairLists& ioLists,
                                                 const std::vector<ZIMTopSolution*>& iKept) {
  ZIMGeoFactory* working = GetWorkingFactory();
  const int first = _FirstCorner;
  const int count = _EndCorner - first;
  // The kept candidates move down in their order; the others go with their bodies.
  int target = 0;
  for (int candidate = 0; candidate < count; ++candidate) {
    const int corner = first + candidate;
    ZIMTopCornerSolution* solution = iKept[candidate] ? iKept[candidate]->GetCornerSolution() : nullptr;
    if (!iKept[candidate]) {
      // A corner already built on a plane goes with its points.
      RemoveUnless(working, std::exchange(ioLists.cornerBodies[candidate], nullptr), _Curve1, _Curve2);
      RemoveCandidateBodies(corner);
      continue;
    }
    if (solution) _Solutions[first + target] = solution->Clone();
    // When target equals candidate, the exchange empties the entry and the assignment puts the
    // same body back; otherwise the old entry is left null and the body has one reference in the
    // list.
    ioLists.cornerBodies[target] = std::exchange(ioLists.cornerBodies[candidate], nullptr);
    ioLists.kinds[target] = ioLists.kinds[candidate];
    ioLists.flags[0][target] = ioLists.flags[0][candidate];
    ioLists.flags[1][target] = ioLists.flags[1][candidate];
    if (solution) {
      ZIMBody* curve = nullptr;
      int edge = 0;
      ZIMBody* tangency = nullptr;
      // The tangency bodies, edges and centre are read back from the solution, so that the arrays
      // agree with the clone stored beside them. The solution numbers its edges from 1, the lists
      // from 0.
      solution->GetSupportSolution(1, curve, edge, tangency);
      ioLists.edges1[target] = edge - 1;
      _TangenciesOnCurve1[first + target] = tangency;
      solution->GetSupportSolution(2, curve, edge, tangency);
      ioLists.edges2[target] = edge - 1;
      _TangenciesOnCurve2[first + target] = tangency;
      _Centres[first + target] = solution->GetCenter();
    }
    ++target;
  }
  // The slots past the last kept candidate may still name bodies that moved down. They are cleared
  // without removing anything, because those bodies are still in use in their new slots.
  for (int corner = first + target; corner < _EndCorner; ++corner) {
    _TangenciesOnCurve1[corner] = nullptr;
    _TangenciesOnCurve2[corner] = nullptr;
    _Centres[corner] = nullptr;
  }
  // The end moves last, since the loops above need the old range.
  _EndCorner = first + target;
}

// Removes the two tangency bodies and the centre of a corner and clears their slots. The slots are
// held by reference, so the arrays themselves are emptied and a second call finds nulls.
void ZIMTopCornerBiTgtRad::RemoveCandidateBodies(int iCorner) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMBody*& tangency1 = _TangenciesOnCurve1[iCorner];
  ZIMBody*& tangency2 = _TangenciesOnCurve2[iCorner];
  ZIMBody*& centre = _Centres[iCorner];
  // Both curves may share one tangency body. Clearing the second slot first keeps that body from
  // being removed twice.
  if (tangency2 == tangency1) tangency2 = nullptr;
  for (ZIMBody** body : {&tangency1, &tangency2, &centre}) {
    // A tangency slot can hold an input curve itself, when laying a body answered with that body;
    // RemoveUnless is given both curves to spare them.
    RemoveUnless(working, *body, _Curve1, _Curve2);
    *body = nullptr;
  }
}

// ---- The arc of one corner -----------------------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::CreateCornerBodyOnShell(const ZIMTopData& iData, int iCorner, int& oPosition,
                                                   ZIMCornerPairLists& ioLists, short iOrientation1,
                                                   short iOrientation2, std::span<ZIMBody* const> iLaidEdges1,
                                                   std::span<ZIMBody* const> iLaidEdges2,
                                                   std::span<ZIMBody* const> iParallels1,
                                                   std::span<ZIMBody* const> iParallels2, ZIMBody*& oCorner) {
  ZIMGeoFactory* working = GetWorkingFactory();
  const double resolution = working->GetResolution();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "journal corner");
  // The pair lists are indexed from the first corner of the current range: with _FirstCorner at 4,
  // corner 6 reads entry 2.
  const int entry = iCorner - _FirstCorner;
  const int edge1 = ioLists.edges1[entry];
  const int edge2 = ioLists.edges2[entry];
  ZIMBody* tangency1 = _TangenciesOnCurve1[iCorner];
  ZIMBody* tangency2 = _TangenciesOnCurve2[iCorner];
  ZIMBody* centre = _Centres[iCorner];

  // The three vectors start at zero because the helpers leave them unchanged when they find
  // nothing. A zero vector makes the turn zero, which counts as position 1.
  ZIMMathVector tangent1(0, 0, 0), tangent2(0, 0, 0), normal(0, 0, 0);
  GetTangentOnParallel(iData, centre, tangency1, At(iParallels1, edge1), At(iLaidEdges1, edge1), _Support, tangent1);
  GetTangentOnParallel(iData, centre, tangency2, At(iParallels2, edge2), At(iLaidEdges2, edge2), _Support, tangent2);
  GetNormaleOnShell(iData, centre, _Support, normal);

  double angle = tangent1.GetAngleTo(tangent2);
  // Opposite tangents count as aligned. With a resolution of 0.001, an angle of 3.141 becomes
  // about -0.0006, which the next test can take as no turn at all.
  if (angle >= ZIMPI - resolution) angle -= ZIMPI;
  // The sign of the turn from the tangency on curve 1, about the support normal, tells the corner's position.
  double det = 1;
  // From this level, a turn whose arc length is within the resolution keeps det at 1, since the
  // sign of so small a product would be decided by rounding.
  if (!(level >= ZIMQRXVersionLevel_Corner_HalfCircles && std::abs(angle * _Radius) <= resolution)) {
    // For a normal of (0,0,1), tangents (1,0,0) and (0,1,0) and both orientations 1, the product
    // is 1 and the position 1. Reversing one of the orientations gives -1 and position 2;
    // reversing both changes nothing.
    det = Dot(tangent2 * double(-iOrientation2), Cross(normal, tangent1 * double(-iOrientation1)));
    // The flags tell whether the edge was twisted in its parallel. A twist on one side reverses
    // the turn, whereas twists on both sides cancel out.
    if (level >= ZIMQRXVersionLevel_Parallel_SinglePoint && ioLists.flags[0][entry] != ioLists.flags[1][entry])
      det = -det;
  }
  oPosition = det >= 0 ? 1 : 2;

  // The radius is a length, as for the parallels that found the centre.
  const ZIMTopData data(config, nullptr);
  const double radius = std::abs(_Radius);
  std::unique_ptr<ZIMTopCircle> circle = _NoLayDownOnWires == 1
                                             ? ZIMCreateTopCircleNoOnWire(working, data, centre, _Support, radius)
                                             : ZIMCreateTopCircle(working, data, centre, _Support, radius);
  ZIM_RETURN_IF_NULL(circle);
  // The limits must be set before Run, as they decide which part of the circle is built.
  SetArcLimits(*circle, iCorner, det, level);
  circle->Run();
  oCorner = circle->GetResult(_Journal);
  circle.reset();
  if (IsOutsideSupport(oCorner, level)) RaiseOutsideSupport(edge1, edge2, oCorner);
}

// Chooses where the arc starts and ends from the circle mode, the sign of the turn and the level.
// Each limit goes with the list that holds its own curve, so swapping the tangencies means
// swapping the lists too. IsOutsideSupport tests the same modes and levels and has to stay in step
// with this method.
void ZIMTopCornerBiTgtRad::SetArcLimits(ZIMTopCircle& ioCircle, int iCorner, double iTurn, short iLevel) {
  ZIMBody* tangency1 = _TangenciesOnCurve1[iCorner];
  ZIMBody* tangency2 = _TangenciesOnCurve2[iCorner];
  ZIMListPtrZIMBody onCurve1, onCurve2;
  onCurve1.Append(_Curve1);
  onCurve2.Append(_Curve2);
  const bool isOtherArc = _CircleMode == ZIMCircleMode::kComplementary || _CircleMode == ZIMCircleMode::kAngular;
  if (_CircleMode == ZIMCircleMode::kComplete || iLevel < ZIMQRXVersionLevel_Corner_Relimitation) {
    // A first limit without a last one asks for the whole circle, started at the tangency on curve
    // 1. This is why IsOutsideSupport expects a closed wire in these cases.
    ioCircle.SetFirstLimit(tangency1, nullptr);
  } else if (_CircleMode == ZIMCircleMode::kDirect) {
    // The direct arc runs from tangency 1 to tangency 2 for a turn of zero or more, and from 2 to
    // 1 for a negative one.
    ioCircle.SetFirstLimit(iTurn >= 0 ? tangency1 : tangency2, iTurn >= 0 ? &onCurve1 : &onCurve2);
    ioCircle.SetLastLimit(iTurn >= 0 ? tangency2 : tangency1, iTurn >= 0 ? &onCurve2 : &onCurve1);
  } else if (isOtherArc && iLevel >= ZIMQRXVersionLevel_CornerOnSupport_OffsetOrient) {
    // The same two points in the reverse order of the direct mode give the rest of the circle: for
    // a turn of 1, the direct arc runs from 1 to 2 and this one from 2 to 1.
    ioCircle.SetFirstLimit(iTurn >= 0 ? tangency2 : tangency1, iTurn >= 0 ? &onCurve2 : &onCurve1);
    ioCircle.SetLastLimit(iTurn >= 0 ? tangency1 : tangency2, iTurn >= 0 ? &onCurve1 : &onCurve2);
  } else if (iTurn > 0) {
    // A turn of zero does not enter this branch, unlike the two above, where it counts as
    // positive.
    ioCircle.SetFirstLimit(tangency1, &onCurve1);
    ioCircle.SetLastLimit(tangency2, &onCurve2);
  } else {
    ioCircle.SetFirstLimit(tangency2, &onCurve2);
    if (static_cast<int>(_LastLimits.size()) <= iCorner) _LastLimits.resize(static_cast<std::size_t>(iCorner + 1));
    ioCircle.SetLastLimit(_LastLimits[iCorner], nullptr);
  }
}

// Raises the diagnosis located on the two input edges, with the arc attached when there is one.
// The edge indices count from 0 and the cells of a domain from 1.
void ZIMTopCornerBiTgtRad::RaiseOutsideSupport(int iEdge1, int iEdge2, ZIMBody* iArc) {
  const ZIMQRXDiagnosis diagnosis("TopOpInCornerOutsideSupport", kOperatorCatalogue);
  ZIMListPtrZIMBody located, arcs;
  located.Append(CreateLocationBody(_Curve1->GetDomain(1), _Curve1->GetDomain(1)->GetCell(iEdge1 + 1)));
  located.Append(CreateLocationBody(_Curve2->GetDomain(1), _Curve2->GetDomain(1)->GetCell(iEdge2 + 1)));
  if (iArc) arcs.Append(iArc);
  diagnosis.SetLocation(located, arcs);
  diagnosis.Raise();
}

// An arc that leaves the support comes back cut, and the test looks for the traces of that cut.
// What counts as uncut depends on whether a whole circle or a limited arc was asked for.
bool ZIMTopCornerBiTgtRad::IsOutsideSupport(const ZIMBody* iCorner, short iLevel) const {
  if (FirstDomainDimension(iCorner) != kEdgeDimension) return true;
  const auto* wire = ZIMCast<ZIMWire>(iCorner->GetDomain(1));
  const bool isClosed = wire && wire->IsClosed();
  // Below this level SetArcLimits asks for a whole circle whatever the mode, so an open wire means
  // that the support's border cut it.
  if (iLevel < ZIMQRXVersionLevel_Corner_Relimitation) return !isClosed;
  if (_CircleMode == ZIMCircleMode::kComplete) return !isClosed;
  // A limited arc is open by nature, so the number of pieces decides: one domain is a whole arc,
  // two or more mean that it was interrupted.
  return iCorner->GetNbDomains() != 1;
}

// Gives the direction of the parallel at the centre by laying the centre on it and deriving the
// curve there. The vector is not normalised; CreateCornerBodyOnShell uses its angle and the sign
// of a product. When any step fails, ioTangent keeps the caller's value.
void ZIMTopCornerBiTgtRad::GetTangentOnParallel(const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iTangency,
                                                ZIMBody* iParallel, ZIMBody* iLaidEdge, ZIMBody* iSupport,
                                                ZIMMathVector& ioTangent) {
  ZIM_RETURN_IF_NULL(iParallel && iCentre);
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "GetTangentOnParallel");
  ZIMGeoFactory* working = GetWorkingFactory();
  const bool isPoint = IsPointParallel(iParallel);
  ZIMBody* laidOn = iParallel;
  ZIMBody* laid = nullptr;
  // A parallel reduced to a point has no direction of its own. The tangency point is laid on the
  // input edge instead, and that edge later gives the sense of the tangent.
  if (isPoint) {
    ZIM_RETURN_IF_NULL(iTangency && iLaidEdge);
    laidOn = iLaidEdge;
    laid = LayBodyOn(working, iData, iTangency, iLaidEdge);
  } else {
    laid = LayBodyOn(working, iData, iCentre, iParallel);
  }
  ZIMVertex* vertex = FirstVertexOf(laid);
  if (!vertex) {
    // Laying can answer with the very body it was given. That body belongs to the corner, so it is
    // removed here just when it is a new one.
    if (laid != iCentre && laid != iTangency) RemoveUnless(working, laid, laidOn);
    return;
  }

  // Where the vertex stands on the parallel: an edge, or a vertex that picks the edge at its index.
  ZIMListPtrZIMCell cells = CellsAt(vertex, laidOn);
  ZIMCell* cell = cells.IsEmpty() ? nullptr : cells.First();
  short orientation = 1;
  ZIMEdge* edge = cell ? EdgeOfWireAt(laidOn, cell, orientation) : nullptr;
  // The parameter is computed before the laid body is removed, because vertex belongs to that
  // body. The edge belongs to laidOn and remains valid afterwards.
  const std::optional<ZIMCrvParam> param = edge ? ParamOfVertexOn(vertex, cell, edge, level) : std::nullopt;
  if (laid != iCentre && laid != iTangency) RemoveUnless(working, laid, laidOn);
  if (!edge || !param) return;

  // Along the parallel, in the direction of its wire.
  short onCurve = 1;
  // Two orientations combine: that of the edge in its wire and that of the edge on its curve. If
  // both are -1, the derivative keeps its sign.
  edge->GetCurve(&onCurve);
  const ZIMMathVector along = edge->GetCurve()->Eval(*param, ZIMCrvEvalCommand::EvalFirstDerivative).GetFirstDeriv() *
                              double(orientation * onCurve);
  if (!isPoint) {
    ioTangent = along;
    return;
  }
  ZIMMathVector normal(0, 0, 0);
  GetNormaleOnShell(iData, iCentre, iSupport, normal);
  const ZIMVertex* tangency = FirstVertexOf(iTangency);
  const ZIMVertex* centre = FirstVertexOf(iCentre);
  if (!tangency || !centre) return;
  // The tangent of a circle is normal to its radius. With a normal of (0,0,1) and a radius vector
  // of (2,0,0) the product is (0,2,0); if the edge runs along (0,-1,0), the next line turns it
  // into (0,-2,0).
  ioTangent = Cross(normal, tangency->GetMathPoint() - centre->GetMathPoint());
  if (Dot(ioTangent, along) < 0) ioTangent = -ioTangent;
}

// Finds the face under the centre, evaluates the surface normal there and orients it as the shell
// does. Without a vertex, a shell or a face, ioNormal stays as the caller set it.
void ZIMTopCornerBiTgtRad::GetNormaleOnShell(const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iSupport,
                                             ZIMMathVector& ioNormal) {
  ZIM_RETURN_IF_NULL(iCentre && iSupport && iSupport->GetNbDomains() > 0);
  ZIMVertex* vertex = FirstVertexOf(iCentre);
  ZIMDomain* shell = ZIMSupportShellOf(iSupport);
  if (!vertex || !shell) return;
  const ZIMListPtrZIMFace faces = shell->GetFaces();
  ZIMSurParam param;
  int index = 0;
  ZIMSearchPointOnFaces(GetWorkingFactory(), iData, faces, vertex, param, index);
  if (index <= 0) return;
  const ZIMFace* face = faces[index];
  // This default stands when the face has no surface or the surface has no normal at the
  // parameter, for instance at a singular point.
  ZIMMathVector normal(1, 0, 0);
  if (const ZIMSurface* surface = face->GetSurface()) {
    if (const std::optional<ZIMMathDirection> direction = surface->EvalNormal(param)) normal = *direction;
  }
  // The surface normal is turned by the face's orientation and again by the face's orientation in
  // the shell, so that neighbouring faces agree on one side.
  ioNormal = normal * double(face->GetOrientation() * shell->GetCellOrientation(face));
}

// ---- Filters, tangency points and journal --------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::CheckTangencyOrientation(int iCorner, int& ioPosition, int& ioKept,
                                                    std::vector<int>& ioPositions, ZIMBody*& ioCorner) {
  const short level = GetQRXLevel(GetSoftwareConfiguration(), " ");
  // From this level a corner without an arc is dropped like one with the wrong orientation; below
  // it, a null arc can still be counted as kept.
  const bool reject = !ioCorner && level >= ZIMQRXVersionLevel_Corner_Unified_Algorithm;
  bool isAsked = true;
  const std::array<ZIMBody*, 2> tangencies = {_TangenciesOnCurve1[iCorner], _TangenciesOnCurve2[iCorner]};
  for (int curve = 1; curve <= 2 && isAsked; ++curve) {
    const int wanted = GetTangentOrientation(curve);
    // A wanted orientation of 0 sets no condition on this curve.
    if (wanted == 0) continue;
    const int found =
        ComputeTangencyOrientation(ioCorner, curve, iCorner, tangencies[curve - 1], kCompareWireDirections);
    // The product is 1 when both are 1 or both are -1. A found orientation of 0 fails as well, and
    // the loop stops at the first curve that fails.
    isAsked = wanted * found == 1;
  }
  const int begin = GetBeginOfCorner();
  // A begin of 0 accepts both positions; otherwise the position found from the sign of the turn
  // must equal it.
  if ((begin > 0 && ioPosition != begin) || !isAsked || reject) {
    ZIMGeoFactory* working = GetWorkingFactory();
    if (ioCorner) working->Remove(ioCorner);
    ioCorner = nullptr;
    RemoveCandidateBodies(iCorner);
    if (iCorner < static_cast<int>(_Solutions.size())) _Solutions[iCorner].reset();
  } else {
    // Kept positions are packed without gaps, so ioKept is both the count and the next free index.
    // The caller must have sized ioPositions for it.
    ioPositions[static_cast<std::size_t>(ioKept)] = ioPosition;
    ++ioKept;
  }
  // The position is reset on both paths, so that the next corner does not inherit this one's.
  ioPosition = 0;
}

// Lays the two tangency points of a kept corner on its arc and moves them to the slot of its rank
// among the kept ones. iKept counts from 1, so the first kept corner goes to slot 0. The centre is
// not moved here.
void ZIMTopCornerBiTgtRad::PosagePointsAppuis(const ZIMTopData& iData, int iCorner, int iKept, ZIMBody* iCornerBody) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMTopData data = iData;
  data.SetJournal(_Journal);
  ZIMBody* tangency1 = _TangenciesOnCurve1[iCorner];
  ZIMBody* tangency2 = _TangenciesOnCurve2[iCorner];
  // The old slots are cleared before the new ones are written. In the reverse order, a corner that
  // keeps its slot, such as iCorner 0 with iKept 1, would lose its points.
  const auto store = [&] {
    _TangenciesOnCurve1[iCorner] = nullptr;
    _TangenciesOnCurve2[iCorner] = nullptr;
    _TangenciesOnCurve1[iKept - 1] = tangency1;
    _TangenciesOnCurve2[iKept - 1] = tangency2;
  };
  try {
    const auto layOnArc = [&](ZIMBody*& ioTangency, const ZIMBody* iOther) {
      if (!ioTangency) return;
      ZIMBody* laid = LayBodyOn(working, data, ioTangency, iCornerBody);
      // A point that cannot be laid stays as it is.
      if (!laid) return;
      // The old body is removed when laying made a new one, unless the other side still refers to
      // it.
      if (laid != ioTangency && iOther != ioTangency) RemoveUnless(working, ioTangency, _Curve1, _Curve2);
      ioTangency = laid;
    };
    // This is read before the first laying, which may replace tangency1 and so hide that the two
    // were one body.
    const bool isShared = tangency1 == tangency2;
    layOnArc(tangency1, tangency2);
    if (isShared) {
      tangency2 = tangency1;
    } else {
      layOnArc(tangency2, nullptr);
    }
  } catch (const ZIMError&) {
    // The points move to their new slot even on failure, so the arrays hold the current bodies
    // when the error reaches the caller.
    store();
    throw;
  }
  store();
}

std::shared_ptr<ZIMQRXJournalList> ZIMTopCornerBiTgtRad::CreateCornerJournal(int iCorner, ZIMBody* iCornerBody) {
  if (!iCornerBody || iCornerBody->GetNbDomains() == 0) return nullptr;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  auto journal = std::make_shared<ZIMQRXJournalList>(config);
  const ZIMListPtrZIMEdge edges = iCornerBody->GetDomain(1)->GetEdges();
  // Below this level, a single report covers all the edges of the arc and names no parents.
  if (!HasLevel(ZIMQRXVersionLevel_Corner_Journal, config, "journal corner")) {
    ZIMListPtrZIMGeometry results;
    for (ZIMEdge* edge : edges) results.Append(edge);
    journal->Report(ZIMQRXJournal::kCreation, {}, results);
    return journal;
  }
  // These parents are common to all the edges of the arc: the cells of each curve where its
  // tangency point stands. A missing tangency point adds none.
  ZIMListPtrZIMGeometry tangent;
  const auto addCellsAt = [&](const ZIMBody* iTangency, const ZIMBody* iCurve) {
    for (ZIMCell* cell : CellsAt(FirstVertexOf(iTangency), iCurve)) tangent.Append(cell);
  };
  addCellsAt(_TangenciesOnCurve1[iCorner], _Curve1);
  addCellsAt(_TangenciesOnCurve2[iCorner], _Curve2);
  for (ZIMEdge* edge : edges) {
    // The common parents are copied for each edge, so that the support cells under one edge are
    // not reported for the next.
    ZIMListPtrZIMGeometry parents = tangent;
    for (ZIMCell* cell : CellsAt(edge, _Support)) parents.Append(cell);
    journal->Report(ZIMQRXJournal::kCreation, parents, {edge});
  }
  return journal;
}
