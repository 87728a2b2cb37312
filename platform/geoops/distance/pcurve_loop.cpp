#include "geoops/distance/pcurve_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/kept_spans.h"
#include "geoops/distance/nearest_point.h"
#include "math/constants.h"
#include "math/quadrature.h"

namespace {

constexpr int kMaxHalvings = 40;
constexpr int kAreaGaussOrder = 6;
/// The rounding of a value of (u, v) or of a length in it, as a share of its size: margins are this share of the
/// sizes that they add.
constexpr double kRoundingRatio = 1e-9;
/// The directions of the rays cast, the second when the first does not tell: at about 17 and 107 degrees to the u
/// direction, slants of no simple ratio, which the lines of a border and the points placed against it seldom take.
const std::array<ZIMMathVector2D, 2> kRayDirections{ZIMMathVector2D(std::cos(0.3), std::sin(0.3)),
                                                    ZIMMathVector2D(-std::sin(0.3), std::cos(0.3))};

bool IsStraight(const ZIMLoopArc& iArc) { return iArc.curve->IsATypeOf(kPLineType); }

/// Values in the order of the walk, between which the arc turns little.
std::vector<double> WalkValues(const ZIMLoopArc& iArc) {
  if (IsStraight(iArc)) return {iArc.start.GetValue(), iArc.end.GetValue()};
  const ZIMCrvLimits limits(iArc.start.GetValue(), iArc.end.GetValue());
  std::vector<double> values = GetKeptSamples(*iArc.curve, limits.GetLowValue(), limits.GetHighValue())->values;
  if (iArc.end < iArc.start) std::ranges::reverse(values);
  return values;
}

/// Values in the order of the walk, and the order of the Gauss rule that sums the area's sweep between each two.
struct AreaWalk {
  std::vector<double> values;
  int order = kAreaGaussOrder;
};

/// Between two knots of a polynomial spline of degree d in (u, v), the sweep is a polynomial of degree 2d - 1, which
/// the rule of d points sums exactly; any other arc is summed between its walk values by the rule of kAreaGaussOrder.
AreaWalk WalkForArea(const ZIMLoopArc& iArc) {
  const auto* spline = ZIMCast<ZIMPNurbs>(iArc.curve);
  const int degree = spline ? spline->GetKnotVector().GetDegree() : 0;
  if (!spline || spline->IsRational() || degree > kAreaGaussOrder) return {WalkValues(iArc)};
  const ZIMCrvLimits limits(iArc.start.GetValue(), iArc.end.GetValue());
  std::vector<double> values = spline->GetUVBreaks(limits);
  values.insert(values.begin(), limits.GetLowValue());
  values.push_back(limits.GetHighValue());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (iArc.end < iArc.start) std::ranges::reverse(values);
  return {std::move(values), std::max(degree, 1)};
}

/// Goes round a loop: iChord(from, to) for its straight parts and gaps, iSpan(curve, from, to, order) for the rest.
template <class Chord, class Span>
double SumOverLoop(std::span<const ZIMLoopArc> iLoop, const Chord& iChord, const Span& iSpan) {
  if (iLoop.empty()) return 0;
  double sum = 0;
  ZIMSurParam reached = iLoop.back().curve->EvalSurParam(iLoop.back().end);
  for (const ZIMLoopArc& arc : iLoop) {
    const ZIMSurParam start = arc.curve->EvalSurParam(arc.start);
    sum += iChord(reached, start);
    reached = arc.curve->EvalSurParam(arc.end);
    if (IsStraight(arc)) {
      sum += iChord(start, reached);
      continue;
    }
    const AreaWalk walk = WalkForArea(arc);
    for (std::size_t i = 1; i < walk.values.size(); ++i) {
      sum += iSpan(*arc.curve, walk.values[i - 1], walk.values[i], walk.order);
    }
  }
  return sum;
}

/// The angle under which a span is seen. That of its chord, once the span is far away for its length.
double SweptAngle(const ZIMSurParam& iEye, const ZIMPCurve& iCurve, double iFrom, const ZIMSurParam& iFromParam,
                  double iTo, const ZIMSurParam& iToParam, int iHalvings) {
  const double value = (iFrom + iTo) / 2;
  const ZIMSurParam middle = iCurve.EvalSurParam(value);
  const double length = middle.DistanceTo(iFromParam) + middle.DistanceTo(iToParam);
  if (iHalvings == kMaxHalvings || !(middle.DistanceTo(iEye) < length)) {
    return (iFromParam - iEye).GetSignedAngleTo(iToParam - iEye);
  }
  return SweptAngle(iEye, iCurve, iFrom, iFromParam, value, middle, iHalvings + 1) +
         SweptAngle(iEye, iCurve, value, middle, iTo, iToParam, iHalvings + 1);
}

/// The angle under which an arc of a circle from iStart to iEnd is seen: that of its chord, and a turn more when the
/// point lies between the arc and the chord, on the side to which the arc turns. A point inside the circle on the line
/// of the chord, as the centre is for a half circle, sees the arc as its two halves, whose chords pass it aside.
/// Nothing when the point lies too near the circle, or still too near a chord, to tell.
std::optional<double> SweptAngleOfCircle(const ZIMSurParam& iEye, const ZIMLoopArc& iArc, const ZIMSurParam& iStart,
                                         const ZIMSurParam& iEnd, bool iIsHalf = false) {
  const auto& circle = static_cast<const ZIMPCircle&>(*iArc.curve);
  const double radius = circle.GetRadius();
  const double margin = kRoundingRatio * (1 + std::abs(iEye[0]) + std::abs(iEye[1]) + radius);
  const double fromCentre = iEye.DistanceTo(circle.GetCenter());
  if (std::abs(fromCentre - radius) <= margin) return std::nullopt;
  const double chord = (iStart - iEye).GetSignedAngleTo(iEnd - iEye);
  if (fromCentre > radius) return chord;
  // The arc turns counter-clockwise when its angle grows along the walk.
  const double walked = iArc.end.GetValue() - iArc.start.GetValue();
  const int turn = (walked > 0) == (circle.GetSense() > 0) ? 1 : -1;
  const ZIMSurParam middle = iArc.curve->EvalSurParam((iArc.start.GetValue() + iArc.end.GetValue()) / 2);
  const ZIMMathVector2D along = iEnd - iStart;
  if (along.Norm() <= margin) {
    // A whole turn goes round every point inside; a tiny arc round none.
    return middle.DistanceTo(iStart) > radius ? chord + turn * ZIM2PI : chord;
  }
  const auto side = [&](const ZIMSurParam& iPoint) { return Cross(along, iPoint - iStart); };
  const double eyeSide = side(iEye);
  if (std::abs(eyeSide) <= margin * along.Norm()) {
    if (iIsHalf) return std::nullopt;
    const ZIMCrvParam half = iArc.start.WithValue((iArc.start.GetValue() + iArc.end.GetValue()) / 2);
    const std::optional<double> first = SweptAngleOfCircle(iEye, {iArc.curve, iArc.start, half}, iStart, middle, true);
    const std::optional<double> second =
        first ? SweptAngleOfCircle(iEye, {iArc.curve, half, iArc.end}, middle, iEnd, true) : std::nullopt;
    if (!second) return std::nullopt;
    return *first + *second;
  }
  return (eyeSide > 0) == (side(middle) > 0) ? chord + turn * ZIM2PI : chord;
}

/// A box of the walk, with the sums and tests of ZIMSurLimits done in place, in the same order: the winding number asks
/// them for every piece.
struct WalkBox {
  double lowU, lowV, highU, highV;

