/*
 * Sets up the equations of a ball that touches two inputs, each a surface or an edge, with its
 * contacts a given chord apart, so that the radius is an unknown beside the contact parameters and
 * the centre. GuessCenters, Complete and CompleteUnknowns supply starting values, the last two by
 * fitting a ball to the contacts. Evaluate fills the values and the Jacobian, the contacts first
 * and then the chord, and GetSection turns unknowns and their rates into a cross section.
 * SolveProfiles finds the ball directly between two straight profiles.
 */
#include "geoops/connect/ZIMChordalBallSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ball_systems_common.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

namespace {

/// The radius of a ball and its centre.
using Ball = std::pair<double, ZIMMathPoint>;

/// On two surfaces the arc turns by the angle between the normals, which point to the centre.
std::optional<Ball> FitBetweenSurfaces(const std::array<ZIMMathPoint, 2>& iContacts,
                                       const std::array<ZIMMathVector, 2>& iNormals, double iChord) {
  const double gap = (iNormals[1] - iNormals[0]).Norm();
  // Written as a negation so that a NaN is turned away too, along with normals too close to
  // parallel to divide by.
  if (!(gap > ZIMGetDefaultTolerance().GetAngleEpsilon())) return std::nullopt;
  // Each contact is the centre less radius times normal, so the contacts differ by radius times
  // the gap. For perpendicular normals the gap is 1.414, and a chord of 2 gives a radius of 1.414.
  const double radius = iChord / gap;
  // The contacts need not be the chord apart yet, so each normal leads to its own centre and the
  // middle of the two is taken.
  return std::pair(radius, Middle(iContacts[0] + radius * iNormals[0], iContacts[1] + radius * iNormals[1]));
}

/// On a surface and an edge, the ball is tangent to the surface at its contact and passes through the contact on the
/// edge.
std::optional<Ball> FitOnSurfaceThrough(const ZIMMathPoint& iContact, const ZIMMathVector& iNormal,
                                        const ZIMMathPoint& iThrough) {
  const ZIMMathVector chord = iThrough - iContact;
  const double rise = Dot(chord, iNormal);
  // A point on the tangent plane or behind it lies on no ball on the normal's side.
  if (!(rise > kLeastDivisor)) return std::nullopt;
  // From |chord - radius * normal| = radius. With chord (3, 0, 1) and normal (0, 0, 1) the radius
  // is 10 / 2 = 5, and the centre (0, 0, 5) is indeed 5 from both points.
  const double radius = chord.SquareNorm() / (2 * rise);
  return std::pair(radius, iContact + radius * iNormal);
}

/// On two edges, the centre is in both normal planes, as near as it can be to the middle of the chord.
std::optional<Ball> FitBetweenEdges(const std::array<ZIMMathPoint, 2>& iContacts,
                                    const std::array<ZIMMathVector, 2>& iTangents) {
  const ZIMMathPoint middle = Middle(iContacts[0], iContacts[1]);
  const ZIMMathVector t0 = iTangents[0].Normalized(), t1 = iTangents[1].Normalized();
  const double cosine = Dot(t0, t1), determinant = 1 - cosine * cosine;
  // The determinant is the squared sine between the tangents; near zero the normal planes are
  // parallel and have no single line in common.
  if (!(determinant > ZIMGetDefaultTolerance().GetAngleEpsilon())) return std::nullopt;
  // middle + a t0 + b t1 lies in both planes.
  const double miss0 = Dot(iContacts[0] - middle, t0), miss1 = Dot(iContacts[1] - middle, t1);
  // Solves a + cosine * b = miss0 and cosine * a + b = miss1, one equation for each normal plane.
  const double a = (miss0 - cosine * miss1) / determinant, b = (miss1 - cosine * miss0) / determinant;
  const ZIMMathPoint center = middle + a * t0 + b * t1;
  // Nothing makes this centre equally far from both contacts, so the radius is the mean of the two
  // distances.
  return std::pair((center.DistanceTo(iContacts[0]) + center.DistanceTo(iContacts[1])) / 2, center);
}

}  // namespace

