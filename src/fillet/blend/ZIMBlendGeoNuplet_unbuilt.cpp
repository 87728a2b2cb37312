// Operations that are declared but not written yet: the blend geometric section.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"

ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(ZIMConnectPiece*, ZIMGeoFactory*, int) { ZIM_NOT_BUILT(); }
ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(ZIMBlendGeoNuplet* iOther, bool) : ZIMTopRibGeoNuplet(iOther) { ZIM_NOT_BUILT(); }
ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(const ZIMBlendGeoNuplet& iOther) : ZIMTopRibGeoNuplet(&iOther) { ZIM_NOT_BUILT(); }
ZIMBlendGeoNuplet& ZIMBlendGeoNuplet::operator=(const ZIMBlendGeoNuplet&) { ZIM_NOT_BUILT(); }
ZIMBlendGeoNuplet::~ZIMBlendGeoNuplet() { ZIM_NOT_BUILT(); }

bool ZIMBlendGeoNuplet::IsClosed() { ZIM_NOT_BUILT(); }

ZIMGeometry* ZIMBlendGeoNuplet::GetTrack(int) { ZIM_NOT_BUILT(); }
void ZIMBlendGeoNuplet::SetTrack(int, ZIMGeometry*) { ZIM_NOT_BUILT(); }
short ZIMBlendGeoNuplet::GetTrackDimension(int) { ZIM_NOT_BUILT(); }
ZIMGeometry* ZIMBlendGeoNuplet::BuildTrack(int) { ZIM_NOT_BUILT(); }
int ZIMBlendGeoNuplet::GetSuppReference() { ZIM_NOT_BUILT(); }
short ZIMBlendGeoNuplet::GetTrackOrientation(int) { ZIM_NOT_BUILT(); }
int ZIMBlendGeoNuplet::GetSide(int) { ZIM_NOT_BUILT(); }
const ZIMCrvParam* ZIMBlendGeoNuplet::GetEndParam(int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendGeoNuplet::GetPointOnTrack(int, const ZIMCrvParam&, int, ZIMCrvParam&) { ZIM_NOT_BUILT(); }

void ZIMBlendGeoNuplet::SetPosGuide(int, int) { ZIM_NOT_BUILT(); }
int ZIMBlendGeoNuplet::GetPosGuide(int) const { ZIM_NOT_BUILT(); }

void ZIMBlendGeoNuplet::SetConnectExactPoints(const ZIMSetOfCrvParams&, int) { ZIM_NOT_BUILT(); }
void ZIMBlendGeoNuplet::InsertConnectExactPoint(const ZIMCrvParam&, int) { ZIM_NOT_BUILT(); }

void ZIMBlendGeoNuplet::SetLocSimCurve(int, ZIMSimCurve*) { ZIM_NOT_BUILT(); }
ZIMSimCurve* ZIMBlendGeoNuplet::GetLocSimCurve(int, ZIMPCurve*) { ZIM_NOT_BUILT(); }

double ZIMBlendGeoNuplet::GetLocalRadius(int, const ZIMCrvParam&) { ZIM_NOT_BUILT(); }
void ZIMBlendGeoNuplet::ComputeCurve(const ZIMCrvParam&, int, int, int, ZIMCurve*&, ZIMCrvLimits&, short&) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendGeoNuplet::ComputeMaxGap(const ZIMMathSetOfLongs&, const std::vector<ZIMCrvParam>&,
                                      const ZIMMathSetOfVectors&, const ZIMMathSetOfVectors&,
                                      const ZIMMathSetOfVectors&, ZIMRawColldouble&) {
  ZIM_NOT_BUILT();
}
ZIMBlendSurface ZIMBlendGeoNuplet::ComputeSurface(const ZIMCrvParam&, const ZIMCrvParam&, int, int, int, int) {
  ZIM_NOT_BUILT();
}
bool ZIMBlendGeoNuplet::GetTwistedZones(ZIMSoftwareConfiguration*, const ZIMCrvParam&, const ZIMCrvParam&, int, int,
                                        int, std::vector<TwistedZone>&, int, const std::vector<ZIMCrvLimits>*) {
  ZIM_NOT_BUILT();
}
