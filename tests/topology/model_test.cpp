// Bodies, domains and cells: sharing, free cells, freezing, editing and smart duplication.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/ZIMWire.h"
#include "topology/cell_builders.h"
#include "topology/cell_users.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

// Counts the cells of the list that the given body holds as well. The duplication tests subtract
// this from the known total to get the number of copied cells.
template <class T>
int CountShared(const ZIMList<T*>& iCells, const ZIMBody* iBody) {
  return static_cast<int>(std::ranges::count_if(iCells, [&](const T* cell) { return cell->IsInBody(iBody); }));
}

class TopologyModel : public testing::Test {
 protected:
  /// A free edge of the body, from the vertex to a new one.
  ZIMEdge* CreateSpur(ZIMBody* ioBody, ZIMVertex* iStart, const ZIMMathVector& iStep) {
    ZIMEdge* spur = ioBody->CreateEdge();
    spur->SetCurve(factory.CreateSimCurve(factory.CreateLine(iStart->GetMathPoint(), iStart->GetMathPoint() + iStep)),
                   1);
    // Only the start vertex is handed in, so the border makes a new vertex for the other end,
    // which the tests fetch with GetEndVertex.
    CreateBorder(ioBody, nullptr, spur, nullptr, nullptr, nullptr, &iStart);
    return spur;
  }

  // Members are initialised in the order they are declared, and each initialiser below uses
  // earlier ones: the box needs the factory, the faces and the edge need the box, and the corner
  // needs the edge. Keep that order when adding members.
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMShell* shell = box->GetFirstShell();
  ZIMFace* top = FaceCenteredAt(box, {50, 30, 40});
  ZIMFace* front = FaceCenteredAt(box, {50, 0, 20});
  // This edge has y = 0 and z = 40, so it is the one shared by top and front.
  ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
  ZIMVertex* corner = edge->GetStartVertex();
};

