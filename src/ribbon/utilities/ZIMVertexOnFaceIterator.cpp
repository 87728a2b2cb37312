/*
 * Walks the border of a face edge by edge, from a start vertex or edge in a given direction, and
 * hands back the vertices at which a ribbon's relimitation may stop. The constructor settles the
 * start edge, the start vertex and the edge before them; each search then goes on from the
 * position the last stop left. At each vertex the walk looks at the shell edges that leave the
 * face's border there, and weighs their number, their sharpness and the corner's convexity against
 * the switches. A macro tool, when given, can veto a stop or add one on a free border. The caller
 * also learns whether the walk has passed or reached a contact cell.
 */
#include "ribbon/utilities/ZIMVertexOnFaceIterator.h"

#include <cmath>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMRibTopOp.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/surrounding_faces.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

/// Below this angle, half a degree, edges and normals count as tangent.
constexpr double kTangentAngle = ZIMHalfDegree;

/// The single edge of the face and loop that leaves the vertex in the direction, or null.
ZIMEdge* GetSingleEdge(ZIMVertex* iVertex, ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                       ZIMListPtrZIMEdge* oAll = nullptr) {
  ZIMListPtrZIMEdge edges;
  GetBnddEdgesOnFaceAndLoop(iVertex, iFace, iLoop, static_cast<short>(iDir), edges);
  if (oAll) *oAll = edges;
  // Null stands both for no edge and for several; a caller that must tell them apart reads oAll.
  return edges.Size() == 1 ? edges.First() : nullptr;
}

/// The faces of the shell that the edge bounds, at most two; their number, which may be more.
int GetShellFaces(ZIMEdge* iEdge, ZIMShell* iShell, ZIMBody* iBody, ZIMFace* oFaces[2]) {
  // The array receives two faces at most though the count may be higher, so callers test for "at
  // least two" and set both entries to null beforehand.
  return ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, oFaces, 2);
}

}  // namespace

ZIMVertexOnFaceIterator::ZIMVertexOnFaceIterator(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell,
                                                 ZIMCell* iStartCell, const ZIMCrvParam* iStartParam, bool iCheckParam,
                                                 ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                                                 const StopSwitches& iSwitches, ZIMRlmMacroTool* iMacroTool)
    : _Config(iConfig),
      _Body(iBody),
      _Shell(iShell),
      _StartCell(iStartCell),
      _StartParam(iStartParam),
      _CheckParam(iCheckParam),
      _Face(iFace),
      _Loop(iLoop),
      _Dir(iDir),
      _Switches(iSwitches),
      _MacroTool(iMacroTool) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(iStartCell);

  // A start vertex alone does not say which border to follow, so the loop must be given and
  // exactly one of its edges may leave the vertex in the walking direction; otherwise the
  // constructor throws.
  if (auto* vertex = ZIMCast<ZIMVertex>(iStartCell)) {
    if (!_Loop) ThrowInternalError(kCodeImpossibleState);
    _StartVertex = vertex;
    _StartEdge = GetSingleEdge(vertex, _Face, _Loop, _Dir);
    if (!_StartEdge) ThrowInternalError(kCodeImpossibleState);
  } else if (auto* edge = ZIMCast<ZIMEdge>(iStartCell)) {
    _StartEdge = edge;
    // A start edge is walked whole, from its end opposite to the direction. The lookup also fills
    // in the loop when the caller gave none.
    _StartVertex = GetBrdrVertexOnFace(edge, _Face, static_cast<short>(-_Dir), _Loop ? nullptr : &_Loop);
  } else {
    ThrowInternalError(kCodeImpossibleState);
  }
  _CurrentVertex = _StartVertex;
  _CurrentEdge = _StartEdge;

  // The edge by which a walk in the other direction would have come to the start.
  ZIMListPtrZIMEdge arriving;
  _PreviousEdge = GetSingleEdge(_StartVertex, _Face, _Loop, -_Dir, &arriving);
  // Several edges may arrive at the vertex, so the neighbour of the start edge on the face
  // decides, provided it is one of them. If no edge arrives, the check fails and the constructor
  // throws.
  if (!_PreviousEdge) {
    ZIMEdge* before = _Dir == kForward ? _CurrentEdge->GetPreviousEdge(_Face) : _CurrentEdge->GetNextEdge(_Face);
    if (!before || !arriving.Locate(before)) ThrowInternalError(kCodeImpossibleState);
    _PreviousEdge = before;
  }

  // Leaves the iterator just past the start edge, so that its next cell is the one after it.
  if (_Face) {
    _BorderIterator = _Face->CreateBoundaryIterator();
    while (ZIMCell* cell = _BorderIterator->Next())
      if (cell == _StartEdge) break;
  }
}

