// Sharpness, convexity and gaps, whatever the orientations of the faces.

#include "topology/sharpness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/sample_bodies.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topops/body_builders.h"

namespace {

/// A skin round the same matter, in which one face of the edge or both have the opposite normal and side.
ZIMBody* InvertFaces(const ZIMBody* iBody, const ZIMEdge* iEdge, int iMask) {
  BodySketch sketch(iBody->GetFactory());
  sketch.AddFacesOf(iBody);
  for (const int index : {0, 1}) {
    if ((iMask & (1 << index)) == 0) continue;
    const auto* face = static_cast<ZIMFace*>(iEdge->GetUsers(iBody)[index].cell);
    ZIMFace* inverted = sketch.GetBody()->CopyFace(face);
    inverted->Invert();
    sketch.GetShell()->ReplaceCell(face, inverted, -1);
  }
  return sketch.GetBody();
}

class Sharpness : public testing::Test {
 protected:
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  // An L with a round nose and a round throat.
  ZIMBody* hook = ZIMCreatePrism(&factory,
                                 {{0, 0},
                                  {80, 0},
                                  ZIMProfile::Arc(90, 10),
                                  {80, 20},
                                  {30, 20},
                                  ZIMProfile::Arc(24, 22),
                                  {20, 30},
                                  {20, 40},
                                  {40, 60},
                                  {0, 60}},
                                 10);
};

TEST_F(Sharpness, TheTurnAndTheConvexityDoNotDependOnOrientations) {
  struct Row {
    ZIMBody* body;
    ZIMMathPoint middle;
    double angle;
  };
  ZIMBody* boss = ZIMCreateBoss(box, ZIMProfile::Circle(50, 30, 10), 40, 5);
  ZIMBody* cone = ZIMCreateRevolve(&factory, {{0, 0}, {30, 0}, {0, 30}});
  for (const Row& row :
       {Row{box, {50, 0, 40}, ZIMPIBY2}, Row{hook, {20, 40, 5}, -ZIMPI / 4}, Row{hook, {40, 60, 5}, 3 * ZIMPI / 4},
        Row{hook, {80, 0, 5}, 0}, Row{hook, {30, 20, 5}, 0}, Row{boss, {50, 35, 40}, -ZIMPIBY2},
        Row{boss, {50, 35, 45}, ZIMPIBY2}, Row{cone, {0, 15, 0}, 3 * ZIMPI / 4}, Row{cone, {15, 0, 15}, 0}}) {
    const ZIMEdge* edge = EdgeCenteredAt(row.body, row.middle);
    const short convexity = static_cast<short>((row.angle > 0) - (row.angle < 0));
    for (int mask = 0; mask < 4; ++mask) {
      SCOPED_TRACE(testing::Message() << row.middle << " inverted " << mask);
      const ZIMBody* body = InvertFaces(row.body, edge, mask);
      const ZIMShell* shell = body->GetFirstShell();
      for (const ZIMCellIterator::Entry& use : edge->GetUsers(body)) {
        const auto* face = static_cast<ZIMFace*>(use.cell);
        const ZIMFace* across = GetAdjFace(edge, face, body);
        const short side = GetSideFaceVsShell(shell, face);
        short orientation = 0;
        const ZIMCrvParam param(0.3, edge->GetLimits());
        EXPECT_NEAR(edge->EvalSharpness(param, face, across, nullptr, &orientation, shell), row.angle, 1e-9);
        EXPECT_EQ(orientation, side * GetSideFaceVsShell(shell, across));
        ZIMTopSharpness whole;
        EXPECT_EQ(GetGlobalSharpness(nullptr, edge, face, body, whole), convexity ? kSharp : kSmooth);
        EXPECT_EQ(whole.convexity, convexity);
        EXPECT_EQ(edge->GetSharpness(face, across).convexity, convexity * side);
        EXPECT_EQ(IsSmoothEdge(nullptr, edge, face, body), convexity == 0);

        // The first matter normal turns into the second by the same angle, about the edge run with the face on its
        // left.
        double between = 0;
        ASSERT_TRUE(EvalSharpnessAngle(nullptr, edge, face, across, shell, shell, between));
        EXPECT_NEAR(between, -row.angle * side * use.side, 1e-9);
      }
    }
  }
}

TEST_F(Sharpness, TheMatterNormalPointsInwardsAndTheFaceLiesOnTheLeft) {
  const ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
  for (int mask = 0; mask < 4; ++mask) {
    const ZIMBody* body = InvertFaces(box, edge, mask);
    EXPECT_TRUE(IsValidOpenBody(body));
    for (const ZIMCellIterator::Entry& use : edge->GetUsers(body)) {
      ZIMMathPoint point;
      ZIMMathVector normal, tangent;
      ASSERT_TRUE(EvalOnCell(nullptr, edge->GetEndVertex(), edge, use.cell, kCellPointAndDirection, &point, &normal));
      ASSERT_TRUE(EvalOnEdge(edge, edge->GetEndVertex(), kCellDirection, nullptr, &tangent));
      const ZIMMathVector inwards = ZIMMathPoint(50, 30, 20) - point;
      EXPECT_GT(Dot(normal, inwards) * body->GetFirstShell()->GetCellOrientation(use.cell), 0);
      EXPECT_GT(Dot(Cross(normal, tangent), inwards) * use.side, 0);
    }
  }
}

TEST_F(Sharpness, ASmoothEdgeTellsHowEachFaceBends) {
  for (const auto& [middle, curvature] : {std::pair(ZIMMathPoint(80, 0, 5), 0.1), {ZIMMathPoint(30, 20, 5), -0.1}}) {
    const ZIMEdge* edge = EdgeCenteredAt(hook, middle);
    for (const int mask : {0, 3}) {
      const ZIMBody* body = InvertFaces(hook, edge, mask);
      for (const ZIMCellIterator::Entry& use : edge->GetUsers(body)) {
        const auto* face = static_cast<ZIMFace*>(use.cell);
        const double expected = face->IsPlanar() ? 0 : curvature;
        double found = 1;
        ASSERT_TRUE(ZIMTopTools::EvalTransversalCurvature(edge, edge->GetStartVertex(), face, found));
        EXPECT_NEAR(found * GetSideFaceVsShell(body->GetFirstShell(), face), expected, 1e-9);
        short convexity = 2;
        EvalGlobalConvexityOnFace(nullptr, edge, face, convexity, body->GetFirstShell());
        EXPECT_EQ(convexity, std::lround(10 * expected));
      }
    }
  }
}

TEST_F(Sharpness, SeamsFreeBordersAndStoredKinds) {
  const ZIMBody* torus = GetSampleSolids().back().build(&factory);
  const ZIMFace* whole = torus->GetFaces().First();
  for (const ZIMEdge* seam : torus->GetEdges()) EXPECT_EQ(seam->GetSharpness(whole, whole).kind, kSmooth);

  ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
  ZIMFace *top = FaceCenteredAt(box, {50, 30, 40}), *front = FaceCenteredAt(box, {50, 0, 20});
  ZIMTopSharpness sharpness;
  EXPECT_EQ(GetGlobalSharpness(nullptr, edge, top, ZIMCreateOpenShell(box, {top}), sharpness), kUnknownSharpness);
  edge->SetSharpness(top, front, kSmooth, 0);
  EXPECT_TRUE(IsSmoothEdge(nullptr, edge, top, box));
}

// Asked only whether two faces are smooth along an edge, the edge is measured up to its first sharp place: the answer
// is that of the whole measure, for frozen faces and for modifiable copies of them.
TEST(SmoothAlongEdge, AgreesWithTheWholeMeasureOnEveryEdgeOfTheSamples) {
  ZIMGeoFactory factory;
  for (const SampleSolid& sample : GetSampleSolids()) {
    SCOPED_TRACE(sample.name);
    const ZIMBody* solid = sample.build(&factory);
    ZIMBody* copies = factory.CreateBody();
    for (const ZIMEdge* edge : solid->GetEdges()) {
      const std::vector<ZIMCellIterator::Entry> users = edge->GetUsers(solid);
      if (users.size() != 2) continue;
      const auto *face1 = static_cast<const ZIMFace*>(users[0].cell),
                 *face2 = static_cast<const ZIMFace*>(users[1].cell);
      for (const auto& [first, second] :
           {std::pair(face1, face2),
            std::pair<const ZIMFace*, const ZIMFace*>(copies->CopyFace(face1), copies->CopyFace(face2))}) {
        ASSERT_TRUE(edge->IsOnBoundaryOf(first) && edge->IsOnBoundaryOf(second));
        EXPECT_EQ(IsSmoothAlongEdge(edge, first, second), edge->GetSharpness(first, second).kind == kSmooth);
        EXPECT_EQ(IsSmoothAlongEdge(edge, second, first), edge->GetSharpness(second, first).kind == kSmooth);
      }
    }
  }
}

// Asked in a shell, the search for a sharp place tells what the whole measure in that shell tells: in the solid's
// shell, and in a shell of one of the two faces alone, with the face outside it first or second.
TEST(SmoothAlongEdge, AgreesWithTheWholeMeasureInAShell) {
  ZIMGeoFactory factory;
  for (const SampleSolid& sample : GetSampleSolids()) {
    SCOPED_TRACE(sample.name);
    ZIMBody* solid = sample.build(&factory);
    for (const ZIMEdge* edge : solid->GetEdges()) {
      const std::vector<ZIMCellIterator::Entry> users = edge->GetUsers(solid);
      if (users.size() != 2 || users[0].cell == users[1].cell) continue;
      auto *face1 = static_cast<ZIMFace*>(users[0].cell), *face2 = static_cast<ZIMFace*>(users[1].cell);
      ZIMShell* alone = ZIMCreateOpenShell(solid, {face2})->GetFirstShell();
      for (const ZIMShell* shell : {solid->GetFirstShell(), alone}) {
        EXPECT_EQ(IsSmoothAlongEdge(edge, face1, face2, shell),
                  edge->GetSharpness(face1, face2, shell).kind == kSmooth);
        EXPECT_EQ(IsSmoothAlongEdge(edge, face2, face1, shell),
                  edge->GetSharpness(face2, face1, shell).kind == kSmooth);
      }
    }
  }
}

// Along a modifiable copy of one face of every edge of the samples, the turn asked at a place after the whole measure
// and the smoothness, either way round, is the turn there on a copy that nothing was asked about; once the copy is
// turned over, it is the turn on a new copy turned over.
TEST(SmoothAlongEdge, TheTurnAtAPlaceAfterTheWholeMeasureIsTheTurnThere) {
  ZIMGeoFactory factory;
  for (const SampleSolid& sample : GetSampleSolids()) {
    SCOPED_TRACE(sample.name);
    const ZIMBody* solid = sample.build(&factory);
    for (const ZIMEdge* edge : solid->GetEdges()) {
      const std::vector<ZIMCellIterator::Entry> users = edge->GetUsers(solid);
      if (users.size() != 2 || users[0].cell == users[1].cell) continue;
      const auto* other = static_cast<const ZIMFace*>(users[1].cell);
      const auto copyFace = [&] { return factory.CreateBody()->CopyFace(static_cast<const ZIMFace*>(users[0].cell)); };
      const ZIMCrvParam place(0.25, edge->GetLimits());
      ZIMFace *copy = copyFace(), *fresh = copyFace();
      edge->GetSharpness(copy, other);
      IsSmoothAlongEdge(edge, other, copy);
      EXPECT_EQ(edge->EvalSharpness(place, copy, other), edge->EvalSharpness(place, fresh, other));
      EXPECT_EQ(edge->EvalSharpness(place, other, copy), edge->EvalSharpness(place, other, fresh));
      copy->Invert();
      ZIMFace* inverted = copyFace();
      inverted->Invert();
      EXPECT_EQ(edge->EvalSharpness(place, copy, other), edge->EvalSharpness(place, inverted, other));
    }
  }
}

// Near half a degree, the search for a sharp place along modifiable copies, either way round, finds what the whole
// measure along the frozen faces finds.
TEST(SmoothAlongEdge, TellsTheTurnsOnEitherSideOfHalfADegree) {
  ZIMGeoFactory factory;
  for (const double degrees : {0.0, 0.3, 0.48, 0.52, 0.7, 90.0, 150.0}) {
    SCOPED_TRACE(degrees);
    const double turn = degrees * std::numbers::pi / 180;
    const ZIMBody* prism = ZIMCreatePrism(
        &factory, {{0, 0}, {40, 0}, {40 + 40 * std::cos(turn), 40 * std::sin(turn)}, {40, 60}, {0, 60}}, 10);
    const ZIMEdge* edge = EdgeCenteredAt(prism, {40, 0, 5});
    ASSERT_NE(edge, nullptr);
    const std::vector<ZIMCellIterator::Entry> users = edge->GetUsers(prism);
    ASSERT_EQ(users.size(), 2u);
    const auto *face1 = static_cast<const ZIMFace*>(users[0].cell), *face2 = static_cast<const ZIMFace*>(users[1].cell);
    ZIMBody* copies = factory.CreateBody();
    const ZIMFace *copy1 = copies->CopyFace(face1), *copy2 = copies->CopyFace(face2);
    const bool isSmooth = degrees < 0.5;
    EXPECT_EQ(edge->GetSharpness(face1, face2).kind == kSmooth, isSmooth);
    EXPECT_EQ(IsSmoothAlongEdge(edge, copy1, copy2), isSmooth);
    EXPECT_EQ(IsSmoothAlongEdge(edge, copy2, copy1), isSmooth);
  }
}

// A modifiable face keeps the turn asked at a place under its key: an edit of it is seen at the next asking.
TEST_F(Sharpness, AnEditOfAModifiableFaceIsSeenByTheTurnAtAPlace) {
  ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
  ZIMFace* front = FaceCenteredAt(box, {50, 0, 20});
  ZIMFace* copy = factory.CreateBody()->CopyFace(FaceCenteredAt(box, {50, 30, 40}));
  const ZIMCrvParam middle(0.5, edge->GetLimits());
  short orientation = 0;
  const double angle = edge->EvalSharpness(middle, copy, front, nullptr, &orientation);
  ASSERT_NEAR(std::abs(angle), std::numbers::pi / 2, 1e-9);
  ASSERT_EQ(edge->EvalSharpness(middle, copy, front), angle);

  copy->Invert();
  short inverted = 0;
  EXPECT_DOUBLE_EQ(edge->EvalSharpness(middle, copy, front, nullptr, &inverted), -angle);
  EXPECT_EQ(inverted, -orientation);
}

// A frozen edge between frozen faces answers from what it measured before; an edit around it must still be seen.
TEST_F(Sharpness, AnEditAroundAFrozenEdgeIsSeenAtTheNextAsking) {
  ZIMEdge* edge = EdgeCenteredAt(box, {50, 0, 40});
  ZIMFace *top = FaceCenteredAt(box, {50, 30, 40}), *front = FaceCenteredAt(box, {50, 0, 20});
  ASSERT_FALSE(edge->IsModifiable() || top->IsModifiable() || front->IsModifiable());

  // The shell that holds the frozen faces is turned over: the convex edge is now concave.
  BodySketch sketch(&factory);
  sketch.AddFacesOf(box);
  EXPECT_EQ(edge->GetSharpness(top, front, sketch.GetShell()), (ZIMTopSharpness{kSharp, 1}));
  sketch.GetShell()->Invert();
  EXPECT_EQ(edge->GetSharpness(top, front, sketch.GetShell()), (ZIMTopSharpness{kSharp, -1}));

  // A modifiable face along the frozen edge is turned over: without a shell, the convexity follows its normal.
  ZIMFace* copy = factory.CreateBody()->CopyFace(top);
  const short convexity = edge->GetSharpness(copy, front).convexity;
  ASSERT_NE(convexity, 0);
  copy->Invert();
  EXPECT_EQ(edge->GetSharpness(copy, front).convexity, -convexity);

  // A kind stored on the frozen edge overrides what it measured.
  EXPECT_EQ(edge->GetSharpness(top, front).kind, kSharp);
  edge->SetSharpness(top, front, kSmooth, 0);
  EXPECT_EQ(edge->GetSharpness(top, front), (ZIMTopSharpness{kSmooth, 0}));
}

// A face on a flat spline, u and v in [0, 1], runs past its end to u = 1.5, where it meets an upright plane; spans
// appended over [1, 2] raise the spline there, and tilt its normal along the edge they share.
TEST(SharpnessOnGrowingSurface, AFaceWhoseSurfaceGrowsInPlaceIsMeasuredAgain) {
  const ZIMKnotVector linear(1, {0, 1}, {2, 2});
  const std::vector<ZIMMathPoint> flat{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<ZIMMathPoint> raised{{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  // The turn at a place near the start of the edge, between a face on the spline and one on the plane.
  const auto turnOn = [&](ZIMGeoFactory* ioFactory, ZIMNurbsSurface* iSpline, const std::function<void()>& iGrow) {
    ZIMSurface* upright = ioFactory->CreatePlane(ZIMMathPlane({1.5, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    BodySketch sketch(ioFactory);
    const ZIMCrvLimits unit(0, 1);
    ZIMEdge* edge = sketch.AddEdge({ioFactory->CreatePLine({1.5, 0}, {1.5, 1}, iSpline, unit),
                                    ioFactory->CreatePLine({0, 0}, {1, 0}, upright, unit)});
    const ZIMFace* lying = sketch.AddFace(
        iSpline, {{sketch.AddLine(iSpline, {0, 0}, {1.5, 0}), {edge}, sketch.AddLine(iSpline, {1.5, 1}, {0, 0})}});
    const ZIMFace* standing = sketch.AddFace(
        upright, {{sketch.AddLine(upright, {0, -1}, {1, 0}), {edge, -1}, sketch.AddLine(upright, {0, 0}, {0, -1})}});
    const ZIMCrvParam place(0.25, edge->GetLimits());
    const double before = edge->EvalSharpness(place, lying, standing);
    if (!iGrow) return std::pair(before, before);
    iGrow();
    return std::pair(before, edge->EvalSharpness(place, lying, standing));
  };

  ZIMGeoFactory factory;
  ZIMNurbsSurface* spline = factory.CreateNurbsSurface(linear, linear, flat);
  const auto [before, after] = turnOn(&factory, spline, [&] {
    spline->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, raised});
  });
  ASSERT_NEAR(std::abs(before), std::numbers::pi / 2, 1e-9);

  ZIMGeoFactory fresh;
  std::vector<ZIMMathPoint> grown = flat;
  grown.insert(grown.end(), raised.begin() + 2, raised.end());
  const double measured =
      turnOn(&fresh, fresh.CreateNurbsSurface(ZIMKnotVector(1, {0, 1, 2}, {2, 1, 2}), linear, grown), {}).first;
  ASSERT_NEAR(std::abs(measured), 3 * std::numbers::pi / 4, 1e-9);
  EXPECT_NEAR(after, measured, 1e-12);
}

// A frozen face on a flat spline, u and v in [0, 1], runs past its end to u = 1.5, where it meets a frozen face on the
// same plane: the edge they share is smooth. Spans appended to the frozen spline over [1, 2] raise it by 45 degrees
// there, and the edge measured again is sharp.
TEST(SharpnessOnGrowingSurface, AFrozenEdgeIsMeasuredAgainOnceAFrozenSplineUnderItGainsSpans) {
  ZIMGeoFactory factory;
  const ZIMKnotVector linear(1, {0, 1}, {2, 2});
  ZIMNurbsSurface* spline = factory.CreateNurbsSurface(linear, linear, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  ZIMSurface* beyond = factory.CreatePlane(ZIMMathPlane({1.5, 0, 0}, {0, 1, 0}, {-1, 0, 0}));
  BodySketch sketch(&factory);
  const ZIMCrvLimits unit(0, 1);
  ZIMEdge* edge = sketch.AddEdge(
      {factory.CreatePLine({1.5, 0}, {1.5, 1}, spline, unit), factory.CreatePLine({0, 0}, {1, 0}, beyond, unit)});
  const ZIMFace* lying = sketch.AddFace(
      spline, {{sketch.AddLine(spline, {0, 0}, {1.5, 0}), {edge}, sketch.AddLine(spline, {1.5, 1}, {0, 0})}});
  const ZIMFace* further = sketch.AddFace(
      beyond, {{sketch.AddLine(beyond, {0, -1}, {1, 0}), {edge, -1}, sketch.AddLine(beyond, {0, 0}, {0, -1})}});
  sketch.GetBody()->Freeze();
  ASSERT_FALSE(edge->IsModifiable() || lying->IsModifiable() || further->IsModifiable() || spline->IsModifiable());
  ASSERT_EQ(edge->GetSharpness(lying, further).kind, kSmooth);

  spline->Append(true, {ZIMKnotVector(1, {1, 2}, {2, 2}), linear, {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}}});
  ASSERT_NEAR(std::abs(edge->EvalSharpness(ZIMCrvParam(0.5, edge->GetLimits()), lying, further)), std::numbers::pi / 4,
              1e-9);
  EXPECT_EQ(edge->GetSharpness(lying, further).kind, kSharp);
}

TEST_F(Sharpness, CornersAreConvexReflexOrFlatInEitherOrder) {
  struct Row {
    double x, y, turn;
    short convexity;
  };
  for (const Row& row :
       {Row{0, 0, ZIMPIBY2, 1}, Row{20, 40, ZIMPI / 4, -1}, Row{40, 60, 3 * ZIMPI / 4, 1}, Row{80, 0, 0, 0}}) {
    const ZIMEdge* upright = EdgeCenteredAt(hook, {row.x, row.y, 5});
    for (const ZIMFace* cap : {FaceCenteredAt(hook, {45, 30, 0}), FaceCenteredAt(hook, {45, 30, 10})}) {
      const ZIMVertex* vertex =
          upright->GetVertex(upright->GetStartVertex()->IsOnBoundaryOf(cap) ? kSideStart : kSideEnd);
      ZIMListPtrZIMEdge edges;
      ZIMTopTools::GetBnddEdgesOnFace(vertex, cap, edges);
      ASSERT_EQ(edges.Size(), 2);
      ZIMFace* inverted = factory.CreateBody()->CopyFace(cap);
      inverted->Invert();
      EXPECT_EQ(ComputeVertexConvexityInFaceHigh(nullptr, hook, vertex, cap), row.convexity);
      EXPECT_EQ(ComputeVertexConvexityInFace(nullptr, vertex, edges[1], edges[2], nullptr, cap), row.convexity);
      EXPECT_EQ(ComputeVertexConvexityInFace(nullptr, vertex, edges[1], edges[2], nullptr, inverted), row.convexity);
      double turn = -1;
      short orientation = 0;
      EXPECT_EQ(vertex->EvalSharpness(edges[1], edges[2], &turn, &orientation), row.convexity ? kSharp : kSmooth);
      EXPECT_NEAR(turn, row.turn, 1e-7);
      EXPECT_EQ(orientation, edges[1]->GetSideOnFace(cap) * edges[2]->GetSideOnFace(cap));
      // The turns between edges whose ways are found once are the vertex's own, to the bit, either way round.
      ZIMVertexTurns turns(vertex);
      for (const ZIMEdge* from : {static_cast<const ZIMEdge*>(edges[1]), upright}) {
        for (const ZIMEdge* into :
             {static_cast<const ZIMEdge*>(edges[2]), upright, static_cast<const ZIMEdge*>(edges[1])}) {
          double kept = -1, each = -2;
          short keptOrientation = 0, eachOrientation = 0;
          EXPECT_EQ(turns.EvalSharpness(from, into, &kept, &keptOrientation),
                    vertex->EvalSharpness(from, into, &each, &eachOrientation));
          EXPECT_EQ(kept, each);
          EXPECT_EQ(keptOrientation, eachOrientation);
          // Asked for the kind alone, it is told without the angle.
          EXPECT_EQ(turns.EvalSharpness(from, into), vertex->EvalSharpness(from, into, &each));
        }
      }
      EXPECT_EQ(TopologicalBasic::CheckTangencyContinuity(nullptr, cap, upright, hook, vertex), kSharp);
      EXPECT_EQ(TopologicalBasic::CheckTangencyContinuity(nullptr, cap, edges[1], hook, vertex), kSmooth);
    }
  }
}

TEST_F(Sharpness, ACuspIsToldFromTheWayItsEdgesPart) {
  // What a round corner leaves of a square has two cusps.
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  BodySketch sketch(&factory);
  const ZIMFace* face =
      sketch.AddFace(plane, {{sketch.AddLine(plane, {10, 0}, {10, 10}), sketch.AddLine(plane, {10, 10}, {0, 10}),
                              sketch.AddArc(plane, {0, 0}, 10, 0, ZIMPIBY2, -1)}});
  for (const ZIMVertex* vertex : face->GetVertices()) {
    EXPECT_EQ(ComputeVertexConvexityInFaceHigh(nullptr, sketch.GetBody(), vertex, face), 1);
    // A cusp turns through pi: sharp, whether the angle is asked or the kind alone.
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetBnddEdgesOnFace(vertex, face, edges);
    ASSERT_EQ(edges.Size(), 2);
    double angle = 0;
    EXPECT_EQ(ZIMVertexTurns(vertex).EvalSharpness(edges[1], edges[2]),
              vertex->EvalSharpness(edges[1], edges[2], &angle));
  }
}

TEST(CellGaps, WhatTheBodyHasAlreadyIsNoGap) {
  ZIMGeoFactory factory;
  const ZIMBody* cube = CreateRaisedCube(&factory);
  const ZIMEdge* edge = EdgeCenteredAt(cube, {5, 0, 10});
  const ZIMFace *top = FaceCenteredAt(cube, {5, 5, 10}), *front = FaceCenteredAt(cube, {5, 0, 5});
  const ZIMVertex *start = edge->GetStartVertex(), *end = edge->GetEndVertex();
  double gap = -1, cellGap = -1;
  ComputeGapOnVertex(nullptr, start, cube, gap);
  EXPECT_NEAR(gap, kSampleGap, 1e-9);
  EXPECT_EQ(edge->GetSharpness(top, front, cube->GetFirstShell()).convexity, 1);

  EXPECT_TRUE(ComputeGap(nullptr, start, edge, top, start, edge, front, gap, cellGap));
  EXPECT_NEAR(cellGap, kSampleGap, 1e-6);
  EXPECT_TRUE(ComputeGap(nullptr, start, start, top, start, start, front, gap, cellGap));
  EXPECT_FALSE(ComputeGap(nullptr, start, top, top, start, front, front, gap, cellGap));
  EXPECT_NEAR(gap, kSampleGap, 1e-9);
  EXPECT_FALSE(ComputeGap(nullptr, start, edge, top, end, edge, front, gap, cellGap));
  EXPECT_NEAR(gap, 10, 1e-6);
  EXPECT_THROW(ComputeGap(nullptr, start, edge, top, start, edge, FaceCenteredAt(cube, {5, 5, 0}), gap, cellGap),
               ZIMTopOpIntError);
}

// The gaps measured from one end to many others keep its point while nothing changes; a vertex that takes other
// points must be measured from where it is now.
TEST(CellGaps, AVertexThatTakesOtherPointsIsMeasuredAgain) {
  ZIMGeoFactory factory;
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  BodySketch sketch(&factory);
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(sketch.AddLine(plane, {0, 0}, {10, 0}).cell);
  ASSERT_TRUE(edge);
  const ZIMVertex *start = edge->GetStartVertex(), *end = edge->GetEndVertex();
  ZIMMacroPoint* points = start->GetMacroPoint();
  ASSERT_TRUE(points && points->IsModifiable());
  const ZIMMathPoint from = points->GetMathPoint(), to = end->GetMacroPoint()->GetMathPoint();
  double gap = -1, cellGap = -1;
  ComputeGap(nullptr, start, start, start, end, end, end, gap, cellGap);
  ASSERT_NEAR(gap, from.DistanceTo(to), 1e-9);

  const ZIMMathPoint moved = from + (to - from) * 0.25;
  points->SetPoints(std::vector<ZIMPoint*>{factory.CreateCartesianPoint(moved)});
  ComputeGap(nullptr, start, start, start, end, end, end, gap, cellGap);
  EXPECT_NEAR(gap, moved.DistanceTo(to), 1e-9);
}

TEST(CellGaps, TheTwoHalvesOfACylinderMeetAcrossItsSeamOnOneSide) {
  ZIMGeoFactory factory;
  const ZIMBody* rod = ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 10), 30);
  const ZIMFace *north = FaceCenteredAt(rod, {0, 5, 15}), *south = FaceCenteredAt(rod, {0, -5, 15});
  double total = 0;
  for (const double x : {10, -10}) {
    const ZIMVertex* vertex = EdgeCenteredAt(rod, {x, 0, 15})->GetStartVertex();
    double gap = -1, cellGap = -1, wayRound = -1;
    bool isAcrossSeam = false;
    EXPECT_TRUE(
        ComputeGap(nullptr, vertex, north, north, vertex, south, south, gap, cellGap, &isAcrossSeam, &wayRound));
    EXPECT_EQ(isAcrossSeam, wayRound > 0);
    total += wayRound;
  }
  EXPECT_NEAR(total, 20 * ZIMPI, 1e-9);
}

TEST(CellGaps, OnlyASliverCanDegenerate) {
  ZIMGeoFactory factory;
  const ZIMBody* sheet = ZIMCreateBox(&factory, 100, 60, 0.01);
  EXPECT_TRUE(IsFaceCanBeDegenerated(FaceCenteredAt(sheet, {50, 0, 0}), 0.02));
  EXPECT_FALSE(IsFaceCanBeDegenerated(FaceCenteredAt(sheet, {50, 0, 0}), 0.005));
  EXPECT_FALSE(IsFaceCanBeDegenerated(FaceCenteredAt(sheet, {50, 30, 0}), 0.02));
}

// A collection that frees an edge frees what was measured along it. A body kept after each collection takes the blocks
// that the collected edges leave, so that the next box's edges lie elsewhere and keep measures of their own.
TEST(KeptSharpness, ABoxMeasuredRemovedAndCollectedLeavesTheFactoryAsItWas) {
  ZIMGeoFactory factory;
  const auto measureAndCollect = [&] {
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    for (const ZIMEdge* edge : box->GetEdges()) {
      const std::vector<ZIMCellIterator::Entry> users = edge->GetUsers(box);
      ASSERT_EQ(users.size(), 2U);
      edge->EvalSharpness(ZIMCrvParam(0.3, edge->GetLimits()), static_cast<const ZIMFace*>(users[0].cell),
                          static_cast<const ZIMFace*>(users[1].cell));
    }
    factory.Remove(box, ZIMRemoveMode::kWithDependencies);
    factory.Collect();
  };
  // The first round gives the map of measures its room.
  measureAndCollect();
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(ZIMCreateBox(&factory, 100, 60, 40));
    factory.Collect();
    const std::size_t held = factory.GetNbStoredBytes();
    measureAndCollect();
    EXPECT_EQ(factory.GetNbStoredBytes(), held) << "round " << round;
  }
}

}  // namespace
