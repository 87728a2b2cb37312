#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "math/ZIMMathBox2D.h"

/// A constrained Delaunay triangulation of a region of the plane. Add the points of the border, then its walls, then
/// call MarkInside; inner sides may be split after that.
///
/// Points are snapped to a grid of 2^26 steps across the box, on which every test is exact. They are numbered from
/// kFirstPoint in the order of their adding.
class ZIMTriangulation {
 public:
  using Side = std::array<int, 2>;
  using Triangle = std::array<int, 3>;

  /// The points before it are the corners of a triangle round everything.
  static constexpr int kFirstPoint = 3;

  /// The box must hold all the points to come.
  explicit ZIMTriangulation(const ZIMMathBox2D& iBox);

  /// The number of the new point, or of an earlier one at the same place.
  int AddPoint(const ZIMMathPoint2D& iPoint);

  struct WallResult {
    std::vector<int> path;        ///< The two ends, with the points that lie exactly between them.
    std::optional<Side> crossed;  ///< An earlier wall that is in the way; the path then stops short.
  };
  /// Makes the segment a side of triangles for good.
  WallResult AddWall(int iFrom, int iTo);

  /// The inside is what an odd number of walls separates from infinity.
  void MarkInside();
  /// Whether the inside lies on the left of an existing side.
  bool IsInsideOnLeft(int iFrom, int iTo) const;

  /// The sides between two inside triangles that are not walls, each once.
  std::vector<Side> GetInnerSides() const;
  /// Adds a point in the middle of an inner side. Nothing when the side is gone, or too cramped to be split.
  std::optional<int> SplitSide(const Side& iSide);

  /// Those inside, counter-clockwise.
  std::vector<Triangle> GetTriangles() const;

 private:
  static constexpr int kNone = -1;

  struct GridPoint {
    std::int64_t x, y;
    bool operator==(const GridPoint&) const = default;
  };

  /// Triangle t has the half-edges 3t to 3t + 2, counter-clockwise.
  struct HalfEdge {
    int from;
    int twin;
    int nbWalls = 0;
  };

  static int Next(int iEdge) { return iEdge % 3 == 2 ? iEdge - 2 : iEdge + 1; }
  static int Previous(int iEdge) { return iEdge % 3 == 0 ? iEdge + 2 : iEdge - 1; }
  int From(int iEdge) const { return _Edges[iEdge].from; }
  int To(int iEdge) const { return _Edges[Next(iEdge)].from; }

  /// Positive when the three turn left.
  std::int64_t Turn(int iA, int iB, int iC) const;
  bool IsDelaunay(int iEdge) const;
  bool CanFlip(int iEdge) const;
  int FindEdge(int iFrom, int iTo) const;
  int Locate(int iPoint) const;

  int NewTriangle(bool iIsInside);
  void SetTriangle(int iTriangle, const std::array<HalfEdge, 3>& iEdges);
  void Flip(int iEdge);
  void Legalise(std::vector<int> iPending);
  void MakeFan(int iPoint, std::span<const int> iRing, std::span<const int> iTriangles);
  void InsertOnEdge(int iPoint, int iEdge);
  int FindCrossings(int iFrom, int iTo, std::vector<Side>& oCrossings) const;
  void FlipAway(const std::vector<Side>& iCrossings, int iFrom, int iTo);

  ZIMMathPoint2D _Centre;
  double _Scale;
  std::vector<GridPoint> _Points;
  std::vector<int> _Outgoing;  // One half-edge that leaves each point.
  std::vector<HalfEdge> _Edges;
  std::vector<bool> _IsInside;
};
