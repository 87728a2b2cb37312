// The box pre-check that the face-based fillet tools share: two faces whose boxes are far apart cannot carry one
// section.

#include <optional>

#include "base/ZIMInlineVector.h"
#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftTool.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathBox.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"

bool ZIMBothSidesDraftTool::CheckBoxesInterfere(ZIMSoftwareConfiguration* /*iConfig*/, int iNbSupports,
                                                ZIMTopRibSupport** iSupports, double iGap) {
  try {
    ZIMInlineVector<const ZIMFace*, kMaxNbSupports> faces;
    ZIMGeoFactory* factory = nullptr;
    for (int index = 0; index < iNbSupports; ++index) {
      ZIMTopRibSupport* support = iSupports[index];
      if (!support) ThrowRibbonInternalError();
      ZIMCell* cell = support->GetSuppCell();
      ZIM_RETURN_IF_NULL(cell, true);
      auto* face = ZIMCast<ZIMFace>(cell);
      if (!face) return true;
      faces.push_back(face);
      if (!factory) factory = face->GetFactory();
    }
    if (!factory) return true;
    const double tolerance = factory->GetResolution() + iGap;
    // Faces that share an edge have boxes that meet; only the other pairs need the boxes, each asked once.
    ZIMInlineVector<std::optional<ZIMMathBox>, kMaxNbSupports> boxes;
    boxes.resize(faces.size());
    const auto boxOf = [&](std::size_t index) -> const ZIMMathBox& {
      if (!boxes[index]) boxes[index] = faces[index]->GetBoundingBox();
      return *boxes[index];
    };
    for (std::size_t later = 1; later < faces.size(); ++later) {
      for (std::size_t earlier = 0; earlier < later; ++earlier) {
        if (tolerance >= 0 && HaveBoxedEdgeInCommon(faces[later], faces[earlier])) continue;
        if (!boxOf(later).IsIntersecting(boxOf(earlier), tolerance)) return false;
      }
    }
    return true;
  } catch (const ZIMError& error) {
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
    return true;
  }
}
