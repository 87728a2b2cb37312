#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "math/ZIMTriangulation.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/mesh/ZIMMeshFrame.h"

/// Triangulates one face in its (u, v), on the polylines that a frame has for its edges.
class ZIMFaceMesher {
 public:
  /// Throws a ZIMError when the face lacks geometry.
  ZIMFaceMesher(const ZIMFace* iFace, ZIMMeshFrame& ioFrame);

  /// Triangulates the polygons of the loops as the frame now has them. False when they bound no region; the segments
  /// whose halving may mend that are then appended.
  bool FillBorder(std::vector<ZIMMeshFrame::Segment>& ioTooCoarse);

  /// After FillBorder has succeeded: adds points inside until the triangles follow the surface, and gives them as
  /// nodes of the frame, counter-clockwise about the face normal.
  std::vector<ZIMMesh::Triangle> Finish();

 private:
  using Side = ZIMTriangulation::Side;

  struct Site {
    ZIMSurParam place;
    int node = -1;
  };

  /// A corner of a loop's polygon, with the segment that leaves it; that has no edge along a pole.
  struct Corner {
    Site site;
    ZIMMeshFrame::Segment segment;
    double bulge = 0;  ///< How far the edge runs outside the segment, in the plane.
    int point = 0;
  };

  /// A side of a loop's polygon, as the points of the triangulation that it passes.
  struct Wall {
    std::vector<int> path;
    Corner start;
  };

  void ChooseScale();
  ZIMMathPoint2D ToPlane(const ZIMSurParam& iPlace) const;
  std::vector<Corner> TraceLoop(const std::vector<ZIMTrimCurve>& iTrims);
  Corner MakeCorner(const ZIMTrimCurve& iTrim, const ZIMMeshFrame::Station& iFrom,
                    const ZIMMeshFrame::Station& iTo) const;
  void BridgePole(const Site& iFrom, const ZIMSurParam& iTo, std::vector<Corner>& ioCorners);
  void AddPoints(std::vector<std::vector<Corner>>& ioPolygons);
  bool AddWalls(const std::vector<Corner>& iPolygon, std::vector<ZIMMeshFrame::Segment>& ioTooCoarse);
  const Corner& FindCulprit(const Corner& iCorner, const Side& iWall) const;

  double GetPlaneLength(const Side& iSide) const;
  bool FollowsSurface(const Side& iSide) const;
  std::unordered_set<std::uint64_t> FindRepeatedSides() const;
  bool RefineOnce();
  std::vector<ZIMMesh::Triangle> GetNodeTriangles() const;

  const ZIMFace* _Face;
  const ZIMSurface* _Surface;
  ZIMMeshFrame& _Frame;
  std::vector<std::vector<ZIMTrimCurve>> _Loops;
  ZIMMathVector2D _Scale;  // From (u, v) to the plane of the triangulation, where outer loops run counter-clockwise.
  std::optional<ZIMTriangulation> _Triangulation;
  std::vector<Site> _Sites;  // By point of the triangulation.
  std::vector<Wall> _Walls;
  std::unordered_set<std::uint64_t> _GoodSides;
};
