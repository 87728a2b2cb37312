#pragma once

// Whether the faces that an operator made pass through the rest of its result.

#include "base/ZIMList.h"
#include "topology/topology_types.h"

/// Whether a face of iResult that lies on a surface of no face of iInput, a face that the operator made, crosses,
/// overlaps or touches along an edge another face of iResult with which it shares no cell. A fillet that breaks into a
/// pocket under its edge does so: its relimitation follows the skin only where it leaves the faces that it borders,
/// and those are not tried. Nor may such a face pass through a face of iInput that no face of iResult lies on the
/// surface of: that face lay where matter went, so wholly on one side of the skin. Pairs are pruned by their boxes,
/// within the factory's resolution. Each curve where two such faces cross gives oCrossings a new wire body, which is
/// the caller's; the other curves that the search makes are held by nothing, and go at the factory's next Collect().
/// Neither body changes.
bool FindSkinClashes(const ZIMBody* iInput, const ZIMBody* iResult, ZIMListPtrZIMBody& oCrossings);
