// The section's life, its context, its copies, its marks, its extra sections and its candidates.

#include "ribbon/model/ZIMTopRibNuplet.h"

#include <algorithm>
#include <utility>

#include "base/debug.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"

namespace {

/// A step of a destructor, whose failure must neither escape nor prevent the next.
template <class Step>
void Attempt(const Step& iStep) noexcept {
  // Only exceptions derived from std::exception stop here. Any other type that left the step would
  // run into the noexcept and end the program.
  try {
    iStep();
  } catch (const std::exception&) {
    ZIMQRXnull();
  }
}

}  // namespace

ZIMTopRibNuplet::ZIMTopRibNuplet(int iNbSupports) {
  const auto count = static_cast<std::size_t>(iNbSupports);
  // The slots are laid out once. With 2 supports _Slots views _UsualSlots inside the object; with
  // 3 it views a block of three on the heap. As _Slots may point into the section itself, a
  // bytewise move of the section would leave it pointing at the old place.
  if (count <= _UsualSlots.size()) {
    _Slots = std::span(_UsualSlots.data(), count);
    return;
  }
  _MoreSlots = std::make_unique<Slot[]>(count);
  _Slots = std::span(_MoreSlots.get(), count);
}

ZIMTopRibNuplet::~ZIMTopRibNuplet() {
  // Most sections have no extrapolation, display or completion ribbon left: those steps are skipped for them.
  if (!_Extrapolations.empty()) Attempt([this] { DeleteExtrapolationRibbons(); });
  Attempt([this] { DestroyTracks(false); });
  // This follows the extrapolation ribbons because DeleteExtrapolationRibbons reaches the macro
  // tool through _Tool. From here on GetTool throws, so a step that needs the tool belongs above.
  Attempt([this] { SetTool(nullptr); });
  ZIMTopRibNuplet::UnsetGeoNuplet();
  _Candidates.end.reset();
  _Candidates.start.reset();
  if (!_DebugGeometry.IsEmpty()) Attempt([this] { CleanDebug(); });
  RemoveExtraNuplets();
  ReleaseContactCells();
  for (ZIMTopRib* ribbon : {_CompletionRibbons.end, _CompletionRibbons.start})
    if (ribbon) DeleteWithMacroTool(ribbon);
}

void ZIMTopRibNuplet::DeleteExtrapolationRibbons() {
  for (ZIMPerEnd<Extrapolation>& extrapolations : _Extrapolations) {
    for (const int end : kBothEnds) {
      ZIMTopRib*& ribbon = extrapolations[end].ribbon;
      // A switch ribbon belongs to the macro tool, so it is neither deleted nor forgotten here.
      // For the others, the entry is emptied before the deletion, so it never holds a deleted
      // ribbon.
      if (ribbon && !GetMacroTool()->IsASwitchRibbon(ribbon)) DeleteWithMacroTool(std::exchange(ribbon, nullptr));
    }
  }
}

// Supports and context

void ZIMTopRibNuplet::SetSupport(int iSupport, const ZIMTopRibSupport& iModel) {
  Slot& slot = SlotOf(iSupport);
  std::optional<ZIMTopRibSupport>& support = slot.support;
  // A first support leaves the geometric section alone; replacing one drops it, as it was solved
  // on the former support. When iModel is the stored object itself there is nothing to copy and
  // the geometric section stays, but the track and end vertices are still released below.
  if (!support) {
    support.emplace(iModel);
  } else if (&*support != &iModel) {
    if (_GeoNuplet) UnsetGeoNuplet();
    *support = iModel;
  }
  // The support starts without track, end vertices or contacts. Letting go of them changes nothing where the section
  // has none: on a new section no support has a track yet, so no shared track is released either. The display of the
  // tracks, when it is on, is redrawn by the release as ever.
  const auto isBare = [&] {
    if (GetTopRibDebug(kTracksChannel)) return false;
    // The candidates of both directions count, because forgetting a contact also forgets the
    // candidates found beyond it.
    if (slot.endVertexEdge || _Candidates[kAtStart] || _Candidates[kAtEnd]) return false;
    for (const int end : kBothEnds) {
      const CachedContact& contact = slot.contacts[end];
      if (contact.type != kContactNotComputed || contact.linkCell || contact.isConfused) return false;
    }
    return std::ranges::none_of(_Slots, [](const Slot& iOther) { return iOther.track || iOther.isVertexTrack; });
  };
  if (isBare()) return;
  for (const int end : kBothEnds) SwapEndVertex(nullptr, iSupport, end);
  SwapTrack(iSupport, nullptr);
}

