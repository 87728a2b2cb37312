/*
 * Builds the triangulation by inserting grid points into one huge triangle, flipping sides until
 * each passes the circle test or is a wall. Triangles are triples of consecutive half-edges, and
 * each half-edge knows its twin across the side, so walks and flips are index arithmetic. Walls
 * are forced in by flipping away the sides they cross, and a flood from a far corner then marks
 * the inside. Half-edge numbers are slots that flips refill, so code that must remember a side
 * across flips keeps its two end points.
 */
#include "math/ZIMTriangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "base/ZIMError.h"
#include "base/faults.h"

namespace {

// With these sizes a turn fits in 64 bits and a circle test in 128.
constexpr std::int64_t kGridSteps = std::int64_t{1} << 26;
// Points are accepted up to kGridSteps from the centre, and the nearest side of this outer
// triangle is about 1.79 times as far, so they fall strictly inside it.
constexpr std::int64_t kFar = 4 * kGridSteps;

__extension__ using Wide = __int128;

}  // namespace

ZIMTriangulation::ZIMTriangulation(const ZIMMathBox2D& iBox)
    : _Centre(iBox.GetCenter()),
      _Scale(iBox.GetDiagonal() > 0 ? static_cast<double>(kGridSteps) / iBox.GetDiagonal() : 1),
      _Points{{-kFar, -kFar}, {kFar, -kFar}, {0, kFar}},
      _Outgoing(kFirstPoint) {
  // These three outer half-edges alone have no twin.
  SetTriangle(NewTriangle(false), {{{0, kNone}, {1, kNone}, {2, kNone}}});
}

