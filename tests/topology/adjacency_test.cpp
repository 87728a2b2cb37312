// Which cells meet which: faces across edges, corners, chains of edges and the turn round a vertex.

#include "topology/adjacency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/BoundingOfDomain.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/edge_chains.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"

namespace {

using Cells = std::vector<const ZIMCell*>;

// Reads what is left of the turn, so an iterator that has been read to its end must be started
// again before the next call.
Cells Turn(ZIMVertexIterator& ioIterator) {
  Cells cells;
  while (const ZIMCell* cell = ioIterator.Next()) cells.push_back(cell);
  return cells;
}

/// "E" for each edge and "F" for each face.
std::string Spell(const Cells& iCells) {
  std::string word;
  for (const ZIMCell* cell : iCells) word += cell->GetDimension() == kEdgeDimension ? 'E' : 'F';
  return word;
}

// Tests that count on two uses of each edge leave this sample out by its name.
bool HasEdgesOfOneUse(const SampleSolid& iSample) { return iSample.name == "SphereWithPoleEdges"; }

// A box with one corner picked out: top, front and left meet at (0, 0, 40), and topFront, topLeft
// and frontLeft are the edges between them. Members are initialised in the order of their
// declaration, so the box must stay after the factory and its cells after the box.
class Adjacency : public testing::Test {
 protected:
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* top = FaceCenteredAt(box, {50, 30, 40});
  ZIMFace* bottom = FaceCenteredAt(box, {50, 30, 0});
  ZIMFace* front = FaceCenteredAt(box, {50, 0, 20});
  ZIMFace* left = FaceCenteredAt(box, {0, 30, 20});
  ZIMEdge* topFront = EdgeCenteredAt(box, {50, 0, 40});
  ZIMEdge* topLeft = EdgeCenteredAt(box, {0, 30, 40});
  ZIMEdge* frontLeft = EdgeCenteredAt(box, {0, 0, 20});
  ZIMVertex* corner = GetSharedVertex(topFront, topLeft);
};

// Puts the same questions to several functions for each use of an edge and compares the answers:
// the faces on both sides, the side of the use, and the next and previous edges. The list from
// GetPseudoLoop, with loop numbers and sides at the same indices, drives the walk.
TEST_F(Adjacency, EveryWayOfWalkingALoopAgrees) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    if (HasEdgesOfOneUse(sample)) continue;
    SCOPED_TRACE(sample.name);
    const ZIMBody* body = sample.build(&factory);
    const ZIMShell* shell = body->GetFirstShell();
    for (const ZIMFace* face : body->GetFaces()) {
      ZIMListPtrZIMEdge edges;
      ZIMRawCollint loopNumbers, sides;
      int nbLoops = 0;
      GetPseudoLoop(face, edges, &loopNumbers, &nbLoops, &sides);
      for (int index = 1; index <= edges.Size(); ++index) {
        const ZIMEdge* edge = edges[index];
        const auto side = static_cast<short>(sides[index]);
        const ZIMFace* across = GetAdjFace(edge, face, body);
        // One slot more than the two faces expected: the last must stay null, which shows that no
        // third face was written. For a seam, both entries are the face itself.
        ZIMFace* slots[3];
        EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, shell, body, slots, 3), 2);
        EXPECT_TRUE(std::is_permutation(slots, slots + 2, std::vector{face, across}.begin()) && !slots[2]);
        // Faces held on equal sides of the shell give 1, whether both are 1 or both -1; faces on
        // opposite sides give -1.
        EXPECT_EQ(TopologicalBasic::GetGoodOrientation(face, across, edge),
                  GetSideFaceVsShell(shell, face) * GetSideFaceVsShell(shell, across));
        EXPECT_EQ(TopologicalBasic::GetDomainOfBorderCell(edge, face), face->GetLoop(loopNumbers[index]));
        // A seam is used on both sides by the one face, so there is no single side to report.
        EXPECT_EQ(edge->GetSideOnFace(face), across == face ? kSideUnknown : side);
        short sideOnFace = 0;
        EXPECT_EQ(edge->GetUseOnFace(face, side, sideOnFace), edge->GetUseOnFace(face, side));
        EXPECT_EQ(sideOnFace, edge->GetSideOnFace(face));
        // The checks below need one arrival vertex and one next edge. A seam has two uses on the
        // face, and a closed edge arrives where it started.
        if (across == face || edge->IsClosed()) continue;