TEST_F(TopologyModel, ASharedCellAnswersForEachBodyAndOutlivesEither) {
  // The lid is a second body over the same top face, not a copy of it. The user counts therefore
  // depend on the body asked: the edge bounds two faces in the box but one in the lid, and the
  // corner ends three edges in the box but two in the lid.
  ZIMBody* lid = ZIMCreateOpenShell(box, {top});
  EXPECT_EQ(edge->GetUsers(box).size(), 2u);
  EXPECT_EQ(edge->GetUsers(lid).size(), 1u);
  EXPECT_EQ(corner->GetUsers(box).size(), 3u);
  EXPECT_EQ(corner->GetUsers(lid).size(), 2u);
  EXPECT_TRUE(EdgeCenteredAt(box, {50, 0, 0})->GetUsers(lid).empty());
  // Asking with null means any body, so a cell that some body holds answers true.
  EXPECT_TRUE(top->IsInBody(box) && top->IsInBody(lid) && top->IsInBody(nullptr) && front->IsInBody(box));
  EXPECT_FALSE(front->IsInBody(lid));
  EXPECT_TRUE(shell->IsClosed() && shell->GetVolume(box) && box->HasDomain(shell));
  EXPECT_FALSE(lid->GetFirstShell()->IsClosed() || shell->GetVolume(lid) || lid->HasDomain(shell));

  // Removing the box takes front with it, as nothing else holds that face, but top, its edges and
  // its vertices must survive through the lid. The counts after Collect show that the links to the
  // box's other cells are gone: one face on the edge, two edges at the corner.
  factory.Remove(box, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(front->IsRemoved());
  factory.Collect();
  EXPECT_TRUE(IsValidOpenBody(lid));
  EXPECT_EQ(top->GetCreationBody(), nullptr);
  EXPECT_EQ(edge->GetUsers(nullptr).size(), 1u);
  EXPECT_EQ(corner->GetAllEdges().size(), 2u);

  factory.Remove(lid, ZIMRemoveMode::kWithDependencies);
  factory.Collect();
  // With both bodies gone nothing may be left in the factory, which shows that the sharing kept no
  // object alive by mistake.
  EXPECT_EQ(factory.GetNbStoredObjects(), 0);
}

TEST_F(TopologyModel, FreeCellsSeeEachOtherAndStayOutOfTheBodysAnswers) {
  ZIMBody* work = factory.CreateBody();
  // The work body takes the box's domain as it is, so the cells of the box are in it, while the
  // edges made below are owned by it without belonging to any of its domains.
  work->AddDomain(box->GetDomain(1));
  ZIMEdge* track = CreateSpur(work, corner, {1, 1, 1});
  ZIMVertex* tip = track->GetEndVertex();
  ZIMEdge* next = CreateSpur(work, tip, {1, 0, 0});
  // This edge gets neither a curve nor an end vertex. GetAllEdges of the tip counts it, giving
  // three, but GetUsers in the work body does not, giving two.
  work->CreateEdge()->SetVertex(tip, kSideStart);
  // The copied face is bounded by the same edges as top, yet it is free, so the edge must still
  // answer with two users in this body.
  work->CopyFace(top);

  EXPECT_EQ(corner->GetUsers(work).size(), 3u);
  EXPECT_EQ(edge->GetUsers(work).size(), 2u);
  EXPECT_EQ(tip->GetAllEdges().size(), 3u);
  EXPECT_EQ(tip->GetUsers(work).size(), 2u);
  // Free edges show up only when their own body is asked for; the box and the null body see no
  // users of the tip.
  EXPECT_TRUE(tip->GetUsers(box).empty() && tip->GetUsers(nullptr).empty());
  EXPECT_TRUE(track->IsFreeIn(work) && track->IsOwnedBy(work));
  EXPECT_FALSE(track->IsInBody(work) || track->IsOwnedBy(box) || edge->IsOwnedBy(work));

  ZIMListPtrZIMCell starting;
  TopologicalBasic::GetBoundedCellsOnSide(corner, -1, work, starting);
  // This query differs from GetUsers above: it returns the free track next to the edge of the
  // domain, since both start at the corner.
  EXPECT_TRUE(starting.Contains(track) && starting.Contains(edge));

  // A small body neither freezes the edge nor takes it away, and a retired edge waits for it.
  ZIMBody* holder = CreateBodyMonoWireMonoEdge(next, &factory);
  EXPECT_TRUE(next->IsOwnedBy(work));
  // The holder still uses the edge, so retiring takes it out of the tip's users at once, from two
  // to one, but its removal is put off until the holder goes.
  next->Retire();
  EXPECT_FALSE(next->IsRemoved());
  EXPECT_EQ(tip->GetUsers(work).size(), 1u);
  factory.Remove(holder, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(next->IsRemoved());
  // No Collect has run since the removal, and the edge can still be measured.
  EXPECT_NEAR(next->GetLength(), 1, 1e-12);
}

TEST_F(TopologyModel, VisitedUsersAreTheAnsweredOnesInTheirOrder) {
  ZIMBody* work = factory.CreateBody();
  work->AddDomain(box->GetDomain(1));
  ZIMEdge* track = CreateSpur(work, corner, {1, 1, 1});
  ZIMVertex* tip = track->GetEndVertex();
  CreateSpur(work, tip, {1, 0, 0});
  // Turns entries into tuples, which compare with ==, so that cell, side, domain and order must
  // all agree.
  const auto spell = [](const std::vector<ZIMCellIterator::Entry>& iEntries) {
    std::vector<std::tuple<const ZIMCell*, short, const ZIMDomain*>> links;
    for (const auto& [cell, side, domain] : iEntries) links.emplace_back(cell, side, domain);
    return links;
  };
  // In the body, free in it, and in none of the bodies asked.
  const std::vector<std::pair<const ZIMCell*, const ZIMBody*>> asked{{edge, box}, {corner, work}, {tip, work},
                                                                     {tip, box},  {top, nullptr}, {track, work}};
  for (const auto& [cell, body] : asked) {
    std::vector<ZIMCellIterator::Entry> visited;
    // The visitor and the list are two ways to the same answer; callers may swap one for the other
    // only as long as both keep the same order.
    VisitUsers(cell, body, [&](const ZIMCellIterator::Entry& user) { visited.push_back(user); });
    EXPECT_EQ(spell(visited), spell(cell->GetUsers(body)));
  }
  // Two empty lists would also be equal, so the number of visited users is checked once by itself.
  // The two are the track and the edge that leaves its tip.
  std::vector<const ZIMCell*> tipUsers;
  VisitUsers(tip, work, [&](const ZIMCellIterator::Entry& user) { tipUsers.push_back(user.cell); });
  EXPECT_EQ(tipUsers.size(), 2u);
}

TEST_F(TopologyModel, WhatIsFrozenRefusesEveryEdit) {
  // New cells used as arguments come from this editable body, so making them is allowed and the
  // exception has to come from the frozen box.
  ZIMBody* work = factory.CreateBody();
  // The test makes no call to freeze the box; it relies on the builder handing it over frozen.
  const BodySnapshot snapshot(box);
  // The two entries that take loops call a face of the work body, which may be edited. They must
  // be refused all the same, because taking a loop away would change the frozen top face.
  const std::vector<std::pair<const char*, std::function<void()>>> edits{
      {"create", [&] { box->CreateVertex(); }},
      {"add domain", [&] { box->AddDomain(work->CreateShell()); }},
      {"add face", [&] { shell->AddCell(work->CreateFace()); }},
      {"turn face", [&] { shell->AddCell(top, -shell->GetCellOrientation(top)); }},
      {"remove face", [&] { shell->RemoveCell(top); }},
      {"surface", [&] { top->SetSurface(front->GetSurface(), 1); }},
      {"invert", [&] { top->Invert(); }},
      {"add loop", [&] { top->AddLoop(work->CreateLoop()); }},
      {"take loop", [&] { work->CreateFace()->AddLoop(top->GetLoop(1)); }},
      {"take loops",
       [&] {
         work->CreateFace()->AddLoops({{{top->GetLoop(1), ZIMLocation::kOuter}}});
       }},
      {"remove edge", [&] { top->RemoveEdge(edge); }},
      {"curve", [&] { edge->SetCurve(nullptr, 1); }},
      {"vertex", [&] { edge->SetVertex(work->CreateVertex(), kSideStart); }},
      {"remove vertex", [&] { edge->RemoveVertex(corner); }},
      {"point", [&] { corner->SetPointOnEdge(edge, edge->GetPoint(kSideEnd)); }},
      {"macro point", [&] { corner->SetMacroPoint(nullptr); }}};
  // All edits run on the same box, one after another. That works only because a refused edit
  // leaves nothing behind, so the snapshot is compared after each one and the failing edit is
  // named.
  for (const auto& [name, edit] : edits) {
    EXPECT_THROW(edit(), ZIMTopOpIntError) << name;
    EXPECT_TRUE(snapshot.IsUnchanged()) << name;
  }
}

TEST_F(TopologyModel, LoopsTakenTogetherLeaveBothFacesAsTakenOneByOne) {
  ZIMBody* work = factory.CreateBody();
  // An outer loop and four holes; the taker gets a fresh outer loop and two of the holes, out of their order.
  for (const bool isTogether : {false, true}) {
    std::vector<ZIMLoop*> made;
    // Loop 0 becomes the outer loop of the giver, loops 1 to 4 its holes, and loop 5 stays without
    // a face until the taker gets it.
    for (int index = 0; index < 6; ++index) made.push_back(work->CreateLoop());
    ZIMFace* giver = work->CreateFace();
    giver->AddLoop(made[0], ZIMLocation::kOuter);
    for (int hole = 1; hole <= 4; ++hole) giver->AddLoop(made[hole], ZIMLocation::kInner);
    // The outer loop comes second here on purpose. The taker must still list it first, followed by
    // the holes in the order they were given: 5, 3, 1.
    const std::vector<std::pair<ZIMLoop*, ZIMLocation>> taken{
        {made[3], ZIMLocation::kInner}, {made[5], ZIMLocation::kOuter}, {made[1], ZIMLocation::kInner}};
    ZIMFace* taker = work->CreateFace();
    if (isTogether) {
      taker->AddLoops(taken);
    } else {
      for (const auto& [loop, location] : taken) taker->AddLoop(loop, location);
    }
    const auto indicesOf = [&](const ZIMFace* face) {
      std::vector<int> indices;
      for (const ZIMDomain* loop : face->GetBoundingDomains()) {
        // A loop that is not among the six would give index 6, which matches no expected list, so
        // a stray loop fails the test.
        indices.push_back(static_cast<int>(std::ranges::find(made, loop) - made.begin()));
      }
      return indices;
    };
    EXPECT_EQ(indicesOf(giver), (std::vector<int>{0, 2, 4})) << isTogether;
    EXPECT_EQ(indicesOf(taker), (std::vector<int>{5, 3, 1})) << isTogether;
    // The loop's link back to its face has to move along with it, not just the two lists.
    for (const auto& [loop, location] : taken) EXPECT_EQ(loop->GetFace(), taker) << isTogether;
  }
}

TEST_F(TopologyModel, ClosingALoopOrdersItsUsesOrRefuses) {
  ZIMBody* work = factory.CreateBody();
  const ZIMLoop* model = top->GetLoop(1);
  // Builds a loop from uses of the top face's loop, picked by their places counted from 1. The
  // orientations are taken over, so only the order can be wrong.
  const auto makeLoop = [&](const std::vector<int>& positions) {
    ZIMLoop* loop = work->CreateLoop();
    for (const int position : positions) loop->AddCell(model->GetCell(position), model->GetUse(position).orientation);
    return loop;
  };
  ZIMLoop* shuffled = makeLoop({3, 1, 4, 2});
  EXPECT_FALSE(shuffled->IsClosed());
  // Closing keeps the first use and puts after each use the one that starts where it ends: 3, 1,
  // 4, 2 becomes 3, 4, 1, 2.
  shuffled->Close();
  EXPECT_EQ(shuffled->GetEdges(), makeLoop({3, 4, 1, 2})->GetEdges());
  shuffled->Invert();
  EXPECT_TRUE(shuffled->IsClosed());
  // Inverting turns each use round as well as the order, so the loop stays closed while the edge
  // has the opposite sign to the one it has on top.
  EXPECT_EQ(shuffled->GetCellOrientation(edge), -edge->GetSideOnFace(top));
  // Three sides of the rectangle leave a gap, and sides 1 and 3 are opposite and share no vertex.
  // Neither can be closed, and Close throws instead of leaving an open loop.
  EXPECT_THROW(makeLoop({1, 2, 3})->Close(), ZIMTopOpIntError);
  EXPECT_THROW(makeLoop({1, 3})->Close(), ZIMTopOpIntError);
}

TEST_F(TopologyModel, EachUseOfAnEditedLoopKnowsItsPlace) {
  const ZIMLoop* model = top->GetLoop(1);
  // Takes a use of the model's loop with its orientation and its pcurve, in the form that
  // AppendUses and ReplaceUse expect.
  const auto of = [&](int iPosition) {
    const ZIMCellUse& use = model->GetUse(iPosition);
    return ZIMOrientedCell{use.cell, use.orientation, use.pcurve};
  };
  ZIMLoop* loop = factory.CreateBody()->CreateLoop();
  // Each edit, and the uses of the model's loop, by their places there, that the loop then holds in order.
  const std::vector<std::tuple<const char*, std::function<void()>, std::vector<int>>> edits = {
      {"append two",
       [&] {
         const ZIMOrientedCell cells[] = {of(1), of(2)};
         loop->AppendUses(cells);
       },
       {1, 2}},
      {"append one", [&] { loop->AddCell(of(4).cell, of(4).orientation); }, {1, 2, 4}},
      {"insert within", [&] { loop->InsertCell(of(3).cell, 3, of(3).orientation); }, {1, 2, 3, 4}},
      {"replace the first by two",
       [&] {
         const ZIMOrientedCell cells[] = {of(2), of(1)};
         loop->ReplaceUse(1, cells);
       },
       {2, 1, 2, 3, 4}},
      {"replace the last by two",
       [&] {
         const ZIMOrientedCell cells[] = {of(4), of(1)};
         loop->ReplaceUse(5, cells);
       },
       {2, 1, 2, 3, 4, 1}},
      {"erase one", [&] { loop->ReplaceUse(3, {}); }, {2, 1, 3, 4, 1}},
      {"remove one held twice", [&] { loop->RemoveCell(of(1).cell); }, {2, 3, 4}},
      {"erase the first", [&] { loop->ReplaceUse(1, {}); }, {3, 4}},
  };
  // The edits build on one another, so their order matters and each expected list starts from the
  // one before. For example, 2, 1, 2, 3, 4, 1 loses its third use and becomes 2, 1, 3, 4, 1;
  // removing the cell of place 1 then drops both of its uses and leaves 2, 3, 4.
  for (const auto& [name, edit, expected] : edits) {
    edit();
    // This has to be an ASSERT: with more uses than expected, the loop below would read past the
    // end of the list.
    ASSERT_EQ(loop->GetNbCells(), std::ssize(expected)) << name;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      // A use stores its own position, so an edit in the middle must renumber all the uses behind
      // it.
      EXPECT_EQ(loop->GetUse(position).position, position) << name;
      EXPECT_EQ(loop->GetCell(position), model->GetCell(expected[static_cast<std::size_t>(position) - 1])) << name;
    }
    // Each edge is held by the model's loop too: the loop holds it where it holds a use of it, first at its first.
    for (int place = 1; place <= model->GetNbCells(); ++place) {
      const auto first = std::ranges::find(expected, place);
      // Zero stands for a cell the loop does not hold. With 2, 1, 2, 3, 4 the edge of place 2
      // gives 1, its first use, and the edge of place 1 gives 2.
      const int index = first == expected.end() ? 0 : static_cast<int>(first - expected.begin()) + 1;
      EXPECT_EQ(loop->Owns(of(place).cell), index != 0) << name << ", edge " << place;
      EXPECT_EQ(loop->GetCellIndex(of(place).cell), index) << name << ", edge " << place;
    }
  }
}

TEST_F(TopologyModel, AWireIsReadInItsOwnDirection) {
  const ZIMBody* polyline = ZIMCreatePolyline(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  // Inverting is an edit, so it is done on a copy of the wire that another body owns.
  auto* wire = static_cast<ZIMWire*>(factory.CreateBody()->CopyDomain(polyline->GetDomain(1)));
  wire->Invert();
  ZIMVertex *start, *end;
  ZIMMathVector startTangent, endTangent;
  wire->GetExtremities(start, end, &startTangent, &endTangent);
  // The wire was drawn from (0, 0, 0) over (10, 0, 0) to (10, 5, 0). Inverted, it starts at (10,
  // 5, 0) and first runs down, along -y, then ends along -x.
  EXPECT_NEAR(start->GetMathPoint().DistanceTo({10, 5, 0}), 0, 1e-12);
  // Vertices of a wire are counted from 0, so the end of two edges has index 2.
  EXPECT_EQ(wire->GetVertexIndex(end), 2);
  EXPECT_NEAR(startTangent.GetY(), -1, 1e-12);
  EXPECT_NEAR(endTangent.GetX(), -1, 1e-12);

  const ZIMBody* ring = ZIMCreateProfileWire(&factory, ZIMProfile::Circle(0, 0, 5));
  // A closed wire has no ends. Both pointers are set to null, overwriting the vertices left from
  // the call above.
  static_cast<ZIMWire*>(ring->GetDomain(1))->GetExtremities(start, end);
  EXPECT_FALSE(start || end);
}

TEST_F(TopologyModel, AnEdgeAgainstItsCurveAnswersInItsOwnDirection) {
  // The new edge lies on the same curve between the same vertices, but with start and end
  // exchanged. It must therefore differ from the first in direction only.
  ZIMEdge* back = factory.CreateBody()->CreateEdge(edge->GetCurve(), edge->GetEndVertex(), nullptr, corner, nullptr);
  EXPECT_EQ(back->GetOrientation(), -edge->GetOrientation());
  EXPECT_NEAR(back->GetLength(), 100, 1e-9);
  // The limits belong to the curve and do not swap with the direction; the edge tells its
  // direction by its orientation.
  EXPECT_EQ(back->GetLimits().GetLow(), edge->GetLimits().GetLow());
  ZIMMathVector tangent;
  ASSERT_TRUE(back->EvalTangent(back->GetLimits().GetLow(), tangent));
  // The tangent has length 1 and follows the edge, not the curve, so its product with the vector
  // from the start to the end of the edge is the full length, 100.
  EXPECT_NEAR(Dot(tangent, corner->GetMathPoint() - edge->GetEndVertex()->GetMathPoint()), 100, 1e-9);
  short forwards = 0, backwards = 0;
  // The pcurve is found through the shared curve, although the face is bounded by the other edge.
  // It is the same object for both, with opposite orientations.
  EXPECT_EQ(back->GetPCurve(top, kSideUnknown, &backwards), edge->GetPCurve(top, kSideUnknown, &forwards));
  EXPECT_EQ(forwards * backwards, -1);
}

TEST_F(TopologyModel, EveryCellOfASoundBodyChecksAndLiesInItsBox) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    for (const ZIMFace* face : sample.build(&factory)->GetFaces()) {
      EXPECT_TRUE(face->Check()) << sample;
      ZIMMathBox faceBox = face->GetBoundingBox();
      // The slight growth allows for rounding at points that lie exactly on the side of the box,
      // as on a flat face.
      faceBox.Inflate(1e-9);
      for (const ZIMEdge* border : face->GetEdges()) {
        EXPECT_TRUE(faceBox.IsContaining(border->EvalPoint(ZIMCrvParam(0.3, border->GetLimits())))) << sample;
      }
    }
  }
  ZIMFace* open = factory.CreateBody()->CopyFace(top);
  // Without this edge the border of the face has a gap, which Check must notice. The face is a
  // copy because top itself refuses edits.
  open->RemoveEdge(edge);
  EXPECT_FALSE(open->Check());
}

