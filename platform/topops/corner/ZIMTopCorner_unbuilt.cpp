// Operations of the corner operators that are declared but not written yet.

#include "base/faults.h"
#include "topops/corner/ZIMTopCorner.h"

ZIMTopCornerVy2::ZIMTopCornerVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody*, ZIMBody*, ZIMBody*, double,
                                 int)
    : ZIMTopOperator(iFactory, iData) {
  ZIM_NOT_BUILT();
}
int ZIMTopCornerVy2::Run() { ZIM_NOT_BUILT(); }

void ZIMTopCornerVy2::SetCurvatureOrientation(int, int) { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetCurvatureOrientation(int) const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetTangentOrientation(int, int) { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetTangentOrientation(int) const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetOffsetOrientation(int, int, int) { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::GetOffsetOrientation(int&, int&, int&) const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetBeginOfCorner(int) { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetBeginOfCorner() const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetCircleMode(ZIMCircleMode, double, double) { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetSupportTrimmingMode(int) { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetDirection(const ZIMMathVector&) { ZIM_NOT_BUILT(); }
ZIMMathVector ZIMTopCornerVy2::GetDirection() const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::SetTension(double) { ZIM_NOT_BUILT(); }

int ZIMTopCornerVy2::GetNumberOfCorners() const { ZIM_NOT_BUILT(); }
bool ZIMTopCornerVy2::BeginningCorner() { ZIM_NOT_BUILT(); }
bool ZIMTopCornerVy2::NextCorner() { ZIM_NOT_BUILT(); }
ZIMBody* ZIMTopCornerVy2::GetCorner() const { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetIndCurCorner() const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::GetCurOrients(int&, int&) const { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetCurBeginOfCorner() const { ZIM_NOT_BUILT(); }
int ZIMTopCornerVy2::GetOrientationOnWire() const { ZIM_NOT_BUILT(); }
void ZIMTopCornerVy2::GetCenterRadius(ZIMMathPoint&, double&) { ZIM_NOT_BUILT(); }

std::unique_ptr<ZIMTopCorner> ZIMCreateTopCorner(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, ZIMBody*, ZIMBody*,
                                                 double) {
  ZIM_NOT_BUILT();
}