// This is twice the signed area: (0, 0), (1, 0), (0, 1) gives 1, and three points in line give 0.
std::int64_t ZIMTriangulation::Turn(int iA, int iB, int iC) const {
  const GridPoint &a = _Points[iA], &b = _Points[iB], &c = _Points[iC];
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Tests whether the point across the edge lies strictly inside the circle of this triangle. Four
// points on one circle pass, as for the unit square, whose terms 1 + 1 - 2 make 0; otherwise
// Legalise could flip between the two diagonals for ever.
bool ZIMTriangulation::IsDelaunay(int iEdge) const {
  const int opposite = From(Previous(_Edges[iEdge].twin));
  const auto term = [&](int iA, int iB, int iC) {
    const std::int64_t x = _Points[iA].x - _Points[opposite].x, y = _Points[iA].y - _Points[opposite].y;
    return Wide(x * x + y * y) * Turn(opposite, iB, iC);
  };
  const int a = From(iEdge), b = To(iEdge), c = From(Previous(iEdge));
  return term(a, b, c) + term(b, c, a) + term(c, a, b) <= 0;
}

// The two triangles must form a strictly convex quadrilateral. A straight or inward angle at
// either end of the edge would make a flat or reversed triangle.
bool ZIMTriangulation::CanFlip(int iEdge) const {
  const int left = From(Previous(iEdge)), right = From(Previous(_Edges[iEdge].twin));
  return Turn(left, From(iEdge), right) > 0 && Turn(right, To(iEdge), left) > 0;
}

int ZIMTriangulation::FindEdge(int iFrom, int iTo) const {
  // Only the added points have triangles all round them.
  if (iFrom < kFirstPoint) {
    // The ring round a corner is broken by the outer border, so the search goes round the other
    // end, which must be an added point.
    const int reverse = FindEdge(iTo, iFrom);
    return reverse == kNone ? kNone : _Edges[reverse].twin;
  }
  int edge = _Outgoing[iFrom];
  do {
    if (To(edge) == iTo) return edge;
    // The previous half-edge arrives at iFrom, so its twin leaves it: one step counter-clockwise.
    edge = _Edges[Previous(edge)].twin;
  } while (edge != _Outgoing[iFrom]);
  return kNone;
}

// Walks from the newest triangle towards the point; in a Delaunay triangulation that never goes in circles.
int ZIMTriangulation::Locate(int iPoint) const {
  int triangle = static_cast<int>(_IsInside.size()) - 1;
  for (std::size_t step = 0;; ++step) {
    ZIM_ASSERT(step <= _Edges.size());
    // Looks for a side with the point strictly on its right. A point on the border of a triangle
    // counts as within it.
    int edge = 3 * triangle;
    while (edge < 3 * triangle + 3 && Turn(From(edge), To(edge), iPoint) >= 0) ++edge;
    if (edge == 3 * triangle + 3) return triangle;
    triangle = _Edges[edge].twin / 3;
  }
}

int ZIMTriangulation::NewTriangle(bool iIsInside) {
  // Growing may move the half-edges, so no reference to one may be held across this call. The new
  // slots mean nothing until SetTriangle fills them.
  _Edges.resize(_Edges.size() + 3);
  _IsInside.push_back(iIsInside);
  return static_cast<int>(_IsInside.size()) - 1;
}

void ZIMTriangulation::SetTriangle(int iTriangle, const std::array<HalfEdge, 3>& iEdges) {
  int index = 3 * iTriangle;
  for (const HalfEdge& edge : iEdges) {
    _Edges[index] = edge;
    // Links the neighbour back, so that callers name the twin from one side only. Renewing
    // _Outgoing for each corner also replaces entries that a flip or fan has made stale.
    if (edge.twin != kNone) _Edges[edge.twin].twin = index;
    _Outgoing[edge.from] = index++;
  }
}

// Afterwards the new diagonal is the last half-edge of both triangles.
void ZIMTriangulation::Flip(int iEdge) {
  const int twin = _Edges[iEdge].twin, first = iEdge / 3, second = twin / 3;
  // Copies are needed because SetTriangle overwrites these slots. Triangles abc and bad become cad
  // and dbc; the outer sides carry their wall counts along, and the new diagonal starts with none.
  const HalfEdge bc = _Edges[Next(iEdge)], ca = _Edges[Previous(iEdge)];
  const HalfEdge ad = _Edges[Next(twin)], db = _Edges[Previous(twin)];
  SetTriangle(first, {ca, ad, {db.from, 3 * second + 2}});
  SetTriangle(second, {db, bc, {ca.from, 3 * first + 2}});
}

void ZIMTriangulation::Legalise(std::vector<int> iPending) {
  while (!iPending.empty()) {
    const int edge = iPending.back(), twin = _Edges[edge].twin;
    iPending.pop_back();
    // CanFlip is not needed here: a point strictly inside the circle already makes the
    // quadrilateral convex.
    if (twin == kNone || _Edges[edge].nbWalls > 0 || IsDelaunay(edge)) continue;
    Flip(edge);
    const int first = edge - edge % 3, second = twin - twin % 3;
    // The four outer sides now have a new triangle on one side and must be tested again.
    iPending.insert(iPending.end(), {first, first + 1, second, second + 1});
  }
}

// Fills a ring of half-edges with triangles round the point.
void ZIMTriangulation::MakeFan(int iPoint, std::span<const int> iRing, std::span<const int> iTriangles) {
  const std::size_t count = iRing.size();
  std::array<HalfEdge, 4> ring{};
  // The triangles being filled may own these slots, so the ring is copied first.
  for (std::size_t k = 0; k < count; ++k) ring[k] = _Edges[iRing[k]];
  std::vector<int> pending;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t next = (k + 1) % count, previous = (k + count - 1) % count;
    // Slot 0 holds the ring side, slot 1 the spoke to the point and slot 2 the spoke from it. Slot
    // 1 is therefore the twin of slot 2 in the next triangle.
    SetTriangle(iTriangles[k],
                {ring[k], {ring[next].from, 3 * iTriangles[next] + 2}, {iPoint, 3 * iTriangles[previous] + 1}});
    pending.push_back(3 * iTriangles[k]);
  }
  Legalise(std::move(pending));
}

