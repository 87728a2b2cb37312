#pragma once

#include <unordered_set>
#include <vector>

#include "base/ZIMFewMap.h"
#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCrvParam.h"
#include "topology/topology_types.h"

class ZIMCutting;

/// What a set of cutting records asks of vertices and edges: which vertices become one, where edges are split, and
/// which edges cover which. Making it changes nothing.
class ZIMCuttingPlan {
 public:
  struct Cut {
    ZIMVertex* vertex;
    ZIMCrvParam param;
    ZIMPointOnEdgeCurve* point;  ///< Null when the vertex has none there yet.
  };

  /// An edge has few cuts as a rule.
  using Cuts = ZIMInlineVector<Cut, 4>;

  struct Cover {
    ZIMEdge* guest;
    ZIMEdge* host;
    short direction;
  };

  /// The records come oldest first. Throws "TopOpIntBadTopology" for a vertex recorded beyond the ends of its edge.
  explicit ZIMCuttingPlan(const std::vector<ZIMCutting*>& iRecords);

  /// The vertices that give way to another.
  std::vector<ZIMVertex*> GetAbsorbedVertices() const;
  /// The vertex that stands for its group: the oldest guest that hosts no other member.
  ZIMVertex* GetSurvivor(ZIMVertex* iVertex) const;
  /// For each edge to split: survivors, clear of its ends and of each other, in the edge's direction. An edge and the
  /// one that it covers are cut alike wherever they run together.
  const ZIMFewMap<ZIMEdge*, Cuts>& GetCuts() const { return _Cuts; }
  const std::vector<Cover>& GetCovers() const { return _Covers; }

 private:
  void Read(const ZIMCutting* iRecord);
  void Join(ZIMVertex* iFirst, ZIMVertex* iSecond);
  void JoinToHost(ZIMVertex* iGuest, ZIMVertex* iHost);
  /// Its ends and its cuts.
  Cuts GetStations(ZIMEdge* iEdge) const;
  /// Cuts the second edge at the stations of the first that lie on it; false when it had them all.
  bool ShareStations(ZIMEdge* iFrom, ZIMEdge* iTo);
  void JoinCoincidentCuts(const ZIMEdge* iEdge, Cuts& ioCuts);
  void ElectSurvivors();

  ZIMFewMap<ZIMVertex*, ZIMVertex*> _Parents;  // A forest, of which each tree is a group.
  /// By the order in which the records name them.
  ZIMFewMap<const ZIMVertex*, int> _GuestRanks;
  std::unordered_set<const ZIMVertex*> _Hosts;
  ZIMFewMap<ZIMEdge*, Cuts> _Cuts;
  std::vector<Cover> _Covers;
};
