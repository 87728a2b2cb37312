/*
 * Keeps the timers, the functions by name and the declared libraries in tables reached only
 * through ZIMProcessWide, and gives out attribute keys from an atomic counter. A timer's id comes
 * from ZIMResetTimes, serves ZIMGetTimes and is dropped by ZIMReleaseTimes. A function is found
 * only under the library and name it was registered with, and only by the same signature.
 */
#include "base/process_services.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/ZIMProcessWide.h"
#include "base/faults.h"

namespace {

struct Instant {
  std::clock_t processor = std::clock();
  std::chrono::steady_clock::time_point elapsed = std::chrono::steady_clock::now();
};

struct Timers {
  std::map<ZIMULONG32, Instant> starts;
  ZIMULONG32 lastId = 0;
};

struct Function {
  ZIMAnyFunction address;
  const std::type_info* type;
};

/// By library and name.
using Functions = std::map<std::pair<std::string, std::string>, Function>;
using Libraries = std::set<ZIMQRXLibraryName>;

}  // namespace

const char* ZIMGetEnv(const char* iName) { return iName ? std::getenv(iName) : nullptr; }

ZIMLONG32 ZIMGiveUniqueAttributeKey() {
  // Counting up before use makes the first key 1, and the single atomic step gives two threads
  // different keys.
  static std::atomic<ZIMLONG32> lastKey = 0;
  const ZIMLONG32 key = ++lastKey;
  ZIM_ASSERT(key > 0);
  return key;
}

ZIMULONG32 ZIMResetTimes(ZIMULONG32 iTimer) {
  return ZIMProcessWide<Timers>::With([&](Timers& timers) {
    // An id without a running timer is not taken over, so the caller must keep the answer: after
    // ids 1 and 2, resetting a released 1 answers 3.
    const ZIMULONG32 id = timers.starts.contains(iTimer) ? iTimer : ++timers.lastId;
    timers.starts[id] = Instant();
    return id;
  });
}

void ZIMGetTimes(ZIMULONG32 iTimer, ZIMULONG32& oProcessorMs, ZIMULONG32& oElapsedMs) {
  oProcessorMs = oElapsedMs = 0;
  ZIMProcessWide<Timers>::With([&](const Timers& timers) {
    const auto found = timers.starts.find(iTimer);
    if (found == timers.starts.end()) return;
    const Instant& start = found->second;
    const Instant now;
    // Multiplying before dividing keeps the milliseconds: at 1000000 ticks a second, 1500 ticks
    // give 1, where dividing first would give 0.
    oProcessorMs = static_cast<ZIMULONG32>((now.processor - start.processor) * std::milli::den / CLOCKS_PER_SEC);
    oElapsedMs = static_cast<ZIMULONG32>((now.elapsed - start.elapsed) / std::chrono::milliseconds(1));
  });
}

void ZIMReleaseTimes(ZIMULONG32 iTimer) {
  ZIMProcessWide<Timers>::With([&](Timers& timers) { timers.starts.erase(iTimer); });
}

void ZIMRegisterAnyFunction(std::string_view iLibrary, std::string_view iFunction, ZIMAnyFunction iAddress,
                            const std::type_info& iType) {
  const Functions::key_type key(iLibrary, iFunction);
  ZIMProcessWide<Functions>::With([&](Functions& functions) {
    if (iAddress)
      functions[key] = {iAddress, &iType};
    else
      functions.erase(key);
  });
}

ZIMAnyFunction ZIMFindAnyFunction(std::string_view iLibrary, std::string_view iFunction, const std::type_info& iType) {
  return ZIMProcessWide<Functions>::With([&](const Functions& functions) -> ZIMAnyFunction {
    const auto found = functions.find(Functions::key_type(iLibrary, iFunction));
    if (found == functions.end()) return nullptr;
    const std::type_info& registeredType = *found->second.type;
    // The address is kept as a plain void() pointer, so the recorded type is the only guard
    // against a call through the wrong signature.
    ZIM_ASSERT(iType == registeredType);
    return found->second.address;
  });
}

void ZIMQRXDeclareLibraryLoading(ZIMQRXLibraryName iLibrary) {
  ZIMProcessWide<Libraries>::With([&](Libraries& loaded) { loaded.insert(iLibrary); });
}
