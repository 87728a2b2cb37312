// An edge on its faces: its uses and its p-curves.

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/even_travel.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

namespace {

ZIMEdge* GetEdgeBeside(const ZIMCellUse* iUse, short iDirection) {
  if (!iUse) return nullptr;
  return static_cast<ZIMEdge*>(static_cast<const ZIMLoop*>(iUse->domain)->GetAdjacentUse(*iUse, iDirection).cell);
}

/// False for a p-curve that a use or a record kept while the edge changed its curve or the face its surface. The
/// member of the edge curve that is that very curve is told on the way.
bool Fits(const ZIMPCurve* iPCurve, const ZIMEdge* iEdge, const ZIMFace* iFace,
          const ZIMEdgeCurve::Member** oMember = nullptr) {
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!iPCurve) return false;
  const ZIMEdgeCurve::Member* member = curve ? curve->FindMember(iPCurve) : nullptr;
  if (curve && !member && !curve->IsRelatedTo(iPCurve)) return false;
  if (oMember) *oMember = member;
  const ZIMSurface* surface = iFace->GetSurface();
  return !surface || surface == iPCurve->GetSurface() || surface->HasSameGeometry(iPCurve->GetSurface());
}

ZIMPCurve* FindRecordedPCurve(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) {
    if (record->GetContext() == iFace && Fits(record->GetPCurve(), iEdge, iFace)) return record->GetPCurve();
  }
  return nullptr;
}

/// The side on the face of the border edge along which a guest runs, in the guest's direction; 2 when there is none.
short GetSideOfHost(const ZIMEdge* iGuest, const ZIMFace* iFace) {
  for (const ZIMCutting* record : iGuest->GetGuestCuttings()) {
    const ZIMEdge* host = ZIMCast<ZIMEdge>(record->GetHost());
    const ZIMCellUse* use = host ? host->GetUseOnFace(iFace, record->GetSide()) : nullptr;
    if (use) return static_cast<short>(use->orientation * record->GetDirection());
  }
  return kSideUnknown;
}

/// Picks, among several p-curves of one surface, the one for a face on that side of the edge. They may serve different
/// stretches of the edge's curve, or lie a period apart, and the face is then between them.
ZIMPCurve* ChoosePCurve(const ZIMEdge* iEdge, const ZIMFace* iFace, short iSide) {
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMSurface* surface = iFace->GetSurface();
  const ZIMCrvLimits limits = iEdge->GetLimits();
  const ZIMCrvParam middle(0.5, limits.IsEmpty() ? curve->GetLimits() : limits);
  const auto paramOn = [&](const ZIMPCurve* pcurve) { return curve->GetEquivalentParam(middle, curve, pcurve); };

  std::vector<ZIMPCurve*> candidates = curve->GetPCurves(surface);
  ZIMPCurve* first = candidates.front();
  std::erase_if(candidates,
                [&](const ZIMPCurve* pcurve) { return !curve->GetLimitsOn(pcurve).IsContaining(paramOn(pcurve)); });
  if (candidates.empty()) return first;
  ZIMPCurve* chosen = candidates.front();
  if (iSide != kSideLeft && iSide != kSideRight) return chosen;

  const auto exceedsHalf = [](double step, double period) { return period > 0 && std::abs(step) > period / 2; };
  for (ZIMPCurve* other : candidates) {
    const ZIMPCrvEvalLocal local = chosen->EvalUV(paramOn(chosen), ZIMCrvEvalCommand::EvalFirstDerivative);
    const ZIMMathVector2D step = other->EvalSurParam(paramOn(other)) - local.param;
    if (!exceedsHalf(step.GetX(), surface->GetPeriodU()) && !exceedsHalf(step.GetY(), surface->GetPeriodV())) continue;
    const int faceOnLeft = iSide * iFace->GetOrientation() * iEdge->GetOrientation() * curve->GetOrientation(chosen);
    if (Cross(local.first, step) * faceOnLeft < 0) chosen = other;
  }
  return chosen;
}

