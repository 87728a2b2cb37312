/*
 * Checks areas, volumes and lengths against closed forms, on sample solids and on a few faces,
 * wires and edges built by hand. The sample solids are measured twice, as built and after a rigid
 * motion. Each test makes its own factory, so none sees the objects of another. The last test
 * covers input without a measure, which throws, except that a body enclosing nothing has volume
 * zero.
 */
#include "topology/measures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEllipse.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

class MeasuredSolid : public testing::TestWithParam<SampleSolid> {};

TEST_P(MeasuredSolid, IsValidAndHasItsClosedFormsAnywhere) {
  ZIMGeoFactory factory;
  ZIMBody* body = GetParam().build(&factory);
  // The motion takes the solid far from the origin and out of line with the axes, where rounding
  // weighs more; hence the area tolerance relative to the expected area.
  const ZIMMathTransformation motion = ZIMMathTransformation::Translation({9e4, -7e4, 5e4}) *
                                       ZIMMathTransformation::Rotation({{}, ZIMMathVector(1, 2, 3)}, 0.7);
  for (const ZIMBody* placed : {body, ZIMCreatePlacedCopy(body, motion)}) {
    ExpectValidSolid(placed, GetParam().volume);
    EXPECT_NEAR(ComputeArea(placed), GetParam().area, 1e-9 * GetParam().area);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, MeasuredSolid, testing::ValuesIn(GetSampleSolids()),
                         testing::PrintToStringParamName());

TEST(Measures, AreaOfACurvedFaceWithAHoleInEitherOrientation) {
  ZIMGeoFactory factory;
  BodySketch sketch(&factory);
  ZIMSurface* cylinder = factory.CreateCylinder({}, 10, 0, 40, 0, ZIM2PI);
  // The triangle has base 60 and height 40, so 1200, and the hole of radius 8 takes 64 pi away.
  // Both parameters of the cylinder measure lengths, so these flat figures are also the area on
  // the curved face.
  ZIMFace* face = sketch.AddFace(cylinder, {sketch.AddPolygon(cylinder, {{0, 0}, {60, 0}, {30, 40}}),
                                            {sketch.AddArc(cylinder, {30, 15}, 8, 0, ZIM2PI, -1)}});
  EXPECT_NEAR(ComputeArea(face), 1200 - 64 * ZIMPI, 1e-9);
  face->Invert();
  EXPECT_NEAR(ComputeArea(face), 1200 - 64 * ZIMPI, 1e-9);
}

TEST(Measures, Lengths) {
  ZIMGeoFactory factory;
  // A box has four edges in each direction: 4 * (1 + 2 + 3) = 24.
  EXPECT_NEAR(ComputeLength(ZIMCreateBox(&factory, 1, 2, 3)), 24, 1e-12);
  EXPECT_NEAR(ComputeLength(ZIMCreateProfileWire(&factory, ZIMProfile::Circle(5, 5, 3))), 6 * ZIMPI, 1e-12);
  EXPECT_NEAR(ComputeLength(BodySketch(&factory).AddEdge({factory.CreateEllipse(2, 1, {})})), 9.688448220547675, 1e-11);
}

TEST(Measures, RefuseWhatHasNoMeasure) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 1, 2, 3);
  ZIMBody* skin = ZIMCreateOpenShell(box, {box->GetFaces()[1]});
  EXPECT_EQ(ComputeVolume(skin), 0);
  EXPECT_THROW(ComputeVolume(skin->GetFirstShell()), ZIMError);
  EXPECT_THROW(ComputeVolume(static_cast<ZIMBody*>(nullptr)), ZIMError);
  EXPECT_THROW(ComputeArea(factory.CreateBody()->CreateFace()), ZIMError);
  EXPECT_THROW(ComputeLength(factory.CreateBody()->CreateEdge()), ZIMError);
}

}  // namespace
