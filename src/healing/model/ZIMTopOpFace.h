#pragma once

#include <unordered_set>

#include "geometry/ZIMSurLimits.h"
#include "healing/model/ZIMTopOpObject.h"

/// A face with the edges that bound it.
class ZIMTopOpFace : public ZIMTopOpObject {
 public:
  ZIMTopOpFace(ZIMFace* iFace, ZIMTopOpContainer* iContainer);

  ZIMFace* GetCell() const;
  int GetCellTag() const { return _CellTag; }
  /// The given surface, when there is one.
  ZIMSurface* GetSurface() const;
  const ZIMSurLimits* GetSurLimits() const;
  virtual bool HasGivenSurface() const { return false; }
  /// Whether the surface is a plane.
  bool IsSurfaceOfType6090004() const;
  /// Whether it is a cylinder.
  bool IsSurfaceOfType6051005() const;

  /// An edge that is there already is only traced.
  void Append(ZIMTopOpEdge* iEdge);
  /// Puts the edges in the order of the loops, once. They must all be there, and none may be a seam.
  void ComputeEdgeLists();
  const ZIMListPtrZIMTopOpEdge& GetEdges() const { return _Edges; }

  void Dump();
  void DumpShort() const;

 protected:
  ZIMFace* _Face;
  ZIMSurface* _Surf = nullptr;
  ZIMListPtrZIMTopOpEdge _Edges;
  ZIMRawCollint _LoopNumbers;  // Of each edge, from 1.
  int _NbLoops = 0;
  bool _AreEdgesOrdered = false;

 private:
  int _CellTag = 0;
  std::unordered_set<const ZIMTopOpEdge*> _AppendedEdges;
};
