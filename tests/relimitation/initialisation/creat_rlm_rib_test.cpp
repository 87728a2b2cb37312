// The relimitation ribbon creator on the sections of the plane z = 8 (the skin, support 1) against the sides of a cube
// of side 10 (support 2): which lists make ribbons, in which of its two forms the creator hands them over, and what
// the ribbons are given; and the ribbons that the closed start of the shell relimitation makes with it when only the
// cube's top face is covered.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/initialisation/ZIMCreatRlmRib.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = 10;

/// Points on the front, right, back and left sides of the cube.
const ZIMMathPoint kFront(5, 0, 5), kRight(10, 5, 5), kBack(5, 10, 5), kLeft(0, 5, 5);

/// One list of initial sections: the sides they are computed on, and the range that makes the ribbon.
struct ListRecipe {
  std::vector<ZIMMathPoint> sides;
  int start = 1;
  int end = 1;
  int propagatesBeforeCompletion = 0;
};

/// A creator whose initial sections are the in-sections of the sheet on the sides of the recipes. It records the
/// order in which the base calls its hooks.
class SectionsCreator : public ZIMCreatRlmRib {
 public:
  SectionsCreator(ZIMBody* iCreation, ZIMShell* iSkin, ZIMFace* iSheet,
                  const std::function<ZIMFace*(ZIMMathPoint)>& iSideAt, bool iConnect)
      : ZIMCreatRlmRib(iCreation, nullptr, nullptr, iSkin, 1, 1, iConnect), _Sheet(iSheet), _SideAt(iSideAt) {
    _DraftSupportIndex = 1;
    _DeletesNupletsOnClean = true;
  }
  ~SectionsCreator() override { Clean(); }

  std::vector<ListRecipe> recipes;
  bool usesContainer = false;
  std::string calls;
  int confusedStateCalls = 0;
  /// Sections that could not be computed.
  int failures = 0;

 protected:
  void SetSupportCellsAndOrientations() override { calls += "S"; }
  void UpdateInitialNuplets() override {
    calls += "N";
    // The working ribbon is the one the derived creators compute with.
    if (!_WorkingRib || _WorkingRib->GetRlmMacroTool() != GetRlmMacroTool()) ++failures;
    _UseInitsContainer = usesContainer;
    _InitialNuplets.AppendSize(static_cast<int>(recipes.size()));
    for (const ListRecipe& recipe : recipes) {
      _InitialNuplets.AddNextList();
      for (const ZIMMathPoint& side : recipe.sides) {
        ZIMRlmNuplet* section = ComputeInSection(GetRlmMacroTool(), _Sheet, _SideAt(side), 1);
        if (section)
          _InitialNuplets.GetLastList().Append(section);
        else
          ++failures;
      }
      // After a hand-over there are no ranges left to fill.
      if (_Starts) _Starts->Append(recipe.start);
      if (_Ends) _Ends->Append(recipe.end);
      if (recipe.propagatesBeforeCompletion) {
        if (!_PropagateBeforeCompletion) _PropagateBeforeCompletion.emplace();
        while (_PropagateBeforeCompletion->Size() < _InitialNuplets.GetNbLists() - 1)
          _PropagateBeforeCompletion->Append(0);
        _PropagateBeforeCompletion->Append(1);
      }
    }
  }
  void UpdateRlmMacroTool() override { calls += "M"; }
  void UpdateExportedPart() override { calls += "E"; }
  void UpdateOrientForRlmRib() override {
    calls += "O";
    _RibOrientation = -1;
  }
  void SetNupletStatusIfConfused(int) override { ++confusedStateCalls; }

 private:
  ZIMFace* _Sheet;
  std::function<ZIMFace*(ZIMMathPoint)> _SideAt;
};

