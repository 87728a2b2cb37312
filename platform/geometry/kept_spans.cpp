/*
 * Gives the samples and the box of a stretch of a curve, worked out once and then looked up. Both
 * getters hand their work to GetKeptForSpan, which stores the result beside a ZIMSpanMoment. At a
 * later asking, IsChanged compares that moment with the edit times in ZIMShapeEdits.
 */
#include "geometry/kept_spans.h"

#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"

namespace {

/// Every new edge curve's stretches are sampled as it is matched and measured, and read again by the contacts: room
/// for those of many packets before the map is emptied.
constexpr std::size_t kNbSampledKept = 1 << 14;
constexpr std::size_t kNbBoxesKept = 1 << 12;

}  // namespace

ZIMSpanMoment ZIMSpanMoment::Now(const ZIMCurve& iCurve) {
  const ZIMShapeMoment now = ZIMShapeEdits::Now(&iCurve);
  return {iCurve.IsModifiable() ? std::optional(now) : std::nullopt, now.time};
}

bool IsSpannedSurfaceRelinkedSince(const ZIMSurface& iSurface, std::uint64_t iTime) {
  const ZIMSurface* basic = iSurface.GetBasicSurface();
  return (basic->IsATypeOf(kNurbsSurfaceType) || basic->IsATypeOf(kTabulatedCylinderType)) &&
         IsSurfaceRelinkedSince(iSurface, iTime);
}

bool IsLeadingSurfaceRelinkedSince(const ZIMCurve& iCurve, std::uint64_t iTime) {
  const auto* pcurve = ZIMCast<ZIMPCurve>(iCurve.GetLeadingLeaf());
  const ZIMSurface* surface = pcurve ? pcurve->GetSurface() : nullptr;
  // The comparison is strict: a result of time 7 survives a surface stamped 7, not one stamped 8.
  return surface && IsSurfaceRelinkedSince(*surface, iTime);
}

bool ZIMSpanMoment::IsChanged(const ZIMCurve& iCurve) const {
  // The reshaping test answers for the whole factory, so another object's reshaping may drop this
  // result too; the relinking test reads this curve's own stamp.
  if (own && (ZIMShapeEdits::IsReshapedSince(&iCurve, *own) || ZIMShapeEdits::IsRelinkedSince(&iCurve, *own)))
    return true;
  return IsLeadingSurfaceRelinkedSince(iCurve, time);
}

std::size_t ZIMSpanHash::operator()(const ZIMSpanKey& iKey) const noexcept {
  std::size_t hash = std::hash<const void*>()(iKey.curve);
  // Zero and minus zero hash alike but differ in bits, so they stay two entries.
  for (const std::size_t part :
       {std::hash<int>()(iKey.tag), std::hash<double>()(iKey.low), std::hash<double>()(iKey.high)}) {
    hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

std::shared_ptr<const ZIMCurveSamples> GetKeptSamples(const ZIMCurve& iCurve, double iLow, double iHigh) {
  const auto sample = [&] {
    return std::make_shared<const ZIMCurveSamples>(ZIMCurveSamples::Of(iCurve, ZIMCrvLimits(iLow, iHigh)));
  };
  if (!iCurve.GetFactory()) return sample();
  // Copying the shared pointer out lets the samples outlive the table's emptying at a later
  // asking.
  return GetKeptForSpan<std::shared_ptr<const ZIMCurveSamples>, kNbSampledKept>(iCurve, iLow, iHigh, sample);
}

ZIMMathBox GetKeptBox(const ZIMCurve& iCurve, double iLow, double iHigh) {
  const auto box = [&] { return iCurve.GetBox(ZIMCrvLimits(iLow, iHigh)); };
  // Without a factory there is no table, so each asking works the box out anew.
  if (!iCurve.GetFactory()) return box();
  return GetKeptForSpan<ZIMMathBox, kNbBoxesKept>(iCurve, iLow, iHigh, box);
}