int ZIMTopRibNuplet::GetSuppIndex(const ZIMTopRibSupport* iSupport) const {
  // The test of iSupport keeps a null argument from matching a slot that has no support yet, for
  // which SupportIn gives null as well.
  for (int support = 1; iSupport && support <= GetDimension(); ++support)
    if (SupportIn(SlotOf(support)) == iSupport) return support;
  return 0;
}

int ZIMTopRibNuplet::TransSupp(int iRank, bool iTranslate) const {
  if (!iTranslate) return iRank;
  const ZIMTopRibMacroTool* macroTool = GetTool()->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, 0);
  return macroTool->GetPosRolling(iRank);
}

// _LinkIndex holds one link at a time, so the old macro tool is left with the index that it gave
// before the new one overwrites it. Two tools with the same macro tool still cause an unlink and a
// new link, and the index may then change.
void ZIMTopRibNuplet::SetTool(ZIMTopRibTool* iTool) {
  if (iTool == _Tool) return;
  ZIMTopRibMacroTool* from = _Tool ? _Tool->GetMacroTool() : nullptr;
  ZIMTopRibMacroTool* to = iTool ? iTool->GetMacroTool() : nullptr;
  if ((_Tool && !from) || (iTool && !to)) ZIMQRXnull();
  if (from) from->UnLinkNuplet(_LinkIndex);
  _LinkIndex = to ? to->LinkNuplet(this) : 0;
  _Tool = iTool;
}

ZIMTopRibMacroTool* ZIMTopRibNuplet::GetMacroTool() const { return Required(GetTool()->GetMacroTool()); }

ZIMBody* ZIMTopRibNuplet::GetCreationBody() const {
  ZIMBody* body = GetTool()->GetCreationBody();
  ZIM_RETURN_IF_NULL(body, nullptr);
  return body;
}

ZIMGeoFactory* ZIMTopRibNuplet::GetFactory() const {
  const ZIMBody* body = GetCreationBody();
  return body ? body->GetFactory() : nullptr;
}

ZIMDomain* ZIMTopRibNuplet::GetSupportDomain(int iSupport) const { return GetTool()->GetSupportDomain(iSupport); }

ZIMBody* ZIMTopRibNuplet::GetSupportBody(int iSupport) const { return GetTool()->GetSupportBody(iSupport); }

// Geometric section

void ZIMTopRibNuplet::SetGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  // Without this return, setting the same geometric section again would release it first, and
  // delete it when this section is its last user.
  if (iGeoNuplet == _GeoNuplet) return;
  if (_GeoNuplet) UnsetGeoNuplet();
  _GeoNuplet = iGeoNuplet;
  if (_GeoNuplet) _GeoNuplet->AddUser();
}

void ZIMTopRibNuplet::UnsetGeoNuplet() {
  // Shared by two sections, the geometry goes from 2 users to 1 at the first release and stays;
  // the second brings it to 0 and deletes it. A second call on the same section finds null and
  // does not count down again.
  ZIMTopRibGeoNuplet* former = std::exchange(_GeoNuplet, nullptr);
  if (!former) return;
  former->RemoveUser();
  if (former->GetNbOfUsers() == 0) delete former;
}

// Copies

ZIMTopRibNuplet* ZIMTopRibNuplet::Clone() { return GetTool()->CloneNuplet(this); }

