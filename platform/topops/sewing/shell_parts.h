#pragma once

// Splitting a shell into its connected parts, and making lumps and voids of them.

#include "topology/topology_types.h"

/// Whether the faces, or other cells, make one set through the cells that bound them directly (an empty list does).
bool AreConnected(const ZIMListPtrZIMCell& iCells);

/// One shell for each set of faces connected by edges, in the order of their first faces. The first is the shell
/// itself, which must be modifiable if there are several; the others are added to the body as free shells.
ZIMListPtrZIMShell SplitIntoConnectedShells(ZIMBody* ioBody, ZIMShell* ioShell);

/// Gives each of the shells that `SplitIntoConnectedShells` returned its place in the body. A closed one with the
/// matter inside bounds a lump; a closed one with the matter outside is a void of the lump round it, if there is one;
/// any other is free. The volume that the first shell bounded is used again, and its voids go to the lumps that hold
/// them.
void ArrangeIntoLumps(ZIMBody* ioBody, const ZIMListPtrZIMShell& iShells);
