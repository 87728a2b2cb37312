#pragma once

#include <array>

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMBlendTopOp;
class ZIMRlmRib;

/// A stretch of the border of a vertex-blend corner: it joins two contacts of the corner and builds between them the
/// track edges that bound the corner face, each with the face on which it lies.
///
/// The corner's boundary is a closed chain of links. Before the first pass the corner tells every link its two
/// neighbours (its linkees), one per end; a link that has no vertex-on-edge contact of its own at an end asks the
/// linkee there for the one it generated, which is how the tracks of neighbouring links meet. The corner then calls
/// BuildTrack in passes: 0 means done (or nothing to build), a positive n that n end contacts are still missing and the
/// link must be asked again, -1 that it failed. A link never answers more missing contacts than in the pass before.
///
/// What a caller may rely on: the contacts, the corner and the linkees are not owned, nor are the track edges and
/// faces, which belong to the creation body. The corner that receives the link (AddSmoothLink) becomes its master
/// operator and deletes it. Inconsistent use (a contact that is not an end, a linkee set twice, track and support lists
/// of different sizes or kinds) throws the internal error kCodeBadArgument; missing objects are reported and give the
/// neutral answer the operation names. Links are not copyable, since the ribbons that the support family holds are
/// owned.
class ZIMBlendSmoothLink : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothLink);

  ZIMBlendSmoothLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst, ZIMBlendSmoothContact* iSecond);
  ZIMBlendSmoothLink(const ZIMBlendSmoothLink&) = delete;
  ZIMBlendSmoothLink& operator=(const ZIMBlendSmoothLink&) = delete;
  ~ZIMBlendSmoothLink() override;

  // ---- Ends
  // ----------------------------------------------------------------------------------------------------------

  ZIMBlendSmoothCorner* GetCorner() const { return _Corner; }
  ZIMBlendSmoothContact* GetFirstContact() const { return _Contacts[0]; }
  ZIMBlendSmoothContact* GetSecondContact() const { return _Contacts[1]; }
  /// The ends are iA and iB, in either order.
  bool AreLinked(ZIMBlendSmoothContact* iA, ZIMBlendSmoothContact* iB) const;
  bool IsExtremity(ZIMBlendSmoothContact* iContact) const;
  /// The other end; null when iEnd is not an end, and null with a report when the other end is unset.
  ZIMBlendSmoothContact* GetNextContact(ZIMBlendSmoothContact* iEnd) const;
  /// Both links have the same two ends, in either order; false, reported, for null.
  bool IsLinkingSameContacts(ZIMBlendSmoothLink* iOther) const;
  /// This link's first end if it is an end of iOther, else its second if it is, else null. Throws for a null iOther
  /// or an unset end.
  ZIMBlendSmoothContact* GetCommonContact(ZIMBlendSmoothLink* iOther) const;

  // ---- Neighbours
  // ----------------------------------------------------------------------------------------------------

  /// iNeighbour becomes the linkee at end iEnd (at both ends when both are iEnd). iEnd must be an end of both links and
  /// that linkee unset, else throws.
  void SetLinkee(ZIMBlendSmoothContact* iEnd, ZIMBlendSmoothLink* iNeighbour);
  /// Clears both linkees, then gives each end that is an end of iA to iA and each other end that is an end of iB to
  /// iB. Throws when an end would get both, or when an end is left without; a null argument is reported and changes
  /// nothing.
  void SetLinkees(ZIMBlendSmoothLink* iA, ZIMBlendSmoothLink* iB);
  ZIMBlendSmoothLink* GetLinkee(ZIMBlendSmoothContact* iEnd) const;

  // ---- Track
  // ---------------------------------------------------------------------------------------------------------

  /// 0 done, n > 0 missing end contacts, -1 failed. The base throws: every link in use overrides it.
  virtual int BuildTrack();
  /// The vertex-on-edge contact that this link uses or made at end iEnd, or null. Throws when iEnd is not an end.
  virtual ZIMBlendSmoothVertexOnEdgeContact* GetGeneratedVertexOnEdgeContact(ZIMBlendSmoothContact* iEnd);
  /// Whether this link will never give a contact at iEnd, so that its neighbour must find one by itself. The base
  /// answers false, and throws when iEnd is not an end.
  virtual bool WillNeverBuildAnyContact(ZIMBlendSmoothContact* iEnd);
  /// Appends the track edges and, in parallel, the faces they lie on. Throws when the two lists disagree.
  virtual void GetTrackEdgesWithSupports(ZIMListPtrZIMEdge* oEdges, ZIMListPtrZIMFace* oFaces);
  /// Undoes the cuttings that the track left and that the corner no longer needs; with iAll also those on the support
  /// shell. Nothing in the base.
  virtual void RemoveUselessCuttings(bool iAll);

  /// Merges two generated contacts into one vertex when they lie within the factory's resolution: true when they share
  /// a vertex then (also when they did before); false, without change, otherwise or when something it needs is missing.
  bool TryToMerge(ZIMBlendSmoothVertexOnEdgeContact* iA, ZIMBlendSmoothVertexOnEdgeContact* iB);
  /// Stops the relimitation ribbons of the two generated contacts from growing past the corner; stops, reported, at the
  /// first missing one.
  void UnsetRlmRibDirection();

 protected:
  /// 0 or 1 for the first or second end, -1 when the contact is not an end (null included).
  int EndOf(ZIMBlendSmoothContact* iContact) const;
  /// Like EndOf, but throws when the contact is not an end.
  int RequiredEndOf(ZIMBlendSmoothContact* iContact) const;
  /// Asks the linkee of every end without a generated contact for the one it made there; answers how many ends are
  /// still without. An end without linkee is reported and counted missing.
  int AskLinkeesForContacts();
  /// The driver of the corner; null, reported, without corner.
  ZIMBlendSmoothIntersect* GetDriver() const;
  /// The blend operator of the run; null, reported, when something it needs is missing.
  ZIMBlendTopOp* GetBlendTopOp() const;
  /// Appends every section's track on iSupport and its face to the track lists; throws for a track that is not an edge
  /// or a support cell that is not a face; false, reported, for a missing section or support.
  bool AppendTracksOf(ZIMRlmRib& iRib, int iSupport);

  ZIMBlendSmoothCorner* _Corner = nullptr;
  std::array<ZIMBlendSmoothContact*, 2> _Contacts{};
  std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2> _Generated{};
  std::array<ZIMBlendSmoothLink*, 2> _Linkees{};
  /// Edges, parallel to the faces that carry them.
  ZIMListPtrZIMCell _TrackEdges;
  ZIMListPtrZIMCell _Supports;
};
