#include "topology/pcurve_stretches.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/ZIMRecordTable.h"
#include "base/hash_combine.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"

namespace {

/// A stretch of one p-curve, by the values of its limits; the tag tells a p-curve from a later one at the same
/// address.
struct StretchKey {
  const ZIMPCurve* pcurve;
  int tag;
  double low;
  double high;

  bool operator==(const StretchKey&) const = default;
};

struct StretchHash {
  std::size_t operator()(const StretchKey& iKey) const noexcept {
    std::size_t hash = std::hash<const void*>()(iKey.pcurve) ^ static_cast<std::size_t>(iKey.tag);
    for (const double value : {iKey.low, iKey.high}) {
      hash = ZIMCombineHash(hash, std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(value)));
    }
    return hash;
  }
};

struct Kept {
  std::optional<ZIMPCurveStretch> stretch;
  std::optional<ZIMSurLimits> exactUVBox;
  std::optional<ZIMShapeMoment> moment;  ///< For a modifiable p-curve, when they were worked out.
};

/// The stretches of p-curves asked so far; emptied when full.
struct RememberedStretches : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 1 << 14;
  ZIMRecordTable<StretchKey, Kept, StretchHash> kept;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    kept.EraseIf([&](const StretchKey& iKey, const Kept&) { return iFactory.FindByTag(iKey.tag) != iKey.pcurve; });
  }
};

ZIMPCurveStretch MakeStretch(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits) {
  const double low = iLimits.GetLowValue(), high = iLimits.GetHighValue();
  if (!iPCurve->IsATypeOf(kPLineType) || iLimits.IsEmpty())
    return {iPCurve->GetBox(iLimits), iPCurve->GetUVBox(iLimits), iPCurve->EvalPoint(low), iPCurve->EvalPoint(high)};
  // A p-line's box is read from the points of its ends or from its (u, v) box, where it is straight or an iso-line of a
  // surface of revolution: those worked out for the stretch give it, in the order in which the box would ask them.
  switch (iPCurve->GetBoxSource()) {
    case ZIMPCurve::BoxSource::kEnds: {
      const ZIMMathPoint start = iPCurve->EvalPoint(low), end = iPCurve->EvalPoint(high);
      return {ZIMPCurve::GetBoxOfEnds(start, end), iPCurve->GetUVBox(iLimits), start, end};
    }
    case ZIMPCurve::BoxSource::kUVBox: {
      const ZIMSurLimits uvBox = iPCurve->GetUVBox(iLimits);
      return {iPCurve->GetSurface()->GetBox(uvBox), uvBox, iPCurve->EvalPoint(low), iPCurve->EvalPoint(high)};
    }
    case ZIMPCurve::BoxSource::kPieces: break;
  }
  return {iPCurve->GetBoxOfPieces(iLimits), iPCurve->GetUVBox(iLimits), iPCurve->EvalPoint(low),
          iPCurve->EvalPoint(high)};
}

/// What is kept of that stretch; null for a stretch of a modifiable p-curve beyond its maximal limits, which growing it
/// may move.
Kept* FindKept(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits) {
  if (iPCurve->IsModifiable() && !iPCurve->GetMaxLimits().IsContaining(iLimits)) return nullptr;
  auto& kept = iPCurve->GetFactory()->GetState<RememberedStretches>().kept;
  if (kept.GetSize() >= RememberedStretches::kCapacity) kept.Clear();
  const StretchKey key{iPCurve, iPCurve->GetTag(), iLimits.GetLowValue(), iLimits.GetHighValue()};
  Kept* record = kept.Find(key);
  Kept& found = record ? *record : kept.Add(key, {});
  if (iPCurve->IsModifiable()) {
    if (found.moment && ZIMShapeEdits::IsReshapedSince(iPCurve, *found.moment)) found = {};
    if (!found.moment) found.moment = ZIMShapeEdits::Now(iPCurve);
  } else if (found.moment && ZIMShapeEdits::IsReshapedSince(iPCurve, *found.moment)) {
    // Worked out before it was frozen, and reshaped since.
    found = {};
  } else {
    found.moment.reset();
  }
  return &found;
}

bool IsOnSurface(const ZIMPCurve* iPCurve, const ZIMSurLimits& iBox) {
  return iPCurve->GetSurface()->GetMaxLimits().IsContaining(iBox);
}

}  // namespace

ZIMPCurveStretch GetPCurveStretch(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits) {
  // A p-line's stretch, a few evaluations in closed form, costs less to work out than to look up, and is seldom asked
  // again: the new borders take the traces of the uses they share with former ones from their records.
  if (iPCurve->IsATypeOf(kPLineType)) return MakeStretch(iPCurve, iLimits);
  Kept* kept = FindKept(iPCurve, iLimits);
  if (!kept) return MakeStretch(iPCurve, iLimits);
  if (!kept->stretch) {
    const ZIMPCurveStretch stretch = MakeStretch(iPCurve, iLimits);
    // Growing the surface may move what lies beyond its maximal limits.
    if (kept->moment && !IsOnSurface(iPCurve, stretch.uvBox)) return stretch;
    kept->stretch = stretch;
  }
  return *kept->stretch;
}

ZIMSurLimits GetStretchUVBox(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits) {
  if (iLimits.IsEmpty()) return {};
  // A p-line's box is that of its ends, which costs less to work out than to look up, and is exact as it is.
  if (iPCurve->IsATypeOf(kPLineType)) return iPCurve->GetUVBox(iLimits);
  Kept* kept = FindKept(iPCurve, iLimits);
  if (!kept) return ZIMExactUVBox(iPCurve, iLimits);
  if (!kept->exactUVBox) {
    const ZIMSurLimits box = ZIMExactUVBox(iPCurve, iLimits);
    if (kept->moment && !IsOnSurface(iPCurve, box)) return box;
    kept->exactUVBox = box;
  }
  return *kept->exactUVBox;
}