/// The p-curve of the edge on the face for a use that has none of its own that fits, or for none.
[[gnu::noinline]] ZIMPCurve* FindPCurveElsewhere(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMCellUse* iUse,
                                                 short iSide) {
  if (ZIMPCurve* recorded = FindRecordedPCurve(iEdge, iFace)) return recorded;

  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMSurface* surface = iFace->GetSurface();
  const auto [first, hasAnother] =
      curve && surface ? curve->GetFirstPCurve(surface) : std::pair<ZIMPCurve*, bool>(nullptr, false);
  if (!hasAnother) return first;
  if (iUse) return ChoosePCurve(iEdge, iFace, iUse->orientation);
  return ChoosePCurve(iEdge, iFace, iSide == kSideUnknown ? GetSideOfHost(iEdge, iFace) : iSide);
}

/// The p-curve of the edge on the face, for that use of it there or for none: mostly the use's own. When asked, the
/// direct member of the edge curve that is that p-curve, or null, which the fit of the use's own has searched for.
ZIMPCurve* FindPCurveOfUse(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMCellUse* iUse, short iSide,
                           const ZIMEdgeCurve::Member** oMember = nullptr) {
  if (iUse && Fits(iUse->pcurve, iEdge, iFace, oMember)) return iUse->pcurve;
  ZIMPCurve* pcurve = FindPCurveElsewhere(iEdge, iFace, iUse, iSide);
  if (oMember) *oMember = pcurve && iEdge->GetCurve() ? iEdge->GetCurve()->FindMember(pcurve) : nullptr;
  return pcurve;
}

ZIMPCurve* FindPCurve(const ZIMEdge* iEdge, const ZIMFace* iFace, short iSide,
                      const ZIMEdgeCurve::Member** oMember = nullptr) {
  return FindPCurveOfUse(iEdge, iFace, iEdge->GetUseOnFace(iFace, iSide), iSide, oMember);
}

/// Of a period, how far within the limits a foot stays for no step towards it to be clamped, and how near the foot that
/// a search found the foot on its own turn lies.
constexpr double kLimitShare = 1e-3;

/// The feet on a p-curve whose image is a circle, in closed form: the angle about the centre, counted from a foot
/// whose point and direction are known, on the turn nearest a guess. The parameter runs in proportion to the angle.
class FeetOnCircle {
 public:
  FeetOnCircle(const ZIMPCurve& iPCurve, const ZIMMathCircle& iCircle, const ZIMCrvParam& iFrom)
      : _Center(iCircle.GetCenter()), _From(iFrom.GetValue()), _Limits(iPCurve.GetMaxLimits()) {
    const ZIMCrvEvalLocal local = iPCurve.EvalAt(_From, 1);
    _Along = local.first.Normalized();
    _Outward = (local.point - _Center).Normalized();
    _PerAngle = iCircle.GetRadius() / local.first.Norm();
  }

  bool IsUsable() const { return std::isfinite(_PerAngle) && _PerAngle > 0; }

  double FootNear(const ZIMMathPoint& iPoint, double iGuess) const {
    const ZIMMathVector radial = iPoint - _Center;
    const double value = _From + ZIMAngleOfDirection(Dot(radial, _Along), Dot(radial, _Outward)) * _PerAngle;
    const double period = ZIM2PI * _PerAngle;
    return std::clamp(value + period * std::round((iGuess - value) / period), _Limits.GetLowValue(),
                      _Limits.GetHighValue());
  }

  double GetPeriod() const { return ZIM2PI * _PerAngle; }

  /// How fast the foot of a point that an even turn carries moves with the turn's parameter, when the turn runs about
  /// this circle's centre and axis; nothing otherwise.
  std::optional<double> GetRateAlong(const ZIMEvenTravel& iTurn) const {
    if (!iTurn.isTurning) return std::nullopt;
    const double radius = iTurn.first.Norm();
    const ZIMMathVector axis = Cross(iTurn.first, iTurn.second).Normalized();
    const double alignment = Dot(axis, Cross(_Outward, _Along));
    if (!(std::abs(alignment) >= kLeastAlignment) || !((iTurn.centre - _Center).Norm() <= kCentreShare * radius))
      return std::nullopt;
    return (alignment > 0 ? 1 : -1) * iTurn.rate * _PerAngle;
  }

