/*
 * Holds what a relimitation section knows beyond an ordinary one: which support is the skin,
 * whether each end is complete, the data for extrapolating an end, and its switch ribbons. The
 * roles come from the tool, so a section must be attached to a ZIMRlmTool before its skin or
 * relimiting face is asked for. IsComplete draws on the recorded state first and on the macro
 * tool's switch ribbons last. Extrapolation candidates and contacts are owned by the section and
 * kept separately for each end.
 */
#include "relimitation/ribbons/ZIMRlmNuplet.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"

namespace {

/// The members kept per end hold the start for -1 and the end for any other side.
constexpr int EndOf(int iSide) { return iSide == kAtStart ? kAtStart : kAtEnd; }

/// Throws kCodeBadDirection unless the side is -1 or +1.
void RequireSide(int iSide) { RequireDirection(iSide); }

/// The face of the support, which must be one; a null cell is reported, and gives null.
ZIMFace* FaceOfSupport(const ZIMTopRibNuplet& iSection, int iSupport) {
  ZIMCell* cell = iSection.GetSupp(iSupport)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);
  auto* face = ZIMCast<ZIMFace>(cell);
  if (!face) ThrowInternalError(kCodeImpossibleState);
  return face;
}

}  // namespace

ZIMRlmNuplet::ZIMRlmNuplet() = default;

// The extrapolation data hold nothing but their memory: they go with the section, after its own fields.
ZIMRlmNuplet::~ZIMRlmNuplet() = default;

// ---- Kind and roles of the supports

ZIMRlmTool& ZIMRlmNuplet::GetRlmTool() const {
  auto* tool = ToRlmTool(GetTool());
  // A section with no tool, or with a tool of another kind, has no skin or relimiting support, so
  // all the role getters throw through here.
  if (!tool) ThrowRibbonInternalError();
  return *tool;
}

int ZIMRlmNuplet::GetSkinIndex() const { return GetRlmTool().GetSkinToRlm(); }

int ZIMRlmNuplet::GetRlmIndex() const { return GetRlmTool().GetRelimitingSupport(); }

ZIMFace* ZIMRlmNuplet::GetSkinFace() const { return FaceOfSupport(*this, GetSkinIndex()); }

ZIMFace* ZIMRlmNuplet::GetRlmFace() const { return FaceOfSupport(*this, GetRlmIndex()); }

// Unlike GetRlmFace, this returns what the support holds without checking it.
ZIMFace* ZIMRlmNuplet::GetRlmInitFace() const { return GetSupp(GetRlmIndex())->GetInitialFace(); }

// ---- Copies

void ZIMRlmNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIM_RETURN_IF_NULL(iFrom);
  ZIMIntRibNuplet::DuplicateContents(iFrom);
  const auto* source = ToRlmNuplet(iFrom);
  // A source of another kind has only the base contents to give, and this section's own fields
  // then keep their values. Extrapolation candidates and contacts, contacts on loop extensions and
  // switch ribbons are not copied here even from a ZIMRlmNuplet.
  if (!source) return;
  _InitialSuppCell = source->_InitialSuppCell;
  _NoSimplification = source->_NoSimplification;
  _IsExtrapolationNuplet = source->_IsExtrapolationNuplet;
}

// ---- Completion of an end

bool ZIMRlmNuplet::IsComplete(int iSide, int iSupport, bool* oFlag) {
  if (oFlag) *oFlag = false;
  ZIMTopRibMacroTool* macroTool = GetTool()->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, true);
  // When completion is not allowed nothing is left to do at an end, so it counts as complete
  // whatever its recorded state.
  if (!macroTool->IsCompletionAllowed()) return true;

  const StateOfNuplet state = GetRelimState(EndOf(iSide), iSupport);
  // A recorded state settles the question either way. The geometric tests below only serve an end
  // whose state was never set.
  if (state != StateOfNuplet::kUnset) return state == StateOfNuplet::kComplete;
  if (QueryEdgeExtrapolationDone(EndOf(iSide), iSupport)) return true;
  // With no recorded state, only the skin support can still be found incomplete, and only when a
  // switch ribbon lies on its cell.
  if (iSupport != GetSkinIndex()) return true;
  if (!HasSwitchRibbon(iSupport)) return true;

  // A skin support that a switch ribbon takes over is complete once its track runs along the border of its cell.
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  ZIMCell* track = GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(cell && track, true);
  // A track can border only a cell of higher dimension. For an edge support with an edge track, 1
  // <= 1 gives complete; for a face with an edge track, 2 > 1 and the boundary test decides.
  if (cell->GetDimension() <= track->GetDimension()) return true;
  return track->IsOnBoundaryOf(cell);
}

// ---- Extrapolation data of each end

ZIMExtrapolationCandidates* ZIMRlmNuplet::GetExtrapolationCandidates(int iSide, bool iCreate) {
  ZIMExtrapolationCandidates& candidates = _ExtrapolationCandidates[EndOf(iSide)];
  // The presence of supports tells whether the end has candidates; without it and without iCreate
  // the answer is null. The pointer returned leads into the section itself, so DestroyExtrapolData
  // empties what it points to.
  if (!candidates.supports) {
    if (!iCreate) return nullptr;
    candidates.supports = std::make_unique<ZIMTopRibSupCand>();
  }
  return &candidates;
}

