/*
 * Sorts each operand into curves and points or shells, then meets every domain of the first with
 * every domain of the second and gathers what they share in one new body. RunOperator checks the
 * operands before any geometry is made. DomainMeetings then picks the routine for each pair: wires
 * and shells go to the topological operator, whose pieces are emptied into the result, while
 * points are compared here by distance. The body is completed once, after the last pair.
 */
#include "topops/ZIMTopIntersect.h"

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"

namespace {

/// The domains of a body by dimension: vertex domains, wires, shells (those of its solids included).
struct Operand {
  ZIMBody* body;
  ZIMListPtrZIMDomain domains;
  bool hasShells = false;
  bool hasCurves = false;

  // In a mixed body the shells win and the curves are left out of the list, which does no harm
  // because IsPure turns such a body away before the list is read.
  explicit Operand(ZIMBody* iBody) : body(iBody) {
    ZIMListPtrZIMDomain curves, shells;
    iBody->GetAllDomains(kVertexDimension, kEdgeDimension, curves);
    iBody->GetAllDomains(kFaceDimension, kFaceDimension, shells);
    hasCurves = !curves.IsEmpty();
    hasShells = !shells.IsEmpty();
    domains = hasShells ? shells : curves;
  }
  /// Only curves and points, or only shells.
  bool IsPure() const { return hasCurves != hasShells; }
};

/// Intersects the domains of two bodies pair by pair, and gathers the pieces into one body.
class DomainMeetings {
 public:
  // The operator is given the result body, so _Result has to be initialised, and therefore
  // declared, before _Operator.
  DomainMeetings(ZIMGeoFactory* iFactory, const ZIMTopData& iData)
      : _Factory(iFactory), _Result(iFactory->CreateBody()), _Operator(iFactory, iData, _Result) {}

  // Two shells match no branch and add nothing; RunOperator has already refused that pairing.
  void Add(ZIMDomain* iDomain1, ZIMBody* iBody1, ZIMDomain* iDomain2, ZIMBody* iBody2) {
    auto* wire1 = dynamic_cast<ZIMWire*>(iDomain1);
    auto* wire2 = dynamic_cast<ZIMWire*>(iDomain2);
    auto* shell1 = dynamic_cast<ZIMShell*>(iDomain1);
    auto* shell2 = dynamic_cast<ZIMShell*>(iDomain2);
    auto* point1 = dynamic_cast<ZIMVertexInVolume*>(iDomain1);
    auto* point2 = dynamic_cast<ZIMVertexInVolume*>(iDomain2);
    if (wire1 && wire2) return Take(_Operator.IntersectWires(wire1, wire2, iBody1, iBody2));
    if (wire1 && shell2) return Take(_Operator.IntersectWireShell(wire1, shell2, iBody1, iBody2));
    // IntersectWireShell takes the wire first, so the bodies are swapped together with the domains
    // and each domain stays paired with its own body.
    if (shell1 && wire2) return Take(_Operator.IntersectWireShell(wire2, shell1, iBody2, iBody1));
    if (point1 && wire2) return AddPointOnWire(point1->GetVertex(), iDomain1, wire2);
    if (wire1 && point2) return AddPointOnWire(point2->GetVertex(), iDomain2, wire1);
    if (point1 && point2) return AddPointOnPoint(point1->GetVertex(), point2->GetVertex());
  }

  ZIMBody* GetResult() const { return _Result; }

 private:
  /// Moves the domains of a piece into the result; the piece body goes.
  void Take(ZIMBody* iPiece) {
    // A pair that yields no piece adds nothing to the result.
    if (!iPiece) return;
    for (int index = 1; index <= iPiece->GetNbDomains(); ++index) _Result->AddDomain(iPiece->GetDomain(index));
    _Factory->Remove(iPiece);
  }

