#include "geometry/ZIMCurve.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/curve_feet.h"
#include "geometry/even_travel.h"
#include "geometry/kept_spans.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_numerics.h"
#include "math/quadrature.h"

namespace {

constexpr double kSameParamLength = 0.01 * kShapeResolution;
constexpr double kLengthAccuracy = 1e-11;

constexpr int kLeastSamples = 8;
constexpr int kLeastSamplesPerSpan = 2;
constexpr int kMaxSampleHalvings = 5;
constexpr double kSampleTurnCosine = 0.92;  // 23 degrees

constexpr int kMaxNewtonSteps = 50;
constexpr int kMaxStepHalvings = 20;
constexpr double kFootAccuracy = 1e-11;
constexpr double kLeastNewtonSlope = 0.1;

struct Tangent {
  double value;
  ZIMCurveTangent at;

  Tangent(const ZIMCurve& iCurve, double iValue) : value(iValue) {
    const ZIMCrvEvalLocal local = iCurve.EvalAt(iValue, 1);
    at = {local.point, local.first};
  }
};

/// The values sampled, and the tangents there when they are asked for.
struct Sampling {
  std::vector<double>& values;
  std::vector<ZIMCurveTangent>* tangents;

  void Add(const Tangent& iTangent) {
    values.push_back(iTangent.value);
    if (tangents) tangents->push_back(iTangent.at);
  }
};

/// Appends the values after iFrom, up to iTo.
void SampleByTurn(const ZIMCurve& iCurve, const Tangent& iFrom, const Tangent& iTo, int iHalvings,
                  Sampling& ioSampling) {
  const ZIMMathVector& from = iFrom.at.first;
  const ZIMMathVector& to = iTo.at.first;
  const double norms = std::sqrt(from.SquareNorm() * to.SquareNorm());
  if (iHalvings == kMaxSampleHalvings || !(Dot(from, to) < kSampleTurnCosine * norms)) {
    ioSampling.Add(iTo);
    return;
  }
  const Tangent middle(iCurve, (iFrom.value + iTo.value) / 2);
  SampleByTurn(iCurve, iFrom, middle, iHalvings + 1, ioSampling);
  SampleByTurn(iCurve, middle, iTo, iHalvings + 1, ioSampling);
}

/// ZIMCurve::GetSampleValues, and the tangents at the values where the curve was evaluated there.
std::vector<double> SampleValues(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits,
                                 std::vector<ZIMCurveTangent>* oTangents) {
  if (iLimits.IsEmpty()) return {};
  if (iLimits.GetLength() == 0 || iCurve.GetMathLine()) return {iLimits.GetLowValue(), iLimits.GetHighValue()};

  const std::vector<double> breaks = iCurve.GetBreaks(iLimits);
  const std::size_t nbSpans = breaks.size() + 1;
  const int steps = std::max(kLeastSamplesPerSpan, kLeastSamples / static_cast<int>(nbSpans));
  // Room for the steps, and as many again for the halvings where the curve turns.
  const std::size_t room = 2 * static_cast<std::size_t>(steps) * nbSpans + 1;
  std::vector<double> values;
  values.reserve(room);
  if (oTangents) oTangents->reserve(room);
  Sampling sampling{values, oTangents};
  Tangent previous(iCurve, iLimits.GetLowValue());
  sampling.Add(previous);
  for (std::size_t span = 0; span < nbSpans; ++span) {
    const double end = span < breaks.size() ? breaks[span] : iLimits.GetHighValue();
    const double start = previous.value;
    for (int step = 1; step <= steps; ++step) {
      const Tangent next(iCurve, ValueAtStep(start, end, step, steps));
      SampleByTurn(iCurve, previous, next, 0, sampling);
      previous = next;
    }
  }
  return values;
}

struct Foot {
  double value;
  double distance;
};

/// Newton's method on the distance, with steps that never lead farther from the point.
Foot DescendToFoot(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint, double iStart, double iLow, double iHigh) {
  double value = std::clamp(iStart, iLow, iHigh);
  ZIMCrvEvalLocal local = iCurve.EvalAt(value, 2);
  for (int count = 0; count < kMaxNewtonSteps; ++count) {
    const ZIMMathVector offset = local.point - iPoint;
    const double squareSpeed = local.first.SquareNorm();
    if (!(squareSpeed > 0)) break;
    const double slope = std::max(squareSpeed + Dot(offset, local.second), kLeastNewtonSlope * squareSpeed);
    double next = std::clamp(value - Dot(offset, local.first) / slope, iLow, iHigh);
    if (!(std::abs(next - value) > kFootAccuracy)) {
      if (std::isfinite(next)) value = next;
      break;
    }
    const double allowed = offset.Norm() + kShapeRounding;
    ZIMCrvEvalLocal reached = iCurve.EvalAt(next, 2);
    for (int halving = 0; halving < kMaxStepHalvings && reached.point.DistanceTo(iPoint) > allowed; ++halving) {
      next = (value + next) / 2;
      reached = iCurve.EvalAt(next, 2);
    }
    value = next;
    local = reached;
  }
  return {value, local.point.DistanceTo(iPoint)};
}

/// Descends from each sample that is nearer than its neighbours, and keeps the best foot.
Foot FindNearestFoot(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint, const ZIMCurveSamples& iSamples) {
  const std::vector<double>& values = iSamples.values;
  std::vector<double> distances;
  distances.reserve(values.size());
  for (const ZIMMathPoint& point : iSamples.points) distances.push_back(point.SquareDistanceTo(iPoint));

  Foot best{values.front(), ZIMdoubleMax};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t before = i == 0 ? i : i - 1;
    const std::size_t after = std::min(i + 1, values.size() - 1);
    if (distances[before] < distances[i] || distances[after] < distances[i]) continue;
    const Foot foot = DescendToFoot(iCurve, iPoint, values[i], values[before], values[after]);
    if (foot.distance < best.distance - kShapeRounding) best = foot;
  }
  return best;
}

