// Loop extensions of real faces: beyond the outer loop of a plane rectangle, the box of the given limits minus the
// rectangle; beyond a circular hole, the disc; beyond a patch of a cylinder or a cone, the rest of the surface, in one
// box face each side of a cut through the free band opposite the patch, or in one face at the oldest levels. A
// complementary face that is not exported leaves the body with its extension, with the edges that only it bounds; an
// exported one stays, free in the body. The extended face keeps its own edges either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kAreaTolerance = 1e-6;

struct ExportCase {
  bool exported;
};

/// What an extension leaves when it goes: each exported face stays whole, a free face of the body, and each other one
/// is removed with the edges that only it bounds. The extended face keeps its area and its own edges, none retired,
/// and the shells of the body never hold a complementary face.
void ExpectLeftByExtension(std::unique_ptr<ZIMLoopExtension>& ioExtension, ZIMBody* iBody, bool iExported) {
  ZIMFace* initial = ioExtension->GetInitialFace();
  const double initialArea = ComputeArea(initial);
  const int nbBodyFaces = iBody->GetFaces().Size();
  std::vector<ZIMFace*> faces;
  std::vector<double> areas;
  ZIMListPtrZIMEdge ownEdges;
  ZIMListPtrZIMEdge linkEdges;
  for (int index = 1; index <= ioExtension->GetNbComplFaces(); ++index) {
    ZIMFace* face = ioExtension->GetComplementaryFace(index);
    faces.push_back(face);
    areas.push_back(ComputeArea(face));
    for (ZIMEdge* edge : face->GetEdges()) (edge->IsOnBoundaryOf(initial) ? linkEdges : ownEdges).AppendIfAbsent(edge);
    if (iExported) {
      EXPECT_EQ(ioExtension->ExportComplementaryFace(index), face);
    }
    EXPECT_EQ(ioExtension->HasComplFaceBeenExported(index), iExported);
  }
  EXPECT_EQ(iBody->GetFaces().Size(), nbBodyFaces);

  ioExtension.reset();
  for (std::size_t index = 0; index < faces.size(); ++index) {
    ZIMFace* face = faces[index];
    EXPECT_EQ(face->IsRemoved(), !iExported);
    if (!iExported) continue;
    EXPECT_TRUE(face->IsFreeIn(iBody));
    EXPECT_TRUE(face->Check());
    EXPECT_NEAR(ComputeArea(face), areas[index], kAreaTolerance);
  }
  for (ZIMEdge* edge : ownEdges) EXPECT_EQ(edge->IsRemoved(), !iExported);
  for (ZIMEdge* edge : initial->GetEdges()) {
    EXPECT_FALSE(edge->IsRetired());
    EXPECT_FALSE(edge->IsRemoved());
  }
  // An exported face still meets the extended face along the link.
  EXPECT_FALSE(linkEdges.IsEmpty());
  if (iExported) {
    for (ZIMEdge* edge : linkEdges) {
      EXPECT_TRUE(std::ranges::any_of(faces, [edge](const ZIMFace* iFace) { return edge->IsOnBoundaryOf(iFace); }));
    }
  }
  EXPECT_TRUE(initial->Check());
  EXPECT_NEAR(ComputeArea(initial), initialArea, kAreaTolerance);
  EXPECT_EQ(iBody->GetFaces().Size(), nbBodyFaces);
}

class LoopExtensionTest : public testing::Test {
 protected:
  void CheckOuterLoopExtension(const ExportCase& row);
  void CheckHoleExtension(const ExportCase& row);

  ZIMPlane* PlaneZ0() { return _Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()); }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
};

