// The minimum distance between two bodies, over their vertices, edges and faces.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/ZIMDistanceMinBodyBody.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"

namespace {

TEST(DistanceMinBodyBody, FindsTheNearestPlacesOfTwoBodies) {
  struct Row {
    std::string name;
    std::vector<ZIMMathPoint> first;  ///< one point, or a polyline
    // When unset, SetDistanceMax is not called and the search has no limit from this test.
    std::optional<double> maximum;
    double distance;    ///< negative: none within the maximum
    // 2 for its face, 1 for an edge, 0 for a vertex; unused when no distance is expected.
    int cellDimension;  ///< of the cell of the square under the nearest place
  };
  // The square [0, 10] x [0, 10] of the plane z = 0.
  const Row rows[] = {
      {"a point above the square", {{3, 4, 2}}, std::nullopt, 2, 2},
      {"a point beside the square", {{13, 4, 0}}, std::nullopt, 3, 1},
      {"a point off a corner", {{13, 14, 0}}, std::nullopt, 5, 0},
      {"a segment through the square", {{2, 2, -1}, {4, 4, 1}}, std::nullopt, 0, 2},
      {"a segment above it, slanting", {{2, 2, 1}, {4, 4, 3}}, std::nullopt, 1, 2},
      {"a point out of reach", {{3, 4, 2}}, 1.5, -1, -1},
  };
  // The point (13, 14, 0) is 3 and 4 beyond the corner (10, 10, 0), hence 5. The crossing segment
  // meets the plane at (3, 3, 0), inside the face, and the slanting one is nearest at its lower
  // end, z = 1. The last point is 2 away, more than its maximum of 1.5.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMBody* square = ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                     ZIMSurLimits(0, 0, 10, 10));
    ZIMBody* other = row.first.size() == 1 ? ZIMCreateVertex(&factory, ZIMTopData(), row.first[0])
                                           : ZIMCreatePolyline(&factory, row.first);
    const BodySnapshot squareBefore(square), otherBefore(other);
    // Created without running, so that the maximum can still be set before Run.
    std::unique_ptr<ZIMDistanceMinBodyBody> distance =
        ZIMCreateDistanceMinTopo(&factory, ZIMTopData(), other, square, ZIMSkillValue::kRunOnRequest);
    if (row.maximum) distance->SetDistanceMax(*row.maximum);
    distance->Run();
    EXPECT_TRUE(squareBefore.IsUnchanged());
    EXPECT_TRUE(otherBefore.IsUnchanged());
    if (row.distance < 0) {
      EXPECT_LT(distance->GetDistance(), 0);
      // With no place found there are no support cells to ask for.
      continue;
    }
    EXPECT_NEAR(distance->GetDistance(), row.distance, 1e-6);
    ZIMCell* onOther = nullptr;
    ZIMCell* onSquare = nullptr;
    // The cells come in the order of the bodies at creation: the other body first, then the
    // square.
    distance->GetSupportCells(onOther, onSquare);
    ASSERT_TRUE(onOther && onSquare);
    // The cell must belong to the input square itself, not to a copy.
    EXPECT_TRUE(onSquare->IsInBody(square));
    EXPECT_EQ(onSquare->GetDimension(), row.cellDimension);
  }
}

}  // namespace
