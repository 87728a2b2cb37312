// Fillets whose ribbon turns over where only a filling surface could mend it, and that are given no fill function:
// a plate with a hole whose three fillets include one far too small for its neighbours (one twisted zone), and a
// small hull with a tiny and a large fillet (three twisted zones). Every zone's fill reports that a filling surface
// was needed but not available (type 13). The untwisting tells each failed zone once and the legend of failure types
// once, and the fillet is refused as an internal twist, with the input unchanged and nothing left in the factory.
//
// A twisted zone that its fill repairs is disconnected from the skin along the fill's borders and the result is a
// sound solid: on a block whose right-angled edges get three fillets, one of them tiny, the matter removed is less
// than (1 - pi/4) r^2 per unit length of each filleted edge summed over the edges (where ribbons meet at a corner
// that sum counts some of it twice), and more than nothing.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "cases/twist_cases.h"

namespace {

struct TwistRow {
  const char* name;
  const char* text;
  int nbZones;
};

class TwistWithoutFill : public testing::TestWithParam<TwistRow> {};

TEST_P(TwistWithoutFill, TellsEachFailedZoneOnceAndRefusesCleanly) {
  std::string traced;
  const CaseOutcome outcome = ExecuteTraced(ParseOneCase(GetParam().text), CaseOptions(), traced);

  EXPECT_EQ(outcome.status, CaseStatus::kRefused) << outcome.detail;
  EXPECT_EQ(outcome.detail, "TopOpInFilletInternalTwist_ERR_8057");
  for (int zone = 1; zone <= GetParam().nbZones; ++zone) {
    EXPECT_EQ(CountOf(traced, "*   UnTwist " + std::to_string(zone) + " failed with failure type " +
                                  std::to_string(kFillRequiredButNotAvailable) + "\n"),
              1)
        << zone;
  }
  EXPECT_EQ(CountOf(traced, "failed with failure type"), GetParam().nbZones);
  EXPECT_EQ(CountOf(traced, "*** UnTwist failure types ***************************\n"), 1);
  EXPECT_EQ(CountOf(traced, "*   16 = ConfigurationNotSupportedYet               *\n"), 1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, TwistWithoutFill,
                         testing::Values(TwistRow{"PlateWithHole", kPlateWithHole, 1},
                                         TwistRow{"SmallHull", kSmallHull, 3}),
                         [](const testing::TestParamInfo<TwistRow>& iInfo) { return std::string(iInfo.param.name); });

TEST(RepairedTwist, TheSkinOfTheRepairedZoneJoinsASoundSolid) {
  std::string traced;
  const CaseOutcome outcome = ExecuteTraced(ParseOneCase(kBlockWithTinyFillet), CaseOptions(), traced);

  ASSERT_EQ(outcome.status, CaseStatus::kSolid) << outcome.detail;
  EXPECT_EQ(CountOf(traced, " Twist processing 1 "), 1) << traced;
  EXPECT_EQ(CountOf(traced, "failed with failure type"), 0);

  const double sideX = 2 * kBlockHalfX;
  const double sideY = 2 * kBlockHalfY;
  const double input = sideX * sideY * kBlockZ;
  const double section = 1 - std::numbers::pi / 4;
  const double bound = section * (0.795962239265277 * 0.795962239265277 * 2 * sideY +
                                  3.4437874220865 * 3.4437874220865 * (sideX + kBlockZ) +
                                  0.0252289102053932 * 0.0252289102053932 * kBlockZ);
  EXPECT_LT(outcome.volume, input);
  EXPECT_GT(outcome.volume, input - bound);
}

}  // namespace
