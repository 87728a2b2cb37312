#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "support/test_names.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMLoop.h"

// A face of many edges takes the (u, v) boxes of the uses that it keeps from the face it replaces. Each edit below
// changes a kept use between the two asks: the new face must answer what a face asked for the first time answers.

namespace {

/// A modifiable square [0, 100] x [0, 100] on the plane z = 0, whose lower side is 37 edges, the first of them a
/// straight p-spline unless all are to be p-lines, and whose right side goes from (100, 0) to (100, 100).
struct ManySidedFace {
  static constexpr int kLowerEdges = 37;

  explicit ManySidedFace(bool iAllLines = false) {
    const ZIMKnotVector knots(2, {0, 100.0 / kLowerEdges}, {3, 3});
    if (!iAllLines)
      firstCurve = factory.CreatePNurbs(plane, knots, {{0, 0}, {50.0 / kLowerEdges, 0}, {100.0 / kLowerEdges, 0}});
    BodySketch::Loop outer{{iAllLines ? sketch.AddLine(plane, {0, 0}, {100.0 / kLowerEdges, 0})
                                      : ZIMOrientedCell(sketch.AddEdge({firstCurve}))}};
    for (int i = 1; i < kLowerEdges; ++i)
      outer.push_back(sketch.AddLine(plane, {100.0 * i / kLowerEdges, 0}, {100.0 * (i + 1) / kLowerEdges, 0}));
    outer.push_back(sketch.AddLine(plane, {100, 0}, {100, 100}));
    right = static_cast<ZIMEdge*>(outer.back().cell);
    outer.push_back(sketch.AddLine(plane, {100, 100}, {0, 100}));
    outer.push_back(sketch.AddLine(plane, {0, 100}, {0, 0}));
    face = sketch.AddFace(plane, {outer});
  }

  /// A new face on the same side of the plane that takes over the loop.
  ZIMFace* TakeOver() {
    ZIMFace* next = sketch.GetBody()->CreateFace();
    next->SetSurface(plane, 1);
    next->AddLoop(face->GetLoop(1));
    return next;
  }

  ZIMGeoFactory factory;
  BodySketch sketch{&factory};
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  ZIMPNurbs* firstCurve = nullptr;
  ZIMEdge* right = nullptr;
  ZIMFace* face = nullptr;
};

struct Edit {
  const char* name;
  std::function<void(ManySidedFace&)> apply;
  /// A place that the limits hold after the edit and not before.
  std::optional<ZIMSurParam> limitsReach;
};

const std::vector<Edit> kEdits = {
    {"nothing", [](ManySidedFace&) {}, std::nullopt},
    {"a use takes another p-curve",
     [](ManySidedFace& ioFace) {
       ioFace.right->SetPCurve(ioFace.face, 1, ioFace.factory.CreatePLine({100, 0}, {106, 100}, ioFace.plane));
     },
     ZIMSurParam(103, 50)},
    {"an edge takes another curve",
     [](ManySidedFace& ioFace) {
       ZIMPCurve* line = ioFace.factory.CreatePLine({100, 0}, {104, 100}, ioFace.plane);
       ioFace.right->SetCurve(ioFace.factory.CreateSimCurveWithOneParameter({line}), 1);
     },
     ZIMSurParam(104, 100)},
    {"an end of an edge moves along its curve",
     [](ManySidedFace& ioFace) {
       ZIMEdgeCurve* curve = ioFace.right->GetCurve();
       const ZIMCrvParam end = *ioFace.right->GetParam(kSideEnd);
       ioFace.right->GetPoint(kSideEnd)->SetParam(curve, curve->CreateParam(end.GetValue() + 2));
     },
     ZIMSurParam(100, 102)},
    {"a p-curve is reshaped",
     [](ManySidedFace& ioFace) {
       ZIMPNurbs* curve = ioFace.firstCurve;
       curve->Deform(curve->CreateParam(50.0 / ManySidedFace::kLowerEdges), {50.0 / ManySidedFace::kLowerEdges, -3},
                     curve->CreateParam(0));
     },
     ZIMSurParam(50.0 / ManySidedFace::kLowerEdges, -1)},
};

void PrintTo(const Edit& iEdit, std::ostream* oStream) { *oStream << iEdit.name; }

class FaceLimits : public testing::TestWithParam<Edit> {};

TEST_P(FaceLimits, AFaceThatTakesOverTheLoopOfAnotherHasTheLimitsOfItsOwnPCurves) {
  const Edit& edit = GetParam();
  ManySidedFace plate;
  const ZIMSurLimits before = *plate.face->GetLimits();
  ASSERT_EQ(before, ComputeOuterLimits(plate.face));

  edit.apply(plate);
  const ZIMFace* next = plate.TakeOver();
  const ZIMSurLimits limits = *next->GetLimits();
  EXPECT_EQ(limits, ComputeOuterLimits(next));
  if (edit.limitsReach) {
    EXPECT_FALSE(before.IsContaining(*edit.limitsReach, 1e-6));
    EXPECT_TRUE(limits.IsContaining(*edit.limitsReach, 1e-6));
  } else {
    EXPECT_EQ(limits, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, FaceLimits, testing::ValuesIn(kEdits),
                         [](const auto& iInfo) { return AsTestName(iInfo.param.name); });

// Where the replaced face's border was kept, as the placing of tracks keeps it, the new face reads its limits from a
// border of its own made from that one, whose p-lines give exact boxes.
TEST(FaceLimits, AFaceThatTakesOverAKeptBorderHasTheLimitsOfItsOwnPCurves) {
  ManySidedFace plate(true);
  const ZIMSurLimits before = *plate.face->GetLimits();
  ZIMFaceBorder::Of(plate.face);
  plate.right->SetPCurve(plate.face, 1, plate.factory.CreatePLine({100, 0}, {106, 100}, plate.plane));

  ZIMFace* next = plate.TakeOver();
  const ZIMSurLimits limits = *next->GetLimits();
  EXPECT_EQ(limits, ComputeOuterLimits(next));
  EXPECT_FALSE(before.IsContaining(ZIMSurParam(103, 50), 1e-6));
  EXPECT_TRUE(limits.IsContaining(ZIMSurParam(103, 50), 1e-6));

  // The new face edited in place, once its border was made for its limits, reads them from the border made again.
  plate.right->SetPCurve(next, 1, plate.factory.CreatePLine({100, 0}, {108, 100}, plate.plane));
  const ZIMSurLimits edited = *next->GetLimits();
  EXPECT_EQ(edited, ComputeOuterLimits(next));
  EXPECT_TRUE(edited.IsContaining(ZIMSurParam(107, 90), 1e-6));
}

TEST(FaceLimits, AUseWithoutAPCurveIsLeftOutOfTheLimitsOfAFaceThatTakesOverAKeptBorder) {
  ManySidedFace plate(true);
  const ZIMSurLimits before = *plate.face->GetLimits();
  ZIMFaceBorder::Of(plate.face);
  // The right side's new curve lies on another plane only, so that it gives the face no p-curve.
  ZIMSurface* other = plate.factory.CreatePlane(ZIMMathPlane());
  ZIMPCurve* line = plate.factory.CreatePLine({100, 0}, {100, 100}, other);
  plate.right->SetCurve(plate.factory.CreateSimCurveWithOneParameter({line}), 1);

  const ZIMFace* next = plate.TakeOver();
  ZIMSurLimits limits;
  ASSERT_NO_THROW(limits = *next->GetLimits());
  EXPECT_EQ(limits, before);
}

}  // namespace
