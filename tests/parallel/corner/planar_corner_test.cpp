// The corner of a radius between two wires of a plane face, computed on the plane, against its closed form; the
// couples of cells that the planar corner leaves to the shell method; and the joining of curves at a corner arc.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"
#include "parallel/corner/ZIMDoSmoothLocal.h"
#include "parallel/corner/ZIMTopCornerBiTgtRadVy2.h"
#include "support/body_checks.h"
#include "support/wire_measures.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopVertex.h"
#include "topops/ZIMTopWire.h"
#include "topops/body_builders.h"
#include "topops/corner/ZIMTopCorner.h"

namespace {

constexpr double kRadius = 10;
constexpr double kAccuracy = 1e-6;

/// The point of the plane z = 0 at that angle from x and that distance from the origin.
ZIMMathPoint At(double iAngle, double iDistance) {
  return {iDistance * std::cos(iAngle), iDistance * std::sin(iAngle), 0};
}

/// The least distance from the point to the vertices of the wire.
double DistanceToVertices(const ZIMWire* iWire, const ZIMMathPoint& iPoint) {
  double distance = 1e300;
  for (int k = 0; k <= iWire->GetNbCells(); ++k) {
    if (const ZIMVertex* vertex = iWire->GetVertex(k)) {
      distance = std::min(distance, vertex->GetMathPoint().DistanceTo(iPoint));
    }
  }
  return distance;
}

/// Runs the corner and answers the wire of its only corner, made the current one; null, with a failure, when it makes
/// another number of corners or its corner is no wire.
const ZIMWire* RunToOnlyCornerWire(ZIMTopCorner& ioCorner) {
  ioCorner.Run();
  if (ioCorner.GetNumberOfCorners() != 1 || !ioCorner.BeginningCorner()) {
    ADD_FAILURE() << ioCorner.GetNumberOfCorners() << " corners where one was expected";
    return nullptr;
  }
  return FirstWire(ioCorner.GetCorner());
}

/// The centre of the corner at hand.
ZIMMathPoint CentreOf(ZIMTopCorner& ioCorner) {
  ZIMMathPoint centre;
  double radius = 0;
  ioCorner.GetCenterRadius(centre, radius);
  return centre;
}

/// The plane z = 0 as a face, its matter above, and wires drawn on it.
class CornerOnPlaneFace : public testing::Test {
 protected:
  ~CornerOnPlaneFace() override { EXPECT_TRUE(_SheetSnapshot.IsUnchanged()); }

  /// A segment through the origin at that angle from x, from -iBack to iAhead along it.
  ZIMBody* Line(double iAngle, double iBack, double iAhead) {
    const ZIMMathVector direction(std::cos(iAngle), std::sin(iAngle), 0);
    return ZIMCreatePolyline(&_Factory,
                             {ZIMMathPoint(0, 0, 0) - iBack * direction, ZIMMathPoint(0, 0, 0) + iAhead * direction});
  }

