#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/process_services.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "healing/healing_fixture.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/measures.h"

namespace {

using HealingTest = HealingFixture;
using testing::HasSubstr;

/// A cube whose front, back, top and bottom are each two coplanar faces, which meet at x = 5.
ZIMBody* CreateSplitCube(ZIMGeoFactory* ioFactory) {
  std::vector<ZIMMathPoint> points;
  for (const double x : {0, 5, 10}) points.insert(points.end(), {{x, 0, 0}, {x, 10, 0}, {x, 10, 10}, {x, 0, 10}});
  std::vector<std::vector<int>> faces{{4, 3, 2, 1}, {9, 10, 11, 12}};
  for (const int ring : {0, 4}) {
    for (int i = 1; i <= 4; ++i) faces.push_back({ring + i, ring + i % 4 + 1, ring + i % 4 + 5, ring + i + 4});
  }
  return ZIMCreatePolyhedron(ioFactory, points, faces);
}

ZIMBody* OpenShellOf(ZIMBody* iBody, const std::vector<ZIMMathPoint>& iFaceCenters) {
  ZIMListPtrZIMFace faces;
  for (const ZIMMathPoint& center : iFaceCenters) faces.Append(FaceCenteredAt(iBody, center));
  return ZIMCreateOpenShell(iBody, faces);
}

TEST_F(HealingTest, GlobalHealingClosesTheRaisedCube) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  ASSERT_NEAR(MeasureGap(cube), kSampleGap, 1e-9);
  const FactoryLeakCheck leaks(&factory);
  const int firstKey = ZIMGiveUniqueAttributeKey();
  auto healing = GlobalHealing(cube);
  ZIMBody* healed = RunOn(cube, *healing);

  ExpectValidSolid(healed, 1001);
  EXPECT_LT(MeasureGap(healed), kResolution);
  EXPECT_FALSE(healed->IsModifiable());
  EXPECT_EQ(healing->GetNbResidualGapEdges(), 0);
  EXPECT_EQ(healing->GetNbIntersectionsKO(), 0);

  bool isAvailable = false;
  ZIMListPtrZIMEdge edges, inputEdges;
  ZIMRawColldouble gapsAfter, gapsBefore;
  healing->GetRecomputedEdges(isAvailable, edges, &inputEdges, &gapsAfter, &gapsBefore);
  EXPECT_EQ(edges.Size(), 8);  // the top's, and the uprights
  for (int i = 1; i <= edges.Size(); ++i) {
    EXPECT_TRUE(edges[i]->IsInBody(healed));
    EXPECT_NEAR(gapsBefore[i], MeasureGap(inputEdges[i], cube), 1e-6);
    EXPECT_LT(gapsAfter[i], kResolution);
  }

  healing.reset();
  const int lastKey = ZIMGiveUniqueAttributeKey();
  for (const ZIMGeometry* object : factory.GetObjectsSince(0)) {
    for (int key = firstKey; key < lastKey; ++key)
      EXPECT_EQ(object->GetAttribute(key), nullptr) << object->GetClassName();
  }
  EXPECT_TRUE(cube->GetTouched().empty());
  factory.Remove(healed, ZIMRemoveMode::kWithDependencies);
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(HealingTest, OldLevelsHealSharpEdgesOnlyOnRequest) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  for (const int level : {1, ZIMQRXVersionLevel_TopHeal_SharpEdges - 1}) {
    SCOPED_TRACE(level);
    config = ZIMSoftwareConfiguration(level);
    const auto smoothOnly = GlobalHealing(cube);
    EXPECT_NEAR(MeasureGap(RunOn(cube, *smoothOnly)), kSampleGap, 1e-9);
    EXPECT_TRUE(RecomputedInputEdges(*smoothOnly).IsEmpty());

    const auto sharpToo = GlobalHealing(cube);
    sharpToo->SetSharpAndSmoothMode();
    ExpectValidSolid(RunOn(cube, *sharpToo), 1001);
  }
}

