#pragma once

#include <algorithm>
#include <limits>

#include "base/version_levels.h"

/// The default level, strictly above every named one.
inline constexpr short ZIMQRXNewestLevel = 5000;
/// Guards behaviour that is off at the newest level.
inline constexpr short ZIMQRXExperimentalLevel = 9999;
/// From this level on, ribbon operators are isolated rather than deleted. Too large for GetQRXLevel.
inline constexpr int ZIMQRXIsolationLevel = 9999999;

/// The release level whose behaviour is wanted. Operators borrow it by pointer; null stands for the oldest, level 0.
class ZIMSoftwareConfiguration {
 public:
  explicit constexpr ZIMSoftwareConfiguration(int iLevel = ZIMQRXNewestLevel) : _Level(iLevel) {}

  constexpr int GetLevel() const { return _Level; }

 private:
  int _Level;
};

// In the functions below the label is free text that tells the reader who asks; it never changes the answer.

/// True when the configuration's level is at least iLevel.
constexpr bool HasLevel(int iLevel, const ZIMSoftwareConfiguration* iConfig, const char* /*iLabel*/ = nullptr) {
  return (iConfig ? iConfig->GetLevel() : 0) >= iLevel;
}

constexpr bool ZIMTopCheckRibVersion(int iLevel, const ZIMSoftwareConfiguration* iConfig,
                                     const char* iLabel = nullptr) {
  return HasLevel(iLevel, iConfig, iLabel);
}

/// The level, capped to what a short holds.
constexpr short GetQRXLevel(const ZIMSoftwareConfiguration* iConfig, const char* /*iLabel*/ = nullptr) {
  using Limits = std::numeric_limits<short>;
  return static_cast<short>(iConfig ? std::clamp<int>(iConfig->GetLevel(), Limits::min(), Limits::max()) : 0);
}

/// Marks a place where a newer behaviour has been used. A configuration is immutable, so nothing changes.
constexpr void ZIMQRXUpdateConfiguration(const ZIMSoftwareConfiguration*, const char* /*iLabel*/ = nullptr) {}

// Release switches

inline constexpr short ZIMQRXReleaseSwitchLevel = 10;

/// The newer handling of complementary faces.
constexpr bool ZIMComplementairesFixed(const ZIMSoftwareConfiguration* iConfig) {
  return HasLevel(ZIMQRXReleaseSwitchLevel, iConfig);
}

/// Simplification of merged edge curves; all its steps came at one level.
constexpr bool ZIMFatEdgeFixed(const ZIMSoftwareConfiguration* iConfig, int /*iStep*/ = 1) {
  return HasLevel(ZIMQRXReleaseSwitchLevel, iConfig);
}

/// Respect for a support that refuses extension.
constexpr bool ZIMExtrapolationFixed() { return true; }

/// Whether the level Extrapolation_FixedLevel1 is forced on, whatever the configuration.
constexpr bool ZIMExtrapolationFixedLevel1() { return false; }
