// Relimitation sections of the plane z = 8 (the skin, support 1) on the sides of a cube of side 10 (support 2): what
// they tell of themselves, and how they follow a journal.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "frame/ZIMSewingCompl.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

class RlmSectionTest : public CubeAndSheetTest {
 protected:
  ~RlmSectionTest() override {
    for (ZIMRlmNuplet* section : _Sections) delete section;
    _MacroTools.clear();
    for (ZIMBody* body : _CreationBodies) _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
  }

  /// The skin is support 1; the macro tool creates in a body of its own.
  ZIMRlmMacroTool* MakeMacroTool(ZIMSoftwareConfiguration* iConfig) {
    ZIMBody* creation = _CreationBodies.emplace_back(_Factory.CreateBody());
    const ZIMListPtrZIMBody bodies = {_Sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    auto& macroTool = _MacroTools.emplace_back(std::make_unique<ZIMRlmMacroTool>(iConfig));
    macroTool->Set(creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    return macroTool.get();
  }

  ZIMFace* SideAt(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }
  ZIMFace* SheetFace() const { return _Sheet->GetFaces().First(); }

  /// The section in the side that the intersection of the sheet with it gives, with those support orientations.
  ZIMRlmNuplet* Solve(ZIMRlmMacroTool* iMacroTool, const ZIMMathPoint& iOnSide, int iSkinOrientation,
                      int iSideOrientation) {
    ZIMTopRibSupport skin(SheetFace(), iSkinOrientation, kSupportRolling, kSolAny);
    ZIMTopRibSupport side(SideAt(iOnSide), iSideOrientation, kSupportRolling, kSolAny);
    const ZIMListPtrZIMTopRibSupport supports = {&skin, &side};
    ZIMTopRibTool* tool = iMacroTool->GetTool(supports);
    std::unique_ptr<ZIMRlmNuplet> model(dynamic_cast<ZIMRlmNuplet*>(tool->CreateNuplet(supports)));
    model->SetTool(tool);
    ZIMArrayOfNupletsLists lists;
    model->ComputeNuplets(kForward, lists);
    EXPECT_EQ(lists.GetNbLists(), 1);
    if (lists.IsEmpty()) return nullptr;
    // The plane runs out of the side on both sides of the piece that lies in it; the test deletes all three.
    ZIMRlmNuplet* in = nullptr;
    for (ZIMTopRibNuplet* piece : lists.GetList(1)) {
      auto* section = dynamic_cast<ZIMRlmNuplet*>(piece);
      if (!section) continue;
      if (section == model.get()) static_cast<void>(model.release());
      _Sections.push_back(section);
      if (section->GetSolType() == kSolIn) in = section;
    }
    EXPECT_EQ(lists.GetList(1).Size(), 3);
    return in;
  }

  std::vector<ZIMBody*> _CreationBodies;
  std::vector<std::unique_ptr<ZIMRlmMacroTool>> _MacroTools;
  std::vector<ZIMRlmNuplet*> _Sections;
};

// The section runs along n2 x n1, so the normal of the skin turns by -90 degrees into that of the side about its way:
// sharp at both ends, and convex (+1) exactly when the track edge runs the way the section does.
TEST_F(RlmSectionTest, SharpnessOfTheSheetOnASideFollowsTheTrackDirection) {
  ZIMRlmMacroTool* macroTool = MakeMacroTool(&_Config);
  for (const ZIMMathPoint& onSide : {ZIMMathPoint(5, 0, 5), ZIMMathPoint(10, 5, 5)}) {
    for (const int skinOrientation : {1, -1}) {
      for (const int sideOrientation : {1, -1}) {
        SCOPED_TRACE(testing::Message() << onSide << " " << skinOrientation << " " << sideOrientation);
        ZIMRlmNuplet* section = Solve(macroTool, onSide, skinOrientation, sideOrientation);
        ASSERT_TRUE(section);
        const ZIMEdge* track = section->GetTrackEdge(1);
        ASSERT_TRUE(track);
        const ZIMMathVector sectionWay =
            section->GetEndVertex(kAtEnd, 1)->GetMathPoint() - section->GetEndVertex(kAtStart, 1)->GetMathPoint();
        const ZIMMathVector edgeWay = track->GetEndVertex()->GetMathPoint() - track->GetStartVertex()->GetMathPoint();
        ASSERT_NEAR(sectionWay.Norm(), 10, kTolerance);
        const int expected = Dot(sectionWay, edgeWay) > 0 ? 1 : -1;
        for (const int side : kBothEnds) {
          ZIMTopSharpness sharpness;
          section->EvalSharpness(side, sharpness);
          EXPECT_EQ(sharpness.kind, kSharp);
          EXPECT_EQ(sharpness.convexity, expected);
        }
        EXPECT_FALSE(section->IsTangentDesign(kAtEnd));
      }
    }
  }
}

TEST_F(RlmSectionTest, CommonExtremitiesAreSharedVertices) {
  ZIMRlmMacroTool* macroTool = MakeMacroTool(&_Config);
  ZIMRlmNuplet* front = Solve(macroTool, {5, 0, 5}, 1, 1);
  ZIMRlmNuplet* right = Solve(macroTool, {10, 5, 5}, 1, 1);
  ASSERT_TRUE(front && right);
  bool atEnd = false, atStart = false;
  EXPECT_TRUE(front->HasCommonExtremity(front, atEnd, atStart));
  EXPECT_TRUE(atEnd && atStart);
  // Computed apart, the two sections meet at the corner (10, 0, 8) by their points, not by one vertex.
  EXPECT_FALSE(front->HasCommonExtremity(right, atEnd, atStart));
  EXPECT_FALSE(atEnd || atStart);
  EXPECT_FALSE(front->HasCommonExtremity(nullptr, atEnd, atStart));
}

TEST_F(RlmSectionTest, EndDataAreKeptPerSideAndNotCopied) {
  ZIMRlmMacroTool* macroTool = MakeMacroTool(&_Config);
  ZIMRlmNuplet* section = Solve(macroTool, {5, 0, 5}, 1, 1);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->GetSkinIndex(), 1);
  EXPECT_EQ(section->GetRlmIndex(), 2);
  EXPECT_EQ(section->GetSkinFace(), SheetFace());
  EXPECT_EQ(section->GetRlmFace(), SideAt({5, 0, 5}));

  // Candidates are made on demand, once.
  EXPECT_EQ(section->GetExtrapolationCandidates(kAtStart, false), nullptr);
  ZIMExtrapolationCandidates* candidates = section->GetExtrapolationCandidates(kAtStart, true);
  ASSERT_TRUE(candidates && candidates->supports);
  candidates->orientations.Append(1);
  EXPECT_EQ(section->GetExtrapolationCandidates(kAtStart, true), candidates);
  EXPECT_EQ(section->GetExtrapolationCandidates(kAtEnd, false), nullptr);
  section->SetExtrapolationCandidates(kAtStart, std::make_unique<ZIMTopRibSupCand>());
  EXPECT_TRUE(section->GetExtrapolationCandidates(kAtStart, false)->orientations.IsEmpty());

  EXPECT_EQ(section->CopyContactForExtrapolation(kAtEnd), nullptr);
  auto contacts = std::make_unique<ZIMSupContacts>(2);
  (*contacts)[0].SetContactType(kContactOnBorder);
  section->SetContactForExtrapolation(kAtEnd, std::move(contacts));
  const std::unique_ptr<ZIMSupContacts> copy = section->CopyContactForExtrapolation(kAtEnd);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), section->GetContactForExtrapolation(kAtEnd));
  EXPECT_EQ((*copy)[0].GetContactType(), kContactOnBorder);
  // A side other than -1 stands for the end, but the contact on a loop extension takes the start for it.
  EXPECT_EQ(section->GetContactForExtrapolation(0), section->GetContactForExtrapolation(kAtEnd));
  EXPECT_EQ(section->GetContactForExtrapolation(kAtStart), nullptr);
  ZIMSupContact onExtension;
  onExtension.SetContactType(kContactOnBorder);
  section->SetContactOnLoopExtension(0, onExtension, true);
  bool isOnExtension = false;
  EXPECT_EQ(section->GetContactOnLoopExtension(kAtStart, &isOnExtension).GetContactType(), kContactOnBorder);
  EXPECT_TRUE(isOnExtension);
  section->GetContactOnLoopExtension(kAtEnd, &isOnExtension);
  EXPECT_FALSE(isOnExtension);

  // Switch ribbons take only the two ends, and sides from -1 to +1.
  EXPECT_EQ(CodeOrIdOf([&] { section->SetSwitchRibbon(0, nullptr, 0); }), kCodeBadDirection);
  EXPECT_EQ(CodeOrIdOf([&] { section->SetSwitchRibbon(kAtEnd, nullptr, 2); }), kCodeImpossibleState);
  EXPECT_EQ(CodeOrIdOf([&] { section->GetCompleteForSwitch(2); }), kCodeBadDirection);
  section->SetCompleteForSwitch(kAtStart, true);
  EXPECT_TRUE(section->GetCompleteForSwitch(kAtStart));
  EXPECT_FALSE(section->GetCompleteForSwitch(kAtEnd));
  EXPECT_FALSE(section->HasSwitchRibbon(1));

  section->SetInitialSuppCellForRlm(SheetFace());
  section->SetNoSimplif();
  const std::unique_ptr<ZIMTopRibNuplet> clone(section->Clone());
  auto* copied = dynamic_cast<ZIMRlmNuplet*>(clone.get());
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->GetInitialSuppCellForRlm(), SheetFace());
  EXPECT_TRUE(copied->DoNoSimplif());
  EXPECT_EQ(copied->GetContactForExtrapolation(kAtEnd), nullptr);
  EXPECT_FALSE(copied->GetCompleteForSwitch(kAtStart));
}

