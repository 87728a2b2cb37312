// The plain fillet through the public operator, radius 10, on a convex and on a concave straight edge 100 long. The
// ball rolls along a line at distance 10 from both faces: the convex edge loses, the concave one gains, 100 x (10 x 10
// - pi x 10 x 10 / 4) of matter; the result has one face, three edges and two vertices more, and the new face is a
// cylinder of radius 10 about the ball's path, which the journal derives from the two faces of the edge.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 10;
const double kMatterOfTheCorner = 100 * (kRadius * kRadius - std::numbers::pi * kRadius * kRadius / 4);

struct EdgeCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  /// A point inside the edge.
  ZIMMathPoint onEdge;
  /// A point of the path of the ball's centre, and its direction.
  ZIMMathPoint onPath;
  ZIMMathVector along;
  /// +1 when the fillet adds matter.
  int change;
};

std::ostream& operator<<(std::ostream& ioStream, const EdgeCase& iCase) { return ioStream << iCase.name; }

class DynFilletEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(DynFilletEdge, RoundsTheEdgeIntoAQuarterCylinder) {
  const EdgeCase& edgeCase = GetParam();
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* body = edgeCase.build(&factory);
  ASSERT_TRUE(body);
  const double volume = ComputeVolume(body);
  const int nbFaces = body->GetFaces().Size(), nbEdges = body->GetEdges().Size();
  const int nbVertices = body->GetVertices().Size();
  ZIMEdge* edge = EdgeAt(body, edgeCase.onEdge);
  ASSERT_TRUE(edge);
  ZIMListPtrZIMFace supports;
  TopologicalBasic::GetBnddFaces(edge, body, supports);
  ASSERT_EQ(supports.Size(), 2);
  const BodySnapshot snapshot(body);
  ZIMQRXJournalList journal(&config);

  ZIMBody* result = nullptr;
  {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config, &journal), body);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{edge}, {ZIMDynFilletRadius(kRadius)});
    fillet->Append(&ribbon);
    EXPECT_EQ(fillet->Run(), 0);
    result = fillet->GetResult();
  }
  ASSERT_TRUE(result);
  ExpectValidSolid(result, volume + edgeCase.change * kMatterOfTheCorner, 1e-6 * kMatterOfTheCorner);
  EXPECT_EQ(result->GetFaces().Size(), nbFaces + 1);
  // The edge gives way to two tracks, and each end face gains an arc.
  EXPECT_EQ(result->GetEdges().Size(), nbEdges + 3);
  EXPECT_EQ(result->GetVertices().Size(), nbVertices + 2);
  EXPECT_TRUE(snapshot.IsUnchanged());

  // The one fillet face lies on an exact cylinder about the ball's path, and comes from the two faces of the edge.
  ZIMFace* blend = OnlyFilletFace(result);
  ASSERT_TRUE(blend);
  const ZIMCylinder* cylinder = FilletCylinder(blend, kRadius);
  ASSERT_TRUE(cylinder);
  const ZIMMathAxis axes = cylinder->GetAxes();
  const ZIMMathVector axis = axes.GetThirdDirection();
  EXPECT_NEAR(Cross(axis, edgeCase.along).Norm(), 0, 1e-9);
  EXPECT_NEAR(Cross(edgeCase.onPath - axes.GetOrigin(), axis).Norm(), 0, 1e-6);

  ZIMListPtrZIMGeometry origins;
  journal.FindFirsts(blend, origins);
  EXPECT_EQ(origins.Size(), 2);
  for (ZIMFace* support : supports) EXPECT_TRUE(origins.Contains(support));
}

/// The box's edge filleted by one ribbon given twice, or previewed.
struct BoxRun {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);

  ZIMBody* Run(int iNbAppends, ZIMTopOpPrevisualization iPrevisu) {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), box);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{EdgeAt(box, {50, 0, 40})}, {ZIMDynFilletRadius(kRadius)});
    for (int append = 0; append < iNbAppends; ++append) fillet->Append(&ribbon);
    fillet->SetPrevisu(iPrevisu);
    EXPECT_EQ(fillet->Run(), 0);
    return fillet->GetResult();
  }
};