void ZIMRlmNuplet::SetExtrapolationCandidates(int iSide, std::unique_ptr<ZIMTopRibSupCand> iCandidates) {
  ZIMExtrapolationCandidates& candidates = _ExtrapolationCandidates[EndOf(iSide)];
  if (candidates.supports != iCandidates) candidates.supports = std::move(iCandidates);
  // Orientations, contacts and smooth sides described the former candidates, so they are emptied
  // whatever is passed in, null included, and must be filled again for the new ones.
  candidates.orientations.RemoveAll();
  candidates.contacts.clear();
  candidates.smoothSides.RemoveAll();
}

void ZIMRlmNuplet::DestroyExtrapolData(int iSide) {
  const int end = EndOf(iSide);
  _ExtrapolationCandidates[end] = ZIMExtrapolationCandidates();
  _ContactsForExtrapolation[end].reset();
}

std::unique_ptr<ZIMSupContacts> ZIMRlmNuplet::CopyContactForExtrapolation(int iSide) const {
  const ZIMSupContacts* contacts = _ContactsForExtrapolation[EndOf(iSide)].get();
  if (!contacts) return nullptr;
  // The caller owns this copy: changing it leaves the section as it was until it is given back
  // through SetContactForExtrapolation.
  return std::make_unique<ZIMSupContacts>(*contacts);
}

void ZIMRlmNuplet::SetContactForExtrapolation(int iSide, std::unique_ptr<ZIMSupContacts> iContacts) {
  std::unique_ptr<ZIMSupContacts>& stored = _ContactsForExtrapolation[EndOf(iSide)];
  if (stored != iContacts) stored = std::move(iContacts);
}

void ZIMRlmNuplet::SetContactOnLoopExtension(int iSide, const ZIMSupContact& iContact, bool iFlag) {
  _ContactsOnLoopExtension[iSide] = iContact;
  _IsOnLoopExtension[iSide] = iFlag;
}

const ZIMSupContact& ZIMRlmNuplet::GetContactOnLoopExtension(int iSide, bool* oFlag) const {
  if (oFlag) *oFlag = _IsOnLoopExtension[iSide];
  // This refers to the stored contact and is not a copy, so a later SetContactOnLoopExtension for
  // the same side changes what the caller sees.
  return _ContactsOnLoopExtension[iSide];
}

// ---- Switch ribbons

void ZIMRlmNuplet::SetSwitchRibbon(int iSide, ZIMTopRib* iRibbon, int iSwitchSide) {
  RequireSide(iSide);
  // The switch side may be 0 as well as -1 or 1, while iSide must be one of the two ends. Ribbon
  // and switch side are stored together so that GetSwitchRibbon returns a matching pair.
  if (iSwitchSide < -1 || iSwitchSide > 1) ThrowInternalError(kCodeImpossibleState);
  _SwitchRibbons[iSide] = iRibbon;
  _SwitchSides[iSide] = iSwitchSide;
}

ZIMTopRib* ZIMRlmNuplet::GetSwitchRibbon(int iSide, int* oSwitchSide) const {
  RequireSide(iSide);
  if (oSwitchSide) *oSwitchSide = _SwitchSides[iSide];
  return _SwitchRibbons[iSide];
}

void ZIMRlmNuplet::SetCompleteForSwitch(int iSide, bool iIsComplete) {
  RequireSide(iSide);
  _IsCompleteForSwitch[iSide] = iIsComplete;
}

bool ZIMRlmNuplet::GetCompleteForSwitch(int iSide) const {
  RequireSide(iSide);
  return _IsCompleteForSwitch[iSide];
}

bool ZIMRlmNuplet::HasSwitchRibbon(int iSupport, ZIMListPtrZIMTopRib* oRibs, ZIMRawCollint* oSides,
                                   ZIMRawCollint* oNupletIndices, ZIMRawCollint* oSupportIndices) {
  ZIMTopRibMacroTool* macroTool = GetTool()->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  // The search runs over the macro tool's switch ribbons, not over those stored by
  // SetSwitchRibbon, so a section can get a yes here with none of its own.
  const int nbRibbons = macroTool->GetNbSwitchRibbons();
  if (nbRibbons == 0) return false;
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, false);

  bool isFound = false;
  for (int rank = 1; rank <= nbRibbons; ++rank) {
    int side = 0;
    ZIMTopRib* ribbon = macroTool->GetSwitchRibbon(rank, &side);
    // A missing ribbon ends the search with what was found before it.
    ZIM_RETURN_IF_NULL(ribbon, isFound);
    bool isOnCell = false;
    // The first section found on the cell ends the search of that ribbon, so each ribbon adds at
    // most one entry. If sections 4 and 5 of a ribbon both lie on the cell, only 4 is recorded,
    // with the number of its matching support. A start below 1 skips the ribbon.
    for (int index = ribbon->GetStartOfRib(); index >= 1 && index <= ribbon->GetEndOfRib() && !isOnCell; ++index) {
      ZIMTopRibNuplet* section = ribbon->GetNuplet(index);
      for (int support = 1; support <= section->GetDimension(); ++support) {
        if (section->GetSupp(support)->GetSuppCell() != cell) continue;
        isOnCell = true;
        // Each list is optional and is appended to, not cleared. Lists that start out empty stay
        // parallel: the same position in each describes the same ribbon.
        if (oRibs) oRibs->Append(ribbon);
        if (oSides) oSides->Append(side);
        if (oNupletIndices) oNupletIndices->Append(index);
        if (oSupportIndices) oSupportIndices->Append(support);
        break;
      }
    }
    isFound = isFound || isOnCell;
  }
  return isFound;
}
