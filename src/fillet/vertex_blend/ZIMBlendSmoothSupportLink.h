#pragma once

#include <memory>

#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"

/// A link whose track is a spline laid on the support shell of its first end: from the first generated contact to the
/// second, leaving and reaching them along their tangents, which the vertex blend may rescale (tangent correction). A
/// derived link may give an intersecting shell of its own, on which the track is then cut without tangents.
///
/// It builds at most once: a filled track list ends the work. It owns the track ribbon that the spline hands over and
/// deletes it with itself. BuildTrack answers -1 when the tangents and the chord make too small a triangle, when the
/// spline gives no ribbon, when its track crosses a sharp edge (other than at the corner's vertex) or when it
/// intersects itself; the track lists then stay as they were filled.
class ZIMBlendSmoothSupportLink : public ZIMBlendSmoothLink {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothSupportLink);

  ZIMBlendSmoothSupportLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                            ZIMBlendSmoothContact* iSecond);
  ~ZIMBlendSmoothSupportLink() override;

  int BuildTrack() override;
  /// Undoes the track's cutting on the blend side, and with iAll also on the support shell.
  void RemoveUselessCuttings(bool iAll) override;

  /// Makes the generated contacts that the link needs before its track; nothing here.
  virtual void BuildVertexOnEdgeContacts();
  /// The shell that cuts the track out; null here, where a hybrid shell through the two contacts is made.
  virtual ZIMShell* GetIntersectionShell();

  /// Rescales the two end tangents (ioT0 leaving iP0, ioT1 arriving at iP1 and pointing back) so that their lengths
  /// follow the triangle that they make with the chord: no change when that triangle is nearly flat (the sine of its
  /// apex angle is 0.1 or less). Each factor lies between 0.2 and 5. False, with the tangents unchanged, when the
  /// triangle is smaller than iResolution or a factor cannot be formed.
  static bool CorrectTangents(const ZIMMathPoint& iP0, const ZIMMathPoint& iP1, double iResolution, ZIMMathVector& ioT0,
                              ZIMMathVector& ioT1);

 protected:
  /// The support faces of the two generated contacts, and without a cutting shell their tangents, the curve running
  /// from the first to the second. False, reported, when a contact or a tangent is missing.
  bool ReadEnds(ZIMShell* iCutter, std::array<ZIMFace*, 2>& oFaces);
  /// The spline's ends: on the cutting shell's construction faces, or along the tangents. False, reported, when a
  /// construction face is missing.
  bool SetSplineEnds(ZIMShell* iCutter, const std::array<ZIMFace*, 2>& iFaces);
  /// Runs the spline and keeps its track; -1 when it gives none, crosses a sharp edge or fails.
  int RunSpline();

  ZIMSplineOnShell _Spline;
  std::unique_ptr<ZIMRlmRib> _Rib;
  /// The end tangents, kept here because the spline reads them only through pointers.
  std::array<ZIMMathVector, 2> _Tangents;
};
