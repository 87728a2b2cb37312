// Twisted zones of fillets that carry a reconfiguration fill function which never fills: an inner twist, which only a
// filling surface could mend, asks the function when the blend parameters allow inner twists to be filled, is told
// that the fill failed (type 8) and the fillet is refused as an internal twist; with the option off the function is
// not asked and the zone reports that a fill was needed (type 13). A zone that a reconfigured ribbon zips onto the
// body, and whose zipped edges are smooth, does not need the function: the result is the solid of the fillet without
// one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cases/twist_cases.h"

namespace {

int gFillCalls = 0;

/// Refuses every fill, and counts the calls.
int FailingFill(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
                std::unique_ptr<ZIMTopFillingReport>&) {
  ++gFillCalls;
  return 1;
}

struct InnerRow {
  const char* name;
  int innerTwistFill;
  bool asksTheFunction;
  int failureType;
};

class TwistFillFunction : public testing::TestWithParam<InnerRow> {};

TEST_P(TwistFillFunction, AnInnerTwistIsFilledOnlyWhenTheOptionAllowsIt) {
  CaseOptions options;
  options.runner = FilletWithFillFunction(&FailingFill, GetParam().innerTwistFill);
  gFillCalls = 0;
  std::string traced;
  const CaseOutcome outcome = ExecuteTraced(ParseOneCase(kPlateWithHole), options, traced);

  EXPECT_EQ(outcome.status, CaseStatus::kRefused) << outcome.detail;
  EXPECT_EQ(outcome.detail, "TopOpInFilletInternalTwist_ERR_8057");
  EXPECT_EQ(gFillCalls > 0, GetParam().asksTheFunction) << gFillCalls;
  EXPECT_EQ(CountOf(traced, "*   UnTwist 1 failed with failure type " + std::to_string(GetParam().failureType) + "\n"),
            1)
      << traced;
  EXPECT_EQ(CountOf(traced, "failed with failure type"), 1);
}

INSTANTIATE_TEST_SUITE_P(Options, TwistFillFunction,
                         testing::Values(InnerRow{"FillOff", 0, false, kFillRequiredButNotAvailable},
                                         InnerRow{"FillOn", 1, true, kFillFailed}),
                         [](const testing::TestParamInfo<InnerRow>& iInfo) { return std::string(iInfo.param.name); });

TEST(TwistFillFunctionZip, AZippedZoneGivesTheSolidOfTheFilletWithoutFunction) {
  const FilletCase block = ParseOneCase(kBlockWithTinyFillet);
  std::string plain;
  const CaseOutcome without = ExecuteTraced(block, CaseOptions(), plain);
  ASSERT_EQ(without.status, CaseStatus::kSolid) << without.detail;

  CaseOptions options;
  options.runner = FilletWithFillFunction(&FailingFill, 0);
  std::string traced;
  const CaseOutcome with = ExecuteTraced(block, options, traced);
  ASSERT_EQ(with.status, CaseStatus::kSolid) << with.detail;
  // One zone, whose track on the first support was smoothed: the reconfigured ribbon's way.
  EXPECT_EQ(CountOf(traced, " Twist processing 1 from Nuplet 3 to Nuplet 3 SmoothTrack = 1 "), 1) << traced;
  EXPECT_NEAR(with.volume, without.volume, 1e-6 * without.volume);
  EXPECT_EQ(CountOf(traced, "failed with failure type"), 0);
}

}  // namespace
