#pragma once

#include "frame/ZIMFilletFaceFace.h"

class ZIMCompositeLaw;

/// A variable face-face fillet along a spine, with its radius laws, not owned; the first may be null.
///
/// Only its construction is declared here; the rest comes with the variant.
class ZIMVariableFaceFaceFillet : public ZIMFilletFaceFace {
 public:
  ZIM_POOLED_ALLOCATION(ZIMVariableFaceFaceFillet);

  ZIMVariableFaceFaceFillet(ZIMSoftwareConfiguration* iConfig, ZIMBody* iWorkingBody, ZIMBody* iBody1,
                            ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* iDomain2,
                            ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                            ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iSpineBody, ZIMCompositeLaw* iLaw1,
                            ZIMCompositeLaw* iLaw2);
};
