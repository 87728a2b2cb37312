// The relimitation loop on the plane z = 8 (the skin, support 1) trimmed by the four sides of a cube of side 10
// (support 2): a ribbon that propagates round the cube and closes on itself, its cut into connected pieces, and the
// bookkeeping of the connexions, the loops and the reordered ends.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = CubeAndSheetTest::kSide;

/// The key of the error that the call throws, its internal code for an internal error; empty when it throws none.
std::string KeyOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetCode() ? std::to_string(error.GetCode()) : std::string(error.GetMsgId());
  }
  return {};
}

/// The relimitation, with its single propagation step open to the tests.
class SteppedRelimitation : public ZIMBlendRlm {
 public:
  using ZIMBlendRlm::RunOneStep;
  using ZIMBlendRlm::ZIMBlendRlm;
};

class RelimitationLoopTest : public CubeAndSheetTest {
 protected:
  RelimitationLoopTest() { Restart(); }
  ~RelimitationLoopTest() override { Clear(); }

  /// A new relimitation, macro tool and creation body, in which the supports are copied.
  void Restart() {
    Clear();
    _Creation = _Factory.CreateBody();
    const ZIMListPtrZIMBody bodies = {_Sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    _Relimitation = std::make_unique<SteppedRelimitation>(nullptr, _RelimitsSkin);
  }

  void Clear() {
    _Relimitation.reset();
    _MacroTool.reset();
    if (_Creation) _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    _Creation = nullptr;
  }

  ZIMFace* SideAt(const ZIMMathPoint& iPoint) const { return FindFaceThrough(_Cube, iPoint, kTolerance); }

  /// The in-section of the sheet on the side through the point, the side's support oriented by _SideOrientation; the
  /// caller owns it.
  ZIMRlmNuplet* Solve(const ZIMMathPoint& iOnSide) {
    return ComputeInSection(_MacroTool.get(), _Sheet->GetFaces().First(), SideAt(iOnSide), _SideOrientation);
  }

  /// A relimitation ribbon on the sections through the points, in that order, owned by the relimitation; null when
  /// one could not be computed.
  ZIMRlmRib* AppendRibbon(const std::vector<ZIMMathPoint>& iOnSides) {
    ZIMListPtrZIMTopRibNuplet sections;
    for (const ZIMMathPoint& onSide : iOnSides) {
      ZIMRlmNuplet* section = Solve(onSide);
      if (!section || !section->GetTrackEdge(1)) {
        delete section;
        for (ZIMTopRibNuplet* made : sections) delete made;
        return nullptr;
      }
      sections.Append(section);
    }
    auto* ribbon = new ZIMRlmRib();
    ribbon->SetMacroTool(_MacroTool.get());
    ribbon->SetList(sections, 1, sections.Size(), kForward);
    ribbon->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
    _Relimitation->Append(ribbon);
    return ribbon;
  }

  /// Bare ribbons, without sections, owned by the relimitation.
  std::vector<ZIMRlmRib*> AppendBareRibbons(int iCount) {
    std::vector<ZIMRlmRib*> ribbons;
    for (int k = 0; k < iCount; ++k) {
      ribbons.push_back(new ZIMRlmRib());
      _Relimitation->Append(ribbons.back());
    }
    return ribbons;
  }

  /// A new vertex of the creation body on the track of the ribbon's section, at that share from its end -1.
  ZIMVertex* VertexOnSection(ZIMRlmRib* iRib, int iIndex, double iShare) {
    return ::VertexOnSection(_Creation, iRib->GetNuplet(iIndex), iShare);
  }

  ZIMBody* _Creation = nullptr;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  /// +1: the sides' n is their N, which points out of the cube.
  int _SideOrientation = 1;
  /// Whether the relimitation trims the skin, or only reports the cuttings.
  bool _RelimitsSkin = false;
  std::unique_ptr<ZIMBlendRlm> _Relimitation;
};

// From the one section on the front side, both ends propagate round the cube until they meet: the ribbon closes on
// itself, along a square of perimeter 40 on the plane.
TEST_F(RelimitationLoopTest, RibbonRunsRoundTheCubeAndClosesOnItself) {
  ZIMRlmRib* ribbon = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ASSERT_TRUE(ribbon);
  ribbon->UpdateExportedPart(kForward, 1, 1, false);
  ribbon->SetDirection(kBackward, true);
  ribbon->SetDirection(kForward, true);

  EXPECT_TRUE(_Relimitation->Run(nullptr, true, true, false));
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 1);
  ASSERT_EQ(_Relimitation->GetNbConnexion(), 1);
  ZIMRlmRib* first = nullptr;
  ZIMRlmRib* second = nullptr;
  bool isCoincident = false;
  _Relimitation->GetConnexion(1, first, second, &isCoincident);
  EXPECT_EQ(first, ribbon);
  EXPECT_EQ(second, ribbon);
  EXPECT_TRUE(isCoincident);
  EXPECT_EQ(_Relimitation->GetNbRelimitationLoops(), 1);
  EXPECT_TRUE(_Relimitation->HasSkinToBeSplitted());

