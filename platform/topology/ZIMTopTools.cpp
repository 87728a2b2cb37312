#include "topology/ZIMTopTools.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/cell_users.h"

int ZIMTopTools::GetBnddFacesOnShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, const ZIMBody* iBody,
                                     ZIMFace* oFaces[], int iCapacity) {
  if (!oFaces) iCapacity = 0;
  std::fill_n(oFaces, iCapacity, nullptr);
  if (!iEdge) return 0;
  int count = 0;
  const auto add = [&](ZIMCell* face) {
    if (count < iCapacity) oFaces[count] = static_cast<ZIMFace*>(face);
    ++count;
  };
  if (!iShell) {
    for (const ZIMCellIterator::Entry& user : iEdge->GetUsers(iBody)) add(user.cell);
    return count;
  }
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    for (ZIMCell* face : use->domain->GetBoundedCells()) {
      if (iShell->Contains(face)) add(face);
    }
  }
  return count;
}

ZIMShell* ZIMTopTools::GetShell(const ZIMCell* iCell, const ZIMBody* iBody, short* oSide) {
  if (!iCell || iCell->GetDimension() > kFaceDimension) return nullptr;
  if (iCell->GetDimension() == kFaceDimension) {
    ZIMDomain* shell = TopologicalBasic::GetDomain(iCell, iBody, kFaceDimension);
    if (shell) shell->Owns(iCell, oSide);
    return static_cast<ZIMShell*>(shell);
  }
  // The first user that lies in a shell gives it: the users are walked in place, with none asked past it.
  ZIMShell* shell = nullptr;
  VisitUsers(iCell, iBody, [&](const ZIMCellIterator::Entry& iUser) {
    if (!shell) shell = GetShell(iUser.cell, iBody, oSide);
  });
  return shell;
}

void ZIMTopTools::GetAllEdges(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges) {
  if (!iFace) return;
  // The face's edges come once each already.
  if (oEdges.IsEmpty()) {
    oEdges = iFace->GetEdges();
  } else {
    oEdges.AppendMissing(iFace->GetEdges());
  }
}

bool ZIMTopTools::IsSharingTopology(const ZIMFace* iFace1, const ZIMFace* iFace2) {
  // Every edge has its vertices, so that faces with an edge in common have a vertex in common too.
  if (iFace1 && iFace1 == iFace2) return true;
  return ::IsSharingTopology(iFace1, iFace2);
}

void ZIMTopTools::GetBnddEdgesOnFace(const ZIMVertex* iVertex, const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges) {
  if (!iVertex) return;
  GetBnddEdgesOnFaceAndLoop(iVertex, iFace, nullptr, kSideUnknown, oEdges);
  // The edge at the loose end of an open loop makes no corner.
  for (ZIMEdge* edge : iVertex->GetAllEdges()) {
    if (edge->IsOnBoundaryOf(iFace)) oEdges.AppendIfAbsent(edge);
  }
}

bool ZIMTopTools::EvalTransversalCurvature(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMFace* iFace,
                                           double& oCurvature) {
  const ZIMEdgeCurve* curve = iEdge ? iEdge->GetCurve() : nullptr;
  const ZIMPCurve* pcurve = curve ? iEdge->GetPCurve(iFace) : nullptr;
  if (!pcurve) return false;
  const ZIMSurParam place = pcurve->EvalSurParam(curve->GetEquivalentParam(iParam, curve, pcurve));
  ZIMMathVector tangent, normal;
  if (!iEdge->EvalTangent(iParam, tangent) || !iFace->EvalNormal(place, normal)) return false;

  // The direction across the edge is a Su + b Sv; the second fundamental form gives the curvature along it.
  const ZIMSurEvalLocal local = iFace->GetSurface()->Eval(place, 2);
  const double area = Dot(Cross(local.GetDerivU(), local.GetDerivV()), normal);
  if (std::abs(area) < ZIMGetTolerance(iEdge->GetFactory()).GetProductEpsilon()) return false;
  const ZIMMathVector across = Cross(normal, tangent).Normalized();
  const double a = Dot(Cross(across, local.GetDerivV()), normal) / area;
  const double b = Dot(Cross(local.GetDerivU(), across), normal) / area;
  oCurvature =
      Dot(local.GetDerivUU() * (a * a) + local.GetDerivUV() * (2 * a * b) + local.GetDerivVV() * (b * b), normal);
  return true;
}

bool ZIMTopTools::EvalTransversalCurvature(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMFace* iFace,
                                           double& oCurvature) {
  ZIMCrvParam param;
  return GetParamOnEdge(iVertex, iEdge, param) && EvalTransversalCurvature(iEdge, param, iFace, oCurvature);
}