TEST(DynFillet, AnEdgeGivenTwiceIsFilletedOnce) {
  BoxRun run;
  const BodySnapshot snapshot(run.box);
  ZIMBody* result = run.Run(2, ZIMTopOpPrevisualization::kOff);
  ASSERT_TRUE(result);
  ExpectValidSolid(result, 100 * 60 * 40 - kMatterOfTheCorner, 1e-6 * kMatterOfTheCorner);
  EXPECT_EQ(result->GetFaces().Size(), 7);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST(DynFillet, APreviewIsTheTrimmedSkinAlone) {
  // A quarter of the cylinder of radius 10, 100 long: one face, bounded by its two tracks and two arcs.
  BoxRun run;
  const BodySnapshot snapshot(run.box);
  ZIMBody* result = run.Run(1, ZIMTopOpPrevisualization::kPreview);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->GetFaces().Size(), 1);
  EXPECT_EQ(result->GetEdges().Size(), 4);
  EXPECT_TRUE(ZIMCast<ZIMFilletSurface>(result->GetFaces().First()->GetSurface()));
  EXPECT_NEAR(ComputeArea(result->GetFaces().First()), std::numbers::pi / 2 * kRadius * 100, 1e-6);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

TEST(DynFillet, TheJournalFollowsEveryEdge) {
  // The filleted edge is gone, the top's edge at x = 0 keeps its 50 beyond the fillet, the bottom's back edge stays.
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMQRXJournalList journal(&config);
  ZIMEdge* filleted = EdgeAt(box, {50, 0, 40});
  ZIMEdge* shortened = EdgeAt(box, {0, 30, 40});
  ZIMEdge* untouched = EdgeAt(box, {50, 60, 0});
  ASSERT_TRUE(filleted && shortened && untouched);
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config, &journal), box);
  const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{filleted}, {ZIMDynFilletRadius(kRadius)});
  fillet->Append(&ribbon);
  EXPECT_EQ(fillet->Run(), 0);
  ZIMBody* result = fillet->GetResult();
  ASSERT_TRUE(result);

  const auto lastEdges = [&](ZIMEdge* iEdge) {
    ZIMListPtrZIMGeometry lasts;
    journal.FindLasts(iEdge, lasts);
    std::vector<double> lengths;
    for (ZIMGeometry* last : lasts) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(last);
      EXPECT_TRUE(edge && edge->IsInBody(result));
      if (edge) lengths.push_back(edge->GetLength());
    }
    return lengths;
  };
  EXPECT_TRUE(lastEdges(filleted).empty());
  const std::vector<double> kept = lastEdges(shortened);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NEAR(kept.front(), 60 - kRadius, 1e-6);
  const std::vector<double> same = lastEdges(untouched);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_NEAR(same.front(), 100, 1e-9);
}

TEST(DynFillet, OnAnOpenShellTheEndsStopAtTheFreeBorders) {
  // The box's top and front alone: each loses a strip 10 wide and the quarter cylinder joins them, closed at both
  // ends by the planes x = 0 and x = 100 (the min relimitation), so the area is known.
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMListPtrZIMFace faces;
  for (ZIMFace* face : box->GetFaces()) {
    const ZIMMathBox bounds = face->GetBoundingBox();
    if (bounds.IsContaining({50, 30, 40}, 1e-3) || bounds.IsContaining({50, 0, 20}, 1e-3)) faces.Append(face);
  }
  ZIMBody* open = ZIMCreateOpenShell(box, faces);
  const BodySnapshot snapshot(open);
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), open);
  const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{EdgeAt(open, {50, 0, 40})}, {ZIMDynFilletRadius(kRadius)});
  fillet->Append(&ribbon);
  EXPECT_EQ(fillet->Run(), 0);
  ZIMBody* result = fillet->GetResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(IsValidOpenBody(result));
  ASSERT_EQ(result->GetFaces().Size(), 3);
  double area = 0;
  for (ZIMFace* face : result->GetFaces()) area += ComputeArea(face);
  EXPECT_NEAR(area, 100 * (60 - kRadius) + 100 * (40 - kRadius) + std::numbers::pi / 2 * kRadius * 100, 1e-6);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

const std::vector<EdgeCase> kEdgeCases = {
    // The box [0, 100] x [0, 60] x [0, 40], its edge y = 0, z = 40.
    {"ConvexBoxEdge",
     [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
     {50, 0, 40},
     {50, 10, 30},
     {1, 0, 0},
     -1},
    // An L prism 100 high: the inner corner of the L at (20, 20) is a concave edge along z.
    {"ConcavePrismEdge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
     },
     {20, 20, 50},
     {30, 30, 50},
     {0, 0, 1},
     1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DynFilletEdge, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& iInfo) { return iInfo.param.name; });

}  // namespace
