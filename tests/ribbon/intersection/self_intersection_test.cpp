// The self-intersection of a relimitation on a cube of side 10. The skin is a vertical sheet folded on itself along the
// polyline (5, -2), (5, 8), (2, 5), (12, 5), from z = -5 to z = 15: its first face (x = 5) and its last (y = 5) cross
// along the vertical x = y = 5. Trimmed by the cube, the relimitation loop runs round the cube's faces and crosses
// itself twice, at (5, 5, 10) on the top face and at (5, 5, 0) on the bottom face. The self-intersection finds both
// crossings, runs a self-relimitation ribbon between the two skin faces from one to the other, cuts the relimitation
// ribbons there, keeps the two triangles that close on the crossings and removes the tails of the folded sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMBodyAssembler.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSide = 10;
const double kRoot2 = std::sqrt(2.0);

/// An open shell of vertical planar faces over the polyline of (x, y) points, from z = iLow to z = iHigh, one face per
/// side of the polyline, each joined to the next along a vertical edge. The polyline may cross itself.
ZIMBody* CreateFoldedSheet(ZIMGeoFactory* iFactory, const std::vector<std::pair<double, double>>& iPolyline,
                           double iLow, double iHigh) {
  ZIMBodyAssembler assembler(iFactory);
  std::vector<ZIMMathPoint> lows, highs;
  std::vector<ZIMVertex*> lowVertices, highVertices;
  std::vector<ZIMBodyAssembler::Edge*> verticals;
  for (auto [x, y] : iPolyline) {
    lows.emplace_back(x, y, iLow);
    highs.emplace_back(x, y, iHigh);
    lowVertices.push_back(assembler.AddVertex());
    highVertices.push_back(assembler.AddVertex());
    verticals.push_back(
        assembler.AddEdge(lowVertices.back(), highVertices.back(), ZIMStroke::Segment(lows.back(), highs.back())));
  }
  for (std::size_t k = 0; k + 1 < iPolyline.size(); ++k) {
    ZIMBodyAssembler::Edge* low =
        assembler.AddEdge(lowVertices[k], lowVertices[k + 1], ZIMStroke::Segment(lows[k], lows[k + 1]));
    ZIMBodyAssembler::Edge* high =
        assembler.AddEdge(highVertices[k], highVertices[k + 1], ZIMStroke::Segment(highs[k], highs[k + 1]));
    // Counter-clockwise about the normal, which points to the right of the polyline.
    const ZIMBodyAssembler::Loop loop = {
        {low, kSideLeft}, {verticals[k + 1], kSideLeft}, {high, kSideRight}, {verticals[k], kSideRight}};
    assembler.AddPlanarFace(ZIMMathPlane(lows[k], Cross(lows[k + 1] - lows[k], ZIMMathVector(0, 0, 1))), loop);
  }
  ZIMShell* shell = assembler.GetBody()->CreateShell();
  assembler.FillShell(shell, 1);
  assembler.GetBody()->AddDomain(shell);
  return assembler.Finish();
}

/// Where a ribbon runs, on support 1 over its effective part; the tracks here are straight, so its length is the sum
/// of the chords of its sections. Consecutive sections must share their vertex, else the length is negative.
struct Span {
  ZIMMathPoint start, end;
  double length = 0;
};

Span SpanOf(const ZIMTopRib& iRibbon) {
  Span span;
  ZIMVertex* previous = nullptr;
  for (int index = iRibbon.GetStartOfRib(); index <= iRibbon.GetEndOfRib(); ++index) {
    const ZIMTopRibNuplet* section = iRibbon.GetNuplet(index);
    ZIMVertex* from = section->GetEndVertex(kAtStart, 1);
    ZIMVertex* to = section->GetEndVertex(kAtEnd, 1);
    if (!from || !to || (previous && previous != from)) return {{}, {}, -1};
    if (!previous) span.start = from->GetMathPoint();
    span.end = to->GetMathPoint();
    span.length += from->GetMathPoint().DistanceTo(to->GetMathPoint());
    previous = to;
  }
  return span;
}

