#pragma once

#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

class ZIMTopologicalOperator;

/// The cells that the meetings of a wire with another wire or with a shell make, in the body of the wire: a vertex
/// per crossing, an edge per stretch along which the two run together. The operator lays them on what they meet.
class ZIMMeetingCells {
 public:
  /// A new body of the edges made (one wire per chain) and a vertex in volume per vertex that no edge bounds; null
  /// when no vertex was made. The cells stay those of the wire's body.
  ZIMBody* CreateResult() const;

 protected:
  ZIMMeetingCells(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody);

  /// Whether the point lies, within the resolution, on an edge already made.
  bool IsCovered(const ZIMMathPoint& iPoint) const;
  /// Puts a point of the vertex on the edge's curve at the parameter, and lays the vertex on the edge, or on the
  /// edge's end when it stands there (unless it is that end).
  void LayOnEdge(ZIMVertex* ioVertex, ZIMEdge* iEdge, const ZIMCrvParam& iParam);
  /// Journals the cell as created from the two cells that met.
  void Report(ZIMCell* iCell, ZIMCell* iMet1, ZIMCell* iMet2) const;

  ZIMTopologicalOperator& _Operator;
  ZIMBody* _Body;
  double _Resolution;
  ZIMListPtrZIMVertex _Vertices;
  ZIMListPtrZIMEdge _Edges;
};
