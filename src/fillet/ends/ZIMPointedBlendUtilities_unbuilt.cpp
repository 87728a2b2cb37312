// Operations that are declared but not written yet.

#include "fillet/ends/ZIMPointedBlendUtilities.h"

#include "base/faults.h"

// A non-inline member may have only one definition in a program, so this body and the one in
// ZIMPointedBlendUtilities_topology.cpp exclude each other in a link; the same goes for the
// members below.
bool ZIMPointedBlendUtilities::IsChordBelowResolution(ZIMBody*, ZIMSoftwareConfiguration*, double, double, bool) {
  // No return follows, so the macro itself has to leave the function: running off the end of a
  // bool function is undefined behaviour.
  ZIM_NOT_BUILT();
}
bool ZIMPointedBlendUtilities::TopoPointedCheck(ZIMBody*, ZIMSoftwareConfiguration*, ZIMVertex*, ZIMCell*,
                                                const std::array<ZIMFace*, 2>&, ZIMEdge*) {
  ZIM_NOT_BUILT();
}
bool ZIMPointedBlendUtilities::IsTopoPointedOnEdge(ZIMBody*, ZIMSoftwareConfiguration*, ZIMVertex*, ZIMEdge*, ZIMEdge*,
                                                   ZIMFace*) {
  ZIM_NOT_BUILT();
}
void ZIMPointedBlendUtilities::GetTopoPointedVertices(ZIMBlendNuplet*, int, ZIMListPtrZIMVertex&, ZIMRawCollint&, bool&,
                                                      bool&) {
  ZIM_NOT_BUILT();
}
bool ZIMPointedBlendUtilities::CreatePointedVertexOnEdges(ZIMBody*, ZIMSoftwareConfiguration*, double, ZIMEdge*,
                                                          ZIMEdge*, ZIMSurface*, ZIMSurface*, short, short, ZIMPCurve*,
                                                          ZIMPCurve*, ZIMCrvParam&, ZIMCrvParam&, ZIMListPtrZIMVertex&,
                                                          ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
// The counterpart is in ZIMPointedBlendUtilities_geometry.cpp and calls IsGeoPointedBlendActivated
// and CreatePointedVertexOnEdges, so linking it in place of this body still reaches those two here
// until they are replaced as well.
void ZIMPointedBlendUtilities::CreateGeoPointedVertices(ZIMBody*, ZIMSoftwareConfiguration*,
                                                        const std::array<ZIMTopRibSupport*, 2>&, double,
                                                        ZIMListPtrZIMVertex&, ZIMRawCollint&) {
  ZIM_NOT_BUILT();
}
bool ZIMPointedBlendUtilities::IsGeoPointedBlendActivated() { ZIM_NOT_BUILT(); }
