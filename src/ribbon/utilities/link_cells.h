#pragma once

// Where two sections meet on a support.

#include "ribbon/model/ribbon_types.h"

struct ZIMTopSharpness;

/// The cell through which the two ends are linked on the support: their common link cell, or the one cell that their
/// possible link cells share. Null when there is none or more than one.
ZIMCell* GetBestLinkCell(ZIMTopRibNuplet* iFirst, int iFirstEnd, ZIMTopRibNuplet* iSecond, int iSecondEnd,
                         int iSupport);

/// The sharpness of the edge that the end +1 of iFirst and the end -1 of iSecond both cross, between the faces of the
/// two supports, and its angle there; for an edge crossed obliquely, the angle in the plane across the track. An angle
/// within the tolerance counts as smooth. False when there is no such edge or no shell to measure it in.
bool ComputeSharpnessBetweenNupletWithCommonLinkCell(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                     int iFirstSupport, int iSecondSupport, ZIMTopSharpness& oSharpness,
                                                     double iTolerance, double* oAngle);
