/*
 * Sets up the equations of a ball of fixed radius touching two inputs, and supplies starting
 * centres and closed-form sections for them. Evaluate sends each input to its surface or edge
 * rows, which share the centre stored after the contact parameters. Complete and GuessCenters give
 * approximate centres, while SolveProfiles works in a plane: it offsets both profiles by the
 * radius, intersects them and brings each centre back to its contacts.
 */
#include "geoops/connect/ZIMRollingBallSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ball_systems_common.h"
#include "geoops/connect/bumpers.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

namespace {

/// Of two balls through two points of edges, how much being on the side of the bumpers counts against being tangent.
constexpr double kBumperWeight = 0.05;

/// The centres of the balls that touch a profile. The radius of a circle is negative when the ball does not fit in it.
ZIMInputProfile Offset(ZIMInputProfile iProfile, double iRadius) {
  if (iProfile.isLine) {
    iProfile.point += iRadius * iProfile.normal;
  } else {
    // Inside a circle of radius 5 (side -1), a ball of radius 2 has its centre on a circle of
    // radius 3; a ball of radius 7 gives -2. The sign is kept because the contact is later scaled
    // by it.
    iProfile.radius += iProfile.side * iRadius;
  }
  return iProfile;
}

/// A line meets a line or a circle twice at most.
using Crossings = ZIMInlineVector<ZIMMathVector2D, 2>;

Crossings CrossLines(const ZIMInputProfile& iA, const ZIMInputProfile& iB) {
  const double sine = Cross(iA.normal, iB.normal);
  if (std::abs(sine) < ZIMGetDefaultTolerance().GetAngleEpsilon()) return {};
  // Walks along A until B's normal component matches. With A through (0, 0), normal (0, 1), and B
  // through (3, 0), normal (1, 0), the sine is -1 and the step 3 / -1 along (-1, 0) ends at (3,
  // 0).
  return {iA.point + Dot(iB.point - iA.point, iB.normal) / sine * iA.normal.TurnedLeft()};
}

/// The points of a circle on the line that lies at a signed distance from its centre.
Crossings CutCircle(const ZIMInputProfile& iCircle, const ZIMMathVector2D& iNormal, double iDistance) {
  const double square = iCircle.radius * iCircle.radius - iDistance * iDistance;
  // A line that only grazes the circle gives no crossing, and the negated test turns away NaN too.
  // The radius enters squared, so a negative one serves as well.
  if (!(square > 0)) return {};
  const ZIMMathVector2D middle = iCircle.point + iDistance * iNormal, half = std::sqrt(square) * iNormal.TurnedLeft();
  return {middle + half, middle - half};
}

Crossings Intersect(const ZIMInputProfile& iA, const ZIMInputProfile& iB) {
  if (iA.isLine && iB.isLine) return CrossLines(iA, iB);
  if (iA.isLine) return CutCircle(iB, iA.normal, Dot(iA.point - iB.point, iA.normal));
  if (iB.isLine) return Intersect(iB, iA);
  const ZIMMathVector2D apart = iB.point - iA.point;
  const double distance = apart.Norm();
  // Concentric circles have no single chord line, and the division below would fail.
  if (distance < kConnectSlack) return {};
  // Distance from A's centre to the common chord: radii 3 and 4 with centres 5 apart give (25 + 9
  // - 16) / 10 = 1.8, and CutCircle then finds points 2.4 to either side.
  const double toChord = (distance * distance + iA.radius * iA.radius - iB.radius * iB.radius) / (2 * distance);
  return CutCircle(iA, apart / distance, toChord);
}

}  // namespace

ZIMRollingBallSystem::ZIMRollingBallSystem(std::vector<ZIMConnectInput> iInputs, double iRadius,
                                           std::optional<double> iConicParameter)
    : ZIMSectionSystem(std::move(iInputs)), _Radius(iRadius), _ConicParameter(iConicParameter) {}

bool ZIMRollingBallSystem::Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues,
                                    ZIMMarchMatrix& oJacobian) const {
  // The row functions write just the entries they depend on, so the others must be zero
  // beforehand. A surface brings two parameters and three rows, an edge one parameter and two
  // rows; with the three centre coordinates there is one unknown more than rows, which leaves a
  // path to follow.
  oJacobian = {};
  return EvaluateContactRows(
             GetInputs(),
             [&](const ZIMConnectInput& iInput, int iRow) {
               return EvaluateOnSurface(iInput, iPoint, iRow, oValues, oJacobian);
             },
             [&](const ZIMConnectInput& iInput, int iRow) {
               return EvaluateOnEdge(iInput, iPoint, iRow, oValues, oJacobian);
             })
      .has_value();
}

bool ZIMRollingBallSystem::EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow,
                                             ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  ZIMMathVector normal;
  return EvaluateBallOnSurface(iInput, iPoint, _Radius, iRow, oValues, oJacobian, normal);
}

bool ZIMRollingBallSystem::EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow,
                                          ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
  return EvaluateBallOnEdge(iInput, iPoint, _Radius, iRow, oValues, oJacobian);
}

ZIMCrossSection ZIMRollingBallSystem::GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  return GetBallSection(iUnknowns, iRates, _Radius, 0, _ConicParameter);
}

ZIMSectionPlaces ZIMRollingBallSystem::GetPlaces(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
  if (_ConicParameter) return ZIMSectionSystem::GetPlaces(iUnknowns, iRates);
  const auto contactOn = [&](const ZIMConnectInput& iInput) { return iInput.EvalPoint(iInput.GetParam(iUnknowns)); };
  return {{contactOn(GetInputs()[0]), contactOn(GetInputs()[1])}, GetCenter(iUnknowns)};
}

