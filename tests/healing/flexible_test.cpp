/*
 * Replaces surfaces of solids and checks that the neighbouring cells follow, or that the run
 * raises and leaves the input and the factory as they were. A test creates an operator, gives it
 * replacements and, for the sketcher mode, target points, and only then runs it. RunOn serves the
 * runs that must succeed, RaisedId those that may raise. The journal leads from cells of the input
 * to cells of the result, and volumes show how far the faces were extended. The last tests also
 * drive the healing operator with flexible surfaces.
 */
#include <functional>

#include "frame/ZIMTopFlexibleBRep.h"
#include "geometry/ZIMPlane.h"
#include "healing/healing_fixture.h"
#include "math/constants.h"

namespace {

class FlexibleTest : public HealingFixture {
 protected:
  // Without a journal the operator works silently. The body may be null, which shows only in the
  // answer of Run.
  std::unique_ptr<ZIMTopFlexibleBRep> Flexible(ZIMBody* iBody, ZIMQRXJournalList* ioJournal = nullptr) {
    return ZIMCreateFlexibleBRepOperator(&factory, {&config, ioJournal}, iBody);
  }
  // Covers all the vertices of the top, since a run that has a target for just one of them is
  // refused.
  void SetTargets(ZIMTopFlexibleBRep& ioFlexible) const {
    for (ZIMVertex* vertex : top->GetVertices()) ioFlexible.SetTargetPoint(vertex, vertex->GetMathPoint() + lift);
  }

  /// The one cell of the result that the journal leads to.
  template <class Cell>
  static Cell* ImageOf(const ZIMQRXJournalList& iJournal, Cell* iCell, const ZIMBody* iResult) {
    ZIMListPtrZIMGeometry images;
    iJournal.FindLasts(iCell, images);
    // A cell that vanished has no image and one that was split has several; both give null, as
    // does an image outside the result.
    Cell* image = images.Size() == 1 ? ZIMCast<Cell>(images.First()) : nullptr;
    return image && image->IsInBody(iResult) ? image : nullptr;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. Surfaces are compared by
  // address: the five other faces must keep the very surface they had.
  void ExpectFacesJournaled(const ZIMQRXJournalList& iJournal, const ZIMBody* iResult) const {
    for (ZIMFace* face : cube->GetFaces()) {
      const ZIMFace* image = ImageOf(iJournal, face, iResult);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetSurface(), face == top ? higherPlane : face->GetSurface());
    }
  }

