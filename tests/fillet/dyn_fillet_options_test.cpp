// The public fillet with its options, each against a result known beforehand:
// - the three edges of the case table (a box edge, a concave edge, a cylinder's rim), radius 8, give the same volume at
//   the oldest level and at the levels where the fillet changed, and that volume is the closed form;
// - on open shells, the min, max and none ends of a ribbon close the fillet where the shell stops;
// - a skin request (no trimming on either side) and the preview both give the trimmed skin alone.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kPi = std::numbers::pi;

double TotalArea(const ZIMBody* iBody) {
  double area = 0;
  for (ZIMFace* face : iBody->GetFaces()) area += ComputeArea(face);
  return area;
}

// ---- Levels ---------------------------------------------------------------------------------------------------------

constexpr double kCaseRadius = 8;
/// The matter between a right corner and the quarter circle of radius 8 that rounds it, per unit of length.
const double kCornerArea = kCaseRadius * kCaseRadius * (1 - kPi / 4);

struct LevelCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  ZIMMathPoint onEdge;
  /// The closed form of the filleted volume, and the deviation that the case table accepts.
  double volume;
  double tolerance;
};

std::ostream& operator<<(std::ostream& ioStream, const LevelCase& iCase) { return ioStream << iCase.name; }

// The centroid of the corner's matter lies (10 - 3 pi) / (12 - 3 pi) r from each face: on the rim of the cylinder of
// radius 30 it turns about the axis at 30 less that distance (Pappus).
const double kRimCentroid = 30 - (10 - 3 * kPi) / (12 - 3 * kPi) * kCaseRadius;
const double kRimMatter = 2 * kPi * kRimCentroid * kCornerArea;

const std::vector<LevelCase> kLevelCases = {
    // The box [0, 100] x [0, 60] x [0, 40], its edge y = 0, z = 40, 100 long.
    {"box_edge",
     [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
     {50, 0, 40},
     100 * 60 * 40 - 100 * kCornerArea,
     0.137},
    // An L prism 40 high whose inner corner at (50, 30) is a concave edge 40 long.
    {"concave_edge",
     [](ZIMGeoFactory* iFactory) {
       return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {100, 0}, {100, 30}, {50, 30}, {50, 60}, {0, 60}}, 40);
     },
     {50, 30, 20},
     (100 * 30 + 50 * 30) * 40 + 40 * kCornerArea,
     0.055},
    // A cylinder of radius 30 and height 40, its top rim.
    {"cylinder_rim",
     [](ZIMGeoFactory* iFactory) { return ZIMCreatePrism(iFactory, ZIMProfile::Circle(0, 0, 30), 40); },
     {19.2836282906, 22.9813332936, 40},
     kPi * 30 * 30 * 40 - kRimMatter,
     0.243},
};

class DynFilletAtLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(DynFilletAtLevels, EveryLevelGivesTheSameVolume) {
  // The oldest level, the levels where the ribbon's closure, its support specifications, its transversal edges, its
  // ends and its multi-ribbon journal changed, and the newest.
  const int levels[] = {0,
                        ZIMQRXVersionLevel_BlendRibbon_Hermetisation,
                        ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2,
                        ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports,
                        ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3,
                        ZIMQRXVersionLevel_Fillet_R16SP5,
                        ZIMQRXVersionLevel_Fillet_R17SP6,
                        ZIMQRXVersionLevel_Fillet_R18SP1,
                        ZIMQRXVersionLevel_Fillet_R18SP3,
                        ZIMQRXNewestLevel};
  const LevelCase& levelCase = GetParam();
  double newest = 0;
  int newestFaces = 0;
  {
    const ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* body = levelCase.build(&factory);
    ZIMBody* result = FilletOneEdge(&factory, &config, body, EdgeAt(body, levelCase.onEdge), kCaseRadius);
    ASSERT_TRUE(result);
    newest = ComputeVolume(result);
    newestFaces = result->GetFaces().Size();
    EXPECT_NEAR(newest, levelCase.volume, levelCase.tolerance);
  }
  for (const int level : levels) {
    SCOPED_TRACE(testing::Message() << levelCase.name << " at level " << level);
    const ZIMSoftwareConfiguration config(level);
    ZIMGeoFactory factory;
    ZIMBody* body = levelCase.build(&factory);
    ZIMEdge* edge = EdgeAt(body, levelCase.onEdge);
    ASSERT_TRUE(edge);
    const BodySnapshot snapshot(body);
    ZIMBody* result = FilletOneEdge(&factory, &config, body, edge, kCaseRadius);
    ASSERT_TRUE(result);
    ExpectValidSolid(result, newest, 1e-7 * newest);
    EXPECT_EQ(result->GetFaces().Size(), newestFaces);
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DynFilletAtLevels, testing::ValuesIn(kLevelCases),
                         [](const testing::TestParamInfo<LevelCase>& iInfo) { return iInfo.param.name; });

// ---- Ends of a ribbon on open shells --------------------------------------------------------------------------------

constexpr double kRadius = 10;
/// The quarter cylinder of radius 10 along a box edge 100 long.
const double kQuarterCylinder = kPi / 2 * kRadius * 100;

struct EndOption {
  std::string name;
  std::function<void(ZIMBlendParams&)> set;
};

std::ostream& operator<<(std::ostream& ioStream, const EndOption& iOption) { return ioStream << iOption.name; }

const std::vector<EndOption> kEndOptions = {
    // A plane closes the skin (the default), with or without extension at the free border.
    {"Min", [](ZIMBlendParams&) {}},
    {"MinWithoutExtension",
     [](ZIMBlendParams& ioParams) {
       for (const int end : {1, 2}) ioParams.SetMinOption(end, 1);
     }},
    // The same plane, and the supports cut by one punch for all ends, which finds nothing to cut at a free border.
    {"MinPunch",
     [](ZIMBlendParams& ioParams) {
       for (const int end : {1, 2}) ioParams.SetMinOption(end, 2);
     }},
    // The skin runs to the body, and its two relimitation ribbons are joined directly.
    {"None",
     [](ZIMBlendParams& ioParams) {
       for (const int end : {1, 2}) {
         ioParams.SetRelimitationMode(end, 1);
         ioParams.SetMaxOption(end, 1);
       }
     }},
    // The skin runs to the body, and its two contacts there are joined on the body.
    {"Max",
     [](ZIMBlendParams& ioParams) {
       for (const int end : {1, 2}) {
         ioParams.SetRelimitationMode(end, 1);
         ioParams.SetMaxOption(end, 0);
       }
     }},
};

class DynFilletEnds : public testing::TestWithParam<EndOption> {
 protected:
  /// The fillet of the box's edge y = 0, z = 40 on an open shell of the faces of the box that hold the points.
  ZIMBody* FilletOnOpenShell(const std::vector<ZIMMathPoint>& iOnFaces) {
    ZIMBody* box = ZIMCreateBox(&_Factory, 100, 60, 40);
    ZIMListPtrZIMFace faces;
    for (ZIMFace* face : box->GetFaces()) {
      for (const ZIMMathPoint& point : iOnFaces) {
        if (face->GetBoundingBox().IsContaining(point, 1e-3)) faces.Append(face);
      }
    }
    EXPECT_EQ(faces.Size(), static_cast<int>(iOnFaces.size()));
    ZIMBody* open = ZIMCreateOpenShell(box, faces);
    const BodySnapshot snapshot(open);
    ZIMBody* result = FilletOneEdge(&_Factory, &_Config, open, EdgeAt(open, {50, 0, 40}), kRadius, GetParam().set);
    EXPECT_TRUE(snapshot.IsUnchanged());
    if (result) {
      EXPECT_TRUE(IsValidOpenBody(result));
    }
    return result;
  }

