#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases/case_file.h"
#include "cases/case_runner.h"

namespace {

/// The public fillet with true multi-ribbon mode on or off: one ribbon of tangent propagation and default options per
/// request, appended in the order of the request.
FilletRunner MultiRibbonRunner(bool iTrueMultiRibbon) {
  return [iTrueMultiRibbon](const FilletRequest& iRequest, double& oMilliseconds) {
    return RunFilletOperator(iRequest, oMilliseconds, iTrueMultiRibbon);
  };
}

/// The cases of a file of the case folder.
std::vector<FilletCase> ReadCases(const std::string& iFile) {
  const std::string directory = ZIM_CASES_DIR;
  return ReadCaseFile(directory + '/' + iFile);
}

FilletCase ReadCase(const std::string& iFile, const std::string& iName) {
  for (FilletCase& read : ReadCases(iFile)) {
    if (read.name == iName) return read;
  }
  throw std::runtime_error(iFile + " has no case " + iName);
}

CaseOptions OptionsFor(bool iTrueMultiRibbon) {
  CaseOptions options;
  options.runner = MultiRibbonRunner(iTrueMultiRibbon);
  return options;
}

/// The one fillet of a case of one run.
const FilletStep& OnlyFillet(const FilletCase& iCase) {
  const auto isFillet = [](const CaseStep& iStep) { return std::holds_alternative<FilletStep>(iStep); };
  if (std::ranges::count_if(iCase.steps, isFillet) != 1) throw std::runtime_error(iCase.name + " has not one fillet");
  return std::get<FilletStep>(*std::ranges::find_if(iCase.steps, isFillet));
}

/// The case with the edges of its one fillet in the given order: in one ribbon, or each edge a ribbon of its own.
FilletCase WithEdgeOrder(const FilletCase& iCase, const std::vector<int>& iOrder, bool iOneRibbon) {
  const FilletStep& fillet = OnlyFillet(iCase);
  std::vector<FilletStep> ribbons;
  if (iOneRibbon) ribbons.push_back({fillet.radius, {}});
  for (const int index : iOrder) {
    if (!iOneRibbon) ribbons.push_back({fillet.radius, {}});
    ribbons.back().points.push_back(fillet.points[index]);
  }
  FilletCase ordered = iCase;
  ordered.steps.clear();
  for (const CaseStep& step : iCase.steps) {
    if (!std::holds_alternative<FilletStep>(step)) {
      ordered.steps.push_back(step);
    } else {
      ordered.steps.insert(ordered.steps.end(), ribbons.begin(), ribbons.end());
    }
  }
  return ordered;
}

enum class Reorder { kReverse, kRotate };

/// Within each run, the ribbons and the edges of each ribbon reversed, or rotated by one (the first goes last).
FilletCase Reordered(const FilletCase& iCase, Reorder iReorder) {
  const auto reorder = [iReorder](auto iFirst, auto iLast) {
    if (iFirst == iLast) return;
    if (iReorder == Reorder::kReverse) {
      std::reverse(iFirst, iLast);
    } else {
      std::rotate(iFirst, iFirst + 1, iLast);
    }
  };
  FilletCase reordered = iCase;
  std::vector<CaseStep>& steps = reordered.steps;
  for (auto run = steps.begin(); run != steps.end();) {
    run =
        std::find_if(run, steps.end(), [](const CaseStep& iStep) { return std::holds_alternative<FilletStep>(iStep); });
    const auto end = std::find_if(run, steps.end(),
                                  [](const CaseStep& iStep) { return !std::holds_alternative<FilletStep>(iStep); });
    for (auto step = run; step != end; ++step) {
      std::vector<ZIMMathPoint>& points = std::get<FilletStep>(*step).points;
      reorder(points.begin(), points.end());
    }
    reorder(run, end);
    run = end;
  }
  return reordered;
}

std::string Describe(const FilletCase& iCase, bool iTrueMultiRibbon) {
  std::ostringstream text;
  text << "true multi-ribbon " << (iTrueMultiRibbon ? "on" : "off") << ", ribbons";
  for (const CaseStep& step : iCase.steps) {
    if (const auto* fillet = std::get_if<FilletStep>(&step)) {
      text << " [";
      for (const ZIMMathPoint& point : fillet->points) {
        text << " (" << point.GetX() << ' ' << point.GetY() << ' ' << point.GetZ() << ')';
      }
      text << " ]";
    } else if (std::holds_alternative<RunStep>(step)) {
      text << " run";
    }
  }
  return text.str();
}

class MeetingEdges : public testing::TestWithParam<const char*> {};

// The corner where the edges meet is made the same whatever the order in which they come.
TEST_P(MeetingEdges, GiveTheSameVolumeInEveryOrder) {
  const FilletCase original = ReadCase("corners.cases", GetParam());
  ASSERT_EQ(original.expectation, CaseExpectation::kVolume);
  std::vector<int> order(OnlyFillet(original).points.size());
  std::iota(order.begin(), order.end(), 0);
  do {
    for (const bool isOneRibbon : {true, false}) {
      const FilletCase ordered = WithEdgeOrder(original, order, isOneRibbon);
      for (const bool isTrueMultiRibbon : {true, false}) {
        const CaseOutcome outcome = ExecuteCase(ordered, OptionsFor(isTrueMultiRibbon));
        EXPECT_TRUE(MeetsExpectation(ordered, outcome))
            << Describe(ordered, isTrueMultiRibbon) << ": " << FormatOutcome(ordered.name, outcome)
            << " (expected volume " << ordered.volume << " within " << ordered.tolerance << ')';
      }
    }
  } while (std::ranges::next_permutation(order).found);
}

INSTANTIATE_TEST_SUITE_P(Corners, MeetingEdges,
                         testing::Values("mitre", "top_loop", "three_edges_meet", "frustum_top", "pad_root"));

// Any other order gives a solid, of the case's volume when it has one, or a refusal.
TEST(CornerOrders, ReorderedRibbonsGiveASolidOrARefusal) {
  for (const FilletCase& original : ReadCases("corners.cases")) {
    if (original.name == "mitre" || original.name == "top_loop" || original.name == "three_edges_meet" ||
        original.name == "frustum_top" || original.name == "pad_root") {
      continue;
    }
    for (const Reorder reorder : {Reorder::kReverse, Reorder::kRotate}) {
      const FilletCase reordered = Reordered(original, reorder);
      for (const bool isTrueMultiRibbon : {true, false}) {
        const CaseOutcome outcome = ExecuteCase(reordered, OptionsFor(isTrueMultiRibbon));
        const std::string what = Describe(reordered, isTrueMultiRibbon) + ": " + FormatOutcome(original.name, outcome);
        EXPECT_TRUE(outcome.status == CaseStatus::kSolid || outcome.status == CaseStatus::kRefused) << what;
        if (outcome.status == CaseStatus::kSolid && original.expectation == CaseExpectation::kVolume) {
          EXPECT_NEAR(outcome.volume, original.volume, original.tolerance) << what;
        }
      }
    }
  }
}

// Ten edges of a cube, each a ribbon of its own, round the block in a ring: the later packets' edge chains run on
// through the fillets of the earlier ones and close on themselves, and each fillet is cut by crossings at both ends.
// In these orders the block comes out with just these edges rounded (in others a chain carries on to a sharp edge, or
// a corner is made by successive fillets instead of a ball).
TEST(CornerOrders, RingOfRoundedEdgesGivesOneVolumeInSeededOrders) {
  const FilletCase original = ReadCase("orders.cases", "cube_ring");
  ASSERT_EQ(original.expectation, CaseExpectation::kVolume);
  CaseOptions options;
  options.runner = MultiRibbonRunner(true);
  std::vector<int> order(OnlyFillet(original).points.size());
  for (unsigned seed = 2; seed <= 12; ++seed) {
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    const FilletCase ordered = WithEdgeOrder(original, order, false);
    const CaseOutcome outcome = ExecuteCase(ordered, options);
    EXPECT_TRUE(MeetsExpectation(ordered, outcome))
        << Describe(ordered, true) << ": " << FormatOutcome(ordered.name, outcome) << " (expected volume "
        << ordered.volume << " within " << ordered.tolerance << ')';
  }
}

}  // namespace
