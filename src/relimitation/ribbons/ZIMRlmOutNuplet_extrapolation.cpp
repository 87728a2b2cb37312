/*
 * Finds the vertex where an extrapolation leaves the out-section on one side, and builds
 * extrapolation edge ribbons from it one at a time. A request for a ribbon goes through the side's
 * support candidates and, for the current one, an ordered list of strategies, until a try yields a
 * usable ribbon. The strategy of the side and the position among the candidates outlive the call,
 * so the next request resumes after the last try. The support met next is then read from the last
 * section of the extrapolation.
 */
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

/// What a caller asks of the extrapolation vertex besides the vertex: the border edges that arrive at it and leave it,
/// and where a cell, at a parameter, lies on the way to it.
struct WayQuery {
  ZIMEdge** arriving;
  ZIMEdge** leaving;
  ZIMCell* cell;
  const ZIMCrvParam* param;
  bool isParamValid;
  int* location;
};

/// The extrapolation contact cell of the other end, with its parameter.
struct OtherEnd {
  ZIMCell* cell;
  const ZIMCrvParam& param;
  bool isParamValid;
};

/// The vertex at which an extrapolation ribbon left the end, with what the query asks of it: its border edges, null
/// when the vertex has no border loop, and where the cell lies between it and the other end's cell.
ZIMVertex* AnswerAtRibbonVertex(ZIMRlmUtil& ioUtil, ZIMVertex* iVertex, const OtherEnd& iOther,
                                const WayQuery& iQuery) {
  // The loop is required only when an edge is asked for, so a vertex without one is still returned
  // to a caller that wants the vertex alone.
  if (iQuery.arriving || iQuery.leaving) {
    if (!ioUtil.GetBorderLoop(iVertex)) return nullptr;
    if (iQuery.arriving) *iQuery.arriving = ioUtil.GetAdjacentEdge(kBackward, iVertex);
    if (iQuery.leaving) *iQuery.leaving = ioUtil.GetAdjacentEdge(kForward, iVertex);
  }
  // Without a cell, a place for the answer or the other end's cell, the location keeps the 0 set
  // on entry.
  if (iQuery.cell && iQuery.location && iOther.cell) {
    ZIMCrvParam vertexParam;
    bool isVertexParamValid = false;
    // The vertex has a parameter only on an edge that it bounds; otherwise the flag stays false
    // and tells the callee to ignore the parameter.
    if (auto* edge = ZIMCast<ZIMEdge>(iQuery.cell); edge && TopologicalBasic::IsOnBorder(iVertex, edge))
      isVertexParamValid = TopologicalBasic::GetGeometryOn(iVertex, edge, vertexParam) != nullptr;
    ioUtil.GetCellLocation(iOther.cell, &iOther.param, iOther.isParamValid, iVertex, &vertexParam, isVertexParamValid,
                           iQuery.cell, iQuery.param, iQuery.isParamValid, *iQuery.location);
  }
  return iVertex;
}

}  // namespace

// ---- Extrapolation vertex

ZIMVertex* ZIMRlmOutNuplet::GetExtrapolationVertex(int iSide, ZIMEdge** oE1, ZIMEdge** oE2, ZIMCell* iCell,
                                                   const ZIMCrvParam* iParam, bool iParamValid, int* oLocation) {
  // The outputs are cleared first because several returns below leave without filling them.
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
  // This fallback may also record the cell it finds on the section, so asking for the vertex can
  // change the section's state.
  if (!otherCell) otherCell = TakeOtherEndCellFromContact(iSide, rlm, ownCell, tool, otherParam, isOtherParamValid);

  ZIMRlmUtil util;
  tool.SetUpRlmUtil(util, this, iSide);
  const WayQuery query{oE1, oE2, iCell, iParam, iParamValid, oLocation};
  // A vertex left by a ribbon is the answer itself, so it is handled before the test on the other
  // end's cell, which it can do without. A vertex that does not come from a ribbon goes through
  // the search below.
  if (auto* vertex = ZIMCast<ZIMVertex>(ownCell); vertex && isFromRibbon)
    return AnswerAtRibbonVertex(util, vertex, {otherCell, otherParam, isOtherParamValid}, query);
  if (!otherCell) return nullptr;

  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  ZIMVertex* vertex = util.GetExtrapolationVertex(otherCell, arriving, leaving, iCell, oLocation, iParam, iParamValid,
                                                  &otherParam, isOtherParamValid);
  if (oE1) *oE1 = arriving;
  if (oE2) *oE2 = leaving;
  return vertex;
}

