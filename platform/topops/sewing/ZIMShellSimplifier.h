#pragma once

#include <unordered_set>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/shell_uses.h"

/// Joins cells that are split on one geometry: faces on one surface, then edges that continue one curve between the
/// same faces. It looks only round the cells that it is told of, never makes a closed edge or a face that wraps round
/// a closed surface, keeps sharpness marks, and reports modifications. Cells that are not the body's own are replaced.
class ZIMShellSimplifier {
 public:
  ZIMShellSimplifier(ZIMBody* ioBody, const ZIMTopData& iData);

  /// Off by default.
  void SetEdgeReporting(bool iIsOn) { _Operator.SetEdgeReporting(iIsOn); }

  /// A new face, whose edges and vertices may go.
  void AddSkinFace(ZIMFace* iFace) { _SkinFaces.Insert(iFace); }
  /// A vertex that may go.
  void AddVertex(ZIMVertex* iVertex) { _Vertices.Insert(iVertex); }
  /// These edges are neither removed nor joined to others.
  void Spare(const ZIMListPtrZIMEdge& iEdges) { _Spared.insert(iEdges.begin(), iEdges.end()); }

  /// Removes the needless edges between a skin face and another face (with `iBetweenSkinFaces`, also between two skin
  /// faces) and among `iEdges`, then the needless vertices. It may be repeated.
  void Simplify(ZIMShell* ioShell, const ZIMListPtrZIMEdge* iEdges, bool iBetweenSkinFaces);
  /// The same for those edges and their vertices alone.
  void SimplifyOnly(ZIMShell* ioShell, const ZIMListPtrZIMEdge& iEdges);

 private:
  using Vertices = ZIMOrderedSet<ZIMVertex*>;

  void RemoveEdge(ZIMShell* ioShell, ZIMEdge* iEdge, Vertices& ioLoosened);
  void RemoveVertex(ZIMShell* ioShell, ZIMVertex* iVertex);
  ZIMFace* MakeOwn(ZIMShell* ioShell, ZIMFace* iFace);

  ZIMTopologicalOperator _Operator;
  ZIMOrderedSet<ZIMFace*> _SkinFaces;
  Vertices _Vertices;
  std::unordered_set<const ZIMEdge*> _Spared;
  std::vector<ZIMShellUse> _Uses;  // Of one edge at a time, in one list for all.
};
