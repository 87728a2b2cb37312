#include "ribbon/model/ribbon_types.h"

#include "base/operator_errors.h"

void ThrowRibbonInternalError(std::source_location iWhere) {
  throw ZIMTopOpIntError(23, "TopOpIntRibbonInternalError", kOperatorCatalogue, iWhere);
}

void ThrowRibbonRelimitationError(std::source_location iWhere) {
  throw MakeOperatorError(kRibbonRelimitationError, iWhere);
}

void ThrowRibbonInitializationError(std::source_location iWhere) {
  throw MakeOperatorError(kRibbonInitializationError, iWhere);
}

void ThrowInvalidInput(std::source_location iWhere) {
  throw ZIMTopOpIntError(51, "TopOpIntInvalidInput", kOperatorCatalogue, iWhere);
}

void ThrowInternalError(unsigned iCode, std::source_location iWhere) {
  throw VovodadezudOdizuduveInternalError(iCode, iWhere);
}
