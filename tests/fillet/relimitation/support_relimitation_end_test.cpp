// The support relimitation at one end of a relimitation ribbon of the sheet z = 8 on the front y = 0 of the cube of
// side 10, or of the cube without its side x = 0: as a punch vertex, and as a support ribbon towards another ribbon
// that has no end section or from a closing ribbon joined to it.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/operator/ZIMFilletRlmPunch.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
/// Below it, an end on a free border gets no support ribbon even with an ending shell.
constexpr int kBeforeEndingShell = ZIMQRXVersionLevel_Fillet_EndingShellForZeroRadiusBend - 1;

/// An ending shell that is never asked for: the end fails before any maker runs.
ZIMEndingShell NoShell(ZIMSoftwareConfiguration*, void*, const ZIMMathPoint&, const ZIMMathVector&,
                       const ZIMMathVector&, int, bool, ZIMBody*, ZIMBody*) {
  ADD_FAILURE() << "an ending shell was asked for";
  return ZIMEndingShell();
}

/// The macro tool of a tritangent blend, on two rolling supports and the guide support 3, for a skin ribbon without
/// a tool.
class TritangentMacroTool : public ZIMBlendMacroTool {
 public:
  using ZIMBlendMacroTool::ZIMBlendMacroTool;
  int GetBlendType() const override { return kTritangentBlend; }
  int GetNbSupports() const override { return 3; }
  int GetSupportType(int iSupport) const override { return iSupport == 3 ? kSupportGuide : kSupportRolling; }
  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 1; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 3; }
  /// The one blend surface runs from the rolling support 1 to the guide support.
  void GetSurfBrdr(int /*iSurface*/, int& oLeft, int& oRight) const override {
    oLeft = 1;
    oRight = 3;
  }
  bool ShouldExtrapolShortRibbon() override { return false; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) override { return nullptr; }
};

/// The tool of that macro tool, which neither computes nor makes sections.
class GuideTool : public ZIMBlendTool {
 public:
  explicit GuideTool(ZIMBlendMacroTool* iMacroTool) : ZIMBlendTool(iMacroTool, nullptr, {}, {}) {}
  ZIMConnectTool* GetConnectTool() override { return nullptr; }
  ZIMTopRibNuplet* CreateNuplet() override { return nullptr; }
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* /*iGeoNuplet*/) override { return nullptr; }
};

/// A section of a skin on the face, as its two rolling supports and its guide support 3, every one in.
class GuideSection : public ZIMBlendNuplet {
 public:
  GuideSection(ZIMFace* iFace, ZIMTopRibTool* iTool) : ZIMBlendNuplet(3) {
    for (int support = 1; support <= 3; ++support)
      SetSupport(support, ZIMTopRibSupport(iFace, 1, support == 3 ? kSupportGuide : kSupportRolling, kSolIn));
    SetTool(iTool);
  }
};

/// The end +1 of the ribbon on the front, at (0, 0, 8): on a free border of the support without the side x = 0, inside
/// it on the cube; free, or once joined to another ribbon. Only the free border decides, whatever the end's freedom.
struct FrontEndRow {
  const char* name;
  bool isOpen;
  bool isFreeEnd;
};
const FrontEndRow kFrontEndRows[] = {
    {"on a free border", true, true},
    {"on a free border, once joined", true, false},
    {"inside the support", false, true},
    {"inside the support, once joined", false, false},
};

/// The relimitation ribbons of the sheet on the sides of the cube, or of the cube without its side x = 0, whose edges
/// round that side are then free borders.
class SupportRelimitationEndTest : public CubeUnderSheetTest {
 protected:
  SupportRelimitationEndTest()
      : _Journal(&_Config),
        _Operator(std::make_unique<ZIMBlendTopOp>(&_Config, &_Journal, _Cube)),
        _Relimitation(std::make_unique<ZIMRlmBlend>(true, _Operator.get())) {
    ZIMListPtrZIMFace faces = _Cube->GetFaces();
    faces.RemoveValue(FindFaceThrough(_Cube, {0, 5, 5}, kTolerance));
    _OpenMacroTool = MakeMacroToolAgainst(ZIMCreateOpenShell(_Cube, faces));
  }

