#pragma once

// What a stretch of a curve gives at every asking while the curve keeps its shape: its sample values, its box, or
// anything else worked out from the curve alone. It is kept in the curve's factory: for a frozen curve until collecting
// frees it, for a modifiable one until it is reshaped or relinked in place (`ZIMShapeEdits`). A p-curve's points, and
// those of an edge curve that a p-curve leads, are its surface's, which may gain spans in place where the p-curve runs
// past its end, frozen or not: what was kept also goes once that surface is relinked. The stretch is given by its own
// values, so that the current limits of the curve play no part. A factory serves one thread at a time, and so does
// what it keeps here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMRecordTable.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geometry/curve_feet.h"
#include "geometry/shape_edits.h"
#include "math/ZIMMathBox.h"
#include "math/constants.h"

/// ZIMCurveSamples::Of(iCurve, ZIMCrvLimits(iLow, iHigh)): the sample values and the points there.
std::shared_ptr<const ZIMCurveSamples> GetKeptSamples(const ZIMCurve& iCurve, double iLow, double iHigh);

/// iCurve.GetBox(ZIMCrvLimits(iLow, iHigh)).
ZIMMathBox GetKeptBox(const ZIMCurve& iCurve, double iLow, double iHigh);

/// When something was worked out from a stretch of a curve: for a modifiable curve, the moment that its own in-place
/// changes are asked about; for any curve, the time that the relinkings of the surface its points are read on are.
struct ZIMSpanMoment {
  std::optional<ZIMShapeMoment> own;
  std::uint64_t time = 0;

  static ZIMSpanMoment Now(const ZIMCurve& iCurve);
  /// Whether the curve, or the surface of the p-curve that leads it, has changed in place since.
  bool IsChanged(const ZIMCurve& iCurve) const;
};

/// Whether the surface, or its basic surface, has been relinked since that moment: it may have gained spans, which move
/// its points past its former end.
inline bool IsSurfaceRelinkedSince(const ZIMSurface& iSurface, const ZIMShapeMoment& iMoment) {
  return ZIMShapeEdits::IsRelinkedSince(&iSurface, iMoment) ||
         ZIMShapeEdits::IsRelinkedSince(iSurface.GetBasicSurface(), iMoment);
}
/// The same since that time.
inline bool IsSurfaceRelinkedSince(const ZIMSurface& iSurface, std::uint64_t iTime) {
  return IsSurfaceRelinkedSince(iSurface, ZIMShapeMoment{iTime, 0});
}
/// The same for the surface that the curve's points are read on, that of the p-curve that leads it; false for a curve
/// that no p-curve leads.
bool IsLeadingSurfaceRelinkedSince(const ZIMCurve& iCurve, std::uint64_t iTime);
/// IsSurfaceRelinkedSince for a surface that may gain spans, a spline or a tabulated cylinder or one derived from them;
/// false for the others, which keep their points whatever their limits.
bool IsSpannedSurfaceRelinkedSince(const ZIMSurface& iSurface, std::uint64_t iTime);

/// A stretch of a curve, told by the bits of its ends: the two zeros start two stretches, whose samples differ in sign.
struct ZIMSpanKey {
  const ZIMCurve* curve;
  int tag;  ///< A freed curve's storage may serve a new one.
  double low;
  double high;
  bool operator==(const ZIMSpanKey& iOther) const {
    return curve == iOther.curve && tag == iOther.tag && ZIMIsSameBits(low, iOther.low) &&
           ZIMIsSameBits(high, iOther.high);
  }
};

struct ZIMSpanHash {
  std::size_t operator()(const ZIMSpanKey& iKey) const noexcept;
};

/// What was worked out for the stretches asked so far, up to iCapacity of them; emptied when full, and of the curves
/// that collecting frees.
template <class Value, std::size_t iCapacity>
struct ZIMKeptSpans : ZIMFactoryState {
  struct Kept {
    Value value;
    ZIMSpanMoment moment;
  };
  ZIMRecordTable<ZIMSpanKey, Kept, ZIMSpanHash> kept;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    kept.EraseIf([&](const ZIMSpanKey& iKey, const Kept&) { return iFactory.FindByTag(iKey.tag) != iKey.curve; });
  }
};

/// What iWork() gives for that stretch of the curve, which depends on nothing but the curve's shape there: worked out
/// at the first asking, and again once the curve has changed. The reference holds until the next asking.
template <class Value, std::size_t iCapacity, class Work>
const Value& GetKeptForSpan(const ZIMCurve& iCurve, double iLow, double iHigh, const Work& iWork) {
  using State = ZIMKeptSpans<Value, iCapacity>;
  auto& kept = iCurve.GetFactory()->template GetState<State>().kept;
  const ZIMSpanKey key{&iCurve, iCurve.GetTag(), iLow, iHigh};
  if (const auto* found = kept.Find(key)) {
    if (!found->moment.IsChanged(iCurve)) return found->value;
    kept.Erase(key);
  }
  if (kept.GetSize() >= iCapacity) kept.Clear();
  const ZIMSpanMoment moment = ZIMSpanMoment::Now(iCurve);
  return kept.Add(key, typename State::Kept{iWork(), moment}).value;
}
