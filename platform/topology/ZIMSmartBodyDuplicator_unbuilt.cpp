// Operations that are declared but not written yet.

#include "base/faults.h"
#include "topology/ZIMSmartBodyDuplicator.h"

void SeparateShells(ZIMBody*, ZIMShell*, ZIMQRXJournalList*, ZIMSoftwareConfiguration*, ZIMShell*&) { ZIM_NOT_BUILT(); }
