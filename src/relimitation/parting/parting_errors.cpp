/*
 * Throws a ZIMTopOpInError built from a fixed key and the operator catalogue.
 */
#include "relimitation/parting/parting_errors.h"

#include "base/ZIMError.h"

void ThrowPartingCannotBeUsed(std::source_location iWhere) {
  throw ZIMTopOpInError("TopOpInPartingCannotBeUsed_ERR_6105", kOperatorCatalogue, iWhere);
}
