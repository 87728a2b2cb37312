// Behaviours where a plain reading of the algorithms goes wrong: the search for a super edge behind its predecessors,
// the order of seed edges when an initialisation marked none, and a fillet that no ball of its radius can make.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "frame/ZIMDynFillet.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/body_builders.h"

// Predecessor lists S -> (A, C), A -> (B), C -> (B, T): the search through A visits B, so when it comes to C, the
// first predecessor B is already visited. T lies behind C's second predecessor and must still be found.
TEST(RibbonsReorder, ATargetBehindAVisitedPredecessorIsReached) {
  ZIMExtendedSuperEdge s, a, b, c, t, alone;
  s.isDoneAfter(&a);
  s.isDoneAfter(&c);
  a.isDoneAfter(&b);
  c.isDoneAfter(&b);
  c.isDoneAfter(&t);

  ZIMListPtrZIMExtendedSuperEdge visited;
  EXPECT_TRUE(ZIMRibbonsReorder::IsReachable(&s, &t, visited));
  // Nothing leads from S to a super edge that no list names, and the cycle S -> A -> S does not loop.
  a.isDoneAfter(&s);
  visited.RemoveAll();
  EXPECT_FALSE(ZIMRibbonsReorder::IsReachable(&s, &alone, visited));
  EXPECT_EQ(visited.Size(), 5);
  // The search goes up the lists only: T does not reach S.
  visited.RemoveAll();
  EXPECT_FALSE(ZIMRibbonsReorder::IsReachable(&t, &s, visited));
}

// The same search given a visited list that already holds the first predecessor: start waits for the visited one,
// then for a chain that leads to the target.
TEST(RibbonsReorder, APredecessorMetBeforeDoesNotHideALaterPath) {
  ZIMExtendedSuperEdge start;
  ZIMExtendedSuperEdge visited;
  ZIMExtendedSuperEdge between;
  ZIMExtendedSuperEdge target;
  start.isDoneAfter(&visited);
  start.isDoneAfter(&between);
  between.isDoneAfter(&target);
  ZIMListPtrZIMExtendedSuperEdge seen = {&visited};
  EXPECT_TRUE(ZIMRibbonsReorder::IsReachable(&start, &target, seen));
  ZIMListPtrZIMExtendedSuperEdge fresh;
  EXPECT_FALSE(ZIMRibbonsReorder::IsReachable(&target, &start, fresh));
}

// A radius of 70 on an edge of the box [0, 100] x [0, 60] x [0, 40], convex, or on the re-entrant edge x = 20,
// y = 20 of the prism of height 100 on the L (0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60): no ball of that
// radius touches both faces of the edge, and without keep edges the fillet does not exist. The public fillet says so
// with the initialisation's key and its sentence, keeps its input as it was, and leaves nothing in the factory.
TEST(DynFilletRefusal, AFilletThatCannotExistIsRefusedWithItsKeyAndLeavesNothing) {
  struct Case {
    const char* name;
    ZIMBody* (*build)(ZIMGeoFactory*);
    ZIMMathPoint onEdge;
  };
  const Case cases[] = {
      {"convex box edge", [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); }, {50, 0, 40}},
      {"concave prism edge",
       [](ZIMGeoFactory* iFactory) {
         return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
       },
       {20, 20, 50}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* body = item.build(&factory);
    ZIMEdge* edge = EdgeAt(body, item.onEdge);
    ASSERT_TRUE(edge);
    const BodySnapshot snapshot(body);
    const FactoryLeakCheck leaks(&factory);

    std::optional<ZIMError> refusal;
    {
      std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), body);
      ASSERT_TRUE(fillet);
      const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{edge},
                                          std::vector<ZIMDynFilletRadius>{ZIMDynFilletRadius(70)});
      fillet->Append(&ribbon);
      try {
        fillet->Run();
      } catch (const ZIMError& error) {
        refusal = error;
      }
      EXPECT_FALSE(fillet->GetResult());
    }
    ASSERT_TRUE(refusal) << "a fillet of radius 70 was made";
    EXPECT_EQ(std::string(refusal->GetMsgId()), "TopOpIntRibbonInitialization");
    // The catalogue's sentence, which tells what to change.
    const std::string message = refusal->GetMessage();
    EXPECT_NE(message.find("smaller radius"), std::string::npos) << message;
    EXPECT_EQ(message.find("TopOpInt"), std::string::npos) << message;
    EXPECT_TRUE(snapshot.IsUnchanged());
    refusal.reset();
    EXPECT_TRUE(leaks.IsClean());
  }
}

