#pragma once

// Carrying a place from one curve of a track to another. Curves that are not related share their parameter.

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"

/// The parameter on iTo of the place that has iParam on iFrom, which may be null.
inline ZIMCrvParam TransferTrackParam(const ZIMCrvParam& iParam, const ZIMCurve* iFrom, const ZIMEdgeCurve* iTo) {
  return iFrom && iFrom != iTo && iTo->IsRelatedTo(iFrom) ? iTo->GetEquivalentParam(iParam, iFrom, iTo) : iParam;
}

/// A new point there.
inline ZIMPointOnEdgeCurve* TransferTrackPoint(const ZIMCrvParam& iParam, const ZIMCurve* iFrom, ZIMEdgeCurve* iTo) {
  return iTo->GetFactory()->CreatePointOnEdgeCurve(iTo, TransferTrackParam(iParam, iFrom, iTo));
}

inline ZIMPointOnEdgeCurve* TransferTrackPoint(const ZIMPointOnEdgeCurve* iPoint, ZIMEdgeCurve* iTo) {
  return TransferTrackPoint(iPoint->GetParam(), iPoint->GetEdgeCurve(), iTo);
}

/// The same between any two curves, each an edge curve or a component of one.
inline ZIMCrvParam CarryTrackParam(const ZIMCrvParam& iParam, const ZIMCurve* iFrom, const ZIMCurve* iTo) {
  if (!iFrom || !iTo || iFrom == iTo) return iParam;
  for (const ZIMEdgeCurve* common : {iTo->GetEdgeCurve(), iFrom->GetEdgeCurve()})
    if (common && common->IsRelatedTo(iFrom) && common->IsRelatedTo(iTo))
      return common->GetEquivalentParam(iParam, iFrom, iTo);
  return iParam;
}
