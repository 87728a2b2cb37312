// Edge ribbons and their order on real bodies: the box [0, 100] x [0, 60] x [0, 40], whose edges meet three by three
// at right angles, and a prism of height 40 whose outline runs straight along y = 0, round a half circle centred on
// (100, 30) and straight back along y = 60, so that its top edges there form one tangent chain.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/test_names.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

class EdgeRibbonTest : public testing::Test {
 protected:
  EdgeRibbonTest()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _BoxSnapshot(_Box),
        _Prism(
            ZIMCreatePrism(&_Factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40)),
        _PrismSnapshot(_Prism) {}
  ~EdgeRibbonTest() override {
    EXPECT_TRUE(_BoxSnapshot.IsUnchanged());
    EXPECT_TRUE(_PrismSnapshot.IsUnchanged());
  }

  /// The edge between the two points.
  ZIMEdge* FindEdge(ZIMBody* iBody, const ZIMMathPoint& iFirst, const ZIMMathPoint& iSecond) const {
    const auto isAt = [this](const ZIMVertex* iVertex, const ZIMMathPoint& iPoint) {
      return iVertex && iVertex->GetMathPoint().DistanceTo(iPoint) < _Factory.GetResolution();
    };
    for (ZIMEdge* edge : iBody->GetEdges())
      if ((isAt(edge->GetStartVertex(), iFirst) && isAt(edge->GetEndVertex(), iSecond)) ||
          (isAt(edge->GetStartVertex(), iSecond) && isAt(edge->GetEndVertex(), iFirst)))
        return edge;
    return nullptr;
  }
  ZIMFace* FindFace(ZIMBody* iBody, const ZIMMathPoint& iPoint) const {
    for (ZIMFace* face : iBody->GetFaces())
      if (face->GetBoundingBox().IsContaining(iPoint, _Factory.GetResolution())) return face;
    return nullptr;
  }
  std::unique_ptr<ZIMEdgeFilletRibbon> Ribbon(ZIMBody* iBody, ZIMEdge* iEdge, double iRadius) {
    return std::make_unique<ZIMEdgeFilletRibbon>(iRadius, iEdge, iBody, iBody, &_Config, Type::kTangency, nullptr,
                                                 nullptr);
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _BoxSnapshot;
  ZIMBody* _Prism;
  BodySnapshot _PrismSnapshot;
};

}  // namespace

TEST_F(EdgeRibbonTest, ABoxEdgeIsAChainOfOneEdgeBetweenTheTopAndTheFront) {
  ZIMEdge* edge = FindEdge(_Box, {0, 0, 40}, {100, 0, 40});
  ASSERT_TRUE(edge);
  auto ribbon = Ribbon(_Box, edge, 10);
  ASSERT_TRUE(ribbon->IsValid());
  EXPECT_EQ(ribbon->GetRibbonType(), ZIMEdgeRibbon::RibbonType::kEdgeFillet);

  const ZIMListPtrZIMEdge* chain = ribbon->GetMacroEdge();
  ASSERT_TRUE(chain);
  EXPECT_EQ(*chain, ZIMListPtrZIMEdge({edge}));
  EXPECT_EQ(ribbon->GetOriEdge(), ZIMRawCollint({1}));
  EXPECT_EQ(ribbon->GetStartVertex(), edge->GetStartVertex());
  EXPECT_EQ(ribbon->GetEndVertex(), edge->GetEndVertex());
  ZIMTopSharpness sharpness;
  ASSERT_TRUE(ribbon->GetSharpness(sharpness));
  EXPECT_EQ(sharpness, (ZIMTopSharpness{kSharp, 1}));  // Convex about the matter.
  EXPECT_FALSE(ribbon->IsOnSkinSupport());

  // The two faces of the edge, the one on the chain's first side first.
  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  EXPECT_EQ(ribbon->GetInitEdge(first, second), edge);
  ZIMFace* top = FindFace(_Box, {50, 30, 40});
  ZIMFace* front = FindFace(_Box, {50, 0, 20});
  ASSERT_TRUE(top && front);
  EXPECT_TRUE((first == top && second == front) || (first == front && second == top));
  EXPECT_TRUE(ribbon->GetSA()->GetSideOneFaces().Contains(first));

  // A one-edge chain has no neighbour; an edge off it stands before its first edge.
  EXPECT_EQ(ribbon->GetNextAuthorizedEdge(edge, 1, first, second), nullptr);
  EXPECT_EQ(ribbon->GetNextAuthorizedEdge(edge, -1, first, second), nullptr);
  EXPECT_EQ(ribbon->GetNextAuthorizedEdge(FindEdge(_Box, {0, 0, 0}, {0, 0, 40}), 1, first, second), edge);
  EXPECT_FALSE(ribbon->IsLyingOn(FindEdge(_Box, {0, 0, 0}, {0, 0, 40})));
}

