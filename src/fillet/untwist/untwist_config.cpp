// The untwist configuration, a debug switch that the twisted-zone detection reads.

#include "base/debug.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"

int GetTopRibUnTwistConfig() {
  // Read once per process, and only in the mathematics debug mode.
  static const int kConfig = ZIMMathDebug::IsActive() ? ZIMMathDebug::_integerGetEnv("ZIMTopRibUnTwistConfig") : 0;
  return kConfig;
}
