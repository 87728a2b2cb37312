// The relimitation ribbon itself: construction, copies, the states of its ends, the owner links of its sections, its
// initial section and its short dump.

#include "relimitation/ribbons/ZIMRlmRib.h"

#include <algorithm>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

/// The reasons of an invalid end, and the factor of an end in their bits: f·r·r.
constexpr int kInvalidReasons[] = {ZIMRlmRib::kInvalidReason1, ZIMRlmRib::kInvalidReason2, ZIMRlmRib::kInvalidReason4};

// Gives each pair of end and reason a bit of its own. For reason values 1, 2 and 4 the squares are
// 1, 4 and 16, and the factor 2 for kForward moves to the bit just above: 2, 8 and 32. This holds
// for a single reason only; a combined value such as 3 gives 9, which is the bits of two different
// pairs.
constexpr unsigned InvalidBit(int iDir, int iReason) {
  const int factor = iDir == kForward ? 2 : 1;
  return static_cast<unsigned>(factor * iReason * iReason);
}

/// What the dump writes in place of the start and end marks.
constexpr const char* kNoMark = "                   ";

}  // namespace

// ---- Construction

ZIMRlmRib::ZIMRlmRib(ZIMTopRib* iRibToRelimit, int iRelativeOrientation)
    : _RelativeOrientation(iRelativeOrientation), _RibToRelimit(iRibToRelimit) {}

// The clean-up call comes first, while this ribbon still has its members, because it receives a
// pointer to it.
ZIMRlmRib::~ZIMRlmRib() {
  // The ribbon to relimit may hold links to this ribbon in its sections.
  if (_RibToRelimit) _RibToRelimit->CleanBeforeDeletion(this);
  _EdgesNamer.reset();
  _RibToRelimit = nullptr;
  _RelimCandFaces = {};
}

// ---- Copies

std::unique_ptr<ZIMTopRib> ZIMRlmRib::CloneRib() {
  // The constructor sets only the ribbon to relimit and the relative orientation; the rest of the
  // state comes from DuplicateContents. The clone points to the same _RibToRelimit as this ribbon.
  auto clone = std::make_unique<ZIMRlmRib>(_RibToRelimit, _RelativeOrientation);
  clone->DuplicateContents(this);
  return clone;
}

std::unique_ptr<ZIMTopRib> ZIMRlmRib::CloneRib(int iFirst, int iLast) {
  // The bounds may come in either order: 5 and 2 copy the range from 2 to 5.
  const auto [first, last] = std::minmax(iFirst, iLast);
  // An error during the duplication leaves the half-made copy to its owner here, which deletes it.
  auto clone = std::make_unique<ZIMRlmRib>(_RibToRelimit, _RelativeOrientation);
  clone->DuplicateContents(this, first, last);
  return clone;
}

namespace {

// Moves ownership to the derived type. The release comes after the cast has succeeded, so a ribbon
// of another kind is still owned by iRibbon and deleted on return, and the caller gets null.
std::unique_ptr<ZIMRlmRib> OwnedRlmRib(std::unique_ptr<ZIMTopRib> iRibbon) {
  auto* ribbon = ToRlmRib(iRibbon.get());
  ZIM_RETURN_IF_NULL(ribbon, nullptr);
  iRibbon.release();
  return std::unique_ptr<ZIMRlmRib>(ribbon);
}

}  // namespace

std::unique_ptr<ZIMRlmRib> ZIMRlmRib::CloneRlmRib() { return OwnedRlmRib(CloneRib()); }

std::unique_ptr<ZIMRlmRib> ZIMRlmRib::CloneRlmRib(int iFirst, int iLast) {
  return OwnedRlmRib(CloneRib(iFirst, iLast));
}

void ZIMRlmRib::DuplicateContents(ZIMTopRib* iSource) {
  ZIM_RETURN_IF_NULL(iSource);
  ZIMTopRib::DuplicateContents(iSource);
  DuplicateRlmRibContents(ToRlmRib(iSource));
}

void ZIMRlmRib::DuplicateContents(ZIMTopRib* iSource, int iFirst, int iLast) {
  const auto [first, last] = std::minmax(iFirst, iLast);
  ZIM_RETURN_IF_NULL(iSource);
  ZIMTopRib::DuplicateContents(iSource, first, last);
  // The propagation directions must be raised before DuplicateRlmRibContents, which clears the
  // direction of an end that is not free in the source. In the other order such an end would
  // propagate again in the copy.
  for (const int dir : kBothEnds)
    if (iSource->HasToPropag(dir)) SetDirection(dir, true);
  DuplicateRlmRibContents(ToRlmRib(iSource));
}

