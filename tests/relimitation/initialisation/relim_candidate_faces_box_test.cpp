// Boundary loops against parameter boxes (inside zones, the seam of a cylinder, a face built on a box), and the ends
// of the chains of a loop on one relimitation face of a cube of side 10.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kPi = std::numbers::pi;
constexpr int kOutside = ZIMTopRibSupport::kOutsideLimits;

ZIMSurParam ParamOn(ZIMFace* iFace, ZIMVertex* iVertex) {
  ZIMSurParam param;
  EXPECT_TRUE(TopologicalBasic::GetGeometryOn(nullptr, iFace, nullptr, iVertex, param));
  return param;
}

bool BoundsEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  return iVertex && (iEdge->GetStartVertex() == iVertex || iEdge->GetEndVertex() == iVertex);
}

bool IsError(const std::function<void()>& iCall, const char* iKey) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetMsgId() == iKey;
  }
  return false;
}

/// A loop of the border elements of a region: each edge of a face of the region whose face across is not in it, with
/// that face as relimitation face (none when iIsFree). The given edge comes first, and stays first once sorted.
std::unique_ptr<ZIMRelimCandidateFaces> RegionLoop(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell,
                                                   const std::vector<ZIMFace*>& iRegion, ZIMEdge* iFirst,
                                                   bool iIsFree = false) {
  auto loop = std::make_unique<ZIMRelimCandidateFaces>(iConfig);
  loop->SetBody(iBody);
  loop->SetShell(iShell);
  struct Element {
    ZIMEdge* edge;
    ZIMFace* initial;
    ZIMFace* across;
  };
  std::vector<Element> elements;
  for (ZIMFace* face : iRegion) {
    for (ZIMEdge* edge : face->GetEdges()) {
      ZIMFace* across = nullptr;
      for (ZIMFace* other : iShell->GetFaces())
        if (other != face && other->GetEdges().Contains(edge)) across = other;
      if (std::find(iRegion.begin(), iRegion.end(), across) != iRegion.end()) continue;
      const Element element{edge, face, iIsFree ? nullptr : across};
      if (edge == iFirst)
        elements.insert(elements.begin(), element);
      else
        elements.push_back(element);
    }
  }
  for (const Element& element : elements) loop->AddBorderElement(element.edge, element.initial, element.across);
  EXPECT_TRUE(loop->SortBorderElements(1));
  return loop;
}

class CubeLoopTest : public testing::Test {
 protected:
  CubeLoopTest() : _Cube(ZIMCreateBox(&_Factory, 10, 10, 10)), _CubeSnapshot(_Cube) {}
  ~CubeLoopTest() override {
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    ExpectValidSolid(_Cube, 1000);
  }

  ZIMShell* Shell() const { return _Cube->GetFirstShell(); }
  ZIMFace* FaceAt(const ZIMMathPoint& iCentre) const {
    for (ZIMFace* face : _Cube->GetFaces())
      if (face->GetBoundingBox().GetCenter().DistanceTo(iCentre) < kTolerance) return face;
    return nullptr;
  }
  ZIMFace* Top() const { return FaceAt({5, 5, 10}); }
  ZIMEdge* EdgeAt(const ZIMMathPoint& iCentre) const {
    for (ZIMEdge* edge : _Cube->GetEdges())
      if (edge->GetBoundingBox().GetCenter().DistanceTo(iCentre) < kTolerance) return edge;
    return nullptr;
  }
  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Cube->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < kTolerance) return vertex;
    return nullptr;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
};