// An image of the track whose vertices run against the section is taken from a level on only; below it the track is
// lost on both supports. The side's single image then carries the support, unless the new track cannot lie on it.
TEST_F(RlmSectionTest, JournalImagesOfTracksAndSupports) {
  struct Case {
    int level;
    bool isReversedImageTaken;
  };
  const Case cases[] = {{ZIMQRXNewestLevel, true}, {ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate - 10, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.level);
    ZIMSoftwareConfiguration config(test.level);
    ZIMRlmMacroTool* macroTool = MakeMacroTool(&config);
    ZIMRlmNuplet* section = Solve(macroTool, {5, 0, 5}, 1, 1);
    ASSERT_TRUE(section);
    ZIMEdge* track = section->GetTrackEdge(1);
    ASSERT_TRUE(track);
    ZIMBody* creation = macroTool->GetCreationBody();

    // The image runs from the section's end to its start.
    ZIMEdge* reversed = creation->CreateEdge();
    reversed->SetVertex(section->GetEndVertex(kAtEnd, 1), kSideStart);
    reversed->SetVertex(section->GetEndVertex(kAtStart, 1), kSideEnd);
    ZIMFace* side = SideAt({5, 0, 5});
    ZIMFace* replacement = SideAt({10, 5, 5});
    ZIMQRXJournalList journal(&config);
    journal.Report(ZIMQRXJournal::kModification, {track}, {reversed});
    journal.Report(ZIMQRXJournal::kModification, {side}, {replacement});
    ZIMSewingCompl complement;
    section->UpdateWithJournal(&journal, complement);

    ZIMCell* expectedTrack = test.isReversedImageTaken ? reversed : nullptr;
    EXPECT_EQ(section->GetTrack(1), expectedTrack);
    EXPECT_EQ(section->GetTrack(2), expectedTrack);
    EXPECT_EQ(section->GetSupp(1)->GetSuppCell(), SheetFace());
    // Without a new track the single face image is taken; a new track neither bounds nor lies on it, and then none.
    EXPECT_EQ(section->GetSupp(2)->GetSuppCell(), test.isReversedImageTaken ? nullptr : replacement);
  }
}

}  // namespace
