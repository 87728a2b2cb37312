#pragma once

#include <vector>

class ZIMRlmRib;
class ZIMVertex;

/// A place at which a relimitation ribbon is cut: a vertex on one of its sections. The code that finds the crossings
/// makes the records; the cut fills in the position along the track, and reorders them.
struct ZIMVertexOnNuplet {
  ZIMVertex* vertex = nullptr;
  /// The section on which the vertex lies, from 1.
  int nupletIndex = 0;
  /// Where the vertex lies along that section's track; 0 until the cut sets it.
  double param = 0;
  /// The other ribbon of the crossing, not read by the cut.
  ZIMRlmRib* otherRib = nullptr;
};

using ZIMVerticesOnNuplet = std::vector<ZIMVertexOnNuplet>;

/// The two orders in which the cut sorts the records.
inline bool IsBeforeByNupletIndex(const ZIMVertexOnNuplet& iFirst, const ZIMVertexOnNuplet& iSecond) {
  return iFirst.nupletIndex < iSecond.nupletIndex;
}
inline bool IsBeforeByParam(const ZIMVertexOnNuplet& iFirst, const ZIMVertexOnNuplet& iSecond) {
  return iFirst.param < iSecond.param;
}
