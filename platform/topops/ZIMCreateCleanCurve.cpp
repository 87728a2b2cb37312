/*
 * Turns a chain of edges and the radii placed on it into one radius law over [0, 1], plus a
 * mapping per edge from its curve parameter into that range. ComputeCleanCurve first reads the
 * chain into spans with running lengths, which the later steps share. It then places the radii as
 * sorted knots, joins them by polynomials and cuts these to [0, 1]. CreateWire walks the same
 * spans to build new edges, so it answers only after a law was computed.
 */
#include "topops/ZIMCreateCleanCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLaw.h"
#include "math/ZIMMathPolynomialX.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"
#include "topology/edge_chains.h"
#include "topops/ZIMFilletRadius.h"

namespace {

constexpr int kOutOfRange = 23;

/// The length along a chain, divided by the chain's length, at a parameter of the curve of one of its edges: the edge
/// starts at iFrom, at the length iStart, and runs towards iTowards.
class ChainLengthFunction final : public ZIMMathFunctionX {
 public:
  // Equal bounds count as running forwards, so the direction is never zero.
  ChainLengthFunction(const ZIMCurve* iCurve, double iFrom, double iTowards, double iStart, double iLength)
      : _Curve(iCurve), _From(iFrom), _Direction(iTowards >= iFrom ? 1 : -1), _Start(iStart), _Length(iLength) {}

  // The length is taken as positive in either parameter order, so its sign comes from the side of
  // _From on which iT lies. For an edge run from 5 to 2 at unit speed, with start 10 and chain
  // length 40, iT = 3 gives run 2, then (10 + -1 * -2) / 40 = 0.3.
  double Eval(double iT) const override {
    const double run = _Curve->GetLength(_Curve->CreateParam(_From), _Curve->CreateParam(iT));
    return (_Start + _Direction * (iT >= _From ? run : -run)) / _Length;
  }
  double EvalFirstDeriv(double iT) const override { return _Direction * _Curve->EvalAt(iT, 1).first.Norm() / _Length; }
  // The derivative of the speed |C'| is C'.C'' / |C'|. Where the speed vanishes the quotient has
  // no value, and 0 is returned instead of dividing by zero.
  double EvalSecondDeriv(double iT) const override {
    const ZIMCrvEvalLocal local = _Curve->EvalAt(iT, 2);
    const double speed = local.first.Norm();
    return speed > 0 ? _Direction * Dot(local.first, local.second) / (speed * _Length) : 0;
  }
  const char* IsA() const override { return "ChainLengthFunction"; }
  std::unique_ptr<ZIMMathFunctionX> Duplicate() const override { return std::make_unique<ChainLengthFunction>(*this); }

 private:
  // Borrowed without a reference, and shared by duplicates: the curve must outlive them all.
  const ZIMCurve* _Curve;
  double _From;
  int _Direction;
  double _Start;
  double _Length;
};

/// The piece of a polynomial over a span, for a composite law.
ZIMLaw* CreatePiece(ZIMGeoFactory* iFactory, double iLow, double iHigh, const ZIMMathPolynomialX& iPolynomial) {
  // A null piece stops the construction here, before it can enter the list given to the composite
  // law.
  ZIMLaw* piece = iFactory->CreateLaw(iLow, iHigh, iPolynomial);
  if (!piece) throw ZIMTopOpIntError(kOutOfRange, "TopOpIntRibbonInternalError");
  return piece;
}

}  // namespace

// ---- The law -------------------------------------------------------------------------------------------------------

ZIMVariableFilletLaw::ZIMVariableFilletLaw(ZIMLaw* iLaw, std::vector<Piece> iPieces)
    : _Law(iLaw), _Pieces(std::move(iPieces)) {
  // One reference is taken per piece, even when two pieces share a curve. The destructor releases
  // in the same pattern, so the counts balance only while _Law and _Pieces stay unchanged in
  // between.
  _Law->AddRef();
  for (const Piece& piece : _Pieces) {
    piece.curve->AddRef();
    piece.mapping->AddRef();
  }
}

ZIMVariableFilletLaw::~ZIMVariableFilletLaw() {
  _Law->Release();
  for (const Piece& piece : _Pieces) {
    piece.curve->Release();
    piece.mapping->Release();
  }
}

