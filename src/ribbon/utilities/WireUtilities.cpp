/*
 * Measures a chain of edges and walks along it by curve length. CreateWireUtilities learns whether
 * the chain is closed, then CalcLengths stores one link per edge, in chain order, with its limits,
 * orientation and length; the queries only read these links. GetLink maps an index, counted from
 * _Offset + 1, to its link and answers null outside the chain. Walks advance through GetNextIndex,
 * which wraps round a closed chain, so on an open one a null link marks the end.
 */
#include "ribbon/utilities/WireUtilities.h"

#include "base/ZIMError.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMWire.h"
#include "topology/small_bodies.h"
#include "topops/DraftUtilities.h"

namespace {

/// Any direction but kForward walks towards the chain's start.
int StepOf(int iDir) { return iDir == kForward ? kForward : kBackward; }

}  // namespace

// The wire is built only to ask whether the edges close on themselves. Edges that give no wire
// yield null.
std::unique_ptr<WireUtilities> WireUtilities::CreateWireUtilities(const ZIMListPtrZIMEdge& iEdges,
                                                                  const ZIMRawCollint& iOrientations, int iOffset,
                                                                  ZIMGeoFactory* iFactory,
                                                                  ZIMSoftwareConfiguration* iConfig) {
  ZIM_RETURN_IF_NULL(iFactory && iConfig, nullptr);
  ZIMBody* body = DraftUtilities::CreateSingleWireFromEdges(iFactory, iEdges);
  ZIMWire* wire = GetFirstWire(body);
  if (!wire) {
    iFactory->Remove(body);
    return nullptr;
  }
  // The closure must be read here, while the wire still exists.
  std::unique_ptr<WireUtilities> utilities(new WireUtilities(iOffset, wire->IsClosed(), iFactory, iConfig));
  // The temporary wire goes; its edges are the caller's.
  body->RemoveDomain(wire);
  // The wire was taken out of the body above, so removing the body does not cover it and it needs
  // a removal of its own.
  iFactory->Remove(body);
  iFactory->Remove(wire);
  utilities->CalcLengths(iEdges, iOrientations);
  return utilities;
}

bool WireUtilities::CalcLengths(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iOrientations) {
  for (int position = 1; position <= iEdges.Size(); ++position) {
    ZIMEdge* edge = iEdges[position];
    ZIM_RETURN_IF_NULL(edge && edge->GetCurve(), false);
    // The product tells whether the curve runs along the chain (1) or against it (-1): an edge of
    // orientation -1 listed with -1 gives 1. iOrientations needs an entry for each edge.
    const short orientation = (edge->GetOrientation() == 1 ? 1 : -1) * iOrientations[position];
    _Links.push_back(
        {edge, edge->GetCurve(), {_Config, edge->GetCurve()}, edge->GetLimits(), orientation, edge->GetLength()});
    _TotalLength += _Links.back().length;
  }
  return true;
}