// The top face's loop, from its edge on the low-u side of its parameters, against three boxes: one holding it
// strictly, one whose low-u side carries that edge, one whose high-u side crosses the face. A zone is entered at the
// start of its first element and left at the end of its last one, along the loop. The loop runs its edges backwards,
// so that the edge beyond the box at both its ends carries its zone on, and the next one, entered from beyond, splits.
TEST_F(CubeLoopTest, InsideZonesOfTheTopFaceWithinBoxes) {
  ZIMFace* top = Top();
  const ZIMSurLimits limits = *top->GetLimits();
  ASSERT_NEAR(limits.GetSizeU(), 10, kTolerance);
  ASSERT_NEAR(limits.GetSizeV(), 10, kTolerance);
  const double lowU = limits.GetLowU(), lowV = limits.GetLowV(), highU = limits.GetHighU(), highV = limits.GetHighV();
  ZIMEdge* onLowU = nullptr;
  for (ZIMEdge* edge : top->GetEdges())
    if (std::abs(ParamOn(top, edge->GetStartVertex())[0] - lowU) < kTolerance &&
        std::abs(ParamOn(top, edge->GetEndVertex())[0] - lowU) < kTolerance)
      onLowU = edge;
  ASSERT_TRUE(onLowU);

  struct Zone {
    int first, last, startCode, endCode;
    double startU, endU;
  };
  struct Case {
    const char* name;
    ZIMSurLimits box;
    bool isSplit;
    std::vector<Zone> zones;
    bool isConnected;
  };
  const std::vector<Case> cases = {
      {"holding the face", {lowU - 1, lowV - 1, highU + 1, highV + 1}, false, {{1, 4, 0, 0, lowU, lowU}}, true},
      {"along its low-u edge", {lowU, lowV - 1, highU + 1, highV + 1}, true, {{2, 4, kLowU, kLowU, lowU, lowU}}, false},
      {"crossing it",
       {lowU - 1, lowV - 1, lowU + 6, highV + 1},
       true,
       {{1, 3, 0, kOutside, lowU, highU}, {4, 4, kOutside, 0, highU, lowU}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loop = RegionLoop(&_Config, _Cube, Shell(), {top}, onLowU);
    ZIMEdge* first = nullptr;
    loop->GetRCFBorderEdge(1, first);
    ASSERT_EQ(first, onLowU);
    EXPECT_EQ(loop->FindInsideZonesWithinBoxLimits(c.box, _Factory.GetResolution()), c.isSplit);
    ASSERT_EQ(loop->GetNbInsideZones(), static_cast<int>(c.zones.size()));
    for (int z = 1; z <= loop->GetNbInsideZones(); ++z) {
      const ZIMRelimCandidateFaces::InsideZone& zone = loop->GetInsideZoneData(z);
      const Zone& expected = c.zones[static_cast<std::size_t>(z - 1)];
      EXPECT_EQ(zone.first, expected.first) << z;
      EXPECT_EQ(zone.last, expected.last) << z;
      EXPECT_EQ(zone.startCode, expected.startCode) << z;
      EXPECT_EQ(zone.endCode, expected.endCode) << z;
      EXPECT_NEAR(zone.start[0], expected.startU, kTolerance) << z;
      EXPECT_NEAR(zone.end[0], expected.endU, kTolerance) << z;
      EXPECT_FALSE(zone.isUsed);
    }
    EXPECT_EQ(loop->AreFirstAndLastInsideZonesConnected(), c.isConnected);
    // A plane closes in neither direction.
    ZIMRawCollint frontier;
    loop->GetListOfEdgeOnFrontierU(frontier);
    loop->GetListOfEdgeOnFrontierV(frontier);
    EXPECT_TRUE(frontier.IsEmpty());
    loop->SetInsideZoneIsUsed(1);
    EXPECT_TRUE(loop->GetInsideZoneData(1).isUsed);
  }
}

// Four empty sides make a face of the box on the plane of the top: sides of 3 and 5, four corners, area 15.
TEST_F(CubeLoopTest, ABorderOnABoxOfThePlane) {
  ZIMFace* top = Top();
  short orientation = 0;
  ZIMSurface* plane = top->GetSurface(&orientation);
  const ZIMSurLimits limits = *top->GetLimits();
  const ZIMSurLimits box(limits.GetLowU() + 1, limits.GetLowV() + 2, limits.GetLowU() + 4, limits.GetLowV() + 7);

  ZIMBody* body = _Factory.CreateBody();
  const auto loop = RegionLoop(&_Config, body, Shell(), {top}, nullptr);
  ZIMFace* face = body->CreateFace();
  face->SetSurface(plane, orientation);
  ZIMLoop* border = body->CreateLoop(ZIMLocation::kOuter);
  face->AddLoop(border);
  ZIMListPtrZIMEdge bottom, right, upper, left;
  ASSERT_TRUE(loop->CreateBorderOnBoxLimits(box, bottom, right, upper, left, border, face));

  const std::vector<std::pair<ZIMListPtrZIMEdge*, double>> sides = {{&bottom, 3}, {&right, 5}, {&upper, 3}, {&left, 5}};
  for (const auto& [edges, length] : sides) {
    ASSERT_EQ(edges->Size(), 1);
    EXPECT_NEAR(edges->First()->GetLength(), length, kTolerance);
  }
  EXPECT_TRUE(border->IsClosed());
  EXPECT_EQ(face->GetVertices().Size(), 4);
  EXPECT_NEAR(ComputeArea(face), 15, kTolerance);
  ZIMShell* shell = body->CreateShell();
  shell->AddCell(face, 1);
  body->AddDomain(shell);
  EXPECT_TRUE(IsValidOpenBody(body));
  _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
}

// On a face of the top's loop the chain is the one edge between them, kept at both ends for convex corners; beyond
// each end are the top's next edge and the face across it. The front face of the region {top, left side} holds a
// chain of two edges that ends at (10, 0, 10), beyond which lies the right face, and at (0, 0, 0), beyond which lies
// the bottom.
TEST_F(CubeLoopTest, ExtrapolationVerticesAtTheEndsOfTheChains) {
  ZIMFace* top = Top();
  ZIMFace* bottom = FaceAt({5, 5, 0});
  const auto loop = RegionLoop(&_Config, _Cube, Shell(), {top}, nullptr);
  for (const ZIMMathPoint& centre : {ZIMMathPoint(0, 5, 5), ZIMMathPoint(10, 5, 5), ZIMMathPoint(5, 0, 5)}) {
    SCOPED_TRACE(centre);
    ZIMFace* side = FaceAt(centre);
    ZIMEdge* between = EdgeAt({centre[0], centre[1], 10});
    ASSERT_TRUE(side && between);
    ZIMVertex* first = nullptr;
    ZIMVertex* second = nullptr;
    ZIMRelimCandidateFaces::ExtrapolationChain chain;
    ASSERT_TRUE(loop->GetFirstExtrapolationVertices(1, side, first, second, &chain));
    EXPECT_TRUE(first != second && BoundsEdge(first, between) && BoundsEdge(second, between));
    for (const ZIMRelimCandidateFaces::ChainEnd& end : {chain.first, chain.second}) {
      EXPECT_EQ(end.endEdge, between);
      EXPECT_EQ(end.initialFace, top);
      ASSERT_TRUE(end.adjacentEdge && end.adjacentFace);
      EXPECT_TRUE(end.adjacentEdge != between && BoundsEdge(end.vertex, end.adjacentEdge));
      EXPECT_TRUE(top->GetEdges().Contains(end.adjacentEdge) &&
                  end.adjacentFace->GetEdges().Contains(end.adjacentEdge));
      EXPECT_TRUE(end.adjacentFace != side && end.adjacentFace != top && end.adjacentFace != bottom);
    }
    EXPECT_FALSE(loop->GetFirstExtrapolationVertices(-1, side, first, second));
    EXPECT_TRUE(first == nullptr && second == nullptr);
  }
  ZIMVertex* first = nullptr;
  ZIMVertex* second = nullptr;
  EXPECT_FALSE(loop->GetFirstExtrapolationVertices(1, bottom, first, second));

  // Before the level that improves the placement, the neighbours are found only when asked for.
  ZIMFace* front = FaceAt({5, 0, 5});
  for (const int level : {ZIMQRXVersionLevel_Draft_InitClosedRelim2 - 1, int{ZIMQRXNewestLevel}}) {
    ZIMSoftwareConfiguration config(level);
    loop->SetConfig(&config);
    std::vector<ZIMRelimCandidateFaces::ExtrapolationChain> chains;
    ASSERT_TRUE(loop->GetExtrapolationVertices(1, front, chains));
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].first.adjacentFace != nullptr, level == ZIMQRXNewestLevel);
  }
  loop->SetConfig(&_Config);

  const auto region = RegionLoop(&_Config, _Cube, Shell(), {top, FaceAt({0, 5, 5})}, nullptr);
  ASSERT_EQ(region->GetNumberOfBorderEdges(), 6);
  ZIMRelimCandidateFaces::ExtrapolationChain chain;
  ASSERT_TRUE(region->GetFirstExtrapolationVertices(1, front, first, second, &chain));
  const struct {
    ZIMMathPoint at;
    ZIMFace* beyond;
  } ends[] = {{{10, 0, 10}, FaceAt({10, 5, 5})}, {{0, 0, 0}, bottom}};
  for (const auto& [at, beyond] : ends) {
    SCOPED_TRACE(at);
    ZIMVertex* vertex = VertexAt(at);
    const ZIMRelimCandidateFaces::ChainEnd& end = chain.first.vertex == vertex ? chain.first : chain.second;
    EXPECT_EQ(end.vertex, vertex);
    EXPECT_EQ(end.adjacentFace, beyond);
    ASSERT_TRUE(end.endEdge);
    EXPECT_TRUE(front->GetEdges().Contains(end.endEdge) && BoundsEdge(vertex, end.endEdge));
  }
  EXPECT_TRUE(IsError(
      [&] {
        RegionLoop(&_Config, _Cube, Shell(), {top}, nullptr, true)
            ->GetFirstExtrapolationVertices(1, front, first, second);
      },
      "TopOpIntBadTopology"));
}

