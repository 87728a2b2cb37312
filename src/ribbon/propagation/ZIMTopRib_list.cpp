// Filling, trimming, handing over and copying the list of sections of a ribbon.

#include <algorithm>
#include <utility>

#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

namespace {

/// An end that has lost its neighbour must compute its contacts again.
void ForgetContacts(ZIMTopRibNuplet& ioNuplet, int iSide, int iNbSupports) {
  for (int support = 1; support <= iNbSupports; ++support) ioNuplet.SetContactType(iSide, kContactNotComputed, support);
}

}  // namespace

// Filling

void ZIMTopRib::SetList(const ZIMListPtrZIMTopRibNuplet& iList, int iFirst, int iLast, int iDir) {
  if (!_Nuplets.IsEmpty() || !IsADirection(iDir)) ThrowInternalError(kCodeBadSectionList);
  _Nuplets = iList;
  // One joint record goes with each section, so the two lists must keep the same length and order.
  _Connexions.Resize(GetSize());
  if (iDir == kForward) {
    _StartOfRib = iFirst;
    _EndOfRib = iLast;
  } else {
    _Nuplets.Reverse();
    // Reversal mirrors the bounds: with 5 sections, 1 to 3 becomes 3 to 5.
    _StartOfRib = GetSize() - iLast + 1;
    _EndOfRib = GetSize() - iFirst + 1;
  }

  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kTracksChannel)) {
    for (ZIMTopRibNuplet* nuplet : _Nuplets)
      if (nuplet) nuplet->ShowTrack();
    debug->CheckPoint("SetList Tracks");
  }
}

// Trimming

bool ZIMTopRib::RemoveNuplet(int iIndex, bool iResetType) {
  if (iIndex == 0) return false;
  delete GetNuplet(iIndex);
  _Nuplets.RemovePosition(iIndex);
  _Connexions.RemovePosition(iIndex);
  if (iIndex <= _EndOfRib) --_EndOfRib;
  if (iResetType) _Type = ZIMRibClosure::kUndecided;
  return true;
}

// Cuts in two stages: the sections beyond are first disposed of while their slots stay, so that
// the indices hold during the loop, then the slots are dropped. Going backward, ioIndex comes back
// as 1. Any direction other than kBackward counts as forward.
void ZIMTopRib::RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra) {
  const int dir = iDir == kBackward ? kBackward : kForward;
  if (ioIndex == (dir == kForward ? GetSize() : 1)) return;
  ZIMTopRibNuplet* newEnd = GetNuplet(ioIndex);
  // Read before the cut, since both the loop and DropSlotsBeyond need the exported range in the
  // old numbering.
  const int firstExported = LastExported(kBackward), lastExported = LastExported(kForward);

  for (int index = ioIndex + dir; HasIndex(index); index += dir) {
    ZIMTopRibNuplet* nuplet = _Nuplets[index];
    if (!nuplet) continue;
    // The tracks of an exported section belong to the result, and must not die with it.
    if (index >= firstExported && index <= lastExported) nuplet->ClearOutputs();
    // A section with a track on support 1 can live on as an extra of the new end; otherwise it is
    // deleted, once no tool in the list refers to it as its previous section.
    if (iKeepAsExtra && nuplet->GetTrack(1)) {
      newEnd->SetExtraNuplet(dir, nuplet);
    } else {
      CleanPrevNuplet(nuplet);
      delete nuplet;
    }
    // Emptied at once, because the next CleanPrevNuplet walks the whole list and would otherwise
    // read a deleted section.
    _Nuplets[index] = nullptr;
  }
  DropSlotsBeyond(ioIndex, dir, firstExported, lastExported);
  ReopenAt(ioIndex, dir);
}

// Nothing is deleted: the sections beyond ioIndex pass to the caller in their list order. oStart
// and oEnd are positions in the returned list, 0 when it holds no effective section, and -1 when
// there was nothing to extract.
ZIMListPtrZIMTopRibNuplet ZIMTopRib::ExtractFrom(int& ioIndex, int iDir, int& oStart, int& oEnd) {
  oStart = oEnd = -1;
  const int dir = iDir == kBackward ? kBackward : kForward;
  if (ioIndex == (dir == kForward ? GetSize() : 1)) return {};
  if (!HasIndex(ioIndex)) ThrowInternalError(kCodeBadSectionIndex);

  const int first = dir == kForward ? ioIndex + 1 : 1;
  const int last = dir == kForward ? GetSize() : ioIndex - 1;
  // Checked before anything is changed, so a joint record found here leaves the ribbon as it was.
  for (int index = first; index <= (dir == kForward ? first : last); ++index)
    if (_Connexions[index]) ThrowInternalError(kCodeImpossibleState);

  ZIMListPtrZIMTopRibNuplet extracted;
  for (int index = first; index <= last; ++index)
    if (_Nuplets[index] || dir == kBackward) extracted.Append(_Nuplets[index]);
  if (dir == kBackward && extracted.Last()) ForgetContacts(*extracted.Last(), kAtEnd, extracted.Last()->GetDimension());

  // With 8 sections, an effective part 3 to 7 and a forward cut at 5, sections 6 to 8 leave; 6 and
  // 7 are effective, which gives oStart 1 and oEnd 2.
  const int effectiveFirst = std::max(_StartOfRib, first), effectiveLast = std::min(_EndOfRib, last);
  const bool hasEffectivePart = effectiveFirst <= effectiveLast;
  oStart = hasEffectivePart ? effectiveFirst - first + 1 : 0;
  oEnd = hasEffectivePart ? effectiveLast - first + 1 : 0;

  DropSlotsBeyond(ioIndex, dir, LastExported(kBackward), LastExported(kForward));
  ReopenAt(ioIndex, dir);
  return extracted;
}