const ZIMVariableFilletLaw::Piece& ZIMVariableFilletLaw::GetPiece(int iPiece) const {
  if (iPiece < 1 || iPiece > GetNbPieces()) throw ZIMTopOpIntError(kOutOfRange, "TopOpIntRibbonInternalError");
  return _Pieces[iPiece - 1];
}

int ZIMVariableFilletLaw::GetPieceOfEdge(int iEdge) const {
  // Edges count from 0 and pieces from 1, so edge 0 lies on piece 1 and the last valid edge is
  // GetNbPieces() - 1.
  if (iEdge < 0 || iEdge >= GetNbPieces()) throw ZIMTopOpIntError(kOutOfRange, "TopOpIntRibbonInternalError");
  return iEdge + 1;
}

ZIMCurve* ZIMVariableFilletLaw::GetCurve(int iPiece) const { return GetPiece(iPiece).curve; }

ZIMLaw* ZIMVariableFilletLaw::GetMapping(int iPiece) const { return GetPiece(iPiece).mapping; }

// ---- The builder ---------------------------------------------------------------------------------------------------

ZIMCreateCleanCurve::ZIMCreateCleanCurve(ZIMSoftwareConfiguration*, ZIMBody*, const ZIMListPtrZIMEdge& iEdges,
                                         ZIMGeoFactory* iFactory)
    : _Edges(iEdges), _Factory(iFactory) {}

ZIMCreateCleanCurve::ZIMCreateCleanCurve(ZIMSoftwareConfiguration*, ZIMBody*, ZIMWire* iWire, ZIMGeoFactory* iFactory)
    : _Factory(iFactory) {
  if (iWire) _Edges = iWire->GetEdges();
}

ZIMCreateCleanCurve::~ZIMCreateCleanCurve() = default;

void ZIMCreateCleanCurve::AddListOfFilletRadius(const ZIMListPtrZIMFilletRadius& iRadii) {
  // Null entries are dropped here because PlaceRadii dereferences each radius. Repeated calls add
  // to the list, and its order decides which of two radii at exactly the same place is kept.
  for (ZIMFilletRadius* radius : iRadii)
    if (radius) _Radii.Append(radius);
}

void ZIMCreateCleanCurve::AddLaw(ZIMLaw* iLaw) { _GivenLaw = iLaw; }

std::unique_ptr<ZIMVariableFilletLaw> ZIMCreateCleanCurve::ComputeCleanCurve() {
  if (!_Factory || !ReadChain()) return nullptr;
  ZIMLaw* law = nullptr;
  // A given law counts only when no radius was added. Radii that all lie off the chain do not fall
  // back to it: the knots are then empty and the answer is null.
  if (_GivenLaw && _Radii.IsEmpty()) {
    law = _Factory->CreateCompositeLaw({0, 1}, {_GivenLaw});
  } else {
    const std::vector<Knot> knots = PlaceRadii();
    if (knots.empty()) return nullptr;
    law = CreateRadiusLaw(knots);
  }
  if (!law) return nullptr;

  std::vector<ZIMVariableFilletLaw::Piece> pieces;
  // The mappings divide by _Length, so they can be made only after ReadChain has summed the whole
  // chain.
  for (const Span& span : _Spans) pieces.push_back({span.curve, CreateMapping(span)});
  _IsComputed = true;
  return std::unique_ptr<ZIMVariableFilletLaw>(new ZIMVariableFilletLaw(law, std::move(pieces)));
}

