// The hooks of the relimitation loop that look at the fillet skin: the ordering of waiting ends, the walk along the
// skin, the extrapolation of the skin at a free end, the touch flags and the ribbons that run round alone.

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/skin_ribbon.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The scale of the skin ribbon's bounding box within which an end vertex counts as reachable by extrapolation.
constexpr double kExtrapolationBoxScale = 1.5;

// What the fillet's closing check adds to the progress that the loop's own check gave.
/// A skin ribbon was extrapolated at a free end.
constexpr int kSkinExtrapolated = 4;
/// An end that the specifications kept inactive was activated.
constexpr int kEndActivatedBySpecs = 6;
/// The id of the errors that a closing skin relimitation turns into a relimitation failure.
constexpr int kClosingFailureId = 32;

/// Whether the vertex lies on a track of the ribbon's effective part: as an end of a track edge or as a point on its
/// curve, as a setback point of a vertex blend lies on the fillet's side.
bool CarriesVertex(const ZIMRlmRib& iRib, ZIMVertex* iVertex) {
  auto* point = ZIMCast<ZIMMacroPoint>(iVertex->GetGeometry());
  for (int index = std::max(iRib.GetStartOfRib(), 1); index <= iRib.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = iRib.GetNuplet(index);
    if (!nuplet) continue;
    for (int support = 1; support <= nuplet->GetDimension(); ++support) {
      auto* edge = ZIMCast<ZIMEdge>(nuplet->GetTrack(support));
      if (!edge) continue;
      if (edge->HasVertex(iVertex)) return true;
      if (point && edge->GetCurve() && point->GetPointOnCurve(edge->GetCurve())) return true;
    }
  }
  return false;
}

/// Whether the ribbon's end in iDir is at the vertex on one of its supports.
bool EndsAt(const ZIMRlmRib& iRib, int iDir, ZIMVertex* iVertex) {
  const ZIMTopRibNuplet* last = iRib.GetLastNupletInList(iDir);
  if (!iVertex || !last) return false;
  for (int support = 1; support <= last->GetDimension(); ++support)
    if (iRib.GetEndVertex(iDir, support) == iVertex) return true;
  return false;
}

/// The ribbon that the closing ribbon's end in iDir meets at its end vertex: one that relimits a skin, lies on the
/// shell that the closing ribbon runs on, and carries the vertex; one that ends there facing the closing ribbon comes
/// first, one that ends there the other way round is not it.
ZIMRlmRib* SideMetAt(ZIMRlmBlend& iRelimitation, ZIMRlmRib* iClosing, int iDir) {
  ZIMVertex* vertex = iClosing->GetEndVertex(iDir, RelimitingIndexOf(iClosing));
  ZIMTopRibMacroTool* closingTool = iClosing->GetMacroTool();
  if (!vertex || !closingTool) return nullptr;
  ZIMDomain* shell = closingTool->GetSupportDomain(RelimitingIndexOf(iClosing));
  ZIMRlmRib* carrying = nullptr;
  for (int position = 1; position <= iRelimitation.GetNumberOfRibs(); ++position) {
    ZIMRlmRib* side = iRelimitation.GetRlmRib(position);
    if (!side || side == iClosing || !side->GetRibToRelimit()) continue;
    ZIMTopRibMacroTool* sideTool = side->GetMacroTool();
    if (!sideTool || (sideTool->GetSupportDomain(1) != shell && sideTool->GetSupportDomain(2) != shell)) continue;
    // The side's end facing the closing ribbon's end in iDir is its end in -iDir.
    if (EndsAt(*side, -iDir, vertex)) return side;
    if (!carrying && !EndsAt(*side, iDir, vertex) && CarriesVertex(*side, vertex)) carrying = side;
  }
  return carrying;
}

/// Whether the side meets the closing ribbon's end in iDir at that end's vertex.
bool MeetsAt(const ZIMRlmRib& iSide, const ZIMRlmRib& iClosing, int iDir) {
  ZIMVertex* vertex = iClosing.GetEndVertex(iDir, RelimitingIndexOf(&iClosing));
  if (!vertex) return false;
  return EndsAt(iSide, -iDir, vertex) || (!EndsAt(iSide, iDir, vertex) && CarriesVertex(iSide, vertex));
}

