#pragma once

#include <optional>
#include <vector>

#include "geoops/intersection/surfaces/ZIMExactCurve.h"

class ZIMSurface;

/// The whole intersection of two unbounded analytic shapes.
struct ZIMClosedForm {
  std::vector<ZIMExactCurve> curves;
  /// Where the curves meet each other.
  std::vector<ZIMMathPoint> branchings;
};

/// Nothing unless both surfaces are analytic and lie so that they meet in lines, circles and ellipses, or not at all.
/// Coincident shapes give no curve. A curve may lie on the part of a shape that its surface does not cover.
std::optional<ZIMClosedForm> IntersectInClosedForm(const ZIMSurface& iFirst, const ZIMSurface& iSecond);