// The edge must not be a wall: its count is dropped, and one inside flag serves all four
// triangles.
void ZIMTriangulation::InsertOnEdge(int iPoint, int iEdge) {
  const int twin = _Edges[iEdge].twin;
  const bool isInside = _IsInside[iEdge / 3];
  MakeFan(iPoint, std::array{Next(iEdge), Previous(iEdge), Next(twin), Previous(twin)},
          std::array{iEdge / 3, twin / 3, NewTriangle(isInside), NewTriangle(isInside)});
}

int ZIMTriangulation::AddPoint(const ZIMMathPoint2D& iPoint) {
  const ZIMMathVector2D offset = (iPoint - _Centre) * _Scale;
  // Written so that a NaN is refused too.
  if (!(offset.Norm() <= kGridSteps)) throw ZIMQRXInputError("The point lies outside the box of the triangulation.");
  const int point = static_cast<int>(_Points.size());
  // Stored before it is accepted, since Locate and Turn work on point numbers; a duplicate is
  // taken off again.
  _Points.push_back({std::llround(offset[0]), std::llround(offset[1])});
  const int triangle = Locate(point);
  const std::array ring{3 * triangle, 3 * triangle + 1, 3 * triangle + 2};
  for (const int edge : ring) {
    if (_Points[From(edge)] != _Points[point]) continue;
    _Points.pop_back();
    return From(edge);
  }
  _Outgoing.push_back(kNone);
  for (const int edge : ring) {
    // On a side, a fan of three would contain a flat triangle, so both neighbours are split
    // instead.
    if (Turn(From(edge), To(edge), point) != 0) continue;
    InsertOnEdge(point, edge);
    return point;
  }
  MakeFan(point, ring, std::array{triangle, NewTriangle(false), NewTriangle(false)});
  return point;
}

// Lists the sides that the segment crosses up to the first point that it meets, and returns that point.
int ZIMTriangulation::FindCrossings(int iFrom, int iTo, std::vector<Side>& oCrossings) const {
  int edge = _Outgoing[iFrom];
  // Turns round iFrom until the triangle's first side lies on or to the right of the segment and
  // its last side strictly to the left.
  while (Turn(iFrom, iTo, To(edge)) > 0 || Turn(iFrom, iTo, From(Previous(edge))) <= 0) {
    edge = _Edges[Previous(edge)].twin;
  }
  if (Turn(iFrom, iTo, To(edge)) == 0) return To(edge);
  for (edge = Next(edge);;) {
    oCrossings.push_back({From(edge), To(edge)});
    const int twin = _Edges[edge].twin, apex = From(Previous(twin));
    const std::int64_t turn = Turn(iFrom, iTo, apex);
    if (turn == 0) return apex;
    // Keeps one end of the crossed side on each side of the segment: an apex on the left replaces
    // the left end, one on the right the right end.
    edge = turn > 0 ? Next(twin) : Previous(twin);
  }
}

// Among the sides that cross a segment there is always one that can be flipped, and the flips come to an end.
void ZIMTriangulation::FlipAway(const std::vector<Side>& iCrossings, int iFrom, int iTo) {
  std::deque<Side> pending(iCrossings.begin(), iCrossings.end());
  for (; !pending.empty(); pending.pop_front()) {
    Side side = pending.front();
    const int edge = FindEdge(side[0], side[1]);
    if (CanFlip(edge)) {
      side = {From(Previous(edge)), From(Previous(_Edges[edge].twin))};
      Flip(edge);
    }
    // A side that still crosses, flipped or not, goes to the back of the queue. One that ends on
    // the segment has a zero turn and is done.
    if (Wide(Turn(iFrom, iTo, side[0])) * Turn(iFrom, iTo, side[1]) < 0) pending.push_back(side);
  }
}

