#pragma once

#include <memory>

#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"

/// The supports that may replace one support of a section in one direction, in the order in which they are to be tried.
///
/// It owns them. Those up to the cursor have been taken, and the later ones are new. Index 0 stands for keeping the
/// section's own support.
class ZIMTopRibSupCand : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibSupCand);

  ZIMTopRibSupCand() = default;
  ZIMTopRibSupCand(const ZIMTopRibSupCand&) = delete;
  ZIMTopRibSupCand& operator=(const ZIMTopRibSupCand&) = delete;
  ~ZIMTopRibSupCand() override;

  // Reading

  int GetNbSupportCandidates() const { return _Candidates.Size(); }
  ZIMListPtrZIMTopRibSupport& GetSupportCandidatesList() { return _Candidates; }
  /// Null out of range.
  ZIMTopRibSupport* ReadSupportCandidate(int iIndex) const;
  /// The support that the index stands for, beyond that end of the section. One that is out, where the section is not,
  /// is first moved onto a loop extension, which may add candidates.
  ZIMTopRibSupport* GetSupportCandidateOnly(int iIndex, int iSupport, ZIMTopRibNuplet* iSection, int iEnd);
  /// The same, moving the cursor to it.
  ZIMTopRibSupport* GetSupportCandidate(int iIndex, int iSupport, ZIMTopRibNuplet* iSection, int iEnd);

  // Adding. A support given by reference is copied, without its extension.

  /// Unless forced, it is left out when an equal one is listed. The first form answers true all the same.
  bool Add(const ZIMTopRibSupport& iSupport, bool iForce);
  bool Add(std::unique_ptr<ZIMTopRibSupport> iSupport, bool iForce);
  /// At that position, or last; false when an equivalent one is listed.
  bool AddIfNew(const ZIMTopRibSupport& iSupport, int iPosition = 0);
  bool AddIfNew(std::unique_ptr<ZIMTopRibSupport> iSupport, int iPosition = 0);
  /// Answers how many were added. Unless copied, all are taken over and their entries made null.
  int AddIfNew(ZIMListPtrZIMTopRibSupport& ioSupports, bool iCopy);
  /// For reordering: these two take the support over, and do nothing out of range. What is overwritten is not deleted.
  void SetSupportCandidate(int iIndex, ZIMTopRibSupport* iSupport);
  void InsertSupportCandidate(int iIndex, ZIMTopRibSupport* iSupport);

  // Deleting

  void Remove(int iIndex);
  /// Only when another is equivalent to it.
  bool RemoveIfOld(int iIndex);
  /// Also closes up the null entries.
  void ClearSupportCandidates(int iFirst, int iLast);
  /// All of them; the cursor and the lock are reset.
  void Clear();

  // The cursor

  int GetCurrentSupportPosition() const { return _Position; }
  void SetCurrentSupportPosition(int iPosition) { _Position = iPosition; }
  /// The position of the first new candidate, or 0.
  int HasNewSupport() const { return _Candidates.Size() > _Position ? _Position + 1 : 0; }
  /// Steps back by one; throws when it cannot.
  void ResetLastAsNew();

  // Marks of the search

  /// The list is complete for that mode.
  void Lock(ZIMTopRibPropagation iMode) { _Lock = iMode; }
  void UnLock() { _Lock = ZIMTopRibPropagation::kNone; }
  bool IsUpToDate(ZIMTopRibPropagation iMode) const { return _Lock == iMode; }
  /// A frozen list is not searched again, and is tried after the others. An empty one is never frozen.
  void Freeze() { _IsFrozen = true; }
  void UnFreeze() { _IsFrozen = false; }
  bool IsFrozen() const { return _IsFrozen && !_Candidates.IsEmpty(); }
  /// A request to clear the candidates of another support.
  void ClearCand(bool iIsRequested, int iSupport) {
    _IsClearRequested = iIsRequested;
    _SupportToClear = iSupport;
  }
  bool HasClearCand(int& oSupport) const {
    oSupport = _SupportToClear;
    return _IsClearRequested;
  }

 private:
  bool HasIndex(int iIndex) const { return iIndex >= 1 && iIndex <= _Candidates.Size(); }

  ZIMListPtrZIMTopRibSupport _Candidates;
  int _Position = 0;
  ZIMTopRibPropagation _Lock = ZIMTopRibPropagation::kNone;
  /// What index 0 answers: a copy of the section's support.
  std::unique_ptr<ZIMTopRibSupport> _CurrentSupport;
  int _SupportToClear = 0;
  bool _IsClearRequested = false;
  bool _IsFrozen = false;
};
