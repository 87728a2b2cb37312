// The relimitation macro tool, its tools, its ribbon generator and its out sections, on the faces of a cube of side 10.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmGenerateRib.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

/// The strategies and the last one are protected: the tests read them through this.
class OpenOutSection : public ZIMRlmOutNuplet {
 public:
  using ZIMRlmOutNuplet::GetExtrapolationStrategy;
  using ZIMRlmOutNuplet::GetLastStrategy;
  using ZIMRlmOutNuplet::IncreaseExtrapolationStrategy;
};

// Fixture of the tests below. Support 1 and support 2 both lie on one cube, and each macro tool
// made here creates in its own body, so the cube must come out of a test untouched. The destructor
// checks that after the test body, which means a test that alters the cube fails even when its own
// expectations hold.
class RlmOnCubeTest : public testing::Test {
 protected:
  // The snapshot is taken from the cube, and the cube is built by the factory, so this relies on
  // the declaration order of the members: factory, then cube, then snapshot.
  RlmOnCubeTest() : _Cube(ZIMCreateBox(&_Factory, 10, 10, 10)), _Snapshot(_Cube) {
    // The same body stands for both supports. The list must be filled before MakeMacroTool runs,
    // which hands its address to the macro tool.
    _Bodies = {_Cube, _Cube};
    _MacroTool = MakeMacroTool(&_Config);
  }

  ~RlmOnCubeTest() override {
    // The macro tools go first, while the bodies they create in still exist; the bodies are
    // removed next, and only then is the cube compared with its snapshot.
    _MacroTools.clear();
    for (ZIMBody* body : _CreationBodies) _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    // The volume is 10 x 10 x 10 = 1000.
    ExpectValidSolid(_Cube, 1000);
  }

  /// Skin on support 1, in first; it creates in a body of its own.
  ZIMRlmMacroTool* MakeMacroTool(ZIMSoftwareConfiguration* iConfig, short iBestType = kSolIn) {
    // Recorded so that the destructor removes it; a body made for a test by other means has to be
    // removed by that test.
    ZIMBody* creation = _CreationBodies.emplace_back(_Factory.CreateBody());
    // Both supports get the same shell, which is why GetShellToCross finds nothing to cross in the
    // tests.
    const ZIMListPtrZIMDomain domains = {_Cube->GetFirstShell(), _Cube->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    auto& macroTool = _MacroTools.emplace_back(std::make_unique<ZIMRlmMacroTool>(iConfig));
    macroTool->Set(creation, 1, iBestType, &_Bodies, &domains, &orientations, nullptr, true);
    // The pointer stays good when further macro tools are made: the vector may move its unique_ptr
    // elements, but not the objects they own.
    return macroTool.get();
  }

  /// The face of the cube that holds the point.
  ZIMFace* FaceAt(const ZIMMathPoint& iPoint) const {
    // The bounding box rules out a face whose plane holds the point but which ends before it;
    // evaluating the surface at the parameters found confirms that the point is really on it. A
    // point on an edge lies on two faces and the first in the list wins, so callers give points
    // inside a face.
    for (ZIMFace* face : _Cube->GetFaces()) {
      const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
      if (face->GetBoundingBox().IsContaining(iPoint, 1e-6) && !params.empty() &&
          face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < 1e-6)
        return face;
    }
    return nullptr;
  }
  // Gives null when no vertex lies within 1e-6 of the point.
  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Cube->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < 1e-6) return vertex;
    return nullptr;
  }
  // The edge is found by its end vertices in either order, so it may run from iEnd to iStart: a
  // caller that depends on the direction must look at the edge itself. Null when no edge joins the
  // two.
  ZIMEdge* EdgeBetween(const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd) const {
    ZIMVertex* start = VertexAt(iStart);
    ZIMVertex* end = VertexAt(iEnd);
    for (ZIMEdge* edge : _Cube->GetEdges())
      if ((edge->GetStartVertex() == start && edge->GetEndVertex() == end) ||
          (edge->GetStartVertex() == end && edge->GetEndVertex() == start))
        return edge;
    return nullptr;
  }
  ZIMFace* Top() const { return FaceAt({5, 5, 10}); }
  ZIMFace* Front() const { return FaceAt({5, 0, 5}); }

  /// A section of the macro tool's tool for a relimiting support of that solution type, on the skin face and the
  /// relimiting face; the macro tool deletes it.
  ZIMRlmNuplet* MakeSection(ZIMRlmMacroTool* iMacroTool, ZIMFace* iSkin, ZIMFace* iRelimiting, int iRelimitingType) {
    // The skin support is always of the in type; the type given for the relimiting support alone
    // decides which tool, and so which kind of section, comes out.
    ZIMTopRibSupport skin(iSkin, 1, kSupportRolling, kSolIn);
    ZIMTopRibSupport relimiting(iRelimiting, 1, kSupportRolling, iRelimitingType);
    const ZIMListPtrZIMTopRibSupport supports = {&skin, &relimiting};
    ZIMTopRibTool* tool = iMacroTool->GetTool(supports);
    auto* section = dynamic_cast<ZIMRlmNuplet*>(tool->CreateNuplet(supports));
    // The section is tied to its tool here so that GetTool on it answers with the tool that made
    // it, which the tests compare.
    section->SetTool(tool);
    return section;
  }

  /// The same with an open out section.
  OpenOutSection* MakeOpenOutSection(ZIMRlmMacroTool* iMacroTool) {
    ZIMTopRibSupport skin(Top(), 1, kSupportRolling, kSolIn);
    ZIMTopRibSupport relimiting(Front(), 1, kSupportRolling, kSolOut);
    const ZIMListPtrZIMTopRibSupport supports = {&skin, &relimiting};
    // The tool would make a plain out section, whose strategies cannot be read from here. The
    // derived one is therefore built by hand and given the supports and the tool that MakeSection
    // sets up through CreateNuplet and SetTool.
    auto* section = new OpenOutSection();
    section->SetSupport(1, skin);
    section->SetSupport(2, relimiting);
    section->SetTool(iMacroTool->GetTool(supports));
    return section;
  }

  // Declared first, hence destroyed last, after the members that refer to what it made.
  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _Snapshot;
  ZIMListPtrZIMBody _Bodies;
  std::vector<ZIMBody*> _CreationBodies;
  std::vector<std::unique_ptr<ZIMRlmMacroTool>> _MacroTools;
  // The default macro tool, owned by _MacroTools; the pointer is dead once the destructor has
  // cleared that list.
  ZIMRlmMacroTool* _MacroTool;
};

