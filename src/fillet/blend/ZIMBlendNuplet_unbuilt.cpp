// Operations that are declared but not written yet: the blend section's records, ends and copies.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"

// Gives the constructor, destructor, accessors and setters of the blend section a definition, so
// that code calling them links, with ZIM_NOT_BUILT() as the whole body. The value-returning ones
// have no return statement of their own, so control must not run past the macro there. Only the
// constructor has a step ahead of it: the ZIMTopRibNuplet base is built with iNbSupports before
// the body is entered. A member implemented in another source file has to leave this one, since a
// second definition breaks the link.
ZIMBlendNuplet::ZIMBlendNuplet(int iNbSupports) : ZIMTopRibNuplet(iNbSupports) { ZIM_NOT_BUILT(); }
ZIMBlendNuplet::~ZIMBlendNuplet() { ZIM_NOT_BUILT(); }

ZIMBlendMacroTool* ZIMBlendNuplet::GetBlendMacroTool() const { ZIM_NOT_BUILT(); }
ZIMBlendTool* ZIMBlendNuplet::GetBlendTool() const { ZIM_NOT_BUILT(); }
ZIMBlendGeoNuplet* ZIMBlendNuplet::GetBlendGeoNuplet() const { ZIM_NOT_BUILT(); }
ZIMConnectPiece* ZIMBlendNuplet::GetConnectPiece() const { ZIM_NOT_BUILT(); }

void ZIMBlendNuplet::DuplicateContents(ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::DuplicateOutputs(ZIMTopRibNuplet*) { ZIM_NOT_BUILT(); }

// The parameters are unnamed and the macro receives no arguments, so the caller's face list stays
// as it was passed.
int ZIMBlendNuplet::GetFaces(int, int, ZIMListPtrZIMFace&, ZIMCell*) const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMBlendNuplet::GetFace(int, int, ZIMCell*) const { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetFace(ZIMFace*, int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetFace(const ZIMListPtrZIMFace&, int, int) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SwapFace(ZIMFace*, ZIMFace*) { ZIM_NOT_BUILT(); }

void ZIMBlendNuplet::SetRlmRib(ZIMRlmRib*, int, int) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMBlendNuplet::GetRlmRib(int, int) const { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::HasRlmRib() const { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::HasPointedRlmRib(int, ZIMVertex*&) const { ZIM_NOT_BUILT(); }

bool ZIMBlendNuplet::IsTestedForCycle(int) const { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetTestedForCycle(int) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsSnapped(int, ZIMListPtrZIMFace*) const { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetSnapped(int, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
bool ZIMBlendNuplet::IsConfusedWithExistingBlendBorders(int, ZIMListPtrZIMFace*) { ZIM_NOT_BUILT(); }
// The optional error is an output by reference; it is not reset here, so a value the caller left
// in it survives the call.
bool ZIMBlendNuplet::IsStoppedBySingularity(int, std::optional<ZIMQRXInputError>&) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetStoppedBySingularity(int, ZIMQRXInputError) { ZIM_NOT_BUILT(); }

void ZIMBlendNuplet::SetPosRolling(int, int) { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetPosRolling(int) const { ZIM_NOT_BUILT(); }
int ZIMBlendNuplet::GetGeoPointDimension() { ZIM_NOT_BUILT(); }

bool ZIMBlendNuplet::DontCareAboutDegeneratedTrackOnSupport(int) { ZIM_NOT_BUILT(); }
// The curve parameter is a reference and must name an object, while the point is a pointer;
// neither is written here.
ZIMBody* ZIMBlendNuplet::GetLimitingElement(int, ZIMCrvParam&, ZIMMathPoint*) { ZIM_NOT_BUILT(); }
void ZIMBlendNuplet::SetRedundantWithRib(ZIMBlendRib*, ZIMBlendNuplet*) { ZIM_NOT_BUILT(); }