ZIMVertexOnFaceIterator::~ZIMVertexOnFaceIterator() = default;

// Runs on local copies of the edge and vertex, and moves the stored position only when it stops or
// aborts. A walk that comes round without a stop returns null and leaves the position where it
// was.
ZIMVertex* ZIMVertexOnFaceIterator::GetNextVertex(ZIMCell* iContactCell, const ZIMCrvParam* iContactParam,
                                                  bool iUseParam, int* oStatus, int* oStopStatus) {
  if (oStopStatus) *oStopStatus = 0;
  ZIM_RETURN_IF_NULL(_CurrentVertex && _CurrentEdge, nullptr);
  const ZIMTolerance& tolerance = ZIMGetTolerance(iContactCell ? iContactCell->GetFactory() : nullptr);
  // Without a contact cell the status stays kStatusWalkEnded, even when a vertex is returned,
  // since the updates below need a contact.
  if (oStatus) *oStatus = iContactCell ? kStatusOnWay : kStatusWalkEnded;

  ZIMEdge* edge = _CurrentEdge;
  ZIMVertex* vertex = _CurrentVertex;
  // A turn round the face's border passes each of its edges once; a seam twice.
  ZIMListPtrZIMEdge border;
  ZIMTopTools::GetAllEdges(_Face, border);
  // Guards against a border whose links never lead back to the start edge. With 4 border edges the
  // limit is 10, so steps 0 to 10 run and step 11 throws.
  const int maxSteps = 2 * border.Size() + 2;
  for (int step = 0;; ++step) {
    if (step > maxSteps) ThrowInternalError(kCodeImpossibleState);
    // Both must match: on a seam or at a vertex met twice, one of them alone could be the start's.
    const bool isFirstStep = vertex == _StartVertex && edge == _StartEdge;
    ZIMVertex* next = GetOtherVertex(edge, vertex);
    ZIM_RETURN_IF_NULL(next, nullptr);
    const int side = edge->GetStartVertex() == vertex ? kForward : kBackward;

    // Once the walk passes the contact, the caller is told.
    if (oStatus && iContactCell && (iContactCell == edge || iContactCell == vertex) &&
        PassesContact(edge, vertex, next, isFirstStep, iContactCell, iContactParam, iUseParam, tolerance))
      *oStatus = kStatusContactPassed;
    ZIMEdge* following = FollowingOnBorder(edge, side);

    bool abort = false;
    int stopStatus = 0;
    // Tested before the check for a full round, so a start vertex that qualifies is still returned
    // when the walk comes back to it.
    const bool stops = StopOnVertex(next, edge, following, iContactCell, iContactParam, &abort, &stopStatus);
    if (abort) {
      // With no position left, later calls return null at once.
      StandAt(nullptr, nullptr, nullptr);
      return nullptr;
    }
    if (stops) {
      StandAt(edge, following, next);
      if (oStopStatus) *oStopStatus = stopStatus;
      // Reaching the contact overrides a "passed" status set earlier in the same call.
      if (oStatus && next == iContactCell) *oStatus = kStatusContactReached;
      return next;
    }
    if (following == _StartEdge) {
      if (oStatus) *oStatus = kStatusWalkEnded;
      return nullptr;
    }
    edge = following;
    vertex = next;
  }
}

