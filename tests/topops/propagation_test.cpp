// The chains of edges and the sets of faces that a selection stands for.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "base/ZIMError.h"
#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/ZIMTopPropagationFace.h"
#include "topops/body_builders.h"

namespace {

using enum ZIMBody::ZIMPropagationTypePr3;

/// The edges follow one another, and side one leaves each of them to the left about the matter normal.
void ExpectCoherent(const ZIMTopPropagationEdge& iChain) {
  const ZIMVertex* reached = iChain.GetStartVertex();
  for (int index = 1; index <= iChain.GetEdges().Size(); ++index) {
    const ZIMEdge* edge = iChain.GetEdges()[index];
    const auto orientation = static_cast<short>(iChain.GetOrientations()[index]);
    EXPECT_EQ(edge->GetVertex(orientation), reached);
    const auto matterNormal = [&](const ZIMFace* face) {
      ZIMMathVector normal;
      EXPECT_TRUE(EvalOnCell(nullptr, reached, edge, face, kCellDirection, nullptr, &normal));
      return normal * iChain.GetShell()->GetCellOrientation(face);
    };
    const ZIMMathVector left =
        Cross(matterNormal(iChain.GetSideOneFaces()[index]), *edge->GetLeavingTangent(orientation));
    EXPECT_GT(Dot(left, matterNormal(iChain.GetSideTwoFaces()[index])) * iChain.GetSharpness().convexity, 0.5);
    reached = edge->GetVertex(static_cast<short>(-orientation));
  }
  EXPECT_EQ(reached, iChain.GetEndVertex());
}

class Propagation : public testing::Test {
 protected:
  std::unique_ptr<ZIMTopPropagationEdge> Run(ZIMBody* iBody, const std::vector<ZIMMathPoint>& iSeeds,
                                             ZIMTopPropagationEdge::Type iType, const ZIMListPtrZIMEdge& iKeep = {}) {
    ZIMListPtrZIMCell seeds;
    for (const ZIMMathPoint& seed : iSeeds) seeds.Append(EdgeCenteredAt(iBody, seed));
    auto chain = ZIMCreatePropagationEdge(&factory, {}, iBody, seeds, iType);
    chain->SetKeepEdges(iKeep);
    chain->Run();
    return chain;
  }

  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* boss = ZIMCreateBoss(box, ZIMProfile::Circle(50, 30, 10), 40, 5);
  ZIMBody* tongue = ZIMCreatePrism(&factory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}}, 5);
  ZIMBody* slot = ZIMCreatePrism(
      &factory, {{0, 0}, {80, 0}, ZIMProfile::Arc(90, 10), {80, 20}, {0, 20}, ZIMProfile::Arc(-10, 10)}, 5);
};

