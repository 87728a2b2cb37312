#pragma once

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/ZIMList.h"

// The debug facility, which environment variables drive:
//   ZIM_DEBUG           set: the facility is on from the start, and traces go to standard error
//   ZIM_DEBUG_CHANNELS  the channels to follow, such as "3,12"
//   ZIM_DEBUG_DIR       the directory where displayed and saved objects are written as OBJ files; unset: none are

/// Gates every debug switch. Some switches change results; displays and saves never do.
class ZIMMathDebug {
 public:
  static bool IsActive() { return Flag().load(std::memory_order_relaxed); }
  static void SetActive(bool iActive) { Flag() = iActive; }

  /// The environment variable, read at each call; 0 or nothing when it is unset or the facility is off.
  static int _integerGetEnv(const char* iName);
  static double _doubleGetEnv(const char* iName);
  static std::optional<std::string> _stringGetEnv(const char* iName);

 private:
  static bool IsOnAtStart();
  static std::atomic<bool>& Flag() {
    static std::atomic<bool> flag = IsOnAtStart();
    return flag;
  }
};

/// Writes the mesh of a body or a cell to the stream as OBJ. Answers false for an object that it cannot draw.
using ZIMDebugObjectWriter = bool (*)(std::ostream& ioObj, const ZIMGeometry* iObject);

/// Registers the writer that displays and saves go through, and answers the previous one. Works before main.
ZIMDebugObjectWriter ZIMSetDebugObjectWriter(ZIMDebugObjectWriter iWriter);

/// With the facility on, writes the object to "<serial number>_<key>.obj" in ZIM_DEBUG_DIR. Whatever the key, the file
/// is in that directory. An object that cannot be written is only traced.
void ZIMWriteDebugObject(std::string_view iKey, const ZIMGeometry* iObject) noexcept;

/// The same for anything at all: a geometric object or a list of them is written, and the rest is passed over.
template <class Object>
void ZIMWriteDebugValue([[maybe_unused]] std::string_view iKey, [[maybe_unused]] const Object& iObject) {
  if constexpr (requires { ZIMWriteDebugObject(iKey, iObject); }) {
    ZIMWriteDebugObject(iKey, iObject);
  } else if constexpr (requires { ZIMWriteDebugObject(iKey, *iObject.begin()); }) {
    for (const auto& item : iObject) ZIMWriteDebugObject(iKey, item);
  }
}

/// A display colour; each component runs from 0 to 15.
struct ZIMTopDbgAttribut {
  int r = 0, g = 0, b = 0;
};

/// A named source of check points and displays.
class ZIMQRXActivateDebug {
 public:
  explicit ZIMQRXActivateDebug(const char* iName) : _Name(iName ? iName : "") {}

  /// Writes the name and the text to the trace stream.
  void CheckPoint(std::string_view iText = {}) const;

  /// Traces the label, and writes the object under it if it is a body, a cell or a list of them.
  template <class Object>
  void Show(const Object& iObject, ZIMTopDbgAttribut = {}, std::string_view iLabel = {}) const {
    if (!iLabel.empty()) CheckPoint(iLabel);
    ZIMWriteDebugValue(iLabel.empty() ? std::string_view(_Name) : iLabel, iObject);
  }

 private:
  std::string _Name;
};

/// The channel's activation object when the channel (1 to 21) is listed in ZIM_DEBUG_CHANNELS, else null.
ZIMQRXActivateDebug* FindTopRibDebug(int iChannel);

/// Null, unless the facility is on and the channel (1 to 21) is listed in ZIM_DEBUG_CHANNELS. With the facility off,
/// which is the rule, the answer costs the test of the flag alone.
inline ZIMQRXActivateDebug* GetTopRibDebug(int iChannel) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return nullptr;
  return FindTopRibDebug(iChannel);
}

/// A check point that displays the objects, when the channel is followed.
template <class... Objects>
void DebugStop(int iChannel, std::string_view iLabel, const Objects&... iObjects) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  if (const ZIMQRXActivateDebug* debug = GetTopRibDebug(iChannel)) {
    debug->CheckPoint(iLabel);
    (ZIMWriteDebugValue(iLabel, iObjects), ...);
  }
}

/// Debug saves: with the facility on, the bodies and cells among the objects are written under the key.
class ZIMVY_NQRX {
 public:
  template <class... Objects>
  static void Save([[maybe_unused]] std::string_view iKey, const Objects&... iObjects) {
    if (ZIMMathDebug::IsActive()) [[unlikely]]
      (ZIMWriteDebugValue(iKey, iObjects), ...);
  }
  template <class... Objects>
  static void SaveObjects(std::string_view iKey, const Objects&... iObjects) {
    Save(iKey, iObjects...);
  }

  /// The interactive debugger attached to a key; there is none.
  static ZIMVY_NQRX* GetDebug(std::string_view /*iKey*/) { return nullptr; }
};

/// Marks on objects for a viewer. There is no viewer, so none is kept.
class ZIMQRXDebug {
 public:
  static void PutColor(const ZIMGeometry*, int /*iRed*/, int /*iGreen*/, int /*iBlue*/) {}
  static void GetColor(const ZIMGeometry*, int& /*ioRed*/, int& /*ioGreen*/, int& /*ioBlue*/) {}
  static void Annotate(const ZIMGeometry*, std::string_view /*iCategory*/, std::string_view /*iText*/) {}

  /// The use count of track cells. It is not debug code, and is defined with the objects that it counts.
  class ZIMTopRibNupletCell;
};

/// Empty: a place for a breakpoint.
void SetACheckPoint();

/// Whether a data checker watches the given rule; none does.
inline bool ZIMQRXCleanerIsActive(int /*iRule*/) { return false; }
