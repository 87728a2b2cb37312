// The box [0, 100] x [0, 60] x [0, 40] with its edge y = 0, z = 40 rounded, radius 8, through the public operator. The
// quarter cylinder meets the top along y = 8 and the front along z = 32 without a crease, and is cut square by the
// end faces x = 0 and x = 100. Each of the six faces of the box has one image: the top and the front each lose a strip
// 8 wide, each end face loses the corner between the arc and the lost edge, (1 - pi / 4) 8 x 8, and the back and the
// bottom keep theirs. The oldest level gives the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "frame/ZIMDynFillet.h"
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
#include "topology/ZIMTopSharpness.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 8;
const double kCorner = (1 - std::numbers::pi / 4) * kRadius * kRadius;

/// A face of the box, known by a point inside it, with its outer normal and the area that its image keeps.
struct BoxFace {
  std::string name;
  ZIMMathPoint inside;
  ZIMMathVector normal;
  double areaAfter;
};

const std::vector<BoxFace> kBoxFaces = {
    {"top", {50, 30, 40}, {0, 0, 1}, 100 * (60 - kRadius)},
    {"front", {50, 0, 20}, {0, -1, 0}, 100 * (40 - kRadius)},
    {"left end", {0, 30, 20}, {-1, 0, 0}, 60 * 40 - kCorner},
    {"right end", {100, 30, 20}, {1, 0, 0}, 60 * 40 - kCorner},
    {"back", {50, 60, 20}, {0, 1, 0}, 100 * 40},
    {"bottom", {50, 30, 0}, {0, 0, -1}, 100 * 60},
};

ZIMFace* FaceAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMFace* face : iBody->GetFaces()) {
    if (face->GetBoundingBox().IsContaining(iPoint, 1e-3)) return face;
  }
  return nullptr;
}

/// The outer normal of the face at a point on it, found by inverting the point on the face's own surface.
std::optional<ZIMMathVector> NormalAt(const ZIMFace* iFace, const ZIMMathPoint& iPoint) {
  const ZIMSurface* surface = iFace->GetSurface();
  const ZIMSurLimits* limits = iFace->GetLimits();
  if (!surface || !limits) return std::nullopt;
  const std::optional<ZIMSurParam> param = surface->InvertNear(iPoint, ZIMSurParam(0.5, 0.5, *limits));
  if (!param) return std::nullopt;
  EXPECT_NEAR((surface->EvalPoint(*param) - iPoint).Norm(), 0, 1e-7) << "the point is off the face";
  ZIMMathVector normal;
  if (!iFace->EvalNormal(*param, normal)) return std::nullopt;
  return normal;
}

class BoxEdgeFillet : public testing::TestWithParam<int> {};