ZIMTriangulation::WallResult ZIMTriangulation::AddWall(int iFrom, int iTo) {
  WallResult result{{iFrom}, std::nullopt};
  for (int from = iFrom; from != iTo; from = result.path.back()) {
    std::vector<Side> crossings;
    const int reached = FindCrossings(from, iTo, crossings);
    for (const Side& side : crossings) {
      // All crossings are checked before the first flip, so a blocked stretch is left unchanged,
      // while walls of earlier stretches remain.
      if (_Edges[FindEdge(side[0], side[1])].nbWalls == 0) continue;
      result.crossed = side;
      return result;
    }
    if (!crossings.empty()) FlipAway(crossings, from, reached);
    HalfEdge& wall = _Edges[FindEdge(from, reached)];
    // Both halves carry the count. A wall added twice counts 2, which MarkInside treats as no
    // border.
    _Edges[wall.twin].nbWalls = ++wall.nbWalls;
    result.path.push_back(reached);
  }
  return result;
}

void ZIMTriangulation::MarkInside() {
  std::vector<int> all(_Edges.size());
  std::iota(all.begin(), all.end(), 0);
  // FlipAway may leave sides that fail the circle test, so every one is tested again, with the
  // walls now fixed.
  Legalise(std::move(all));

  std::vector<bool> isReached(_IsInside.size(), false);
  std::vector<int> pending{_Outgoing[0] / 3};
  isReached[pending.front()] = true;
  while (!pending.empty()) {
    const int triangle = pending.back();
    pending.pop_back();
    for (const HalfEdge& edge : std::span(_Edges).subspan(3 * triangle, 3)) {
      if (edge.twin == kNone || isReached[edge.twin / 3]) continue;
      isReached[edge.twin / 3] = true;
      // An odd count changes the state: one ring in is inside, a second ring within it is a hole.
      // The walls must form closed rings, or the answer would depend on the route.
      _IsInside[edge.twin / 3] = _IsInside[triangle] != (edge.nbWalls % 2 == 1);
      pending.push_back(edge.twin / 3);
    }
  }
}

bool ZIMTriangulation::IsInsideOnLeft(int iFrom, int iTo) const {
  const int edge = FindEdge(iFrom, iTo);
  return edge != kNone && _IsInside[edge / 3];
}

std::vector<ZIMTriangulation::Side> ZIMTriangulation::GetInnerSides() const {
  std::vector<Side> sides;
  for (int edge = 0; edge < std::ssize(_Edges); ++edge) {
    // Without a wall, both neighbours share the same state; comparing the ends keeps one half-edge
    // of the two.
    if (_IsInside[edge / 3] && _Edges[edge].nbWalls == 0 && From(edge) < To(edge)) {
      sides.push_back({From(edge), To(edge)});
    }
  }
  return sides;
}

std::optional<int> ZIMTriangulation::SplitSide(const Side& iSide) {
  const int edge = FindEdge(iSide[0], iSide[1]);
  // Flips after an earlier split may have removed a side from the caller's list.
  if (edge == kNone || _Edges[edge].nbWalls > 0) return std::nullopt;
  const GridPoint a = _Points[iSide[0]], b = _Points[iSide[1]];
  const int point = static_cast<int>(_Points.size()), twin = _Edges[edge].twin;
  // Halving drops the fraction, so ends at 0 and 3 give 1. A side one step long gets one of its
  // own ends and is refused below.
  _Points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
  // Snapping may have taken the middle out of the two triangles.
  for (const int outer : {Next(edge), Previous(edge), Next(twin), Previous(twin)}) {
    if (Turn(From(outer), To(outer), point) > 0) continue;
    _Points.pop_back();
    return std::nullopt;
  }
  _Outgoing.push_back(kNone);
  // The point may lie slightly off the old side, as the fan replaces both triangles.
  InsertOnEdge(point, edge);
  return point;
}

std::vector<ZIMTriangulation::Triangle> ZIMTriangulation::GetTriangles() const {
  std::vector<Triangle> triangles;
  for (int edge = 0; edge < std::ssize(_Edges); edge += 3) {
    // Corner numbers still count from kFirstPoint.
    if (_IsInside[edge / 3]) triangles.push_back({From(edge), From(edge + 1), From(edge + 2)});
  }
  return triangles;
}