// ---- Macro tool

TEST_F(RlmOnCubeTest, OneToolPerRelimitationTypeMakesSectionsOfItsKind) {
  ZIMRlmNuplet* in = MakeSection(_MacroTool, Top(), Front(), kSolIn);
  ZIMRlmNuplet* out = MakeSection(_MacroTool, Top(), Front(), kSolOut);
  // Other faces but the same relimiting type: the tool is shared, so it depends on the type and
  // not on the faces.
  ZIMRlmNuplet* inAgain = MakeSection(_MacroTool, FaceAt({0, 5, 5}), FaceAt({5, 10, 5}), kSolIn);
  EXPECT_EQ(in->GetRlmType(), ZIMRlmNuplet::kRlmIn);
  EXPECT_EQ(out->GetRlmType(), ZIMRlmNuplet::kRlmOut);
  EXPECT_NE(in->GetTool(), out->GetTool());
  EXPECT_EQ(inAgain->GetTool(), in->GetTool());
  EXPECT_EQ(dynamic_cast<ZIMRlmTool*>(out->GetTool())->GetType(), kSolOut);
  EXPECT_EQ(in->GetSkinIndex(), 1);
  EXPECT_EQ(in->GetRlmIndex(), 2);

  // A tool whose type was never set makes in sections.
  ZIMRlmTool untyped(_MacroTool, _MacroTool->GetCreationBody(), _MacroTool->GetSupportBody(),
                     _MacroTool->GetSupportDomain());
  // This section comes from a tool made by the test, so the test deletes it.
  const std::unique_ptr<ZIMTopRibNuplet> made(untyped.CreateNuplet());
  EXPECT_EQ(dynamic_cast<ZIMRlmNuplet*>(made.get())->GetRlmType(), ZIMRlmNuplet::kRlmIn);

  ZIMTopRibSupport support(Top(), 1, kSupportRolling, kSolIn);
  // A section stands on one skin and one relimiting support, so a list of three is refused with an
  // error.
  EXPECT_EQ(CodeOrIdOf([&] { _MacroTool->GetTool({&support, &support, &support}); }), kCodeBadSupportCount);
}

