// The local selection's accessors that compute, its queries and its debug display.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/relimitation/ZIMIgnoreSharpEdgeLocalIntersection.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/link_cells.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopSharpness.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The support type bit of a support on which the ribbon rolls.
constexpr int kRollingSupportBit = 1;
/// The colour of a shown link edge.
constexpr int kLinkEdgeColour = kColourGreen;

/// The base cell of the first rolling face support of the section whose contact at that end leaves by another link
/// cell than iLinkCell.
ZIMCell* BaseCellOfOtherContact(ZIMTopRibNuplet* iSection, int iEnd, ZIMCell* iLinkCell) {
  // Supports are numbered from 1 and the first that qualifies wins, so their order in the section
  // decides the answer.
  for (int support = 1; support <= iSection->GetDimension(); ++support) {
    ZIMTopRibSupport* supportObject = iSection->GetSupp(support);
    // Only the lowest bit is tested, whatever other bits are set: a type of 3 passes, a type of 2
    // is skipped.
    if (!(supportObject->GetSupportType() & kRollingSupportBit)) continue;
    // This test must come before the dimension test below, which dereferences the cell. A support
    // without a cell is reported and the search goes on.
    if (!supportObject->HasSuppCell()) {
      ZIMQRXnull();
      continue;
    }
    if (supportObject->GetSuppCell()->GetDimension() != kFaceDimension) continue;
    const ZIMSupContact contact = iSection->GetSupContact(iEnd, support);
    // A contact that leaves by iLinkCell is the one through which the side reaches the other
    // ribbon, so it is passed over in favour of a later support.
    if (contact.GetLinkCell() != iLinkCell) return contact.GetBaseCell();
  }
  return nullptr;
}

}  // namespace

ZIMLocalSelection::ZIMLocalSelection(ZIMVertex* iContactVertex) : _ContactVertex(iContactVertex) {
  // The report does not stop construction. IsValid then answers false until SetContactVertex
  // supplies a vertex.
  if (!iContactVertex) ZIMQRXnull();
}

// ---- Sides

int ZIMLocalSelection::GetSupportIndex(Side& ioSide) {
  // 0 means "not known", so a lookup that finds nothing is repeated at the next call, while a
  // found index is kept. Changing the ribbon, link cell or section index later does not reset a
  // kept index; setting the support index back to 0 does.
  if (ioSide.supportIndex == 0 && ioSide.linkCell)
    ioSide.supportIndex = FindSuppFromLinkCell(ioSide.ribbon, ioSide.nupletIndex, ioSide.linkCell);
  return ioSide.supportIndex;
}

int ZIMLocalSelection::GetFirstSupportIndex() { return GetSupportIndex(_Sides[0]); }
int ZIMLocalSelection::GetSecondSupportIndex() { return GetSupportIndex(_Sides[1]); }

ZIMRlmRib* ZIMLocalSelection::GetRlmRibCandidate(int iSlot) const {
  // Slots count from 1 and the array from 0: slot 1 reads element 0 and slot 4 element 3. The
  // check comes first because slot 0 would otherwise read element -1.
  if (iSlot < 1 || iSlot > kNbCandidates) ThrowInternalError(kCodeImpossibleState);
  return _Candidates[iSlot - 1];
}

void ZIMLocalSelection::SetRlmRibCandidate(int iSlot, ZIMRlmRib* iRibbon) {
  if (iSlot < 1 || iSlot > kNbCandidates) ThrowInternalError(kCodeImpossibleState);
  // Null is accepted here and empties the slot, and IsValid refuses the selection while a slot is
  // empty.
  _Candidates[iSlot - 1] = iRibbon;
}

void ZIMLocalSelection::SetSelected(Side& ioSide, ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd) {
  // Leaving before the first assignment keeps the previous ribbon, index, end and section together
  // as one consistent set.
  ZIM_RETURN_IF_NULL(iRibbon);
  ioSide.selected = iRibbon;
  ioSide.selectedIndex = iNupletIndex;
  ioSide.selectedEnd = iEnd;
  // An index the ribbon does not have leaves the section null. GetSelected then still returns the
  // ribbon and the end, but with index 0.
  ioSide.selectedNuplet = iRibbon->HasIndex(iNupletIndex) ? iRibbon->GetNuplet(iNupletIndex) : nullptr;
}

ZIMRlmRib* ZIMLocalSelection::GetSelected(const Side& iSide, int& oNupletIndex, int& oEnd) const {
  // The section is followed rather than its index, which insertions since may have moved.
  oNupletIndex = iSide.selected && iSide.selectedNuplet ? iSide.selected->GetNupletIndex(iSide.selectedNuplet) : 0;
  oEnd = iSide.selectedEnd;
  return iSide.selected;
}