class CreatRlmRibTest : public testing::Test {
 protected:
  CreatRlmRibTest()
      : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)),
        _CubeSnapshot(_Cube),
        _Sheet(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 8}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                              ZIMSurLimits(-5, -5, 15, 15))) {
    _Creation = _Factory.CreateBody();
  }

  ~CreatRlmRibTest() override {
    for (ZIMRlmRib* ribbon : _Ribbons) {
      _MacroTool->UnsetPropagateBeforeCompletion(ribbon);
      delete ribbon;
    }
    _MacroTool.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
  }

  /// The macro tool of the relimitation of the sheet by the cube, at that release level.
  void MakeMacroTool(int iLevel = ZIMQRXNewestLevel) {
    _Config = ZIMSoftwareConfiguration(iLevel);
    const ZIMListPtrZIMBody bodies = {_Sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
  }

  std::unique_ptr<SectionsCreator> MakeCreator(bool iConnect = false) {
    auto creator = std::make_unique<SectionsCreator>(
        _Creation, _Sheet->GetFirstShell(), _Sheet->GetFaces().First(),
        [this](const ZIMMathPoint& iPoint) { return FindFaceThrough(_Cube, iPoint, kTolerance); }, iConnect);
    creator->SetRlmMacroTool(_MacroTool.get());
    return creator;
  }

  /// Takes the ribbons of the creator's container over.
  void TakeRibbons(ZIMCreatRlmRib& ioCreator) {
    bool single = false, several = true;
    if (ZIMListPtrZIMRlmRib* container = ioCreator.GetInitialRibsContainer(single, several)) _Ribbons = *container;
    EXPECT_TRUE(single);
    EXPECT_FALSE(several);
  }

  /// The cube's face on which the relimitation section iIndex of the ribbon lies.
  ZIMFace* RelimitingFace(const ZIMRlmRib* iRibbon, int iIndex) const {
    return iRibbon->GetRlmNuplet(iIndex)->GetRlmInitFace();
  }
  ZIMFace* SideAt(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Sheet;
  ZIMBody* _Creation;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  ZIMListPtrZIMRlmRib _Ribbons;
};

TEST_F(CreatRlmRibTest, ContainerHasOneRibbonPerListThatNoEarlierRibbonHolds) {
  MakeMacroTool();
  std::unique_ptr<SectionsCreator> creator = MakeCreator();
  creator->usesContainer = true;
  // The second list shares the right side with the first; the third makes a ribbon that propagates first.
  creator->recipes = {{{kFront, kRight}, 1, 2, 0}, {{kRight, kBack}, 1, 2, 0}, {{kBack, kLeft}, 2, 2, 1}};
  creator->Run();
  ASSERT_EQ(creator->failures, 0);
  EXPECT_EQ(creator->calls, "SNMEO");
  TakeRibbons(*creator);

  ASSERT_EQ(_Ribbons.Size(), 2);
  EXPECT_EQ(RelimitingFace(_Ribbons[1], 1), SideAt(kFront));
  EXPECT_EQ(RelimitingFace(_Ribbons[1], 2), SideAt(kRight));
  // The ribbon takes the whole list, its effective part is the range.
  ASSERT_EQ(_Ribbons[2]->GetSize(), 2);
  EXPECT_EQ(_Ribbons[2]->GetStartOfRib(), 2);
  EXPECT_EQ(_Ribbons[2]->GetEndOfRib(), 2);
  EXPECT_EQ(RelimitingFace(_Ribbons[2], 2), SideAt(kLeft));
  EXPECT_FALSE(_MacroTool->QueryPropagateBeforeCompletion(_Ribbons[1]));
  EXPECT_TRUE(_MacroTool->QueryPropagateBeforeCompletion(_Ribbons[2]));
  for (ZIMRlmRib* ribbon : _Ribbons) {
    EXPECT_EQ(ribbon->GetTypeOfRlmRib(), ZIMRlmRib::kTypeFromNewSection);
    EXPECT_EQ(ribbon->GetOrientation(), -1);
    EXPECT_EQ(ribbon->GetRlmMacroTool(), _MacroTool.get());
    for (int index = 1; index <= ribbon->GetSize(); ++index)
      EXPECT_EQ(ribbon->GetRlmNuplet(index)->GetOwnerRib(), ribbon);
  }

  // Every list is empty now: the sections of the second were deleted, the others belong to the ribbons.
  ZIMArrayOfNupletsLists lists;
  int first = -1;
  ZIMRawCollint starts, ends;
  creator->GetInitialRlmNupletsLists(lists, first, starts, ends);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(lists.GetNbLists(), 3);
  for (int list = 1; list <= 3; ++list) EXPECT_TRUE(lists.GetList(list).IsEmpty());
  EXPECT_EQ(starts, (ZIMRawCollint{1, 1, 2}));
  EXPECT_EQ(ends, (ZIMRawCollint{2, 2, 2}));
  lists.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);
}

