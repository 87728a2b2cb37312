#pragma once

#include <memory>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

/// One partial path along the edges of a support shell towards a target vertex: its last edge, the direction in which
/// that edge is walked, and a private copy of the path before it. A ribbon-end strategy uses it to close a fillet end
/// along the body's own edges, from where a support contact leaves the ribbon to the end vertex of the edge chain.
///
/// Search grows every path breadth-first from a vertex or from inside an edge, each step moving more than the
/// resolution closer to the target in space, and keeps those that reach it; KeepShortest keeps the shortest of them.
/// An edge between two faces is followed only when they meet smoothly along it; border edges always are.
/// The caller then walks the chosen path back through its predecessors, each edge with the face on the path's side,
/// and has the first edge trimmed at the start.
///
/// A path owns its predecessors, and copies them deeply when it is copied; it refers to everything else. The direction
/// is +1 when the last edge is walked towards its start vertex, -1 towards its end vertex, and kCleared in a cleared
/// path. A list of paths owns them, so that a path is deleted when it leaves its list.
class ZIMShellPathFinder : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMShellPathFinder);

  using Paths = std::vector<std::unique_ptr<ZIMShellPathFinder>>;

  static constexpr short kCleared = 2;

  /// The successor of iParent along iEdge: its fields, a deep copy of it as predecessor, no start vertex, and the face
  /// to be found on demand.
  ZIMShellPathFinder(const ZIMShellPathFinder& iParent, ZIMEdge* iEdge, short iDirection);
  /// Deep copies.
  ZIMShellPathFinder(const ZIMShellPathFinder& iOther);
  ZIMShellPathFinder& operator=(const ZIMShellPathFinder& iOther);
  ~ZIMShellPathFinder() override;

  /// Deletes the predecessors, forgets everything and sets the direction to kCleared.
  void Clear();

  // ---- The search --------------------------------------------------------------------------------------------------

  /// Fills oPaths with the paths from iStart (a vertex, whose border edges on iFace start paths; or an edge, walked
  /// both ways from iStartVertex) that reach iTarget; possibly none. Missing inputs are reported, and nothing is found.
  /// A null path in the list throws "TopOpIntRibbonInternalError".
  static void Search(ZIMBody* iBody, ZIMShell* iShell, ZIMSoftwareConfiguration* iConfig, ZIMCell* iStart,
                     ZIMVertex* iStartVertex, ZIMFace* iFace, ZIMVertex* iTarget, Paths& oPaths);
  /// Appends a successor along each edge at the far vertex, but the last edge, that may be followed and that moves
  /// more than the resolution closer to the target.
  void Expand(Paths& ioPaths) const;
  /// Keeps, in their order, the paths no longer than the shortest by more than the resolution. A null first path throws
  /// "TopOpIntRibbonInternalError".
  static void KeepShortest(Paths& ioPaths);

  // ---- A path found ------------------------------------------------------------------------------------------------

  /// The length of the last edge and of the predecessors; an edge whose length cannot be computed counts 0, reported.
  double GetLength() const;
  /// The face along the last edge on the path's side, found from the predecessor's on first use; null when none fits.
  ZIMFace* GetFace();
  /// For a path that starts inside an edge, the last edge becomes its part from the start vertex to the far vertex
  /// (cut from a clone, the other pieces destroyed). Answers the last edge; null, reported, without body.
  ZIMEdge* GetFirstEdge();
  /// The predecessor, which stays this path's, the last edge and its face.
  void GetResult(ZIMShellPathFinder*& oPrevious, ZIMEdge*& oEdge, ZIMFace*& oFace);
  short GetDirection() const { return _Direction; }

 private:
  /// A first path, without predecessor.
  ZIMShellPathFinder(ZIMBody* iBody, ZIMShell* iShell, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iTarget,
                     ZIMEdge* iEdge, ZIMVertex* iStartVertex, ZIMFace* iFace, short iDirection);
  /// The vertex of the last edge towards which the path walks; null when there is none.
  ZIMVertex* GetFarVertex() const;

  std::unique_ptr<ZIMShellPathFinder> _Previous;
  ZIMBody* _Body = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMVertex* _Target = nullptr;
  ZIMEdge* _Edge = nullptr;
  /// Only for a path that starts inside an edge.
  ZIMVertex* _StartVertex = nullptr;
  ZIMFace* _Face = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  short _Direction = kCleared;
};
