#pragma once

// Where a vertex lies on the curves and surfaces that carry it, and the merging of two close vertices.

#include "ribbon/model/ribbon_types.h"

class ZIMPointOnCurve;

/// The vertex's point on the edge's curve. Throws kCodeBadArgument when it has none, or for a null cell.
ZIMPointOnCurve* GetVertexPointOnCurve(ZIMVertex* iVertex, ZIMEdge* iEdge);

/// The vertex's (u, v) on the face's surface, read from its points, never projected. oSurface, when given, gets the
/// surface. oFound, when given, tells whether a parameter was found; without it, not finding one throws
/// kCodeBadArgument.
void GetVertexGeometryOnFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMSurParam& oParam, ZIMSurface** oSurface = nullptr,
                             bool* oFound = nullptr);

/// Merges the second vertex into the first when their points are within the resolution plus the distance.
bool MergeVerticesIfYouCan(ZIMTopologicalOperator* iOperator, ZIMVertex* iKept, ZIMVertex* iRemoved, double iDistance);
