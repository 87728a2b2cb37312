/*
 * Intersects two curves, or a p-curve with itself, and keeps the results for reading. The creation
 * functions reject null operands, build an operator and, where they take a skill, may run it at
 * once. Run settles the search limits, passes them to the virtual Intersect and stores the points
 * behind a cursor and the overlaps beside it. The p-curve operator replaces only Intersect, so
 * limits, storage and reading are common to both. Results belong to the last Run and must be read
 * after it.
 */
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"

#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/search_limits.h"

// Takes effect at the next Run; points and overlaps already found are kept until then.
void ZIMIntersectionCrvCrv::SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2) {
  _Limits1 = iLimits1;
  _Limits2 = iLimits2;
}

// The resolution of the first curve's factory serves as the tolerance for both curves. Each call
// replaces the previous results.
void ZIMIntersectionCrvCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  ZIMCurveContacts contacts = Intersect(_Curve1, GetSearchLimits(_Curve1, _Limits1), _Curve2,
                                        GetSearchLimits(_Curve2, _Limits2), _Curve1->GetFactory()->GetResolution());
  _Points.Assign({contacts.points.begin(), contacts.points.end()});
  _Overlaps = std::move(contacts.overlaps);
}

// Any rank other than 1 reads the second curve. A current point is required, as there is no check
// here.
ZIMCrvParam ZIMIntersectionCrvCrv::GetCurveParam(int iRank) const {
  return iRank == 1 ? _Points.Current().param1 : _Points.Current().param2;
}

ZIMPointOnCurve* ZIMIntersectionCrvCrv::GetPointOnCurve(int iRank) const {
  // Tested first because GetCurveParam reads the current point unchecked.
  if (!_Points.HasCurrent()) return nullptr;
  return _Curve1->GetFactory()->CreatePointOnCurve(iRank == 1 ? _Curve1 : _Curve2, GetCurveParam(iRank));
}

ZIMPointOnCurve* ZIMIntersectionCrvCrv::GetPointOnCurve(const ZIMCurve* iCurve) const {
  if (iCurve != _Curve1 && iCurve != _Curve2) return nullptr;
  // When both operands are the same curve, this always answers for rank 1; the second range is
  // reached only through the overload that takes a rank.
  return GetPointOnCurve(iCurve == _Curve1 ? 1 : 2);
}

ZIMCurveContacts ZIMIntersectionCrvCrv::Intersect(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                  const ZIMCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                  double iTolerance) const {
  return IntersectCurves(iCurve1, iLimits1, iCurve2, iLimits2, iTolerance);
}

// The limits are set from the start, so both curves are always searched within given ranges,
// unlike the base operator, which may have none.
ZIMIntersectionPCrvPCrv::ZIMIntersectionPCrvPCrv(ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1, ZIMPCurve* iCurve2,
                                                 const ZIMCrvLimits& iLimits2)
    : ZIMIntersectionCrvCrv(iCurve1, iCurve2) {
  SetLimits(iLimits1, iLimits2);
}

ZIMCurveContacts ZIMIntersectionPCrvPCrv::Intersect(const ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                    const ZIMCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                    double iTolerance) const {
  // The casts hold because the constructor accepts only p-curves and the base class offers no way
  // to replace its operands.
  return IntersectPCurves(static_cast<const ZIMPCurve*>(iCurve1), iLimits1, static_cast<const ZIMPCurve*>(iCurve2),
                          iLimits2, iTolerance);
}

// Only the number of self-intersections is kept, not their places. The limits are wrapped in an
// optional to suit GetSearchLimits.
void ZIMAutoIntersectionPCrv::Run() {
  const ZIMCrvLimits limits = GetSearchLimits(_Curve, std::optional(_Limits));
  _Count = static_cast<int>(FindSelfIntersections(_Curve, limits, _Curve->GetFactory()->GetResolution()).size());
}

// No limits are given, so a caller who needs them must ask for a run on request and call SetLimits
// first.
std::unique_ptr<ZIMIntersectionCrvCrv> ZIMCreateIntersection(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                             ZIMCurve* iCurve1, ZIMCurve* iCurve2,
                                                             ZIMSkillValue iSkill) {
  return iCurve1 && iCurve2 ? RunIfAsked(std::make_unique<ZIMIntersectionCrvCrv>(iCurve1, iCurve2), iSkill) : nullptr;
}

std::unique_ptr<ZIMIntersectionPCrvPCrv> ZIMCreateIntersection(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                               ZIMPCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                               ZIMPCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                               ZIMSkillValue iSkill) {
  if (!iCurve1 || !iCurve2) return nullptr;
  // Any run happens after the object is fully built, so the virtual call in Run reaches the
  // p-curve version of Intersect.
  return RunIfAsked(std::make_unique<ZIMIntersectionPCrvPCrv>(iCurve1, iLimits1, iCurve2, iLimits2), iSkill);
}

// Turns the end points into limits by reading each one's parameter on its own p-curve, then hands
// over to the overload that takes limits.
std::unique_ptr<ZIMIntersectionPCrvPCrv> ZIMCreateIntersection(
    ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig, const ZIMPointOnEdgeCurve* iStart1,
    const ZIMPointOnEdgeCurve* iEnd1, ZIMPCurve* iCurve1, const ZIMPointOnEdgeCurve* iStart2,
    const ZIMPointOnEdgeCurve* iEnd2, ZIMPCurve* iCurve2, ZIMSkillValue iSkill) {
  if (!iStart1 || !iEnd1 || !iCurve1 || !iStart2 || !iEnd2 || !iCurve2) return nullptr;
  const ZIMCrvLimits limits1(iStart1->GetParam(iCurve1), iEnd1->GetParam(iCurve1));
  const ZIMCrvLimits limits2(iStart2->GetParam(iCurve2), iEnd2->GetParam(iCurve2));
  return ZIMCreateIntersection(iFactory, iConfig, iCurve1, limits1, iCurve2, limits2, iSkill);
}

std::unique_ptr<ZIMAutoIntersectionPCrv> ZIMCreateAutoIntersectionPCrv(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                                       const ZIMPCurve* iCurve,
                                                                       const ZIMCrvLimits& iLimits) {
  // Nothing is run here: the count stays 0 until the caller calls Run.
  return iCurve ? std::make_unique<ZIMAutoIntersectionPCrv>(iCurve, iLimits) : nullptr;
}