/// Whether the span runs between the two points, either way, with that length.
bool Matches(const Span& iSpan, const Span& iExpected) {
  const auto at = [](const ZIMMathPoint& iOne, const ZIMMathPoint& iOther) {
    return iOne.DistanceTo(iOther) < kTolerance;
  };
  const bool ends = (at(iSpan.start, iExpected.start) && at(iSpan.end, iExpected.end)) ||
                    (at(iSpan.start, iExpected.end) && at(iSpan.end, iExpected.start));
  return ends && std::abs(iSpan.length - iExpected.length) < kTolerance;
}

/// Expects the spans to be the expected ones, in any order.
void ExpectSpans(std::vector<Span> iSpans, const std::vector<Span>& iExpected) {
  ASSERT_EQ(iSpans.size(), iExpected.size());
  for (const Span& expected : iExpected) {
    const auto found =
        std::find_if(iSpans.begin(), iSpans.end(), [&](const Span& iSpan) { return Matches(iSpan, expected); });
    EXPECT_NE(found, iSpans.end()) << "no span from " << expected.start << " to " << expected.end << " of length "
                                   << expected.length;
    if (found != iSpans.end()) iSpans.erase(found);
  }
}

/// What the self-intersection showed of its stages, kept beyond its life.
struct Stages {
  /// One per crossing: the point, whether both contacts end at one vertex there, the faces they lie on, and the skin
  /// faces of the sections of the two ribbons there.
  struct Crossing {
    ZIMMathPoint point;
    bool isOneVertex = false;
    ZIMCell* bases[2] = {nullptr, nullptr};
    ZIMCell* skins[2] = {nullptr, nullptr};
    bool sectionsHoldIt = false;
    /// The two ribbons are one.
    bool isOneRibbon = false;
  };
  std::vector<Crossing> crossings;
  int nbExitContacts = 0;
  std::vector<Span> pieces;
  std::vector<Span> selfRelimitations;
};

/// A self-intersection that reports its stages, and lets the test see its ribbons while it lives.
class ReportingSelfIntersect : public ZIMSelfIntersect {
 public:
  ReportingSelfIntersect(ZIMBlendRlm* iRelimitation, ZIMRibTopOp* iRibTopOp, Stages& oStages)
      : ZIMSelfIntersect(iRelimitation, iRibTopOp), _Stages(oStages) {}

  bool IntersectRibs(int iMode, ZIMCrossingLists& ioCrossings, ZIMContactPairs* ioExtra) override {
    const bool found = ZIMSelfIntersect::IntersectRibs(iMode, ioCrossings, ioExtra);
    for (int crossing = 1; crossing <= ioCrossings.GetNbCrossings(); ++crossing) {
      const ZIMContactPair& pair = *ioCrossings.pairs[crossing];
      Stages::Crossing& seen = _Stages.crossings.emplace_back();
      seen.point = pair[0].GetEndVertex()->GetMathPoint();
      seen.isOneVertex = pair[0].GetEndVertex() == pair[1].GetEndVertex();
      seen.sectionsHoldIt = true;
      seen.isOneRibbon = ioCrossings.ribs1[crossing] == ioCrossings.ribs2[crossing];
      const ZIMRlmRib* ribbons[2] = {ioCrossings.ribs1[crossing], ioCrossings.ribs2[crossing]};
      const int indices[2] = {ioCrossings.indices1[crossing], ioCrossings.indices2[crossing]};
      for (int side = 0; side < 2; ++side) {
        seen.bases[side] = pair[side].GetBaseCell();
        const ZIMTopRibNuplet* section = ribbons[side]->GetNuplet(indices[side]);
        seen.skins[side] = section->GetSupp(1)->GetSuppCell();
        // The crossing lies between the ends of the section's track.
        const ZIMMathPoint from = section->GetEndVertex(kAtStart, 1)->GetMathPoint();
        const ZIMMathPoint to = section->GetEndVertex(kAtEnd, 1)->GetMathPoint();
        seen.sectionsHoldIt = seen.sectionsHoldIt && std::abs(from.DistanceTo(seen.point) + seen.point.DistanceTo(to) -
                                                              from.DistanceTo(to)) < kTolerance;
      }
    }
    if (_MToolSelfRelim) _Stages.nbExitContacts = _MToolSelfRelim->GetNbExitContact();
    return found;
  }

