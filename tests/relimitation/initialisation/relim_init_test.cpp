// The boundary loops of regions of a cube of side 10, and the initial relimitation sections filed into runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/process_services.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
using LoopKind = ZIMRelimInit::LoopKind;

bool IsBadTopology(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetMsgId() == "TopOpIntBadTopology";
  }
  return false;
}

bool ShareVertex(const ZIMEdge* iA, const ZIMEdge* iB) {
  return iA->GetStartVertex() == iB->GetStartVertex() || iA->GetStartVertex() == iB->GetEndVertex() ||
         iA->GetEndVertex() == iB->GetStartVertex() || iA->GetEndVertex() == iB->GetEndVertex();
}

class RelimInitTest : public testing::Test {
 protected:
  RelimInitTest() : _Cube(ZIMCreateBox(&_Factory, 10, 10, 10)), _CubeSnapshot(_Cube) {}

  ~RelimInitTest() override {
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    ExpectValidSolid(_Cube, 1000);
  }

  ZIMShell* CubeShell() const { return _Cube->GetFirstShell(); }

  /// The face of the cube whose box centre is there.
  ZIMFace* FaceAt(const ZIMMathPoint& iCentre) const {
    for (ZIMFace* face : _Cube->GetFaces())
      if (face->GetBoundingBox().GetCenter().DistanceTo(iCentre) < kTolerance) return face;
    return nullptr;
  }
  /// The edges of the face, in the order of its loop.
  ZIMListPtrZIMEdge EdgesOf(ZIMFace* iFace) const { return iFace->GetEdges(); }

  /// A loop on the top face's edges, in the given order, against the faces across them.
  std::unique_ptr<ZIMRelimCandidateFaces> TopLoop(const std::vector<int>& iOrder, bool iWithFaces = true) {
    auto loop = std::make_unique<ZIMRelimCandidateFaces>(&_Config);
    loop->SetShell(CubeShell());
    loop->SetBody(_Cube);
    ZIMFace* top = FaceAt({5, 5, 10});
    const ZIMListPtrZIMEdge edges = EdgesOf(top);
    for (int pos : iOrder) {
      ZIMEdge* edge = edges[pos];
      ZIMFace* across = nullptr;
      for (ZIMFace* face : _Cube->GetFaces())
        if (face != top && face->GetEdges().Contains(edge)) across = face;
      loop->AddBorderElement(edge, top, iWithFaces ? across : nullptr);
    }
    return loop;
  }

