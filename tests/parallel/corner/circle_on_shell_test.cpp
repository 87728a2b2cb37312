// The circle of a radius about a point of a shell, traced by the corner ribbon, whole or between two limits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "math/constants.h"
#include "parallel/corner/ZIMTopCircleBib.h"
#include "support/body_checks.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 3;
/// The ribbon follows the circle within the resolution, and its edges between their sections within this.
constexpr double kOnCircle = 1e-4;
// Steps and not points: an edge gives nine samples, both ends included.
constexpr int kSamplesPerEdge = 8;

/// What the samples of a wire say of it.
struct WireSamples {
  // In order along the wire. Where two edges meet, the common point is there twice.
  std::vector<ZIMMathPoint> points;
  double length = 0;
};

// Cells are counted from 1. The sample number is divided as a double, since whole numbers would
// give 0 up to the last step, and the ratio is then mapped onto the limits of the edge.
WireSamples Sample(const ZIMWire* iWire) {
  WireSamples samples;
  for (int position = 1; position <= iWire->GetNbCells(); ++position) {
    const ZIMEdge* edge = iWire->GetEdge(position);
    const ZIMCrvLimits limits = edge->GetLimits();
    for (int sample = 0; sample <= kSamplesPerEdge; ++sample)
      samples.points.push_back(edge->EvalPoint(ZIMCrvParam(static_cast<double>(sample) / kSamplesPerEdge, limits)));
    samples.length += edge->GetLength();
  }
  return samples;
}

/// The info of the item that reports the object's creation; none when there is none.
std::optional<ZIMQRXJournalInfo> CreationInfo(const ZIMQRXJournalList& iJournal, ZIMGeometry* iObject) {
  ZIMListPtrZIMQRXJournalItem items;
  iJournal.SearchReportsAbout(iObject, items);
  for (ZIMQRXJournalItem* item : items)
    if (item->GetType() == ZIMQRXJournal::kCreation && item->GetLastObjs().Contains(iObject))
      return item->GetAssociatedInfo();
  return std::nullopt;
}

// Null for a missing body, for more or fewer domains than one and for a domain that is not a wire,
// so one ASSERT in the caller covers all these cases.
ZIMWire* OnlyWire(const ZIMBody* iBody) {
  return iBody && iBody->GetNbDomains() == 1 ? dynamic_cast<ZIMWire*>(iBody->GetDomain(1)) : nullptr;
}

class CircleOnShell : public testing::Test {
 protected:
  /// Runs the circle about the centre, between the limits when given, and answers the circle with its journal.
  /// The platform's creation is asked for the circle when iThroughPlatform.
  ZIMBody* RunCircle(ZIMBody* iSupport, const ZIMMathPoint& iCentre, const ZIMMathPoint* iFirst = nullptr,
                     const ZIMMathPoint* iLast = nullptr, bool iThroughPlatform = false) {
    ZIMBody* centre = ZIMCreateVertex(&factory, ZIMTopData(), iCentre);
    const BodySnapshot supportBefore(iSupport);
    std::unique_ptr<ZIMTopCircle> circle =
        iThroughPlatform ? ZIMCreateTopCircle(&factory, ZIMTopData(&config), centre, iSupport, kRadius)
                         : ZIMCreateTopCircleNoOnWire(&factory, ZIMTopData(&config), centre, iSupport, kRadius);
    if (!circle) {
      ADD_FAILURE() << "no circle operator";
      return nullptr;
    }
    // Limits are set before Run and just where given, so a call may leave either open. The null
    // says that no bodies come with the limit.
    if (iFirst) circle->SetFirstLimit(ZIMCreateVertex(&factory, ZIMTopData(), *iFirst), nullptr);
    if (iLast) circle->SetLastLimit(ZIMCreateVertex(&factory, ZIMTopData(), *iLast), nullptr);
    EXPECT_EQ(circle->Run(), 0);
    // The journal is handed over here, after the run; the tests read it afterwards to trace edges
    // and vertices to their origin.
    ZIMBody* result = circle->GetResult(&journal);
    EXPECT_TRUE(supportBefore.IsUnchanged());
    EXPECT_TRUE(IsValidOpenBody(result));
    // The circle is handed over finished: nothing may change it any more.
    EXPECT_TRUE(result && !result->IsModifiable());
    return result;
  }

  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  // The journal takes the address of the configuration and the sheet below is made from the
  // factory, so both must be declared first. GoogleTest makes a new fixture for each test, so the
  // reports of one test do not reach the next.
  ZIMQRXJournalList journal{&config};
  ZIMBody* plane = ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).GetPlane()),
                                  ZIMSurLimits(-10, -10, 10, 10));
};

