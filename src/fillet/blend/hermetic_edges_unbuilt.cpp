// Hermetic junctions that are declared but not written yet.

#include "base/faults.h"
#include "fillet/blend/hermetic_edges.h"

// Gives the hermetic junction functions bodies that consist of ZIM_NOT_BUILT alone; the parameters
// are unnamed, so no input is read and no output reference is assigned here.
ZIMEdgeCurve* ComputeHermeticIntersectionCurve(ZIMSoftwareConfiguration*, ZIMGeoFactory*, ZIMSurface*, ZIMSurface*,
                                               ZIMPCurve*, ZIMPCurve*, ZIMPointOnEdgeCurve*&, ZIMPointOnEdgeCurve*&) {
  // No return statement follows, so the macro must not let control reach the closing brace:
  // flowing off the end of a non-void function is undefined behaviour.
  ZIM_NOT_BUILT();
}
bool ComputeHermeticTransversalEdge(ZIMTopRib*, int, int, const std::array<int, 2>&, ZIMTopRib*, int, int,
                                    const std::array<int, 2>&, bool, ZIMEdge*&, std::span<ZIMHermetisationEndData, 2>) {
  ZIM_NOT_BUILT();
}
bool FindCommonSupportOfNuplets(ZIMTopRib*, int, ZIMTopRib*, int, int&, int&) { ZIM_NOT_BUILT(); }
bool ComputeHermeticEdgeBetweenRollingSupports(ZIMTopRib*, int, int, ZIMTopRib*, int, int, ZIMEdge*&,
                                               std::span<ZIMHermetisationEndData, 2>) {
  ZIM_NOT_BUILT();
}
bool ComputeHermeticEdgeOnCommonSupport(ZIMTopRib*, int, int, ZIMTopRib*, int, int, ZIMEdge*&,
                                        std::span<ZIMHermetisationEndData, 2>) {
  ZIM_NOT_BUILT();
}
// The one void function here: its closing brace may legally be reached, with the lists left
// untouched.
void SetExactPointsOfGeoNuplets(ZIMArrayOfNupletsLists&, int) { ZIM_NOT_BUILT(); }
