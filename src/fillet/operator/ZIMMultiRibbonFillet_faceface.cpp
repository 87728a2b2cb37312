// The specifications of the fillet operator between faces: face-face, hold-curve, variable, two-distance and
// tritangent fillets, and both-sides drafts.

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftInit.h"
#include "draft/both_sides/ZIMBothSidesDraftNeutralNeutralInit.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "fillet/variants/ZIMFilletTritg.h"
#include "fillet/variants/ZIMHoldCurveFillet.h"
#include "fillet/variants/ZIMVariableD1D2Fillet.h"
#include "fillet/variants/ZIMVariableFaceFaceFillet.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMFilletFaceFace.h"
#include "frame/ZIMRibInit.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topops/DraftUtilities.h"

namespace {

/// The shell of the body that holds the first face of the list; null for an empty list.
ZIMDomain* ShellOfFirstFace(ZIMBody* iBody, const ZIMListPtrZIMFace* iFaces) {
  // The null passes on to the overloads that take domains, where Require turns it into an error;
  // an empty face list is thus refused there.
  if (!iFaces || iFaces->IsEmpty()) return nullptr;
  return ZIMTopTools::GetShell(iFaces->First(), iBody);
}

// Every failed precondition raises the same internal error code, so the code alone does not tell
// which condition failed or that a radius was at fault.
void Require(bool iCondition) {
  if (!iCondition) ThrowInternalError(kCodeBadRadius);
}

// An empty list passes. The domain must not be null, which the caller checks beforehand.
bool AllIn(ZIMDomain* iDomain, const ZIMListPtrZIMFace& iFaces) {
  for (ZIMFace* face : iFaces)
    if (!iDomain->Contains(face)) return false;
  return true;
}

/// The edges that a drafted side's neutral faces share with its drafted faces, and the count of chains they make.
struct CommonEdges {
  ZIMListPtrZIMEdge edges;
  int chains = 0;
};

CommonEdges CommonEdgesOfSide(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                              ZIMDomain* iDomain, const ZIMListPtrZIMFace& iNeutral, const ZIMListPtrZIMFace& iFaces) {
  CommonEdges common;
  // The call needs this argument, but its content is not used afterwards.
  ZIMTopSharpness sharpness;
  DraftUtilities::GetCommonEdges(iFactory, iConfig, iBody, iDomain, iNeutral, iFaces, common.edges, common.chains,
                                 sharpness);
  return common;
}

}  // namespace

// The size of _InputBodies decides between adding and checking. From an empty list, bodies A and B
// give [A, B], and a third body C then gives [A, B, C]. A later call with A and B finds size 3 and
// only checks that both are there; an unknown body D raises. The same body given twice to an empty
// list is added twice, as [A, A].
void ZIMMultiRibbonFillet::ApplyInputBodyRule(ZIMBody* iBody1, ZIMBody* iBody2, ZIMBody* iThirdBody) {
  // Each support takes its place in the list when the list has reached it, else it must be there already.
  auto place = [&](ZIMBody* iBody, int iPlace) {
    if (_InputBodies.Size() == iPlace)
      _InputBodies.Append(iBody);
    else
      Require(_InputBodies.Contains(iBody));
  };
  place(iBody1, 0);
  place(iBody2, 1);
  if (iThirdBody) place(iThirdBody, 2);
}

// A null iHoldBody selects the plain fillet of radius iRadius. With a hold body the radius is not
// used, and iThirdBody is passed on only in that case.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(double iRadius, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                                ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* iDomain2,
                                                ZIMListPtrZIMFace* iFaces2, const ZIMBlendParams* iParams,
                                                ZIMRawCollint* iOrientations,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iHoldBody,
                                                ZIMDomain* iHoldDomain, ZIMBody* iThirdBody) {
  // The null third argument keeps the hold body and the third body out of the placing rule.
  ApplyInputBodyRule(iBody1, iBody2, nullptr);
  Require(iDomain1 && iDomain2);
  std::unique_ptr<ZIMRibInit> init;
  if (!iHoldBody) {
    init = std::make_unique<ZIMFilletFaceFace>(iRadius, _WorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2,
                                               iFaces2, _Journal, iOrientations, iPropagation);
  } else {
    // The hold body is appended whatever the list holds, so it can occur there more than once.
    _InputBodies.Append(iHoldBody);
    init =
        std::make_unique<ZIMHoldCurveFillet>(_WorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2,
                                             _Journal, iOrientations, iPropagation, iHoldBody, iHoldDomain, iThirdBody);
  }
  // The raw pointer is taken before the move, after which init is null. The options below thus
  // reach an initialisation that has already been handed to AppendInit.
  ZIMRibInit* added = init.get();
  AppendInit(std::move(init));
  if (iParams) UpdateSkinOptions(added, iParams, iBody1, iBody2, _SkinMode);
}

