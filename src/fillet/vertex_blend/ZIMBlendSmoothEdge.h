#pragma once

#include <array>
#include <memory>

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMBlendRib;
class ZIMMathVector;

/// The end of one fillet ribbon at a vertex blend: the specified edge, the fillet ribbon whose edge chain holds it, the
/// rolling support that lies on each side of the fillet, the relimitation ribbons that bound the fillet on each side
/// near the corner (as intersected ribbons of the driver), the contacts found on each side and the transversal link
/// that crosses the fillet from side to side.
///
/// A side is 1 or 2; any other side throws the internal error 0x20006. The corner makes the blend edge, calls Set at
/// once and deletes it. Intersected ribbons, contacts and links belong to the driver or the corner, never to the blend
/// edge. Every contact made by the setback operations is registered with the driver, and none is added to a side
/// there: that is the caller's choice. Missing geometry in a query is reported to ZIMQRXnull and gives a neutral
/// answer (false, null, an unchanged output).
/// Set and CreateSetbackContactFromIntersectionShell take some arguments that they do not read.
class ZIMBlendSmoothEdge : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothEdge);

  ZIMBlendSmoothEdge(ZIMBlendSmoothIntersect* iDriver, ZIMBlendSmoothCorner* iCorner);
  ZIMBlendSmoothEdge(const ZIMBlendSmoothEdge&) = delete;
  ZIMBlendSmoothEdge& operator=(const ZIMBlendSmoothEdge&) = delete;
  /// Deletes the transversal link unless the corner has taken it.
  ~ZIMBlendSmoothEdge() override;

  /// The two sides of the blend edge, each on one rolling support of its fillet ribbon.
  static constexpr int kFirstSide = 1;
  static constexpr int kSecondSide = 2;
  static constexpr bool IsASide(int iSide) { return iSide == kFirstSide || iSide == kSecondSide; }

  // ---- Setting

  /// Finds the fillet ribbon whose edge chain holds the edge, its convexity, the blend orientation and the support of
  /// each side, then walks the ribbon from the corner on each side and keeps the intersected ribbons met. An edge in
  /// no ribbon or in two, a ribbon without exactly two rolling supports, or a side that meets no relimitation ribbon
  /// throws 0x20006. The last argument is not used.
  void Set(ZIMEdge* iEdge, int iDirection, int iUnused);

  // ---- Queries

  ZIMEdge* GetEdge() const { return _Edge; }
  /// +1 when the blended vertex is the edge's start vertex, -1 its end vertex.
  int GetDirection() const { return _Direction; }
  /// Null, reported, before Set.
  ZIMBlendRib* GetBlendRib() const;
  ZIMBlendSmoothCorner* GetSmoothCorner() const { return _Corner; }
  ZIMBlendSmoothIntersect* GetSmoothIntersect() const { return _Driver; }
  /// The convexity of the fillet ribbon's edge chain, ±1.
  int GetConvexity() const { return _Convexity; }
  /// ±1: +1 when the ribbon's first section lies at the corner.
  int GetBlendVsSmoothEdgeOri() const { return _BlendOrientation; }
  /// The side (kFirstSide or kSecondSide) on which that rolling support of the fillet ribbon lies.
  int GetTrackIDFromBlendSupportIndex(int iSupport) const;
  /// The rolling support of the fillet ribbon that lies on that side.
  int GetSupportOfSide(int iSide) const;

  /// The intersected ribbons of a side, in walk order from the corner; i counts from 1.
  int GetSmoothRibNum(int iSide) const;
  ZIMBlendSmoothIntersectedRib* GetSmoothRib(int iSide, int i) const;
  /// The last side (2 before 1) among whose intersected ribbons the ribbon is, or 0.
  int GetSideOfSmoothRib(const ZIMBlendSmoothIntersectedRib* iRib) const;

  // ---- Contacts of the sides

  void AddContact(int iSide, ZIMBlendSmoothContact* iContact);
  /// The side's only contact; any other count throws 0x20006.
  ZIMBlendSmoothContact* SelectContact(int iSide) const;
  /// Appends to each side the intersection contacts of its ribbons that this blend edge owns.
  void UpdateIntersectionContacts();

  // ---- Transversal link, which the corner takes over

  /// Makes the link between the only contacts of the two sides. The blend edge owns it until the corner takes it with
  /// ReleaseTransversalLink; it is not added to the corner here.
  void BuildTransversalLink();
  /// Hands the link over; the blend edge keeps referring to it. Null when it was not built or is already handed over.
  std::unique_ptr<ZIMBlendSmoothTransversalLink> ReleaseTransversalLink();
  /// Null, reported, before BuildTransversalLink.
  ZIMBlendSmoothTransversalLink* GetTransversalLink() const;
  /// Null, without report, before BuildTransversalLink.
  ZIMBlendSmoothTransversalLink* RetrieveTransversalLink() const { return _TransversalLink; }
  /// The face between the transversal link's main and auxiliary tracks, when the corner face is not filled.
  ZIMFace* BuildEmergencyFace();
  /// Stops the relimitation ribbons of the transversal link's contacts from growing past the corner.
  void UnsetRlmRibDirection();

  // ---- Geometry at the blended vertex

  /// The edge of the chain at the corner, with its orientation in the direction leaving the corner; null for a closed
  /// chain.
  ZIMEdge* RetrieveStartEdge(int& oOrientation) const;
  /// The start edge's vertex at the corner.
  ZIMVertex* RetrieveStartVertex() const;
  /// The start edge's unit tangent at the blended vertex, pointing into the edge; unchanged when a piece is missing.
  void GetTangent(ZIMMathVector& oTangent) const;
  /// Whether the two start edges leave the vertex within the angular resolution of the same or opposite directions;
  /// oAngle, when asked, is their angle folded into 0 to 90 degrees.
  bool IsTangent(const ZIMBlendSmoothEdge* iOther, double* oAngle = nullptr) const;
  /// Whether the two start edges leave the vertex in the same direction.
  bool IsPointed(const ZIMBlendSmoothEdge* iOther) const;
  /// The convexity at the vertex in the face that the two start edges bound together; false when there is none.
  bool GetConvexityWith(const ZIMBlendSmoothEdge* iOther, short& oConvexity) const;
  /// The extreme radii of the fillet ribbon's edge ribbon; the maximum of none is 0.
  double GetMinRadius() const;
  double GetMaxRadius() const;

  // ---- Neighbours

  /// Meets the neighbouring blend edge: tangent neighbours get a free link between base contacts on each pair of
  /// intersected ribbons with a common support, the others intersect their ribbons.
  void IntersectWith(ZIMBlendSmoothEdge* iOther, int iSide, int iOtherSide);
  /// Magic links are never made.
  void TryMagicLink(ZIMBlendSmoothEdge* iOther);

  // ---- Setback contacts, all registered with the driver

  /// The point at arc length iDistance from the contact along its relimitation ribbon, away from the corner. A ribbon
  /// too short throws 0x20006.
  ZIMBlendSmoothVertexOnEdgeContact* CreateSetbackVertex(ZIMBlendSmoothVertexContact* iContact, double iDistance);
  /// The point facing the contact on the other side of the fillet, or null when no section of the fillet joins them.
  ZIMBlendSmoothVertexOnEdgeContact* ReportContact(ZIMBlendSmoothVertexContact* iContact);
  /// Where the plane through the edge's point at iParam, normal to the edge, cuts the side's tracks: the cut nearest
  /// that point. With iFilter, cuts on fillet sections with out-rolling supports are dropped when others remain.
  ZIMBlendSmoothVertexOnEdgeContact* CreateSetbackContactFromPointOnEdge(int iSide, ZIMEdge* iEdge,
                                                                         const ZIMCrvParam& iParam, bool iFilter);
  /// The setback contact level with the blended vertex; oDistance, when asked, its distance from the vertex's point
  /// on the start edge.
  ZIMBlendSmoothVertexOnEdgeContact* CreateDefaultSetbackContact(int iSide, double* oDistance);
  /// The only point where the shell cuts the side's relimitation ribbons; any other count throws 0x20006. The last two
  /// arguments are not used.
  ZIMBlendSmoothVertexOnEdgeContact* CreateSetbackContactFromIntersectionShell(
      int iSide, ZIMShell* iShell, ZIMBlendSmoothVertexOnEdgeContact* iUnused, ZIMVertex* iUnusedVertex);
  /// The plane normal to the start edge at the blended vertex, as a new shell domain of the creation body.
  ZIMShell* CreateExtremityPlaneShell();
  /// Appends the new track edges between two contacts of one intersected ribbon, with the faces they cut.
  void CreateEdgesBetweenContacts(ZIMBlendSmoothVertexContact* iFirst, ZIMBlendSmoothVertexContact* iSecond,
                                  ZIMListPtrZIMCell& ioEdges, ZIMListPtrZIMCell& ioFaces);
  /// The order of two contacts of one intersected ribbon, walking away from the corner: 0, +1 or -1.
  int CompareContacts(ZIMBlendSmoothVertexContact* iFirst, ZIMBlendSmoothVertexContact* iSecond, double iTolerance);

 private:
  /// The index of a side in the per-side fields; a side other than 1 or 2 throws 0x20006.
  static int SideIndex(int iSide);

  void RibWalkStart(int iSide);
  /// The next run of sections on the walk side that share one relimitation ribbon, as an intersected ribbon.
  ZIMBlendSmoothIntersectedRib* RibWalkRetrieveNext();

  ZIMBlendSmoothIntersect* _Driver = nullptr;
  ZIMBlendSmoothCorner* _Corner = nullptr;
  ZIMEdge* _Edge = nullptr;
  int _Direction = 0;
  int _Convexity = 0;
  int _BlendOrientation = 0;
  ZIMBlendRib* _BlendRib = nullptr;
  int _WalkSide = 0;
  int _WalkCursor = -1;
  int _WalkStart = -1;
  ZIMBlendSmoothTransversalLink* _TransversalLink = nullptr;
  std::unique_ptr<ZIMBlendSmoothTransversalLink> _OwnedTransversalLink;
  std::array<ZIMListPtrZIMBlendSmoothIntersectedRib, 2> _SmoothRibs;
  std::array<ZIMListPtrZIMBlendSmoothContact, 2> _Contacts;
  std::array<int, 2> _Supports = {0, 0};
};
