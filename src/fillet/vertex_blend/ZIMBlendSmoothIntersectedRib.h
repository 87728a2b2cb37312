#pragma once

#include "fillet/vertex_blend/vertex_blend_lists.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMBlendRib;
class ZIMRlmRib;

/// One relimitation ribbon that bounds a fillet near a vertex blend, as the corners of one fillet run see it: the
/// intersection contacts found on it, kept sorted along the ribbon, and the other intersected ribbons it has been
/// intersected with.
///
/// The driver makes one per relimitation ribbon met by a blend edge's walk, sets it at once and owns it. The ribbon
/// owns none of its contacts (the driver does) and refers to the relimitation ribbon and the fillet ribbon without
/// owning them. Structural faults throw kCodeBadArgument; missing pieces are reported and give a neutral answer.
class ZIMBlendSmoothIntersectedRib : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothIntersectedRib);

  explicit ZIMBlendSmoothIntersectedRib(ZIMBlendSmoothIntersect* iSmoothIntersect);
  ZIMBlendSmoothIntersectedRib(const ZIMBlendSmoothIntersectedRib&) = delete;
  ZIMBlendSmoothIntersectedRib& operator=(const ZIMBlendSmoothIntersectedRib&) = delete;
  ~ZIMBlendSmoothIntersectedRib() override;

  // ---- The ribbon

  /// Once only (a second call throws kCodeBadArgument): the relimitation ribbon and the support whose tracks are used,
  /// the fillet ribbon and its support on which the walk met it. Also records whether the ribbon is closed. A null
  /// ribbon is reported.
  void SetRib(ZIMRlmRib* iRib, int iSupport, ZIMBlendRib* iBlendRib, int iBlendSupport);
  ZIMBlendSmoothIntersect* GetSmoothIntersect() const { return _SmoothIntersect; }
  /// Null, reported, when unset.
  ZIMRlmRib* GetRib() const;
  int GetSupp() const { return _Support; }
  bool IsClosed() const { return _IsClosed; }
  ZIMBlendRib* GetBlendRib() const { return _BlendRib; }
  int GetBlendSupp() const { return _BlendSupport; }
  /// The first section index whose track on support 1 is the cell; 0 when none.
  int GetNupletFromTrack(ZIMCell* iTrack) const;
  /// Whether a section of each ribbon has the same support cell at the ribbons' support indices.
  bool HasCommonSupport(ZIMBlendSmoothIntersectedRib* iOther) const;

  // ---- Contacts

  int GetNumContact() const { return _Contacts.Size(); }
  /// 1-based; out of range throws kCodeBadArgument.
  ZIMBlendSmoothIntersectionContact* GetContact(int iIndex) const;
  /// Inserts the contact at its place along the ribbon, after those at the same place.
  void AddContact(ZIMBlendSmoothIntersectionContact* iContact);
  /// Appends, in order, the contacts that the blend edge owns.
  void GetContactsOwnedByEdge(ZIMBlendSmoothEdge* iEdge, ZIMListPtrZIMBlendSmoothIntersectionContact& ioContacts) const;

  // ---- Corners

  /// Finds where this ribbon crosses the other one and makes a pair of twin intersection contacts at each crossing,
  /// the one here owned by iEdge1 and the other by iEdge2, and tells iEdge1's corner of each pair. A pair of ribbons
  /// already intersected only hands their twins to the two edges.
  void IntersectWithRib(ZIMBlendSmoothIntersectedRib* iOther, ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2);
  /// Whether the setback contacts of corners on this ribbon, with their directions (parallel lists), leave room between
  /// them: with two, the one leading away along the ribbon must come first. Any other count passes.
  bool CheckIntegrity(ZIMListPtrZIMBlendSmoothVertexContact& iContacts, ZIMRawCollint& iDirections) const;

 private:
  /// Two ribbons already intersected keep their crossings: the new blend edges share them, and each side of a blend
  /// edge still ends with a single contact there. Each twin pair with iOther is handed to the edges and told to the
  /// corner.
  void ShareCrossingsWith(ZIMBlendSmoothIntersectedRib* iOther, ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2,
                          ZIMBlendSmoothCorner* ioCorner);
  /// A pair of twin intersection contacts at the crossing vertex, at section iIndex here and iOtherIndex on iOther,
  /// made through the driver, owned by iEdge1 and iEdge2, listed on both ribbons and told to the corner.
  void AddTwinContacts(ZIMBlendSmoothIntersectedRib* iOther, ZIMVertex* iVertex, int iIndex, int iOtherIndex,
                       ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2, ZIMBlendSmoothCorner* ioCorner);

  ZIMBlendSmoothIntersect* _SmoothIntersect;
  ZIMRlmRib* _Rib = nullptr;
  int _Support = 0;
  bool _IsClosed = false;
  ZIMListPtrZIMBlendSmoothIntersectionContact _Contacts;
  ZIMListPtrZIMBlendSmoothIntersectedRib _IntersectedWith;
  ZIMBlendRib* _BlendRib = nullptr;
  int _BlendSupport = 0;
};
