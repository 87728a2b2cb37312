/*
 * Section lists sit in one vector, of which the first _NbLists are in use and the rest only
 * reserved. AppendSize makes room, AddNextList moves the boundary by one, and GetList checks its
 * position, from 1, against the lists in use, so a reserved list cannot be reached early. Only
 * CleanNuplets deletes sections; the other operations handle the pointers alone.
 */
#include "ribbon/model/ZIMArrayOfNupletsLists.h"

#include <source_location>
#include <utility>

#include "base/debug.h"
#include "ribbon/model/ZIMTopRibNuplet.h"

namespace {

// The default argument is evaluated at the call, so the error names the check that failed and not
// this helper.
void Require(bool iCondition, std::source_location iWhere = std::source_location::current()) {
  if (!iCondition) ThrowInternalError(kCodeBadSectionIndex, iWhere);
}

}  // namespace

ZIMListPtrZIMTopRibNuplet& ZIMArrayOfNupletsLists::GetList(int iList) {
  Require(iList >= 1 && iList <= _NbLists);
  return _Lists[iList - 1];
}

const ZIMListPtrZIMTopRibNuplet& ZIMArrayOfNupletsLists::GetList(int iList) const {
  Require(iList >= 1 && iList <= _NbLists);
  return _Lists[iList - 1];
}

ZIMTopRibNuplet* ZIMArrayOfNupletsLists::GetNupletInList(int iList, int iPosition) const {
  const ZIMListPtrZIMTopRibNuplet& list = GetList(iList);
  Require(iPosition >= 1 && iPosition <= list.Size());
  return list[iPosition];
}

void ZIMArrayOfNupletsLists::AppendSize(int iCount) {
  Require(IsFree() || !IsEmpty());
  if (iCount > 0) _Lists.resize(_NbLists + iCount);
}

void ZIMArrayOfNupletsLists::AddNextList() {
  Require(_NbLists < std::ssize(_Lists));
  ++_NbLists;
}

// A copy leaves both arrays naming the same sections, so only one of them may later go through
// CleanNuplets.
void ZIMArrayOfNupletsLists::AppendNupletsLists(ZIMArrayOfNupletsLists& ioOther, int iFirst, int iCount, bool iMove) {
  Require(iCount >= 0 && _NbLists + iCount <= std::ssize(_Lists));
  for (int list = iFirst; list < iFirst + iCount; ++list) {
    AddNextList();
    Require(GetLastList().IsEmpty());
    GetLastList().Append(ioOther.GetList(list));
    if (iMove) ioOther.GetList(list).RemoveAll();
  }
}

void ZIMArrayOfNupletsLists::ReplaceNupletsLists(int iList, const ZIMListPtrZIMTopRibNuplet& iSections) {
  GetList(iList) = iSections;
}

void ZIMArrayOfNupletsLists::ReplaceNupletsLists(int iFirst, const ZIMArrayOfNupletsLists& iOther) {
  // No list is brought into use here: three lists placed from position 2 need four in use already.
  Require(iFirst + iOther._NbLists - 1 <= _NbLists);
  for (int list = 1; list <= iOther._NbLists; ++list) ReplaceNupletsLists(iFirst + list - 1, iOther.GetList(list));
}

void ZIMArrayOfNupletsLists::StealData(ZIMArrayOfNupletsLists& ioOther) {
  Require(IsFree());
  _Lists.swap(ioOther._Lists);
  std::swap(_NbLists, ioOther._NbLists);
}

void ZIMArrayOfNupletsLists::Downsize(int iNbLists) {
  Require(iNbLists <= _NbLists);
  // Checked before the count drops, since GetList refuses what lies beyond it. The emptied lists
  // stay reserved for AddNextList.
  for (int list = iNbLists + 1; list <= _NbLists; ++list) Require(GetList(list).IsEmpty());
  _NbLists = iNbLists;
}

void ZIMArrayOfNupletsLists::CleanNuplets(int iKeptList, bool iResetCount) {
  if (IsFree()) return;
  for (int list = 1; list <= _NbLists; ++list) {
    if (list == iKeptList) continue;
    for (ZIMTopRibNuplet*& section : GetList(list)) {
      delete std::exchange(section, nullptr);
      DebugStop(kRemovedSectionsChannel, "Last Nuplet removed");
    }
    GetList(list).RemoveAll();
  }
  if (!iResetCount) return;
  // A count of zero would put a kept list out of reach.
  Require(iKeptList == kKeepNone);
  _NbLists = 0;
}

// The kept list is only exempt from the check: it is dropped like the others, so its sections must
// be held elsewhere.
void ZIMArrayOfNupletsLists::Clean(bool iCheckEmpty, int iKeptList) {
  if (iCheckEmpty)
    for (int list = 1; list <= _NbLists; ++list) Require(list == iKeptList || GetList(list).IsEmpty());
  _Lists.clear();
  _NbLists = 0;
}
