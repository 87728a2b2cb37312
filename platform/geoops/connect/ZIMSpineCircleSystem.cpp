/*
 * Sets up the equations of a circle that rolls in the normal plane of a spine, with a radius read
 * from a law along a guide, and estimates points from which they can be solved. The unknowns are
 * the contact parameters, then t and w, then the centre. Evaluate fills the rows of the contacts,
 * then one row each for the spine and the guide, with exact derivatives. The other methods fill in
 * unknowns that are not known yet, or turn a solved point into a section. EvalFrame gives the
 * spine's plane to all of them that need it.
 */
#include "geoops/connect/ZIMSpineCircleSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ball_systems_common.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

ZIMSpineCircleSystem::ZIMSpineCircleSystem(std::vector<ZIMConnectInput> iInputs, const ZIMLaw* iLaw,
                                           const ZIMLaw* iMapping, std::optional<double> iConicParameter)
    : ZIMSectionSystem(std::move(iInputs)), _Law(iLaw, iMapping), _ConicParameter(iConicParameter) {
  // The order of the inputs is fixed: the contacts are 0 and 1, the spine 2 and the guide 3. The
  // last two must be curves, since their edges are read later without a test.
  if (GetNbInputs() != 4 || GetSpine().GetSurface() || GetGuide().GetSurface() || !_Law.HasLaw())
    throw ZIMGeometricObjectsInternalError("A spine circle needs two contacts, a spine, a guide and a law.");
}

ZIMSpineCircleSystem::~ZIMSpineCircleSystem() = default;

std::optional<ZIMSpineCircleSystem::Frame> ZIMSpineCircleSystem::EvalFrame(double iSpineParam) const {
  // The second derivative is needed for the rate of the unit tangent, which enters each derivative
  // along t.
  const ZIMCrvEvalLocal local = GetSpine().GetEdge().curve->EvalAt(iSpineParam, 2);
  const double speed = local.first.Norm();
  // Written as a negation so that a NaN speed fails too.
  if (!(speed > kLeastDivisor) || !std::isfinite(speed)) return std::nullopt;
  return Frame{local.point, local.first / speed, ZIMDerivNormedVector(local.first, local.second), speed};
}

bool ZIMSpineCircleSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                    ZIMMarchMatrix& oJacobian) const {
  // The rows below write only some of their entries, so the rest must start at zero.
  oJacobian = {};
  const int t = GetSpine().GetFirstUnknown(), w = GetGuide().GetFirstUnknown();
  const std::optional<Frame> frame = EvalFrame(iPoint[t]);
  if (!frame) return false;
  const double radius = _Law.Eval(iPoint[w]).first;
  if (!(radius > kLeastDivisor) || !std::isfinite(radius)) return false;

  // The two contacts come first, before the spine and the guide.
  const std::optional<int> contactRows = EvaluateContactRows(
      std::span(GetInputs()).first(2),
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnSurface(iInput, iPoint, *frame, iRow, oValues, oJacobian);
      },
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnEdge(iInput, iPoint, *frame, iRow, oValues, oJacobian);
      });
  if (!contactRows) return false;
  // A surface takes 3 rows and an edge 2. Two surfaces give 6 rows, and 8 with the two below, for
  // 9 unknowns: one degree of freedom is left to march along.
  int row = *contactRows;

  // The centre lies in the spine's plane.
  const ZIMMathVector offset = GetCenter(iPoint) - frame->point;
  oValues[row] = Dot(offset, frame->tangent);
  // Both the tangent and the spine's point move with t. The second gives S' . T, which is the
  // speed because T is S' / |S'|.
  oJacobian[row][t] = Dot(offset, frame->turn) - frame->speed;
  SetCenter(frame->tangent, oJacobian[row]);
  ++row;

  // So does the guide's point at which the radius is read.
  const ZIMCrvEvalLocal guide = GetGuide().GetEdge().curve->EvalAt(iPoint[w], 1);
  const ZIMMathVector across = guide.point - frame->point;
  oValues[row] = Dot(across, frame->tangent);
  oJacobian[row][t] = Dot(across, frame->turn) - frame->speed;
  // This vanishes where the guide runs parallel to the plane, and the row then no longer
  // determines w.
  oJacobian[row][w] = Dot(guide.first, frame->tangent);
  return true;
}

