#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/ribbon_on_box.h"

namespace {

using CandidateWalkTest = RibbonOnBoxTest;

/// Cell, side and solution type of each support of a combination.
using Values = std::vector<std::tuple<const ZIMCell*, int, int>>;

Values ValuesOf(const ZIMListPtrZIMTopRibSupport& iSupports) {
  Values values;
  for (const ZIMTopRibSupport* support : iSupports)
    values.emplace_back(support ? support->GetSuppCell() : nullptr, support ? support->GetOrientation() : 0,
                        support ? support->GetSolType() : 0);
  return values;
}

// The walk that reads the enumeration's own supports gives the combinations that the copying walk gives, in the same
// order, and leaves the enumeration as it found it once reset.
TEST_F(CandidateWalkTest, ReadingInPlaceGivesTheCombinationsOfTheCopyingWalk) {
  ZIMTopRibNuplet* section = _Scene->MakeSection(Top(), Front());
  ASSERT_TRUE(section);
  section->GetSupCand(kAtEnd, 1)->AddIfNew(ZIMTopRibSupport(Side(100, 30), 1, kSupportUntyped, kSolIn));
  section->GetSupCand(kAtEnd, 1)->AddIfNew(ZIMTopRibSupport(Side(0, 30), -1, kSupportUntyped, kSolIn));
  section->GetSupCand(kAtEnd, 2)->AddIfNew(ZIMTopRibSupport(Side(50, 60), 1, kSupportUntyped, kSolIn));
  ZIMTopRibNupletCand& enumeration = *section->GetNupletCand(kAtEnd);
  ASSERT_TRUE(enumeration.CanReadInPlace());

  std::vector<Values> inPlace;
  ZIMListPtrZIMTopRibSupport supports;
  enumeration.SaveIndex();
  for (bool more = enumeration.ReadFirstCandidate(supports); more; more = enumeration.ReadNextCandidate(supports))
    inPlace.push_back(ValuesOf(supports));
  EXPECT_TRUE(enumeration.ResetToPrevCandidate());
  EXPECT_TRUE(enumeration.CanReadInPlace());

  std::vector<Values> copied;
  for (bool more = enumeration.GetFirstCandidate(supports, false); more;
       more = enumeration.GetNextCandidate(supports, false))
    copied.push_back(ValuesOf(supports));
  EXPECT_FALSE(enumeration.CanReadInPlace());

  ASSERT_GE(copied.size(), 2u);
  EXPECT_EQ(inPlace, copied);
}

}  // namespace
