#pragma once

// The initial solutions of a ribbon. Solutions are counted from 0.

#include "ribbon/model/ribbon_types.h"

/// Computes the solutions on one set of supports, and the range of the initial sections of each. iGeoNuplet may be
/// null.
void CreateResultingNuplets(int iDir, ZIMTopRibTool* iTool, const ZIMListPtrZIMTopRibSupport& iSupports,
                            ZIMArrayOfNupletsLists& oSolutions, ZIMRawCollint& oStarts, ZIMRawCollint& oEnds,
                            ZIMTopRibGeoNuplet* iGeoNuplet, bool iUseConfused);

/// Appends the solutions that a propagated ribbon already covers. iSearched, when given, stands for its sections.
void InitialSolutionAnalysis(ZIMTopRib* iRibbon, ZIMArrayOfNupletsLists& iSolutions, const ZIMRawCollint* iStarts,
                             const ZIMRawCollint* iEnds, ZIMRawCollint& ioCovered, ZIMListPtrZIMTopRibNuplet* iSearched,
                             bool iEffectivePartOnly);

/// Empties the solutions that are clones of the reference one (negative: of any other), and appends them to ioEmptied.
void RemoveCloneInits(ZIMArrayOfNupletsLists& ioSolutions, int iReference, bool iDelete, ZIMRawCollint* ioEmptied);
