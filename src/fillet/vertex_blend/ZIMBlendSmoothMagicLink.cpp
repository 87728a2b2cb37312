/*
 * Implements a link that builds no track: it keeps reporting one missing contact and tells
 * neighbours to find their own.
 */
#include "fillet/vertex_blend/ZIMBlendSmoothMagicLink.h"

ZIMBlendSmoothMagicLink::ZIMBlendSmoothMagicLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                                 ZIMBlendSmoothContact* iSecond)
    : ZIMBlendSmoothLink(iCorner, iFirst, iSecond) {}

int ZIMBlendSmoothMagicLink::BuildTrack() { return 1; }

bool ZIMBlendSmoothMagicLink::WillNeverBuildAnyContact(ZIMBlendSmoothContact*) { return true; }
