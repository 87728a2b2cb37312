#pragma once

#include <memory>
#include <vector>

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMBlendVertex;

/// One vertex blend being computed: the blend edges of the fillet ribbons that end at the blended vertex, in circular
/// order around it, the links between contacts whose closed chain (the boundary) bounds the corner patch, and the patch
/// itself, filled by the application's fill function of the blend parameters.
///
/// The driver makes it, feeds it its blend edges and setback manager, runs its steps in the order
/// BuildIntersectionContacts, BuildLinks, BuildTracks, UnsetRlmRibDirection, BuildFace, and later CleanCuttings, and
/// deletes it. It owns its blend edges, its setback manager and every link: a link's maker hands it over with
/// AddSmoothLink (BuildLinks takes over each blend edge's transversal link once built), and the corner becomes the
/// link's master. It does not own the vertex blend, the vertex or the edges. Once marked failed, it stays failed.
///
/// The registering operations take ownership of what they register and hand back a pointer to it; the diagnosis it
/// fills is the vertex blend's.
class ZIMBlendSmoothCorner : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothCorner);

  explicit ZIMBlendSmoothCorner(ZIMBlendSmoothIntersect* iDriver);
  ZIMBlendSmoothCorner(const ZIMBlendSmoothCorner&) = delete;
  ZIMBlendSmoothCorner& operator=(const ZIMBlendSmoothCorner&) = delete;
  /// Deletes the blend edges, the links and the setback manager.
  ~ZIMBlendSmoothCorner() override;

  // ---- Set-up by the driver

  /// Also takes the specifications' common start vertex.
  void SetBlendVertex(ZIMBlendVertex* iVertex);
  void SetSetbackManager(std::unique_ptr<ZIMBlendSmoothSetbackManager> iManager);
  /// Throw the internal error when missing.
  ZIMBlendVertex* GetBlendVertex() const;
  ZIMBlendSmoothIntersect* GetSmoothIntersect() const;
  ZIMBlendSmoothSetbackManager* GetSetbackManager() const;
  /// The common start vertex of the specifications; null when they have none.
  ZIMVertex* ReadVertex() const { return _Vertex; }

  /// Appends a blend edge on iEdge at the side iDirection (+1: the blended vertex is the edge's start vertex, -1 its
  /// end vertex); the last argument is handed on unread. A null edge throws the internal error.
  ZIMBlendSmoothEdge* AddCompleteSpec(ZIMEdge* iEdge, int iDirection, int iUnused);
  /// The same, with the direction read from the vertex: -1 at the edge's end vertex, +1 at its start vertex, else 0.
  ZIMBlendSmoothEdge* AddSpec(ZIMEdge* iEdge, ZIMVertex* iVertex, int iUnused);

  // ---- Blend edges and links

  int GetBlendEdgeNumber() const { return static_cast<int>(_BlendEdges.size()); }
  /// From 1; out of range throws the internal error.
  ZIMBlendSmoothEdge* GetBlendEdge(int iIndex) const;
  /// Takes the link and becomes its master; returns it.
  ZIMBlendSmoothLink* AddSmoothLink(std::unique_ptr<ZIMBlendSmoothLink> iLink);
  int GetSmoothLinkNumber() const { return static_cast<int>(_Links.size()); }
  /// From 1; out of range throws the internal error.
  ZIMBlendSmoothLink* GetSmoothLink(int iIndex) const;
  /// The closed chain of links that bounds the patch, in order; empty before BuildLinks.
  const ZIMListPtrZIMBlendSmoothLink& GetBoundary() const { return _Boundary; }
  /// A twin link between the two contacts, unless a link of the corner already joins them.
  void TwinLinkNotification(ZIMBlendSmoothIntersectionContact* iFirst, ZIMBlendSmoothIntersectionContact* iSecond);

  // ---- The steps the driver runs

  /// Puts the blend edges in their radial order around the common vertex, the first staying first. False, with
  /// nothing changed, when a start edge is missing or the blend edges do not share one start vertex.
  bool SortEdges();
  /// Between each blend edge and the next (cyclically): a setback link, or else the intersection of their fillet
  /// ribbons; then each blend edge gathers its contacts.
  void BuildIntersectionContacts();
  /// The transversal links, then the boundary chain from the last blend edge's transversal link, each boundary link
  /// told its two neighbours. A broken chain or one of fewer than 3 links throws the internal error.
  void BuildLinks();
  /// Builds the boundary links' tracks in passes until nothing changes; 1 when all were built, else 0 (the corner is
  /// then marked failed, or links are still waiting).
  int BuildTracks();
  void UnsetRlmRibDirection();
  /// Fills the patch through the fill function, judges it and fills the vertex blend's diagnosis; when the corner is
  /// disabled or the fill may fail and failed, the blend edges' emergency faces go into the driver's result shell.
  /// A previsualisation only shows the tracks. Throws the input error 6131 when the fill fails where it must succeed,
  /// or is of poor quality.
  void BuildFace();
  /// Withdraws the links' cuttings.
  void CleanCuttings();

  // ---- Outcome and queries

  void SetCornerKO() { _IsFailed = true; }
  bool IsCornerKO() const { return _IsFailed; }
  /// A new body holding one wire per track edge of the boundary; null, reported, when a piece is missing.
  ZIMBody* CreateBorderBody();
  /// A new body holding one wire of the edges in order with their orientations; the int is unread.
  ZIMBody* CreateMonoWireBorderBody(ZIMListPtrZIMEdge& iEdges, ZIMRawCollint& iOrientations, int iUnused);
  /// Appends the vertex-on-edge contacts that the blend edges' transversal links generated on iRib, with their
  /// directions.
  void GetVertexContactsOnRib(ZIMBlendSmoothIntersectedRib* iRib, ZIMListPtrZIMBlendSmoothVertexContact& oContacts,
                              ZIMRawCollint& oDirections);
  /// The smallest radius of the blend edges' ribbons, and half of it.
  double GetMinRadius() const;
  double GetOffsetValue() const { return GetMinRadius() / 2; }

 private:
  /// Each blend edge closes the corner with its emergency face, in the result shell; the links' cuttings go.
  void CloseWithEmergencyFaces();

  ZIMBlendSmoothIntersect* _Driver = nullptr;
  std::unique_ptr<ZIMBlendSmoothSetbackManager> _SetbackManager;
  std::vector<std::unique_ptr<ZIMBlendSmoothLink>> _Links;
  std::vector<std::unique_ptr<ZIMBlendSmoothEdge>> _BlendEdges;
  ZIMListPtrZIMBlendSmoothLink _Boundary;
  ZIMBlendVertex* _BlendVertex = nullptr;
  ZIMVertex* _Vertex = nullptr;
  bool _IsFailed = false;
};