TEST_F(Propagation, AChainFollowsTangentEdgesAsFarAsItsTypeSays) {
  struct Row {
    const char* name;
    ZIMBody* body;
    std::vector<ZIMMathPoint> seeds;
    ZIMTopPropagationEdge::Type type;
    int size;
    bool isClosed;
    short convexity;
  };
  const std::vector<Row> rows{{"box", box, {{50, 0, 40}}, kTangency, 1, false, 1},
                              {"from the middle", tongue, {{85, 10, 5}}, kTangency, 3, false, 1},
                              {"from an end", tongue, {{40, 20, 0}}, kTangency, 3, false, 1},
                              {"round", slot, {{40, 0, 5}}, kTangency, 4, true, 1},
                              {"minimal", slot, {{40, 0, 5}}, kMinimal, 1, false, 1},
                              {"minimal up to a further seed", slot, {{40, 0, 5}, {40, 20, 5}}, kMinimal, 3, false, 1},
                              {"minimal over the halves of a circle", boss, {{50, 35, 40}}, kMinimal, 2, true, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto chain = Run(row.body, row.seeds, row.type);
    EXPECT_EQ(chain->GetEdges().Size(), row.size);
    EXPECT_EQ(chain->IsClosed(), row.isClosed);
    EXPECT_EQ(chain->GetSharpness().convexity, row.convexity);
    EXPECT_EQ(chain->GetOrientations()[chain->GetEdges().Locate(EdgeCenteredAt(row.body, row.seeds.front()))], 1);
    ExpectCoherent(*chain);
  }
}

TEST_F(Propagation, AChainStopsAtKeepEdgesAndFreeBorders) {
  const auto kept = Run(slot, {{40, 0, 5}}, kTangency, {EdgeCenteredAt(slot, {85, 10, 5})});
  EXPECT_EQ(kept->GetEdges().Size(), 3);
  ExpectCoherent(*kept);

  ZIMListPtrZIMFace faces = tongue->GetFaces();
  faces.RemoveValue(FaceCenteredAt(tongue, {40, 20, 2.5}));
  ZIMBody* open = ZIMCreateOpenShell(tongue, faces);
  EXPECT_EQ(Run(open, {{40, 0, 5}}, kTangency)->GetEdges().Size(), 2);
  EXPECT_THROW(Run(open, {{40, 20, 5}}, kTangency), ZIMError);
  EXPECT_THROW(Run(open, {}, kTangency), ZIMError);

  // The shell that was found belongs to the body that it was found in.
  const auto moved = Run(tongue, {{40, 0, 5}}, kTangency)->Duplicate();
  moved->SetBody(open);
  moved->Run();
  EXPECT_EQ(moved->GetShell(), open->GetFirstShell());
  EXPECT_EQ(moved->GetEdges().Size(), 2);
}

TEST_F(Propagation, AChainAskedAgainOnAFrozenBodyHeedsEverySetting) {
  // A frozen body's chains are kept by their settings: asked again with another type, other keep edges or more seeds,
  // the chain is made for those.
  ASSERT_FALSE(slot->IsModifiable());
  const ZIMListPtrZIMEdge keep{EdgeCenteredAt(slot, {85, 10, 5})};
  struct Row {
    const char* name;
    std::vector<ZIMMathPoint> seeds;
    ZIMTopPropagationEdge::Type type;
    ZIMListPtrZIMEdge keep;
    int size;
  };
  const std::vector<Row> rows{{"round", {{40, 0, 5}}, kTangency, {}, 4},
                              {"with a keep edge", {{40, 0, 5}}, kTangency, keep, 3},
                              {"minimal", {{40, 0, 5}}, kMinimal, {}, 1},
                              {"minimal up to a further seed", {{40, 0, 5}, {40, 20, 5}}, kMinimal, {}, 3},
                              {"round again", {{40, 0, 5}}, kTangency, {}, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto chain = Run(slot, row.seeds, row.type, row.keep);
    EXPECT_EQ(chain->GetEdges().Size(), row.size);
    EXPECT_EQ(chain->GetShell(), slot->GetFirstShell());
    ExpectCoherent(*chain);
  }
}

TEST_F(Propagation, AChainAskedAgainOnAFrozenBodyHeedsAKindStoredOnItsEdges) {
  // A kind stored on a frozen edge takes no new stamp: a chain asked again after it is made for it, and stops there.
  ASSERT_FALSE(slot->IsModifiable());
  EXPECT_EQ(Run(slot, {{40, 0, 5}}, kTangency)->GetEdges().Size(), 4);
  ZIMEdge* arc = EdgeCenteredAt(slot, {85, 10, 5});
  ASSERT_FALSE(arc->IsModifiable());
  arc->SetSharpness(nullptr, nullptr, kSmooth, 0);  // the faces are not kept
  const auto chain = Run(slot, {{40, 0, 5}}, kTangency);
  EXPECT_EQ(chain->GetEdges().Size(), 3);
  EXPECT_FALSE(chain->GetEdges().Contains(arc));
  ExpectCoherent(*chain);
}

TEST_F(Propagation, AChainAskedAgainOnAFrozenBodyHeedsADomainTakenOutOfIt) {
  // A frozen body may lose a domain: its edges then bound no face of it, and a chain asked again finds no link.
  ASSERT_FALSE(slot->IsModifiable());
  const ZIMListPtrZIMCell seeds{EdgeCenteredAt(slot, {40, 0, 5})};
  const auto run = [&] {
    auto chain = ZIMCreatePropagationEdge(&factory, {}, slot, seeds, kTangency);
    chain->Run();
    return chain;
  };
  EXPECT_EQ(run()->GetEdges().Size(), 4);
  slot->RemoveDomain(slot->GetDomain(1));
  ASSERT_EQ(slot->GetNbDomains(), 0);
  EXPECT_THROW(run(), ZIMError);
}

TEST_F(Propagation, ChainsGrownUnderAMemoScopeAreTheChainsGrownWithoutOne) {
  // A modifiable copy of the slot: its chains share their continuations under a scope, and must come out as they do
  // without it, seed after seed round the loop, both ways; a kind stored on an edge meanwhile moves no stamp, and the
  // chains asked after it must heed it.
  ZIMBody* copy = factory.CreateBody();
  for (ZIMVertex* vertex : slot->GetVertices()) vertex->Touch(slot);
  const auto duplicator = copy->CreateSmartDuplicator(slot);
  duplicator->SetFullDuplication(true);
  duplicator->Run();
  const std::vector<ZIMMathPoint> seeds{{40, 0, 5}, {85, 10, 5}, {40, 20, 5}, {-5, 10, 5}};
  ASSERT_TRUE(copy->IsModifiable() && EdgeCenteredAt(copy, seeds.front())->IsModifiable());
  struct Grown {
    std::vector<ZIMEdge*> edges;
    std::vector<int> orientations;
    std::vector<ZIMFace*> sideOne, sideTwo;
    bool isClosed;
    short convexity;
    bool operator==(const Grown&) const = default;
  };
  const auto grow = [&](const ZIMMathPoint& iSeed) {
    const auto chain = Run(copy, {iSeed}, kTangency);
    ExpectCoherent(*chain);
    Grown grown{{chain->GetEdges().begin(), chain->GetEdges().end()},
                {},
                {chain->GetSideOneFaces().begin(), chain->GetSideOneFaces().end()},
                {chain->GetSideTwoFaces().begin(), chain->GetSideTwoFaces().end()},
                chain->IsClosed(),
                chain->GetSharpness().convexity};
    for (int index = 1; index <= chain->GetEdges().Size(); ++index)
      grown.orientations.push_back(chain->GetOrientations()[index]);
    return grown;
  };
  std::vector<Grown> alone;
  for (const ZIMMathPoint& seed : seeds) alone.push_back(grow(seed));
  EXPECT_EQ(alone.front().edges.size(), 4u);
  EXPECT_TRUE(alone.front().isClosed);

  const ZIMChainMemoScope memo(&factory);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t index = 0; index < seeds.size(); ++index) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", seed " << index);
      EXPECT_EQ(grow(seeds[index]), alone[index]);
    }
  }
  ZIMEdge* arc = EdgeCenteredAt(copy, {85, 10, 5});
  ASSERT_TRUE(arc->IsModifiable());
  arc->SetSharpness(nullptr, nullptr, kSmooth, 0);
  const Grown stopped = grow(seeds.front());
  EXPECT_EQ(stopped.edges.size(), 3u);
  EXPECT_FALSE(std::ranges::find(stopped.edges, arc) != stopped.edges.end());
  // Taking over the lack of a kind from another edge is heard too: the chain runs round again.
  arc->InheritFlags(EdgeCenteredAt(copy, seeds[2]));
  ASSERT_FALSE(arc->HasSharpness());
  EXPECT_EQ(grow(seeds.front()), alone.front());
}