  /// The corner of radius kRadius between the two curves on the sheet, set to those offset orientations and that
  /// circle mode, not yet run; null when none is made.
  std::unique_ptr<ZIMTopCorner> Corner(ZIMBody* iFirst, ZIMBody* iSecond, int iOrientation1, int iOrientation2,
                                       ZIMCircleMode iMode, ZIMQRXJournalList* iJournal = nullptr) {
    std::unique_ptr<ZIMTopCorner> corner =
        ZIMCreateTopCorner(&_Factory, ZIMTopData(&_Config, iJournal), iFirst, iSecond, _Sheet, kRadius);
    if (!corner) return nullptr;
    corner->SetOffsetOrientation(iOrientation1, iOrientation2, 0);
    corner->SetCircleMode(iMode, 0, 0);
    return corner;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Sheet = ZIMCreateSheet(_Factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                   ZIMSurLimits(-150, -150, 150, 150));
  BodySnapshot _SheetSnapshot{_Sheet};
};

TEST_F(CornerOnPlaneFace, TwoLinesAtAnAngleGiveTheCircleOnTheBisector) {
  for (double degrees : {40.0, 90.0, 130.0}) {
    SCOPED_TRACE(testing::Message() << degrees << " degrees");
    const double angle = degrees * ZIMDegreeToRadian;
    ZIMBody* first = Line(0, 0, 100);
    ZIMBody* second = Line(angle, 0, 100);
    const BodySnapshot firstSnapshot(first), secondSnapshot(second);
    // Between the two: left of the first, right of the second, about the face's normal.
    std::unique_ptr<ZIMTopCorner> corner = Corner(first, second, 1, -1, ZIMCircleMode::kDirect);
    ASSERT_NE(corner, nullptr);
    corner->SetSupportTrimmingMode(0);
    corner->Run();
    ASSERT_EQ(corner->GetNumberOfCorners(), 1);
    ASSERT_TRUE(corner->BeginningCorner());

    ZIMMathPoint centre;
    double radius = 0;
    corner->GetCenterRadius(centre, radius);
    const double half = angle / 2;
    EXPECT_NEAR(radius, kRadius, kAccuracy);
    EXPECT_NEAR(centre.DistanceTo(At(half, kRadius / std::sin(half))), 0, kAccuracy);

    // The arc from one tangency point to the other, the short way.
    const ZIMBody* arc = corner->GetCorner();
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(IsValidOpenBody(arc));
    const ZIMWire* wire = FirstWire(arc);
    ASSERT_NE(wire, nullptr);
    EXPECT_FALSE(wire->IsClosed());
    const double foot = kRadius / std::tan(half);
    EXPECT_NEAR(DistanceToVertices(wire, ZIMMathPoint(foot, 0, 0)), 0, kAccuracy);
    EXPECT_NEAR(DistanceToVertices(wire, At(angle, foot)), 0, kAccuracy);
    EXPECT_NEAR(WireLength(wire), kRadius * (ZIMPI - angle), 1e-4);
    // Each end lies on the line that it touches, where the callers look for that line's cells at the corner.
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    wire->GetExtremities(start, end);
    for (ZIMVertex* vertex : {start, end}) {
      ASSERT_NE(vertex, nullptr);
      ZIMBody* touched = vertex->GetMathPoint().DistanceTo(ZIMMathPoint(foot, 0, 0)) < kAccuracy ? first : second;
      ZIMListPtrZIMCell cells;
      TopologicalBasic::GetBnddCells(vertex, touched, cells);
      EXPECT_EQ(cells.Size(), 1);
    }
    EXPECT_TRUE(firstSnapshot.IsUnchanged());
    EXPECT_TRUE(secondSnapshot.IsUnchanged());
  }
}

TEST_F(CornerOnPlaneFace, TheComplementaryModeGivesTheRestOfTheCircle) {
  const double angle = 60 * ZIMDegreeToRadian;
  std::unique_ptr<ZIMTopCorner> corner =
      Corner(Line(0, 0, 100), Line(angle, 0, 100), 1, -1, ZIMCircleMode::kComplementary);
  ASSERT_NE(corner, nullptr);
  const ZIMWire* wire = RunToOnlyCornerWire(*corner);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(IsValidOpenBody(corner->GetCorner()));
  EXPECT_FALSE(wire->IsClosed());
  EXPECT_NEAR(WireLength(wire), kRadius * (ZIMPI + angle), 1e-4);
  const double foot = kRadius / std::tan(angle / 2);
  EXPECT_NEAR(DistanceToVertices(wire, ZIMMathPoint(foot, 0, 0)), 0, kAccuracy);
  EXPECT_NEAR(DistanceToVertices(wire, At(angle, foot)), 0, kAccuracy);
}

TEST_F(CornerOnPlaneFace, CrossingLinesGiveOneCornerPerOrientationPair) {
  // The lines cross at the origin at 60 degrees: the centres lie on the two bisectors.
  const double angle = 60 * ZIMDegreeToRadian;
  std::unique_ptr<ZIMTopCorner> corner =
      Corner(Line(0, 100, 100), Line(angle, 100, 100), 0, 0, ZIMCircleMode::kComplete);
  ASSERT_NE(corner, nullptr);
  corner->Run();
  ASSERT_EQ(corner->GetNumberOfCorners(), 4);

  std::vector<ZIMMathPoint> expected;
  for (double bisector : {angle / 2, angle / 2 + ZIMPI / 2, angle / 2 + ZIMPI, angle / 2 + 3 * ZIMPI / 2}) {
    const double opening = std::fmod(bisector, ZIMPI) < ZIMPI / 2 ? angle : ZIMPI - angle;
    expected.push_back(At(bisector, kRadius / std::sin(opening / 2)));
  }
  int found = 0;
  for (bool more = corner->BeginningCorner(); more; more = corner->NextCorner()) {
    const ZIMMathPoint centre = CentreOf(*corner);
    for (const ZIMMathPoint& point : expected) found += centre.DistanceTo(point) <= kAccuracy;
    // In the complete mode each corner is the whole circle.
    const ZIMWire* wire = FirstWire(corner->GetCorner());
    ASSERT_NE(wire, nullptr);
    EXPECT_TRUE(wire->IsClosed());
    EXPECT_NEAR(WireLength(wire), 2 * ZIMPI * kRadius, 1e-4);
    EXPECT_TRUE(IsValidOpenBody(corner->GetCorner()));
  }
  EXPECT_EQ(found, 4);
}

TEST_F(CornerOnPlaneFace, TrimmedCornerJoinsTheLinesPastTheirTangencyPoints) {
  // The two lines of a right angle, trimmed at the arc: one wire from the far end of one to the far end of the other.
  std::unique_ptr<ZIMTopCorner> corner =
      Corner(Line(0, 0, 100), Line(ZIMPI / 2, 0, 100), 1, -1, ZIMCircleMode::kDirect);
  ASSERT_NE(corner, nullptr);
  corner->SetSupportTrimmingMode(1);
  const ZIMWire* wire = RunToOnlyCornerWire(*corner);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(IsValidOpenBody(corner->GetCorner()));
  EXPECT_NEAR(WireLength(wire), 2 * (100 - kRadius) + ZIMPI * kRadius / 2, 1e-4);
  const std::optional<WireEnds> ends = EndsOf(wire);
  ASSERT_TRUE(ends);
  for (const ZIMMathPoint& end : {ends->start, ends->end})
    EXPECT_NEAR(std::min(end.DistanceTo({100, 0, 0}), end.DistanceTo({0, 100, 0})), 0, kAccuracy);
}

TEST_F(CornerOnPlaneFace, BelowTheRelimitationLevelTheCircleIsCutToTheArcOfTheMode) {
  // The shell corner then builds whole circles, which the relimitation cuts at the tangency points.
  ZIMSoftwareConfiguration old(ZIMQRXVersionLevel_Corner_Relimitation - 1);
  const double angle = 60 * ZIMDegreeToRadian;
  struct Case {
    ZIMCircleMode mode;
    double length;  // 0 when the mode is refused
  };
  for (const Case& row :
       {Case{ZIMCircleMode::kDirect, kRadius * (ZIMPI - angle)},
        Case{ZIMCircleMode::kComplementary, kRadius * (ZIMPI + angle)}, Case{ZIMCircleMode::kAngular, 0}}) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    ZIMTopCornerBiTgtRad corner(&_Factory, Line(0, 0, 100), Line(angle, 0, 100), _Sheet, kRadius, ZIMTopData(&old));
    corner.SetOffsetOrientation(1, -1, 0);
    corner.SetCircleMode(row.mode, 0, 0);
    if (row.length == 0) {
      try {
        corner.Run();
        ADD_FAILURE() << "an angular corner was relimited";
      } catch (const ZIMError& error) {
        EXPECT_EQ(error.GetMsgId(), "TopOpInCornerNotAvailable");
      }
      continue;
    }
    const ZIMWire* wire = RunToOnlyCornerWire(corner);
    ASSERT_NE(wire, nullptr);
    EXPECT_FALSE(wire->IsClosed());
    EXPECT_NEAR(WireLength(wire), row.length, 1e-3);
    EXPECT_TRUE(IsValidOpenBody(corner.GetCorner()));
  }
}

TEST_F(CornerOnPlaneFace, APointAndALineGiveTheCirclesThroughThePoint) {
  // Through (0, 5), above y = 0 at 10: centres at (-+sqrt(75), 10), and arcs from the point to the line.
  ZIMBody* point = ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), ZIMMathPoint(0, 5, 0));
  std::unique_ptr<ZIMTopCorner> corner = Corner(point, Line(0, 100, 100), 0, 1, ZIMCircleMode::kDirect);
  ASSERT_NE(corner, nullptr);
  corner->Run();
  ASSERT_EQ(corner->GetNumberOfCorners(), 2);
  const double x = std::sqrt(75.0);
  int found = 0;
  for (bool more = corner->BeginningCorner(); more; more = corner->NextCorner()) {
    const ZIMMathPoint centre = CentreOf(*corner);
    const double side = centre.GetX() < 0 ? -1 : 1;
    found += centre.DistanceTo({side * x, 10, 0}) <= kAccuracy;
    const ZIMWire* wire = FirstWire(corner->GetCorner());
    ASSERT_NE(wire, nullptr);
    EXPECT_NEAR(DistanceToVertices(wire, {0, 5, 0}), 0, kAccuracy);
    EXPECT_NEAR(DistanceToVertices(wire, {side * x, 0, 0}), 0, kAccuracy);
    EXPECT_TRUE(IsValidOpenBody(corner->GetCorner()));
  }
  EXPECT_EQ(found, 2);
}

