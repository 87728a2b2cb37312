// Widening a loop extension: the complementary face of a plane rectangle's outer loop, made on a small box, takes the
// border of the box that also holds the new limits, cut to the surface limits; nothing changes when something already
// lies on it, at the older levels, or when the new border cannot be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/fault_injection.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
// The rectangle [0, 4] x [0, 3] on a plane bounded by [-2, 8]^2, extended over [-1, 5] x [-1, 4].
constexpr double kRectangleArea = 12;
const ZIMSurLimits kSurfaceLimits(-2, -2, 8, 8);
const ZIMSurLimits kFirstBox(-1, -1, 5, 4);

double BoxArea(const ZIMSurLimits& iBox) {
  return (iBox.GetHighU() - iBox.GetLowU()) * (iBox.GetHighV() - iBox.GetLowV());
}

class LoopExtensionWidenTest : public testing::Test {
 protected:
  ~LoopExtensionWidenTest() override { ZIMFaultInjection::Stop(); }

  std::unique_ptr<ZIMLoopExtension> Extend(ZIMSoftwareConfiguration* iConfig) {
    auto extension = std::make_unique<ZIMLoopExtension>();
    extension->Set(_Sketch.GetBody(), _Face, _Face->GetLoop(1), iConfig, false, &kFirstBox);
    return extension;
  }

  ZIMPlane* MakePlane() {
    ZIMPlane* plane = _Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane());
    plane->SetLimits(kSurfaceLimits);
    return plane;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  BodySketch _Sketch{&_Factory};
  ZIMPlane* _Plane = MakePlane();
  ZIMFace* _Face = _Sketch.AddFace(_Plane, {_Sketch.AddPolygon(_Plane, {{0, 0}, {4, 0}, {4, 3}, {0, 3}})});
};

/// What the extension shows of its one complementary face.
struct Shape {
  ZIMFace* face;
  ZIMLoop* border;
  int nbLoops;
  double area;
};

Shape ShapeOf(const ZIMLoopExtension& iExtension) {
  ZIMFace* face = iExtension.GetComplementaryFace(1);
  return {face, iExtension.GetCreatedLoop(), face->GetNbLoops(), ComputeArea(face)};
}

void ExpectUnchanged(const ZIMLoopExtension& iExtension, const Shape& iBefore) {
  const Shape after = ShapeOf(iExtension);
  EXPECT_EQ(after.face, iBefore.face);
  EXPECT_EQ(after.border, iBefore.border);
  EXPECT_EQ(after.nbLoops, iBefore.nbLoops);
  EXPECT_NEAR(after.area, iBefore.area, kTolerance);
  EXPECT_FALSE(iBefore.border->IsRemoved());
  EXPECT_TRUE(after.face->Check());
}

struct WidenCase {
  std::string name;
  ZIMSurLimits limits;
  /// The border that the face gets; none when it keeps its own.
  std::optional<ZIMSurLimits> border;
};

std::ostream& operator<<(std::ostream& ioStream, const WidenCase& iCase) { return ioStream << iCase.name; }

class LoopExtensionWidenCaseTest : public LoopExtensionWidenTest, public testing::WithParamInterface<WidenCase> {};

