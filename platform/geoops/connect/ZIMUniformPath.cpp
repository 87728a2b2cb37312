/*
 * Carries one solved section along a translation or rotation, so that every point of the path
 * comes from a closed formula instead of marching. The constructor turns the motion into linear
 * rates or pivots, then sets the speed and the sense; evaluation, tracks and clipping all rest on
 * that state. Clip picks the ranges to look at, cuts them where a contact crosses a side of the
 * domain, and appends a copy of the path for each stretch inside. Only those copies receive a
 * range.
 */
#include "geoops/connect/ZIMUniformPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMPooledAllocator.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/angle_table.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

namespace {

/// A rate below this is rounding.
constexpr double kLeastRate = ZIMGetDefaultTolerance().GetNumericEpsilon();
constexpr double kModelSize = ZIMGetDefaultTolerance().GetModelSize();

/// The rate of the parameter whose derivative is iAlong, when the point has that velocity. The parameters of analytic
/// surfaces are orthogonal.
double GetRate(const ZIMMathVector& iVelocity, const ZIMMathVector& iAlong) {
  // Projects the velocity on the derivative: a velocity of 3 along a derivative of length 2 gives
  // 6 / 4 = 1.5. A vanishing derivative gives 0, and so does a tiny rate, because later tests
  // compare rates with 0 exactly.
  const double square = iAlong.SquareNorm();
  const double rate = square > kLeastRate ? Dot(iVelocity, iAlong) / square : 0;
  return std::abs(rate) > kLeastRate ? rate : 0;
}

double AngleOf(const ZIMMathVector2D& iVector) { return ZIMAngleOfDirection(iVector[1], iVector[0]); }

}  // namespace

ZIMUniformPath::ZIMUniformPath(std::shared_ptr<const ZIMSectionSystem> iSystem, const ZIMConnectMotion& iMotion,
                               const ZIMMarchVector& iSolution)
    : ZIMConnectPath(std::move(iSystem), iMotion), _Origin(iSolution), _Center(_System->GetCenter(_Origin)), _Speed(1) {
  const ZIMMathVector& direction = iMotion.axis.GetDirection();
  // Ahead is the velocity of the centre for a unit angular speed, and Outward its arm from the
  // axis without the axial part. Both are zero when the centre lies on the axis.
  if (iMotion.isRotation) {
    _Ahead = Cross(direction, _Center - iMotion.axis.GetOrigin());
    _Outward = Cross(_Ahead, direction);
  }
  double fastest = 0;
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = _System->GetInput(index);
    if (const ZIMGeometry* geometry = input.GetGeometry(); geometry && !_Turns)
      _Turns = ZIMGetAngleTable(geometry->GetFactory());
    const ZIMSurParam param = input.GetParam(_Origin);
    const ZIMConnectInput::Local local = input.Eval(param);
    const ZIMMathVector velocity =
        iMotion.isRotation ? Cross(direction, local.point - iMotion.axis.GetOrigin()) : direction;
    fastest = std::max(fastest, velocity.Norm());

    const ZIMPlane* plane = input.GetSurface() ? ZIMCast<ZIMPlane>(input.GetSurface()->GetBasicSurface()) : nullptr;
    // On a plane the turning contact follows a circle in the parameters, which no constant rate
    // describes. Its rates therefore stay 0 and the pivot takes over; the sense tells whether the
    // turn looks counterclockwise in the plane's own parameters.
    if (iMotion.isRotation && plane) {
      const ZIMSurParam center = plane->Project(iMotion.axis.GetOrigin());
      _Pivots[index] = Pivot{center, param - center, Dot(plane->GetNormal(), direction) > 0 ? 1 : -1};
    } else {
      input.SetParam({GetRate(velocity, local.alongU), GetRate(velocity, local.alongV)}, _Rates);
    }
  }
  // The parameter is the length of the longer track.
  if (iMotion.isRotation) SetSpeed(1 / std::max(fastest, kConnectResolution));
  // The rates and pivots must be complete here, since Eval reads them. A negative advance reverses
  // the path about the same starting section.
  const ZIMConnectNode start = Eval(0);
  if (_System->GetAdvance(start.point, start.rate) < 0) SetSpeed(-_Speed);
}