// Finds each domain from the first face of its list. It passes no hold body, so the result is a
// ZIMFilletFaceFace, and no parameters, so the skin options are not updated.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(double iRadius, ZIMBody* iBody1, ZIMListPtrZIMFace* iFaces1,
                                                ZIMBody* iBody2, ZIMListPtrZIMFace* iFaces2,
                                                ZIMRawCollint* iOrientations,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  AppendFaceFaceFillet(iRadius, iBody1, ShellOfFirstFace(iBody1, iFaces1), iFaces1, iBody2,
                       ShellOfFirstFace(iBody2, iFaces2), iFaces2, nullptr, iOrientations, iPropagation, nullptr,
                       nullptr, nullptr);
}

// All four laws must be present, but only iLaw3 and iLaw4 are checked against the spine. The spine
// is needed as well: the placing rule accepts a null one, but CheckRadiusLawValidity raises on it.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                                                ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                                                const ZIMBlendParams* iParams, ZIMRawCollint* iOrientations,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iSpineBody,
                                                ZIMCompositeLaw* iLaw1, ZIMCompositeLaw* iLaw2, ZIMCompositeLaw* iLaw3,
                                                ZIMCompositeLaw* iLaw4, ZIMFilletVariousParameters* iVarious) {
  ApplyInputBodyRule(iBody1, iBody2, iSpineBody);
  Require(iDomain1 && iDomain2 && iLaw1 && iLaw2 && iLaw3 && iLaw4 && iVarious);
  // Their answers need no reading: a law that does not suit its spine raises.
  CheckRadiusLawValidity(iLaw3, iSpineBody);
  // The same law given twice needs only one check.
  if (iLaw4 != iLaw3) CheckRadiusLawValidity(iLaw4, iSpineBody);
  auto init = std::make_unique<ZIMVariableD1D2Fillet>(_WorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2,
                                                      iFaces2, _Journal, iOrientations, iPropagation, iSpineBody, iLaw1,
                                                      iLaw2, iLaw3, iLaw4, iVarious);
  // The options are set before the initialisation is handed over, so if this raises, it is
  // destroyed and never appended.
  if (iParams) UpdateSkinOptions(init.get(), iParams, iBody1, iBody2, _SkinMode);
  AppendInit(std::move(init));
}

// iLaw2 is the law checked against the spine and must be present, while iLaw1 is passed on
// unchecked and may be null.
void ZIMMultiRibbonFillet::AppendFaceFaceFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                                                ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                                                ZIMBody* iSpineBody, ZIMCompositeLaw* iLaw1, ZIMCompositeLaw* iLaw2,
                                                const ZIMBlendParams* iParams, ZIMRawCollint* iOrientations,
                                                ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  ApplyInputBodyRule(iBody1, iBody2, iSpineBody);
  Require(iDomain1 && iDomain2 && iLaw2 && iSpineBody);
  // An unsuitable law raises its own error inside the check, which otherwise returns true.
  Require(CheckRadiusLawValidity(iLaw2, iSpineBody));
  auto init = std::make_unique<ZIMVariableFaceFaceFillet>(_Config, _WorkingBody, iBody1, iDomain1, iFaces1, iBody2,
                                                          iDomain2, iFaces2, _Journal, iOrientations, iPropagation,
                                                          iSpineBody, iLaw1, iLaw2);
  if (iParams) UpdateSkinOptions(init.get(), iParams, iBody1, iBody2, _SkinMode);
  AppendInit(std::move(init));
}