/// A ribbon that the vertex blend laid across the fillet skin (or beside it, on the supports, for an emergency face)
/// relimits no skin of its own, and no end of it propagates. It was joined to the sides of the fillet when it was
/// laid; since then the sides may have been cut at their crossings, and the piece that took a connexion over may not
/// be the one that holds its end vertex, or may be gone. Once the loop has closed, each of its ends whose connexion
/// does not meet it at its vertex is joined again to the side found by the vertex: its +1 end to a side's start, a
/// side's end to its -1 end, so that the loops run over it.
void ConnectClosingRibsAtTheirVertices(ZIMRlmBlend& ioRelimitation) {
  for (int position = 1; position <= ioRelimitation.GetNumberOfRibs(); ++position) {
    ZIMRlmRib* closing = ioRelimitation.GetRlmRib(position);
    // The closing ribbons of the min relimitation keep the single connexion they were made with.
    if (!closing || closing->GetRibToRelimit() || closing->GetTypeOfRlmRib() == ZIMRlmBlend::kClosingRibType) continue;
    for (const int end : {kForward, kBackward}) {
      int index = 0;
      if (ioRelimitation.IsRibbonConnected(closing, end, &index)) {
        ZIMRlmRib* first = nullptr;
        ZIMRlmRib* second = nullptr;
        ioRelimitation.GetConnexion(index, first, second);
        ZIMRlmRib* side = end == kForward ? second : first;
        if (side && MeetsAt(*side, *closing, end)) continue;
        ioRelimitation.RemoveConnexion(index);
      }
      ZIMRlmRib* side = SideMetAt(ioRelimitation, closing, end);
      if (!side) continue;
      if (end == kForward)
        ioRelimitation.SetConnexion(closing, side);
      else
        ioRelimitation.SetConnexion(side, closing);
    }
  }
}

/// Whether the end may be scheduled after another ribbon: it waits (it does not propagate, or only because it must),
/// it is free and valid, and the specifications do not hold it.
bool IsWaitingFreeEnd(const ZIMRlmRib& iRib, int iDirection) {
  bool isCompulsory = false;
  const bool propagates = iRib.HasToPropag(iDirection, &isCompulsory);
  return (!propagates || isCompulsory) && iRib.HasFreeEnd(iDirection) && iRib.HasValidEnd(iDirection, 0) &&
         iRib.IsInactiveBecauseOfSpecs(iDirection) == 0;
}

}  // namespace

// ---- Ordering of waiting ends ---------------------------------------------------------------------------------------

bool ZIMRlmBlend::CheckIfAnotherRibIsToActivate(int iRibIndex, int iDirection) {
  ZIMTopReorderedRibMgr* order = GetReorderedRibMgr();
  if (!order || !HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, GetSoftwareConfiguration(),
                          "ZIMRlmBlend::CheckIfAnotherRibIsToActivate"))
    return false;
  if (iRibIndex < 1 || iRibIndex > GetNumberOfRibs()) ThrowInvalidInput();

  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  ZIM_RETURN_IF_NULL(ribbon, false);
  if (!IsWaitingFreeEnd(*ribbon, iDirection)) return false;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIMBlendRib* skinRib = SkinRibOf(ribbon);
  ZIM_RETURN_IF_NULL(macroTool && skinRib, false);
  if (macroTool->GetDefaultTypeSol() == kSolAny || macroTool->GetPartingElement()) return false;
  ZIMBlendMacroTool* skinMacroTool = skinRib->GetBlendMacroTool();
  if (skinMacroTool && skinMacroTool->GetBlendType() == kTritangentBlend) return false;

  ZIMListPtrZIMRlmRib candidates{ribbon};
  for (int index = 1; index <= GetNumberOfRibs(); ++index) {
    ZIMRlmRib* other = GetRlmRib(index);
    if (other && other != ribbon && SkinRibOf(other) == skinRib && IsWaitingFreeEnd(*other, -iDirection))
      candidates.Append(other);
  }
  if (candidates.Size() != 2) return false;
  ZIMRlmRib* other = candidates[2];
  if (other->GetEndNuplet(-iDirection) == order->GetStoredEndNuplet(other, -iDirection)) return false;

  // The less propagated of the two facing ends runs first, and this one after it.
  const ZIMRawCollint directions{iDirection, -iDirection};
  if (skinRib->GetSmallestPropagatedRlmRib(directions, candidates) != 2) return false;
  other->SetDirection(-iDirection);
  order->InsertRibAfter(other, ribbon, iDirection);
  order->AppendRib(ribbon, iDirection);
  return true;
}