TEST_F(CornerOnPlaneFace, NoCornerWhereTheRadiusDoesNotFit) {
  // Two parallel lines 50 apart leave no room for a circle of radius 10 tangent to both; nor do two lines whose boxes
  // stay farther apart than the radius.
  ZIMBody* low = ZIMCreatePolyline(&_Factory, {{-100, 0, 0}, {100, 0, 0}});
  ZIMBody* high = ZIMCreatePolyline(&_Factory, {{100, 50, 0}, {-100, 50, 0}});
  ZIMBody* far = ZIMCreatePolyline(&_Factory, {{-100, 120, 0}, {100, 120, 0}});
  for (ZIMBody* other : {high, far}) {
    std::unique_ptr<ZIMTopCorner> corner =
        ZIMCreateTopCorner(&_Factory, ZIMTopData(&_Config), low, other, _Sheet, kRadius);
    ASSERT_NE(corner, nullptr);
    corner->SetOffsetOrientation(0, 0, 0);
    EXPECT_NO_THROW(corner->Run());
    EXPECT_EQ(corner->GetNumberOfCorners(), 0);
  }
}

/// Shows how the planar corner classifies the couples of cells, before any corner is computed.
class ClassifiedCorner : public ZIMTopCornerBiTgtRadVy2 {
 public:
  using ZIMTopCornerBiTgtRadVy2::ZIMTopCornerBiTgtRadVy2;