        ZIMEdge* next = edge->GetNextEdge(face);
        const ZIMVertex* arrival = GetBrdrVertexOnFace(edge, face, 1);
        // An edge used on side 1 is travelled towards its vertex of side -1, and the other way
        // round.
        EXPECT_EQ(arrival->GetSideOnEdge(edge), -side);
        EXPECT_EQ(GetAdjEdge(edge, arrival, face), next);
        EXPECT_EQ(GetNextInPseudoLoop(edge, edges, loopNumbers, nbLoops, 1), next);
        EXPECT_EQ(GetNextInPseudoLoop(edge, edges, loopNumbers, nbLoops, -1), edge->GetPreviousEdge(face));
        ZIMListPtrZIMEdge leaving;
        GetBnddEdgesOnFaceAndLoop(arrival, face, nullptr, 1, leaving);
        EXPECT_EQ(leaving, ZIMListPtrZIMEdge{next});
      }
    }
  }
}

TEST_F(Adjacency, AFaceThatAnEdgeDoesNotBoundHoldsNoUseOfItOnEitherSide) {
  // Starts at a value other than the expected 0, so the check shows that the side is written even
  // when no use is found.
  short sideOnFace = kSideUnknown;
  EXPECT_EQ(topFront->GetUseOnFace(bottom, kSideUnknown, sideOnFace), nullptr);
  EXPECT_EQ(sideOnFace, 0);
  EXPECT_FALSE(topFront->IsOnBoundaryOf(bottom));
}

TEST_F(Adjacency, AVertexBoundsExactlyTheEdgesThatEndAtItAndTheFacesWhoseLoopsReachIt) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    SCOPED_TRACE(sample.name);
    const ZIMBody* body = sample.build(&factory);
    // A closed edge starts and ends at its vertex, which lies on both of its sides.
    for (const ZIMEdge* edge : body->GetEdges()) {
      for (const ZIMVertex* vertex : body->GetVertices()) {
        const bool isStart = edge->GetStartVertex() == vertex, isEnd = edge->GetEndVertex() == vertex;
        // Set back for each pair, so that a side found for the vertex before cannot pass for this
        // one's.
        short side = 0;
        EXPECT_EQ(vertex->IsOnBoundaryOf(edge), isStart || isEnd);
        EXPECT_EQ(vertex->IsOnBoundaryOf(edge, &side), isStart || isEnd);
        EXPECT_EQ(side, isStart && isEnd ? kSideUnknown : isStart ? kSideStart : isEnd ? kSideEnd : 0);
      }
    }
    for (const ZIMFace* face : body->GetFaces()) {
      // The expected answer for a face, gathered from the ends of the edges in its loops. Vertices
      // may occur several times, which does no harm to a search.
      std::vector<const ZIMVertex*> reached;
      for (int index = 1; index <= face->GetNbLoops(); ++index) {
        const ZIMLoop* loop = face->GetLoop(index);
        for (int position = 1; position <= loop->GetNbCells(); ++position) {
          const auto* edge = static_cast<const ZIMEdge*>(loop->GetUse(position).cell);
          for (const short side : {kSideStart, kSideEnd}) {
            // An end without a vertex gives null, which must not enter the list.
            if (edge->GetVertex(side)) reached.push_back(edge->GetVertex(side));
          }
        }
      }
      for (const ZIMVertex* vertex : body->GetVertices()) {
        short side = 0;
        const bool isReached = std::ranges::find(reached, vertex) != reached.end();
        EXPECT_EQ(vertex->IsOnBoundaryOf(face), isReached);
        EXPECT_EQ(vertex->IsOnBoundaryOf(face, &side), isReached);
        EXPECT_EQ(side, isReached ? kSideUnknown : 0);
      }
    }
  }
}

TEST_F(Adjacency, TheFacesOfAShellAlongAnEdgeAreThoseOfTheBodyThatTheShellHolds) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    const ZIMBody* body = sample.build(&factory);
    const ZIMShell* shell = body->GetFirstShell();
    for (const ZIMEdge* edge : body->GetEdges()) {
      ZIMListPtrZIMFace expected, faces;
      TopologicalBasic::GetBnddFaces(edge, body, expected);
      TopologicalBasic::GetBnddFacesInShell(edge, shell, faces);
      EXPECT_EQ(faces, expected) << sample;
    }
  }
  // In the box topLeft lies between top and left, but this shell lacks left, so top alone is
  // found.
  const ZIMBody* open = ZIMCreateOpenShell(box, {top, front});
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFacesInShell(topLeft, open->GetFirstShell(), faces);
  EXPECT_EQ(faces, ZIMListPtrZIMFace{top});
}

