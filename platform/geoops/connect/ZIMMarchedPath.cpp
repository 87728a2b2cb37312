#include "geoops/connect/ZIMMarchedPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/spline_fitting.h"
#include "geoops/connect/connect_tolerances.h"

/// A solution with the rates that give its section the speed 1.
struct ZIMMarchedPath::Station {
  ZIMConnectNode node;
  ZIMCrossSection section;
};

namespace {

constexpr std::size_t kMaxNodes = 50000;
constexpr int kMaxParts = 16;
/// A span up to this length between two solutions stands even if Newton fails within it, as it does beside an apex.
constexpr double kBlindSpan = 10 * kConnectResolution;
/// Spans are made this much shorter than the fourth-order law asks, so that few are divided twice.
constexpr double kDivisionReserve = 1.08;
/// An error that changes sign in the middle of a span peaks at this part of its slope there times the length.
constexpr double kOddErrorPeak = 0.143;
/// Tracks go on by this part of their range where the path does.
constexpr double kTrackReserve = 0.1;
/// The longest step, as a part of the range, between knots beyond the ends.
constexpr double kOuterStepPart = 0.02;
constexpr int kMaxOuterKnots = 64;

/// The system's unknowns are the first iSize; the others stay 0.
ZIMConnectNode Hermite(int iSize, const ZIMConnectNode& iFrom, const ZIMConnectNode& iTo, double iLength,
                       double iRatio) {
  const double t = iRatio, s = 1 - t;
  const double byChord = t * t * (3 - 2 * t), byLeaving = iLength * t * s * s, byArriving = -iLength * t * t * s;
  const double rateByChord = 6 * t * s / iLength, rateByLeaving = s * (1 - 3 * t), rateByArriving = t * (3 * t - 2);
  ZIMConnectNode node;
  for (int k = 0; k < iSize; ++k) {
    const double chord = iTo.point[k] - iFrom.point[k];
    node.point[k] = iFrom.point[k] + byChord * chord + byLeaving * iFrom.rate[k] + byArriving * iTo.rate[k];
    node.rate[k] = rateByChord * chord + rateByLeaving * iFrom.rate[k] + rateByArriving * iTo.rate[k];
  }
  return node;
}

/// The length of the arc that joins two sections of speed 1, in the space of their contacts and centre.
double GetSpanLength(const ZIMCrossSection& iFrom, const ZIMCrossSection& iTo) {
  double squareChord = 0, squareTurn = 0;
  for (const auto& [from, to] :
       {std::pair(&iFrom.contacts[0], &iTo.contacts[0]), std::pair(&iFrom.contacts[1], &iTo.contacts[1]),
        std::pair(&iFrom.center, &iTo.center)}) {
    squareChord += from->point.SquareDistanceTo(to->point) / 3;
    squareTurn += (to->rate - from->rate).SquareNorm() / 3;
  }
  return std::sqrt(squareChord) * (1 + squareTurn / 24);
}

/// How far the cubic interpolation of the poles of two sections is from the section half way between them.
double GetSurfaceError(const ZIMCrossSection& iFrom, const ZIMCrossSection& iTo, double iLength,
                       const ZIMCrossSection& iMiddle) {
  double error = 0;
  ZIMWeightedPoint fitted = iFrom.apex + iTo.apex + (iFrom.apexRate - iTo.apexRate) * (iLength / 4);
  ZIMWeightedPoint wanted = iMiddle.apex * 2;
  for (int track = 0; track < 2; ++track) {
    const ZIMMovingPoint &from = iFrom.contacts[track], &to = iTo.contacts[track];
    const ZIMMathPoint contact = Middle(from.point, to.point) + iLength / 8 * (from.rate - to.rate);
    error = std::max(error, contact.DistanceTo(iMiddle.contacts[track].point));
    fitted += ZIMWeightedPoint::From(contact);
    wanted += ZIMWeightedPoint::From(iMiddle.contacts[track].point);
  }
  return std::max(error, fitted.GetPoint().DistanceTo(wanted.GetPoint()));
}

}  // namespace