// Three initialisations, of which the first is on another body, the box [0, 10]^3: its seed edge bounds no face of
// the first input body and is not marked. Behind it, on the box [0, 100] x [0, 60] x [0, 40], radius 5 on the edge
// x = 0, z = 40 and radius 10 on the edge y = 0, z = 40, which meet at the corner (0, 0, 40). The ribbons are ordered
// first the unmarked one, then the larger radius, which the other stops on; the ordered initialisations are the two
// marked ones, the larger radius first, each with its own seed edge (the second marked edge does not stand for the
// second ribbon).
TEST(MultiRibbonFilletSort, AnInitialisationThatMarkedNoEdgeLeavesTheOthersInOrder) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* other = ZIMCreateBox(&factory, 10, 10, 10);
  const BodySnapshot snapshot(box);
  ZIMEdge* elsewhere = EdgeAt(other, {5, 0, 10});
  ZIMEdge* large = EdgeAt(box, {50, 0, 40});
  ZIMEdge* small = EdgeAt(box, {0, 30, 40});
  ASSERT_TRUE(elsewhere && large && small);

  // The ribbon that the caller appends outlives the operator.
  ZIMEdgeRibbon ribbon(elsewhere, other, nullptr, &config, ZIMBody::ZIMPropagationTypePr3::kTangency, nullptr, nullptr);
  ZIMQRXJournalList journal(&config);
  ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
  ASSERT_TRUE(ribbon.AddSpec(3, elsewhere));
  fillet.AppendEdgeFillet(&ribbon, nullptr);
  fillet.AppendEdgeFilletLazy(ZIMRawColldouble::From(std::vector<double>{5, 10}), ZIMListPtrZIMEdge{small, large},
                              ZIMBody::ZIMPropagationTypePr3::kTangency);
  ZIMListPtrZIMRibInit edgeInits;
  ZIMListPtrZIMRibInit faceFaceInits;
  fillet.Sort(edgeInits, faceFaceInits);
  EXPECT_TRUE(faceFaceInits.IsEmpty());
  std::vector<double> radii;
  std::vector<ZIMEdge*> seeds;
  for (ZIMRibInit* init : edgeInits) {
    radii.push_back(RadiusOf(init));
    ZIMListPtrZIMFilletRadius specs;
    init->GetRibbon()->GetRadii(specs);
    seeds.push_back(specs.IsEmpty() ? nullptr : ZIMCast<ZIMEdge>(specs.First()->GetLocation()));
  }
  EXPECT_EQ(radii, (std::vector<double>{10, 5}));
  EXPECT_EQ(seeds, (std::vector<ZIMEdge*>{large, small}));
  fillet.CleanUpAttributes();
  EXPECT_TRUE(snapshot.IsUnchanged());
}

// The relimitation loops are counted in the blend operators, before the run's clean-up deletes them: a fillet of
// radius 10 on the edge y = 0, z = 40 of the box [0, 100] x [0, 60] x [0, 40] trims its skin by at least one loop.
TEST(MultiRibbonFilletRun, CountsTheRelimitationLoopsOfItsPackets) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  ZIMEdge* edge = EdgeAt(box, {50, 0, 40});
  ASSERT_TRUE(edge);
  ZIMQRXJournalList journal(&config);
  int loops = 0;
  {
    ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);
    fillet.AppendEdgeFilletLazy(10, edge, ZIMBody::ZIMPropagationTypePr3::kTangency);
    fillet.Run(ZIMTopOpPrevisualization::kOff);
    ASSERT_TRUE(fillet.GetResultBody());
    fillet.GetNbRelimitationLoops(loops);
  }
  EXPECT_GE(loops, 1);
  EXPECT_TRUE(snapshot.IsUnchanged());
}
