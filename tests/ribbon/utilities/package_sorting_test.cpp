#include <gtest/gtest.h>

#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/utilities/package_sorting.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topops/body_builders.h"

namespace {

/// Sections on the top and front of a box whose solution types are set by hand.
class PackageSortingTest : public testing::Test {
 protected:
  PackageSortingTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Scene(_Box, OffsetLaw{10, 20}) {}

  ZIMListPtrZIMTopRibNuplet MakeSections(const std::vector<int>& iTypes) {
    ZIMListPtrZIMTopRibNuplet sections;
    for (const int type : iTypes) {
      ZIMTopRibNuplet* section = _Scene.MakeSection(_Scene.FindFace({50, 30, 40}), _Scene.FindFace({50, 0, 20}));
      section->SetSolType(type);
      section->SetGeoNuplet(new OffsetGeoNuplet());
      sections.Append(section);
    }
    return sections;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  OffsetScene _Scene;
};

struct Package {
  int first, last, firstIn, lastIn;
  bool operator==(const Package&) const = default;
};

TEST_F(PackageSortingTest, CutsRunsOfSectionsInIntoPackages) {
  const struct {
    const char* name;
    std::vector<int> types;
    bool treatAsIn;
    std::vector<Package> packages;
    int nbIn;
    int inPackage;
  } cases[] = {
      // An out section after sections in closes the package and opens the next one.
      {"InInOutIn", {kSolIn, kSolIn, kSolOut, kSolIn}, true, {{1, 3, 1, 2}, {3, 4, 4, 4}}, 3, 1},
      // Out sections before the next run belong to the package before it as well.
      {"OutInOutOutIn", {kSolOut, kSolIn, kSolOut, kSolOut, kSolIn}, false, {{1, 4, 2, 2}, {3, 5, 5, 5}}, 2, 1},
      // An undecided section stays in the package; treated as in, it is one more section in.
      {"InAnyOut", {kSolIn, kSolAny, kSolOut}, false, {{1, 3, 1, 1}, {3, 3, 0, 0}}, 1, 0},
      {"InAnyOutAsIn", {kSolIn, kSolAny, kSolOut}, true, {{1, 3, 1, 2}, {3, 3, 0, 0}}, 2, 0},
  };
  for (const auto& [name, types, treatAsIn, expected, nbIn, inPackage] : cases) {
    SCOPED_TRACE(name);
    const ZIMListPtrZIMTopRibNuplet sections = MakeSections(types);
    int last = -1;
    int countedIn = 0;
    int lastInPackage = -1;
    const auto packages = SortInAndOutNuplets(sections, 1, sections.Size(), last, countedIn, lastInPackage,
                                              _Scene.GetConfig(), treatAsIn, nullptr);
    ASSERT_TRUE(packages);
    EXPECT_EQ(last, static_cast<int>(expected.size()) - 1);
    EXPECT_EQ(countedIn, nbIn);
    EXPECT_EQ(lastInPackage, inPackage);
    std::vector<Package> found;
    for (const ZIMFilletPaquage& package : *packages)
      found.push_back({package.First, package.Last, package.FirstIn, package.LastIn});
    EXPECT_EQ(found, expected);
  }
}

TEST_F(PackageSortingTest, ANullSectionGivesNoPackages) {
  ZIMListPtrZIMTopRibNuplet sections = MakeSections({kSolIn, kSolOut});
  sections.Append(nullptr);
  int last = 0, nbIn = 0, inPackage = 0;
  EXPECT_FALSE(SortInAndOutNuplets(sections, 1, 3, last, nbIn, inPackage, _Scene.GetConfig(), true, nullptr));
}

TEST_F(PackageSortingTest, SplitsASolutionWithTwoStartsIntoTwo) {
  // The first solution has two runs in, the second one: the first moves behind the second, and splits there.
  ZIMArrayOfNupletsLists solutions;
  solutions.AppendSize(2);
  solutions.AddNextList();
  solutions.GetLastList() = MakeSections({kSolIn, kSolIn, kSolOut, kSolIn});
  solutions.AddNextList();
  solutions.GetLastList() = MakeSections({kSolOut, kSolIn});
  const ZIMListPtrZIMTopRibNuplet twoStarts = solutions.GetList(1);
  const ZIMListPtrZIMTopRibNuplet oneStart = solutions.GetList(2);
  ZIMRawCollint starts{1, 2};
  ZIMRawCollint ends{4, 2};

  SortNupletLists(_Scene.GetConfig(), solutions, starts, ends, true, nullptr);

  ASSERT_EQ(solutions.GetNbLists(), 3);
  EXPECT_EQ(solutions.GetList(1), oneStart);
  EXPECT_EQ(solutions.GetList(2), (ZIMListPtrZIMTopRibNuplet{twoStarts[1], twoStarts[2], twoStarts[3]}));
  // The out section that closes the first package opens the second as a copy.
  const ZIMListPtrZIMTopRibNuplet& second = solutions.GetList(3);
  ASSERT_EQ(second.Size(), 2);
  EXPECT_NE(second[1], twoStarts[3]);
  EXPECT_EQ(second[1]->GetSolType(), kSolOut);
  EXPECT_EQ(second[2], twoStarts[4]);
  EXPECT_EQ(starts, (ZIMRawCollint{2, 1, 2}));
  EXPECT_EQ(ends, (ZIMRawCollint{2, 2, 2}));
}

}  // namespace
