/*
 * Maps one parameter to another and back, either by a scale and offset or, once there are nodes,
 * by cubic spans with straight ends. Both directions depend on strict monotony: the node
 * constructor limits the slopes for it, IsMonotone checks the rest, and inversion uses the sign in
 * _Scale to treat falling maps like rising ones. Continuing or reading a spline goes through that
 * same constructor, so the slopes are limited there too.
 */
#include "geometry/ZIMParamMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/ZIMQRXStream.h"

namespace {

using Node = ZIMParamMap::Node;

/// A cubic span is strictly monotone while the slopes at its ends stay under three times its secant.
constexpr double kSteepestSlope = 2.9;
// Halving alone would narrow a bracket by 2^60 in this many steps, beyond the 53 bits of a double.
constexpr int kMaxInversionSteps = 60;

double Secant(const Node& iA, const Node& iB) { return (iB.to - iA.to) / (iB.from - iA.from); }

/// The cubic between two nodes, as a function of the distance from the first.
class Span {
 public:
  // The coefficients make the cubic meet both values and both slopes. From (0, 0) with slope 1 to
  // (2, 4) with slope 3, the secant is 2, _Square is 0.5 and _Cube is 0, so Value(2) = 4 and
  // Slope(2) = 3.
  Span(const Node& iStart, const Node& iEnd) : _Start(iStart.to), _Slope(iStart.slope) {
    const double width = iEnd.from - iStart.from;
    const double secant = Secant(iStart, iEnd);
    _Square = (3 * secant - 2 * iStart.slope - iEnd.slope) / width;
    _Cube = (iStart.slope + iEnd.slope - 2 * secant) / (width * width);
  }
  double Value(double x) const { return _Start + x * (_Slope + x * (_Square + x * _Cube)); }
  double Slope(double x) const { return _Slope + x * (2 * _Square + 3 * x * _Cube); }

 private:
  double _Start, _Slope, _Square, _Cube;
};

// The test is written as a negated "good", so a NaN makes the span bad. Fewer than two nodes have
// no span and pass.
bool AreMonotone(const std::vector<Node>& iNodes, double iSign) {
  const auto isBadSpan = [iSign](const Node& iA, const Node& iB) {
    return !(iB.from > iA.from && iSign * Secant(iA, iB) > 0 && std::isfinite(Secant(iA, iB)));
  };
  return std::ranges::adjacent_find(iNodes, isBadSpan) == iNodes.end();
}

/// The span from iEnd to iNext is monotone without touching the slope at iEnd.
bool CanFollow(const Node& iEnd, const Node& iNext) { return Secant(iEnd, iNext) / iEnd.slope > 1 / kSteepestSlope; }

}  // namespace

// Taking 1 to 10 and 3 to 14 gives scale 2 and offset 8. Equal iFromA and iFromB give a scale that
// is not finite, and equal targets give 0; IsMonotone reports both.
ZIMParamMap::ZIMParamMap(double iFromA, double iFromB, double iToA, double iToB)
    : _Scale((iToB - iToA) / (iFromB - iFromA)), _Offset(iToA - _Scale * iFromA) {}

// _Scale is declared before _Nodes, so it reads iNodes before they are moved away. Swapping the
// members would break this.
ZIMParamMap::ZIMParamMap(std::vector<Node> iNodes)
    : _Scale(iNodes.back().to > iNodes.front().to ? 1 : -1), _Nodes(std::move(iNodes)) {
  for (std::size_t i = 0; i < _Nodes.size(); ++i) {
    double secant = std::numeric_limits<double>::infinity();
    if (i > 0) secant = std::abs(Secant(_Nodes[i - 1], _Nodes[i]));
    if (i + 1 < _Nodes.size()) secant = std::min(secant, std::abs(Secant(_Nodes[i], _Nodes[i + 1])));
    // Positive when the slope runs the same way as the map. It is then capped at 2.9 times the
    // flatter neighbouring secant: with secants 2 and 0.5, a slope of 4 becomes 1.45. A zero,
    // opposed or NaN slope is replaced by that flatter secant, here 0.5.
    const double steepness = _Scale * _Nodes[i].slope;
    _Nodes[i].slope = _Scale * (steepness > 0 ? std::min(steepness, kSteepestSlope * secant) : secant);
  }
}

bool ZIMParamMap::IsMonotone() const {
  return _Scale != 0 && std::isfinite(_Scale) && std::isfinite(_Offset) && AreMonotone(_Nodes, _Scale);
}

