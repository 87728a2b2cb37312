/*
 * Raises the errors that ribbon code shares. Each function hands iWhere on, which defaults to the
 * place of the call, so that the error names the caller and not this code.
 */
#include "ribbon/model/ribbon_types.h"

#include "base/operator_errors.h"

namespace {

// Used with their texts in the throws below; the relimitation and initialization errors are built
// by MakeOperatorError instead.
constexpr int kRibbonInternalErrorId = 23;
constexpr int kInvalidInputId = 51;

}  // namespace

void ThrowRibbonInternalError(std::source_location iWhere) {
  throw ZIMTopOpIntError(kRibbonInternalErrorId, "TopOpIntRibbonInternalError", kOperatorCatalogue, iWhere);
}

void ThrowRibbonRelimitationError(std::source_location iWhere) {
  throw MakeOperatorError(kRibbonRelimitationError, iWhere);
}

void ThrowRibbonInitializationError(std::source_location iWhere) {
  throw MakeOperatorError(kRibbonInitializationError, iWhere);
}

void ThrowInvalidInput(std::source_location iWhere) {
  throw ZIMTopOpIntError(kInvalidInputId, "TopOpIntInvalidInput", kOperatorCatalogue, iWhere);
}

void ThrowInternalError(unsigned iCode, std::source_location iWhere) {
  throw VovodadezudOdizuduveInternalError(iCode, iWhere);
}
