#pragma once

#include <cstddef>
#include <source_location>
#include <stdexcept>

/// A broken invariant. It is not a ZIMError, so no handler of the library takes it for a geometric failure.
class ZIMFatalError : public std::logic_error {
 public:
  explicit ZIMFatalError(const std::string& iText, std::source_location iWhere = std::source_location::current())
      : std::logic_error(iText), _Where(iWhere) {}

  std::source_location GetSourceLocation() const { return _Where; }

 private:
  std::source_location _Where;
};

/// Ends an operation at the application's request. It is not a ZIMError either.
class ZIMInterruption : public std::runtime_error {
 public:
  explicit ZIMInterruption(const char* iText = "The operation was interrupted.") : std::runtime_error(iText) {}
};

[[noreturn]] void ZIMFailAssertion(const char* iCondition,
                                   std::source_location iWhere = std::source_location::current());
[[noreturn]] void ZIMFailNotBuilt(std::source_location iWhere = std::source_location::current());

/// Throws ZIMFatalError("AssertionFailed:<condition>") unless the condition holds. On in every build.
#define ZIM_ASSERT(...) ((__VA_ARGS__) ? void(0) : ZIMFailAssertion(#__VA_ARGS__))

/// The body of a function that must link before it is written: throws a ZIMFatalError that names it.
#define ZIM_NOT_BUILT() ZIMFailNotBuilt()

/// Reports an unexpected null or another anomaly, and returns. Legal runs come here too: a report is not a failure.
void ZIMQRXnull(std::source_location iWhere = std::source_location::current()) noexcept;

/// Unless `condition` holds (the pointer is there), reports to ZIMQRXnull and returns the value, if one is given.
#define ZIM_RETURN_IF_NULL(condition, ...) \
  do {                                     \
    if (!(condition)) [[unlikely]] {       \
      ZIMQRXnull();                        \
      return __VA_ARGS__;                  \
    }                                      \
  } while (false)

/// How many reports the calling thread has made, and where it made the last one.
std::size_t ZIMGetNullReportCount() noexcept;
std::source_location ZIMGetLastNullReport() noexcept;
