/*
 * Checks the distance tool at a distance of 5 on a flat sheet and on the top of a box, where the
 * expected images can be worked out by hand. A guide is laid on the support, a tool is built for
 * one side, and the tool then recognises an image, finds one from a tangent, or validates a
 * surface point against a curve point. The lay-down has to run before its result is read, because
 * the tool works with the laid wire, not the raw polyline. Table rows build their own scene, so
 * nothing created for one row reaches the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMProjection.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"

namespace {

// An offset of 3 along the guide and 4 across it has exactly this length, which lets a row meet
// the distance and still leave the normal plane.
constexpr double kDistance = 5;

/// The plane z = 0 over [0, 100] x [0, 60], with the guide (10, 30, 0) to (90, 30, 0) laid on it. Its matter normal is
/// +z, so the left of the guide is +y.
struct PlaneScene {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  // Takes the address of config, which therefore stands above it: members are constructed in
  // declaration order and destroyed in reverse.
  ZIMTopData data{&config};
  ZIMBody* support = nullptr;
  ZIMBody* wire = nullptr;

  PlaneScene() {
    support =
        ZIMCreateSheet(factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1)), ZIMSurLimits(0, 0, 100, 60));
    std::unique_ptr<ZIMLayDownOperator> layDown =
        ZIMCreateTopLayDown(&factory, ZIMTopData(), ZIMCreatePolyline(&factory, {{10, 30, 0}, {90, 30, 0}}), support);
    layDown->Run();
    // The tests assert that this is not null before using it, since gtest's fatal assertions
    // cannot be used in a constructor.
    wire = layDown->GetResult();
  }
  // Side 1 asks for the left of the guide and -1 for the right. The tool is given pointers to the
  // scene's factory and data, so callers declare it after the scene and it is destroyed first.
  std::unique_ptr<ZIMTopEuclidianDistanceTool> Tool(short iSide) {
    return ZIMCreateTopEuclidianDistanceTool(&factory, &data, iSide, factory.CreateConstantLaw(0, 1, kDistance));
  }
  ZIMBody* Point(const ZIMMathPoint& iPoint) { return ZIMCreateVertex(&factory, ZIMTopData(), iPoint); }
};

TEST(EuclidianDistanceTool, TellsTheParallelImageOfAWireEnd) {
  struct Row {
    std::string name;
    short side;
    ZIMMathPoint image;
    int answer;
  };
  // The images of the start (10, 30, 0).
  const Row rows[] = {
      {"on the left at the distance", 1, {10, 35, 0}, 1}, {"on the right, asked for", -1, {10, 25, 0}, 1},
      {"on the other side", 1, {10, 25, 0}, 0},           {"too far", 1, {10, 36, 0}, 0},
      {"out of the normal plane", 1, {13, 34, 0}, 0},
  };
  // A row with answer 0 breaks one condition only: (10, 25, 0) is 5 away but on the right, (10,
  // 36, 0) is 6 away, and (13, 34, 0) is 5 away but 3 ahead along the guide.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlaneScene scene;
    ASSERT_TRUE(scene.wire);
    // Taken before the tool exists, so a change made by its creation shows up as well as one made
    // by the query.
    const BodySnapshot supportBefore(scene.support), wireBefore(scene.wire);
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool = scene.Tool(row.side);
    // The start is passed as a new vertex at (10, 30, 0), not as the wire's own vertex, so the
    // answer cannot rest on a shared vertex.
    EXPECT_EQ(tool->IsParallelImage(&scene.factory, &scene.data, scene.support, scene.wire, {}, scene.Point(row.image),
                                    scene.Point({10, 30, 0})),
              row.answer);
    EXPECT_TRUE(supportBefore.IsUnchanged());
    EXPECT_TRUE(wireBefore.IsUnchanged());
  }
}

TEST(EuclidianDistanceTool, OnASolidTakesTheSideAboutTheMatterNormal) {
  // On the top of a solid box the matter normal is -z, so the left of a guide along +x is -y.
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMTopData data(&config);
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  std::unique_ptr<ZIMLayDownOperator> layDown =
      ZIMCreateTopLayDown(&factory, ZIMTopData(), ZIMCreatePolyline(&factory, {{10, 30, 40}, {90, 30, 40}}), box);
  layDown->Run();
  ZIMBody* wire = layDown->GetResult();
  ASSERT_TRUE(wire);
  std::unique_ptr<ZIMTopEuclidianDistanceTool> tool =
      ZIMCreateTopEuclidianDistanceTool(&factory, &data, 1, factory.CreateConstantLaw(0, 1, kDistance));
  const auto answer = [&](const ZIMMathPoint& iImage) {
    return tool->IsParallelImage(&factory, &data, box, wire, {}, ZIMCreateVertex(&factory, ZIMTopData(), iImage),
                                 ZIMCreateVertex(&factory, ZIMTopData(), {10, 30, 40}));
  };
  // Left is the normal cross the tangent: (0, 0, -1) x (1, 0, 0) = (0, -1, 0), so y goes from 30
  // to 25. On the sheet the same side leads to y = 35.
  EXPECT_EQ(answer({10, 25, 40}), 1);
  EXPECT_EQ(answer({10, 35, 40}), 0);
}

TEST(EuclidianDistanceTool, FindsTheImageOfAWireEndFromItsTangent) {
  struct Row {
    short side;
    ZIMMathPoint image;
  };
  for (const Row& row : {Row{1, {90, 35, 0}}, Row{-1, {90, 25, 0}}}) {
    SCOPED_TRACE(row.side);
    PlaneScene scene;
    ASSERT_TRUE(scene.wire);
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    dynamic_cast<ZIMWire*>(scene.wire->GetDomain(1))->GetExtremities(start, end);
    ASSERT_TRUE(end);
    // A separate body at the place of the wire's end; the call below receives both this body and
    // the wire's own end vertex.
    ZIMBody* endBody = scene.Point(end->GetMathPoint());
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool = scene.Tool(row.side);
    ZIMBody* image = nullptr;
    // The tangent is given as +x. For side 1 the offset is 5 * (0, 0, 1) x (1, 0, 0) = (0, 5, 0),
    // which takes (90, 30, 0) to (90, 35, 0); side -1 takes it to (90, 25, 0).
    tool->ComputeParallelImageFromTangent(&scene.factory, &scene.data, scene.support, scene.wire, {}, image, endBody,
                                          end, ZIMMathVector(1, 0, 0));
    ASSERT_TRUE(image);
    EXPECT_TRUE(IsValidOpenBody(image));
    ASSERT_EQ(image->GetNbDomains(), 1);
    const ZIMListPtrZIMVertex vertices = image->GetVertices();
    ASSERT_EQ(vertices.Size(), 1);
    EXPECT_LT(vertices.First()->GetMathPoint().DistanceTo(row.image), 1e-6);
    // The image found is the one that the test recognises.
    EXPECT_EQ(tool->IsParallelImage(&scene.factory, &scene.data, scene.support, scene.wire, {}, image, endBody), 1);
  }
}

TEST(EuclidianDistanceTool, ValidatesAPointOfTheSupportAsTheParallelOfACurvePoint) {
  struct Row {
    std::string name;
    short side;
    double distance;
    ZIMMathPoint point;
    int answer;
  };
  // Against the guide's point (50, 30, 0), whose tangent is +x.
  const Row rows[] = {
      {"on the left at the distance", 1, kDistance, {50, 35, 0}, 1},
      {"on the right, asked for", -1, kDistance, {50, 25, 0}, 1},
      {"a negative distance turns the side", 1, -kDistance, {50, 25, 0}, 1},
      {"on the other side", 1, kDistance, {50, 25, 0}, 0},
      {"at another distance", 1, kDistance, {50, 36, 0}, 0},
      {"out of the normal plane", 1, kDistance, {53, 34, 0}, 0},
      {"on the curve itself", 1, kDistance, {50, 30, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlaneScene scene;
    ASSERT_TRUE(scene.wire);
    std::unique_ptr<ZIMTopEuclidianDistanceTool> tool = scene.Tool(row.side);
    // ValidateInitSide receives a curve and a surface but no body, so the shell is handed over
    // beforehand.
    tool->SetShellBody(scene.support);
    ZIMEdge* guide = scene.wire->GetEdges().First();
    ZIMCurve* curve = guide->GetCurve();
    // Projecting the point gives its parameter without assuming how the laid curve is
    // parameterised.
    auto projection = ZIMCreateProjection(&scene.factory, &scene.config, ZIMMathPoint(50, 30, 0), curve);
    // The iteration starts before the first solution and NextPoint moves onto it, so the parameter
    // is read only after NextPoint has succeeded.
    projection->BeginningPoint();
    ASSERT_TRUE(projection->NextPoint());
    const ZIMCrvParam param = projection->GetParam();
    ZIMFace* face = scene.support->GetFaces().First();
    ZIMSurface* surface = face->GetSurface();
    auto foot = ZIMCreateProjection(&scene.factory, &scene.config, row.point, surface);
    foot->BeginningPoint();
    ASSERT_TRUE(foot->NextPoint());
    double measure = 0;
    // The distance passed here varies by row while the tool's own law stays at 5. With side 1 and
    // distance -5 the point expected is (50, 25, 0), the same as with side -1 and distance 5.
    EXPECT_EQ(tool->ValidateInitSide(curve, param, surface, foot->GetParam(), row.distance, &measure), row.answer);
    // The measure is checked only for an accepted point; the test expects nothing of it after a
    // refusal.
    if (row.answer == 1) {
      EXPECT_GT(measure, 0);
    }
  }
  PlaneScene scene;
  // Without a curve and a surface the answer is -1, distinct from the 0 of a point that was
  // examined and refused.
  EXPECT_EQ(scene.Tool(1)->ValidateInitSide(nullptr, ZIMCrvParam(0), nullptr, ZIMSurParam(), kDistance), -1);
}

}  // namespace
