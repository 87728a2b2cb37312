// Operations that are declared but not written yet.

#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"

#include "base/faults.h"

// These bodies define the same members as ZIMBlendSmoothIntersect.cpp, so one program can link
// only one of the two files. The bool and int operations rely on ZIM_NOT_BUILT not returning.
ZIMBlendSmoothIntersect::ZIMBlendSmoothIntersect(ZIMRlmBlend*, ZIMBody*, ZIMQRXJournalList*, ZIMShell*) {
  ZIM_NOT_BUILT();
}
ZIMBlendSmoothIntersect::~ZIMBlendSmoothIntersect() { ZIM_NOT_BUILT(); }
bool ZIMBlendSmoothIntersect::CreateCorners() { ZIM_NOT_BUILT(); }
int ZIMBlendSmoothIntersect::Run() { ZIM_NOT_BUILT(); }
int ZIMBlendSmoothIntersect::AddFacesIntoShell() { ZIM_NOT_BUILT(); }
void ZIMBlendSmoothIntersect::CleanCuttings() { ZIM_NOT_BUILT(); }
bool ZIMBlendSmoothIntersect::Clean() { ZIM_NOT_BUILT(); }