TEST_F(HealingTest, AScarEdgeAloneIsRecomputed) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  ZIMEdge* scar = EdgeCenteredAt(cube, {5, 0, 10});
  const auto healing = Healing(cube);
  healing->AddScarEdge(scar);
  healing->AddScarEdge(EdgeCenteredAt(cube, {5, 0, 0}));                         // has no gap
  healing->AddScarEdge(EdgeCenteredAt(CreateRaisedCube(&factory), {5, 0, 10}));  // of another body
  ZIMBody* healed = RunOn(cube, *healing);

  EXPECT_EQ(RecomputedInputEdges(*healing), ZIMListPtrZIMEdge{scar});
  EXPECT_LT(MeasureGap(EdgeCenteredAt(healed, {5, 0, 10}), healed), kResolution);
  EXPECT_NEAR(MeasureGap(EdgeCenteredAt(healed, {5, 10, 10}), healed), kSampleGap, 1e-9);
}

TEST_F(HealingTest, WhatNeedsNoHealingIsShared) {
  ZIMBody* raised = CreateRaisedCube(&factory);
  const auto belowTrigger = Healing(raised);
  belowTrigger->AddScarEdge(EdgeCenteredAt(raised, {5, 0, 10}));
  belowTrigger->SetEdgeGapTriggerValue(2 * kSampleGap);
  EXPECT_EQ(RunOn(raised, *belowTrigger)->GetEdges(), raised->GetEdges());
  EXPECT_TRUE(RecomputedInputEdges(*belowTrigger).IsEmpty());

  ZIMBody* sound = ZIMCreateBox(&factory, 10, 10, 10);
  const auto healing = GlobalHealing(sound);
  EXPECT_EQ(RunOn(sound, *healing)->GetFaces(), sound->GetFaces());
  EXPECT_TRUE(RecomputedInputEdges(*healing).IsEmpty());
}

TEST_F(HealingTest, ScarVerticesHealTheirEdgesExceptFrozenOnes) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  ZIMEdge* upright = EdgeCenteredAt(cube, {0, 0, 5});
  const auto healing = Healing(cube);
  for (ZIMVertex* vertex : cube->GetVertices()) healing->AddScarVertex(vertex);
  healing->AddFrozenEdge(upright);
  ZIMBody* healed = RunOn(cube, *healing);

  EXPECT_EQ(RecomputedInputEdges(*healing).Size(), 7);
  EXPECT_EQ(EdgeCenteredAt(healed, {0, 0, 5})->GetCurve(), upright->GetCurve());
  ExpectValidSolid(healed, 1001);
}

TEST_F(HealingTest, GlobalHealingClosesSolidsOfAllKinds) {
  const auto perturbedWave = [&](double change) {
    std::array<double, 16> heights{8, 9, 7, 8, 9, 12, 6, 9, 7, 5, 11, 8, 8, 9, 8, 7};
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] += change * std::cos(2.0 * i);
    return ZIMCreateWave(&factory, 30, 20, heights);
  };
  const auto topOf = [](const ZIMBody* wave) { return FaceCenteredAt(wave, {15, 10, 8})->GetSurface(); };
  ZIMBody* wave = perturbedWave(0);
  const ZIMBody* newWave = perturbedWave(kSampleGap);
  const auto cylinder = [&] { return ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 5), 10); };
  const ZIMProfile slot{{0, 0}, {20, 0}, ZIMProfile::Arc(25, 5), {20, 10}, {0, 10}};
  const auto pyramid = ZIMCreatePolyhedron(&factory, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 6}},
                                           {{4, 3, 2, 1}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}});
  const struct {
    const char* name;
    ZIMBody* body;
    double volume;
  } cases[] = {
      {"lowered cube", CreateRaisedCube(&factory, -kSampleGap), 999},
      {"raised cap", ShiftFace(cylinder(), {0, 0, 10}, {0, 0, kSampleGap}), 25 * ZIMPI * 10.01},
      {"lowered cap", ShiftFace(cylinder(), {0, 0, 10}, {0, 0, -kSampleGap}), 25 * ZIMPI * 9.99},
      {"slot", ShiftFace(ZIMCreatePrism(&factory, slot, 10), {12, 5, 10}, {0, 0, kSampleGap}), slot.GetArea() * 10.01},
      {"bicubic top", SwapSurfaces(wave, {{topOf(wave), topOf(newWave)}}), ComputeVolume(newWave)},
      {"coplanar faces", ShiftFace(CreateSplitCube(&factory), {7.5, 0, 5}, {kSampleGap, 0, 0}), 1000},
      {"overlapping faces", ShiftFace(CreateSplitCube(&factory), {7.5, 0, 5}, {-kSampleGap, 0, 0}), 1000},
      {"four faces at a vertex", ShiftFace(pyramid, {5, 2.5, 3}, {kSampleGap, 0, 0}), 200},
      {"all sides of a prism", CreateGappedPrism(&factory, 12), GetHealedPrismVolume(12)},
  };
  for (const auto& [name, body, volume] : cases) {
    SCOPED_TRACE(name);
    EXPECT_GT(MeasureGap(body), 5 * kResolution);
    const auto healing = GlobalHealing(body);
    ZIMBody* healed = nullptr;
    EXPECT_NO_THROW(healed = RunOn(body, *healing));
    if (!healed) continue;
    EXPECT_LT(MeasureGap(healed), kResolution);
    ExpectValidSolid(healed, volume, 1e-6 * volume);
    EXPECT_EQ(healing->GetNbResidualGapEdges(), 0);
  }
}

