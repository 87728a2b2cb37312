/*
 * Describes a constant fillet as two rolling supports with one surface between them, and supplies
 * the tool that its sections share. Set, and the choice of a conic section, must come before the
 * first GetTool: the tool's law is built there from the radius, its type and the conic parameter,
 * and later calls do not pass them again.
 */
#include "fillet/variants/FilCstMacroTool.h"

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/variants/FilCstTool.h"

FilCstMacroTool::FilCstMacroTool(ZIMSoftwareConfiguration* iConfig) : FilMacroTool(iConfig) {}

FilCstMacroTool::~FilCstMacroTool() = default;

void FilCstMacroTool::Set(double iRadius, ZIMFilletRadiusType iRadiusType, ZIMBody* iCreationBody,
                          const ZIMListPtrZIMBody* iSupportBodies, const ZIMListPtrZIMDomain* iSupportDomains,
                          const ZIMRawCollint* iOrientations, ZIMBlendTopOp* iBlendTopOp) {
  // Every support may have its domain copied: a constant fillet hands no duplication flags.
  FilMacroTool::Set(iCreationBody, 2, iSupportBodies, iSupportDomains, iOrientations, nullptr, iBlendTopOp);
  _RadiusType = iRadiusType;
  _Radius = iRadius;
}

// ---- The roles of the supports

int FilCstMacroTool::GetNbRollingSupp() const { return 2; }

int FilCstMacroTool::GetNbGuideSupp() const { return 0; }

int FilCstMacroTool::GetPosRolling(int iRank) const { return iRank; }

int FilCstMacroTool::GetPosGuide(int /*iRank*/) const { ThrowInternalError(kCodeBadSupportIndex); }

int FilCstMacroTool::GetNbSurface() const { return 1; }

void FilCstMacroTool::GetSurfBrdr(int /*iSurface*/, int& oLeft, int& oRight) const {
  oLeft = 1;
  oRight = 2;
}

// ---- The family

ZIMTopRibTool* FilCstMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) {
  // Every section of a constant fillet has the same law, so one tool serves them all, cleared between uses.
  if (_Tools.size() == 1) return ReuseSoleTool();
  // The tool's constructor calls back for the radius type and section type. The list owns the
  // tool, so callers get a borrowed pointer, and from the next call on the size test above finds
  // it.
  _Tools.push_back(
      std::make_unique<FilCstTool>(_Radius, this, GetCreationBody(), GetSupportBody(), GetSupportDomain()));
  return _Tools.back().get();
}

int FilCstMacroTool::GetBlendType() const { return kConstantBlend; }

// The level changes which ranks are sharp. A conic fillet of radius type has both ranks sharp
// below it, but only rank 0 from it on; a circular chord fillet goes from both smooth to rank 0
// sharp and rank 1 smooth.
int FilCstMacroTool::GetEdgeSharpness(int iRollingRank) const {
  const bool isConic = GetSectionType() == kConicSection;
  if (!ZIMTopCheckRibVersion(ZIMQRXVersionLevel_ChordalFillet_LogicalSharpness, GetSoftwareConfiguration(),
                             "FilCstMacroTool::GetEdgeSharpness"))
    return isConic ? kSharpTracks : kSmoothTracks;
  if (_RadiusType == ZIMFilletRadiusType::kChord) return iRollingRank == 0 ? kSharpTracks : kSmoothTracks;
  return iRollingRank == 0 && isConic ? kSharpTracks : kSmoothTracks;
}

bool FilCstMacroTool::ShouldExtrapolShortRibbon() { return true; }
