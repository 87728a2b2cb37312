/*
 * Chooses the section law of a variable fillet and makes its empty sections. The constructor turns
 * the macro tool's radius type into one connect tool, which GetConnectTool lends out and
 * DoBoxesIntersect requires before it compares boxes. The macro tool stays the source of the
 * support count, the blend type and the radius law.
 */
#include "fillet/variants/FilVarTool.h"

#include <vector>

#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftTool.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "fillet/variants/FilVarNuplet.h"
#include "geometry/ZIMLaw.h"
#include "geoops/connect/ZIMVariableFilletTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMFace.h"

FilVarTool::FilVarTool(ZIMCurve* iCurve, ZIMLaw* iLaw, ZIMLaw* iMapping, FilVarMacroTool* iMacroTool,
                       ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                       const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains) {
  ZIM_RETURN_IF_NULL(iMacroTool);
  const bool isConic = iMacroTool->GetSectionType() == FilMacroTool::kConicSection;
  switch (iMacroTool->GetRadiusType()) {
    case ZIMFilletRadiusType::kRadius: {
      // The law keeps its concrete type until the conic parameter is set, and only then moves into
      // the member, which knows it as a general connect tool.
      auto law =
          std::make_unique<ZIMVariableFilletTool>(iMacroTool->GetSoftwareConfiguration(), iCurve, iLaw, iMapping);
      if (isConic) law->SetConicalSection(iMacroTool->GetConicParameter());
      _SectionLaw = std::move(law);
      return;
    }
    case ZIMFilletRadiusType::kChord: {
      auto law = std::make_unique<ZIMVariableChordalFilletTool>(iCurve, iLaw, iMapping);
      if (isConic) law->SetConicalSection(iMacroTool->GetConicParameter());
      _SectionLaw = std::move(law);
      return;
    }
  }
  ThrowInternalError(kCodeBadArgument);
}

FilVarTool::~FilVarTool() = default;

ZIMTopRibNuplet* FilVarTool::CreateNuplet() {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return new FilVarNuplet(macroTool->GetNbSupports());
}

bool FilVarTool::DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& iSupports) {
  const auto* macroTool = dynamic_cast<const FilVarMacroTool*>(GetBlendMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, false);
  const int blendType = macroTool->GetBlendType();
  if (blendType != kConstantBlend && blendType != kVariableBlend) return false;
  const ZIMLaw* radius = macroTool->GetLaw();
  ZIM_RETURN_IF_NULL(_SectionLaw && radius, false);

  // The ball reaches at most its diameter away from either face.
  double least = 0, most = 0;
  radius->GetValueRange(least, most);
  // A law ranging from 2 to 5 gives a reach of 10 along its whole length, so the test can accept
  // too much but does not miss a wide place.
  const double reach = 2 * std::max(least, most);

  std::vector<ZIMTopRibSupport*> faces;
  for (ZIMTopRibSupport* support : iSupports) {
    if (!support) ThrowRibbonInternalError();
    if (ZIMCast<ZIMFace>(support->GetSuppCell())) faces.push_back(support);
  }
  // The box test compares exactly two faces; with an edge support, for instance, it cannot exclude
  // anything, so the answer is true.
  if (faces.size() != 2) return true;
  return ZIMBothSidesDraftTool::CheckBoxesInterfere(macroTool->GetSoftwareConfiguration(), 2, faces.data(), reach);
}

// The tool keeps ownership, so the pointer is valid only as long as the tool lives.
ZIMConnectTool* FilVarTool::GetConnectTool() { return _SectionLaw.get(); }