/// What the feet on a curve are found from in closed form: whether it is a line, a circle or neither; for a circle its
/// centre and radius, and over the stretch last asked its point and derivative at the middle of the stretch, from which
/// the angle is counted, so that the nearer end is the one that clamping gives.
struct ClosedFormShape {
  enum class Kind { kOther, kLine, kCircle };
  Kind kind = Kind::kOther;
  ZIMMathPoint center;
  double radius = 0;
  double low = 0, high = 0;
  double middle = 0;
  ZIMMathVector along;    ///< The unit tangent at the middle.
  ZIMMathVector outward;  ///< The unit radial direction there.
  double speed = 0;

  static ClosedFormShape Of(const ZIMCurve& iCurve) {
    ClosedFormShape shape;
    if (iCurve.GetMathLine()) {
      shape.kind = Kind::kLine;
    } else if (const std::optional<ZIMMathCircle> circle = iCurve.GetMathCircle()) {
      shape.kind = Kind::kCircle;
      shape.center = circle->GetCenter();
      shape.radius = circle->GetRadius();
      shape.low = shape.high = std::numeric_limits<double>::quiet_NaN();
    }
    return shape;
  }

  void SetStretch(const ZIMCurve& iCurve, double iLow, double iHigh) {
    if (kind != Kind::kCircle || (iLow == low && iHigh == high)) return;
    low = iLow;
    high = iHigh;
    middle = (iLow + iHigh) / 2;
    const ZIMCrvEvalLocal local = iCurve.EvalAt(middle, 1);
    along = local.first.Normalized();
    outward = (local.point - center).Normalized();
    speed = local.first.Norm();
  }
};

/// The shapes of the last two curves that feet were sought on in closed form: a search seeks many feet on one curve,
/// or on two by turns. A modifiable curve's shape holds until the curve is reshaped or relinked in place
/// (`ZIMShapeEdits`); a freed curve's storage may serve a new one, hence the tag. A factory serves one thread at a
/// time, and so does this.
struct LastClosedForms : ZIMFactoryState {
  struct Kept {
    const ZIMCurve* curve = nullptr;
    int tag = 0;
    ZIMSpanMoment moment;
    ClosedFormShape shape;
  };
  std::array<Kept, 2> kept;
  int last = 0;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    for (Kept& entry : kept) {
      if (entry.curve && iFactory.FindByTag(entry.tag) != entry.curve) entry = {};
    }
  }

  const ClosedFormShape& Get(const ZIMCurve& iCurve, double iLow, double iHigh) {
    const auto holds = [&](const Kept& iKept) {
      if (iKept.curve != &iCurve || iKept.tag != iCurve.GetTag()) return false;
      return !iKept.moment.IsChanged(iCurve);
    };
    if (!holds(kept[last])) {
      last = 1 - last;
      if (!holds(kept[last])) {
        kept[last] = {&iCurve, iCurve.GetTag(), ZIMSpanMoment::Now(iCurve), ClosedFormShape::Of(iCurve)};
      }
    }
    // Evaluating the curve asks for no feet, so the entry stays where it is.
    ClosedFormShape& shape = kept[last].shape;
    shape.SetStretch(iCurve, iLow, iHigh);
    return shape;
  }
};