  /// The loops of a region of the cube given by its faces, with the contact edges.
  std::unique_ptr<ZIMRelimInit> Initialise(const std::vector<ZIMFace*>& iFaces, const ZIMListPtrZIMEdge& iContacts) {
    _Supports.clear();
    ZIMListPtrZIMTopRibSupport supports;
    for (ZIMFace* face : iFaces) {
      _Supports.push_back(std::make_unique<ZIMTopRibSupport>(face, 1, 0, kSolAny));
      supports.Append(_Supports.back().get());
    }
    auto init = std::make_unique<ZIMRelimInit>(_Cube, &_Config, nullptr, false, false, false);
    init->InitializeRelimitationData(_Cube, CubeShell(), nullptr, 1, &supports, &iContacts, 1, false);
    return init;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  std::vector<std::unique_ptr<ZIMTopRibSupport>> _Supports;
};

// Each sorted loop is a closed chain whose consecutive border edges share a vertex, its elements lie between an initial
// face and the face across, and every cube edge is convex.
TEST_F(RelimInitTest, RegionsOfTheCubeGiveTheirBoundaryLoops) {
  ZIMFace* top = FaceAt({5, 5, 10});
  ZIMFace* bottom = FaceAt({5, 5, 0});
  ZIMFace* side = FaceAt({0, 5, 5});
  ASSERT_TRUE(top && bottom && side);
  struct Case {
    const char* name;
    std::vector<ZIMFace*> faces;
    bool withContact;
    std::vector<int> nbLoops;  // free inner, free outer, inner contact, outer contact
    int nbElements;            // of each loop
    int nbRelimFaces;          // distinct, of each loop
    int nbAreas;
  };
  const std::vector<Case> cases = {
      {"top", {top}, false, {0, 1, 0, 0}, 4, 4, 1},
      {"top and side", {top, side}, false, {0, 1, 0, 0}, 6, 4, 1},
      {"top and bottom", {top, bottom}, false, {0, 2, 0, 0}, 4, 4, 2},
      {"top with a contact edge", {top}, true, {0, 0, 0, 1}, 4, 4, 1},
      {"the whole shell", {}, false, {0, 0, 0, 0}, 0, 0, 1},
  };
  std::vector<ZIMFace*> all;
  for (ZIMFace* face : _Cube->GetFaces()) all.push_back(face);
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (c.faces.empty()) c.faces = all;
    ZIMListPtrZIMEdge contacts;
    if (c.withContact) contacts.Append(EdgesOf(top).First());
    const std::unique_ptr<ZIMRelimInit> init = Initialise(c.faces, contacts);
    EXPECT_EQ(init->GetNumberOfConnectedAreas(), c.nbAreas);
    for (int kind = 0; kind < 4; ++kind) {
      ASSERT_EQ(init->GetNbLoops(static_cast<LoopKind>(kind)), c.nbLoops[static_cast<std::size_t>(kind)]);
      for (ZIMRelimCandidateFaces* loop : init->GetLoops(static_cast<LoopKind>(kind))) {
        const int n = loop->GetNumberOfBorderEdges();
        ASSERT_EQ(n, c.nbElements);
        EXPECT_TRUE(loop->IsClosed());
        EXPECT_EQ(loop->GetNumberOfDifferentRelimFaces(), c.nbRelimFaces);
        ZIMListPtrZIMEdge edges;
        ZIMListPtrZIMFace initial;
        ZIMListPtrZIMFace relim;
        loop->GetBorderElementsLists(edges, initial, relim);
        for (int k = 1; k <= n; ++k) {
          EXPECT_TRUE(ShareVertex(edges[k], edges[k == n ? 1 : k + 1])) << k;
          EXPECT_TRUE(initial[k]->GetEdges().Contains(edges[k]) && relim[k]->GetEdges().Contains(edges[k]));
          EXPECT_TRUE(std::find(c.faces.begin(), c.faces.end(), initial[k]) != c.faces.end());
          EXPECT_TRUE(std::find(c.faces.begin(), c.faces.end(), relim[k]) == c.faces.end());
        }
        EXPECT_EQ(loop->GetGlobalSharpness(), (ZIMTopSharpness{kSharp, 1}));
        EXPECT_EQ(loop->GetNextIndexAndFace(1, n), 1);
        EXPECT_EQ(loop->GetNextIndexAndFace(-1, 1), n);
      }
    }
    EXPECT_TRUE(IsBadTopology([&] {
      ZIMListPtrZIMFace faces;
      init->GetFacesOfConnectedArea(c.nbAreas + 1, faces);
    }));
  }
}

// A null support ends the search for loops early, after the top was marked as an initial face; no mark of the search
// stays on the cube, whichever way it ends.
TEST_F(RelimInitTest, NoMarkOutlivesTheSearchForLoops) {
  ZIMFace* top = FaceAt({5, 5, 10});
  auto isUnmarked = [&](ZIMLONG32 iFrom, ZIMLONG32 iTo) {
    for (ZIMLONG32 key = iFrom; key < iTo; ++key) {
      for (ZIMFace* face : _Cube->GetFaces()) {
        if (face->GetAttribute(static_cast<int>(key))) return false;
        for (ZIMEdge* edge : face->GetEdges())
          if (edge->GetAttribute(static_cast<int>(key))) return false;
      }
    }
    return true;
  };
  for (bool withNull : {true, false}) {
    SCOPED_TRACE(withNull);
    ZIMTopRibSupport support(top, 1, 0, kSolAny);
    ZIMListPtrZIMTopRibSupport supports = {&support};
    if (withNull) supports.Append(nullptr);
    const ZIMListPtrZIMEdge contacts = {EdgesOf(top).First()};
    const ZIMLONG32 before = ZIMGiveUniqueAttributeKey();
    ZIMRelimInit init(_Cube, &_Config, nullptr, false, false, false);
    init.InitializeRelimitationData(_Cube, CubeShell(), nullptr, 1, &supports, &contacts, 1, false);
    const ZIMLONG32 after = ZIMGiveUniqueAttributeKey();
    EXPECT_GE(after - before, 5);
    EXPECT_TRUE(isUnmarked(before + 1, after));
    EXPECT_EQ(init.GetNbOuterContactLoops(), withNull ? 0 : 1);
  }
}

