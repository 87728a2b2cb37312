// Operations that are declared but not written yet: the multi form on closed surfaces.

#include "base/faults.h"
#include "relimitation/loop/ZIMLoopExtension.h"

// Each body in this group is the single statement ZIM_NOT_BUILT(), so no parameter is named or
// read and no reference result is filled in. The way in is CreateMultiCompl, which
// ZIMLoopExtension::Set tries only when ZIMComplementairesFixed holds, the caller did not ask for
// the single form, there is no previous face, and the surface is closed in U or V. A call that
// fails one of these tests goes straight to CreateSingleCompl. If CreateMultiCompl returned false,
// Set would go on to the single form as well.
bool ZIMLoopExtension::CreateMultiCompl(ZIMFace*, ZIMLoop*, ZIMListPtrZIMLoop*, ZIMListPtrZIMLoop*) { ZIM_NOT_BUILT(); }
bool ZIMLoopExtension::ComputeBoundingBoxes(ZIMRelimInit&, double, int&, std::array<ZIMSurLimits, 4>&,
                                            std::array<ZIMRawCollint, 4>&) {
  ZIM_NOT_BUILT();
}
void ZIMLoopExtension::ComputeFarIdealParam(bool, double, double, double, double, double, bool, double&) const {
  ZIM_NOT_BUILT();
}
bool ZIMLoopExtension::CreateComplFacesWithoutElementsOnClosureFrontier(int, const std::array<ZIMSurLimits, 4>&,
                                                                        const std::array<ZIMRawCollint, 4>&,
                                                                        ZIMRelimInit&, ZIMFace*, ZIMLoop*,
                                                                        ZIMListPtrZIMLoop*, ZIMListPtrZIMLoop*) {
  ZIM_NOT_BUILT();
}
bool ZIMLoopExtension::CreateComplFacesWithElementsOnClosureFrontier(int, const std::array<ZIMSurLimits, 4>&,
                                                                     const std::array<ZIMRawCollint, 4>&, ZIMRelimInit&,
                                                                     ZIMFace*, ZIMLoop*, ZIMListPtrZIMLoop*,
                                                                     ZIMListPtrZIMLoop*) {
  ZIM_NOT_BUILT();
}
bool ZIMLoopExtension::CreateSingleComplWithMultiEdgeOnFrontier(const ZIMSurLimits&, ZIMRelimInit&, ZIMFace*, ZIMLoop*,
                                                                ZIMFace*, ZIMLoop*, ZIMListPtrZIMLoop*,
                                                                ZIMListPtrZIMLoop*, SideEdgeLists&) {
  ZIM_NOT_BUILT();
}