  /// Whether the foot stays well inside the limits.
  bool IsWellInside(double iFoot) const {
    const double margin = kLimitShare * GetPeriod();
    return iFoot >= _Limits.GetLowValue() + margin && iFoot <= _Limits.GetHighValue() - margin;
  }

 private:
  // Near enough the circle's own axis and centre for the angle turned to tell the foot's turn by a wide margin.
  static constexpr double kLeastAlignment = 1 - 1e-8;
  static constexpr double kCentreShare = 1e-4;

  ZIMMathPoint _Center;
  double _From;
  ZIMCrvLimits _Limits;
  ZIMMathVector _Along, _Outward;
  double _PerAngle = 0;
};

/// The feet on a circle of the points of an edge curve that turns evenly about the circle's own axis: they turn with
/// the edge curve's parameter at a known rate, so that the foot of an end is known to within far less than half a
/// period from the foot of the middle, and the end is found on the right turn at once. Followed step by step, the feet
/// reach that very turn, as long as no step turns by half a period and none is clamped to the limits; elsewhere the
/// leap is not taken.
class Leap {
 public:
  static std::optional<Leap> Along(const FeetOnCircle& iFeet, const ZIMEdgeCurve& iCurve, const ZIMCrvParam& iMiddle,
                                   const ZIMMathPoint& iMiddlePoint, const ZIMCrvParam& iMiddleFoot) {
    const std::optional<ZIMEvenTravel> travel = GetEvenTravel(*iCurve.GetRefCurve());
    const std::optional<double> rate = travel ? iFeet.GetRateAlong(*travel) : std::nullopt;
    if (!rate) return std::nullopt;
    // The first step starts from the nearest foot itself, which must then be the middle's foot on its own turn.
    const double start = iFeet.FootNear(iMiddlePoint, iMiddleFoot.GetValue());
    if (!iFeet.IsWellInside(start) || !(std::abs(start - iMiddleFoot.GetValue()) <= kLimitShare * iFeet.GetPeriod()))
      return std::nullopt;
    return Leap(iMiddle.GetValue(), start, *rate);
  }

  /// The foot of the end on its turn, when the steps towards it would each turn by less than half a period and the
  /// feet before the last stay inside the limits.
  std::optional<double> GuessAt(const FeetOnCircle& iFeet, const ZIMCrvParam& iMiddle, const ZIMCrvParam& iEnd,
                                int iSteps) const {
    const double guess = _Start + _Rate * (iEnd.GetValue() - _Middle);
    const double lastBefore =
        _Start + _Rate * (ZIMCrvParam(static_cast<double>(iSteps - 1) / iSteps, iMiddle, iEnd).GetValue() - _Middle);
    if (!(std::abs(guess - _Start) <= kLargestTurnShare * iSteps * iFeet.GetPeriod()) ||
        !iFeet.IsWellInside(lastBefore))
      return std::nullopt;
    return guess;
  }

 private:
  Leap(double iMiddle, double iStart, double iRate) : _Middle(iMiddle), _Start(iStart), _Rate(iRate) {}

  /// Of a period, what a step may turn by, well below the half that would make its turn ambiguous.
  static constexpr double kLargestTurnShare = 0.4;

  double _Middle;
  double _Start;
  double _Rate;
};

