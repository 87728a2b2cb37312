#pragma once

#include "healing/model/ZIMTopHealFiling.h"
#include "healing/model/ZIMTopOpContainer.h"

class ZIMInfoTopEdge;
class ZIMInfoTopVertex;

/// The model of one healing run: it makes the heal objects, files vertices and edges by cell type, and keeps the
/// result. Positions run from 1; one out of range throws "TopOpIntBadTopology".
class ZIMTopHealContainer final : public ZIMTopOpContainer {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealContainer);

  /// Without a shell, each vertex finds its own. The context must outlive the container.
  ZIMTopHealContainer(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell,
                      ZIMTopHealContext* iContext);

  ZIMShell* GetShell() const { return _InputShell; }
  bool HasShell() const { return _InputShell != nullptr; }
  ZIMTopHealContext* GetContext() const;
  bool GetSmoothOnly() const;

  // Creation. `Create` throws for a cell that has an object; `GetOrCreate` answers that object, with its present type.

  ZIMTopHealVertex* CreateHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType);
  ZIMTopHealVertex* GetOrCreateHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType, bool* oCreated = nullptr);
  ZIMTopMHealVertex* CreateMHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType);
  ZIMTopMHealVertex* GetOrCreateMHVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType);
  /// A free border is frozen, unless free borders are healed.
  ZIMTopHealEdge* CreateHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType);
  ZIMTopHealEdge* GetOrCreateHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType);
  ZIMTopMHealEdge* CreateMHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType);
  ZIMTopMHealEdge* GetOrCreateMHEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType);
  ZIMTopHealFace* GetOrCreateHFace(ZIMFace* iFace);
  /// A new corner is added to the vertex.
  ZIMTopHealLoopCorner* GetOrCreateHLoopCorner(ZIMTopHealVertex* ioVertex, ZIMTopOpEdge* iEdge1, ZIMTopOpEdge* iEdge2,
                                               ZIMTopOpFace* iFace);
  ZIMTopHealSmoothSector* CreateHSmoothSector(ZIMTopHealVertex* iVertex, const ZIMListPtrZIMTopOpEdge& iEdges,
                                              const ZIMListPtrZIMTopOpFace& iFaces);
  ZIMInfoTopEdge* CreateInfoTopEdge(ZIMEdge* iEdge);
  ZIMInfoTopVertex* CreateInfoTopVertex(ZIMVertex* iVertex);

  // All objects, in order of creation

  int GetNbHVertices() const { return static_cast<int>(_Vertices.size()); }
  int GetNbHEdges() const { return static_cast<int>(_Edges.size()); }
  int GetNbHFaces() const { return static_cast<int>(_Faces.size()); }
  int GetNbHLoopCorners() const { return static_cast<int>(_LoopCorners.size()); }
  ZIMTopHealVertex* GetHVertex(int iPosition) const;
  ZIMTopHealEdge* GetHEdge(int iPosition) const;
  ZIMTopHealFace* GetHFace(int iPosition) const;
  ZIMTopHealLoopCorner* GetHLoopCorner(int iPosition) const;
  ZIMTopHealSmoothSector* GetHSmoothSector(int iPosition) const;

  // By cell type

  int GetNbScarHVertices() const { return _HVertices.GetCount(ZIMTopHealScar); }
  int GetNbFreeHVertices() const { return _HVertices.GetCount(ZIMTopHealFree); }
  int GetNbBordHVertices() const { return _HVertices.GetCount(ZIMTopHealBorder); }
  int GetNbScarHEdges() const { return _HEdges.GetCount(ZIMTopHealScar); }
  int GetNbFreeHEdges() const { return _HEdges.GetCount(ZIMTopHealFree); }
  int GetNbFrozHEdges() const { return _HEdges.GetCount(ZIMTopHealFrozen); }
  ZIMTopHealVertex* GetScarHVertex(int iPosition) const { return _HVertices.Get(ZIMTopHealScar, iPosition); }
  ZIMTopHealVertex* GetFreeHVertex(int iPosition) const { return _HVertices.Get(ZIMTopHealFree, iPosition); }
  ZIMTopHealVertex* GetFrozHVertex(int iPosition) const { return _HVertices.Get(ZIMTopHealFrozen, iPosition); }
  ZIMTopHealVertex* GetBordHVertex(int iPosition) const { return _HVertices.Get(ZIMTopHealBorder, iPosition); }
  ZIMTopHealEdge* GetScarHEdge(int iPosition) const { return _HEdges.Get(ZIMTopHealScar, iPosition); }
  ZIMTopHealEdge* GetFreeHEdge(int iPosition) const { return _HEdges.Get(ZIMTopHealFree, iPosition); }
  ZIMTopHealEdge* GetFrozHEdge(int iPosition) const { return _HEdges.Get(ZIMTopHealFrozen, iPosition); }

  // Moves. A neutral object cannot move, and a scar can only be frozen.

  void SetScarHVertex(ZIMTopHealVertex* ioVertex) { _HVertices.Move(ioVertex, ZIMTopHealScar); }
  void SetFreeHVertex(ZIMTopHealVertex* ioVertex) { _HVertices.Move(ioVertex, ZIMTopHealFree); }
  void SetFrozHVertex(ZIMTopHealVertex* ioVertex) { _HVertices.Move(ioVertex, ZIMTopHealFrozen); }
  void SetScarHEdge(ZIMTopHealEdge* ioEdge) { _HEdges.Move(ioEdge, ZIMTopHealScar); }
  void SetFrozHEdge(ZIMTopHealEdge* ioEdge) { _HEdges.Move(ioEdge, ZIMTopHealFrozen); }
  /// While off, moves are queued, so that a list can be walked. Switching on applies them.
  void SetHVertexListsUpdate(bool iIsOn) { _HVertices.SetUpdate(iIsOn); }
  void SetHEdgeListsUpdate(bool iIsOn) { _HEdges.SetUpdate(iIsOn); }

  // What is frozen during the run, that is, after `StoreInitialFrozenObjects`

  void StoreInitialFrozenObjects();
  void FreezeHVertex(ZIMTopHealVertex* ioVertex) { _HVertices.Freeze(ioVertex); }
  void FreezeHEdge(ZIMTopHealEdge* ioEdge) { _HEdges.Freeze(ioEdge); }
  bool HasNewFrozenObjects() const { return GetNbNewFrozHVertices() + GetNbNewFrozHEdges() > 0; }
  int GetNbNewFrozHVertices() const { return _HVertices.GetNbNewFrozen(); }
  int GetNbNewFrozHEdges() const { return _HEdges.GetNbNewFrozen(); }
  bool IsNewFrozHEdge(const ZIMTopHealEdge* iEdge) const;

  // The model as a whole

  /// Checks that the ends of scar edges list them, has the ends of free edges list them, and checks each vertex.
  void CheckScarHEdges();
  /// Moves the computed gaps into information records, which outlive `Clear`.
  void StoreGapsInInfos();
  void Clear() override;
  void Dump();

  // Result

  /// Accepted once.
  void SetResult(ZIMBody* iBody, const ZIMSmartBodyDuplicator* iDuplicator);
  ZIMBody* GetResultBody() const;
  ZIMShell* GetResultShell() const;
  /// The result becomes the body and the shell of the model.
  void SwitchToResult();

 private:
  template <class Vertex>
  Vertex* CreateVertex(ZIMVertex* iVertex, ZIMTopHealCellType iType);
  template <class Edge>
  Edge* CreateEdge(ZIMEdge* iEdge, ZIMTopHealCellType iType);
  /// The vertex or the edge object of the cell, or a new one of that class; oCreated tells which.
  template <class Object, class Cell>
  Object* GetOrCreate(Cell* iCell, ZIMTopHealCellType iType, bool* oCreated = nullptr);
  template <class Record, class Cell>
  Record* CreateRecord(Cell* iCell);

  ZIMShell* _InputShell;
  ZIMTopHealContext* _Context;
  ZIMTopHealFiling<ZIMTopHealVertex> _HVertices;
  ZIMTopHealFiling<ZIMTopHealEdge> _HEdges;
  ZIMBody* _ResultBody = nullptr;
  ZIMShell* _ResultShell = nullptr;
};