  /// Of the segment between two places, as ZIMSurLimits orders them.
  static WalkBox Between(const ZIMSurParam& iA, const ZIMSurParam& iB) {
    WalkBox box{iA[0], iA[1], iB[0], iB[1]};
    if (box.highU < box.lowU) std::swap(box.lowU, box.highU);
    if (box.highV < box.lowV) std::swap(box.lowV, box.highV);
    return box;
  }
  static WalkBox Of(const ZIMSurLimits& iLimits) {
    return {iLimits.GetLowU(), iLimits.GetLowV(), iLimits.GetHighU(), iLimits.GetHighV()};
  }
  bool IsEmpty() const { return !(lowU <= highU && lowV <= highV); }
  /// Both not empty, as ZIMSurLimits::SetToUnion grows the first by the corners of the second.
  static WalkBox Union(const WalkBox& iA, const WalkBox& iB) {
    return {std::min(std::min(iA.lowU, iB.lowU), iB.highU), std::min(std::min(iA.lowV, iB.lowV), iB.highV),
            std::max(std::max(iA.highU, iB.lowU), iB.highU), std::max(std::max(iA.highV, iB.lowV), iB.highV)};
  }
  /// Whether it is not empty and lies within the other.
  bool IsWithin(const WalkBox& iOther) const {
    return !IsEmpty() && lowU >= iOther.lowU && lowV >= iOther.lowV && highU <= iOther.highU && highV <= iOther.highV;
  }
  /// Whether it is not empty and keeps clear of the point by more than rounding.
  bool KeepsClearOf(const ZIMSurParam& iParam) const {
    if (IsEmpty()) return false;
    const double margin =
        kRoundingRatio * (1 + std::abs(iParam[0]) + std::abs(iParam[1]) + (highU - lowU) + (highV - lowV));
    return !(iParam[0] >= lowU - margin && iParam[0] <= highU + margin && iParam[1] >= lowV - margin &&
             iParam[1] <= highV + margin);
  }
};

/// The walk of a loop round a point, summing the angles under which its pieces are seen. A run of the walk that keeps
/// within a box clear of the point turns round it by the angle between the run's ends: the run and the way back along
/// its chord make a loop within the box, which cannot go round the point. Such a run is taken whole; the rest of the
/// walk is summed piece by piece. A long loop asks the steps for every arc, so they are kept in line.
class WindingWalk {
 public:
  explicit WindingWalk(const ZIMSurParam& iEye) : _Eye(iEye) {}

