// Operations that are declared but not written yet.

#include "fillet/ends/ZIMShellPathFinder.h"

#include "base/faults.h"

// Gives every out-of-line member of the shell path search a body made of ZIM_NOT_BUILT() alone, so
// no path is searched, measured or trimmed here. No body reads its arguments or writes a field.
// GetDirection, inline in the header, works on its field alone.
ZIMShellPathFinder::ZIMShellPathFinder(const ZIMShellPathFinder&, ZIMEdge*, short) { ZIM_NOT_BUILT(); }
// The base is named because a written copy constructor would otherwise default-construct it. The
// members keep their header initialisers: _Previous is null and _Direction kCleared.
ZIMShellPathFinder::ZIMShellPathFinder(const ZIMShellPathFinder& iOther) : ZIMTopRibObject(iOther) { ZIM_NOT_BUILT(); }
ZIMShellPathFinder& ZIMShellPathFinder::operator=(const ZIMShellPathFinder&) { ZIM_NOT_BUILT(); }
ZIMShellPathFinder::ZIMShellPathFinder(ZIMBody*, ZIMShell*, ZIMSoftwareConfiguration*, ZIMVertex*, ZIMEdge*, ZIMVertex*,
                                       ZIMFace*, short) {
  ZIM_NOT_BUILT();
}
ZIMShellPathFinder::~ZIMShellPathFinder() { ZIM_NOT_BUILT(); }
void ZIMShellPathFinder::Clear() { ZIM_NOT_BUILT(); }
void ZIMShellPathFinder::Search(ZIMBody*, ZIMShell*, ZIMSoftwareConfiguration*, ZIMCell*, ZIMVertex*, ZIMFace*,
                                ZIMVertex*, Paths&) {
  ZIM_NOT_BUILT();
}
void ZIMShellPathFinder::Expand(Paths&) const { ZIM_NOT_BUILT(); }
void ZIMShellPathFinder::KeepShortest(Paths&) { ZIM_NOT_BUILT(); }
double ZIMShellPathFinder::GetLength() const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMShellPathFinder::GetFace() { ZIM_NOT_BUILT(); }
ZIMEdge* ZIMShellPathFinder::GetFirstEdge() { ZIM_NOT_BUILT(); }
void ZIMShellPathFinder::GetResult(ZIMShellPathFinder*&, ZIMEdge*&, ZIMFace*&) { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMShellPathFinder::GetFarVertex() const { ZIM_NOT_BUILT(); }