// Turns a direction along the edge into one along the face's border; the two agree when the face
// lies on the edge's left. An edge walked forward with the face on its right therefore leads to
// GetPreviousEdge.
ZIMEdge* ZIMVertexOnFaceIterator::FollowingOnBorder(ZIMEdge* iEdge, int iSide) const {
  const short onFace = iEdge->GetSideOnFace(_Face);
  const int along = onFace == kSideLeft ? iSide : -iSide;
  ZIMEdge* following = along == kForward ? iEdge->GetNextEdge(_Face) : iEdge->GetPreviousEdge(_Face);
  if (!following) ThrowInternalError(kCodeImpossibleState);
  return following;
}

void ZIMVertexOnFaceIterator::StandAt(ZIMEdge* iPrevious, ZIMEdge* iCurrent, ZIMVertex* iVertex) {
  _PreviousEdge = iPrevious;
  _CurrentEdge = iCurrent;
  _CurrentVertex = iVertex;
}

// Matters for the first step, where the walk may begin inside an edge and the contact may lie
// behind the start. On later steps the edge is entered at its end, so a contact on it counts as
// passed.
bool ZIMVertexOnFaceIterator::PassesContact(ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMVertex* iNext, bool iIsFirstStep,
                                            ZIMCell* iContactCell, const ZIMCrvParam* iContactParam, bool iUseParam,
                                            const ZIMTolerance& iTolerance) const {
  if (!iIsFirstStep ||
      !HasLevel(ZIMQRXVersionLevel_Rib_RelimExtrVertexOnContactCell, _Config, "ZIMVertexOnFaceIterator::GetNextVertex"))
    return true;
  bool passes = false;
  if (iUseParam && _CheckParam && iContactParam && _StartParam) {
    const std::optional<ZIMCrvParam> atNext = iEdge->GetParam(iNext == iEdge->GetStartVertex() ? kSideStart : kSideEnd);
    // The contact is ahead when it lies on the same side of the start as the end walked to. With
    // start 2 and end 10, contact 5 gives 3 * 8 = 24 and passes, while contact 1 gives -1 * 8 = -8
    // and does not. The small negative bound lets a contact at the start itself pass despite
    // rounding.
    if (atNext &&
        (iContactParam->GetValue() - _StartParam->GetValue()) * (atNext->GetValue() - _StartParam->GetValue()) >=
            -(iTolerance.GetScale() * iTolerance.GetResolution()))
      passes = true;
  }
  // From a start vertex nothing of the edge lies behind, so a contact other than that vertex is
  // ahead without comparing parameters.
  if (ZIMCast<ZIMVertex>(_StartCell) && _StartCell == iVertex && iContactCell != iVertex) passes = true;
  return passes;
}

// The corner rule proposes a stop, and the tests after it can only withdraw it. The free border
// completion comes last because it alone can add a stop that the others refused.
bool ZIMVertexOnFaceIterator::StopOnVertex(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                           ZIMCell* /*iContactCell*/, const ZIMCrvParam* /*iContactParam*/,
                                           bool* oAbort, int* oStatus) {
  if (oAbort) *oAbort = false;
  if (oStatus) *oStatus = 0;
  ZIM_RETURN_IF_NULL(iVertex, false);

  if (_MacroTool) {
    ZIMListPtrZIMVertex nonExtrapolable;
    _MacroTool->GetNonExtrVertices(&nonExtrapolable);
    // This veto precedes everything else, the free border completion included.
    if (nonExtrapolable.Locate(iVertex)) return false;
  }

  InnerEdges inner = FindInnerEdges(iVertex, iBefore, iAfter);
  // Only the list shrinks here; isSmooth and hasNone keep what was found on the full set of inner
  // edges.
  if (inner.isOnFreeBorder) KeepEdgesOfSurroundingFaces(iVertex, iBefore, iAfter, inner.edges);
  bool stops = StopsByCorner(iVertex, iBefore, iAfter, inner);
  if (stops && _Switches.onlyBeforeSmoothEdge) stops = LeavesBySmoothEdge(iAfter);
  if (stops && _MacroTool && inner.edges.Size() == 1 && CrossesCoveredFaces(iBefore, iAfter, inner.edges.First()))
    stops = false;
  if (_MacroTool && _MacroTool->DoSearchExtrapolationVertexOnRCF() && _MacroTool->GetCompletionDepth() < 2) {
    const bool endsBorderEdge = EndsListedBorderEdge(iVertex);
    stops = stops && endsBorderEdge;
  }
  if (stops || !_MacroTool || !_MacroTool->GetFreeBorderCompletion()) return stops;
  return EndsOnCompletedFreeBorder(iVertex, oStatus);
}

