/*
 * Tests what topological operators lean on: locating a point in a volume, bordering faces,
 * cleaning up after a failure, following a journal and recording an operator's input. Each test
 * builds small bodies in a factory of its own and works out the expected numbers by hand. Several
 * also check what is left behind, by object counts, snapshots or leak checks. The last one writes
 * a record from one factory and reads it back after that factory is gone.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSimCurve.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopJournalTools.h"
#include "topology/ZIMTopOperator.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topology/cell_surgery.h"
#include "topology/measures.h"
#include "topology/small_bodies.h"
#include "topops/body_builders.h"

namespace {

TEST(PositionInVolume, SeesThroughHolesAndCurvedWalls) {
  ZIMGeoFactory factory;
  // The circle of radius 10 about (50, 30) is cut through the full height of 40, so the box has a
  // round hole from top to bottom.
  const ZIMBody* body = ZIMCreateBoss(ZIMCreateBox(&factory, 100, 60, 40), ZIMProfile::Circle(50, 30, 10), 40, -40);
  const ZIMVolume* volume = body->GetFirstShell()->GetVolume(body);
  const ZIMTopologicalOperator op(&factory, {});
  const int nbObjects = factory.GetNbObjects();
  // The expected value is -1 in the material, 0 on the skin and 1 outside. (56, 38) is sqrt(36 +
  // 64) = 10 from the axis, so on the wall, and 0.002 to either side of the wall already decides.
  // (50, 30, 40) is level with the top face but over the hole, so it is outside.
  const std::vector<std::pair<ZIMMathPoint, short>> rows{
      {{10, 10, 10}, -1}, {{50, 30, 20}, 1}, {{60.002, 30, 20}, -1}, {{59.998, 30, 20}, 1}, {{56, 38, 5}, 0},
      {{50, 30, 40}, 1},  {{20, 30, 40}, 0}, {{100, 60, 0}, 0},      {{200, 30, 20}, 1}};
  for (const auto& [point, position] : rows) EXPECT_EQ(op.CalculatePosition(volume, point), position) << point;
  // Locating points must leave no helper objects in the factory.
  EXPECT_EQ(factory.GetNbObjects(), nbObjects);
}

TEST(CreateBorder, JoinsTwoFacesByAReusedEdge) {
  for (const short orientation : {1, -1}) {
    ZIMGeoFactory factory;
    ZIMBody* body = factory.CreateBody();
    ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), 10, 0, 50, 0, 3);
    ZIMFace *left = body->CreateFace(), *right = body->CreateFace();
    left->SetSurface(cylinder, orientation);
    right->SetSurface(cylinder, orientation);
    // The pointer starts as null, so the first CreateBorder fills it with the new edge, and the
    // second finds it set and reuses that edge. It takes the second slot for the left face and the
    // first for the right one, because the edge lies on opposite sides of them.
    ZIMEdge* common = nullptr;
    ZIMEdge** ofLeft[]{nullptr, &common, nullptr, nullptr};
    ZIMEdge** ofRight[]{&common, nullptr, nullptr, nullptr};
    // Both corners have first parameter 12, where the faces meet. The missing corners fall back on
    // the limits of the surface, which run from 0 to 30 (radius 10 times angle 3) and from 0 to
    // 50. So the areas are 12 * 50 = 600 and 18 * 50 = 900.
    const ZIMSurParam topOfCommon(12, 50), footOfCommon(12, 0);
    CreateBorder(body, nullptr, left, nullptr, &topOfCommon, ofLeft);
    CreateBorder(body, nullptr, right, &footOfCommon, nullptr, ofRight);

    ZIMBody* skin = CreateBodyMonoShellMultiFace({left, right}, {}, &factory);
    EXPECT_TRUE(IsValidOpenBody(skin));
    // Two faces with four corners each share the two ends of the common edge: 8 - 2 = 6.
    EXPECT_EQ(skin->GetVertices().Size(), 6);
    EXPECT_NEAR(ComputeArea(left), 600, 1e-6);
    EXPECT_NEAR(ComputeArea(right), 900, 1e-6);
    EXPECT_TRUE(common->IsModifiable());
  }
}

TEST(CleanNewerUnused, SparesWhatIsOlderUsedOrReferenced) {
  ZIMGeoFactory factory;
  // This vertex has no user either, but it is made before the body that marks the age limit.
  // Creation order is what spares it.
  ZIMVertex* older = factory.CreateBody()->CreateVertex();
  ZIMBody* body = factory.CreateBody();
  ZIMVertex *referenced = body->CreateVertex(), *located = body->CreateVertex(), *bound = body->CreateVertex();
  ZIMEdge* edge = body->CreateEdge();
  edge->SetVertex(bound, kSideStart);
  // An explicit reference protects the first vertex and a small body the second. The third is used
  // only by an edge that itself has no user, so both of those go.
  referenced->AddRef();
  CreateBodyMonoVertex(located, &factory);

  ZIMTopologicalOperator::CleanNewerUnused(body);
  EXPECT_TRUE(edge->IsRemoved() && bound->IsRemoved());
  EXPECT_FALSE(older->IsRemoved() || referenced->IsRemoved() || located->IsRemoved());
}

// A failed operator that cut its tracks at a vertex of its frozen input leaves nothing of them behind.
TEST(CleanNewerUnused, TakesBackWhatAFrozenVertexGainedForNothingNewer) {
  ZIMGeoFactory factory;
  ZIMBody* input = ZIMCreateBox(&factory, 100, 60, 40);
  input->Completed(true);
  const BodySnapshot snapshot(input);
  const FactoryLeakCheck leaks(&factory);
  ZIMVertex* corner = input->GetVertices()[1];
  ZIMMacroPoint* macroPoint = corner->GetMacroPoint();
  // Kept to compare with at the end: the macro point has to get back to exactly these points in
  // this order.
  const std::vector<ZIMPoint*> points = macroPoint->GetPoints();
  ASSERT_FALSE(macroPoint->IsModifiable());

  // Two tracks of the operator end at the corner: one only there, the other also at an edge of its own.
  ZIMBody* work = factory.CreateBody();
  const auto track = [&](const ZIMMathVector& iStep) {
    return factory.CreateSimCurve(factory.CreateLine(corner->GetMathPoint(), corner->GetMathPoint() + iStep));
  };
  ZIMSimCurve* loose = track({0, 0, 5});
  // Adds a point on the new curve to the corner's macro point, although that is frozen. A frozen
  // vertex may gain such points, and the cleaning must take them off again.
  const ZIMPointOnEdgeCurve* loosePoint = EnsurePointOnCurve(corner, loose, loose->GetLimits().GetLow());
  ZIMEdge* spur = work->CreateEdge();
  spur->SetCurve(track({5, 5, 0}), 1);
  CreateBorder(work, nullptr, spur, nullptr, nullptr, nullptr, &corner);
  // The reference keeps the spur through the first cleaning. Of the two points added, only that of
  // the loose curve goes, so the count drops from 2 extra to 1.
  spur->AddRef();
  ASSERT_EQ(macroPoint->GetNbPoints(), static_cast<int>(points.size()) + 2);

  ZIMTopologicalOperator::CleanNewerUnused(work);
  EXPECT_TRUE(loose->IsRemoved() && loosePoint->IsRemoved());
  EXPECT_FALSE(spur->IsRemoved());
  EXPECT_EQ(macroPoint->GetNbPoints(), static_cast<int>(points.size()) + 1);

  // With the reference dropped and the work body removed, nothing newer needs the second point,
  // and the next cleaning restores the corner fully.
  spur->Release();
  factory.Remove(work, ZIMRemoveMode::kWithDependencies);
  ZIMTopologicalOperator::CleanNewerUnused(work);
  EXPECT_EQ(macroPoint->GetPoints(), points);
  EXPECT_TRUE(snapshot.IsUnchanged());
  EXPECT_TRUE(leaks.IsClean());
}

TEST(JournalTools, FollowAndTrimToTheResult) {
  ZIMGeoFactory factory;
  const ZIMListPtrZIMFace old = ZIMCreateBox(&factory, 1, 1, 1)->GetFaces();
  const ZIMBody* result = ZIMCreateBox(&factory, 2, 2, 2);
  const ZIMListPtrZIMFace kept = result->GetFaces();
  ZIMQRXJournalList journal;
  // One face is split in three, of which old[5] is not in the result; the other becomes old[6],
  // which is not in it either.
  journal.Report(ZIMQRXJournal::kSubdivision, {old[1]}, {kept[1], old[5], kept[2]});
  journal.Report(ZIMQRXJournal::kModification, {old[2]}, {old[6]});

  ZIMListPtrZIMFace faces{old[1], old[2], kept[3]};
  std::vector<int> infos{7, 8, 9};
  // Replaces each face by its images in the result and gives them its info. old[1] becomes kept[1]
  // and kept[2], both with 7; old[2] has no image left and disappears along with its 8; kept[3] is
  // in the result already and keeps its 9.
  UpdateListOfSkinFaces(faces, infos, result, &journal);
  EXPECT_EQ(faces, (ZIMListPtrZIMFace{kept[1], kept[2], kept[3]}));
  EXPECT_EQ(infos, (std::vector{7, 7, 9}));

  ZIMTopJournalTools(&journal, result).TrimJournal();
  ZIMListPtrZIMGeometry images;
  // After the trim the journal by itself leads only to faces of the result: old[5] and old[6] no
  // longer appear as images.
  journal.FindLasts(ZIMListPtrZIMGeometry{old[1], old[2]}, images);
  EXPECT_EQ(images, (ZIMListPtrZIMGeometry{kept[1], kept[2]}));
}

TEST(TopOperatorRecord, GivesBackTheInputsAsCellsOfTheBodiesRead) {
  // The stream outlives the block below, which destroys the factory, so what is read later cannot
  // lean on the objects that were written.
  ZIMQRXStream written;
  {
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config(123);
    ZIMBody* box = ZIMCreateBox(&factory, 3, 4, 5);
    ZIMTopOperator recorded(&factory, {&config}, ZIMBodyFreezeMode::kFreezeOff);
    recorded.AddInputBody(box);
    for (ZIMGeometry* object :
         ZIMListPtrZIMGeometry{box->GetEdges()[5], nullptr, box->GetFaces()[2], box->GetEdges()[5]}) {
      recorded.AddInputObject(object);
    }
    recorded.WriteInput(written);
  }
  ZIMQRXStream stream(written.GetBytes());
  ZIMGeoFactory* factory = nullptr;
  ZIMTopData data;
  ZIMBodyFreezeMode mode = ZIMBodyFreezeMode::kFreezeOn;
  ZIMListPtrZIMGeometry objects;
  ZIMListPtrZIMBody bodies;
  ZIMBody* output = nullptr;
  ZIMTopOperator::LoadInOutput(stream, factory, data, mode, objects, bodies, output);
  ASSERT_TRUE(factory);
  ExpectValidSolid(bodies[1], 60);
  EXPECT_FALSE(bodies[1]->IsModifiable());
  // The objects must be cells of the body that was read, found again by identity, not separate
  // copies with the same shape.
  EXPECT_EQ(objects,
            (ZIMListPtrZIMGeometry{bodies[1]->GetEdges()[5], bodies[1]->GetFaces()[2], bodies[1]->GetEdges()[5]}));
  EXPECT_EQ(data.GetSoftwareConfiguration()->GetLevel(), 123);
  EXPECT_EQ(mode, ZIMBodyFreezeMode::kFreezeOff);

  // The record was read completely above. A further read sets the factory to null, which is how a
  // caller knows to stop.
  ZIMTopOperator::LoadInOutput(stream, factory, data, mode, objects, bodies, output);
  EXPECT_EQ(factory, nullptr) << "nothing is left to read";
}

}  // namespace
