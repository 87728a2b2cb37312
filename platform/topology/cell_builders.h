#pragma once

#include "topology/topology_types.h"

/// Bounds an edge that has its curve and orientation. Start and end are in the edge's direction; a null parameter
/// means the given vertex's point on the curve, else the curve's limit. A missing vertex is created and returned, so a
/// closed curve gets two. Each vertex gets a point on the curve and, with a face and a p-curve, on that surface. The
/// edge is added to no face and nothing is recorded.
void CreateBorder(ZIMBody* iBody, const ZIMSoftwareConfiguration* iConfig, ZIMEdge* ioEdge,
                  const ZIMCrvParam* iStart = nullptr, const ZIMCrvParam* iEnd = nullptr,
                  const ZIMFace* iFace = nullptr, ZIMVertex** ioStart = nullptr, ZIMVertex** ioEnd = nullptr,
                  ZIMPCurve* iPCurve = nullptr);

/// Gives the face an outer loop on that box, by default the surface's limits. The four slots, of which any may be
/// null, are low U, high U, low V, high V. The edge in a filled slot is reused and gains its p-curve for this face; an
/// empty slot receives the new edge, which runs with the increasing parameter. A degenerate side gets an edge too.
void CreateBorder(ZIMBody* iBody, const ZIMSoftwareConfiguration* iConfig, ZIMFace* ioFace,
                  const ZIMSurParam* iLow = nullptr, const ZIMSurParam* iHigh = nullptr,
                  ZIMEdge** const ioSides[4] = nullptr);

/// `ZIMEdge::AddPCurve`.
void AddPCurveToEdge(ZIMGeoFactory* iFactory, ZIMEdge* ioEdge, ZIMPCurve* iPCurve, short iOrientation);
/// The same, finding the direction. The p-curve may coincide with the edge over only part of its own range. The gap
/// is measured, so the tolerance has no effect.
void AddPCurveToEdge_2(const ZIMSoftwareConfiguration* iConfig, ZIMPCurve* iPCurve, ZIMEdge* ioEdge, double iTolerance);

/// Puts the edge on a curve related to its own, such as a component of a merged curve, keeping its vertices and its
/// direction. Throws "TopOpIntBadTopology" for an unrelated curve.
void UpdateEdgeOnEdgeCurve(ZIMEdge* ioEdge, ZIMEdgeCurve* iCurve);