// The two flags start as their switches and are cleared by the first edge that speaks against
// them, so a vertex without inner edges keeps both. When both switches are off the search is
// skipped, and the list stays empty.
ZIMVertexOnFaceIterator::InnerEdges ZIMVertexOnFaceIterator::FindInnerEdges(ZIMVertex* iVertex, ZIMEdge* iBefore,
                                                                            ZIMEdge* iAfter) const {
  InnerEdges inner;
  inner.isSmooth = _Switches.innerEdgesSmooth;
  inner.hasNone = _Switches.noStopWithoutInnerEdge;
  if (!_Switches.innerEdgesSmooth && !_Switches.noStopWithoutInnerEdge) return inner;
  ZIMListPtrZIMCell bounded;
  TopologicalBasic::GetBnddCells(iVertex, _Body, bounded);
  for (ZIMCell* cell : bounded) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) ThrowInternalError(kCodeImpossibleState);
    if (edge == iBefore || edge == iAfter) continue;
    ZIMFace* faces[2] = {nullptr, nullptr};
    const int nbFaces = GetShellFaces(edge, _Shell, _Body, faces);
    // An inner edge separates two shell faces other than the walked one.
    if (nbFaces >= 2 && faces[0] != _Face && faces[1] != _Face) {
      inner.edges.Append(edge);
      ZIMTopSharpness sharpness;
      // One sharp inner edge is enough to make the vertex not smooth.
      if (_Switches.innerEdgesSmooth &&
          GetGlobalSharpness(_Config, edge, faces[0], faces[1], sharpness, nullptr, _Shell) == kSharp)
        inner.isSmooth = false;
      if (_Switches.noStopWithoutInnerEdge) inner.hasNone = false;
    } else if (nbFaces == 1) {
      // A single shell face means that the shell ends at this edge.
      inner.isOnFreeBorder = true;
    }
  }
  return inner;
}

void ZIMVertexOnFaceIterator::KeepEdgesOfSurroundingFaces(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                                          ZIMListPtrZIMEdge& ioEdges) const {
  ZIMRlmFacesData surrounding;
  try {
    GetSurroundingFaces(_Config, _Body, _Shell, iVertex, _Face, iBefore, _Face, iAfter, surrounding);
  } catch (const ZIMError&) {
    // A failed search counts as no surrounding face, which removes all the inner edges below.
    surrounding.clear();
  }
  const auto isSurrounding = [&](ZIMFace* iFace) {
    for (const ZIMRlmFaceData& record : surrounding)
      if (record.face == iFace) return true;
    return false;
  };
  // Goes backwards over the one-based positions, so that a removal does not shift the entries
  // still to visit.
  for (int position = ioEdges.Size(); position >= 1; --position) {
    ZIMFace* faces[2] = {nullptr, nullptr};
    GetShellFaces(ioEdges[position], _Shell, _Body, faces);
    if (!isSurrounding(faces[0]) && !isSurrounding(faces[1])) ioEdges.RemovePosition(position);
  }
}