// With the bottom standing in as the top's draft face on the high side, every element gets it, and it serves the top,
// or the face that shares an edge with the top; the one edge between the top and the front answers for it.
TEST_F(CubeLoopTest, DraftFacesOfTheTopLoop) {
  ZIMFace* top = Top();
  ZIMFace* bottom = FaceAt({5, 5, 0});
  ZIMFace* front = FaceAt({5, 0, 5});
  ZIMFace* left = FaceAt({0, 5, 5});
  const auto loop = RegionLoop(&_Config, _Cube, Shell(), {top}, nullptr);
  ZIMRlmRib ribbon;
  loop->ActivateDraftFacesIndexes(&ribbon, true);
  EXPECT_FALSE(loop->IsDraftFaceSeen(bottom));

  loop->AddInitFaceOfDraftFace(top);
  loop->AddHighDraftFace(bottom);
  loop->ActivateDraftFacesIndexes(&ribbon, true);
  EXPECT_TRUE(loop->IsDraftFaceSeen(bottom));
  EXPECT_FALSE(loop->IsDraftFaceSeen(top));
  EXPECT_TRUE(loop->CheckIfGoodCombination(top, bottom, left));
  EXPECT_TRUE(loop->CheckIfGoodCombination(left, bottom, front));
  EXPECT_FALSE(loop->CheckIfGoodCombination(left, bottom, bottom));
  EXPECT_FALSE(loop->CheckIfGoodCombination(top, left, front));
  EXPECT_EQ(loop->GetUniqueBorderEdge(bottom, front), EdgeAt({5, 0, 10}));
  EXPECT_EQ(loop->GetUniqueBorderEdge(bottom, top), nullptr);
  EXPECT_TRUE(IsError([&] { loop->AddLowDraftFace(nullptr); }, "TopOpIntRibbonInternalError"));
}