TEST_F(EdgeRibbonTest, TheRadiusIsConstantUntilASecondOneDiffersByTheResolution) {
  ZIMEdge* edge = FindEdge(_Box, {0, 0, 40}, {100, 0, 40});
  // Half a millimetre, so that one resolution more is a difference of at least the resolution in doubles.
  auto ribbon = Ribbon(_Box, edge, 0.5);
  ZIMListPtrZIMFilletRadius radii;
  ribbon->GetRadii(radii);
  ASSERT_EQ(radii.Size(), 1);
  EXPECT_EQ(radii.First()->GetRadius(), 0.5);
  EXPECT_FALSE(ribbon->IsVariable());

  const double resolution = _Factory.GetResolution();
  EXPECT_TRUE(ribbon->AddSpec(0.5 + resolution / 2, edge));
  EXPECT_FALSE(ribbon->IsVariable());
  EXPECT_TRUE(ribbon->AddSpec(0.5 + resolution, edge));
  EXPECT_TRUE(ribbon->IsVariable());
  // A radius placed off the chain is refused.
  EXPECT_FALSE(ribbon->AddSpec(10, FindEdge(_Box, {0, 0, 0}, {0, 0, 40})));

  // The ribbon keeps the specification it is given without owning it.
  ZIMFilletRadius given(10, edge);
  auto other = std::make_unique<ZIMEdgeFilletRibbon>(&given, _Box, _Box, &_Config, Type::kTangency, nullptr, nullptr);
  EXPECT_FALSE(other->IsVariable());
  const double ratio = 0.5;
  ZIMFilletRadius withRatio(10, edge, &ratio);
  EXPECT_TRUE(ZIMEdgeFilletRibbon(&withRatio, _Box, _Box, &_Config, Type::kTangency, nullptr, nullptr).IsVariable());
}

TEST_F(EdgeRibbonTest, AFilletRibbonContainsAnotherOfItsChainAndRadius) {
  ZIMEdge* edge = FindEdge(_Box, {0, 0, 40}, {100, 0, 40});
  auto ribbon = Ribbon(_Box, edge, 10);
  EXPECT_TRUE(ribbon->Contains(Ribbon(_Box, edge, 10).get()));
  EXPECT_FALSE(ribbon->Contains(Ribbon(_Box, FindEdge(_Box, {0, 0, 0}, {0, 0, 40}), 10).get()));
  // The same chain with another radius cannot be told apart from a user's mistake.
  EXPECT_EQ(CodeOf([&] { ribbon->Contains(Ribbon(_Box, edge, 12).get()); }), kCodeBadRadius);
}

TEST_F(EdgeRibbonTest, ATangentChainRunsThroughTheSmoothVerticesAndIsOneSuperEdge) {
  // The top edge along y = 0 goes on round the half circle and back along y = 60; it stops at the sharp corners of
  // the side x = 0.
  ZIMEdge* seed = FindEdge(_Prism, {0, 0, 40}, {100, 0, 40});
  ASSERT_TRUE(seed);
  auto ribbon = Ribbon(_Prism, seed, 5);
  ASSERT_TRUE(ribbon->IsValid());
  const ZIMListPtrZIMEdge* chain = ribbon->GetMacroEdge();
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->Size(), 3);
  EXPECT_TRUE(chain->Contains(FindEdge(_Prism, {0, 60, 40}, {100, 60, 40})));
  EXPECT_TRUE(chain->Contains(FindEdge(_Prism, {100, 0, 40}, {100, 60, 40})));
  const std::vector<ZIMMathPoint> ends = {ribbon->GetStartVertex()->GetMathPoint(),
                                          ribbon->GetEndVertex()->GetMathPoint()};
  EXPECT_NEAR(std::min(ends[0].DistanceTo({0, 0, 40}), ends[1].DistanceTo({0, 0, 40})), 0, 1e-9);
  EXPECT_NEAR(std::min(ends[0].DistanceTo({0, 60, 40}), ends[1].DistanceTo({0, 60, 40})), 0, 1e-9);
  // Each edge of the chain grows the same chain.
  for (ZIMEdge* edge : *chain) EXPECT_TRUE(ribbon->Contains(Ribbon(_Prism, edge, 5).get()));
  // The walk along the chain goes edge by edge, with the top face on the same side all along.
  ZIMFace* top = FindFace(_Prism, {50, 30, 40});
  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  EXPECT_EQ(ribbon->GetNextAuthorizedEdge((*chain)[1], -1, first, second), nullptr);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(ribbon->GetNextAuthorizedEdge((*chain)[i], 1, first, second), (*chain)[i + 1]);
    EXPECT_TRUE(first == top || second == top);
    EXPECT_EQ(first == top, ribbon->GetSA()->GetSideOneFaces().First() == top);
  }
  EXPECT_EQ(ribbon->GetNextAuthorizedEdge((*chain)[3], 1, first, second), nullptr);
  // A stopping face ends the walk before the edge that lies on it, the one along y = 60.
  ZIMFace* back = FindFace(_Prism, {50, 60, 20});
  ASSERT_TRUE(back);
  ribbon->SetStoppingFaces({back});
  ZIMEdge* alongBack = FindEdge(_Prism, {0, 60, 40}, {100, 60, 40});
  for (const int direction : {-1, 1}) {
    ZIMEdge* neighbour = (*chain)[2 + direction];
    EXPECT_EQ(ribbon->GetNextAuthorizedEdge((*chain)[2], direction, first, second),
              neighbour == alongBack ? nullptr : neighbour);
  }

  ZIMRibbonsReorder reorder(_Prism, &_Config, false, false, false);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  reorder.ComputeOrder({ribbon.get()}, order, positions);
  ASSERT_EQ(order.Size(), 1);
  EXPECT_EQ(positions, ZIMRawCollint({1}));
  ASSERT_TRUE(order.First()->getListOfEdge());
  EXPECT_EQ(order.First()->getListOfEdge()->Size(), 3);
  EXPECT_EQ(order.First()->getRadius(), 5);
  EXPECT_TRUE(reorder.GetVertexRecords().empty());
}

