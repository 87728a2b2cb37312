// Twisted zones of fillets that carry a reconfiguration fill function which never fills: an inner twist, which only a
// filling surface could mend, asks the function when the blend parameters allow inner twists to be filled, is told
// that the fill failed (type 8) and the fillet is refused as an internal twist; with the option off the function is
// not asked and the zone reports that a fill was needed (type 13). A zone that a reconfigured ribbon zips onto the
// body, and whose zipped edges are smooth, does not need the function: the result is the solid of the fillet without
// one.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "cases/case_file.h"
#include "cases/case_runner.h"
#include "frame/ZIMDynFillet.h"
#include "topology/ZIMBody.h"

namespace {

constexpr const char* kPlateWithHole = R"(case plate_with_hole
prism 63.2632665058148 : -44.023746489296 -34.0510634852224, 44.023746489296 -34.0510634852224, 44.023746489296 34.0510634852224, -44.023746489296 34.0510634852224
boss 63.2632665058148 -63.2632665058148 : 7.4773423265495 6.77764039808819, arc -1.81303900953171 11.2110135589685, -12.1057798438519 11.3706038811574, -4.47748782584548 -8.88941046328232, arc 2.87367656066794 -3.95221598087896, 11.693448272014 -4.74413400337731
place 0.107292130567865 -0.792815907282415 -0.599942777169765 334.467269707926 -16.6006039898066 41.9430814288784 42.4411654965676
fillet 3.89364803420877 : -44.023746489296 7.105427357601e-15 63.2632665058148
fillet 3.19730302025758 : -12.1057798438519 11.3706038811574 31.6316332529074
fillet 0.00910568926068893 : -8.2916338348487 1.24059670893755 0
run
expect sound
)";

constexpr const char* kBlockWithTinyFillet = R"(case block_with_tiny_fillet
prism 37.5598353192583 : -14.3419522389719 -25.5187395065734, 14.3419522389719 -25.5187395065734, 14.3419522389719 25.5187395065734, -14.3419522389719 25.5187395065734
place -0.67686231808859 0.500758272167518 -0.539535499487794 338.162205959126 -23.6906381334991 66.1263352303517 3.38071081227611
fillet 0.795962239265277 : 14.3419522389719 -1.4210854715202e-14 -1.77635683940025e-15, -14.3419522389719 -1.4210854715202e-14 37.5598353192583
fillet 3.4437874220865 : 3.5527136788005e-15 -25.5187395065734 1.77635683940025e-15, 14.3419522389719 -25.5187395065734 18.7799176596292
fillet 0.0252289102053932 : -14.3419522389719 25.5187395065734 18.7799176596291
run
expect sound
)";

constexpr int kFillFailed = 8;

constexpr int kFillRequiredButNotAvailable = 13;

int gFillCalls = 0;
/// The blend parameters' option that lets an inner twist be filled.
int gInnerTwistFill = 0;

/// Refuses every fill, and counts the calls.
int FailingFill(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
                std::unique_ptr<ZIMTopFillingReport>&) {
  ++gFillCalls;
  return 1;
}

/// The public fillet, each ribbon given the failing fill function.
ZIMBody* RunWithFillFunction(const FilletRequest& iRequest, double& oMilliseconds) {
  std::vector<ZIMDynEdgeFilletRibbon> ribbons;
  ribbons.reserve(iRequest.ribbons.size());
  for (const RibbonRequest& ribbon : iRequest.ribbons) {
    ribbons.emplace_back(ribbon.edges, std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(ribbon.radius)},
                         ZIMBody::ZIMPropagationTypePr3::kTangency);
    ribbons.back().GetParams().SetReconfigFillFunction(&FailingFill);
    ribbons.back().GetParams().SetInnerTwistFill(gInnerTwistFill);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(iRequest.factory, iRequest.data, iRequest.input);
  for (const ZIMDynEdgeFilletRibbon& ribbon : ribbons) fillet->Append(&ribbon);
  if (const int answer = fillet->Run(); answer != 0) {
    throw std::runtime_error("the fillet's Run answered " + std::to_string(answer));
  }
  oMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return fillet->GetResult();
}

int CountOf(const std::string& iText, const std::string& iLine) {
  int count = 0;
  for (std::size_t at = iText.find(iLine); at != std::string::npos; at = iText.find(iLine, at + 1)) ++count;
  return count;
}

/// The outcome of the case, with the trace written while it ran.
CaseOutcome Execute(const char* iText, const CaseOptions& iOptions, std::string& oTrace) {
  std::istringstream text(iText);
  const std::vector<FilletCase> cases = ParseCases(text, "twists.cases");
  if (cases.size() != 1) throw std::runtime_error("not one case");
  std::ostringstream trace;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* former = out.GetSink();
  out.SetSink(&trace);
  const CaseOutcome outcome = ExecuteCase(cases.front(), iOptions);
  out.SetSink(former);
  oTrace = trace.str();
  return outcome;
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
  options.runner = RunWithFillFunction;
  gFillCalls = 0;
  gInnerTwistFill = GetParam().innerTwistFill;
  std::string traced;
  const CaseOutcome outcome = Execute(kPlateWithHole, options, traced);
  gInnerTwistFill = 0;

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
  std::string plain;
  const CaseOutcome without = Execute(kBlockWithTinyFillet, CaseOptions(), plain);
  ASSERT_EQ(without.status, CaseStatus::kSolid) << without.detail;

  CaseOptions options;
  options.runner = RunWithFillFunction;
  std::string traced;
  const CaseOutcome with = Execute(kBlockWithTinyFillet, options, traced);
  ASSERT_EQ(with.status, CaseStatus::kSolid) << with.detail;
  // One zone, whose track on the first support was smoothed: the reconfigured ribbon's way.
  EXPECT_EQ(CountOf(traced, " Twist processing 1 from Nuplet 3 to Nuplet 3 SmoothTrack = 1 "), 1) << traced;
  EXPECT_NEAR(with.volume, without.volume, 1e-6 * without.volume);
  EXPECT_EQ(CountOf(traced, "failed with failure type"), 0);
}

}  // namespace