// The travel sign is the edge's side on its initial face times the face's side in the shell: with +1 the loop keeps the
// face on its left about the matter normal, which points down into the cube at the top, so it turns clockwise seen from
// above. Sorting with -1 travels it the other way, from the same first element.
TEST_F(RelimInitTest, SortChainsTheElementsInTheTravelOfTheOrientation) {
  for (short orientation : {1, -1}) {
    SCOPED_TRACE(orientation);
    const std::unique_ptr<ZIMRelimCandidateFaces> loop = TopLoop({1, 3, 2, 4});
    EXPECT_FALSE(loop->IsClosed());  // unsorted
    ASSERT_TRUE(loop->SortBorderElements(orientation));
    ASSERT_TRUE(loop->SortBorderElements(orientation));
    ASSERT_TRUE(loop->IsClosed());
    ZIMListPtrZIMEdge edges;
    loop->GetListOfBorderEdges(edges);
    ASSERT_EQ(edges.Size(), 4);
    // The signed area of the corners where one element runs into the next.
    double area = 0;
    std::vector<ZIMMathPoint> corners;
    for (int k = 1; k <= 4; ++k) {
      ZIMEdge* next = edges[k == 4 ? 1 : k + 1];
      ZIMVertex* shared =
          next->GetStartVertex() == edges[k]->GetStartVertex() || next->GetEndVertex() == edges[k]->GetStartVertex()
              ? edges[k]->GetStartVertex()
              : edges[k]->GetEndVertex();
      corners.push_back(shared->GetMathPoint());
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const ZIMMathPoint& a = corners[i];
      const ZIMMathPoint& b = corners[(i + 1) % corners.size()];
      area += a[0] * b[1] - b[0] * a[1];
    }
    EXPECT_NEAR(area / 2, -100.0 * orientation, kTolerance);
    // The first element stays first.
    EXPECT_EQ(edges.First(), EdgesOf(FaceAt({5, 5, 10})).First());
  }
  EXPECT_FALSE(TopLoop({1, 2})->SortBorderElements(0));
}

// An open chain e1, e3, e2 and e2, e3, e1 both sort to e1, e2, e3, the later chain rotated in front; stepping out of it
// throws unless the loop was asked not to; a vertex ending two border edges is a junction, once.
TEST_F(RelimInitTest, OpenChainsSortNavigateAndTakeJunctions) {
  const ZIMListPtrZIMEdge topEdges = EdgesOf(FaceAt({5, 5, 10}));
  for (const std::vector<int>& order : {std::vector<int>{1, 3, 2}, std::vector<int>{2, 3, 1}}) {
    const std::unique_ptr<ZIMRelimCandidateFaces> loop = TopLoop(order);
    ASSERT_TRUE(loop->SortBorderElements(1));
    ZIMListPtrZIMEdge edges;
    loop->GetListOfBorderEdges(edges);
    ASSERT_EQ(edges.Size(), 3);
    EXPECT_TRUE(ShareVertex(edges[1], edges[2]) && ShareVertex(edges[2], edges[3]));
    EXPECT_FALSE(loop->IsClosed());
    EXPECT_TRUE(IsBadTopology([&] { loop->GetNextIndexAndFace(1, 3); }));
    EXPECT_TRUE(IsBadTopology([&] { loop->GetNextIndexAndFace(2, 1); }));
    loop->SetNoThrowForOutIndexes(true);
    ZIMFace* face = topEdges.First()->GetFirstFace(_Cube);
    EXPECT_EQ(loop->GetNextIndexAndFace(1, 3, &face), 0);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(loop->GetNextRelimCandidateIndex(-1, 1), 0);
    EXPECT_EQ(loop->GetNextRelimCandidateIndex(1, 1), 2);

    ZIMVertex* inner = GetSharedVertex(edges[1], edges[2]);
    ZIMVertex* loose = GetOtherVertex(edges[1], inner);
    ASSERT_TRUE(inner && loose);
    EXPECT_TRUE(loop->AddJunctionVertex(inner));
    EXPECT_FALSE(loop->AddJunctionVertex(inner));
    // The loose end of the chain ends one border edge.
    EXPECT_FALSE(loop->AddJunctionVertex(loose));
    EXPECT_EQ(loop->GetNbJunctionVertex(), 1);
  }
}