namespace {

/// Ribbons on the three edges at the corner (0, 0, 40) of the box, in this order: along x, along y, down z.
struct CornerCase {
  const char* name;
  std::vector<double> radii;
  bool isTrueMultiRibbon;
  /// From 1 for each ribbon, the position in the order.
  std::vector<int> positions;
  /// Per ribbon: whether it stops at the corner.
  std::vector<bool> stops;
};

const CornerCase kCornerCases[] = {
    // The largest first; the middle one stops on it; the smallest comes after both and does not stop.
    {"radii 2, 4, 6", {2, 4, 6}, false, {3, 2, 1}, {false, true, false}},
    {"radii 6, 4, 2", {6, 4, 2}, false, {1, 2, 3}, {false, true, false}},
    // Two ribbons: the smaller stops on the larger, which comes first; the third edge is only sharp.
    {"radii 3, 5", {3, 5}, false, {2, 1}, {true, false}},
    // Of one radius, with the true multi-ribbon flag, each stops on the other and neither waits.
    {"radii 5, 5", {5, 5}, true, {1, 2}, {true, true}},
};

class CornerOrder : public EdgeRibbonTest, public testing::WithParamInterface<CornerCase> {};

}  // namespace

TEST_P(CornerOrder, TheLargerRadiusComesFirstAndTheOtherStopsOnIt) {
  const CornerCase& sample = GetParam();
  const ZIMMathPoint corner(0, 0, 40);
  const std::vector<ZIMEdge*> edges = {FindEdge(_Box, corner, {100, 0, 40}), FindEdge(_Box, corner, {0, 60, 40}),
                                       FindEdge(_Box, corner, {0, 0, 0})};
  std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
  ZIMListPtrZIMEdgeRibbon list;
  for (std::size_t i = 0; i < sample.radii.size(); ++i) {
    ribbons.push_back(Ribbon(_Box, edges[i], sample.radii[i]));
    list.Append(ribbons.back().get());
  }
  ZIMRibbonsReorder reorder(_Box, &_Config, sample.isTrueMultiRibbon, false, false);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  reorder.ComputeOrder(list, order, positions);

  EXPECT_EQ(positions, ZIMRawCollint::From(sample.positions));
  ASSERT_EQ(reorder.GetVertexRecords().size(), 1u);
  EXPECT_EQ(reorder.GetVertexRecords().front().vertex->GetMathPoint().DistanceTo(corner), 0);
  ZIMVertex* vertex = reorder.GetVertexRecords().front().vertex;
  for (int i = 1; i <= list.Size(); ++i) {
    ZIMExtendedSuperEdge* superEdge = reorder.GetSuperEdge(i);
    EXPECT_EQ(superEdge->isStop(vertex) == 1, sample.stops[i - 1]) << "ribbon " << i;
    // Whatever stops on a super edge is computed after it, or with it.
    for (ZIMExtendedSuperEdge* stopper : superEdge->getListOfSAStopping()) {
      if (!sample.isTrueMultiRibbon) {
        EXPECT_LT(order.Locate(stopper), order.Locate(superEdge)) << "ribbon " << i;
      }
    }
  }
  // Each pair that meets ends in one group.
  if (list.Size() == 2) {
    EXPECT_EQ(reorder.GetSuperEdge(1)->getID(), reorder.GetSuperEdge(2)->getID());
  }
  EXPECT_TRUE(_BoxSnapshot.IsUnchanged());
}