  /// The gap from ioReached to the start of the arc, then the arc, whose end ioReached becomes.
  [[gnu::always_inline]] void Add(const ZIMLoopArc& iArc, ZIMSurParam& ioReached) {
    const ZIMSurParam start = iArc.curve->EvalSurParam(iArc.start);
    AddPiece(ioReached, start);
    ioReached = iArc.curve->EvalSurParam(iArc.end);
    if (IsStraight(iArc)) {
      AddPiece(start, ioReached);
      return;
    }
    // The box of a circle holds all of it, and so does that of a spline, which holds its poles.
    const bool isCircle = iArc.curve->IsATypeOf(kPCircleType);
    const bool isBoxed = isCircle || iArc.curve->IsATypeOf(kPNurbsType);
    if (isBoxed && Join(start, ioReached, WalkBox::Of(iArc.curve->GetUVBox(ZIMCrvLimits(iArc.start, iArc.end))))) {
      return;
    }
    Settle();
    AddCurved(iArc, start, ioReached, isCircle);
  }

  /// The number of turns, once the last run is settled.
  int Finish() {
    Settle();
    return static_cast<int>(std::lround(_Sum / ZIM2PI));
  }

 private:
  [[gnu::always_inline]] double Chord(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) const {
    return (iFrom - _Eye).GetSignedAngleTo(iTo - _Eye);
  }

  [[gnu::always_inline]] void Settle() {
    if (_RunStart) _Sum += Chord(*_RunStart, _RunEnd);
    _RunStart.reset();
  }

  /// A straight piece: joined to the run, or summed by its chord.
  [[gnu::always_inline]] void AddPiece(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    if (!Join(iFrom, iTo, WalkBox::Between(iFrom, iTo))) _Sum += Chord(iFrom, iTo);
  }