TEST_F(CreatRlmRibTest, SoleRibbonComesFromTheFirstUsableListAndLeavesTheOthersAsAlternatives) {
  MakeMacroTool();
  std::unique_ptr<SectionsCreator> creator = MakeCreator();
  // The first list's range lies outside it.
  creator->recipes = {{{kFront}, 0, 1}, {{kRight}, 1, 1}, {{kBack}, 1, 1}, {{kLeft}, 1, 1}};
  creator->Run();
  ASSERT_EQ(creator->failures, 0);
  TakeRibbons(*creator);
  ASSERT_EQ(_Ribbons.Size(), 1);
  EXPECT_EQ(creator->GetFirstAndSoleRlmRib(), _Ribbons[1]);
  EXPECT_EQ(RelimitingFace(_Ribbons[1], 1), SideAt(kRight));

  ZIMArrayOfNupletsLists lists;
  int first = -1;
  ZIMRawCollint starts, ends;
  creator->GetInitialRlmNupletsLists(lists, first, starts, ends);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(lists.GetNbLists(), 4);
  const std::vector<int> sizes = {1, 0, 1, 1};
  for (int list = 1; list <= 4; ++list) EXPECT_EQ(lists.GetNbNupletsInList(list), sizes[list - 1]);
  EXPECT_EQ(starts, (ZIMRawCollint{0, 1, 1, 1}));
  EXPECT_EQ(ends.Size(), 4);
  lists.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, true);
  lists.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);

  // A second hand-over gives nothing.
  ZIMArrayOfNupletsLists again;
  creator->GetInitialRlmNupletsLists(again, first, starts, ends);
  EXPECT_EQ(first, -1);
  EXPECT_TRUE(again.IsFree());
  EXPECT_TRUE(starts.IsEmpty());
  EXPECT_TRUE(ends.IsEmpty());

  // Without ranges, new lists cannot be read: the creator cleans itself and refuses.
  try {
    creator->Run();
    ADD_FAILURE() << "no error";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetMsgId(), "TopOpIntBadTopology");
  }
  EXPECT_EQ(creator->GetRlmMacroTool(), nullptr);
  bool single = false, several = false;
  EXPECT_EQ(creator->GetInitialRibsContainer(single, several), nullptr);
}

TEST_F(CreatRlmRibTest, ConnectionFlagAndReleaseLevelDecideDirectionsAndConfusedStates) {
  struct Case {
    bool connect;
    int level;
    /// Both ends are then compulsory directions.
    bool propagates;
    int confusedStateCalls;
  };
  for (const Case& row : {Case{false, ZIMQRXNewestLevel, true, 0}, Case{true, ZIMQRXNewestLevel, false, 0},
                          Case{false, ZIMQRXVersionLevel_Fillet_R18SP5 - 1, true, 2}}) {
    SCOPED_TRACE(std::to_string(row.connect) + " " + std::to_string(row.level));
    MakeMacroTool(row.level);
    std::unique_ptr<SectionsCreator> creator = MakeCreator(row.connect);
    // The first list is skipped, but its state is still recomputed; the third is not even looked at.
    creator->recipes = {{{kFront}, 2, 2}, {{kRight, kBack}, 1, 2}, {{kLeft}, 1, 1}};
    creator->Run();
    ASSERT_EQ(creator->failures, 0);
    EXPECT_EQ(creator->confusedStateCalls, row.confusedStateCalls);
    TakeRibbons(*creator);
    ASSERT_EQ(_Ribbons.Size(), 1);
    for (int direction : {kBackward, kForward}) {
      bool compulsory = false;
      EXPECT_EQ(_Ribbons[1]->HasToPropag(direction, &compulsory), row.propagates);
      EXPECT_EQ(compulsory, row.propagates);
    }
    creator.reset();
    delete _Ribbons[1];
    _Ribbons.RemoveAll();
  }
}

