#pragma once

#include "fillet/variants/ZIMFilletTritg.h"
#include "geoops/connect/ZIMDraftBothSidesTool.h"

class ZIMDraftParams;

/// The initialisation of a both-sides draft on three supports: two drafted sides, each with its draft parameters
/// (copied), and a third support between them, with the mixing of the two drafts.
///
/// Only its construction is declared here; the rest comes with the drafts.
class ZIMBothSidesDraftInit : public ZIMFilletTritg {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBothSidesDraftInit);

  ZIMBothSidesDraftInit(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                        ZIMDraftParams& iDraft1, ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                        ZIMDraftParams& iDraft2, ZIMBody* iBody3, ZIMDomain* iDomain3, ZIMListPtrZIMFace* iFaces3,
                        ZIMDraftBothSidesTool::ZIMMixingFunctionType iMixing, double iMixingValue,
                        ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                        ZIMBody::ZIMPropagationTypePr3 iPropagation);
};