  ~SupportRelimitationEndTest() override {
    _Relimitation.reset();
    _Operator.reset();
    _Ribbons.clear();
    _OpenMacroTool.reset();
  }

  /// The ribbon of the one in-section of the sheet on the side through the point, of the open shell or of the cube.
  ZIMRlmRib* RibbonOn(const ZIMMathPoint& iOnSide, bool iIsOpen) {
    ZIMRlmMacroTool* macroTool = iIsOpen ? _OpenMacroTool.get() : _MacroTool.get();
    ZIMFace* side = FindFaceThrough(_Cube, iOnSide, kTolerance);
    ZIMRlmNuplet* section = side ? ComputeInSection(macroTool, _Sheet->GetFaces().First(), side, 1) : nullptr;
    if (!section) return nullptr;
    auto& ribbon = _Ribbons.emplace_back(std::make_unique<ZIMRlmRib>());
    ribbon->SetMacroTool(macroTool);
    ribbon->SetList({section}, 1, 1, kForward);
    return ribbon.get();
  }

  /// The ribbon on the front as the row has it: its end +1, at (0, 0, 8), still propagating, and free or, once joined
  /// to another ribbon, no longer free.
  ZIMRlmRib* FrontRibbon(const FrontEndRow& iRow) {
    ZIMRlmRib* ribbon = RibbonOn({5, 0, 5}, iRow.isOpen);
    if (!ribbon) return nullptr;
    if (!iRow.isFreeEnd) ribbon->UnsetFreeDir(kForward);
    ribbon->SetDirection(kForward);
    return ribbon;
  }

  /// The ribbon on the front as the row has it, and the ribbon on the side x = 10 of the same support.
  std::pair<ZIMRlmRib*, ZIMRlmRib*> FrontAndSideRibbons(const FrontEndRow& iRow) {
    return {FrontRibbon(iRow), RibbonOn({10, 5, 5}, iRow.isOpen)};
  }

  /// The end vertex on the support of the ribbon's end +1.
  static ZIMVertex* EndVertexOf(const ZIMRlmRib& iRibbon) {
    return iRibbon.GetRlmNuplet(iRibbon.GetEndNupletIndex(kForward))->GetSupContact(kForward, 2).GetEndVertex();
  }

  ZIMQRXJournalList _Journal;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMRlmBlend> _Relimitation;
  std::unique_ptr<ZIMRlmMacroTool> _OpenMacroTool;
  std::vector<std::unique_ptr<ZIMRlmRib>> _Ribbons;
};

// At the end +1 of the ribbon on the front, at (0, 0, 8), a punch vertex holds the end's contact, the ribbon and that
// end, the faces to cut (the front, then the side x = 0 that the end's support candidates give across the edge where
// the end lies, when the support has it), the support's orientation there and a maker of its own. Without the side the
// end lies on a free border, and its vertex says so. Without another ribbon the vertex is refused.
TEST_F(SupportRelimitationEndTest, APunchVertexTakesTheEndOfTheRibbon) {
  ZIMFace* front = FindFaceThrough(_Cube, {5, 0, 5}, kTolerance);
  ZIMFace* side = FindFaceThrough(_Cube, {0, 5, 5}, kTolerance);
  for (const bool isOpen : {false, true}) {
    SCOPED_TRACE(isOpen ? "without the side x = 0" : "on the cube");
    ZIMRlmRib* ribbon = RibbonOn({5, 0, 5}, isOpen);
    ZIMRlmRib* other = RibbonOn({10, 5, 5}, isOpen);
    ASSERT_TRUE(ribbon && other);
    ZIMRlmNuplet* end = ribbon->GetRlmNuplet(ribbon->GetEndNupletIndex(kForward));
    ASSERT_TRUE(end);
    const ZIMSupContact contact = end->GetSupContact(kForward, 2);
    ASSERT_EQ(contact.GetBaseCell(), front);
    ASSERT_LT(contact.GetEndVertex()->GetMathPoint().DistanceTo({0, 0, 8}), kTolerance);

    ZIMFilletRlmPunch punch(_Creation, &_Config);
    ASSERT_TRUE(_Relimitation->CompleteSupportRelimitation(ribbon, kForward, nullptr, 2, nullptr, nullptr, other,
                                                           nullptr, &punch));
    ASSERT_EQ(punch.GetNbContacts(), 1);
    EXPECT_TRUE(punch.GetSupContact(1) == contact);
    int direction = 0;
    EXPECT_EQ(punch.GetCurrentRlmRib(1, direction), ribbon);
    EXPECT_EQ(direction, kForward);
    EXPECT_EQ(punch.GetIsOnFreeBrdr(1), isOpen);
    EXPECT_FALSE(punch.ShouldIgnoreVertex(1));
    ZIMPlanarRibMaker* maker = nullptr;
    ZIMListPtrZIMFace faces;
    int orientation = 0;
    punch.GetPlanarRibMaker(1, maker, faces, orientation);
    EXPECT_TRUE(maker);
    EXPECT_EQ(faces, (isOpen ? ZIMListPtrZIMFace{front} : ZIMListPtrZIMFace{front, side}));
    EXPECT_EQ(orientation, end->GetSupp(2)->GetOrientation());

    EXPECT_EQ(CodeOf([&] {
                _Relimitation->CompleteSupportRelimitation(ribbon, kForward, nullptr, 2, nullptr, nullptr, nullptr,
                                                           nullptr, &punch);
              }),
              kCodeBadArgument);
    EXPECT_EQ(punch.GetNbContacts(), 1);
  }
}

