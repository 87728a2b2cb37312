/*
 * A failed assertion or an unbuilt function ends in a ZIMFatalError that carries the caller's
 * location, while a null report only updates a count and a place kept for each thread, and lets
 * the caller go on.
 */
#include "base/faults.h"

#include <string>

#include "base/ZIMQRXOutput.h"

namespace {

thread_local std::size_t nullReportCount = 0;
thread_local std::source_location lastNullReport;

}  // namespace

void ZIMFailAssertion(const char* iCondition, std::source_location iWhere) {
  Trace("AssertionFailed:", iCondition, " at ", iWhere.file_name(), ':', iWhere.line());
  throw ZIMFatalError(std::string("AssertionFailed:") + iCondition, iWhere);
}

void ZIMFailNotBuilt(std::source_location iWhere) {
  throw ZIMFatalError(std::string("Not built yet: ") + iWhere.function_name(), iWhere);
}

void ZIMQRXnull(std::source_location iWhere) noexcept {
  // The count and the place are set before the trace, so they stand even when the trace throws.
  ++nullReportCount;
  lastNullReport = iWhere;
  try {
    Trace("Unexpected null at ", iWhere.file_name(), ':', iWhere.line());
  } catch (const std::exception&) {
    // Destructors report here, so a failing sink must not escape.
  }
}

std::size_t ZIMGetNullReportCount() noexcept { return nullReportCount; }

std::source_location ZIMGetLastNullReport() noexcept { return lastNullReport; }
