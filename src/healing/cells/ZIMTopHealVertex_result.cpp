// The new geometry of a vertex, and its transfer to the vertex of the result.

#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

// The new macro point joins one point per edge, the healed one where the edge has it and else the
// input one. With three edges of which one is healed, the list holds one healed point and two
// input points.
void ZIMTopHealVertex::GenerateHealedMacroPoint() {
  ZIM_RETURN_IF_NULL(!_HMacroPoint);
  CompleteAs(ZIMTopHealNtrl);

  ZIMList<ZIMPoint*> points;
  bool hasChanged = false;
  for (ZIMTopOpEdge* edge : _Edges) {
    ZIMPointOnEdgeCurve* input = edge->GetPOEC(this);
    ZIMPointOnEdgeCurve* healed = ZIMTopHealEdge::Cast(edge)->GetPOEC(this);
    ZIM_RETURN_IF_NULL(healed || input);
    points.AppendIfAbsent(healed ? healed : input);
    hasChanged = hasChanged || (healed && healed != input);
  }
  // With no new edge point, _HMacroPoint stays null. HasMacroPointChanged then answers false, and
  // the touch and switch methods below do nothing.
  if (!hasChanged) return;

  // Points that lie on or cut the vertex come from no edge, so the loop above misses them. They
  // must already belong to the input macro point, and they are carried over so that the new one
  // does not lose them.
  for (ZIMPoint* point : RetrieveLyingOnOrCuttingPoints()) {
    if (!_MacroPoint || !_MacroPoint->IsContaining(point)) ThrowBadTopology();
    points.AppendIfAbsent(point);
  }
  _HMacroPoint = GetFactory()->CreateMacroPoint({points.begin(), points.end()});
}

std::vector<ZIMPoint*> ZIMTopHealVertex::RetrieveLyingOnOrCuttingPoints() const {
  std::vector<ZIMPoint*> points;
  ZIMTopologicalOperator(GetFactory(), {GetSoftwareConfiguration()}).RetrieveLyingOnOrCuttingPoint(_Vertex, points);
  return points;
}

bool ZIMTopHealVertex::HasMacroPointChanged() const {
  return _HMacroPoint && _MacroPoint && _HMacroPoint != _MacroPoint;
}

void ZIMTopHealVertex::TouchVertex() {
  if (!HasMacroPointChanged()) return;
  ZIM_RETURN_IF_NULL(_Vertex && GetBody());
  if (!_Vertex->IsTouched(GetBody())) _Vertex->Touch(GetBody());
}

void ZIMTopHealVertex::UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator) {
  ZIM_RETURN_IF_NULL(!_HVertex && iDuplicator);
  _HVertex = ZIMCast<ZIMVertex>(iDuplicator->GetDuplicatedCell(_Vertex));
}

ZIMVertex* ZIMTopHealVertex::GetHVertex() const {
  ZIM_RETURN_IF_NULL(_HVertex, nullptr);
  return _HVertex;
}

void ZIMTopHealVertex::SwitchToHealedMacroPoint() {
  if (!HasMacroPointChanged()) return;
  ZIM_RETURN_IF_NULL(_HVertex);
  _HVertex->SetMacroPoint(_HMacroPoint);
}

// The edge points are set first and the macro point last. An early return inside the loop
// therefore leaves the macro point of the result vertex as it was.
void ZIMTopHealVertex::SwitchToHealedPOECs() {
  if (!HasMacroPointChanged()) return;
  for (ZIMTopOpEdge* edge : _Edges) {
    const ZIMTopHealEdge* healEdge = ZIMTopHealEdge::Cast(edge);
    short side = kSideUnknown;
    const ZIMPointOnEdgeCurve* input = edge->GetPOEC(this);
    ZIMPointOnEdgeCurve* healed = healEdge->GetPOEC(this, &side);
    ZIM_RETURN_IF_NULL(side != kSideUnknown);
    // An edge whose point did not change is skipped, so nothing is written for it on the result
    // vertex.
    if (!input || !healed || healed == input) continue;
    ZIM_RETURN_IF_NULL(_HVertex && healEdge->GetHEdge());
    _HVertex->SetPointOnEdge(healEdge->GetHEdge(), healed, side);
  }
  SwitchToHealedMacroPoint();
}
