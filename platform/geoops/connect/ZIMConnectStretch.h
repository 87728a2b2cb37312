#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geoops/connect/connect_types.h"
#include "math/ZIMMathInterval.h"

class ZIMConnectPath;

struct ZIMTwistRange {
  ZIMConnectTwistKind kind;
  ZIMMathInterval range;
};

/// The part of a path that makes one piece.
struct ZIMConnectStretch {
  std::shared_ptr<const ZIMConnectPath> path;
  ZIMMathInterval range;
  std::array<ZIMConnectCut, 2> cuts{ZIMConnectCut::kNone, ZIMConnectCut::kNone};
  /// For each track, the curves that a law follows as further inputs, and for the centre: it goes farther than the
  /// resolution.
  std::array<bool, 4> trackMoves{};
  bool centerMoves = false;
  /// +1 when the path runs along n1 x n0, the normals pointing to the ball; else -1.
  short sense = 1;
  /// A parallel runs against its guide all along it.
  bool isTwisted = false;
  /// On a path that is not uniform, the twist of the section at the middle of each span between its knots, with the
  /// parameter there: the measure of the stretch works those sections out, and the search for twists asks them again.
  std::vector<std::pair<double, std::optional<ZIMConnectTwistKind>>> middleTwists{};

  /// That of the path at the start (0) or the end (1), if the stretch reaches it; else a regular one.
  ZIMConnectBranchEnd GetEnd(int iEnd) const;
  /// In increasing order.
  std::vector<ZIMTwistRange> FindTwists() const;
};

/// Stretches of one path, each starting where the one before ends.
struct ZIMConnectChain {
  std::vector<ZIMConnectStretch> stretches;
  /// There are several, and the last ends where the first starts.
  bool isRing = false;
};

/// Cuts a path where the ball becomes tangent to a bumper and where a contact on an edge turns back. Stretches on which
/// such a contact does not hold, or that have no length, are left out.
std::vector<ZIMConnectChain> CutIntoChains(const std::shared_ptr<const ZIMConnectPath>& iPath);
