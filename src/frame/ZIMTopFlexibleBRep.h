#pragma once

#include <memory>

#include "math/ZIMMathPoint.h"
#include "topops/ZIMExtTopOperator.h"

class ZIMTopFlexibleBRepImp;

/// Gives a body new surfaces, and recomputes the edges and vertices round them. The result is a new body.
///
/// The inputs come in any order. None raises, but after one that is refused `Run` raises "TopOpIntInvalidInput", as it
/// does without any new surface, or with both kinds of `ReplaceWith`. When the edges and vertices
/// cannot follow the new surfaces, it raises "TopOpIntBadTopology".
class ZIMTopFlexibleBRep final : public ZIMTopOperatorFront {
 public:
  ZIMTopFlexibleBRep(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                     std::unique_ptr<ZIMTopFlexibleBRepImp> iImplementation);

  /// For all faces on the old surface. The new one should have about the same (u, v) at corresponding places.
  void ReplaceWith(ZIMSurface* iOld, ZIMSurface* iNew);
  /// For one face. It needs the 3D-sketcher mode, and target points on all vertices of the face.
  void ReplaceWith(ZIMFace* iFace, ZIMSurface* iSurface);
  /// Where a vertex is to go. It needs the 3D-sketcher mode.
  void SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget);
  /// Always refused.
  void SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve);

  /// Only postpones the freezing of the result to the very end of the run.
  void SetFreezeOff();
  /// For bodies of planar shells, which may be glued along edges. Edges and vertices are journaled too.
  void Set3DSketcherMode();
  void FreezeInputBody();

 private:
  ZIMTopFlexibleBRepImp& Imp() const;
};

/// Without a factory or a body, `Run` answers -1.
std::unique_ptr<ZIMTopFlexibleBRep> ZIMCreateFlexibleBRepOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                  ZIMBody* iBody);