  /// Whether the piece from iFrom to iTo, which keeps within iBox, joins the run; if not, the run is settled.
  [[gnu::always_inline]] bool Join(const ZIMSurParam& iFrom, const ZIMSurParam& iTo, const WalkBox& iBox) {
    // A piece within the run's box, as the gaps between arcs are, leaves the box as it is, which keeps clear of the
    // point, and so does the piece's own box, whose margin is no wider.
    if (_RunStart && iBox.IsWithin(_RunBox)) {
      _RunEnd = iTo;
      return true;
    }
    if (!iBox.KeepsClearOf(_Eye)) {
      Settle();
      return false;
    }
    if (_RunStart) {
      const WalkBox grown = WalkBox::Union(_RunBox, iBox);
      if (grown.KeepsClearOf(_Eye)) {
        _RunBox = grown;
        _RunEnd = iTo;
        return true;
      }
      Settle();
    }
    _RunStart = iFrom;
    _RunEnd = iTo;
    _RunBox = iBox;
    return true;
  }

  /// A curved arc that no run takes: a circle in closed form when the point is clear of it, else span by span.
  [[gnu::always_inline]] void AddCurved(const ZIMLoopArc& iArc, const ZIMSurParam& iStart, const ZIMSurParam& iEnd,
                                        bool iIsCircle) {
    if (const std::optional<double> swept = iIsCircle ? SweptAngleOfCircle(_Eye, iArc, iStart, iEnd) : std::nullopt) {
      _Sum += *swept;
      return;
    }
    const std::vector<double> values = WalkValues(iArc);
    for (std::size_t i = 1; i < values.size(); ++i) {
      _Sum += SweptAngle(_Eye, *iArc.curve, values[i - 1], iArc.curve->EvalSurParam(values[i - 1]), values[i],
                         iArc.curve->EvalSurParam(values[i]), 0);
    }
  }

  const ZIMSurParam& _Eye;
  double _Sum = 0;
  std::optional<ZIMSurParam> _RunStart;
  ZIMSurParam _RunEnd;
  WalkBox _RunBox{};
};

/// The count of the crossings of a ray from a point, +1 where a piece crosses it counter-clockwise round the point and
/// -1 where clockwise, piece by piece round a loop: a closed loop's count is its winding number. Places are read as
/// lengths along the ray from the point and across it, to its left. A piece whose box lies beside the ray's line, or
/// behind the point, crosses the ray nowhere; one whose box lies beyond the point crosses it as its ends tell, whatever
/// its shape; only one whose box holds the point's place along the ray is met in its own shape, a straight one or an
/// arc of a circle. False once that is not plain.
class RayCount {
 public:
  /// iDirection is a unit vector.
  RayCount(const ZIMSurParam& iEye, const ZIMMathVector2D& iDirection)
      : _Eye(iEye), _Direction(iDirection), _EyeMargin(kRoundingRatio * (1 + std::abs(iEye[0]) + std::abs(iEye[1]))) {}

  /// Where a box lies against the ray.
  enum class Place { kAside, kBeyond, kAcross, kUnsure };
  Place Locate(const WalkBox& iBox) const {
    if (iBox.IsEmpty()) return Place::kUnsure;
    const double margin = GetMargin(iBox);
    // The reach of the box along the ray and across it, from its low corner and its sides.
    const ZIMMathVector2D low = ZIMSurParam(iBox.lowU, iBox.lowV) - _Eye;
    const ZIMMathVector2D size(iBox.highU - iBox.lowU, iBox.highV - iBox.lowV);
    const double alongLow = Dot(_Direction, low), acrossLow = Cross(_Direction, low);
    const double alongU = _Direction[0] * size[0], alongV = _Direction[1] * size[1];
    const double acrossU = -_Direction[1] * size[0], acrossV = _Direction[0] * size[1];
    const double acrossMin = acrossLow + std::min(acrossU, 0.0) + std::min(acrossV, 0.0);
    const double acrossMax = acrossLow + std::max(acrossU, 0.0) + std::max(acrossV, 0.0);
    if (acrossMin > margin || acrossMax < -margin) return Place::kAside;
    const double alongMin = alongLow + std::min(alongU, 0.0) + std::min(alongV, 0.0);
    const double alongMax = alongLow + std::max(alongU, 0.0) + std::max(alongV, 0.0);
    if (alongMax < -margin) return Place::kAside;
    return alongMin > margin ? Place::kBeyond : Place::kAcross;
  }

