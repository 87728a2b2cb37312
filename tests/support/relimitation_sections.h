#pragma once

// Sections of a relimitation between a skin face and a face of a body, computed with the real macro tool.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"

#include "geometry/ZIMSurface.h"
#include "math/ZIMMathPoint.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "support/body_checks.h"
#include "support/sheet_fixtures.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topops/body_builders.h"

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

/// The first piece of the skin face against the relimiting support that the test wants, among those that the section
/// of the two computes; the caller owns it. Null when the computation gives other than one list, or no such piece.
inline ZIMTopRibNuplet* ComputePiece(ZIMRlmMacroTool* iMacroTool, ZIMFace* iSkin, const ZIMTopRibSupport& iSide,
                                     const std::function<bool(ZIMTopRibNuplet&)>& iIsWanted) {
  ZIMTopRibSupport skin(iSkin, 1, kSupportRolling, kSolAny);
  ZIMTopRibSupport side(iSide);
  const ZIMListPtrZIMTopRibSupport supports = {&skin, &side};
  ZIMTopRibTool* tool = iMacroTool->GetTool(supports);
  std::unique_ptr<ZIMTopRibNuplet> model(tool->CreateNuplet(supports));
  model->SetTool(tool);
  ZIMArrayOfNupletsLists lists;
  model->ComputeNuplets(kForward, lists);
  if (lists.GetNbLists() != 1) return nullptr;
  ZIMTopRibNuplet* wanted = nullptr;
  for (ZIMTopRibNuplet* piece : lists.GetList(1)) {
    if (piece == model.get()) static_cast<void>(model.release());
    if (!wanted && iIsWanted(*piece))
      wanted = piece;
    else
      delete piece;
  }
  return wanted;
}

/// The in-section of the skin face against the side face, the side's support oriented by iSideOrientation. The skin
/// runs out of the side on both sides of the piece that lies in it; only that piece is kept, and the caller owns it.
/// Null when the computation gives other than one list, or no piece inside.
inline ZIMRlmNuplet* ComputeInSection(ZIMRlmMacroTool* iMacroTool, ZIMFace* iSkin, ZIMFace* iSide,
                                      int iSideOrientation) {
  const auto isIn = [](ZIMTopRibNuplet& iPiece) {
    return dynamic_cast<ZIMRlmNuplet*>(&iPiece) && iPiece.GetSolType() == kSolIn;
  };
  return dynamic_cast<ZIMRlmNuplet*>(
      ComputePiece(iMacroTool, iSkin, ZIMTopRibSupport(iSide, iSideOrientation, kSupportRolling, kSolAny), isIn));
}

/// A new vertex of the creation body on the track (support 1) of the section, at that share of the way from the
/// section's end -1 to its end +1.
inline ZIMVertex* VertexOnSection(ZIMBody* iCreation, ZIMTopRibNuplet* iSection, double iShare) {
  ZIMEdge* track = iSection->GetTrackEdge(1);
  ZIMCrvParam atStart, atEnd;
  TopologicalBasic::GetGeometryOn(iSection->GetEndVertex(kAtStart, 1), track, atStart);
  TopologicalBasic::GetGeometryOn(iSection->GetEndVertex(kAtEnd, 1), track, atEnd);
  return TopologicalBasic::CreateVertexOnEdge(iCreation, track, ZIMCrvParam(iShare, atStart, atEnd));
}

/// The cube and the sheet, with a relimitation macro tool of the sheet (support 1) against the cube (support 2), both
/// oriented +1, working in a creation body of its own, which goes at the end; a derived fixture releases what it
/// holds on the macro tool in its own destructor.
class CubeUnderSheetTest : public CubeAndSheetTest {
 protected:
  CubeUnderSheetTest() {
    _Creation = _Factory.CreateBody();
    _MacroTool = MakeMacroToolAgainst(_Cube);
  }

  /// A relimitation macro tool of the sheet (support 1) against the first shell of the body (support 2), both oriented
  /// +1, working in the creation body.
  std::unique_ptr<ZIMRlmMacroTool> MakeMacroToolAgainst(ZIMBody* iBody) {
    const ZIMListPtrZIMBody bodies = {_Sheet, iBody};
    const ZIMListPtrZIMDomain domains = {_Sheet->GetFirstShell(), iBody->GetFirstShell()};
    const ZIMRawCollint orientations = {1, 1};
    auto macroTool = std::make_unique<ZIMRlmMacroTool>(&_Config);
    macroTool->Set(_Creation, 1, kSolIn, &bodies, &domains, &orientations, nullptr, true);
    return macroTool;
  }

  ~CubeUnderSheetTest() override {
    _MacroTool.reset();
    _Factory.Remove(_Creation, ZIMRemoveMode::kWithDependencies);
  }

  ZIMBody* _Creation = nullptr;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
};
