#pragma once

#include "frame/ZIMFilletFaceFace.h"

/// A tritangent fillet: the face-face base on the first two supports, and the third support's faces.
///
/// Only its construction is declared here; the rest comes with the variant.
class ZIMFilletTritg : public ZIMFilletFaceFace {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletTritg);

  ZIMFilletTritg(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                 ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMBody* iBody3, ZIMDomain* iDomain3,
                 ZIMListPtrZIMFace* iFaces3, ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                 ZIMBody::ZIMPropagationTypePr3 iPropagation);
};