  /// A piece from iFrom to iTo whose box lies beyond the point.
  bool AddBeyond(const ZIMSurParam& iFrom, const ZIMSurParam& iTo, const WalkBox& iBox) {
    const double margin = GetMargin(iBox);
    const double from = Across(iFrom), to = Across(iTo);
    if (!(std::abs(from) > margin && std::abs(to) > margin)) return false;
    _Count += (to > 0 ? 1 : 0) - (from > 0 ? 1 : 0);
    return true;
  }

  /// A straight piece from iFrom to iTo.
  bool AddSegment(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    const WalkBox box = WalkBox::Between(iFrom, iTo);
    const Place place = Locate(box);
    if (place != Place::kAcross) return place == Place::kAside || AddBeyond(iFrom, iTo, box);
    const double margin = GetMargin(box);
    const double from = Across(iFrom), to = Across(iTo);
    if (!(std::abs(from) > margin && std::abs(to) > margin)) return false;
    if ((from > 0) == (to > 0)) return true;
    const double fromAlong = Dot(_Direction, iFrom - _Eye), toAlong = Dot(_Direction, iTo - _Eye);
    const double ahead = fromAlong + (toAlong - fromAlong) * (from / (from - to));
    if (!(std::abs(ahead) > margin)) return false;
    if (ahead > 0) _Count += to > 0 ? 1 : -1;
    return true;
  }

  /// An arc of a circle from iStart to iEnd whose box holds the point's place along the ray: it crosses the ray as its
  /// chord does, and a turn more when the point lies between the arc and the chord, as the loop of the arc and the
  /// chord way back goes round it then. A point on the chord, as the centre is on that of a half turn, is off the
  /// chords of the arc's two halves, which are counted instead.
  bool AddCircle(const ZIMLoopArc& iArc, const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
    const auto& circle = static_cast<const ZIMPCircle&>(*iArc.curve);
    const double margin = _EyeMargin + kRoundingRatio * circle.GetRadius();
    const double fromCentre = _Eye.DistanceTo(circle.GetCenter());
    if (!(std::abs(fromCentre - circle.GetRadius()) > margin)) return false;
    const double start = iArc.start.GetValue(), end = iArc.end.GetValue();
    const int count = _Count;
    if (AddPieceOfCircle(circle, start, end, iStart, iEnd, margin)) return true;
    _Count = count;
    const double half = (start + end) / 2;
    const ZIMSurParam middle = circle.EvalSurParam(half);
    return AddPieceOfCircle(circle, start, half, iStart, middle, margin) &&
           AddPieceOfCircle(circle, half, end, middle, iEnd, margin);
  }

  int GetCount() const { return _Count; }

 private:
  /// The same, for the piece of the arc from the value iFrom at iStart to iTo at iEnd.
  bool AddPieceOfCircle(const ZIMPCircle& iCircle, double iFrom, double iTo, const ZIMSurParam& iStart,
                        const ZIMSurParam& iEnd, double iMargin) {
    const double radius = iCircle.GetRadius();
    if (!AddSegment(iStart, iEnd)) return false;
    if (_Eye.DistanceTo(iCircle.GetCenter()) > radius) return true;
    // The arc turns counter-clockwise when its angle grows along the walk.
    const int turn = (iTo - iFrom > 0) == (iCircle.GetSense() > 0) ? 1 : -1;
    const ZIMSurParam middle = iCircle.EvalSurParam((iFrom + iTo) / 2);
    const ZIMMathVector2D chord = iEnd - iStart;
    if (!(chord.Norm() > iMargin)) {
      // A whole turn goes round every point inside, a tiny arc round none, as the walk takes them.
      if (middle.DistanceTo(iStart) > radius) _Count += turn;
      return true;
    }
    const double eyeSide = Cross(chord, _Eye - iStart);
    const double middleSide = Cross(chord, middle - iStart);
    if (!(std::abs(eyeSide) > iMargin * chord.Norm() && std::abs(middleSide) > iMargin * chord.Norm())) return false;
    if ((eyeSide > 0) == (middleSide > 0)) _Count += turn;
    return true;
  }

