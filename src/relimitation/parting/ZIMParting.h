#pragma once

#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

/// The limiting elements of one operation, and where faces, edges and sections stand against them.
class ZIMParting : public ZIMTopRibObject {
 public:
  /// Intersects them, once, and answers how many meet the initial shell.
  int IntersectWithInitialShell(bool iFlag);
  /// With its kParting bits.
  bool IsPartingFace(ZIMFace* iFace, int* oType = nullptr);
  /// kPartingUnknown for a face that has no type.
  int GetPartingFaceType(ZIMFace* iFace);
  /// With the index of its parting; null for a face that is no parting face.
  ZIMShell* GetPartingShell(ZIMFace* iFace, int* oIndex = nullptr);
  /// Whether the parting of that index crosses on the boundary.
  bool IsCrossPartingOnBoundary(int iIndex);
  /// The orientation of the face's parting for kPartingIn, its opposite for kPartingOut, else 2.
  short GetRelativeOrientation(int iType, ZIMFace* iFace);
  /// The parting face across the edge, on the other side of the body's skin.
  ZIMFace* GetOutPartingFace(ZIMFace* iFace, ZIMEdge* iEdge, ZIMShell** oShell, bool iSwap);
  /// With the cell that it cuts and its orientation.
  bool IsCuttingEdge(ZIMEdge* iEdge, ZIMCell** oCell = nullptr, short* oOrientation = nullptr);
  /// Appends the cutting edges on the face, their orientations, and the number in each wire.
  void GetCuttingEdges(ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioOrientations = nullptr,
                       ZIMRawCollint* ioGroupSizes = nullptr);
  /// Appends the cells of the initial shell along the cutting edges at a vertex or an edge.
  void GetSupportCandidatesOfInitialShell(ZIMCell* iCell, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces);
  /// One type for each section up to iLast; those before iFirst are unknown.
  ZIMRawCollint GetPartingTypesOfNuplets(int iFirst, int iLast, int iSupport, ZIMTopRib* iRibbon);
  /// Sets the parting type of every section on that support.
  void UpdatePartingTypesOfNuplets(ZIMTopRib* iRibbon, int iSupport, bool* oHasFailed);
  /// The face's border edges in loop order, each with its type.
  void GetEdgesPositionVsParting(ZIMFace* iFace, bool& oIsNotCut, bool& oIsConfused, ZIMListPtrZIMEdge& oEdges,
                                 ZIMRawCollint& oTypes, ZIMRawCollint* oLoopNumbers, int* oNbLoops);
};