TEST_F(Adjacency, TheTurnRoundAnyVertexOfASolidIsOneClosedFan) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    if (HasEdgesOfOneUse(sample)) continue;
    const ZIMBody* body = sample.build(&factory);
    for (const ZIMVertex* vertex : body->GetVertices()) {
      const Cells turn = Turn(*CreateRadialIterator(vertex, body));
      // In one closed fan a face follows each edge, so the turn is twice as long as the number of
      // edges at the vertex, 6 at a corner of the box. The loop below relies on this alternation.
      ASSERT_EQ(turn.size(), 2 * vertex->GetUsers(body).size()) << sample;
      // Odd positions hold the faces, each between its two edges. The modulo closes the circle: in
      // a turn of 6, the edge after position 5 is at 0.
      for (std::size_t index = 1; index < turn.size(); index += 2) {
        EXPECT_TRUE(turn[index - 1]->IsOnBoundaryOf(turn[index])) << sample;
        EXPECT_TRUE(turn[(index + 1) % turn.size()]->IsOnBoundaryOf(turn[index])) << sample;
      }
    }
  }
}

TEST_F(Adjacency, TheTurnStartsWhereItIsToldAndGoesOnBeyondAHole) {
  const auto closed = CreateRadialIterator(corner, box);
  // The face given sets the direction: the turn leaves topFront into that face, so starting with
  // top and with front lists the other cells in opposite orders.
  closed->StartAt(topFront, top);
  EXPECT_EQ(Turn(*closed), (Cells{topFront, top, topLeft, left, frontLeft, front}));
  closed->StartAt(topFront, front);
  EXPECT_EQ(Turn(*closed), (Cells{topFront, front, frontLeft, left, topLeft, top}));
  // topFront does not bound left, so left cannot set the direction, and the turn enters the first
  // face of the edge instead.
  closed->StartAt(topFront, left);
  EXPECT_EQ(Turn(*closed)[1], topFront->GetFirstFace(box));
  // With a face but no edge, the turn is laid so that this face comes last.
  closed->StartAt(nullptr, left);
  EXPECT_EQ(Turn(*closed).back(), left);

  // Without left the fan is open, and topLeft and frontLeft are its free edges. A turn begun in
  // the middle runs to one free edge and goes on from the other, so two edges follow each other at
  // the hole.
  const auto open = CreateRadialIterator(corner, ZIMCreateOpenShell(box, {top, front}));
  EXPECT_EQ(Spell(Turn(*open)), "EFEFE");
  open->StartAt(topFront, top);
  EXPECT_EQ(Turn(*open), (Cells{topFront, top, topLeft, frontLeft, front}));
  open->StartAt(topFront, front);
  EXPECT_EQ(Turn(*open), (Cells{topFront, front, frontLeft, topLeft, top}));

  // Without faces to step through, the turn still lists the edges of the vertex.
  EXPECT_EQ(Spell(Turn(*CreateRadialIterator(corner, CreateBodyFromEdges(&factory, {topFront, topLeft})))), "EE");
}

TEST_F(Adjacency, AKeptTurnStartsAsANewOneAndIsBuiltAgainOnceTheDomainsMove) {
  // The side a face has in the box's shell, so that the new shell takes the faces with the same
  // orientations.
  const auto sideOf = [&](const ZIMFace* iFace) {
    short side = 0;
    box->GetFirstShell()->Owns(iFace, &side);
    return side;
  };
  ZIMBody* open = factory.CreateBody();
  ZIMShell* shell = open->CreateShell();
  for (ZIMFace* face : {top, front}) shell->AddCell(face, sideOf(face));
  open->AddDomain(shell);
  ZIMKeptRadialIterator kept;
  ZIMVertexIterator* first = kept.Get(corner, open);
  // Moves the start and takes one cell, which the next Get has to undo: a start left at topFront
  // would spell EFEEF, not EFEFE.
  first->StartAt(topFront, front);
  first->Next();
  ZIMVertexIterator* again = kept.Get(corner, open);
  EXPECT_EQ(again, first);
  EXPECT_EQ(Spell(Turn(*again)), "EFEFE");

  // The shell takes in the third face at the corner, which closes the fan.
  shell->AddCell(left, sideOf(left));
  // An iterator kept from before the change would still give the 5 cells of the open fan, without
  // left.
  EXPECT_EQ(Turn(*kept.Get(corner, open)), Turn(*CreateRadialIterator(corner, open)));
  EXPECT_EQ(Spell(Turn(*kept.Get(corner, open))), "EFEFEF");
}

