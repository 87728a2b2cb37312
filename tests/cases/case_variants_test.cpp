/*
 * Checks that resized and moved copies of fillet cases still meet their expectations. Two tests
 * compare the steps of a small parsed case with figures worked out by hand. The other two run the
 * listed passing cases through the runner, at fixed sizes and then at drawn sizes and placements,
 * sharing one list that is read on first use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cases/case_file.h"
#include "cases/case_runner.h"
#include "cases/case_variants.h"

namespace {

/// The case files whose passing cases must hold at any size and in any placement.
const std::set<std::string> kVariedFiles{"corners", "freeform", "limits", "edges"};

/// The cases of passing.txt from those files.
std::vector<FilletCase> ReadPassingCases() {
  const std::string directory = ZIM_CASES_DIR;
  std::ifstream list(directory + "/passing.txt");
  // This does not stop the function: an unreadable list gives an empty vector, on which the tests
  // that use it then stop.
  EXPECT_TRUE(list) << "passing.txt cannot be read";
  std::vector<FilletCase> passing;
  std::string line;
  while (std::getline(list, line)) {
    // Without a '#', find returns npos and substr keeps the whole line. A blank or comment-only
    // line yields no words and is skipped below.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string file, name;
    if (!(words >> file >> name)) continue;
    // The suffix test must come first: it ensures the six characters that the subtraction takes
    // off, where a shorter name would wrap around. "edges.cases" gives "edges".
    if (!file.ends_with(".cases") || !kVariedFiles.contains(file.substr(0, file.size() - 6))) continue;
    for (FilletCase& read : ReadCaseFile(directory + '/' + file)) {
      if (read.name == name) passing.push_back(std::move(read));
    }
  }
  return passing;
}

// Reads the files once, on the first call; later calls return the same vector, even if it came out
// empty.
const std::vector<FilletCase>& PassingCases() {
  static const std::vector<FilletCase> cases = ReadPassingCases();
  return cases;
}

/// A seed of its own for each case, which stays when other cases are listed.
unsigned NameSeed(const std::string& iName) {
  unsigned hash = 2166136261u;
  // The cast gives the same hash whether char is signed or not, and unsigned overflow wraps by
  // definition.
  for (const char letter : iName) hash = (hash ^ static_cast<unsigned char>(letter)) * 16777619u;
  return hash;
}

// The expectation is not fatal, so the loops go on and one run reports all the variants that fail.
void ExpectMet(const FilletCase& iCase, const std::string& iVariant) {
  const CaseOutcome outcome = ExecuteCase(iCase, {});
  EXPECT_TRUE(MeetsExpectation(iCase, outcome))
      << iCase.file << ' ' << iVariant << ": " << FormatOutcome(iCase.name, outcome) << " (expected volume "
      << iCase.volume << " within " << iCase.tolerance << ')';
}

TEST(CaseVariants, ScalingTakesVolumesByTheCube) {
  std::istringstream text(
      "case block\nbox 100 60 40\nboss 40 -20 : 25 15, 75 15, 75 45, 25 45\nplace 0 0 1 30 5 0 0\n"
      "expect volume 240000 0.5\n");
  const FilletCase scaled = ScaleCase(ParseCases(text, "test.cases").front(), 0.3);
  EXPECT_DOUBLE_EQ(scaled.volume, 240000 * 0.027);
  EXPECT_DOUBLE_EQ(scaled.tolerance, 0.5 * 0.027);
  // The steps keep their order: box, boss, place. The boss's level 40 becomes 12, its height -20
  // becomes -6 with its sign kept, and the third corner's y of 45 becomes 13.5.
  const auto& pocket = std::get<BossStep>(scaled.steps[1]);
  EXPECT_DOUBLE_EQ(pocket.level, 12);
  EXPECT_DOUBLE_EQ(pocket.height, -6);
  EXPECT_DOUBLE_EQ(pocket.profile.items[2].y, 13.5);
  EXPECT_DOUBLE_EQ(std::get<PlaceStep>(scaled.steps[2]).degrees, 30);
  EXPECT_DOUBLE_EQ(std::get<PlaceStep>(scaled.steps[2]).shift.GetX(), 1.5);
}

TEST(CaseVariants, PlacementComesBeforeTheFirstFillet) {
  std::istringstream text("case c\nbox 100 60 40\nfillet 8 : 50 0 40\nrun\nfillet 4 : 0 0 20\nexpect sound\n");
  std::mt19937 random(7);
  const PlaceStep placement = DrawPlacement(random, 300);
  const FilletCase placed = PlaceCase(ParseCases(text, "test.cases").front(), placement);
  // Fatal, because the lines below index into the steps.
  ASSERT_EQ(placed.steps.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<BoxStep>(placed.steps[0]));
  EXPECT_TRUE(placed.steps[1] == CaseStep(placement));
  EXPECT_TRUE(std::holds_alternative<FilletStep>(placed.steps[2]));
}

TEST(CaseVariants, PassingCasesHoldAtOtherSizes) {
  // An empty list would let the loops pass without running a case.
  ASSERT_FALSE(PassingCases().empty());
  for (const double scale : {0.1, 0.3, 3.0, 10.0}) {
    for (const FilletCase& passing : PassingCases()) {
      ExpectMet(ScaleCase(passing, scale), "at size " + std::to_string(scale));
    }
  }
}

TEST(CaseVariants, PassingCasesHoldInOtherPlacements) {
  ASSERT_FALSE(PassingCases().empty());
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    for (const FilletCase& passing : PassingCases()) {
      // Each pair of seed and case name starts its own engine, so a case draws the same variant
      // whatever cases ran before it.
      std::seed_seq seeds{seed, NameSeed(passing.name)};
      std::mt19937 random(seeds);
      // Sizes spread evenly on a logarithmic scale, so that small ones are drawn as often as large ones.
      const double scale = std::pow(10.0, std::uniform_real_distribution<double>(-1, 1)(random));
      // The reach follows the size, 30 at size 0.1 and 3000 at size 10, so the shift stays in
      // proportion to the body.
      const PlaceStep placement = DrawPlacement(random, 300 * scale);
      std::ostringstream variant;
      // The stream prints six significant digits by default, so the seed and the case name, not
      // these figures, reproduce the variant exactly.
      variant << "seed " << seed << " at size " << scale << ", turned " << placement.degrees << " degrees about ("
              << placement.axis.GetX() << ' ' << placement.axis.GetY() << ' ' << placement.axis.GetZ()
              << "), moved by (" << placement.shift.GetX() << ' ' << placement.shift.GetY() << ' '
              << placement.shift.GetZ() << ')';
      // Placing before scaling would multiply the shift by the scale a second time.
      ExpectMet(PlaceCase(ScaleCase(passing, scale), placement), variant.str());
    }
  }
}

}  // namespace
