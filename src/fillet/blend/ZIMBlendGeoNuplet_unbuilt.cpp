// Operations that are declared but not written yet: the twisted zones of the blend geometric section.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"

bool ZIMBlendGeoNuplet::GetTwistedZones(ZIMSoftwareConfiguration*, const ZIMCrvParam&, const ZIMCrvParam&, int, int,
                                        int, std::vector<TwistedZone>&, int, const std::vector<ZIMCrvLimits>*) {
  ZIM_NOT_BUILT();
}
