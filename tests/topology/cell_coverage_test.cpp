// Whether a face of a cube covers a plane through one of its corners.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/body_builders.h"

namespace {

TEST(CellCoverage, FacesAtACubeCornerAgainstPlanesThroughIt) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  const BodySnapshot snapshot(cube);
  const auto faceAt = [&](const ZIMMathPoint& iPoint) -> ZIMFace* {
    for (ZIMFace* face : cube->GetFaces()) {
      const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
      if (face->GetBoundingBox().IsContaining(iPoint, 1e-6) && !params.empty() &&
          face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < 1e-6)
        return face;
    }
    return nullptr;
  };
  ZIMVertex* corner = nullptr;
  for (ZIMVertex* vertex : cube->GetVertices())
    if (vertex->GetMathPoint().DistanceTo({10, 0, 10}) < 1e-9) corner = vertex;
  ASSERT_NE(corner, nullptr);

  struct Case {
    ZIMMathPoint onFace;
    ZIMMathVector direction;
    ZIMMathPoint through;
    int expected;
  };
  const double half = std::sqrt(0.5);
  const std::vector<Case> cases = {
      // The top lies in the plane z = 10; the front hangs below it and runs towards -x.
      {{5, 5, 10}, {0, 0, 1}, {10, 0, 10}, 2},
      {{5, 0, 5}, {0, 0, -1}, {10, 0, 10}, -1},
      {{5, 0, 5}, {0, 0, 1}, {10, 0, 10}, 1},
      {{5, 0, 5}, {-1, 0, 0}, {10, 0, 10}, -1},
      {{5, 0, 5}, {-half, 0, -half}, {10, 0, 10}, -1},
      {{10, 5, 5}, {-1, 0, 0}, {10, 0, 10}, 2},
      // A plane that misses the vertex: the vertex's side decides.
      {{5, 5, 10}, {0, 0, 1}, {10, 0, 12}, 1},
      {{5, 5, 10}, {0, 0, -1}, {10, 0, 12}, -1},
      // A face that does not reach the vertex has no corner there.
      {{5, 10, 5}, {0, -1, 0}, {10, 0, 10}, 1},
  };
  for (const Case& test : cases) {
    ZIMFace* face = faceAt(test.onFace);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(IsCovered(&config, corner, face, test.direction, test.through), test.expected)
        << "face at " << test.onFace.GetX() << " " << test.onFace.GetY() << " " << test.onFace.GetZ() << ", direction "
        << test.direction.GetX() << " " << test.direction.GetY() << " " << test.direction.GetZ();
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
