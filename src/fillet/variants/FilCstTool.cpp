#include "fillet/variants/FilCstTool.h"

#include <vector>

#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftTool.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "fillet/variants/FilCstNuplet.h"
#include "geoops/connect/ZIMChordalFilletTool.h"
#include "geoops/connect/ZIMConstantFilletTool.h"

namespace {

/// The law of a constant fillet of that radius type: a ball of the radius, or a ball whose contacts lie at the chord.
std::unique_ptr<ZIMConstantFilletTool> MakeFilletLaw(double iValue, ZIMFilletRadiusType iRadiusType) {
  switch (iRadiusType) {
    case ZIMFilletRadiusType::kRadius: return std::make_unique<ZIMConstantFilletTool>(iValue);
    case ZIMFilletRadiusType::kChord: return std::make_unique<ZIMChordalFilletTool>(iValue);
  }
  ThrowInternalError(kCodeBadArgument);
}

}  // namespace

FilCstTool::FilCstTool(double iRadius, FilCstMacroTool* iMacroTool, ZIMBody* iCreationBody,
                       const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMBlendTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains) {
  ZIM_RETURN_IF_NULL(iMacroTool);
  std::unique_ptr<ZIMConstantFilletTool> law = MakeFilletLaw(iRadius, iMacroTool->GetRadiusType());
  if (iMacroTool->GetSectionType() == FilMacroTool::kConicSection) {
    // Only the two ball laws know a conic section.
    const ZIMConnectToolType type = law->GetType();
    if (type == ZIMConnectToolType::kConstantFillet || type == ZIMConnectToolType::kChordalFillet)
      law->SetConicalSection(iMacroTool->GetConicParameter());
  }
  _SectionLaw = std::move(law);
  _IsFillet = true;
}

FilCstTool::~FilCstTool() = default;

int FilCstTool::GetNbRollingSupp() const { return 2; }

int FilCstTool::GetNbGuideSupp() const { return 0; }

int FilCstTool::GetPosRolling(int iRank) const { return iRank; }

int FilCstTool::GetPosGuide(int /*iRank*/) const { ThrowInternalError(kCodeBadArgument); }

ZIMTopRibNuplet* FilCstTool::CreateNuplet() {
  if (_IsFillet) return new FilCstNuplet();
  // The chamfer's sections come with the chamfer.
  ZIM_NOT_BUILT();
}

bool FilCstTool::DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& iSupports) {
  if (iSupports.Size() != 2 || !_IsFillet || !_SectionLaw) return true;

  // The ball reaches at most its diameter, or the chord, away from either face. A missing macro tool has been
  // reported, and leaves no reach.
  double reach = 0;
  const auto* macroTool = static_cast<const FilCstMacroTool*>(GetBlendMacroTool());
  if (macroTool) {
    const auto& law = static_cast<const ZIMConstantFilletTool&>(*_SectionLaw);
    switch (macroTool->GetRadiusType()) {
      case ZIMFilletRadiusType::kRadius: reach = law.GetRadius() * 2; break;
      case ZIMFilletRadiusType::kChord: reach = static_cast<const ZIMChordalFilletTool&>(law).GetChord(); break;
      default: ThrowInternalError(kCodeBadArgument);
    }
  }

  std::vector<ZIMTopRibSupport*> supports(iSupports.begin(), iSupports.end());
  ZIMSoftwareConfiguration* config = macroTool ? macroTool->GetSoftwareConfiguration() : nullptr;
  return ZIMBothSidesDraftTool::CheckBoxesInterfere(config, 2, supports.data(), reach);
}

ZIMConnectTool* FilCstTool::GetConnectTool() { return _SectionLaw.get(); }
