#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

/// The cells of a shell, of all dimensions.
std::vector<const ZIMCell*> CellsOf(const ZIMShell* iShell) {
  std::vector<const ZIMCell*> cells;
  for (const ZIMFace* face : iShell->GetFaces()) cells.push_back(face);
  for (const ZIMEdge* edge : iShell->GetEdges()) cells.push_back(edge);
  for (const ZIMVertex* vertex : iShell->GetVertices()) cells.push_back(vertex);
  return cells;
}

int CountCommon(const std::vector<const ZIMCell*>& iCells, const std::vector<const ZIMCell*>& iOthers) {
  return static_cast<int>(std::ranges::count_if(
      iCells, [&](const ZIMCell* cell) { return std::ranges::find(iOthers, cell) != iOthers.end(); }));
}

/// The cube of side 10, and shells made of its faces, brought into a working body as a parting brings them.
struct Scene {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMBody* work = factory.CreateBody();

  /// The shell of the body, copied into the working body; its faces stay shared.
  ZIMShell* BringIn(ZIMBody* iBody) {
    ZIMShell* shell = iBody->GetFirstShell();
    shell->Touch(iBody);
    const std::unique_ptr<ZIMSmartBodyDuplicator> duplicator = work->CreateSmartDuplicator(iBody, ZIMTopData(&config));
    duplicator->Run();
    return static_cast<ZIMShell*>(duplicator->GetDuplicatedDomain(shell));
  }
  ZIMShell* BringInFaces(const std::vector<ZIMMathPoint>& iCentres) {
    ZIMListPtrZIMFace faces;
    for (const ZIMMathPoint& centre : iCentres) faces.Append(FaceCenteredAt(cube, centre));
    return BringIn(ZIMCreateOpenShell(cube, faces));
  }
};

struct SeparationCase {
  const char* name;
  std::vector<ZIMMathPoint> shell;  // Centres of the faces of the fixed shell; none for the whole cube.
  std::vector<ZIMMathPoint> other;  // The same for the shell to separate; none for the fixed shell itself.
  bool isOtherOwn;                  // Whether the working body owns the faces of the shell to separate.
  int nbKeptFaces;                  // Cells of the separated shell that must stay as they are.
  int nbKeptEdges;
  int nbKeptVertices;
};

class ShellSeparation : public testing::TestWithParam<SeparationCase> {};

TEST_P(ShellSeparation, CopiesWhatIsSharedAndNothingElse) {
  const SeparationCase& test = GetParam();
  Scene scene;
  const BodySnapshot cubeBefore(scene.cube);
  ZIMShell* shell = test.shell.empty() ? scene.BringIn(scene.cube) : scene.BringInFaces(test.shell);
  ZIMShell* other = test.other.empty() ? shell : scene.BringInFaces(test.other);
  if (test.isOtherOwn) {
    for (ZIMFace* face : other->GetFaces()) other->ReplaceCell(face, scene.work->CopyFace(face));
  }
  const std::vector<const ZIMCell*> shellBefore = CellsOf(shell);
  const std::vector<const ZIMCell*> otherBefore = CellsOf(other);
  const double area = ComputeArea(other);
  const int nbFaces = other->GetNbCells();
  ZIMShell* const given = other;

  ZIMQRXJournalList journal;
  SeparateShells(scene.work, shell, &journal, &scene.config, other);

  // The fixed shell and the cube are as they were; the separated shell shares nothing with the fixed one.
  EXPECT_TRUE(cubeBefore.IsUnchanged());
  EXPECT_EQ(CellsOf(shell), shellBefore);
  const std::vector<const ZIMCell*> otherAfter = CellsOf(other);
  EXPECT_EQ(CountCommon(otherAfter, shellBefore), 0);
  EXPECT_EQ(other == given, !test.other.empty());
  EXPECT_TRUE(other->IsInBody(scene.work));

  // Only what had to change is new: the cells above a shared one are frozen, and are copied.
  const ZIMListPtrZIMFace faces = other->GetFaces();
  const ZIMListPtrZIMEdge edges = other->GetEdges();
  const ZIMListPtrZIMVertex vertices = other->GetVertices();
  const int nbKeptFaces = static_cast<int>(std::ranges::count_if(
      faces, [&](const ZIMFace* face) { return std::ranges::find(otherBefore, face) != otherBefore.end(); }));
  const int nbKeptEdges = static_cast<int>(std::ranges::count_if(
      edges, [&](const ZIMEdge* edge) { return std::ranges::find(otherBefore, edge) != otherBefore.end(); }));
  const int nbKeptVertices = static_cast<int>(std::ranges::count_if(
      vertices, [&](const ZIMVertex* vertex) { return std::ranges::find(otherBefore, vertex) != otherBefore.end(); }));
  EXPECT_EQ(nbKeptFaces, test.nbKeptFaces);
  EXPECT_EQ(nbKeptEdges, test.nbKeptEdges);
  EXPECT_EQ(nbKeptVertices, test.nbKeptVertices);
  EXPECT_EQ(other->GetNbCells(), nbFaces);
  EXPECT_EQ(CountCommon(otherAfter, otherBefore), nbKeptFaces + nbKeptEdges + nbKeptVertices);
  EXPECT_EQ(journal.GetItems().Size(), nbFaces - nbKeptFaces);

  // The copies make a sound shell of the same extent.
  EXPECT_NEAR(ComputeArea(other), area, 1e-9 * area);
  ZIMBody* alone = scene.factory.CreateBody();
  alone->AddDomain(other);
  EXPECT_TRUE(IsValidOpenBody(alone));
  if (test.other.empty()) {
    EXPECT_TRUE(EnclosesSpace(other));
    EXPECT_NEAR(ComputeVolume(other), 1000, 1e-6);
  }
}

const SeparationCase kCases[] = {
    // The top face of the cube as a parting: the face, its edges and its corners are copied.
    {"FaceOfTheShell", {}, {{5, 5, 10}}, false, 0, 0, 0},
    // The top face against the front face: only the common edge, its ends and the two edges beside it are copied.
    {"CommonEdge", {{5, 0, 5}}, {{5, 5, 10}}, false, 0, 1, 2},
    // The top and back faces against the front face: the back face and the edge that they share stay.
    {"CommonEdgeOfTwoFaces", {{5, 0, 5}}, {{5, 5, 10}, {5, 10, 5}}, false, 1, 4, 4},
    // The same with a face of the working body's own, whose loop is edited in place.
    {"CommonEdgeOfOwnFace", {{5, 0, 5}}, {{5, 5, 10}}, true, 1, 1, 2},
    // The cube against itself: the other becomes a new closed shell.
    {"SameShell", {}, {}, false, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cube, ShellSeparation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SeparationCase>& info) { return info.param.name; });

}  // namespace
