#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMSectionSystem.h"
#include "geoops/connect/ball_systems_common.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"

namespace {

/// The middle pole of a section's circular arc, apex = w K, with its weight w, and their rates along the path.
struct ArcApex {
  ZIMMathVector apex, apexRate;
  double weight, weightRate;
};

/// The apex has the cosine of half the angle as its weight w, and lies R / w from the centre on the bisector. Both w
/// and R may move along the path.
ArcApex GetArcApex(const ZIMCrossSection& iSection, double iRadius, double iRadiusRate) {
  const auto& [first, second] = iSection.contacts;
  const ZIMMovingPoint& center = iSection.center;
  const ZIMMathVector toChord = Middle(first.point, second.point) - center.point;
  const ZIMMathVector toChordRate = (first.rate + second.rate) / 2 - center.rate;
  const ZIMMathVector bisector = toChord.Normalized();
  const double weight = toChord.Norm() / iRadius;
  const double weightRate = (Dot(toChordRate, bisector) - weight * iRadiusRate) / iRadius;
  const ZIMMathVector apex = weight * center.point.AsVector() + iRadius * bisector;
  const ZIMMathVector apexRate = weightRate * center.point.AsVector() + weight * center.rate + iRadiusRate * bisector +
                                 iRadius * ZIMDerivNormedVector(toChord, toChordRate);
  return {apex, apexRate, weight, weightRate};
}

/// The conic keeps the corner K = apex / w of the arc's poles as its middle pole, with the weight p / (1 - p), so that
/// its middle (M + w K) / (1 + w) lies at the fraction p from the middle M of the chord to K.
void MakeConic(const ArcApex& iArc, double iConicParameter, ZIMCrossSection& ioSection) {
  // Where the tangents at the contacts are parallel they meet nowhere, and no fraction of the way there exists.
  if (!(iArc.weight > kLeastDivisor))
    throw ZIMGeometricObjectsInternalError("A conic section needs end tangents that meet; these are parallel.");
  const ZIMMathVector corner = iArc.apex / iArc.weight;
  const ZIMMathVector cornerRate = (iArc.apexRate - iArc.weightRate * corner) / iArc.weight;
  const double conicWeight = iConicParameter / (1 - iConicParameter);
  const ZIMMathVector conicApex = conicWeight * corner, conicApexRate = conicWeight * cornerRate;
  ioSection.apex = {conicApex[0], conicApex[1], conicApex[2], conicWeight};
  ioSection.apexRate = {conicApexRate[0], conicApexRate[1], conicApexRate[2], 0};
  ioSection.isCircular = false;
}

}  // namespace

bool ZIMSectionSystem::EvaluateBallOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint,
                                             double iRadius, int iRow, ZIMMarchVector& oValues,
                                             ZIMMarchMatrix& oJacobian, ZIMMathVector& oNormal) const {
  const ZIMSurEvalLocal local = iInput.GetSurface()->Eval(iInput.GetParam(iPoint), 2);
  ZIMInputNormal surface;
  if (!EvalInputNormal(iInput, local, surface)) return false;
  const auto& [area, normal, turns] = surface;
  // The centre swings by the radius times the normal's rate.
  const double swing = iRadius * iInput.GetOrientation() / area;
  const ZIMMathVector alongU = local.GetDerivU() + swing * turns[0];
  const ZIMMathVector alongV = local.GetDerivV() + swing * turns[1];
  const ZIMMathVector miss = local.GetPoint() + iRadius * normal - GetCenter(iPoint);
  for (int axis = 0; axis < 3; ++axis) {
    ZIMMarchVector& row = oJacobian[iRow + axis];
    oValues[iRow + axis] = miss[axis];
    row[iInput.GetFirstUnknown()] = alongU[axis];
    row[iInput.GetFirstUnknown() + 1] = alongV[axis];
    row[GetNbParams() + axis] = -1;
  }
  oNormal = normal;
  return true;
}

bool ZIMSectionSystem::EvaluateBallOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, double iRadius,
                                          int iRow, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  const int unknown = iInput.GetFirstUnknown();
  const ZIMCrvEvalLocal local = iInput.GetEdge().curve->EvalAt(iPoint[unknown], 2);
  const ZIMMathVector spoke = GetCenter(iPoint) - local.point;
  const double speed = local.first.Norm(), length = spoke.Norm();
  if (!(speed * length > kLeastDivisor) || !std::isfinite(speed * length)) return false;

  const ZIMMathVector tangent = local.first / speed;
  oValues[iRow] = Dot(spoke, tangent);
  oJacobian[iRow][unknown] = Dot(spoke, ZIMDerivNormedVector(local.first, local.second)) - speed;
  SetCenter(tangent, oJacobian[iRow]);
  oValues[iRow + 1] = length - iRadius;
  oJacobian[iRow + 1][unknown] = -Dot(spoke, local.first) / length;
  SetCenter(spoke / length, oJacobian[iRow + 1]);
  return true;
}

bool ZIMSectionSystem::EvaluateChord(const ZIMMarchVector& iPoint, double iChord, int iRow, ZIMMarchVector& oValues,
                                     ZIMMarchMatrix& oJacobian) const {
  const ZIMConnectInput &first = GetInput(0), &second = GetInput(1);
  const ZIMConnectInput::Local from = first.Eval(first.GetParam(iPoint)), to = second.Eval(second.GetParam(iPoint));
  const ZIMMathVector chord = to.point - from.point;
  const double length = chord.Norm();
  if (!(length > kLeastDivisor)) return false;

  const ZIMMathVector along = chord / length;
  oValues[iRow] = length - iChord;
  ZIMMarchVector& row = oJacobian[iRow];
  row[first.GetFirstUnknown()] = -Dot(along, from.alongU);
  if (first.GetSurface()) row[first.GetFirstUnknown() + 1] = -Dot(along, from.alongV);
  row[second.GetFirstUnknown()] = Dot(along, to.alongU);
  if (second.GetSurface()) row[second.GetFirstUnknown() + 1] = Dot(along, to.alongV);
  return true;
}

ZIMCrossSection ZIMSectionSystem::GetBallSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates,
                                                 double iRadius, double iRadiusRate,
                                                 const std::optional<double>& iConicParameter) const {
  ZIMCrossSection section;
  section.radius = iRadius;
  section.center = {GetCenter(iUnknowns), GetCenter(iRates).AsVector()};
  for (int track = 0; track < 2; ++track) {
    const ZIMConnectInput& input = GetInputs()[track];
    const ZIMConnectInput::Local local = input.Eval(input.GetParam(iUnknowns));
    const ZIMSurParam rate = input.GetParam(iRates);
    section.contacts[track] = {local.point, rate[0] * local.alongU + rate[1] * local.alongV};
  }

  const ArcApex arc = GetArcApex(section, iRadius, iRadiusRate);
  section.apex = {arc.apex[0], arc.apex[1], arc.apex[2], arc.weight};
  section.apexRate = {arc.apexRate[0], arc.apexRate[1], arc.apexRate[2], arc.weightRate};
  if (iConicParameter) MakeConic(arc, *iConicParameter, section);
  return section;
}