  const std::vector<std::vector<int>>& Classify() {
    GetSupportTypeForAllCellsCouples();
    return _SupportTypes;
  }
};

TEST_F(CornerOnPlaneFace, OnlyCouplesOnOnePlaneAreComputedOnThePlane) {
  // A half cylinder of radius 30 about z, and two of its rulings: no plane, so the shell method.
  ZIMSurface* cylinder = _Factory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 30, 0, 60, 0, ZIMPI);
  ZIMBody* tube = ZIMCreateSheet(cylinder, ZIMSurLimits(3, 0, 90, 60));
  const auto ruling = [&](double iAngle) {
    const ZIMMathPoint foot(30 * std::cos(iAngle), 30 * std::sin(iAngle), 0);
    return ZIMCreatePolyline(&_Factory, {foot + ZIMMathVector(0, 0, 5), foot + ZIMMathVector(0, 0, 55)});
  };
  struct Case {
    const char* name;
    ZIMBody* support;
    ZIMBody* first;
    ZIMBody* second;
    int expected;  // -2 for no table at all, 0 for the shell method, 1 for a common plane
  };
  const std::vector<Case> cases{
      {"two lines on the plane face", _Sheet, Line(0, 0, 100), Line(1, 0, 100), 1},
      {"a point and a line on the plane face", _Sheet,
       ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), ZIMMathPoint(0, 5, 0)), Line(0, 100, 100), 1},
      {"two points on the plane face", _Sheet, ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), ZIMMathPoint(0, 5, 0)),
       ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), ZIMMathPoint(3, 5, 0)), 0},
      {"two rulings of a cylinder", tube, ruling(0.5), ruling(1.0), 0},
      {"two lines too far apart", _Sheet, ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {10, 0, 0}}),
       ZIMCreatePolyline(&_Factory, {{0, 100, 0}, {10, 100, 0}}), -2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ClassifiedCorner corner(&_Factory, ZIMTopData(&_Config), row.first, row.second, row.support, kRadius);
    const std::vector<std::vector<int>>& table = corner.Classify();
    if (row.expected == -2) {
      EXPECT_TRUE(table.empty());
      continue;
    }
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].size(), 1u);
    EXPECT_EQ(std::min(table[0][0], 1), row.expected);
  }
}

