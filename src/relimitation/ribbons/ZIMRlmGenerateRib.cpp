/*
 * Collects sections one at a time in _Sections and wraps them in a ribbon on request. AppendNuplet
 * needs the macro tool to choose a tool for the two supports, and that tool makes the section;
 * GetRib reads the list once and afterwards answers from _Rib.
 */
#include "relimitation/ribbons/ZIMRlmGenerateRib.h"

#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

ZIMRlmGenerateRib::ZIMRlmGenerateRib(ZIMRlmMacroTool* iMacroTool) : _MacroTool(iMacroTool) {}

// Only the pointers are cleared, so a ribbon handed out by GetRib outlives this object.
ZIMRlmGenerateRib::~ZIMRlmGenerateRib() {
  _Rib = nullptr;
  _MacroTool = nullptr;
}

ZIMRlmNuplet* ZIMRlmGenerateRib::AppendNuplet(int iPosition, ZIMEdge* iTrack, ZIMFace* iFace1, ZIMFace* iFace2,
                                              int iOrientation1, int iOrientation2, int iSectionOrientation) {
  ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
  ZIMTopRibSupport support1;
  ZIMTopRibSupport support2;
  support1.Set(iFace1, iOrientation1, kSupportRolling, kSolIn);
  support2.Set(iFace2, iOrientation2, kSupportRolling, kSolIn);
  const ZIMListPtrZIMTopRibSupport supports = {&support1, &support2};

  ZIMTopRibTool* tool = _MacroTool->GetTool(supports);
  ZIM_RETURN_IF_NULL(tool, nullptr);
  auto* section = ToRlmNuplet(tool->CreateNuplet(supports));
  ZIM_RETURN_IF_NULL(section, nullptr);

  section->SwapTrack(1, iTrack, nullptr, false);
  section->SwapTrack(2, iTrack, nullptr, false);
  section->SetOrientation(iSectionOrientation);
  section->SetTool(tool);
  section->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);

  // The position only tells front from back: 1, 2 and 5 all append. Sections put in front one
  // after the other end up in reverse order of the calls.
  if (iPosition < 1)
    _Sections.InsertAt(1, section);
  else
    _Sections.Append(section);
  return section;
}

ZIMRlmRib* ZIMRlmGenerateRib::GetRib() {
  if (_Rib) return _Rib;
  _Rib = new ZIMRlmRib(nullptr, 0);
  _Rib->SetMacroTool(_MacroTool);
  // The ribbon holds every section appended so far, and all of them are its effective part.
  _Rib->SetList(_Sections, 1, _Sections.Size(), kForward);
  return _Rib;
}