// Another ribbon without sections has no end to run to. An end on a free border with nothing to end on answers at once,
// as nothing is cut there, and so it does with an ending shell before the level that takes one there; any other end
// fails, reported, as a support ribbon even with an ending shell to end on, and as a punch vertex, which the punch then
// does not get.
TEST_F(SupportRelimitationEndTest, AnEndFailsTowardsARibbonWithoutEndSection) {
  ZIMBlendParams withShell;
  withShell.SetCreateEndingShellFunction(&NoShell, nullptr);
  struct Row {
    const char* name;
    bool isOpen;
    const ZIMBlendParams* options;
    bool isPunch;
    bool expected;
    int level = ZIMQRXNewestLevel;
  };
  const Row rows[] = {
      {"on a free border", true, nullptr, false, true},
      {"on a free border with an ending shell", true, &withShell, false, false},
      {"on a free border with an ending shell, before the level", true, &withShell, false, true, kBeforeEndingShell},
      {"inside the support", false, nullptr, false, false},
      {"inside the support with an ending shell", false, &withShell, false, false},
      {"on a free border in a punch", true, nullptr, true, false},
      {"inside the support in a punch", false, nullptr, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    _Config = ZIMSoftwareConfiguration(row.level);
    ZIMRlmRib* ribbon = RibbonOn({5, 0, 5}, row.isOpen);
    ASSERT_TRUE(ribbon);
    ZIMRlmRib empty;
    empty.SetMacroTool(row.isOpen ? _OpenMacroTool.get() : _MacroTool.get());
    ZIMFilletRlmPunch punch(_Creation, &_Config);
    const std::size_t reports = ZIMGetNullReportCount();
    EXPECT_EQ(_Relimitation->CompleteSupportRelimitation(ribbon, kForward, row.options, 2, nullptr, nullptr, &empty,
                                                         nullptr, row.isPunch ? &punch : nullptr),
              row.expected);
    // The missing end section is reported.
    EXPECT_EQ(ZIMGetNullReportCount() > reports, !row.expected);
    EXPECT_EQ(punch.GetNbContacts(), 0);
  }
}

// At a closing ribbon joined, at its start, to the end +1 of the ribbon on the front, at (0, 0, 8), the support
// relimitation goes on to the skin of that ribbon only when the end lies on a free border of the support: without the
// side x = 0, whether or not another ribbon was ever joined there; on the cube it answers false at once. The ribbon has
// no skin, so going on is reported.
TEST_F(SupportRelimitationEndTest, AClosingRibbonGoesOnOnlyFromAnEndOnAFreeBorder) {
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    const auto [previous, closing] = FrontAndSideRibbons(row);
    ASSERT_TRUE(previous && closing);
    _Relimitation->RemoveAllConnexions();
    _Relimitation->SetConnexion(previous, closing);
    ZIMListPtrZIMRlmRib endRibs;
    ZIMRawCollint endDirs, endSides;
    const std::size_t reports = ZIMGetNullReportCount();
    EXPECT_FALSE(_Relimitation->SupportRelimitationWithSkinRelimRibbon(1, closing, kBackward, endRibs, endDirs,
                                                                       endSides, nullptr));
    EXPECT_EQ(ZIMGetNullReportCount() > reports, row.isOpen);
  }
}