/// The raised cube and, beside it in its shell, a cylinder of radius 5 and height 10 about the upright through (30, 0),
/// whose side is one face closed round a seam edge. Each rim is iNbRimEdges edges: a closed edge when there is one.
ZIMBody* CreateRaisedCubeBesideSeamedCylinder(ZIMGeoFactory* ioFactory, int iNbRimEdges) {
  constexpr double radius = 5, height = 10, turn = ZIM2PI * radius;
  const ZIMSurParam center(30, 0);
  ZIMSurface* side = ioFactory->CreateCylinder(ZIMMathAxis(ZIMMathPoint(30, 0, 0)), radius, 0, height, 0, ZIM2PI);
  ZIMSurface* bottom = ioFactory->CreatePlane(ZIMMathPlane({}, {1, 0, 0}, {0, -1, 0}));
  ZIMSurface* top = ioFactory->CreatePlane(ZIMMathPlane({0, 0, height}, {1, 0, 0}, {0, 1, 0}));
  BodySketch sketch(ioFactory);
  sketch.AddFacesOf(CreateRaisedCube(ioFactory));
  ZIMPLine* seamStart = ioFactory->CreatePLine({0, 0}, {0, height}, side);
  ZIMPLine* seamEnd = ioFactory->CreatePLine({turn, 0}, {turn, height}, side);
  ZIMEdge* seam = sketch.AddEdge({seamStart, seamEnd});

  std::vector<ZIMEdge*> lowRims, highRims;
  for (int i = 0; i < iNbRimEdges; ++i) {
    const double start = ZIM2PI * i / iNbRimEdges, end = ZIM2PI * (i + 1) / iNbRimEdges;
    const double startU = radius * start, endU = radius * end;
    lowRims.push_back(
        sketch.AddEdge({ioFactory->CreatePLine({startU, 0}, {endU, 0}, side),
                        ioFactory->CreatePCircle(radius, center, start, end, bottom, ZIMCrvLimits(startU, endU), -1)}));
    highRims.push_back(sketch.AddEdge({ioFactory->CreatePLine({startU, height}, {endU, height}, side),
                                       ioFactory->CreatePCircle(radius, center, start, end, top)}));
  }

  // The side runs along the low rim, up the seam at the end of the turn, back along the high rim and down the seam at
  // its start. Each cap runs counter-clockwise about its normal.
  BodySketch::Loop around, low, high;
  for (ZIMEdge* rim : lowRims) around.push_back({rim, 1});
  around.push_back({seam, 1, seamEnd});
  for (auto rim = highRims.rbegin(); rim != highRims.rend(); ++rim) around.push_back({*rim, -1});
  around.push_back({seam, -1, seamStart});
  for (auto rim = lowRims.rbegin(); rim != lowRims.rend(); ++rim) low.push_back({*rim, -1});
  for (ZIMEdge* rim : highRims) high.push_back({rim});
  sketch.AddFace(side, {around});
  sketch.AddFace(bottom, {low});
  sketch.AddFace(top, {high});
  sketch.MakeSolid();
  sketch.GetBody()->Completed(true);
  return sketch.GetBody();
}

