/*
 * Samples each of two p-curves along an edge, finds the nearest point on the other, and splits the
 * vector between them into a part across the edge and a part along the surface normal. `Run` does
 * this once from each side and stores the extremes, which the gap queries then only read; before
 * it they answer zero. `GetSnapping` stands apart: it evaluates the ends of the sides directly and
 * needs no run.
 */
#include "geoops/analysis/ZIMConnectChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory_resource>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/curve_sampling.h"

namespace {

using Side = ZIMConnectChecker::Side;

/// The way from a point of one side to the other side, across the edge and out of the face, and along the normal.
ZIMMathVector2D MeasureAt(const Side& iSide, const Side& iOther, double iValue) {
  const ZIMCrvEvalLocal local = iSide.curve->EvalAt(iValue, 1);
  const double range = iSide.end - iSide.start;
  // The search starts at the same fraction of the other side: from 2 to 6, the value 3 gives 0.25.
  // A side that runs down from 6 to 2 works too, since 5 gives -1 / -4 = 0.25. An edge of no
  // length would divide by zero, hence the 0.
  const ZIMCrvParam abreast(range == 0 ? 0 : (iValue - iSide.start.GetValue()) / range, iOther.start, iOther.end);
  const ZIMCrvParam foot = iOther.curve->FindNearestParam(local.point, {iOther.start, iOther.end}, abreast);
  const ZIMMathVector gap = iOther.curve->EvalPoint(foot) - local.point;

  const std::optional<ZIMMathDirection> normal =
      iSide.curve->GetSurface()->EvalNormal(iSide.curve->EvalSurParam(iValue));
  // Without a normal there is no frame to split the gap in, so its whole length counts as normal
  // gap and none as tangent gap.
  if (!normal) return {0, gap.Norm()};
  // Normal cross tangent points to the left of the p-curve. Times faceSide it points into the
  // face, and the minus turns it outwards, so a foot beyond the face's border gives a positive
  // value.
  return {-iSide.faceSide * Dot(gap, Cross(*normal, local.first).Normalized()), Dot(gap, *normal)};
}

// Projects the way to the other point on the tangent, so that a gap across the edge or along the
// normal does not count: (3, 4, 0) against a tangent along x gives 3.
double GetOffsetAlong(const ZIMPCurve* iCurve, const ZIMCrvParam& iParam, const ZIMMathPoint& iOther) {
  const ZIMCrvEvalLocal local = iCurve->EvalAt(iParam.GetValue(), 1);
  return std::abs(Dot(iOther - local.point, local.first.Normalized()));
}

}  // namespace

void ZIMConnectChecker::Run() { _Gaps = {Measure(_Sides[0], _Sides[1]), Measure(_Sides[1], _Sides[0])}; }

ZIMConnectChecker::Gaps ZIMConnectChecker::Measure(const Side& iSide, const Side& iOther) const {
  // On the stack as a rule: this runs for every edge of a body, and the heap of a large one is slow to serve.
  constexpr std::size_t kScratchBytes = 8192;
  std::array<std::byte, kScratchBytes> scratch;
  std::pmr::monotonic_buffer_resource memory(scratch.data(), scratch.size());
  std::pmr::map<double, ZIMMathVector2D> known(&memory);
  const auto gapAt = [&](double iValue) {
    const auto [entry, isNew] = known.try_emplace(iValue);
    // The three searches below ask for the same samples, and each measurement includes a nearest
    // point search, so a value is measured once and then read from the map.
    return isNew ? entry->second = MeasureAt(iSide, iOther, iValue) : entry->second;
  };
  const std::vector<double> samples = GetDenseSamples(iSide.curve, {iSide.start, iSide.end});
  // The minimum is the negated maximum of the negated values: for -0.2 and 0.1 the largest of 0.2
  // and -0.1 is 0.2, which gives -0.2.
  return {FindLargest([&](double iValue) { return gapAt(iValue)[0]; }, samples, _Refine),
          -FindLargest([&](double iValue) { return -gapAt(iValue)[0]; }, samples, _Refine),
          FindLargest([&](double iValue) { return std::abs(gapAt(iValue)[1]); }, samples, _Refine)};
}

ZIMConnectChecker::Gaps ZIMConnectChecker::GetGaps(const ZIMPCurve* iCurve) const {
  // Sides are matched by pointer. Null, or a curve that is neither side, falls through to the
  // worse of both.
  for (std::size_t index : {0, 1}) {
    if (iCurve == _Sides[index].curve) return _Gaps[index];
  }
  return {std::max(_Gaps[0].maxTangent, _Gaps[1].maxTangent), std::min(_Gaps[0].minTangent, _Gaps[1].minTangent),
          std::max(_Gaps[0].maxNormal, _Gaps[1].maxNormal)};
}

double ZIMConnectChecker::GetMaxTgtGap(const ZIMPCurve* iCurve) const { return GetGaps(iCurve).maxTangent; }
double ZIMConnectChecker::GetMinTgtGap(const ZIMPCurve* iCurve) const { return GetGaps(iCurve).minTangent; }
double ZIMConnectChecker::GetMaxNoGap(const ZIMPCurve* iCurve) const { return GetGaps(iCurve).maxNormal; }

// The start is compared with the start and the end with the end, so both sides must be given in
// the same sense. Only the first side's tangents are used.
void ZIMConnectChecker::GetSnapping(double& oStart, double& oEnd) const {
  const auto& [first, second] = _Sides;
  oStart = GetOffsetAlong(first.curve, first.start, second.curve->EvalPoint(second.start));
  oEnd = GetOffsetAlong(first.curve, first.end, second.curve->EvalPoint(second.end));
}

std::unique_ptr<ZIMConnectChecker> ZIMCreateConnectChecker(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                           const ZIMEdgeCurve* iEdgeCurve, const ZIMSurface*,
                                                           const ZIMSurface*, const ZIMSurLimits&, const ZIMSurLimits&,
                                                           const ZIMPointOnEdgeCurve* iStart,
                                                           const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iCurve1,
                                                           const ZIMPCurve* iCurve2, short iFaceSide1, short iFaceSide2,
                                                           bool /*iSmooth*/) {
  // The surfaces, their limits and the smooth flag play no part; the edge curve is only tested for
  // null.
  if (!iEdgeCurve || !iStart || !iEnd || !iCurve1 || !iCurve2) return nullptr;
  return std::make_unique<ZIMConnectChecker>(
      Side{iCurve1, iStart->GetParam(iCurve1), iEnd->GetParam(iCurve1), iFaceSide1},
      Side{iCurve2, iStart->GetParam(iCurve2), iEnd->GetParam(iCurve2), iFaceSide2});
}
