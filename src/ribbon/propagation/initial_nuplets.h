#pragma once

#include "base/ZIMList.h"

class ZIMArrayOfNupletsLists;

/// Appends, for each solution, the range of its initial sections: the first run of sections that are in, 0 for none.
/// A closed solution is rotated so that this run is unbroken. With iUseConfused, or when no solution has a section
/// that is in, the first run of confused sections counts. iSolType is that of the section they were computed from.
void ZIMTopRibDetermineInitNupletList(int iSolType, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                                      ZIMRawCollint& ioEnds, bool iUseConfused);
