// Operations that are declared but not written yet: the namers of the edges of the fillet relimitation.

#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerAutoFillet.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerMin.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerPunch.h"

// Each out-of-line member of the three edge namers gets ZIM_NOT_BUILT() as its whole body, and the
// unnamed parameters go unread. ZIMRlmRibEdgesNamers.cpp defines the same members, so one program
// can link only one of the two files.
std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerAutoFillet::Clone() const { ZIM_NOT_BUILT(); }
void ZIMRlmRibEdgesNamerAutoFillet::ReportCreation(ZIMQRXJournalList*, ZIMListPtrZIMGeometry&, ZIMGeometry*, ZIMRlmRib*,
                                                   int) {
  ZIM_NOT_BUILT();
}
void ZIMRlmRibEdgesNamerAutoFillet::ReportCreationForOutNuplet(ZIMQRXJournalList*, ZIMListPtrZIMGeometry&, ZIMGeometry*,
                                                               int) {
  ZIM_NOT_BUILT();
}

// No return follows the macro in a Clone, so it must not hand control back: running off the end is
// undefined behaviour.
std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerMin::Clone() const { ZIM_NOT_BUILT(); }
void ZIMRlmRibEdgesNamerMin::ReportCreation(ZIMQRXJournalList*, ZIMListPtrZIMGeometry&, ZIMGeometry*, ZIMRlmRib*, int) {
  ZIM_NOT_BUILT();
}

// Without an initializer list, _PunchGeometries is default-constructed before the body runs and
// neither argument reaches it.
ZIMRlmRibEdgesNamerPunch::ZIMRlmRibEdgesNamerPunch(ZIMGeometry*, ZIMGeometry*) { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMRlmRibEdgesNamer> ZIMRlmRibEdgesNamerPunch::Clone() const { ZIM_NOT_BUILT(); }
void ZIMRlmRibEdgesNamerPunch::ReportCreation(ZIMQRXJournalList*, ZIMListPtrZIMGeometry&, ZIMGeometry*, ZIMRlmRib*,
                                              int) {
  ZIM_NOT_BUILT();
}