TEST_F(Adjacency, AnEdgeOfThreeFacesPrefersTheFacesOwnShell) {
  ZIMBody* body = factory.CreateBody();
  ZIMShell* skin = body->CreateShell();
  // The copy lies on the same edges as top, so topFront now bounds top, front and fin, the last in
  // a shell of its own.
  ZIMFace* fin = body->CopyFace(top);
  skin->AddCell(fin);
  body->AddDomain(skin);
  body->AddDomain(box->GetDomain(1));

  ZIMFace* slots[2];
  // The result counts the faces found, not the slots filled, so it can exceed the room given: 3
  // for 2 slots.
  EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(topFront, nullptr, body, slots, 2), 3);
  EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(topFront, skin, body, slots, 2), 1);
  // With no shell named, the neighbour comes from the shell that holds front. Naming skin selects
  // fin, and from fin itself skin has no other face to offer.
  EXPECT_EQ(GetAdjFace(topFront, front, body), top);
  EXPECT_EQ(GetAdjFace(topFront, front, body, skin), fin);
  EXPECT_EQ(GetAdjFace(topFront, fin, body, skin), nullptr);
  int nbFaces = 0, nbCuttings = 0;
  EXPECT_FALSE(IsFreeBorderEdge(body, topFront, nbFaces, nbCuttings));
  EXPECT_EQ(nbFaces, 3);
  // The box's closed fan has 3 edges and 3 faces. The skin adds an open fan of topFront, fin and
  // topLeft, so those two edges come twice.
  EXPECT_EQ(Turn(*CreateRadialIterator(corner, body)).size(), 6u + 3u);

  // In one shell, the two edges of three faces cut the turn into three fans.
  ZIMBody* sewn = CreateBodyMonoShellMultiFace({top, front, left, fin}, {}, &factory);
  // The fans end at topFront and topLeft, which bound three faces each. top and fin each lie alone
  // between them, 3 cells apiece; front, frontLeft and left with the two end edges make 5.
  EXPECT_EQ(Turn(*CreateRadialIterator(corner, sewn)).size(), 3u + 3u + 5u);
}

TEST_F(Adjacency, AFreeEdgeHasItsFreeFaces) {
  const BodySketch sketch(&factory);
  ZIMBody* body = sketch.GetBody();
  ZIMEdge* edge = body->CopyEdge(topFront);
  ZIMFace* face = body->CopyFace(top);
  // Puts the copied edge into the copied face in place of topFront, so that this face is the one
  // face the new edge bounds.
  face->GetLoop(1)->ReplaceCell(topFront, edge);
  ZIMFace* slots[2];
  EXPECT_EQ(edge->GetFirstFace(body), face);
  // With no shell named, the face is found through the body. It was not added to the sketch's
  // shell, so a search there finds none.
  EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, nullptr, body, slots, 2), 1);
  EXPECT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, sketch.GetShell(), body, slots, 2), 0);
}

TEST_F(Adjacency, SetsOfCellsHaveBordersAndParts) {
  ZIMListPtrZIMCell common, sets;
  TopologicalBasic::GetCommonBorderCells(top, front, 2, common);
  EXPECT_EQ(common, ZIMListPtrZIMCell{topFront});
  // The two faces are 40 apart, so a margin of 39 keeps their boxes separate and 41 makes them
  // meet.
  EXPECT_FALSE(IsSharingTopology(top, bottom) || CheckCellBoxesIntersection(top, bottom, 39));
  EXPECT_TRUE(IsSharingTopology(top, left) && CheckCellBoxesIntersection(top, bottom, 41));
  EXPECT_TRUE(HaveBoxedEdgeInCommon(top, front) && HaveBoxedEdgeInCommon(left, top));
  EXPECT_FALSE(HaveBoxedEdgeInCommon(top, bottom));

  std::vector<int> sizes;
  // Both calls add to the same lists. The first finds top and bottom apart, sizes 1 and 1; in the
  // second left joins them into one set of 3.
  ZIMBody::GetConnectedSets({top, bottom}, sets, sizes);
  ZIMBody::GetConnectedSets({top, bottom, left}, sets, sizes);
  EXPECT_EQ(sizes, (std::vector{1, 1, 3}));

  BoundingOfDomain border;
  // The shared edge is inside the pair and drops out of both faces: 4 + 4 - 2 = 6. For the two
  // edges below, the shared corner drops out in the same way and leaves 2 vertices.
  border.Run({top, front});
  EXPECT_EQ(border.GetNumberOfCells(), 6);
  border.Run({topFront, topLeft});
  EXPECT_EQ(border.GetNumberOfCells(), 2);
}