  // The order of these fields matters: the top is looked up in the cube, and the higher plane is
  // built from the top and the lift.
  const ZIMMathVector lift{0, 0, 0.5};
  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMFace* top = FaceCenteredAt(cube, {5, 5, 10});
  ZIMSurface* higherPlane = CreateShiftedPlane(top, lift);
};

TEST_F(FlexibleTest, ReplacesTheTopOfACubeWithOrWithoutAJournal) {
  ZIMQRXJournalList journal(&config);
  const auto flexible = Flexible(cube, &journal);
  flexible->ReplaceWith(top->GetSurface(), higherPlane);
  ZIMBody* result = RunOn(cube, *flexible);
  // The top rises from 10 to 10.5, so the volume becomes 10 * 10 * 10.5 = 1050.
  ExpectValidSolid(result, 1050);
  ExpectFacesJournaled(journal, result);

  const auto silent = Flexible(cube);
  silent->ReplaceWith(top->GetSurface(), higherPlane);
  ExpectValidSolid(RunOn(cube, *silent), 1050);
}

TEST_F(FlexibleTest, TheSketcherModeMovesVerticesToTheirTargets) {
  for (const bool byFace : {false, true}) {
    SCOPED_TRACE(byFace ? "by face" : "by surface");
    ZIMQRXJournalList journal(&config);
    const auto flexible = Flexible(cube, &journal);
    flexible->Set3DSketcherMode();
    // In the sketcher mode a replacement may name the face or its surface; both must give the same
    // result. Outside that mode naming the face is refused.
    byFace ? flexible->ReplaceWith(top, higherPlane) : flexible->ReplaceWith(top->GetSurface(), higherPlane);
    SetTargets(*flexible);
    ZIMBody* result = RunOn(cube, *flexible);

    ExpectValidSolid(result, 1050);
    ExpectFacesJournaled(journal, result);
    // No edge may vanish or be split, as the cube keeps its topology when its top is lifted.
    for (ZIMEdge* edge : cube->GetEdges()) EXPECT_NE(ImageOf(journal, edge, result), nullptr);
    for (ZIMVertex* vertex : top->GetVertices()) {
      const ZIMVertex* image = ImageOf(journal, vertex, result);
      ASSERT_NE(image, nullptr);
      EXPECT_LT(image->GetMathPoint().DistanceTo(vertex->GetMathPoint() + lift), 1e-9);
    }
  }
}

TEST_F(FlexibleTest, FollowsATiltedPlaneAndLeavesNothingBehind) {
  // Counts before the plane is created, so the plane too must be gone at the end.
  const FactoryLeakCheck leaks(&factory);
  auto flexible = Flexible(cube);
  // The plane climbs from z = 10 at x = 0 to z = 11 at x = 10. The mean height is 10.5, hence
  // again a volume of 1050.
  flexible->ReplaceWith(top->GetSurface(), factory.CreatePlane(ZIMMathPlane({0, 0, 10}, {1, 0, 0.1}, {0, 1, 0})));
  ZIMBody* result = RunOn(cube, *flexible);
  ExpectValidSolid(result, 1050);
  // The operator goes before its result. Removing the result with its dependencies then takes the
  // new plane along.
  flexible.reset();
  factory.Remove(result, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(FlexibleTest, RaisesWhenTheBodyCannotFollow) {
  // Faces name their points from 1. The base is listed in reverse so that its normal points down,
  // out of the solid.
  ZIMBody* pyramid = ZIMCreatePolyhedron(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 6}},
                                         {{4, 3, 2, 1}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}});
  const ZIMFace* slope = FaceCenteredAt(pyramid, {5, 2.5, 3});
  const struct {
    const char* name;
    ZIMBody* body;
    const ZIMFace* face;
    // A function rather than a surface, so that each surface is created after the leak check of
    // its own case has started.
    std::function<ZIMSurface*()> createSurface;
  } cases[] = {
      {"onto the bottom", cube, top,
       [&] {
         return CreateShiftedPlane(top, {0, 0, -10});
       }},
      {"below the bottom", cube, top,
       [&] {
         return CreateShiftedPlane(top, {0, 0, -12});
       }},
      {"parallel to a side", cube, top,
       [&] {
         // This plane, y = 5, never meets the sides at y = 0 and y = 10, so two edges of the top
         // would have no curve.
         return factory.CreatePlane(ZIMMathPlane({0, 5, 10}, {1, 0, 0}, {0, 0, 1}));
       }},
      {"off an apex of four faces", pyramid, slope,
       [&] {
         // The other three slopes still meet at (5, 5, 6), but the shifted one passes there at z =
         // 1.2 * 5.5 = 6.6. One vertex can no longer lie on all four.
         return CreateShiftedPlane(slope, {0, -0.5, 0});
       }},
  };
  for (const auto& [name, body, face, createSurface] : cases) {
    SCOPED_TRACE(name);
    const FactoryLeakCheck leaks(&factory);
    const BodySnapshot snapshot(body);
    ZIMSurface* surface = createSurface();
    auto flexible = Flexible(body);
    flexible->ReplaceWith(face->GetSurface(), surface);
    EXPECT_EQ(RaisedId([&] { flexible->Run(); }), kBadTopology);
    EXPECT_EQ(flexible->GetResult(), nullptr);
    // After a failure the new surface still belongs to the caller, who removes it below once the
    // operator is gone.
    EXPECT_FALSE(surface->IsRemoved());
    flexible.reset();
    factory.Remove(surface);
    EXPECT_TRUE(snapshot.IsUnchanged());
    EXPECT_TRUE(leaks.IsClean());
  }
}

TEST_F(FlexibleTest, ExtendsACurvedFaceByHalfAMillimetreAtMost) {
  const struct {
    double rise;
    // The id that RaisedId must answer; 0 stands for a run that succeeds.
    int error;
  } cases[] = {{0.5, 0}, {0.6, kBadTopology}};
  for (const auto& [rise, error] : cases) {
    SCOPED_TRACE(rise);
    ZIMBody* cylinder = ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 5), 10);
    const ZIMFace* cap = FaceCenteredAt(cylinder, {0, 0, 10});
    const BodySnapshot snapshot(cylinder);
    const auto flexible = Flexible(cylinder);
    flexible->ReplaceWith(cap->GetSurface(), CreateShiftedPlane(cap, {0, 0, rise}));
    EXPECT_EQ(RaisedId([&] { flexible->Run(); }), error);
    EXPECT_TRUE(snapshot.IsUnchanged());
    // The radius is 5, so the volume is 25 pi times the new height, 262.5 pi for a rise of 0.5.
    if (error == 0) ExpectValidSolid(flexible->GetResult(), 25 * ZIMPI * (10 + rise));
  }
}

