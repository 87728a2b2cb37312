#pragma once

#include <memory>

#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"

/// The link across the end of one fillet ribbon at the corner: a spline on the fillet's skin (the blend shell) from
/// the contact on one side of the fillet to the contact on the other, laid from side 2 to side 1 on a concave fillet.
/// When the linkee at one end will never give a contact, the other end's contact is reported across the fillet; below
/// a release level, and for contacts that are not both setbacks given on edges, each end is first aligned with the
/// contact reported from the other side, by edges along the fillet's side.
///
/// It answers the missing count until both ends have contacts, then builds once. The track ribbon is given to the
/// fillet relimitation, which owns it; so is the ribbon of the emergency face. The relimitation may delete the track
/// ribbon as it closes its loops (one that ends in none), so the link reaches it only while the relimitation still
/// holds it. A track that crosses a sharp edge fails the link, and its ribbon stays with the link.
class ZIMBlendSmoothTransversalLink : public ZIMBlendSmoothLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothTransversalLink);

  ZIMBlendSmoothTransversalLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                ZIMBlendSmoothContact* iSecond, ZIMBlendSmoothEdge* iBlendEdge);
  ~ZIMBlendSmoothTransversalLink() override;

  int BuildTrack() override;
  /// Without iAll, undoes the cutting that the track left on the fillet's support side.
  void RemoveUselessCuttings(bool iAll) override;

  /// The face that the track and a second track, laid between the same vertices on the support shell, enclose on the
  /// intersecting shell; used when the corner face cannot be filled. Null, reported, when something it needs is
  /// missing.
  ZIMFace* BuildEmergencyFace();

  ZIMBlendSmoothEdge* GetBlendEdge() const { return _BlendEdge; }

 private:
  /// Asks the neighbours for the contacts at both ends; an end whose neighbour will never give one takes the other
  /// end's, reported across the fillet. How many are still missing.
  int GatherEndContacts();
  /// Lays the spline across the fillet's skin between the contacts; its ribbon, null when it gave none.
  ZIMRlmRib* LaySplineAcross(ZIMBlendSmoothIntersect& iDriver, ZIMSoftwareConfiguration* iConfig,
                             ZIMBlendSmoothVertexOnEdgeContact& iStart, ZIMBlendSmoothVertexOnEdgeContact& iEnd,
                             int& oSupport);
  /// Gives the track ribbon to the fillet relimitation, joined to the sides, unless it crosses a sharp edge (-1), in
  /// which case the link keeps it. 0 otherwise.
  int HandOverTrack(ZIMBlendSmoothIntersect& iDriver, ZIMRlmRib* iRib, int iSupport,
                    ZIMBlendSmoothVertexOnEdgeContact* iStart, ZIMBlendSmoothVertexOnEdgeContact* iEnd);
  /// Aligns the two generated contacts with the contacts reported across the fillet; 0 when done, 1 when the link
  /// must wait.
  int AlignEnds(double iTolerance);
  /// The track ribbon: the one the link kept, or the one given while the fillet relimitation still holds it; null
  /// before the track was laid, or once the relimitation deleted it.
  ZIMRlmRib* GetTrackRib() const;

  ZIMSplineOnShell _Spline;
  ZIMBlendSmoothEdge* _BlendEdge = nullptr;
  /// A track ribbon that failed the sharp-edge test: nobody else takes it, and the spline still refers to it.
  std::unique_ptr<ZIMRlmRib> _RefusedRib;
  /// The track ribbon given to the relimitation, and its tag then: a ribbon made later at the same address has another.
  ZIMRlmRib* _GivenRib = nullptr;
  int _GivenRibTag = 0;
};