// The ribbon on the front, still propagating at its end +1, at (0, 0, 8), asks the options of its skin whether to be
// extrapolated there only when that end lies on a free border of the support: without the side x = 0, whether or not
// another ribbon was ever joined there. The ribbon has no skin, so asking is reported and answers false; inside the
// support it is extrapolated.
TEST_F(SupportRelimitationEndTest, OnlyAnEndOnAFreeBorderAsksWhetherToBeExtrapolated) {
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    const auto [ribbon, other] = FrontAndSideRibbons(row);
    ASSERT_TRUE(ribbon && other);
    const std::size_t reports = ZIMGetNullReportCount();
    EXPECT_EQ(_Relimitation->ShouldBeExtrapolatedInThisDirection(ribbon, kForward, other, kBackward), !row.isOpen);
    EXPECT_EQ(ZIMGetNullReportCount() > reports, row.isOpen);
  }
}

// The end +1 of the ribbon on the front, at (0, 0, 8), stops being free and propagating only when it lies on a free
// border of the support: without the side x = 0, whether or not another ribbon was ever joined there. Inside the
// support it keeps its state.
TEST_F(SupportRelimitationEndTest, OnlyAnEndOnAFreeBorderHasItsFreeDirectionUnset) {
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    ZIMRlmRib* ribbon = FrontRibbon(row);
    ASSERT_TRUE(ribbon);
    _Relimitation->UnsetFreeDirections({ribbon}, {kForward});
    EXPECT_EQ(ribbon->HasFreeEnd(kForward), row.isFreeEnd && !row.isOpen);
    EXPECT_EQ(ribbon->HasToPropag(kForward), !row.isOpen);
  }
}

// Across the deletions of the loops, the end +1 of the ribbon on the front, a ribbon of the relimitation, is kept as
// its end vertex on the support, (0, 0, 8), and that vertex gives the end back, only when the end lies on a free
// border of the support: without the side x = 0, whether or not another ribbon was ever joined there. Inside the
// support the end is kept as null and the vertex gives no end.
TEST_F(SupportRelimitationEndTest, OnlyAnEndOnAFreeBorderIsKeptAsItsVertexAndFoundAgainThere) {
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    ZIMRlmRib* ribbon = FrontRibbon(row);
    ASSERT_TRUE(ribbon);
    ZIMVertex* vertex = EndVertexOf(*ribbon);
    ASSERT_TRUE(vertex);
    ASSERT_LT(vertex->GetMathPoint().DistanceTo({0, 0, 8}), kTolerance);
    ZIMListPtrZIMVertex vertices;
    ZIMListPtrZIMRlmRib ribbons;
    ZIMRawCollint directions;
    // The relimitation only lends the ribbon, which the fixture owns.
    _Relimitation->Append(ribbon);
    _Relimitation->ConvertRibAndDirToVertex({ribbon}, {kForward}, vertices);
    _Relimitation->ConvertVertexToRibAndDir({vertex}, ribbons, directions);
    _Relimitation->RemoveAll();
    EXPECT_EQ(vertices, (ZIMListPtrZIMVertex{row.isOpen ? vertex : nullptr}));
    EXPECT_EQ(ribbons, (ZIMListPtrZIMRlmRib{row.isOpen ? ribbon : nullptr}));
    EXPECT_EQ(directions, (ZIMRawCollint{row.isOpen ? kForward : 0}));
  }
}

