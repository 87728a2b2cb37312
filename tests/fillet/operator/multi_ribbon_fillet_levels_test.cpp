// The working context of the fillet operator at the levels where it changed: below the journaling corrections the
// packets run without saving, from them on the body and journal are saved around each packet, and in true
// multi-ribbon mode the edge reports rotate. At each level, one edge fillet and two on edges of the box
// [0, 100] x [0, 60] x [0, 40] that do not meet give the same result: radius 10 on 100 long edges removes
// 100 x (10 x 10 - pi x 10 x 10 / 4) of matter per edge.

#include <gtest/gtest.h>

#include <numbers>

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

TEST(MultiRibbonFilletLevels, EveryLevelGivesTheSameFillets) {
  const int levels[] = {0,
                        ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections,
                        ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections_2,
                        ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon,
                        ZIMQRXVersionLevel_Fillet_R18SP1,
                        ZIMQRXNewestLevel};
  for (const int level : levels)
    for (const int count : {1, 2})
      for (const bool trueMultiRibbon : {false, true}) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", " << count << " edges, true multi-ribbon "
                                        << trueMultiRibbon);
        ZIMSoftwareConfiguration config(level);
        ZIMGeoFactory factory;
        ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
        const BodySnapshot snapshot(box);
        ZIMQRXJournalList journal(&config);
        ZIMListPtrZIMEdge edges{EdgeAt(box, {50, 0, 40}), EdgeAt(box, {50, 60, 0})};
        edges.Resize(count);
        ZIMBody* result = nullptr;
        {
          ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, trueMultiRibbon);
          ZIMRawColldouble radii{10, 10};
          radii.Resize(count);
          fillet.AppendEdgeFilletLazy(radii, edges, ZIMBody::ZIMPropagationTypePr3::kTangency);
          fillet.Run(ZIMTopOpPrevisualization::kOff);
          result = fillet.GetResultBody();
        }
        ASSERT_TRUE(result);
        const double removed = count * 100 * (100 - std::numbers::pi * 100 / 4);
        ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
        EXPECT_EQ(result->GetFaces().Size(), 6 + count);
        EXPECT_TRUE(snapshot.IsUnchanged());
      }
}

}  // namespace