// The common border of two cells is made of the highest cells they share: a vertex that ends a shared edge is part
// of it, a vertex where the cells only touch counts on its own.
TEST_F(Adjacency, CommonBordersAreTheHighestSharedCells) {
  // The faces number the points from 1, so 5 is the apex. Neighbouring sides share a slanted edge,
  // while south and north share the apex alone.
  const ZIMBody* pyramid = ZIMCreatePolyhedron(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 8}},
                                               {{1, 4, 3, 2}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}});
  ZIMFace* south = FaceCenteredAt(pyramid, {5, 2.5, 4});
  ZIMFace* east = FaceCenteredAt(pyramid, {7.5, 5, 4});
  ZIMFace* north = FaceCenteredAt(pyramid, {5, 7.5, 4});
  ZIMEdge* southEast = EdgeCenteredAt(pyramid, {7.5, 2.5, 4});
  ZIMVertex* apex = GetSharedVertex(southEast, EdgeCenteredAt(pyramid, {2.5, 2.5, 4}));
  ASSERT_TRUE(apex);

  struct Question {
    const ZIMCell* first;
    const ZIMCell* second;
    // How far down the search goes: for two faces, 1 stops at edges and 2 goes on to vertices.
    int depth;
    ZIMListPtrZIMCell answer;
  };
  const std::vector<Question> questions{
      {top, front, 1, {topFront}},      {front, top, 2, {topFront}},   {top, bottom, 2, {}},
      {topFront, topLeft, 2, {corner}}, {south, east, 2, {southEast}}, {south, north, 1, {}},
      {south, north, 2, {apex}},
  };
  for (const Question& question : questions) {
    ZIMListPtrZIMCell common;
    TopologicalBasic::GetCommonBorderCells(question.first, question.second, question.depth, common);
    EXPECT_EQ(common, question.answer) << "depth " << question.depth;
    // The highest dimension that can lie in both borders, edges for two faces. HasCommonBoundary
    // asks about this one dimension, so its answer is comparable at depth 1.
    const int below = std::min(question.first->GetDimension(), question.second->GetDimension()) - 1;
    if (question.depth == 1) {
      EXPECT_EQ(question.first->HasCommonBoundary(question.second, below), !common.IsEmpty());
    }
  }
  // Faces that meet at a vertex alone share it, as faces that meet along an edge do.
  EXPECT_TRUE(IsSharingTopology(south, north) && IsSharingTopology(north, south) && IsSharingTopology(south, east));
}

// A face of many cells sorts out what it shares with a neighbour by what the neighbour holds. The answer keeps the
// asking face's order and is the same asked from the neighbour, which has few cells and asks each of them.
TEST_F(Adjacency, AFaceOfManyEdgesSharesOneEdgeWithEachNeighbour) {
  // The corners of the profile below, in the same order and at the height of the box's top. The
  // two lists have to change together.
  const std::vector<ZIMMathPoint> corners{{60, 30, 40}, {55, 38, 40}, {45, 38, 40},
                                          {40, 30, 40}, {45, 22, 40}, {55, 22, 40}};
  ZIMProfile hexagon{{60, 30}, {55, 38}, {45, 38}, {40, 30}, {45, 22}, {55, 22}};
  const ZIMBody* boss = ZIMCreateBoss(box, hexagon, 40, 5);
  const ZIMFace* holed = FaceCenteredAt(boss, {50, 30, 40});
  // 4 edges round the outside and 6 round the boss.
  ASSERT_EQ(holed->GetEdges().Size(), 10);
  ZIMListPtrZIMCell holedVertices;
  holed->GetAllCells(kVertexDimension, holedVertices);

  std::vector<std::pair<const ZIMFace*, const ZIMEdge*>> neighbours{
      {FaceCenteredAt(boss, {50, 0, 20}), EdgeCenteredAt(boss, {50, 0, 40})}};
  for (std::size_t index = 0; index < corners.size(); ++index) {
    // The modulo joins the last corner to the first. The boss is 5 high, so the side above an edge
    // has its middle 2.5 further up: (57.5, 34, 40) for the first edge and (57.5, 34, 42.5) for
    // its side.
    const ZIMMathPoint middle = corners[index] + (corners[(index + 1) % corners.size()] - corners[index]) / 2;
    neighbours.emplace_back(FaceCenteredAt(boss, middle + ZIMMathVector(0, 0, 2.5)), EdgeCenteredAt(boss, middle));
  }
  for (const auto& [neighbour, shared] : neighbours) {
    ZIMListPtrZIMCell edges, edgesAskedBack, vertices, verticesAskedBack;
    holed->GetCommonBoundary(neighbour, kEdgeDimension, edges);
    neighbour->GetCommonBoundary(holed, kEdgeDimension, edgesAskedBack);
    EXPECT_EQ(edges, ZIMListPtrZIMCell{const_cast<ZIMEdge*>(shared)});
    EXPECT_EQ(edgesAskedBack, edges);
    EXPECT_TRUE(holed->HasCommonBoundary(neighbour, kEdgeDimension) &&
                neighbour->HasCommonBoundary(holed, kEdgeDimension));

    // Taking cells out of the face's own list keeps its order, which is the order the answer must
    // have.
    ZIMListPtrZIMCell ends = holedVertices;
    ends.RemoveIf([&](const ZIMCell* cell) { return !cell->IsOnBoundaryOf(shared); });
    holed->GetCommonBoundary(neighbour, kVertexDimension, vertices);
    neighbour->GetCommonBoundary(holed, kVertexDimension, verticesAskedBack);
    EXPECT_EQ(vertices.Size(), 2);
    EXPECT_EQ(vertices, ends);
    // Asked from the neighbour, the vertices may come in another order, so only their presence is
    // checked.
    EXPECT_TRUE(verticesAskedBack.Size() == 2 && verticesAskedBack.Contains(ends.First()) &&
                verticesAskedBack.Contains(ends.Last()));
  }

  ZIMListPtrZIMCell withCap;
  // The cap lies 5 above the holed face, and the sides between them keep the two from sharing even
  // a vertex.
  holed->GetCommonBoundary(FaceCenteredAt(boss, {50, 30, 45}), kVertexDimension, withCap);
  EXPECT_TRUE(withCap.IsEmpty());
  EXPECT_FALSE(holed->HasCommonBoundary(FaceCenteredAt(boss, {50, 30, 45}), kVertexDimension));
}

