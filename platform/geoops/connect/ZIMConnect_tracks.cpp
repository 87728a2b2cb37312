// The connect's forms that give tracks only: the parallel of a guide curve on a surface, and the corner of a point
// on a surface.

#include <algorithm>

#include "base/ZIMError.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_tolerances.h"

namespace {

bool IsStretchOnSide(const ZIMTrackSystem& iSystem, const ZIMConnectStretch& iStretch) {
  return iSystem.IsOnSide(iStretch.path->EvalPoint(iStretch.range.GetMiddle()));
}

}  // namespace

void ZIMConnect::SetEndingPoint(const ZIMSurParam& iParam) { _EndingPoint = iParam; }

bool ZIMConnect::IsTwisted() const { return GetPiece() && GetPiece()->IsTwisted(); }

void ZIMConnect::KeepTrackChains(const ZIMTrackSystem& iSystem, std::vector<ZIMConnectChain>& ioChains) const {
  for (ZIMConnectChain& chain : ioChains) {
    const std::size_t before = chain.stretches.size();
    std::erase_if(chain.stretches,
                  [&](const ZIMConnectStretch& iStretch) { return !IsStretchOnSide(iSystem, iStretch); });
    if (chain.stretches.size() != before) chain.isRing = false;
  }
  std::erase_if(ioChains, [](const ZIMConnectChain& iChain) { return iChain.stretches.empty(); });
  if (_Starts.empty() || ioChains.empty()) return;

  // The arc of the first start runs from it, in its own direction, to the section nearest to the ending point; a
  // closed one, without an ending point, comes back to it.
  ZIMConnectChain& chain = ioChains.front();
  ZIMConnectStretch& stretch = chain.stretches.front();
  const ZIMConnectPath& path = *stretch.path;
  const ZIMMarchVector start = _System->Complete(_Starts.front());
  const double from = path.FindNearest(start, stretch.range).param;
  double to = from + path.GetRange().GetLength();
  if (_EndingPoint) {
    ZIMMarchVector end = start;
    iSystem.GetSupport().SetParam(*_EndingPoint, end);
    end = _System->Complete(_System->ToConnectPoint(end));
    to = path.FindNearest(end, stretch.range).param;
    if (path.IsLoop() && to <= from + kConnectResolution) to += path.GetRange().GetLength();
  } else if (!path.IsLoop()) {
    return;
  }
  if (to - from < kConnectResolution) return;
  chain.stretches.resize(1);
  chain.isRing = false;
  stretch.range = {from, to};
  stretch.cuts = {ZIMConnectCut::kNone, ZIMConnectCut::kNone};
}

void ZIMConnect::CheckTwists() const {
  const auto* parallel = _System->GetAsParallelSystem();
  if (!parallel || !parallel->ThrowsOnTwist()) return;
  if (std::ranges::any_of(_Pieces, [](const auto& iPiece) { return iPiece->IsTwisted(); }))
    throw ZIMGeometricObjectsInternalError("The parallel runs against its guide.");
}
