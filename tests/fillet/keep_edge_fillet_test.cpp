// A fillet of radius r on an edge one of whose faces is only h < r high: no ball touches both faces, and the ball rolls
// instead on the far edge of the short face, given as keep edge. It touches the other face of the edge and the keep
// edge, both at distance r from its centre, which lies r from the other face's plane and d = sqrt(2 r h - h^2) from the
// short face's plane, on the side of the other face. The short face is consumed; the fillet face is the cylinder of
// radius r about that line, from its track on the other face to the keep edge, which stays, a crease between the
// fillet face and the face beyond. Across the prism, the matter between the two faces and the arc is
//   r d - (d (r - h) + r^2 asin(d / r)) / 2,
// gained by a concave edge, lost by a convex one.
//
// The concave case is the re-entrant edge x = 20, y = 10 of the prism of height 100 on the L (0, 0), (60, 0), (60, 10),
// (20, 10), (20, 18), (0, 18), with the top edge x = 20, y = 18 of its wall 8 high as keep edge. The convex case is the
// edge x = 60, y = 30 of the prism on (0, 0), (80, 0), (80, 22), (60, 22), (60, 30), (0, 30), whose side face 8 high
// ends on the concave edge x = 60, y = 22, the keep edge. Both with radius 12.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMCylinder.h"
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
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 12;
constexpr double kHeight = 8;
constexpr double kLength = 100;
const double kAcross = std::sqrt(2 * kRadius * kHeight - kHeight * kHeight);
const double kMatter =
    kLength *
    (kRadius * kAcross - (kAcross * (kRadius - kHeight) + kRadius * kRadius * std::asin(kAcross / kRadius)) / 2);

struct KeepCase {
  std::string name;
  ZIMProfile profile;
  /// In the plane of the profile: the filleted edge, the keep edge, the ball's centre, its contact on the other face.
  double edge[2], keep[2], center[2], contact[2];
  /// Points inside the short face, which is consumed, inside the other face, and inside the face beyond the keep edge.
  ZIMMathPoint shortFace, otherFace, beyondFace;
  /// +1 when the fillet adds matter.
  int change;
};

std::ostream& operator<<(std::ostream& ioStream, const KeepCase& iCase) { return ioStream << iCase.name; }

const KeepCase kCases[] = {
    {"concave",
     ZIMProfile{{0, 0}, {60, 0}, {60, 10}, {20, 10}, {20, 18}, {0, 18}},
     {20, 10},
     {20, 18},
     {20 + kAcross, 10 + kRadius},
     {20 + kAcross, 10},
     {20, 14, 50},
     {40, 10, 50},
     {10, 18, 50},
     +1},
    {"convex",
     ZIMProfile{{0, 0}, {80, 0}, {80, 22}, {60, 22}, {60, 30}, {0, 30}},
     {60, 30},
     {60, 22},
     {60 - kAcross, 30 - kRadius},
     {60 - kAcross, 30},
     {60, 26, 50},
     {30, 30, 50},
     {70, 22, 50},
     -1},
};

ZIMFace* FaceAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMFace* face : iBody->GetFaces()) {
    if (face->GetBoundingBox().IsContaining(iPoint, 1e-3)) return face;
  }
  return nullptr;
}

/// The distance of a point from the line of the profile's plane point (x, y) along z.
double DistanceToLine(const ZIMMathPoint& iPoint, const double iLine[2]) {
  return std::hypot(iPoint.GetX() - iLine[0], iPoint.GetY() - iLine[1]);
}

/// The prism of a case, its filleted edge and keep edge, and a run of the public fillet on them.
class KeepEdgeFillet : public testing::TestWithParam<KeepCase> {
 protected:
  KeepEdgeFillet()
      : _Body(ZIMCreatePrism(&_Factory, GetParam().profile, kLength)), _Snapshot(_Body), _Journal(&_Config) {
    const KeepCase& row = GetParam();
    _Edge = EdgeBetween(_Body, {row.edge[0], row.edge[1], 0}, {row.edge[0], row.edge[1], kLength}, 1e-9);
    _Keep = EdgeBetween(_Body, {row.keep[0], row.keep[1], 0}, {row.keep[0], row.keep[1], kLength}, 1e-9);
  }
  ~KeepEdgeFillet() override { EXPECT_TRUE(_Snapshot.IsUnchanged()); }

  /// The result, or null with the key of the error that the run threw.
  ZIMBody* Run(const ZIMListPtrZIMEdge* iKeepEdges, std::string* oKey = nullptr) {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&_Factory, ZIMTopData(&_Config, &_Journal), _Body);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{_Edge}, {ZIMDynFilletRadius(kRadius)},
                                        ZIMBody::ZIMPropagationTypePr3::kTangency, iKeepEdges);
    fillet->Append(&ribbon);
    try {
      fillet->Run();
    } catch (const ZIMError& error) {
      if (oKey) *oKey = std::string(error.GetMsgId());
      return nullptr;
    }
    return fillet->GetResult();
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
  ZIMBody* _Body;
  BodySnapshot _Snapshot;
  ZIMQRXJournalList _Journal;
  ZIMEdge* _Edge = nullptr;
  ZIMEdge* _Keep = nullptr;
};