  double length = 0;
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index)
    if (ZIMEdge* track = ribbon->GetNuplet(index)->GetTrackEdge(1)) length += ComputeLength(track);
  EXPECT_NEAR(length, 4 * kSide, 1e-3);
  for (const int end : kBothEnds) EXPECT_FALSE(ribbon->HasToPropag(end));
}

// One step without the end verdict: the answer is that sections were added, and the end is not stopped.
TEST_F(RelimitationLoopTest, OneStepWithoutVerdictSaysItGrew) {
  ZIMRlmRib* ribbon = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ASSERT_TRUE(ribbon);
  for (const int end : kBothEnds) ribbon->SetDirection(end, true);
  auto& stepped = static_cast<SteppedRelimitation&>(*_Relimitation);
  bool isConnected = false, hasGrown = false, isStopped = true;
  EXPECT_TRUE(stepped.RunOneStep(1, kForward, ZIMTopRibPropagation::kNormal, isConnected, &hasGrown, nullptr,
                                 &isStopped, false));
  EXPECT_GT(ribbon->GetSize(), 1);
  EXPECT_TRUE(hasGrown);
  EXPECT_FALSE(isStopped);
  EXPECT_FALSE(isConnected);
}

// Two ribbons, from the front and from the back side, grow until each meets the other: one loop of two ribbons, each
// joined to the other at both ends, round the same square.
TEST_F(RelimitationLoopTest, TwoRibbonsMeetAndCloseOneLoop) {
  ZIMRlmRib* front = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ZIMRlmRib* back = AppendRibbon({ZIMMathPoint(5, 10, 5)});
  ASSERT_TRUE(front && back);
  for (ZIMRlmRib* ribbon : {front, back}) {
    ribbon->UpdateExportedPart(kForward, 1, 1, false);
    for (const int end : kBothEnds) ribbon->SetDirection(end, true);
  }

  EXPECT_TRUE(_Relimitation->Run(nullptr, true, true, false));
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 2);
  EXPECT_EQ(_Relimitation->GetNbConnexion(), 2);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, front, true, false), back);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, back, true, false), front);
  EXPECT_EQ(_Relimitation->GetNbRelimitationLoops(), 1);

  double length = 0;
  for (ZIMRlmRib* ribbon : {front, back})
    for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index)
      if (ZIMEdge* track = ribbon->GetNuplet(index)->GetTrackEdge(1)) length += ComputeLength(track);
  EXPECT_NEAR(length, 4 * kSide, 1e-3);
}

// Trimming the skin: each support keeps what lies on the +n side of the other, so the sheet keeps the part outside the
// cube when the sides' n points out (N of the box), and the square inside when it points in.
TEST_F(RelimitationLoopTest, TrimmedSkinKeepsTheSideOfTheSidesNormal) {
  struct Case {
    int sideOrientation;
    double area;
    double boundaryLength;
  };
  for (const Case& test : {Case{1, 400 - kSide * kSide, 80 + 4 * kSide}, Case{-1, kSide * kSide, 4 * kSide}}) {
    SCOPED_TRACE(test.sideOrientation);
    _SideOrientation = test.sideOrientation;
    _RelimitsSkin = true;
    Restart();
    ZIMRlmRib* ribbon = AppendRibbon({ZIMMathPoint(5, 0, 5)});
    ASSERT_TRUE(ribbon);
    ribbon->UpdateExportedPart(kForward, 1, 1, false);
    for (const int end : kBothEnds) ribbon->SetDirection(end, true);
    auto* skin = ZIMCast<ZIMShell>(_MacroTool->GetSupportDomain(1, nullptr, 0));
    ASSERT_NEAR(ComputeArea(skin), 400, kTolerance);

    EXPECT_TRUE(_Relimitation->Run(nullptr, true, false, false));
    ASSERT_EQ(skin->GetFaces().Size(), 1);
    ZIMFace* kept = skin->GetFaces().First();
    EXPECT_TRUE(kept->Check());
    EXPECT_NEAR(ComputeArea(kept), test.area, 1e-6 * test.area);
    ZIMListPtrZIMCell edges;
    kept->GetAllCells(1, edges);
    double length = 0;
    for (ZIMCell* edge : edges) length += ComputeLength(ZIMCast<ZIMEdge>(edge));
    EXPECT_NEAR(length, test.boundaryLength, 1e-6);
    // The whole of the ribbon is exported now.
    EXPECT_EQ(ribbon->LastExported(kBackward), ribbon->GetStartOfRib());
    EXPECT_EQ(ribbon->LastExported(kForward), ribbon->GetEndOfRib());
  }
}

