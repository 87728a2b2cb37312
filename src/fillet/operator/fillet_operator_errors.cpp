#include "fillet/operator/fillet_operator_errors.h"

#include "base/ZIMError.h"

namespace {

constexpr int kNotImplementedId = 14;
constexpr int kMultipleSelectionId = 51;
constexpr int kVariableSelectionId = 52;
constexpr int kRibbonOrderId = 54;

}  // namespace

void ThrowMultipleSelection(std::source_location iWhere) {
  throw ZIMTopOpInError(kMultipleSelectionId, "TopOpInRibbonMultipleSelection", kOperatorCatalogue, iWhere);
}

void ThrowVariableSelection(std::source_location iWhere) {
  throw ZIMTopOpInError(kVariableSelectionId, "TopOpInRibbonVariableSelection", kOperatorCatalogue, iWhere);
}

void ThrowRibbonOrder(std::source_location iWhere) {
  throw ZIMTopOpInError(kRibbonOrderId, "TopOpIntRibbonOrder", kOperatorCatalogue, iWhere);
}

void ThrowNotImplemented(std::source_location iWhere) {
  throw ZIMTopOpIntError(kNotImplementedId, "TopOpIntNotImplemented", kOperatorCatalogue, iWhere);
}
