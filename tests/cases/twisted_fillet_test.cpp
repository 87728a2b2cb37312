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

#include <sstream>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "cases/case_file.h"
#include "cases/case_runner.h"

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

constexpr const char* kSmallHull = R"(case small_hull
polyhedron : 2.4855906610599 -4.46391471181612 0.569805441900961, -1.94088328297714 -3.15504941272006 3.83230841519689, 0.954418429580499 5.5340528975705 1.84956668840504, -4.86080922035563 1.61462121226154 4.15181544533609, 3.17090640557013 1.5098291069703 5.3929720656403 : 1 2 4, 1 5 2, 1 4 3, 1 3 5, 2 5 4, 3 4 5
place 0.223347933032578 -0.325996110577356 -0.918608859470946 146.248580993858 -8.65206871603706 19.0555604760384 -11.2734772380964
fillet 0.00733533995459283 : 0.272353689041382 -3.80948206226809 2.20105692854893
fillet 0.980315837297988 : 2.82824853331501 -1.47704280242291 2.98138875377063, -1.18760927964786 -1.42464674977729 2.36081044361853
run
expect sound
)";

constexpr int kFillRequiredButNotAvailable = 13;

constexpr double kBlockX = 2 * 14.3419522389719;
constexpr double kBlockY = 2 * 25.5187395065734;
constexpr double kBlockZ = 37.5598353192583;
constexpr const char* kBlockWithTinyFillet = R"(case block_with_tiny_fillet
prism 37.5598353192583 : -14.3419522389719 -25.5187395065734, 14.3419522389719 -25.5187395065734, 14.3419522389719 25.5187395065734, -14.3419522389719 25.5187395065734
place -0.67686231808859 0.500758272167518 -0.539535499487794 338.162205959126 -23.6906381334991 66.1263352303517 3.38071081227611
fillet 0.795962239265277 : 14.3419522389719 -1.4210854715202e-14 -1.77635683940025e-15, -14.3419522389719 -1.4210854715202e-14 37.5598353192583
fillet 3.4437874220865 : 3.5527136788005e-15 -25.5187395065734 1.77635683940025e-15, 14.3419522389719 -25.5187395065734 18.7799176596292
fillet 0.0252289102053932 : -14.3419522389719 25.5187395065734 18.7799176596291
run
expect sound
)";

int CountOf(const std::string& iText, const std::string& iLine) {
  int count = 0;
  for (std::size_t at = iText.find(iLine); at != std::string::npos; at = iText.find(iLine, at + 1)) ++count;
  return count;
}

struct TwistRow {
  const char* name;
  const char* text;
  int nbZones;
};

class TwistWithoutFill : public testing::TestWithParam<TwistRow> {};

TEST_P(TwistWithoutFill, TellsEachFailedZoneOnceAndRefusesCleanly) {
  std::istringstream text(GetParam().text);
  const std::vector<FilletCase> cases = ParseCases(text, "twists.cases");
  ASSERT_EQ(cases.size(), 1u);

  std::ostringstream trace;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* former = out.GetSink();
  out.SetSink(&trace);
  const CaseOutcome outcome = ExecuteCase(cases.front(), CaseOptions());
  out.SetSink(former);

  EXPECT_EQ(outcome.status, CaseStatus::kRefused) << outcome.detail;
  EXPECT_EQ(outcome.detail, "TopOpInFilletInternalTwist_ERR_8057");
  const std::string traced = trace.str();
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
  std::istringstream text(kBlockWithTinyFillet);
  const std::vector<FilletCase> cases = ParseCases(text, "twists.cases");
  ASSERT_EQ(cases.size(), 1u);

  std::ostringstream trace;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::ostream* former = out.GetSink();
  out.SetSink(&trace);
  const CaseOutcome outcome = ExecuteCase(cases.front(), CaseOptions());
  out.SetSink(former);

  ASSERT_EQ(outcome.status, CaseStatus::kSolid) << outcome.detail;
  const std::string traced = trace.str();
  EXPECT_EQ(CountOf(traced, " Twist processing 1 "), 1) << traced;
  EXPECT_EQ(CountOf(traced, "failed with failure type"), 0);

  const double input = kBlockX * kBlockY * kBlockZ;
  const double section = 1 - std::numbers::pi / 4;
  const double bound = section * (0.795962239265277 * 0.795962239265277 * 2 * kBlockY +
                                  3.4437874220865 * 3.4437874220865 * (kBlockX + kBlockZ) +
                                  0.0252289102053932 * 0.0252289102053932 * kBlockZ);
  EXPECT_LT(outcome.volume, input);
  EXPECT_GT(outcome.volume, input - bound);
}

}  // namespace
