// Whether an edge runs along an isoparametric line of a face: sheets on a plane and on a cylinder, whose parameters
// are known lengths in space, and the caps of a revolved solid, whose circles are no isoparametric lines.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-9;

/// The answer that the positions of the two vertices in space call for, through the surface's parameters: u is the
/// first coordinate along the plane's first direction, or the angle about the cylinder's axis, and v the height z.
int ExpectedAnswer(const ZIMEdge* iEdge, bool iIsCylinder) {
  const ZIMMathPoint start = iEdge->GetStartVertex()->GetMathPoint();
  const ZIMMathPoint end = iEdge->GetEndVertex()->GetMathPoint();
  const double startU = iIsCylinder ? std::atan2(start.GetY(), start.GetX()) : start.GetX();
  const double endU = iIsCylinder ? std::atan2(end.GetY(), end.GetX()) : end.GetX();
  const double startV = iIsCylinder ? start.GetZ() : start.GetY();
  const double endV = iIsCylinder ? end.GetZ() : end.GetY();
  if (std::abs(startU - endU) < kTolerance) return 1;
  if (std::abs(startV - endV) < kTolerance) return 2;
  return 0;
}

TEST(CellIsoparametric, SheetEdgesRunAlongTheirParameters) {
  ZIMGeoFactory factory;
  const ZIMMathAxis axes({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  struct Case {
    ZIMSurface* surface;
    ZIMSurLimits limits;
    bool isCylinder;
  };
  const std::vector<Case> cases = {
      {factory.CreatePlane(ZIMMathAxis({0, 0, 3}, {1, 0, 0}, {0, 1, 0}).GetPlane()), ZIMSurLimits(-5, 1, 15, 4), false},
      {factory.CreateCylinder(axes, 2, -10, 10, 0, 2.5), ZIMSurLimits(0.5, -3, 4, 6), true},
  };
  for (const Case& test : cases) {
    ZIMBody* sheet = ZIMCreateSheet(test.surface, test.limits);
    const BodySnapshot snapshot(sheet);
    ZIMFace* face = sheet->GetFaces().First();
    std::vector<int> counts(3, 0);
    for (ZIMEdge* edge : face->GetEdges()) {
      const int answer = CheckVtxIsopar(edge, face);
      EXPECT_EQ(answer, ExpectedAnswer(edge, test.isCylinder));
      ++counts[answer];
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 2, 2}));
    EXPECT_TRUE(snapshot.IsUnchanged());
    EXPECT_TRUE(IsValidOpenBody(sheet));
  }
}

TEST(CellIsoparametric, CirclesOnTheCapsOfARevolvedSolidAreNoIsoparametricLines) {
  ZIMGeoFactory factory;
  ZIMBody* solid = ZIMCreateRevolve(&factory, ZIMProfile::Rectangle(0, 0, 2, 5));
  int planarEdges = 0;
  for (ZIMFace* face : solid->GetFaces()) {
    if (!face->IsPlanar()) continue;
    for (ZIMEdge* edge : face->GetEdges()) {
      EXPECT_EQ(CheckVtxIsopar(edge, face), 0);
      ++planarEdges;
    }
  }
  EXPECT_GT(planarEdges, 0);
  EXPECT_EQ(CheckVtxIsopar(nullptr, solid->GetFaces().First()), 0);
  ExpectValidSolid(solid, 20 * std::acos(-1.0), 1e-6);
}

}  // namespace