void ZIMUniformPath::SetSpeed(double iSpeed) {
  // Scales by the ratio to the old speed, so the speed is replaced only afterwards and must never
  // be 0. With contacts 2 and 5 from the axis, the first call goes from 1 to 0.2; a reversal then
  // multiplies the rates by -1.
  for (double& rate : _Rates) rate *= iSpeed / _Speed;
  _Speed = iSpeed;
}

ZIMConnectNode ZIMUniformPath::Eval(double iParam) const {
  ZIMConnectNode node{iParam, _Origin, _Rates};
  Place<true>(iParam, node.point, node.rate);
  return node;
}

ZIMMarchVector ZIMUniformPath::EvalPoint(double iParam) const {
  ZIMMarchVector point = _Origin, unused;
  Place<false>(iParam, point, unused);
  return point;
}

template <bool kWithRate>
void ZIMUniformPath::Place(double iParam, ZIMMarchVector& ioPoint, ZIMMarchVector& ioRate) const {
  // Contacts that turn about a pivot have zero rates, so this leaves them at their origin until
  // the loop below overwrites them.
  for (int k = 0; k < _System->GetNbParams(); ++k) ioPoint[k] += iParam * _Rates[k];
  const double travel = _Speed * iParam;
  if (!_Motion->isRotation) {
    const ZIMMathVector& direction = _Motion->axis.GetDirection();
    _System->SetCenter(_Center.AsVector() + travel * direction, ioPoint);
    if constexpr (kWithRate) _System->SetCenter(_Speed * direction, ioRate);
    return;
  }

  const auto [cosine, sine] = _Turns ? _Turns->Of(travel) : ZIMCosSinOf(travel);
  // The origin already includes the outward arm, hence the cosine less 1: at a travel of 0 the
  // centre stays exactly where it was.
  _System->SetCenter(_Center.AsVector() + (cosine - 1) * _Outward + sine * _Ahead, ioPoint);
  if constexpr (kWithRate) _System->SetCenter(_Speed * (cosine * _Ahead - sine * _Outward), ioRate);
  for (int index = 0; index < 2; ++index) {
    if (!_Pivots[index]) continue;
    const auto& [pivot, start, sense] = *_Pivots[index];
    // A plane facing against the axis sees the turn mirrored: an arm (2, 0) with sense -1 goes to
    // (0, -2) after a quarter turn. The rate below uses the arm already turned, not the starting
    // one.
    const ZIMMathVector2D arm = cosine * start + sense * sine * start.TurnedLeft();
    _System->GetInputs()[index].SetParam(pivot + arm, ioPoint);
    if constexpr (kWithRate)
      _System->GetInputs()[index].SetParam(ZIMSurParam() + sense * _Speed * arm.TurnedLeft(), ioRate);
  }
}

ZIMPCurve* ZIMUniformPath::CreateTrack(ZIMGeoFactory* iFactory, const ZIMConnectInput& iInput,
                                       const ZIMMathInterval& iRange) const {
  const ZIMCrvLimits limits(iRange.low, iRange.high);
  // An input with no parameter comes first, so the second may also start at the unknown 0.
  const bool isSecond = &iInput == &_System->GetInput(1) || iInput.GetFirstUnknown() != 0;
  const std::optional<Pivot>& pivot = _Pivots[isSecond ? 1 : 0];
  if (!pivot) {
    // Without a pivot both parameters are linear, so the two ends define the whole track.
    return iFactory->CreatePLine(iInput.GetParam(EvalPoint(iRange.low)), iInput.GetParam(EvalPoint(iRange.high)),
                                 iInput.GetSurface(), limits);
  }
  // The angles are counted in the circle's own running sense, so they grow with the parameter even
  // when the contact runs clockwise. The sweep is capped because rounding may push a full period
  // just past one turn.
  const short sense = pivot->sense * _Speed > 0 ? 1 : -1;
  const double start = sense * AngleOf(pivot->arm) + std::abs(_Speed) * iRange.low;
  const double sweep = std::min(std::abs(_Speed) * iRange.GetLength(), ZIM2PI);
  return iFactory->CreatePCircle(pivot->arm.Norm(), pivot->center, start, start + sweep, iInput.GetSurface(), limits,
                                 sense);
}

