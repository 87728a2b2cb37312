#pragma once

#include "topology/topology_types.h"

/// Queries on the cells of shells and faces. Output lists are appended to, without duplicates.
class ZIMTopTools {
 public:
  /// The true number of the edge's uses in that shell (null: in the body), which may exceed the capacity. The slots
  /// are filled from the first, in order of use, and the rest are set to null. A seam gives its face twice.
  static int GetBnddFacesOnShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, const ZIMBody* iBody, ZIMFace* oFaces[],
                                 int iCapacity);
  /// The first shell of the body that holds or contains the cell, with the side in it of that face, or of the first
  /// face that the cell bounds; null for a cell of another body.
  static ZIMShell* GetShell(const ZIMCell* iCell, const ZIMBody* iBody, short* oSide = nullptr);

  static void GetAllEdges(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges);
  /// Whether the two faces are one, or have a vertex in common (so an edge too, when they share one): the free
  /// IsSharingTopology of `adjacency.h`, which takes a face as sharing nothing with itself when it has no loop.
  static bool IsSharingTopology(const ZIMFace* iFace1, const ZIMFace* iFace2);
  /// The face's edges at the vertex, in loop order.
  static void GetBnddEdgesOnFace(const ZIMVertex* iVertex, const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges);

  /// The face's normal curvature across the edge, positive when it bends towards its normal.
  static bool EvalTransversalCurvature(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, const ZIMFace* iFace,
                                       double& oCurvature);
  static bool EvalTransversalCurvature(const ZIMEdge* iEdge, const ZIMVertex* iVertex, const ZIMFace* iFace,
                                       double& oCurvature);
};
