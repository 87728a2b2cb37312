#pragma once

// The tracks of a run of sections on a support, and the link cells through which they leave it.

#include "ribbon/model/ribbon_types.h"

/// Gives the track to the section at iStart, and to the run of sections after it, by that step, that shared its former
/// one. Answers that former track; null when iStart is out of range.
ZIMCell* UpdateTrack(const ZIMListPtrZIMTopRibNuplet& iSections, int iStart, int iSupport, ZIMCell* iTrack, int iStep);

/// The first support of the ribbon's section at iIndex that leaves through the cell, at either end; 0 when none.
int FindSuppFromLinkCell(ZIMTopRib* iRibbon, int iIndex, ZIMCell* iCell);

/// Whether the start of the section iFrom (iEnds kAtStart), the end of the section iTo (kAtEnd), or either
/// (kBothDirections) leaves the support through a link cell. Each link cell read, null too, is appended to oCells.
bool HasContacts(int iEnds, int iSupport, const ZIMListPtrZIMTopRibNuplet& iSections, int iFrom, int iTo,
                 ZIMListPtrZIMCell* oCells = nullptr);
