#pragma once

#include <string_view>
#include <typeinfo>

#include "base/types.h"

// All of these work before main, and from any thread.

/// The environment variable, in any mode; null when it is unset. An empty value counts as set.
const char* ZIMGetEnv(const char* iName);

/// A new positive number at each call: an attribute key or a group id.
ZIMLONG32 ZIMGiveUniqueAttributeKey();

// Timers

inline constexpr ZIMULONG32 kNoTimer = ~ZIMULONG32{0};

/// Restarts the timer and answers its id; kNoTimer creates one.
ZIMULONG32 ZIMResetTimes(ZIMULONG32 iTimer = kNoTimer);
/// The times since the last start; 0 for an unknown timer.
void ZIMGetTimes(ZIMULONG32 iTimer, ZIMULONG32& oProcessorMs, ZIMULONG32& oElapsedMs);
void ZIMReleaseTimes(ZIMULONG32 iTimer);

// Functions by name

using ZIMAnyFunction = void (*)();
void ZIMRegisterAnyFunction(std::string_view iLibrary, std::string_view iFunction, ZIMAnyFunction iAddress,
                            const std::type_info& iType);
ZIMAnyFunction ZIMFindAnyFunction(std::string_view iLibrary, std::string_view iFunction, const std::type_info& iType);

/// Enters a function in the process-wide registry; null removes the entry.
template <class F>
void ZIMRegisterFunction(std::string_view iLibrary, std::string_view iFunction, F* iAddress) {
  ZIMRegisterAnyFunction(iLibrary, iFunction, reinterpret_cast<ZIMAnyFunction>(iAddress), typeid(F));
}
inline void ZIMRegisterFunction(std::string_view iLibrary, std::string_view iFunction, std::nullptr_t) {
  ZIMRegisterFunction<void()>(iLibrary, iFunction, nullptr);
}

/// Null when the function is absent. Asking for it with another signature is a fatal assertion.
template <class F>
F* ZIMGetFunctionAddress(std::string_view iLibrary, std::string_view iFunction) {
  return reinterpret_cast<F*>(ZIMFindAnyFunction(iLibrary, iFunction, typeid(F)));
}

// Libraries

enum class ZIMQRXLibraryName { kLibraryPLVImpl = 35 };

void ZIMQRXDeclareLibraryLoading(ZIMQRXLibraryName iLibrary);