TEST_F(HealingTest, ASeamOrAClosedEdgeIsRefusedWhereTheHealingMeetsIt) {
  ZIMBody* beside = CreateRaisedCubeBesideSeamedCylinder(&factory, 2);
  const struct {
    const char* name;
    ZIMBody* body;
    bool isExternalData;
    int error;
  } cases[] = {
      {"a seam away from the gap", beside, false, 0},
      {"a seam in the external data mode", beside, true, kBadTopology},
      {"a seam at a gap", ShiftFace(CreateRaisedCubeBesideSeamedCylinder(&factory, 2), {30, 0, 10}, {0, 0, kSampleGap}),
       false, kBadTopology},
      {"a closed edge away from the gap", CreateRaisedCubeBesideSeamedCylinder(&factory, 1), false, kBadTopology},
      {"a seam alone at the poles",
       std::ranges::find(GetSampleSolids(), "SphereWithSeam", &SampleSolid::name)->build(&factory), false,
       kBadTopology},
  };
  for (const auto& [name, body, isExternalData, error] : cases) {
    SCOPED_TRACE(name);
    const BodySnapshot snapshot(body);
    const auto healing = GlobalHealing(body);
    if (isExternalData) healing->SetExternalDataMode(), healing->SetNoHealForFreeBorders();
    EXPECT_EQ(RaisedId([&] { healing->Run(); }), error);
    EXPECT_TRUE(snapshot.IsUnchanged());
    if (error == 0) ExpectValidSolid(healing->GetResult(), 1001 + 250 * ZIMPI, 1e-6);
  }
}

TEST_F(HealingTest, ASmoothEdgeOfAnOpenShellHealsAtEveryLevel) {
  ZIMBody* front = OpenShellOf(CreateSplitCube(&factory), {{2.5, 0, 5}, {7.5, 0, 5}});
  ZIMBody* sheet = ShiftFace(front, {7.5, 0, 5}, {kSampleGap, 0, 0});
  for (const int level : {1, ZIMQRXVersionLevel_TopHeal_SharpEdges - 1, +ZIMQRXNewestLevel}) {
    for (const int borders : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << level << " " << borders);
      config = ZIMSoftwareConfiguration(level);
      const auto healing = GlobalHealing(sheet);
      if (borders == 1) healing->KeepForeignPCurvesOfBorderEdges();
      if (borders == 2) healing->SetNoHealForFreeBorders();
      ZIMBody* healed = RunOn(sheet, *healing);
      EXPECT_LT(MeasureGap(EdgeCenteredAt(healed, {5, 0, 5}), healed), kResolution);
      EXPECT_NEAR(ComputeArea(healed), 100.1, 1e-3);
      if (borders == 2) {
        EXPECT_EQ(RecomputedInputEdges(*healing).Size(), 1);
      }
    }
  }
}

/// Two rectangles of 5 by 10 on either side of an edge on the z axis: one along x, one against the direction.
ZIMBody* CreateHinge(ZIMGeoFactory* ioFactory, const ZIMMathVector& iDirection) {
  BodySketch sketch(ioFactory);
  ZIMSurface* a = ioFactory->CreatePlane(ZIMMathPlane({}, {1, 0, 0}, {0, 0, 1}));
  ZIMSurface* b = ioFactory->CreatePlane(ZIMMathPlane({}, iDirection, {0, 0, 1}));
  ZIMEdge* spine =
      sketch.AddEdge({ioFactory->CreatePLine({0, 10}, {0, 0}, a), ioFactory->CreatePLine({0, 10}, {0, 0}, b)});
  sketch.AddFace(a, {{{spine},
                      sketch.AddLine(a, {0, 0}, {5, 0}),
                      sketch.AddLine(a, {5, 0}, {5, 10}),
                      sketch.AddLine(a, {5, 10}, {0, 10})}});
  sketch.AddFace(b, {{{spine, -1},
                      sketch.AddLine(b, {0, 10}, {-5, 10}),
                      sketch.AddLine(b, {-5, 10}, {-5, 0}),
                      sketch.AddLine(b, {-5, 0}, {0, 0})}});
  return sketch.GetBody();
}