TEST_F(Propagation, ChainsGrownUnderAMemoScopeHeedAFaceTakenOutOfASkinAndPutBack) {
  // A modifiable skin of all the slot's faces: its shell bounds no volume, so that taking a face out of it, or putting
  // one in, gives no cell a new stamp. The arc on the top loses its second face with the arc's side, and a chain asked
  // under the scope must stop there, as one asked without it does, and run round again once the face is back.
  ZIMBody* open = ZIMCreateOpenShell(slot, slot->GetFaces());
  ZIMBody* skin = factory.CreateBody();
  for (ZIMVertex* vertex : open->GetVertices()) vertex->Touch(open);
  const auto duplicator = skin->CreateSmartDuplicator(open);
  duplicator->SetFullDuplication(true);
  duplicator->Run();
  ZIMShell* shell = skin->GetFirstShell();
  ZIMFace* side = FaceCenteredAt(skin, {85, 10, 2.5});
  ASSERT_TRUE(shell && shell->IsModifiable() && side && shell->Owns(side));
  ASSERT_EQ(shell->GetVolume(skin), nullptr);
  const short sideInShell = shell->GetCellOrientation(side);
  const ZIMEdge* arc = EdgeCenteredAt(skin, {85, 10, 5});

  const ZIMChainMemoScope memo(&factory);
  EXPECT_EQ(Run(skin, {{40, 0, 5}}, kTangency)->GetEdges().Size(), 4);
  shell->RemoveCell(side);
  const auto stopped = Run(skin, {{40, 0, 5}}, kTangency);
  EXPECT_EQ(stopped->GetEdges().Size(), 3);
  EXPECT_FALSE(stopped->GetEdges().Contains(arc));
  shell->AddCell(side, sideInShell);
  const auto round = Run(skin, {{40, 0, 5}}, kTangency);
  EXPECT_EQ(round->GetEdges().Size(), 4);
  EXPECT_TRUE(round->IsClosed());
  ExpectCoherent(*round);
}

