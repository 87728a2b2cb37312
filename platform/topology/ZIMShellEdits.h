#pragma once

#include <span>

class ZIMCell;
class ZIMDomain;

/// Tells a large modifiable shell that keeps its count of uses that one of its cells takes a new stamp, so that the
/// count reads again only the cells it was told of; nothing for another domain. Called before the domain's own stamp
/// moves, once for each time it moves.
void ZIMNoteShellCellChange(const ZIMDomain* iDomain, const ZIMCell* iCell);
/// The same for an edit of the shell's own uses: the cells that enter or leave it, none when only orientations,
/// p-curves, the order or the location change.
void ZIMNoteShellUsesChange(const ZIMDomain* iDomain, std::span<const ZIMCell* const> iCells);