void ZIMLocalSelection::SetFirstSelected(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd) {
  SetSelected(_Sides[0], iRibbon, iNupletIndex, iEnd);
}
void ZIMLocalSelection::SetSecondSelected(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd) {
  SetSelected(_Sides[1], iRibbon, iNupletIndex, iEnd);
}
ZIMRlmRib* ZIMLocalSelection::GetFirstSelected(int& oNupletIndex, int& oEnd) const {
  return GetSelected(_Sides[0], oNupletIndex, oEnd);
}
ZIMRlmRib* ZIMLocalSelection::GetSecondSelected(int& oNupletIndex, int& oEnd) const {
  return GetSelected(_Sides[1], oNupletIndex, oEnd);
}

// ---- Queries

bool ZIMLocalSelection::AreLinkCellsCompatible() const {
  ZIMCell* first = _Sides[0].linkCell;
  ZIMCell* second = _Sides[1].linkCell;
  // Tested before the equality below, so that two link cells that are both unset do not count as
  // the same cell.
  if (!first || !second) return false;
  if (first == second) return true;

  // Either ribbon will do, as it only supplies the configuration, the factory and the body for the
  // propagation.
  ZIMTopRib* ribbon = _Sides[0].ribbon ? _Sides[0].ribbon : _Sides[1].ribbon;
  if (!ribbon) return false;
  ZIMSoftwareConfiguration* config = ribbon->GetSoftwareConfiguration();
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_SelfIntersectWithCompatibleLinkEdges, config, "AreLinkCellsCompatible"))
    return false;

  // Two link edges of one chain of edges stand for one contact.
  std::unique_ptr<ZIMTopPropagationEdge> propagation =
      ZIMCreatePropagationEdge(ribbon->GetFactory(), ZIMTopData(config), ribbon->GetCreationBody(),
                               ZIMListPtrZIMCell{first}, static_cast<ZIMTopPropagationEdge::Type>(0));
  ZIM_RETURN_IF_NULL(propagation, false);
  propagation->RunOperator();
  const ZIMListPtrZIMCell chain(propagation->GetEdges());
  // The edges are copied into the chain before the operator is destroyed, so the search below no
  // longer depends on it.
  propagation.reset();
  return chain.Contains(second);
}

bool ZIMLocalSelection::AreOnSameFace() const {
  const Side& first = _Sides[0];
  const Side& second = _Sides[1];
  // Section indices count from 1, so 0 stands for an index that was not set and must not reach
  // GetNuplet.
  if (!first.ribbon || !second.ribbon || first.nupletIndex == 0 || second.nupletIndex == 0) return false;
  ZIMTopRibNuplet* firstSection = first.ribbon->GetNuplet(first.nupletIndex);
  ZIMTopRibNuplet* secondSection = second.ribbon->GetNuplet(second.nupletIndex);
  ZIM_RETURN_IF_NULL(firstSection && secondSection, false);
  return BaseCellOfOtherContact(firstSection, kAtEnd, first.linkCell) ==
         BaseCellOfOtherContact(secondSection, kAtStart, second.linkCell);
}

bool ZIMLocalSelection::IsValid() const {
  if (!_ContactVertex || !_Sides[0].ribbon || !_Sides[1].ribbon) return false;
  // The null tests come first because the compatibility test may have to run an edge propagation.
  if (!_Sides[0].linkCell || !_Sides[1].linkCell || !AreLinkCellsCompatible()) return false;
  if (_Sides[0].convexity == kNoConvexity) return false;
  for (const ZIMRlmRib* candidate : _Candidates)
    if (!candidate) return false;
  // Only candidates of the same side are compared. One ribbon in slots 1 and 4 passes, while one
  // in slots 1 and 2 is refused.
  return _Candidates[0] != _Candidates[1] && _Candidates[2] != _Candidates[3];
}