ZIMChordalBallSystem::ZIMChordalBallSystem(std::vector<ZIMConnectInput> iInputs, double iChord,
                                           std::optional<double> iConicParameter)
    : ZIMSectionSystem(std::move(iInputs)), _Chord(iChord), _ConicParameter(iConicParameter) {}

bool ZIMChordalBallSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                    ZIMMarchMatrix& oJacobian) const {
  // The rows write just some of their entries, such as the radius column, so what an earlier call
  // left must be cleared.
  oJacobian = {};
  // A ball that shrinks to nothing, or turns inside out, touches nothing on the side it should.
  if (!(GetRadius(iPoint) > kLeastDivisor) || !std::isfinite(GetRadius(iPoint))) return false;
  const std::optional<int> row = EvaluateContactRows(
      GetInputs(),
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnSurface(iInput, iPoint, iRow, oValues, oJacobian);
      },
      [&](const ZIMConnectInput& iInput, int iRow) {
        return EvaluateOnEdge(iInput, iPoint, iRow, oValues, oJacobian);
      });
  // The chord equation goes in the row that the contacts hand back; without one the evaluation
  // fails.
  return row && EvaluateChord(iPoint, _Chord, *row, oValues, oJacobian);
}

bool ZIMChordalBallSystem::EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow,
                                             ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  ZIMMathVector normal;
  if (!EvaluateBallOnSurface(iInput, iPoint, GetRadius(iPoint), iRow, oValues, oJacobian, normal)) return false;
  // The radius is an unknown here, so it needs its own column: as it grows, the three rows change
  // by the components of the normal.
  for (int axis = 0; axis < 3; ++axis) oJacobian[iRow + axis][GetRadiusIndex()] = normal[axis];
  return true;
}

bool ZIMChordalBallSystem::EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow,
                                          ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  if (!EvaluateBallOnEdge(iInput, iPoint, GetRadius(iPoint), iRow, oValues, oJacobian)) return false;
  // Of an edge's rows only the second depends on the radius, and it falls by as much as the radius
  // grows.
  oJacobian[iRow + 1][GetRadiusIndex()] = -1;
  return true;
}

ZIMCrossSection ZIMChordalBallSystem::GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  // The rates are laid out as the unknowns are, so the same accessor reads the radius from one and
  // its rate from the other.
  return GetBallSection(iUnknowns, iRates, GetRadius(iUnknowns), GetRadius(iRates), _ConicParameter);
}

// Picks the fit by which inputs have a surface. Only the fit between two surfaces uses the chord;
// the other two take the contacts as they stand and leave their distance to the chord equation in
// Evaluate. A surface without a normal at its contact gives no ball.
std::optional<std::pair<double, ZIMMathPoint>> ZIMChordalBallSystem::FitBall(const ZIMMarchVector& iUnknowns) const {
  std::array<ZIMMathPoint, 2> contacts;
  std::array<std::optional<ZIMMathVector>, 2> normals;
  std::array<ZIMMathVector, 2> tangents;
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = GetInput(index);
    const ZIMConnectInput::Local local = input.Eval(input.GetParam(iUnknowns));
    contacts[index] = local.point;
    tangents[index] = local.alongU;
    if (!input.GetSurface()) continue;
    const std::optional<ZIMMathDirection> normal = input.GetSurface()->EvalNormal(input.GetParam(iUnknowns));
    if (!normal) return std::nullopt;
    // The orientation turns the normal to the side of the ball, which the fits rely on to place
    // the centre.
    normals[index] = input.GetOrientation() * normal->AsVector();
  }

  if (normals[0] && normals[1]) return FitBetweenSurfaces(contacts, {*normals[0], *normals[1]}, _Chord);
  for (int index = 0; index < 2; ++index) {
    if (normals[index]) return FitOnSurfaceThrough(contacts[index], *normals[index], contacts[1 - index]);
  }
  return FitBetweenEdges(contacts, tangents);
}

