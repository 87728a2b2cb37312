/*
 * Drives WireUtilities over a small chain of edges and checks the errors that the draft helpers
 * define or replace. The fixture builds one closed wire, and its tests cut a chain of the first
 * few edges from it. A place on such a chain is an edge index, counted from an offset, with a
 * parameter on that edge. A walk is checked twice, by the point it reaches and by measuring the
 * distance to that answer. The error tests need only a box and a factory.
 */
#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "ribbon/utilities/WireUtilities.h"
#include "ribbon/utilities/error_definition.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

/// A line of 10, a half circle of radius 3 whose edge runs backwards, a line of 10, and one of 6 that closes them.
class WireUtilitiesTest : public testing::Test {
 protected:
  static constexpr int kOffset = 5;
  static constexpr double kArc = 3 * ZIMPI;

  WireUtilitiesTest() {
    _Edges = ZIMCreateProfileWire(&_Factory, {{0, 0}, {10, 0}, ZIMProfile::Arc(13, 3), {10, 6}, {0, 6}})->GetEdges();
    // The arc is made again on the same curve and vertices with its ends swapped, so the edge runs
    // from (10, 6) to (10, 0). The chain walks it the other way, which the -1 in MakeChain
    // accounts for.
    const ZIMEdge* arc = _Edges[2];
    _Edges[2] = _Factory.CreateBody()->CreateEdge(arc->GetCurve(), arc->GetEndVertex(), arc->GetPoint(kSideEnd),
                                                  arc->GetStartVertex(), arc->GetPoint(kSideStart));
  }