  double Across(const ZIMSurParam& iPlace) const { return Cross(_Direction, iPlace - _Eye); }

  /// Beyond the rounding of a box's values and of the point's, as WalkBox::KeepsClearOf takes it, and of their
  /// products with the direction.
  double GetMargin(const WalkBox& iBox) const {
    return _EyeMargin + kRoundingRatio * ((iBox.highU - iBox.lowU) + (iBox.highV - iBox.lowV));
  }

  const ZIMSurParam& _Eye;
  ZIMMathVector2D _Direction;
  double _EyeMargin;
  int _Count = 0;
};

/// Whether the p-curve's GetUVBox holds all of its stretch, as that of a line, a circle or a spline does.
bool IsBoxHolding(const ZIMPCurve& iCurve) {
  return iCurve.IsATypeOf(kPLineType) || iCurve.IsATypeOf(kPCircleType) || iCurve.IsATypeOf(kPNurbsType);
}

std::vector<ZIMLoopArc> MakeLoop(const std::vector<ZIMPCurve*>& iCurves, const std::vector<ZIMCrvParam>& iStarts,
                                 const std::vector<ZIMCrvParam>& iEnds) {
  if (iStarts.size() != iCurves.size() || iEnds.size() != iCurves.size() || std::ranges::count(iCurves, nullptr) > 0) {
    throw ZIMGeometricObjectsInternalError("A loop needs a curve, a start and an end for each of its arcs.");
  }
  std::vector<ZIMLoopArc> loop;
  for (std::size_t i = 0; i < iCurves.size(); ++i) loop.push_back({iCurves[i], iStarts[i], iEnds[i]});
  return loop;
}

}  // namespace

int WindingNumber(const ZIMSurParam& iParam, std::span<const ZIMLoopArc> iLoop) {
  if (iLoop.empty()) return 0;
  WindingWalk walk(iParam);
  ZIMSurParam reached = iLoop.back().curve->EvalSurParam(iLoop.back().end);
  for (const ZIMLoopArc& arc : iLoop) walk.Add(arc, reached);
  return walk.Finish();
}

namespace {

/// The ends of an arc, evaluated once the ray may meet it or the gap before or after it.
struct LazyEnds {
  std::optional<ZIMSurParam> start, end;

  const ZIMSurParam& StartOf(const ZIMLoopArc& iArc) {
    if (!start) start = iArc.curve->EvalSurParam(iArc.start);
    return *start;
  }
  const ZIMSurParam& EndOf(const ZIMLoopArc& iArc) {
    if (!end) end = iArc.curve->EvalSurParam(iArc.end);
    return *end;
  }
};

/// The count of the ray round the loop; nothing when it is not plain.
std::optional<int> CountAlongRay(RayCount& ioCount, std::span<const ZIMLoopArc> iLoop,
                                 std::span<const ZIMSurLimits> iBoxes) {
  WalkBox previousBox = WalkBox::Of(iBoxes.back());
  // The last arc's end, which the gap before the first arc reads, is evaluated again at the last arc, if at all.
  LazyEnds previous, current;
  for (std::size_t index = 0; index < iLoop.size(); ++index) {
    const ZIMLoopArc& arc = iLoop[index];
    const ZIMLoopArc& arcBefore = index == 0 ? iLoop.back() : iLoop[index - 1];
    const WalkBox box = WalkBox::Of(iBoxes[index]);
    // The gap from the end of the arc before lies within the box of both arcs' boxes.
    if (ioCount.Locate(WalkBox::Union(previousBox, box)) != RayCount::Place::kAside &&
        !ioCount.AddSegment(previous.EndOf(arcBefore), current.StartOf(arc)))
      return std::nullopt;
    bool isCounted = true;
    switch (ioCount.Locate(box)) {
      case RayCount::Place::kAside: break;
      case RayCount::Place::kUnsure: return std::nullopt;
      case RayCount::Place::kBeyond:
        isCounted = ioCount.AddBeyond(current.StartOf(arc), current.EndOf(arc), box);
        break;
      case RayCount::Place::kAcross:
        isCounted = IsStraight(arc) ? ioCount.AddSegment(current.StartOf(arc), current.EndOf(arc))
                                    : arc.curve->IsATypeOf(kPCircleType) &&
                                          ioCount.AddCircle(arc, current.StartOf(arc), current.EndOf(arc));
        break;
    }
    if (!isCounted) return std::nullopt;
    previous = current;
    current = {};
    previousBox = box;
  }
  return ioCount.GetCount();
}

}  // namespace

