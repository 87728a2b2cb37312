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

class ZIMRibMultiInitManager;

/// Runs the check of each manager in order until one fails, and deletes those that passed, nulling their entries,
/// unless iKeep. With iGoOn the one that failed and those after it, which are never checked, are deleted too. True
/// when no check failed.
bool CheckAndCleanMultipleInits(ZIMList<ZIMRibMultiInitManager*>& ioManagers, bool iGoOn, bool iKeep);