TEST_F(CornerOnPlaneFace, OnACylinderTheCornersAreThoseOfTheShellCorner) {
  // A ruling of a half cylinder of radius 30 about z, and the arc round it at height 30 that crosses it.
  ZIMSurface* cylinder = _Factory.CreateCylinder(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 30, 0, 60, 0, ZIMPI);
  ZIMBody* tube = ZIMCreateSheet(cylinder, ZIMSurLimits(3, 0, 90, 60));
  const ZIMMathPoint foot(30 * std::cos(1.0), 30 * std::sin(1.0), 0);
  ZIMBody* ruling = ZIMCreatePolyline(&_Factory, {foot + ZIMMathVector(0, 0, 5), foot + ZIMMathVector(0, 0, 55)});
  ZIMCircle* round = _Factory.CreateCircle(30, ZIMMathAxis({0, 0, 30}, {1, 0, 0}, {0, 1, 0}).GetPlane(), 0.3, 2.8);
  ZIMBody* arc = ZIMCreateWire(&_Factory, ZIMTopData(&_Config), {round}, {round->GetLimits()}, {1});

  const auto centresOf = [&](ZIMTopCorner& ioCorner) {
    ioCorner.SetOffsetOrientation(1, 1, 0);
    ioCorner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
    ioCorner.Run();
    std::vector<ZIMMathPoint> centres;
    for (bool more = ioCorner.BeginningCorner(); more; more = ioCorner.NextCorner())
      centres.push_back(CentreOf(ioCorner));
    return centres;
  };
  ZIMTopCornerBiTgtRadVy2 planar(&_Factory, ZIMTopData(&_Config), ruling, arc, tube, 5);
  ZIMTopCornerBiTgtRad shell(&_Factory, ruling, arc, tube, 5, ZIMTopData(&_Config));
  const std::vector<ZIMMathPoint> expected = centresOf(shell);
  const std::vector<ZIMMathPoint> found = centresOf(planar);
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(found.size(), expected.size());
  EXPECT_NEAR(found[0].DistanceTo(expected[0]), 0, kAccuracy);
  // The centre lies on the cylinder.
  EXPECT_NEAR(std::hypot(found[0].GetX(), found[0].GetY()), 30, 1e-4);
}