// The domains are checked before _InputBodies changes, so a null domain leaves the list as it was.
void ZIMMultiRibbonFillet::AppendTritgFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                                             ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                                             ZIMBody* iBody3, ZIMDomain* iDomain3, ZIMListPtrZIMFace* iFaces3,
                                             const ZIMBlendParams* iParams, ZIMRawCollint* iOrientations,
                                             ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  Require(iDomain1 && iDomain2 && iDomain3);
  // There is no placing by position here, and the three supports may share a body: from an empty
  // list, A, A and B give [A, B].
  for (ZIMBody* body : {iBody1, iBody2, iBody3}) _InputBodies.AppendIfAbsent(body);
  auto init = std::make_unique<ZIMFilletTritg>(_WorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2,
                                               iBody3, iDomain3, iFaces3, _Journal, iOrientations, iPropagation);
  // The skin options are given the first two supports only, not the third.
  if (iParams) UpdateSkinOptions(init.get(), iParams, iBody1, iBody2, _SkinMode);
  AppendInit(std::move(init));
}

// Differs from the overload above in taking no domains and in having iParams last; each domain
// comes from the first face of its list.
void ZIMMultiRibbonFillet::AppendTritgFillet(ZIMBody* iBody1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                                             ZIMListPtrZIMFace* iFaces2, ZIMBody* iBody3, ZIMListPtrZIMFace* iFaces3,
                                             ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation,
                                             const ZIMBlendParams* iParams) {
  AppendTritgFillet(iBody1, ShellOfFirstFace(iBody1, iFaces1), iFaces1, iBody2, ShellOfFirstFace(iBody2, iFaces2),
                    iFaces2, iBody3, ShellOfFirstFace(iBody3, iFaces3), iFaces3, iParams, iOrientations, iPropagation);
}

