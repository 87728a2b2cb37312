/*
 * Finds the circles of one radius that touch two p-curves by working with the loci of their
 * centres, each curve offset by the radius to its chosen side. Run builds both offsets and picks a
 * path: two lines or circles have their loci intersected directly, and any other pair has its
 * offsets crossed numerically. Either path keeps only the centres whose contacts fall within both
 * curves' limits, then hands the result to the base class through SetSolutions. The creation
 * function checks the inputs that the constructor relies on.
 */
#include "geoops/corner/ZIMCornerPCrvPCrv.h"

#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/corner/planar_corner_loci.h"

namespace {

using Form = ZIMUVOffset::Form;

bool IsClosedForm(const ZIMUVOffset& iOffset) { return iOffset.GetForm() != Form::kOther; }

/// Where the loci of centres of two lines or circles meet. A circle whose locus is its own centre (the radius equals
/// its own) touches a circle about that centre everywhere: a meeting there is a continuum.
ZIMLocusMeeting MeetClosedForms(const ZIMUVOffset& iOffset1, const ZIMUVOffset& iOffset2, double iTolerance) {
  ZIMLocusMeeting meeting;
  const bool isLine1 = iOffset1.GetForm() == Form::kLine;
  const bool isLine2 = iOffset2.GetForm() == Form::kLine;
  if (isLine1 && isLine2) {
    meeting = MeetLineLine(iOffset1.GetLineCentreOrigin(), iOffset1.GetVelocity(), iOffset2.GetLineCentreOrigin(),
                           iOffset2.GetVelocity(), iTolerance);
  } else if (isLine1 || isLine2) {
    // Swapping the roles here loses nothing: the meeting holds centres only, and FindSolutionsAt
    // gets the offsets in input order again.
    const ZIMUVOffset& line = isLine1 ? iOffset1 : iOffset2;
    const ZIMUVOffset& circle = isLine1 ? iOffset2 : iOffset1;
    meeting = MeetLineCircle(line.GetLineCentreOrigin(), line.GetVelocity(), circle.GetCircleCentre(),
                             circle.GetCentreLocusRadius(), iTolerance);
  } else {
    meeting = MeetCircleCircle(iOffset1.GetCircleCentre(), iOffset1.GetCentreLocusRadius(), iOffset2.GetCircleCentre(),
                               iOffset2.GetCentreLocusRadius(), iTolerance);
  }
  // Either circle may be the one that shrinks. With a radius of 2 on the inner side of a circle of
  // radius 2, the locus radius is 0, so a line's locus through that centre yields a point here,
  // which is replaced by the infinite flag. If the loci do not meet, the empty result stands.
  for (const ZIMUVOffset* offset : {&iOffset1, &iOffset2}) {
    if (offset->GetForm() == Form::kCircle && offset->GetCentreLocusRadius() <= iTolerance && !meeting.points.empty()) {
      meeting.points.clear();
      meeting.isInfinite = true;
    }
  }
  return meeting;
}

using Solution = ZIMPlanarCorner::Solution;

/// The circles centred where the loci of two lines or circles meet, that touch both within their limits.
std::vector<Solution> FindSolutionsAt(const std::vector<ZIMSurParam>& iCentres, const ZIMUVOffset& iOffset1,
                                      const ZIMUVOffset& iOffset2, double iTolerance) {
  std::vector<Solution> found;
  for (const ZIMSurParam& centre : iCentres) {
    // The loci were met without regard to the limits, so a centre may have its contact outside a
    // trimmed curve; it is dropped unless both curves give a parameter.
    const std::optional<double> param1 = iOffset1.FindTangencyParam(centre, iTolerance);
    const std::optional<double> param2 = iOffset2.FindTangencyParam(centre, iTolerance);
    if (!param1 || !param2) continue;
    found.push_back({centre, {iOffset1.EvalPoint(*param1), iOffset2.EvalPoint(*param2)}, {*param1, *param2}});
  }
  return found;
}

/// The circles centred where the offsets of two curves, not both lines or circles, cross, that touch both within their
/// limits.
std::vector<Solution> FindCrossedSolutions(const ZIMUVOffset& iOffset1, const ZIMUVOffset& iOffset2,
                                           double iTolerance) {
  std::vector<Solution> found;
  for (const std::array<double, 2>& crossing : CrossOffsets(iOffset1, iOffset2, iTolerance)) {
    const std::optional<double> param1 = iOffset1.ClampToLimits(crossing[0], iTolerance);
    const std::optional<double> param2 = iOffset2.ClampToLimits(crossing[1], iTolerance);
    if (!param1 || !param2) continue;
    // The centre comes from the unclamped crossing, so it stays on the offset even where a contact
    // was brought back to a limit.
    found.push_back({iOffset1.EvalCentre(crossing[0]),
                     {iOffset1.EvalPoint(*param1), iOffset2.EvalPoint(*param2)},
                     {*param1, *param2}});
  }
  return found;
}

}  // namespace

