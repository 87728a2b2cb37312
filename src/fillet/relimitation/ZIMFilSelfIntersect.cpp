// The fillet self-intersection as a whole: its construction on the fillet relimitation and the blend operator, the
// preparation of the ignore-sharp-edge contacts before the general run, and the handling of overlaps.

#include "fillet/relimitation/ZIMFilSelfIntersect.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/relimitation/ZIMIgnoreSharpEdgeLocalIntersection.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"
#include "topology/ZIMShell.h"

using Self = ZIMFilSelfIntersect;

Self::ZIMFilSelfIntersect(ZIMRlmBlend* iRelimitation, ZIMBlendTopOp* iOperator)
    : ZIMSelfIntersect(iRelimitation, iOperator), _BlendTopOp(iOperator), _RlmBlend(iRelimitation) {
  if (!_BlendTopOp) ThrowInternalError(kCodeImpossibleState);
  // A face-face fillet between two shells that gave several ribbons: its skins meet skin to skin.
  _IsSkinSkinMode = _BlendTopOp->GetNbRibInits() < 2 && _BlendTopOp->IsASkinSkinMultipleOperation();
}

Self::~ZIMFilSelfIntersect() {
  _LocalSelections.clear();
  _RlmBlend = nullptr;
}

int Self::Run(int iMode) {
  if (_RlmBlend && _BlendTopOp && _BlendTopOp->GetIsFilletIgnoreSharpEdgeActivated()) {
    if (!PrepareIgnoreSharpEdge()) return 0;
  }
  return ZIMSelfIntersect::Run(iMode);
}

bool Self::PrepareIgnoreSharpEdge() {
  ZIMListPtrZIMLocalSelection contacts;
  _RlmBlend->GetContactsForIgnoreSharpEdge(contacts);
  if (contacts.IsEmpty()) return true;

  _LocalIntersections = std::make_unique<ZIMLocalIntersectionCollection>();

  // The local intersections relimit the skin of the operator against itself.
  auto macroTool = std::make_unique<ZIMRlmMacroTool>(_BlendTopOp->GetSoftwareConfiguration());
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMBody* creationBody = _RlmBlend->GetCreationBody();
  ZIMShell* skin = _BlendTopOp->GetSkinBlend();
  const ZIMListPtrZIMBody bodies = {creationBody, creationBody};
  const ZIMListPtrZIMDomain domains = {skin, skin};
  macroTool->Set(creationBody, 0, kSolIn, &bodies, &domains, nullptr, nullptr, false);
  macroTool->SetRibTopOp(_BlendTopOp);
  ZIMRlmMacroTool* selfRelimMacroTool = macroTool.get();
  SetMToolSelfRelim(std::move(macroTool));

  for (ZIMLocalSelection* contact : contacts) {
    ZIM_RETURN_IF_NULL(contact && _LocalIntersections, false);
    _LocalIntersections->AddLocalIntersection(contact->CreateLocalIntersection(selfRelimMacroTool));
  }
  return true;
}

void Self::SetConfusionManagement(ZIMIntersectRib& ioIntersector) {
  if (!_IsSkinSkinMode) return;
  // Skin against skin, the overlaps are the meeting itself: they are restored once the relimitation is done.
  ioIntersector.SetConfusionManagement(false);
  _BlendTopOp->SetRestoreConfusionsAfterRelim(true);
}

void Self::CheckConfusionManagement(ZIMIntersectRib& iIntersector, ZIMListPtrZIMEdge& ioEdges) {
  iIntersector.GetConfusionEdges(ioEdges);
  if (_IsSkinSkinMode && !ioEdges.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
}
