// The sharp edges of a shell, counted on solids whose creases are known: a box has twelve; a slot with a round end
// and a notched one has the eight edges of its top and bottom, and the two cusps where the notch turns back from the
// flat sides, but not where the round end continues them; a cone has its rim, in two halves; a torus of two half-round
// faces has none, and its seams join a face to itself.

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/shell_gaps.h"
#include "topops/body_builders.h"

namespace {

constexpr int kSharpEdgesMode = 2;
constexpr double kPi = std::numbers::pi;

}  // namespace

TEST(CheckMaxGapOnShell, ListsTheSharpEdgesAndLocatesTheDiagnosisOnThem) {
  struct Row {
    std::string name;
    ZIMBody* (*build)(ZIMGeoFactory*);
    int nbSharp;
    double length;
  };
  const Row rows[] = {
      {"box", [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); }, 12, 800},
      {"slot",
       [](ZIMGeoFactory* iFactory) {
         return ZIMCreatePrism(
             iFactory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}, ZIMProfile::Arc(10, 10)}, 5);
       },
       10, 4 * 80 + 4 * 10 * kPi + 2 * 5},
      {"cone",
       [](ZIMGeoFactory* iFactory) {
         return ZIMCreateRevolve(iFactory, {{0, 0}, {30, 0}, {0, 40}});
       },
       2, 60 * kPi},
      {"torus", [](ZIMGeoFactory* iFactory) { return ZIMCreateRevolve(iFactory, ZIMProfile::Circle(30, 0, 10)); }, 0,
       0},
  };
  for (const Row& row : rows) {
    ZIMGeoFactory factory;
    ZIMBody* body = row.build(&factory);
    ZIMShell* shell = body->GetFirstShell();
    ZIMEdge* kept = factory.CreateBody()->CreateEdge();
    ZIMListPtrZIMEdge edges{kept};
    std::optional<ZIMQRXDiagnosis> diagnosis;
    CheckMaxGapOnShell(body, shell, kSharpEdgesMode, edges, &diagnosis);
    // The list is appended to.
    ASSERT_EQ(edges.Size(), 1 + row.nbSharp) << row.name;
    EXPECT_EQ(edges.First(), kept) << row.name;
    double length = 0;
    for (int index = 2; index <= edges.Size(); ++index) {
      ZIMEdge* edge = edges[index];
      length += edge->GetLength();
      ZIMFace* faces[2] = {nullptr, nullptr};
      EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, shell, body, faces, 2), 2) << row.name;
      EXPECT_NE(faces[0], faces[1]) << row.name;
      EXPECT_EQ(edges.Locate(edge), index) << row.name << ": listed once";
    }
    EXPECT_NEAR(length, row.length, 1e-6) << row.name;
    if (row.nbSharp == 0) {
      EXPECT_FALSE(diagnosis) << row.name;
      continue;
    }
    ASSERT_TRUE(diagnosis) << row.name;
    EXPECT_EQ(diagnosis->GetMsgId(), "TopOpInTangencyMaxGapDetection_ERR_5013");
    // One body per edge, each holding an edge on that edge's curve.
    const ZIMListPtrZIMBody& location = diagnosis->GetFirstLocation();
    ASSERT_EQ(location.Size(), row.nbSharp) << row.name;
    for (int index = 1; index <= location.Size(); ++index) {
      const ZIMListPtrZIMEdge shown = location[index]->GetEdges();
      ASSERT_EQ(shown.Size(), 1) << row.name;
      const ZIMEdge* edge = edges[index + 1];
      EXPECT_NEAR(shown.First()->GetLength(), edge->GetLength(), 1e-9) << row.name;
      EXPECT_NEAR(shown.First()->GetStartVertex()->GetMathPoint().DistanceTo(edge->GetStartVertex()->GetMathPoint()), 0,
                  1e-9)
          << row.name;
    }
  }
}

TEST(CheckMaxGapOnShell, OnlyTheSharpEdgesModeIsBuilt) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMListPtrZIMEdge edges;
  unsigned code = 0;
  try {
    CheckMaxGapOnShell(box, box->GetFirstShell(), 1, edges);
  } catch (const ZIMError& error) {
    code = error.GetCode();
  }
  EXPECT_EQ(code, kCodeNotImplemented);
  // Without a diagnosis asked for, the edges come alone.
  CheckMaxGapOnShell(box, box->GetFirstShell(), kSharpEdgesMode, edges);
  EXPECT_EQ(edges.Size(), 12);
}

TEST(ZIMShell, InvertTurnsEveryFaceOver) {
  ZIMGeoFactory factory;
  const ZIMShell* boxShell = ZIMCreateBox(&factory, 100, 60, 40)->GetFirstShell();
  // The box is frozen; a shell of a working body holds its faces.
  ZIMBody* work = factory.CreateBody();
  ZIMShell* shell = work->CreateShell();
  work->AddDomain(shell);
  std::vector<std::pair<ZIMCell*, short>> before;
  for (int position = 1; position <= boxShell->GetNbCells(); ++position) {
    short orientation = 0;
    ZIMCell* cell = boxShell->GetCell(position, &orientation);
    shell->AddCell(cell, orientation);
    before.emplace_back(cell, orientation);
  }
  shell->Invert();
  ASSERT_EQ(shell->GetNbCells(), static_cast<int>(before.size()));
  for (const auto& [cell, orientation] : before) {
    bool found = false;
    for (int position = 1; position <= shell->GetNbCells(); ++position) {
      short now = 0;
      if (shell->GetCell(position, &now) != cell) continue;
      found = true;
      EXPECT_EQ(now, -orientation);
    }
    EXPECT_TRUE(found);
  }
  EXPECT_TRUE(shell->IsClosed());
}