  /// A point within the resolution of an edge of the wire gives a vertex there, lying on that edge or its end.
  void AddPointOnWire(ZIMVertex* iPoint, ZIMDomain* iPointDomain, ZIMWire* iWire) {
    if (!iPoint) return;
    const ZIMMathPoint position = iPoint->GetMathPoint();
    const double resolution = _Factory->GetResolution();
    for (ZIMEdge* edge : iWire->GetEdges()) {
      // The search is bounded by the edge's limits, so a point beyond an end is measured to that
      // end and not to the curve's extension.
      const ZIMCrvParam foot = edge->GetCurve()->FindNearestParam(position, edge->GetLimits());
      if (edge->EvalPoint(foot).DistanceTo(position) > resolution) continue;
      ZIMVertex* vertex = CreateVertexAt(iPoint);
      // At an end of the edge the new vertex lies on the end vertex and no point on curve is
      // passed; elsewhere it lies on the edge, at the point on its curve.
      ZIMVertex* end = FindEndAt(edge, foot);
      ZIMPointOnEdgeCurve* point = EnsurePointOnCurve(vertex, edge->GetCurve(), foot);
      _Operator.SetLyingOn(vertex, end ? static_cast<ZIMCell*>(end) : edge, end ? nullptr : point);
      Report(vertex, iPointDomain->GetCell(1), edge);
      // Stops at the first edge that is near enough. A point at the vertex shared by edges 1 and 2
      // is within the resolution of both, and going on would make a second vertex there.
      return;
    }
  }

  // The new vertex takes the macro point of the first point, even when the second lies a little
  // away within the resolution, and lies on both.
  void AddPointOnPoint(ZIMVertex* iPoint1, ZIMVertex* iPoint2) {
    if (!iPoint1 || !iPoint2) return;
    if (iPoint1->GetMathPoint().DistanceTo(iPoint2->GetMathPoint()) > _Factory->GetResolution()) return;
    ZIMVertex* vertex = CreateVertexAt(iPoint1);
    _Operator.SetLyingOn(vertex, iPoint2);
    Report(vertex, iPoint1, iPoint2);
  }

  /// A new vertex domain of the result at the point, lying on it.
  ZIMVertex* CreateVertexAt(ZIMVertex* iPoint) {
    ZIMVertex* vertex = _Result->CreateVertex();
    AddPointToVertex(vertex, iPoint->GetMacroPoint());
    _Operator.SetLyingOn(vertex, iPoint);
    ZIMDomain* domain = _Result->CreateVertexInVolume();
    domain->AddCell(vertex);
    _Result->AddDomain(domain);
    return vertex;
  }

  void Report(ZIMCell* iCell, ZIMCell* iSource1, ZIMCell* iSource2) const {
    // Without a journal the vertex is still made and only the report is left out.
    if (ZIMQRXJournalList* journal = _Operator.GetJournal()) journal->ReportCreation({iSource1, iSource2}, iCell);
  }

  ZIMGeoFactory* _Factory;
  /// Makes the cells of the pieces, so that they need no modifiable operand.
  ZIMBody* _Result;
  ZIMTopologicalOperator _Operator;
};

}  // namespace

ZIMTopIntersect::ZIMTopIntersect(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2)
    : ZIMTopOperator(iFactory, iData), _Body1(iBody1), _Body2(iBody2) {}

int ZIMTopIntersect::RunOperator() {
  // Has to come first, as Operand calls into the body it is given.
  if (!_Factory || !_Body1 || !_Body2) throw ZIMQRXInputError("ZIMTopIntersect: an operand is missing.");
  const Operand operand1(_Body1);
  const Operand operand2(_Body2);
  // A body is pure when exactly one flag is set: wires alone give true and false, and pass; a
  // mixed body (true, true) and an empty one (false, false) are both refused.
  if (!operand1.IsPure() || !operand2.IsPure() || (operand1.hasShells && operand2.hasShells))
    throw ZIMQRXInputError("ZIMTopIntersect: the operands are neither two wire bodies nor a wire body and a shell.");

  DomainMeetings meetings(_Factory, GetTopData());
  for (ZIMDomain* domain1 : operand1.domains) {
    for (ZIMDomain* domain2 : operand2.domains) meetings.Add(domain1, _Body1, domain2, _Body2);
  }
  ZIMBody* result = meetings.GetResult();
  result->Completed(false, "ZIMTopIntersect", GetTopData());
  SetResult(result);
  return 0;
}

std::unique_ptr<ZIMTopIntersect> ZIMCreateTopIntersect(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                       ZIMBody* iBody1, ZIMBody* iBody2) {
  if (!iFactory || !iBody1 || !iBody2) return nullptr;
  return std::make_unique<ZIMTopIntersect>(iFactory, iData, iBody1, iBody2);
}
