// A fillet tool caches the cells that two supports share. A copy owns copies of those answers: on the box [0, 100] x
// [0, 60] x [0, 40], the top and the front share the edge y = 0, z = 40 (first, with the cells of lower dimension
// after it), and a copy goes on answering it after the original is gone.

#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "support/body_checks.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

class PairTool : public ZIMBlendTool {
 public:
  using ZIMBlendTool::ZIMBlendTool;
  ZIMConnectTool* GetConnectTool() override { return &_Law; }
  ZIMTopRibNuplet* CreateNuplet() override { return nullptr; }

 private:
  ZIMConstantFilletTool _Law{10};
};

class PairMacroTool : public ZIMBlendMacroTool {
 public:
  using ZIMBlendMacroTool::ZIMBlendMacroTool;
  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override { return nullptr; }
  bool ShouldExtrapolShortRibbon() override { return true; }
};

ZIMFace* FaceAt(ZIMBody* iBody, const ZIMMathPoint& iPoint, double iTolerance) {
  for (ZIMFace* face : iBody->GetFaces())
    if (face->GetBoundingBox().IsContaining(iPoint, iTolerance)) return face;
  return nullptr;
}

}  // namespace

TEST(BlendTool, ACopyKeepsItsOwnCommonCellsAfterTheOriginalIsGone) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  const double resolution = factory.GetResolution();
  ZIMFace* top = FaceAt(box, ZIMMathPoint(50, 30, 40), resolution);
  ZIMFace* front = FaceAt(box, ZIMMathPoint(50, 0, 20), resolution);
  ASSERT_TRUE(top && front);

  PairMacroTool macroTool(&config);
  ZIMListPtrZIMBody bodies;
  ZIMListPtrZIMDomain domains;
  for (int support = 0; support < 2; ++support) {
    bodies.Append(box);
    domains.Append(box->GetFirstShell());
  }
  auto original = std::make_unique<PairTool>(&macroTool, box, bodies, domains);
  const ZIMListPtrZIMCell* asked = original->GetCommonCells(top, front);
  ASSERT_NE(asked, nullptr);
  ASSERT_FALSE(asked->IsEmpty());
  const ZIMListPtrZIMCell answer = *asked;
  ZIMEdge* shared = ZIMCast<ZIMEdge>(answer.First());
  ASSERT_NE(shared, nullptr);
  // The edge along x at y = 0, z = 40.
  const ZIMMathBox edgeBox = shared->GetBoundingBox();
  EXPECT_NEAR(edgeBox.GetLow()[1], 0, resolution);
  EXPECT_NEAR(edgeBox.GetLow()[2], 40, resolution);
  EXPECT_NEAR(edgeBox.GetHigh()[0] - edgeBox.GetLow()[0], 100, resolution);
  // The vertices at the ends of the edge are part of it, not common cells of their own.
  EXPECT_EQ(answer.Size(), 1);
  // The same pair is answered from the cache, by the same list.
  EXPECT_EQ(original->GetCommonCells(top, front), asked);

  PairTool copy(*original);
  original.reset();
  const ZIMListPtrZIMCell* copied = copy.GetCommonCells(top, front);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(*copied, answer);
  // The reversed pair is a new question, in a list of its own, with the same edge first.
  const ZIMListPtrZIMCell* reversed = copy.GetCommonCells(front, top);
  ASSERT_NE(reversed, nullptr);
  EXPECT_NE(reversed, copied);
  ASSERT_FALSE(reversed->IsEmpty());
  EXPECT_EQ(reversed->First(), shared);
  EXPECT_EQ(*copied, answer);
  EXPECT_TRUE(snapshot.IsUnchanged());
}
