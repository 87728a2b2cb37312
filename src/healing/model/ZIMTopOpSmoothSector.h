#pragma once

#include "healing/model/ZIMTopOpObject.h"

/// A fan of faces around a vertex that are tangent there. Face i lies between edges i and i + 1; a fan that closes
/// repeats its first edge at the end.
class ZIMTopOpSmoothSector : public ZIMTopOpObject {
 public:
  /// In rotation order. A closed fan may be given with or without the repetition.
  ZIMTopOpSmoothSector(ZIMTopOpContainer* iContainer, ZIMTopOpVertex* iVertex, const ZIMListPtrZIMTopOpEdge& iEdges,
                       const ZIMListPtrZIMTopOpFace& iFaces);

  const ZIMListPtrZIMTopOpEdge& GetEdges() const { return _EdgList; }
  const ZIMListPtrZIMTopOpFace& GetFaces() const { return _FacList; }
  /// In any order.
  bool IsSame(const ZIMListPtrZIMTopOpEdge& iEdges, const ZIMListPtrZIMTopOpFace& iFaces) const;

  void Dump();
  void DumpShort() const;

 protected:
  ZIMTopOpVertex* _Vtx = nullptr;
  ZIMListPtrZIMTopOpEdge _EdgList;
  ZIMListPtrZIMTopOpFace _FacList;
  int _NbEdg;  // Without the repetition.
  int _NbFac;
  bool _IsBorder = false;
  bool _IsFull = false;
  bool _IsComplete = false;
};
