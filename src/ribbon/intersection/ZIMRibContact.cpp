// Ribbon contacts: a point of a ribbon named by its section, its support and the section's contact there.

#include "ribbon/intersection/ZIMRibContact.h"

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The position of a vertex, which must have a point.
ZIMMathPoint PointOf(const ZIMVertex& iVertex) {
  // A vertex without a point throws here, so callers that want a neutral answer have to test the
  // point first, as the couple's DistanceTo does.
  const ZIMMacroPoint* point = iVertex.GetMacroPoint();
  if (!point) ThrowInternalError(kCodeBadArgument);
  return point->GetMathPoint();
}

}  // namespace

ZIMRibContact::ZIMRibContact(ZIMTopRib* iRibbon, int iNupletIndex, const ZIMSupContact& iContact, int iSupport)
    : _Rib(iRibbon), _NupletIndex(iNupletIndex), _SupContact(iContact), _Support(iSupport) {}

ZIMRibContact::~ZIMRibContact() {
  _Rib = nullptr;
  _NupletIndex = 0;
  _Support = 0;
}

ZIMTopRib* ZIMRibContact::GetRib() const {
  ZIM_RETURN_IF_NULL(_Rib, nullptr);
  return _Rib;
}

ZIMVertex* ZIMRibContact::GetVertex() const {
  // The vertex is read from the contact at each call and not kept beside it, so a change made by
  // MergeInto shows at once.
  ZIMVertex* vertex = _SupContact.GetEndVertex();
  ZIM_RETURN_IF_NULL(vertex, nullptr);
  return vertex;
}

ZIMTopRibNuplet* ZIMRibContact::GetNuplet() const {
  ZIM_RETURN_IF_NULL(_Rib, nullptr);
  return _Rib->GetNuplet(_NupletIndex);
}

ZIMFace* ZIMRibContact::GetFace(int iSupport) const {
  const ZIMTopRibNuplet* section = GetNuplet();
  // Supports count from 1 up to the dimension of the section: with dimension 2, supports 1 and 2
  // pass, while 0 and 3 are reported and give null.
  ZIM_RETURN_IF_NULL(section && iSupport >= 1 && iSupport <= section->GetDimension(), nullptr);
  ZIMCell* cell = section->GetSupp(iSupport)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);
  ZIMFace* face = ZIMCast<ZIMFace>(cell);
  if (!face) ThrowInternalError(kCodeBadArgument);
  return face;
}

void ZIMRibContact::GetMathPoint(ZIMMathPoint& oPoint) const {
  const ZIMVertex* vertex = GetVertex();
  // GetVertex has already reported the missing vertex, so nothing more is said here.
  if (!vertex) return;
  oPoint = PointOf(*vertex);
}

void ZIMRibContact::GetParam(ZIMCrvParam& oParam) const {
  ZIMVertex* vertex = GetVertex();
  if (!vertex) return;
  const ZIMTopRibNuplet* section = GetNuplet();
  ZIM_RETURN_IF_NULL(section);
  // The track is the one on support 1, whatever support this contact itself names.
  const ZIMEdge* track = ZIMCast<ZIMEdge>(section->GetTrack(1));
  if (!track) ThrowInternalError(kCodeBadArgument);
  const ZIMMacroPoint* point = vertex->GetMacroPoint();
  if (!point) ThrowInternalError(kCodeBadArgument);
  // The parameter comes from the point that the vertex already has on the track's curve; nothing
  // is projected, so a vertex without such a point throws.
  const ZIMPointOnEdgeCurve* onTrack = point->GetPointOnCurve(track->GetCurve());
  if (!onTrack) ThrowInternalError(kCodeBadArgument);
  oParam = onTrack->GetParam();
}

int ZIMRibContact::CompareWithContact(const ZIMRibContact& iOther, int iDirection, double iSquaredTolerance) const {
  if (!_Rib || !iOther._Rib) ZIMQRXnull();
  // Two null ribbons would compare equal, so the null test has to stand beside the comparison.
  if (!_Rib || _Rib != iOther._Rib) ThrowInternalError(kCodeBadArgument);
  if (!IsADirection(iDirection)) ThrowInternalError(kCodeBadArgument);

  ZIMVertex* vertex = GetVertex();
  ZIMVertex* otherVertex = iOther.GetVertex();
  if (!vertex || !otherVertex) return 0;
  // The tolerance is compared with the square of the distance.
  const double squaredDistance = PointOf(*vertex).SquareDistanceTo(PointOf(*otherVertex));
  // Points 3 apart give 9, so a tolerance of 10 makes the contacts coincide and one of 8 does not.
  // This test comes before the indices, so coinciding points give 0 even on different sections.
  if (squaredDistance <= iSquaredTolerance) return 0;
  // A positive result in direction 1 means that the other contact lies further on: index 2 against
  // 5 gives 1, and -1 when the direction is -1.
  if (_NupletIndex < iOther._NupletIndex) return iDirection;
  if (_NupletIndex > iOther._NupletIndex) return -iDirection;

  // On one section, their parameters on its track decide.
  const ZIMTopRibNuplet* section = GetNuplet();
  ZIM_RETURN_IF_NULL(section, 0);
  ZIMEdge* track = ZIMCast<ZIMEdge>(section->GetTrack(1));
  if (!track) ThrowInternalError(kCodeBadArgument);
  // Each reversal flips the order once: section -1, direction 1 and track -1 multiply to 1, so
  // parameters 0.2 here and 0.7 there give 1. With only the track reversed, the same parameters
  // give -1.
  const short sign = static_cast<short>(section->GetOrientation() * iDirection * track->GetOrientation());
  if (!IsADirection(sign)) ThrowInternalError(kCodeBadArgument);
  const double param = GetVertexPointOnCurve(vertex, track)->GetParam().GetValue();
  const double otherParam = GetVertexPointOnCurve(otherVertex, track)->GetParam().GetValue();
  if (otherParam > param) return sign;
  if (otherParam < param) return -sign;
  // Equal parameters for points further apart than the tolerance contradict each other, so this
  // throws instead of answering 0.
  ThrowInternalError(kCodeBadArgument);
}

void ZIMRibContact::MergeInto(ZIMRibContact& ioOther, ZIMTopologicalOperator& ioOperator) {
  ZIMVertex* vertex = GetVertex();
  ZIMVertex* kept = ioOther.GetVertex();
  if (!vertex || !kept) return;
  ioOperator.MergeVertices(kept, vertex);
  // Without this the contact would go on naming the vertex that was merged away. The other contact
  // needs no update, because its vertex is the one kept.
  _SupContact.SetEndVertex(kept);
}
