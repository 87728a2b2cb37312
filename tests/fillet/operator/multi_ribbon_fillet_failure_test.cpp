// A packet that fails among several on the box [0, 100] x [0, 60] x [0, 40]: radius 10 on the edge y = 0, z = 40
// fits, radius 50 on the edge y = 60, z = 0 does not, since the faces of that edge are 40 high. The failure of the
// second ribbon is dropped, the body and journal of before it are restored and the other packet runs; the final check
// then finds its edge unfilleted. Without safe mode that is error 6101, located on the edge; in safe mode the result
// keeps the one fillet, and in warning mode 701 the edge is a warning.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/body_builders.h"

namespace {

TEST(MultiRibbonFilletFailure, AFailedPacketIsUndoneAndReported) {
  struct Case {
    const char* name;
    bool safeMode;
    int warningMode;
    bool fittingFirst;
    std::string error;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"without safe mode", false, 0, true, "TopOpInMultiRibbonInitialization_ERR_6101", ""},
      {"without safe mode, appended the other way", false, 0, false, "TopOpInMultiRibbonInitialization_ERR_6101", ""},
      {"in safe mode", true, 0, true, "", ""},
      {"in safe mode, appended the other way", true, 0, false, "", ""},
      {"in safe mode with warnings", true, ZIMTopRibObject::kCollectWarnings, true, "",
       "TopOpInMultiRibbonImpossibleSelection_ERR_6140"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    ZIMQRXJournalList journal(&config);
    ZIMListPtrZIMEdge edges{EdgeAt(box, {50, 0, 40}), EdgeAt(box, {50, 60, 0})};
    ZIMRawColldouble radii{10, 50};
    if (!item.fittingFirst) {
      edges.Reverse();
      radii.Reverse();
    }
    ZIMBody* result = nullptr;
    std::string error;
    std::vector<std::string> warnings;
    try {
      ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
      fillet.SetMultiRibbonSafeMode(item.safeMode);
      fillet.SetWarningMode(item.warningMode);
      fillet.AppendEdgeFilletLazy(radii, edges, ZIMBody::ZIMPropagationTypePr3::kTangency);
      fillet.Run(ZIMTopOpPrevisualization::kOff);
      result = fillet.GetResultBody();
      for (const ZIMQRXDiagnosis& warning : fillet.GetWarnings()) warnings.emplace_back(warning.GetMsgId());
    } catch (const ZIMError& caught) {
      error = caught.GetMsgId();
      ASSERT_EQ(caught.GetDiagnosisList().Size(), 1);
      EXPECT_EQ(caught.GetDiagnosisList().First().GetMsgId(), "TopOpInMultiRibbonImpossibleSelection_ERR_6140");
    }
    EXPECT_EQ(error, item.error);
    EXPECT_EQ(warnings, item.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{item.warning});
    EXPECT_TRUE(snapshot.IsUnchanged());
    if (!error.empty()) continue;
    ASSERT_TRUE(result);
    const double removed = 100 * (100 - std::numbers::pi * 100 / 4);
    ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
    EXPECT_EQ(result->GetFaces().Size(), 7);
  }
}

}  // namespace