std::optional<ZIMMathInterval> ZIMUniformPath::GetTurn(int iInput, const ZIMConnectDomain& iDomain) const {
  if (_System->GetInput(iInput).GetNbParams() == 0) return std::nullopt;
  const int k = _System->GetInput(iInput).GetFirstUnknown();
  // Also leaves out a plane with a pivot, whose rates are 0. For a reach from 0 to 6, an origin of
  // 2 and a rate of -0.5, the bounds come out as 4 and -8, hence the sorting below.
  if (_Rates[k] == 0) return std::nullopt;
  const double a = (iDomain.GetReach(iInput).GetLowU() - _Origin[k]) / _Rates[k];
  const double b = (iDomain.GetReach(iInput).GetHighU() - _Origin[k]) / _Rates[k];
  return ZIMMathInterval{std::min(a, b), std::max(a, b)};
}

void ZIMUniformPath::Clip(const ZIMConnectDomain& iDomain,
                          std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const {
  // A translation has no period, so it starts from a range well beyond the model size and lets the
  // sides of the domain cut it.
  if (!_Motion->isRotation) {
    AppendInsideParts(iDomain, {-2 * kModelSize, 2 * kModelSize}, ioParts);
    return;
  }
  const std::optional<ZIMMathInterval> first = GetTurn(0, iDomain), second = GetTurn(1, iDomain);
  if (!first && !second && _System->GetAsTrackSystem()) {
    AppendWholeTurn(iDomain, ioParts);
  } else if (first && second) {
    AppendCommonTurns(iDomain, *first, *second, ioParts);
  } else if (first || second) {
    AppendInsideParts(iDomain, first ? *first : *second, ioParts);
  }
}

// Nothing bounds the turn of a corner's circle: the whole turn, which may yet leave the domain.
void ZIMUniformPath::AppendWholeTurn(const ZIMConnectDomain& iDomain,
                                     std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const {
  const double period = ZIM2PI / std::abs(_Speed);
  const std::size_t before = ioParts.size();
  AppendInsideParts(iDomain, {0, period}, ioParts);
  // One part of full length means that no side interrupted the turn. Otherwise a part ending at
  // the period and one starting at 0 meet there but stay separate. The cast reaches only the part
  // just appended, which is a ZIMUniformPath.
  if (ioParts.size() == before + 1 && ioParts[before]->GetRange().GetLength() >= period - kConnectSlack) {
    auto& whole = static_cast<ZIMUniformPath&>(*std::const_pointer_cast<ZIMConnectPath>(ioParts[before]));
    whole._IsLoop = true;
  }
}

// Both inputs have a seam: the turn of the first meets at most two successive turns of the second.
void ZIMUniformPath::AppendCommonTurns(const ZIMConnectDomain& iDomain, const ZIMMathInterval& iFirst,
                                       const ZIMMathInterval& iSecond,
                                       std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const {
  const double period = ZIM2PI / std::abs(_Speed);
  // With a period of 10 and turns [12, 22] and [-5, 5], the shifts are 10 and 20, and the common
  // ranges [12, 15] and [15, 22]. Where the seams coincide, the second range is empty and gets
  // dropped.
  const double nearest = std::floor((iFirst.low - iSecond.low) / period) * period;
  const int k = _System->GetInput(1).GetFirstUnknown();
  for (double shift : {nearest, nearest + period}) {
    ZIMUniformPath turned = *this;
    // Moves the second input back by whole turns, so that its parameter stays within its reach
    // over the shifted range.
    turned._Origin[k] -= shift * _Rates[k];
    const ZIMMathInterval common{std::max(iFirst.low, iSecond.low + shift),
                                 std::min(iFirst.high, iSecond.high + shift)};
    turned.AppendInsideParts(iDomain, common, ioParts);
  }
}

// The contact lies on the side where its angle from the pivot is the coordinate's own, give or take the opening whose
// cosine is the side's offset over the arm; the turn comes back to it every period.
template <class Add>
void ZIMUniformPath::AddTurnCrossings(const Pivot& iPivot, int iCoordinate, double iSide, double iLow,
                                      const Add& iAdd) const {
  const double period = ZIM2PI / std::abs(_Speed);
  const double offset = iSide - iPivot.center[iCoordinate], radius = iPivot.arm.Norm();
  // A circle that only touches the side does not cross it. The test also keeps a zero arm out of
  // the division below.
  if (!(std::abs(offset) < radius)) return;
  const double opening = std::acos(offset / radius);
  for (double angle : {iCoordinate * ZIMPIBY2 - opening, iCoordinate * ZIMPIBY2 + opening}) {
    const double param = (angle - AngleOf(iPivot.arm)) / (iPivot.sense * _Speed);
    // Moves the crossing by whole periods to the first at or after the low end: 1 with a period of
    // 10 and a low end of 25 becomes 31. One crossing for each angle is enough only while the
    // range is no longer than a period.
    iAdd(param + period * std::ceil((iLow - param) / period));
  }
}

ZIMUniformPath::Crossings ZIMUniformPath::FindCrossings(const ZIMConnectDomain& iDomain,
                                                        const ZIMMathInterval& iRange) const {
  Crossings crossings;
  const auto add = [&](double iParam) {
    if (iRange.Contains(iParam, -kConnectSlack)) crossings.push_back(iParam);
  };
  for (int index = 0; index < 2; ++index) {
    const ZIMConnectInput& input = _System->GetInput(index);
    const std::optional<Pivot>& pivot = _Pivots[index];
    for (int coordinate = 0; coordinate < input.GetNbParams(); ++coordinate) {
      const int k = input.GetFirstUnknown() + coordinate;
      // A constant coordinate crosses no side, and its rate cannot be divided by.
      if (!pivot && _Rates[k] == 0) continue;
      for (double side : iDomain.GetSides(index, coordinate)) {
        if (pivot) {
          AddTurnCrossings(*pivot, coordinate, side, iRange.low, add);
        } else {
          add((side - _Origin[k]) / _Rates[k]);
        }
      }
    }
  }
  // With both ends in the sorted list, successive entries cover the whole range without a hole.
  crossings.push_back(iRange.low);
  crossings.push_back(iRange.high);
  std::ranges::sort(crossings);
  return crossings;
}

void ZIMUniformPath::AppendInsideParts(const ZIMConnectDomain& iDomain, const ZIMMathInterval& iRange,
                                       std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const {
  if (iRange.GetLength() < kConnectResolution) return;
  std::shared_ptr<ZIMUniformPath> open;
  const Crossings crossings = FindCrossings(iDomain, iRange);
  for (std::size_t k = 1; k < crossings.size(); ++k) {
    const ZIMMathInterval span{crossings[k - 1], crossings[k]};
    // A sliver between nearly equal crossings is passed over without closing the open part, so the
    // next inside span extends across it.
    if (span.GetLength() < kConnectSlack) continue;
    // No side is crossed within a span, so its middle answers for all of it.
    if (!iDomain.IsContaining(EvalPoint(span.GetMiddle()))) {
      open = nullptr;
    } else if (open) {
      // The part is already in the list; lengthening it here merges neighbouring inside spans.
      open->_Range.high = span.high;
    } else {
      open = std::allocate_shared<ZIMUniformPath>(ZIMPooledAllocator<ZIMUniformPath>(), *this);
      open->_Range = span;
      ioParts.push_back(open);
    }
  }
}
