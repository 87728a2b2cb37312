// Where a fillet is pointed. The chord test against its closed form, and the walk round a vertex on a slot: the prism
// of height 40 over the outline (0, 0), (100, 0), a half circle of radius 30 round (100, 30), (100, 60), (0, 60). Its
// front y = 0 runs tangent into the half cylinder, so that the vertical edge between them is smooth, while the bottom
// meets both at sharp edges; every edge of a box is sharp.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "support/fillet_runs.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

ZIMVertex* VertexAt(ZIMBody* iBody, double iX, double iY, double iZ) {
  for (ZIMVertex* vertex : iBody->GetVertices())
    if (vertex->GetMathPoint().DistanceTo(ZIMMathPoint(iX, iY, iZ)) < 1e-9) return vertex;
  return nullptr;
}

ZIMEdge* CommonEdge(ZIMFace* iFace1, ZIMFace* iFace2) {
  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetCommonBorderCells(iFace1, iFace2, cells);
  return cells.Size() == 1 ? dynamic_cast<ZIMEdge*>(cells[1]) : nullptr;
}

TEST(PointedBlend, TheChordOfTheArcIsComparedWithTheResolution) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 1, 1, 1);
  ZIMSoftwareConfiguration config;
  const double resolution = factory.GetResolution();
  const double radius = 10;
  // The cosine of the arc of radius 10 whose chord is that many resolutions.
  const auto cosineFor = [&](double iChords) {
    const double chord = iChords * resolution;
    return 1 - chord * chord / (2 * radius * radius);
  };
  const struct {
    double chords;
    bool wide, pointed;
  } cases[] = {{0.9, false, true}, {1.1, false, false}, {0, false, true},
               {9, true, true},    {11, true, false},   {1.1, true, true}};
  for (const auto& [chords, wide, pointed] : cases)
    EXPECT_EQ(ZIMPointedBlendUtilities::IsChordBelowResolution(box, &config, cosineFor(chords), radius, wide), pointed)
        << chords << " " << wide;
  EXPECT_FALSE(ZIMPointedBlendUtilities::IsChordBelowResolution(box, nullptr, 1, radius, false));
}

TEST(PointedBlend, AVertexIsPointedWhenEveryCrossingButTheIgnoredOneIsSmooth) {
  ZIMGeoFactory factory;
  const ZIMProfile slot{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}};
  ZIMBody* prism = ZIMCreatePrism(&factory, slot, 40);
  ZIMFace* bottom = FaceWhere(prism, [](const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 0; });
  ZIMFace* front = FaceWhere(prism, [](const ZIMMathPoint& iPoint) { return iPoint.GetY() == 0; });
  ZIMFace* cylinder = FaceWhere(prism, [](const ZIMMathPoint& iPoint) { return iPoint.GetX() >= 100 - 1e-9; });
  ZIMVertex* corner = VertexAt(prism, 100, 0, 0);
  ASSERT_TRUE(bottom && front && cylinder && corner);
  ZIMEdge* filleted = CommonEdge(bottom, front);
  ZIMEdge* arc = CommonEdge(bottom, cylinder);
  ASSERT_TRUE(filleted && arc);

  // Round the corner from the filleted edge: bottom, across the arc (sharp), the cylinder, across the smooth edge, the
  // front. Ignoring the arc leaves smooth crossings only, whichever face the turn starts in: from the front the first
  // crossing is the smooth one, and the sharp arc comes last.
  ZIMSoftwareConfiguration newest;
  ZIMSoftwareConfiguration* config = &newest;
  const std::array<ZIMFace*, 2> faces{bottom, front};
  const struct {
    std::array<ZIMFace*, 2> faces;
    ZIMEdge* ignored;
    bool pointed;
  } turns[] = {
      {faces, arc, true}, {faces, nullptr, false}, {{front, bottom}, arc, true}, {{front, bottom}, nullptr, false}};
  for (const auto& [order, ignored, pointed] : turns)
    EXPECT_EQ(ZIMPointedBlendUtilities::TopoPointedCheck(prism, config, corner, filleted, order, ignored), pointed)
        << (order[0] == bottom ? "from the bottom" : "from the front") << (ignored ? ", the arc ignored" : "");
  EXPECT_TRUE(ZIMPointedBlendUtilities::IsTopoPointedOnEdge(prism, config, corner, filleted, arc, front));
  // Not when the vertex is off the face, nor below the level of the stable pointing.
  EXPECT_FALSE(
      ZIMPointedBlendUtilities::IsTopoPointedOnEdge(prism, config, VertexAt(prism, 0, 0, 0), filleted, arc, cylinder));
  ZIMSoftwareConfiguration older(ZIMQRXVersionLevel_StablePointingDeformationCrvSur_MaxLength - 1);
  EXPECT_FALSE(ZIMPointedBlendUtilities::TopoPointedCheck(prism, &older, corner, filleted, faces, arc));

  // At the corner of a box every crossing is sharp: ignoring one leaves another.
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMFace* boxBottom = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetZ() == 0; });
  ZIMFace* boxFront = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetY() == 0; });
  ZIMFace* boxSide = FaceWhere(box, [](const ZIMMathPoint& iPoint) { return iPoint.GetX() == 100; });
  ZIMEdge* boxEdge = CommonEdge(boxBottom, boxFront);
  EXPECT_FALSE(ZIMPointedBlendUtilities::TopoPointedCheck(box, config, VertexAt(box, 100, 0, 0), boxEdge,
                                                          {boxBottom, boxFront}, CommonEdge(boxBottom, boxSide)));
}

}  // namespace