/// The cube and the sheet z = 8, 30 by 30 about it, copied into one working body as the shell relimitation has them,
/// with its macro tools (side +1 relimits the skin as support 1, side -1 as support 2) and its two relimitations.
class ClosedStartOnCubeTest : public testing::Test {
 protected:
  ClosedStartOnCubeTest() : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)), _CubeSnapshot(_Cube) {
    ZIMBody* sheet = ZIMCreateSheet(_Factory.CreatePlane({-10, -10, 8}, {-10, 20, 8}, {20, -10, 8}),
                                    ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
    _Work = _Factory.CreateBody();
    for (ZIMBody* input : {_Cube, sheet}) {
      input->GetFirstShell()->Touch(input);
      _Work->CreateSmartDuplicator(input)->Run();
    }
    _RelimitingShell = _Work->GetShells()[1];
    _SkinShell = _Work->GetShells()[2];
    _Top = FindFaceThrough(_Work, {5, 5, kSide}, kTolerance);
    _Operator = std::make_unique<ZIMRibTopOp>(ZIMTopData(&_Config, &_Journal), _Work);
    const ZIMListPtrZIMBody bodies = {_Work, _Work};
    for (const int skinSupport : {2, 1}) {
      const ZIMListPtrZIMDomain domains = skinSupport == 1 ? ZIMListPtrZIMDomain{_SkinShell, _RelimitingShell}
                                                           : ZIMListPtrZIMDomain{_RelimitingShell, _SkinShell};
      auto macroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
      macroTool->Set(_Work, skinSupport, kSolIn, &bodies, &domains, nullptr, nullptr, false);
      macroTool->SetRibTopOp(_Operator.get());
      macroTool->SetDoNotAvoidRelimCandidateFacesForExtrRib();
      macroTool->SetCoveredFaces({_Top}, false);
      _MacroTools[skinSupport - 1] = std::move(macroTool);
      _Loops[skinSupport - 1] = std::make_unique<ZIMBlendRlm>(_Operator.get(), false);
    }
  }

  ~ClosedStartOnCubeTest() override {
    for (auto& loop : _Loops) loop.reset();
    for (auto& macroTool : _MacroTools) macroTool.reset();
    _Operator.reset();
    _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMQRXJournalList _Journal{&_Config};
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Work = nullptr;
  ZIMShell* _RelimitingShell = nullptr;
  ZIMShell* _SkinShell = nullptr;
  ZIMFace* _Top = nullptr;
  std::unique_ptr<ZIMRibTopOp> _Operator;
  /// Of side +1, then of side -1.
  std::array<std::unique_ptr<ZIMRlmMacroTool>, 2> _MacroTools;
  std::array<std::unique_ptr<ZIMBlendRlm>, 2> _Loops;
};

// The skin passes below the covered top face: the free loop round it starts one ribbon on each side face, along the
// square where the sheet meets the sides, and the four are connected into a closed chain.
TEST_F(ClosedStartOnCubeTest, FreeLoopRoundTheCoveredTopStartsOneRibbonPerSide) {
  const ZIMCuttingScope cuttings(&_Factory);
  ZIMListPtrZIMTopRib convexRibs, concaveRibs;
  ZIMListPtrZIMRibMultiInitManager managers;
  ZIMTopRibSupport topSupport(_Top, 1, 0, kSolAny);
  const ZIMListPtrZIMTopRibSupport supports = {&topSupport};
  const ZIMListPtrZIMEdge noContact;
  ZIMRelimInit init(_Work, &_Config, nullptr, false, false, false);
  init.SetRlmMacroTools(_MacroTools[0].get(), _MacroTools[1].get());
  init.SetRlmRibs(&convexRibs, &concaveRibs);
  init.InitializeRelimitationData(_Work, _RelimitingShell, _SkinShell, 1, &supports, &noContact, 1, false);
  for (const short side : {1, -1}) init.SetRelimInitType(side, ZIMRelimInit::RelimInitType::kOpen);
  ASSERT_EQ(init.GetNbFreeOuterLoops(), 1);

  EXPECT_TRUE(init.InitializeFreeRelimitation(ZIMRelimInit::FreeSides::kBoth, ZIMRelimInit::FreeOrder::kInThenOut,
                                              _Loops[0].get(), _Loops[1].get(), &managers, false));
  EXPECT_TRUE(init.GetFreeOuterRelimFaces(1)->HasBeenUsed());
  // The container form hands no alternative over.
  EXPECT_TRUE(managers.IsEmpty());
  EXPECT_TRUE(concaveRibs.IsEmpty());
  EXPECT_EQ(_Loops[1]->GetNumberOfRibs(), 0);
  ASSERT_EQ(_Loops[0]->GetNumberOfRibs(), 4);
  EXPECT_EQ(convexRibs.Size(), 4);
  EXPECT_EQ(_Loops[0]->GetNbConnexion(), 4);

  ZIMListPtrZIMFace sides;
  double length = 0;
  for (int position = 1; position <= 4; ++position) {
    ZIMRlmRib* ribbon = _Loops[0]->GetRlmRib(position);
    ASSERT_EQ(ribbon->GetSize(), 1);
    EXPECT_EQ(ribbon->GetTypeOfRlmRib(), ZIMRlmRib::kTypeFromNewSection);
    // The skin is support 1 on side +1.
    EXPECT_EQ(ribbon->GetOrientation(), -1);
    ZIMRlmNuplet* section = ribbon->GetRlmNuplet(1);
    EXPECT_EQ(section->GetSolType(), kSolIn);
    EXPECT_EQ(section->GetSkinFace(), _SkinShell->GetFaces().First());
    sides.Append(section->GetRlmInitFace());
    ZIMEdge* track = section->GetTrackEdge(1);
    ASSERT_NE(track, nullptr);
    length += track->GetLength();
    for (ZIMVertex* end : {track->GetStartVertex(), track->GetEndVertex()})
      EXPECT_NEAR(end->GetMathPoint().GetZ(), 8, kTolerance);
  }
  EXPECT_NEAR(length, 4 * kSide, kTolerance);
  const ZIMListPtrZIMFace expected = {
      FindFaceThrough(_Work, kFront, kTolerance), FindFaceThrough(_Work, kRight, kTolerance),
      FindFaceThrough(_Work, kBack, kTolerance), FindFaceThrough(_Work, kLeft, kTolerance)};
  EXPECT_EQ(sides.RemoveDuplicates(), 0);
  for (ZIMFace* side : expected) EXPECT_TRUE(sides.Contains(side));
}

}  // namespace
