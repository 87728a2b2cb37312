#include "geoops/connect/ZIMConnectPath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ZIMPooledAllocator.h"
#include "geoops/connect/ZIMBlendCarrier.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "geoops/connect/march_vectors.h"
#include "math/constants.h"

namespace {

constexpr int kNearestSpans = 6;
constexpr int kNearestSteps = 4;

/// A new carrier of the stretch, whose count of owners lies on the thread's shelves, as the carrier does.
std::shared_ptr<const ZIMBlendCarrier> CreateSharedCarrier(const ZIMConnectStretch& iStretch) {
  return {ZIMBlendCarrier::Create(iStretch).release(), std::default_delete<ZIMBlendCarrier>(),
          ZIMPooledAllocator<ZIMBlendCarrier>()};
}

}  // namespace

ZIMCrossSection ZIMConnectPath::GetSection(double iParam) const {
  if (_Memo.memo) {
    SectionMemo& memo = *_Memo.memo;
    for (std::size_t k = 0; k < SectionMemo::kSize; ++k) {
      if (memo._Params[k] != iParam) continue;
      if (!memo._IsKnown[k]) {
        memo._Sections[k] = IsLast(iParam) ? _Last.section : WorkOutSection(iParam);
        memo._IsKnown[k] = true;
      }
      return memo._Sections[k];
    }
  }
  if (IsLast(iParam)) return _Last.section;
  // A memo keeps what it works out itself.
  _Last.moment = InputsNow();
  _Last.section = WorkOutSection(iParam);
  _Last.param = iParam;
  _Last.isKnown = true;
  return _Last.section;
}

bool ZIMConnectPath::AreInputsSurfaces() const {
  const std::vector<ZIMConnectInput>& inputs = _System->GetInputs();
  return !inputs.empty() &&
         std::ranges::all_of(inputs, [](const ZIMConnectInput& iInput) { return iInput.GetSurface(); });
}

ZIMShapeMoment ZIMConnectPath::InputsNow() const {
  return _System->GetNbInputs() > 0 ? ZIMShapeEdits::Now(_System->GetInput(0).GetGeometry()) : ZIMShapeMoment{};
}

bool ZIMConnectPath::AreInputsUnchangedSince(const ZIMShapeMoment& iMoment) const {
  const std::vector<ZIMConnectInput>& inputs = _System->GetInputs();
  if (inputs.empty() || ZIMShapeEdits::IsReshapedSince(inputs.front().GetGeometry(), iMoment)) return false;
  return std::ranges::none_of(inputs, [&](const ZIMConnectInput& iInput) {
    return ZIMShapeEdits::IsRelinkedSince(iInput.GetGeometry(), iMoment);
  });
}

std::shared_ptr<const ZIMBlendCarrier> ZIMConnectPath::GetCarrier(const ZIMConnectStretch& iStretch) const {
  if (iStretch.path.get() != this || !AreInputsSurfaces()) return CreateSharedCarrier(iStretch);
  // The same bits, as for the last section: the two zeros may give two carriers.
  const std::array<std::uint64_t, 2> range{std::bit_cast<std::uint64_t>(iStretch.range.low),
                                           std::bit_cast<std::uint64_t>(iStretch.range.high)};
  for (KeptCarrier& kept : _Carriers.entries) {
    if (!kept.carrier || kept.range != range || kept.trackMoves != iStretch.trackMoves ||
        kept.centerMoves != iStretch.centerMoves)
      continue;
    if (AreInputsUnchangedSince(kept.moment)) return kept.carrier;
    kept = {};
  }
  const ZIMShapeMoment moment = InputsNow();
  std::shared_ptr<const ZIMBlendCarrier> carrier = CreateSharedCarrier(iStretch);
  _Carriers.entries[_Carriers.next] = {range, iStretch.trackMoves, iStretch.centerMoves, moment, carrier};
  _Carriers.next = (_Carriers.next + 1) % KeptCarriers::kMost;
  return carrier;
}

ZIMCrossSection ZIMConnectPath::WorkOutSection(double iParam) const {
  const ZIMConnectNode node = Eval(iParam);
  return _System->GetSection(node.point, node.rate);
}

bool ZIMConnectPath::IsLast(double iParam) const {
  // The same bits, since the two zeros may give two sections.
  return _Last.isKnown && ZIMIsSameBits(_Last.param, iParam) && AreInputsUnchangedSince(_Last.moment);
}

ZIMSectionPlaces ZIMConnectPath::GetPlaces(double iParam) const {
  // A parameter that the memo holds gets its whole section, which the memo keeps for the later questions.
  if (_Memo.memo && std::ranges::find(_Memo.memo->_Params, iParam) != _Memo.memo->_Params.end()) {
    const ZIMCrossSection section = GetSection(iParam);
    return {{section.contacts[0].point, section.contacts[1].point}, section.center.point};
  }
  const ZIMConnectNode node = Eval(iParam);
  return _System->GetPlaces(node.point, node.rate);
}

ZIMConnectPath::SectionMemo::SectionMemo(const ZIMConnectPath& iPath, const std::array<double, kSize>& iParams)
    : _Path(iPath), _IsOpen(!iPath._Memo.memo), _Params(iParams) {
  if (_IsOpen) _Path._Memo.memo = this;
}

ZIMConnectPath::SectionMemo::~SectionMemo() {
  if (_IsOpen) _Path._Memo.memo = nullptr;
}

std::vector<double> ZIMConnectPath::GetSamples(const ZIMMathInterval& iRange, int iLeastSpans) const {
  const Knots knots = GetKnots(iRange);
  std::vector<double> samples;
  samples.reserve(knots.size() + 2 * static_cast<std::size_t>(iLeastSpans));
  VisitKnotSamples(knots, iLeastSpans, [&](double iSample) { samples.push_back(iSample); });
  return samples;
}

ZIMConnectPath::Foot ZIMConnectPath::FindNearest(const ZIMMarchVector& iPoint, const ZIMMathInterval& iRange) const {
  Foot best{iRange.low, ZIMdoubleMax};
  // Keeps the place if it is the best so far, and answers what it missed the point by.
  const auto measure = [&](double iParam, const ZIMMarchVector& iPlace) {
    ZIMMarchVector miss;
    for (int k = 0; k < kMaxMarchUnknowns; ++k) miss[k] = iPoint[k] - iPlace[k];
    const double distance = Length(miss);
    if (distance < best.distance) best = {iParam, distance};
    return miss;
  };
  // The same, answering the foot on the tangent there.
  const auto visit = [&](double iParam) {
    const ZIMConnectNode node = Eval(iParam);
    const ZIMMarchVector miss = measure(iParam, node.point);
    const double square = Product(node.rate, node.rate);
    return square > 0 ? std::clamp(iParam + Product(miss, node.rate) / square, iRange.low, iRange.high) : iParam;
  };
  // The samples only narrow the search, and need no tangent.
  VisitSamples(iRange, kNearestSpans, [&](double iSample) { measure(iSample, EvalPoint(iSample)); });

  // The two ends of a loop are one place, and the foot may be beside either.
  const bool atJoint = _IsLoop && (best.param == iRange.low || best.param == iRange.high);
  const std::array<double, 2> starts = atJoint ? std::array{iRange.low, iRange.high} : std::array{best.param, 0.0};
  for (int start = 0; start < (atJoint ? 2 : 1); ++start) {
    double param = starts[start];
    for (int step = 0; step <= kNearestSteps; ++step) {
      // A step that stays where it stood would only repeat itself.
      const double next = visit(param);
      if (next == param) break;
      param = next;
    }
  }
  return best;
}
