#pragma once

// Where faces meet in space, whatever cells they share. The curves are new objects of the factory; no record is made.

#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

/// A stretch of a curve that lies in a face or along one edge of its border.
struct ZIMStretchInFace {
  ZIMEdgeCurve* curve = nullptr;  ///< It has a p-curve on the face's surface.
  ZIMCrvLimits limits{};
  ZIMEdge* along = nullptr;  ///< That edge, or null inside the face.
};

/// A new body of one edge over the stretch of its curve, in the factory.
ZIMBody* CreateBodyOfStretch(const ZIMStretchInFace& iStretch, ZIMGeoFactory* iFactory);

/// The parts of a stretch of the curve that are not outside the face. The p-curve is a component of the curve.
std::vector<ZIMStretchInFace> ClipToFace(ZIMEdgeCurve* iCurve, const ZIMCrvLimits& iLimits, const ZIMPCurve* iPCurve,
                                         const ZIMFace* iFace);

/// The stretches where the surfaces of two faces cut each other strictly inside both faces. Faces that only touch, or
/// that meet along the border of either, give none; with iWithBorders the latter count too, and name that edge.
std::vector<ZIMStretchInFace> FindFaceCrossings(const ZIMFace* iFace1, const ZIMFace* iFace2,
                                                bool iWithBorders = false);

/// The stretches where an edge rests on a face, or on its border, within the tolerance. Their curves contain the edge's
/// and have its parameter. With iExistingOnly, the edge must have a p-curve on the face's surface already.
std::vector<ZIMStretchInFace> FindEdgeOnFace(const ZIMEdge* iEdge, const ZIMFace* iFace, double iTolerance,
                                             bool iExistingOnly = false);

/// A point where two faces cross, overlap, or touch along an edge, other than on the cells that they share.
std::optional<ZIMMathPoint> FindClash(const ZIMFace* iFace1, const ZIMFace* iFace2);

/// A box that holds every point where FindClash, FindCrossing or FindFaceCrossings can find the face meeting another,
/// quicker to work out than the face's own box: that of its surface over its limits, widened by the resolution, for a
/// face of outer loops on a plane or a surface of revolution whose uses read p-curves of exact (u, v) boxes. Those
/// points lie on its surface, or near it, within its border, which its limits hold. None for another face.
std::optional<ZIMMathBox> FindClashReach(const ZIMFace* iFace);

/// A point where two faces pass through each other strictly inside both, and their surfaces are not tangent there.
/// Faces that only touch, rest on each other or meet along the border of either give none. No geometry is left.
std::optional<ZIMMathPoint> FindCrossing(const ZIMFace* iFace1, const ZIMFace* iFace2);

/// A point where the normal of the face vanishes or turns over, judged on a grid; a pole on its border does not count.
std::optional<ZIMMathPoint> FindTwist(const ZIMFace* iFace);

/// A point where the face passes through itself, judged on a grid.
std::optional<ZIMMathPoint> FindSelfCrossing(const ZIMFace* iFace);
