#include <memory>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvParam.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/end_sections.h"
#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The bit of the mode of GetNextRelimSupport that asks for a copy.
constexpr int kCopyOfSupport = 1;

using Strategy = StrategyForExtrapolation;

}  // namespace

// ---- Extrapolation vertex

ZIMVertex* ZIMRlmOutNuplet::GetExtrapolationVertex(int iSide, ZIMEdge** oE1, ZIMEdge** oE2, ZIMCell* iCell,
                                                   const ZIMCrvParam* iParam, bool iParamValid, int* oLocation) {
  if (oE1) *oE1 = nullptr;
  if (oE2) *oE2 = nullptr;
  if (oLocation) *oLocation = 0;
  ZIMRlmTool& tool = GetRlmTool();
  const int rlm = GetRlmIndex();

  bool isFromRibbon = false;
  ZIMCell* ownCell = GetExtrapolationContactCell(iSide, rlm, &isFromRibbon);
  ZIMCell* otherCell = GetExtrapolationContactCell(-iSide, rlm);
  ZIMCrvParam otherParam;
  bool isOtherParamValid = false;
  GetCrvParamOnExtrapolationContactCell(-iSide, rlm, otherParam, isOtherParamValid);

  if (!otherCell) {
    // The other end's contact cell, from its contact, recorded for the next time.
    bool isOnExtension = false;
    const ZIMSupContact& onExtension = GetContactOnLoopExtension(-iSide, &isOnExtension);
    const ZIMSupContact contact = isOnExtension ? onExtension : GetSupContact(-iSide, rlm);
    ZIMCell* link = contact.GetLinkCell();
    if (auto* edge = ZIMCast<ZIMEdge>(link); edge && contact.GetEndVertex())
      isOtherParamValid = TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), edge, otherParam) != nullptr;
    ZIMTopRibSupport* relimiting = GetSupp(rlm);
    ZIMCell* face = relimiting->GetOldSuppCell();
    if (!face) face = relimiting->GetSuppCell();
    if (link && (isOnExtension || (face && TopologicalBasic::IsOnBorder(link, face)))) {
      otherCell = link;
      if (!(tool.GetExtrapolEdge() && ownCell && !IsComplete(-iSide, rlm, nullptr)))
        SetExtrapolationContactCell(-iSide, rlm, link, true, &otherParam, isOtherParamValid);
    }
  }

  ZIMRlmUtil util;
  tool.SetUpRlmUtil(util, this, iSide);

  if (auto* vertex = ZIMCast<ZIMVertex>(ownCell); vertex && isFromRibbon) {
    if (oE1 || oE2) {
      if (!util.GetBorderLoop(vertex)) return nullptr;
      if (oE1) *oE1 = util.GetAdjacentEdge(kBackward, vertex);
      if (oE2) *oE2 = util.GetAdjacentEdge(kForward, vertex);
    }
    if (iCell && oLocation && otherCell) {
      ZIMCrvParam vertexParam;
      bool isVertexParamValid = false;
      if (auto* edge = ZIMCast<ZIMEdge>(iCell); edge && TopologicalBasic::IsOnBorder(vertex, edge))
        isVertexParamValid = TopologicalBasic::GetGeometryOn(vertex, edge, vertexParam) != nullptr;
      util.GetCellLocation(otherCell, &otherParam, isOtherParamValid, vertex, &vertexParam, isVertexParamValid, iCell,
                           iParam, iParamValid, *oLocation);
    }
    return vertex;
  }
  if (!otherCell) return nullptr;

  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  ZIMVertex* vertex = util.GetExtrapolationVertex(otherCell, arriving, leaving, iCell, oLocation, iParam, iParamValid,
                                                  &otherParam, isOtherParamValid);
  if (oE1) *oE1 = arriving;
  if (oE2) *oE2 = leaving;
  return vertex;
}

// ---- Strategies

void ZIMRlmOutNuplet::IncreaseExtrapolationStrategy(int iSide, int iSmoothSide) {
  const bool hasConvexityLevel = HasLevel(ZIMQRXVersionLevel_Rib_RlmExtrapolRibConvexitySmoothCommonEdge,
                                          GetSoftwareConfiguration(), "ZIMRlmOutNuplet::IncreaseExtrapolationStrategy");
  Strategy& strategy = _Strategies[iSide];
  const auto step = [&strategy](std::initializer_list<Strategy> iOrder) {
    // The order starts from kNone; each value steps to the next one.
    Strategy previous = Strategy::kNone;
    for (const Strategy next : iOrder) {
      if (strategy == previous) {
        strategy = next;
        return;
      }
      previous = next;
    }
    ThrowInternalError(kCodeBadDirection);
  };

  using enum StrategyForExtrapolation;
  if (!hasConvexityLevel || iSmoothSide == ZIMExtrapolationCandidates::kNoSmoothSide)
    step({kCurveToEnd, kCurveExtrapolatedForward, kCurveExtrapolatedBackward, kPropagationForward,
          kPropagationBackward});
  else if (iSmoothSide == kForward)
    step({kCurveToEndForward, kCurveExtrapolatedForward, kPropagationForward, kCurveToEndBackward,
          kCurveExtrapolatedBackward, kPropagationBackward});
  else
    step({kCurveToEndBackward, kCurveExtrapolatedBackward, kPropagationBackward, kCurveToEndForward,
          kCurveExtrapolatedForward, kPropagationForward});
}

