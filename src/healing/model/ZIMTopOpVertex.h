#pragma once

#include <optional>
#include <vector>

#include "healing/model/ZIMTopOpObject.h"
#include "math/ZIMMathPoint.h"

class ZIMMacroPoint;

/// A vertex with the edges and faces around it.
///
/// It is complete once it holds them all, and ordered once they are in rotation order: face i then lies between edges
/// i and i + 1. On a free border the first and the last edge are the free ones, and there is one face less.
class ZIMTopOpVertex : public ZIMTopOpObject {
 public:
  ZIMTopOpVertex(ZIMVertex* iVertex, ZIMTopOpContainer* iContainer);

  ZIMVertex* GetCell() const;
  int GetCellTag() const { return _CellTag; }
  virtual bool IsNonManifold() const { return false; }
  virtual bool IsShellGiven() const;
  virtual void SetShell(ZIMShell* iShell);

  // Neighbourhood

  virtual void Complete();
  /// Completes it first if need be. An interior vertex starts at a sharp edge when it has one.
  virtual void Order();
  bool IsComplete() const { return _IsComplete; }
  bool IsOrdered() const;
  /// False when a face comes twice around the vertex.
  virtual bool CheckIsOK() const;

  /// The edge must end here. `AddEdge` throws when it is listed already.
  virtual void AddEdge(ZIMTopOpEdge* iEdge);
  virtual void AddEdgeIfNew(ZIMTopOpEdge* iEdge);
  bool HasEdge(const ZIMTopOpEdge* iEdge) const;
  /// Of a complete vertex.
  int GetNbEdges() const;
  /// Those known so far.
  const ZIMListPtrZIMTopOpEdge& GetEdges() const { return _Edges; }
  const ZIMListPtrZIMTopOpFace& GetFaces() const { return _Faces; }
  /// The list must be empty, and the vertex complete.
  void GetEdgesOfFace(const ZIMTopOpFace* iFace, ZIMListPtrZIMTopOpEdge& oEdges) const;

  // Rotation. The vertex must be ordered; the lists are cyclic even on a free border.

  virtual ZIMTopOpEdge* GetPreviousEdge(const ZIMTopOpEdge* iEdge) const;
  virtual ZIMTopOpEdge* GetNextEdge(const ZIMTopOpEdge* iEdge) const;
  virtual ZIMTopOpFace* GetPreviousFace(const ZIMTopOpFace* iFace) const;
  virtual ZIMTopOpFace* GetNextFace(const ZIMTopOpFace* iFace) const;
  /// The one neighbour of the edge that bounds the face.
  virtual ZIMTopOpEdge* GetAdjacentEdgeInFace(const ZIMTopOpEdge* iEdge, const ZIMTopOpFace* iFace) const;

  void ResetEdgeIterator() { _EdgeCursor = 0; }
  /// The next edge, null after the last, with the face that follows it and the edge beyond that face. Without outputs
  /// a complete vertex is enough.
  virtual ZIMTopOpEdge* NextEdge(ZIMTopOpFace** oFace = nullptr, ZIMTopOpEdge** oNextEdge = nullptr);

  // Corners and sectors. The output lists are replaced.

  virtual void AddLoopCorner(ZIMTopOpLoopCorner* iCorner);
  virtual void GetLoopCorners(ZIMListPtrZIMTopOpLoopCorner& oCorners) const;
  /// The corner of that face; null when it has none here, or several.
  ZIMTopOpLoopCorner* GetLoopCorner(const ZIMTopOpEdge* iEdge, const ZIMTopOpFace* iFace) const;
  virtual void ComputeSmoothSectors();
  virtual void GetSmoothSectors(ZIMListPtrZIMTopOpSmoothSector& oSectors) const;

  // Classification of a complete vertex, computed once. A free border is locally smooth.

  virtual bool IsEdgeLocallySmooth(ZIMTopOpEdge* iEdge);
  virtual bool IsLocallyFullSmooth();
  virtual bool IsLocallyFullSharp();
  virtual bool IsMixed();
  /// Here a free border counts as free only.
  virtual void CountEdges(int& oNbSmooth, int& oNbSharp, int& oNbFree);
  virtual bool IsFreeLinked();
  virtual bool HasFlexibleFace() const { return false; }

  // Position

  /// Its position on each p-curve of each edge.
  virtual std::vector<ZIMMathPoint> GetVertexPoints();
  /// Their mean. No face may be flexible.
  ZIMMathPoint GetBarycentre();

  virtual void Dump();
  void DumpShort() const;

 protected:
  /// The model objects of the cells, made if need be.
  virtual void GetHEdges(const ZIMListPtrZIMEdge& iCells, ZIMListPtrZIMTopOpEdge& oEdges);
  virtual void GetHFaces(const ZIMListPtrZIMFace& iCells, ZIMListPtrZIMTopOpFace& oFaces);
  /// Takes these cells as the whole neighbourhood, which makes the vertex complete.
  void CompleteWith(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces);

  // Where the rotation starts

  /// With a single face, orders the vertex itself and answers nulls.
  virtual void GetInitEdgeAndFaceOnBorder(ZIMEdge*& oEdge, ZIMFace*& oFace);
  virtual ZIMFace* GetBorderFace(const ZIMEdge* iEdge) const;
  /// The one of two consecutive edges that comes first, the face being turned as in the shell. oBoth tells that they
  /// make up a whole loop.
  virtual ZIMEdge* GetFirstEdgeInLoop(ZIMEdge* iEdge1, ZIMEdge* iEdge2, const ZIMFace* iFace, bool& oBoth) const;
  virtual ZIMEdge* GetInitEdge();
  virtual ZIMFace* GetInitFace(ZIMEdge* iEdge) const;

  ZIMVertex* _Vertex;
  ZIMMacroPoint* _MacroPoint = nullptr;
  ZIMListPtrZIMTopOpEdge _Edges;
  ZIMListPtrZIMTopOpFace _Faces;
  ZIMListPtrZIMTopOpSmoothSector _SmoothSectors;
  bool _IsComplete = false;
  bool _IsOrdered = false;
  bool _IsReady = false;
  int _EdgeCursor = kUnsetCursor;

 private:
  struct EdgeCounts {
    int smooth = 0;
    int sharp = 0;
    int free = 0;
  };
  /// Whether an edge comes first at its corner of a face.
  enum class Precedence { kFirst, kSecond, kBoth };

  void RequireComplete() const;
  void RequireOrdered() const;
  Precedence GetPrecedence(ZIMEdge* iEdge, const ZIMFace* iFace) const;

  int _CellTag = 0;
  ZIMListPtrZIMTopOpLoopCorner _LoopCorners;
  std::optional<bool> _IsLocallyFullSmooth;
  std::optional<bool> _IsLocallyFullSharp;
  std::optional<bool> _IsFreeLinked;
  std::optional<EdgeCounts> _EdgeCounts;
};
