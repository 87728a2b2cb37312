#pragma once

// Working records of the operations that cut a section's tracks or move them onto other curves.

#include <vector>

#include "topology/topology_types.h"

/// The raw track of one support, cut into pieces. The lists run in step, along the track.
struct ZIMCutTrack {
  /// Edges, or a single vertex.
  ZIMListPtrZIMCell pieces;
  ZIMRawCollint solTypes;
  /// The face that each piece was found in, or null. Empty unless several faces took part.
  ZIMListPtrZIMCell faces;
};

/// That of support i is at i - 1.
using ZIMCutTracks = std::vector<ZIMCutTrack>;

/// What has been replaced: olds[k], an edge curve or a point, by news[k], for the edge or the vertex owners[k]. An edge
/// that is done stands in all three lists.
struct ZIMGeometrySwitches {
  ZIMListPtrZIMGeometry olds;
  ZIMListPtrZIMGeometry news;
  ZIMListPtrZIMGeometry owners;

  void Append(ZIMGeometry* iOld, ZIMGeometry* iNew, ZIMGeometry* iOwner) {
    olds.Append(iOld);
    news.Append(iNew);
    owners.Append(iOwner);
  }
};