/// The foot on a line or a circle; nothing for another curve.
std::optional<ZIMCrvParam> FindNearestInClosedForm(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint,
                                                   const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) throw ZIMGeometricObjectsInternalError("A point is sought on a curve within empty limits.");
  const double low = iLimits.GetLowValue();
  const double high = iLimits.GetHighValue();
  ZIMGeoFactory* factory = iCurve.GetFactory();
  ClosedFormShape fresh;
  if (!factory) {
    fresh = ClosedFormShape::Of(iCurve);
    fresh.SetStretch(iCurve, low, high);
  }
  const ClosedFormShape& shape = factory ? factory->GetState<LastClosedForms>().Get(iCurve, low, high) : fresh;
  if (shape.kind == ClosedFormShape::Kind::kLine) {
    return iCurve.CreateParam(DescendToFoot(iCurve, iPoint, 0, low, high).value);
  }
  if (shape.kind == ClosedFormShape::Kind::kCircle) {
    const ZIMMathVector radial = iPoint - shape.center;
    const double angle = ZIMAngleOfDirection(Dot(radial, shape.along), Dot(radial, shape.outward));
    return iCurve.CreateParam(std::clamp(shape.middle + angle * shape.radius / shape.speed, low, high));
  }
  return std::nullopt;
}

}  // namespace

void ZIMCurve::SetLimits(const ZIMCrvLimits& iLimits) {
  ZIMCrvLimits limits;
  limits.SetToIntersection(iLimits, GetMaxLimits());
  if (limits.IsEmpty()) throw ZIMGeometricObjectsInternalError("The new limits lie outside the curve.");
  if (!limits.IsContaining(GetLimits(), kShapeRounding)) RequireModifiable("narrowing the limits of a curve");
  SetRange(limits.GetLowValue(), limits.GetHighValue());
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
}

bool ZIMCurve::Extend(const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) return false;
  const ZIMCrvLimits before = GetMaxLimits();
  if (!before.IsContaining(iLimits, kShapeRounding)) GrowMaxLimits(iLimits.GetLowValue(), iLimits.GetHighValue());
  const ZIMCrvLimits reach = GetMaxLimits();
  const double low = _Low, high = _High;
  _Low = std::min(_Low, std::max(iLimits.GetLowValue(), reach.GetLowValue()));
  _High = std::max(_High, std::min(iLimits.GetHighValue(), reach.GetHighValue()));
  // Growing keeps every point within the old maximal limits, but for a rounding at the former end.
  if (reach != before) {
    ZIMShapeEdits::NoteGrown(this);
  } else if (_Low != low || _High != high) {
    ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kRelinked);
  }
  if (reach != before) NotifyParents(false);
  return reach.IsContaining(iLimits, kShapeRounding);
}

