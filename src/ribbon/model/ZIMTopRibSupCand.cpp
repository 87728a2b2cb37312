/*
 * Keeps an ordered list of supports, counted from 1, with a cursor on the last one taken. Supports
 * enter through Add, which compares by equality, or AddIfNew, which compares by equivalence;
 * GetSupportCandidate then moves the cursor and may turn a support that is out of its face into
 * one on a complementary face. The list stores raw pointers, so ownership is released into it and
 * ends with an explicit delete. Inserting or removing shifts the later positions, while the cursor
 * keeps its value.
 */
#include "ribbon/model/ZIMTopRibSupCand.h"

#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"

namespace {

enum class Search { kAbsent, kFound, kBrokenList };

// The walk ends at the first match or the first null entry, so a null that follows a match is not
// reported.
template <class Test>
Search Find(const ZIMListPtrZIMTopRibSupport& iCandidates, Test iTest) {
  for (const ZIMTopRibSupport* candidate : iCandidates) {
    ZIM_RETURN_IF_NULL(candidate, Search::kBrokenList);
    if (iTest(*candidate)) return Search::kFound;
  }
  return Search::kAbsent;
}

Search FindEqual(const ZIMListPtrZIMTopRibSupport& iCandidates, const ZIMTopRibSupport& iSupport) {
  return Find(iCandidates, [&](const ZIMTopRibSupport& iCandidate) { return iCandidate.IsEqualTo(&iSupport); });
}

/// Moves the support onto a complementary face, and answers new supports for the further ones.
std::vector<std::unique_ptr<ZIMTopRibSupport>> SwitchToLoopExtension(ZIMRlmMacroTool& ioMacroTool,
                                                                     ZIMTopRibSupport* ioSupport, int iSupport,
                                                                     ZIMCell* iLink) {
  ZIMListPtrZIMTopRibSupport produced;
  // The produced list can hold ioSupport itself, which already has an owner; wrapping it too would
  // delete it twice.
  const auto takeFurtherOnes = [&] {
    std::vector<std::unique_ptr<ZIMTopRibSupport>> further;
    for (ZIMTopRibSupport* support : produced)
      if (support != ioSupport) further.emplace_back(support);
    return further;
  };
  try {
    ioMacroTool.SwitchToLoopExtension(ioSupport, produced, iSupport, iLink, nullptr, nullptr);
  } catch (...) {
    // The result is dropped on purpose: destroying it deletes the supports produced before the
    // exception.
    takeFurtherOnes();
    throw;
  }
  return takeFurtherOnes();
}

}  // namespace

ZIMTopRibSupCand::~ZIMTopRibSupCand() { Clear(); }

ZIMTopRibSupport* ZIMTopRibSupCand::ReadSupportCandidate(int iIndex) const {
  return HasIndex(iIndex) ? _Candidates[iIndex] : nullptr;
}

ZIMTopRibSupport* ZIMTopRibSupCand::GetSupportCandidateOnly(int iIndex, int iSupport, ZIMTopRibNuplet* iSection,
                                                            int iEnd) {
  ZIMTopRibSupport* support = ReadSupportCandidate(iIndex);
  if (!iSection) return support;
  if (!HasIndex(iIndex)) {
    // One copy serves every index outside the list. The next such call overwrites it, so a pointer
    // answered earlier then shows the new content.
    if (!_CurrentSupport) _CurrentSupport = std::make_unique<ZIMTopRibSupport>();
    *_CurrentSupport = *iSection->GetSupp(iSupport);
    support = _CurrentSupport.get();
  }
  // An old cell means that the support has already been switched, so asking again for the same
  // index does not switch it twice.
  if (!support || !(support->GetSolType() & kSolOut) || support->GetOldSuppCell()) return support;
  // The section is out on this support as well, so the face is kept and the type becomes plain
  // out.
  if (iSection->GetSolTypeOnSupport(iSupport) & kSolOut) {
    support->SetSolType(kSolOut);
    return support;
  }

  // What is out of a face is in one of its complementary faces.
  ZIMTopRibTool* tool = iSection->GetTool();
  ZIMCell* link = iSection->GetContactLinkCell(iEnd, iSupport);
  ZIMTopRibMacroTool* macroTool = tool->GetMacroTool();
  if (!macroTool) return nullptr;
  auto* relimitation = ToRlmMacroTool(macroTool);
  if (!relimitation) return support;

  auto further = SwitchToLoopExtension(*relimitation, support, iSupport, link);
  if (!further.empty()) {
    ZIM_RETURN_IF_NULL(HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension,
                                macroTool->GetSoftwareConfiguration(), "ZIMTopRibSupCand::GetSupportCandidateOnly"),
                       nullptr);
    // Each one goes in right after iIndex, which reverses them: with iIndex 2 and A, B produced,
    // position 3 holds B and position 4 holds A. For an index outside the list none is inserted,
    // and they are deleted with the vector.
    if (HasIndex(iIndex))
      for (auto& other : further) _Candidates.InsertAt(iIndex + 1, other.release());
  }
  support->SetSolType(kSolIn);
  return support;
}

