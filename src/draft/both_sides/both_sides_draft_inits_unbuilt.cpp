// Operations that are declared but not written yet.

#include "base/faults.h"
#include "draft/both_sides/ZIMBothSidesDraftInit.h"
#include "draft/both_sides/ZIMBothSidesDraftNeutralNeutralInit.h"

using Propagation = ZIMBody::ZIMPropagationTypePr3;
using Mixing = ZIMDraftBothSidesTool::ZIMMixingFunctionType;

// The base takes the working body, the three supports with their domains and faces, the journal,
// the orientations and the propagation. The two draft parameters, the mixing and its value are
// unnamed here and are not part of that call.
ZIMBothSidesDraftInit::ZIMBothSidesDraftInit(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                             ZIMListPtrZIMFace* iFaces1, ZIMDraftParams&, ZIMBody* iBody2,
                                             ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMDraftParams&,
                                             ZIMBody* iBody3, ZIMDomain* iDomain3, ZIMListPtrZIMFace* iFaces3, Mixing,
                                             double, ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                                             Propagation iPropagation)
    : ZIMFilletTritg(iWorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2, iBody3, iDomain3, iFaces3,
                     iJournal, iOrientations, iPropagation) {
  // The base constructor has finished by this point, so its effects on the bodies and the journal
  // come first. If an exception leaves this body, the base part is destroyed but the destructor of
  // this class does not run.
  ZIM_NOT_BUILT();
}

// The cell lists are references, so a caller must have three lists, if need be empty ones; the
// face lists of the constructor above are pointers. They reach the base in the order side 1, side
// 2, third support.
ZIMBothSidesDraftNeutralNeutralInit::ZIMBothSidesDraftNeutralNeutralInit(
    ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMCell& iCells1, ZIMDraftParams&,
    ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMCell& iCells2, ZIMDraftParams&, ZIMBody* iBody3,
    ZIMDomain* iDomain3, ZIMListPtrZIMCell& iCells3, Mixing, double, ZIMQRXJournalList* iJournal,
    ZIMRawCollint* iOrientations, Propagation iPropagation)
    : ZIMGenRibInit(iWorkingBody, iBody1, iDomain1, iCells1, iBody2, iDomain2, iCells2, iBody3, iDomain3, iCells3,
                    iJournal, iOrientations, iPropagation) {
  ZIM_NOT_BUILT();
}
void ZIMBothSidesDraftNeutralNeutralInit::AppendInitialFaces(int, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
void ZIMBothSidesDraftNeutralNeutralInit::AppendNeutralFaces(int, const ZIMListPtrZIMFace&) { ZIM_NOT_BUILT(); }
