/*
 * Projects straight wires onto a 100 x 60 x 40 box without a direction, and checks where the image
 * lies, its distance and its length. The fixture builds a fresh box for each test; a test adds its
 * wire, creates the operator, runs it and then reads the result. An image is checked domain by
 * domain, on the top and on the bottom, and both bodies must stay unchanged. The other tests cover
 * a wire without an image and a run with a direction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/face_meetings.h"
#include "topops/ZIMTopProject.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTop = 40;

class Projection : public testing::Test {
 protected:
  // Members are initialized in the order declared, so the factory must precede the box, and the
  // box the face looked up in it.
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, kTop);
  ZIMFace* top = FaceCenteredAt(box, {50, 30, kTop});
};

// A straight wire above the top face: its image is the part above the face, in the plane of the top, and the largest
// gap is the greater height of the ends of that part above the top.
struct AboveTop {
  const char* name;
  ZIMMathPoint start, end;
  double distance;
  // Length of the image on the top, not of the wire: the slanted row loses its change in height
  // and keeps hypot(60, 40), and the overhanging row stops at x = 100, which leaves 100 - 70 = 30.
  double length;
};

TEST_F(Projection, AWireAboveTheTopLiesOnItAtItsHeight) {
  const std::vector<AboveTop> cases{
      {"level", {20, 30, kTop + 0.5}, {80, 30, kTop + 0.5}, 0.5, 60},
      {"slanted", {20, 10, kTop + 0.5}, {80, 50, kTop + 0.25}, 0.5, std::hypot(60.0, 40.0)},
      {"overhanging", {70, 30, kTop + 0.5}, {130, 30, kTop + 0.5}, 0.5, 30},
  };
  for (const AboveTop& row : cases) {
    SCOPED_TRACE(row.name);
    ZIMBody* wire = ZIMCreatePolyline(&factory, {row.start, row.end});
    const BodySnapshot wireBefore(wire), boxBefore(box);
    const auto projection = ZIMCreateTopProject(&factory, {}, wire, box);
    projection->Run();
    ZIMBody* result = projection->GetResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(IsValidOpenBody(result));
    // The bottom face takes a normal projection too, farther by the height of the box.
    ASSERT_EQ(result->GetNbDomains(), 2);
    double length = 0;
    for (int index = 1; index <= 2; ++index) {
      const ZIMDomain* domain = result->GetDomain(index);
      const ZIMEdge* first = *domain->GetEdges().begin();
      // The image lies at z = 40 or at z = 0, so one point of its first edge tells which face it
      // is on, whatever the order of the domains.
      const bool onTop = first->EvalPoint(first->GetLimits().GetLow()).GetZ() > 1;
      const ZIMFace* face = onTop ? top : FaceCenteredAt(box, {50, 30, 0});
      EXPECT_NEAR(projection->GetDistance(domain), row.distance + (onTop ? 0 : kTop), 1e-9);
      for (const ZIMEdge* edge : domain->GetEdges()) {
        if (onTop) length += edge->GetLength();
        EXPECT_FALSE(FindEdgeOnFace(edge, face, factory.GetResolution(), true).empty());
        for (double ratio = 0; ratio <= 1; ratio += 1.0 / 8) {
          const ZIMMathPoint point = edge->EvalPoint(ZIMCrvParam(ratio, edge->GetLimits()));
          EXPECT_NEAR(point.GetZ(), onTop ? kTop : 0, 1e-9);
          EXPECT_TRUE(face->GetBoundingBox().IsContaining(point));
        }
      }
    }
    EXPECT_NEAR(length, row.length, 1e-6);
    EXPECT_TRUE(wireBefore.IsUnchanged());
    EXPECT_TRUE(boxBefore.IsUnchanged());
    factory.Remove(result, ZIMRemoveMode::kWithDependencies);
  }
}

TEST_F(Projection, AWireOffEveryFaceHasNoProjection) {
  ZIMBody* wire = ZIMCreatePolyline(&factory, {{150, 100, 80}, {180, 120, 90}});
  // Taken after the wire is made, so that only what the operator leaves behind counts; the block
  // ends the operator before the check.
  const FactoryLeakCheck leaks(&factory);
  {
    const auto projection = ZIMCreateTopProject(&factory, {}, wire, box);
    projection->Run();
    EXPECT_EQ(projection->GetResult(), nullptr);
  }
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(Projection, ADirectionIsRefused) {
  ZIMBody* wire = ZIMCreatePolyline(&factory, {{20, 30, 45}, {80, 30, 45}});
  const ZIMMathVector down(0, 0, -1);
  EXPECT_THROW(ZIMCreateTopProject(&factory, {}, wire, box, &down)->Run(), ZIMError);
}

}  // namespace
