// Operations that are declared but not written yet.

#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRlmInitOnClosedRibbon.h"

// The constructor, the destructor and Run are defined here with the same signatures as in
// ZIMDrftRlmInitOnClosedRibbon.cpp. A program can link one of the two files but not both, since
// each function allows a single definition.
ZIMDrftRlmInitOnClosedRibbon::ZIMDrftRlmInitOnClosedRibbon(ZIMBody*, ZIMSoftwareConfiguration*, ZIMShell*,
                                                           ZIMGeoFactory*, const ZIMListPtrZIMFace&,
                                                           const ZIMListPtrZIMFace&, ZIMFace*, ZIMCurve*,
                                                           const ZIMCrvLimits&, int) {
  ZIM_NOT_BUILT();
}
ZIMDrftRlmInitOnClosedRibbon::~ZIMDrftRlmInitOnClosedRibbon() { ZIM_NOT_BUILT(); }
bool ZIMDrftRlmInitOnClosedRibbon::Run(ZIMListPtrZIMFace&, ZIMRawCollint&) { ZIM_NOT_BUILT(); }