// Copies the state that this class adds to the base ribbon. Some members are overwritten and
// others merged with what this ribbon already holds, so copying onto a ribbon already in use can
// differ from copying onto a fresh one.
void ZIMRlmRib::DuplicateRlmRibContents(ZIMRlmRib* iSource) {
  ZIM_RETURN_IF_NULL(iSource);
  for (const int dir : kBothEnds) {
    // Free ends are only taken away here: an end that is free in the source is not made free in
    // this ribbon.
    if (!iSource->HasFreeEnd(dir)) UnsetFreeDir(dir);
    if (iSource->IsInactiveBecauseOfSpecs(dir)) {
      _InactiveBecauseOfSpecs = true;
      _InactiveEnds |= EndBit(dir);
    }
  }
  _NumScar = iSource->_NumScar;
  _TypeOfRlmRib = iSource->_TypeOfRlmRib;
  _Orientation = iSource->_Orientation;
  // The namer is cloned because each ribbon owns its own; a source without one clears the namer
  // held here.
  SetEdgesNamer(iSource->_EdgesNamer ? iSource->_EdgesNamer->Clone() : nullptr);
  // Toggled rather than copied: a fresh ribbon gets the flag, and one that has it already loses it.
  if (iSource->_NupletsToComplete) ToggleNupletsToCompleteFlag();
  // These two flags are only raised, so a flag already set here survives a source that lacks it.
  if (iSource->_ExportedPartInfosAreForRelimOnly) _ExportedPartInfosAreForRelimOnly = true;
  if (iSource->_Touched) _Touched = true;
  _RibIsInitFromRCF = iSource->_RibIsInitFromRCF;
  _NbRewNup = iSource->_NbRewNup;
  // The extrapolation directions are only ever cleared by a copy.
  _ExtrDirection &= iSource->_ExtrDirection;
}

// ---- Ends

void ZIMRlmRib::SetFreeEnd(int iDir) { _FreeEnd |= EndBit(iDir); }

// An end that is not free must not propagate either, so its direction goes too. SetFreeEnd does
// not bring the direction back.
void ZIMRlmRib::UnsetFreeDir(int iDir) {
  _FreeEnd &= ~EndBit(iDir);
  UnsetDirection(iDir);
}

bool ZIMRlmRib::HasFreeEnd(int iDir) const { return (_FreeEnd & EndBit(iDir)) != 0; }

// Reasons accumulate: an end can be invalid for several at once, and each has to be cleared before
// HasValidEnd accepts the end for a zero mask.
void ZIMRlmRib::SetInvalidEnd(int iDir, int iReason) { _InvalidEnd |= InvalidBit(iDir, iReason); }

// A zero mask clears each reason at this end. With reason values 1, 2 and 4, mask 3 at kBackward
// clears bits 1 and 4 and leaves 16, as well as the bits of the other end.
void ZIMRlmRib::UnsetInvalidEnd(int iDir, int iMask) {
  for (const int reason : kInvalidReasons)
    if (iMask == 0 || (iMask & reason)) _InvalidEnd &= ~InvalidBit(iDir, reason);
}

// The mask picks the reasons that count, zero meaning all of them; an end invalid for a reason
// outside the mask still passes as valid.
bool ZIMRlmRib::HasValidEnd(int iDir, int iMask) const {
  if (_InvalidEnd == 0) return true;
  for (const int reason : kInvalidReasons)
    if ((iMask == 0 || (iMask & reason)) && (_InvalidEnd & InvalidBit(iDir, reason))) return false;
  return true;
}

// The mask has the opposite sense to that of HasValidEnd: it lists the reasons to ignore. A zero
// mask ignores none, so an end with any reason set is then refused.
bool ZIMRlmRib::HasValidEndExceptFor(int iDir, int iMask) const {
  if (_InvalidEnd == 0) return true;
  for (const int reason : kInvalidReasons)
    if (!(iMask & reason) && (_InvalidEnd & InvalidBit(iDir, reason))) return false;
  return true;
}

void ZIMRlmRib::SetInactiveBecauseOfSpecs(int iDir) {
  _InactiveBecauseOfSpecs = true;
  if (iDir == kWholeRibbon)
    _InactiveEnds = EndBit(kBackward) | EndBit(kForward);
  else
    _InactiveEnds |= EndBit(iDir);
}

// Only kWholeRibbon drops the ribbon-wide flag; clearing one end leaves that flag as it is.
void ZIMRlmRib::UnsetInactiveBecauseOfSpecs(int iDir) {
  if (iDir == kWholeRibbon) {
    _InactiveBecauseOfSpecs = false;
    _InactiveEnds = 0;
  } else {
    _InactiveEnds &= ~EndBit(iDir);
  }
}