ZIMMarchedPath::ZIMMarchedPath(std::shared_ptr<const ZIMSectionSystem> iSystem,
                               const std::optional<ZIMConnectMotion>& iMotion, const ZIMCurveTracer& iTracer,
                               const std::vector<ZIMMarchNode>& iSkeleton, const std::array<End, 2>& iEnds)
    : ZIMConnectPath(std::move(iSystem), iMotion) {
  _Ends = iEnds;
  _IsLoop = iSkeleton.front().point == iSkeleton.back().point && !iEnds[0].isPointed;
  _Nodes.reserve(4 * iSkeleton.size());
  Station from = CreateStation(iSkeleton.front());
  _Nodes.push_back(from.node);
  for (std::size_t k = 1; k < iSkeleton.size(); ++k) {
    const Station to = CreateStation(iSkeleton[k]);
    const bool isPointed = (k == 1 && iEnds[0].isPointed) || (k + 1 == iSkeleton.size() && iEnds[1].isPointed);
    AppendSpan(iTracer, from, to, isPointed);
    from = to;
  }
  _Range = {0, _Nodes.back().param};
  if (iEnds[0].isPointed) _MaxGap = std::max(_MaxGap, GetSection(_Range.low).GetChord().Norm());
  if (iEnds[1].isPointed) _MaxGap = std::max(_MaxGap, GetSection(_Range.high).GetChord().Norm());
}

ZIMMarchedPath::Station ZIMMarchedPath::CreateStation(const ZIMMarchNode& iNode) const {
  Station station{{0, iNode.point, iNode.tangent}, _System->GetSection(iNode.point, iNode.tangent)};
  ZIMCrossSection& section = station.section;
  const double factor = 1 / std::max(section.GetSpeed(), kConnectLeastSpeed);
  for (double& rate : station.node.rate) rate *= factor;
  for (ZIMMovingPoint* moving : {&section.contacts[0], &section.contacts[1], &section.center}) moving->rate *= factor;
  section.apexRate = section.apexRate * factor;
  return station;
}

void ZIMMarchedPath::AppendSpan(const ZIMCurveTracer& iTracer, const Station& iFrom, const Station& iTo,
                                bool iIsSingular) {
  const double length = std::max(GetSpanLength(iFrom.section, iTo.section), kConnectAccuracy / kMaxParts);
  // Newton is of no use beside a singular point, so the marcher keeps those spans short.
  const bool isFinal = iIsSingular || length < kConnectSlack;
  std::optional<ZIMMarchNode> exactMiddle;
  const std::optional<double> error = isFinal ? 0.0 : MeasureSpan(iTracer, iFrom, iTo, length, exactMiddle);
  if (error && *error <= kConnectAccuracy) {
    const double param = _Nodes.back().param + length;
    _Nodes.push_back({param, iTo.node.point, iTo.node.rate});
    _MaxGap = std::max(_MaxGap, *error);
    return;
  }

  const double needed = error ? kDivisionReserve * std::sqrt(std::sqrt(*error / kConnectAccuracy)) : 3;
  const int parts = static_cast<int>(std::ceil(std::min<double>(needed, kMaxParts)));
  std::optional<Station> last;
  for (int part = 1; part < parts; ++part) {
    const ZIMConnectNode guess = Hermite(_System->GetNbUnknowns(), iFrom.node, iTo.node, length, 1.0 * part / parts);
    // The middle of the span was corrected from this very guess when the span was measured.
    const std::optional<ZIMMarchNode> node =
        2 * part == parts && exactMiddle ? exactMiddle : iTracer.Correct(guess.point, guess.rate);
    if (!node || iTracer.Distance(node->point, guess.point) > length / parts) continue;
    const Station next = CreateStation(*node);
    AppendSpan(iTracer, last ? *last : iFrom, next, false);
    last = next;
  }
  if ((!last && length > kBlindSpan) || _Nodes.size() > kMaxNodes) {
    throw ZIMGeometricObjectsInternalError("A branch of the connect cannot be fitted.");
  }
  AppendSpan(iTracer, last ? *last : iFrom, iTo, !last);
}

std::optional<double> ZIMMarchedPath::MeasureSpan(const ZIMCurveTracer& iTracer, const Station& iFrom,
                                                  const Station& iTo, double iLength,
                                                  std::optional<ZIMMarchNode>& oMiddle) const {
  const ZIMConnectNode middle = Hermite(_System->GetNbUnknowns(), iFrom.node, iTo.node, iLength, 0.5);
  oMiddle = iTracer.Correct(middle.point, middle.rate);
  const std::optional<ZIMMarchNode>& exact = oMiddle;
  if (!exact) return std::nullopt;
  const double slope = iTracer.Distance(exact->tangent, iTracer.Normalized(middle.rate));
  return std::max(
      {iTracer.Distance(exact->point, middle.point), kOddErrorPeak * slope * iLength,
       GetSurfaceError(iFrom.section, iTo.section, iLength, _System->GetSection(middle.point, middle.rate))});
}

