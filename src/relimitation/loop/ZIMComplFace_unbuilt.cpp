// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/loop/ZIMComplFace.h"

ZIMComplFace::ZIMComplFace(ZIMBody*, ZIMFace*, ZIMLoop*, ZIMSoftwareConfiguration*, ZIMFace*, ZIMLoop*, bool) {
  ZIM_NOT_BUILT();
}
ZIMComplFace::~ZIMComplFace() { ZIM_NOT_BUILT(); }
void ZIMComplFace::Reset() { ZIM_NOT_BUILT(); }
ZIMFace* ZIMComplFace::ExportComplementaryFace() { ZIM_NOT_BUILT(); }
ZIMFace* ZIMComplFace::UnExportComplementaryFace() { ZIM_NOT_BUILT(); }
void ZIMComplFace::CopyLoop(ZIMLoop*, ZIMFace*, ZIMLoop*, ZIMFace*) { ZIM_NOT_BUILT(); }
void ZIMComplFace::CopyFace(ZIMFace*) { ZIM_NOT_BUILT(); }
ZIMLoop* ZIMComplFace::IsCellOnLink(ZIMCell*, bool) const { ZIM_NOT_BUILT(); }
void ZIMComplFace::AppendNuplet(ZIMTopRibNuplet*, int, int*, int*, short&) { ZIM_NOT_BUILT(); }
void ZIMComplFace::RemoveUnnecessaryExtrRib() { ZIM_NOT_BUILT(); }
ZIMVertex* ZIMComplFace::GetEndVertex(int, int) const { ZIM_NOT_BUILT(); }
void ZIMComplFace::ConcatNupletList() { ZIM_NOT_BUILT(); }