/// Where the two ends of a stretch of the edge curve fall on the p-curve; nothing when it does not reach them. They are
/// approached from the middle, since an end may be the closing point of the p-curve.
std::optional<std::pair<ZIMCrvParam, ZIMCrvParam>> FollowToEnds(const ZIMEdgeCurve* iCurve, const ZIMCrvLimits& iLimits,
                                                                const ZIMPCurve* iPCurve) {
  constexpr int kStepsToEnd = 4;
  const double maxGap = ZIMGetTolerance(iCurve->GetFactory()).GetMaxGap();
  const ZIMCrvParam middle(0.5, iLimits);
  const ZIMMathPoint middlePoint = iCurve->EvalPoint(middle);
  const ZIMCrvParam middleFoot = iPCurve->FindNearestParam(middlePoint, iPCurve->GetLimits());
  std::optional<FeetOnCircle> onCircle;
  if (const std::optional<ZIMMathCircle> circle = iPCurve->GetMathCircle()) {
    onCircle.emplace(*iPCurve, *circle, middleFoot);
    if (!onCircle->IsUsable()) onCircle.reset();
  }
  const std::optional<Leap> leap =
      onCircle ? Leap::Along(*onCircle, *iCurve, middle, middlePoint, middleFoot) : std::nullopt;
  const auto follow = [&](const ZIMCrvParam& end) -> std::optional<ZIMCrvParam> {
    ZIMCrvParam foot = middleFoot;
    int step = 1;
    if (const std::optional<double> guess = leap ? leap->GuessAt(*onCircle, middle, end, kStepsToEnd) : std::nullopt) {
      foot = iPCurve->CreateParam(*guess);
      step = kStepsToEnd;
    }
    // The last step is at the end itself.
    ZIMMathPoint point;
    for (; step <= kStepsToEnd; ++step) {
      point = iCurve->EvalPoint(ZIMCrvParam(static_cast<double>(step) / kStepsToEnd, middle, end));
      foot = onCircle ? iPCurve->CreateParam(onCircle->FootNear(point, foot.GetValue()))
                      : iPCurve->FindNearestParam(point, iPCurve->GetMaxLimits(), foot);
    }
    if (iPCurve->EvalPoint(foot).DistanceTo(point) > maxGap) return std::nullopt;
    return foot;
  };
  const std::optional<ZIMCrvParam> low = follow(iLimits.GetLow()), high = follow(iLimits.GetHigh());
  if (!low || !high || *low == *high) return std::nullopt;
  return std::pair(*low, *high);
}

/// Most askers of an edge's p-curve want the p-curve alone, which needs none of the reading of its orientation and
/// ends.
bool IsPCurveAloneAsked(const short* oOrientation, const ZIMCrvParam* oLow, const ZIMCrvParam* oHigh) {
  return !oOrientation && !oLow && !oHigh;
}

/// The orientation and the ends' parameters of the p-curve found for a face, which is returned, with the direct member
/// of the edge curve that is that p-curve, or null.
[[gnu::always_inline]] inline ZIMPCurve* ReadPCurve(const ZIMEdge* iEdge, ZIMPCurve* iPCurve,
                                                    const ZIMEdgeCurve::Member* iMember, short* oOrientation,
                                                    ZIMCrvParam* oLow, ZIMCrvParam* oHigh) {
  if (!iPCurve) return nullptr;
  // Mostly the p-curve is a direct component of the edge curve, and the transfers are then its map alone.
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (oOrientation) {
    const short along = iMember ? iMember->map.GetOrientation() : curve ? curve->GetOrientation(iPCurve) : 1;
    *oOrientation = static_cast<short>(iEdge->GetOrientation() * along);
  }
  if (oLow || oHigh) {
    const auto paramOf = [&](short iEnd) {
      const ZIMPointOnEdgeCurve* point = iEdge->GetPoint(iEnd);
      if (iMember && point && point->GetEdgeCurve() == curve) {
        if (const std::optional<ZIMCrvParam> param = point->GetParamOnMember(*iMember)) return param;
      }
      return iEdge->GetParamOfPoint(point, iPCurve);
    };
    const std::optional<ZIMCrvParam> start = paramOf(kSideStart);
    const std::optional<ZIMCrvParam> end = paramOf(kSideEnd);
    const ZIMCrvLimits limits = start && end ? ZIMCrvLimits(*start, *end) : iPCurve->GetLimits();
    if (oLow) *oLow = limits.GetLow();
    if (oHigh) *oHigh = limits.GetHigh();
  }
  return iPCurve;
}

