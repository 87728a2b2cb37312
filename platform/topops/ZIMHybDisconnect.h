#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "topology/ZIMTopOperator.h"

/// Inserts vertices into a wire at points: the result is a new body with the same single wire (the first domain of the
/// wire body), whose edges under a point, away from their ends by more than the resolution, are split there. Edges
/// left whole are shared with the input, which is not changed. A split edge is reported subdivided into its pieces,
/// and each vertex made is reported created from it. Points farther than the resolution from the wire are ignored.
class ZIMHybDisconnect : public ZIMTopOperator {
 public:
  /// The points are the vertices of the point body.
  ZIMHybDisconnect(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iWire, ZIMBody* iPoints);

  /// Throws a ZIMTopObjInputError when the wire body has no wire first.
  int RunOperator() override;
  /// The vertex of the result at that vertex of the point body: the one made for it, or the vertex of the wire that
  /// it fell on; null when it is not on the wire.
  ZIMVertex* GetCorrespondingCell(const ZIMCell* iCutter) const;

 private:
  struct Cut;
  /// Per edge of the input wire, in its order, the cuts that the points make: each point goes to the first edge or
  /// vertex that it falls on, and one that falls on a vertex is its correspondent at once.
  std::vector<std::vector<Cut>> PlaceCutters(const ZIMWire* iInput);
  /// Puts the point on the first edge or vertex of the wire that it falls on: with the cut of that edge that is
  /// within the resolution of it, or as a new cut.
  void PlaceCutter(ZIMVertex* iCutter, const ZIMWire* iInput, double iResolution,
                   std::vector<std::vector<Cut>>& ioCuts);
  /// The new wire body: the edges with cuts split into pieces, the others shared; the cutters get their vertices.
  ZIMBody* CreateCutWire(const ZIMWire* iInput, std::vector<std::vector<Cut>>& ioCuts);

  ZIMBody* _Wire;
  ZIMBody* _Points;
  std::unordered_map<const ZIMCell*, ZIMVertex*> _Corresponding;
};

std::unique_ptr<ZIMHybDisconnect> ZIMCreateTopDisconnectWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                             ZIMBody* iWire, ZIMBody* iPoints);