// A face with a hole per boss, too many to gather for each neighbour: what it shares with a boss's side comes in the
// order in which the face gives its own cells, asked from either side.
TEST_F(Adjacency, AFaceOfManyHolesGivesWhatItSharesInItsOwnOrder) {
  ZIMBody* bossed = box;
  // Integer division makes six rows of six, 16 apart in x and 9.5 in y; the last boss stands at
  // (90, 53.5). With a radius of 3 the circles stay clear of each other and of the box's sides at
  // 100 and 60.
  for (int index = 0; index < 36; ++index)
    bossed = ZIMCreateBoss(bossed, ZIMProfile::Circle(10 + 16 * (index % 6), 6 + 9.5 * (index / 6), 3), 40, 5);
  const ZIMFace* holed = FaceCenteredAt(bossed, {50, 30, 40});
  ASSERT_EQ(holed->GetNbLoops(), 37);
  for (const int dimension : {kEdgeDimension, kVertexDimension}) {
    ZIMListPtrZIMCell own;
    holed->GetAllCells(dimension, own);
    for (const ZIMFace* side : {FaceCenteredAt(bossed, {11.5, 6, 42.5}), FaceCenteredAt(bossed, {90, 52, 42.5})}) {
      ZIMListPtrZIMCell shared = own, common, askedBack;
      shared.RemoveIf([&](const ZIMCell* iCell) { return !iCell->IsOnBoundaryOf(side); });
      holed->GetCommonBoundary(side, dimension, common);
      side->GetCommonBoundary(holed, dimension, askedBack);
      // A side of a boss meets the holed face in one arc, which brings its two end vertices.
      EXPECT_EQ(common.Size(), dimension == kEdgeDimension ? 1 : 2) << dimension;
      EXPECT_EQ(common, shared) << dimension;
      EXPECT_TRUE(askedBack.Size() == common.Size() &&
                  std::ranges::all_of(common, [&](ZIMCell* iCell) { return askedBack.Contains(iCell); }))
          << dimension;
    }
  }
}

TEST_F(Adjacency, ARingOfFacesStopsAtKeepEdgesAndSharpOnes) {
  ZIMListPtrZIMFace ring;
  ZIMListPtrZIMEdge met, sharp;
  const ZIMListPtrZIMEdge keep{topFront}, forbidden{topLeft};
  // Three of top's four neighbours are kept out, each in its own way: front by the keep edge, left
  // by the forbidden edge and the back face by being named. The right face remains, and the ring
  // does not go on from it to bottom.
  GetAllAdjacentFaces(nullptr, box, {top}, {}, {FaceCenteredAt(box, {50, 60, 20})}, ring, kAcrossAnyEdge, &met, &keep,
                      &sharp, &forbidden);
  EXPECT_EQ(ring, ZIMListPtrZIMFace{FaceCenteredAt(box, {100, 30, 20})});
  EXPECT_EQ(met, keep);

  const ZIMBody* slot = ZIMCreatePrism(&factory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}}, 5);
  ring.RemoveAll();
  // The rounded end runs smoothly into both long sides and meets the two flat caps at sharp edges.
  // One long side is passed in and stays out of the ring, so the other is the answer and the caps
  // account for the two sharp edges.
  GetAllAdjacentFaces(nullptr, slot, {FaceCenteredAt(slot, {85, 10, 2.5})}, {{FaceCenteredAt(slot, {40, 0, 2.5})}}, {},
                      ring, kAcrossSmoothEdges, nullptr, nullptr, &sharp);
  EXPECT_EQ(ring, ZIMListPtrZIMFace{FaceCenteredAt(slot, {40, 20, 2.5})});
  EXPECT_EQ(sharp.Size(), 2);
}