ZIMTopRibSupport* ZIMTopRibSupCand::GetSupportCandidate(int iIndex, int iSupport, ZIMTopRibNuplet* iSection, int iEnd) {
  // The cursor moves first, so it stays on iIndex even when the answer is null. Candidates
  // inserted behind iIndex lie beyond the cursor and count as new.
  _Position = iIndex;
  return GetSupportCandidateOnly(iIndex, iSupport, iSection, iEnd);
}

bool ZIMTopRibSupCand::Add(const ZIMTopRibSupport& iSupport, bool iForce) {
  const Search search = FindEqual(_Candidates, iSupport);
  if (search == Search::kBrokenList) return false;
  // Forcing gets past an equal support, but not past a list found broken above.
  if (search == Search::kAbsent || iForce) _Candidates.Append(iSupport.Clone().release());
  return true;
}

bool ZIMTopRibSupCand::Add(std::unique_ptr<ZIMTopRibSupport> iSupport, bool iForce) {
  ZIM_RETURN_IF_NULL(iSupport, false);
  const Search search = FindEqual(_Candidates, *iSupport);
  // A refused support is deleted here, since the parameter owns it.
  if (search == Search::kBrokenList || (search == Search::kFound && !iForce)) return false;
  _Candidates.Append(iSupport.release());
  return true;
}

bool ZIMTopRibSupCand::AddIfNew(const ZIMTopRibSupport& iSupport, int iPosition) {
  return AddIfNew(iSupport.Clone(), iPosition);
}

bool ZIMTopRibSupCand::AddIfNew(std::unique_ptr<ZIMTopRibSupport> iSupport, int iPosition) {
  ZIM_RETURN_IF_NULL(iSupport, false);
  const auto isEquivalent = [&](const ZIMTopRibSupport& iCandidate) {
    return iCandidate.IsEquivalentTo(iSupport.get());
  };
  // A broken list refuses the support just as an equivalent entry does.
  if (Find(_Candidates, isEquivalent) != Search::kAbsent) return false;
  // The default position 0 is out of range and therefore means the end.
  _Candidates.InsertAt(HasIndex(iPosition) ? iPosition : _Candidates.Size() + 1, iSupport.release());
  return true;
}

// Without copying, a refused support is deleted, not handed back: of three entries, one being
// equivalent to a listed support, the answer is 2 and all three entries become null. Null entries
// add nothing to the count.
int ZIMTopRibSupCand::AddIfNew(ZIMListPtrZIMTopRibSupport& ioSupports, bool iCopy) {
  int nbAdded = 0;
  for (ZIMTopRibSupport*& entry : ioSupports)
    nbAdded +=
        AddIfNew(iCopy && entry ? entry->Clone() : std::unique_ptr<ZIMTopRibSupport>(std::exchange(entry, nullptr)));
  return nbAdded;
}

void ZIMTopRibSupCand::SetSupportCandidate(int iIndex, ZIMTopRibSupport* iSupport) {
  if (HasIndex(iIndex)) _Candidates[iIndex] = iSupport;
}

// The index must already exist, so this cannot append: with three candidates, index 4 does nothing
// and the support stays with the caller.
void ZIMTopRibSupCand::InsertSupportCandidate(int iIndex, ZIMTopRibSupport* iSupport) {
  if (HasIndex(iIndex)) _Candidates.InsertAt(iIndex, iSupport);
}

// The index is not checked and must lie between 1 and the size of the list.
void ZIMTopRibSupCand::Remove(int iIndex) {
  delete _Candidates[iIndex];
  _Candidates.RemovePosition(iIndex);
}

bool ZIMTopRibSupCand::RemoveIfOld(int iIndex) {
  const ZIMTopRibSupport* support = ReadSupportCandidate(iIndex);
  if (!support) return false;
  for (int other = 1; other <= _Candidates.Size(); ++other) {
    if (other == iIndex || !_Candidates[other] || !_Candidates[other]->IsEquivalentTo(support)) continue;
    // The support read above is deleted by this call and the later positions shift, so the loop
    // must not go on.
    Remove(iIndex);
    return true;
  }
  return false;
}

void ZIMTopRibSupCand::ClearSupportCandidates(int iFirst, int iLast) {
  if (iFirst < 1 || iLast > _Candidates.Size()) return;
  // Entries are only made null here so that the indices hold during the loop; they are closed up
  // once afterwards. Clearing 2 to 3 of five leaves three.
  for (int index = iFirst; index <= iLast; ++index) delete std::exchange(_Candidates[index], nullptr);
  _Candidates.RemoveNulls();
}

// The frozen flag, the request to clear and the copy for index 0 are left as they are.
void ZIMTopRibSupCand::Clear() {
  // The list is often empty, as when a section clears a contact twice: nothing to delete or compact then.
  if (!_Candidates.IsEmpty()) {
    for (ZIMTopRibSupport*& candidate : _Candidates) delete std::exchange(candidate, nullptr);
    _Candidates.RemoveAll();
  }
  _Position = 0;
  UnLock();
}

// The last candidate taken becomes new again: with the cursor at 3 it goes to 2, and HasNewSupport
// answers 3.
void ZIMTopRibSupCand::ResetLastAsNew() {
  if (_Position == 0 || _Candidates.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  --_Position;
}