  void DuplicateRibs(ZIMCrossingLists& iCrossings, ZIMListPtrZIMRlmRib& oPieces, bool iDeleteCut) override {
    for (const std::unique_ptr<ZIMRlmRib>& ribbon : _SelfRelimRibs)
      _Stages.selfRelimitations.push_back(SpanOf(*ribbon));
    ZIMSelfIntersect::DuplicateRibs(iCrossings, oPieces, iDeleteCut);
    for (const ZIMRlmRib* piece : oPieces) _Stages.pieces.push_back(SpanOf(*piece));
  }

  const std::vector<std::unique_ptr<ZIMRlmRib>>& GetSelfRelimRibs() const { return _SelfRelimRibs; }
  const ZIMRawCollint& GetSelfRelimEndStates() const { return _SelfRelimEndStates; }

 private:
  Stages& _Stages;
};

/// A relimitation whose self-intersection reports its stages.
class ReportingRelimitation : public ZIMBlendRlm {
 public:
  ReportingRelimitation(ZIMRibTopOp* iRibTopOp, Stages& oStages) : ZIMBlendRlm(iRibTopOp, false), _Stages(oStages) {}

  std::unique_ptr<ZIMSelfIntersect> CreateSelfIntersect() override {
    auto made = std::make_unique<ReportingSelfIntersect>(this, GetRibTopOp(), _Stages);
    _Made = made.get();
    return made;
  }
  /// The self-intersection that the relimitation kept; null when it kept none.
  ReportingSelfIntersect* GetSelfIntersect() const { return GetShellDisconnectionMode() ? _Made : nullptr; }

 private:
  Stages& _Stages;
  ReportingSelfIntersect* _Made = nullptr;
};