TEST_F(FlexibleTest, AGapElsewhereInTheInputIsNoFailure) {
  // Only the bottom moves, which opens a gap around it. The replacement below names the top's
  // surface, so the sunk body must share it with the cube.
  ZIMBody* sunk = ShiftFace(cube, {5, 5, 0}, {0, 0, -kSampleGap});
  const auto flexible = Flexible(sunk);
  flexible->ReplaceWith(top->GetSurface(), higherPlane);
  ZIMBody* result = RunOn(sunk, *flexible);
  // The edges of the new top are closed, while the gap at the bottom is neither healed nor held
  // against the run.
  EXPECT_LT(MeasureGap(EdgeCenteredAt(result, {5, 0, 10.5}), result), kResolution);
  EXPECT_NEAR(MeasureGap(result), kSampleGap, 1e-9);
}

TEST_F(FlexibleTest, TheGlobalSketcherModeHealsASolid) {
  ZIMBody* raised = CreateRaisedCube(&factory);
  const auto healing = GlobalHealing(raised);
  healing->Set3DSketcherMode();
  healing->SetFlexibleSurfaces({FaceCenteredAt(raised, {5, 5, 10})->GetSurface()});
  // The sides are extended to the raised top at 10.01: 10 * 10 * 10.01 = 1001.
  ExpectValidSolid(RunOn(raised, *healing), 1001);
}

TEST_F(FlexibleTest, TheHealingReportsTheGapsOfALocalFlexibleRun) {
  ZIMBody* raised = CreateRaisedCube(&factory, 0.5);
  const ZIMFace* raisedTop = FaceCenteredAt(raised, {5, 5, 10.5});
  const auto healing = Healing(raised);
  healing->SetFlexibleMode();
  healing->SetFlexibleSurfaces({raisedTop->GetSurface()});
  // The local healing works from its scars, so the four corners of the raised top are named as
  // such.
  for (ZIMVertex* vertex : raisedTop->GetVertices()) healing->AddScarVertex(vertex);
  ExpectValidSolid(RunOn(raised, *healing), 1050);

  bool isAvailable = false;
  ZIMListPtrZIMEdge edges;
  ZIMRawColldouble gapsBefore;
  healing->GetRecomputedEdges(isAvailable, edges, nullptr, nullptr, &gapsBefore);
  EXPECT_EQ(edges.Size(), 4);
  // The gaps reported are those before the run: each of the four top edges was 0.5 away from its
  // side.
  for (const double gap : gapsBefore) EXPECT_NEAR(gap, 0.5, 1e-9);
}

TEST_F(FlexibleTest, RefusedInputsRaiseAtTheRun) {
  using Operator = ZIMTopFlexibleBRep;
  ZIMSurface* plane = top->GetSurface();
  higherPlane->SetMode(ZIMObjectMode::kExplicit);
  ZIMVertex* corner = top->GetVertices().First();
  // In order: nothing to replace; a face without the sketcher mode; that mode without targets,
  // then with one target for four vertices; targets without the mode; a replacement and its
  // reverse; a null curve for an edge; the same top replaced both by surface and by face.
  const std::function<void(Operator&)> misuses[] = {
      [](Operator&) {},
      [&](Operator& op) { op.ReplaceWith(top, higherPlane); },
      [&](Operator& op) { op.Set3DSketcherMode(), op.ReplaceWith(top, higherPlane); },
      [&](Operator& op) {
        op.Set3DSketcherMode(), op.ReplaceWith(top, higherPlane);
        op.SetTargetPoint(corner, corner->GetMathPoint() + lift);
      },
      [&](Operator& op) { op.ReplaceWith(plane, higherPlane), SetTargets(op); },
      [&](Operator& op) { op.ReplaceWith(plane, higherPlane), op.ReplaceWith(higherPlane, plane); },
      [&](Operator& op) { op.ReplaceWith(plane, higherPlane), op.SetResCurve(top->GetEdges().First(), nullptr); },
      [&](Operator& op) {
        op.Set3DSketcherMode(), op.ReplaceWith(plane, higherPlane), op.ReplaceWith(top, higherPlane);
      },
  };
  const FactoryLeakCheck leaks(&factory);
  for (const auto& misuse : misuses) {
    const auto flexible = Flexible(cube);
    // Called outside RaisedId, because the setters must take the misuse without raising; only the
    // run may refuse it.
    misuse(*flexible);
    // The difference of the addresses is the index of the misuse, printed when the check fails.
    EXPECT_EQ(RaisedId([&] { flexible->Run(); }), kInvalidInput) << &misuse - misuses;
    EXPECT_EQ(flexible->GetResult(), nullptr);
  }
  // A null body is answered with -1 instead of an error.
  EXPECT_EQ(Flexible(nullptr)->Run(), -1);
  EXPECT_TRUE(leaks.IsClean());
}

}  // namespace