ZIMConnectNode ZIMMarchedPath::Eval(double iParam) const {
  ZIMConnectNode node;
  if (_Range.Contains(iParam)) {
    node = Interpolate(iParam);
  } else if (_IsLoop) {
    node = Interpolate(iParam - _Range.high * std::floor(iParam / _Range.high));
  } else {
    node = EvalBeyond(iParam < 0 ? _Nodes.front() : _Nodes.back(), iParam);
  }
  node.param = iParam;
  return node;
}

ZIMConnectNode ZIMMarchedPath::Interpolate(double iParam) const {
  // The first node after iParam, short of the last one: that of the last span or of the next one, else searched.
  const auto ends = [&](std::size_t iTo) {
    return (iTo + 1 == _Nodes.size() || _Nodes[iTo].param > iParam) && (iTo == 1 || _Nodes[iTo - 1].param <= iParam);
  };
  if (!ends(_LastTo)) {
    _LastTo = _LastTo + 1 < _Nodes.size() && ends(_LastTo + 1)
                  ? _LastTo + 1
                  : std::ranges::upper_bound(_Nodes.begin() + 1, _Nodes.end() - 1, iParam, {}, &ZIMConnectNode::param) -
                        _Nodes.begin();
  }
  const auto to = _Nodes.begin() + static_cast<std::ptrdiff_t>(_LastTo);
  if (iParam == to->param) return *to;
  const ZIMConnectNode& from = *(to - 1);
  const double length = to->param - from.param;
  return Hermite(_System->GetNbUnknowns(), from, *to, length, (iParam - from.param) / length);
}

ZIMConnectNode ZIMMarchedPath::EvalBeyond(const ZIMConnectNode& iEnd, double iParam) const {
  // Out here the parameter is measured on the tangent at the end, which is the answer where the solution is lost.
  const ZIMCurveTracer tracer(*_System, {});
  const ZIMMarchVector ahead = ZIMCurveTracer::Moved(iEnd.point, iEnd.rate, iParam - iEnd.param);
  const std::optional<ZIMMarchNode> exact = tracer.Correct(ahead, iEnd.rate);
  if (!exact || tracer.Distance(exact->point, ahead) > tracer.Distance(iEnd.point, ahead))
    return {iParam, ahead, iEnd.rate};
  const double factor = tracer.Dot(iEnd.rate, iEnd.rate) / tracer.Dot(exact->tangent, iEnd.rate);
  return {iParam, exact->point, ZIMCurveTracer::Moved({}, exact->tangent, factor)};
}

ZIMConnectPath::Knots ZIMMarchedPath::GetKnots(const ZIMMathInterval& iRange) const {
  Knots knots{iRange.low};
  knots.reserve(_Nodes.size() + 2);
  const auto add = [&](double iKnot) {
    if (iRange.Contains(iKnot, -kConnectAccuracy) && iKnot > knots[knots.size() - 1]) knots.push_back(iKnot);
  };
  const double length = _Range.high;
  if (_IsLoop) {
    for (double shift = length * std::floor(iRange.low / length); shift < iRange.high; shift += length) {
      for (std::size_t k = 0; k + 1 < _Nodes.size(); ++k) add(shift + _Nodes[k].param);
    }
  } else {
    const double step = length * std::min(kOuterStepPart, 0.5 / _Nodes.size());
    if (iRange.low < 0) {
      for (int k = kMaxOuterKnots; k > 0; --k) add(-k * step);
    }
    for (const ZIMConnectNode& node : _Nodes) add(node.param);
    if (iRange.high > length) {
      for (int k = 1; k <= kMaxOuterKnots; ++k) add(length + k * step);
    }
  }
  knots.push_back(iRange.high);
  return knots;
}

ZIMPCurve* ZIMMarchedPath::CreateTrack(ZIMGeoFactory* iFactory, const ZIMConnectInput& iInput,
                                       const ZIMMathInterval& iRange) const {
  const double reserve = kTrackReserve * iRange.GetLength();
  const ZIMMathInterval whole{std::clamp(_Range.low, iRange.low - reserve, iRange.low),
                              std::clamp(_Range.high, iRange.high, iRange.high + reserve)};
  std::vector<ZIMSample2D> samples;
  for (double knot : GetKnots(whole)) {
    const ZIMConnectNode node = Eval(knot);
    samples.push_back({knot, iInput.GetParam(node.point), iInput.GetParam(node.rate) - ZIMSurParam()});
  }
  const ZIMSpline2D spline = FitSpline(samples, ZIMFitOrder::kFirstDerivative);
  ZIMPCurve* track = iFactory->CreatePNurbs(iInput.GetSurface(), spline.knots, spline.poles);
  if (track) track->SetLimits(track->CreateLimits(iRange.low, iRange.high));
  return track;
}
