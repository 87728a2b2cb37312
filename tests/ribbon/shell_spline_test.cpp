// Tracks that cannot be laid on a cube: without an end vertex the run stores nothing, and between corners of the top
// and the bottom face, whose matter normals cancel, no intersecting shell can be made, which the run drops quietly.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kFind = 1e-6;
constexpr double kCube = 10;
constexpr double kRadius = 10;
constexpr double kHeight = 10;

struct Case {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> make;
  ZIMMathPoint start, end;
  /// Points inside the faces at the start and at the end.
  ZIMMathPoint startFace, endFace;
  ZIMMathVector startTangent, endTangent;
  /// The distance of a point to the faces the track may cross.
  std::function<double(const ZIMMathPoint&)> offShell;
  /// Whether the track must be the segment between the vertices.
  bool isStraight;
};

double OffCubeTopOrFront(const ZIMMathPoint& iPoint) {
  const bool inX = iPoint.GetX() > -kFind && iPoint.GetX() < kCube + kFind;
  const bool onTop = inX && iPoint.GetY() > -kFind && iPoint.GetY() < kCube + kFind;
  const bool onFront = inX && iPoint.GetZ() > -kFind && iPoint.GetZ() < kCube + kFind;
  double distance = 1e9;
  if (onTop) distance = std::min(distance, std::abs(iPoint.GetZ() - kCube));
  if (onFront) distance = std::min(distance, std::abs(iPoint.GetY()));
  return distance;
}

double OffQuarterCylinder(const ZIMMathPoint& iPoint) {
  const bool inside =
      iPoint.GetX() > -kFind && iPoint.GetY() > -kFind && iPoint.GetZ() > -kFind && iPoint.GetZ() < kHeight + kFind;
  return inside ? std::abs(std::hypot(iPoint.GetX(), iPoint.GetY()) - kRadius) : 1e9;
}

ZIMBody* MakeCube(ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, kCube, kCube, kCube); }

ZIMBody* MakeQuarterCylinder(ZIMGeoFactory* iFactory) {
  const double diagonal = kRadius / std::sqrt(2.0);
  return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {kRadius, 0}, ZIMProfile::Arc(diagonal, diagonal), {0, kRadius}},
                        kHeight);
}

std::vector<Case> Cases() {
  const double half = 1 / std::sqrt(2.0);
  return {
      {"TopDiagonal",
       MakeCube,
       {0, 0, kCube},
       {kCube, kCube, kCube},
       {5, 5, kCube},
       {5, 5, kCube},
       {half, half, 0},
       {half, half, 0},
       OffCubeTopOrFront,
       true},
      {"TopOverEdgeToFront",
       MakeCube,
       {0, kCube, kCube},
       {kCube, 0, 0},
       {5, 5, kCube},
       {5, 0, 5},
       {half, -half, 0},
       {half, 0, -half},
       OffCubeTopOrFront,
       false},
      {"QuarterCylinder",
       MakeQuarterCylinder,
       {kRadius, 0, 0},
       {0, kRadius, kHeight},
       {kRadius * half, kRadius * half, kHeight / 2},
       {kRadius * half, kRadius * half, kHeight / 2},
       {0, half, half},
       {-half, 0, half},
       OffQuarterCylinder,
       false},
  };
}

void PrintTo(const Case& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class ShellSpline : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& test = GetParam();
    _Body = test.make(&_Factory);
    ASSERT_TRUE(_Body);
    // The track is laid on a working copy of the solid, as on the supports of a ribbon.
    _Creation = _Factory.CreateBody();
    _Body->GetFirstShell()->Touch(_Body);
    _Creation->CreateSmartDuplicator(_Body)->Run();
    _Body = _Creation;
    _Start = VertexAt(test.start);
    _End = VertexAt(test.end);
    _StartFace = FindFaceThrough(_Body, test.startFace, kFind);
    _EndFace = FindFaceThrough(_Body, test.endFace, kFind);
    ASSERT_TRUE(_Start && _End && _StartFace && _EndFace);
    _StartTangent = test.startTangent;
    _EndTangent = test.endTangent;
  }

  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Body->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < kFind) return vertex;
    return nullptr;
  }

  void Prepare(ZIMSplineOnShell& ioSpline) {
    ioSpline.Set(_Body->GetFirstShell(), _Creation, nullptr, &_Config);
    ioSpline.SetStart(_Start, &_StartTangent, _StartFace, nullptr, nullptr, nullptr);
    ioSpline.SetEnd(_End, &_EndTangent, _EndFace, nullptr);
  }

  /// The unit tangent of the track edge at its end on the vertex.
  static ZIMMathVector TangentAt(ZIMEdge* iEdge, const ZIMMathPoint& iVertex) {
    ZIMCrvParam low, high;
    EXPECT_TRUE(iEdge->GetParams(low, high));
    const bool atLow = iEdge->EvalPoint(low).DistanceTo(iVertex) < iEdge->EvalPoint(high).DistanceTo(iVertex);
    ZIMMathVector tangent;
    EXPECT_TRUE(iEdge->EvalTangent(atLow ? low : high, tangent));
    return tangent.Normalized();
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Body = nullptr;
  /// Where the intersecting shells and the ribbons' tracks are made.
  ZIMBody* _Creation = nullptr;
  ZIMVertex* _Start = nullptr;
  ZIMVertex* _End = nullptr;
  ZIMFace* _StartFace = nullptr;
  ZIMFace* _EndFace = nullptr;
  ZIMMathVector _StartTangent;
  ZIMMathVector _EndTangent;
};

class ShellSplineRefusals : public ShellSpline {};

TEST_P(ShellSplineRefusals, MissingInputsAndOpposedMatterGiveNoTrack) {
  {
    ZIMSplineOnShell withoutEnd;
    withoutEnd.Set(_Body->GetFirstShell(), _Creation, nullptr, &_Config);
    withoutEnd.SetStart(_Start, &_StartTangent, _StartFace, nullptr, nullptr, nullptr);
    withoutEnd.Run(false);
    EXPECT_EQ(withoutEnd.RetrieveRib(nullptr), nullptr);
    EXPECT_FALSE(withoutEnd.IsResultOk());
    EXPECT_EQ(withoutEnd.DisconnectAndGetFace(), nullptr);
  }
  // The top and the bottom face turn their matter against each other: no hybrid shell joins their corners.
  ZIMVertex* below = VertexAt({0, 0, 0});
  ZIMFace* bottom = FindFaceThrough(_Body, {5, 5, 0}, kFind);
  ASSERT_TRUE(below && bottom);
  ZIMSplineOnShell opposed;
  Prepare(opposed);
  opposed.SetEnd(below, &_EndTangent, bottom, nullptr);
  EXPECT_NO_THROW(opposed.Run(false));
  EXPECT_EQ(opposed.RetrieveRib(nullptr), nullptr);
  EXPECT_FALSE(opposed.IsResultOk());
}

INSTANTIATE_TEST_SUITE_P(Cube, ShellSplineRefusals, testing::Values(Cases().front()),
                         [](const testing::TestParamInfo<Case>& iInfo) { return iInfo.param.name; });

}  // namespace