/// Whether the journal reports the object deleted.
bool IsReportedDeleted(const ZIMQRXJournalList& iJournal, const ZIMGeometry* iObject) {
  ZIMListPtrZIMQRXJournalItem items;
  iJournal.SearchReportsAbout(iObject, items);
  for (const ZIMQRXJournalItem* item : items) {
    if (item && item->GetType() == ZIMQRXJournal::kDeletion) return true;
  }
  return false;
}

TEST_F(CornerOnPlaneFace, TrimmingOnlyTheSecondCurveReportsTheFirstDeleted) {
  ZIMBody* first = Line(0, 0, 100);
  ZIMBody* second = Line(ZIMPI / 2, 0, 100);
  ZIMQRXJournalList journal(&_Config);
  std::unique_ptr<ZIMTopCorner> corner = Corner(first, second, 1, -1, ZIMCircleMode::kDirect, &journal);
  ASSERT_NE(corner, nullptr);
  corner->SetSupportTrimmingSideAndMode(0, 1);
  // The arc and what is left of the second line past its tangency point.
  const ZIMWire* wire = RunToOnlyCornerWire(*corner);
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(IsValidOpenBody(corner->GetCorner()));
  EXPECT_NEAR(WireLength(wire), 100 - kRadius + ZIMPI * kRadius / 2, 1e-4);
  const ZIMWire* firstWire = FirstWire(first);
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  firstWire->GetExtremities(start, end);
  for (const ZIMGeometry* cell : {static_cast<const ZIMGeometry*>(firstWire->GetEdge(1)),
                                  static_cast<const ZIMGeometry*>(start), static_cast<const ZIMGeometry*>(end)}) {
    EXPECT_TRUE(IsReportedDeleted(journal, cell));
  }
  EXPECT_FALSE(IsReportedDeleted(journal, FirstWire(second)->GetVertex(1)));
}

TEST_F(CornerOnPlaneFace, TheCutCircleNumbersTheCreationsOfItsEnds) {
  // Below the relimitation level the whole circle is cut at the tangency points; the creations of the arc's end
  // vertices in the operator's journal carry their rank among the reports about the vertex, plus one.
  ZIMSoftwareConfiguration old(ZIMQRXVersionLevel_Corner_Relimitation - 1);
  ZIMQRXJournalList journal(&old);
  const double angle = 60 * ZIMDegreeToRadian;
  ZIMTopCornerBiTgtRad corner(&_Factory, Line(0, 0, 100), Line(angle, 0, 100), _Sheet, kRadius,
                              ZIMTopData(&old, &journal));
  corner.SetOffsetOrientation(1, -1, 0);
  corner.SetCircleMode(ZIMCircleMode::kDirect, 0, 0);
  const ZIMWire* wire = RunToOnlyCornerWire(corner);
  ASSERT_NE(wire, nullptr);
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  wire->GetExtremities(start, end);
  ASSERT_TRUE(start && end);
  // An end where the circle had a vertex already was not created by the cut, and has nothing to number.
  int numbered = 0;
  for (ZIMVertex* vertex : {start, end}) {
    ZIMListPtrZIMQRXJournalItem items;
    journal.SearchReportsAbout(vertex, items);
    for (int position = 1; position <= items.Size(); ++position) {
      const ZIMQRXJournalItem* item = items[position];
      if (!item || item->GetType() != ZIMQRXJournal::kCreation || item->GetConstructedObject() != vertex) continue;
      ASSERT_TRUE(item->GetAssociatedInfo().has_value());
      EXPECT_EQ(item->GetAssociatedInfo()->GetNumber(), position + 1);
      ++numbered;
    }
  }
  EXPECT_GE(numbered, 1);
}