// A cut at two vertices gives three pieces joined end to start, whose inner ends are neither free nor to propagate.
TEST_F(RelimitationLoopTest, CutPiecesAreConnectedInOrder) {
  ZIMRlmRib* ribbon = AppendRibbon({ZIMMathPoint(5, 0, 5), ZIMMathPoint(10, 5, 5), ZIMMathPoint(5, 10, 5)});
  ASSERT_TRUE(ribbon);
  for (const int end : kBothEnds) ribbon->SetDirection(end, true);
  ZIMVerticesOnNuplet cuts = {{VertexOnSection(ribbon, 1, 0.5), 1, 0, nullptr},
                              {VertexOnSection(ribbon, 3, 0.5), 3, 0, nullptr}};
  std::vector<std::unique_ptr<ZIMRlmRib>> pieces = _Relimitation->CutRlmRib(ribbon, cuts);
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(_Relimitation->GetNbConnexion(), 2);
  for (int k = 1; k <= 2; ++k) {
    ZIMRlmRib* first = nullptr;
    ZIMRlmRib* second = nullptr;
    bool isCoincident = false;
    _Relimitation->GetConnexion(k, first, second, &isCoincident);
    EXPECT_EQ(first, pieces[k - 1].get());
    EXPECT_EQ(second, pieces[k].get());
    EXPECT_TRUE(isCoincident);
  }
  EXPECT_TRUE(pieces[0]->HasToPropag(kBackward) && pieces[0]->HasFreeEnd(kBackward));
  EXPECT_TRUE(pieces[2]->HasToPropag(kForward) && pieces[2]->HasFreeEnd(kForward));
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      EXPECT_FALSE(pieces[k]->HasToPropag(kBackward) || pieces[k]->HasFreeEnd(kBackward));
    }
    if (k < 2) {
      EXPECT_FALSE(pieces[k]->HasToPropag(kForward) || pieces[k]->HasFreeEnd(kForward));
    }
  }
  // The pieces are the caller's: their connexions go before they do.
  for (const auto& piece : pieces) _Relimitation->RemoveConnexion(piece.get());
  EXPECT_EQ(_Relimitation->GetNbConnexion(), 0);
}

// A ribbon closed on itself gives its connexion up to a new partner, unless the partner starts at the very vertex at
// which it closes.
TEST_F(RelimitationLoopTest, SelfConnexionYieldsUnlessClosedAtThePartnersStart) {
  ZIMRlmRib* closed = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ZIMRlmRib* partner = AppendRibbon({ZIMMathPoint(10, 5, 5)});
  ASSERT_TRUE(closed && partner);
  _Relimitation->SetConnexion(closed, closed);
  _Relimitation->SetConnexion(closed, partner);
  ASSERT_EQ(_Relimitation->GetNbConnexion(), 1);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, closed, false, false), partner);

  ZIMVertex* joint = closed->GetNuplet(1)->GetEndVertex(kAtEnd, 1);
  closed->GetNuplet(1)->SwapEndVertex(joint, 1, kAtStart);
  partner->GetNuplet(1)->SwapEndVertex(joint, 1, kAtStart);
  _Relimitation->RemoveAllConnexions();
  _Relimitation->SetConnexion(closed, closed);
  _Relimitation->SetConnexion(closed, partner);
  EXPECT_EQ(_Relimitation->GetNbConnexion(), 2);
}