ZIMParamRelation ZIMCurve::CompareParams(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const {
  // A finite value against itself, to the bit, is one point with no stretch between.
  if (std::bit_cast<std::uint64_t>(iA.GetValue()) == std::bit_cast<std::uint64_t>(iB.GetValue()) &&
      std::isfinite(iA.GetValue()))
    return ZIMParamRelation::kSame;
  if (EvalPoint(iA).DistanceTo(EvalPoint(iB)) > kShapeResolution) return ZIMParamRelation::kDistinct;
  const double length = GetLength(iA, iB);
  if (length < kSameParamLength) return ZIMParamRelation::kSame;
  return length > kShapeResolution ? ZIMParamRelation::kDistinct : ZIMParamRelation::kConfused;
}

ZIMCrvParam ZIMCurve::FindNearestParam(const ZIMMathPoint& iPoint, const ZIMCrvLimits& iLimits,
                                       std::optional<ZIMCrvParam> iStart) const {
  if (iLimits.IsEmpty()) throw ZIMGeometricObjectsInternalError("A point is sought on a curve within empty limits.");
  if (iStart) {
    return CreateParam(
        DescendToFoot(*this, iPoint, iStart->GetValue(), iLimits.GetLowValue(), iLimits.GetHighValue()).value);
  }
  // The samples of the stretch hold the points there, and are kept for whoever asks for the same stretch.
  std::shared_ptr<const ZIMCurveSamples> samples;
  return FindNearestParamAmong(*this, iPoint, iLimits, [&]() -> const ZIMCurveSamples& {
    samples = GetKeptSamples(*this, iLimits.GetLowValue(), iLimits.GetHighValue());
    return *samples;
  });
}

double ZIMCurve::GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const {
  const ZIMCrvLimits limits(iA.GetValue(), iB.GetValue());
  const auto speed = [this](double iValue) { return EvalAt(iValue, 1).first.Norm(); };
  if (limits.GetLength() == 0) return 0;
  if (GetMathLine() || GetMathCircle()) return limits.GetLength() * speed(ZIMCrvParam(0.5, limits).GetValue());

  std::vector<double> ends = GetBreaks(limits);
  ends.push_back(limits.GetHighValue());
  double length = 0;
  double from = limits.GetLowValue();
  for (double to : ends) {
    length += IntegrateAdaptive(speed, from, to, kLengthAccuracy, kLengthAccuracy * (to - from));
    from = to;
  }
  return length;
}

std::vector<double> ZIMCurve::GetBreaks(const ZIMCrvLimits&) const { return {}; }

std::vector<double> ZIMCurve::GetSampleValues(const ZIMCrvLimits& iLimits) const {
  return SampleValues(*this, iLimits, nullptr);
}

bool ZIMCurve::IsClosed() const {
  // The points of an even line part in proportion to the parameter: its end comes back to its start only where its
  // inner points do too, and that is not closed.
  if (IsEvenLine(*GetLeadingLeaf())) return false;
  const ZIMMathPoint start = EvalPoint(_Low);
  const auto isAtStart = [&](double iValue) { return EvalPoint(iValue).DistanceTo(start) <= kShapeResolution; };
  return isAtStart(_High) && !(isAtStart(ValueAtStep(_Low, _High, 1, 2)) && isAtStart(ValueAtStep(_Low, _High, 1, 3)));
}

bool ZIMCurve::HasSameGeometry(const ZIMCurve* iOther) const {
  if (!iOther) return false;
  const ZIMCurve* own = GetLeadingLeaf();
  const ZIMCurve* other = iOther->GetLeadingLeaf();
  return own == other || (own->GetGeometricType() == other->GetGeometricType() && own->HasSameDefinition(*other));
}

ZIMEdgeCurve* ZIMCurve::GetEdgeCurve() const {
  ZIMEdgeCurve* itself = ZIMCast<ZIMEdgeCurve>(const_cast<ZIMCurve*>(this));
  return itself ? itself : GetParentEdgeCurve();
}

void ZIMCurve::AddParent(ZIMEdgeCurve* iParent) {
  RemoveParent(iParent);
  _Parents.push_back(iParent);
}

void ZIMCurve::RemoveParent(const ZIMEdgeCurve* iParent) { std::erase(_Parents, iParent); }

void ZIMCurve::WriteRange(ZIMQRXStream& ioStream) const {
  ioStream.PutDouble(_Low);
  ioStream.PutDouble(_High);
}

void ZIMCurve::ReadRange(ZIMQRXStream& ioStream) {
  _Low = ioStream.TakeDouble();
  _High = ioStream.TakeDouble();
  ZIMQRXStream::Require(_Low <= _High && GetMaxLimits().IsContaining(ZIMCrvLimits(_Low, _High), kShapeEpsilon));
}

void ZIMCurve::GrowMaxLimits(double, double) {}

bool ZIMCurve::HasSameDefinition(const ZIMCurve&) const { return false; }

void ZIMCurve::NotifyParents(bool iMoved) {
  // A parent may change the list; a curve has few parents.
  const ZIMInlineVector<ZIMEdgeCurve*, 4> parents(_Parents.begin(), _Parents.end());
  for (ZIMCurve* parent : parents) parent->OnComponentChanged(iMoved);
}

void ZIMCurve::OnComponentChanged(bool) {}

ZIMCurveSamples ZIMCurveSamples::Of(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits) {
  ZIMCurveSamples samples;
  samples.values = SampleValues(iCurve, iLimits, &samples.tangents);
  samples.points.reserve(samples.values.size());
  if (samples.tangents.size() == samples.values.size()) {
    for (const ZIMCurveTangent& tangent : samples.tangents) samples.points.push_back(tangent.point);
  } else {
    for (double value : samples.values) samples.points.push_back(iCurve.EvalPoint(value));
  }
  return samples;
}

ZIMCrvParam FindNearestParamAmong(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint, const ZIMCrvLimits& iLimits,
                                  ZIMFunctionRef<const ZIMCurveSamples&()> iSamples) {
  std::optional<ZIMCrvParam> inClosedForm = FindNearestInClosedForm(iCurve, iPoint, iLimits);
  if (inClosedForm) return *inClosedForm;
  const ZIMCurveSamples& samples = iSamples();
  return iCurve.CreateParam(FindNearestFoot(iCurve, iPoint, samples).value);
}

bool TangentToCurve(const ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMMathDirection& oTangent) {
  if (!iCurve) return false;
  ZIMMathVector tangent = iCurve->EvalFirstAt(iParam.GetValue());
  if (!(tangent.Norm() > kShapeRounding)) {
    // The curve halts here: it leaves along its second derivative, and arrives against it.
    const bool isEnd = iParam >= iCurve->GetEndLimit();
    tangent = iCurve->EvalAt(iParam.GetValue(), 2).second * (isEnd ? -1 : 1);
    if (!(tangent.Norm() > kShapeRounding)) return false;
  }
  oTangent = tangent;
  return true;
}