// The sign of the radius is dropped and a side of 0 counts as positive: a radius of -5 with sides
// 0 and -3 becomes 5 with sides 1 and -1. The first curve is dereferenced for its surface, so it
// must not be null.
ZIMCornerPCrvPCrv::ZIMCornerPCrvPCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                     ZIMPCurve* iCurve1, short iSide1, ZIMPCurve* iCurve2, short iSide2, double iRadius)
    : ZIMPlanarCorner(iFactory, iConfig, iCurve1->GetSurface(), std::abs(iRadius), 0),
      _Curve1(iCurve1),
      _Curve2(iCurve2),
      _Side1(iSide1 < 0 ? -1 : 1),
      _Side2(iSide2 < 0 ? -1 : 1) {}

// Only stores the ranges: solutions already found stay as they are until Run is called again.
void ZIMCornerPCrvPCrv::SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2) {
  _Limits1 = iLimits1;
  _Limits2 = iLimits2;
}

void ZIMCornerPCrvPCrv::Run() {
  const double tolerance = _Factory->GetResolution();
  const ZIMUVOffset offset1(_Curve1, _Limits1.value_or(_Curve1->GetLimits()), _Side1, _Radius);
  const ZIMUVOffset offset2(_Curve2, _Limits2.value_or(_Curve2->GetLimits()), _Side2, _Radius);
  // One curve of another form is enough to send the pair down the numerical path, which never
  // reports infinitely many solutions.
  if (!IsClosedForm(offset1) || !IsClosedForm(offset2)) {
    SetSolutions(FindCrossedSolutions(offset1, offset2, tolerance), false);
    return;
  }
  const ZIMLocusMeeting meeting = MeetClosedForms(offset1, offset2, tolerance);
  SetSolutions(FindSolutionsAt(meeting.points, offset1, offset2, tolerance), meeting.isInfinite);
}

// The indices follow the order of contacts in each solution. If both inputs are the same curve,
// the answer is 0.
int ZIMCornerPCrvPCrv::GetInputIndex(const ZIMPCurve* iCurve) const {
  if (!iCurve) return -1;
  if (iCurve == _Curve1) return 0;
  return iCurve == _Curve2 ? 1 : -1;
}

std::unique_ptr<ZIMCornerPCrvPCrv> ZIMCreateCornerPCrvPCrv(ZIMGeoFactory* iFactory,
                                                           const ZIMSoftwareConfiguration* iConfig, ZIMPCurve* iCurve1,
                                                           short iSide1, ZIMPCurve* iCurve2, short iSide2,
                                                           double iRadius, ZIMSkillValue iSkill) {
  if (!iFactory || !iCurve1 || !iCurve2 || !iCurve1->GetSurface()) return nullptr;
  // A radius equal to the resolution is refused too, whatever its sign.
  if (iCurve1->GetSurface() != iCurve2->GetSurface() || std::abs(iRadius) <= iFactory->GetResolution()) return nullptr;
  return RunIfAsked(std::make_unique<ZIMCornerPCrvPCrv>(iFactory, iConfig, iCurve1, iSide1, iCurve2, iSide2, iRadius),
                    iSkill);
}