ZIMFace* ZIMLocalSelection::GetSkinFaceAtFreeEnd(ZIMRlmRib* iRibbonA, ZIMRlmRib* iRibbonB) const {
  ZIM_RETURN_IF_NULL(iRibbonA && iRibbonB, nullptr);
  // The lowest slot holding the ribbon is returned: a ribbon in slots 2 and 3 counts as slot 2.
  const auto slotOf = [this](const ZIMRlmRib* iRibbon) {
    for (int slot = 1; slot <= kNbCandidates; ++slot)
      if (_Candidates[slot - 1] == iRibbon) return slot;
    ThrowInternalError(kCodeImpossibleState);
  };
  const int slotA = slotOf(iRibbonA);
  const int slotB = slotOf(iRibbonB);
  const auto reachesAtOrientedEnd = [](int iSlot) { return iSlot == 1 || iSlot == 3; };

  ZIM_RETURN_IF_NULL(_ContactRib, nullptr);
  ZIMRlmRib* chosen = nullptr;
  int direction = 0;
  // The contact ribbon starts at its end -side, so with side +1 the vertex is read at end -1. If
  // it starts at the contact vertex, the ribbon in slot 1 or 3 is chosen, otherwise the one in
  // slot 2 or 4. For candidates 2 and 3 that gives 3 in the first case and 2 in the second.
  if (_ContactRib->GetEndVertex(-_ContactRibSide, 1) == _ContactVertex) {
    chosen = reachesAtOrientedEnd(slotA) ? iRibbonA : reachesAtOrientedEnd(slotB) ? iRibbonB : nullptr;
    // Two ribbons that both reach the contact at the other end, such as slots 2 and 4, leave
    // nothing to choose here and give null.
    ZIM_RETURN_IF_NULL(chosen, nullptr);
    direction = chosen->GetRelativeOrientation();
  } else {
    chosen = !reachesAtOrientedEnd(slotA) ? iRibbonA : !reachesAtOrientedEnd(slotB) ? iRibbonB : nullptr;
    ZIM_RETURN_IF_NULL(chosen, nullptr);
    // The sign is reversed because slots 2 and 4 reach the contact opposite to their relative
    // orientation: with orientation +1 the section is taken at end -1.
    direction = -chosen->GetRelativeOrientation();
  }
  ZIMRlmMacroTool* macroTool = chosen->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  ZIMTopRibNuplet* section = chosen->GetLastNupletInList(direction);
  ZIM_RETURN_IF_NULL(section, nullptr);
  // The macro tool of the chosen ribbon tells which support of the section is the skin, so the
  // number is not fixed here.
  ZIMTopRibSupport* skin = section->GetSupp(macroTool->GetSkinToRlm());
  ZIM_RETURN_IF_NULL(skin->HasSuppCell(), nullptr);
  return ZIMCast<ZIMFace>(skin->GetSuppCell());
}

bool ZIMLocalSelection::ComputeSharpness(double iAngleTolerance, short& oSharpness, double& oAngle) {
  ZIM_RETURN_IF_NULL(_Sides[0].ribbon && _Sides[1].ribbon, false);
  ZIMTopRibNuplet* first = _Sides[0].ribbon->GetNuplet(_Sides[0].nupletIndex);
  ZIMTopRibNuplet* second = _Sides[1].ribbon->GetNuplet(_Sides[1].nupletIndex);
  // These getters may compute and store the support index, which is why this method is not const.
  const int firstSupport = GetFirstSupportIndex();
  const int secondSupport = GetSecondSupportIndex();
  ZIMTopSharpness sharpness;
  const bool isFound = ComputeSharpnessBetweenNupletWithCommonLinkCell(first, second, firstSupport, secondSupport,
                                                                       sharpness, iAngleTolerance, &oAngle);
  // The kind is written even when the answer is false, so callers must test the result first.
  // After the early return for a missing ribbon neither output has been written.
  oSharpness = sharpness.kind;
  return isFound;
}

std::unique_ptr<ZIMIgnoreSharpEdgeLocalIntersection> ZIMLocalSelection::CreateLocalIntersection(
    ZIMRlmMacroTool* iMacroTool) {
  // The new object keeps a pointer to this selection, which must therefore outlive it.
  auto local = std::make_unique<ZIMIgnoreSharpEdgeLocalIntersection>(this, iMacroTool);
  // Set only once the object exists, so an exception during its construction leaves the flag as it
  // was. Deleting the object later does not clear it.
  _IsLocalIntersectionCreated = true;
  return local;
}

// ---- Debug display

void ZIMLocalSelection::Show() {
  // Clearing first keeps repeated calls from piling up geometry in the list.
  ClearDebugGeometry(_DebugGeometry);
  ZIMTopRib* ribbon = _Sides[0].ribbon ? _Sides[0].ribbon : _Sides[1].ribbon;
  if (!ribbon) return;
  ZIMGeoFactory* factory = ribbon->GetFactory();
  ZIMCell* link = _Sides[0].linkCell;
  // The dimension test is what makes the static_cast below valid. Two different edges of one chain
  // are compatible link cells, yet show no link edge here.
  if (link && link == _Sides[1].linkCell && link->GetDimension() == kEdgeDimension) {
    ShowEdgeOnFace(ribbon->GetSoftwareConfiguration(), factory, static_cast<ZIMEdge*>(link), nullptr, kNoBreak,
                   kKeepShown, kLinkEdgeColour, nullptr, nullptr, &_DebugGeometry, nullptr, 0, "Link edge");
  }
  for (const Side& side : _Sides) {
    if (!side.ribbon || !side.ribbon->HasIndex(side.nupletIndex)) continue;
    ZIMTopRibNuplet* section = side.ribbon->GetNuplet(side.nupletIndex);
    if (!section) continue;
    section->ShowTrack(factory);
    // The track is not added to _DebugGeometry, so the section is remembered for CleanDebug to ask
    // it to remove its own display.
    _ShownNuplets.Append(section);
  }
}

void ZIMLocalSelection::CleanDebug() {
  ClearDebugGeometry(_DebugGeometry);
  for (ZIMTopRibNuplet* section : _ShownNuplets) {
    ZIM_RETURN_IF_NULL(section);
    section->CleanDebug();
  }
  // Emptied so that a later call does not go back to sections already cleaned, which this
  // selection does not own.
  _ShownNuplets.RemoveAll();
}