// For one end the result is the masked bit itself, not necessarily 1, so test it against zero. For
// kWholeRibbon it is the ribbon-wide flag as 0 or 1.
int ZIMRlmRib::IsInactiveBecauseOfSpecs(int iDir) const {
  if (iDir == kWholeRibbon) return _InactiveBecauseOfSpecs ? 1 : 0;
  return static_cast<int>(_InactiveEnds & EndBit(iDir));
}

void ZIMRlmRib::SetExtrDirection(int iDir) {
  // Anything but a real direction is an error here, whereas SetRelimCandidateIndex ignores it
  // silently.
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  _ExtrDirection |= EndBit(iDir);
}

void ZIMRlmRib::UnsetExtrDirection(int iDir) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  _ExtrDirection &= ~EndBit(iDir);
}

bool ZIMRlmRib::HasToExtrPropag(int iDir) const {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
  return (_ExtrDirection & EndBit(iDir)) != 0;
}

// ---- Marks

void ZIMRlmRib::SetRelimCandidateIndex(int iDir, int iIndex) {
  // The check also guards the array, since iDir is used directly as its index.
  if (IsADirection(iDir)) _RelimCandidateIndex[iDir] = iIndex;
}

void ZIMRlmRib::SetEdgesNamer(std::unique_ptr<ZIMRlmRibEdgesNamer> iNamer) { _EdgesNamer = std::move(iNamer); }

// ---- Sections and owner links

ZIMRlmNuplet* ZIMRlmRib::GetRlmNuplet(int iIndex) const {
  auto* nuplet = ToRlmNuplet(GetNuplet(iIndex));
  ZIM_RETURN_IF_NULL(nuplet, nullptr);
  return nuplet;
}

ZIMRlmMacroTool* ZIMRlmRib::GetRlmMacroTool() const { return ToRlmMacroTool(GetMacroTool()); }

// Sets the owner link of the sections now in the ribbon, null to detach them; sections that are
// not ZIMRlmNuplet are skipped. The methods below that move sections call it around the base
// operation to keep the links in step with the list.
void ZIMRlmRib::SetOwnerRib(ZIMRlmRib* iOwner) {
  for (ZIMTopRibNuplet* nuplet : _Nuplets)
    if (auto* section = ToRlmNuplet(nuplet)) section->SetOwnerRib(iOwner);
}

void ZIMRlmRib::SetList(const ZIMListPtrZIMTopRibNuplet& iList, int iFirst, int iLast, int iDir) {
  // Filling is allowed only once: sections already present would otherwise be mixed with or
  // replaced by the new ones.
  if (GetSize() != 0) ThrowInternalError(kCodeBadSectionList);
  ZIMTopRib::SetList(iList, iFirst, iLast, iDir);
  SetOwnerRib(this);
}

int ZIMRlmRib::InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
                        int& ioLast, bool iFlag, ZIMJointRecord iRecordAfter) {
  // The sections that the insertion drops or chains as extras leave this ribbon without owner.
  SetOwnerRib(nullptr);
  const int result =
      ZIMTopRib::InsertAt(ioIndex, iDir, std::move(iRecord), ioList, ioFirst, ioLast, iFlag, std::move(iRecordAfter));
  SetOwnerRib(this);
  return result;
}

void ZIMRlmRib::RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra) {
  // Owner links are touched only when the removed sections are kept as extras. They are then
  // cleared beforehand and given back to what remains in the ribbon, so the extras end up without
  // owner.
  if (!iKeepAsExtra) {
    ZIMTopRib::RemoveFrom(ioIndex, iDir, iKeepAsExtra);
    return;
  }
  SetOwnerRib(nullptr);
  ZIMTopRib::RemoveFrom(ioIndex, iDir, iKeepAsExtra);
  SetOwnerRib(this);
}

ZIMListPtrZIMTopRibNuplet ZIMRlmRib::ExtractFrom(int& ioIndex, int iDir, int& oStart, int& oEnd) {
  // Clearing must precede the extraction: afterwards the extracted sections are out of reach of
  // SetOwnerRib, and they would go to the caller still naming this ribbon as owner.
  SetOwnerRib(nullptr);
  ZIMListPtrZIMTopRibNuplet extracted = ZIMTopRib::ExtractFrom(ioIndex, iDir, oStart, oEnd);
  SetOwnerRib(this);
  return extracted;
}