// On a sorted closed loop the element whose exit vertex, travelled with the loop, is the corner it shares with the next
// one is that element; travelled against the loop it is the next one. An edge is found as itself, and each pair of an
// initial and a relimitation face gives its one edge.
TEST_F(RelimInitTest, BorderCellsAreLocatedAlongTheTravel) {
  const std::unique_ptr<ZIMRelimCandidateFaces> loop = TopLoop({4, 2, 3, 1});
  ASSERT_TRUE(loop->SortBorderElements(1));
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace initial;
  ZIMListPtrZIMFace relim;
  loop->GetBorderElementsLists(edges, initial, relim);
  for (int k = 1; k <= 4; ++k) {
    const int next = k == 4 ? 1 : k + 1;
    ZIMVertex* corner = GetSharedVertex(edges[k], edges[next]);
    ASSERT_TRUE(corner);
    EXPECT_EQ(loop->LocateBorderCell(1, corner), k);
    EXPECT_EQ(loop->LocateBorderCell(-1, corner), next);
    EXPECT_EQ(loop->LocateBorderCell(1, edges[k]), k);
    int count = 0;
    EXPECT_EQ(loop->GetEdgeFromBothFaces(initial[k], relim[k], &count), edges[k]);
    EXPECT_EQ(count, 1);
  }
  EXPECT_EQ(loop->LocateBorderCell(0, edges[1]), 0);
  EXPECT_EQ(loop->LocateBorderCell(1, FaceAt({5, 5, 0})), 0);
  // Before the level that filters multiple solutions the pair gives no edge.
  ZIMSoftwareConfiguration older(ZIMQRXVersionLevel_Relim_MultipleSolFilterForIsotopInit - 1);
  loop->SetConfig(&older);
  int count = 0;
  EXPECT_EQ(loop->GetEdgeFromBothFaces(initial[1], relim[1], &count), nullptr);
  EXPECT_EQ(count, 0);
}

// A loop with an element on no face across is free: it refuses every question about relimitation faces, and its
// global sharpness is {0, 2}; a loop whose elements all face one face has no other relimitation candidate.
TEST_F(RelimInitTest, FreeLoopsRefuseRelimitationFaces) {
  const std::unique_ptr<ZIMRelimCandidateFaces> free = TopLoop({1, 2, 3, 4}, false);
  ASSERT_TRUE(free->SortBorderElements(1));
  EXPECT_EQ(free->GetGlobalSharpness(), (ZIMTopSharpness{0, 2}));
  ZIMListPtrZIMFace faces;
  EXPECT_TRUE(IsBadTopology([&] { free->GetListOfRelimFaces(faces); }));
  EXPECT_TRUE(IsBadTopology([&] { free->GetNextIndexAndFace(1, 1); }));
  ZIMTopSharpness sharpness;
  EXPECT_TRUE(IsBadTopology([&] { free->GetLocalSharpness(1, sharpness); }));

  auto same = std::make_unique<ZIMRelimCandidateFaces>(&_Config);
  same->SetShell(CubeShell());
  ZIMFace* top = FaceAt({5, 5, 10});
  ZIMFace* bottom = FaceAt({5, 5, 0});
  for (ZIMEdge* edge : EdgesOf(top)) same->AddBorderElement(edge, top, bottom);
  ASSERT_TRUE(same->SortBorderElements(1));
  EXPECT_EQ(same->GetNextRelimCandidateIndex(1, 2), 0);
  EXPECT_EQ(same->GetNbInitialFacesOnRelimFace(3), 1);
  ZIMFace* face = nullptr;
  same->GetRelimCandidateFace(5, face, sharpness);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(sharpness, (ZIMTopSharpness{0, 0}));
}