// ---- Walking along the skin -----------------------------------------------------------------------------------------

ZIMRlmRib* ZIMRlmBlend::GetNextRib(int iDirection, ZIMRlmRib* iRib, bool iAcrossSkin, bool iSameScar) {
  if (!iRib) return nullptr;
  ZIMRlmRib* next = ZIMBlendRlm::GetNextRib(iDirection, iRib, iAcrossSkin, iSameScar);
  if (next || !iAcrossSkin) return next;

  ZIMBlendRib* skinRib = SkinRibOf(iRib);
  ZIMRlmNuplet* last = RibbonEndNuplet(iRib, iDirection);
  if (!skinRib || !last) return nullptr;
  ZIMVertex* vertex = last->GetEndVertex(iDirection, 1);
  ZIMCell* track = last->GetTrack(1);
  if (!track || track->GetDimension() != kEdgeDimension) return nullptr;

  int support = 0, index = 0, orientation = 0;
  if (!skinRib->TouchRib(track, vertex, support, index, orientation, false)) return nullptr;
  const int sense = iRib->GetRelativeOrientation() * iDirection;
  const int lastIndex = skinRib->GetEndNupletIndex(sense);
  for (int current = index; (lastIndex - current) * sense > 0; current += sense) {
    // A twisted step has no track that a relimitation ribbon could follow.
    if (skinRib->IsNextTwisted(sense, current, nullptr, support)) continue;
    ZIMTopRibNuplet* section = skinRib->GetNuplet(current + sense);
    if (!section) continue;
    ZIMCell* sectionTrack = section->GetTrack(support);
    ZIMVertex* sectionVertex = section->GetEndVertex(-sense, support);
    for (int position = 1; position <= GetNumberOfRibs(); ++position) {
      ZIMRlmRib* candidate = GetRlmRib(position);
      if (!candidate || candidate == iRib) continue;
      int touchSupport = 0, touchIndex = 0, touchOrientation = 0;
      if (!candidate->TouchRib(sectionTrack, sectionVertex, touchSupport, touchIndex, touchOrientation, false))
        continue;
      return !iSameScar || candidate->GetNumScar() == iRib->GetNumScar() ? candidate : nullptr;
    }
  }
  return nullptr;
}

// ---- Closing: extrapolation of the skin at a free end ---------------------------------------------------------------

bool ZIMRlmBlend::CheckIfClosed(int& ioProgress) {
  const bool closed = ZIMBlendRlm::CheckIfClosed(ioProgress);
  if (closed && _VertexBlending) ConnectClosingRibsAtTheirVertices(*this);
  if (closed || (ioProgress != kNothingChanged && (ioProgress & kWaitingEndActivated) == 0)) return closed;
  const int entryProgress = ioProgress;

  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    if (!ribbon) continue;
    for (const int direction : {kBackward, kForward})
      if (ribbon->HasToPropag(direction) && !SettleOpenEnd(ribbon, direction, entryProgress, ioProgress)) return false;
  }
  return closed;
}

