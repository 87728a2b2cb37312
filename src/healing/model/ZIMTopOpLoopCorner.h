#pragma once

#include "healing/model/ZIMTopOpObject.h"

/// Where two consecutive edges of a face meet.
class ZIMTopOpLoopCorner : public ZIMTopOpObject {
 public:
  ZIMTopOpLoopCorner(ZIMTopOpContainer* iContainer, ZIMTopOpVertex* iVertex, ZIMTopOpEdge* iEdge1, ZIMTopOpEdge* iEdge2,
                     ZIMTopOpFace* iFace);

  ZIMTopOpVertex* GetVertex() const;
  ZIMTopOpFace* GetFace() const;
  /// The edges may come in either order.
  bool IsSame(const ZIMTopOpVertex* iVertex, const ZIMTopOpEdge* iEdge1, const ZIMTopOpEdge* iEdge2,
              const ZIMTopOpFace* iFace) const;
  /// True for any edge: at a vertex, the face alone tells the corners apart.
  bool AcceptsEdge(const ZIMTopOpEdge* iEdge) const;

  void Dump();

 protected:
  ZIMTopOpVertex* _Vtx = nullptr;
  ZIMTopOpEdge* _Edg1 = nullptr;
  ZIMTopOpEdge* _Edg2 = nullptr;
  ZIMTopOpFace* _Fac = nullptr;
  ZIMPCurve* _InputPCrv1 = nullptr;
  ZIMPCurve* _InputPCrv2 = nullptr;
};
