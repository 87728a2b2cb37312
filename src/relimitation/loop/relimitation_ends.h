#pragma once

// Small questions on the ends of relimitation ribbons, shared by the operations of the relimitation loop.

#include "base/debug.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMCell.h"

/// The support of the skin to relimit (1 or 2) of the ribbon's family; 0, and a report, without macro tool.
inline int SkinIndexOf(const ZIMRlmRib* iRib) {
  ZIM_RETURN_IF_NULL(iRib, 0);
  const ZIMRlmMacroTool* macroTool = iRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  return macroTool->GetSkinToRlm();
}

/// The relimiting support, 3 minus the skin's; 0 for a ribbon whose family has no skin to relimit (no macro tool, or
/// one not yet set), which callers test to skip the ribbon.
inline int RelimitingIndexOf(const ZIMRlmRib* iRib) {
  const int skin = SkinIndexOf(iRib);
  return skin == 0 ? 0 : 3 - skin;
}

/// The vertex at the end iDir of the ribbon's section at that end, on the support; null for a ribbon without effective
/// part.
inline ZIMVertex* RibbonEndVertex(const ZIMTopRib* iRib, int iDir, int iSupport) {
  if (!iRib || iRib->GetEndNupletIndex(iDir) == 0 || iSupport < 1) return nullptr;
  return iRib->GetEndVertex(iDir, iSupport);
}

/// Whether the ribbon's end in that direction lies on a free border of its relimiting support. A free end (one not
/// connected to another ribbon) is not enough: the end must have reached the border of the support's shell.
inline bool EndsOnFreeBorder(ZIMRlmRib& iRib, int iDirection) {
  const ZIMRlmMacroTool* macroTool = iRib.GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  return iRib.IsOnFreeBrdr(iDirection, macroTool->GetRelimitingSupport(), false);
}

/// The ribbon's section at its effective end in that direction, as a relimitation section; null without one.
inline ZIMRlmNuplet* RibbonEndNuplet(const ZIMRlmRib* iRib, int iDir) {
  if (!iRib || iRib->GetEndNupletIndex(iDir) == 0) return nullptr;
  return iRib->GetRlmNuplet(iRib->GetEndNupletIndex(iDir));
}

/// Marks a face where a relimitation could not go on, for whoever looks at the failure: a viewer's annotation, and a
/// debug save. Any other cell, or none, is passed over. Nothing that the operator reads is changed.
inline void MarkForDiagnosis(ZIMCell* iCell) {
  if (!iCell || iCell->GetDimension() != kFaceDimension) return;
  ZIMQRXDebug::Annotate(iCell, "Diagnosis", "relimitation end left open");
  ZIMVY_NQRX::Save("RelimitationDiagnosis", iCell);
}