// A flag still true at the end forbids a stop, unless there are two inner edges. With only
// concaveCorner set and one inner edge, a concave corner clears the flag and stops the walk; a
// convex one leaves it and does not. With neither corner switch set there is nothing to clear, and
// the vertex stops.
bool ZIMVertexOnFaceIterator::StopsByCorner(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                            const InnerEdges& iInner) const {
  const int nbInner = iInner.edges.Size();
  bool stopsOnConcave = _Switches.concaveCorner;
  bool stopsOnConvex = _Switches.convexCorner;
  // Convexity is worked out for one inner edge only: with two or more the final test already
  // stops, whatever the corner.
  if (nbInner == 1 && (_Switches.concaveCorner || _Switches.convexCorner)) {
    const short convexity = ComputeVertexConvexityInFace(_Config, iVertex, iBefore, iAfter, _Loop, _Face);
    if (convexity == kConcaveEdge) stopsOnConcave = false;
    if (convexity == kConvexEdge) stopsOnConvex = false;
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, _Config, "ZIMVertexOnFaceIterator::StopOnVertex") && _MacroTool &&
        _Switches.convexCorner && convexity == kNoConvexity &&
        IsEndOfFilletChain(iVertex, iInner.edges.First(), iBefore, iAfter))
      stopsOnConvex = false;
  }
  // These two cases come before the corner flags: no inner edge never stops, and smooth inner
  // edges stop only as a pair or more.
  if (iInner.hasNone) return false;
  if (iInner.isSmooth) return nbInner >= 2;
  return (!stopsOnConcave && !stopsOnConvex) || nbInner >= 2;
}

// An edge with fewer than two shell faces does not count as smooth, so onlyBeforeSmoothEdge
// withdraws the stop before a free border edge.
bool ZIMVertexOnFaceIterator::LeavesBySmoothEdge(ZIMEdge* iAfter) const {
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopSharpness sharpness;
  return GetShellFaces(iAfter, _Shell, _Body, faces) >= 2 &&
         GetGlobalSharpness(_Config, iAfter, faces[0], faces[1], sharpness, nullptr, _Shell) != kSharp;
}

bool ZIMVertexOnFaceIterator::EndsListedBorderEdge(ZIMVertex* iVertex) const {
  ZIMListPtrZIMEdge borderEdges;
  _MacroTool->GetListOfBorderEdges(borderEdges);
  // An empty list asks nothing.
  if (borderEdges.IsEmpty()) return true;
  bool isOnBorderEdge = false;
  for (ZIMEdge* edge : borderEdges) isOnBorderEdge = isOnBorderEdge || edge->HasVertex(iVertex);
  return isOnBorderEdge;
}

bool ZIMVertexOnFaceIterator::EndsOnCompletedFreeBorder(ZIMVertex* iVertex, int* oStatus) {
  // A vertex already known to the macro tool needs no search around it.
  if (_MacroTool->IsBorderVertex(iVertex)) {
    if (oStatus) *oStatus = kStatusFreeBorder;
    return true;
  }
  std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(iVertex, _Body, ZIMTopData(_Config));
  ZIM_RETURN_IF_NULL(around, false);
  while (ZIMEdge* edge = around->NextEdge()) {
    ZIMFace* faces[2] = {nullptr, nullptr};
    // Edges of other shells are passed over: they would show too few faces on this shell and be
    // mistaken for a free border.
    if (!ZIMTopTools::GetShell(edge, _Body) || ZIMTopTools::GetShell(edge, _Body) != _Shell) continue;
    if (GetShellFaces(edge, _Shell, _Body, faces) < 2) {
      _MacroTool->AddBorderVertex(iVertex);
      if (oStatus) *oStatus = kStatusFreeBorder;
      return true;
    }
  }
  return false;
}