/// Removes the slots beyond a section, with their joint records, and renumbers the effective and the exported part.
void ZIMTopRib::DropSlotsBeyond(int& ioIndex, int iDir, int iFirstExported, int iLastExported) {
  const bool hasExportedPart = _ExportedStart && _ExportedEnd;
  if (iDir == kForward) {
    _Nuplets.Resize(ioIndex);
    _Connexions.Resize(ioIndex);
    // The whole effective part lay beyond the cut, so both bounds become 0, the mark of an empty
    // part.
    if (ioIndex < _StartOfRib) _StartOfRib = _EndOfRib = 0;
    _EndOfRib = std::min(_EndOfRib, ioIndex);

    // An exported part wholly beyond the cut is forgotten; one that straddles it now ends at the
    // section of the cut, the last one left.
    if (hasExportedPart && ioIndex < iFirstExported)
      RazExportedPart();
    else if (hasExportedPart && ioIndex < iLastExported)
      _ExportedEnd = _Nuplets.Last();
    return;
  }

  const int nbDropped = ioIndex - 1;
  // The kept sections and their joint records slide to the front by the same number of places,
  // which keeps them paired; only then are the tails cut.
  std::move(_Nuplets.begin() + nbDropped, _Nuplets.end(), _Nuplets.begin());
  std::move(_Connexions.begin() + nbDropped, _Connexions.end(), _Connexions.begin());
  _Nuplets.Resize(GetSize() - nbDropped);
  _Connexions.Resize(GetSize());
  if (_StartOfRib != 0 && _EndOfRib != 0) {
    // Cutting backward at 5 drops 4 slots: an effective part 3 to 7 becomes 1 to 3, while 1 to 3
    // becomes 0 to 0. The end is computed first because the start depends on whether anything is
    // left.
    _EndOfRib = std::max(0, _EndOfRib - nbDropped);
    _StartOfRib = std::max(_EndOfRib == 0 ? 0 : 1, _StartOfRib - nbDropped);
  }

  if (hasExportedPart && iLastExported < ioIndex)
    RazExportedPart();
  else if (hasExportedPart && iFirstExported < ioIndex)
    _ExportedStart = _Nuplets.First();
  // The section of the cut is now the first; callers go on with this new index.
  ioIndex = 1;
}

/// Makes a free end of the section beyond which the list was just cut.
void ZIMTopRib::ReopenAt(int iIndex, int iDir) {
  if (ZIMTopRibMacroTool* macroTool = GetMacroTool())
    if (const int ribNumber = macroTool->GetNumRibOfExit(this)) SetExit(iDir, macroTool, ribNumber);

  ZIMTopRibNuplet* end = GetNuplet(iIndex);
  ForgetContacts(*end, iDir, end->GetDimension());
  if (!IsClosed()) return;
  // Cutting a closed ribbon also frees its opposite end, so the contacts there are forgotten too,
  // and the closure has to be decided again.
  if (GetEndNupletIndex(-iDir) != 0) ForgetContacts(*GetEndNuplet(-iDir), -iDir, end->GetDimension());
  _Type = ZIMRibClosure::kUndecided;
}

void ZIMTopRib::CleanPrevNuplet(ZIMTopRibNuplet* iNuplet) {
  for (ZIMTopRibNuplet* nuplet : _Nuplets) {
    if (!nuplet) continue;
    ZIMTopRibTool* tool = nuplet->GetTool();
    if (tool->GetPrevNuplet() == iNuplet) tool->SetPrevNuplet(nullptr);
  }
}

void ZIMTopRib::CleanPrevNupletsOfAll() {
  for (int index = 1; index <= _Nuplets.Size(); ++index) {
    ZIMTopRibNuplet* section = _Nuplets[index];
    if (!section) continue;
    ZIMTopRibTool* tool = section->GetTool();
    // Mostly none: the tools keep a previous section only after a twist.
    const ZIMTopRibNuplet* previous = tool->GetPrevNuplet();
    if (!previous) continue;
    const int place = _Nuplets.Locate(previous);
    // RemoveAllNuplets deletes from first to last, so a previous section at or before this place
    // would be dead by this one's turn. Section 4 thus lets go of section 2, but may keep section
    // 6, which outlives it.
    if (place != 0 && place <= index) tool->SetPrevNuplet(nullptr);
  }
}

