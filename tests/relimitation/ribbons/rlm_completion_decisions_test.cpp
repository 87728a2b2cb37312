// The preparation of the completion of a relimitation section round a corner of a cube of side 10: the section of the
// plane z = 8 (the skin, support 1) on the front side (support 2) is offered the right side, across their common edge.

#include <gtest/gtest.h>

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class RlmCompletionDecisionsTest : public CubeUnderSheetTest {
 protected:
  RlmCompletionDecisionsTest() {
    // The ribbon operator keeps the loop extensions.
    _Operator = std::make_unique<ZIMRibTopOp>(&_Config, nullptr, _Creation);
    _MacroTool->SetRibTopOp(_Operator.get());
    _Ribbon = std::make_unique<ZIMRlmRib>();
    _Ribbon->SetMacroTool(_MacroTool.get());
  }

  ~RlmCompletionDecisionsTest() override {
    _Section.reset();
    _Ribbon.reset();
    _MacroTool.reset();
    _Operator.reset();
  }

  ZIMFace* SideAt(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }

  std::unique_ptr<ZIMRibTopOp> _Operator;
  std::unique_ptr<ZIMRlmRib> _Ribbon;
  std::unique_ptr<ZIMRlmNuplet> _Section;
};

// The next side is offered once: on the complementary face of its loop extension that its common edge with the front
// bounds. Offered again, the equivalent support is not added and the answer is false.
TEST_F(RlmCompletionDecisionsTest, TheNextFaceIsOfferedOnce) {
  ZIMFace* front = SideAt({5, 0, 5});
  ZIMFace* right = SideAt({10, 5, 5});
  ASSERT_TRUE(front && right);
  _Section.reset(ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), front, 1));
  ASSERT_TRUE(_Section);
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(front, right, common);
  ASSERT_EQ(common.Size(), 1);
  auto* corner = ZIMCast<ZIMEdge>(common.First());
  ASSERT_TRUE(corner);

  EXPECT_FALSE(_Ribbon->PrepareCompletion(kForward, _Section.get(), corner, nullptr, corner, 2));
  EXPECT_EQ(_Section->GetExtrapolationCandidates(kForward, false), nullptr);

  ASSERT_TRUE(_Ribbon->PrepareCompletion(kForward, _Section.get(), corner, right, corner, 2));
  const ZIMExtrapolationCandidates* prepared = _Section->GetExtrapolationCandidates(kForward, false);
  ASSERT_TRUE(prepared);
  ASSERT_EQ(prepared->supports->GetNbSupportCandidates(), 1);
  const ZIMTopRibSupport* offered = prepared->supports->ReadSupportCandidate(1);
  ASSERT_TRUE(offered && offered->GetLoopExtension());
  EXPECT_EQ(offered->GetOldSuppCell(), right);
  ZIMListPtrZIMFace bounded;
  offered->GetLoopExtension()->GetAdjComplFaces(corner, bounded, nullptr);
  EXPECT_TRUE(bounded.Contains(ZIMCast<ZIMFace>(offered->GetSuppCell())));
  EXPECT_EQ(prepared->supports->HasNewSupport(), 1);

  EXPECT_FALSE(_Ribbon->PrepareCompletion(kForward, _Section.get(), corner, right, corner, 2));
  EXPECT_EQ(_Section->GetExtrapolationCandidates(kForward, false)->supports->GetNbSupportCandidates(), 1);
  EXPECT_EQ(_Section->GetExtrapolationCandidates(kBackward, false), nullptr);
}

}  // namespace
