// The start faces of the relimitation of a closed draft ribbon: the faces of a cube of side 10, or of an upright
// cylinder of radius 2, that a line meets first along its orientation, with their side and the best point.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/process_services.h"
#include "draft/ribbon/ZIMDrftRlmInitOnClosedRibbon.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

namespace {

constexpr double kSide = 10;
constexpr double kRadius = 2;
constexpr double kNear = 1e-6;
/// Below the level from which the faces are chosen also among those met farther along the curve.
constexpr int kOlderLevel = ZIMQRXVersionLevel_DrftRlmInit_UseBoxUVFace_BetterSelectionOfFaces - 1;

/// Which faces the search starts from: the faces through these points, or the neighbours of the face through one.
struct Start {
  std::vector<ZIMMathPoint> candidates;
  std::optional<ZIMMathPoint> faceBelow;
};

/// What one search gave, and what it left behind.
struct Outcome {
  bool isFound = false;
  ZIMListPtrZIMFace faces;
  ZIMRawCollint sides;
  ZIMMathPoint bestPoint;
  ZIMSurface* bestSurface = nullptr;
  ZIMSurParam bestParam;
  /// The objects that the search made in the factory, counted before its destruction.
  int newObjects = 0;
  /// The cells and surfaces that held one of its attributes before its destruction, and after.
  int attributedBefore = 0;
  int attributedAfter = 0;
  int liveObjectsLeft = 0;
};

class ClosedDraftStartFacesTest : public testing::Test {
 protected:
  ClosedDraftStartFacesTest()
      : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)),
        _Cylinder(ZIMCreatePrism(&_Factory, ZIMProfile::Circle(kSide / 2, kSide / 2, kRadius), kSide)),
        _CubeSnapshot(_Cube),
        _CylinderSnapshot(_Cylinder) {}

  ~ClosedDraftStartFacesTest() override {
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_TRUE(_CylinderSnapshot.IsUnchanged());
    for (ZIMBody* body : {_Cube, _Cylinder}) _Factory.Remove(body, ZIMRemoveMode::kWithDependencies);
  }

  ZIMFace* FaceAt(ZIMBody* iBody, const ZIMMathPoint& iPoint) const {
    ZIMFace* face = FindFaceThrough(iBody, iPoint, kNear);
    EXPECT_NE(face, nullptr) << "no face through " << iPoint;
    return face;
  }

  /// The cells of the body and their surfaces that carry an attribute of a key drawn in (iFirstKey, iLastKey).
  static int CountAttributed(ZIMBody* iBody, int iFirstKey, int iLastKey) {
    int count = 0;
    auto holdsOne = [&](const ZIMGeometry* iObject) {
      for (int key = iFirstKey + 1; key < iLastKey; ++key)
        if (iObject->GetAttribute(key)) return true;
      return false;
    };
    for (ZIMFace* face : iBody->GetFaces()) count += holdsOne(face) + holdsOne(face->GetSurface());
    return count;
  }

  /// Runs the search along the line from iFrom to iTo, and destroys it.
  Outcome Search(ZIMBody* iBody, const Start& iStart, const ZIMMathPoint& iFrom, const ZIMMathPoint& iTo,
                 int iOrientation, int iLevel = ZIMQRXNewestLevel) {
    ZIMSoftwareConfiguration config(iLevel);
    ZIMListPtrZIMFace candidates;
    for (const ZIMMathPoint& point : iStart.candidates) candidates.Append(FaceAt(iBody, point));
    ZIMFace* below = iStart.faceBelow ? FaceAt(iBody, *iStart.faceBelow) : nullptr;
    const ZIMScopedGeometry<ZIMLine> line(_Factory.CreateLine(iFrom, iTo));

    Outcome outcome;
    const int firstKey = ZIMGiveUniqueAttributeKey();
    const int objectsBefore = _Factory.GetNbObjects();
    int lastKey = 0;
    {
      ZIMDrftRlmInitOnClosedRibbon search(iBody, &config, iBody->GetFirstShell(), &_Factory, {}, candidates, below,
                                          line.Get(), line->GetLimits(), iOrientation);
      outcome.isFound = search.Run(outcome.faces, outcome.sides);
      outcome.newObjects = _Factory.GetNbObjects() - objectsBefore;
      lastKey = ZIMGiveUniqueAttributeKey();
      outcome.attributedBefore = CountAttributed(iBody, firstKey, lastKey);
      if (outcome.isFound) {
        outcome.bestSurface = search.GetBestSurParam(outcome.bestParam);
        outcome.bestPoint = outcome.bestSurface->EvalPoint(outcome.bestParam);
      }
    }
    outcome.attributedAfter = CountAttributed(iBody, firstKey, lastKey);
    outcome.liveObjectsLeft = _Factory.GetNbObjects() - objectsBefore;
    return outcome;
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Cube;
  ZIMBody* _Cylinder;
  BodySnapshot _CubeSnapshot;
  BodySnapshot _CylinderSnapshot;
};

