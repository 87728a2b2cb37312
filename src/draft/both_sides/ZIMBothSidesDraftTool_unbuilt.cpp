// Operations that are declared but not written yet.

#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftTool.h"

bool ZIMBothSidesDraftTool::CheckBoxesInterfere(ZIMSoftwareConfiguration*, int, ZIMTopRibSupport**, double) {
  ZIM_NOT_BUILT();
}
