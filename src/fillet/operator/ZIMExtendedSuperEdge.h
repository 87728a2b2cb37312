#pragma once

#include <memory>

#include "base/ZIMQRXVirtual.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/topology_types.h"

class ZIMEdgeRibbon;
class ZIMTopData;
class ZIMTopPropagationEdge;

ZIM_DECLARE_LIST(ZIMEdgeRibbon);
ZIM_DECLARE_LIST(ZIMExtendedSuperEdge);

/// One edge chain of a multi-ribbon fillet as the ribbons reorder sees it: the chain (a propagation edge, which it
/// owns), the edge ribbons whose edges it carries, the radius of the first ribbon, a group identifier, a stop flag per
/// end, and three relations to other super edges: those computed before it (its predecessors), those it stops on, and
/// those whose chain contains it.
///
/// Super edges live while the reorder runs; a merge adds one super edge's ribbons and edges to another and sets the
/// absorbed one null, which keeps its ribbons, its chain and its stopping list but answers no edge list. End 0 is the
/// chain's start, end 1 its end. The chain queries answer null, 0 or an empty record, reported, without propagation
/// edge. It refers to the ribbons and to the other super edges, and owns only its propagation edge, so it is not
/// copyable; its assignment is the merge's own copy (below).
class ZIMExtendedSuperEdge : public ZIMQRXVirtual {
 public:
  static constexpr int kStartEnd = 0;
  static constexpr int kEndEnd = 1;

  /// Empty lists, a fresh group identifier, no stop, not null, no propagation edge. The radius is set by the user
  /// before it is read.
  ZIMExtendedSuperEdge();
  /// The same, carrying the ribbon; no propagation edge is built.
  explicit ZIMExtendedSuperEdge(ZIMEdgeRibbon* iRibbon);
  ZIMExtendedSuperEdge(const ZIMExtendedSuperEdge&) = delete;
  /// Nothing for itself. Otherwise appends the source's ribbons to this one's; then sets this one null when the source
  /// is, and else copies its predecessor, stopping and containing lists, radius, stop flags and identifier. The
  /// propagation edge, the null field and the configuration stay.
  ZIMExtendedSuperEdge& operator=(const ZIMExtendedSuperEdge& iSource);
  /// Deletes the propagation edge.
  ~ZIMExtendedSuperEdge() override;

  // ---- Set-up

  /// Creates an empty propagation edge on the factory and keeps the configuration of the topological data. A null
  /// topological data is reported, and the propagation edge is still made.
  void Init(const ZIMTopData* iData, ZIMGeoFactory* iFactory);
  /// Appends the ribbon and its chain: the first chain is duplicated into this one's, which it then owns; the edges of
  /// later ones are added with mode 2. Without propagation edge, or for a null ribbon or one without its own
  /// propagation edge, reported and nothing more.
  void SetRibbon(ZIMEdgeRibbon* iRibbon);
  /// SetRibbon for each, in order; a null list is reported.
  void SetRibbons(const ZIMListPtrZIMEdgeRibbon* iRibbons);
  /// Not owned.
  const ZIMListPtrZIMEdgeRibbon& GetRibbons() const { return _Ribbons; }
  /// The radius of the first specification of the first ribbon.
  void SetRadius(double iRadius) { _Radius = iRadius; }
  double getRadius() const { return _Radius; }
  /// The group of super edges computed together; 0 is no group.
  void setID(int iGroup) { _GroupId = iGroup; }
  int getID() const { return _GroupId; }

  // ---- Relations

  /// This one is computed after iOther: iOther joins its predecessors, once.
  void isDoneAfter(ZIMExtendedSuperEdge* iOther);
  /// This one is computed before iOther: it joins iOther's predecessors, once. Nothing for a null one.
  void isDoneBefore(ZIMExtendedSuperEdge* iOther);
  /// The predecessors (no duplicates) and the super edges this one stops on (duplicates possible), for the caller to
  /// read and change.
  ZIMListPtrZIMExtendedSuperEdge& getListOfSATraversed() { return _Predecessors; }
  ZIMListPtrZIMExtendedSuperEdge& getListOfSAStopping() { return _StopsOn; }
  /// iOther's chain contains this one; recorded once.
  void SetIsContainedIn(ZIMExtendedSuperEdge* iOther);
  /// A copy of the list of those that contain it.
  ZIMListPtrZIMExtendedSuperEdge IsContainedIn() const { return _ContainedIn; }