// Rings, chains and branches of connexions, walked by ribbon and gathered into loops.
TEST_F(RelimitationLoopTest, ConnexionsMakeLoopsAndChains) {
  const std::vector<ZIMRlmRib*> r = AppendBareRibbons(7);
  // A ring of three, a ring of two, and an open chain of two.
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 3}, {5, 6}})
    _Relimitation->SetConnexion(r[from], r[to]);
  EXPECT_EQ(_Relimitation->GetNbRelimitationLoops(), 2);

  ZIMListPtrZIMRlmRib visited;
  ZIMRlmRib* last = nullptr;
  EXPECT_FALSE(_Relimitation->GetNextRibs(kForward, r[0], visited, last));
  EXPECT_EQ(visited, (ZIMListPtrZIMRlmRib{r[0], r[1]}));
  EXPECT_EQ(last, r[2]);
  visited.RemoveAll();
  EXPECT_TRUE(_Relimitation->GetNextRibs(kForward, r[5], visited, last));
  EXPECT_EQ(visited, (ZIMListPtrZIMRlmRib{r[5]}));
  EXPECT_EQ(last, r[6]);
  EXPECT_EQ(_Relimitation->GetNextRib(kBackward, r[0], false, false), r[2]);

  r[1]->SetNumScar(7);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, r[0], false, true), nullptr);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, r[0], false, false), r[1]);

  int index = 0;
  EXPECT_TRUE(_Relimitation->IsRibbonConnected(r[6], kBackward, &index));
  EXPECT_EQ(index, 6);
  EXPECT_FALSE(_Relimitation->IsRibbonConnected(r[6], kForward));
  EXPECT_FALSE(_Relimitation->IsRibbonConnected(r[6], 0));
  EXPECT_EQ(KeyOf([&] { _Relimitation->RemoveConnexion(7); }), std::to_string(kCodeImpossibleState));
}

// The open chain goes once a loop exists; a ribbon without connexion always goes; with the mode off nothing does.
TEST_F(RelimitationLoopTest, OpenLoopsAreRemovedOnlyWhenTheModeIsOn) {
  const std::vector<ZIMRlmRib*> r = AppendBareRibbons(5);
  for (auto [from, to] : {std::pair{0, 1}, {1, 0}, {2, 3}}) _Relimitation->SetConnexion(r[from], r[to]);

  _Relimitation->SetOpenLoopRemovalMode(false);
  _Relimitation->RemoveOpenLoops();
  EXPECT_EQ(_Relimitation->GetNumberOfRibs(), 5);

  _Relimitation->SetOpenLoopRemovalMode(true);
  _Relimitation->RemoveOpenLoops();
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 2);
  EXPECT_EQ(_Relimitation->GetRib(1), r[0]);
  EXPECT_EQ(_Relimitation->GetRib(2), r[1]);
  EXPECT_EQ(_Relimitation->GetNbConnexion(), 2);
}

// Without any closed loop only the ribbons that take part in no connexion go.
TEST_F(RelimitationLoopTest, WithoutLoopsOnlyUnconnectedRibbonsGo) {
  const std::vector<ZIMRlmRib*> r = AppendBareRibbons(3);
  _Relimitation->SetConnexion(r[0], r[1]);
  _Relimitation->RemoveOpenLoops();
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 2);
  EXPECT_EQ(_Relimitation->GetRib(1), r[0]);
  EXPECT_EQ(_Relimitation->GetRib(2), r[1]);
}

// The empty ribbons are deleted, and no connexion is left naming them.
TEST_F(RelimitationLoopTest, EmptyRibbonsGoWithTheirConnexions) {
  ZIMRlmRib* full = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ASSERT_TRUE(full);
  const std::vector<ZIMRlmRib*> bare = AppendBareRibbons(2);
  _Relimitation->SetConnexion(full, bare[0]);
  _Relimitation->SetConnexion(bare[1], full);
  _Relimitation->SetConnexion(full, full);
  _Relimitation->RemoveEmptyRibs();
  ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 1);
  EXPECT_EQ(_Relimitation->GetRib(1), full);
  ASSERT_EQ(_Relimitation->GetNbConnexion(), 1);
  EXPECT_EQ(_Relimitation->GetNextRib(kForward, full, false, false), full);
}

