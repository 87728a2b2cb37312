#pragma once

// A solid and a planar sheet made in the test's factory, which each test leaves as it found them.

#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topops/body_builders.h"

/// A cube of side 10 from the origin and the plane z = 8 as a sheet that overhangs it. At the end, after what a derived
/// fixture releases in its own destructor, the cube and the sheet must be as they were.
class CubeAndSheetTest : public testing::Test {
 public:
  static constexpr double kSide = 10;

 protected:
  CubeAndSheetTest()
      : _Cube(ZIMCreateBox(&_Factory, kSide, kSide, kSide)),
        _CubeSnapshot(_Cube),
        _Sheet(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 8}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                              ZIMSurLimits(-5, -5, 15, 15))),
        _SheetSnapshot(_Sheet) {}

  ~CubeAndSheetTest() override {
    EXPECT_TRUE(_CubeSnapshot.IsUnchanged());
    EXPECT_TRUE(_SheetSnapshot.IsUnchanged());
    ExpectValidSolid(_Cube, kSide * kSide * kSide);
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Cube;
  BodySnapshot _CubeSnapshot;
  ZIMBody* _Sheet;
  BodySnapshot _SheetSnapshot;
};

/// The box [0, 100] x [0, 60] x [0, 40] and the plane x = 50 as a sheet that crosses it and overhangs it by 10 all
/// round. At the end, after what a derived fixture releases in its own destructor, both must be as they were.
class BoxAndCrossingSheetTest : public testing::Test {
 protected:
  BoxAndCrossingSheetTest()
      : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)),
        _BoxSnapshot(_Box),
        _Sheet(ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({50, 0, 0}, {0, 1, 0}, {0, 0, 1}).GetPlane()),
                              ZIMSurLimits(-10, -10, 70, 50))),
        _SheetSnapshot(_Sheet) {}
  ~BoxAndCrossingSheetTest() override {
    EXPECT_TRUE(_BoxSnapshot.IsUnchanged());
    EXPECT_TRUE(_SheetSnapshot.IsUnchanged());
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _BoxSnapshot;
  ZIMBody* _Sheet;
  BodySnapshot _SheetSnapshot;
};