double ZIMParamMap::ApplySpline(double iValue) const {
  // Finds the first node beyond iValue, so a value exactly on the last node takes the straight
  // branch and gives that node's own `to`.
  const auto end = std::ranges::upper_bound(_Nodes, iValue, {}, &Node::from);
  if (end == _Nodes.begin() || end == _Nodes.end()) {
    const Node& last = end == _Nodes.begin() ? _Nodes.front() : _Nodes.back();
    return last.to + last.slope * (iValue - last.from);
  }
  return Span(end[-1], *end).Value(iValue - end[-1].from);
}

double ZIMParamMap::InvertSpline(double iValue) const {
  // Multiplying by the sign makes the `to` values ascend for a falling map as well, as the binary
  // search needs.
  const auto end =
      std::ranges::upper_bound(_Nodes, _Scale * iValue, {}, [&](auto& iNode) { return _Scale * iNode.to; });
  if (end == _Nodes.begin() || end == _Nodes.end()) {
    const Node& last = end == _Nodes.begin() ? _Nodes.front() : _Nodes.back();
    return last.from + (iValue - last.to) / last.slope;
  }

  // Newton, kept inside a shrinking bracket, down to the rounding of the span's own values.
  const Node& start = end[-1];
  const Span span(start, *end);
  const double noise = 2 * std::numeric_limits<double>::epsilon() * (std::abs(start.to) + std::abs(end->to));
  double low = 0;
  double high = end->from - start.from;
  // The secant guess lies within the span, and x is measured from its first node, as Span expects.
  double x = (iValue - start.to) / Secant(start, *end);
  for (int step = 0; step < kMaxInversionSteps; ++step) {
    const double excess = span.Value(x) - iValue;
    if (std::abs(excess) <= noise) break;
    (_Scale * excess > 0 ? high : low) = x;
    // The bracket was narrowed at the old x just before. A Newton step that lands outside it, or
    // is NaN, gives way to the midpoint.
    x -= excess / span.Slope(x);
    if (!(x > low && x < high)) x = (low + high) / 2;
  }
  return start.from + x;
}

ZIMParamMap ZIMParamMap::ContinuedBy(double iLow, double iHigh, const std::vector<Node>& iMore) const {
  std::vector<Node> nodes = _Nodes;
  // The end slopes are taken before nodes are added, so an affine map becomes a spline whose two
  // end nodes carry its scale as their slope.
  const double lowSlope = IsAffine() ? _Scale : _Nodes.front().slope;
  const double highSlope = IsAffine() ? _Scale : _Nodes.back().slope;
  if (nodes.empty() || iLow < nodes.front().from) nodes.insert(nodes.begin(), {iLow, Apply(iLow), lowSlope});
  if (iHigh > nodes.back().from) nodes.push_back({iHigh, Apply(iHigh), highSlope});
  // An affine map asked for an empty range, with iHigh not above iLow, has one node here and comes
  // back unchanged.
  if (nodes.size() < 2) return *this;

  // A node too flat for the end slope is passed over; otherwise the constructor would lower that
  // slope and bend the map inside [iLow, iHigh]. With an end slope of 1, the secant must exceed 1
  // / 2.9, about 0.345.
  for (const Node& node : iMore) {
    if (node.from > nodes.back().from && CanFollow(nodes.back(), node)) nodes.push_back(node);
    if (node.from < nodes.front().from && CanFollow(nodes.front(), node)) nodes.insert(nodes.begin(), node);
  }
  return AreMonotone(nodes, _Scale) ? ZIMParamMap(std::move(nodes)) : *this;
}

void ZIMParamMap::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutDouble(_Scale);
  ioStream.PutDouble(_Offset);
  ioStream.PutInt(static_cast<int>(_Nodes.size()));
  for (const Node& node : _Nodes) {
    for (const double value : {node.from, node.to, node.slope}) ioStream.PutDouble(value);
  }
}

void ZIMParamMap::Read(ZIMQRXStream& ioStream) {
  _Scale = ioStream.TakeDouble();
  _Offset = ioStream.TakeDouble();
  _Nodes.resize(ioStream.TakeCount());
  // Braces evaluate from left to right, so the values are taken in the order in which Write puts
  // them.
  for (Node& node : _Nodes) node = {ioStream.TakeDouble(), ioStream.TakeDouble(), ioStream.TakeDouble()};
  // A single node has no span and is neither an affine map nor a spline. The stored sign must also
  // agree with the nodes.
  ioStream.Require(_Nodes.size() != 1 && IsMonotone());
  if (!IsAffine()) *this = ZIMParamMap(_Nodes);
}
