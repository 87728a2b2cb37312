/*
 * Gives the marcher the equations, starting values and sections of a ball on two contacts whose
 * size follows a law read along a guide. The unknowns run in a fixed order: the inputs'
 * parameters, with the guide's w among them, the three coordinates of the centre, then R in chord
 * mode only. Evaluate fills the contact rows, then the chord row if there is one, then the plane
 * row, and adds the derivatives that come from a varying radius. Complete starts from contacts and
 * CompleteUnknowns from a centre; both find w as the foot of a point on the guide.
 */
#include "geoops/connect/ZIMGuidedBallSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ball_systems_common.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

ZIMGuidedBallSystem::ZIMGuidedBallSystem(std::vector<ZIMConnectInput> iInputs, Mode iMode, const ZIMLaw* iLaw,
                                         const ZIMLaw* iMapping, std::optional<double> iConicParameter)
    : ZIMSectionSystem(std::move(iInputs)), _Mode(iMode), _Law(iLaw, iMapping), _ConicParameter(iConicParameter) {
  // The count is tested first because GetGuide reads the third input. On a throw the already built
  // _Law is destroyed, which gives its references back.
  if (GetNbInputs() != 3 || GetGuide().GetSurface() || !_Law.HasLaw())
    throw ZIMGeometricObjectsInternalError("A guided ball needs two contacts, a guide curve and a law.");
}

ZIMGuidedBallSystem::~ZIMGuidedBallSystem() = default;

double ZIMGuidedBallSystem::GetRadius(const ZIMMarchVector& iUnknowns) const {
  return _Mode == Mode::kChord ? iUnknowns[GetRadiusIndex()] : _Law.Eval(iUnknowns[GetGuideUnknown()]).first;
}

bool ZIMGuidedBallSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                   ZIMMarchMatrix& oJacobian) const {
  // Cleared first because the terms of the radius and the law are added onto entries, not
  // assigned.
  oJacobian = {};
  RadiusTerm radius;
  if (_Mode == Mode::kChord) {
    // In chord mode R is its own unknown, so its rate is 1; in radius mode it moves with w, so its
    // derivatives go to the guide's column at the law's rate.
    radius = {iPoint[GetRadiusIndex()], GetRadiusIndex(), 1};
  } else {
    const auto [value, rate] = _Law.Eval(iPoint[GetGuideUnknown()]);
    radius = {value, GetGuideUnknown(), rate};
  }
  // A ball that shrinks to nothing, or turns inside out, touches nothing on the side it should.
  if (!(radius.value > kLeastDivisor) || !std::isfinite(radius.value)) return false;

  // The two contacts come first, before the guide.
  const std::optional<int> contactRows = EvaluateContactRows(
      std::span(GetInputs()).first(2),
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnSurface(iInput, iPoint, radius, iRow, oValues, oJacobian);
      },
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnEdge(iInput, iPoint, radius, iRow, oValues, oJacobian);
      });
  if (!contactRows) return false;
  int row = *contactRows;
  // Chord mode has one more unknown, R, and one more equation, this one, so the balance of the
  // system is the same in both modes. The row moves on only here, which keeps the plane row last.
  if (_Mode == Mode::kChord && !EvaluateLawChord(iPoint, row++, oValues, oJacobian)) return false;
  return EvaluatePlane(iPoint, row, oValues, oJacobian);
}

bool ZIMGuidedBallSystem::EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint,
                                            const RadiusTerm& iRadius, int iRow, ZIMMarchVector& oValues,
                                            ZIMMarchMatrix& oJacobian) const {
  ZIMMathVector normal;
  if (!EvaluateBallOnSurface(iInput, iPoint, iRadius.value, iRow, oValues, oJacobian, normal)) return false;
  // The centre stands off the contact by R along the normal, so the three rows change by the
  // normal times the rate of R: a law rising by 0.5 per unit of w adds half the normal to the
  // guide's column.
  for (int axis = 0; axis < 3; ++axis) oJacobian[iRow + axis][iRadius.unknown] += iRadius.rate * normal[axis];
  return true;
}

