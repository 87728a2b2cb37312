// Operations that are declared but not written yet: the ribbon-end strategies that the choice may build.

#include "base/faults.h"
#include "fillet/ends/ZIMSmartFlatEnding.h"
#include "fillet/ends/ZIMSmartJoint.h"
#include "fillet/ends/ZIMSmartPointing.h"
#include "fillet/ends/ZIMSmartPointingKeepEdge.h"
#include "fillet/ends/ZIMSmartSnapping.h"

// Each constructor and each operation here goes straight to ZIM_NOT_BUILT(), and only the
// destructors have an ordinary definition. A constructor first runs its base class with the rib
// and the direction, so that part is done when its own body is reached. The choice constructs its
// candidates before it computes one, so it meets these bodies at construction, ahead of Compute.
ZIMSmartPointingKeepEdge::ZIMSmartPointingKeepEdge(ZIMBlendRib* iRib, int iDirection)
    : ZIMSmartRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
// Defaulted outside the class, so its definition is emitted in this source file.
ZIMSmartPointingKeepEdge::~ZIMSmartPointingKeepEdge() = default;
int ZIMSmartPointingKeepEdge::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartPointingKeepEdge::ComputeTargetDef() { ZIM_NOT_BUILT(); }

ZIMSmartPointing::ZIMSmartPointing(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartPointing::~ZIMSmartPointing() = default;
int ZIMSmartPointing::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartPointing::ComputeTargetDef() { ZIM_NOT_BUILT(); }

// From here on the classes derive from ZIMSmartTargetRibEnd, unlike the two pointing classes
// above.
ZIMSmartFlatEnding::ZIMSmartFlatEnding(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartFlatEnding::~ZIMSmartFlatEnding() = default;
int ZIMSmartFlatEnding::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartFlatEnding::ComputeTargetDef() { ZIM_NOT_BUILT(); }

ZIMSmartSnapping::ZIMSmartSnapping(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartSnapping::~ZIMSmartSnapping() = default;
int ZIMSmartSnapping::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartSnapping::ComputeTargetDef() { ZIM_NOT_BUILT(); }
int ZIMSmartSnapping::SnapOnFaces(int, int, bool, int, ZIMFace*, ZIMFace*, ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMSmartSnapping::GetTangentAtVertex(ZIMVertex*, ZIMEdge*, ZIMFace*, ZIMMathDirection&) { ZIM_NOT_BUILT(); }

// The arrays hold one value per side, except the four parameters, which go by side and, within a
// side, contact before joint.
ZIMSmartJoint::ZIMSmartJoint(ZIMBlendRib* iRib, int iDirection, const std::array<int, 2>&,
                             const std::array<ZIMVertex*, 2>&, const std::array<ZIMFace*, 2>&,
                             const std::array<ZIMSurParam, 4>&, const std::array<bool, 2>&, ZIMEdgeRibbon*, ZIMVertex*,
                             double, bool)
    : ZIMSmartTargetRibEnd(iRib, iDirection) {
  ZIM_NOT_BUILT();
}
ZIMSmartJoint::~ZIMSmartJoint() = default;
int ZIMSmartJoint::GetType() const { ZIM_NOT_BUILT(); }
int ZIMSmartJoint::ComputeTargetDef() { ZIM_NOT_BUILT(); }
int ZIMSmartJoint::PrepareRibbon() { ZIM_NOT_BUILT(); }
void ZIMSmartJoint::CopySurParamComponent(ZIMSurParam&, const ZIMSurParam&, int) { ZIM_NOT_BUILT(); }
