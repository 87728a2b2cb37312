#pragma once

#include "topology/topology_types.h"

/// Elementary queries on cells. Output lists are appended to, without duplicates or nulls; an output value is left
/// alone when the answer is null or false. `ZIMCell` says what an upward query sees of a body.
class TopologicalBasic {
 public:
  // Upwards

  /// Its faces in all shells, in order of use. One face means a free border, or a seam.
  static void GetBnddFaces(const ZIMEdge* iEdge, const ZIMBody* iBody, ZIMListPtrZIMFace& oFaces);
  /// Those of the shell, in the same order: in a body that holds the shell, GetBnddFaces less the faces outside it. A
  /// face of the shell is in the body already, so none is asked.
  static void GetBnddFacesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, ZIMListPtrZIMFace& oFaces);
  /// What it directly bounds: edges for a vertex, faces for an edge. For a cell that is neither in the body nor a free
  /// cell of it, the cells of the body that it lies on.
  static void GetBnddCells(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells);
  /// The edges, then the faces, that it bounds at any depth. For a frozen cell of a live frozen body they are kept
  /// until a frozen edit or a collection: nothing else changes what such a cell bounds in such a body.
  static void GetAllBnddCell(const ZIMCell* iCell, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells);
  /// The cells that it bounds with the opposite side: for (vertex, -1) the edges that start there, for (edge, its side
  /// on a face) the faces across. The free edges of the body that have a curve count too.
  static void GetBoundedCellsOnSide(const ZIMCell* iCell, short iSide, const ZIMBody* iBody, ZIMListPtrZIMCell& oCells);
  /// The first domain of that dimension in the body that holds or contains the cell. For dimension 1, a wire comes
  /// before a loop.
  static ZIMDomain* GetDomain(const ZIMCell* iCell, const ZIMBody* iBody, int iDimension);

  // Within a face, and between cells

  /// The loop of the face that holds an edge or a vertex.
  static ZIMLoop* GetDomainOfBorderCell(const ZIMCell* iCell, const ZIMFace* iFace);
  static bool IsOnBorder(const ZIMCell* iCell, const ZIMCell* iBounded);
  /// The boundary cells of both, down to that many levels, higher dimension first, appended to oCells when missing.
  /// Depth 1 gives the common edges of two faces or the common vertices of two edges; depth 2 on faces adds the
  /// common vertices that bound no common edge, so that two faces sharing one edge answer that edge alone, and two
  /// faces that only touch at a corner answer that vertex.
  static void GetCommonBorderCells(const ZIMCell* iCell1, const ZIMCell* iCell2, int iDepth, ZIMListPtrZIMCell& oCells);
  static void GetCommonBorderCells(const ZIMCell* iCell1, const ZIMCell* iCell2, ZIMListPtrZIMCell& oCells) {
    GetCommonBorderCells(iCell1, iCell2, 1, oCells);
  }
  /// +1 when the normals of the faces agree across that edge, or across their first common one; -1 when they do not;
  /// 0 when there is no such edge.
  static short GetGoodOrientation(const ZIMFace* iFace1, const ZIMFace* iFace2, const ZIMEdge* iEdge = nullptr);

  // Geometry of one cell on another. They need not bound each other: a cell that lies on the other, or only on its
  // curve or surface, has an answer too.

  static ZIMPointOnEdgeCurve* GetGeometryOn(const ZIMVertex* iVertex, const ZIMEdge* iEdge);
  /// The edge's curve, and the vertex's parameter on it.
  static ZIMEdgeCurve* GetGeometryOn(const ZIMVertex* iVertex, const ZIMEdge* iEdge, ZIMCrvParam& oParam);
  /// The edge's p-curve on the face; the orientation is +1 when it runs with the edge.
  static ZIMPCurve* GetGeometryOn(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace,
                                  short* oOrientation = nullptr);
  /// That same p-curve, and the vertex's parameter on it.
  static ZIMPCurve* GetGeometryOn(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex,
                                  const ZIMEdge* iEdge, const ZIMFace* iFace, ZIMCrvParam& oParam);
  /// The vertex's (u, v) through the p-curve of an edge. When the cell is not an edge: its point on the face's surface,
  /// else through any edge that it bounds or lies on and that has a p-curve there. It never projects.
  static bool GetGeometryOn(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace, const ZIMCell* iThrough,
                            const ZIMVertex* iVertex, ZIMSurParam& oParam);

  /// A free vertex of the body with a point on the edge's curve. The edge is not split and nothing is recorded.
  static ZIMVertex* CreateVertexOnEdge(ZIMBody* iBody, const ZIMEdge* iEdge, const ZIMCrvParam& iParam);

  // Continuity at a vertex: `kSharp`, `kSmooth`, or `kUnknownSharpness` where it cannot be evaluated

  /// Smooth when the two face normals are parallel there; the orientation is +1 when they point the same way.
  static short CheckNormalContinuity(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace1,
                                     const ZIMFace* iFace2, const ZIMVertex* iVertex, short& oOrientation);
  /// Smooth when the edge is tangent to the face there.
  static short CheckTangencyContinuity(const ZIMSoftwareConfiguration* iConfig, const ZIMFace* iFace,
                                       const ZIMEdge* iEdge, const ZIMBody* iBody, const ZIMVertex* iVertex);
  /// Whether one edge goes on smoothly into the other; the angle is the turn between them.
  static bool CheckTangencyContinuity(const ZIMEdge* iEdge1, const ZIMEdge* iEdge2, const ZIMVertex* iVertex,
                                      double& oAngle);
};