  std::unique_ptr<WireUtilities> MakeChain(int iNbEdges) {
    ZIMListPtrZIMEdge edges = _Edges;
    edges.Resize(iNbEdges);
    return WireUtilities::CreateWireUtilities(edges, {1, -1, 1, 1}, kOffset, &_Factory, &_Config);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMListPtrZIMEdge _Edges;
};

TEST_F(WireUtilitiesTest, WalksAndMeasuresOpenAndClosedChains) {
  const struct {
    int nbEdges;
    int direction;
    double length;
    std::optional<ZIMMathPoint> reached;
  } walks[] = {
      {3, 1, 6 + kArc / 2, ZIMMathPoint(13, 3, 0)},
      {3, 1, 6 + kArc + 7, ZIMMathPoint(3, 6, 0)},
      {3, 1, 6 + kArc + 11, {}},
      {3, -1, 4 - 1e-7, ZIMMathPoint(0, 0, 0)},
      {3, -1, 4, ZIMMathPoint(0, 0, 0)},
      {3, -1, 5, {}},
      {4, -1, 4 + 6 + 10 + kArc / 2, ZIMMathPoint(13, 3, 0)},
      {4, 1, 6 + kArc + 10 + 2, ZIMMathPoint(0, 4, 0)},
      {4, 1, 27 + kArc, {}},
  };
  // Parameter 4 on the first line is the point (4, 0), so 6 leads forwards to the corner and half
  // an arc more to (13, 3). Backwards, 4 is all that an open chain has. A closed one goes on over
  // its joint, yet refuses 27 + kArc, which is 1 more than a whole turn.
  const ZIMCrvParam start(4.0);
  for (const auto& [nbEdges, direction, length, reached] : walks) {
    SCOPED_TRACE(length);
    const std::unique_ptr<WireUtilities> chain = MakeChain(nbEdges);
    int index = 0;
    ZIMCrvParam param;
    ASSERT_EQ(chain->CalcPosition(kOffset + 1, start, length, direction, index, param), reached.has_value());
    if (!reached) continue;
    ZIMMathPoint point;
    double measured = 0;
    ASSERT_TRUE(chain->Evaluate(index, param, &point, nullptr, nullptr));
    ASSERT_TRUE(chain->CalcCrvDistance(kOffset + 1, start, index, param, direction, measured));
    // The walk of 4 - 1e-7 passes here as (0, 0, 0), but the finer bound on the length still tells
    // it from the walk of 4.
    EXPECT_LT(point.DistanceTo(*reached), 1e-6);
    EXPECT_NEAR(measured, length, 1e-9);
  }
  // The first and the third line share no vertex, so no chain is made.
  EXPECT_FALSE(WireUtilities::CreateWireUtilities({_Edges[1], _Edges[3]}, {1, 1}, 0, &_Factory, &_Config));
}

TEST_F(WireUtilitiesTest, FindsItsEndsAndItsCrossings) {
  const std::unique_ptr<WireUtilities> chain = MakeChain(2);
  int index = 0;
  ZIMCrvParam param;
  ZIMMathPoint point;
  ZIMMathDirection tangent;
  ASSERT_TRUE(chain->GetExtremity(false, index, param, &point, &tangent));
  EXPECT_LT(point.DistanceTo({10, 6, 0}) + tangent.GetAngleTo({-1, 0, 0}), 1e-9);

  // The plane x = 11.8 cuts the arc at y = 3 - 2.4 and y = 3 + 2.4; the point (12, 9) selects the
  // upper one.
  ZIMSurface* twice = _Factory.CreatePlane(ZIMMathPlane({11.8, 0, 0}, {1, 0, 0}));
  ASSERT_TRUE(chain->FindIntersection(twice, {12, 9, 0}, index, param));
  chain->Evaluate(index, param, &point, nullptr, nullptr);
  EXPECT_LT(point.DistanceTo({11.8, 5.4, 0}), 1e-9);

  const auto faceOn = [](ZIMSurface* iPlane) { return ZIMCreateSheet(iPlane, {-20, -20, 20, 20})->GetFaces().First(); };
  ZIMEdge* edge = nullptr;
  // Two crossings are refused here, where no point selects one. The plane y = 3 meets the chain
  // once, and the index is then the position 2 in the chain, without kOffset.
  EXPECT_FALSE(chain->IntersectionIndex(faceOn(twice), index, &param, nullptr, edge));
  ASSERT_TRUE(chain->IntersectionIndex(faceOn(_Factory.CreatePlane(ZIMMathPlane({0, 3, 0}, {0, 1, 0}))), index, &param,
                                       nullptr, edge));
  EXPECT_EQ(index, 2);
  EXPECT_LT(edge->EvalPoint(param).DistanceTo({13, 3, 0}), 1e-9);
}

TEST(ErrorDefinition, LocatesDraftFailuresAndReplacesErrorsThatSayNothing) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 1, 1, 1);
  // Of these three entries one is null and one a repeat; two bodies locate the error.
  ZIMListPtrZIMFace faces{box->GetFaces()[1], nullptr, box->GetFaces()[1]};
  ZIMListPtrZIMFace none;
  const std::optional<ZIMError> collision = ZIMDraftDefineError(6165, &factory, box, faces, none);
  ASSERT_TRUE(collision);
  EXPECT_THROW(collision->Raise(), ZIMTopOpInError);
  EXPECT_EQ(collision->GetDiagnosisList().First().GetFirstLocation().Size(), 2);
  EXPECT_EQ(ZIMDraftUpdateError(*collision, box)->GetDiagnosisList().First().GetFirstLocation(),
            ZIMListPtrZIMBody{box});
  EXPECT_TRUE(ZIMDraftDefineError(6153, nullptr)->GetDiagnosisList().IsEmpty());
  EXPECT_FALSE(ZIMDraftDefineError(6160, box));

  EXPECT_TRUE(ZIMRedefineError(*collision, 35, "TopOpIntDraftInternalError").IsSameAs(*collision));
  EXPECT_EQ(
      ZIMRedefineError(ZIMTopOpIntError(38, "TopOpIntDraftRelimitation"), 35, "TopOpIntDraftInternalError").GetId(),
      35);
  EXPECT_EQ(ZIMRedefineError(ZIMTopObjInputError("bad"), 39, "TopOpIntDraftInitialization").GetId(), 39);
}

}  // namespace
