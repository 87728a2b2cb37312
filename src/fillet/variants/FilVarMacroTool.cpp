/*
 * Serves the variable edge fillet: it answers which supports roll and which guide, and makes a
 * section tool for the chain edge under each section. The constructor leaves the positions unset;
 * the setters then fill two arrays, indexed by rank minus one, which the position, type and border
 * queries read. GetTool takes the edge at guide 1, has the law source restrict its law to that
 * edge, and picks the tool class by the source's tool type. Whether there is a spine is state of
 * the blend macro tool, set through SetPosGuide for rank 2.
 */
#include "fillet/variants/FilVarMacroTool.h"

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/variants/FilCircleTool.h"
#include "fillet/variants/FilVarTool.h"
#include "fillet/variants/fillet_support_flags.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMEdgeCurve.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topops/ZIMCreateCleanCurve.h"

namespace {

/// Ranks of rolling supports and guides are 1 and 2.
int CheckedRank(int iRank) {
  // The rank is checked before it becomes an index: ranks 1 and 2 map to entries 0 and 1, and
  // another rank throws instead of reading outside the array.
  if (iRank != 1 && iRank != 2) ThrowInternalError(kCodeBadSupportIndex);
  return iRank;
}

}  // namespace

FilVarMacroTool::FilVarMacroTool(ZIMSoftwareConfiguration* iConfig, int iNbSupports, ZIMEdgeFilletRibbon* iLawSource,
                                 ZIMFilletRadiusType iRadiusType, ZIMBody* iCreationBody,
                                 const ZIMListPtrZIMBody* iSupportBodies, const ZIMListPtrZIMDomain* iSupportDomains,
                                 const ZIMRawCollint* iOrientations, ZIMBlendTopOp* iBlendTopOp)
    : FilMacroTool(iConfig), _RadiusType(iRadiusType), _LawSource(iLawSource) {
  // The skin may have its domain copied into the creation body, never the chain or the spine.
  FilMacroTool::Set(iCreationBody, iNbSupports, iSupportBodies, iSupportDomains, iOrientations,
                    &VariableFilletSupportFlags(), iBlendTopOp);
  // Positions count from 1, so 0 matches no support: until SetPosGuide is called, GetSupportType
  // answers rolling for supports 1 to 4.
  _GuidePositions = {0, 0};
}

FilVarMacroTool::~FilVarMacroTool() { _LawSource = nullptr; }

// ---- Positions, ranks 1 and 2

void FilVarMacroTool::SetPosRolling(int iRank, int iPosition) { _RollingPositions[CheckedRank(iRank) - 1] = iPosition; }

void FilVarMacroTool::SetPosGuide(int iRank, int iPosition) {
  // CheckedRank comes first in the condition, which keeps the plain iRank - 1 index below in
  // range.
  if (CheckedRank(iRank) == 1 && iPosition != kChainPosition) ThrowInternalError(kCodeBadSupportIndex);
  _GuidePositions[iRank - 1] = iPosition;
  if (iRank == 1) return;
  // Guide 2 is the external spine, which the blend macro tool answers from now on.
  SetExternalSpine(iPosition);
  if (GetNbSupports() != kNbSupportsWithSpine) ThrowInternalError(kCodeBadSupportIndex);
}

int FilVarMacroTool::GetPosRolling(int iRank) const { return _RollingPositions[CheckedRank(iRank) - 1]; }

int FilVarMacroTool::GetPosGuide(int iRank) const { return _GuidePositions[CheckedRank(iRank) - 1]; }

int FilVarMacroTool::GetNbRollingSupp() const { return 2; }

int FilVarMacroTool::GetNbGuideSupp() const { return HasExternalSpine() ? 2 : 1; }