/// Hands on each use of the edge in a loop of the face, in the order of the edge's uses; a removed face, which the
/// edge's uses no longer reach, is searched from its loops.
template <class Visit>
[[gnu::always_inline]] inline void VisitUsesOnFace(const ZIMEdge* iEdge, const ZIMFace* iFace, const Visit& iVisit) {
  if (!iFace) return;
  if (iFace->IsRemoved()) {
    for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
      for (int position = 1; position <= loop->GetNbCells(); ++position) {
        if (loop->GetCell(position) == iEdge) iVisit(&loop->GetUse(position));
      }
    }
    return;
  }
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    const auto& faces = use->domain->GetBoundedCells();
    if (std::ranges::find(faces, iFace) != faces.end()) iVisit(use);
  }
}

}  // namespace

// Uses

const ZIMCellUse* ZIMEdge::GetUseOnFace(const ZIMFace* iFace, short iSide) const {
  const ZIMCellUse* found = nullptr;
  VisitUsesOnFace(this, iFace, [&](const ZIMCellUse* use) {
    if (!found || (found->orientation != iSide && use->orientation == iSide)) found = use;
  });
  return found;
}

const ZIMCellUse* ZIMEdge::GetUseOnFace(const ZIMFace* iFace, short iSide, short& oSideOnFace) const {
  const ZIMCellUse* found = nullptr;
  // A face that holds the edge once lies on the side of that use; one that holds it twice, on both.
  oSideOnFace = 0;
  VisitUsesOnFace(this, iFace, [&](const ZIMCellUse* use) {
    oSideOnFace = oSideOnFace == 0 ? use->orientation : kSideUnknown;
    if (!found || (found->orientation != iSide && use->orientation == iSide)) found = use;
  });
  return found;
}

short ZIMEdge::GetSideOnFace(const ZIMFace* iFace) const {
  short side = kSideUnknown;
  IsOnBoundaryOf(iFace, &side);
  return side;
}

bool ZIMEdge::GetSideOnFace(const ZIMFace* iFace, short* oSide) const { return IsOnBoundaryOf(iFace, oSide); }

ZIMEdge* ZIMEdge::GetNextEdge(const ZIMFace* iFace, short iSide) const {
  return GetEdgeBeside(GetUseOnFace(iFace, iSide), 1);
}

ZIMEdge* ZIMEdge::GetPreviousEdge(const ZIMFace* iFace, short iSide) const {
  return GetEdgeBeside(GetUseOnFace(iFace, iSide), -1);
}

ZIMFace* ZIMEdge::GetFirstFace(const ZIMBody* iBody) const {
  const std::vector<ZIMCellIterator::Entry> users = GetUsers(iBody);
  return users.empty() ? nullptr : static_cast<ZIMFace*>(users.front().cell);
}

// P-curves

ZIMPCurve* ZIMEdge::GetPCurve(const ZIMFace* iFace, short iSide, short* oOrientation, ZIMCrvParam* oLow,
                              ZIMCrvParam* oHigh) const {
  if (!iFace) return nullptr;
  if (IsPCurveAloneAsked(oOrientation, oLow, oHigh)) return FindPCurve(this, iFace, iSide);
  const ZIMEdgeCurve::Member* member = nullptr;
  ZIMPCurve* pcurve = FindPCurve(this, iFace, iSide, &member);
  return ReadPCurve(this, pcurve, member, oOrientation, oLow, oHigh);
}

ZIMPCurve* ZIMEdge::GetPCurveOfUse(const ZIMFace* iFace, const ZIMCellUse& iUse) const {
  return iFace ? FindPCurveOfUse(this, iFace, &iUse, iUse.orientation) : nullptr;
}

ZIMPCurve* ZIMEdge::GetPCurveOfUse(const ZIMFace* iFace, const ZIMCellUse& iUse, short* oOrientation, ZIMCrvParam* oLow,
                                   ZIMCrvParam* oHigh) const {
  if (!iFace) return nullptr;
  if (IsPCurveAloneAsked(oOrientation, oLow, oHigh)) return FindPCurveOfUse(this, iFace, &iUse, iUse.orientation);
  const ZIMEdgeCurve::Member* member = nullptr;
  ZIMPCurve* pcurve = FindPCurveOfUse(this, iFace, &iUse, iUse.orientation, &member);
  return ReadPCurve(this, pcurve, member, oOrientation, oLow, oHigh);
}

