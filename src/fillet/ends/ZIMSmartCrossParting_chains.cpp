// The trimming of the two chains of parting border edges of the cross-parting end: each is oriented away from the
// other contact and cut to the chain length round its target edge.

#include <cmath>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"

namespace {

constexpr int kNoContactPoint = 1;
constexpr int kNoSectionEvaluation = 2;
constexpr int kNoPartingNormal = 3;
constexpr int kLevelWithTargetEdge = 4;

/// Takes out of the wire, walking from the target edge in one direction, every edge past the chain length.
void TrimOneWay(ZIMWire* ioWire, int iTarget, int iStep, ZIMEdge* iTargetEdge, const ZIMMathPoint& iContact,
                double iLength) {
  ZIMListPtrZIMCell dropped;
  double sum = 0;
  bool past = false;
  for (int position = iTarget + iStep; position >= 1 && position <= ioWire->GetNbCells(); position += iStep) {
    auto* edge = static_cast<ZIMEdge*>(ioWire->GetCell(position));
    if (!past && position == iTarget + iStep) {
      if (ZIMVertex* shared = GetSharedVertex(edge, iTargetEdge)) sum += iContact.DistanceTo(shared->GetMathPoint());
      past = sum > iLength;
    }
    if (past) {
      dropped.Append(edge);
      continue;
    }
    sum += edge->GetLength();
    past = sum > iLength;
  }
  ioWire->RemoveCells(dropped);
}

}  // namespace

/// What a chain is oriented by at its support's contact: the contact and the target edge's unit tangent there, in the
/// wire's direction; the section's end point and tangent on the support; the parting's normal.
struct ZIMSmartCrossParting::ChainContact {
  ZIMMathPoint contact;
  ZIMMathVector tangent;
  ZIMMathPoint point;
  ZIMMathVector derivative;
  ZIMMathVector normal;
};

int ZIMSmartCrossParting::TrimBorderChains() {
  ZIM_RETURN_IF_NULL(_Rib && _Factory && _Parting && _MacroTool, 0);
  ZIM_RETURN_IF_NULL(_TargetEdges[0] && _TargetEdges[1] && _PartingVertices[0] && _PartingVertices[1], 0);
  ZIM_RETURN_IF_NULL(_ChainWires[0] && _ChainWires[1], 0);
  MakePartingShell();
  std::array<ChainContact, 2> contacts;
  for (int k = 0; k < 2; ++k)
    if (const int code = ReadChainContact(k, contacts[k]); code != 0) return code;
  if (const int code = OrientChains(contacts); code != 0) return code;

  // Edges that both chains end with belong to neither.
  while (_ChainWires[0]->GetNbCells() > 0 && _ChainWires[1]->GetNbCells() > 0 &&
         _ChainWires[1]->Owns(_ChainWires[0]->GetCell(_ChainWires[0]->GetNbCells()))) {
    _ChainWires[0]->RemoveCell(_ChainWires[0]->GetCell(_ChainWires[0]->GetNbCells()));
    _ChainWires[1]->RemoveCell(_ChainWires[1]->GetCell(_ChainWires[1]->GetNbCells()));
  }

  for (int k = 0; k < 2; ++k) {
    auto* target = static_cast<ZIMEdge*>(_TargetEdges[k]);
    for (int step : {1, -1}) {
      const int at = _ChainWires[k]->GetCellIndex(target);
      if (at == 0) break;
      TrimOneWay(_ChainWires[k], at, step, target, contacts[k].contact, _ChainLength);
    }
  }
  return 0;
}

void ZIMSmartCrossParting::MakePartingShell() {
  // The initial faces of the parting, in a shell of their own.
  ZIMListPtrZIMFace faces;
  ZIMRawCollint orientations;
  _Parting->GetInitialPartingFaces(_PartingIndex, faces, orientations);
  _PartingBody = _Factory->CreateBody();
  _PartingShell = _PartingBody->CreateShell();
  for (int position = 1; position <= faces.Size(); ++position)
    _PartingShell->AddCell(faces[position], static_cast<short>(orientations[position]));
  _PartingBody->AddDomain(_PartingShell);
}

int ZIMSmartCrossParting::ReadChainContact(int k, ChainContact& oContact) {
  const int support = _MacroTool->GetPosRolling(k + 1);
  auto* target = static_cast<ZIMEdge*>(_TargetEdges[k]);
  if (!GetContactPointAndTangent(k, oContact.contact, oContact.tangent)) return kNoContactPoint;
  oContact.tangent = oContact.tangent.Normalized();
  if (_ChainWires[k]->GetCellOrientation(target) == -1) oContact.tangent = -oContact.tangent;

  ZIMTopRibNuplet* section = _Rib->GetNuplet(_LastIndices[k]);
  ZIMMathVector unused;
  if (!section->EvalOnNuplet(_Direction, support, kAskPoint, oContact.point, unused) ||
      !section->EvalTangentOnNuplet(_Direction, support, oContact.derivative))
    return kNoSectionEvaluation;

  // The normal of the last face of the parting shell that carries the target edge at the contact.
  for (int position = _PartingShell->GetNbCells(); position >= 1; --position) {
    short orientation = 1;
    auto* face = ZIMCast<ZIMFace>(_PartingShell->GetCell(position, &orientation));
    ZIMSurParam param;
    if (!face || !target->GetPCurve(face) ||
        !TopologicalBasic::GetGeometryOn(_MacroTool->GetSoftwareConfiguration(), face, target, _PartingVertices[k],
                                         param) ||
        !face->EvalNormal(param, oContact.normal))
      continue;
    if (orientation == -1) oContact.normal = -oContact.normal;
    return 0;
  }
  return kNoPartingNormal;
}

int ZIMSmartCrossParting::OrientChains(std::array<ChainContact, 2>& ioContacts) {
  // Each chain runs away from the other contact; its side is that of the section's run across the parting.
  const double resolution = ZIMGetTolerance(_Factory).GetResolution();
  const double small = ZIMGetTolerance(_Factory).GetScalarEpsilon();
  for (int k = 0; k < 2; ++k) {
    ChainContact& contact = ioContacts[k];
    const double along = Dot(ioContacts[1 - k].point - contact.point, contact.tangent);
    if (std::abs(along) < resolution) return kLevelWithTargetEdge;
    if (along > 0) {
      _ChainWires[k]->Invert();
      contact.tangent = -contact.tangent;
    }
    const double side = Dot(Cross(contact.normal, contact.tangent), contact.derivative);
    if (side > small)
      _ChainSides[k] = 1;
    else if (side < -small)
      _ChainSides[k] = -1;
  }
  return 0;
}