int FilVarMacroTool::GetSupportType(int iSupport) const {
  // The loop stops at the guides in use, so without a spine the second entry is not compared. With
  // guides at 2 and 4, supports 1 and 3 are rolling.
  for (int rank = 1; rank <= GetNbGuideSupp(); ++rank)
    if (iSupport == _GuidePositions[rank - 1]) return kSupportGuide;
  return kSupportRolling;
}

int FilVarMacroTool::GetNbSurface() const { return 1; }

// There is a single surface, so its number is not looked at; rolling positions 1 and 3 give left 1
// and right 3.
void FilVarMacroTool::GetSurfBrdr(int /*iSurface*/, int& oLeft, int& oRight) const {
  oLeft = _RollingPositions[0];
  oRight = _RollingPositions[1];
}

// ---- The family

ZIMEdgeRibbon* FilVarMacroTool::GetSA() const { return _LawSource ? _LawSource : FilMacroTool::GetSA(); }

ZIMLaw* FilVarMacroTool::GetLaw() const {
  const ZIMVariableFilletLaw* law = _LawSource ? _LawSource->GetLaw() : nullptr;
  return law ? law->GetLaw() : nullptr;
}

ZIMTopRibTool* FilVarMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) {
  // The law changes from edge to edge of the chain: every section gets a tool on the edge under it.
  const auto cellAt = [&](int iPosition) -> ZIMCell* {
    // An unset position 0, a position past the end of the list and a null support all come out as
    // a null cell.
    ZIMTopRibSupport* support = iPosition >= 1 && iPosition <= iSupports.Size() ? iSupports[iPosition] : nullptr;
    return support ? support->GetSuppCell() : nullptr;
  };
  ZIMEdge* edge = ZIMCast<ZIMEdge>(cellAt(GetPosGuide(1)));
  ZIM_RETURN_IF_NULL(edge, nullptr);
  ZIM_RETURN_IF_NULL(_CreationBody && _LawSource, nullptr);

  ZIMCurve* curve = nullptr;
  ZIMLaw* law = nullptr;
  ZIMLaw* mapping = nullptr;
  if (!_LawSource->GetSubLaw(_CreationBody->GetFactory(), edge, curve, law, mapping))
    ThrowInternalError(kCodeBadSupportIndex);

  std::unique_ptr<ZIMTopRibTool> tool;
  // The tool type decides, not the presence of a spine: a chain tool is made even when a spine is
  // set.
  if (_LawSource->GetGeomToolType() != ZIMBlendParams::kToolAlongTheChain) {
    // The sections follow the external spine's normal planes.
    if (!HasExternalSpine()) ThrowInternalError(kCodeBadSupportIndex);
    ZIMEdge* spineEdge = ZIMCast<ZIMEdge>(cellAt(GetPosGuide(2)));
    ZIMCurve* spine = spineEdge ? spineEdge->GetCurve() : nullptr;
    tool = std::make_unique<FilCircleTool>(spine, curve, law, mapping, this, _CreationBody, GetSupportBody(),
                                           GetSupportDomain());
  } else {
    tool = std::make_unique<FilVarTool>(curve, law, mapping, this, _CreationBody, GetSupportBody(), GetSupportDomain());
  }
  // The list owns the tool and the caller only borrows it; adding later tools moves the owning
  // pointers, not the tools, so earlier results stay valid.
  _Tools.push_back(std::move(tool));
  return _Tools.back().get();
}

int FilVarMacroTool::GetBlendType() const { return kVariableBlend; }

int FilVarMacroTool::GetEdgeSharpness(int iRollingRank) const {
  if (iRollingRank != 0) return kSmoothTracks;
  // The conic test comes before the continuity mode, so the smooth mode has no effect on a conic
  // section.
  if (GetSectionType() == kConicSection) return kSharpTracks;
  return GetContinuityMode() == ZIMBlendParams::kContinuitySmooth ? kSmoothTracks : kSharpTracks;
}

bool FilVarMacroTool::ShouldExtrapolShortRibbon() { return true; }

int FilVarMacroTool::GetG1CheckMode() const { return 1; }
