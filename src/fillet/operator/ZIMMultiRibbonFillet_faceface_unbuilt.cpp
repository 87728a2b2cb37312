// Operations that are declared but not written yet: the specifications between faces.

#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"

// Holds placeholder bodies, each just ZIM_NOT_BUILT(), for the members that
// ZIMMultiRibbonFillet_faceface.cpp defines in full. Both define the same signatures, so a program
// can link only one of them. No placeholder calls another, not even where the full overloads
// forward to each other. CheckRadiusLawValidity is not among them, as it is defined in
// ZIMMultiRibbonFillet_lawcheck.cpp.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(double, ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*,
                                                ZIMListPtrZIMFace*, const ZIMBlendParams*, ZIMRawCollint*,
                                                ZIMBody::ZIMPropagationTypePr3, ZIMBody*, ZIMDomain*, ZIMBody*) {
  ZIM_NOT_BUILT();
}
// The overloads share one name and differ only in their parameter lists, so each needs a body of
// its own with exactly the declared types.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(double, ZIMBody*, ZIMListPtrZIMFace*, ZIMBody*, ZIMListPtrZIMFace*,
                                                ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3) {
  ZIM_NOT_BUILT();
}
// This is the overload with four laws; the next one has two laws and takes the spine body before
// the parameters.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*,
                                                ZIMListPtrZIMFace*, const ZIMBlendParams*, ZIMRawCollint*,
                                                ZIMBody::ZIMPropagationTypePr3, ZIMBody*, ZIMCompositeLaw*,
                                                ZIMCompositeLaw*, ZIMCompositeLaw*, ZIMCompositeLaw*,
                                                ZIMFilletVariousParameters*) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*,
                                                ZIMListPtrZIMFace*, ZIMBody*, ZIMCompositeLaw*, ZIMCompositeLaw*,
                                                const ZIMBlendParams*, ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::AppendTritgFillet(ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*,
                                             ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*,
                                             const ZIMBlendParams*, ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3) {
  ZIM_NOT_BUILT();
}
// Here the parameters come last and there are no domains, which sets it apart from the overload
// above.
void ZIMMultiRibbonFillet::AppendTritgFillet(ZIMBody*, ZIMListPtrZIMFace*, ZIMBody*, ZIMListPtrZIMFace*, ZIMBody*,
                                             ZIMListPtrZIMFace*, ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3,
                                             const ZIMBlendParams*) {
  ZIM_NOT_BUILT();
}
// The two ZIMDraftParams are references, so a caller must supply both objects even to reach this
// placeholder.
void ZIMMultiRibbonFillet::AppendBothSidesDraft(ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*,
                                                ZIMListPtrZIMFace*, ZIMDraftParams&, ZIMBody*, ZIMDomain*,
                                                ZIMListPtrZIMFace*, ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*,
                                                ZIMDraftParams&, ZIMBody*, ZIMDomain*, ZIMListPtrZIMFace*,
                                                const ZIMBlendParams*, ZIMDraftBothSidesTool::ZIMMixingFunctionType,
                                                double, ZIMRawCollint*, ZIMBody::ZIMPropagationTypePr3) {
  ZIM_NOT_BUILT();
}
void ZIMMultiRibbonFillet::UpdateContinuityLevel(const ZIMBlendParams*) { ZIM_NOT_BUILT(); }
// In the full code this is a helper of the face-face and draft methods; here nothing calls it.
void ZIMMultiRibbonFillet::ApplyInputBodyRule(ZIMBody*, ZIMBody*, ZIMBody*) { ZIM_NOT_BUILT(); }
