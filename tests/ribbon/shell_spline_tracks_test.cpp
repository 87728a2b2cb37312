// Smooth tracks laid on the faces of a solid between two of its vertices: the diagonal of a cube's top face (a
// segment), a track from the top face over an edge onto the front face, and a track that climbs a quarter cylinder.
// Each track must lie on the faces it crosses, end at the two vertices and leave and reach them along the given
// tangents.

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
    _StartFace = FindFaceThrough(_Body, test.startFace, kFind);
    _EndFace = FindFaceThrough(_Body, test.endFace, kFind);
    ASSERT_TRUE(_Start && _End && _StartFace && _EndFace);
    ASSERT_TRUE(_Start->IsModifiable() && _End->IsModifiable());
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

TEST_P(ShellSpline, TrackLiesOnTheFacesAndJoinsTheVerticesAlongTheTangents) {
  const Case& test = GetParam();
  const double resolution = _Factory.GetResolution();
  const ZIMMathPoint a = _Start->GetMathPoint();
  const ZIMMathPoint b = _End->GetMathPoint();

  ZIMSplineOnShell spline;
  Prepare(spline);
  spline.SetSize(3 * kCube);
  spline.Run(false);
  int support = 0;
  std::unique_ptr<ZIMRlmRib> rib(spline.RetrieveRib(&support));
  ASSERT_TRUE(rib);
  EXPECT_EQ(support, 1);
  EXPECT_TRUE(spline.IsResultOk());

  // The ribbon grows from the start vertex: its +1 end is there, its -1 end at the end vertex.
  EXPECT_EQ(rib->GetEndVertex(1, support), _Start);
  EXPECT_EQ(rib->GetEndVertex(-1, support), _End);

  const ZIMMathVector chord = b - a;
  double length = 0;
  for (int index = rib->GetStartOfRib(); index <= rib->GetEndOfRib(); ++index) {
    ZIMEdge* track = rib->GetNuplet(index)->GetTrackEdge(support);
    if (!track) continue;
    length += track->GetLength();
    ZIMCrvParam low, high;
    ASSERT_TRUE(track->GetParams(low, high));
    for (double t : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) {
      const ZIMMathPoint point =
          track->EvalPoint(low.WithValue(low.GetValue() + t * (high.GetValue() - low.GetValue())));
      EXPECT_LT(test.offShell(point), resolution) << "off the faces at " << point;
      if (!test.isStraight) continue;
      const ZIMMathVector offset = point - a;
      const double along = Dot(offset, chord) / Dot(chord, chord);
      EXPECT_LT((offset - along * chord).Norm(), resolution) << "off the segment at " << point;
    }
  }
  if (test.isStraight) {
    EXPECT_NEAR(length, chord.Norm(), resolution);
  } else {
    EXPECT_GT(length, chord.Norm());
  }

  ZIMEdge* first = rib->GetNuplet(rib->GetEndOfRib())->GetTrackEdge(support);
  ZIMEdge* last = rib->GetNuplet(rib->GetStartOfRib())->GetTrackEdge(support);
  ASSERT_TRUE(first && last);
  EXPECT_LT(Cross(TangentAt(first, a), _StartTangent.Normalized()).Norm(), 1e-3);
  EXPECT_LT(Cross(TangentAt(last, b), _EndTangent.Normalized()).Norm(), 1e-3);
  EXPECT_EQ(spline.DisconnectAndGetFace(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShellSpline, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& iInfo) { return iInfo.param.name; });

}  // namespace