/// One search: the expected first face is the one through the face point, and the line meets its surface at the
/// expected point.
struct SearchCase {
  const char* name;
  bool onCylinder;
  Start start;
  ZIMMathPoint from;
  ZIMMathPoint to;
  int orientation;
  int level;
  ZIMMathPoint facePoint;
  ZIMMathPoint expectedPoint;
  int expectedSide;
  /// One point on the surface and one on the curve per meeting of a surface that was intersected.
  int expectedNewObjects;
};

const double kRoot3 = std::sqrt(3.0);

const SearchCase kSearchCases[] = {
    // The vertical through the centre meets the bottom, then the top; the four sides are parallel to it.
    {"UpwardsMeetsTheBottomFirst",
     false,
     {{{5, 5, 0}, {0, 5, 5}, {10, 5, 5}, {5, 0, 5}, {5, 10, 5}, {5, 5, 10}}, {}},
     {5, 5, -5},
     {5, 5, 15},
     1,
     ZIMQRXNewestLevel,
     {5, 5, 0},
     {5, 5, 0},
     -1,
     4},
    {"AgainstTheCurveMeetsTheTopFirst",
     false,
     {{{5, 5, 0}, {0, 5, 5}, {10, 5, 5}, {5, 0, 5}, {5, 10, 5}, {5, 5, 10}}, {}},
     {5, 5, -5},
     {5, 5, 15},
     -1,
     ZIMQRXNewestLevel,
     {5, 5, 10},
     {5, 5, 10},
     -1,
     4},
    // A side that the line misses hands the search over to its four neighbours.
    {"MissedStartWidensToNeighbours",
     false,
     {{{0, 5, 5}}, {}},
     {5, 5, -5},
     {5, 5, 15},
     1,
     ZIMQRXNewestLevel,
     {5, 5, 0},
     {5, 5, 0},
     -1,
     4},
    // Without candidates, the neighbours of the face below the curve; the far side is beyond the line's end.
    {"NeighboursOfTheFaceBelow",
     false,
     {{}, {{5, 5, 10}}},
     {14, 5, 11},
     {6, 5, 7},
     1,
     ZIMQRXNewestLevel,
     {10, 5, 9},
     {10, 5, 9},
     -1,
     2},
    // The line goes through x = 10 at (10, 5, 9) and runs on above the top's plane beyond the cube.
    {"TopMetOutsideGivesWayToTheSide",
     false,
     {{{5, 5, 10}}, {}},
     {14, 5, 11},
     {6, 5, 7},
     1,
     ZIMQRXNewestLevel,
     {10, 5, 9},
     {10, 5, 9},
     -1,
     4},
    // Before the newer selection, a face met farther along does not compete, and the top is kept with side +1.
    {"OlderLevelKeepsTheTopMetOutside",
     false,
     {{{5, 5, 10}}, {}},
     {14, 5, 11},
     {6, 5, 7},
     1,
     kOlderLevel,
     {5, 5, 10},
     {12, 5, 10},
     1,
     4},
    // Beside the cube, the top's surface is met outside it and no neighbour meets the line: the top, side +1.
    {"MetOnlyOutsideAnyFace",
     false,
     {{{5, 5, 10}}, {}},
     {20, 5, -5},
     {20, 5, 15},
     1,
     ZIMQRXNewestLevel,
     {5, 5, 10},
     {20, 5, 10},
     1,
     2},
    // Both halves of the cylinder lie on one surface, which is intersected once; the two points are in one half.
    {"CylinderFirstPointAlongTheLine",
     true,
     {{{5, 3, 5}, {5, 7, 5}}, {}},
     {0, 6, 5},
     {10, 6, 5},
     1,
     ZIMQRXNewestLevel,
     {5 - kRoot3, 6, 5},
     {5 - kRoot3, 6, 5},
     -1,
     4},
    {"CylinderLastPointAlongTheLine",
     true,
     {{{5, 3, 5}, {5, 7, 5}}, {}},
     {0, 6, 5},
     {10, 6, 5},
     -1,
     ZIMQRXNewestLevel,
     {5 + kRoot3, 6, 5},
     {5 + kRoot3, 6, 5},
     -1,
     4},
};

