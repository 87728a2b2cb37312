/*
 * Links between ribbons are kept as two parallel lists: the ribbon at a position in _FirstMembers
 * leads by its end into the start of the ribbon at the same position in _SecondMembers. Positions
 * count from 1, and a Locate result of 0 means absent. An edit has to treat both lists alike, or
 * the pairs come apart. The chain walks look the next ribbon up in these lists, while the loop
 * search uses up copies of them, so the stored links survive it. Cutting a ribbon links its pieces
 * through the same SetConnexion.
 */
#include <algorithm>

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

namespace {

/// Whether the three vertices are one and the same vertex.
bool AreOneVertex(ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMVertex* iThird) {
  // A missing vertex counts as different, so three nulls do not pass for one vertex.
  return iFirst && iFirst == iSecond && iSecond == iThird;
}

}  // namespace

// ---- Connexions -----------------------------------------------------------------------------------------------------

void ZIMBlendRlm::SetConnexion(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  // With the single pair (A, A) and distinct vertices, SetConnexion(A, B) rewrites it to (A, B);
  // SetConnexion(B, A) then finds no self-connexion left and appends (B, A).
  ZIM_RETURN_IF_NULL(iFirst && iSecond);

  // A ribbon closed on itself gives its self-connexion up to the new partner, unless the partner leaves from the very
  // vertex at which the ribbon closes.
  if (const int position = _FirstMembers.Locate(iFirst); position != 0 && _SecondMembers[position] == iFirst) {
    if (!AreOneVertex(RibbonEndVertex(iFirst, kAtStart, 1), RibbonEndVertex(iFirst, kAtEnd, 1),
                      RibbonEndVertex(iSecond, kAtStart, 1))) {
      _SecondMembers[position] = iSecond;
      return;
    }
  }
  if (const int position = _SecondMembers.Locate(iSecond); position != 0 && _FirstMembers[position] == iSecond) {
    if (!AreOneVertex(RibbonEndVertex(iSecond, kAtStart, 1), RibbonEndVertex(iSecond, kAtEnd, 1),
                      RibbonEndVertex(iFirst, kAtEnd, 1))) {
      _FirstMembers[position] = iFirst;
      return;
    }
  }
  _FirstMembers.Append(iFirst);
  _SecondMembers.Append(iSecond);
}

void ZIMBlendRlm::GetConnexion(int iIndex, ZIMRlmRib*& oFirst, ZIMRlmRib*& oSecond, bool* oCoincident) const {
  oFirst = _FirstMembers[iIndex];
  oSecond = _SecondMembers[iIndex];
  if (!oCoincident) return;
  ZIM_RETURN_IF_NULL(oFirst && oSecond);
  // Each vertex is read with its own ribbon's relimiting index, since the two ribbons may number
  // their supports differently.
  ZIMVertex* end = RibbonEndVertex(oFirst, kAtEnd, RelimitingIndexOf(oFirst));
  ZIMVertex* start = RibbonEndVertex(oSecond, kAtStart, RelimitingIndexOf(oSecond));
  *oCoincident = end && end == start;
}

void ZIMBlendRlm::SwapConnexion(int iIndex, ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  _FirstMembers[iIndex] = iFirst;
  _SecondMembers[iIndex] = iSecond;
}

void ZIMBlendRlm::RemoveConnexion(int iIndex) {
  // The bounds are checked before either list changes, so a bad index leaves the pairs whole.
  if (iIndex < 1 || iIndex > GetNbConnexion()) ThrowInternalError(kCodeImpossibleState);
  _FirstMembers.RemovePosition(iIndex);
  _SecondMembers.RemovePosition(iIndex);
}

void ZIMBlendRlm::RemoveConnexion(ZIMRlmRib* iRib) {
  // Runs from the last pair down, because a removal shifts only the positions already examined.
  for (int index = GetNbConnexion(); index >= 1; --index) {
    if (_FirstMembers[index] != iRib && _SecondMembers[index] != iRib) continue;
    _FirstMembers.RemovePosition(index);
    _SecondMembers.RemovePosition(index);
  }
}

void ZIMBlendRlm::RemoveAllConnexions() {
  _FirstMembers.RemoveAll();
  _SecondMembers.RemoveAll();
}

// Any direction other than kForward or kBackward matches nothing, and oIndex is written only when
// a pair is found.
bool ZIMBlendRlm::IsRibbonConnected(ZIMRlmRib* iRib, int iDirection, int* oIndex) const {
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    if (!_FirstMembers[index] || !_SecondMembers[index]) ZIMQRXnull();
    const bool isConnected = (iDirection == kForward && _FirstMembers[index] == iRib) ||
                             (iDirection == kBackward && _SecondMembers[index] == iRib);
    if (!isConnected) continue;
    if (oIndex) *oIndex = index;
    return true;
  }
  return false;
}

// The first acceptable pair in list order wins. Any direction other than kForward searches
// backward.
ZIMRlmRib* ZIMBlendRlm::GetNextRib(int iDirection, ZIMRlmRib* iRib, bool iOnlyCoincident, bool iSameScar) {
  if (!iRib) return nullptr;
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    ZIMRlmRib* next = nullptr;
    if (iDirection == kForward && _FirstMembers[index] == iRib) next = _SecondMembers[index];
    if (iDirection != kForward && _SecondMembers[index] == iRib) next = _FirstMembers[index];
    if (!next) continue;
    if (iOnlyCoincident) {
      ZIMRlmRib* first = nullptr;
      ZIMRlmRib* second = nullptr;
      bool coincident = false;
      GetConnexion(index, first, second, &coincident);
      if (!coincident) continue;
    }
    // A pair that is not coincident is skipped, but a different scar number ends the search, even
    // if a later pair would suit.
    if (iSameScar && next->GetNumScar() != iRib->GetNumScar()) return nullptr;
    return next;
  }
  return nullptr;
}