TEST_P(BoxEdgeFillet, TracksAreSmoothEndsSharpAndEveryFaceHasOneImage) {
  ZIMSoftwareConfiguration config(GetParam());
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ASSERT_TRUE(box);
  std::vector<ZIMFace*> boxFaces;
  for (const BoxFace& boxFace : kBoxFaces) {
    boxFaces.push_back(FaceAt(box, boxFace.inside));
    ASSERT_TRUE(boxFaces.back()) << boxFace.name;
  }
  ZIMEdge* edge = EdgeAt(box, {50, 0, 40});
  ASSERT_TRUE(edge);
  ZIMQRXJournalList journal(&config);

  ZIMBody* result = nullptr;
  {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config, &journal), box);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{edge}, {ZIMDynFilletRadius(kRadius)});
    fillet->Append(&ribbon);
    EXPECT_EQ(fillet->Run(), 0);
    result = fillet->GetResult();
  }
  ASSERT_TRUE(result);
  ExpectValidSolid(result, 100 * 60 * 40 - 100 * kCorner, 1e-6 * 100 * kCorner);

  ZIMFace* blend = nullptr;
  for (ZIMFace* face : result->GetFaces()) {
    if (ZIMCast<ZIMFilletSurface>(face->GetSurface())) blend = face;
  }
  ASSERT_TRUE(blend);

  // Each face of the box has exactly one image, a face of the result other than the fillet, with its closed-form area.
  std::vector<ZIMFace*> images;
  for (size_t index = 0; index < kBoxFaces.size(); ++index) {
    SCOPED_TRACE(kBoxFaces[index].name);
    ZIMListPtrZIMGeometry lasts;
    journal.FindLasts(boxFaces[index], lasts);
    ASSERT_EQ(lasts.Size(), 1);
    ZIMFace* image = ZIMCast<ZIMFace>(lasts.First());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->IsInBody(result));
    EXPECT_NE(image, blend);
    for (const ZIMFace* other : images) EXPECT_NE(image, other);
    EXPECT_NEAR(ComputeArea(image), kBoxFaces[index].areaAfter, 1e-6);
    images.push_back(image);
  }

  // The fillet face is bounded by two tracks, on the top along y = 8 and on the front along z = 32, and by two arcs
  // on the end faces.
  const ZIMListPtrZIMEdge border = blend->GetEdges();
  ASSERT_EQ(border.Size(), 4);
  unsigned met = 0;
  for (ZIMEdge* side : border) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(side, result, faces);
    ASSERT_EQ(faces.Size(), 2);
    const ZIMFace* across = faces[1] == blend ? faces[2] : faces[1];
    const auto found = std::find(images.begin(), images.end(), across);
    ASSERT_NE(found, images.end()) << "the fillet face meets a face that is no image of the box's";
    const size_t index = found - images.begin();
    SCOPED_TRACE(kBoxFaces[index].name);
    ASSERT_LT(index, 4u) << "the fillet face meets the back or the bottom";
    const bool isTrack = index < 2;
    EXPECT_FALSE(met & (1u << index)) << "met twice";
    met |= 1u << index;

    // The platform's own query, over the edge and at a few of its points: tangent on a track, a right angle on an arc.
    EXPECT_EQ(side->GetSharpness(blend, across).kind, isTrack ? kSmooth : kSharp);
    const ZIMCrvLimits limits = side->GetLimits();
    ASSERT_FALSE(limits.IsEmpty());
    for (const double ratio : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      const ZIMCrvParam param(ratio, limits);
      EXPECT_NEAR(std::abs(side->EvalSharpness(param, blend, across)), isTrack ? 0 : std::numbers::pi / 2, 1e-7);

      // Independently, the outer normals of the two faces at the edge's point agree on a track, and are square on an
      // arc, where the end face's normal is along x and the cylinder's is across its axis.
      const ZIMMathPoint point = side->EvalPoint(param);
      if (isTrack) {
        const ZIMMathPoint onLine =
            index == 0 ? ZIMMathPoint(point.GetX(), kRadius, 40) : ZIMMathPoint(point.GetX(), 0, 40 - kRadius);
        EXPECT_NEAR(point.DistanceTo(onLine), 0, 1e-7);
      }
      const std::optional<ZIMMathVector> onBlend = NormalAt(blend, point);
      const std::optional<ZIMMathVector> onFace = NormalAt(across, point);
      ASSERT_TRUE(onBlend && onFace);
      EXPECT_NEAR((*onFace - kBoxFaces[index].normal).Norm(), 0, 1e-9);
      if (isTrack) {
        EXPECT_NEAR((*onBlend - *onFace).Norm(), 0, 1e-7) << "a crease at ratio " << ratio;
      } else {
        EXPECT_NEAR(Dot(*onBlend, *onFace), 0, 1e-9);
      }
    }
  }
  EXPECT_EQ(met, 0b1111u);
}

INSTANTIATE_TEST_SUITE_P(Levels, BoxEdgeFillet, testing::Values(ZIMQRXNewestLevel, 0),
                         [](const testing::TestParamInfo<int>& iInfo) {
                           return iInfo.param ? std::string("Newest") : std::string("Oldest");
                         });

}  // namespace
