/*
 * Raises the numbered errors of the corners and recognizes errors afterwards by their id alone.
 * Each thrower pairs an id with its message key and the operator catalogue; the class thrown,
 * ZIMTopOpInError or ZIMTopOpIntError, separates input errors from internal ones. The two tests at
 * the end read nothing but GetId, so the class and the key of an error play no part in their
 * answers.
 */
#include "parallel/corner/corner_errors.h"

#include "base/ZIMError.h"

namespace {

// Shared by ThrowCornerNull and ThrowCornerNullInput, which also use the same key: a handler that
// must tell them apart has to go by the class of the error.
constexpr int kNullId = 0;
constexpr int kNotLyingOnId = 35;
constexpr int kPointNotLyingOnShellId = 37;
constexpr int kCornerOutsideSupportId = 43;
constexpr int kCornerDegeneratedId = 44;
constexpr int kCornerNotAvailableId = 45;
constexpr int kCornerTooManySolutionsId = 48;
constexpr int kFirstCornerErrorId = 6300;
constexpr int kLastCornerErrorId = 6349;

}  // namespace

void ThrowNotLyingOn(std::source_location iWhere) {
  throw ZIMTopOpInError(kNotLyingOnId, "TopOpInNotLyingOn", kOperatorCatalogue, iWhere);
}

void ThrowPointNotLyingOnShell(std::source_location iWhere) {
  throw ZIMTopOpInError(kPointNotLyingOnShellId, "TopOpInPtNotLyingOnShell", kOperatorCatalogue, iWhere);
}

void ThrowCornerOutsideSupport(std::source_location iWhere) {
  throw ZIMTopOpInError(kCornerOutsideSupportId, "TopOpInCornerOutsideSupport", kOperatorCatalogue, iWhere);
}

void ThrowCornerDegenerated(std::source_location iWhere) {
  throw ZIMTopOpInError(kCornerDegeneratedId, "TopOpInCornerDegenerated", kOperatorCatalogue, iWhere);
}

void ThrowCornerNotAvailable(std::source_location iWhere) {
  throw ZIMTopOpInError(kCornerNotAvailableId, "TopOpInCornerNotAvailable", kOperatorCatalogue, iWhere);
}

void ThrowCornerTooManySolutions(std::source_location iWhere) {
  throw ZIMTopOpIntError(kCornerTooManySolutionsId, "TopOpIntCornerTooManySolutions", kOperatorCatalogue, iWhere);
}

void ThrowCornerNull(std::source_location iWhere) {
  throw ZIMTopOpIntError(kNullId, "TopOpInNull", kOperatorCatalogue, iWhere);
}

void ThrowCornerNullInput(std::source_location iWhere) {
  throw ZIMTopOpInError(kNullId, "TopOpInNull", kOperatorCatalogue, iWhere);
}

bool IsCornerError(const ZIMError& iError) {
  const int id = iError.GetId();
  return id >= kFirstCornerErrorId && id <= kLastCornerErrorId;
}

bool HasNotLyingOnId(const ZIMError& iError) { return iError.GetId() == kNotLyingOnId; }