TEST_F(Adjacency, ARingKeptOnAFrozenBodyHearsOfAKindStoredOnItsEdges) {
  ZIMBody* slot = ZIMCreatePrism(&factory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}}, 5);
  slot->Freeze();
  ZIMFace* end = FaceCenteredAt(slot, {90, 10, 2.5});
  ZIMFace* near = FaceCenteredAt(slot, {40, 0, 2.5});
  ZIMFace* far = FaceCenteredAt(slot, {40, 20, 2.5});
  ZIMListPtrZIMFace ring;
  GetAllAdjacentFaces(nullptr, slot, {end}, {{end}}, {}, ring, kAcrossSmoothEdges);
  ASSERT_EQ(ring.Size(), 2);
  EXPECT_TRUE(ring.Contains(near) && ring.Contains(far));
  // Asked twice, since a repeated question must get the same answer as the first.
  EXPECT_EQ(GetRingAcrossSmoothEdges(slot, {end}), ring);
  EXPECT_EQ(GetRingAcrossSmoothEdges(slot, {end}), ring);

  // A kind stored on the frozen edge between the end and one side stops the ring there.
  EdgeCenteredAt(slot, {80, 0, 2.5})->SetSharpness(end, near, kSharp, 0);
  // near has dropped out, so the ring found before the change must not be given again.
  EXPECT_EQ(GetRingAcrossSmoothEdges(slot, {end}), ZIMListPtrZIMFace{far});
}

TEST_F(Adjacency, WhatAFrozenVertexBoundsIsKeptUntilADomainLeavesItsBody) {
  // A frozen body that holds the box's shell, and made none of its cells.
  ZIMBody* holder = factory.CreateBody();
  // GetDomain fills this in, and the holder takes the shell with the same value.
  ZIMLocation location = ZIMLocation::kFull;
  ZIMDomain* shell = box->GetDomain(1, &location);
  holder->AddDomain(shell, location);
  holder->Freeze();
  const ZIMListPtrZIMCell expected{topFront, topLeft, frontLeft, top, front, left};
  ZIMListPtrZIMCell around;
  TopologicalBasic::GetAllBnddCell(corner, holder, around);
  ASSERT_EQ(around.Size(), expected.Size());
  for (ZIMCell* cell : expected) EXPECT_TRUE(around.Contains(cell));
  // Asked again, after cells given, they come after those in the same order.
  ZIMListPtrZIMCell given{bottom, top};
  TopologicalBasic::GetAllBnddCell(corner, holder, given);
  ZIMListPtrZIMCell wanted{bottom, top};
  // top is already in the list and is not repeated: bottom and top stay in front and the other
  // five cells follow, 7 in all.
  wanted.AppendMissing(around);
  EXPECT_EQ(given, wanted);

  holder->RemoveDomain(shell);
  ZIMListPtrZIMCell remaining;
  // The corner still bounds cells of the box, but none of them belongs to the holder any more, so
  // the answer given earlier no longer holds.
  TopologicalBasic::GetAllBnddCell(corner, holder, remaining);
  EXPECT_TRUE(remaining.IsEmpty());
}

// Removed with what lies below it and revived, a frozen body has its cells' users listed again in the order of the
// revival: what a vertex bounds comes in that order, as a walk of the users one level at a time finds it.
TEST_F(Adjacency, WhatAFrozenVertexBoundsFollowsTheUsersOfItsCellsRevived) {
  box->Freeze();
  // Finds the same cells one level at a time, the edges at the corner and then the faces along
  // each edge. It is run anew after the revival to give the order of that moment.
  const auto walk = [&] {
    ZIMListPtrZIMCell edges, cells;
    TopologicalBasic::GetBnddCells(corner, box, edges);
    cells.Append(edges);
    for (ZIMCell* edge : edges) TopologicalBasic::GetBnddCells(edge, box, cells);
    return cells;
  };
  ZIMListPtrZIMCell before;
  TopologicalBasic::GetAllBnddCell(corner, box, before);
  ASSERT_EQ(before, walk());

  factory.Remove(box, ZIMRemoveMode::kWithDependencies);
  // This use brings the removed body back, and it is given up again at the end of the test.
  box->AddUse();
  ASSERT_FALSE(box->IsRemoved());
  ZIMListPtrZIMCell after;
  TopologicalBasic::GetAllBnddCell(corner, box, after);
  // Compared with a new walk, not with the first answer, because the revival can change the order.
  EXPECT_EQ(after, walk());
  box->ReleaseUse();
}

