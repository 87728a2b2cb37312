#pragma once

// A connect may cut one solution into pieces where it is only tangent-continuous. These functions, called in the
// order given, put the pieces together again.

#include "base/ZIMList.h"
#include "ribbon/model/ribbon_types.h"

class ZIMConnect;

/// Appends the identifiers of the cuts at the start and at the end of each piece.
void GetGeometryCuttingInfoFromConnect(ZIMConnect* iConnect, ZIMRawCollZIMLONG32& ioStartCuts,
                                       ZIMRawCollZIMLONG32& ioEndCuts);

/// Links the geometric sections of the pieces that share a cut; none when the cuts are ambiguous. The identifiers are
/// used up.
void ManageConnexity(ZIMRawCollZIMLONG32& ioStartCuts, ZIMRawCollZIMLONG32& ioEndCuts,
                     const ZIMListPtrZIMTopRibNuplet* iPieces);

/// Merges the end vertices at each link and gathers each chain of pieces in one list. The other lists stay, empty.
void MergeC1CutNuplets2(ZIMArrayOfNupletsLists& ioSolutions, int iDir);

void DestroyGeoLinks(ZIMArrayOfNupletsLists& ioSolutions);