StrategyForExtrapolation ZIMRlmOutNuplet::GetLastStrategy(int iSmoothSide) const {
  if (iSmoothSide == kBackward && HasLevel(ZIMQRXVersionLevel_Rib_RlmExtrapolRibConvexitySmoothCommonEdge,
                                           GetSoftwareConfiguration(), "ZIMRlmOutNuplet::GetLastStrategy"))
    return Strategy::kPropagationForward;
  return Strategy::kPropagationBackward;
}

// ---- Extrapolation edge ribbons

void ZIMRlmOutNuplet::GetNextExtrapolationEdgeRibbon(int iSide, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind) {
  oRib = nullptr;
  oRibEnd = 0;
  oKind = kNoOrientation;
  ZIMExtrapolationCandidates* candidates = GetExtrapolationCandidates(iSide, false);
  if (!candidates || !candidates->supports) return;
  ZIMTopRibSupCand& supports = *candidates->supports;
  ZIMRlmTool& tool = GetRlmTool();

  // Each candidate is tried with its strategies in their order; the state is kept for the next call.
  const int nbTries = 7 * supports.GetNbSupportCandidates();
  for (int attempt = 0; attempt < nbTries && !oRib; ++attempt) {
    const int candidate =
        _Strategies[iSide] == Strategy::kNone ? supports.HasNewSupport() : supports.GetCurrentSupportPosition();
    if (candidate == 0) break;
    TryNextStrategy(iSide, tool, *candidates, candidate, oRib, oRibEnd, oKind);
  }
  if (!oRib) {
    oRibEnd = 0;
    oKind = kNoOrientation;
  }
}

void ZIMRlmOutNuplet::TryNextStrategy(int iSide, ZIMRlmTool& iTool, const ZIMExtrapolationCandidates& iCandidates,
                                      int iCandidate, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind) {
  const int smoothSide = iCandidate <= iCandidates.smoothSides.Size() ? iCandidates.smoothSides[iCandidate] : 0;
  IncreaseExtrapolationStrategy(iSide, smoothSide);
  Strategy strategy = _Strategies[iSide];
  const Strategy last = GetLastStrategy(smoothSide);

  oRibEnd = iCandidate <= iCandidates.orientations.Size() ? iCandidates.orientations[iCandidate] : 0;
  ZIMSupContact* contact = iCandidate <= static_cast<int>(iCandidates.contacts.size())
                               ? iCandidates.contacts[static_cast<std::size_t>(iCandidate) - 1].get()
                               : nullptr;
  ZIMTopRibSupport* support = iCandidates.supports->GetSupportCandidate(iCandidate, 0, nullptr, 0);
  const std::vector<ZIMMathDirection>& tangents = _Tangents[iSide];
  const ZIMMathDirection* tangent =
      iCandidate <= static_cast<int>(tangents.size()) ? &tangents[static_cast<std::size_t>(iCandidate) - 1] : nullptr;
  std::unique_ptr<ZIMSupContacts> exits = CopyContactForExtrapolation(iSide);

  ZIMCell* track = GetTrack(1);
  auto* trackEdge = ZIMCast<ZIMEdge>(track);
  if (track && !trackEdge) ThrowRibbonInternalError();
  ZIMVertex* vertex = GetExtrapolationVertex(iSide);

  ZIMRlmUtil util;
  iTool.SetUpRlmUtil(util, this, iSide);
  if (GetTraceOption(0))
    Trace("GetNextExtrapolationEdgeRibbon : Strategy for extrapolation is ", static_cast<int>(strategy));
  const Strategy tried = strategy;
  util.CreateExtrapolationEdgeRibbon(iTool.GetCreationBody(), vertex, support, tangent, oRibEnd, oRib, oKind, contact,
                                     trackEdge, strategy, smoothSide, exits.get());
  if (strategy != tried) {
    _Strategies[iSide] = strategy;
    if (GetTraceOption(0))
      Trace("GetNextExtrapolationEdgeRibbon : Strategy for extrapolation was ", static_cast<int>(strategy));
  }
  if (oRib && (oRib->GetStartOfRib() < 1 || oRib->GetEndOfRib() < 1)) DeleteWithMacroTool(std::exchange(oRib, nullptr));
  if (strategy == last) _Strategies[iSide] = Strategy::kNone;
}

ZIMTopRibSupport* ZIMRlmOutNuplet::GetNextRelimSupport(int iSide, int iMode, int* oIndex) {
  RequireDirection(iSide);
  if (oIndex) *oIndex = 0;
  const int rlm = GetRlmIndex();
  if (!(iMode & kEvenIfUnfinished) && !QueryEdgeExtrapolationDone(iSide, rlm, nullptr, 0, false)) return nullptr;
  ZIMTopRibNuplet* far = GetLastExtrapolationEdgeNuplet(iSide, rlm);
  if (!far) return nullptr;

  ZIMTopRibSupport* relimiting = GetSkinIndex() != 0 ? GetSupp(rlm) : nullptr;
  const bool isLoose = HasLevel(ZIMQRXVersionLevel_Rib_Relim_GestionInitExit, GetSoftwareConfiguration(),
                                "ZIMRlmOutNuplet::GetNextRelimSupport");
  const int index = relimiting && far->GetSupp(1)->IsEquivalentTo(relimiting, isLoose) ? 2 : 1;
  if (oIndex) *oIndex = index;
  ZIMTopRibSupport* next = far->GetSupp(index);
  return (iMode & kCopyOfSupport) ? new ZIMTopRibSupport(*next) : next;
}