TEST_F(Adjacency, EdgesAreChainedEndToEndUpToAFork) {
  ZIMEdge *topBack = EdgeCenteredAt(box, {50, 60, 40}), *topRight = EdgeCenteredAt(box, {100, 30, 40});
  // The sizes are those of the chains in the order found. Three edges of top make one chain and
  // all four a closed one, while opposite edges do not touch. In the last row three edges meet at
  // corner: the fork ends the chains there, and topLeft goes on with topBack at its other end.
  const std::vector<std::pair<ZIMListPtrZIMEdge, std::vector<int>>> rows{
      {{topLeft, topBack, topFront}, {3}},
      {{topFront, topBack, topLeft, topRight}, {4}},
      {{topFront, topBack}, {1, 1}},
      {{topFront, topLeft, frontLeft, topBack}, {1, 2, 1}}};
  for (const auto& [edges, sizes] : rows) {
    std::vector<int> found;
    for (const ZIMEdgeChain& chain : GetEdgeChains(edges)) {
      found.push_back(chain.edges.Size());
      for (int index = 1; index < chain.edges.Size(); ++index) {
        // edges counts from 1 and orientations from 0, so edges[index] goes with
        // orientations[index - 1]. Each edge is left at the vertex of side minus its orientation,
        // where the next one must begin.
        EXPECT_EQ(chain.edges[index]->GetVertex(-chain.orientations[index - 1]),
                  chain.edges[index + 1]->GetVertex(chain.orientations[index]));
      }
    }
    EXPECT_EQ(found, sizes);
  }

  // Copies, as SortEdges puts the list it is given in order and the checks below speak of the
  // sorted lists.
  ZIMListPtrZIMEdge closed = rows[1].first, open = rows[0].first;
  std::vector<short> ofClosed, ofOpen;
  SortEdges(closed, ofClosed);
  SortEdges(open, ofOpen);
  // Past the last edge of a closed chain comes the first, and the other way round. The open chain
  // ends after its last edge, and topLeft, the middle one of its three, comes before it.
  EXPECT_EQ(IsLinkedWithAnotherEdge(closed.Last(), 1, closed, ofClosed), closed.First());
  EXPECT_EQ(IsLinkedWithAnotherEdge(closed.First(), -1, closed, ofClosed), closed.Last());
  EXPECT_EQ(IsLinkedWithAnotherEdge(open.Last(), 1, open, ofOpen), nullptr);
  EXPECT_EQ(IsLinkedWithAnotherEdge(open.Last(), -1, open, ofOpen), topLeft);

  ZIMVertex *start, *end;
  ZIMEdge *first, *last;
  EXPECT_FALSE(GetBorderVertices(closed, top, start, end, first, last));
  // topRight is the one edge of top's loop that is missing, so the chain starts at the vertex
  // where topRight arrives, with the edge that follows it on the face, for either list.
  for (const ZIMListPtrZIMEdge& edges : {open, ZIMListPtrZIMEdge{topBack, topLeft, topFront}}) {
    ASSERT_TRUE(GetBorderVertices(edges, top, start, end, first, last));
    EXPECT_EQ(first, topRight->GetNextEdge(top));
    EXPECT_EQ(start, GetBrdrVertexOnFace(topRight, top, 1));
    EXPECT_EQ(end, GetBrdrVertexOnFace(last, top, 1));
  }
}

}  // namespace

TEST(SideThroughRelativeOrientation, TurnsOnlyAKnownSideAgainstAKnownOrientation) {
  struct Case {
    short side;
    short relative;
    std::optional<short> expected;
  };
  // A relative orientation of 1 passes a side on as it is, even 0 or unknown. With -1 the side
  // must be 1 or -1 to be turned, and a relative orientation of 0 or unknown gives no answer.
  const Case cases[] = {
      {1, 1, 1},
      {-1, 1, -1},
      {0, 1, 0},
      {kSideUnknown, 1, kSideUnknown},
      {1, -1, -1},
      {-1, -1, 1},
      {0, -1, std::nullopt},
      {kSideUnknown, -1, std::nullopt},
      {1, 0, std::nullopt},
      {-1, kSideUnknown, std::nullopt},
      {kSideUnknown, kSideUnknown, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SideThroughRelativeOrientation(c.side, c.relative), c.expected)
        << "side " << c.side << ", relative " << c.relative;
}
