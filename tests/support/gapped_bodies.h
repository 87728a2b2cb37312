#pragma once

// Bodies with gaps, made by giving faces other surfaces while their neighbours stay. All are frozen.

#include <utility>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/topology_types.h"

/// Ten times the resolution.
inline constexpr double kSampleGap = 0.01;

/// The face or the edge whose box has its centre nearest to the point.
ZIMFace* FaceCenteredAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint);
ZIMEdge* EdgeCenteredAt(const ZIMBody* iBody, const ZIMMathPoint& iPoint);
/// The plane of that face, moved with its parameters.
ZIMSurface* CreateShiftedPlane(const ZIMFace* iFace, const ZIMMathVector& iShift);

/// A copy in which each first surface is replaced by the second, its p-curves keeping their (u, v). The body is
/// removed.
ZIMBody* SwapSurfaces(ZIMBody* iBody, const std::vector<std::pair<ZIMSurface*, ZIMSurface*>>& iSwaps);
/// The same for the plane of the face centred at the point.
ZIMBody* ShiftFace(ZIMBody* iBody, const ZIMMathPoint& iCenter, const ZIMMathVector& iShift);

/// The cube [0, 10]^3 with its top plane raised by the gap.
ZIMBody* CreateRaisedCube(ZIMGeoFactory* ioFactory, double iGap = kSampleGap);
/// The cube [0, 10]^3 whose top is two triangles along its diagonal from (0, 0, 10) to (10, 10, 10), the one with the
/// corner (0, 10, 10) raised by the gap: the diagonal is an edge whose two faces do not meet.
ZIMBody* CreateCubeWithRaisedTriangle(ZIMGeoFactory* ioFactory, double iGap = kSampleGap);
/// The same triangle moved by the vector instead, its plane keeping its place when the vector lies in it.
ZIMBody* CreateCubeWithMovedTriangle(ZIMGeoFactory* ioFactory, const ZIMMathVector& iShift);
/// A prism of height 10 on a star with an even number of sides, each side plane moved outwards by the gap.
ZIMBody* CreateGappedPrism(ZIMGeoFactory* ioFactory, int iNbSides, double iGap = kSampleGap);
/// The volume of that prism, once healed.
double GetHealedPrismVolume(int iNbSides, double iGap = kSampleGap);
/// A block [0, 20] x [0, 10] x [0, 10] whose upright edge at (20, 0) is rounded to a radius of 4, and whose front plane
/// is moved outwards by the gap. No curve lies on both that plane and the cylinder, which were tangent at x = 16.
ZIMBody* CreatePartedTangentBlock(ZIMGeoFactory* ioFactory, double iGap = kSampleGap);

/// The largest distance between the places that the p-curves give to one point of the edge, or to the vertex.
double MeasureGap(const ZIMEdge* iEdge, const ZIMBody* iBody);
double MeasureGap(const ZIMVertex* iVertex, const ZIMBody* iBody);
/// The largest of all edges and vertices.
double MeasureGap(const ZIMBody* iBody);