/// Shows what the planar corner makes of one solution circle on its support.
class CircleOnSupport : public ZIMTopCornerBiTgtRadVy2 {
 public:
  using ZIMTopCornerBiTgtRadVy2::ZIMTopCornerBiTgtRadVy2;

  /// Whether the circle, laid on the support, asks for the shell method, and whether a corner body was made.
  std::pair<bool, bool> Lay(ZIMPCircle* iCircle) {
    ZIMBody* body = nullptr;
    bool useShell = false;
    CreateCornerBodyOnPlane(iCircle, 1, body, useShell);
    if (body) GetWorkingFactory()->Remove(body);
    return {useShell, body != nullptr};
  }
};

TEST(PlanarCornerNextToCurvedFace, OnlyACircleCutAtTheEdgeOfACurvedFaceGoesToTheShellMethod) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  // The top z = 40 of a block whose side x = 100 bulges to a half cylinder of radius 30 about (100, 30), with its
  // front y = 0 and that cylinder; its back y = 60 is a free border.
  ZIMBody* block =
      ZIMCreatePrism(&factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40);
  const auto faceThrough = [&](const ZIMMathPoint& iPoint) -> ZIMFace* {
    for (ZIMFace* face : block->GetFaces()) {
      if (face->GetBoundingBox().IsContaining(iPoint, 1e-6)) return face;
    }
    return nullptr;
  };
  ZIMFace* top = faceThrough({50, 30, 40});
  ZIMFace* front = faceThrough({50, 0, 20});
  ZIMFace* bulge = faceThrough({125, 30, 20});
  ASSERT_TRUE(top && front && bulge);
  ZIMListPtrZIMFace faces;
  for (ZIMFace* face : {top, front, bulge}) faces.Append(face);
  ZIMBody* support = ZIMCreateOpenShell(block, faces);
  const BodySnapshot snapshot(support);
  ZIMBody* first = ZIMCreatePolyline(&factory, {{10, 10, 40}, {40, 10, 40}});
  ZIMBody* second = ZIMCreatePolyline(&factory, {{10, 20, 40}, {40, 20, 40}});
  CircleOnSupport corner(&factory, ZIMTopData(&config), first, second, support, kRadius);

  ZIMSurface* plane = top->GetSurface();
  struct Case {
    const char* name;
    ZIMMathPoint centre;
    bool useShell;
  };
  for (const Case& row :
       {Case{"inside the face", {50, 30, 40}, false}, Case{"across the edge of a planar face", {50, 5, 40}, false},
        Case{"across a free border", {50, 55, 40}, false},
        Case{"across the edge of the cylinder", {125, 30, 40}, true}}) {
    SCOPED_TRACE(row.name);
    const std::vector<ZIMSurParam> params = plane->GetParams(row.centre);
    ASSERT_FALSE(params.empty());
    ZIMPCircle* circle = factory.CreatePCircle(kRadius, params.front(), 0, ZIMPI / 2, plane);
    const auto [useShell, isMade] = corner.Lay(circle);
    EXPECT_EQ(useShell, row.useShell);
    EXPECT_TRUE(isMade);
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
}

