/*
 * Turns a seed and an index into one random fillet case, labelled regular or other.
 * GenerateSweepCase repeats Attempt until one succeeds: Attempt plans body steps, builds the body
 * from their written text, measures its edges and vertices, picks edges and radii, and hands the
 * finished text to ReadSweepCase. One Random object passes by reference through the planners, so
 * adding, removing or reordering a draw changes what follows it for a given seed. A planner gives
 * up by throwing, which costs one attempt. ClassifySweepBroken works apart from this, on the
 * failure text of a case that broke, and gives alike failures the same key.
 */
#include "cases/sweep_generator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "cases/case_runner.h"
#include "cases/case_writer.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/constants.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topops/body_builders.h"

namespace {

constexpr int kNbAttempts = 60;
// The inside angles, in degrees and with both bounds included, between which an edge leaves its
// case regular.
constexpr double kLowestDihedral = 45;
constexpr double kHighestDihedral = 135;
constexpr double kTwoPi = 2 * ZIMPI;

// The source of randomness for one case. Its state moves on with each draw, and Direction uses a
// varying number of them, so what a later call returns depends on the calls before it.
class Random {
 public:
  Random(std::uint64_t iSeed, int iIndex) {
    // A seed sequence keeps 32 bits of each item, so the seed goes in as two halves; passed whole
    // it would lose its upper one. The index is an item of its own, which gives neighbouring cases
    // of one seed unrelated draws.
    std::seed_seq sequence{static_cast<std::uint32_t>(iSeed), static_cast<std::uint32_t>(iSeed >> 32),
                           static_cast<std::uint32_t>(iIndex), 0x5eedu};
    _Engine.seed(sequence);
  }
  double Uniform(double iLow, double iHigh) { return std::uniform_real_distribution<double>(iLow, iHigh)(_Engine); }
  // Spreads the draws evenly over ratios rather than differences: between 0.1 and 10, half of them
  // fall below 1. Both bounds must be above zero, as their logarithms are taken.
  double LogUniform(double iLow, double iHigh) { return std::exp(Uniform(std::log(iLow), std::log(iHigh))); }
  int Integer(int iLow, int iHigh) { return std::uniform_int_distribution<int>(iLow, iHigh)(_Engine); }
  bool Chance(double iProbability) { return Uniform(0, 1) < iProbability; }
  ZIMMathVector Direction() {
    for (;;) {
      const ZIMMathVector vector(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
      // Points outside the unit ball are drawn again, because scaling points of the whole cube to
      // length one would crowd the directions towards its corners. The lower bound keeps the
      // division away from a norm near zero.
      if (const double norm = vector.Norm(); norm > 0.1 && norm <= 1) return vector * (1 / norm);
    }
  }
  template <class Item>
  void Shuffle(std::vector<Item>& ioItems) {
    std::shuffle(ioItems.begin(), ioItems.end(), _Engine);
  }

 private:
  std::mt19937_64 _Engine;
};

struct Point2 {
  double x, y;
};

// ---- Profiles -------------------------------------------------------------------------------------------------------

/// The outline as a closed polyline, arcs sampled.
std::vector<Point2> Sample(const CaseProfile& iProfile) {
  std::vector<Point2> points;
  const ZIMProfile made = iProfile.Make();
  for (const ZIMProfileSide& side : made.GetSides()) {
    if (!side.IsArc()) {
      points.push_back({side.start.GetX(), side.start.GetY()});
      continue;
    }
    constexpr int kNbSamples = 24;
    for (int index = 0; index < kNbSamples; ++index) {
      // The samples stop one step short of the arc's end, since that point comes in as the start
      // of the next side. A sweep of 90 degrees gives samples 3.75 degrees apart, from 0 to 86.25.
      const double angle = side.startAngle + side.sweep * index / kNbSamples;
      points.push_back(
          {side.center.GetX() + side.radius * std::cos(angle), side.center.GetY() + side.radius * std::sin(angle)});
    }
  }
  return points;
}

double DistanceToSegment(const Point2& iPoint, const Point2& iA, const Point2& iB) {
  const double dx = iB.x - iA.x, dy = iB.y - iA.y;
  const double squared = dx * dx + dy * dy;
  // The foot of the perpendicular as a fraction of the segment, held to its ends. For the point
  // (5, 3) and the segment from (0, 0) to (4, 0) it is 20 / 16, cut to 1, and the distance is
  // taken to (4, 0). A segment of no length counts as the point iA.
  const double ratio =
      squared > 0 ? std::clamp(((iPoint.x - iA.x) * dx + (iPoint.y - iA.y) * dy) / squared, 0.0, 1.0) : 0.0;
  return std::hypot(iPoint.x - iA.x - ratio * dx, iPoint.y - iA.y - ratio * dy);
}

/// The distance from the point to the outline, negative when the point is outside.
double Clearance(const std::vector<Point2>& iOutline, const Point2& iPoint) {
  double distance = HUGE_VAL;
  bool isInside = false;
  for (std::size_t index = 0; index < iOutline.size(); ++index) {
    const Point2& a = iOutline[index];
    const Point2& b = iOutline[(index + 1) % iOutline.size()];
    distance = std::min(distance, DistanceToSegment(iPoint, a, b));
    // Counts the sides crossed by a ray going right from the point; an odd count means inside.
    // Comparing both ends with the same strict test counts a corner shared by two sides properly,
    // and leaves out horizontal sides, for which the division would be by zero.
    if ((a.y > iPoint.y) != (b.y > iPoint.y) && iPoint.x < a.x + (iPoint.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
      isInside = !isInside;
    }
  }
  return isInside ? distance : -distance;
}

// Looking at the corners is enough: along a straight side the distance to a point is greatest at
// one of its ends.
double FarthestFrom(const std::vector<Point2>& iOutline, const Point2& iPoint) {
  double distance = 0;
  for (const Point2& point : iOutline)
    distance = std::max(distance, std::hypot(point.x - iPoint.x, point.y - iPoint.y));
  return distance;
}

/// A random polygon round the centre, which is star-shaped about it; a near-regular one when iIsRound.
std::vector<Point2> StarCorners(Random& ioRandom, const Point2& iCenter, double iRadius, int iNbCorners,
                                bool iIsRound) {
  std::vector<Point2> corners;
  const double start = ioRandom.Uniform(0, kTwoPi);
  // A share of the angle between neighbouring corners. It has to stay below 0.5, or two neighbours
  // could change places and the outline would cross itself. At 0.3 they remain at least 0.4 of a
  // step apart.
  const double jitter = iIsRound ? 0.12 : 0.3;
  for (int index = 0; index < iNbCorners; ++index) {
    const double angle = start + kTwoPi * (index + ioRandom.Uniform(-jitter, jitter)) / iNbCorners;
    const double radius = iRadius * ioRandom.Uniform(iIsRound ? 0.85 : 0.4, 1);
    corners.push_back({iCenter.x + radius * std::cos(angle), iCenter.y + radius * std::sin(angle)});
  }
  return corners;
}

/// The corners, with some sides made arcs that bulge out or in.
CaseProfile WithArcs(Random& ioRandom, const std::vector<Point2>& iCorners, double iArcChance) {
  CaseProfile profile;
  for (std::size_t index = 0; index < iCorners.size(); ++index) {
    const Point2& a = iCorners[index];
    const Point2& b = iCorners[(index + 1) % iCorners.size()];
    profile.items.push_back({a.x, a.y, false});
    // With a chance of 0 no side becomes an arc, yet one number is still drawn for each side.
    if (!ioRandom.Chance(iArcChance)) continue;
    // The height of the arc over its side, as a share of the side's length, positive outwards. A
    // side from (0, 0) to (10, 0) with a bulge of 0.2 gets the arc point (5, -2), below it and so
    // outside a counter-clockwise outline.
    double bulge = ioRandom.Uniform(-0.25, 0.3);
    // A bulge near zero would make an almost flat arc of very large radius, so it is raised to 0.1
    // on the side it was on.
    if (std::abs(bulge) < 0.06) bulge = std::copysign(0.1, bulge);
    // Outwards is on the right of a counter-clockwise side.
    profile.items.push_back({(a.x + b.x) / 2 + bulge * (b.y - a.y), (a.y + b.y) / 2 - bulge * (b.x - a.x), true});
  }
  return profile;
}

CaseProfile Circle(const Point2& iCenter, double iRadius) { return {true, iCenter.x, iCenter.y, iRadius, {}}; }

/// Throws when the outline is not simple.
void RequireSimple(const CaseProfile& iProfile) { (void)iProfile.Make(); }

// ---- Bodies ---------------------------------------------------------------------------------------------------------

struct BodyPlan {
  // Grows with the steps, as in "prism+boss+pocket+placed", and ends up in the comment that heads
  // the written case.
  std::string kind;
  std::vector<CaseStep> steps;
};

/// A boss or a pocket on the horizontal face at iLevel, inside iOutline, and sometimes a second one on its top or
/// floor.
void AddFeatures(Random& ioRandom, BodyPlan& ioPlan, const std::vector<Point2>& iOutline, const Point2& iCenter,
                 double iLevel, double iThickness, int iDepth) {
  const double clearance = Clearance(iOutline, iCenter);
  // The centre can lie outside the outline, for instance beyond a side that bows inwards; the body
  // then stays without a feature here.
  if (!(clearance > 0)) return;
  Point2 center = iCenter;
  double room = clearance;
  if (ioRandom.Chance(0.5)) {
    const double angle = ioRandom.Uniform(0, kTwoPi), shift = ioRandom.Uniform(0, 0.5) * clearance;
    const Point2 moved{iCenter.x + shift * std::cos(angle), iCenter.y + shift * std::sin(angle)};
    // The room is measured anew because moving the centre can bring it nearer to the outline or
    // further from it: from a clearance of 10, a shift of 4 leaves between 6 and 14.
    if (const double left = Clearance(iOutline, moved); left > 0.2 * clearance) center = moved, room = left;
  }
  const double size = ioRandom.Uniform(0.3, 0.7) * room;
  CaseProfile inner;
  if (ioRandom.Chance(0.2)) {
    inner = Circle(center, size);
  } else {
    inner = WithArcs(ioRandom, StarCorners(ioRandom, center, size, ioRandom.Integer(3, 6), ioRandom.Chance(0.6)), 0.3);
    RequireSimple(inner);
    // Arcs may bulge beyond the size drawn for the corners, so the sampled outline is what
    // decides. A circle needs no such test, as its radius is at most 0.7 of the room. Returning
    // here leaves the plan as it was.
    if (FarthestFrom(Sample(inner), center) > 0.85 * room) return;
  }
  const bool isBoss = ioRandom.Chance(0.5);
  double height = 0;
  if (isBoss) {
    height = ioRandom.Uniform(0.15, 0.8) * iThickness;
  } else {
    // Negative heights cut into the body. The full thickness is assigned exactly, never reached by
    // the other draw, which ends at 0.8 of it; that is why the comparisons with -iThickness below
    // can be exact.
    height = -(ioRandom.Chance(0.3) ? iThickness : ioRandom.Uniform(0.2, 0.8) * iThickness);
  }
  ioPlan.steps.push_back(BossStep{iLevel, height, inner});
  ioPlan.kind += isBoss ? "+boss" : height == -iThickness ? "+hole" : "+pocket";
  // The first call has depth 0, so features nest at most three deep. A cut through the full
  // thickness ends the nesting too, as it gets no feature on a floor.
  if (iDepth > 1 || !ioRandom.Chance(0.35) || height == -iThickness) return;
  const std::vector<Point2> innerOutline = Sample(inner);
  if (isBoss) {
    // A feature on a boss is measured against the height of that boss alone, one in a pocket
    // against what is left under its floor: a thickness of 10 and a height of -4 leave 6.
    AddFeatures(ioRandom, ioPlan, innerOutline, center, iLevel + height, height, iDepth + 1);
  } else {
    AddFeatures(ioRandom, ioPlan, innerOutline, center, iLevel + height, iThickness + height, iDepth + 1);
  }
}

BodyPlan PlanPrism(Random& ioRandom, double iSize) {
  BodyPlan plan{"prism", {}};
  const double height = ioRandom.Uniform(0.3, 1.5) * iSize;
  CaseProfile profile;
  // The thresholds give 8% cylinders, 22% blocks, 30% near-regular outlines and 40% freer ones.
  const double choice = ioRandom.Uniform(0, 1);
  if (choice < 0.08) {
    plan.kind = "cylinder";
    profile = Circle({0, 0}, iSize);
  } else if (choice < 0.3) {
    plan.kind = "block";
    const double sizeX = iSize * ioRandom.Uniform(0.8, 2), sizeY = iSize * ioRandom.Uniform(0.8, 2);
    profile.items = {{-sizeX / 2, -sizeY / 2, false},
                     {sizeX / 2, -sizeY / 2, false},
                     {sizeX / 2, sizeY / 2, false},
                     {-sizeX / 2, sizeY / 2, false}};
  } else if (choice < 0.6) {
    // Near-regular, with corners of 70 to 130 degrees.
    profile = WithArcs(ioRandom, StarCorners(ioRandom, {0, 0}, iSize, ioRandom.Integer(4, 6), true),
                       ioRandom.Chance(0.5) ? 0.3 : 0);
    // Random corners and arcs can cross. Making the profile once here ends the attempt before the
    // outline is sampled or given any features.
    RequireSimple(profile);
  } else {
    profile = WithArcs(ioRandom, StarCorners(ioRandom, {0, 0}, iSize, ioRandom.Integer(3, 8), ioRandom.Chance(0.3)),
                       ioRandom.Chance(0.6) ? 0.35 : 0);
    RequireSimple(profile);
  }
  plan.steps.push_back(PrismStep{height, profile});
  // Features begin on the top face, with the whole height as their thickness.
  if (ioRandom.Chance(0.5)) AddFeatures(ioRandom, plan, Sample(profile), {0, 0}, height, height, 0);
  return plan;
}

BodyPlan PlanRevolve(Random& ioRandom, double iSize) {
  BodyPlan plan{"revolve", {}};
  CaseProfile profile;
  if (ioRandom.Chance(0.6)) {
    // Down the axis, out along the bottom, up the outer side, back along the top.
    const double top = ioRandom.Uniform(0.5, 2) * iSize;
    const int nbMiddle = ioRandom.Integer(0, 3);
    std::vector<Point2> side{{ioRandom.Uniform(0.4, 1) * iSize, 0}};
    for (int index = 1; index <= nbMiddle; ++index) {
      // Each middle corner strays by at most 0.3 of a step, so the heights keep rising from bottom
      // to top. With one middle corner and a top of 20 its height lies between 7 and 13.
      side.push_back({ioRandom.Uniform(0.4, 1) * iSize, top * (index + ioRandom.Uniform(-0.3, 0.3)) / (nbMiddle + 1)});
    }
    side.push_back({ioRandom.Uniform(0.3, 1) * iSize, top});
    profile.items.push_back({0, 0, false});
    for (std::size_t index = 0; index < side.size(); ++index) {
      profile.items.push_back({side[index].x, side[index].y, false});
      if (index + 1 < side.size() && ioRandom.Chance(0.3)) {
        const Point2& a = side[index];
        const Point2& b = side[index + 1];
        const double bulge = ioRandom.Uniform(0.06, 0.2) * (ioRandom.Chance(0.5) ? 1 : -1);
        profile.items.push_back({(a.x + b.x) / 2 + bulge * (b.y - a.y), (a.y + b.y) / 2 - bulge * (b.x - a.x), true});
      }
    }
    profile.items.push_back({0, top, false});
  } else {
    plan.kind = "ring";
    // The corners lie within iSize of this centre, and the centre at least 1.5 iSize from the
    // axis, so a corner stays at least 0.5 iSize away from the axis and the ring keeps its hole.
    const Point2 center{ioRandom.Uniform(1.5, 2.5) * iSize, 0};
    profile =
        WithArcs(ioRandom, StarCorners(ioRandom, center, iSize, ioRandom.Integer(3, 6), ioRandom.Chance(0.5)), 0.3);
  }
  RequireSimple(profile);
  plan.steps.push_back(RevolveStep{profile});
  return plan;
}

/// The convex hull of a few random points, as triangles; none when points are too near a face or too near each other.
BodyPlan PlanHull(Random& ioRandom, double iSize) {
  BodyPlan plan{"hull", {}};
  const int nbPoints = ioRandom.Integer(4, 9);
  const ZIMMathVector axes(ioRandom.Uniform(0.5, 1), ioRandom.Uniform(0.5, 1), ioRandom.Uniform(0.5, 1));
  std::vector<ZIMMathPoint> points;
  for (int index = 0; index < nbPoints; ++index) {
    const ZIMMathVector direction = ioRandom.Direction() * (iSize * ioRandom.Uniform(0.7, 1));
    points.emplace_back(direction.GetX() * axes.GetX(), direction.GetY() * axes.GetY(), direction.GetZ() * axes.GetZ());
  }
  // The distance below which a point counts as lying in the plane of three others. Points must
  // also be three times this far apart, which is 0.15 of the size.
  const double gap = 0.05 * iSize;
  for (int a = 0; a < nbPoints; ++a) {
    for (int b = a + 1; b < nbPoints; ++b) {
      if (points[a].DistanceTo(points[b]) < 3 * gap) throw std::runtime_error("points too near");
    }
  }
  std::vector<std::vector<int>> faces;
  for (int a = 0; a < nbPoints; ++a) {
    for (int b = a + 1; b < nbPoints; ++b) {
      for (int c = b + 1; c < nbPoints; ++c) {
        ZIMMathVector normal = Cross(points[b] - points[a], points[c] - points[a]);
        const double norm = normal.Norm();
        if (!(norm > 0)) throw std::runtime_error("points in line");
        normal = normal * (1 / norm);
        int nbAbove = 0, nbBelow = 0;
        for (int other = 0; other < nbPoints; ++other) {
          if (other == a || other == b || other == c) continue;
          const double height = Dot(normal, points[other] - points[a]);
          // Setting both counts makes the test after the loop drop this triple. They can only grow
          // from here, so later points don't undo it.
          if (std::abs(height) < gap) nbAbove = nbBelow = 1;  // Too near to tell: the hull is discarded below.
          (height > 0 ? nbAbove : nbBelow) += 1;
        }
        if (nbAbove > 0 && nbBelow > 0) continue;
        if (nbAbove == 0 && nbBelow == 0) continue;
        // Corners run counter-clockwise seen from outside. With a, b, c at (0, 0, 0), (1, 0, 0),
        // (0, 1, 0) and the other points below, the normal points up and out and the order stays;
        // with the others above, b and c change places.
        faces.push_back(nbBelow > 0 ? std::vector<int>{a, b, c} : std::vector<int>{a, c, b});
      }
    }
  }
  // A point too near a plane of three others leaves that plane neither a face nor ruled out: check Euler's count.
  std::vector<int> numbers(nbPoints, 0);
  for (const std::vector<int>& face : faces) {
    for (const int point : face) numbers[point] = 1;
  }
  std::vector<ZIMMathPoint> used;
  for (int index = 0; index < nbPoints; ++index) {
    // The array first marks the points that some face uses, then takes their new numbers, counted
    // from 1 as the faces need them. If the second of five points lies inside the hull, it becomes
    // 1, 0, 2, 3, 4.
    if (numbers[index]) {
      used.push_back(points[index]);
      numbers[index] = static_cast<int>(used.size());
    }
  }
  // A closed surface of triangles round a solid without holes has twice as many faces as points,
  // less four: 4 points give 4 faces, 8 give 12. A face dropped as too near to tell breaks this
  // count.
  if (used.size() < 4 || std::ssize(faces) != 2 * std::ssize(used) - 4) throw std::runtime_error("hull unclear");
  for (std::vector<int>& face : faces) {
    for (int& point : face) point = numbers[point];
  }
  plan.steps.push_back(PolyhedronStep{used, faces});
  return plan;
}

/// A polygon below and one above, joined by planar sides: a frustum (the top a scaled copy) or a wedge (the top
/// vertically above the base, on a tilted plane). Non-convex when the base is.
BodyPlan PlanCapped(Random& ioRandom, double iSize) {
  const bool isRound = ioRandom.Chance(0.75);
  const std::vector<Point2> base = StarCorners(ioRandom, {0, 0}, iSize, ioRandom.Integer(3, 7), isRound);
  CaseProfile outline = WithArcs(ioRandom, base, 0);
  RequireSimple(outline);
  const int nbCorners = static_cast<int>(base.size());
  const double height = ioRandom.Uniform(0.3, 1.5) * iSize;
  std::vector<ZIMMathPoint> points;
  for (const Point2& corner : base) points.emplace_back(corner.x, corner.y, 0);
  BodyPlan plan{isRound ? "frustum" : "star_frustum", {}};
  if (ioRandom.Chance(0.55)) {
    // Scaling keeps each top side parallel to the base side under it, which is what makes the
    // quadrilateral between them planar. A scale above 1 makes the body widen upwards.
    const double scale = ioRandom.Uniform(0.3, 1.3);
    const Point2 center{ioRandom.Uniform(-0.2, 0.2) * iSize, ioRandom.Uniform(-0.2, 0.2) * iSize};
    for (const Point2& corner : base) {
      points.emplace_back(center.x + scale * (corner.x - center.x), center.y + scale * (corner.y - center.y), height);
    }
  } else {
    plan.kind = isRound ? "wedge" : "star_wedge";
    // Dividing by the size bounds the tilt: no corner is further than iSize from the origin, so
    // the top stays above half the height everywhere. For a height of 20 its lowest corner is
    // still above 10.
    const double slopeX = ioRandom.Uniform(-0.35, 0.35) * height / iSize;
    const double slopeY = ioRandom.Uniform(-0.35, 0.35) * height / iSize;
    for (const Point2& corner : base) {
      points.emplace_back(corner.x, corner.y, height + slopeX * corner.x + slopeY * corner.y);
    }
  }
  std::vector<std::vector<int>> faces;
  std::vector<int> bottom, top;
  // The base is listed backwards so that it faces down, away from the body, as the top faces up.
  for (int index = nbCorners; index >= 1; --index) bottom.push_back(index);
  for (int index = 1; index <= nbCorners; ++index) top.push_back(nbCorners + index);
  faces.push_back(bottom);
  faces.push_back(top);
  for (int index = 1; index <= nbCorners; ++index) {
    // The corner after the last is the first again. With four corners the last side is 4, 1, 5, 8.
    const int next = index % nbCorners + 1;
    faces.push_back({index, next, nbCorners + next, nbCorners + index});
  }
  plan.steps.push_back(PolyhedronStep{points, faces});
  return plan;
}

BodyPlan PlanBody(Random& ioRandom, double iSize) {
  // The shares are 55% prisms, 13% hulls, 20% frustums and wedges, and 12% revolved bodies.
  const double choice = ioRandom.Uniform(0, 1);
  if (choice < 0.55) return PlanPrism(ioRandom, iSize);
  if (choice < 0.68) return PlanHull(ioRandom, iSize);
  if (choice < 0.88) return PlanCapped(ioRandom, iSize);
  return PlanRevolve(ioRandom, iSize);
}

// ---- Reading the body -----------------------------------------------------------------------------------------------

/// Builds the body of the case's steps up to its fillets, as the runner does, and the motion of its places.
class BodyBuild {
 public:
  // Each step works on the body and motion left by the steps before it, so their order matters.
  // The factory lives in this object, which therefore has to outlast the use of the body and its
  // edges.
  explicit BodyBuild(const std::vector<CaseStep>& iSteps) {
    for (const CaseStep& step : iSteps) ApplyBodyStep(&_Factory, step, _Body, _Motion);
  }
  ZIMGeoFactory& GetFactory() { return _Factory; }
  ZIMBody* GetBody() const { return _Body; }
  const ZIMMathTransformation& GetMotion() const { return _Motion; }

 private:
  ZIMGeoFactory _Factory;
  ZIMBody* _Body = nullptr;
  ZIMMathTransformation _Motion;
};

/// A point of the edge that picks it alone, if there is one.
std::optional<ZIMMathPoint> PickingPoint(const ZIMBody* iBody, ZIMEdge* iEdge, double iResolution) {
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMCrvLimits limits = iEdge->GetLimits();
  // The middle is tried first. The other ratios are spread unevenly, so that an edge met or
  // crossed at one of them can still be picked elsewhere.
  for (const double ratio : {0.5, 0.37, 0.63, 0.21, 0.79}) {
    const ZIMMathPoint point = curve->EvalPoint(ZIMCrvParam(ratio, limits));
    try {
      // Picking must return this very edge. A runtime_error counts as a failed pick and leads to
      // the next ratio; other kinds of exception pass through to the caller.
      if (PickEdge(iBody, point, iResolution) == iEdge) return point;
    } catch (const std::runtime_error&) {
    }
  }
  return std::nullopt;
}

// The format must take exactly one double. Text beyond 63 characters is cut off.
std::string Format(const char* iFormat, double iValue) {
  char text[64];
  std::snprintf(text, sizeof text, iFormat, iValue);
  return text;
}

/// The diagonal of the box of points sampled along the body's edges, their ends included: the scale of the radii,
/// worked out here so that it does not hang on how tightly the platform bounds the body.
double SampledDiagonal(const ZIMBody* iBody) {
  constexpr int kNbSamples = 32;
  ZIMMathBox box;
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const ZIMCrvLimits limits = edge->GetLimits();
    for (int index = 0; index <= kNbSamples; ++index) {
      box.AddInside(edge->EvalPoint(ZIMCrvParam(static_cast<double>(index) / kNbSamples, limits)));
    }
  }
  return box.GetDiagonal();
}

// The first range ends at 0.245 of the shortest edge, just under the quarter at which Attempt
// stops calling a case regular. The others go from a few resolutions up to three times the
// diagonal, so that radii too large for the body turn up as well.
double PickRadius(Random& ioRandom, double iShortest, double iDiagonal, double iResolution) {
  const double choice = ioRandom.Uniform(0, 1);
  if (choice < 0.42) return iShortest * ioRandom.Uniform(0.02, 0.245);
  if (choice < 0.55) return iResolution * ioRandom.Uniform(3, 30);
  if (choice < 0.75) return iShortest * ioRandom.Uniform(0.25, 1);
  // An edge can be longer than the diagonal: a full circle of radius 1 has length 6.28 in a box of
  // diagonal 2.83. The maximum keeps the bounds in order for the draw.
  if (choice < 0.9) return ioRandom.LogUniform(iShortest, std::max(iShortest, iDiagonal));
  return iDiagonal * ioRandom.Uniform(1.1, 3);
}

/// One attempt; throws when the body cannot be made or has no edge to fillet.
SweepCase Attempt(Random& ioRandom, const std::string& iName) {
  // Sizes run from 1 to 500.
  const double size = ioRandom.Uniform(10, 50) * ioRandom.LogUniform(0.1, 10);
  BodyPlan plan = PlanBody(ioRandom, size);
  if (ioRandom.Chance(0.8)) {
    const ZIMMathVector shift = ioRandom.Direction() * (3 * size * ioRandom.Uniform(0, 1));
    plan.steps.push_back(PlaceStep{ioRandom.Direction(), ioRandom.Uniform(0, 360), shift});
    plan.kind += "+placed";
  }
  // The body is read from the written text, so that a rerun of the text builds the very body that was classed.
  FilletCase body{iName, "sweep", 0, std::move(plan.steps), CaseExpectation::kSound, 0, 0};
  std::istringstream bodyText(WriteCase(body));
  body = ParseCases(bodyText, "sweep").front();
  BodyBuild build(body.steps);
  const ZIMBody* solid = build.GetBody();
  const double resolution = build.GetFactory().GetResolution();

  // Holds the first reason found against calling the case regular, and stays empty if there is
  // none. Later checks leave it alone once set, so the order is vertices, angles, differing radii,
  // then the size of the radius.
  std::string irregularity;
  for (ZIMVertex* vertex : solid->GetVertices()) {
    ZIMListPtrZIMEdge edges;
    GetBorderEdgesOnVertex(vertex, solid, edges);
    if (edges.Size() != 3 && irregularity.empty()) {
      irregularity = "a vertex with " + std::to_string(edges.Size()) + " edges";
    }
  }
  std::vector<ZIMEdge*> candidates;
  for (ZIMEdge* edge : solid->GetEdges()) {
    const EdgeDihedral dihedral = MeasureDihedral(solid, edge);
    // Applies to edges that are not sharp too: faces that run smoothly into each other meet at 180
    // degrees, which is outside the range.
    if (irregularity.empty() && dihedral.hasTwoFaces &&
        !(dihedral.lowest >= kLowestDihedral && dihedral.highest <= kHighestDihedral)) {
      irregularity = "faces meeting at " +
                     Format("%.1f", dihedral.lowest < kLowestDihedral ? dihedral.lowest : dihedral.highest) +
                     " degrees";
    }
    if (dihedral.isSharp) candidates.push_back(edge);
  }
  if (candidates.empty()) throw std::runtime_error("no sharp edge");
  ioRandom.Shuffle(candidates);

  // Ribbons of one or a few edges each, every edge picked by a point of its own.
  const double ribbonChoice = ioRandom.Uniform(0, 1);
  const int nbRibbons = ribbonChoice < 0.55 ? 1 : ribbonChoice < 0.85 ? 2 : ioRandom.Integer(3, 4);
  std::vector<std::vector<ZIMEdge*>> ribbons;
  std::vector<std::vector<ZIMMathPoint>> ribbonPoints;
  // The picking points are written in the coordinates the body had before it was placed. After a
  // mere shift by (5, 0, 0), a point found at x = 12 is written with x = 7.
  const ZIMMathTransformation unplace = build.GetMotion().Inverse();
  // Shared by the ribbons, so that no edge is used twice. An edge that cannot be picked alone is
  // passed over for good.
  std::size_t next = 0;
  for (int ribbon = 0; ribbon < nbRibbons && next < candidates.size(); ++ribbon) {
    const int nbEdges = ioRandom.Chance(0.7) ? 1 : ioRandom.Integer(2, 3);
    std::vector<ZIMEdge*> edges;
    std::vector<ZIMMathPoint> points;
    while (std::ssize(edges) < nbEdges && next < candidates.size()) {
      ZIMEdge* edge = candidates[next++];
      if (const std::optional<ZIMMathPoint> point = PickingPoint(solid, edge, resolution)) {
        edges.push_back(edge);
        points.push_back(unplace * *point);
      }
    }
    // The inner loop comes out empty only when the candidates have run out, so no later ribbon
    // could get an edge either.
    if (edges.empty()) break;
    ribbons.push_back(edges);
    ribbonPoints.push_back(points);
  }
  if (ribbons.empty()) throw std::runtime_error("no edge picks alone");

  // The shortest edge that meets a filleted one, itself included, and the size of the body.
  double shortest = HUGE_VAL;
  for (const std::vector<ZIMEdge*>& edges : ribbons) {
    for (ZIMEdge* edge : edges) {
      shortest = std::min(shortest, edge->GetLength());
      for (const short side : {kSideStart, kSideEnd}) {
        ZIMListPtrZIMEdge neighbours;
        // An edge may have no vertex at a side, and then brings no neighbours from there.
        if (ZIMVertex* vertex = edge->GetVertex(side)) GetBorderEdgesOnVertex(vertex, solid, neighbours);
        for (ZIMEdge* neighbour : neighbours) shortest = std::min(shortest, neighbour->GetLength());
      }
    }
  }
  const double diagonal = SampledDiagonal(solid);
  const bool isOneRadius = ribbons.size() == 1 || ioRandom.Chance(0.65);
  std::vector<double> radii;
  for (std::size_t ribbon = 0; ribbon < ribbons.size(); ++ribbon) {
    // With one radius for the case, the first ribbon draws it and the others repeat it.
    radii.push_back(ribbon > 0 && isOneRadius ? radii.front() : PickRadius(ioRandom, shortest, diagonal, resolution));
  }
  if (irregularity.empty() && !isOneRadius) irregularity = "ribbons of different radii";
  // Looking at the first radius is enough, as differing radii have already set a reason. For a
  // shortest edge of 10, a radius of 2.4 is regular and one of 2.5 is not.
  if (irregularity.empty() && !(radii.front() < shortest / 4)) {
    irregularity = "a radius of " + Format("%.3g", radii.front() / shortest) + " times the shortest edge near it";
  }

  FilletCase result = std::move(body);
  for (std::size_t ribbon = 0; ribbon < ribbons.size(); ++ribbon) {
    result.steps.push_back(FilletStep{radii[ribbon], ribbonPoints[ribbon]});
  }
  result.steps.push_back(RunStep{});
  // ReadSweepCase finds the kind and class by these very words at the start of their lines, so
  // both places must change together.
  std::string comment = "sweep kind: " + plan.kind +
                        "\nsweep class: " + (irregularity.empty() ? std::string("regular") : "other: " + irregularity) +
                        "\nshortest edge near the ribbons " + Format("%.6g", shortest) + ", body diagonal " +
                        Format("%.6g", diagonal);
  return ReadSweepCase(WriteCase(result, comment));
}

}  // namespace

EdgeDihedral MeasureDihedral(const ZIMBody* iBody, ZIMEdge* iEdge) {
  EdgeDihedral dihedral;
  ZIMFace* first = iEdge->GetFirstFace(iBody);
  ZIMFace* second = first ? GetAdjFace(iEdge, first, iBody) : nullptr;
  // An edge with the same face on both sides, or with one face only, returns before anything is
  // measured, and hasTwoFaces stays as it was.
  if (!second || second == first) return dihedral;
  dihedral.hasTwoFaces = true;
  // Asked within the shell, the turn between the faces is positive where the edge is convex, and the inside angle
  // is its supplement. The bodies of the sweep have one shell.
  const ZIMShell* shell = iBody->GetFirstShell();
  dihedral.isSharp = iEdge->GetSharpness(first, second, shell).kind == kSharp;
  const ZIMCrvLimits limits = iEdge->GetLimits();
  // The samples near the ends stop short of them, so the angle is not measured at the vertices
  // themselves. Along a curved edge the angle may vary, hence a lowest and a highest.
  for (const double ratio : {0.02, 0.25, 0.5, 0.75, 0.98}) {
    const double turn =
        iEdge->EvalSharpness(ZIMCrvParam(ratio, limits), first, second, nullptr, nullptr, shell) / ZIMDegreeToRadian;
    // A block's edge turns by 90 degrees and gives 90. The edge round a pocket's floor turns by
    // -90 and gives 270, which makes its case irregular.
    dihedral.lowest = std::min(dihedral.lowest, 180 - turn);
    dihedral.highest = std::max(dihedral.highest, 180 - turn);
  }
  return dihedral;
}

// The tests go from the particular to the general, and the first that fits decides. What differs
// between alike failures is cut from the text, so that the string returned can serve as a key for
// counting.
std::pair<SweepFault, std::string> ClassifySweepBroken(std::string iDetail) {
  static const std::regex runPrefix("^run [0-9]+: ");
  iDetail = std::regex_replace(iDetail, runPrefix, "");
  // A leak is found after the case has ended, whatever its reason was.
  static const std::string leaked = "memory leaked";
  if (iDetail.starts_with(leaked)) return {SweepFault::kOther, leaked};
  static const std::string notBuilt = "Not built yet: ";
  if (iDetail.starts_with(notBuilt) || iDetail.starts_with("while building: " + notBuilt)) {
    // Keeps the function's name without the place: "Not built yet: Foo at a.cpp:12" gives "Foo".
    // Without " at " the rest of the text stays whole.
    std::string function = iDetail.substr(iDetail.find(notBuilt) + notBuilt.size());
    return {SweepFault::kUnbuilt, function.substr(0, function.find(" at "))};
  }
  // The runner describes an error that the fillet raised by its class, its key or code, and where it was raised, and
  // adds the text only for an error that has neither. Anything after that is the runner's own finding.
  static const std::regex internal(
      "^[A-Za-z]+Error( [A-Za-z][A-Za-z0-9_]*( 0x[0-9A-F]+)?| 0x[0-9A-F]+) at [^ :]+:[0-9]+$");
  // The whole text has to fit, so an error followed by a further finding goes on to the tests
  // below. The key keeps the file and line, which separates errors raised at different places.
  if (std::regex_match(iDetail, internal)) return {SweepFault::kInternal, iDetail};
  // A body that is not sound counts by the checker's first finding.
  static const std::string unsound = "the result is not sound: ";
  if (iDetail.starts_with(unsound)) {
    // Cuts at the next colon: "the result is not sound: open edge: 3 found" becomes "the result is
    // not sound: open edge". With no further colon nothing is cut.
    return {SweepFault::kOther,
            unsound + iDetail.substr(unsound.size(), iDetail.find(':', unsound.size()) - unsound.size())};
  }
  static const std::regex numbers("[-+]?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?");
  // Measured values would make nearly every text unique: "volume 12.5 instead of 1.3e+02" becomes
  // "volume # instead of #".
  return {SweepFault::kOther, std::regex_replace(iDetail, numbers, "#")};
}

SweepCase GenerateSweepCase(std::uint64_t iSeed, int iIndex) {
  // Made once, outside the loop, so that each attempt goes on from where the last one stopped.
  // Made anew inside it, each attempt would draw the same numbers and fail in the same way.
  Random random(iSeed, iIndex);
  const std::string name = "sweep_" + std::to_string(iSeed) + '_' + std::to_string(iIndex);
  std::string last;
  for (int attempt = 0; attempt < kNbAttempts; ++attempt) {
    try {
      return Attempt(random, name);
    } catch (const ZIMError& error) {
      last = error.GetMessage();
    } catch (const ZIMFatalError& error) {
      last = error.what();
    } catch (const std::exception& error) {
      last = error.what();
    }
  }
  throw std::runtime_error(name + ": no case after " + std::to_string(kNbAttempts) + " attempts, the last: " + last);
}

SweepCase ReadSweepCase(const std::string& iText) {
  std::istringstream text(iText);
  std::vector<FilletCase> cases = ParseCases(text, "sweep");
  if (cases.size() != 1) throw CaseSyntaxError("sweep: one case expected");
  // Without the sweep's comment lines, the case counts as not regular, with an empty kind and
  // irregularity.
  SweepCase result{std::move(cases.front()), iText, "", false, ""};
  std::istringstream lines(iText);
  for (std::string line; std::getline(lines, line);) {
    // The numbers cut off are the lengths of the prefixes, 14 and 15 characters here and 7 for
    // "other: ". They must follow any change of the words.
    if (line.starts_with("# sweep kind: ")) result.kind = line.substr(14);
    if (line.starts_with("# sweep class: ")) {
      const std::string value = line.substr(15);
      result.isRegular = value == "regular";
      if (!result.isRegular) result.irregularity = value.starts_with("other: ") ? value.substr(7) : value;
    }
  }
  return result;
}