TEST_F(HealingTest, FreeBordersFollowASmoothOrSharpEdge) {
  for (const ZIMMathVector direction : {ZIMMathVector(1, 0, 0), {0, 1, 0}}) {
    SCOPED_TRACE(direction);
    ZIMBody* hinge = ShiftFace(CreateHinge(&factory, direction), {2.5, 0, 5}, {kSampleGap, 0, 0});
    ZIMBody* healed = RunOn(hinge, *GlobalHealing(hinge));
    EXPECT_TRUE(IsValidOpenBody(healed));
    EXPECT_NEAR(ComputeArea(healed), 100.1, 1e-6);
  }
}

TEST_F(HealingTest, PartedTangentFacesKeepTheirGapAndAreReported) {
  ZIMBody* block = CreatePartedTangentBlock(&factory);
  const auto healing = GlobalHealing(block);
  healing->SetSharpAndSmoothMode();
  healing->SetGenHealMode();
  ZIMBody* healed = RunOn(block, *healing);

  ZIMEdge* parted = EdgeCenteredAt(healed, {16, 0, 5});
  EXPECT_NEAR(MeasureGap(parted, healed), kSampleGap, kResolution);
  ZIMListPtrZIMEdge edges, inputEdges;
  healing->GetResidualNormalGapEdges(edges, &inputEdges);
  ASSERT_TRUE(edges.Contains(parted));
  EXPECT_EQ(inputEdges[edges.Locate(parted)], EdgeCenteredAt(block, {16, 0, 5}));
}

TEST_F(HealingTest, AMixedVertexWithOneSharpEdgeFreezes) {
  // Round (5, 0, 10): a border, the smooth edge of the front, the sharp edge to the top, and a border.
  ZIMBody* corner = OpenShellOf(CreateSplitCube(&factory), {{2.5, 0, 5}, {7.5, 0, 5}, {7.5, 5, 10}});
  ZIMBody* shell = ShiftFace(corner, {7.5, 5, 10}, {0, 0, kSampleGap});
  const auto healing = GlobalHealing(shell);
  ZIMBody* healed = RunOn(shell, *healing);

  ZIMListPtrZIMEdge edges, inputEdges;
  healing->GetResidualGapEdges(edges, &inputEdges);
  ASSERT_EQ(inputEdges, ZIMListPtrZIMEdge{EdgeCenteredAt(shell, {7.5, 0, 10})});
  EXPECT_EQ(edges.First()->GetCurve(), inputEdges.First()->GetCurve());
  EXPECT_NEAR(MeasureGap(edges.First(), healed), kSampleGap, 1e-9);
  EXPECT_EQ(healing->GetNbIntersectionsKO(), 0);
}

/// Rectangles of height 10, each a shell, that reach out from one edge on the z axis to the tips.
ZIMBody* CreateFins(ZIMGeoFactory* ioFactory, const std::vector<ZIMMathPoint>& iTips) {
  BodySketch sketch(ioFactory);
  std::vector<ZIMSurface*> planes;
  std::vector<ZIMCurve*> spineCurves;
  for (const ZIMMathPoint& tip : iTips) {
    planes.push_back(ioFactory->CreatePlane(ZIMMathPlane({}, tip.AsVector(), {0, 0, 1})));
    spineCurves.push_back(ioFactory->CreatePLine({0, 10}, {0, 0}, planes.back()));
  }
  ZIMEdge* spine = sketch.AddEdge(spineCurves);
  ZIMBody* body = sketch.GetBody();
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const double width = iTips[i].AsVector().Norm();
    ZIMFace* face = sketch.AddFace(planes[i], {{{spine},
                                                sketch.AddLine(planes[i], {0, 0}, {width, 0}),
                                                sketch.AddLine(planes[i], {width, 0}, {width, 10}),
                                                sketch.AddLine(planes[i], {width, 10}, {0, 10})}});
    ZIMShell* shell = body->CreateShell();
    shell->AddCell(face);
    body->AddDomain(shell);
  }
  body->RemoveDomain(sketch.GetShell());
  body->Completed(true);
  return body;
}