TEST_F(CircleOnShell, AWholeCircleOnAPlaneIsClosedAtTheRadius) {
  // The circle spans x from -2 to 4 and y from -1 to 5, well inside the sheet, so no border cuts
  // it open.
  const ZIMMathPoint centre(1, 2, 0);
  ZIMBody* result = RunCircle(plane, centre);
  const ZIMWire* wire = OnlyWire(result);
  ASSERT_TRUE(wire);
  EXPECT_TRUE(wire->IsClosed());
  const WireSamples samples = Sample(wire);
  for (const ZIMMathPoint& point : samples.points) {
    EXPECT_NEAR(point.DistanceTo(centre), kRadius, kOnCircle);
    EXPECT_NEAR(point.GetZ(), 0, 1e-9);
  }
  // Small deviations add up along the wire, so the length, about 18.85, is allowed ten times the
  // bound of a single point.
  EXPECT_NEAR(samples.length, 2 * ZIMPI * kRadius, kOnCircle * 10);
  // Each edge comes from the face under it; a closed wire has no end vertex to report.
  for (ZIMEdge* edge : result->GetEdges()) {
    // Follows the journal back from an edge to what it was first made from, which must include the
    // one face of the sheet.
    ZIMListPtrZIMGeometry origins;
    journal.FindFirsts(edge, origins);
    EXPECT_TRUE(origins.Contains(static_cast<ZIMGeometry*>(plane->GetFaces().First())));
  }
  for (ZIMVertex* vertex : result->GetVertices()) EXPECT_FALSE(CreationInfo(journal, vertex).has_value());
}

TEST_F(CircleOnShell, AnArcRunsFromTheFirstLimitToTheLast) {
  const ZIMMathPoint centre(1, 2, 0);
  // The limits are (4, 2) and (1, 5), a quarter turn apart about the centre.
  const ZIMMathPoint first = centre + ZIMMathVector(kRadius, 0, 0);
  const ZIMMathPoint last = centre + ZIMMathVector(0, kRadius, 0);
  ZIMBody* result = RunCircle(plane, centre, &first, &last);
  const ZIMWire* wire = OnlyWire(result);
  ASSERT_TRUE(wire);
  // Stops here if the wire is closed, because it then has no two ends to ask for.
  ASSERT_FALSE(wire->IsClosed());
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  ZIMMathVector startTangent;
  wire->GetExtremities(start, end, &startTangent);
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(start->GetMathPoint().DistanceTo(first), 0, kOnCircle);
  EXPECT_NEAR(end->GetMathPoint().DistanceTo(last), 0, kOnCircle);

  // Turning counterclockwise about z the arc is a quarter of the circle, clockwise three quarters.
  const WireSamples samples = Sample(wire);
  for (const ZIMMathPoint& point : samples.points) EXPECT_NEAR(point.DistanceTo(centre), kRadius, kOnCircle);
  // At (4, 2) the tangent points towards +y when the arc turns counterclockwise. The test accepts
  // either sense but ties the length to it: about 4.71 for the quarter, 14.14 for the rest.
  const bool counterclockwise = startTangent.GetY() > 0;
  EXPECT_NEAR(samples.length, (counterclockwise ? 0.5 : 1.5) * ZIMPI * kRadius, kOnCircle * 10);
  // The info tells the ends apart: 1 for the vertex at the first limit, 2 for the one at the last.
  EXPECT_EQ(CreationInfo(journal, start), ZIMQRXJournalInfo(1));
  EXPECT_EQ(CreationInfo(journal, end), ZIMQRXJournalInfo(2));
}

