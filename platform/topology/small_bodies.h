#pragma once

// Each answers a new body that shares the cells, freezes nothing, and can be removed without harm to them. A null or
// empty input gives null.

#include <vector>

#include "topology/topology_types.h"

ZIMBody* CreateBodyMonoVertex(ZIMVertex* iVertex, ZIMGeoFactory* iFactory);
/// The vertex of a point body: the first cell of its first domain when that domain is a point; null otherwise.
ZIMVertex* GetPointVertex(const ZIMBody* iBody);
/// The first domain of a body when it is a wire; null otherwise, and without a body or a domain.
ZIMWire* GetFirstWire(const ZIMBody* iBody);
ZIMBody* CreateBodyMonoWireMonoEdge(ZIMEdge* iEdge, ZIMGeoFactory* iFactory);
/// Makes the edge as well, between two points on the curve; a null point is the curve's limit.
ZIMBody* CreateBodyMonoWireMonoEdge(ZIMEdgeCurve* iCurve, ZIMPointOnEdgeCurve* iStart, ZIMPointOnEdgeCurve* iEnd,
                                    ZIMGeoFactory* iFactory);
/// One wire per chain of edges.
ZIMBody* CreateBodyFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges);

ZIMBody* CreateBodyMonoShellMonoFace(ZIMFace* iFace, ZIMGeoFactory* iFactory);
/// A face without a side gets +1.
ZIMBody* CreateBodyMonoShellMultiFace(const ZIMListPtrZIMFace& iFaces, const std::vector<short>& iSides,
                                      ZIMGeoFactory* iFactory);
ZIMBody* CreateBodyMonoShell(ZIMShell* iShell, ZIMGeoFactory* iFactory);