std::optional<int> FindWindingNumberByRay(const ZIMSurParam& iParam, std::span<const ZIMLoopArc> iLoop,
                                          std::span<const ZIMSurLimits> iBoxes) {
  if (iLoop.empty() || iBoxes.size() != iLoop.size()) return std::nullopt;
  if (!std::ranges::all_of(iLoop, [](const ZIMLoopArc& iArc) { return IsBoxHolding(*iArc.curve); }))
    return std::nullopt;
  // A ray that passes within rounding of an end or along a piece tells nothing; one at another slant mostly does.
  for (const ZIMMathVector2D& direction : kRayDirections) {
    RayCount count(iParam, direction);
    if (const std::optional<int> found = CountAlongRay(count, iLoop, iBoxes)) return found;
  }
  return std::nullopt;
}

double SignedAreaInUV(std::span<const ZIMLoopArc> iLoop) {
  if (iLoop.empty()) return 0;
  const ZIMSurParam origin = iLoop.front().curve->EvalSurParam(iLoop.front().start);
  const auto chord = [&](const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return Cross(iFrom - origin, iTo - origin);
  };
  const auto span = [&](const ZIMPCurve& iCurve, double iFrom, double iTo, int iOrder) {
    const auto sweep = [&](double iValue) {
      const ZIMPCrvEvalLocal local = iCurve.EvalUVAt(iValue, 1);
      return Cross(local.param - origin, local.first);
    };
    return IntegrateGauss(sweep, iFrom, iTo, iOrder);
  };
  return SumOverLoop(iLoop, chord, span) / 2;
}

ZIMPositionPtLoop::ZIMPositionPtLoop(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, const ZIMSurParam& iParam,
                                     const std::vector<ZIMPCurve*>& iCurves, const std::vector<ZIMCrvParam>& iStarts,
                                     const std::vector<ZIMCrvParam>& iEnds, double iTolerance)
    : _Param(iParam), _Loop(MakeLoop(iCurves, iStarts, iEnds)), _Tolerance(iTolerance) {}

void ZIMPositionPtLoop::Run() {
  const auto holdsPoint = [this](const ZIMLoopArc& iArc) {
    return !LocateOnPCurve(_Param, iArc.curve, ZIMCrvLimits(iArc.start, iArc.end), _Tolerance).empty();
  };
  if (std::ranges::any_of(_Loop, holdsPoint)) {
    _Position = kOnLoop;
  } else {
    _Position = WindingNumber(_Param, _Loop) != 0 ? kInside : kOutside;
  }
}

ZIMOrientationLoop::ZIMOrientationLoop(std::vector<ZIMLoopArc> iLoop) : _Loop(std::move(iLoop)) {}

void ZIMOrientationLoop::Run() { _Orientation = SignedAreaInUV(_Loop) > 0 ? 1 : -1; }

std::unique_ptr<ZIMOrientationLoop> ZIMCreateOrientationLoop(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                             const std::vector<ZIMPCurve*>& iCurves,
                                                             const std::vector<ZIMCrvParam>& iStarts,
                                                             const std::vector<ZIMCrvParam>& iEnds) {
  if (iCurves.empty()) return nullptr;
  return std::make_unique<ZIMOrientationLoop>(MakeLoop(iCurves, iStarts, iEnds));
}
