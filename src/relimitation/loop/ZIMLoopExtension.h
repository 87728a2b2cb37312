#pragma once

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

/// The continuation of a face beyond one of its loops, as complementary faces on its surface.
class ZIMLoopExtension : public ZIMQRXVirtual {
 public:
  /// The face that is continued.
  ZIMFace* GetInitialFace() const;
  /// Whether no complementary face is missing.
  bool HasComplFace() const;
  /// The number of complementary faces.
  int GetNbComplFaces() const;
  /// From 1.
  ZIMFace* GetComplementaryFace(int iIndex) const;
  /// The border loop made for its only complementary face; null with none or several.
  ZIMLoop* GetCreatedLoop() const;
  /// 0 for another face, or an error when it must exist.
  int GetIndexOfComplFace(ZIMFace* iFace, bool iMustExist) const;
  /// Whether both are complementary faces of this extension.
  bool AreBothComplementaryFaces(ZIMFace* iFirst, ZIMFace* iSecond) const;
  /// Appends the complementary faces that the cell bounds (null: all), but for the excepted one.
  void GetAdjComplFaces(ZIMCell* iCell, ZIMListPtrZIMFace& ioFaces, ZIMFace* iExcepted = nullptr) const;
  /// Turns round the vertex, from the face across the edge.
  void GetNextEdgeAndFaceAroundVertex(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge, ZIMFace*& oFace,
                                      ZIMEdge*& oEdge);
};
