/*
 * Throws one fixed error for invalid input, carrying the location passed in.
 */
#include "healing/model/invalid_input.h"

#include "base/ZIMError.h"

void ThrowInvalidInput(std::source_location iWhere) {
  constexpr int kInvalidInputId = 51;
  throw ZIMTopOpIntError(kInvalidInputId, "TopOpIntInvalidInput", kOperatorCatalogue, iWhere);
}