void ZIMTopRib::CleanExtraNuplets() {
  // Only the effective part is visited; with no effective part there is nothing to do.
  if (_StartOfRib == 0) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) GetNuplet(index)->RemoveExtraNuplets();
}

// Handing over

void ZIMTopRib::ExtractNuplets(ZIMListPtrZIMTopRibNuplet& ioList) {
  // The pointers are handed over before the list is emptied, and no section is deleted: from here
  // on the caller answers for them.
  ioList.Append(_Nuplets);
  _Nuplets.RemoveAll();
  _Connexions.RemoveAll();
  SetStartOfRib(0);
  SetEndOfRib(0, kForward);
}

bool ZIMTopRib::TransferNupletsTo(int iDir, ZIMTopRib* ioOther) {
  if (!IsADirection(iDir)) return false;
  ZIM_RETURN_IF_NULL(ioOther, false);

  // Saved first, because ExtractNuplets sets both bounds to 0.
  const int start = _StartOfRib, end = _EndOfRib;
  ZIMListPtrZIMTopRibNuplet nuplets;
  ExtractNuplets(nuplets);

  // Sections that lie beyond the effective part on the joined side are left to their macro tool, which deletes them.
  if (ioOther->GetSize() == 0) {
    ioOther->SetList(nuplets, start, end, kForward);
  } else if (start != 0) {
    int joint = ioOther->GetEndNupletIndex(iDir);
    // Forward, with the joint at 4 and sections 2 to 5 effective, the new end is 4 + 5 - 2 + 1 =
    // 8. Backward, sections from end down to 1 are handed over, so the start keeps its number.
    const int newEnd = iDir == kForward ? joint + end - start + 1 : start;
    int first = iDir == kForward ? start : end;
    int last = iDir == kForward ? nuplets.Size() : 1;
    ioOther->InsertAt(joint, iDir, nullptr, nuplets, first, last, false, nullptr);
    ioOther->SetEndOfRib(newEnd, iDir);
  }

  for (const int dir : kBothEnds)
    if (HasToPropag(dir)) ioOther->SetDirection(dir, true);
  return true;
}

// Copying

std::unique_ptr<ZIMTopRib> ZIMTopRib::CloneRib() {
  ZIMQRXnull();
  return nullptr;
}

std::unique_ptr<ZIMTopRib> ZIMTopRib::CloneRib(int, int) {
  ZIMQRXnull();
  return nullptr;
}

// The receiving ribbon must be empty, or SetList raises. The clones come without an effective
// part, which the callers set afterwards.
void ZIMTopRib::CloneNupletsOf(ZIMTopRib& iSource, int iFirst, int iLast) {
  SetMacroTool(iSource.GetMacroTool());
  _SelectBestList = iSource._SelectBestList;

  ZIMListPtrZIMTopRibNuplet clones;
  for (int index = iFirst; index <= iLast; ++index) {
    ZIMTopRibNuplet* nuplet = iSource.GetNuplet(index);
    clones.Append(nuplet->GetTool()->CloneNuplet(nuplet));
  }
  SetList(clones, 0, 0, kForward);
}

void ZIMTopRib::DuplicateContents(ZIMTopRib* iSource) {
  ZIM_RETURN_IF_NULL(iSource);
  CloneNupletsOf(*iSource, 1, iSource->GetSize());
  // The whole list was copied in order, so the indices of the source hold here unchanged.
  _StartOfRib = iSource->_StartOfRib;
  _EndOfRib = iSource->_EndOfRib;
  _Type = iSource->_Type;
  for (const int dir : kBothEnds)
    if (bool compulsory = false; iSource->HasToPropag(dir, &compulsory)) SetDirection(dir, compulsory);
}

void ZIMTopRib::DuplicateContents(ZIMTopRib* iSource, int iFirst, int iLast) {
  ZIM_RETURN_IF_NULL(iSource);
  CloneNupletsOf(*iSource, iFirst, iLast);
  // The whole copied range becomes effective, whatever part was effective in the source; an empty
  // copy gets 0 for both bounds.
  _StartOfRib = std::min(1, GetSize());
  _EndOfRib = GetSize();
  // A partial copy no longer joins up as its source did, so only a full one inherits the closure.
  _Type = iFirst == 1 && iLast == iSource->GetSize() ? iSource->_Type : ZIMRibClosure::kUndecided;

  // The exported part is clipped to the copied range and renumbered: with 2 to 6 exported and 4 to
  // 9 copied, 4 to 6 remain and become 1 to 3.
  const int firstExported = std::max(iFirst, iSource->LastExported(kBackward));
  const int lastExported = std::min(iLast, iSource->LastExported(kForward));
  if (firstExported > lastExported) return;
  UpdateExportedPart(kForward, 0, lastExported - iFirst + 1, false);
  UpdateExportedPart(kBackward, firstExported - iFirst + 1, 0, false);
}
