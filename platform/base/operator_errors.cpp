/*
 * Turns a catalogue entry into a ZIMTopOpIntError at the caller's location.
 */
#include "base/operator_errors.h"

ZIMTopOpIntError MakeOperatorError(const ZIMOperatorInternalError& iError, std::source_location iWhere) {
  return ZIMTopOpIntError(iError.id, iError.key, kOperatorCatalogue, iWhere);
}
