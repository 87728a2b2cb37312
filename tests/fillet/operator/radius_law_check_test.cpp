// A radius law against its spine, on the box [0, 100] x [0, 60] x [0, 40]: the open spine is the edge y = 0, z = 40,
// the closed one the four edges round the top face. The laws run over [0, 10].

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLawUtilities.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

enum class Spine { kOpen, kClosed };
enum class Law {
  kFalling,
  kZeroAtStart,
  kNegative,
  kZeroInside,
  kConstant,
  kRisingByATenth,
  kFallingByATenth,
  kZeroThroughout
};

struct Case {
  std::string name;
  Spine spine;
  Law law;
  int level;
  std::string error;  // empty when the law passes
};

ZIMCompositeLaw* MakeLaw(ZIMGeoFactory& ioFactory, Law iLaw) {
  switch (iLaw) {
    case Law::kFalling: return ioFactory.CreateLinearLaw(0, 5, 10, 2);
    case Law::kZeroAtStart: return ioFactory.CreateLinearLaw(0, 0, 10, 3);
    case Law::kNegative: return ioFactory.CreateLinearLaw(0, -1, 10, 3);
    case Law::kZeroInside:
      return ioFactory.CreateCompositeLaw(
          {0, 5, 10}, {ioFactory.CreateLinearLaw(0, 3, 5, 0), ioFactory.CreateLinearLaw(5, 0, 10, 3)});
    case Law::kConstant: return ZIMLawUtilities(&ioFactory).CreatePiecewiseConstantLaw({0, 4, 10}, {5, 5});
    case Law::kRisingByATenth: return ioFactory.CreateLinearLaw(0, 5, 10, 5.1);
    case Law::kFallingByATenth: return ioFactory.CreateLinearLaw(0, 5.1, 10, 5);
    case Law::kZeroThroughout: return ioFactory.CreateConstantLaw(0, 10, 0);
  }
  return nullptr;
}

ZIMListPtrZIMEdge EdgesOfTop(const ZIMBody* iBody) {
  ZIMListPtrZIMEdge edges;
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMMathBox box = edge->GetBoundingBox();
    if (box.GetLow()[2] > 39.999 && box.GetHigh()[2] < 40.001) edges.Append(edge);
  }
  return edges;
}

TEST(RadiusLawCheck, ALawMustSuitItsSpine) {
  constexpr int kNewest = ZIMQRXNewestLevel;
  constexpr int kOlder = ZIMQRXVersionLevel_TopRibSewing_ErrorForOnlyUnknownFaces - 1;
  const std::vector<Case> cases = {
      {"falling on an open spine", Spine::kOpen, Law::kFalling, kNewest, ""},
      {"zero at the start", Spine::kOpen, Law::kZeroAtStart, kNewest, ""},
      {"negative at the start", Spine::kOpen, Law::kNegative, kNewest, "TopOpInDistanceLawNegativeValue_ERR_6141"},
      {"zero inside", Spine::kOpen, Law::kZeroInside, kNewest, "TopOpInDistanceLawZeroExceptAtEnds_ERR_6143"},
      // The root search gives only the two ends of a stretch of zeros; its inside is zero too.
      {"zero throughout", Spine::kOpen, Law::kZeroThroughout, kNewest, "TopOpInDistanceLawZeroExceptAtEnds_ERR_6143"},
      {"constant round a closed spine", Spine::kClosed, Law::kConstant, kNewest, ""},
      {"not periodic, rising", Spine::kClosed, Law::kRisingByATenth, kNewest,
       "TopOpInDistanceLawNotPeriodicForClosedSpine_ERR_6142"},
      {"not periodic, rising, at an older level", Spine::kClosed, Law::kRisingByATenth, kOlder, ""},
      {"not periodic, falling, at an older level", Spine::kClosed, Law::kFallingByATenth, kOlder,
       "TopOpInDistanceLawNotPeriodicForClosedSpine_ERR_6142"},
      {"not periodic on an open spine", Spine::kOpen, Law::kRisingByATenth, kNewest, ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMSoftwareConfiguration config(item.level);
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    const ZIMListPtrZIMEdge top = EdgesOfTop(box);
    ASSERT_EQ(top.Size(), 4);
    ZIMListPtrZIMEdge spineEdges;
    for (ZIMEdge* edge : top) {
      if (item.spine == Spine::kClosed || edge->GetBoundingBox().IsContaining({50, 0, 40}, 1e-3))
        spineEdges.Append(edge);
    }
    ZIMBody* spine = CreateBodyFromEdges(&factory, spineEdges);
    ASSERT_TRUE(spine);
    ZIMCompositeLaw* law = MakeLaw(factory, item.law);
    ASSERT_TRUE(law);

    ZIMQRXJournalList journal(&config);
    ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
    std::string error;
    try {
      EXPECT_TRUE(fillet.CheckRadiusLawValidity(law, spine));
    } catch (const ZIMError& caught) {
      error = caught.GetMsgId();
      EXPECT_EQ(caught.GetMsgCatalog(), "ZIMVovodadezudOdizuduve");
    }
    EXPECT_EQ(error, item.error);
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

TEST(RadiusLawCheck, AMissingLawOrSpineIsAnInternalError) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMQRXJournalList journal(&config);
  ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
  ZIMCompositeLaw* law = factory.CreateLinearLaw(0, 5, 10, 2);
  for (auto [checkedLaw, spine] : {std::pair{law, factory.CreateBody()}, std::pair{(ZIMCompositeLaw*)nullptr, box}}) {
    try {
      fillet.CheckRadiusLawValidity(checkedLaw, spine);
      ADD_FAILURE() << "no error";
    } catch (const ZIMError& caught) {
      EXPECT_EQ(caught.GetCode(), kCodeBadRadius);
    }
  }
}

}  // namespace