ZIMMarchVector ZIMChordalBallSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  const std::optional<std::pair<double, ZIMMathPoint>> ball = FitBall(unknowns);
  if (ball) {
    unknowns[GetRadiusIndex()] = ball->first;
    SetCenter(ball->second.AsVector(), unknowns);
    return unknowns;
  }
  // The least ball through both contacts.
  const ZIMConnectInput &first = GetInput(0), &second = GetInput(1);
  const ZIMMathPoint from = first.Eval(first.GetParam(unknowns)).point,
                     to = second.Eval(second.GetParam(unknowns)).point;
  // Contacts that coincide still start from half the chord instead of zero, a radius that Evaluate
  // refuses. Contacts 3 apart with a chord of 4 start from 2.
  unknowns[GetRadiusIndex()] = std::max(from.DistanceTo(to), _Chord) / 2;
  SetCenter(Middle(from, to).AsVector(), unknowns);
  return unknowns;
}

// Writes the radius alone: the centre stays as the caller gave it, even where a fitted ball has
// another, and must be set before the call.
void ZIMChordalBallSystem::CompleteUnknowns(ZIMMarchVector& ioUnknowns) const {
  // Where no ball fits the contacts, the one about the given centre through the first contact.
  const std::optional<std::pair<double, ZIMMathPoint>> ball = FitBall(ioUnknowns);
  ioUnknowns[GetRadiusIndex()] =
      ball ? ball->first : GetCenter(ioUnknowns).DistanceTo(GetInput(0).Eval(GetInput(0).GetParam(ioUnknowns)).point);
}

// With just one contact known the radius is open, so each guess angle gives the radius of an arc
// of that angle on the chord. A surface gets one centre per angle along its oriented normal, or
// the contact itself where it has no normal.
std::vector<ZIMMathPoint> ZIMChordalBallSystem::GuessCenters(int iInput, const ZIMSurParam& iParam) const {
  const ZIMConnectInput& input = GetInput(iInput);
  const ZIMConnectInput::Local local = input.Eval(iParam);
  std::vector<ZIMMathPoint> centers;
  if (input.GetSurface()) {
    const std::optional<ZIMMathDirection> normal = input.GetSurface()->EvalNormal(iParam);
    if (!normal) return {local.point};
    for (double angle : kChordalGuessAngles)
      centers.push_back(local.point + RadiusOfArc(_Chord, angle) * input.GetOrientation() * normal->AsVector());
    return centers;
  }
  for (double angle : kChordalGuessAngles) AddCentersRoundEdge(local, RadiusOfArc(_Chord, angle), centers);
  return centers;
}

// No value means that the profiles are not solved here, while an empty list means that they were
// and hold no ball.
std::optional<ZIMProfileSections> ZIMChordalBallSystem::SolveProfiles(const ZIMInputProfile& iFirst,
                                                                      const ZIMInputProfile& iSecond) const {
  // Only between two lines is the radius known beforehand.
  if (!iFirst.isLine || !iSecond.isLine) return std::nullopt;
  ZIMProfileSections sections;
  const double sine = Cross(iFirst.normal, iSecond.normal);
  // Parallel lines hold no ball whose contacts are the chord apart, or a whole row of them.
  if (std::abs(sine) < ZIMGetDefaultTolerance().GetAngleEpsilon()) return sections;
  // The parallel test has to come first, since equal normals would make this divisor zero.
  const double radius = _Chord / (iSecond.normal - iFirst.normal).Norm();
  const ZIMMathVector2D onFirst = iFirst.point + radius * iFirst.normal;
  // Slides the centre along the first line's offset until it is the radius from the second line.
  // For lines through the origin with normals (0, 1) and (1, 0) and a chord of 1.414, the radius
  // is 1, onFirst is (0, 1), the sine and ahead are both -1, and the centre is (1, 1).
  const double ahead = (radius - Dot(onFirst - iSecond.point, iSecond.normal)) / sine;
  const ZIMMathVector2D center = onFirst + ahead * iFirst.normal.TurnedLeft();
  sections.push_back({center, {center - radius * iFirst.normal, center - radius * iSecond.normal}});
  return sections;
}