bool ZIMEdge::MayTakeRecordedPCurve(const ZIMCellUse& iUse, const ZIMFace* iContext) const {
  const ZIMLoop* loop = ZIMCast<ZIMLoop>(iUse.domain);
  const ZIMFace* face = loop ? loop->GetFace() : nullptr;
  return !face || (face == iContext && !Fits(iUse.pcurve, this, face));
}

void ZIMEdge::SetPCurve(ZIMFace* iFace, short iSide, ZIMPCurve* iPCurve) {
  if (iPCurve && _Curve) AddPCurve(iPCurve, kSideUnknown);
  const ZIMCellUse* use = GetUseOnFace(iFace, iSide);
  if (!use || use->pcurve == iPCurve) return;
  // A frozen face that has this p-curve by default is not changed by being told so.
  if (!use->domain->IsModifiable() && FindPCurve(this, iFace, iSide) == iPCurve) return;
  static_cast<ZIMLoop*>(use->domain)->SetPCurveAt(use->position, iPCurve);
}

void ZIMEdge::AddPCurve(ZIMPCurve* iPCurve, short iOrientation, const ZIMPointOnEdgeCurve* iStart,
                        const ZIMPointOnEdgeCurve* iEnd) {
  if (!iPCurve) throw ZIMTopObjInputError("A null p-curve cannot be added to an edge.");
  const bool isOriented = iOrientation == 1 || iOrientation == -1;
  if (!_Curve) {
    RequireModifiable();
    return SetCurve(GetFactory()->CreateSimCurve(iPCurve), isOriented ? iOrientation : 1);
  }
  if (_Curve->IsContaining(iPCurve)) return;

  const ZIMCrvLimits limits = GetLimits();
  std::optional<std::pair<ZIMCrvParam, ZIMCrvParam>> ends;
  if (!limits.IsEmpty()) {
    const std::optional<ZIMCrvParam> start = GetParamOfPoint(iStart, iPCurve), end = GetParamOfPoint(iEnd, iPCurve);
    if (start && end && *start != *end) {
      ends = _Orientation > 0 ? std::pair(*start, *end) : std::pair(*end, *start);
    } else if (_Curve->IsClosed() || iPCurve->IsClosed() || !_Curve->GetLimits().IsContaining(limits)) {
      // The longest stretch that the curves have in common might then not be the edge's.
      ends = FollowToEnds(_Curve, limits, iPCurve);
    }
  }
  if (ends) {
    const short orientation = ends->first < ends->second ? 1 : -1;
    _Curve->AddCurve(ZIMComponent{iPCurve, ZIMCrvLimits(ends->first, ends->second), orientation}, limits);
  } else {
    _Curve->AddCurve(iPCurve, static_cast<short>(isOriented ? iOrientation * _Orientation : 0));
  }
  // The faces on the p-curve's surface may now find it. The gap of a frozen curve may have grown for every edge on it.
  NoteShapeChange();
  if (!_Curve->IsModifiable()) NoteEdgesOnCurve(_Curve);
}

ZIMSurLimits ZIMEdge::Get2DBoundingBox(const ZIMFace* iFace, const ZIMVertex* iVertex1,
                                       const ZIMVertex* iVertex2) const {
  ZIMCrvParam low, high;
  const ZIMPCurve* pcurve = GetPCurve(iFace, kSideUnknown, nullptr, &low, &high);
  if (!pcurve) return {};
  if (iVertex1 && iVertex2) {
    const std::optional<ZIMCrvParam> first = GetParamOfPoint(iVertex1->GetPointOnEdge(this, kSideStart), pcurve);
    const std::optional<ZIMCrvParam> second = GetParamOfPoint(iVertex2->GetPointOnEdge(this, kSideEnd), pcurve);
    if (first && second) return ZIMExactUVBox(pcurve, ZIMCrvLimits(*first, *second));
  }
  return ZIMExactUVBox(pcurve, ZIMCrvLimits(low, high));
}
