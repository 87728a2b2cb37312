#pragma once

#include "frame/ZIMFilletFaceFace.h"

/// A face-face fillet held by a curve, which becomes its external spine.
///
/// Only its construction is declared here; the rest comes with the variant.
class ZIMHoldCurveFillet : public ZIMFilletFaceFace {
 public:
  ZIM_POOLED_ALLOCATION(ZIMHoldCurveFillet);

  ZIMHoldCurveFillet(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                     ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal,
                     ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iHoldBody,
                     ZIMDomain* iHoldDomain, ZIMBody* iThirdBody);
};