void LoopExtensionTest::CheckOuterLoopExtension(const ExportCase& row) {
  BodySketch sketch(&_Factory);
  ZIMPlane* plane = PlaneZ0();
  ZIMFace* face = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {4, 0}, {4, 3}, {0, 3}})});
  ZIMBody* sheet = sketch.GetBody();
  const ZIMSurLimits box(-5, -5, 15, 15);
  auto extension = std::make_unique<ZIMLoopExtension>();
  extension->Set(sheet, face, face->GetLoop(1), &_Config, false, &box);

  ASSERT_EQ(extension->GetNbComplFaces(), 1);
  ZIMFace* complement = extension->GetComplementaryFace(1);
  EXPECT_NEAR(ComputeArea(complement), 20.0 * 20.0 - 4.0 * 3.0, kAreaTolerance);
  EXPECT_EQ(complement->GetNbLoops(), 2);
  EXPECT_NE(extension->GetCreatedLoop(), nullptr);
  EXPECT_EQ(extension->GetComplFaceAdjInitialFace(1), complement);
  // The link's edges bound both faces.
  for (ZIMEdge* edge : face->GetEdges()) EXPECT_TRUE(edge->IsOnBoundaryOf(complement));
  EXPECT_EQ(extension->IsCellOnLink(face->GetEdges().First()), face->GetLoop(1));
  ZIMSurLimits union2D;
  extension->Get2DBoundingBox(union2D);
  EXPECT_NEAR(union2D.GetLowU(), -5, kAreaTolerance);
  EXPECT_NEAR(union2D.GetHighV(), 15, kAreaTolerance);

  ExpectLeftByExtension(extension, sheet, row.exported);
  EXPECT_NEAR(ComputeArea(face), 12.0, kAreaTolerance);
}