TEST_P(KeepEdgeFillet, TheBallRollsOnTheKeepEdge) {
  const KeepCase& row = GetParam();
  ASSERT_TRUE(_Edge && _Keep);
  ZIMFace* shortFace = FaceAt(_Body, row.shortFace);
  ZIMFace* otherFace = FaceAt(_Body, row.otherFace);
  ZIMFace* beyondFace = FaceAt(_Body, row.beyondFace);
  ASSERT_TRUE(shortFace && otherFace && beyondFace);
  const double volume = ComputeVolume(_Body);
  const int nbFaces = _Body->GetFaces().Size(), nbEdges = _Body->GetEdges().Size();
  const int nbVertices = _Body->GetVertices().Size();

  const ZIMListPtrZIMEdge keepEdges{_Keep};
  std::string key;
  ZIMBody* result = Run(&keepEdges, &key);
  ASSERT_TRUE(result) << key;
  ExpectValidSolid(result, volume + row.change * kMatter, 1e-6 * kMatter);
  // The short face gives way to the fillet face; the filleted edge and the short face's two ends to the track and the
  // two arcs.
  EXPECT_EQ(result->GetFaces().Size(), nbFaces);
  EXPECT_EQ(result->GetEdges().Size(), nbEdges);
  EXPECT_EQ(result->GetVertices().Size(), nbVertices);

  // The one fillet face lies on the cylinder of radius r about the ball's path.
  ZIMFace* blend = OnlyFilletFace(result);
  ASSERT_TRUE(blend);
  const ZIMCylinder* cylinder = FilletCylinder(blend, kRadius);
  ASSERT_TRUE(cylinder);
  const ZIMMathAxis axes = cylinder->GetAxes();
  EXPECT_NEAR(Cross(axes.GetThirdDirection(), ZIMMathVector(0, 0, 1)).Norm(), 0, 1e-9);
  EXPECT_NEAR(DistanceToLine(axes.GetOrigin(), row.center), 0, 1e-6);

  // Its border: the track on the other face, the keep edge, and an arc of radius r on each end face.
  const ZIMListPtrZIMEdge border = blend->GetEdges();
  EXPECT_EQ(border.Size(), 4);
  int nbTracks = 0, nbKeeps = 0, nbArcs = 0;
  for (ZIMEdge* side : border) {
    const ZIMCrvLimits limits = side->GetLimits();
    bool onContact = true, onKeep = true, onCircle = true;
    for (const double ratio : {0., 0.25, 0.5, 0.75, 1.}) {
      const ZIMMathPoint point = side->EvalPoint(ZIMCrvParam(ratio, limits));
      onContact = onContact && DistanceToLine(point, row.contact) < 1e-6;
      onKeep = onKeep && DistanceToLine(point, row.keep) < 1e-6;
      onCircle = onCircle && std::abs(DistanceToLine(point, row.center) - kRadius) < 1e-6;
    }
    EXPECT_TRUE(onCircle) << "a border edge off the cylinder";
    nbTracks += onContact;
    nbKeeps += onKeep;
    nbArcs += !onContact && !onKeep;
    if (onKeep) {
      EXPECT_NEAR(side->GetLength(), kLength, 1e-6);
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(side, result, faces);
      ASSERT_EQ(faces.Size(), 2);
      // The keep edge stays: its image is this edge, between the fillet face and the image of the face beyond.
      ZIMListPtrZIMGeometry lasts;
      _Journal.FindLasts(_Keep, lasts);
      EXPECT_EQ(lasts.Size(), 1);
      EXPECT_TRUE(lasts.Contains(side));
      ZIMListPtrZIMGeometry beyond;
      _Journal.FindLasts(beyondFace, beyond);
      ASSERT_EQ(beyond.Size(), 1);
      EXPECT_TRUE(faces.Contains(static_cast<ZIMFace*>(beyond.First())));
    }
  }
  EXPECT_EQ(nbTracks, 1);
  EXPECT_EQ(nbKeeps, 1);
  EXPECT_EQ(nbArcs, 2);

  // The journal: the short face is consumed, the other face keeps one image, and the fillet face comes from the two
  // cells that the ball touches, the other face and the keep edge.
  ZIMListPtrZIMGeometry consumed;
  _Journal.FindLasts(shortFace, consumed);
  for (ZIMGeometry* image : consumed)
    EXPECT_FALSE(ZIMCast<ZIMFace>(image) && ZIMCast<ZIMFace>(image)->IsInBody(result));
  ZIMListPtrZIMGeometry kept;
  _Journal.FindLasts(otherFace, kept);
  EXPECT_EQ(kept.Size(), 1);
  ZIMListPtrZIMGeometry origins;
  _Journal.FindFirsts(blend, origins);
  EXPECT_EQ(origins.Size(), 2);
  EXPECT_TRUE(origins.Contains(otherFace));
  EXPECT_TRUE(origins.Contains(_Keep));
}

// Given no keep edges, the ribbon looks for none, implicit ones included: no ball of radius r touches both faces of
// the edge, nothing starts, and the fillet is refused with the initialisation's key, leaving nothing behind.
TEST_P(KeepEdgeFillet, WithoutTheKeepEdgeTheFilletIsRefused) {
  ASSERT_TRUE(_Edge);
  const FactoryLeakCheck leaks(&_Factory);
  std::string key;
  EXPECT_FALSE(Run(nullptr, &key));
  EXPECT_EQ(key, "TopOpIntRibbonInitialization");
  EXPECT_TRUE(leaks.IsClean());
}

INSTANTIATE_TEST_SUITE_P(Edges, KeepEdgeFillet, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeepCase>& iInfo) { return iInfo.param.name; });

}  // namespace
