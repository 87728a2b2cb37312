// Operations that are declared but not written yet.

#include "ribbon/utilities/vertex_utilities.h"

#include "base/faults.h"

ZIMPointOnCurve* GetVertexPointOnCurve(ZIMVertex*, ZIMEdge*) { ZIM_NOT_BUILT(); }