// Builds the operator itself because RunCircle gives no bodies with the limits, and repeats the
// checks on the result that RunCircle would make.
TEST_F(CircleOnShell, TheArcEndsLieOnTheBodiesGivenWithTheLimits) {
  // Two lines of the plane tangent to the circle at the limits, as the curves of a corner are.
  const ZIMMathPoint centre(1, 2, 0);
  const ZIMMathPoint first = centre + ZIMMathVector(kRadius, 0, 0);
  const ZIMMathPoint last = centre + ZIMMathVector(0, kRadius, 0);
  // The first line is x = 4 and the second y = 5, both reaching 6 to either side of their limit,
  // so the limits are inside the lines and not at their ends.
  ZIMBody* lines[] = {ZIMCreatePolyline(&factory, {first + ZIMMathVector(0, -6, 0), first + ZIMMathVector(0, 6, 0)}),
                      ZIMCreatePolyline(&factory, {last + ZIMMathVector(-6, 0, 0), last + ZIMMathVector(6, 0, 0)})};
  std::unique_ptr<ZIMTopCircle> circle = ZIMCreateTopCircleNoOnWire(
      &factory, ZIMTopData(&config), ZIMCreateVertex(&factory, ZIMTopData(), centre), plane, kRadius);
  ZIMListPtrZIMBody onFirst;
  onFirst.Append(lines[0]);
  ZIMListPtrZIMBody onLast;
  onLast.Append(lines[1]);
  // Each limit gets its own list, so that the start belongs to the first line and the end to the
  // second.
  circle->SetFirstLimit(ZIMCreateVertex(&factory, ZIMTopData(), first), &onFirst);
  circle->SetLastLimit(ZIMCreateVertex(&factory, ZIMTopData(), last), &onLast);
  ASSERT_EQ(circle->Run(), 0);
  ZIMBody* result = circle->GetResult(&journal);
  EXPECT_TRUE(IsValidOpenBody(result));
  EXPECT_TRUE(result && !result->IsModifiable());
  const ZIMWire* wire = OnlyWire(result);
  ASSERT_TRUE(wire);
  ZIMVertex* ends[2] = {};
  wire->GetExtremities(ends[0], ends[1]);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(ends[k]);
    EXPECT_NEAR(ends[k]->GetMathPoint().DistanceTo(k == 0 ? first : last), 0, kOnCircle);
    ZIMListPtrZIMCell onLine;
    // Being close is not enough, as a separate vertex at the same place would pass the distance
    // check: the line must have cells tied to this very vertex.
    TopologicalBasic::GetBnddCells(ends[k], lines[k], onLine);
    EXPECT_FALSE(onLine.IsEmpty());
  }
}

TEST_F(CircleOnShell, AFirstLimitOnTheEdgeBetweenTwoFacesStartsTheArc) {
  // The top z = 5 and the front y = 0 of a block, which meet along y = 0, z = 5.
  ZIMBody* block = ZIMCreateBox(&factory, 20, 10, 5);
  ZIMListPtrZIMFace topAndFront;
  for (ZIMFace* face : block->GetFaces()) {
    const ZIMMathBox box = face->GetBoundingBox();
    // Of the six faces of the block just the top lies wholly above z = 4 and just the front wholly
    // below y = 1; the others reach from z = 0 and up to y = 10.
    if (box.GetLow().GetZ() > 4 || box.GetHigh().GetY() < 1) topAndFront.Append(face);
  }
  ASSERT_EQ(topAndFront.Size(), 2);
  ZIMBody* shell = ZIMCreateOpenShell(block, topAndFront);
  const ZIMMathPoint centre(10, 2, 5);
  // The common edge is 2 from the centre, so the circle crosses it sqrt(9 - 4) = 2.236 to either
  // side. The first limit is the crossing at x = 12.236, where both faces could carry the start.
  const ZIMMathPoint first(10 + std::sqrt(kRadius * kRadius - 4), 0, 5);
  const ZIMMathPoint last(10, 2 + kRadius, 5);
  const ZIMWire* wire = OnlyWire(RunCircle(shell, centre, &first, &last));
  ASSERT_TRUE(wire);
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  wire->GetExtremities(start, end);
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(start->GetMathPoint().DistanceTo(first), 0, kOnCircle);
  EXPECT_NEAR(end->GetMathPoint().DistanceTo(last), 0, kOnCircle);
  for (const ZIMMathPoint& point : Sample(wire).points) {
    EXPECT_NEAR(point.DistanceTo(centre), kRadius, kOnCircle);
    // The way round is left open. The arc either stays on the top or goes down the front first,
    // where it reaches z = 5 - 2.236 = 2.764, still on the face.
    EXPECT_TRUE(std::abs(point.GetZ() - 5) < kOnCircle || std::abs(point.GetY()) < kOnCircle);
  }
}

TEST_F(CircleOnShell, OnASolidTheCircleRunsOnTheFacesOfItsShell) {
  // A solid's first domain is its lump: the circle is traced on the faces of the lump's shell, here the top z = 5.
  ZIMBody* block = ZIMCreateBox(&factory, 20, 10, 5);
  // The middle of the top: the circle stays 2 from the nearest edges and so does not pass onto
  // another face.
  const ZIMMathPoint centre(10, 5, 5);
  const ZIMWire* wire = OnlyWire(RunCircle(block, centre));
  ASSERT_TRUE(wire);
  EXPECT_TRUE(wire->IsClosed());
  const WireSamples samples = Sample(wire);
  for (const ZIMMathPoint& point : samples.points) {
    EXPECT_NEAR(point.DistanceTo(centre), kRadius, kOnCircle);
    EXPECT_NEAR(point.GetZ(), 5, kOnCircle);
  }
  EXPECT_NEAR(samples.length, 2 * ZIMPI * kRadius, kOnCircle * 10);
}

