// Operations of the spline on a shell that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"

// ZIMSplineOnShell.cpp defines these same members, so a program can link one of the two files but
// not both, or the linker meets each definition twice.
ZIMSplineOnShell::ZIMSplineOnShell() { ZIM_NOT_BUILT(); }
// Defaulted here rather than in the header because the unique pointers to ZIMPlanarRibMaker need
// its complete type to delete it, hence the include of its header above.
ZIMSplineOnShell::~ZIMSplineOnShell() = default;
void ZIMSplineOnShell::Set(ZIMShell*, ZIMBody*, ZIMBody*, ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetStart(ZIMVertex*, ZIMMathVector*, ZIMFace*, ZIMFace*, ZIMFace*, ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetEnd(ZIMVertex*, ZIMMathVector*, ZIMFace*, ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetStartCurvature(ZIMMathVector*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetEndCurvature(ZIMMathVector*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetSize(double) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetIntersectingShell(ZIMShell*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::SetAux(ZIMShell*, ZIMFace*, ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMSplineOnShell::Run(bool) { ZIM_NOT_BUILT(); }
// This body and those below have no return statement, so they rely on ZIM_NOT_BUILT() not coming
// back.
ZIMRlmRib* ZIMSplineOnShell::RetrieveRib(int*) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMSplineOnShell::RetrieveAuxRib() { ZIM_NOT_BUILT(); }
bool ZIMSplineOnShell::IsResultOk() { ZIM_NOT_BUILT(); }
ZIMFace* ZIMSplineOnShell::DisconnectAndGetFace() { ZIM_NOT_BUILT(); }