/// Two wires that meet at the origin at a right angle, and the arc of radius 10 between them.
class JunctionAtCorner : public testing::Test {
 protected:
  ZIMBody* Point(double iX, double iY) { return ZIMCreateVertex(&_Factory, ZIMTopData(&_Config), {iX, iY, 0}); }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Along = ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {100, 0, 0}});
  ZIMBody* _Up = ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {0, 100, 0}});
  // The quarter circle about (10, 10) from (0, 10) to (10, 0), as a wire.
  ZIMCircle* _Circle =
      _Factory.CreateCircle(10, ZIMMathAxis({10, 10, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane(), ZIMPI, 1.5 * ZIMPI);
  ZIMBody* _Arc = ZIMCreateWire(&_Factory, ZIMTopData(&_Config), {_Circle}, {_Circle->GetLimits()}, {1});
};

TEST_F(JunctionAtCorner, CurvesAreTrimmedAtTheArcAndJoinedToIt) {
  // The same corner between two curves, and between two edges of one curve that turns there.
  ZIMBody* bent = ZIMCreatePolyline(&_Factory, {{100, 0, 0}, {0, 0, 0}, {0, 100, 0}});
  struct Case {
    const char* name;
    ZIMBody* curve1;
    ZIMBody* curve2;
  };
  for (const Case& row : {Case{"two curves", _Along, _Up}, Case{"one curve", bent, bent}}) {
    SCOPED_TRACE(row.name);
    const BodySnapshot snapshot1(row.curve1), snapshot2(row.curve2);
    ZIMBody* result = nullptr;
    DoSmoothLocal(&_Factory, ZIMTopData(&_Config), _Arc, row.curve1, Point(10, 0), row.curve2, Point(0, 10), result, 1,
                  1);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(IsValidOpenBody(result));
    const ZIMWire* wire = FirstWire(result);
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    // What is left of each curve beyond its trim point, and the arc between.
    EXPECT_NEAR(WireLength(wire), 90 + 90 + ZIMPI * 5, 1e-4);
    const std::optional<WireEnds> ends = EndsOf(wire);
    ASSERT_TRUE(ends);
    EXPECT_NEAR(std::min(ends->start.DistanceTo({100, 0, 0}) + ends->end.DistanceTo({0, 100, 0}),
                         ends->start.DistanceTo({0, 100, 0}) + ends->end.DistanceTo({100, 0, 0})),
                0, kAccuracy);
    EXPECT_TRUE(snapshot1.IsUnchanged());
    EXPECT_TRUE(snapshot2.IsUnchanged());
  }
}

TEST_F(JunctionAtCorner, WhenNothingOfTheCurveIsKeptTheResultIsAFinishedReversedCopyOfTheArc) {
  // The curve starts where the arc ends and the mode keeps what lies before that point: nothing.
  ZIMBody* beyond = ZIMCreatePolyline(&_Factory, {{10, 0, 0}, {100, 0, 0}});
  const BodySnapshot arcSnapshot(_Arc);
  ZIMBody* result = nullptr;
  DoSmoothLocal(&_Factory, ZIMTopData(&_Config), _Arc, beyond, Point(10, 0), nullptr, nullptr, result, -1, 0);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, _Arc);
  EXPECT_TRUE(IsValidOpenBody(result));
  EXPECT_FALSE(result->IsModifiable());
  const ZIMWire* wire = FirstWire(result);
  ASSERT_NE(wire, nullptr);
  EXPECT_NEAR(WireLength(wire), ZIMPI * 5, 1e-4);
  const std::optional<WireEnds> ends = EndsOf(wire);
  ASSERT_TRUE(ends);
  EXPECT_NEAR(ends->start.DistanceTo({10, 0, 0}), 0, kAccuracy);
  EXPECT_NEAR(ends->end.DistanceTo({0, 10, 0}), 0, kAccuracy);
  EXPECT_TRUE(arcSnapshot.IsUnchanged());
}

TEST_F(JunctionAtCorner, ACurveClosedOnItselfCannotBeTrimmed) {
  ZIMBody* loop = ZIMCreatePolyline(&_Factory, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}});
  ZIMBody* result = nullptr;
  try {
    DoSmoothLocal(&_Factory, ZIMTopData(&_Config), _Arc, loop, Point(10, 0), nullptr, nullptr, result, 1, 0);
    ADD_FAILURE() << "a closed curve was trimmed";
  } catch (const ZIMError& error) {
    EXPECT_EQ(error.GetMsgId(), "TopOpInConnectClosedTrim_ERR_6311");
  }
}

}  // namespace
