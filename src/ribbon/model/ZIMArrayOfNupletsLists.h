#pragma once

#include <vector>

#include "base/ZIMPooledAllocator.h"
#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

/// What a computation step yields: one list of consecutive sections for each solution.
///
/// Lists are reserved, then brought into use one by one; references to them hold until more are reserved. The array
/// does not own the sections, though CleanNuplets deletes them. Any misuse throws kCodeBadSectionIndex.
class ZIMArrayOfNupletsLists : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMArrayOfNupletsLists);

  /// Where an operation takes a list to spare.
  static constexpr int kKeepNone = 0;

  ZIMArrayOfNupletsLists() = default;
  ZIMArrayOfNupletsLists(const ZIMArrayOfNupletsLists&) = delete;
  ZIMArrayOfNupletsLists& operator=(const ZIMArrayOfNupletsLists&) = delete;

  // The lists in use

  int GetNbLists() const { return _NbLists; }
  bool IsEmpty() const { return _NbLists == 0; }
  /// Nothing is even reserved.
  bool IsFree() const { return _Lists.empty(); }
  /// The same array, or both free.
  bool IsArrayAllocationIdentical(const ZIMArrayOfNupletsLists& iOther) const {
    return this == &iOther || (IsFree() && iOther.IsFree());
  }
  ZIMListPtrZIMTopRibNuplet& GetList(int iList);
  const ZIMListPtrZIMTopRibNuplet& GetList(int iList) const;
  ZIMListPtrZIMTopRibNuplet* GetListPtr(int iList) { return &GetList(iList); }
  ZIMListPtrZIMTopRibNuplet& GetLastList() { return GetList(_NbLists); }
  ZIMListPtrZIMTopRibNuplet* GetLastListPtr() { return &GetLastList(); }
  int GetNbNupletsInList(int iList) const { return GetList(iList).Size(); }
  ZIMTopRibNuplet* GetNupletInList(int iList, int iPosition) const;

  // Filling

  /// Reserves that many lists after those in use. Refused when some are reserved and none is in use.
  void AppendSize(int iCount);
  /// Brings the next reserved list into use.
  void AddNextList();
  /// Copies, or moves, lists of the other array into reserved ones.
  void AppendNupletsLists(ZIMArrayOfNupletsLists& ioOther, int iFirst, int iCount, bool iMove);
  void ReplaceNupletsLists(int iList, const ZIMListPtrZIMTopRibNuplet& iSections);
  void ReplaceNupletsLists(int iFirst, const ZIMArrayOfNupletsLists& iOther);
  /// Takes all that the other holds. This array must be free, and the other becomes so.
  void StealData(ZIMArrayOfNupletsLists& ioOther);

  // Emptying

  /// Takes the last lists, which must be empty, out of use.
  void Downsize(int iNbLists);
  /// Deletes the sections of all lists but the kept one. With iResetCount none may be kept, and none stays in use.
  void CleanNuplets(int iKeptList, bool iResetCount);
  /// Frees the array and deletes no section. With iCheckEmpty, only the kept list may still hold any.
  void Clean(bool iCheckEmpty, int iKeptList);

 private:
  /// Those in use, then those reserved. A step makes and drops arrays by the dozen, so that their room is pooled.
  std::vector<ZIMListPtrZIMTopRibNuplet, ZIMPooledAllocator<ZIMListPtrZIMTopRibNuplet>> _Lists;
  int _NbLists = 0;
};