INSTANTIATE_TEST_SUITE_P(BoxCorner, CornerOrder, testing::ValuesIn(kCornerCases),
                         [](const testing::TestParamInfo<CornerCase>& iInfo) { return AsTestName(iInfo.param.name); });

TEST_F(EdgeRibbonTest, ThreeRibbonsOfOneRadiusAtACornerMergeTwoOfThem) {
  const ZIMMathPoint corner(0, 0, 40);
  std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
  ZIMListPtrZIMEdgeRibbon list;
  for (const ZIMMathPoint& far : {ZIMMathPoint(100, 0, 40), ZIMMathPoint(0, 60, 40), ZIMMathPoint(0, 0, 0)}) {
    ribbons.push_back(Ribbon(_Box, FindEdge(_Box, corner, far), 5));
    list.Append(ribbons.back().get());
  }
  ZIMRibbonsReorder reorder(_Box, &_Config, false, false, false);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  reorder.ComputeOrder(list, order, positions);

  // One super edge was absorbed: it answers no edges, and the one that took it holds its ribbon and its edge.
  int nbNull = 0;
  for (int i = 1; i <= 3; ++i) nbNull += reorder.GetSuperEdge(i)->IsNull();
  ASSERT_EQ(nbNull, 1);
  ASSERT_EQ(order.Size(), 2);
  const ZIMExtendedSuperEdge* merged = order.First()->GetRibbons().Size() == 2 ? order.First() : order.Last();
  EXPECT_EQ(merged->GetRibbons().Size(), 2);
  EXPECT_EQ(merged->getListOfEdge()->Size(), 2);
  // The odd one comes before the merged chain, and the absorbed ribbon takes the merged chain's position.
  EXPECT_EQ(order.Last(), merged);
  int nbAtMerged = 0;
  for (const int position : positions) nbAtMerged += position == 2;
  EXPECT_EQ(nbAtMerged, 2);
}

TEST_F(EdgeRibbonTest, AChainOnAnOpenShellLiesOnASkin) {
  ZIMEdge* edge = FindEdge(_Box, {0, 0, 40}, {100, 0, 40});
  ZIMBody* skin = ZIMCreateOpenShell(_Box, {FindFace(_Box, {50, 30, 40}), FindFace(_Box, {50, 0, 20})});
  ASSERT_TRUE(skin);
  auto onSkin = Ribbon(skin, edge, 10);
  ASSERT_TRUE(onSkin->IsValid());
  EXPECT_EQ(onSkin->GetMacroEdge()->Size(), 1);
  EXPECT_TRUE(onSkin->IsOnSkinSupport());
  EXPECT_FALSE(Ribbon(_Box, edge, 10)->IsOnSkinSupport());
}

TEST_F(EdgeRibbonTest, AKeptEdgeIsCoveredFromTheFacesThatReachedIt) {
  ZIMEdge* edge = FindEdge(_Box, {0, 0, 40}, {100, 0, 40});
  auto ribbon = Ribbon(_Box, edge, 10);
  ZIMFilletEdge init(ribbon.get(), _Box, nullptr);
  ZIMEdge* kept = FindEdge(_Box, {0, 60, 40}, {100, 60, 40});
  ZIMFace* top = FindFace(_Box, {50, 30, 40});
  ZIMFace* back = FindFace(_Box, {50, 60, 20});
  const ZIMListPtrZIMFace level = {top};
  const ZIMListPtrZIMEdge keptEdges = {kept};

  init.SaveBumpersForEdges(&keptEdges, &level);
  EXPECT_TRUE(init.AlreadyDefinedBumper(kept, &level));
  EXPECT_FALSE(init.AlreadyDefinedBumper(edge, &level));
  EXPECT_TRUE(init.IsCoveredBumper(kept, top));
  EXPECT_FALSE(init.IsCoveredBumper(kept, back));
  EXPECT_FALSE(init.IsCoveredBumper(edge, top));
  // Saved again from the same level it stays one bumper; from another level it contradicts the first.
  init.SaveBumpersForEdges(&keptEdges, &level);
  EXPECT_TRUE(init.IsCoveredBumper(kept, top));
  const ZIMListPtrZIMFace otherLevel = {back};
  EXPECT_EQ(CodeOf([&] { init.SaveBumpersForEdges(&keptEdges, &otherLevel); }), kCodeBadArgument);
}