// The two neutral lists choose the route. Both empty gives a ZIMBothSidesDraftInit, both filled
// gives a ZIMBothSidesDraftNeutralNeutralInit built on the edges shared by neutral and drafted
// faces, and just one filled is refused. iDomain2 and iDomain4 are not read.
void ZIMMultiRibbonFillet::AppendBothSidesDraft(
    ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* /*iDomain2*/,
    ZIMListPtrZIMFace* iNeutralFaces1, ZIMDraftParams& iDraft1, ZIMBody* iBody3, ZIMDomain* iDomain3,
    ZIMListPtrZIMFace* iFaces3, ZIMBody* iBody4, ZIMDomain* /*iDomain4*/, ZIMListPtrZIMFace* iNeutralFaces3,
    ZIMDraftParams& iDraft2, ZIMBody* iBody5, ZIMDomain* iDomain5, ZIMListPtrZIMFace* iFaces5,
    const ZIMBlendParams* iParams, ZIMDraftBothSidesTool::ZIMMixingFunctionType iMixing, double iMixingValue,
    ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation) {
  // Bodies 1, 3 and 5 are the supports that enter the list; bodies 2 and 4 are only compared with
  // body 1 further down.
  ApplyInputBodyRule(iBody1, iBody3, iBody5);
  Require(iDomain1 && iDomain3 && iDomain5 && iFaces5);
  // The && folds both pointers into one test. A side without neutral faces is given as an empty
  // list, not as null.
  ZIM_RETURN_IF_NULL(iNeutralFaces1 && iNeutralFaces3);

  if (iNeutralFaces1->IsEmpty() && iNeutralFaces3->IsEmpty()) {
    auto init = std::make_unique<ZIMBothSidesDraftInit>(_WorkingBody, iBody1, iDomain1, iFaces1, iDraft1, iBody3,
                                                        iDomain3, iFaces3, iDraft2, iBody5, iDomain5, iFaces5, iMixing,
                                                        iMixingValue, _Journal, iOrientations, iPropagation);
    if (iParams) {
      UpdateSkinOptions(init.get(), iParams, iBody1, iBody3, _SkinMode);
      UpdateContinuityLevel(iParams);
    }
    AppendInit(std::move(init));
    return;
  }
  // The case of two empty lists has returned above, so exactly one is empty here.
  if (iNeutralFaces1->IsEmpty() || iNeutralFaces3->IsEmpty()) ThrowNotImplemented();

  // Both drafted sides hinge on neutral faces of one body and one domain.
  ZIM_RETURN_IF_NULL(iFaces1 && iFaces3);
  // Since all four bodies are one, its factory serves both sides. With an empty input list the
  // placing rule has by now stored that body twice, followed by body 5.
  Require(iBody1 && iBody2 == iBody1 && iBody3 == iBody1 && iBody4 == iBody1 && iDomain3 == iDomain1);
  // The domains are known to be non-null and equal by now, as AllIn needs.
  Require(AllIn(iDomain1, *iNeutralFaces1) && AllIn(iDomain1, *iFaces1) && AllIn(iDomain3, *iNeutralFaces3) &&
          AllIn(iDomain3, *iFaces3));
  const CommonEdges side1 =
      CommonEdgesOfSide(iBody1->GetFactory(), _Config, iBody1, iDomain1, *iNeutralFaces1, *iFaces1);
  const CommonEdges side3 =
      CommonEdgesOfSide(iBody1->GetFactory(), _Config, iBody3, iDomain3, *iNeutralFaces3, *iFaces3);
  // A side without common edge is the first fault, whatever the other side's count.
  if (side1.edges.IsEmpty() || side3.edges.IsEmpty())
    throw ZIMTopOpIntError("TopOpInRibbonInitializationOnSelection_ERR_6169");
  // Each side must give exactly one chain: counts of 1 and 2 are refused just as 2 and 2 are.
  if (side1.chains != 1 || side3.chains != 1) throw ZIMTopOpIntError("TopOpInMultiRibbonImpossibleSelection_ERR_6137");
  // The initialisation takes cells, so the edge lists are copied into cell lists.
  ZIMListPtrZIMCell cells1(side1.edges);
  ZIMListPtrZIMCell cells3(side3.edges);
  ZIMListPtrZIMCell cells5;
  // Null and repeated faces are left out: [F, null, F, G] becomes [F, G].
  for (ZIMFace* face : *iFaces5)
    if (face) cells5.AppendIfAbsent(face);

  auto init = std::make_unique<ZIMBothSidesDraftNeutralNeutralInit>(
      _WorkingBody, iBody1, iDomain1, cells1, iDraft1, iBody3, iDomain3, cells3, iDraft2, iBody5, iDomain5, cells5,
      iMixing, iMixingValue, _Journal, iOrientations, iPropagation);
  // The initialisation numbers the sides 1 and 2, so the lists with suffix 3 go in as side 2.
  init->AppendInitialFaces(1, *iFaces1);
  init->AppendInitialFaces(2, *iFaces3);
  init->AppendNeutralFaces(1, *iNeutralFaces1);
  init->AppendNeutralFaces(2, *iNeutralFaces3);
  // Taken before the move, because the options are set only after the initialisation has been
  // appended.
  ZIMRibInit* added = init.get();
  AppendInit(std::move(init));
  if (iParams) {
    UpdateSkinOptions(added, iParams, iBody1, iBody3, _SkinMode);
    // The same condition as in UpdateContinuityLevel, which serves the route without neutral
    // faces.
    if (HasLevel(ZIMQRXVersionLevel_SmoothBothSidesDraft, _Config, "ZIMMultiRibbonFillet::AppendBothSidesDraft") &&
        iParams->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth)
      _Continuity = 1;
  }
}

// Only ever raises _Continuity to 1. Older levels, null parameters and other continuity modes
// leave it as it is, so one smooth draft is enough and a later one does not undo it.
void ZIMMultiRibbonFillet::UpdateContinuityLevel(const ZIMBlendParams* iParams) {
  if (!HasLevel(ZIMQRXVersionLevel_SmoothBothSidesDraft, _Config, "ZIMMultiRibbonFillet::UpdateContinuityLevel"))
    return;
  if (iParams && iParams->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth) _Continuity = 1;
}
