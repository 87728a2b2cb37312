// Paths along the edges of the shell of the box [0, 5] x [0, 5] x [0, 3], closed and with its top face removed. The
// edges of the closed box are all sharp, so that only the starting edges and the border edges of the open box can be
// walked; the lengths of the paths are those of the box's edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fillet/ends/ZIMShellPathFinder.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "support/fillet_runs.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

using Paths = ZIMShellPathFinder::Paths;

class ShellPathFinder : public testing::Test {
 protected:
  ShellPathFinder() : _Box(ZIMCreateBox(&_Factory, 5, 5, 3)) {}

  ZIMVertex* VertexAt(ZIMBody* iBody, double iX, double iY, double iZ) const {
    const ZIMMathPoint point(iX, iY, iZ);
    for (ZIMVertex* vertex : iBody->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(point) < 1e-9) return vertex;
    return nullptr;
  }

  Paths Search(ZIMBody* iBody, ZIMVertex* iFrom, ZIMFace* iFace, ZIMVertex* iTarget) {
    Paths paths;
    ZIMShellPathFinder::Search(iBody, iBody->GetShells()[1], nullptr, iFrom, nullptr, iFace, iTarget, paths);
    return paths;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
};

bool OnBottom(const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 0; }
bool OnFront(const ZIMMathPoint& iPoint) { return iPoint.GetY() == 0; }
bool OnTop(const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 3; }

TEST_F(ShellPathFinder, OnTheClosedBoxOnlyAStartingEdgeReachesItsOwnEnd) {
  ZIMVertex* origin = VertexAt(_Box, 0, 0, 0);
  ZIMFace* bottom = FaceWhere(_Box, OnBottom);
  ASSERT_TRUE(origin && bottom);

  // Along the bottom's edge to the next corner: one path, that edge, on the bottom.
  Paths paths = Search(_Box, origin, bottom, VertexAt(_Box, 5, 0, 0));
  ASSERT_EQ(paths.size(), 1u);
  ZIMShellPathFinder* previous = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMFace* face = nullptr;
  paths[0]->GetResult(previous, edge, face);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(face, bottom);
  EXPECT_NEAR(paths[0]->GetLength(), 5, 1e-9);

  // The opposite corner of the bottom lies beyond sharp edges only, and the top corner above the origin is not on an
  // edge of the bottom.
  EXPECT_TRUE(Search(_Box, origin, bottom, VertexAt(_Box, 5, 5, 0)).empty());
  EXPECT_TRUE(Search(_Box, origin, bottom, VertexAt(_Box, 0, 0, 3)).empty());
}

TEST_F(ShellPathFinder, OnTheOpenBoxThePathFollowsTheBorder) {
  ZIMListPtrZIMFace sides;
  for (ZIMFace* face : _Box->GetFaces())
    if (face != FaceWhere(_Box, OnTop)) sides.Append(face);
  ZIMBody* open = ZIMCreateOpenShell(_Box, sides);
  ASSERT_TRUE(open);
  ZIMFace* front = FaceWhere(open, OnFront);
  ZIMVertex* start = VertexAt(open, 0, 0, 3);
  ZIMVertex* target = VertexAt(open, 5, 5, 3);
  ASSERT_TRUE(front && start && target);

  // From the rim corner above the origin to the opposite rim corner, starting on the front: along the front's rim
  // edge, then along the rim of the side x = 5; 5 + 5 long. The walk down the front's vertical edge leads nowhere.
  Paths paths = Search(open, start, front, target);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NEAR(paths[0]->GetLength(), 10, 1e-9);
  ZIMShellPathFinder* previous = nullptr;
  ZIMEdge* last = nullptr;
  ZIMFace* lastFace = nullptr;
  paths[0]->GetResult(previous, last, lastFace);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(lastFace, FaceWhere(open, [](const ZIMMathPoint& iPoint) { return iPoint.GetX() == 5; }));
  ZIMShellPathFinder* first = nullptr;
  ZIMEdge* firstEdge = nullptr;
  ZIMFace* firstFace = nullptr;
  previous->GetResult(first, firstEdge, firstFace);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(firstFace, front);
  EXPECT_TRUE(firstEdge->GetStartVertex() == start || firstEdge->GetEndVertex() == start);

  // A copy owns a copy of the predecessors; a cleared path has none.
  ZIMShellPathFinder copy(*paths[0]);
  ZIMShellPathFinder* copiedPrevious = nullptr;
  ZIMEdge* copiedEdge = nullptr;
  ZIMFace* copiedFace = nullptr;
  copy.GetResult(copiedPrevious, copiedEdge, copiedFace);
  EXPECT_NE(copiedPrevious, previous);
  EXPECT_EQ(copiedEdge, last);
  EXPECT_NEAR(copy.GetLength(), 10, 1e-9);
  copy.Clear();
  EXPECT_EQ(copy.GetDirection(), ZIMShellPathFinder::kCleared);
  copy.GetResult(copiedPrevious, copiedEdge, copiedFace);
  EXPECT_EQ(copiedPrevious, nullptr);
}

TEST_F(ShellPathFinder, APathFromInsideAnEdgeIsCutAtItsStart) {
  ZIMListPtrZIMFace sides;
  for (ZIMFace* face : _Box->GetFaces())
    if (face != FaceWhere(_Box, OnTop)) sides.Append(face);
  // The path runs in a body of its own that holds the open shell, as the creation body of a fillet does: the cut
  // makes a vertex in it.
  ZIMBody* open = _Factory.CreateBody();
  open->AddDomain(ZIMCreateOpenShell(_Box, sides)->GetShells()[1]);
  ZIMFace* front = FaceWhere(open, OnFront);
  ZIMVertex* target = VertexAt(open, 5, 5, 3);
  ZIMEdge* rim = nullptr;
  for (ZIMEdge* edge : open->GetEdges())
    if (OnFront(edge->GetStartVertex()->GetMathPoint()) && OnFront(edge->GetEndVertex()->GetMathPoint()) &&
        OnTop(edge->GetStartVertex()->GetMathPoint()) && OnTop(edge->GetEndVertex()->GetMathPoint()))
      rim = edge;
  ASSERT_TRUE(front && target && rim);
  // The start point halfway along the front's rim edge.
  ZIMCrvParam low, high;
  ASSERT_TRUE(TopologicalBasic::GetGeometryOn(rim->GetStartVertex(), rim, low));
  ASSERT_TRUE(TopologicalBasic::GetGeometryOn(rim->GetEndVertex(), rim, high));
  ZIMVertex* middle =
      TopologicalBasic::CreateVertexOnEdge(open, rim, ZIMCrvParam(0.5 * (low.GetValue() + high.GetValue())));
  ASSERT_TRUE(middle);
  ASSERT_NEAR(middle->GetMathPoint().DistanceTo(ZIMMathPoint(2.5, 0, 3)), 0, 1e-9);

  // Both ways along the rim reach the opposite corner: by x = 5, two edges, or by x = 0 and the back, three; each
  // counts the whole first edge. The shorter one stays.
  Paths paths;
  ZIMShellPathFinder::Search(open, open->GetShells()[1], nullptr, rim, middle, front, target, paths);
  ASSERT_EQ(paths.size(), 2u);
  std::vector<double> lengths{paths[0]->GetLength(), paths[1]->GetLength()};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 10, 1e-9);
  EXPECT_NEAR(lengths[1], 15, 1e-9);
  ZIMShellPathFinder::KeepShortest(paths);
  ASSERT_EQ(paths.size(), 1u);

