#pragma once

#include "frame/ZIMRibInit.h"
#include "topology/ZIMBody.h"

/// A general initialisation on three supports, each a body, a domain and cells (side 1, side 2, middle), which it only
/// stores. The base of the both-sides draft with two neutral sides.
///
/// Only the construction is declared here; the rest comes with the drafts.
class ZIMGenRibInit : public ZIMRibInit {
 public:
  ZIMGenRibInit(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMCell& iCells1,
                ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMCell& iCells2, ZIMBody* iBody3, ZIMDomain* iDomain3,
                ZIMListPtrZIMCell& iCells3, ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                ZIMBody::ZIMPropagationTypePr3 iPropagation);
  ~ZIMGenRibInit() override;
};
