#pragma once

// What a call raises, for the tests that expect an error by its code or its id.

#include <functional>

#include "base/ZIMError.h"

/// The internal code of the error of class Error that the call raises; 0 when it raises none. An error of another
/// class passes through, and fails the test.
template <class Error = ZIMError>
unsigned CodeOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const Error& error) {
    return error.GetCode();
  }
  return 0;
}

/// The internal code of the error that the call raises, or its id when it has no code; 0 when it raises none.
inline unsigned CodeOrIdOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetCode() ? error.GetCode() : static_cast<unsigned>(error.GetId());
  }
  return 0;
}

/// The id of the error that the call raises; 0 when it raises none.
inline int IdOf(const std::function<void()>& iCall) {
  try {
    iCall();
  } catch (const ZIMError& error) {
    return error.GetId();
  }
  return 0;
}
