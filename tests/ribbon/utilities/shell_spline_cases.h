#pragma once

// Tracks laid on the faces of a solid between two of its vertices, and the fixture that lays them: the diagonal of a
// cube's top face (a segment), a track from the top face over an edge onto the front face, and a track that climbs a
// quarter cylinder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"
#include "support/relimitation_sections.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

inline constexpr double kSplineFind = 1e-6;
inline constexpr double kSplineCube = 10;
inline constexpr double kSplineRadius = 10;
inline constexpr double kSplineHeight = 10;

struct ShellSplineCase {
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

inline double OffCubeTopOrFront(const ZIMMathPoint& iPoint) {
  const bool inX = iPoint.GetX() > -kSplineFind && iPoint.GetX() < kSplineCube + kSplineFind;
  const bool onTop = inX && iPoint.GetY() > -kSplineFind && iPoint.GetY() < kSplineCube + kSplineFind;
  const bool onFront = inX && iPoint.GetZ() > -kSplineFind && iPoint.GetZ() < kSplineCube + kSplineFind;
  double distance = 1e9;
  if (onTop) distance = std::min(distance, std::abs(iPoint.GetZ() - kSplineCube));
  if (onFront) distance = std::min(distance, std::abs(iPoint.GetY()));
  return distance;
}

inline double OffQuarterCylinder(const ZIMMathPoint& iPoint) {
  const bool inside = iPoint.GetX() > -kSplineFind && iPoint.GetY() > -kSplineFind && iPoint.GetZ() > -kSplineFind &&
                      iPoint.GetZ() < kSplineHeight + kSplineFind;
  return inside ? std::abs(std::hypot(iPoint.GetX(), iPoint.GetY()) - kSplineRadius) : 1e9;
}

inline ZIMBody* MakeSplineCube(ZIMGeoFactory* iFactory) {
  return ZIMCreateBox(iFactory, kSplineCube, kSplineCube, kSplineCube);
}

inline ZIMBody* MakeQuarterCylinder(ZIMGeoFactory* iFactory) {
  const double diagonal = kSplineRadius / std::sqrt(2.0);
  return ZIMCreatePrism(iFactory,
                        ZIMProfile{{0, 0}, {kSplineRadius, 0}, ZIMProfile::Arc(diagonal, diagonal), {0, kSplineRadius}},
                        kSplineHeight);
}

inline std::vector<ShellSplineCase> ShellSplineCases() {
  const double half = 1 / std::sqrt(2.0);
  return {
      {"TopDiagonal",
       MakeSplineCube,
       {0, 0, kSplineCube},
       {kSplineCube, kSplineCube, kSplineCube},
       {5, 5, kSplineCube},
       {5, 5, kSplineCube},
       {half, half, 0},
       {half, half, 0},
       OffCubeTopOrFront,
       true},
      {"TopOverEdgeToFront",
       MakeSplineCube,
       {0, kSplineCube, kSplineCube},
       {kSplineCube, 0, 0},
       {5, 5, kSplineCube},
       {5, 0, 5},
       {half, -half, 0},
       {half, 0, -half},
       OffCubeTopOrFront,
       false},
      {"QuarterCylinder",
       MakeQuarterCylinder,
       {kSplineRadius, 0, 0},
       {0, kSplineRadius, kSplineHeight},
       {kSplineRadius * half, kSplineRadius * half, kSplineHeight / 2},
       {kSplineRadius * half, kSplineRadius * half, kSplineHeight / 2},
       {0, half, half},
       {-half, 0, half},
       OffQuarterCylinder,
       false},
  };
}

inline void PrintTo(const ShellSplineCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

inline std::string ShellSplineCaseName(const testing::TestParamInfo<ShellSplineCase>& iInfo) {
  return iInfo.param.name;
}

/// The solid of a case, its two vertices with their faces and tangents, and a spline made ready to join them.
class ShellSplineFixture : public testing::TestWithParam<ShellSplineCase> {
 protected:
  void SetUp() override {
    const ShellSplineCase& test = GetParam();
    _Body = test.make(&_Factory);
    ASSERT_TRUE(_Body);
    // The track is laid on a working copy of the solid whose vertices are the copy's own, as the vertices that a run
    // joins are: a vertex shared with the input stays frozen, and a ribbon cannot start on it.
    _Creation = _Factory.CreateBody();
    _Body->GetFirstShell()->Touch(_Body);
    for (ZIMVertex* vertex : _Body->GetVertices()) vertex->Touch(_Body);
    std::unique_ptr<ZIMSmartBodyDuplicator> duplicator = _Creation->CreateSmartDuplicator(_Body);
    duplicator->SetFullDuplication(true);
    duplicator->Run();
    _Body = _Creation;
    _Start = VertexAt(test.start);
    _End = VertexAt(test.end);
    _StartFace = FindFaceThrough(_Body, test.startFace, kSplineFind);
    _EndFace = FindFaceThrough(_Body, test.endFace, kSplineFind);
    ASSERT_TRUE(_Start && _End && _StartFace && _EndFace);
    ASSERT_TRUE(_Start->IsModifiable() && _End->IsModifiable());
    _StartTangent = test.startTangent;
    _EndTangent = test.endTangent;
  }

  ZIMVertex* VertexAt(const ZIMMathPoint& iPoint) const {
    for (ZIMVertex* vertex : _Body->GetVertices())
      if (vertex->GetMathPoint().DistanceTo(iPoint) < kSplineFind) return vertex;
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
