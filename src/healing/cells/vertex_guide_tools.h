#pragma once

// What the ways of guiding the edges of a vertex share.

#include <vector>

#include "geometry/ZIMPlane.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurParam.h"
#include "healing/cells/cell_tools.h"

/// An edge of a vertex, the face that follows it round the vertex, and the edge after that face.
struct RotationStep {
  ZIMTopHealEdge* edge;
  ZIMTopOpFace* face;
  ZIMTopHealEdge* nextEdge;
};

/// The edges of a complete vertex, in rotation order once it is ordered.
std::vector<ZIMTopHealEdge*> EdgesAround(ZIMTopHealVertex& iVertex);
/// One turn round an ordered vertex; empty, with a null report, when the turn does not close.
std::vector<RotationStep> ClosedRotation(ZIMTopHealVertex& iVertex);
bool HasFrozenEdge(const std::vector<RotationStep>& iSteps);

inline ZIMSurParam Middle(const ZIMSurParam& iA, const ZIMSurParam& iB) { return ZIMSurParam(0.5, 0.5, iA, iB); }
/// Halfway between the ends of two edges on a face of both.
ZIMSurParam MiddleOnFace(ZIMTopOpVertex& iVertex, ZIMTopOpEdge& iEdge1, ZIMTopOpEdge& iEdge2, ZIMTopOpFace* iFace);

/// The one of the two that is frozen; null when neither is, or both are.
ZIMTopHealEdge* LoneFrozenEdge(ZIMTopHealEdge& iEdge1, ZIMTopHealEdge& iEdge2);
/// The end of the lone frozen edge, or else halfway between the ends of the two.
ZIMMathPoint AnchorPoint(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& iEdge1, ZIMTopHealEdge& iEdge2);

/// A temporary third surface, for a vertex that only two surfaces hold. The given point is at kPlaneOrigin.
using ConstructionPlane = ZIMScopedGeometry<ZIMPlane>;
inline const ZIMSurParam kPlaneOrigin;
ConstructionPlane CreateConstructionPlane(ZIMTopOpVertex& iVertex, const ZIMMathPoint& iPoint,
                                          const ZIMMathVector& iNormal);

/// A place on the surface of a face.
struct FaceParam {
  ZIMTopOpFace* face = nullptr;
  ZIMSurParam param{};
};

/// Gives the edge its guide point at the vertex, from places on its first and on its second face.
void GiveGuide(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& ioEdge, const FaceParam& iOn1, const FaceParam& iOn2);
/// The same with the places in either order. Raises when they are not on the two faces of the edge.
void GiveOrderedGuide(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& ioEdge, const FaceParam& iOnA, const FaceParam& iOnB);

/// An angle as the traces print it.
inline double TracedDegrees(double iRadians) { return iRadians * 180.0 / 3.1416; }