// A shell of two faces on two cylinders of radius 1, v from -2 to 8, that meet along the seam u = 0 of the first one
// and along u = pi. The face on the first one covers u from 0 to pi and v from 0 to 5. In the box [0, 4] x [-2, 8] its
// seam edge lies on the low-u side; the seam is left uncovered from v = 5 to 8 and from -2 to 0, and the face built on
// the box, round the first face, has the area 40 - 5 pi.
TEST(RelimCandidateFacesSeam, EdgesOnTheClosureFrontierAndAFaceRoundTheRegion) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMSurface* first = factory.CreateCylinder(ZIMMathAxis(), 1, -2, 8, 0, 2 * kPi);
  ZIMSurface* second = factory.CreateCylinder(ZIMMathAxis(), 1, -2, 8, 0, 2 * kPi);
  ASSERT_TRUE(first->IsClosedInU());
  ASSERT_NEAR(first->GetLimits().GetHighU(), 2 * kPi, kTolerance);
  BodySketch sketch(&factory);
  ZIMEdge* seam = sketch.AddEdge(
      {factory.CreatePLine({0, 0}, {0, 5}, first), factory.CreatePLine({2 * kPi, 0}, {2 * kPi, 5}, second)});
  ZIMEdge* middle =
      sketch.AddEdge({factory.CreatePLine({kPi, 0}, {kPi, 5}, first), factory.CreatePLine({kPi, 0}, {kPi, 5}, second)});
  const ZIMOrientedCell low = sketch.AddLine(first, {0, 0}, {kPi, 0});
  const ZIMOrientedCell high = sketch.AddLine(first, {kPi, 5}, {0, 5});
  ZIMFace* region = sketch.AddFace(first, {{low, {middle}, high, {seam, -1}}});
  sketch.AddFace(second, {{sketch.AddLine(second, {kPi, 0}, {2 * kPi, 0}),
                           {seam},
                           sketch.AddLine(second, {2 * kPi, 5}, {kPi, 5}),
                           {middle, -1}}});
  ZIMBody* body = sketch.GetBody();
  ASSERT_TRUE(IsValidOpenBody(body));

  const auto loop = RegionLoop(&config, body, sketch.GetShell(), {region}, seam, true);
  const ZIMSurLimits box(0, -2, 4, 8);
  EXPECT_TRUE(loop->FindInsideZonesWithinBoxLimits(box, factory.GetResolution()));
  ZIMRawCollint onU, onV;
  loop->GetListOfEdgeOnFrontierU(onU);
  loop->GetListOfEdgeOnFrontierV(onV);
  EXPECT_EQ(onU, ZIMRawCollint{1});
  EXPECT_TRUE(onV.IsEmpty());
  ASSERT_EQ(loop->GetNbInsideZones(), 1);
  EXPECT_EQ(loop->GetInsideZoneData(1).first, 2);
  EXPECT_EQ(loop->GetInsideZoneData(1).startCode, kLowU);
  EXPECT_EQ(loop->GetInsideZoneData(1).endCode, kLowU);

  int sideU = 0, sideV = -7;
  ZIMListPtrZIMEdge gapsU, gapsV;
  ASSERT_TRUE(loop->CreateEdgesOnBoxLimits(box, sideU, gapsU, sideV, gapsV));
  EXPECT_EQ(sideU, kLowU);
  EXPECT_EQ(sideV, -7);
  EXPECT_TRUE(gapsV.IsEmpty());
  ASSERT_EQ(gapsU.Size(), 2);
  EXPECT_NEAR(gapsU[1]->GetLength(), 3, kTolerance);
  EXPECT_NEAR(gapsU[2]->GetLength(), 2, kTolerance);
  EXPECT_EQ(gapsU[1]->GetStartVertex(), seam->GetEndVertex());
  EXPECT_EQ(gapsU[2]->GetEndVertex(), seam->GetStartVertex());
  for (ZIMEdge* gap : gapsU) EXPECT_EQ(gap->GetCurve()->GetPCurves(first).size(), 2u);

  // Down the low-u side: the upper gap, round the region, and the lower gap.
  ZIMFace* around = body->CreateFace();
  around->SetSurface(first, 1);
  ZIMLoop* border = body->CreateLoop(ZIMLocation::kOuter);
  around->AddLoop(border);
  ZIMListPtrZIMEdge bottom, right, top;
  ZIMListPtrZIMEdge left = {gapsU[1], static_cast<ZIMEdge*>(high.cell), middle, static_cast<ZIMEdge*>(low.cell),
                            gapsU[2]};
  ASSERT_TRUE(loop->CreateBorderOnBoxLimits(box, bottom, right, top, left, border, around));
  ASSERT_TRUE(bottom.Size() == 1 && right.Size() == 1 && top.Size() == 1);
  EXPECT_NEAR(bottom.First()->GetLength(), 4, kTolerance);
  EXPECT_NEAR(right.First()->GetLength(), 10, kTolerance);
  EXPECT_NEAR(top.First()->GetLength(), 4, kTolerance);
  EXPECT_TRUE(border->IsClosed());
  EXPECT_NEAR(ComputeArea(around), 40 - 5 * kPi, 1e-6);
  ZIMBody* complement = factory.CreateBody();
  ZIMShell* shell = complement->CreateShell();
  shell->AddCell(around, -1);
  complement->AddDomain(shell);
  EXPECT_TRUE(IsValidOpenBody(complement));
}