  const ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
};

TEST_P(DynFilletEnds, BothEndsOnFreeBorders) {
  // The top and the front alone: each loses a strip 10 wide, and the skin ends on the planes x = 0 and x = 100.
  ZIMBody* result = FilletOnOpenShell({{50, 30, 40}, {50, 0, 20}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetFaces().Size(), 3);
  EXPECT_NEAR(TotalArea(result), 100 * (60 - kRadius) + 100 * (40 - kRadius) + kQuarterCylinder, 1e-6);
}

TEST_P(DynFilletEnds, OneEndOnAFaceOneOnAFreeBorder) {
  // The box without its face x = 100: the end at x = 0 rounds the face there, which loses a corner of 10 x 10 less a
  // quarter disc; the other end stops on the free border.
  ZIMBody* result = FilletOnOpenShell({{50, 30, 40}, {50, 0, 20}, {50, 30, 0}, {50, 60, 20}, {0, 30, 20}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetFaces().Size(), 6);
  const double boxArea = 2 * 100 * 60 + 2 * 100 * 40 + 60 * 40;
  EXPECT_NEAR(TotalArea(result), boxArea - 2 * 100 * kRadius - kRadius * kRadius * (1 - kPi / 4) + kQuarterCylinder,
              1e-6);
}

INSTANTIATE_TEST_SUITE_P(Options, DynFilletEnds, testing::ValuesIn(kEndOptions),
                         [](const testing::TestParamInfo<EndOption>& iInfo) { return iInfo.param.name; });

// ---- The skin alone -------------------------------------------------------------------------------------------------

TEST(DynFilletSkin, ASkinRequestAndThePreviewGiveTheTrimmedSkinAlone) {
  struct Row {
    std::string name;
    std::function<void(ZIMBlendParams&)> options;
    ZIMTopOpPrevisualization previsu;
  };
  const Row rows[] = {
      {"skin, no trim",
       [](ZIMBlendParams& ioParams) {
         for (const int support : {1, 2}) ioParams.SetSegmentationMode(support, ZIMDynSegmentationMode::kNoTrim);
       },
       ZIMTopOpPrevisualization::kOff},
      {"skin, no trim, cuts kept",
       [](ZIMBlendParams& ioParams) {
         for (const int support : {1, 2})
           ioParams.SetSegmentationMode(support, ZIMDynSegmentationMode::kNoTrimKeepCuts);
       },
       ZIMTopOpPrevisualization::kOff},
      {"preview", {}, ZIMTopOpPrevisualization::kPreview},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    const BodySnapshot snapshot(box);
    ZIMBody* result =
        FilletOneEdge(&factory, &config, box, EdgeAt(box, {50, 0, 40}), kRadius, row.options, row.previsu);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetFaces().Size(), 1);
    ZIMFace* skin = result->GetFaces().First();
    EXPECT_TRUE(ZIMCast<ZIMFilletSurface>(skin->GetSurface()));
    EXPECT_NEAR(ComputeArea(skin), kQuarterCylinder, 1e-6);
    // Its border is the two tracks, on the lines y = 10, z = 40 and y = 0, z = 30, and two arcs at the box's ends.
    const ZIMMathBox bounds = result->GetBoundingBox();
    EXPECT_TRUE(bounds.IsContaining({0, 0, 30}, 1e-6) && bounds.IsContaining({100, 10, 40}, 1e-6));
    EXPECT_FALSE(bounds.IsContaining({50, 11, 40}, 1e-3) || bounds.IsContaining({50, 0, 29}, 1e-3));
    EXPECT_TRUE(snapshot.IsUnchanged());
  }
}

}  // namespace
