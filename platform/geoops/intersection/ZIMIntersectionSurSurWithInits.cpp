/*
 * Extends the intersection with queries about its starting points and with a tangent mode, by
 * overriding the ComputeArcs that the inherited Run calls. The mode is read at that moment: the
 * general search by default, only curves of tangency when the flag is set without guides, and one
 * guided arc when it is set with them. The queries look for the point numbers carried by the
 * samples of the current arc, so they need Run and NextCurve first. ComputeMyUniqueTangentVector
 * needs only the request.
 */
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"

#include <algorithm>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/intersection/surfaces/ZIMSurSurRequest.h"
#include "geoops/intersection/surfaces/guided_arc.h"
#include "geoops/intersection/surfaces/tolerances.h"

ZIMIntersectionSurSurWithInits::ZIMIntersectionSurSurWithInits(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                                               ZIMSurface* iSurface1, ZIMSurface* iSurface2)
    : ZIMIntersectionSurSur(iFactory, iSurface1, iSurface2) {}

// Defined where the guides type is complete, as its unique_ptr requires; the header only declares
// it.
ZIMIntersectionSurSurWithInits::~ZIMIntersectionSurSurWithInits() = default;

void ZIMIntersectionSurSurWithInits::SetNonCutting(bool iOn) { _Request->trimsToPoints = !iOn; }

// oTangent is written only when the answer is true.
bool ZIMIntersectionSurSurWithInits::ComputeMyUniqueTangentVector(ZIMMathDirection& oTangent) const {
  const std::optional<ZIMMathDirection> tangent = FindUniqueTangent(*_Request);
  if (tangent) oTangent = *tangent;
  return tangent.has_value();
}

// Refills one member set, so the reference returned earlier changes with the next call,
// GetStartingParams included. Samples numbered 0, none, 2, 0 give 0 and 2.
const ZIMMathSetOfLongs& ZIMIntersectionSurSurWithInits::GetExitNumero() {
  _ExitNumbers.RemoveAll();
  for (const ZIMArcSample& sample : GetCurrentArc().samples) {
    if (sample.given != kNoGivenPoint && !_ExitNumbers.Find(sample.given)) _ExitNumbers.Add(sample.given);
  }
  return _ExitNumbers;
}

bool ZIMIntersectionSurSurWithInits::GetExitPoint(int iNumber, ZIMCrvParam& oParam) {
  const std::vector<ZIMArcSample>& samples = GetCurrentArc().samples;
  // The first sample with the number wins, so a point met at both ends of a closed curve gives the
  // parameter of the low end.
  const auto sample = std::ranges::find(samples, iNumber, &ZIMArcSample::given);
  if (iNumber < 0 || sample == samples.end()) return false;
  // Reached only for a point on the curve, so a miss creates no edge curve. GetEdgeCurve later
  // returns this same one.
  oParam = GetEdgeCurve()->CreateParam(sample->param);
  return true;
}

ZIMSetOfCrvParams ZIMIntersectionSurSurWithInits::GetStartingParams() {
  ZIMSetOfCrvParams params;
  // The numbers come from the current arc itself, so each lookup finds its sample and fills the
  // parameter just added.
  for (const int number : GetExitNumero()) GetExitPoint(number, params.emplace_back());
  return params;
}

void ZIMIntersectionSurSurWithInits::SetCheckSurfsOverlap(bool) {}

void ZIMIntersectionSurSurWithInits::SetOnlyTangentComputation(bool iOn) { _OnlyTangent = iOn; }

void ZIMIntersectionSurSurWithInits::UseGuidePCurves(const ZIMPCurve* iGuide1, const ZIMPCurve* iGuide2,
                                                     const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2,
                                                     short iRelativeOrientation, double iTolerance, int iPointAtLowEnd,
                                                     int iPointAtHighEnd) {
  if (!iGuide1 || !iGuide2) throw ZIMGeometricObjectsInternalError("A guided intersection needs two p-curves");
  // Only a negative orientation reverses guide 2; 0 counts as the same way. The tolerance is
  // raised to the resolution if smaller. The guides are used only once SetOnlyTangentComputation
  // is on.
  _Guides = std::make_unique<ZIMSurSurGuides>(ZIMSurSurGuides{
      {iGuide1, iGuide2}, {iLimits1, iLimits2}, iRelativeOrientation < 0, std::max(iTolerance, kSurSurResolution)});
  _GuidedPoints = {iPointAtLowEnd, iPointAtHighEnd};
}

std::vector<ZIMSurSurArc> ZIMIntersectionSurSurWithInits::ComputeArcs() const {
  if (!_OnlyTangent) return IntersectSurfaces(*_Request);
  if (!_Guides) {
    // A copy, so that the tangent settings do not stay in the request and affect a later run in
    // another mode.
    ZIMSurSurRequest request = *_Request;
    request.withTangentCurves = true;
    request.onlyTangentCurves = true;
    return IntersectSurfaces(request);
  }

  const auto [low, high] = _GuidedPoints;
  // Checked here and not in UseGuidePCurves, since the starting points may be set after the
  // guides. With two points only 0 and 1 pass.
  if (std::min(low, high) < 0 || std::max(low, high) >= static_cast<int>(_Request->points.size())) {
    throw ZIMGeometricObjectsInternalError("A guided intersection needs a starting point at each end");
  }
  std::optional<ZIMSurSurArc> arc =
      FollowGuides(_Request->MakePair(), *_Guides, _Request->points[low].point, _Request->points[high].point);
  // Guides that cannot be followed give an empty result and no error, unlike in
  // ZIMIntersectionSurSurTg::Run.
  if (!arc) return {};
  // FollowGuides receives the places without their numbers, so the ends are numbered here for
  // GetExitNumero and GetStartingPointsIndex.
  arc->samples.front().given = low;
  arc->samples.back().given = high;
  return {std::move(*arc)};
}

std::unique_ptr<ZIMIntersectionSurSurWithInits> ZIMCreateIntersection(ZIMGeoFactory* iFactory,
                                                                      const ZIMSoftwareConfiguration* iConfig,
                                                                      ZIMSurface* iSurface1, ZIMSurface* iSurface2,
                                                                      ZIMSkillValue iSkill) {
  // Tested before construction, because the base constructor throws on these same nulls.
  if (!iFactory || !iSurface1 || !iSurface2) return nullptr;
  return RunIfAsked(std::make_unique<ZIMIntersectionSurSurWithInits>(iFactory, iConfig, iSurface1, iSurface2), iSkill);
}

std::unique_ptr<ZIMIntersectionSurSurWithInits> CreateIntersection(ZIMGeoFactory* iFactory, ZIMSurface* iSurface1,
                                                                   ZIMSurface* iSurface2, ZIMSkillValue iSkill) {
  return ZIMCreateIntersection(iFactory, nullptr, iSurface1, iSurface2, iSkill);
}