TEST_F(HealingTest, ANonManifoldEdgeHealsInTheSketcherMode) {
  // Two fins move along the third, which has to give way.
  const ZIMMathVector shift(0, kSampleGap, 0);
  ZIMBody* sound = CreateFins(&factory, {{10, 0, 0}, {-6, -8, 0}, {0, 10, 0}});
  std::vector<std::pair<ZIMSurface*, ZIMSurface*>> swaps;
  ZIMListPtrZIMSurface moved;
  for (const ZIMFace* face : {sound->GetFaces()[1], sound->GetFaces()[2]}) {
    moved.Append(swaps.emplace_back(face->GetSurface(), CreateShiftedPlane(face, shift)).second);
  }
  ZIMBody* fins = SwapSurfaces(sound, swaps);
  ASSERT_NEAR(MeasureGap(fins), kSampleGap, 1e-9);

  const auto healing = ZIMCreateTopHealOperator(&factory, {&config}, fins, nullptr);
  healing->Set3DSketcherMode();
  healing->SetFlexibleSurfaces(moved);
  for (const ZIMMathPoint foot : {ZIMMathPoint(0, 0, 0), {10, 0, 0}, {-6, -8, 0}}) {
    const ZIMEdge* upright = EdgeCenteredAt(fins, foot + ZIMMathVector(0, 0, 5));
    for (ZIMVertex* vertex : {upright->GetStartVertex(), upright->GetEndVertex()}) {
      const ZIMMathPoint initial = foot + ZIMMathVector(0, 0, vertex->GetMathPoint().GetZ());
      healing->AddScarVertex(vertex);
      healing->SetTargetPoint(vertex, initial + shift, initial);
    }
  }
  ZIMBody* healed = RunOn(fins, *healing);

  EXPECT_LT(MeasureGap(healed), kResolution);
  EXPECT_EQ(EdgeCenteredAt(healed, {0, 0, 5})->GetUsers(healed).size(), 3u);
  EXPECT_NEAR(ComputeArea(healed), 299.9, 1e-6);
  const ZIMBodyCheckReport report = CheckBody(healed, {.allowFreeBorders = true});
  for (const ZIMBodyFault& fault : report.GetFaults()) {
    EXPECT_THAT(fault.kind, testing::AnyOf(ZIMBodyFaultKind::kNonManifoldEdge, ZIMBodyFaultKind::kNonManifoldVertex))
        << fault.text;
  }
}

TEST_F(HealingTest, ExternalDataHealsWithoutItsFreeBorders) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  const auto healing = GlobalHealing(cube);
  healing->SetExternalDataMode();
  healing->SetNoHealForFreeBorders();
  healing->SetFreezeOff();
  ZIMBody* healed = RunOn(cube, *healing);
  EXPECT_TRUE(healed->IsModifiable());
  ExpectValidSolid(healed, 1001);
}

TEST_F(HealingTest, ConflictingOptionsRaise) {
  using Operator = ZIMTopHealOperator;
  ZIMBody* cube = CreateRaisedCube(&factory);
  ZIMFace* top = FaceCenteredAt(cube, {5, 5, 10});
  ZIMEdge* edge = top->GetEdges().First();
  ZIMVertex* vertex = edge->GetStartVertex();
  const std::function<void(Operator&)> conflicts[] = {
      [](Operator& op) { op.SetHealEdgesOnly(); },
      [](Operator& op) { op.Set3DSketcherMode(), op.SetExternalDataMode(), op.SetNoHealForFreeBorders(); },
      [](Operator& op) { op.SetFlexibleMode(), op.KeepForeignPCurvesOfBorderEdges(); },
      [](Operator& op) { op.SetExternalDataMode(); },
      [](Operator& op) { op.SetEdgeGapTriggerValue(0.999 * kResolution); },
      [](Operator& op) { op.SetVertexGapTriggerValue(std::nan("")); },
      [&](Operator& op) { op.AddScarEdge(edge), op.SetGlobalHealing(); },
      [&](Operator& op) { op.AddScarEdge(edge), op.SetFlexibleMode(); },
      [&](Operator& op) {
        op.SetFlexibleMode(), op.SetNewSurfsOfFaces({top}, {CreateShiftedPlane(top, {0, 0, 1})});
      },
      [&](Operator& op) { op.SetTargetPoint(vertex, {}, {}); },
      [&](Operator& op) {
        op.Set3DSketcherMode(), op.SetTargetPoint(vertex, {}, {}), op.SetTargetPoint(vertex, {}, {});
      },
      [&](Operator& op) { op.SetResCurve(edge, nullptr); },
      [&](Operator& op) { op.SetFlexibleSurfaces({top->GetSurface()}); },
      [&](Operator& op) { op.SetFlexibleMode(), op.SetNewSurfsOfFaces({top}, {}); },
      [&](Operator& op) {
        op.SetFlexibleMode(), op.SetFlexibleSurfaces({top->GetSurface()}),
            op.SetNewSurfsOfFaces({top}, {top->GetSurface()});
      },
  };
  for (const auto& conflict : conflicts) {
    SCOPED_TRACE(&conflict - conflicts);
    const auto healing = Healing(cube);
    try {
      conflict(*healing);
      healing->Run();
      ADD_FAILURE() << "accepted";
    } catch (const ZIMTopOpIntError& error) {
      EXPECT_EQ(error.GetId(), kInvalidInput);
      EXPECT_EQ(error.GetMsgId(), "TopOpIntInvalidInput");
    }
    EXPECT_EQ(RaisedId([&] { healing->GetResultBody(); }), kBadTopology);
  }
}