// Derives the missing cell from the contact at the other end, preferring the contact on the loop
// extension to the ordinary one. The link cell is accepted when it comes from the extension or
// bounds the relimiting face; otherwise the result is null.
ZIMCell* ZIMRlmOutNuplet::TakeOtherEndCellFromContact(int iSide, int iRlm, ZIMCell* iOwnCell, ZIMRlmTool& iTool,
                                                      ZIMCrvParam& ioParam, bool& ioIsParamValid) {
  bool isOnExtension = false;
  const ZIMSupContact& onExtension = GetContactOnLoopExtension(-iSide, &isOnExtension);
  const ZIMSupContact contact = isOnExtension ? onExtension : GetSupContact(-iSide, iRlm);
  ZIMCell* link = contact.GetLinkCell();
  // The parameter is written before the link is accepted. This does no harm when the link is
  // refused, as the caller uses the parameter only with a cell.
  if (auto* edge = ZIMCast<ZIMEdge>(link); edge && contact.GetEndVertex())
    ioIsParamValid = TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), edge, ioParam) != nullptr;
  ZIMTopRibSupport* relimiting = GetSupp(iRlm);
  // The initial face comes first: when the support has moved to a loop extension, the link is
  // tested against the face it had before.
  ZIMCell* face = relimiting->GetOldSuppCell();
  if (!face) face = relimiting->GetSuppCell();
  if (!link || !(isOnExtension || (face && TopologicalBasic::IsOnBorder(link, face)))) return nullptr;
  // The link is returned in both cases, but it is not recorded when the tool has an extrapolation
  // edge, this end already has a cell and the other end is incomplete.
  if (!(iTool.GetExtrapolEdge() && iOwnCell && !IsComplete(-iSide, iRlm, nullptr)))
    SetExtrapolationContactCell(-iSide, iRlm, link, true, &ioParam, ioIsParamValid);
  return link;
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
      // The return is essential: strategy is a reference, so without it the new value would match
      // again on the next pass and run through to the end of the order. From kCurveToEnd in the
      // first order below, one call gives kCurveExtrapolatedForward and stops.
      if (strategy == previous) {
        strategy = next;
        return;
      }
      previous = next;
    }
    // Reached when the current value is the last of the order or absent from it. TryNextStrategy
    // avoids the first case by resetting the last strategy to kNone.
    ThrowInternalError(kCodeBadDirection);
  };

  using enum StrategyForExtrapolation;
  // Without a smooth side the order has five steps. With one it has six, and the three strategies
  // of the smooth side come before those of the opposite side.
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

// Must agree with the final entries of the orders in IncreaseExtrapolationStrategy; if an order
// changes there, this result has to follow.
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
  // The limit counts the tries of this call only. Two candidates allow 14 tries, more than the 12
  // steps of two full six-step orders.
  for (int attempt = 0; attempt < nbTries && !oRib; ++attempt) {
    // kNone means that no strategy is under way, so a new candidate is taken; any other value
    // stays on the current candidate. Position 0 means that there are none left.
    const int candidate =
        _Strategies[iSide] == Strategy::kNone ? supports.HasNewSupport() : supports.GetCurrentSupportPosition();
    if (candidate == 0) break;
    TryNextStrategy(iSide, tool, *candidates, candidate, oRib, oRibEnd, oKind);
  }
  // A failed try may leave its own end and kind behind, so they are cleared again here.
  if (!oRib) {
    oRibEnd = 0;
    oKind = kNoOrientation;
  }
}

void ZIMRlmOutNuplet::TryNextStrategy(int iSide, ZIMRlmTool& iTool, const ZIMExtrapolationCandidates& iCandidates,
                                      int iCandidate, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind) {
  // Candidates are numbered from 1 and the lists that go with them may be shorter: a missing entry
  // gives 0 here, and a null contact or tangent below.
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
  // A missing track is accepted, but one that is present must be an edge.
  if (track && !trackEdge) ThrowRibbonInternalError();
  ZIMVertex* vertex = GetExtrapolationVertex(iSide);

  ZIMRlmUtil util;
  iTool.SetUpRlmUtil(util, this, iSide);
  if (GetTraceOption())
    Trace("GetNextExtrapolationEdgeRibbon : Strategy for extrapolation is ", static_cast<int>(strategy));
  const Strategy tried = strategy;
  util.CreateExtrapolationEdgeRibbon(iTool.GetCreationBody(), vertex, support, tangent, oRibEnd, oRib, oKind, contact,
                                     trackEdge, strategy, smoothSide, exits.get());
  // The strategy can come back changed from the creation; storing it makes the next try step on
  // from the one really used.
  if (strategy != tried) {
    _Strategies[iSide] = strategy;
    if (GetTraceOption())
      Trace("GetNextExtrapolationEdgeRibbon : Strategy for extrapolation was ", static_cast<int>(strategy));
  }
  // A ribbon whose start or end is below 1 is unusable. Clearing oRib as it is deleted lets the
  // caller's loop go on to the next try.
  if (oRib && (oRib->GetStartOfRib() < 1 || oRib->GetEndOfRib() < 1)) DeleteWithMacroTool(std::exchange(oRib, nullptr));
  // Comes after the update above, so that a creation that ended on the last strategy also releases
  // the candidate.
  if (strategy == last) _Strategies[iSide] = Strategy::kNone;
}

// Returns the support, in the last section of the extrapolation, that is not the relimiting one.
// When the result is null, the index is 0.
ZIMTopRibSupport* ZIMRlmOutNuplet::GetNextRelimSupport(int iSide, int iMode, int* oIndex) {
  RequireDirection(iSide);
  if (oIndex) *oIndex = 0;
  const int rlm = GetRlmIndex();
  if (!(iMode & kEvenIfUnfinished) && !QueryEdgeExtrapolationDone(iSide, rlm)) return nullptr;
  ZIMTopRibNuplet* far = GetLastExtrapolationEdgeNuplet(iSide, rlm);
  if (!far) return nullptr;

  ZIMTopRibSupport* relimiting = GetSkinIndex() != 0 ? GetSupp(rlm) : nullptr;
  const bool isLoose = HasLevel(ZIMQRXVersionLevel_Rib_Relim_GestionInitExit, GetSoftwareConfiguration(),
                                "ZIMRlmOutNuplet::GetNextRelimSupport");
  // If support 1 matches the relimiting support, the answer is support 2. It is support 1 in the
  // other cases, including a section without a skin, where there is nothing to compare.
  const int index = relimiting && far->GetSupp(1)->IsEquivalentTo(relimiting, isLoose) ? 2 : 1;
  if (oIndex) *oIndex = index;
  ZIMTopRibSupport* next = far->GetSupp(index);
  // With the copy bit the caller owns a new object; without it, the pointer is to the section's
  // own support and must not be deleted.
  return (iMode & kCopyOfSupport) ? new ZIMTopRibSupport(*next) : next;
}