// iFrom needs at least as many supports as this section: GetSupp throws at the first one missing,
// when the earlier ones are already replaced. The lock, the completed mark and the exact
// interpolation marks are not copied here.
void ZIMTopRibNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIM_RETURN_IF_NULL(iFrom);
  for (int support = 1; support <= GetDimension(); ++support) {
    SetSupport(support, *iFrom->GetSupp(support));
    SlotOf(support).relimStates = iFrom->SlotOf(support).relimStates;
  }
  // The copy gets a link and an index of its own in the same macro tool; the index of iFrom is
  // never taken over.
  SetTool(iFrom->_Tool);
  _IsTransition = iFrom->_IsTransition;
  _Orientation = iFrom->_Orientation;
  _IsSigma = iFrom->_IsSigma;
}

void ZIMTopRibNuplet::CreateInvertedCloneNuplets(const ZIMListPtrZIMTopRibNuplet& iSections,
                                                 ZIMListPtrZIMTopRibNuplet& ioClones) {
  for (ZIMTopRibNuplet* section : iSections) {
    ZIMTopRibTool* tool = GetTool();
    ZIM_RETURN_IF_NULL(section);
    ZIMTopRibGeoNuplet* geometry = section->GetGeoNuplet();
    // Until the clone takes it, this pointer owns the copied geometry and deletes it on any early
    // way out. Only the copy is reversed; the geometry of the section, which others may share,
    // stays as it is.
    std::unique_ptr<ZIMTopRibGeoNuplet> inverted(tool->CloneGeoNuplet(geometry));
    ZIM_RETURN_IF_NULL(inverted);
    inverted->SetCommonTrackOrientation(static_cast<short>(-geometry->GetCommonTrackOrientation()));

    std::unique_ptr<ZIMTopRibNuplet> clone(tool->CloneNuplet(section));
    ZIM_RETURN_IF_NULL(clone);
    clone->SwitchToNewGeoNuplet(inverted.get());
    // The user count tells who owns the geometry now. Once it has a user, the last user deletes
    // it, so the pointer must let go or it would be deleted twice.
    if (inverted->GetNbOfUsers() > 0) inverted.release();  // The clone has taken it.

    // The tracks now lie on the reversed geometry, so an orientation of 1 becomes -1. The two
    // sections then point at each other, and neither owns the other.
    clone->_Orientation = -section->_Orientation;
    clone->_Clone = section;
    section->_Clone = clone.get();
    ioClones.Append(clone.release());
  }
}

// Marks

void ZIMTopRibNuplet::SetVertexIsOnExactInterpol(bool iIsOn, int iEnd) {
  // A value that is neither an end nor kBothDirections changes nothing and raises no error.
  for (const int end : kBothEnds)
    if (iEnd == end || iEnd == kBothDirections) _IsOnExactInterpol[end] = iIsOn;
}

ZIMTopRibNuplet::StateOfNuplet ZIMTopRibNuplet::GetRelimState(int iEnd, int iSupport) const {
  RequireDirection(iEnd);
  return SlotOf(iSupport).relimStates[iEnd];
}

void ZIMTopRibNuplet::SetRelimState(int iEnd, int iSupport, StateOfNuplet iState) {
  RequireDirection(iEnd);
  SlotOf(iSupport).relimStates[iEnd] = iState;
}

void ZIMTopRibNuplet::GetComplFaceForConversion(int iSupport, ZIMFace*& oFace, int& oSide) const {
  oFace = nullptr;
  // The limit is on the index alone, not on the number of supports as in the setter. Supports 1
  // and 2 of a section with three can be read, and give a null face and kSolAny.
  if (iSupport > 2) ThrowInternalError(kCodeBadSupportIndex);
  oFace = SlotOf(iSupport).conversionFace;
  oSide = SlotOf(iSupport).conversionSide;
}

void ZIMTopRibNuplet::SetComplFaceForConversion(int iSupport, ZIMFace* iFace, int iSide) {
  if (GetDimension() != 2) ThrowInternalError(kCodeBadSupportIndex);
  SlotOf(iSupport).conversionFace = iFace;
  SlotOf(iSupport).conversionSide = iSide;
}