  // Its first edge becomes the part of the rim from the start point to (5, 0, 3); the body's rim stays whole.
  ZIMShellPathFinder* first = nullptr;
  ZIMEdge* last = nullptr;
  ZIMFace* face = nullptr;
  paths[0]->GetResult(first, last, face);
  ASSERT_NE(first, nullptr);
  ZIMEdge* cut = first->GetFirstEdge();
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut, rim);
  ZIMVertex* corner = VertexAt(open, 5, 0, 3);
  EXPECT_TRUE(cut->GetStartVertex() == corner || cut->GetEndVertex() == corner);
  const ZIMVertex* other = cut->GetStartVertex() == corner ? cut->GetEndVertex() : cut->GetStartVertex();
  ASSERT_NE(other, nullptr);
  EXPECT_NEAR(other->GetMathPoint().DistanceTo(ZIMMathPoint(2.5, 0, 3)), 0, 1e-9);
  EXPECT_NEAR(first->GetLength(), 2.5, 1e-9);
  EXPECT_NEAR(paths[0]->GetLength(), 7.5, 1e-9);
  EXPECT_TRUE(rim->GetStartVertex() != middle && rim->GetEndVertex() != middle);
}

TEST_F(ShellPathFinder, KeepShortestKeepsEveryPathWithinTheToleranceOfTheShortest) {
  ZIMVertex* origin = VertexAt(_Box, 0, 0, 0);
  ZIMFace* bottom = FaceWhere(_Box, OnBottom);
  ZIMFace* front = FaceWhere(_Box, OnFront);
  // Single-edge paths from the origin: 'x' and 'y' along the bottom, 5 long; 'z' up the front, 3 long.
  const auto pathOf = [&](char iAxis) {
    Paths paths = iAxis == 'z'   ? Search(_Box, origin, front, VertexAt(_Box, 0, 0, 3))
                  : iAxis == 'x' ? Search(_Box, origin, bottom, VertexAt(_Box, 5, 0, 0))
                                 : Search(_Box, origin, bottom, VertexAt(_Box, 0, 5, 0));
    EXPECT_EQ(paths.size(), 1u);
    return std::move(paths[0]);
  };
  const struct {
    const char* paths;
    const char* kept;
  } cases[] = {{"xyz", "z"}, {"zxy", "z"}, {"xzy", "z"}, {"xy", "xy"}, {"yx", "yx"}, {"zx", "z"}, {"x", "x"}};
  for (const auto& [axes, kept] : cases) {
    Paths paths;
    std::vector<ZIMEdge*> edges;
    for (const char* axis = axes; *axis; ++axis) {
      paths.push_back(pathOf(*axis));
      ZIMShellPathFinder* previous = nullptr;
      ZIMEdge* edge = nullptr;
      ZIMFace* face = nullptr;
      paths.back()->GetResult(previous, edge, face);
      edges.push_back(edge);
    }
    std::vector<ZIMEdge*> expected;
    for (const char* axis = kept; *axis; ++axis) expected.push_back(edges[std::string(axes).find(*axis)]);
    ZIMShellPathFinder::KeepShortest(paths);
    std::vector<ZIMEdge*> remaining;
    for (const auto& path : paths) {
      ZIMShellPathFinder* previous = nullptr;
      ZIMEdge* edge = nullptr;
      ZIMFace* face = nullptr;
      path->GetResult(previous, edge, face);
      remaining.push_back(edge);
    }
    EXPECT_EQ(remaining, expected) << axes;
  }
}

}  // namespace
