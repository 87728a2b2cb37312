/*
 * Answers small lookups for the healing cells: the context of an object, the ends of an edge, the
 * result face, a loop corner, and positions or normals on surfaces. Most of them cast a general
 * topology object to its healing type and pass a missing one on as null or an empty optional, so
 * callers must test the answer.
 */
#include "healing/cells/cell_tools.h"

#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "topology/TopologicalBasic.h"

const ZIMTopHealContext* ContextOf(const ZIMTopOpObject& iObject) {
  const ZIMTopHealContainer* container = iObject.GetHealContainer();
  return container ? container->GetContext() : nullptr;
}

std::array<ZIMTopHealVertex*, 2> HealEndsOf(const ZIMTopOpEdge& iEdge) {
  return {ZIMTopHealVertex::Cast(iEdge.GetStartVertex()), ZIMTopHealVertex::Cast(iEdge.GetEndVertex())};
}

ZIMFace* ResultFaceOf(ZIMTopOpFace* iFace) {
  const ZIMTopHealFace* face = ZIMTopHealFace::Cast(iFace);
  return face ? face->GetHFace() : nullptr;
}

ZIMTopHealLoopCorner* FindLoopCorner(const ZIMTopOpVertex& iVertex, const ZIMTopOpEdge& iEdge,
                                     const ZIMTopOpFace* iFace) {
  ZIMTopOpLoopCorner* corner = iVertex.GetLoopCorner(&iEdge, iFace);
  return corner ? ZIMTopHealLoopCorner::Cast(corner) : nullptr;
}

std::optional<ZIMSurParam> FindInputParam(const ZIMTopOpVertex& iVertex, const ZIMTopOpEdge& iEdge,
                                          const ZIMTopOpFace& iFace) {
  ZIMCrvParam param;
  // The call picks the p-curve for this vertex, edge and face, and fills param with the vertex's
  // place on it. EvalSurParam then turns that into (u, v) on the face.
  const ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iVertex.GetSoftwareConfiguration(), iVertex.GetCell(),
                                                            iEdge.GetCell(), iFace.GetCell(), param);
  return pcurve ? std::optional(pcurve->EvalSurParam(param)) : std::nullopt;
}

double AngleBetweenNormals(const ZIMSurface& iSurface1, const ZIMSurParam& iParam1, const ZIMSurface& iSurface2,
                           const ZIMSurParam& iParam2) {
  const std::optional<ZIMMathDirection> normal1 = iSurface1.EvalNormal(iParam1),
                                        normal2 = iSurface2.EvalNormal(iParam2);
  // A missing normal gives the same 0 as two parallel normals, so a caller cannot tell the two
  // cases apart.
  return normal1 && normal2 ? normal1->GetAngleTo(*normal2) : 0;
}