bool ZIMGuidedBallSystem::EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint,
                                         const RadiusTerm& iRadius, int iRow, ZIMMarchVector& oValues,
                                         ZIMMarchMatrix& oJacobian) const {
  if (!EvaluateBallOnEdge(iInput, iPoint, iRadius.value, iRow, oValues, oJacobian)) return false;
  // The second row of an edge contact compares a distance with R, so it falls as R grows.
  oJacobian[iRow + 1][iRadius.unknown] -= iRadius.rate;
  return true;
}

bool ZIMGuidedBallSystem::EvaluateLawChord(const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                                           ZIMMarchMatrix& oJacobian) const {
  const auto [value, rate] = _Law.Eval(iPoint[GetGuideUnknown()]);
  if (!EvaluateChord(iPoint, value, iRow, oValues, oJacobian)) return false;
  // The row is the contacts' distance less the law's value, and that value moves with w.
  oJacobian[iRow][GetGuideUnknown()] -= rate;
  return true;
}

bool ZIMGuidedBallSystem::EvaluatePlane(const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                                        ZIMMarchMatrix& oJacobian) const {
  const int unknown = GetGuideUnknown();
  // The second derivative is needed because the unit tangent turns as w moves.
  const ZIMCrvEvalLocal local = GetGuide().GetEdge().curve->EvalAt(iPoint[unknown], 2);
  const double speed = local.first.Norm();
  // Where the guide stands still it has no tangent, hence no normal plane.
  if (!(speed > kLeastDivisor) || !std::isfinite(speed)) return false;

  const ZIMMathVector tangent = local.first / speed, offset = GetCenter(iPoint) - local.point;
  oValues[iRow] = Dot(offset, tangent);
  // Along w the tangent turns and the guide's point advances, which gives offset . T' - |G'|. On a
  // straight guide with G' = (2, 0, 0) and the centre 0.5 ahead, the value is 0.5 and the
  // derivative -2, so a Newton step moves w by 0.25, just level with the centre.
  oJacobian[iRow][unknown] = Dot(offset, ZIMDerivNormedVector(local.first, local.second)) - speed;
  SetCenter(tangent, oJacobian[iRow]);
  return true;
}

ZIMCrossSection ZIMGuidedBallSystem::GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  if (_Mode == Mode::kChord) {
    return GetBallSection(iUnknowns, iRates, iUnknowns[GetRadiusIndex()], iRates[GetRadiusIndex()], _ConicParameter);
  }
  const auto [radius, rate] = _Law.Eval(iUnknowns[GetGuideUnknown()]);
  // By the chain rule, the law's rate along w times the rate of w along the branch.
  return GetBallSection(iUnknowns, iRates, radius, rate * iRates[GetGuideUnknown()], _ConicParameter);
}

ZIMMathPoint ZIMGuidedBallSystem::GuessCenter(const ZIMMarchVector& iUnknowns, double iRadius) const {
  ZIMMathVector sum, contacts;
  int count = 0;
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = GetInput(index);
    const ZIMSurParam param = input.GetParam(iUnknowns);
    const ZIMMathPoint point = input.Eval(param).point;
    contacts += point.AsVector();
    if (!input.GetSurface()) continue;
    const std::optional<ZIMMathDirection> normal = input.GetSurface()->EvalNormal(param);
    if (!normal) continue;
    // With R = 2, a contact (2, 0, 0) with normal +z and a contact (0, 0, 2) with normal +x both
    // propose (2, 0, 2). Contacts that disagree are averaged.
    sum += point.AsVector() + iRadius * input.GetOrientation() * normal->AsVector();
    ++count;
  }
  return ZIMMathPoint() + (count > 0 ? sum / count : contacts / 2);
}

