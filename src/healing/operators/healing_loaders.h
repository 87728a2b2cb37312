#pragma once

#include "frame/ZIMGenericHealing.h"
#include "frame/ZIMTopFlexibleBRep.h"
#include "frame/ZIMTopHealOperator.h"

// Each rebuilds an operator from the record at the stream's cursor, after its heading. The caller owns the answer,
// which is null when the record is refused. Errors that the operator raises for a recorded option pass through.
extern "C" {
ZIMTopHealOperator* ZIMLoadTopHeal(ZIMQRXStream& ioStream);
ZIMGenericHealing* ZIMLoadGenHeal(ZIMQRXStream& ioStream);
ZIMTopFlexibleBRep* ZIMLoadFlexibleBRep(ZIMQRXStream& ioStream);
}