class SelfIntersectionTest : public testing::Test {
 protected:
  SelfIntersectionTest()
      : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)),
        _CubeSnapshot(_Cube),
        _Skin(CreateFoldedSheet(&_Factory, {{5, -2}, {5, 8}, {2, 5}, {12, 5}}, -5, 15)),
        _SkinSnapshot(_Skin),
        _Leaks(&_Factory),
        _Journal(std::make_unique<ZIMQRXJournalList>(&_Config)) {
    _Top = FindFaceThrough(_Cube, {5, 5, kSide}, kTolerance);
    _Bottom = FindFaceThrough(_Cube, {5, 5, 0}, kTolerance);
    _First = FindFaceThrough(_Skin, {5, 3, 0}, kTolerance);
    _Last = FindFaceThrough(_Skin, {7, 5, 0}, kTolerance);
    _Creation = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMRibTopOp>(ZIMTopData(&_Config, _Journal.get()), _Creation);
    const ZIMListPtrZIMBody bodies = {_Skin, _Cube};
    const ZIMListPtrZIMDomain domains = {_Skin->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    _MacroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    _MacroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    _MacroTool->SetRibTopOp(_Operator.get());
    _Relimitation = std::make_unique<ReportingRelimitation>(_Operator.get(), _Stages);
  }

  ~SelfIntersectionTest() override {
    _Relimitation.reset();
    _MacroTool.reset();
    _Operator.reset();
    _Journal.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_TRUE(_SkinSnapshot.IsUnchanged());
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
    EXPECT_TRUE(_Leaks.IsClean());
  }

  /// The relimitation loop of the folded skin in the cube, the cube's faces oriented by iSideOrientation (-1 keeps the
  /// skin inside the cube), grown from one section on the top face on each of the two crossing skin faces until the
  /// two ribbons close one loop. The ribbons are of one scar and exported whole, as the self-intersection wants them.
  void MakeLoop(int iSideOrientation) {
    for (ZIMFace* skin : {_First, _Last}) {
      ZIMRlmNuplet* section = ComputeInSection(_MacroTool.get(), skin, _Top, iSideOrientation);
      ASSERT_TRUE(section);
      auto* ribbon = new ZIMRlmRib();
      ribbon->SetMacroTool(_MacroTool.get());
      ribbon->SetList({section}, 1, 1, kForward);
      ribbon->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
      ribbon->SetNumScar(1);
      _Relimitation->Append(ribbon);
      ribbon->UpdateExportedPart(kForward, 1, 1, false);
      for (const int end : kBothEnds) ribbon->SetDirection(end, true);
    }
    _Relimitation->SetSelfIntersectMode(0);
    ASSERT_TRUE(_Relimitation->Run(nullptr, true, true, false));
    ASSERT_EQ(_Relimitation->GetNumberOfRibs(), 2);
    ASSERT_EQ(_Relimitation->GetNbRelimitationLoops(), 1);
    double length = 0;
    for (int position = 1; position <= 2; ++position) {
      ZIMRlmRib* ribbon = _Relimitation->GetRlmRib(position);
      for (const int end : kBothEnds)
        ribbon->UpdateExportedPart(end, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
      length += SpanOf(*ribbon).length;
    }
    // Twice the folded polyline within the cube, and twice its height.
    ASSERT_NEAR(length, 2 * (16 + 3 * kRoot2) + 2 * kSide, kTolerance);
  }

  std::vector<Span> RibbonSpans() const {
    std::vector<Span> spans;
    for (int position = 1; position <= _Relimitation->GetNumberOfRibs(); ++position)
      spans.push_back(SpanOf(*_Relimitation->GetRlmRib(position)));
    return spans;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Skin;
  BodySnapshot _SkinSnapshot;
  FactoryLeakCheck _Leaks;
  std::unique_ptr<ZIMQRXJournalList> _Journal;
  ZIMFace* _Top = nullptr;
  ZIMFace* _Bottom = nullptr;
  /// The skin faces x = 5 and y = 5.
  ZIMFace* _First = nullptr;
  ZIMFace* _Last = nullptr;
  ZIMBody* _Creation = nullptr;
  std::unique_ptr<ZIMRibTopOp> _Operator;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  Stages _Stages;
  std::unique_ptr<ReportingRelimitation> _Relimitation;
};

// Keeping the skin inside the cube: one self-relimitation ribbon joins the two crossings, the ribbons are cut into six
// pieces there, and the two triangles (5, 5), (5, 8), (2, 5) at the top and at the bottom stay, joined at the
// crossings.
TEST_F(SelfIntersectionTest, CrossingRibbonsAreCutAndTheTrianglesThatCloseOnTheCrossingsStay) {
  MakeLoop(-1);
  ASSERT_NO_THROW(_Relimitation->RemoveSelfIntersecting(ZIMSelfIntersect::kLastExportedParts));
  ReportingSelfIntersect* selfIntersect = _Relimitation->GetSelfIntersect();
  ASSERT_TRUE(selfIntersect);

  // Found: the ribbons cross where the skin faces x = 5 and y = 5 meet the top and the bottom faces.
  ASSERT_EQ(_Stages.crossings.size(), 2u);
  for (const Stages::Crossing& crossing : _Stages.crossings) {
    const bool isTop = std::abs(crossing.point.GetZ() - kSide) < kTolerance;
    EXPECT_LT(crossing.point.DistanceTo({5, 5, isTop ? kSide : 0}), kTolerance) << crossing.point;
    EXPECT_TRUE(crossing.isOneVertex);
    // On the top face the two ribbons cross; on the bottom face the one that grew round the cube crosses itself.
    EXPECT_EQ(crossing.isOneRibbon, !isTop);
    EXPECT_TRUE(crossing.sectionsHoldIt);
    for (ZIMCell* base : crossing.bases) EXPECT_EQ(base, isTop ? _Top : _Bottom);
    EXPECT_TRUE((crossing.skins[0] == _First && crossing.skins[1] == _Last) ||
                (crossing.skins[0] == _Last && crossing.skins[1] == _First));
  }
  // Each crossing stops self-relimitation ribbons in both orders, and so does each of the two connexions.
  EXPECT_EQ(_Stages.nbExitContacts, 2 * 2 + 2);

  // The self-relimitation ribbon runs up the line where the two skin faces cross, and reached the other crossing.
  ASSERT_EQ(selfIntersect->GetSelfRelimRibs().size(), 1u);
  const ZIMRlmRib& selfRelimitation = *selfIntersect->GetSelfRelimRibs().front();
  EXPECT_EQ(selfIntersect->GetSelfRelimEndStates(), (ZIMRawCollint{ZIMSelfIntersect::kEndAtCrossing}));
  ExpectSpans({SpanOf(selfRelimitation)}, {{{5, 5, 0}, {5, 5, kSide}, kSide}});
  for (int index = selfRelimitation.GetStartOfRib(); index <= selfRelimitation.GetEndOfRib(); ++index) {
    const ZIMTopRibNuplet* section = selfRelimitation.GetNuplet(index);
    const ZIMCell* supports[2] = {section->GetSupp(1)->GetSuppCell(), section->GetSupp(2)->GetSuppCell()};
    EXPECT_TRUE((supports[0] == _First && supports[1] == _Last) || (supports[0] == _Last && supports[1] == _First));
  }

  // Cut: each passage of the loop through a crossing ends a piece, and so does the joint of the two ribbons.
  const Span topTriangleOnFirst{{2, 5, kSide}, {5, 5, kSide}, 3 * kRoot2 + 3};
  const Span topTriangleOnLast{{5, 5, kSide}, {2, 5, kSide}, 3};
  const Span bottomTriangle{{5, 5, 0}, {5, 5, 0}, 6 + 3 * kRoot2};
  const Span firstTail{{5, 5, kSide}, {5, 5, 0}, 5 + kSide + 5};
  const Span lastTailDown{{5, 5, 0}, {kSide, 5, kSide}, 5 + kSide};
  const Span lastTailOnTop{{kSide, 5, kSide}, {5, 5, kSide}, 5};
  ExpectSpans(_Stages.pieces,
              {topTriangleOnFirst, topTriangleOnLast, bottomTriangle, firstTail, lastTailDown, lastTailOnTop});

  // Selected: the triangles stay, the tails of the folded sheet go.
  ExpectSpans(RibbonSpans(), {topTriangleOnFirst, topTriangleOnLast, bottomTriangle});
  // Reconnected: the two pieces of the top close a loop at the top crossing, the bottom one closes on itself, and
  // their ends at the crossings are the ends of the self-relimitation ribbon.
  EXPECT_EQ(_Relimitation->GetNbConnexion(), 3);
  EXPECT_EQ(_Relimitation->GetNbRelimitationLoops(), 2);
  const ZIMVertex* crossings[2] = {selfRelimitation.GetEndVertex(kAtStart, 1),
                                   selfRelimitation.GetEndVertex(kAtEnd, 1)};
  for (int position = 1; position <= _Relimitation->GetNbConnexion(); ++position) {
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    bool isCoincident = false;
    _Relimitation->GetConnexion(position, ending, starting, &isCoincident);
    EXPECT_TRUE(isCoincident);
    const ZIMVertex* joint = ending->GetEndVertex(kAtEnd, 1);
    if (joint->GetMathPoint().DistanceTo({2, 5, kSide}) < kTolerance) continue;
    EXPECT_TRUE(joint == crossings[0] || joint == crossings[1]) << joint->GetMathPoint();
  }
  ZIMListPtrZIMTopRib free;
  ZIMRawCollint directions;
  _Relimitation->GetFreeRibbons(free, directions);
  EXPECT_TRUE(free.IsEmpty());

  // Joined at both ends, the self-relimitation ribbon is no unused one.
  selfIntersect->RemoveUnusedRibbons();
  EXPECT_EQ(selfIntersect->GetSelfRelimRibs().size(), 1u);
}

// Keeping the skin outside the cube: from each crossing a self-relimitation ribbon runs out of the cube to the border
// of the skin. Every piece at a crossing then closes back on it both ways, so the choice contradicts itself; the error
// comes after the cut, and leaves the pieces in the relimitation and nothing else behind.
TEST_F(SelfIntersectionTest, OutsideSkinSendsTheSelfRelimitationRibbonsOutAndTheChoiceFailsAfterTheCut) {
  MakeLoop(1);
  unsigned code = 0;
  try {
    _Relimitation->RemoveSelfIntersecting(ZIMSelfIntersect::kLastExportedParts);
  } catch (const ZIMError& error) {
    code = error.GetCode();
  }
  EXPECT_EQ(code, kCodeImpossibleState);
  EXPECT_FALSE(_Relimitation->GetSelfIntersect());
  EXPECT_EQ(_Stages.crossings.size(), 2u);
  ExpectSpans(_Stages.selfRelimitations, {{{5, 5, kSide}, {5, 5, 15}, 5}, {{5, 5, 0}, {5, 5, -5}, 5}});
  EXPECT_EQ(_Stages.pieces.size(), 6u);
  double length = 0;
  for (const Span& span : RibbonSpans()) length += span.length;
  EXPECT_NEAR(length, 2 * (16 + 3 * kRoot2) + 2 * kSide, kTolerance);
  EXPECT_EQ(_Relimitation->GetNumberOfRibs(), 6);
}

}  // namespace
