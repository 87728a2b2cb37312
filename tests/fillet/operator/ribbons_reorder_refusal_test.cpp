// The selections that the ribbons reorder refuses or resolves, on the box [0, 100] x [0, 60] x [0, 40]: an edge
// selected in two ribbons, and a variable ribbon that meets another one at the corner (0, 0, 40).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

struct RefusalCase {
  const char* name;
  /// The far end of each ribbon's edge from the corner (0, 0, 40).
  std::vector<ZIMMathPoint> farEnds;
  std::vector<double> radii;
  /// A second radius on the last ribbon's edge, which makes it variable; 0 for none.
  double variableRadius;
  bool isTrueMultiRibbon;
  bool isVertexBlending;
  /// The key of the refusal; empty when the order is computed.
  std::string key;
};

const ZIMMathPoint kCorner(0, 0, 40);
const ZIMMathPoint kAlongX(100, 0, 40);
const ZIMMathPoint kAlongY(0, 60, 40);

const RefusalCase kRefusalCases[] = {
    // One edge in two ribbons: of one constant radius it is left to the second; of two radii it cannot be shared.
    {"shared_edge_one_radius", {kAlongX, kAlongX}, {5, 5}, 0, false, false, ""},
    {"shared_edge_two_radii", {kAlongX, kAlongX}, {5, 8}, 0, false, false, "TopOpInRibbonMultipleSelection"},
    // A variable ribbon that meets another at a vertex needs vertex blending, or the true multi-ribbon mode while
    // only two super edges meet there.
    {"variable_at_vertex", {kAlongX, kAlongY}, {5, 5}, 6, false, false, "TopOpInRibbonVariableSelection"},
    {"variable_at_vertex_true_multi_ribbon", {kAlongX, kAlongY}, {5, 5}, 6, true, false, ""},
    {"variable_at_vertex_vertex_blending", {kAlongX, kAlongY}, {5, 5}, 6, false, true, ""},
};

class BoxReorderTest : public testing::Test {
 protected:
  BoxReorderTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {}

  ZIMEdge* EdgeFromCorner(const ZIMMathPoint& iFar) const {
    const auto isAt = [this](const ZIMVertex* iVertex, const ZIMMathPoint& iPoint) {
      return iVertex && iVertex->GetMathPoint().DistanceTo(iPoint) < _Factory.GetResolution();
    };
    for (ZIMEdge* edge : _Box->GetEdges())
      if ((isAt(edge->GetStartVertex(), kCorner) && isAt(edge->GetEndVertex(), iFar)) ||
          (isAt(edge->GetStartVertex(), iFar) && isAt(edge->GetEndVertex(), kCorner)))
        return edge;
    return nullptr;
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
};

class RibbonsReorderRefusal : public BoxReorderTest, public testing::WithParamInterface<RefusalCase> {};

}  // namespace

TEST_P(RibbonsReorderRefusal, RefusesOnlyWhatCannotBeOrdered) {
  const RefusalCase& sample = GetParam();
  std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
  ZIMListPtrZIMEdgeRibbon list;
  for (std::size_t i = 0; i < sample.farEnds.size(); ++i) {
    ZIMEdge* edge = EdgeFromCorner(sample.farEnds[i]);
    ASSERT_TRUE(edge);
    ribbons.push_back(std::make_unique<ZIMEdgeFilletRibbon>(sample.radii[i], edge, _Box, _Box, &_Config,
                                                            Type::kTangency, nullptr, nullptr));
    list.Append(ribbons.back().get());
  }
  if (sample.variableRadius != 0) {
    ASSERT_TRUE(ribbons.back()->AddSpec(sample.variableRadius, EdgeFromCorner(sample.farEnds.back())));
    ASSERT_TRUE(ribbons.back()->IsVariable());
  }

  ZIMRibbonsReorder reorder(_Box, &_Config, sample.isTrueMultiRibbon, sample.isVertexBlending, false);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  std::string key;
  try {
    reorder.ComputeOrder(list, order, positions);
  } catch (const ZIMError& error) {
    key = error.GetMsgId();
  }
  EXPECT_EQ(key, sample.key);
  if (key.empty()) {
    EXPECT_EQ(positions.Size(), list.Size());
    for (const int position : positions) EXPECT_GE(position, 1);
  }
  if (key.empty() && sample.farEnds.front() == sample.farEnds.back()) {
    // The shared edge stays with the second super edge alone, where both ribbons go.
    ZIMEdge* shared = EdgeFromCorner(sample.farEnds.front());
    const ZIMListPtrZIMEdge* first = reorder.GetSuperEdge(1)->getListOfEdge();
    const ZIMListPtrZIMEdge* second = reorder.GetSuperEdge(2)->getListOfEdge();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->Contains(shared));
    EXPECT_TRUE(second->Contains(shared));
    EXPECT_EQ(positions[1], order.Locate(reorder.GetSuperEdge(2)));
    EXPECT_EQ(positions[2], order.Locate(reorder.GetSuperEdge(2)));
  }
  EXPECT_TRUE(_Snapshot.IsUnchanged());
}

INSTANTIATE_TEST_SUITE_P(BoxEdges, RibbonsReorderRefusal, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& iInfo) { return iInfo.param.name; });

// Two ribbons on the opposite top edges y = 0 and y = 60 share the top face and no vertex: they form one group, and
// each is turned, when needed, so that the top face lies on its first side.
TEST_F(BoxReorderTest, RibbonsBesideOneFaceAreGroupedWithTheFaceOnTheirFirstSide) {
  ZIMEdge* front = nullptr;
  ZIMEdge* back = nullptr;
  ZIMFace* top = nullptr;
  for (ZIMEdge* edge : _Box->GetEdges()) {
    const ZIMMathBox box = edge->GetBoundingBox();
    if (box.IsContaining(ZIMMathPoint(50, 0, 40), 1e-3)) front = edge;
    if (box.IsContaining(ZIMMathPoint(50, 60, 40), 1e-3)) back = edge;
  }
  for (ZIMFace* face : _Box->GetFaces())
    if (face->GetBoundingBox().IsContaining(ZIMMathPoint(50, 30, 40), 1e-3)) top = face;
  ASSERT_TRUE(front && back && top);
  std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> ribbons;
  ZIMListPtrZIMEdgeRibbon list;
  for (ZIMEdge* edge : {front, back}) {
    ribbons.push_back(
        std::make_unique<ZIMEdgeFilletRibbon>(5, edge, _Box, _Box, &_Config, Type::kTangency, nullptr, nullptr));
    list.Append(ribbons.back().get());
  }

  ZIMRibbonsReorder reorder(_Box, &_Config, false, false, false);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  reorder.ComputeOrder(list, order, positions);
  EXPECT_TRUE(reorder.GetVertexRecords().empty());
  ASSERT_EQ(order.Size(), 2);
  EXPECT_EQ(reorder.GetSuperEdge(1)->getID(), reorder.GetSuperEdge(2)->getID());
  for (int i = 1; i <= 2; ++i) {
    const ZIMEdgeRibbon* ribbon = list[i];
    EXPECT_TRUE(ribbon->IsSortedWithCommonFace()) << "ribbon " << i;
    // The chain's first side, turned over by the inversion.
    const bool isTopOnFirstSide = ribbon->GetSA()->GetSideOneFaces().Contains(top);
    EXPECT_NE(isTopOnFirstSide, ribbon->IsInversed()) << "ribbon " << i;
  }
}