TEST_F(TopologyModel, AWalkGivesEveryVertexItsOwnBoxHoweverLongAgoItWasMet) {
  // A prism of more corners than a walk keeps: it goes round them forwards, backwards and forwards again.
  constexpr int kNbCorners = 24;
  std::vector<ZIMProfile::Item> corners;
  for (int corner = 0; corner < kNbCorners; ++corner) {
    const double angle = 2 * std::numbers::pi * corner / kNbCorners;
    corners.push_back({50 * std::cos(angle), 50 * std::sin(angle)});
  }
  ZIMListPtrZIMCell vertices;
  ZIMCreatePrism(&factory, ZIMProfile(corners), 10)->GetAllCells(kVertexDimension, vertices);
  // One ring of vertices at each end of the prism makes 2 * 24 = 48.
  ASSERT_EQ(vertices.Size(), 2 * kNbCorners);
  ZIMVertexBoxes met;
  for (const int round : {0, 1, 2}) {
    for (int rank = 1; rank <= vertices.Size(); ++rank) {
      // The second round goes backwards: rank 1 reads place 48 + 1 - 1 = 48 and rank 48 reads
      // place 1. Each turn meets the latest vertices again first, and the oldest ones last.
      const auto* vertex = static_cast<const ZIMVertex*>(vertices[round == 1 ? vertices.Size() + 1 - rank : rank]);
      EXPECT_EQ(met.Of(vertex), vertex->GetBoundingBox()) << "round " << round << ", vertex " << rank;
      // Asking twice in a row covers the vertex that was met just before, next to those met long
      // ago.
      EXPECT_EQ(met.Of(vertex), vertex->GetBoundingBox()) << "again at once, round " << round << ", vertex " << rank;
    }
  }
}

