#pragma once

#include "ribbon/model/ribbon_types.h"

class ZIMPointOnCurve;

/// The vertex's point on the edge's curve. Throws kCodeBadArgument when it has none, or for a null cell.
ZIMPointOnCurve* GetVertexPointOnCurve(ZIMVertex* iVertex, ZIMEdge* iEdge);