bool ZIMCreateCleanCurve::ReadChain() {
  // Spans and length start afresh, so that a second computation does not add to the first.
  _Spans.clear();
  _Length = 0;
  const std::vector<ZIMEdgeChain> chains = GetEdgeChains(_Edges);
  if (chains.size() != 1) return false;
  const ZIMEdgeChain& chain = chains.front();
  // The edge list counts from 1 and the orientations from 0, hence the index - 1 below.
  for (int index = 1; index <= chain.edges.Size(); ++index) {
    Span span;
    span.edge = chain.edges[index];
    span.curve = span.edge ? span.edge->GetCurve() : nullptr;
    ZIMCrvParam start, end;
    if (!span.curve || !span.edge->GetParams(start, end)) return false;
    span.orientation = chain.orientations[index - 1];
    const bool isForward = span.orientation > 0;
    // For an edge met backwards the parameters are swapped, so from can be greater than to. Code
    // that needs an ordered interval must sort them, as CreateMapping does.
    span.from = (isForward ? start : end).GetValue();
    span.to = (isForward ? end : start).GetValue();
    span.start = _Length;
    _Length += span.curve->GetLength(span.curve->CreateParam(span.from), span.curve->CreateParam(span.to));
    span.end = _Length;
    _Spans.push_back(span);
  }
  // Every place on the chain is a length divided by _Length, so a chain of no real length is
  // refused. The negated comparison also refuses a NaN.
  if (!(_Length > ZIMGetTolerance(_Factory).GetResolution())) return false;

  // Picks the vertex as the chain meets it: at the chain's start of a reversed edge both sides of
  // the comparison are false, which gives the edge's own end.
  const auto vertexAt = [&](int iIndex, bool iAtEnd) {
    const short orientation = chain.orientations[iIndex - 1];
    return chain.edges[iIndex]->GetVertex(iAtEnd == (orientation > 0) ? kSideEnd : kSideStart);
  };
  ZIMVertex* first = vertexAt(1, false);
  // Closure is judged by the identity of the vertex, not by position: two distinct vertices at the
  // same point leave the chain open.
  _IsClosed = first && first == vertexAt(chain.edges.Size(), true);
  return true;
}

std::optional<double> ZIMCreateCleanCurve::Locate(const ZIMFilletRadius& iRadius) const {
  ZIMCell* cell = iRadius.GetLocation();
  if (!cell) return std::nullopt;
  for (std::size_t index = 0; index < _Spans.size(); ++index) {
    const Span& span = _Spans[index];
    const bool isForward = span.orientation > 0;
    if (cell == span.edge) {
      // The ratio runs from the edge's own start, which the chain may meet last.
      const double ratio = std::clamp(iRadius.GetRatio(), 0.0, 1.0);
      // On a reversed edge covering lengths 10 to 30 of a chain of 40, ratio 0.25 becomes 0.75,
      // which gives (10 + 0.75 * 20) / 40 = 0.625.
      return (span.start + (isForward ? ratio : 1 - ratio) * (span.end - span.start)) / _Length;
    }
    // Testing the start of each span is enough for inner vertices, since the end of one span is
    // the start of the next. Only the last span has its end tested too.
    if (cell == span.edge->GetVertex(isForward ? kSideStart : kSideEnd)) return span.start / _Length;
    if (index + 1 == _Spans.size() && cell == span.edge->GetVertex(isForward ? kSideEnd : kSideStart))
      return _IsClosed ? 0.0 : 1.0;
  }
  return std::nullopt;
}

std::vector<ZIMCreateCleanCurve::Knot> ZIMCreateCleanCurve::PlaceRadii() const {
  std::vector<Knot> knots;
  for (const ZIMFilletRadius* radius : _Radii) {
    const std::optional<double> place = Locate(*radius);
    if (!place) continue;
    Knot knot{*place, radius->GetRadius(), std::nullopt};
    // A slope is given per unit length; the law runs over the chain's length divided by itself.
    if (radius->HasSlope()) knot.slope = radius->GetSlope() * _Length;
    knots.push_back(knot);
  }
  // Stability matters: radii at the same place stay in the order they were added, so that
  // KeepLastAtEachPlace keeps the one added last.
  std::ranges::stable_sort(knots, {}, &Knot::place);
  // The resolution is a length, so it is scaled to the law's range before places are compared.
  const double apart = ZIMGetTolerance(_Factory).GetResolution() / _Length;
  std::vector<Knot> distinct = KeepLastAtEachPlace(knots, apart);
  if (_IsClosed) MoveEndToStart(distinct, apart);
  return distinct;
}

