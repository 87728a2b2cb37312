// The box pre-check that the face-based fillet tools share: two faces whose boxes are far apart cannot carry one
// section.

#include <vector>

#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftTool.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMFace.h"

bool ZIMBothSidesDraftTool::CheckBoxesInterfere(ZIMSoftwareConfiguration* /*iConfig*/, int iNbSupports,
                                                ZIMTopRibSupport** iSupports, double iGap) {
  try {
    std::vector<ZIMMathBox> boxes;
    ZIMGeoFactory* factory = nullptr;
    for (int index = 0; index < iNbSupports; ++index) {
      ZIMTopRibSupport* support = iSupports[index];
      if (!support) ThrowRibbonInternalError();
      ZIMCell* cell = support->GetSuppCell();
      ZIM_RETURN_IF_NULL(cell, true);
      auto* face = dynamic_cast<ZIMFace*>(cell);
      if (!face) return true;
      boxes.push_back(face->GetBoundingBox());
      if (!factory) factory = face->GetFactory();
    }
    if (!factory) return true;
    const double tolerance = factory->GetResolution() + iGap;
    for (std::size_t later = 1; later < boxes.size(); ++later)
      for (std::size_t earlier = 0; earlier < later; ++earlier)
        if (!boxes[later].IsIntersecting(boxes[earlier], tolerance)) return false;
    return true;
  } catch (const ZIMError& error) {
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
    return true;
  }
}