bool ZIMRlmBlend::SettleOpenEnd(ZIMRlmRib* iRibbon, int iDirection, int iEntryProgress, int& ioProgress) {
  ZIMBlendRib* skinRib = SkinRibOf(iRibbon);
  ZIMRlmNuplet* last = RibbonEndNuplet(iRibbon, iDirection);
  ZIM_RETURN_IF_NULL(last, false);
  const int skin = SkinIndexOf(iRibbon);
  ZIMSupContact contact = last->GetSupContact(iDirection, skin);
  const int skinSide = iRibbon->GetRelativeOrientation() * iDirection;

  bool allOut = false;
  if ((contact.GetContactType() & kContactOnBorder) != 0 && skinRib &&
      skinRib->IsOnFreeEnd(skinSide, contact.GetLinkCell(), allOut)) {
    if (!iRibbon->HasToExtrPropag(iDirection)) return true;
    if (allOut && !skinRib->VertexInsideBoundingBox(contact.GetEndVertex(), kExtrapolationBoxScale)) return true;
    contact.Clear();
    if (_BlendTopOp && _BlendTopOp->GetJournal() && _BlendTopOp->ExtrapolBlendRibbon(skinRib, skinSide)) {
      ioProgress = iEntryProgress + kSkinExtrapolated;
      if (!CompleteExtrapolatedSkin(skinRib)) return false;
    }
  } else if (iRibbon->IsInactiveBecauseOfSpecs(iDirection) != 0) {
    ioProgress = iEntryProgress + kEndActivatedBySpecs;
    iRibbon->UnsetInactiveBecauseOfSpecs(iDirection);
  }
  return true;
}

bool ZIMRlmBlend::CompleteExtrapolatedSkin(ZIMBlendRib* iSkinRib) {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "ZIMRlmBlend::CheckIfClosed");
  UpdateWithJournal(_BlendTopOp->GetJournal(), false);

  // The ends of the ribbons must be able to find new candidates on the extrapolated skin.
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    if (!ribbon) continue;
    const int skin = SkinIndexOf(ribbon);
    const int relimiting = RelimitingIndexOf(ribbon);
    ZIMListPtrZIMFace nonRelimitingFaces;
    const auto reopen = [&](int iIndex, int iDirection) {
      ZIMRlmNuplet* section = ribbon->GetRlmNuplet(iIndex);
      if (!section) return;
      if (ZIMTopRibSupCand* candidates = section->HasSupCand(iDirection, skin)) candidates->UnLock();
      if (level >= ZIMQRXVersionLevel_Fillet_R17SP6)
        AddNonRlmFaces(section, iSkinRib->GetBlendMacroTool(), nonRelimitingFaces);
      if (level >= ZIMQRXVersionLevel_RollingEdgeCrvPln_LimitConfiguration) {
        ZIMTopRibTool* tool = section->GetTool();
        if (!tool) ThrowRibbonInternalError();
        tool->ClearVertexIterator();
      }
      if (section->GetRlmType() == ZIMRlmNuplet::kRlmOut)
        section->RemoveExtrapolationEdgeRibbon(iDirection, relimiting, true);
    };
    for (int index = ribbon->GetStartOfRib(); index >= 1; --index) reopen(index, kBackward);
    for (int index = ribbon->GetEndOfRib(); index <= ribbon->GetSize() && index >= 1; ++index) reopen(index, kForward);
    ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(macroTool, false);
    for (ZIMFace* face : nonRelimitingFaces) macroTool->AddNonRelimitingFace(face);
  }

  if (!iSkinRib->GetMacroTool() || !iSkinRib->GetSkinOptions(true)) return true;
  try {
    ZIMListPtrZIMRlmRib freeRibs, endRibs;
    ZIMRawCollint freeDirections, endDirections, endSides;
    CompleteSkinRelimitation(GetCreationBody(), iSkinRib, freeRibs, freeDirections, endRibs, endDirections, endSides);
  } catch (const ZIMError& error) {
    if (error.GetId() != kClosingFailureId) throw;
    ThrowRibbonRelimitationError();
  }
  return true;
}

// ---- Touch flags ----------------------------------------------------------------------------------------------------

