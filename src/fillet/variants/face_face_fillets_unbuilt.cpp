// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/variants/ZIMFilletTritg.h"
#include "fillet/variants/ZIMHoldCurveFillet.h"
#include "fillet/variants/ZIMVariableD1D2Fillet.h"
#include "fillet/variants/ZIMVariableFaceFaceFillet.h"

using Propagation = ZIMBody::ZIMPropagationTypePr3;

// Passes the two support sides, the journal, the orientations and the propagation of four
// face-face variants to the ZIMFilletFaceFace constructor, with 0. as its first argument, then
// reaches ZIM_NOT_BUILT in each body. The base part is complete before a body runs. What sets the
// variants apart, such as hold curve, spine, laws or third support, stays unnamed and goes to
// neither the base nor a member.
ZIMHoldCurveFillet::ZIMHoldCurveFillet(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                       ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* iDomain2,
                                       ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal,
                                       ZIMRawCollint* iOrientations, Propagation iPropagation, ZIMBody*, ZIMDomain*,
                                       ZIMBody*)
    : ZIMFilletFaceFace(0., iWorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2, iJournal, iOrientations,
                        iPropagation) {
  ZIM_NOT_BUILT();
}

// The spine body, the four laws and the various parameters end here; the base receives the same
// eleven arguments as for the hold curve.
ZIMVariableD1D2Fillet::ZIMVariableD1D2Fillet(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                             ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* iDomain2,
                                             ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal,
                                             ZIMRawCollint* iOrientations, Propagation iPropagation, ZIMBody*,
                                             ZIMCompositeLaw*, ZIMCompositeLaw*, ZIMCompositeLaw*, ZIMCompositeLaw*,
                                             ZIMFilletVariousParameters*)
    : ZIMFilletFaceFace(0., iWorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2, iJournal, iOrientations,
                        iPropagation) {
  ZIM_NOT_BUILT();
}

// The configuration comes first and is not passed on, which moves the shared arguments one place
// along: the journal is ninth here and eighth in the two constructors above.
ZIMVariableFaceFaceFillet::ZIMVariableFaceFaceFillet(ZIMSoftwareConfiguration*, ZIMBody* iWorkingBody, ZIMBody* iBody1,
                                                     ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                                                     ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                                                     ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                                                     Propagation iPropagation, ZIMBody*, ZIMCompositeLaw*,
                                                     ZIMCompositeLaw*)
    : ZIMFilletFaceFace(0., iWorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2, iJournal, iOrientations,
                        iPropagation) {
  ZIM_NOT_BUILT();
}

// The third body, domain and face list stand between the second faces and the journal, so the
// journal is eleventh here. The base call leaves these three out and keeps its usual order.
ZIMFilletTritg::ZIMFilletTritg(ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                               ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMBody*, ZIMDomain*,
                               ZIMListPtrZIMFace*, ZIMQRXJournalList* iJournal, ZIMRawCollint* iOrientations,
                               Propagation iPropagation)
    : ZIMFilletFaceFace(0., iWorkingBody, iBody1, iDomain1, iFaces1, iBody2, iDomain2, iFaces2, iJournal, iOrientations,
                        iPropagation) {
  ZIM_NOT_BUILT();
}
