#pragma once

// Sections of a relimitation between a skin face and a face of a body, computed with the real macro tool.

#include <memory>
#include <vector>

#include "geometry/ZIMSurface.h"
#include "math/ZIMMathPoint.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"

/// The face of the body whose surface passes through the point within the tolerance; null when none does.
inline ZIMFace* FindFaceThrough(ZIMBody* iBody, const ZIMMathPoint& iPoint, double iTolerance) {
  for (ZIMFace* face : iBody->GetFaces()) {
    const std::vector<ZIMSurParam> params = face->GetSurface()->GetParams(iPoint);
    if (face->GetBoundingBox().IsContaining(iPoint, iTolerance) && !params.empty() &&
        face->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < iTolerance)
      return face;
  }
  return nullptr;
}

/// The in-section of the skin face against the side face, the side's support oriented by iSideOrientation. The skin
/// runs out of the side on both sides of the piece that lies in it; only that piece is kept, and the caller owns it.
/// Null when the computation gives other than one list, or no piece inside.
inline ZIMRlmNuplet* ComputeInSection(ZIMRlmMacroTool* iMacroTool, ZIMFace* iSkin, ZIMFace* iSide,
                                      int iSideOrientation) {
  ZIMTopRibSupport skin(iSkin, 1, kSupportRolling, kSolAny);
  ZIMTopRibSupport side(iSide, iSideOrientation, kSupportRolling, kSolAny);
  const ZIMListPtrZIMTopRibSupport supports = {&skin, &side};
  ZIMTopRibTool* tool = iMacroTool->GetTool(supports);
  std::unique_ptr<ZIMRlmNuplet> model(dynamic_cast<ZIMRlmNuplet*>(tool->CreateNuplet(supports)));
  model->SetTool(tool);
  ZIMArrayOfNupletsLists lists;
  model->ComputeNuplets(kForward, lists);
  if (lists.GetNbLists() != 1) return nullptr;
  ZIMRlmNuplet* in = nullptr;
  for (ZIMTopRibNuplet* piece : lists.GetList(1)) {
    if (piece == model.get()) static_cast<void>(model.release());
    auto* section = dynamic_cast<ZIMRlmNuplet*>(piece);
    if (section && !in && section->GetSolType() == kSolIn)
      in = section;
    else
      delete piece;
  }
  return in;
}
