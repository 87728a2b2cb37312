#pragma once

#include "frame/ZIMGenRibInit.h"
#include "geoops/connect/ZIMDraftBothSidesTool.h"

class ZIMDraftParams;

/// The initialisation of a both-sides draft whose two drafted sides each hinge on neutral faces: its cells are the
/// edges common to each side's faces and neutral faces, and the third support's faces.
///
/// Only what the fillet operator needs is declared here; the rest comes with the drafts.
class ZIMBothSidesDraftNeutralNeutralInit : public ZIMGenRibInit {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBothSidesDraftNeutralNeutralInit);

  ZIMBothSidesDraftNeutralNeutralInit(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                      ZIMListPtrZIMCell& iCells1, ZIMDraftParams& iDraft1, ZIMBody* iBody2,
                                      ZIMDomain* iDomain2, ZIMListPtrZIMCell& iCells2, ZIMDraftParams& iDraft2,
                                      ZIMBody* iBody3, ZIMDomain* iDomain3, ZIMListPtrZIMCell& iCells3,
                                      ZIMDraftBothSidesTool::ZIMMixingFunctionType iMixing, double iMixingValue,
                                      ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                                      ZIMBody::ZIMPropagationTypePr3 iPropagation);

  /// Appends to the faces to draft, or to the neutral faces, of side 1 or 2; another side throws kCodeBadSupportIndex.
  void AppendInitialFaces(int iSide, const ZIMListPtrZIMFace& iFaces);
  void AppendNeutralFaces(int iSide, const ZIMListPtrZIMFace& iFaces);
};
