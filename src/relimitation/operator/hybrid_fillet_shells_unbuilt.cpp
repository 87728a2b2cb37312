// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/operator/hybrid_fillet_shells.h"

// The parameters are unnamed, so the body cannot reach them: neither surface parameter is written
// here, and a caller must not read them as results of this call.
ZIMShell* CreateHybShell(ZIMVertex*, ZIMVertex*, const ZIMMathVector*, const ZIMMathVector*, const ZIMMathVector*,
                         const ZIMMathVector*, ZIMShell*, ZIMFace*, ZIMFace*, ZIMFace*, ZIMFace*, ZIMBody*,
                         ZIMSoftwareConfiguration*, ZIMSurParam&, ZIMSurParam&, double) {
  // No return statement follows, so the macro must not let control through: running off the end of
  // a function that returns a value is undefined behaviour.
  ZIM_NOT_BUILT();
}
ZIMShell* CreateHybFilletShell(const ZIMSupContact&, const ZIMSupContact&, const ZIMMathVector&, const ZIMMathVector&,
                               ZIMFace*, ZIMFace*, ZIMBody*, ZIMBody*, ZIMSoftwareConfiguration*, int, bool,
                               ZIMSurParam&, ZIMSurParam&, ZIMMathVector&, ZIMMathVector&, ZIMMathVector&, ZIMSurface*,
                               bool) {
  ZIM_NOT_BUILT();
}
ZIMCurve* CreateHybFilletCurve(ZIMSoftwareConfiguration*, const ZIMSupContact&, const ZIMSupContact&,
                               const ZIMMathVector&, const ZIMMathVector&, ZIMFace*, ZIMFace*, ZIMBody*, int, bool,
                               ZIMMathVector&, ZIMMathVector&, ZIMMathVector&, bool) {
  ZIM_NOT_BUILT();
}
ZIMEdge* CreateHybFilletEdge(ZIMSoftwareConfiguration*, const ZIMMathVector&, const ZIMMathVector&,
                             const ZIMMathVector*, const ZIMMathVector*, const ZIMSupContact&, const ZIMSupContact&,
                             ZIMFace*, ZIMFace*, ZIMBody*, int, ZIMPCurve*&) {
  ZIM_NOT_BUILT();
}
// The false that stands for failure is not produced here, and the p-curve pointer keeps whatever
// the caller put in it.
bool CreateSpineForFillet(ZIMSoftwareConfiguration*, ZIMBody*, ZIMVertex*, const ZIMMathVector*, ZIMVertex*,
                          const ZIMMathVector*, const ZIMSurParam&, const ZIMSurParam&, ZIMSurface*, ZIMGeoFactory*,
                          const std::array<ZIMCell*, 2>&, const std::array<ZIMVertex*, 2>&,
                          const std::array<ZIMCell*, 2>&, ZIMPCurve*&) {
  ZIM_NOT_BUILT();
}
// Being void, this one would return normally if the macro let control through, with both
// directions still as the caller passed them.
void PlaneDirection(ZIMSoftwareConfiguration*, const ZIMSupContact&, const ZIMSupContact&, const ZIMMathVector&,
                    const ZIMMathVector&, ZIMFace*, ZIMFace*, ZIMMathVector&, ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
// Neither output is set, so the -1 for vertices without points does not come from here.
void ComputeMacroPointsDistance(ZIMVertex*, ZIMVertex*, double&, bool&) { ZIM_NOT_BUILT(); }