TEST_F(Propagation, ChainsGrownUnderAMemoScopeHeedTheRemovalOfTheirBody) {
  // A body that holds the slot's lump, whose cells it did not make: once removed it reaches none of them, and a chain
  // asked on it along the slot's shell stops at its seed, under the scope as without it.
  ZIMBody* holder = factory.CreateBody();
  ZIMLocation location;
  ZIMDomain* lump = slot->GetDomain(1, &location);
  holder->AddDomain(lump, location);
  ZIMEdge* seed = EdgeCenteredAt(slot, {40, 0, 5});
  ZIMShell* shell = slot->GetFirstShell();
  const auto grow = [&] {
    auto chain = ZIMCreatePropagationEdge(&factory, {});
    chain->Set(holder, seed, kTangency, shell);
    chain->Run();
    return chain->GetEdges();
  };

  const ZIMChainMemoScope memo(&factory);
  EXPECT_EQ(grow().Size(), 4);
  factory.Remove(holder);
  ASSERT_TRUE(holder->IsRemoved());
  EXPECT_EQ(grow(), ZIMListPtrZIMEdge({seed}));
}

TEST_F(Propagation, AnEditedChainStaysInOrder) {
  const auto ring = Run(slot, {{40, 0, 5}}, kTangency);
  for (ZIMEdge* edge : ring->GetEdges()) {
    const auto chain = ring->Duplicate();
    chain->RemoveEdge(edge);
    EXPECT_FALSE(chain->IsClosed());
    ExpectCoherent(*chain);
    EXPECT_FALSE(chain->AddEdge(EdgeCenteredAt(slot, {40, 0, 0})));
    EXPECT_TRUE(chain->AddEdge(edge) && chain->IsClosed());
    ExpectCoherent(*chain);
  }

  const auto corner = Run(box, {{50, 0, 40}}, kTangency);
  EXPECT_TRUE(corner->AddEdge(EdgeCenteredAt(box, {0, 30, 40})) && corner->AddEdge(EdgeCenteredAt(box, {100, 0, 20})));
  ExpectCoherent(*corner);
  while (!corner->GetEdges().IsEmpty()) corner->RemoveEdge(corner->GetEdges().First());
  EXPECT_EQ(corner->GetStartVertex(), nullptr);
}

TEST_F(Propagation, FacesSpreadAcrossSmoothEdgesOnly) {
  const std::vector<std::tuple<ZIMBody*, ZIMMathPoint, int>> rows{
      {box, {50, 30, 40}, 1}, {tongue, {40, 0, 2.5}, 3}, {slot, {40, 0, 2.5}, 4}, {boss, {50, 35, 42.5}, 2}};
  for (const auto& [body, center, count] : rows) {
    const auto propagation = ZIMCreatePropagationFace(&factory, {}, body, {FaceCenteredAt(body, center)});
    propagation->Run();
    ZIMListPtrZIMFace faces;
    propagation->GetResult(faces);
    EXPECT_EQ(faces.Size(), count);
    EXPECT_EQ(faces.First(), FaceCenteredAt(body, center));
  }
}

}  // namespace