void LoopExtensionTest::CheckHoleExtension(const ExportCase& row) {
  BodySketch sketch(&_Factory);
  ZIMPlane* plane = PlaneZ0();
  const BodySketch::Loop outer = sketch.AddPolygon(plane, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const BodySketch::Loop hole = {sketch.AddArc(plane, {5, 5}, 2, 0, ZIM2PI, -1)};
  ZIMFace* face = sketch.AddFace(plane, {outer, hole});
  ASSERT_EQ(face->GetNbLoops(), 2);
  ASSERT_NEAR(ComputeArea(face), 100.0 - 4.0 * ZIMPI, 1e-6);

  auto extension = std::make_unique<ZIMLoopExtension>();
  extension->Set(sketch.GetBody(), face, face->GetLoop(2), &_Config, false);
  ASSERT_EQ(extension->GetNbComplFaces(), 1);
  ZIMFace* disc = extension->GetComplementaryFace(1);
  EXPECT_EQ(disc->GetNbLoops(), 1);
  EXPECT_EQ(extension->GetCreatedLoop(), nullptr);
  EXPECT_NEAR(ComputeArea(disc), 4.0 * ZIMPI, 1e-6);

  ExpectLeftByExtension(extension, sketch.GetBody(), row.exported);
  EXPECT_NEAR(ComputeArea(face), 100.0 - 4.0 * ZIMPI, 1e-6);
}

TEST_F(LoopExtensionTest, OuterLoopFillsTheGivenBoxAroundTheFace) { CheckOuterLoopExtension({false}); }

TEST_F(LoopExtensionTest, AnExportedComplementStaysInTheBody) { CheckOuterLoopExtension({true}); }

TEST_F(LoopExtensionTest, HoleGivesTheDisc) { CheckHoleExtension({false}); }

TEST_F(LoopExtensionTest, AnExportedDiscStaysInTheBody) { CheckHoleExtension({true}); }

TEST_F(LoopExtensionTest, ReleaseBeyondTheUsersThrows) {
  ZIMLoopExtension extension;
  extension.AddRefOnLoop();
  extension.AddRefOnLoop();
  EXPECT_EQ(extension.ReleaseOnLoop(), 1);
  EXPECT_EQ(extension.ReleaseOnLoop(), 0);
  EXPECT_THROW(extension.ReleaseOnLoop(), ZIMError);
  EXPECT_TRUE(extension.HasComplFace());
  ZIMSurLimits none;
  extension.Get2DBoundingBox(none);
  EXPECT_TRUE(none.IsEmpty());
}

// ---- A patch of a closed surface, extended round it ----------------------------------------------------------------

// A cylinder and a cone of radius 2 at v = 0 and length 5, so that u runs over [0, 4π] and v over [0, 5]; the cone
// widens by half its length along v. The patch covers [1, 4] in v and a band of u, inside a face of the same surface
// that borders it, which makes its loop a boundary of the shell.
constexpr double kRadius = 2;
constexpr double kLength = 5;
constexpr double kHalfAngle = ZIMPI / 6;
constexpr double kPatchLowV = 1;
constexpr double kPatchHighV = 4;
constexpr double kPeriod = 2 * ZIMPI * kRadius;

enum class ClosedSurface { kCylinder, kCone };

/// The closed-form area of the part [u0, u0 + iWidth] x [iLowV, iHighV] of the surface: on the cone the radius, and
/// so the length of an arc of u, grows as v sin(half angle).
double GetArea(ClosedSurface iSurface, double iWidth, double iLowV, double iHighV) {
  if (iSurface == ClosedSurface::kCylinder) return iWidth * (iHighV - iLowV);
  const double growth = std::sin(kHalfAngle) * (iHighV * iHighV - iLowV * iLowV) * 0.5;
  return iWidth / kRadius * (kRadius * (iHighV - iLowV) + growth);
}

struct PatchCase {
  std::string name;
  ClosedSurface surface;
  int level;
  double lowU;
  double highU;
  /// Where the box is cut in u; none for one face over the whole surface.
  std::optional<double> cut;
  bool exported;
  /// The patch starts on the seam, where it borders a plane flange instead of a face of the surface.
  bool isOnSeam = false;
};

std::ostream& operator<<(std::ostream& ioStream, const PatchCase& iCase) { return ioStream << iCase.name; }

class ClosedSurfacePatchExtensionTest : public testing::TestWithParam<PatchCase> {
 protected:
  ZIMSurface* MakeSurface(ClosedSurface iSurface) {
    const ZIMMathAxis axes({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    if (iSurface == ClosedSurface::kCylinder) return _Factory.CreateCylinder(axes, kRadius, 0, kLength, 0, ZIM2PI);
    return _Factory.CreateCone(axes, kRadius, kHalfAngle, 0, kLength, 0, ZIM2PI);
  }

  /// The patch's edge on the seam, from its high v down to its low v, shared with a plane flange that leaves the
  /// surface there along its normal.
  ZIMEdge* AddSeamEdgeWithFlange(BodySketch& ioSketch, ZIMSurface* iSurface) {
    const ZIMMathPoint top = iSurface->EvalPoint({0, kPatchHighV});
    const ZIMMathPoint bottom = iSurface->EvalPoint({0, kPatchLowV});
    const ZIMMathVector normal(*iSurface->EvalNormal({0, kPatchLowV}));
    ZIMPlane* plane = _Factory.CreatePlane(bottom, top, bottom + normal);
    const auto onPlane = [plane](const ZIMMathPoint& iPoint) { return plane->GetParams(iPoint).front(); };
    ZIMEdge* seam = ioSketch.AddEdge({_Factory.CreatePLine({0, kPatchHighV}, {0, kPatchLowV}, iSurface),
                                      _Factory.CreatePLine(onPlane(top), onPlane(bottom), plane)});
    const ZIMSurParam topOut = onPlane(top + normal);
    const ZIMSurParam bottomOut = onPlane(bottom + normal);
    ioSketch.AddFace(plane, {{{seam, -1},
                              ioSketch.AddLine(plane, onPlane(top), topOut),
                              ioSketch.AddLine(plane, topOut, bottomOut),
                              ioSketch.AddLine(plane, bottomOut, onPlane(bottom))}});
    return seam;
  }

  ZIMGeoFactory _Factory;
};

TEST_P(ClosedSurfacePatchExtensionTest, CoversTheRestOfTheSurface) {
  const PatchCase& row = GetParam();
  ZIMSurface* surface = MakeSurface(row.surface);
  ASSERT_TRUE(surface->IsClosedInU());
  BodySketch sketch(&_Factory);
  const std::vector<ZIMSurParam> corners = {
      {row.lowU, kPatchLowV}, {row.highU, kPatchLowV}, {row.highU, kPatchHighV}, {row.lowU, kPatchHighV}};
  BodySketch::Loop patch;
  if (row.isOnSeam) {
    for (std::size_t corner = 0; corner + 1 < corners.size(); ++corner)
      patch.push_back(sketch.AddLine(surface, corners[corner], corners[corner + 1]));
    patch.push_back({AddSeamEdgeWithFlange(sketch, surface)});
  } else {
    patch = sketch.AddPolygon(surface, corners);
  }
  BodySketch::Loop hole(patch.rbegin(), patch.rend());
  for (ZIMOrientedCell& use : hole) use.orientation = static_cast<short>(-use.orientation);
  ZIMFace* face = sketch.AddFace(surface, {patch});
  if (row.isOnSeam) {
    // The face of the surface goes round the patch from the seam back to it, on both sides of the flange.
    const std::vector<ZIMSurParam> path = {{0, kPatchLowV},          {0, 0},       {row.highU + 1, 0},
                                           {row.highU + 1, kLength}, {0, kLength}, {0, kPatchHighV}};
    BodySketch::Loop around;
    for (std::size_t corner = 0; corner + 1 < path.size(); ++corner)
      around.push_back(sketch.AddLine(surface, path[corner], path[corner + 1]));
    around.insert(around.end(), hole.begin() + 1, hole.end());
    sketch.AddFace(surface, {around});
  } else {
    sketch.AddFace(
        surface,
        {sketch.AddPolygon(surface,
                           {{row.lowU - 1, 0}, {row.highU + 1, 0}, {row.highU + 1, kLength}, {row.lowU - 1, kLength}}),
         hole});
  }
  const double patchArea = GetArea(row.surface, row.highU - row.lowU, kPatchLowV, kPatchHighV);
  ASSERT_NEAR(ComputeArea(face), patchArea, kAreaTolerance);

  // Limits given to the extension bound no box face.
  ZIMSoftwareConfiguration config(row.level);
  const ZIMSurLimits given(0, 0, row.highU + 2, kLength);
  auto extension = std::make_unique<ZIMLoopExtension>();
  extension->Set(sketch.GetBody(), face, face->GetLoop(1), &config, false, &given);

  std::vector<double> areas;
  if (row.cut) {
    areas = {GetArea(row.surface, *row.cut, 0, kLength) - patchArea,
             GetArea(row.surface, kPeriod - *row.cut, 0, kLength)};
  } else {
    areas = {GetArea(row.surface, kPeriod, 0, kLength) - patchArea};
  }
  ASSERT_EQ(extension->GetNbComplFaces(), static_cast<int>(areas.size()));
  for (int index = 1; index <= extension->GetNbComplFaces(); ++index) {
    ZIMFace* complement = extension->GetComplementaryFace(index);
    EXPECT_NEAR(ComputeArea(complement), areas[static_cast<std::size_t>(index - 1)], kAreaTolerance) << index;
    EXPECT_TRUE(complement->Check()) << index;
  }
  ZIMFace* first = extension->GetComplementaryFace(1);
  // Built round the seam, every box face counts as adjacent, and the patch's edge on the seam bounds the last one.
  ASSERT_EQ(extension->GetNbComplFaceAdjInitialFace(), row.isOnSeam ? extension->GetNbComplFaces() : 1);
  EXPECT_EQ(extension->GetComplFaceAdjInitialFace(1), first);
  ZIMFace* last = extension->GetComplementaryFace(extension->GetNbComplFaces());
  for (ZIMEdge* edge : face->GetEdges())
    EXPECT_TRUE(edge->IsOnBoundaryOf(row.isOnSeam && edge == patch.back().cell ? last : first));
  if (row.cut) {
    // The two box faces meet along the cut and across the seam, on the same edges: one on the seam, or the two
    // stretches of it that a patch on the seam leaves free.
    ZIMFace* second = extension->GetComplementaryFace(2);
    EXPECT_EQ(second->GetNbLoops(), 1);
    ZIMListPtrZIMCell common;
    first->GetCommonBoundary(second, kEdgeDimension, common);
    EXPECT_EQ(common.Size(), row.isOnSeam ? 3 : 2);
    EXPECT_EQ(extension->GetCreatedLoop(), nullptr);
    ZIMSurLimits union2D;
    extension->Get2DBoundingBox(union2D);
    EXPECT_NEAR(union2D.GetLowU(), 0, kAreaTolerance);
    EXPECT_NEAR(union2D.GetHighU(), kPeriod, kAreaTolerance);
  }

  ExpectLeftByExtension(extension, sketch.GetBody(), row.exported);
}

// The far cut lies half a period from the middle of the patch. Before that level the cut is the middle of the range,
// or, when the patch covers it, the middle of the free band nearest to it. On a cone, a patch wider than forty degrees
// (ten degrees over the angular resolution) draws the far cut to ten degrees short of the seam.
constexpr double kCylinderLowU = 2;
constexpr double kCylinderHighU = 5;
const double kFarCut = (kCylinderLowU + kCylinderHighU) * 0.5 + kPeriod * 0.5;
const double kMiddleCut = kPeriod * 0.5;
constexpr double kConeLowU = 4.5;
constexpr double kConeHighU = 7.5;
const double kConeCut = kPeriod - kPeriod / 36;
const double kNearestBandCut = (kConeHighU + kPeriod) * 0.5;
// A patch from the seam, bordered there by a plane flange: the box that holds it gets the edges that fill the rest of
// the seam, and the box across the seam takes them with the patch's own edge between them.
constexpr double kSeamPatchHighU = 3;
const double kSeamFarCut = kSeamPatchHighU * 0.5 + kPeriod * 0.5;
constexpr int kMiddleCutLevel = ZIMQRXVersionLevel_Ribbon_ComplFaceEdgeLocationChange - 10;
constexpr int kSingleFormLevel = ZIMQRXReleaseSwitchLevel - 5;

INSTANTIATE_TEST_SUITE_P(Levels, ClosedSurfacePatchExtensionTest,
                         testing::Values(PatchCase{"CylinderFarCut", ClosedSurface::kCylinder, ZIMQRXNewestLevel,
                                                   kCylinderLowU, kCylinderHighU, kFarCut, false},
                                         PatchCase{"CylinderFarCutExported", ClosedSurface::kCylinder,
                                                   ZIMQRXNewestLevel, kCylinderLowU, kCylinderHighU, kFarCut, true},
                                         PatchCase{"CylinderMiddleCut", ClosedSurface::kCylinder, kMiddleCutLevel,
                                                   kCylinderLowU, kCylinderHighU, kMiddleCut, false},
                                         PatchCase{"CylinderOneFace", ClosedSurface::kCylinder, kSingleFormLevel,
                                                   kCylinderLowU, kCylinderHighU, std::nullopt, false},
                                         PatchCase{"CylinderOneFaceExported", ClosedSurface::kCylinder,
                                                   kSingleFormLevel, kCylinderLowU, kCylinderHighU, std::nullopt, true},
                                         PatchCase{"ConeNearTheSeam", ClosedSurface::kCone, ZIMQRXNewestLevel,
                                                   kConeLowU, kConeHighU, kConeCut, false},
                                         PatchCase{"ConeNearestBand", ClosedSurface::kCone, kMiddleCutLevel, kConeLowU,
                                                   kConeHighU, kNearestBandCut, true},
                                         PatchCase{"CylinderFromTheSeam", ClosedSurface::kCylinder, ZIMQRXNewestLevel,
                                                   0, kSeamPatchHighU, kSeamFarCut, false, true}),
                         [](const testing::TestParamInfo<PatchCase>& iInfo) { return iInfo.param.name; });

}  // namespace