// The end +1 of the ribbon on the front, still propagating, is active, and its skin end side 2 taken, only when it
// lies on a free border of the support: without the side x = 0, whether or not another ribbon was ever joined there.
TEST_F(SupportRelimitationEndTest, OnlyAnEndOnAFreeBorderIsAnActiveLocalEnd) {
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    ZIMRlmRib* ribbon = FrontRibbon(row);
    ASSERT_TRUE(ribbon);
    ZIMListPtrZIMRlmRib ribbons = {ribbon};
    ZIMRawCollint directions = {kForward}, sides = {2}, activeSides;
    EXPECT_EQ(_Relimitation->IsAnyLocalEndRibActive(ribbons, directions, sides, activeSides), row.isOpen);
    EXPECT_EQ(activeSides, (row.isOpen ? ZIMRawCollint{2} : ZIMRawCollint{}));
  }
}

// When neither the end +1 of the ribbon on the front nor that of the ribbon on the side x = 10, both of the skin end
// side 2 of a tritangent skin that cannot order them, propagates, each one that lies on a free border of the support
// propagates again: the end on the front without the side x = 0, whether or not another ribbon was ever joined there;
// never the end on the side, free but inside the support.
TEST_F(SupportRelimitationEndTest, OnATritangentSkinOnlyTheEndsOnAFreeBorderPropagateAgain) {
  TritangentMacroTool macroTool(&_Config);
  ZIMBlendRib skin(&macroTool);
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    const auto [front, side] = FrontAndSideRibbons(row);
    ASSERT_TRUE(front && side);
    front->UnsetDirection(kForward);
    ASSERT_TRUE(side->HasFreeEnd(kForward) && !side->HasToPropag(kForward));
    ZIMListPtrZIMRlmRib ribbons = {front, side};
    for (ZIMRlmRib* ribbon : ribbons) ribbon->SetRibToRelimit(&skin);
    ZIMRawCollint directions = {kForward, kForward}, sides = {2, 2};
    _Relimitation->CheckAndActivate(2, ribbons, directions, sides);
    EXPECT_EQ(front->HasToPropag(kForward), row.isOpen);
    EXPECT_FALSE(side->HasToPropag(kForward));
    // The fixture's ribbons outlive the skin.
    for (ZIMRlmRib* ribbon : ribbons) ribbon->SetRibToRelimit(nullptr);
  }
}

// A skin of one section whose guide support holds the ribbon on the front: of the free ends of that ribbon, listed at
// the skin's ends, only those that lie on a free border of the support have their free direction unset: the end +1
// without the side x = 0, not the end -1, at (10, 0, 8), by the side x = 10. An end once joined is not listed. The ends
// of a guide support are neither listed free nor handed on as ends of the skin.
TEST_F(SupportRelimitationEndTest, OnAGuideSupportOnlyTheEndsOnAFreeBorderStopBeingFree) {
  TritangentMacroTool macroTool(&_Config);
  GuideTool tool(&macroTool);
  for (const FrontEndRow& row : kFrontEndRows) {
    SCOPED_TRACE(row.name);
    ZIMRlmRib* ribbon = FrontRibbon(row);
    ASSERT_TRUE(ribbon);
    ribbon->UnsetDirection(kForward);
    ribbon->SetRelativeOrientation(1);
    ASSERT_TRUE(ribbon->HasFreeEnd(kBackward));
    {
      ZIMBlendRib skin(&macroTool);
      auto* section = new GuideSection(FindFaceThrough(_Cube, {5, 5, 10}, kTolerance), &tool);
      section->SetRlmRib(ribbon, 3, 1);
      skin.SetList({section}, 1, 1, kForward);
      ribbon->SetRibToRelimit(&skin);
      ZIMListPtrZIMRlmRib freeRibs, endRibs;
      ZIMRawCollint freeDirs, endDirs, endSides;
      // The skin has no options: the max relimitation that follows answers false.
      EXPECT_FALSE(
          _Relimitation->CompleteSkinRelimitation(_Creation, &skin, freeRibs, freeDirs, endRibs, endDirs, endSides));
      EXPECT_EQ(freeRibs.Size(), 0);
      EXPECT_EQ(endRibs.Size(), 0);
      // The fixture's ribbon outlives the skin.
      ribbon->SetRibToRelimit(nullptr);
    }
    EXPECT_EQ(ribbon->HasFreeEnd(kForward), row.isFreeEnd && !row.isOpen);
    EXPECT_TRUE(ribbon->HasFreeEnd(kBackward));
  }
}

}  // namespace