// A ribbon free at both ends is listed once, with both directions.
TEST_F(RelimitationLoopTest, FreeRibbonsAreListedOnce) {
  const std::vector<ZIMRlmRib*> r = AppendBareRibbons(3);
  r[0]->SetDirection(kBackward);
  r[0]->SetDirection(kForward);
  r[2]->SetDirection(kForward);
  ZIMListPtrZIMTopRib ribbons;
  ZIMRawCollint directions;
  _Relimitation->GetFreeRibbons(ribbons, directions);
  EXPECT_EQ(ribbons, (ZIMListPtrZIMTopRib{r[0], r[2]}));
  EXPECT_EQ(directions, (ZIMRawCollint{kBothDirections, kForward}));
}

// The manager's checks, and its end sections, which stay one per entry even for a ribbon without one.
TEST_F(RelimitationLoopTest, ReorderedEndsKeepOneEndSectionPerEntry) {
  ZIMRlmRib* full = AppendRibbon({ZIMMathPoint(5, 0, 5)});
  ASSERT_TRUE(full);
  ZIMRlmRib* bare = AppendBareRibbons(1).front();
  ZIMRlmRib stranger;
  ZIMTopReorderedRibMgr manager(_Relimitation.get());

  manager.AppendRib(bare, kForward);
  manager.AppendRib(full, kBackward);
  const std::string invalid = "TopOpIntInvalidInput";
  EXPECT_EQ(KeyOf([&] { manager.AppendRib(full, kBackward); }), invalid);
  EXPECT_EQ(KeyOf([&] { manager.AppendRib(bare, kForward); }), invalid);
  EXPECT_EQ(KeyOf([&] { manager.AppendRib(&stranger, kForward); }), invalid);
  EXPECT_EQ(KeyOf([&] { manager.AppendRib(full, 0); }), invalid);
  EXPECT_EQ(KeyOf([&] { manager.AppendRib(nullptr, kForward); }), invalid);
  EXPECT_TRUE(manager.IsInNextOrder(full, kBackward));
  EXPECT_EQ(manager.GetStoredEndNuplet(full, kBackward), nullptr);

  manager.SwitchToNextOrder();
  ASSERT_EQ(manager.GetNbCurRibs(), 2);
  EXPECT_FALSE(manager.IsInNextOrder(full, kBackward));
  EXPECT_EQ(manager.GetRib(2), full);
  EXPECT_EQ(manager.GetDirection(2), kBackward);
  EXPECT_EQ(KeyOf([&] { manager.GetRib(3); }), invalid);
  EXPECT_EQ(manager.GetStoredEndNuplet(bare, kForward), nullptr);
  EXPECT_EQ(manager.GetStoredEndNuplet(full, kBackward), full->GetNuplet(1));
  EXPECT_TRUE(manager.IsEndNupletUnchanged(full, kBackward));
  EXPECT_EQ(KeyOf([&] { manager.IsEndNupletUnchanged(full, 2); }), invalid);
}

// Rescheduling after a reference end: with an empty current order the relimitation's own order decides; otherwise a
// ribbon that already runs after the reference needs no second turn.
TEST_F(RelimitationLoopTest, RibbonsAreRescheduledOnlyBeforeTheirReference) {
  const std::vector<ZIMRlmRib*> r = AppendBareRibbons(3);
  ZIMTopReorderedRibMgr manager(_Relimitation.get());
  manager.InsertRibAfter(r[2], r[1], kForward);
  EXPECT_FALSE(manager.IsInNextOrder(r[2], kBackward));
  manager.InsertRibAfter(r[0], r[1], kForward);
  EXPECT_TRUE(manager.IsInNextOrder(r[0], kBackward));

  manager.AppendRib(r[1], kForward);
  manager.AppendRib(r[2], kBackward);
  manager.SwitchToNextOrder();
  ASSERT_EQ(manager.GetNbCurRibs(), 3);
  // r[0] at -1 runs first, before r[1] at +1: it runs again.
  manager.InsertRibAfter(r[0], r[1], kForward);
  EXPECT_TRUE(manager.IsInNextOrder(r[0], kBackward));
  // r[2] at -1 runs after r[1] at +1: nothing.
  manager.InsertRibAfter(r[2], r[1], kForward);
  EXPECT_FALSE(manager.IsInNextOrder(r[2], kBackward));
  EXPECT_THROW(manager.InsertRibAfter(r[2], r[0], kForward), ZIMFatalError);
}

}  // namespace
