#pragma once

#include "ribbon/model/ribbon_types.h"

/// Gives the track to the section at iStart, and to the run of sections after it, by that step, that shared its former
/// one. Answers that former track; null when iStart is out of range.
ZIMCell* UpdateTrack(const ZIMListPtrZIMTopRibNuplet& iSections, int iStart, int iSupport, ZIMCell* iTrack, int iStep);
