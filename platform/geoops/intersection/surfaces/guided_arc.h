#pragma once

#include <array>
#include <optional>

#include "geometry/ZIMCrvLimits.h"
#include "geoops/intersection/surfaces/ZIMSurSurArc.h"

class ZIMPCurve;

/// A p-curve on each of two nearly tangent surfaces, which show where they meet.
struct ZIMSurSurGuides {
  std::array<const ZIMPCurve*, 2> curves{};
  std::array<ZIMCrvLimits, 2> limits{};
  /// The second runs against the first.
  bool areOpposed = false;
  /// About how far the curve may lie from them.
  double tolerance = 0;
};

/// The arc from iStart to iEnd along the guides, with the parameter of the first. Its two places face each other along
/// the normal; where the surfaces cross clearly within the tolerance, they are on the crossing. Nothing when the guides
/// cannot be laid on the surfaces.
std::optional<ZIMSurSurArc> FollowGuides(const ZIMSurfacePair& iPair, const ZIMSurSurGuides& iGuides,
                                         const ZIMPairPoint& iStart, const ZIMPairPoint& iEnd);