// Recognises a corner without convexity where one fillet ribbon ends. The geometric conditions are
// tested first, and the ribbons are searched only when these hold.
bool ZIMVertexOnFaceIterator::IsEndOfFilletChain(ZIMVertex* iVertex, ZIMEdge* iInner, ZIMEdge* iBefore,
                                                 ZIMEdge* iAfter) const {
  ZIMFace* faces[2] = {nullptr, nullptr};
  if (GetShellFaces(iInner, _Shell, _Body, faces) < 2) return false;
  ZIMTopSharpness inner;
  if (GetGlobalSharpness(_Config, iInner, faces[0], faces[1], inner, nullptr, _Shell) != kSharp ||
      inner.convexity != kConcaveEdge)
    return false;
  ZIMCrvParam atVertex;
  TopologicalBasic::GetGeometryOn(iVertex, iInner, atVertex);
  // The inner edge is sharp as a whole, yet its faces must meet almost tangentially at this
  // vertex, within half a degree either way.
  if (std::abs(iInner->EvalSharpness(atVertex, faces[0], faces[1], nullptr, nullptr, _Shell, kTangentAngle)) >=
      kTangentAngle)
    return false;

  const auto isSharpWith = [&](ZIMEdge* iEdge, short iConvexity) {
    ZIMFace* edgeFaces[2] = {nullptr, nullptr};
    ZIMTopSharpness sharpness;
    return GetShellFaces(iEdge, _Shell, _Body, edgeFaces) >= 2 &&
           GetGlobalSharpness(_Config, iEdge, edgeFaces[0], edgeFaces[1], sharpness, nullptr, _Shell) == kSharp &&
           sharpness.convexity == iConvexity;
  };
  // The two border edges must be sharp with opposite convexities, in this order along the walk.
  if (!isSharpWith(iBefore, 1) || !isSharpWith(iAfter, -1)) return false;

  // A fillet ribbon ends there, and another one rolls along the inner edge.
  ZIMRibTopOp* ribTopOp = _MacroTool->ReadRibTopOp();
  if (!ribTopOp) return false;
  bool endsThere = false;
  bool rollsAlong = false;
  // Ribbons are numbered from 1; those that are not blends or have no chain are skipped.
  for (int index = 1; index <= ribTopOp->GetNbRib(); ++index) {
    ZIMBlendRib* blend = ribTopOp->GetRib(index) ? ribTopOp->GetRib(index)->GetAsBlendRib() : nullptr;
    ZIMEdgeRibbon* chain = blend ? blend->GetSA() : nullptr;
    if (!chain) continue;
    endsThere = endsThere || chain->GetStartVertex() == iVertex || chain->GetEndVertex() == iVertex;
    if (const ZIMListPtrZIMEdge* edges = chain->GetMacroEdge()) rollsAlong = rollsAlong || edges->Locate(iInner);
  }
  return endsThere && rollsAlong;
}

// True when the walk goes from one covered face to a different covered one across an inner edge,
// and the three edges share the same sharpness. Nothing changes in kind there, so the caller drops
// the stop.
bool ZIMVertexOnFaceIterator::CrossesCoveredFaces(ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMEdge* iInner) const {
  ZIMFace* beyondBefore = GetAdjFace(iBefore, _Face, _Body, _Shell);
  ZIMFace* beyondAfter = GetAdjFace(iAfter, _Face, _Body, _Shell);
  const ZIMListPtrZIMFace& covered = _MacroTool->GetCoveredFaces();
  if (!beyondBefore || !beyondAfter || beyondBefore == beyondAfter || !covered.Locate(beyondBefore) ||
      !covered.Locate(beyondAfter))
    return false;
  const auto kindOf = [&](ZIMEdge* iEdge) {
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopSharpness sharpness;
    GetShellFaces(iEdge, _Shell, _Body, faces);
    GetGlobalSharpness(_Config, iEdge, faces[0], faces[1], sharpness, nullptr, _Shell);
    return sharpness;
  };
  const ZIMTopSharpness before = kindOf(iBefore);
  return before == kindOf(iAfter) && before == kindOf(iInner);
}
