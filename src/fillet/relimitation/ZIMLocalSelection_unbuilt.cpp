// Operations that are declared but not written yet.

#include "fillet/relimitation/ZIMLocalSelection.h"

#include "base/faults.h"
#include "fillet/relimitation/ZIMIgnoreSharpEdgeLocalIntersection.h"

// No member is initialised from the argument here, so all of them start from their in-class
// defaults and the contact vertex is null.
ZIMLocalSelection::ZIMLocalSelection(ZIMVertex*) { ZIM_NOT_BUILT(); }
int ZIMLocalSelection::GetFirstSupportIndex() { ZIM_NOT_BUILT(); }
int ZIMLocalSelection::GetSecondSupportIndex() { ZIM_NOT_BUILT(); }
// The parameters are unnamed because the body does not use them, but their types and the const
// must match the class declaration.
ZIMRlmRib* ZIMLocalSelection::GetRlmRibCandidate(int) const { ZIM_NOT_BUILT(); }
void ZIMLocalSelection::SetRlmRibCandidate(int, ZIMRlmRib*) { ZIM_NOT_BUILT(); }
void ZIMLocalSelection::SetFirstSelected(ZIMRlmRib*, int, int) { ZIM_NOT_BUILT(); }
void ZIMLocalSelection::SetSecondSelected(ZIMRlmRib*, int, int) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMLocalSelection::GetFirstSelected(int&, int&) const { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMLocalSelection::GetSecondSelected(int&, int&) const { ZIM_NOT_BUILT(); }
bool ZIMLocalSelection::AreLinkCellsCompatible() const { ZIM_NOT_BUILT(); }
bool ZIMLocalSelection::AreOnSameFace() const { ZIM_NOT_BUILT(); }
bool ZIMLocalSelection::IsValid() const { ZIM_NOT_BUILT(); }
ZIMFace* ZIMLocalSelection::GetSkinFaceAtFreeEnd(ZIMRlmRib*, ZIMRlmRib*) const { ZIM_NOT_BUILT(); }
bool ZIMLocalSelection::ComputeSharpness(double, short&, double&) { ZIM_NOT_BUILT(); }
// The header of the local intersection is included because unique_ptr needs the complete type
// wherever it may have to delete the object; the forward declaration in the selection's header is
// not enough for that.
std::unique_ptr<ZIMIgnoreSharpEdgeLocalIntersection> ZIMLocalSelection::CreateLocalIntersection(ZIMRlmMacroTool*) {
  ZIM_NOT_BUILT();
}
void ZIMLocalSelection::Show() { ZIM_NOT_BUILT(); }
void ZIMLocalSelection::CleanDebug() { ZIM_NOT_BUILT(); }
// Side is a private nested type, so this helper and the two below can be defined only as members.
int ZIMLocalSelection::GetSupportIndex(Side&) { ZIM_NOT_BUILT(); }
void ZIMLocalSelection::SetSelected(Side&, ZIMRlmRib*, int, int) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMLocalSelection::GetSelected(const Side&, int&, int&) const { ZIM_NOT_BUILT(); }