bool ZIMTopRibNuplet::GetSplitWithMoreThanOneFace(int iSupport) const {
  // Answered before SlotOf, which throws for -1.
  if (iSupport == kCombinedSupports) return true;
  const ZIMTopRibSupport* support = SupportIn(SlotOf(iSupport));
  ZIM_RETURN_IF_NULL(support, false);
  return support->GetSplitWithMoreThanOneFace();
}

void ZIMTopRibNuplet::SetSplitWithMoreThanOneFace(const ZIMSupportFlags& iFlags) {
  for (int support = 1; support <= GetDimension(); ++support)
    GetSupp(support)->SetSplitWithMoreThanOneFace(iFlags.at(support - 1));
}

// Extra sections

void ZIMTopRibNuplet::SetExtraNuplet(int iEnd, ZIMTopRibNuplet* iSection) {
  // Walks to the last section of the chain. If this section already has A at that end, a new B is
  // hung on A, not here. A null iSection leaves the chain unchanged.
  ZIMTopRibNuplet* last = this;
  while (ZIMTopRibNuplet* next = last->NextExtraNuplet(iEnd)) last = next;
  last->_Extras[StartElseEnd(iEnd)] = iSection;
  if (iSection) iSection->DisplayAsExtra();
}

ZIMTopRibNuplet* ZIMTopRibNuplet::ExtractExtraNuplet(int iEnd) {
  return std::exchange(_Extras[StartElseEnd(iEnd)], nullptr);
}

void ZIMTopRibNuplet::RemoveExtraNuplets() {
  // Deleting the first extra section is enough: its own destructor comes back here and deletes the
  // next one, down to the end of the chain.
  for (const int end : kBothEnds) delete ExtractExtraNuplet(end);
}

// Candidates

ZIMTopRibNupletCand* ZIMTopRibNuplet::GetNupletCand(int iDirection) {
  RequireDirection(iDirection);
  std::unique_ptr<ZIMTopRibNupletCand>& candidates = _Candidates[iDirection];
  // The enumeration is made once and returned again until DeleteNupletCand drops it, which ends
  // the life of the pointers handed out. A failed creation leaves the entry null, so the next call
  // tries again.
  if (!candidates) candidates = GetTool()->CreateNupletCand(iDirection, this);
  ZIM_RETURN_IF_NULL(candidates, nullptr);
  return candidates.get();
}

ZIMTopRibSupCand* ZIMTopRibNuplet::GetSupCand(int iDirection, int iSupport) {
  const ZIMTopRibNupletCand* candidates = GetNupletCand(iDirection);
  // Supports count from 1 and the enumeration from 0, so support 1 reads entry 0.
  ZIMTopRibSupCand* supports = candidates ? candidates->ReadSupCandidate(iSupport - 1) : nullptr;
  ZIM_RETURN_IF_NULL(supports, nullptr);
  return supports;
}

ZIMTopRibSupCand* ZIMTopRibNuplet::HasSupCand(int iDirection, int iSupport) const {
  // Unlike GetNupletCand, this creates nothing and does not check the direction: any value other
  // than kAtStart reads the end.
  const auto& candidates = _Candidates[StartElseEnd(iDirection)];
  return candidates ? candidates->ReadSupCandidate(iSupport - 1) : nullptr;
}

void ZIMTopRibNuplet::DeleteNupletCand(int iDirection) {
  if (iDirection == kBothDirections) {
    _Candidates = {};
    return;
  }
  RequireDirection(iDirection);
  _Candidates[iDirection].reset();
}

// What only some families can answer

bool ZIMTopRibNuplet::IsIsoTopoSpecMatchingSet(int /*iSupport*/) { ThrowInternalError(kCodeBadSupportIndex); }

void ZIMTopRibNuplet::UpdateWithJournal(ZIMQRXJournalList* /*iJournal*/, ZIMSewingCompl& /*ioComplement*/) {
  ThrowInternalError(kCodeBadGeometry);
}
