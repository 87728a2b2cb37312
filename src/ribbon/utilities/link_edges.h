#pragma once

#include "ribbon/model/ribbon_types.h"

/// Turns a contact that leaves its support through a vertex into one that leaves it through a border edge, if one lies
/// on the ribbon's side; ioOrientation then relates the new base face to the old. oConfusedEdge gets the edge that a
/// confused track ran along, or null.
void FindEdgeAsLink(int iEnd, ZIMTopRibNuplet* iNuplet, int iSupport, int iRibbonSide, ZIMSupContact& ioContact,
                    int& ioOrientation, ZIMEdge** oConfusedEdge, const ZIMListPtrZIMEdge* iExcluded);