// Across the seam of a revolved cylinder lies the other half of it, on the same surface: no edge is needed there, and
// nothing is reported.
TEST(RelimCandidateFacesSeam, NoEdgeWhereTheSeamIsInsideTheShell) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* cylinder = ZIMCreateRevolve(&factory, ZIMProfile::Rectangle(0, 0, 2, 5));
  ZIMFace* half = nullptr;
  for (ZIMFace* face : cylinder->GetFaces())
    if (face->GetSurface()->IsClosedInU() && !half) half = face;
  ASSERT_TRUE(half);
  const auto loop = RegionLoop(&config, cylinder, cylinder->GetFirstShell(), {half}, nullptr);
  const ZIMSurLimits box = *half->GetLimits();
  EXPECT_TRUE(loop->FindInsideZonesWithinBoxLimits(box, factory.GetResolution()));
  ZIMRawCollint onU;
  loop->GetListOfEdgeOnFrontierU(onU);
  EXPECT_EQ(onU.Size(), 2);
  const std::size_t reports = ZIMGetNullReportCount();
  int sideU = 0, sideV = 0;
  ZIMListPtrZIMEdge gapsU, gapsV;
  EXPECT_FALSE(loop->CreateEdgesOnBoxLimits(box, sideU, gapsU, sideV, gapsV));
  EXPECT_EQ(ZIMGetNullReportCount(), reports);
  EXPECT_TRUE(gapsU.IsEmpty());
}

}  // namespace