// Moves iLength along the chain from a point that must lie within the limits of its edge. On
// failure oIndex is 0 and oParam is not set.
bool WireUtilities::CalcPosition(int iIndex, const ZIMCrvParam& iParam, double iLength, int iDir, int& oIndex,
                                 ZIMCrvParam& oParam) const {
  oIndex = 0;
  const Link* link = GetLinkHolding(iIndex, iParam);
  // The total length is the ceiling for a closed chain too, so a move makes at most one full turn.
  if (!link || iLength < 0 || iLength > _TotalLength) return false;
  if (iLength < _Factory->GetResolution()) {
    oIndex = iIndex;
    oParam = iParam;
    return true;
  }

  const double epsilon = ZIMGetTolerance(_Factory).GetLengthEpsilon();
  const int step = StepOf(iDir);
  // What remains to be walked past the exit of the starting edge; negative when the move ends
  // before it. For a move of 10 that starts 4 before the exit, 6 remain.
  double beyond = iLength - link->GetLengthBetween(iParam, link->GetExit(step));
  // At the end of an open chain, a move that ends within the tolerance of it, on either side, stays on that edge.
  const bool endsAtOpenEnd = beyond < epsilon && !GetLink(GetNextIndex(iIndex, step));
  // A move that ends clearly before the exit stays on this edge. Where a next edge exists, one
  // that ends on the joint or less than the tolerance past it stays only when walking with step 1;
  // backwards it passes to the next edge.
  if (beyond <= -epsilon || endsAtOpenEnd || (beyond >= 0 && beyond < epsilon && step == 1)) {
    oIndex = iIndex;
    // The length is signed by the curve's own parameter: if the exit lies at a lower parameter
    // than the start, a move of 2 is passed as -2.
    oParam = link->lengths.GetParamFromLength(iParam, link->GetExit(step) < iParam ? -iLength : iLength);
    return true;
  }

  int index = iIndex;
  // The bound on turns ends the loop on a closed chain, where GetNextIndex would go round for
  // ever.
  for (int count = 0; count <= GetNbEdges(); ++count) {
    index = GetNextIndex(index, step);
    link = GetLink(index);
    if (!link) return false;
    // With 6 remaining and a next edge of length 5, 1 is carried to the edge after it. The
    // tolerance keeps a move that ends at the far end of an edge on that edge.
    if (beyond - link->length <= epsilon) {
      oIndex = index;
      // Counted from the end where the walk enters the edge. Orientation times step gives the
      // sign: on an edge that runs against the chain, walked forwards, 3 becomes -3.
      oParam = link->lengths.GetParamFromLength(link->GetExit(-step), link->orientation * step * beyond);
      return true;
    }
    beyond -= link->length;
  }
  return false;
}

bool WireUtilities::CalcCrvDistance(int iIndex1, const ZIMCrvParam& iParam1, int iIndex2, const ZIMCrvParam& iParam2,
                                    int iDir, double& oLength) const {
  oLength = 0;
  const Link* first = GetLinkHolding(iIndex1, iParam1);
  const Link* last = GetLinkHolding(iIndex2, iParam2);
  if (!first || !last) return false;
  // On a single edge the direct length is taken whatever iDir is, so a closed chain is not walked
  // round.
  if (first == last) {
    oLength = first->GetLengthBetween(iParam1, iParam2);
    return true;
  }

  const int step = StepOf(iDir);
  // The sum is the rest of the first edge, the whole edges between, and the part of the last one
  // up to iParam2: 2, 5 and 3 give 10.
  double length =
      first->GetLengthBetween(iParam1, first->GetExit(step)) + last->GetLengthBetween(last->GetExit(-step), iParam2);
  for (int index = GetNextIndex(iIndex1, step); index != iIndex2; index = GetNextIndex(index, step)) {
    // Walking away from iIndex2 on an open chain runs off its end. oLength is then still 0, as it
    // is set only once the sum is complete.
    if (!GetLink(index)) return false;
    length += GetLink(index)->length;
  }
  oLength = length;
  return true;
}

bool WireUtilities::GetLength(int iIndex, double& oLength) const {
  const Link* link = GetLink(iIndex);
  oLength = link ? link->length : 0;
  return link != nullptr;
}

bool WireUtilities::Evaluate(int iIndex, const ZIMCrvParam& iParam, ZIMMathPoint* oPoint, ZIMMathDirection* oTangent,
                             short* oOrientation) const {
  const Link* link = GetLink(iIndex);
  ZIM_RETURN_IF_NULL(link, false);
  const ZIMCrvEvalLocal local = link->curve->Eval(iParam, ZIMCrvEvalCommand::EvalFirstDerivative);
  if (oPoint) *oPoint = local.GetPoint();
  // The orientation turns the curve's derivative so that the tangent points along the chain.
  if (oTangent) *oTangent = ZIMMathDirection(local.GetFirstDeriv().Normalized() * link->orientation);
  if (oOrientation) *oOrientation = link->orientation;
  return true;
}