TEST_F(HealingTest, ARunWithoutResultFailsAndAnUnreadResultGoes) {
  ZIMBody* cube = CreateRaisedCube(&factory);
  const FactoryLeakCheck leaks(&factory);
  EXPECT_EQ(ZIMCreateTopHealOperator(&factory, {&config}, cube, nullptr)->Run(), -1);
  EXPECT_EQ(ZIMCreateTopHealOperator(&factory, {&config}, nullptr, nullptr)->Run(), -1);
  EXPECT_EQ(GlobalHealing(cube)->Run(), 0);
  EXPECT_TRUE(leaks.IsClean());
}

TEST_F(HealingTest, DebugSwitchesEvaluateTheResultAndNeverFollowAPlantedLink) {
  namespace fs = std::filesystem;
  std::string directory = fs::temp_directory_path() / "healing-XXXXXX";
  ASSERT_NE(mkdtemp(directory.data()), nullptr);
  const fs::path traceFile = fs::path(directory) / "_HealingDbg.txt", victim = fs::path(directory) / "victim";
  const DebugSwitches switches{
      {"Healing_DbgMode", "Yes"}, {"Healing_PerfoMode", "No"}, {"Healing_Dump", "10"}, {"TMPDIR", directory.c_str()}};
  std::ostringstream trace;
  ZIMBody* cube = CreateRaisedCube(&factory);

  const auto local = Healing(cube);
  local->AddScarEdge(EdgeCenteredAt(cube, {5, 0, 10}));
  std::ostream* sink = ZIMQRXOutput::GetOut().GetSink();
  ZIMQRXOutput::GetOut().SetSink(&trace);
  EXPECT_NO_THROW(RunOn(cube, *local));
  ZIMQRXOutput::GetOut().SetSink(sink);
  EXPECT_THAT(trace.str(), HasSubstr("Nb Edges recalculees et OK = 1\n           soit en %        : 100.0"));
  EXPECT_EQ(local->GetNbEdgeGaps(), 0);
  EXPECT_TRUE(local->CheckResult());
  EXPECT_EQ(RaisedId([&] { local->CheckResult(); }), kBadTopology);
  EXPECT_GT(fs::file_size(traceFile), 1000u);

  fs::remove(traceFile);
  std::ofstream(victim) << "intact";
  fs::create_symlink(victim, traceFile);
  config = ZIMSoftwareConfiguration(ZIMQRXVersionLevel_TopHeal_SharpEdges - 1);
  const auto smoothOnly = GlobalHealing(cube);
  RunOn(cube, *smoothOnly);
  EXPECT_EQ(smoothOnly->GetNbEdgeGaps(), 4);
  EXPECT_EQ(smoothOnly->GetNbVertexGaps(), 4);
  EXPECT_NEAR(smoothOnly->GetEdgeSumGaps(), 4 * kSampleGap, 1e-9);
  EXPECT_NEAR(smoothOnly->GetVertexMaxGap(), kSampleGap, 1e-9);
  EXPECT_TRUE(smoothOnly->CheckResult());
  EXPECT_EQ(fs::file_size(victim), 6u);
  fs::remove_all(directory);
}

}  // namespace