double ZIMGuidedBallSystem::GuessRadius(const ZIMMarchVector& iUnknowns) const {
  const double chord = _Law.Eval(iUnknowns[GetGuideUnknown()]).first;
  std::array<ZIMMathVector, 2> normals;
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = GetInput(index);
    const std::optional<ZIMMathDirection> normal =
        input.GetSurface() ? input.GetSurface()->EvalNormal(input.GetParam(iUnknowns)) : std::nullopt;
    // Without two normals the turn of the arc is unknown, so a quarter turn is assumed.
    if (!normal) return RadiusOfArc(chord, ZIMPI / 2);
    normals[index] = input.GetOrientation() * normal->AsVector();
  }
  // On two surfaces the arc turns by the angle between the normals.
  const double gap = (normals[1] - normals[0]).Norm();
  // Both contacts lie R from the centre along their normals, so chord = R * gap: perpendicular
  // normals have a gap of 1.414, and a chord of 1.414 gives R = 1. Nearly parallel normals would
  // blow the quotient up.
  return gap > ZIMGetDefaultTolerance().GetAngleEpsilon() ? chord / gap : RadiusOfArc(chord, ZIMPI / 2);
}

ZIMMarchVector ZIMGuidedBallSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  // The guide's parameter is that of the plane through the middle of the contacts; a given one is where to start.
  const ZIMConnectInput &first = GetInput(0), &second = GetInput(1);
  const ZIMMathPoint middle =
      Middle(first.Eval(first.GetParam(unknowns)).point, second.Eval(second.GetParam(unknowns)).point);
  const double given = unknowns[GetGuideUnknown()];
  // A parameter of 0 counts as not given. This must come before the radius, which reads the law at
  // w, and the centre in turn needs the radius.
  unknowns[GetGuideUnknown()] =
      FindFootOnCurveInput(GetGuide(), middle, given != 0 ? std::optional(given) : std::nullopt);
  const double radius = _Mode == Mode::kChord ? GuessRadius(unknowns) : GetRadius(unknowns);
  if (_Mode == Mode::kChord) unknowns[GetRadiusIndex()] = radius;
  SetCenter(GuessCenter(unknowns, radius).AsVector(), unknowns);
  return unknowns;
}

// Expects the contacts and the centre to be set and leaves them alone. The foot of the centre on
// the guide meets the plane equation; in chord mode R is measured to the first contact only.
void ZIMGuidedBallSystem::CompleteUnknowns(ZIMMarchVector& ioUnknowns) const {
  const ZIMMathPoint center = GetCenter(ioUnknowns);
  ioUnknowns[GetGuideUnknown()] = FindFootOnCurveInput(GetGuide(), center, std::nullopt);
  if (_Mode == Mode::kChord)
    ioUnknowns[GetRadiusIndex()] = center.DistanceTo(GetInput(0).Eval(GetInput(0).GetParam(ioUnknowns)).point);
}

std::vector<ZIMMathPoint> ZIMGuidedBallSystem::GuessCenters(int iInput, const ZIMSurParam& iParam) const {
  const ZIMConnectInput& input = GetInput(iInput);
  const ZIMConnectInput::Local local = input.Eval(iParam);
  // The centre is not known yet, so the law is read at the foot of the contact instead, which
  // makes the value approximate.
  const double value = _Law.Eval(FindFootOnCurveInput(GetGuide(), local.point, std::nullopt)).first;
  std::vector<double> radii;
  if (_Mode == Mode::kChord) {
    // One contact does not tell how far the arc turns, so a chord gives one candidate radius for
    // each trial angle.
    for (double angle : kChordalGuessAngles) radii.push_back(RadiusOfArc(value, angle));
  } else {
    radii.push_back(value);
  }

  std::vector<ZIMMathPoint> centers;
  if (input.GetSurface()) {
    const std::optional<ZIMMathDirection> normal = input.GetSurface()->EvalNormal(iParam);
    if (!normal) return {local.point};
    for (double radius : radii) centers.push_back(local.point + radius * input.GetOrientation() * normal->AsVector());
    return centers;
  }
  // An edge has no single normal to follow, so centres are proposed around it for each radius.
  for (double radius : radii) AddCentersRoundEdge(local, radius, centers);
  return centers;
}