void ZIMRlmBlend::UpdateTouchFlagsOnShells() {
  if (_SupportRibs.empty()) {
    ZIMBlendRlm::UpdateTouchFlagsOnShells();
    return;
  }
  ZIMRlmRib* first = GetNumberOfRibs() > 0 ? GetRlmRib(1) : nullptr;
  ZIMRlmMacroTool* firstMacroTool = first ? first->GetRlmMacroTool() : nullptr;
  ZIM_RETURN_IF_NULL(firstMacroTool);

  ZIMListPtrZIMDomain domains;
  const auto addSupportDomains = [&domains](ZIMTopRibMacroTool* iMacroTool) {
    if (!iMacroTool) return;
    for (int support = 1; support <= iMacroTool->GetNbSupports(); ++support)
      if (ZIMDomain* domain = iMacroTool->GetSupportDomain(support, nullptr, 0)) domains.AppendIfAbsent(domain);
  };
  addSupportDomains(firstMacroTool);
  if (ZIMParting* parting = firstMacroTool->GetPartingElement()) {
    ZIMListPtrZIMShell shells;
    parting->GetAllPartingShells(shells);
    for (ZIMShell* shell : shells) domains.AppendIfAbsent(shell);
  }
  for (const SupportRib& entry : _SupportRibs)
    if (entry.rib) addSupportDomains(entry.rib->GetMacroTool());

  ZIMBody* body = firstMacroTool->GetCreationBody();
  const ZIMTopData data(firstMacroTool->GetSoftwareConfiguration());
  ZIMTopologicalOperator topOperator(body->GetFactory(), data, body);
  for (ZIMDomain* domain : domains) topOperator.RecalculateTouched(body, domain);
}

// ---- Ribbons that run round alone -----------------------------------------------------------------------------------

void ZIMRlmBlend::CheckForUnpropag() {
  const int count = GetNumberOfRibs();
  if (count <= 2) return;
  ZIMListPtrZIMTopRib skinRibsDone;
  for (int position = 1; position <= count; ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    ZIM_RETURN_IF_NULL(ribbon);
    ZIMTopRib* skinRib = ribbon->GetRibToRelimit();
    const int scar = ribbon->GetNumScar();
    if ((scar != 1 && scar != 2) || skinRibsDone.Contains(skinRib)) continue;
    skinRibsDone.Append(skinRib);

    std::array<ZIMListPtrZIMRlmRib, 2> groups;
    groups[scar - 1].Append(ribbon);
    bool isCancelled = false;
    bool anyJoined = false;
    for (int later = position + 1; later <= count && !isCancelled; ++later) {
      ZIMRlmRib* other = GetRlmRib(later);
      ZIM_RETURN_IF_NULL(other);
      if (other->GetRibToRelimit() != skinRib) continue;
      const int otherScar = other->GetNumScar();
      if (otherScar != 1 && otherScar != 2) {
        isCancelled = true;
      } else {
        groups[otherScar - 1].Append(other);
        anyJoined = true;
      }
    }
    if (anyJoined && !isCancelled) CheckForUnpropagByRib(groups[0], groups[1]);
  }
}

namespace {

/// Ends the propagation of each ribbon both ways when iStop is set, and else only its extrapolation.
void UnsetBothDirections(const ZIMListPtrZIMRlmRib& iRibs, bool iStop) {
  for (ZIMRlmRib* ribbon : iRibs) {
    for (const int direction : {kBackward, kForward}) {
      if (iStop)
        ribbon->UnsetDirection(direction);
      else
        ribbon->UnsetExtrDirection(direction);
    }
  }
}

}  // namespace

void ZIMRlmBlend::CheckForUnpropagByRib(const ZIMListPtrZIMRlmRib& iScar1Ribs, const ZIMListPtrZIMRlmRib& iScar2Ribs) {
  const int total = iScar1Ribs.Size() + iScar2Ribs.Size();
  if (total < 3) return;
  const bool singleOnFirst = iScar1Ribs.Size() == 1;
  if (!singleOnFirst && iScar2Ribs.Size() != 1) return;
  const ZIMListPtrZIMRlmRib& singleSide = singleOnFirst ? iScar1Ribs : iScar2Ribs;
  const ZIMListPtrZIMRlmRib& otherSide = singleOnFirst ? iScar2Ribs : iScar1Ribs;
  ZIMRlmRib* single = singleSide[1];
  ZIMRlmRib* after = ZIMBlendRlm::GetNextRib(kForward, single, false, false);
  ZIMRlmRib* before = ZIMBlendRlm::GetNextRib(kBackward, single, false, false);
  if (!after || !before || !otherSide.Contains(after) || !otherSide.Contains(before)) return;

  // The single ribbon closes on the other side's ribbons: nothing is left for the others to reach.
  const bool stopsPropagation = total == 3 && after == before;
  UnsetBothDirections(iScar1Ribs, stopsPropagation);
  UnsetBothDirections(iScar2Ribs, stopsPropagation);
}