// Equal limits could also be read as an arc of no length; the rule is that they leave the circle
// whole and closed, with its full length.
TEST_F(CircleOnShell, LimitsAtOnePointKeepTheWholeCircle) {
  const ZIMMathPoint centre(1, 2, 0);
  const ZIMMathPoint limit = centre + ZIMMathVector(0, -kRadius, 0);
  const ZIMWire* wire = OnlyWire(RunCircle(plane, centre, &limit, &limit));
  ASSERT_TRUE(wire);
  EXPECT_TRUE(wire->IsClosed());
  EXPECT_NEAR(Sample(wire).length, 2 * ZIMPI * kRadius, kOnCircle * 10);
}

TEST_F(CircleOnShell, AWholeCircleOnACylinderStaysOnItAtTheRadius) {
  constexpr double kCylinderRadius = 5;
  // Half the cylinder about z, on x > 0.
  ZIMSurface* surface =
      factory.CreateCylinder(ZIMMathAxis(ZIMMathPoint(0, 0, 0)), kCylinderRadius, -10, 10, -ZIMPI / 2, ZIMPI / 2);
  ZIMBody* cylinder = ZIMCreateSheet(surface, surface->GetLimits());
  // On the surface at y = 0, in the middle of the half. The circle turns about 0.61 radian to
  // either side of it and spans z from -2 to 4, so it does not reach the borders of the sheet.
  const ZIMMathPoint centre(kCylinderRadius, 0, 1);
  // The last argument takes the other way to create the operator, which must give a circle that
  // meets the same checks.
  const ZIMWire* wire = OnlyWire(RunCircle(cylinder, centre, nullptr, nullptr, true));
  ASSERT_TRUE(wire);
  EXPECT_TRUE(wire->IsClosed());
  for (const ZIMMathPoint& point : Sample(wire).points) {
    // The radius is the straight distance in space and not a length along the surface, so the
    // circle is where a sphere about the centre meets the cylinder.
    EXPECT_NEAR(point.DistanceTo(centre), kRadius, kOnCircle);
    EXPECT_NEAR(std::hypot(point.GetX(), point.GetY()), kCylinderRadius, kOnCircle);
  }
}

TEST_F(CircleOnShell, RefusesWhatItCannotTrace) {
  struct Row {
    std::string name;
    bool hasSupport;
    bool hasCentre;
    // Distances of the two limits from the centre, the first along x and the last along y; kRadius
    // puts a limit on the circle.
    double firstDistance;
    double lastDistance;
    // What CheckInput must answer: 0 for input that can be traced, otherwise a number that says
    // which input is refused.
    int code;
  };
  const Row rows[] = {
      {"no support", false, true, kRadius, kRadius, 1},
      {"no centre", true, false, kRadius, kRadius, 2},
      {"a first limit off the circle", true, true, kRadius - 0.1, kRadius, 7},
      {"a last limit off the circle", true, true, kRadius, kRadius + 0.1, 8},
      {"limits on the circle", true, true, kRadius, kRadius, 0},
  };
  const ZIMMathPoint centre(1, 2, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZIMBody* centreBody = row.hasCentre ? ZIMCreateVertex(&factory, ZIMTopData(), centre) : nullptr;
    // Made directly and not through a creation function, because the test needs CheckInput of this
    // class and passes null inputs to it.
    ZIMTopCircleBib circle(&factory, ZIMTopData(&config), centreBody, row.hasSupport ? plane : nullptr, kRadius);
    circle.SetFirstLimit(ZIMCreateVertex(&factory, ZIMTopData(), centre + ZIMMathVector(row.firstDistance, 0, 0)),
                         nullptr);
    circle.SetLastLimit(ZIMCreateVertex(&factory, ZIMTopData(), centre + ZIMMathVector(0, row.lastDistance, 0)),
                        nullptr);
    EXPECT_EQ(circle.CheckInput(), row.code);
    // Refused input must also stop the run: it answers 1 and there is no result. The accepted row
    // is checked but not run.
    if (row.code != 0) {
      EXPECT_EQ(circle.Run(), 1);
      EXPECT_EQ(circle.GetResult(), nullptr);
    }
  }
}

}  // namespace
