// Operations that are declared but not written yet: the blend macro tool, section and geometric section.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"

int ZIMBlendMacroTool::GetNbSurface() const { ZIM_NOT_BUILT(); }
void ZIMBlendMacroTool::GetSurfBrdr(int, int&, int&) const { ZIM_NOT_BUILT(); }
int ZIMBlendMacroTool::GetBlendType() const { ZIM_NOT_BUILT(); }

ZIMFace* ZIMBlendNuplet::GetFace(int, int, ZIMCell*) const { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetFaces(int, int, ZIMListPtrZIMFace&, ZIMCell*) const { ZIM_NOT_BUILT(); }

ZIMConnectPiece* ZIMBlendGeoNuplet::GetConnectPiece() const { ZIM_NOT_BUILT(); }
