#pragma once

#include <memory>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "topology/ZIMTopOperator.h"

class ZIMCurve;

/// Makes a body of one wire: an edge per curve, over its limits, running with the curve for +1 and against it for
/// -1, in the order given. Edges whose ends meet within the resolution share a vertex, and the wire closes when the
/// last end meets the first start. A curve closed over its limits gives two edges. Curves may be p-curves; they are
/// not changed. The edges and vertices are reported created.
class ZIMTopWire : public ZIMTopOperator {
 public:
  /// One limits and one orientation per curve.
  ZIMTopWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, std::vector<ZIMCurve*> iCurves,
             std::vector<ZIMCrvLimits> iLimits, std::vector<short> iOrientations);

  /// Throws a ZIMTopObjInputError for no curve, a null curve, lists of different sizes and empty limits.
  int RunOperator() override;

 private:
  std::vector<ZIMCurve*> _Curves;
  std::vector<ZIMCrvLimits> _Limits;
  std::vector<short> _Orientations;
};

std::unique_ptr<ZIMTopWire> ZIMCreateTopWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                             std::vector<ZIMCurve*> iCurves, std::vector<ZIMCrvLimits> iLimits,
                                             std::vector<short> iOrientations);

/// The same, run at once: the new wire body, the caller's.
ZIMBody* ZIMCreateWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData, std::vector<ZIMCurve*> iCurves,
                       std::vector<ZIMCrvLimits> iLimits, std::vector<short> iOrientations);
