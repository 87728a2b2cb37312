/*
 * Runs the debug facility: it reads the environment switches, writes displayed objects to numbered
 * files and hands out the activation object of a followed channel. Each switch is read through
 * _stringGetEnv, so turning the flag off silences them together. An object goes from
 * ZIMWriteDebugObject to WriteObject, which has the registered writer draw it in memory and then
 * stores the text. Until a writer is registered and ZIM_DEBUG_DIR is set, no file appears.
 */
#include "base/debug.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <vector>

#include "base/ZIMQRXOutput.h"

namespace {

constexpr int kChannelCount = 21;

std::atomic<ZIMDebugObjectWriter> objectWriter = nullptr;

/// The number that the text starts with, or 0.
template <class Number>
Number ParseNumber(std::string_view iText) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are dropped first: "
  // +12mm" gives 12. For blank text the search answers npos, which std::min cuts to the size;
  // nothing is left to parse and the number stays 0.
  iText.remove_prefix(std::min(iText.find_first_not_of(" \t+"), iText.size()));
  Number number{};
  std::from_chars(iText.data(), iText.data() + iText.size(), number);
  return number;
}

bool IsChannelListed(int iChannel) {
  std::istringstream channels(ZIMMathDebug::_stringGetEnv("ZIM_DEBUG_CHANNELS").value_or(""));
  for (std::string channel; std::getline(channels, channel, ',');)
    if (ParseNumber<int>(channel) == iChannel) return true;
  return false;
}

/// The serial number keeps the files apart and in order. Of the key only letters, digits and hyphens are kept.
std::string NextFileName(std::string_view iKey) {
  constexpr std::size_t kLongestKey = 100;
  constexpr int kSerialDigits = 5;
  static std::atomic<unsigned> serial = 0;

  std::ostringstream name;
  name << std::setw(kSerialDigits) << std::setfill('0') << ++serial << '_';
  // Slashes and dots become underscores, so a key cannot lead out of the directory: "a/b.c" as the
  // seventh file gives "00007_a_b_c.obj".
  for (const char c : iKey.substr(0, kLongestKey)) {
    const bool isPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    name << (isPlain ? c : '_');
  }
  return name.str() + ".obj";
}

void WriteObject(std::string_view iKey, const ZIMGeometry* iObject) {
  // One load, so that the pointer tested is the pointer called even if another thread changes the
  // writer meanwhile.
  const ZIMDebugObjectWriter writer = objectWriter;
  const std::string directory = ZIMMathDebug::_stringGetEnv("ZIM_DEBUG_DIR").value_or("");
  if (!writer || !iObject || directory.empty()) return;

  // Drawn in memory first: an object that the writer refuses leaves no directory, no file and no
  // gap in the serial numbers.
  std::ostringstream obj;
  if (!writer(obj, iObject)) return;
  std::filesystem::create_directories(directory);
  const std::filesystem::path path = ZIMMakePath(directory, NextFileName(iKey));
  ZIMQRXOutput file(path, ZIMOpenMode::kCreate);
  file << obj.view();
  Trace(file.IsActive() ? "Saved " : "Cannot write ", path.string());
}

}  // namespace

// Only the presence of the variable counts, so ZIM_DEBUG=0 turns the facility on too.
bool ZIMMathDebug::IsOnAtStart() { return std::getenv("ZIM_DEBUG") != nullptr; }

std::optional<std::string> ZIMMathDebug::_stringGetEnv(const char* iName) {
  const char* value = IsActive() && iName ? std::getenv(iName) : nullptr;
  if (!value) return std::nullopt;
  return value;
}

int ZIMMathDebug::_integerGetEnv(const char* iName) {
  const std::optional<std::string> text = _stringGetEnv(iName);
  return text ? ParseNumber<int>(*text) : 0;
}

double ZIMMathDebug::_doubleGetEnv(const char* iName) {
  const std::optional<std::string> text = _stringGetEnv(iName);
  return text ? ParseNumber<double>(*text) : 0.0;
}

ZIMDebugObjectWriter ZIMSetDebugObjectWriter(ZIMDebugObjectWriter iWriter) { return objectWriter.exchange(iWriter); }

void ZIMWriteDebugObject(std::string_view iKey, const ZIMGeometry* iObject) noexcept {
  try {
    WriteObject(iKey, iObject);
  } catch (const std::exception& error) {
    // What is displayed is often half built, and a display must never change the course of an operation.
    Trace("Cannot save ", iKey, ": ", error.what());
  }
}

void ZIMQRXActivateDebug::CheckPoint(std::string_view iText) const {
  Trace(_Name, ": ", iText);
  SetACheckPoint();
}

ZIMQRXActivateDebug* FindTopRibDebug(int iChannel) {
  // The range test comes before the list is read; it also rejects 0, which ParseNumber gives for
  // an entry that is not a number.
  if (!ZIMMathDebug::IsActive() || iChannel < 1 || iChannel > kChannelCount || !IsChannelListed(iChannel))
    return nullptr;
  // Built once, on the first followed channel, and never deleted, so the pointers handed out stay
  // valid even while static objects are destroyed at exit.
  static auto* const channels = [] {
    auto* all = new std::vector<ZIMQRXActivateDebug>;
    for (int channel = 1; channel <= kChannelCount; ++channel)
      all->emplace_back(("Channel " + std::to_string(channel)).c_str());
    return all;
  }();
  return &(*channels)[iChannel - 1];
}

void SetACheckPoint() {}