  // ---- Stop flags

  void SetStop(int iEnd);
  bool isStop(int iEnd) const;
  /// Both flags are set.
  bool isStop() const;
  /// Sets the flag of each end that lies at the vertex (both for a chain closed there); 1 when one did, else -1.
  int SetStop(ZIMVertex* iVertex);
  /// The same without answer; the face plays no part.
  void SetStop(ZIMVertex* iVertex, ZIMFace* iFace);
  /// -1 when no end lies at the vertex; the flag of the one end that does; for a chain closed there, 1 only when both
  /// flags are set, else 0.
  int isStop(ZIMVertex* iVertex) const;

  // ---- Null state, after a merge into another

  /// Null, with empty predecessor and containing lists, no stop, a fresh identifier and radius 0; the stopping list,
  /// the ribbons and the chain stay.
  void SetNull();
  bool IsNull() const { return _IsNull; }

  // ---- The chain

  /// Null for a null super edge.
  const ZIMListPtrZIMEdge* getListOfEdge() const;
  const ZIMListPtrZIMFace* getListOfFace1() const;
  const ZIMListPtrZIMFace* getListOfFace2() const;
  const ZIMRawCollint* getListOfOrientation() const;
  ZIMVertex* getStartVertex() const;
  ZIMVertex* getEndVertex() const;
  ZIMBody* getBody() const;
  ZIMShell* getShell() const;
  /// All zero without propagation edge.
  ZIMTopSharpness GetSharpness() const;
  /// Adds the edge with mode 2; the propagation edge's answer.
  bool AddEdge(ZIMEdge* iEdge);
  /// Removes the edge from the chain, and from the single ribbon's own chain when it carries exactly one.
  void Remove(ZIMEdge* iEdge);
  /// The faces beyond side 1 (side 2): a new list, the caller's, from GetAllAdjacentFaces on that side's faces. An
  /// error of the platform frees the list and goes on.
  std::unique_ptr<ZIMListPtrZIMFace> getListOfNonAdjFace1() const;
  std::unique_ptr<ZIMListPtrZIMFace> getListOfNonAdjFace2() const;

  // ---- Flags of the single ribbon: with other than one ribbon they answer false or do nothing

  bool IsInversed() const;
  void SetInversed();
  bool IsSortedWithCommonFace() const;
  void SetIsSortedWithCommonFace();

 private:
  /// The faces beyond one side.
  std::unique_ptr<ZIMListPtrZIMFace> GetNonAdjacentFaces(const ZIMListPtrZIMFace* iSideFaces) const;

  int _GroupId;
  ZIMListPtrZIMExtendedSuperEdge _Predecessors;
  ZIMListPtrZIMExtendedSuperEdge _StopsOn;
  double _Radius = 0.;
  bool _StopAtStart = false;
  bool _StopAtEnd = false;
  bool _IsNull = false;
  ZIMListPtrZIMEdgeRibbon _Ribbons;
  std::unique_ptr<ZIMTopPropagationEdge> _PropagationEdge;
  ZIMListPtrZIMExtendedSuperEdge _ContainedIn;
  ZIMSoftwareConfiguration* _Config = nullptr;
};

/// The first of the super edge's ribbons; null for a null super edge or one without ribbons.
inline ZIMEdgeRibbon* FirstRibbon(const ZIMExtendedSuperEdge* iSuperEdge) {
  return iSuperEdge && !iSuperEdge->GetRibbons().IsEmpty() ? iSuperEdge->GetRibbons().First() : nullptr;
}
