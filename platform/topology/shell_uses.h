#pragma once

#include <vector>

#include "topology/topology_types.h"

/// One use of an edge by a face of a shell.
struct ZIMShellUse {
  ZIMFace* face;
  const ZIMCellUse* use;  ///< In the face's loop.
  /// The edge's side on the face times the face's side in the shell. The two faces of an edge have opposite senses.
  short sense;
};

/// In the order of their making; a seam gives two. The shell need not be in a body.
std::vector<ZIMShellUse> GetUsesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell);
/// The same uses in place of what oUses held, so that a walk over many edges keeps one vector.
void GetUsesInShell(const ZIMEdge* iEdge, const ZIMDomain* iShell, std::vector<ZIMShellUse>& oUses);

/// The face itself when it is the body's own; else a copy, which takes its place in the shell and its active records.
ZIMFace* MakeFaceOwn(ZIMBody* ioBody, ZIMDomain* ioShell, ZIMFace* iFace);
