#pragma once

// A fillet on one edge of a solid, and the closed form of its ball, for the tests of the edge fillet's initialisation.
//
// Convex: the box [0, 100] x [0, 60] x [0, 40], radius 10 on the edge y = 0, z = 40. The ball's centre runs along
// (x, 10, 30); it touches the top along y = 10 and the front along z = 30.
// Concave: the prism of height 100 on the L (0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60), radius 10 on its
// re-entrant edge x = 20, y = 20. The ball rolls outside the matter, its centre along (30, 30, z); it touches the
// face y = 20 along x = 30 and the face x = 20 along y = 30.
// On a curved face: the prism of height 40 on the outline (0, 0), (100, 0), a half circle of radius 30 round (100, 30),
// (100, 60), (0, 60), radius 10 on the top edge of the half cylinder. The centre runs 20 from the axis at height 30;
// the ball touches the top 20 from the axis and the cylinder at height 30.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPoint.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/body_builders.h"

/// For a point of the edge at the coordinate t along it, the ball's centre and its two contacts.
struct EdgeBallCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  ZIMMathPoint edgeStart, edgeEnd;
  /// Evaluated at the coordinate t that runs along the edge.
  std::function<ZIMMathPoint(double)> center, contact1, contact2;
  /// The coordinate along the edge of a point.
  std::function<double(const ZIMMathPoint&)> along;
  /// The support orientation that the convexity of the edge gives.
  int orientation;
  /// Where a case gives one: with implicit keep edges, the centre of a ball too large for the two faces, which rolls on
  /// their far edges instead.
  std::function<ZIMMathPoint(double)> keepCenter = {};
};

inline EdgeBallCase ConvexBoxEdgeBall() {
  return {"convex box edge",
          [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
          ZIMMathPoint(0, 0, 40),
          ZIMMathPoint(100, 0, 40),
          [](double x) { return ZIMMathPoint(x, 10, 30); },
          [](double x) { return ZIMMathPoint(x, 10, 40); },
          [](double x) { return ZIMMathPoint(x, 0, 30); },
          [](const ZIMMathPoint& p) { return p.GetX(); },
          +1};
}

inline EdgeBallCase ConcavePrismEdgeBall() {
  return {"concave prism edge",
          [](ZIMGeoFactory* iFactory) {
            return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
          },
          ZIMMathPoint(20, 20, 0),
          ZIMMathPoint(20, 20, 100),
          [](double z) { return ZIMMathPoint(30, 30, z); },
          [](double z) { return ZIMMathPoint(30, 20, z); },
          [](double z) { return ZIMMathPoint(20, 30, z); },
          [](const ZIMMathPoint& p) { return p.GetZ(); },
          -1};
}

inline EdgeBallCase ConvexArcEdgeBall() {
  return {
      "convex arc edge",
      [](ZIMGeoFactory* iFactory) {
        return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40);
      },
      ZIMMathPoint(100, 0, 40),
      ZIMMathPoint(100, 60, 40),
      [](double a) { return ZIMMathPoint(100 + 20 * std::cos(a), 30 + 20 * std::sin(a), 30); },
      [](double a) { return ZIMMathPoint(100 + 20 * std::cos(a), 30 + 20 * std::sin(a), 40); },
      [](double a) { return ZIMMathPoint(100 + 30 * std::cos(a), 30 + 30 * std::sin(a), 30); },
      [](const ZIMMathPoint& p) { return std::atan2(p.GetY() - 30, p.GetX() - 100); },
      +1};
}

/// The case's name as a test name.
inline std::string EdgeBallCaseName(const testing::TestParamInfo<EdgeBallCase>& iInfo) {
  std::string name = iInfo.param.name;
  for (char& letter : name)
    if (letter == ' ') letter = '_';
  return name;
}

/// The body of a case, its edge ribbon with one radius, and the blend operator that the initialisation runs under.
/// Each test leaves the body as it found it.
class EdgeBallTest : public testing::TestWithParam<EdgeBallCase> {
 protected:
  static constexpr double kTolerance = 1e-6;

  EdgeBallTest() : _Body(GetParam().build(&_Factory)), _Snapshot(_Body) {
    _Edge = EdgeBetween(_Body, GetParam().edgeStart, GetParam().edgeEnd, kTolerance);
    _Working = _Factory.CreateBody();
    _Operator = std::make_unique<ZIMBlendTopOp>(&_Config, nullptr, _Working);
  }
  ~EdgeBallTest() override {
    _Init.reset();
    _Operator.reset();
    _Ribbon.reset();
    EXPECT_TRUE(_Snapshot.IsUnchanged());
  }

  /// The initialisation of the case's edge with that radius, appended to the blend operator.
  ZIMFilletEdge& MakeInit(double iRadius,
                          ZIMBody::ZIMPropagationTypePr3 iType = ZIMBody::ZIMPropagationTypePr3::kMinimal) {
    _Ribbon = std::make_unique<ZIMEdgeRibbon>(_Edge, _Body, nullptr, &_Config, iType, nullptr, nullptr);
    EXPECT_TRUE(_Ribbon->AddSpec(iRadius, _Edge));
    _Init = std::make_unique<ZIMFilletEdge>(_Ribbon.get(), _Working, nullptr);
    _Operator->Append(_Init.get());
    return *_Init;
  }

  /// Initialises the case's edge with that radius and answers the first ribbon; null when the initialisation fails or
  /// gives no blend ribbon.
  ZIMBlendRib* InitFirstRibbon(double iRadius) {
    ZIMFilletEdge& init = MakeInit(iRadius);
    if (!init.Init() || !init.GetRib(1)) return nullptr;
    return init.GetRib(1)->GetAsBlendRib();
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Body;
  BodySnapshot _Snapshot;
  ZIMEdge* _Edge = nullptr;
  ZIMBody* _Working = nullptr;
  std::unique_ptr<ZIMBlendTopOp> _Operator;
  std::unique_ptr<ZIMEdgeRibbon> _Ribbon;
  std::unique_ptr<ZIMFilletEdge> _Init;
};