void ZIMRlmRib::ExtractNuplets(ZIMListPtrZIMTopRibNuplet& ioList) {
  // Unlike ExtractFrom, the links are not restored afterwards.
  SetOwnerRib(nullptr);
  ZIMTopRib::ExtractNuplets(ioList);
}

void ZIMRlmRib::MergeEndVertexWithLinkCell() {
  // Section indices start at 1, so a lower start means that there is no range to walk.
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
    if (ZIMRlmNuplet* nuplet = GetRlmNuplet(index)) nuplet->MergeEndVertexWithLinkCell();
}

bool ZIMRlmRib::MakeAndAddNupletWithInits(int iDir, std::span<const ZIMRibSupportInit> iInits, ZIMCell* iCell,
                                          bool iCheckStart) {
  const bool isMade = ZIMTopRib::MakeAndAddNupletWithInits(iDir, iInits, iCell, iCheckStart);
  if (!isMade) return isMade;

  // The end from which the ribbon was made is its start when it grows forwards.
  const int index = iDir == kForward ? GetStartOfRib() : GetEndOfRib();
  // From here on the result stays isMade: a missing cell, an index outside the ribbon or a section
  // that is not kRlmOut only skips the extrapolation contact.
  if (!iCell || !HasIndex(index)) return isMade;
  ZIMRlmNuplet* nuplet = GetRlmNuplet(index);
  if (!nuplet || nuplet->GetRlmType() != ZIMRlmNuplet::kRlmOut) return isMade;
  // The contact goes to the end opposite the growth. The expression 3 - skin index picks the other
  // of supports 1 and 2: skin 1 gives 2, skin 2 gives 1.
  nuplet->SetExtrapolationContactCell(-iDir, 3 - nuplet->GetSkinIndex(), iCell, false, nullptr, false);
  return isMade;
}

void ZIMRlmRib::TransferComplementData(int iDir, ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo) {
  TransferRelimComplementData(GetSoftwareConfiguration(), iDir, iFrom, iTo);
}

// ---- Debugging

void ZIMRlmRib::Dump(ZIMQRXOutput& ioOut, int iLevel) {
  // A positive level gives the base dump instead of the short one.
  if (iLevel > 0) {
    ZIMTopRib::Dump(ioOut);
    return;
  }
  ioOut << "\n\n---- ZIMRlmRib_" << GetTag() << " de numscar : " << _NumScar;
  if (_RibToRelimit) ioOut << " a un _RibToRelimit : " << _RibToRelimit->GetTag();

  const bool backward = HasToPropag(kBackward), forward = HasToPropag(kForward);
  if (backward && forward)
    ioOut << " propag Back + Forw ";
  else if (backward)
    ioOut << " propag Back ";
  else if (forward)
    ioOut << " propag Forw ";
  else
    ioOut << " no propag";

  for (int index = 1; index <= GetSize(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ioOut << "\n-- Nup[" << index << "]_" << nuplet->GetTag();
    const bool isStart = index == GetStartOfRib(), isEnd = index == GetEndOfRib();
    if (isStart) ioOut << "   (= _StartOfRib) ";
    if (isEnd) ioOut << "   (= _EndOfRib)   ";
    if (!isStart && !isEnd) ioOut << kNoMark;

    ZIMCell* track = nuplet->GetTrack(1);
    // A section without a track ends the whole dump, whereas a track that is not an edge only
    // skips to the next section.
    ZIM_RETURN_IF_NULL(track);
    auto* edge = ZIMCast<ZIMEdge>(track);
    if (!edge) {
      ioOut << "     n'est pas une edge : dim = " << track->GetDimension();
      continue;
    }
    ZIMVertex* startVertex = edge->GetStartVertex();
    ZIMVertex* endVertex = edge->GetEndVertex();
    ZIM_RETURN_IF_NULL(startVertex && endVertex);
    ZIMVertex* atStart = nuplet->GetEndVertex(kAtStart, 1);
    ZIMVertex* atEnd = nuplet->GetEndVertex(kAtEnd, 1);
    ZIM_RETURN_IF_NULL(atStart && atEnd);
    ioOut << "   Edge = " << edge->GetTag() << "   StV = " << startVertex->GetTag()
          << " & EnV = " << endVertex->GetTag();
    // The section's own end vertices are written only when they differ from both vertices of the
    // track edge, so these marks show where the section does not stop at an end of its edge.
    if (atStart != startVertex && atStart != endVertex) ioOut << " & StNup = " << atStart->GetTag();
    if (atEnd != startVertex && atEnd != endVertex) ioOut << " & EnNup = " << atEnd->GetTag();
  }
}
