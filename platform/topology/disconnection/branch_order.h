#pragma once

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMSurParam.h"
#include "topology/topology_types.h"

/// A p-curve that leaves a node of a face's graph. It carries the half-edge that leaves the node along it, the one
/// that arrives, or, for a guest edge, both.
struct ZIMBranch {
  static constexpr int kNone = -1;

  const ZIMPCurve* pcurve;
  double atNode;
  double atFarEnd;
  int leaving = kNone;
  int arriving = kNone;
  /// The place of the node along it: the p-curve's at atNode, as its maker evaluated it.
  ZIMSurParam start;

  ZIMSurParam GetStart() const { return start; }
};

/// The branches of a node; most nodes have a few.
using ZIMBranches = ZIMInlineVector<ZIMBranch, 4>;

/// Sorts the branches of a node counter-clockwise about the face normal, whose orientation on the surface is given.
/// Tangent branches are told apart by where they go; overlapping ones, where corners of several loops meet, by the
/// alternation of the face with the outside round the node. At one corner of the border, which comes as the first two
/// branches, the leaving edge ends up first and the arriving edge last. Ends further apart in (u, v) than `iMaxGap`
/// mark a pole.
void SortBranches(ZIMBranches& ioBranches, int iNbCorners, short iOrientation, double iMaxGap);