bool ZIMSpineCircleSystem::EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint,
                                             const Frame& iFrame, int iRow, ZIMMarchVector& oValues,
                                             ZIMMarchMatrix& oJacobian) const {
  const ZIMSurEvalLocal local = iInput.GetSurface()->Eval(iInput.GetParam(iPoint), 2);
  ZIMInputNormal surface;
  if (!EvalInputNormal(iInput, local, surface)) return false;
  const auto& [area, normal, turns] = surface;
  const ZIMMathVector u = local.GetDerivU(), v = local.GetDerivV();

  // n on the ball's side, its part q in the plane, and m = q / |q|.
  const ZIMMathVector& tangent = iFrame.tangent;
  const ZIMMathVector inPlane = normal - Dot(normal, tangent) * tangent;
  // Where the surface is tangent to the plane, its normal runs along the spine's tangent and
  // leaves no direction in the plane.
  if (!(inPlane.Norm() > kLeastDivisor)) return false;
  // Brings the turns to rates of the unit normal on the ball's side, the same side as the normal
  // itself.
  const double turning = iInput.GetOrientation() / area;
  const ZIMMathVector normalU = turning * turns[0];
  const ZIMMathVector normalV = turning * turns[1];
  // The tangent does not depend on u or v, so the rate of the projection is the projection of the
  // rate.
  const auto inPlaneRate = [&](const ZIMMathVector& iRate) { return iRate - Dot(iRate, tangent) * tangent; };
  // Along t the normal stays and the plane turns: this is the derivative of q = n - (n . T) T by T
  // alone.
  const ZIMMathVector inPlaneT = -(Dot(normal, iFrame.turn) * tangent + Dot(normal, tangent) * iFrame.turn);
  const ZIMMathVector m = inPlane.Normalized();
  const ZIMMathVector mU = ZIMDerivNormedVector(inPlane, inPlaneRate(normalU));
  const ZIMMathVector mV = ZIMDerivNormedVector(inPlane, inPlaneRate(normalV));
  const ZIMMathVector mT = ZIMDerivNormedVector(inPlane, inPlaneT);

  const int t = GetSpine().GetFirstUnknown(), w = GetGuide().GetFirstUnknown();
  const auto [radius, radiusRate] = _Law.Eval(iPoint[w]);
  // Zero when the centre is the radius away from the contact along m: with P = (0, 0, 0), m = (0,
  // 0, 1) and R = 5, C must be (0, 0, 5).
  const ZIMMathVector miss = local.GetPoint() + radius * m - GetCenter(iPoint);
  for (int axis = 0; axis < 3; ++axis) {
    ZIMMarchVector& row = oJacobian[iRow + axis];
    oValues[iRow + axis] = miss[axis];
    row[iInput.GetFirstUnknown()] = u[axis] + radius * mU[axis];
    row[iInput.GetFirstUnknown() + 1] = v[axis] + radius * mV[axis];
    row[t] = radius * mT[axis];
    row[w] = radiusRate * m[axis];
    row[GetNbParams() + axis] = -1;
  }
  return true;
}

bool ZIMSpineCircleSystem::EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint,
                                          const Frame& iFrame, int iRow, ZIMMarchVector& oValues,
                                          ZIMMarchMatrix& oJacobian) const {
  const int unknown = iInput.GetFirstUnknown();
  const int t = GetSpine().GetFirstUnknown(), w = GetGuide().GetFirstUnknown();
  const ZIMCrvEvalLocal local = iInput.GetEdge().curve->EvalAt(iPoint[unknown], 1);
  const ZIMMathVector spoke = GetCenter(iPoint) - local.point;
  const double length = spoke.Norm();
  // With the contact at the centre the spoke has no direction, and the divisions by its length
  // below would fail.
  if (!(length > kLeastDivisor) || !std::isfinite(length)) return false;

  // The contact lies in the plane, the radius away from the centre.
  const ZIMMathVector across = local.point - iFrame.point;
  oValues[iRow] = Dot(across, iFrame.tangent);
  oJacobian[iRow][unknown] = Dot(local.first, iFrame.tangent);
  oJacobian[iRow][t] = Dot(across, iFrame.turn) - iFrame.speed;
  const auto [radius, radiusRate] = _Law.Eval(iPoint[w]);
  oValues[iRow + 1] = length - radius;
  // The distance shrinks as the contact moves towards the centre, hence the sign; the centre's own
  // derivative is the unit spoke.
  oJacobian[iRow + 1][unknown] = -Dot(spoke, local.first) / length;
  SetCenter(spoke / length, oJacobian[iRow + 1]);
  oJacobian[iRow + 1][w] = -radiusRate;
  return true;
}