std::vector<ZIMCreateCleanCurve::Knot> ZIMCreateCleanCurve::KeepLastAtEachPlace(const std::vector<Knot>& iKnots,
                                                                                double iApart) {
  std::vector<Knot> distinct;
  for (const Knot& knot : iKnots) {
    // The comparison is with the knot kept last, which moves on with each replacement. With iApart
    // 0.01, places 0.100, 0.108 and 0.116 collapse into one knot at 0.116.
    if (!distinct.empty() && knot.place - distinct.back().place <= iApart) {
      distinct.back() = knot;
    } else {
      distinct.push_back(knot);
    }
  }
  return distinct;
}

void ZIMCreateCleanCurve::MoveEndToStart(std::vector<Knot>& ioKnots, double iApart) {
  // Needs sorted knots, since it looks only at the front and the back. Radii 2, 3, 4 at places 0,
  // 0.5, 1 become 4 at 0 and 3 at 0.5. A lone knot can stay at the end, because it gives a
  // constant law anyway.
  const bool isAtEnd = ioKnots.size() > 1 && ioKnots.back().place >= 1 - iApart;
  if (!isAtEnd) return;
  Knot atStart = ioKnots.back();
  atStart.place = 0;
  ioKnots.pop_back();
  if (ioKnots.front().place <= iApart) {
    ioKnots.front() = atStart;
  } else {
    ioKnots.insert(ioKnots.begin(), atStart);
  }
}

ZIMLaw* ZIMCreateCleanCurve::CreateRadiusLaw(const std::vector<Knot>& iKnots) const {
  // A single radius holds over the whole chain, and a slope given with it is not used.
  if (iKnots.size() == 1) return _Factory->CreateConstantLaw(0, 1, iKnots.front().value);
  const bool isSmooth = _RadiusLawMode == kSmoothRadiusLaw || _ContinuityMode == kSmoothContinuity;
  return CreateLawOnChain(SpansThrough(KnotsAroundTurn(iKnots), isSmooth));
}

std::vector<ZIMCreateCleanCurve::Knot> ZIMCreateCleanCurve::KnotsAroundTurn(const std::vector<Knot>& iKnots) const {
  // On a closed chain the last knot comes again one turn before the first, and the first one turn after the last, so
  // that the last span closes the loop.
  std::vector<Knot> knots = iKnots;
  // Knots at 0.2 and 0.7 become -0.3, 0.2, 0.7 and 1.2, which covers [0, 1] on both sides. After
  // the first push, the original last knot is the second from the end.
  if (_IsClosed) {
    Knot turn = knots.front();
    turn.place += 1;
    knots.push_back(turn);
    Knot before = knots[knots.size() - 2];
    before.place -= 1;
    knots.insert(knots.begin(), before);
  }
  return knots;
}

double ZIMCreateCleanCurve::SlopeAt(const std::vector<Knot>& iKnots, std::size_t iKnot) const {
  // The knots added one turn away on a closed chain have the slopes of the knots they repeat.
  if (_IsClosed && iKnot == 0) iKnot = iKnots.size() - 2;
  if (_IsClosed && iKnot + 1 == iKnots.size()) iKnot = 1;
  if (iKnots[iKnot].slope) return *iKnots[iKnot].slope;
  // The ends of an open chain are flat, so that the law joins the constant values beyond them smoothly.
  if (iKnot == 0 || iKnot + 1 == iKnots.size()) return 0.0;
  const Knot &previous = iKnots[iKnot - 1], &next = iKnots[iKnot + 1];
  // Neighbours with radius 2 at 0.2 and radius 5 at 0.8 give 3 / 0.6 = 5. The divisor is not zero
  // because PlaceRadii merged knots that were too close.
  return (next.value - previous.value) / (next.place - previous.place);
}

