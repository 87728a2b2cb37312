#pragma once

#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

// What the borders and the limits of faces take from a stretch of a p-curve. Those of a frozen p-curve cannot change,
// so the factory keeps them, and the new faces that each operation makes, which share most of their edges with the
// faces they replace, find them instead of evaluating again. A modifiable p-curve may be reshaped in place: its
// stretches are kept until a reshaping of an object older than them (see `ZIMShapeEdits`). A factory serves one thread
// at a time, and so does what it keeps. Those of a p-line are worked out each time: its few evaluations in closed form
// cost less than the search.

/// A stretch as a face border sees it.
struct ZIMPCurveStretch {
  ZIMMathBox box;      ///< ZIMPCurve::GetBox.
  ZIMSurLimits uvBox;  ///< ZIMPCurve::GetUVBox.
  ZIMMathPoint low;    ///< At the low value of the limits.
  ZIMMathPoint high;
};

/// The limits are the p-curve's own, and not empty.
ZIMPCurveStretch GetPCurveStretch(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits);
/// ZIMExactUVBox of that stretch.
ZIMSurLimits GetStretchUVBox(const ZIMPCurve* iPCurve, const ZIMCrvLimits& iLimits);