// With a parting, a relimiting support that is not on a face of it is served by the in tool, whatever its own type.
TEST_F(RlmOnCubeTest, WithAPartingOtherSupportsMakeInSections) {
  // The plane lies at z = 20, ten above the top of the cube, and its sheet runs from -10 to 20 in
  // x and y. The front face is thus no face of the parting.
  ZIMPlane* plane = _Factory.CreatePlane({-10, -10, 20}, {20, -10, 20}, {-10, 20, 20});
  ZIMBody* sheet = ZIMCreateSheet(plane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
  ZIMBody* work = _CreationBodies.emplace_back(_Factory.CreateBody());
  ZIMParting parting(work, sheet, sheet->GetFaces(), 1, nullptr, 1, false, ZIMParting::kPlainParting, nullptr);
  parting.SetSoftwareConfiguration(&_Config);
  ZIMRlmMacroTool* macroTool = MakeMacroTool(&_Config);
  macroTool->SetPartingElement(&parting, 0, 0);
  EXPECT_EQ(MakeSection(macroTool, Top(), Front(), kSolOut)->GetRlmType(), ZIMRlmNuplet::kRlmIn);
  // The control: without a parting, the same faces and the same out type do give an out section.
  EXPECT_EQ(MakeSection(_MacroTool, Top(), Front(), kSolOut)->GetRlmType(), ZIMRlmNuplet::kRlmOut);
  // The parting is a local of this test while the macro tool lives until the fixture's destructor,
  // so the macro tool must let go of it first.
  macroTool->SetPartingElement(nullptr, 0, 0);
  _Factory.Remove(sheet, ZIMRemoveMode::kWithDependencies);
}

TEST_F(RlmOnCubeTest, SidesToKeepAndShellToCross) {
  // Both orientations are 1, yet the sides to keep are opposite: 1 on the skin and -1 on the
  // relimiting support. ReverseSides turns both over together.
  EXPECT_EQ(_MacroTool->GetSideToKeep(1), 1);
  EXPECT_EQ(_MacroTool->GetSideToKeep(2), -1);
  // An index beyond the two supports gives the unknown side here, whereas GetShellToCross raises
  // an error for the same index.
  EXPECT_EQ(_MacroTool->GetSideToKeep(3), kSideUnknown);
  _MacroTool->ReverseSides();
  EXPECT_EQ(_MacroTool->GetSideToKeep(1), -1);
  EXPECT_EQ(_MacroTool->GetSideToKeep(2), 1);
  // The two supports lie in one shell: nothing to cross.
  EXPECT_EQ(_MacroTool->GetShellToCross(1), nullptr);
  EXPECT_EQ(_MacroTool->GetShellToCross(2), nullptr);
  EXPECT_EQ(CodeOrIdOf([&] { _MacroTool->GetShellToCross(3); }), kCodeBadSupport);
}

TEST_F(RlmOnCubeTest, FaceRecordsKeepTheirRules) {
  // The top is given twice but recorded once, which leaves three faces after the second call: top
  // and front with value 0, the left side with value 1.
  ZIMListPtrZIMFace faces = {Top(), Front(), Top()};
  _MacroTool->AddPriorityFacesOnSkin(faces, 0);
  ZIMListPtrZIMFace more = {FaceAt({0, 5, 5})};
  _MacroTool->AddPriorityFacesOnSkin(more, 1);
  ZIMListPtrZIMFace priority;
  ZIMRawCollint values;
  _MacroTool->GetPriorityFacesOnSkin(priority, values);
  EXPECT_EQ(priority.Size(), 3);
  EXPECT_EQ(values, ZIMRawCollint({0, 0, 1}));
  // Only a face recorded with value 0 counts as high priority: the left side, recorded with 1, and
  // the bottom, not recorded at all, both answer false.
  EXPECT_TRUE(_MacroTool->FaceIsHighPriorityFace(Front()));
  EXPECT_FALSE(_MacroTool->FaceIsHighPriorityFace(FaceAt({0, 5, 5})));
  EXPECT_FALSE(_MacroTool->FaceIsHighPriorityFace(FaceAt({5, 5, 0})));

  // Covered with the flag: only the faces out to avoid grow.
  _MacroTool->SetCoveredFaces({Top()}, true);
  EXPECT_TRUE(_MacroTool->GetCoveredFaces().IsEmpty());
  ZIMListPtrZIMFace outFaces;
  bool flag = false;
  _MacroTool->GetFacesOutToAvoidForExtrRib(outFaces, flag);
  EXPECT_EQ(outFaces, ZIMListPtrZIMFace({Top()}));
  EXPECT_TRUE(flag);

  // Repeating the same face with the same value is accepted. Once a face is set, another face or
  // another value raises an error, but a null face is still taken, along with its value.
  _MacroTool->SetBestFaceForExtrRib(Top(), 1);
  _MacroTool->SetBestFaceForExtrRib(Top(), 1);
  EXPECT_EQ(CodeOrIdOf([&] { _MacroTool->SetBestFaceForExtrRib(Front(), 1); }), kCodeImpossibleState);
  EXPECT_EQ(CodeOrIdOf([&] { _MacroTool->SetBestFaceForExtrRib(Top(), 2); }), kCodeImpossibleState);
  _MacroTool->SetBestFaceForExtrRib(nullptr, 5);
  // Both start with values other than the expected ones, so the checks prove that the call writes
  // them.
  ZIMFace* best = Top();
  int value = 0;
  _MacroTool->GetBestFaceForExtrRib(best, value);
  EXPECT_EQ(best, nullptr);
  EXPECT_EQ(value, 5);

  EXPECT_EQ(_MacroTool->GetListOfRelimCandidateFaces(), nullptr);
  EXPECT_EQ(CodeOrIdOf([&] { _MacroTool->IsJunctionVertexOnSkin(nullptr); }), 23u);
}

TEST_F(RlmOnCubeTest, ReorderingKeepsEachGroupInItsOrder) {
  struct Case {
    short bestType;
    bool badFacesAtEnd;
    // Indexes into sides, in the order in which the candidates must come out.
    std::vector<int> expected;
  };
  // Candidates on the four sides, out, in, out, in; the first is before the start and stays.
  const std::vector<ZIMFace*> sides = {FaceAt({5, 0, 5}), FaceAt({10, 5, 5}), FaceAt({5, 10, 5}), FaceAt({0, 5, 5}),
                                       FaceAt({5, 5, 0})};
  const std::vector<int> types = {kSolIn, kSolOut, kSolIn, kSolOut, kSolIn};
  // Index 0 keeps its place in each case, even with out as the best type. With in first, the
  // others split into in {2, 4} and out {1, 3}, giving 0, 2, 4, 1, 3; with out first the two
  // groups swap. In the third case index 4, though in, drops behind both groups: 0, 2, 1, 3, 4.
  const std::vector<Case> cases = {
      {kSolIn, false, {0, 2, 4, 1, 3}},
      {kSolOut, false, {0, 1, 3, 2, 4}},
      // The bottom is a face not to extrapolate on: it goes last.
      {kSolIn, true, {0, 2, 1, 3, 4}},
  };
  for (const Case& test : cases) {
    // A macro tool of its own for each case, since the best type is given when it is set up and
    // the bad faces recorded on it would carry over to the next case.
    ZIMRlmMacroTool* macroTool = MakeMacroTool(&_Config, test.bestType);
    if (test.badFacesAtEnd) {
      macroTool->AddNonExtrapolCandidates(sides[4]);
      macroTool->SetBadFacesAtEnd();
    }
    ZIMTopRibSupCand candidates;
    for (std::size_t k = 0; k < sides.size(); ++k)
      candidates.Add(std::make_unique<ZIMTopRibSupport>(sides[k], 1, kSupportRolling, types[k]), false);
    macroTool->ReorderCandidates(nullptr, 2, 1, &candidates);
    std::vector<int> order;
    // Candidates are numbered from 1.
    for (int position = 1; position <= candidates.GetNbSupportCandidates(); ++position) {
      ZIMCell* cell = candidates.ReadSupportCandidate(position)->GetSuppCell();
      // A cell that is none of the sides would give 5, the size of the list, which no expected
      // order holds.
      order.push_back(static_cast<int>(std::find(sides.begin(), sides.end(), cell) - sides.begin()));
    }
    EXPECT_EQ(order, test.expected) << "best type " << test.bestType << ", bad faces " << test.badFacesAtEnd;
    // This holds in all three cases, whether or not the test has called SetBadFacesAtEnd.
    EXPECT_TRUE(macroTool->GetBadFacesAtEnd());
  }
}

// ---- Ribbon generator

TEST_F(RlmOnCubeTest, GeneratedRibbonHoldsTheSectionsInOrder) {
  ZIMRlmGenerateRib generator(_MacroTool);
  ZIMEdge* first = EdgeBetween({0, 0, 10}, {10, 0, 10});
  ZIMEdge* second = EdgeBetween({10, 0, 10}, {10, 10, 10});
  ZIMEdge* before = EdgeBetween({0, 10, 10}, {0, 0, 10});
  // The first argument places the section, not the order of the calls: 1, 2 and then 0 give the
  // ribbon c, a, b.
  ZIMRlmNuplet* a = generator.AppendNuplet(1, first, Top(), Front(), 1, 1, 1);
  ZIMRlmNuplet* b = generator.AppendNuplet(2, second, Top(), FaceAt({10, 5, 5}), 1, 1, 1);
  ZIMRlmNuplet* c = generator.AppendNuplet(0, before, Top(), FaceAt({0, 5, 5}), 1, 1, -1);
  ASSERT_TRUE(a && b && c);
  // The caller owns the ribbon. A second call returns the same object, so it must not be handed to
  // a second owner.
  std::unique_ptr<ZIMRlmRib> ribbon(generator.GetRib());
  EXPECT_EQ(generator.GetRib(), ribbon.get());
  ASSERT_EQ(ribbon->GetSize(), 3);
  EXPECT_EQ(ribbon->GetNuplet(1), c);
  EXPECT_EQ(ribbon->GetNuplet(2), a);
  EXPECT_EQ(ribbon->GetNuplet(3), b);
  EXPECT_EQ(ribbon->GetStartOfRib(), 1);
  EXPECT_EQ(ribbon->GetEndOfRib(), 3);
  for (ZIMRlmNuplet* section : {a, b, c}) {
    EXPECT_EQ(section->GetRlmType(), ZIMRlmNuplet::kRlmIn);
    // The edge given is the common edge of the two faces and serves as the track on both supports.
    EXPECT_EQ(section->GetTrack(1), section->GetTrack(2));
    EXPECT_EQ(section->GetType(1), ZIMIntRibNuplet::NupletType::kComputed);
  }
  EXPECT_EQ(a->GetTrack(1), first);
  EXPECT_EQ(c->GetOrientation(), -1);
  // Appended after the ribbon was made: not in it.
  generator.AppendNuplet(3, EdgeBetween({10, 10, 10}, {0, 10, 10}), Top(), FaceAt({5, 10, 5}), 1, 1, 1);
  EXPECT_EQ(ribbon->GetSize(), 3);
}

// ---- Out sections

TEST_F(RlmOnCubeTest, OutSectionGuardsItsEnds) {
  auto* out = dynamic_cast<ZIMRlmOutNuplet*>(MakeSection(_MacroTool, Top(), Front(), kSolOut));
  ASSERT_NE(out, nullptr);
  ZIMRlmNuplet* in = MakeSection(_MacroTool, Top(), Front(), kSolIn);

  // An end is either kAtStart or kAtEnd; 0 is neither and is refused.
  EXPECT_EQ(CodeOrIdOf([&] { out->SetSpecialCompl(0, true); }), kCodeImpossibleState);
  out->SetSpecialCompl(kAtStart, true);
  EXPECT_TRUE(out->GetSpecialCompl(kAtStart));
  EXPECT_FALSE(out->GetSpecialCompl(kAtEnd));
  // The contents of an in section cannot be copied into an out section.
  EXPECT_EQ(CodeOrIdOf([&] { out->DuplicateContents(in); }), kCodeBadDirection);

  // Taking hands over ownership and empties the slot, so a second take gives null.
  out->SetSupportForSwitch(kAtEnd, std::make_unique<ZIMTopRibSupCand>());
  EXPECT_NE(out->TakeSupportForSwitch(kAtEnd), nullptr);
  EXPECT_EQ(out->TakeSupportForSwitch(kAtEnd), nullptr);
  // A side other than -1 stands for +1.
  out->SetSupportForSwitch(0, std::make_unique<ZIMTopRibSupCand>());
  EXPECT_EQ(out->GetSupportForSwitch(kAtStart), nullptr);
  EXPECT_NE(out->TakeSupportForSwitch(kAtEnd), nullptr);

  ZIMRlmRib* ribbon = nullptr;
  // Preset to values that differ from the expected ones: with no extrapolation ribbon recorded,
  // the call must reset them to null, 0 and no orientation.
  int ribbonEnd = 5;
  short kind = 5;
  bool isOnOtherEnd = true;
  out->GetNextExtrapolationEdgeRibbon(kAtEnd, ribbon, ribbonEnd, kind);
  EXPECT_EQ(ribbon, nullptr);
  EXPECT_EQ(ribbonEnd, 0);
  EXPECT_EQ(kind, kNoOrientation);
  EXPECT_EQ(CodeOrIdOf([&] { out->Complete(0, 2, false, ribbon, ribbonEnd, kind, isOnOtherEnd); }), kCodeBadDirection);
  // Only the relimiting support is completed; support 1, the skin, is refused.
  EXPECT_EQ(CodeOrIdOf([&] { out->Complete(kAtEnd, 1, false, ribbon, ribbonEnd, kind, isOnOtherEnd); }),
            kCodeImpossibleState);
  EXPECT_EQ(CodeOrIdOf([&] { out->GetNextRelimSupport(0); }), kCodeBadDirection);
  EXPECT_EQ(out->GetNextRelimSupport(kAtEnd), nullptr);

  // The skin needs no completion; a recorded state decides whatever the geometry.
  EXPECT_TRUE(out->IsComplete(kAtEnd, 1));
  out->SetRelimState(kAtEnd, 2, ZIMTopRibNuplet::StateOfNuplet::kComplete);
  EXPECT_TRUE(out->IsComplete(kAtEnd, 2));
  out->SetRelimState(kAtEnd, 2, ZIMTopRibNuplet::StateOfNuplet::kToComplete);
  EXPECT_FALSE(out->IsComplete(kAtEnd, 2));
  // The call answers true and the state to complete, recorded just before, stays as it was.
  EXPECT_TRUE(out->UnsetCompletion(kAtEnd, 2));
  EXPECT_EQ(out->GetRelimState(kAtEnd, 2), ZIMTopRibNuplet::StateOfNuplet::kToComplete);
}

TEST_F(RlmOnCubeTest, FreezeIsPossibleOnAFilletSkinBeforeAnythingIsExported) {
  // Declared before the ribbon that is built on it, so it outlives that ribbon. It has a macro
  // tool of its own, separate from the one of the relimitation.
  ZIMBlendRib fillet;
  fillet.SetMacroTool(MakeMacroTool(&_Config));
  ZIMRlmRib ribbon(&fillet);
  ribbon.SetMacroTool(_MacroTool);
  for (const int end : kBothEnds) EXPECT_TRUE(ribbon.FreezePossible(1, end));
}

TEST_F(RlmOnCubeTest, StrategiesAreTriedInTheOrderOfTheLevelAndSmoothSide) {
  using enum StrategyForExtrapolation;
  struct Case {
    int level;
    int smoothSide;
    std::vector<StrategyForExtrapolation> order;
  };
  // The last level before the smooth side counts.
  const int before = ZIMQRXVersionLevel_Rib_RlmExtrapolRibConvexitySmoothCommonEdge - 1;
  // With no smooth side, one curve to the end is tried, then each strategy forwards and backwards
  // in turn, five in all. Smooth side 1 runs through the three forward strategies before the three
  // backward ones, and -1 does the reverse. Below the level, -1 gives the same five as 0.
  const std::vector<Case> cases = {
      {ZIMQRXNewestLevel,
       0,
       {kCurveToEnd, kCurveExtrapolatedForward, kCurveExtrapolatedBackward, kPropagationForward, kPropagationBackward}},
      {ZIMQRXNewestLevel,
       1,
       {kCurveToEndForward, kCurveExtrapolatedForward, kPropagationForward, kCurveToEndBackward,
        kCurveExtrapolatedBackward, kPropagationBackward}},
      {ZIMQRXNewestLevel,
       -1,
       {kCurveToEndBackward, kCurveExtrapolatedBackward, kPropagationBackward, kCurveToEndForward,
        kCurveExtrapolatedForward, kPropagationForward}},
      {before,
       -1,
       {kCurveToEnd, kCurveExtrapolatedForward, kCurveExtrapolatedBackward, kPropagationForward, kPropagationBackward}},
  };
  for (const Case& test : cases) {
    ZIMSoftwareConfiguration config(test.level);
    // A new section per case, because the strategy reached is kept in the section and would
    // otherwise carry on from the previous case.
    OpenOutSection* section = MakeOpenOutSection(MakeMacroTool(&config));
    std::vector<StrategyForExtrapolation> order;
    // The section starts with no strategy, so one increase per expected entry reads the whole
    // order.
    for (std::size_t step = 0; step < test.order.size(); ++step) {
      section->IncreaseExtrapolationStrategy(kAtEnd, test.smoothSide);
      order.push_back(section->GetExtrapolationStrategy(kAtEnd));
    }
    EXPECT_EQ(order, test.order) << "level " << test.level << ", smooth side " << test.smoothSide;
    EXPECT_EQ(section->GetLastStrategy(test.smoothSide), test.order.back());
    // Nothing follows the last one, and the other end has not moved.
    EXPECT_EQ(CodeOrIdOf([&] { section->IncreaseExtrapolationStrategy(kAtEnd, test.smoothSide); }), kCodeBadDirection);
    // Each end keeps its own strategy, so stepping one end leaves the other at none.
    EXPECT_EQ(section->GetExtrapolationStrategy(kAtStart), kNone);
  }

  // Along a free border only the backward strategies are tried: the last one comes third.
  OpenOutSection* section = MakeOpenOutSection(_MacroTool);
  for (int step = 0; step < 3; ++step) section->IncreaseExtrapolationStrategy(kAtStart, 3);
  EXPECT_EQ(section->GetExtrapolationStrategy(kAtStart), section->GetLastStrategy(3));
}

TEST_F(RlmOnCubeTest, CellsOnTheLoopOfTheRelimitingFace) {
  struct Case {
    int level;
    ZIMMathPoint start;
    ZIMMathPoint end;  ///< Equal to the start for a vertex.
    bool isOnLoop;
  };
  const int before = ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting - 1;
  // The relimiting face is the front. From the level on, only cells of a complement or of a parting lie on its loop.
  const std::vector<Case> cases = {
      {before, {0, 0, 10}, {0, 0, 10}, true},
      {before, {0, 0, 10}, {10, 0, 10}, true},
      {before, {0, 10, 0}, {0, 10, 0}, false},
      {ZIMQRXNewestLevel, {0, 0, 10}, {0, 0, 10}, false},
      {ZIMQRXNewestLevel, {0, 0, 10}, {10, 0, 10}, false},
  };
  for (const Case& test : cases) {
    ZIMSoftwareConfiguration config(test.level);
    auto* out = dynamic_cast<ZIMRlmOutNuplet*>(MakeSection(MakeMacroTool(&config), Top(), Front(), kSolOut));
    // Equal points ask for the vertex, different ones for the edge. The cast gives both branches
    // of the conditional a common type.
    ZIMCell* cell = test.start.DistanceTo(test.end) == 0 ? static_cast<ZIMCell*>(VertexAt(test.start))
                                                         : EdgeBetween(test.start, test.end);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(out->IsCellOnRlmComplLoop(cell), test.isOnLoop) << "level " << test.level << " at " << test.start.GetX()
                                                              << " " << test.start.GetY() << " " << test.start.GetZ();
    // No cell is simply not on the loop, while a face, which is neither a vertex nor an edge,
    // raises an error.
    EXPECT_FALSE(out->IsCellOnRlmComplLoop(nullptr));
    EXPECT_EQ(CodeOrIdOf([&] { out->IsCellOnRlmComplLoop(Top()); }), kCodeImpossibleState);
  }
}

}  // namespace