ZIMCrossSection ZIMSpineCircleSystem::GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  const int w = GetGuide().GetFirstUnknown();
  const auto [radius, rate] = _Law.Eval(iUnknowns[w]);
  // The radius changes along the march by the chain rule: a law rate of 0.1 and a w rate of 2 give
  // 0.2.
  return GetBallSection(iUnknowns, iRates, radius, rate * iRates[w], _ConicParameter);
}

void ZIMSpineCircleSystem::PlaceParams(const ZIMMathPoint& iNear, ZIMMarchVector& ioUnknowns) const {
  const int t = GetSpine().GetFirstUnknown();
  // t must be placed first, because the search for w starts from the spine's point at t. The foot
  // on the guide only approximates its crossing with the plane; the last row of Evaluate states
  // the exact condition.
  ioUnknowns[t] = FindFootOnCurveInput(GetSpine(), iNear, std::nullopt);
  ioUnknowns[GetGuide().GetFirstUnknown()] =
      FindFootOnCurveInput(GetGuide(), GetSpine().GetEdge().curve->EvalPoint(ioUnknowns[t]), std::nullopt);
}

std::optional<ZIMMathVector> ZIMSpineCircleSystem::InPlaneNormal(const ZIMConnectInput& iInput,
                                                                 const ZIMSurParam& iParam,
                                                                 const ZIMMathVector& iTangent) const {
  const std::optional<ZIMMathDirection> normal = iInput.GetSurface()->EvalNormal(iParam);
  if (!normal) return std::nullopt;
  const ZIMMathVector oriented = iInput.GetOrientation() * normal->AsVector();
  // The same m as in EvaluateOnSurface, without its derivatives. The projection holds only for a
  // unit tangent.
  const ZIMMathVector inPlane = oriented - Dot(oriented, iTangent) * iTangent;
  if (!(inPlane.Norm() > kLeastDivisor)) return std::nullopt;
  return inPlane.Normalized();
}

ZIMMarchVector ZIMSpineCircleSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  const ZIMConnectInput &first = GetInput(0), &second = GetInput(1);
  const std::array contacts{first.Eval(first.GetParam(unknowns)).point, second.Eval(second.GetParam(unknowns)).point};
  PlaceParams(Middle(contacts[0], contacts[1]), unknowns);
  const std::optional<Frame> frame = EvalFrame(unknowns[GetSpine().GetFirstUnknown()]);
  const double radius = _Law.Eval(unknowns[GetGuide().GetFirstUnknown()]).first;
  ZIMMathVector sum;
  int count = 0;
  for (int index = 0; index < 2 && frame; ++index) {
    const ZIMConnectInput& input = GetInput(index);
    // An edge fixes only the distance to the centre, not the direction, so it gives no estimate.
    if (!input.GetSurface()) continue;
    if (const auto m = InPlaneNormal(input, input.GetParam(unknowns), frame->tangent)) {
      sum += contacts[index].AsVector() + radius * *m;
      ++count;
    }
  }
  // Two surfaces that disagree are averaged: (0, 0, 4) and (0, 0, 6) give (0, 0, 5). With no
  // estimate, or no frame, the middle of the contacts stands in, whatever its distance from them.
  SetCenter(count > 0 ? sum / count : Middle(contacts[0], contacts[1]).AsVector(), unknowns);
  return unknowns;
}

void ZIMSpineCircleSystem::CompleteUnknowns(ZIMMarchVector& ioUnknowns) const {
  // The contacts and the centre stay as they are; only t and w are found again, from the centre.
  PlaceParams(GetCenter(ioUnknowns), ioUnknowns);
}

std::vector<ZIMMathPoint> ZIMSpineCircleSystem::GuessCenters(int iInput, const ZIMSurParam& iParam) const {
  const ZIMConnectInput& input = GetInput(iInput);
  const ZIMConnectInput::Local local = input.Eval(iParam);
  ZIMMarchVector unknowns{};
  PlaceParams(local.point, unknowns);
  const double radius = _Law.Eval(unknowns[GetGuide().GetFirstUnknown()]).first;
  const std::optional<Frame> frame = EvalFrame(unknowns[GetSpine().GetFirstUnknown()]);
  if (input.GetSurface()) {
    const std::optional<ZIMMathVector> m = frame ? InPlaneNormal(input, iParam, frame->tangent) : std::nullopt;
    // Without a frame or a normal in the plane, the contact itself is the only guess left.
    if (!m) return {local.point};
    return {local.point + radius * *m};
  }
  std::vector<ZIMMathPoint> centers;
  // An edge has no normal to choose a side, so the candidates come from round it at the radius.
  AddCentersRoundEdge(local, radius, centers);
  return centers;
}