ZIMMathPoint ZIMRollingBallSystem::GetOffsetPoint(const ZIMConnectInput& iInput, const ZIMSurParam& iParam) const {
  const ZIMMathPoint point = iInput.GetSurface()->EvalPoint(iParam);
  const std::optional<ZIMMathDirection> normal = iInput.GetSurface()->EvalNormal(iParam);
  // Where the surface has no normal, its own point stands in, a guess that is off by the radius.
  return normal ? point + _Radius * iInput.GetOrientation() * normal->AsVector() : point;
}

ZIMMarchVector ZIMRollingBallSystem::Complete(const ZIMConnectPoint& iPoint) const {
  ZIMMarchVector unknowns{};
  std::copy_n(iPoint.begin(), GetNbParams(), unknowns.begin());
  ZIMMathVector sum;
  int count = 0;
  for (const ZIMConnectInput& input : GetInputs()) {
    // An edge fixes the centre's distance but not its direction, so the surfaces alone propose
    // centres. At an exact solution their proposals coincide; at an approximate one the mean is
    // taken.
    if (!input.GetSurface()) continue;
    sum += GetOffsetPoint(input, input.GetParam(unknowns)).AsVector();
    ++count;
  }
  SetCenter(count > 0 ? sum / count : GuessCenterOnEdges(unknowns).AsVector(), unknowns);
  return unknowns;
}

// Needs both inputs to be edges, as Complete ensures by calling it when no surface was counted.
ZIMMathPoint ZIMRollingBallSystem::GuessCenterOnEdges(const ZIMMarchVector& iUnknowns) const {
  const ZIMConnectInput &first = GetInput(0), &second = GetInput(1);
  const ZIMConnectInput::Local from = first.Eval(first.GetParam(iUnknowns));
  const ZIMConnectInput::Local to = second.Eval(second.GetParam(iUnknowns));

  // Two balls are tangent to the first edge and pass through the contact on the second.
  const ZIMMathVector tangent = from.alongU.Normalized(), chord = to.point - from.point;
  const ZIMMathVector across = chord - Dot(chord, tangent) * tangent;
  // Equal distance R from both contacts puts the centre at |chord|^2 / (2 |across|) along across.
  // For a chord of 6 normal to the edge and R = 5 that is 3, leaving 4 sideways. The cap at R
  // keeps the root below real when the contacts are too far apart.
  const double ahead = std::min(_Radius, chord.SquareNorm() / (2 * std::max(across.Norm(), kLeastDivisor)));
  const ZIMMathPoint middle = from.point + ahead * across.Normalized();
  const ZIMMathVector aside = std::sqrt(_Radius * _Radius - ahead * ahead) * Cross(tangent, across).Normalized();

  ZIMMathVector rollingSide;
  for (const ZIMConnectInput& input : GetInputs()) {
    if (const auto bumper = EvalBumper(input.GetEdge(), 0, input.GetParam(iUnknowns)[0])) rollingSide += bumper->normal;
  }
  // The lower value wins: the distance off the second edge's normal plane, less a small credit for
  // lying on the bumpers' side. Along a unit rollingSide, centres 4 to either side of middle
  // differ by 0.05 * 8 = 0.4. Without bumpers tangency alone decides, and a tie goes to the first
  // centre.
  const auto misfit = [&](const ZIMMathPoint& iCenter) {
    return std::abs(Dot(iCenter - to.point, to.alongU.Normalized())) -
           kBumperWeight * Dot(iCenter - middle, rollingSide);
  };
  return misfit(middle + aside) <= misfit(middle - aside) ? middle + aside : middle - aside;
}

std::vector<ZIMMathPoint> ZIMRollingBallSystem::GuessCenters(int iInput, const ZIMSurParam& iParam) const {
  const ZIMConnectInput& input = GetInput(iInput);
  if (input.GetSurface()) return {GetOffsetPoint(input, iParam)};
  std::vector<ZIMMathPoint> centers;
  AddCentersRoundEdge(input.Eval(iParam), _Radius, centers);
  return centers;
}

std::optional<ZIMProfileSections> ZIMRollingBallSystem::SolveProfiles(const ZIMInputProfile& iFirst,
                                                                      const ZIMInputProfile& iSecond) const {
  const auto contact = [this](const ZIMInputProfile& iProfile, const ZIMMathVector2D& iCenter) {
    if (iProfile.isLine) return iCenter - _Radius * iProfile.normal;
    // Scales the centre's offset back to the profile's circle: radius 3 with an offset radius of 5
    // gives 0.6. A negative offset radius puts the contact opposite the centre, and a radius of 0
    // gives the point itself.
    return iProfile.point + iProfile.radius / Offset(iProfile, _Radius).radius * (iCenter - iProfile.point);
  };
  // A ball that fills a circle touches it everywhere, and has no section.
  const auto isFilled = [](const ZIMInputProfile& iOffset) {
    return !iOffset.isLine && std::abs(iOffset.radius) < kConnectSlack;
  };
  const ZIMInputProfile first = Offset(iFirst, _Radius), second = Offset(iSecond, _Radius);
  ZIMProfileSections sections;
  // An empty list means that there is no section, unlike nullopt, which means that the law has no
  // closed form. Leaving here also keeps contact from dividing by a zero offset radius.
  if (isFilled(first) || isFilled(second)) return sections;
  for (const ZIMMathVector2D& center : Intersect(first, second)) {
    sections.push_back({center, {contact(iFirst, center), contact(iSecond, center)}});
  }
  return sections;
}
