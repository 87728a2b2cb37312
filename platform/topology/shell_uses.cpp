/*
 * Filters an edge's uses down to those whose face has a side in the given shell, and swaps a face
 * the body does not own for a copy.
 */
#include "topology/shell_uses.h"

#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopCutting.h"

std::vector<ZIMShellUse> GetUsesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell) {
  std::vector<ZIMShellUse> uses;
  // Each use adds at most one entry, so this is enough room.
  uses.reserve(iEdge->GetUses().size());
  GetUsesInShell(iEdge, iShell, uses);
  return uses;
}

void GetUsesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, std::vector<ZIMShellUse>& oUses) {
  oUses.clear();
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain);
    ZIMFace* face = loop ? loop->GetFace() : nullptr;
    const short side = iShell->GetCellOrientation(face);
    // Side 0 drops the use; side -1 with orientation 1 gives sense -1.
    if (side != 0) oUses.push_back({face, use, static_cast<short>(side * use->orientation)});
  }
}

ZIMFace* MakeFaceOwn(ZIMBody* ioBody, ZIMDomain* ioShell, ZIMFace* iFace) {
  if (iFace->IsOwnedBy(ioBody)) return iFace;
  ZIMFace* copy = ioBody->CopyFace(iFace);
  ZIMTopCutting::PassToCopy(iFace, copy);
  // From here on the shell holds the copy, so a caller must continue with the returned face, not
  // iFace.
  ioShell->ReplaceCell(iFace, copy);
  return copy;
}