TEST_P(LoopExtensionWidenCaseTest, TakesTheBorderOfBothBoxesWithinTheSurface) {
  const WidenCase& row = GetParam();
  auto extension = Extend(&_Config);
  const Shape before = ShapeOf(*extension);
  ASSERT_NEAR(before.area, BoxArea(kFirstBox) - kRectangleArea, kTolerance);
  const int nbBodyFaces = _Sketch.GetBody()->GetFaces().Size();

  EXPECT_EQ(extension->Widen(row.limits), row.border.has_value());
  if (!row.border) {
    ExpectUnchanged(*extension, before);
    return;
  }
  const Shape after = ShapeOf(*extension);
  EXPECT_EQ(after.face, before.face);
  EXPECT_NEAR(after.area, BoxArea(*row.border) - kRectangleArea, kTolerance);
  EXPECT_EQ(after.nbLoops, 2);
  EXPECT_EQ(after.border, after.face->GetLoop(1));
  EXPECT_NE(after.border, before.border);
  EXPECT_TRUE(before.border->IsRemoved());
  EXPECT_TRUE(after.face->Check());
  ZIMSurLimits box;
  extension->Get2DBoundingBox(box);
  EXPECT_TRUE(box.IsContaining(*row.border, kTolerance) && row.border->IsContaining(box, kTolerance));
  // The link still joins the rectangle to its complement, and the body made no other face.
  for (ZIMEdge* edge : _Face->GetEdges()) EXPECT_TRUE(edge->IsOnBoundaryOf(after.face));
  EXPECT_EQ(_Sketch.GetBody()->GetFaces().Size(), nbBodyFaces);
  EXPECT_NEAR(ComputeArea(_Face), kRectangleArea, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, LoopExtensionWidenCaseTest,
    testing::Values(WidenCase{"Grows", ZIMSurLimits(-1.5, -2, 7, 5), ZIMSurLimits(-1.5, -2, 7, 5)},
                    WidenCase{"CutToTheSurface", ZIMSurLimits(-5, -1, 12, 4), ZIMSurLimits(-2, -1, 8, 4)},
                    WidenCase{"JoinsADistantBox", ZIMSurLimits(6, 6, 7, 7), ZIMSurLimits(-1, -1, 7, 7)},
                    WidenCase{"AlreadyHeld", ZIMSurLimits(0, 0, 2, 2), std::nullopt}),
    testing::PrintToStringParamName());

TEST_F(LoopExtensionWidenTest, KeepsItsBorderOnceSomethingUsesIt) {
  const ZIMSurLimits wider(-2, -2, 8, 8);
  {
    auto extension = Extend(&_Config);
    extension->ExportComplementaryFace(1);
    const Shape before = ShapeOf(*extension);
    EXPECT_FALSE(extension->Widen(wider));
    ExpectUnchanged(*extension, before);
    extension->UnExportComplementaryFace(1);
  }
  {
    auto extension = Extend(&_Config);
    const Shape before = ShapeOf(*extension);
    auto* side = static_cast<ZIMEdge*>(before.border->GetUse(1).cell);
    ASSERT_NE(side, nullptr);
    extension->SetExtrapolationVertexAndEdge(side->GetVertex(kSideStart), nullptr);
    EXPECT_FALSE(extension->Widen(wider));
    ExpectUnchanged(*extension, before);
  }
  // Before support extrapolation was stabilised the border lies on the surface limits, and stays there.
  ZIMSoftwareConfiguration older(ZIMQRXVersionLevel_Rib_SupportExtrapol_Stability - 1);
  auto extension = Extend(&older);
  const Shape before = ShapeOf(*extension);
  EXPECT_NEAR(before.area, BoxArea(kSurfaceLimits) - kRectangleArea, kTolerance);
  EXPECT_FALSE(extension->Widen(ZIMSurLimits(-1.5, -2, 7, 5)));
  ExpectUnchanged(*extension, before);
}

TEST_F(LoopExtensionWidenTest, AFailedBorderLeavesTheExtensionAsItWas) {
  const ZIMSurLimits wider(-1.5, -2, 7, 5);
  std::int64_t nbPoints = 0;
  {
    auto extension = Extend(&_Config);
    ZIMFaultInjection::StartCounting();
    EXPECT_TRUE(extension->Widen(wider));
    nbPoints = ZIMFaultInjection::Stop();
  }
  ASSERT_GT(nbPoints, 0);
  for (std::int64_t point = 1; point <= nbPoints; ++point) {
    SCOPED_TRACE("point " + std::to_string(point));
    auto extension = Extend(&_Config);
    const Shape before = ShapeOf(*extension);
    // Collecting would free what the live extension holds, so the objects of the attempt are looked at one by one.
    const int lastTag = _Factory.GetLastTag();
    bool grew = false;
    ZIMFaultInjection::Arm(point);
    try {
      grew = extension->Widen(wider);
    } catch (const ZIMError&) {
    }
    ZIMFaultInjection::Stop();
    EXPECT_TRUE(ZIMFaultInjection::HasFired());
    EXPECT_FALSE(grew);
    ExpectUnchanged(*extension, before);
    for (const ZIMGeometry* object : _Factory.GetObjectsSince(lastTag))
      EXPECT_TRUE(object->IsRemoved()) << object->GetClassName();
    // The extension is whole, and widens once the border can be made.
    EXPECT_TRUE(extension->Widen(wider));
    EXPECT_NEAR(ComputeArea(extension->GetComplementaryFace(1)), BoxArea(wider) - kRectangleArea, kTolerance);
  }
}

}  // namespace