// Statuses 1, 1, 2, 1 on side A, starting after a section not relimited, make two runs of sections 1-2 and 4; on side
// -1 without reversal each side A section goes to the front of its run, and side B ones to the end.
TEST_F(RelimInitTest, InitialSectionsAreFiledIntoRuns) {
  ZIMBody* sheet = ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 8}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                  ZIMSurLimits(-5, -5, 15, 15));
  ZIMBody* creation = _Factory.CreateBody();
  {
    const ZIMListPtrZIMBody bodies = {sheet, _Cube};
    const ZIMListPtrZIMDomain domains = {sheet->GetFirstShell(), CubeShell()};
    const ZIMRawCollint orientations = {1, 1};
    ZIMRlmMacroTool macroTool(&_Config);
    macroTool.Set(creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    ZIMRibTopOp ribTopOp(&_Config, nullptr, creation);
    macroTool.SetRibTopOp(&ribTopOp);

    ZIMFace* side = FaceAt({0, 5, 5});
    ZIMListPtrZIMEdge tracks = EdgesOf(side);
    std::vector<ZIMRelimInit::InitialSection> sections(4);
    const int statusesA[] = {1, 1, 2, 1};
    for (int k = 0; k < 4; ++k) {
      sections[static_cast<std::size_t>(k)].relimitingCell = side;
      sections[static_cast<std::size_t>(k)].track = tracks[k + 1];
      sections[static_cast<std::size_t>(k)].status = {statusesA[k], 1};
    }
    ZIMRelimInit init(_Cube, &_Config, nullptr, false, false, false);
    ZIMRelimInit::InitialSectionSides sides;
    sides.faces = {sheet->GetFaces().First(), sheet->GetFaces().First()};
    sides.side = -1;
    sides.isBuilt = {true, true};
    sides.facePosition = {1, 1};
    sides.macroTools = {&macroTool, &macroTool};
    ZIMRelimInit::InitialSectionRuns runs;
    init.CreateInitialRelimNuplets(1, 4, sections, sides, runs);

    EXPECT_EQ(runs.nbCreated[0], 3);
    EXPECT_EQ(runs.nbCreated[1], 4);
    ASSERT_EQ(runs.runs[0].size(), 2u);
    ASSERT_EQ(runs.runs[1].size(), 1u);
    ASSERT_EQ(runs.runs[0][0].Size(), 2);
    ASSERT_EQ(runs.runs[0][1].Size(), 1);
    ASSERT_EQ(runs.runs[1][0].Size(), 4);
    EXPECT_TRUE(runs.isPutAtFront[0]);
    EXPECT_FALSE(runs.isPutAtFront[1]);
    auto trackOf = [](ZIMTopRibNuplet* iSection) { return iSection->GetTrack(1); };
    EXPECT_EQ(trackOf(runs.runs[0][0][1]), tracks[2]);
    EXPECT_EQ(trackOf(runs.runs[0][0][2]), tracks[1]);
    EXPECT_EQ(trackOf(runs.runs[0][1][1]), tracks[4]);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(trackOf(runs.runs[1][0][k]), tracks[k]);
    // Side A takes the factor times the side, side B its opposite.
    EXPECT_EQ(runs.runs[0][0][1]->GetOrientation(), -1);
    EXPECT_EQ(runs.runs[1][0][1]->GetOrientation(), 1);
    EXPECT_EQ(runs.statusInEffect, (std::array<int, 2>{1, 1}));

    for (auto& sideRuns : runs.runs)
      for (auto& run : sideRuns)
        for (ZIMTopRibNuplet* section : run) delete section;
    EXPECT_TRUE(IsBadTopology([&] {
      ZIMRelimInit::InitialSectionSides bad = sides;
      bad.side = 0;
      init.CreateInitialRelimNuplets(1, 4, sections, bad, runs);
    }));
  }
  _Factory.Remove(creation, ZIMRemoveMode::kWithDependencies);
  _Factory.Remove(sheet, ZIMRemoveMode::kWithDependencies);
}

}  // namespace