TEST_F(TopologyModel, DuplicationCopiesWhatIsTouchedAndAllAboveIt) {
  // One case: the cell or domain that is touched, whether full duplication is on, and what has to
  // be new in the copy. The three numbers count copied cells; all others are shared with the box.
  struct Row {
    ZIMTopology* touched;
    bool isFull;
    bool isShellCopied;
    int nbFaces, nbEdges, nbVertices;
  };
  const BodySnapshot snapshot(box);
  // A change spreads upwards: a touched edge copies itself, its two faces and the shell, and a
  // touched corner three edges, three faces and the shell. Without full duplication the touched
  // corner causes no copy at all, and the shell is shared.
  for (const Row& row :
       {Row{shell, false, true, 0, 0, 0}, Row{corner, false, false, 0, 0, 0}, Row{top, true, true, 1, 0, 0},
        Row{edge, true, true, 2, 1, 0}, Row{corner, true, true, 3, 3, 1}}) {
    const FactoryLeakCheck leaks(&factory);
    ZIMBody* copy = factory.CreateBody();
    {
      // The duplicator and its journal live in this block so that they are destroyed before the
      // leak check at the end of the case.
      ZIMQRXJournalList journal;
      row.touched->Touch(box);
      const auto duplicator = copy->CreateSmartDuplicator(box, ZIMTopData(nullptr, &journal));
      duplicator->SetFullDuplication(row.isFull);
      duplicator->Run();
      // The run clears the touch mark. This matters because the next case starts from the same box
      // and must not see marks from this one.
      EXPECT_FALSE(row.touched->IsTouched(box));
      EXPECT_EQ(duplicator->GetDuplicatedDomain(shell), copy->GetFirstShell());
      EXPECT_EQ(copy->GetFirstShell()->IsModifiable(), row.isShellCopied);
      // The box has 6 faces, 12 edges and 8 vertices; what the copy does not share with it was
      // duplicated.
      EXPECT_EQ(6 - CountShared(copy->GetFaces(), box), row.nbFaces);
      EXPECT_EQ(12 - CountShared(copy->GetEdges(), box), row.nbEdges);
      EXPECT_EQ(8 - CountShared(copy->GetVertices(), box), row.nbVertices);
      // For a shell the journal reports only faces, so copied edges and vertices add no items.
      EXPECT_EQ(journal.GetItems().Size(), row.nbFaces);
      for (int position = 1; position <= 6; ++position) {
        EXPECT_EQ(duplicator->GetDuplicatedCell(shell->GetFace(position)), copy->GetFirstShell()->GetFace(position));
      }
      // A cell that does not come from the source has no duplicate, and the answer is null instead
      // of the cell itself.
      EXPECT_EQ(duplicator->GetDuplicatedCell(copy->CreateVertex()), nullptr);
      EXPECT_EQ(duplicator->SharesFacesOf(shell), row.nbFaces == 0);
      EXPECT_EQ(duplicator->SharesFacesOf(copy->GetFirstShell()), row.nbFaces == 0);
    }
    ExpectValidSolid(copy, 240000);
    factory.Remove(copy, ZIMRemoveMode::kWithDependencies);
    EXPECT_TRUE(leaks.IsClean());
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

TEST_F(TopologyModel, DuplicationOfEveryVertexSharesOnlyGeometry) {
  for (const SampleSolid& sample : GetSampleSolids()) {
    SCOPED_TRACE(sample.name);
    ZIMBody *source = sample.build(&factory), *copy = factory.CreateBody();
    // Each face and edge with a vertex lies above a touched cell, so this spreads the copying over
    // the whole body.
    for (ZIMVertex* vertex : source->GetVertices()) vertex->Touch(source);
    const auto duplicator = copy->CreateSmartDuplicator(source);
    duplicator->SetFullDuplication(true);
    duplicator->Run();
    // Neither count can be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(CountShared(copy->GetVertices(), source) + CountShared(copy->GetEdges(), source), 0);
    EXPECT_EQ(copy->GetFaces().First()->GetSurface(), source->GetFaces().First()->GetSurface());
    EXPECT_TRUE(copy->GetVertices().First()->GetMacroPoint()->IsModifiable());
    // The source goes first, so the copy is then checked on its own; it must keep the shared
    // surfaces and curves alive.
    factory.Remove(source, ZIMRemoveMode::kWithDependencies);
    ExpectValidSolid(copy, sample.volume);
  }
}

TEST_F(TopologyModel, DuplicatorsShareTheirCopiesAndFreezeOnlyWhatTwoBodiesHold) {
  ZIMBody *source = factory.CreateBody(), *target = factory.CreateBody();
  ZIMShell* skin = source->CreateShell();
  // The copied face belongs to the source and can still be edited, unlike the frozen cells of the
  // box. The freezing checked below would not show on top itself.
  ZIMFace* face = source->CopyFace(top);
  skin->AddCell(face);
  source->AddDomain(skin);
  const auto duplicate = [](ZIMBody* from, ZIMBody* into, ZIMShell* touched) {
    touched->Touch(from);
    const auto duplicator = into->CreateSmartDuplicator(from);
    duplicator->Run();
    return duplicator->GetDuplicatedDomain(touched);
  };
  // In place, a domain that its body may edit stands for itself: no copy is made and the face
  // stays modifiable.
  EXPECT_EQ(duplicate(source, source, skin), skin);
  EXPECT_TRUE(face->IsModifiable());

  ZIMDomain* copy = duplicate(source, target, skin);
  EXPECT_NE(copy, skin);
  // The new shell in the target holds the same face as the source's shell. With two bodies relying
  // on it, the face is frozen from now on.
  EXPECT_FALSE(face->IsModifiable());
  // A second duplicator between the same two bodies finds the copy made by the first one, so the
  // target does not end up with the domain twice.
  EXPECT_EQ(duplicate(source, target, skin), copy);
  EXPECT_EQ(target->GetNbDomains(), 1);

  // In place, a frozen domain gives way to its copy.
  target->AddDomain(box->GetDomain(1));
  ZIMDomain* own = duplicate(target, target, shell);
  EXPECT_TRUE(own->IsOwnedBy(target));
  EXPECT_FALSE(target->HasDomain(shell));
  // One is the copied skin, the other the copy that took the place of the box's shell.
  EXPECT_EQ(target->GetNbDomains(), 2);
}

TEST_F(TopologyModel, TheCellsOfAWireAreCopiedWithoutFullDuplication) {
  ZIMBody *source = ZIMCreatePolyline(&factory, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}),
          *copy = factory.CreateBody();
  const auto* wire = static_cast<ZIMWire*>(source->GetDomain(1));
  // The first two of four vertices are touched. They end the first and second edges, which are
  // copied, while the third edge is still shared. The vertex between the two edges is copied too
  // but adds no journal item.
  wire->GetVertex(0)->Touch(source);
  wire->GetVertex(1)->Touch(source);
  ZIMQRXJournalList journal;
  copy->CreateSmartDuplicator(source, ZIMTopData(nullptr, &journal))->Run();
  EXPECT_TRUE(IsValidOpenBody(copy));
  EXPECT_EQ(CountShared(copy->GetEdges(), source), 1);
  EXPECT_EQ(journal.GetItems().Size(), 3);  // Two edges and the end vertex.
}

}  // namespace