TEST_F(ClosedDraftStartFacesTest, FirstFacesAlongTheLine) {
  for (const SearchCase& row : kSearchCases) {
    SCOPED_TRACE(row.name);
    ZIMBody* body = row.onCylinder ? _Cylinder : _Cube;
    const Outcome outcome = Search(body, row.start, row.from, row.to, row.orientation, row.level);
    ASSERT_TRUE(outcome.isFound);
    ASSERT_EQ(outcome.faces.Size(), 1);
    EXPECT_EQ(outcome.faces.First(), FaceAt(body, row.facePoint));
    EXPECT_EQ(outcome.sides, ZIMRawCollint({row.expectedSide}));

    // The best point is where the line meets the face, and its parameter is the surface's own for that point.
    EXPECT_EQ(outcome.bestSurface, outcome.faces.First()->GetSurface());
    EXPECT_LT(outcome.bestPoint.DistanceTo(row.expectedPoint), kNear);
    const std::vector<ZIMSurParam> params = outcome.bestSurface->GetParams(row.expectedPoint);
    ASSERT_FALSE(params.empty());
    EXPECT_NEAR(outcome.bestParam.GetParamU(), params.front().GetParamU(), kNear);
    EXPECT_NEAR(outcome.bestParam.GetParamV(), params.front().GetParamV(), kNear);

    EXPECT_EQ(outcome.newObjects, row.expectedNewObjects);
    EXPECT_GT(outcome.attributedBefore, 0);
    EXPECT_EQ(outcome.attributedAfter, 0);
    EXPECT_EQ(outcome.liveObjectsLeft, 0);
  }
}

TEST_F(ClosedDraftStartFacesTest, LineThroughAnEdgeKeepsBothFaces) {
  // The line crosses the edge between the top and x = 10 at (10, 5, 10): on the border of both, so both are chosen,
  // the first one giving its point and the side of both.
  const Outcome outcome = Search(_Cube, {{{5, 5, 10}, {10, 5, 5}}, {}}, {12, 5, 12}, {8, 5, 8}, 1);
  ASSERT_TRUE(outcome.isFound);
  EXPECT_EQ(outcome.faces, ZIMListPtrZIMFace({FaceAt(_Cube, {5, 5, 10}), FaceAt(_Cube, {10, 5, 5})}));
  EXPECT_EQ(outcome.sides, ZIMRawCollint({-1, -1}));
  EXPECT_EQ(outcome.bestSurface, FaceAt(_Cube, {5, 5, 10})->GetSurface());
  EXPECT_LT(outcome.bestPoint.DistanceTo({10, 5, 10}), kNear);
  EXPECT_EQ(outcome.attributedAfter, 0);
  EXPECT_EQ(outcome.liveObjectsLeft, 0);
}

TEST_F(ClosedDraftStartFacesTest, FarSegmentMeetsNothing) {
  // The planes x = 0 and x = 10 are met only beyond the segment's start; the others are parallel to it.
  const Outcome outcome = Search(_Cube, {{{5, 5, 10}}, {}}, {20, 20, 20}, {21, 20, 20}, 1);
  EXPECT_FALSE(outcome.isFound);
  EXPECT_TRUE(outcome.faces.IsEmpty());
  EXPECT_TRUE(outcome.sides.IsEmpty());
  EXPECT_GT(outcome.attributedBefore, 0);
  EXPECT_EQ(outcome.attributedAfter, 0);
  EXPECT_EQ(outcome.liveObjectsLeft, 0);
}

TEST_F(ClosedDraftStartFacesTest, Errors) {
  ZIMSoftwareConfiguration config;
  const ZIMScopedGeometry<ZIMLine> line(_Factory.CreateLine(ZIMMathPoint(5, 5, -5), ZIMMathPoint(5, 5, 15)));
  const ZIMListPtrZIMFace none;
  const ZIMListPtrZIMFace top = {FaceAt(_Cube, {5, 5, 10})};
  auto make = [&](ZIMCurve* iCurve, const ZIMListPtrZIMFace& iCandidates) {
    return std::make_unique<ZIMDrftRlmInitOnClosedRibbon>(_Cube, &config, _Cube->GetFirstShell(), &_Factory, none,
                                                          iCandidates, nullptr, iCurve, line->GetLimits(), 1);
  };
  struct Row {
    const char* name;
    std::function<void()> call;
    int id;
  };
  const Row rows[] = {
      {"NullCurve", [&] { make(nullptr, top); }, 23},
      {"NoStartFaces",
       [&] {
         ZIMListPtrZIMFace faces;
         ZIMRawCollint sides;
         make(line.Get(), none)->Run(faces, sides);
       },
       15},
      {"BestPointBeforeRun",
       [&] {
         ZIMSurParam param;
         make(line.Get(), top)->GetBestSurParam(param);
       },
       15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IdOf(row.call), row.id);
  }
  EXPECT_EQ(CountAttributed(_Cube, 0, ZIMGiveUniqueAttributeKey()), 0);
}

}  // namespace