// For the open chain A, B, C walked forward from A, ioVisited gains A and B, oLast is C and the
// result is true. If C led back to A, the result would be false with oLast still C.
bool ZIMBlendRlm::GetNextRibs(int iDirection, ZIMRlmRib* iRib, ZIMListPtrZIMRlmRib& ioVisited, ZIMRlmRib*& oLast) {
  oLast = iRib;
  while (ZIMRlmRib* next = GetNextRib(iDirection, oLast, false, false)) {
    if (next == oLast || ioVisited.Contains(next)) return false;
    ioVisited.Append(oLast);
    oLast = next;
  }
  return true;
}

// ---- Relimitation loops ---------------------------------------------------------------------------------------------

std::optional<ZIMListPtrZIMTopRib> ZIMBlendRlm::GetLoopWithRib(ZIMRlmRib* iRib, ZIMListPtrZIMTopRib& ioRemaining,
                                                               ZIMListPtrZIMRlmRib& ioFirsts,
                                                               ZIMListPtrZIMRlmRib& ioSeconds) const {
  ZIMListPtrZIMTopRib loop{iRib};
  bool hasClosed = false;
  ZIMRlmRib* walkStart = iRib;
  // Each step uses up one connexion, so the walks together take at most as many steps as there are connexions.
  while (walkStart) {
    ZIMRlmRib* branching = nullptr;
    ZIMRlmRib* current = walkStart;
    while (const int leaving = ioFirsts.Locate(current)) {
      ZIMRlmRib* next = ioSeconds[leaving];
      // Nulling the used pair instead of removing it keeps the other positions valid and stops the
      // walk from taking it twice.
      ioFirsts[leaving] = nullptr;
      ioSeconds[leaving] = nullptr;
      // Tested after the pair is nulled, so a match means that another connexion still leaves this
      // ribbon; the walk resumes there later. With (A, B), (B, A), (B, C), (C, A), the first walk
      // closes through B, and the second adds C from B.
      if (ioFirsts.Contains(current)) branching = current;
      ZIM_RETURN_IF_NULL(next, std::nullopt);
      if (next == iRib) {
        hasClosed = true;
        break;
      }
      // A ribbon already taken is not listed again, yet the walk still goes through it.
      if (const int remaining = ioRemaining.Locate(next)) {
        ioRemaining.RemovePosition(remaining);
        loop.Append(next);
      }
      current = next;
    }
    walkStart = branching;
  }
  // A walk that never returns to iRib yields no loop, but the ribbons and pairs it met stay used
  // up.
  if (!hasClosed || loop.IsEmpty()) return std::nullopt;
  return loop;
}

std::vector<ZIMListPtrZIMTopRib> ZIMBlendRlm::GetAllRelimitationLoops() const {
  std::vector<ZIMListPtrZIMTopRib> loops;
  ZIMListPtrZIMTopRib remaining = _Ribs;
  ZIMListPtrZIMRlmRib firsts = _FirstMembers;
  ZIMListPtrZIMRlmRib seconds = _SecondMembers;
  while (!remaining.IsEmpty()) {
    auto* ribbon = static_cast<ZIMRlmRib*>(remaining.First());
    // Taken out before the walk, because GetLoopWithRib puts the starting ribbon in the loop
    // itself.
    remaining.RemovePosition(1);
    if (!ribbon) continue;
    if (std::optional<ZIMListPtrZIMTopRib> loop = GetLoopWithRib(ribbon, remaining, firsts, seconds))
      loops.push_back(std::move(*loop));
  }
  return loops;
}

// The loops are searched afresh on each call.
int ZIMBlendRlm::GetNbRelimitationLoops() const { return static_cast<int>(GetAllRelimitationLoops().size()); }

// ---- Cutting a ribbon -----------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<ZIMRlmRib>> ZIMBlendRlm::CutRlmRib(ZIMRlmRib* iRib, ZIMVerticesOnNuplet& ioVertices) {
  ZIM_RETURN_IF_NULL(iRib, {});
  std::vector<std::unique_ptr<ZIMRlmRib>> pieces = iRib->CutRib(ioVertices);
  // Null pieces go first, so the linking below joins the surviving neighbours and can dereference
  // every piece.
  std::erase_if(pieces, [](const std::unique_ptr<ZIMRlmRib>& iPiece) { return !iPiece; });

  const int count = static_cast<int>(pieces.size());
  // Three pieces give the connexions (1, 2) and (2, 3). The lists hold plain pointers while the
  // caller receives ownership, so the pieces must outlive their connexions.
  for (int k = 1; k < count; ++k) SetConnexion(pieces[k - 1].get(), pieces[k].get());
  // The pieces meet one another at the cuts: only the outer ends stay free.
  const auto closeEnd = [](ZIMRlmRib& ioPiece, int iDir) {
    if (ioPiece.HasToPropag(iDir)) ioPiece.UnsetDirection(iDir);
    if (ioPiece.HasFreeEnd(iDir)) ioPiece.UnsetFreeDir(iDir);
  };
  for (int k = 0; k < count; ++k) {
    if (k > 0) closeEnd(*pieces[k], kBackward);
    if (k < count - 1) closeEnd(*pieces[k], kForward);
  }
  return pieces;
}
