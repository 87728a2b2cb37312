// The ends of relimitation ribbons on the front side (y = 0) of a cube of side 10: the planes z = 8, z = 2 and x = 5
// meet it along straight tracks. Crossing tracks cut one ribbon and end both at the crossing; parallel ones leave both
// alone. Also the direction test of tracks at their ends, and the refusals of the rewinding and completion queries.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = 10;

/// One skin, a sheet on a plane, relimited by the cube: its macro tool and the ribbon of its section on the front side.
struct SkinOnFront {
  ZIMBody* sheet = nullptr;
  std::unique_ptr<BodySnapshot> snapshot;
  std::unique_ptr<ZIMRlmMacroTool> macroTool;
  std::unique_ptr<ZIMRlmRib> ribbon;
};

class RlmRibEndsTest : public testing::Test {
 protected:
  RlmRibEndsTest() : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)), _CubeSnapshot(_Cube) {
    _Creation = _Factory.CreateBody();
  }

  ~RlmRibEndsTest() override {
    for (SkinOnFront& skin : _Skins) {
      skin.ribbon.reset();
      skin.macroTool.reset();
    }
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    for (SkinOnFront& skin : _Skins) EXPECT_TRUE(skin.snapshot->IsUnchanged());
    ExpectValidSolid(_Cube, kSide * kSide * kSide);
  }

  ZIMFace* Front() const {
    for (ZIMFace* face : _Cube->GetFaces()) {
      const ZIMMathPoint middle(5, 0, 5);
      const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(middle);
      if (!params.empty() && face->GetSurface()->EvalPoint(params.front()).DistanceTo(middle) < kTolerance) return face;
    }
    return nullptr;
  }

  /// The ribbon of one section where the sheet on the plane through the origin, spanned by the two directions, meets
  /// the front side; null when the section could not be computed.
  ZIMRlmRib* MakeRibbon(const ZIMMathPoint& iOrigin, const ZIMMathVector& iFirst, const ZIMMathVector& iSecond) {
    SkinOnFront& skin = _Skins.emplace_back();
    skin.sheet = ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis(iOrigin, iFirst, iSecond).GetPlane()),
                                ZIMSurLimits(-15, -15, 15, 15));
    skin.snapshot = std::make_unique<BodySnapshot>(skin.sheet);
    const ZIMListPtrZIMBody bodies = {skin.sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {skin.sheet->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    skin.macroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    skin.macroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);

    ZIMTopRibSupport onSheet(skin.sheet->GetFaces().First(), 1, kSupportRolling, kSolAny);
    ZIMTopRibSupport onFront(Front(), 1, kSupportRolling, kSolAny);
    const ZIMListPtrZIMTopRibSupport supports = {&onSheet, &onFront};
    ZIMTopRibTool* tool = skin.macroTool->GetTool(supports);
    std::unique_ptr<ZIMTopRibNuplet> model(tool->CreateNuplet(supports));
    model->SetTool(tool);
    ZIMArrayOfNupletsLists lists;
    model->ComputeNuplets(kForward, lists);
    if (lists.GetNbLists() != 1) {
      lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
      return nullptr;
    }
    // The plane runs out of the side on both sides of the piece that lies in it; only that piece is kept.
    ZIMTopRibNuplet* section = nullptr;
    for (ZIMTopRibNuplet*& piece : lists.GetList(1)) {
      if (piece == model.get()) static_cast<void>(model.release());
      if (!section && piece->GetSolType() == kSolIn && piece->GetTrackEdge(2)) section = std::exchange(piece, nullptr);
    }
    lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    if (!section) return nullptr;
    skin.ribbon = std::make_unique<ZIMRlmRib>();
    skin.ribbon->SetMacroTool(skin.macroTool.get());
    const ZIMListPtrZIMTopRibNuplet sections = {section};
    skin.ribbon->SetList(sections, 1, 1, kForward);
    return skin.ribbon.get();
  }

  ZIMRlmRib* HorizontalAt(double iHeight) { return MakeRibbon({0, 0, iHeight}, {1, 0, 0}, {0, 1, 0}); }
  ZIMRlmRib* VerticalAtFive() { return MakeRibbon({5, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Creation = nullptr;
  std::vector<SkinOnFront> _Skins;
};

ZIMMathPoint EndPoint(const ZIMTopRib& iRibbon, int iDir) {
  return iRibbon.GetLastNupletInList(iDir)->GetEndVertex(iDir, 1)->GetMathPoint();
}

// The track of z = 8 meets that of x = 5 at (5, 0, 8). The cut falls on the first ribbon, or with a forced direction on
// the second; the one cut keeps its start, and the rest of its track as a section beyond its end, and both
// ribbons end on one vertex.
TEST_F(RlmRibEndsTest, CrossingTracksCutOneRibbonAndEndBothThere) {
  for (const int forced : {0, kForward}) {
    SCOPED_TRACE(forced);
    ZIMRlmRib* horizontal = HorizontalAt(8);
    ZIMRlmRib* vertical = VerticalAtFive();
    ASSERT_TRUE(horizontal && vertical);
    ZIMRlmRib* cut = forced == 0 ? horizontal : vertical;
    ZIMRlmRib* other = forced == 0 ? vertical : horizontal;
    const ZIMMathPoint start = EndPoint(*cut, kBackward);

    bool isDone = true;
    ASSERT_TRUE(horizontal->CutRibWithExtrapolationRib(kForward, 2, vertical, kForward, 2, isDone, forced));
    EXPECT_FALSE(isDone);

    const ZIMMathPoint crossing(5, 0, 8);
    EXPECT_NEAR(EndPoint(*cut, kForward).DistanceTo(crossing), 0, kTolerance);
    EXPECT_NEAR(EndPoint(*cut, kBackward).DistanceTo(start), 0, kTolerance);
    EXPECT_EQ(cut->GetLastNupletInList(kForward)->GetEndVertex(kAtEnd, 1),
              other->GetLastNupletInList(kForward)->GetEndVertex(kAtEnd, 1));
    ASSERT_EQ(cut->GetSize(), 2);
    EXPECT_EQ(cut->GetEndOfRib(), 1);
    EXPECT_EQ(other->GetSize(), 1);
    // The kept piece runs from the start to the crossing; the rest lies beyond the end.
    const double kept = start.DistanceTo(crossing);
    EXPECT_NEAR(cut->GetNuplet(1)->GetTrackEdge(2)->GetLength(), kept, kTolerance);
    EXPECT_NEAR(cut->GetNuplet(2)->GetTrackEdge(2)->GetLength(), kSide - kept, kTolerance);
  }
}

// Parallel tracks do not cross: nothing changes.
TEST_F(RlmRibEndsTest, ParallelTracksLeaveBothRibbonsAlone) {
  ZIMRlmRib* high = HorizontalAt(8);
  ZIMRlmRib* low = HorizontalAt(2);
  ASSERT_TRUE(high && low);
  const ZIMMathPoint highEnd = EndPoint(*high, kForward), lowEnd = EndPoint(*low, kForward);

  bool isDone = true;
  EXPECT_FALSE(high->CutRibWithExtrapolationRib(kForward, 2, low, kForward, 2, isDone, 0));
  EXPECT_FALSE(isDone);
  EXPECT_EQ(high->GetSize(), 1);
  EXPECT_EQ(low->GetSize(), 1);
  EXPECT_NEAR(EndPoint(*high, kForward).DistanceTo(highEnd), 0, kTolerance);
  EXPECT_NEAR(EndPoint(*low, kForward).DistanceTo(lowEnd), 0, kTolerance);
  EXPECT_NEAR(high->GetNuplet(1)->GetTrackEdge(2)->GetLength(), kSide, kTolerance);
}

// A straight track leaves its two ends in opposite directions; two tracks at right angles do not run back. The flag
// is never cleared.
TEST_F(RlmRibEndsTest, TracksThatRunBackAreFound) {
  ZIMRlmRib* horizontal = HorizontalAt(8);
  ZIMRlmRib* vertical = VerticalAtFive();
  ASSERT_TRUE(horizontal && vertical);
  ZIMRlmNuplet* along = horizontal->GetRlmNuplet(1);
  ZIMRlmNuplet* across = vertical->GetRlmNuplet(1);
  struct Case {
    ZIMRlmNuplet* second;
    int secondSide;
    bool before;
    bool after;
  };
  for (const Case& test :
       {Case{along, kAtStart, false, true}, Case{across, kAtEnd, false, false}, Case{across, kAtStart, true, true}}) {
    bool hasProblem = test.before;
    horizontal->CheckPbOriWithExtrRib(along, kAtEnd, test.second, test.secondSide, hasProblem);
    EXPECT_EQ(hasProblem, test.after);
  }
}

// Rewinding and completing refuse what they cannot do: by their error codes, or by answering false and changing
// nothing.
TEST_F(RlmRibEndsTest, QueriesRefuseWhatTheyCannotDo) {
  ZIMRlmRib* ribbon = HorizontalAt(8);
  ASSERT_TRUE(ribbon);
  ZIMRlmNuplet* section = ribbon->GetRlmNuplet(1);
  bool isFailed = false;
  EXPECT_EQ(CodeOrIdOf([&] { ribbon->RewindFrom(kForward, 2); }), kCodeImpossibleState);
  EXPECT_EQ(CodeOrIdOf([&] { ribbon->TryRewind(0, kForward, ribbon, section, section, isFailed); }),
            kCodeImpossibleState);
  EXPECT_EQ(CodeOrIdOf([&] { ribbon->ExtrRibHasToBeCompleted(0, 2); }), kCodeImpossibleState);

  // The only section has nothing before it to rewind to, and nothing was exported.
  EXPECT_FALSE(ribbon->Rewind(kForward));
  EXPECT_EQ(ribbon->GetEndOfRib(), 1);
  EXPECT_EQ(ribbon->GetNbRewNup(), 0);
  int orientation = 5;
  EXPECT_EQ(ribbon->FindOriginalNuplet(kForward, orientation, nullptr, true), 0);
  EXPECT_EQ(orientation, 0);
  EXPECT_TRUE(ribbon->UnsetCompletionOfLastNuplets(kForward, 2));

  bool isDone = true;
  EXPECT_FALSE(ribbon->CutRibWithExtrapolationRib(kForward, 2, nullptr, kForward, 2, isDone, 0));
}

}  // namespace
