// The sorting of the fillet operator's edge initialisations on the box [0, 100] x [0, 60] x [0, 40]: where two
// ribbons meet at a corner, the one of the larger radius is filleted first, and the other stops on it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/body_builders.h"

namespace {

using Type = ZIMBody::ZIMPropagationTypePr3;

// Two ribbons on the edges y = 0, z = 40 and x = 0, z = 40, which meet at the corner (0, 0, 40). Whatever the order
// of the appends, the packets come one initialisation at a time, the larger radius first.
TEST(MultiRibbonFilletSort, TheLargerRadiusComesFirstAtACorner) {
  struct Case {
    const char* name;
    std::vector<double> radii;
  };
  const std::vector<Case> cases = {{"larger first", {10, 5}}, {"smaller first", {5, 10}}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    ZIMQRXJournalList journal(&config);
    ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
    fillet.AppendEdgeFilletLazy(ZIMRawColldouble::From(item.radii),
                                ZIMListPtrZIMEdge{EdgeAt(box, {50, 0, 40}), EdgeAt(box, {0, 30, 40})}, Type::kTangency);

    ZIMListPtrZIMRibInit edgeInits;
    ZIMListPtrZIMRibInit faceFaceInits;
    fillet.Sort(edgeInits, faceFaceInits);
    EXPECT_TRUE(faceFaceInits.IsEmpty());
    ASSERT_EQ(edgeInits.Size(), 2);

    std::vector<double> packets;
    while (!edgeInits.IsEmpty()) {
      ZIMListPtrZIMRibInit packet;
      ZIMShell* shell = nullptr;
      fillet.GetInitSpecificationsToBePerformed(edgeInits, packet, false, shell);
      ASSERT_EQ(packet.Size(), 1);
      packets.push_back(RadiusOf(packet.First()));
    }
    EXPECT_EQ(packets, (std::vector<double>{10, 5}));
    fillet.CleanUpAttributes();
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

}  // namespace