std::vector<ZIMCreateCleanCurve::LawSpan> ZIMCreateCleanCurve::SpansThrough(const std::vector<Knot>& iKnots,
                                                                            bool iIsSmooth) const {
  std::vector<LawSpan> spans;
  // Given slopes matter only in the smooth case; the linear one uses just places and values.
  for (std::size_t k = 0; k + 1 < iKnots.size(); ++k) {
    const Knot &low = iKnots[k], &high = iKnots[k + 1];
    spans.emplace_back(low.place, iIsSmooth
                                      ? ZIMMathPolynomialX::Hermite(low.place, low.value, SlopeAt(iKnots, k),
                                                                    high.place, high.value, SlopeAt(iKnots, k + 1))
                                      : ZIMMathPolynomialX::Through(low.place, low.value, high.place, high.value));
  }
  // An open chain keeps the values of its first and last knots beyond them.
  if (!_IsClosed) {
    // Knots at 0.3 and 0.6 thus give spans starting at 0, 0.3 and 0.6, with the outer two
    // constant.
    if (iKnots.front().place > 0) spans.insert(spans.begin(), {0.0, ZIMMathPolynomialX(iKnots.front().value)});
    if (iKnots.back().place < 1) spans.emplace_back(iKnots.back().place, ZIMMathPolynomialX(iKnots.back().value));
  }
  return spans;
}

ZIMLaw* ZIMCreateCleanCurve::CreateLawOnChain(const std::vector<LawSpan>& iSpans) const {
  // The spans cut to [0, 1], each a piece of the composite.
  std::vector<double> bounds;
  std::vector<ZIMLaw*> pieces;
  for (std::size_t k = 0; k < iSpans.size(); ++k) {
    const double low = std::max(iSpans[k].first, 0.0);
    const double high = std::min(k + 1 < iSpans.size() ? iSpans[k + 1].first : 1.0, 1.0);
    // Skips spans left empty by the cut. Closed knots -0.5, 0, 0.5, 1 lose their first span, which
    // ends at 0, whereas -0.3, 0.2, 0.7, 1.2 give [0, 0.2], [0.2, 0.7] and [0.7, 1].
    if (!(high > low)) continue;
    // The first low bound is added once, so there is always one more bound than there are pieces.
    if (bounds.empty()) bounds.push_back(low);
    bounds.push_back(high);
    pieces.push_back(CreatePiece(_Factory, low, high, iSpans[k].second));
  }
  if (pieces.size() == 1) return pieces.front();
  return _Factory->CreateCompositeLaw(std::move(bounds), std::move(pieces));
}

ZIMLaw* ZIMCreateCleanCurve::CreateMapping(const Span& iSpan) const {
  // Lines and circles run at a constant speed, and the length along them is linear in their parameter.
  if (iSpan.curve->GetMathLine() || iSpan.curve->GetMathCircle())
    return _Factory->CreateLinearLaw(iSpan.from, iSpan.start / _Length, iSpan.to, iSpan.end / _Length);
  const ChainLengthFunction length(iSpan.curve, iSpan.from, iSpan.to, iSpan.start, _Length);
  // The interval is sorted because from exceeds to on a reversed edge; the length function itself
  // carries the direction, so the mapping then decreases with the parameter.
  ZIMLaw* mapping = _Factory->CreateLaw(std::min(iSpan.from, iSpan.to), std::max(iSpan.from, iSpan.to), length);
  if (!mapping) throw ZIMTopOpIntError(kOutOfRange, "TopOpIntRibbonInternalError");
  return mapping;
}

ZIMWire* ZIMCreateCleanCurve::CreateWire(ZIMBody* ioBody) {
  if (!_IsComputed || !ioBody || _Spans.empty()) return nullptr;
  ZIMWire* wire = ioBody->CreateWire();
  ZIMVertex* first = ioBody->CreateVertex();
  ZIMVertex* start = first;
  for (std::size_t index = 0; index < _Spans.size(); ++index) {
    const Span& span = _Spans[index];
    // The last edge of a closed chain ends on the very first vertex, which is what closes the
    // wire. A closed chain of one edge has the same vertex at both ends.
    ZIMVertex* end = _IsClosed && index + 1 == _Spans.size() ? first : ioBody->CreateVertex();
    // An inner vertex gets a point on both curves that meet there: first as the end of one edge,
    // then as the start of the next.
    ZIMPointOnEdgeCurve* startPoint = EnsurePointOnCurve(start, span.curve, span.curve->CreateParam(span.from));
    ZIMPointOnEdgeCurve* endPoint = EnsurePointOnCurve(end, span.curve, span.curve->CreateParam(span.to));
    wire->AddCell(ioBody->CreateEdge(span.curve, start, startPoint, end, endPoint));
    start = end;
  }
  ioBody->AddDomain(wire);
  return wire;
}