bool WireUtilities::GetExtremity(bool iStart, int& oIndex, ZIMCrvParam& oParam, ZIMMathPoint* oPoint,
                                 ZIMMathDirection* oTangent) const {
  if (_Links.empty()) return false;
  // With an offset of 10 and 4 edges, the start is index 11 and the end 14. The exit in the
  // outward direction is the free end of that edge.
  oIndex = _Offset + (iStart ? 1 : GetNbEdges());
  oParam = GetLink(oIndex)->GetExit(iStart ? kBackward : kForward);
  return Evaluate(oIndex, oParam, oPoint, oTangent, nullptr);
}

bool WireUtilities::FindIntersection(ZIMSurface* iSurface, const ZIMMathPoint& iPoint, int& oIndex,
                                     ZIMCrvParam& oParam) const {
  oIndex = 0;
  ZIM_RETURN_IF_NULL(iSurface, false);
  // Edges are tried in chain order and the first that gives an intersection is taken.
  for (int position = 1; position <= GetNbEdges(); ++position) {
    const Link& link = _Links[position - 1];
    if (DraftUtilities::FindSingleIntersectionCrvSur(_Factory, _Config, link.curve, iSurface, iPoint, link.limits,
                                                     _Factory->GetResolution(), oParam)) {
      oIndex = _Offset + position;
      return true;
    }
  }
  return false;
}

bool WireUtilities::IntersectionIndex(ZIMFace* iFace, int& oIndex, ZIMCrvParam* oParam, ZIMSurParam* oSurParam,
                                      ZIMEdge*& oEdge) const {
  ZIM_RETURN_IF_NULL(iFace && iFace->GetSurface(), false);
  const ZIMMathBox box = iFace->GetBoundingBox();
  for (int position = 1; position <= GetNbEdges(); ++position) {
    const Link& link = _Links[position - 1];
    // Boxes that do not meet rule the edge out before the costlier intersection is computed.
    if (!link.edge->GetBoundingBox().IsIntersecting(box)) continue;
    int nbPoints = 0;
    try {
      const auto intersection = ZIMCreateIntersection(_Factory, _Config, link.edge->GetCurve(), iFace->GetSurface());
      intersection->SetLimits(link.limits);
      intersection->Run();
      // The outputs are overwritten at each point, also on edges that are then passed over, so
      // they count only when the answer is true.
      for (; intersection->NextPoint(); ++nbPoints) {
        if (oParam) *oParam = intersection->GetCurveParam();
        if (oSurParam) *oSurParam = intersection->GetSurParam();
      }
    } catch (const ZIMError&) {
      continue;  // The edge counts as not met.
    }
    // Only an edge met exactly once is accepted; none or several points leave the choice open, and
    // the search goes on.
    if (nbPoints != 1) continue;
    oIndex = position;
    oEdge = link.edge;
    return true;
  }
  return false;
}

// With an offset of 10 and 4 edges, 15 becomes 11 and 10 becomes 14. Only one step past either end
// is wrapped; an index further out, or on an open chain, stays as it is.
void WireUtilities::GetValidEdgeIndex(int& ioIndex) const {
  if (!_IsClosed) return;
  if (ioIndex == _Offset + GetNbEdges() + 1) {
    ioIndex = _Offset + 1;
  } else if (ioIndex == _Offset) {
    ioIndex = _Offset + GetNbEdges();
  }
}

const WireUtilities::Link* WireUtilities::GetLink(int iIndex) const {
  const int position = iIndex - _Offset;
  return position >= 1 && position <= GetNbEdges() ? &_Links[position - 1] : nullptr;
}

const WireUtilities::Link* WireUtilities::GetLinkHolding(int iIndex, const ZIMCrvParam& iParam) const {
  const Link* link = GetLink(iIndex);
  // A parameter just outside the limits, within the length tolerance, still counts as on the edge.
  return link && link->limits.IsContaining(iParam, ZIMGetTolerance(_Factory).GetLengthEpsilon()) ? link : nullptr;
}

int WireUtilities::GetNextIndex(int iIndex, int iStep) const {
  iIndex += iStep;
  GetValidEdgeIndex(iIndex);
  return iIndex;
}
