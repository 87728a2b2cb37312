// A vertex's point on an edge that it does not bound comes from its macro point: the one on the edge's curve, or of
// several the nearest to the edge, the first when they tie.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

struct PointsRow {
  const char* name;
  bool withLoosePoint;
  /// Where the points on the edge's curve are, as fractions of the edge.
  std::vector<double> fractions;
  /// Which of those is the answer; none when there is no answer.
  std::optional<int> answer;
};

}  // namespace

TEST(VertexPointOnEdge, ItIsTheMacroPointsNearestOnTheEdgesCurve) {
  const PointsRow rows[] = {
      {"one point on the curve", false, {0.5}, 0},          {"a loose point besides", true, {0.5}, 0},
      {"the first beyond the edge", false, {1.5, 0.25}, 1}, {"both within the edge", false, {0.25, 0.75}, 0},
      {"a loose point alone", true, {}, std::nullopt},
  };
  for (const PointsRow& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    ZIMEdge* edge = box->GetFaces().First()->GetEdges().First();
    std::vector<ZIMPoint*> members;
    if (row.withLoosePoint) members.push_back(factory.CreateCartesianPoint({7, 8, 9}));
    std::vector<ZIMPointOnEdgeCurve*> onCurve;
    for (double fraction : row.fractions) {
      onCurve.push_back(factory.CreatePointOnEdgeCurve(edge->GetCurve(), ZIMCrvParam(fraction, edge->GetLimits())));
      members.push_back(onCurve.back());
    }
    const ZIMVertex* vertex = factory.CreateBody()->CreateVertex(factory.CreateMacroPoint(members));
    EXPECT_EQ(vertex->GetPointOnEdge(edge), row.answer ? onCurve[*row.answer] : nullptr);
  }
}
