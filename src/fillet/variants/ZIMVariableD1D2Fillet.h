#pragma once

#include "frame/ZIMFilletFaceFace.h"

class ZIMCompositeLaw;
class ZIMFilletVariousParameters;

/// A two-distance variable face-face fillet along a spine, with its four laws and various parameters, not owned.
///
/// Only its construction is declared here; the rest comes with the variant.
class ZIMVariableD1D2Fillet : public ZIMFilletFaceFace {
 public:
  ZIM_POOLED_ALLOCATION(ZIMVariableD1D2Fillet);

  ZIMVariableD1D2Fillet(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                        ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal,
                        ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iSpineBody,
                        ZIMCompositeLaw* iLaw1, ZIMCompositeLaw* iLaw2, ZIMCompositeLaw* iLaw3, ZIMCompositeLaw* iLaw4,
                        ZIMFilletVariousParameters* iVarious);
};
